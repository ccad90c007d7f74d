/*
 * Finds one edge point in a straight band. Anchor B marks the start of the band and A its middle:
 * UpdateBand mirrors B about A for the far end and lays out four corners. A right release with two
 * anchors runs the search: LayScanLines covers the band with two crossing sets of lines,
 * SearchEdges collects at most one candidate per line, and ChooseEdgePoint takes the one nearest
 * the start edge at B.
 */
#include "edgepointmeasure.h"

#include "services.h"
#include "toolgeometry.h"

#include <cmath>

namespace {

constexpr double kDefaultHalfWidth = 30.0;
constexpr int kDragMargin = 4;
// Pixels below which a side counts as parallel to an axis and gets its own case.
constexpr double kAxisTolerance = 0.001;

TImgPoint PixelPoint(double x, double y) {
    TImgPoint p;
    p.PixelX = x;
    p.PixelY = y;
    return p;
}

} // namespace

void JxEdgePointMeasure::Attach(KzImageC24* frame, TImage* liveView, TCalibrate* calibrate,
                                TCursor* screenCursor) {
    AttachFrame(frame, liveView, calibrate, screenCursor);
    Reset();
    measured = false;
}

void JxEdgePointMeasure::Reset() {
    ClearBand(kDefaultHalfWidth);
    mirrorPointX = mirrorPointY = 0.0;
}

void JxEdgePointMeasure::UpdateBand(std::vector<TImgPoint> points) {
    if (points.size() < 2) return;
    const double ax = points[0].PixelX, ay = points[0].PixelY, bx = points[1].PixelX, by = points[1].PixelY;
    // The far end C lies as far beyond A as B lies before it, in whole pixels: B (80, 50) and A
    // (100, 50) give C (120, 50).
    const double cx = ax + std::trunc(ax - bx), cy = ay + std::trunc(ay - by);
    mirrorPointX = cx;
    mirrorPointY = cy;
    const double r = halfWidth;
    std::array<Corner, 4> corners = bandCorners;
    if (bx != cx && by != cy && std::fabs(by - cy) >= kAxisTolerance) {
        // Across the axis, the side of the larger x first.
        const double dx = cx - bx, dy = cy - by, length = std::hypot(dx, dy);
        // The unit normal to B-C, with px never negative. B (0, 0) and C (60, 80) give (0.8,
        // -0.6), so at half-width 30 corners 0 and 1 are (24, -18) and (-24, 18).
        const double px = std::fabs(dy) / length, py = (dy > 0 ? -dx : dx) / length;
        corners = {Corner{bx + r * px, by + r * py}, Corner{bx - r * px, by - r * py},
                   Corner{cx + r * px, cy + r * py}, Corner{cx - r * px, cy - r * py}};
    }
    if (std::fabs(bx - cx) <= kAxisTolerance)
        corners = {Corner{bx + r, by}, Corner{bx - r, by}, Corner{cx + r, cy}, Corner{cx - r, cy}};
    // Tested last, so it also decides for coinciding anchors: the corners then lie at y - r and y
    // + r of the one point and the band has no length.
    if (std::fabs(ay - by) <= kAxisTolerance)
        corners = {Corner{bx, by - r}, Corner{bx, by + r}, Corner{cx, cy - r}, Corner{cx, cy + r}};
    StoreCorners(corners);
}

// The long sides run from B to the mirror point, twice the distance A-B, so A cannot serve as the
// end here. Needs two anchors.
bool JxEdgePointMeasure::OnEdge(int x, int y) const {
    return OnBandEdge(PixelPoint(mirrorPointX, mirrorPointY), anchors[1], halfWidth, x, y);
}

void JxEdgePointMeasure::MouseDown(int x, int y, int button) {
    if (measured) {
        ClearAfterMeasure(kDefaultHalfWidth);
        mirrorPointX = mirrorPointY = 0.0;
    }
    if (button != 0) return;
    if (anchorCount < 2) placing = true;
    if (searched) {
        StartOver(kDefaultHalfWidth);
        mirrorPointX = mirrorPointY = 0.0;
    }
    if (anchorCount != 2 || anchors.size() < 2 || GrabAnchor(x, y)) return;
    if (OnEdge(x, y)) {
        dragging = true;
        grabbedHandle = 3;
    }
}

