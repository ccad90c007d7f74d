#include "circlemeasure.h"

#include "geometry.h"
#include "image.h"
#include "point2d.h"
#include "services.h"
#include "toolgeometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kAnchorReachSquared = 20.0;
constexpr double kDefaultWidth = 7.0;
constexpr int kDragMargin = 2;
// The fitted circle is drawn as chords of about 3 pixels, at most this many per frame.
constexpr double kMaxChords = 4096;

double SquaredDistance(const TImgPoint& p, double x, double y) {
    return (x - p.PixelX) * (x - p.PixelX) + (y - p.PixelY) * (y - p.PixelY);
}

// Where the arrow sits and which way it points, by the marks' table.
enum ArrowKind { OuterInward, InnerOutward, PointerOutward, PointerInward };

} // namespace

void JxCircleMeasure::InitialState() {
    anchorCount = grabbedHandle = 0;
    innerWidth = outerWidth = kDefaultWidth;
    anchors.clear();
    edgePoints.clear();
    keptPoints.clear();
    keepRatio = 0.5;
    scanDirection = 0;
    releaseCount = 0;
}

void JxCircleMeasure::Attach(KzImageC24* frame, TImage* liveView, TCalibrate* calibrate, TCursor* screenCursor) {
    AttachFrame(frame, liveView, calibrate, screenCursor);
    InitialState();
}

void JxCircleMeasure::Reset() {
    InitialState();
}

void JxCircleMeasure::MouseDown(int x, int y, int button) {
    if (measured) {
        ClearMarks();
        edgePoints.clear();
        anchors.clear();
        innerWidth = outerWidth = kDefaultWidth;
        measured = false;
        scanDirection = 0;
    }
    if (button == 0 && anchorCount < 3) {
        if (anchorCount == 0) ClearMarks();
        placing = true;
    }
    // A right press while a placing left press is held cancels the outline.
    if (cursor && *cursor == crDefault && placing && button == 1) {
        keptPoints.clear();
        anchors.clear();
        edgePoints.clear();
        innerWidth = outerWidth = kDefaultWidth;
        anchorCount = 0;
    }
    if (button != 0 || anchorCount != 3 || anchors.size() < 3) return;
    pressX = x;
    pressY = y;
    for (int i = 0; i < 3; ++i) {
        if (SquaredDistance(anchors[i], x, y) < kAnchorReachSquared) {
            dragging = true;
            grabbedHandle = i + 1;
            dragBase1 = CanvasPixel(anchors[i].PixelX);
            dragBase2 = CanvasPixel(anchors[i].PixelY);
            return;
        }
    }
    const double r = guideCircle.PixelRadius;
    const double d = std::hypot(x - guideCircle.Center.PixelX, y - guideCircle.Center.PixelY);
    if (OnRingEdge(d, r + outerWidth)) {
        dragging = true;
        grabbedHandle = 4;
        dragBase1 = CanvasPixel(outerWidth);
        dragBase2 = CanvasPixel(d);
        scanDirection = 0;
    } else if (OnRingEdge(d, r - innerWidth)) {
        dragging = true;
        grabbedHandle = 5;
        dragBase1 = CanvasPixel(innerWidth);
        dragBase2 = CanvasPixel(d);
        scanDirection = 1;
    }
}

void JxCircleMeasure::MouseMove(int x, int y) {
    if (anchorCount == 2 && anchors.size() >= 2) {
        std::vector<TImgPoint> band = {anchors[0], anchors[1], PointAt(x, y)};
        if (calibration) calibration->PointsToStage(band);
        if (FitCircleInStage(band, guideCircle)) {
            ClearMarks();
            moveMarks[0] = true;
        }
    }
    if (anchorCount != 3 || anchors.size() < 3) return;
    bool overAnchor = false;
    for (int i = 0; i < 3; ++i) {
        ToImage(anchors[i]);
        overAnchor = overAnchor || SquaredDistance(anchors[i], x, y) < kAnchorReachSquared;
    }
    if (calibration) calibration->CircleToImage(guideCircle);
    const double dx = x - guideCircle.Center.PixelX, dy = y - guideCircle.Center.PixelY;
    const double d = std::hypot(dx, dy);
    const double r = guideCircle.PixelRadius;
    if (overAnchor)
        SetCursor(crCross);
    else if (OnRingEdge(d, r + outerWidth) || OnRingEdge(d, r - innerWidth))
        SetCursor(SizeCursorForPolarAngle(ScreenPolarAngle(dx, dy)));
    else
        SetCursor(crDefault);
    if (dragging) DragTo(x, y);
}

