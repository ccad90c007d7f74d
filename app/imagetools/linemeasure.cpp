/*
 * Turns mouse input into a straight line in stage millimetres. Left clicks place two anchors,
 * drags adjust them or the band width, and a right release runs SearchEdges and then MeasureLine,
 * which fits, drops the points far from that line and fits again into resultLine. The mouse
 * handlers draw nothing themselves: they set release and move marks, which Draw turns into
 * pictures. ComputeBand reads only the anchors' pixel positions, so these must be current before
 * it runs.
 */
#include "linemeasure.h"

#include "geometry.h"
#include "services.h"
#include "toolgeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr int kDragMargin = 4;
constexpr double kDefaultHalfWidth = 6.0;
constexpr double kAxisTolerance = 0.001;

bool SamePixel(const TImgPoint& a, const TImgPoint& b) {
    return a.PixelX == b.PixelX && a.PixelY == b.PixelY;
}

// Perpendicular distance of a stage position from the line through the stage ends; the distance
// from the start when the ends coincide.
double StageDistance(const TImgLine& line, double x, double y) {
    const double dx = line.EndPoint.RealX - line.StartPoint.RealX;
    const double dy = line.EndPoint.RealY - line.StartPoint.RealY;
    const double length = std::hypot(dx, dy);
    const double px = x - line.StartPoint.RealX, py = y - line.StartPoint.RealY;
    if (length == 0) return std::hypot(px, py);
    return std::fabs(dx * py - dy * px) / length;
}

} // namespace

// Leaves the marks, resultLine, measured, placing and dragging as they are, so Attach clears
// measured itself and Draw has to check the anchors before it follows a mark.
void JxLineMeasure::InitialState() {
    anchorCount = grabbedHandle = 0;
    bandCorners = {};
    for (TImgPoint& corner : bandCornerPoints)
        corner.PixelX = corner.PixelY = 0.0;
    bandHalfWidth = kDefaultHalfWidth;
    restartPending = false;
    edgePoints.clear();
    keptPoints.clear();
    anchors.clear();
    keepRatio = 0.5;
    scanDirection = 0;
}

void JxLineMeasure::Attach(KzImageC24* frame, TImage* liveView, TCalibrate* calibrate,
                           TCursor* screenCursor) {
    AttachFrame(frame, liveView, calibrate, screenCursor);
    InitialState();
    measured = false;
}

void JxLineMeasure::Reset() {
    InitialState();
}

// Offsets each anchor by bandHalfWidth both ways along the unit normal. For anchors (10, 10) and
// (40, 50) and half-width 6 the length is 50 and the normal (-0.8, 0.6), so P1 is (5.2, 13.6) and
// P2 (14.8, 6.4). Fewer than two points leave the old corners.
void JxLineMeasure::ComputeBand(std::vector<TImgPoint> points) {
    if (points.size() < 2) return;
    const double x0 = points[0].PixelX, y0 = points[0].PixelY;
    const double x1 = points[1].PixelX, y1 = points[1].PixelY;
    const double dx = x1 - x0, dy = y1 - y0;
    const double w = bandHalfWidth;
    double nx = 0, ny = 0; // unit normal towards the right-hand side
    if (std::fabs(dx) > kAxisTolerance && std::fabs(dy) > kAxisTolerance) {
        const double length = std::hypot(dx, dy);
        nx = -dy / length;
        ny = dx / length;
    } else if (std::fabs(dy) <= kAxisTolerance) {
        // Coinciding anchors also end up here, with ny = -1, so the division above never meets a
        // zero length.
        ny = x0 < x1 ? 1 : -1;
    } else {
        nx = y0 < y1 ? -1 : 1;
    }
    bandCorners = {Corner{x0 + w * nx, y0 + w * ny}, Corner{x0 - w * nx, y0 - w * ny},
                   Corner{x1 + w * nx, y1 + w * ny}, Corner{x1 - w * nx, y1 - w * ny}};
    for (int i = 0; i < 4; ++i) {
        bandCornerPoints[i].PixelX = bandCorners[i].x;
        bandCornerPoints[i].PixelY = bandCorners[i].y;
        ToStage(bandCornerPoints[i]);
    }
}

