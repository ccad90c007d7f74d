/*
 * Measures an arc in a camera image from three points placed with the mouse. The releases collect
 * anchors, a circle fitted through them gives the outline, and dragging a handle changes the
 * outline or its band. A release of button 1 then searches for edges along lines across the band,
 * fits an arc to them, drops the outliers and fits again in stage coordinates. The outline's
 * angles are in radians and run downwards from first to second; the finished result is in degrees
 * and runs upwards. Both fits also write the outline's angles, so the order of calls in the search
 * matters.
 */
#include "arcmeasure.h"

#include "geometry.h"
#include "services.h"
#include "toolgeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Pixels on either side of the outline, so a fresh band runs from radius - 7 to radius + 7.
constexpr double kDefaultWidth = 7.0;
constexpr int kDragMargin = 2;
constexpr double kFullTurn = 6.283185307179586;
// The measured arc is drawn in steps of 3 pixels of stage length, at most this many per frame.
constexpr double kMaxSteps = 4096;

// The angle of an offset as the outline keeps it (acos form, 3.1415926 for pi); false at the
// centre, where the field keeps its value.
bool OffsetAngle(double dx, double dy, double& angle) {
    const double d = std::hypot(dx, dy);
    if (d == 0) return false;
    // Rounding can push dx / d just past 1, where acos gives NaN, hence the clamp. The acos covers
    // only half a turn; a negative dy selects the other half, so (0, -1) gives three quarters of a
    // turn.
    angle = std::acos(std::clamp(dx / d, -1.0, 1.0));
    if (dy < 0) angle = 2 * kToolPi - angle;
    return true;
}

} // namespace

// The count and the anchor list are cleared together, because the handlers index three anchors
// once the count is 3. The outline and result arcs are not touched.
void JxArcMeasure::InitialState() {
    anchorCount = grabbedHandle = 0;
    measured = false;
    searchOutward = false;
    innerWidth = outerWidth = kDefaultWidth;
    keepRatio = 0.5;
    anchors.clear();
    edgePoints.clear();
    fitPoints.clear();
}

void JxArcMeasure::Attach(KzImageC24* frame, TImage* liveView, TCalibrate* calibrate, TCursor* screenCursor) {
    AttachFrame(frame, liveView, calibrate, screenCursor);
    InitialState();
}

void JxArcMeasure::Reset() {
    InitialState();
}

// Numbers the order of the three angles: 1 is a < b < c, 2 is b < a < c, 3 is a < c < b, 4 is c <
// a < b, 5 is b < c < a and 6 is c < b < a. Two equal angles give 0.
int JxArcMeasure::ClassifyAngleOrder(double a, double b, double c) {
    const double d1 = b - a, d2 = c - b, d3 = c - a;
    if (d2 > 0 && d3 > 0) {
        if (d1 > 0) return 1;
        if (d1 < 0) return 2;
        return 0;
    }
    if (d2 < 0 && d1 > 0 && d3 > 0) return 3;
    if (d2 < 0 && d1 > 0 && d3 < 0) return 4;
    if (d3 < 0 && d1 < 0 && d2 > 0) return 5;
    if (d3 < 0 && d1 < 0 && d2 < 0) return 6;
    return 0;
}

// Orders the ends so that the sweep runs downwards from first to second through the middle. In
// codes 2 to 5 the middle lies outside the two ends, so the sweep passes 0 and is the rest of the
// turn. Angles of 350, 10 and 40 degrees are code 5: the ends swap to 40 and 350, and the extent
// is 360 - 310 = 50.
void JxArcMeasure::SetAngles(double start, double mid, double end) {
    midAngle = mid;
    const int code = ClassifyAngleOrder(start, mid, end);
    double extent = std::fabs(start - end);
    if (code >= 2 && code <= 5) extent = kFullTurn - extent;
    if (code == 1 || code == 4 || code == 5) std::swap(start, end);
    outlineArc.FirstPointAngle = start;
    outlineArc.SecondPointAngle = end;
    outlineArc.ArcAngle = extent;
}

void JxArcMeasure::ComputeOutlineAngles(const std::vector<TImgPoint>& three, double centreX, double centreY) {
    // Preset with the current angles, so a point on the centre, which has no angle, keeps the
    // earlier one. The points must come as start, middle, end.
    double a[3] = {outlineArc.FirstPointAngle, midAngle, outlineArc.SecondPointAngle};
    for (int i = 0; i < 3; ++i)
        OffsetAngle(three[i].PixelX - centreX, three[i].PixelY - centreY, a[i]);
    SetAngles(a[0], a[1], a[2]);
}