void JxCircleMeasure::DragTo(int x, int y) {
    x = std::min(std::max(x, kDragMargin), view ? view->Width() : 0);
    y = std::min(std::max(y, kDragMargin), view ? view->Height() : 0);
    const double r = guideCircle.PixelRadius;
    const double d = std::hypot(x - guideCircle.Center.PixelX, y - guideCircle.Center.PixelY);
    if (grabbedHandle >= 1 && grabbedHandle <= 3) {
        TImgPoint& anchor = anchors[grabbedHandle - 1];
        anchor.PixelX = ClampPixel(static_cast<long long>(x) - pressX + dragBase1);
        anchor.PixelY = ClampPixel(static_cast<long long>(y) - pressY + dragBase2);
    } else if (grabbedHandle == 4) {
        outerWidth = std::min(std::max(dragBase1 + d - dragBase2, 4.0), r + 4.0);
    } else if (grabbedHandle == 5) {
        innerWidth = std::min(std::max(dragBase1 - d + dragBase2, 4.0), r - 8.0);
    }
    if (calibration) calibration->PointsToStage(anchors);
    if (!FitCircleInStage(anchors, guideCircle)) return;
    ClearMarks();
    cursorPoint = PointAt(x, y);
    if (grabbedHandle >= 1 && grabbedHandle <= 3)
        moveMarks[scanDirection == 1 ? 1 : 3] = true;
    else if (grabbedHandle == 4)
        moveMarks[4] = true;
    else if (grabbedHandle == 5)
        moveMarks[2] = true;
}

bool JxCircleMeasure::MouseUp(int x, int y, int button) {
    if (placing && anchorCount < 3) {
        placing = false;
        ++anchorCount;
        anchors.push_back(PointAt(x, y));
        releaseMarks[0] = true;
    }
    if (!dragging && anchorCount == 3) {
        ++releaseCount;
        if (FitCircleInStage(anchors, guideCircle) && releaseCount == 1) {
            ClearMarks();
            releaseMarks[1] = true;
            cursorPoint = PointAt(x, y);
        }
    }
    if (button == 0 && anchorCount == 3 && FitCircleInStage(anchors, guideCircle)) {
        int mark = -1;
        if (grabbedHandle >= 1 && grabbedHandle <= 3) mark = scanDirection == 1 ? 2 : 4;
        if (grabbedHandle == 5 && scanDirection == 1) mark = 3;
        if (grabbedHandle == 4 && scanDirection == 0) mark = 5;
        if (mark >= 0) {
            ClearMarks();
            releaseMarks[mark] = true;
            cursorPoint = PointAt(x, y);
        }
    }
    dragging = false;
    grabbedHandle = 0;
    if (button != 1 || anchorCount != 3) return false;

    releaseCount = 0;
    measured = true;
    SetCursor(crDefault);
    const bool ok = SearchEdges();
    tavro::Beep(ok ? 1000 : 700, 50);
    ClearMarks();
    releaseMarks[ok ? 6 : 7] = true;
    edgePoints.clear();
    keptPoints.clear();
    anchorCount = 0;
    return ok;
}