// After a measurement a press of any button wipes the old outline, but only the left one goes on
// to place or grab. Placing is merely armed here; MouseUp adds the point.
void JxLineMeasure::MouseDown(int x, int y, int button) {
    if (measured) {
        ClearMarks();
        edgePoints.clear();
        anchors.clear();
        bandHalfWidth = kDefaultHalfWidth;
        measured = false;
        scanDirection = 0;
    }
    if (button != 0) return;
    if (anchorCount < 2) placing = true;
    if (restartPending) {
        keptPoints.clear();
        edgePoints.clear();
        anchors.clear();
        anchorCount = 0;
        bandHalfWidth = kDefaultHalfWidth;
        restartPending = false;
    }
    if (anchorCount != 2 || anchors.size() < 2) return;
    // Handles are tested before the band edges, so an anchor wins where the two reaches overlap.
    if (WithinReach(anchors[0], x, y, kHandleReach)) {
        dragging = true;
        grabbedHandle = 1;
    } else if (WithinReach(anchors[1], x, y, kHandleReach)) {
        dragging = true;
        grabbedHandle = 2;
    } else if (OnBandEdge(anchors[0], anchors[1], bandHalfWidth, x, y)) {
        dragging = true;
        grabbedHandle = 3;
        // The side test reads the corners of the anchors as the hit test sees them.
        ComputeBand(anchors);
        // P1 and P2 mirror each other in the axis, so the nearer one tells the side of the press
        // anywhere along the band. With anchors (0, 0) and (100, 0), half-width 6 and a press at
        // (50, 5) the squares are 2501 and 2621, so scanDirection becomes 1.
        const double toP1 = std::pow(x - bandCorners[0].x, 2) + std::pow(y - bandCorners[0].y, 2);
        const double toP2 = std::pow(x - bandCorners[1].x, 2) + std::pow(y - bandCorners[1].y, 2);
        scanDirection = toP1 - toP2 < 0.001 ? 1 : 0;
    }
}

void JxLineMeasure::MouseMove(int x, int y) {
    NoteHover(x, y);
    if (anchorCount == 1) {
        ClearMarks();
        cursorPoint = PointAt(x, y);
        moveMarks[0] = true;
    }
    if (anchorCount != 2 || anchors.size() < 2) return;
    const TImgPoint& f = anchors[0];
    const TImgPoint& s = anchors[1];
    if (WithinReach(f, x, y, kHandleReach) || WithinReach(s, x, y, kHandleReach)) {
        SetCursor(crCross);
    } else if (OnBandEdge(f, s, bandHalfWidth, x, y)) {
        if (SamePixel(f, s)) return;
        SetCursor(
            SizeCursorForDirection(std::atan2(s.PixelY - f.PixelY, s.PixelX - f.PixelX) * 180 / kToolPi));
    } else {
        SetCursor(crDefault);
    }
    if (dragging) DragTo(x, y);
}

void JxLineMeasure::DragTo(int x, int y) {
    ClampIntoView(x, y, kDragMargin, kDragMargin);
    if (grabbedHandle == 1 || grabbedHandle == 2) {
        TImgPoint& moved = anchors[grabbedHandle - 1];
        moved.PixelX = x;
        moved.PixelY = y;
        // The index picks the anchor not being dragged: 1 for handle 1, 0 for handle 2. Its pixels
        // are refreshed from the stage, while the dragged anchor holds new mouse pixels and must
        // not be mapped back before ToStage has stored them.
        ToImage(anchors[2 - grabbedHandle]);
    } else if (grabbedHandle == 3) {
        bandHalfWidth = AxisDistance(anchors[0], anchors[1], x, y);
    }
    ComputeBand(anchors);
    ToStage(anchors[0]);
    ToStage(anchors[1]);
    ClearMarks();
    moveMarks[1] = true;
    if (!SamePixel(anchors[0], anchors[1])) moveMarks[scanDirection == 1 ? 3 : 2] = true;
}