void JxArcMeasure::ComputeOutlineAnglesInStage(const std::vector<TImgPoint>& three, double centreX,
                                               double centreY) {
    double a[3] = {outlineArc.FirstPointAngle, midAngle, outlineArc.SecondPointAngle};
    for (int i = 0; i < 3; ++i)
        OffsetAngle(three[i].RealX - centreX, three[i].RealY - centreY, a[i]);
    SetAngles(a[0], a[1], a[2]);
}

// Relies on the order SetAngles leaves. With first 40 and second 350 degrees the sweep passes 0,
// so 355 and 10 are inside and 100 is outside. Both ends count as inside.
bool JxArcMeasure::AngleInSweep(double start, double mid, double end, double t) {
    if (start > end && start > mid) return t >= end && t <= start;
    if (start < end) return (t >= 0 && t <= start) || (t >= end && t <= 2 * kToolPi);
    return false;
}

bool JxArcMeasure::FitArc(std::vector<TImgPoint> points, TImgArc& arc) {
    TImgCircle circle;
    // A failed fit returns before anything is written, so callers keep the last good arc and
    // angles.
    if (!FitCircleInStage(points, circle)) return false;
    if (calibration) calibration->CircleToImage(circle);
    arc.Center.PixelX = circle.Center.PixelX;
    arc.Center.PixelY = circle.Center.PixelY;
    arc.PixelRadius = circle.PixelRadius;
    const std::size_t n = points.size(), k = (n - 1) / 2;
    std::vector<TImgPoint> three = {points[0], points[k], points[n - 1]};
    for (TImgPoint& p : three)
        ToImage(p);
    // Stored as first, last, middle, unlike the start, middle, end order the angle calculation
    // takes.
    arc.ArcPoints = {three[0], three[2], three[1]};
    ComputeOutlineAngles(three, arc.Center.PixelX, arc.Center.PixelY);
    if (calibration) calibration->ArcToStage(arc);
    arc.Diameter = 2 * arc.Radius;
    // The outline's extent, through 0 where the sweep passes it.
    arc.FirstPointAngle = outlineArc.FirstPointAngle;
    // For resultArc this copies the new angles across; when arc is outlineArc itself it assigns
    // the fields to themselves.
    arc.SecondPointAngle = outlineArc.SecondPointAngle;
    arc.ArcAngle = outlineArc.ArcAngle;
    arc.ArcLength = arc.ArcAngle * arc.Radius;
    return true;
}

// Works like FitArc but wholly in stage coordinates, and leaves the arc's pixel centre and radius
// as they were. The points need their stage positions filled in beforehand.
bool JxArcMeasure::FitArcInStage(std::vector<TImgPoint> points, TImgArc& arc) {
    TImgCircle circle;
    if (!FitCircleInStage(points, circle)) return false;
    arc.Center.RealX = circle.Center.RealX;
    arc.Center.RealY = circle.Center.RealY;
    arc.Radius = circle.Radius;
    arc.Diameter = 2 * circle.Radius;
    const std::size_t n = points.size(), k = (n - 1) / 2;
    arc.ArcPoints = {points[0], points[n - 1], points[k]};
    ComputeOutlineAnglesInStage({points[0], points[k], points[n - 1]}, arc.Center.RealX, arc.Center.RealY);
    arc.FirstPointAngle = outlineArc.FirstPointAngle;
    arc.SecondPointAngle = outlineArc.SecondPointAngle;
    arc.ArcAngle = outlineArc.ArcAngle;
    arc.ArcLength = arc.ArcAngle * arc.Radius;
    return true;
}

// Limits the grabbing of the band's edges to directions within the sweep, since the band does not
// exist round the rest of the circle.
bool JxArcMeasure::EdgesGrabbable(int x, int y) const {
    const double t = ScreenPolarAngle(x - outlineArc.Center.PixelX, y - outlineArc.Center.PixelY);
    return AngleInSweep(outlineArc.FirstPointAngle, midAngle, outlineArc.SecondPointAngle, t);
}