void JxEdgePointMeasure::MouseMove(int x, int y) {
    NoteHover(x, y);
    if (anchorCount == 1) RubberBand(x, y);
    if (anchorCount != 2 || anchors.size() < 2) return;
    SetCursor(HoverCursor(x, y, OnEdge(x, y)));
    if (!dragging) return;
    ClampIntoView(x, y, kDragMargin, kDragMargin);
    ClearMarks();
    TImgPoint& a = anchors[0];
    TImgPoint& b = anchors[1];
    // B has to move while A still holds its old position. With A (50, 50) and B (20, 50), a drag
    // to (60, 55) puts B at (30, 55).
    if (grabbedHandle == 1) {
        // The whole outline moves, keeping its size and direction.
        b.PixelX = x - (a.PixelX - b.PixelX);
        b.PixelY = y - (a.PixelY - b.PixelY);
        a.PixelX = x;
        a.PixelY = y;
    } else if (grabbedHandle == 2) {
        b.PixelX = x;
        b.PixelY = y;
    } else if (grabbedHandle == 3) {
        halfWidth = DraggedHalfWidth(x, y);
    }
    UpdateBand(anchors);
    StoreDraggedAnchors();
    Request(11) = true;
    // The arrow needs a direction, which coinciding anchors lack.
    if (DistinctAnchors()) Request(12) = true;
}

bool JxEdgePointMeasure::MouseUp(int x, int y, int button) {
    if (placing && anchorCount < 2) PlaceAnchor(x, y);
    // The band is not laid out here: Draw does that for request 1, and SearchEdges does it again
    // for itself.
    if (anchorCount == 2) {
        ClearMarks();
        Request(1) = true;
        Request(2) = DistinctAnchors();
    }
    placing = dragging = false;
    if (button != 1 || anchorCount != 2) return false;

    measured = true;
    SetCursor(crDefault);
    searched = true;
    SearchEdges(2);
    const bool ok = ChooseEdgePoint();
    ClearMarks();
    Request(ok ? 3 : 4) = true;
    tavro::Beep(ok ? 1000 : 700, 50);
    // resultPoint holds the choice by now. The anchors stay, so a failed search can still be shown
    // as a red band.
    edgeCandidates.clear();
    anchorCount = 0;
    return ok;
}

std::vector<JxEdgePointMeasure::ScanLine> JxEdgePointMeasure::LayScanLines(int start) const {
    std::vector<ScanLine> lines;
    if (anchors.size() < 2) return lines;
    const TImgPoint& b = anchors[1];
    const double length = std::hypot(mirrorPointX - b.PixelX, mirrorPointY - b.PixelY);
    const Corner c0 = bandCorners[0], c1 = bandCorners[1], c2 = bandCorners[2];
    if (length > 0) {
        const double ux = (mirrorPointX - b.PixelX) / length, uy = (mirrorPointY - b.PixelY) / length;
        // Lines across the band, stepping from B towards the far end. With B (80, 50), far end
        // (120, 50) and half-width 30, start 2 gives 19 lines, the first from (82, 20) to (82,
        // 80).
        for (long long t = start; static_cast<double>(t) < length; t += 2)
            lines.push_back({{c0.x + t * ux, c0.y + t * uy}, {c1.x + t * ux, c1.y + t * uy}});
    }
    // Lines along the band, stepping across its width: the same band gives 29, the first from (80,
    // 22) to (120, 22).
    const double width = std::hypot(c1.x - c0.x, c1.y - c0.y);
    if (width > 0) {
        const double vx = (c1.x - c0.x) / width, vy = (c1.y - c0.y) / width;
        for (double w = start; w < 2 * halfWidth; w += 2)
            lines.push_back({{c0.x + w * vx, c0.y + w * vy}, {c2.x + w * vx, c2.y + w * vy}});
    }
    return lines;
}

// start keeps the first line of each set that many pixels off the band's border. The width test is
// written as a negation so that a NaN is refused too.
void JxEdgePointMeasure::SearchEdges(int start) {
    // A band of negative width would put its corners on the wrong sides and scan across the
    // axis from the far side: refused, the search finds nothing.
    if (!(halfWidth >= 0)) return;
    // The scan lines are built from the corners, so these must match the anchors and half-width
    // first.
    UpdateBand(anchors);
    const std::vector<ScanLine> lines = LayScanLines(start);
    if (lines.empty() || !ConvertFrame()) return;
    for (const ScanLine& line : lines) {
        edgeMeasure.SetGradientThreshold(20);
        edgeMeasure.SetLine(CanvasPixel(line.from.x), CanvasPixel(line.from.y), CanvasPixel(line.to.x),
                            CanvasPixel(line.to.y));
        edgeMeasure.Measure(&greyImage, true, true);
        // Only an edge alone of its kind counts; the stronger kind wins, rising on a tie.
        const int rising = edgeMeasure.GetEdgeCount(0), falling = edgeMeasure.GetEdgeCount(1);
        const KzEdge* up = rising == 1 ? edgeMeasure.GetEdge(0, 0, 0) : nullptr;
        const KzEdge* down = falling == 1 ? edgeMeasure.GetEdge(1, 0, 0) : nullptr;
        // A kind that is absent or has several edges counts as peak 0, so two rising edges and one
        // falling edge of peak 40 choose the falling one.
        const double upPeak = up ? up->peak : 0.0, downPeak = down ? down->peak : 0.0;
        const KzEdge* chosen = nullptr;
        if (up && upPeak >= downPeak)
            chosen = up;
        else if (down && downPeak > upPeak)
            chosen = down;
        if (!chosen) continue;
        if (const KzEdge* edge =
                RefinedEdge(*chosen, chosen == up, line.from.x, line.from.y, line.to.x, line.to.y))
            edgeCandidates.push_back(PointAt(edge->x, edge->y));
    }
}