bool JxLineMeasure::MouseUp(int x, int y, int button) {
    if (placing && anchorCount < 2) {
        ++anchorCount;
        cursorPoint = PointAt(x, y);
        anchors.push_back(cursorPoint);
        releaseMarks[0] = true;
    }
    const bool distinct = anchors.size() >= 2 && !SamePixel(anchors[0], anchors[1]);
    if (placing && anchorCount == 2) {
        ClearMarks();
        releaseMarks[1] = true;
        releaseMarks[2] = distinct;
    }
    // Covers the release that places the second anchor as well as one that ends a drag. When the
    // anchors coincide, a placing release keeps the plain outline mark set above.
    if (button == 0 && anchorCount == 2 && distinct) {
        ClearMarks();
        releaseMarks[scanDirection == 1 ? 4 : 3] = true;
    }
    placing = dragging = false;
    if (button != 1 || anchorCount != 2) return false;

    measured = true;
    SetCursor(crDefault);
    restartPending = true;
    SearchEdges(2);
    const bool ok = MeasureLine();
    tavro::Beep(ok ? 1000 : 700, 50);
    keptPoints.clear();
    edgePoints.clear();
    // Only the count drops to 0, which stops grabs and drags. The anchors must stay until the next
    // press, because Draw returns at once without them and would show neither the result nor the
    // red outline.
    anchorCount = 0;
    ClearMarks();
    releaseMarks[ok ? 5 : 6] = true;
    return ok;
}

// Takes t = start, start + 2 and so on while below the length: length 50 and start 2 give 2 to 48,
// 24 lines. Coinciding anchors give none. The lines are built on bandCorners, so ComputeBand has
// to run first.
std::vector<JxLineMeasure::ScanLine> JxLineMeasure::LayScanLines(int start) const {
    std::vector<ScanLine> lines;
    if (anchors.size() < 2) return lines;
    const TImgPoint& f = anchors[0];
    const TImgPoint& s = anchors[1];
    const double length = std::hypot(s.PixelX - f.PixelX, s.PixelY - f.PixelY);
    const Corner p1 = bandCorners[0], p2 = bandCorners[1];
    const bool axisParallel = f.PixelX == s.PixelX || f.PixelY == s.PixelY;
    const bool vertical = std::fabs(f.PixelX - s.PixelX) <= kAxisTolerance;
    double ux = 0, uy = 0;
    AxisStep(s.PixelX - f.PixelX, s.PixelY - f.PixelY, ux, uy);
    for (long long t = start; static_cast<double>(t) < length; t += 2) {
        const double d = static_cast<double>(t);
        ScanLine line;
        if (axisParallel && vertical) {
            // Counts from the smaller coordinate, whichever anchor has it, so the lines fall
            // between the anchors in either direction.
            const double y = std::min(f.PixelY, s.PixelY) + d;
            line = {{p1.x, y}, {p2.x, y}};
        } else if (axisParallel) {
            const double x = std::min(f.PixelX, s.PixelX) + d;
            line = {{x, p1.y}, {x, p2.y}};
        } else {
            // Both ends advance by the same step, so each line stays parallel to P1-P2. Offsets
            // (30, 40) give the step (0.6, 0.8).
            line = {{p1.x + d * ux, p1.y + d * uy}, {p2.x + d * ux, p2.y + d * uy}};
        }
        lines.push_back(line);
    }
    return lines;
}

// Appends without clearing; MouseUp empties edgePoints after each measurement. Without two anchors
// or a frame nothing is added.
void JxLineMeasure::SearchEdges(int start) {
    ComputeBand(anchors);
    const std::vector<ScanLine> lines = LayScanLines(start);
    if (lines.empty() || !ConvertFrame()) return;
    for (const ScanLine& line : lines) {
        const Corner from = scanDirection == 0 ? line.b : line.a;
        const Corner to = scanDirection == 0 ? line.a : line.b;
        // The returned edge lasts only until the next call, so its position is copied out at once.
        if (const KzEdge* edge = NearestEdgeOnLine(from.x, from.y, to.x, to.y))
            edgePoints.push_back(PointAt(edge->x, edge->y));
    }
}