void JxArcMeasure::MouseDown(int x, int y, int button) {
    if (button != 0) return;
    if (anchorCount < 3) {
        if (anchorCount == 0) ClearMarks();
        placing = true;
    }
    // A new arc after a measurement, whatever the screen cursor shows: with the old anchors kept
    // the release would add a fourth and the outline would fit old and new together.
    if (measured) {
        fitPoints.clear();
        edgePoints.clear();
        anchors.clear();
        innerWidth = outerWidth = kDefaultWidth;
        anchorCount = 0;
        measured = false;
    }
    if (anchorCount != 3 || anchors.size() < 3) return;
    // The hit test compares pixels, so the anchors' pixel positions are renewed first.
    for (int i = 0; i < 3; ++i)
        ToImage(anchors[i]);
    const int handle = Grab(x, y, outlineArc.Center.PixelX, outlineArc.Center.PixelY, outlineArc.PixelRadius,
                            EdgesGrabbable(x, y));
    // The edge grabbed last sets the direction of the search: 4 runs the scan lines from outside
    // inwards, 5 from inside outwards.
    if (handle == 4) searchOutward = false;
    if (handle == 5) searchOutward = true;
}

void JxArcMeasure::MouseMove(int x, int y) {
    NoteHover(x, y);
    if (anchorCount == 2 && anchors.size() >= 2) {
        // With two anchors placed, the pointer stands in for the third. The trial points are
        // copies, so the anchors are unchanged, and if they fit no circle the previous outline
        // stays.
        std::vector<TImgPoint> band = {anchors[0], anchors[1], PointAt(x, y)};
        if (calibration) calibration->PointsToStage(band);
        if (FitArc(band, outlineArc)) {
            ClearMarks();
            moveMarks[0] = true;
        }
    }
    if (anchorCount != 3 || anchors.size() < 3) return;
    for (int i = 0; i < 3; ++i)
        ToImage(anchors[i]);
    SetCursor(HoverCursor(x, y, outlineArc.Center.PixelX, outlineArc.Center.PixelY, outlineArc.PixelRadius,
                          EdgesGrabbable(x, y)));
    if (dragging) DragTo(x, y);
}

void JxArcMeasure::DragTo(int x, int y) {
    ClampIntoView(x, y, kDragMargin, 0);
    DragHandle(x, y, outlineArc.Center.PixelX, outlineArc.Center.PixelY, outlineArc.PixelRadius, 6.0, 6.0);
    // The fit reads stage coordinates, so the anchors must be converted after the drag and before
    // FitArc.
    if (calibration) calibration->PointsToStage(anchors);
    if (!FitArc(anchors, outlineArc)) return;
    ClearMarks();
    cursorPoint = PointAt(x, y);
    // MouseUp maps handles to marks in the same way; the two must be changed together.
    if (grabbedHandle >= 1 && grabbedHandle <= 3) moveMarks[searchOutward ? 2 : 4] = true;
    if (grabbedHandle == 4) moveMarks[5] = true;
    if (grabbedHandle == 5) moveMarks[3] = true;
}

bool JxArcMeasure::MouseUp(int x, int y, int button) {
    if (placing && anchorCount <= 2) {
        // An anchor is placed where the button is released, not where it was pressed. The third
        // one completes the outline.
        ++anchorCount;
        anchors.push_back(PointAt(x, y));
        releaseMarks[0] = true;
    }
    if (placing && anchorCount == 3 && FitArc(anchors, outlineArc)) {
        ClearMarks();
        cursorPoint = PointAt(x, y);
        releaseMarks[1] = true;
    }
    if (button == 0 && anchorCount == 3 && FitArc(anchors, outlineArc)) {
        if (calibration) calibration->ArcToStage(outlineArc);
        int mark = -1;
        if (grabbedHandle >= 1 && grabbedHandle <= 3) mark = searchOutward ? 2 : 4;
        if (grabbedHandle == 4) mark = 5;
        if (grabbedHandle == 5) mark = 3;
        // The release that places the third anchor has no grabbed handle, so mark stays -1 and the
        // marks set above survive.
        if (mark >= 0) {
            ClearMarks();
            releaseMarks[mark] = true;
            cursorPoint = PointAt(x, y);
        }
    }
    grabbedHandle = 0;
    dragging = placing = false;
    // Only button 1 with three anchors goes on to measure; every other release ends here with
    // false.
    if (button != 1 || anchorCount != 3) return false;

    measured = true;
    SetCursor(crDefault);
    const bool ok = SearchEdges();
    ClearMarks();
    tavro::Beep(ok ? 1000 : 700, 50);
    releaseMarks[ok ? 6 : 7] = true;
    // Whether or not the search succeeded, the next press starts a new arc. The anchors remain
    // until then, and measured tells MouseDown to drop them.
    anchorCount = 0;
    edgePoints.clear();
    fitPoints.clear();
    return ok;
}