bool JxEdgePointMeasure::ChooseEdgePoint() {
    if (edgeCandidates.empty()) return false;
    // The start edge through corners 0 and 1 as a x + b y + c = 0.
    const Corner c0 = bandCorners[0], c1 = bandCorners[1];
    const double dx = c0.x - c1.x, dy = c0.y - c1.y;
    // The starting values describe the vertical line x = c0.x, which has no slope: for corners
    // (80, 20) and (80, 80) a candidate at (95, 40) is 15 away.
    double a = -1, b = 0, c = c0.x;
    if (std::fabs(dx) >= kAxisTolerance && std::fabs(dy) >= kAxisTolerance) {
        a = dy / dx;
        b = -1;
        c = c0.y - a * c0.x;
    } else if (std::fabs(dy) < kAxisTolerance) {
        a = 0;
        b = -1;
        c = c0.y;
    }
    const TImgPoint* best = nullptr;
    double bestDistance = 0;
    for (const TImgPoint& p : edgeCandidates) {
        const double d = std::fabs(a * p.PixelX + b * p.PixelY + c) / std::sqrt(a * a + b * b);
        // On equal distances the later candidate wins, so lines along the band take precedence
        // over those across it.
        if (!best || d <= bestDistance) {
            best = &p;
            bestDistance = d;
        }
    }
    resultPoint.PixelX = best->PixelX;
    resultPoint.PixelY = best->PixelY;
    ToStage(resultPoint);
    return true;
}

void JxEdgePointMeasure::Draw() {
    if (TCanvas* canvas = ViewCanvas()) Draw(*canvas);
}

void JxEdgePointMeasure::DrawBand(TCanvas& canvas, std::vector<TImgPoint> points, TColor colour) {
    DrawHandles(canvas, points, colour, 2);
    MapCorners();
    canvas.Pen.Color = colour;
    canvas.Pen.Style = psDash;
    canvas.Pen.Width = 1;
    // The dashed line across the band through A, where the edge is expected.
    const TImgPoint* c = bandCornerPoints.data();
    // The midpoints of the long sides lie level with A because the far end mirrors B about A; the
    // whole-pixel mirroring can shift them by under half a pixel.
    canvas.MoveTo(CanvasPixel((c[0].PixelX + c[2].PixelX) / 2), CanvasPixel((c[0].PixelY + c[2].PixelY) / 2));
    canvas.LineTo(CanvasPixel((c[1].PixelX + c[3].PixelX) / 2), CanvasPixel((c[1].PixelY + c[3].PixelY) / 2));
    DrawBox(canvas, colour);
}

void JxEdgePointMeasure::DrawStartArrow(TCanvas& canvas) {
    ToImage(anchors[0]);
    ToImage(anchors[1]);
    const TImgPoint& a = anchors[0];
    const TImgPoint& b = anchors[1];
    // The direction from B to A on the image: A to the right of B gives 0 and an arrow angle of
    // 90, A straight below B gives 90 and 0.
    const double psi = std::atan2(a.PixelY - b.PixelY, a.PixelX - b.PixelX) * 180 / kToolPi;
    DrawArrow(canvas, b.PixelX, b.PixelY, 90 - psi);
}

void JxEdgePointMeasure::Draw(TCanvas& canvas) {
    // Request 10 below reads anchors[0] without a test of its own and relies on this return.
    if (anchors.empty()) return;
    // The band and the arrow need both anchors: after a Reset a request may outlive them.
    const bool band = anchors.size() >= 2;
    if (Request(0)) DrawHandle(canvas, calibration, cursorPoint, clYellow, kHandleHalf);
    if (Request(1) && band) {
        ToImage(anchors[0]);
        ToImage(anchors[1]);
        UpdateBand(anchors);
        DrawBand(canvas, anchors, clYellow);
    }
    if (Request(2) && band) DrawStartArrow(canvas);
    if (Request(3)) DrawCross(canvas, calibration, resultPoint);
    if (Request(4) && band) DrawBand(canvas, anchors, clRed);
    if (Request(10)) DrawHandle(canvas, calibration, anchors[0], clYellow, kHandleHalf);
    if (Request(11) && band) DrawBand(canvas, anchors, clYellow);
    if (Request(12) && band) DrawStartArrow(canvas);
}
