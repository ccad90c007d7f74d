/*
 * Measures a circle in an image from three mouse-placed anchors. Moves and releases refit the
 * guide circle in stage coordinates and set marks that tell Draw what to show. A right release
 * with three anchors runs the search: LayRays spreads rays over the ring, SearchEdges collects a
 * point from each ray that has an edge, and FitEdgePoints fits twice into resultCircle. The search
 * appends to edgePoints and keptPoints, so both must be empty when it starts.
 */
#include "circlemeasure.h"

#include "geometry.h"
#include "point2d.h"
#include "services.h"
#include "toolgeometry.h"

#include <algorithm>
#include <cmath>

namespace {

// Pixels on each side of the guide circle, so a new ring is 14 pixels wide.
constexpr double kDefaultWidth = 7.0;
constexpr int kDragMargin = 2;
// The fitted circle is drawn as chords of about 3 pixels, at most this many per frame.
constexpr double kMaxChords = 4096;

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

void JxCircleMeasure::Attach(KzImageC24* frame, TImage* liveView, TCalibrate* calibrate,
                             TCursor* screenCursor) {
    AttachFrame(frame, liveView, calibrate, screenCursor);
    InitialState();
}

void JxCircleMeasure::Reset() {
    InitialState();
}

void JxCircleMeasure::MouseDown(int x, int y, int button) {
    // The first press of any button after a search clears its leftovers; MouseUp has already
    // zeroed anchorCount but left the anchors, which drawing reads.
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
    const int handle =
        Grab(x, y, guideCircle.Center.PixelX, guideCircle.Center.PixelY, guideCircle.PixelRadius, true);
    // The grabbed handle picks the scan: 4 starts the rays at the outer ring edge, 5 at the inner
    // one, and other handles leave the direction as it was.
    if (handle == 4) scanDirection = 0;
    if (handle == 5) scanDirection = 1;
}

void JxCircleMeasure::MouseMove(int x, int y) {
    NoteHover(x, y);
    if (anchorCount == 2 && anchors.size() >= 2) {
        // The mouse stands in for the third anchor, so the guide circle follows it before the last
        // click; when the fit fails the marks stay unchanged.
        std::vector<TImgPoint> band = {anchors[0], anchors[1], PointAt(x, y)};
        if (calibration) calibration->PointsToStage(band);
        if (FitCircleInStage(band, guideCircle)) {
            ClearMarks();
            moveMarks[0] = true;
        }
    }
    if (anchorCount != 3 || anchors.size() < 3) return;
    // Hit tests compare the mouse with pixels, so anchors and circle are first mapped from their
    // stage positions.
    for (int i = 0; i < 3; ++i)
        ToImage(anchors[i]);
    if (calibration) calibration->CircleToImage(guideCircle);
    SetCursor(HoverCursor(x, y, guideCircle.Center.PixelX, guideCircle.Center.PixelY, guideCircle.PixelRadius,
                          true));
    if (dragging) DragTo(x, y);
}

void JxCircleMeasure::DragTo(int x, int y) {
    ClampIntoView(x, y, kDragMargin, 0);
    DragHandle(x, y, guideCircle.Center.PixelX, guideCircle.Center.PixelY, guideCircle.PixelRadius, 4.0, 4.0);
    // The fit reads stage positions, so the dragged anchors must be converted before it.
    if (calibration) calibration->PointsToStage(anchors);
    if (!FitCircleInStage(anchors, guideCircle)) return;
    ClearMarks();
    cursorPoint = PointAt(x, y);
    // An anchor can be dragged under either scan direction, so its mark depends on it; handles 4
    // and 5 set the direction on the press and need one mark each.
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
        // The release that places the third anchor is the first to get here and makes the count 1,
        // which shows the new outline once; later releases only raise the count until a search
        // sets it back to 0.
        ++releaseCount;
        if (FitCircleInStage(anchors, guideCircle) && releaseCount == 1) {
            ClearMarks();
            releaseMarks[1] = true;
            cursorPoint = PointAt(x, y);
        }
    }
    // grabbedHandle still tells what was dragged, so it is cleared only after this block; with no
    // handle grabbed, mark stays -1 and the marks are kept.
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
    // The angle is a running sum whose rounding leaves the 73rd value just below the full turn, so
    // the last ray almost repeats the first. With centre (200, 150), radius 100 and widths 7 the
    // ray at angle 0 joins (307, 150) and (293, 150).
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
        // The search favours the edge nearest the line's first end, so swapping the ends is all
        // that reverses it.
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
    // With widths 7 and 7 and keepRatio 0.5 the limit is 7 pixels: for a first fit of radius 100,
    // points 93 to 107 from its centre stay.
    const double limit = (innerWidth + outerWidth) * keepRatio;
    for (const TImgPoint& p : edgePoints)
        if (std::fabs(std::hypot(p.PixelX - px, p.PixelY - py) - resultCircle.PixelRadius) <= limit)
            keptPoints.push_back(p);
    if (!FitCircleInStage(keptPoints, resultCircle)) return false;
    // The figures from here on are in stage units, unlike the pixel limit above. Deviation is the
    // spread of the kept points: distances from 4.9 to 5.1 give 0.2.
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
        // Set after the guide circle is drawn, so the dashes apply to the two ring edges only.
        canvas.Pen.Style = psDash;
        ellipse(r + outerWidth);
        ellipse(r - innerWidth);
    }
}

void JxCircleMeasure::DrawArrowOf(TCanvas& canvas, ArrowKind kind) {
    if (calibration) calibration->CircleToImage(guideCircle);
    DrawRingArrow(canvas, kind, guideCircle.Center.PixelX, guideCircle.Center.PixelY,
                  guideCircle.PixelRadius);
}

void JxCircleMeasure::DrawResultCircle(TCanvas& canvas, TImgCircle circle) {
    const double x = circle.Center.RealX, y = circle.Center.RealY, radius = circle.Radius;
    const double chord = calibration ? calibration->LengthToStage(3.0) : 3.0;
    // A non-finite or vanishing size draws nothing, which also keeps the division by chord below
    // away from 0.
    if (!AllFinite({x, y, radius, chord}) || std::fabs(chord - radius) <= 1e-6 || radius <= 1e-6 ||
        chord <= 1e-6)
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
    // n need not be whole: radius 100 with chord 3 gives 209.4, so 209 chords are drawn here and
    // the closing line below is the short rest. At chord 3 the cap takes over from a radius of
    // about 1956, and the chords grow longer.
    for (int k = 1; k < n; ++k) {
        const TImgPoint p = vertex(k * 6.283185307 / n);
        canvas.LineTo(RoundedPixel(p.PixelX), RoundedPixel(p.PixelY));
    }
    canvas.LineTo(RoundedPixel(first.PixelX), RoundedPixel(first.PixelY));
    canvas.Pen.Color = clRed;
    DrawCentreCross(canvas, circle.Center.PixelX, circle.Center.PixelY);
}

void JxCircleMeasure::Draw(TCanvas& canvas) {
    DrawMarks(
        canvas, 1,
        [&](bool ring, TColor colour, int count) {
            DrawCircleOutline(canvas, true, true, ring, colour, count);
        },
        [&](ArrowKind kind) { DrawArrowOf(canvas, kind); }, [&] { DrawResultCircle(canvas, resultCircle); });
}