std::vector<JxCircleMeasure::Ray> JxCircleMeasure::LayRays() {
    rayStep = 5 * kToolPi / 180;
    if (calibration) calibration->CircleToImage(guideCircle);
    const double cx = guideCircle.Center.PixelX, cy = guideCircle.Center.PixelY;
    const double outer = guideCircle.PixelRadius + outerWidth;
    const double inner = guideCircle.PixelRadius - innerWidth;
    std::vector<Ray> rays;
    for (double a = 0; a < 2 * kToolPi; a += rayStep) {
        const double c = std::cos(a), s = std::sin(a);
        rays.push_back({cx + outer * c, cy + outer * s, cx + inner * c, cy + inner * s});
    }
    return rays;
}

bool JxCircleMeasure::SearchEdges() {
    if (!ConvertFrame()) return false;
    for (const Ray& ray : LayRays()) {
        const bool inward = scanDirection == 0;
        const KzEdge* edge = inward ? NearestEdgeOnLine(ray.outerX, ray.outerY, ray.innerX, ray.innerY)
                                    : NearestEdgeOnLine(ray.innerX, ray.innerY, ray.outerX, ray.outerY);
        if (edge) edgePoints.push_back(PointAt(edge->x, edge->y));
    }
    return FitEdgePoints();
}

bool JxCircleMeasure::FitEdgePoints() {
    if (!FitCircleInStage(edgePoints, resultCircle)) return false;
    if (calibration) calibration->CircleToImage(resultCircle);
    const double px = resultCircle.Center.PixelX, py = resultCircle.Center.PixelY;
    const double limit = (innerWidth + outerWidth) * keepRatio;
    for (const TImgPoint& p : edgePoints)
        if (std::fabs(std::hypot(p.PixelX - px, p.PixelY - py) - resultCircle.PixelRadius) <= limit)
            keptPoints.push_back(p);
    if (!FitCircleInStage(keptPoints, resultCircle)) return false;
    const double radius = resultCircle.Radius;
    resultCircle.Diameter = 2 * radius;
    resultCircle.Area = radius * radius * kToolPi;
    double largest = 0, smallest = 999999.0;
    for (const TImgPoint& p : keptPoints) {
        const double d = std::hypot(resultCircle.Center.RealX - p.RealX, resultCircle.Center.RealY - p.RealY);
        largest = std::max(largest, d);
        smallest = std::min(smallest, d);
    }
    resultCircle.MaxRadius = largest;
    resultCircle.MinRadius = smallest;
    resultCircle.Deviation = largest - smallest;
    return true;
}

void JxCircleMeasure::Draw() {
    if (TCanvas* canvas = ViewCanvas()) Draw(*canvas);
}

void JxCircleMeasure::DrawCircleOutline(TCanvas& canvas, bool handles, bool circle, bool ring, TColor colour,
                                        int count) {
    SetOutlinePen(canvas, colour);
    if (handles)
        for (int i = 0; i < count; ++i) {
            ToImage(anchors[i]);
            DrawHandle(canvas, calibration, anchors[i], colour, kHandleHalf);
        }
    if (calibration) calibration->CircleToImage(guideCircle);
    const double cx = guideCircle.Center.PixelX, cy = guideCircle.Center.PixelY, r = guideCircle.PixelRadius;
    auto ellipse = [&](double radius) {
        canvas.Ellipse(RoundedPixel(cx - radius), RoundedPixel(cy - radius), RoundedPixel(cx + radius),
                       RoundedPixel(cy + radius));
    };
    if (circle) ellipse(r);
    if (ring) {
        canvas.Pen.Style = psDash;
        ellipse(r + outerWidth);
        ellipse(r - innerWidth);
    }
}

void JxCircleMeasure::DrawRingArrow(TCanvas& canvas, int kind) {
    ToImage(cursorPoint);
    if (calibration) calibration->CircleToImage(guideCircle);
    const double gx = guideCircle.Center.PixelX, gy = guideCircle.Center.PixelY, r = guideCircle.PixelRadius;
    const double cx = cursorPoint.PixelX, cy = cursorPoint.PixelY;
    double scale = 1.0;
    if (kind == OuterInward || kind == InnerOutward) {
        if (r == 0) return; // no ring to put the arrow on
        scale = (kind == OuterInward ? r + outerWidth : r - innerWidth) / r;
    }
    arrowCentreX = gx + (cx - gx) * scale;
    arrowCentreY = gy + (cy - gy) * scale;
    const bool inward = kind == OuterInward || kind == PointerInward;
    const double dx = inward ? gx - cx : cx - gx, dy = inward ? gy - cy : cy - gy;
    DrawArrow(canvas, arrowCentreX, arrowCentreY, 90 - std::atan2(dy, dx) * 180 / kToolPi);
}