// Regresses on the coordinate with the wider spread, so a vertical line needs no infinite slope.
// The list comes by value because its coordinates are exchanged below.
bool JxLineMeasure::FitLine(std::vector<TImgPoint> points) {
    const std::size_t n = points.size();
    if (n < 2) return false;
    double mx = 0, my = 0;
    for (const TImgPoint& p : points) {
        mx += p.RealX / static_cast<double>(n);
        my += p.RealY / static_cast<double>(n);
    }
    double sxx = 0, syy = 0, sxy = 0;
    for (const TImgPoint& p : points) {
        const double u = p.RealX - mx, v = p.RealY - my;
        sxx += u * u;
        syy += v * v;
        sxy += u * v;
    }
    // Written as a negation so that NaN sums fail too. Past this test the larger sum is above
    // zero, which makes the division for k valid.
    if (!(sxx > 0 || syy > 0) || !std::isfinite(sxx + syy + sxy)) return false;
    // Form 1 (Y on X) unless the points spread more along Y; the ends follow the list's first and
    // last point after moving the extreme values of the leading coordinate there.
    const bool alongX = sxx >= syy;
    auto lead = [&](TImgPoint& p) -> double& { return alongX ? p.RealX : p.RealY; };
    std::size_t low = 0, high = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (lead(points[i]) <= lead(points[low])) low = i;
        if (lead(points[i]) >= lead(points[high])) high = i;
    }
    std::swap(lead(points[0]), lead(points[low]));
    std::swap(lead(points[n - 1]), lead(points[high]));
    // Feet of the perpendiculars on the line through the mean with slope k (along the leading
    // coordinate), in centred coordinates.
    const double k = alongX ? sxy / sxx : sxy / syy;
    // With k = 0.5 and a point at (2, 3) from the mean, fu is (2 + 1.5) / 1.25 = 2.8, so the foot
    // lies at (2.8, 1.4) from the mean.
    auto foot = [&](const TImgPoint& p, double& x, double& y) {
        const double u = p.RealX - mx, v = p.RealY - my;
        if (alongX) {
            const double fu = (u + k * v) / (1 + k * k);
            x = mx + fu;
            y = my + k * fu;
        } else {
            const double fv = (v + k * u) / (1 + k * k);
            y = my + fv;
            x = mx + k * fv;
        }
    };
    double sx = 0, sy = 0, ex = 0, ey = 0;
    foot(points[0], sx, sy);
    foot(points[n - 1], ex, ey);
    if (!AllFinite({sx, sy, ex, ey})) return false;
    resultLine.StartPoint.RealX = sx;
    resultLine.StartPoint.RealY = sy;
    resultLine.EndPoint.RealX = ex;
    resultLine.EndPoint.RealY = ey;
    return true;
}

// Appends stage positions only, so keptPoints must start empty and its pixel positions are not
// filled in. The ends set here are replaced once the second fit succeeds.
void JxLineMeasure::KeepNearLine(double tolerance) {
    for (const TImgPoint& p : edgePoints) {
        if (StageDistance(resultLine, p.RealX, p.RealY) > tolerance) continue;
        TImgPoint kept;
        kept.RealX = p.RealX;
        kept.RealY = p.RealY;
        keptPoints.push_back(kept);
    }
    if (keptPoints.size() < 2) return;
    resultLine.StartPoint.RealX = keptPoints.front().RealX;
    resultLine.StartPoint.RealY = keptPoints.front().RealY;
    resultLine.EndPoint.RealX = keptPoints.back().RealX;
    resultLine.EndPoint.RealY = keptPoints.back().RealY;
}

// The first fit over all edge points supplies the line that outliers are judged against; the
// second uses the kept points alone. With half-width 6 and keepRatio 0.5 the tolerance is 3
// pixels. On a false return Length and the distance fields still hold their earlier values.
bool JxLineMeasure::MeasureLine() {
    if (!FitLine(edgePoints)) return false;
    // The tolerance is a part of the band's width, in pixels; the points are stage millimetres,
    // so it is turned into millimetres by the calibration's local scale at the first line's
    // middle. Where that scale is unknown no point is dropped.
    double tolerance = bandHalfWidth * keepRatio;
    if (calibration) {
        TImgPoint middle;
        middle.RealX = 0.5 * (resultLine.StartPoint.RealX + resultLine.EndPoint.RealX);
        middle.RealY = 0.5 * (resultLine.StartPoint.RealY + resultLine.EndPoint.RealY);
        ToImage(middle);
        tolerance = calibration->LengthToStage(tolerance, middle.PixelX, middle.PixelY);
        if (!(tolerance > 0)) tolerance = std::numeric_limits<double>::infinity();
    }
    KeepNearLine(tolerance);
    if (!FitLine(keptPoints)) return false;
    resultLine.Length = std::hypot(resultLine.StartPoint.RealX - resultLine.EndPoint.RealX,
                                   resultLine.StartPoint.RealY - resultLine.EndPoint.RealY);
    double largest = 0, smallest = 999999.0;
    for (const TImgPoint& p : keptPoints) {
        const double d = StageDistance(resultLine, p.RealX, p.RealY);
        largest = std::max(largest, d);
        smallest = std::min(smallest, d);
    }
    // Despite its name the field holds a spread, not an average: distances of 0.002, 0.010 and
    // 0.004 give 0.010 - 0.002 = 0.008.
    resultLine.MeanDistance = largest - smallest; // the straightness
    resultLine.MaxDistance = largest;
    resultLine.MinDistance = smallest;
    return true;
}