std::vector<JxArcMeasure::ScanLine> JxArcMeasure::LayScanLines() const {
    const double step = 5 * kToolPi / 180;
    const double start = outlineArc.FirstPointAngle, end = outlineArc.SecondPointAngle;
    // Angles fall from start, so an end above start is moved down a turn. From 40 to 350 degrees
    // the limit is -10, and the lines stand at 40, 35 and so on to about -5.
    const double limit = end > start ? end - 2 * kToolPi : end;
    const double cx = outlineArc.Center.PixelX, cy = outlineArc.Center.PixelY, r = outlineArc.PixelRadius;
    std::vector<ScanLine> lines;
    for (double t = start; t > limit; t -= step) {
        const double c = std::cos(t), s = std::sin(t);
        lines.push_back({cx + (r + outerWidth) * c, cy + (r + outerWidth) * s, cx + (r - innerWidth) * c,
                         cy + (r - innerWidth) * s});
    }
    return lines;
}

bool JxArcMeasure::SearchEdges() {
    if (!ConvertFrame()) return false;
    // The lines are all laid before the fits below overwrite the outline's angles. A line without
    // an edge adds no point.
    for (const ScanLine& line : LayScanLines()) {
        const KzEdge* edge = searchOutward
                                 ? NearestEdgeOnLine(line.innerX, line.innerY, line.outerX, line.outerY)
                                 : NearestEdgeOnLine(line.outerX, line.outerY, line.innerX, line.innerY);
        if (edge) edgePoints.push_back(PointAt(edge->x, edge->y));
    }
    // This first fit, through all the edges, gives the pixel centre and radius that KeepNearArc
    // measures against; the second uses only the points kept.
    if (!FitArc(edgePoints, resultArc)) return false;
    KeepNearArc();
    if (!FitArcInStage(fitPoints, resultArc)) return false;
    const double toDegrees = 180 * (1 / std::numbers::pi);
    // The ends are exchanged because the result is drawn with rising angles: an outline from 40
    // down to 350 degrees becomes 350 to 40.
    resultArc.FirstPointAngle = outlineArc.SecondPointAngle * toDegrees;
    resultArc.SecondPointAngle = outlineArc.FirstPointAngle * toDegrees;
    resultArc.ArcAngle = outlineArc.ArcAngle * toDegrees;
    resultArc.ArcLength = resultArc.ArcAngle * resultArc.Radius * std::numbers::pi * (1.0 / 180);
    return true;
}

void JxArcMeasure::KeepNearArc() {
    // With the default widths and ratio this is (7 + 7) * 0.5 = 7 pixels; a point exactly at the
    // limit is kept.
    const double limit = (outerWidth + innerWidth) * keepRatio;
    for (TImgPoint& p : edgePoints) {
        const double d = std::hypot(p.PixelX - resultArc.Center.PixelX, p.PixelY - resultArc.Center.PixelY);
        if (std::fabs(d - resultArc.PixelRadius) > limit) continue;
        ToStage(p);
        fitPoints.push_back(p);
    }
}

void JxArcMeasure::Draw() {
    if (TCanvas* canvas = ViewCanvas()) Draw(*canvas);
}

void JxArcMeasure::DrawArcBand(TCanvas& canvas, bool drawAnchors, bool centreArc, bool bandEdges,
                               TColor colour, int count) {
    // Pixels are derived again from the stage position before drawing, as the code below works in
    // pixels only.
    if (calibration) calibration->ArcToImage(outlineArc);
    const double cx = outlineArc.Center.PixelX, cy = outlineArc.Center.PixelY, r = outlineArc.PixelRadius;
    const double s = outlineArc.FirstPointAngle, e = outlineArc.SecondPointAngle;
    const double ro = r + outerWidth, ri = r - innerWidth;
    auto px = [&](double rho, double theta) { return cx + rho * std::cos(theta); };
    auto py = [&](double rho, double theta) { return cy + rho * std::sin(theta); };
    canvas.Brush.Style = bsClear;
    canvas.Pen.Color = colour;
    canvas.Pen.Width = 1;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Mode = pmCopy;
    if (centreArc)
        canvas.Arc(RoundedPixel(cx - r), RoundedPixel(cy - r), RoundedPixel(cx + r), RoundedPixel(cy + r),
                   RoundedPixel(px(r, s)), RoundedPixel(py(r, s)), RoundedPixel(px(r, e)),
                   RoundedPixel(py(r, e)));
    if (bandEdges) {
        canvas.Pen.Style = psDash;
        for (double rho : {ro, ri})
            canvas.Arc(RoundedPixel(cx - rho), RoundedPixel(cy - rho), RoundedPixel(cx + rho),
                       RoundedPixel(cy + rho), CanvasPixel(px(rho, s)), CanvasPixel(py(rho, s)),
                       CanvasPixel(px(rho, e)), CanvasPixel(py(rho, e)));
        // Closes the band with a radial line at each end of the sweep.
        for (double theta : {s, e}) {
            canvas.MoveTo(CanvasPixel(px(ro, theta)), CanvasPixel(py(ro, theta)));
            canvas.LineTo(CanvasPixel(px(ri, theta)), CanvasPixel(py(ri, theta)));
        }
    }
    if (drawAnchors) {
        canvas.Pen.Style = psSolid;
        for (int i = 0; i < count; ++i) {
            ToImage(anchors[i]);
            const double x = anchors[i].PixelX, y = anchors[i].PixelY;
            canvas.Rectangle(CanvasPixel(x - 4), CanvasPixel(y + 4), CanvasPixel(x + 4), CanvasPixel(y - 4));
        }
    }
}