void JxCircleMeasure::DrawResultCircle(TCanvas& canvas, TImgCircle circle) {
    const double x = circle.Center.RealX, y = circle.Center.RealY, radius = circle.Radius;
    const double chord = calibration ? calibration->LengthToStage(3.0) : 3.0;
    if (!AllFinite({x, y, radius, chord}) || std::fabs(chord - radius) <= 1e-6 || radius <= 1e-6 || chord <= 1e-6)
        return;
    SetOutlinePen(canvas, clRed);
    ToImage(circle.Center);
    canvas.Pen.Color = clGreen;
    auto vertex = [&](double a) {
        TImgPoint p;
        p.RealX = x + radius * std::cos(a);
        p.RealY = y + radius * std::sin(a);
        ToImage(p);
        return p;
    };
    const TImgPoint first = vertex(0);
    canvas.MoveTo(RoundedPixel(first.PixelX), RoundedPixel(first.PixelY));
    // About 3-pixel chords; a huge fit (nearly collinear points) keeps to a bounded count.
    const double n = std::min(6.283185307 * radius / chord, kMaxChords);
    for (int k = 1; k < n; ++k) {
        const TImgPoint p = vertex(k * 6.283185307 / n);
        canvas.LineTo(RoundedPixel(p.PixelX), RoundedPixel(p.PixelY));
    }
    canvas.LineTo(RoundedPixel(first.PixelX), RoundedPixel(first.PixelY));
    canvas.Pen.Color = clRed;
    const double cx = circle.Center.PixelX, cy = circle.Center.PixelY;
    canvas.MoveTo(CanvasPixel(cx - 3), CanvasPixel(cy));
    canvas.LineTo(CanvasPixel(cx + 3), CanvasPixel(cy));
    canvas.MoveTo(CanvasPixel(cx), CanvasPixel(cy - 3));
    canvas.LineTo(CanvasPixel(cx), CanvasPixel(cy + 3));
}

void JxCircleMeasure::Draw(TCanvas& canvas) {
    if (anchors.empty()) return;
    // Every picture of the outline draws the handles of the anchors it needs: after a Reset in
    // mid-outline a mark may outlive them.
    const int count = static_cast<int>(std::min<std::size_t>(anchors.size(), 3));
    const bool outline = count == 3;
    if (releaseMarks[0])
        for (int i = 0; i < count; ++i)
            DrawHandle(canvas, calibration, anchors[i], clYellow, kHandleHalf);
    const ArrowKind releaseArrows[] = {OuterInward, InnerOutward, PointerOutward, OuterInward, PointerInward};
    for (int mark = 1; mark <= 5; ++mark)
        if (releaseMarks[mark] && outline) {
            DrawCircleOutline(canvas, true, true, true, clYellow, 3);
            DrawRingArrow(canvas, releaseArrows[mark - 1]);
        }
    if (releaseMarks[6]) DrawResultCircle(canvas, resultCircle);
    if (releaseMarks[7] && outline) DrawCircleOutline(canvas, true, true, true, clRed, 3);
    if (moveMarks[0] && count >= 2) DrawCircleOutline(canvas, true, true, false, clYellow, 2);
    const ArrowKind moveArrows[] = {InnerOutward, PointerOutward, OuterInward, PointerInward};
    for (int mark = 1; mark <= 4; ++mark)
        if (moveMarks[mark] && outline) {
            DrawCircleOutline(canvas, true, true, true, clYellow, 3);
            DrawRingArrow(canvas, moveArrows[mark - 1]);
        }
}