void JxLineMeasure::Draw() {
    if (TCanvas* canvas = ViewCanvas()) Draw(*canvas);
}

// The points are a copy, so mapping them leaves the anchors alone, while the band corners are
// mapped in place. At least two points are required, which Draw checks.
void JxLineMeasure::DrawOutline(TCanvas& canvas, std::vector<TImgPoint> points, TColor colour) {
    const TCalibrate* cal = calibration;
    for (int i = 0; i < 2; ++i) {
        ToImage(points[i]);
        DrawHandle(canvas, cal, points[i], colour, kHandleHalf);
    }
    DrawSegment(canvas, cal, points[0], points[1], colour);
    canvas.Pen.Color = colour;
    canvas.Pen.Style = psDash;
    canvas.Pen.Width = 1;
    for (TImgPoint& corner : bandCornerPoints)
        ToImage(corner);
    const std::pair<int, int> edges[4] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}};
    for (auto [from, to] : edges) {
        canvas.MoveTo(CanvasPixel(bandCornerPoints[from].PixelX), CanvasPixel(bandCornerPoints[from].PixelY));
        canvas.LineTo(CanvasPixel(bandCornerPoints[to].PixelX), CanvasPixel(bandCornerPoints[to].PixelY));
    }
}

// The right-hand edge passes the other anchor as the start, which reverses the axis and so turns
// the arrow round.
void JxLineMeasure::DrawScanArrow(TCanvas& canvas, bool rightHandEdge) {
    DrawAcrossArrow(canvas, bandCornerPoints[rightHandEdge ? 0 : 1], bandCornerPoints[rightHandEdge ? 2 : 3],
                    rightHandEdge ? 1 : 0, arrowCentreX, arrowCentreY);
}

// The fit fills only the stage ends, so the pixel ends are worked out at each drawing, on a copy
// that leaves resultLine untouched.
void JxLineMeasure::DrawResultLine(TCanvas& canvas, TImgLine line) {
    SetOutlinePen(canvas, clBlue);
    if (calibration) calibration->LineToImage(line);
    canvas.MoveTo(RoundedPixel(line.StartPoint.PixelX), RoundedPixel(line.StartPoint.PixelY));
    canvas.LineTo(RoundedPixel(line.EndPoint.PixelX), RoundedPixel(line.EndPoint.PixelY));
    DrawCross(canvas, calibration, line.StartPoint);
    DrawCross(canvas, calibration, line.EndPoint);
}

void JxLineMeasure::Draw(TCanvas& canvas) {
    if (anchors.empty()) return;
    // Pictures of the outline need both anchors: after a Reset a mark may outlive them.
    const bool outline = anchors.size() >= 2;
    // The anchors are mapped first and the band rebuilt from the fresh pixels, so it follows a
    // moved stage and keeps its half-width in pixels.
    auto refreshedOutline = [&] {
        ToImage(anchors[0]);
        ToImage(anchors[1]);
        ComputeBand(anchors);
        DrawOutline(canvas, anchors, clYellow);
    };
    if (releaseMarks[0]) DrawHandle(canvas, calibration, cursorPoint, clYellow, kHandleHalf);
    if (outline) {
        if (releaseMarks[1]) refreshedOutline();
        if (releaseMarks[2]) DrawScanArrow(canvas, false);
        if (releaseMarks[3]) {
            refreshedOutline();
            DrawScanArrow(canvas, false);
        }
        if (releaseMarks[4]) {
            refreshedOutline();
            DrawScanArrow(canvas, true);
        }
    }
    if (releaseMarks[5]) DrawResultLine(canvas, resultLine);
    if (outline && releaseMarks[6]) DrawOutline(canvas, anchors, clRed);
    if (moveMarks[0]) {
        DrawHandle(canvas, calibration, anchors[0], clYellow, kHandleHalf);
        DrawSegment(canvas, calibration, anchors[0], cursorPoint, clYellow);
    }
    if (outline) {
        if (moveMarks[1]) DrawOutline(canvas, anchors, clYellow);
        if (moveMarks[2]) DrawScanArrow(canvas, false);
        if (moveMarks[3]) DrawScanArrow(canvas, true);
    }
}