void JxArcMeasure::DrawArrowOf(TCanvas& canvas, ArrowKind kind) {
    if (calibration) calibration->ArcToImage(outlineArc);
    DrawRingArrow(canvas, kind, outlineArc.Center.PixelX, outlineArc.Center.PixelY, outlineArc.PixelRadius);
}

// Expects angles in degrees, rising from first to second. Points are computed on the stage circle
// and converted one by one.
void JxArcMeasure::DrawResultArc(TCanvas& canvas, TImgArc arc) {
    const double x = arc.Center.RealX, y = arc.Center.RealY, radius = arc.Radius;
    auto at = [&](double a) {
        TImgPoint p;
        p.RealX = x + radius * std::cos(a);
        p.RealY = y + radius * std::sin(a);
        ToImage(p);
        return p;
    };
    SetOutlinePen(canvas, clAqua);
    double a = arc.FirstPointAngle * kToolPi / 180;
    TImgPoint q = at(a);
    canvas.MoveTo(RoundedPixel(q.PixelX), RoundedPixel(q.PixelY));
    // Three pixels as a stage length; without a calibration, pixels serve as the stage unit.
    const double chord = calibration ? calibration->LengthToStage(3.0) : 3.0;
    if (!AllFinite({x, y, radius, chord, arc.ArcAngle}) || std::fabs(chord - radius) <= 1e-6 ||
        radius <= 1e-6 || chord <= 1e-6)
        return;
    const double sweep = arc.ArcAngle * (1.0 / 180) * kToolPi;
    // Steps of 3 pixels of stage length; a nearly straight edge fits a huge arc, which keeps to a
    // bounded number of steps.
    const double step = std::max(chord / radius, sweep / kMaxSteps);
    for (int i = 1; i * step < sweep; ++i) {
        a += step;
        const TImgPoint p = at(a);
        canvas.MoveTo(RoundedPixel(q.PixelX), RoundedPixel(q.PixelY));
        canvas.LineTo(RoundedPixel(p.PixelX), RoundedPixel(p.PixelY));
        q = p;
    }
    // The loop stops short of the full sweep, and this last piece ends exactly on the second
    // angle.
    const TImgPoint last = at(arc.SecondPointAngle * kToolPi / 180);
    canvas.MoveTo(RoundedPixel(q.PixelX), RoundedPixel(q.PixelY));
    canvas.LineTo(RoundedPixel(last.PixelX), RoundedPixel(last.PixelY));
    canvas.Pen.Color = clRed;
    for (int i : {0, 2, 1}) {
        TImgPoint p = arc.ArcPoints[i];
        ToImage(p);
        canvas.MoveTo(RoundedPixel(p.PixelX - 3), RoundedPixel(p.PixelY));
        canvas.LineTo(RoundedPixel(p.PixelX + 3), RoundedPixel(p.PixelY));
        canvas.MoveTo(RoundedPixel(p.PixelX), RoundedPixel(p.PixelY - 3));
        canvas.LineTo(RoundedPixel(p.PixelX), RoundedPixel(p.PixelY + 3));
    }
}

// The outline and arrow callbacks draw outlineArc and renew its pixels themselves, while the last
// one draws resultArc. Anchors and centre arc come with every outline; only the band is optional.
void JxArcMeasure::Draw(TCanvas& canvas) {
    DrawMarks(
        canvas, 2,
        [&](bool band, TColor colour, int count) { DrawArcBand(canvas, true, true, band, colour, count); },
        [&](ArrowKind kind) { DrawArrowOf(canvas, kind); }, [&] { DrawResultArc(canvas, resultArc); });
}
