/*
 * Draws the measured elements (lines, rectangles, splines, circles, ellipses, arcs) with their
 * hover marks, arrow heads and dimension texts. Stage coordinates are mapped to pixels through the
 * view's calibration just before they are drawn, mostly on copies, so the stored elements stay as
 * they are. The functions ending in On draw a plain shape in a given colour on a given canvas; the
 * others draw on the live image's canvas and add marks and labels. Circles, ellipses and arcs
 * share one outline routine, whose step comes from a pixel distance converted to stage length. Pen
 * and font are state shared through the canvas, so the order of colour, width and font settings
 * between calls matters.
 */
#include "elementdrawing.h"

#include "calibrate.h"
#include "formatfloat.h"
#include "geometry.h"
#include "image.h"
#include "kdmessage.h"
#include "snapgeometry.h"
#include "units.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace overlay {

namespace {

// A little below two pi; closed outlines do not depend on it for closing, since they end on a copy
// of their first vertex.
constexpr double kFullTurn = 6.283185307;
constexpr double kTiny = 1e-6;
constexpr TColor kDimensionGreen = clGreen;
constexpr int kArrowSize = 5;

// A segment between two pixel positions, each rounded plus a half; nothing for a NaN.
void RoundedSegment(TCanvas* canvas, const TImgPoint& from, const TImgPoint& to) {
    // All four coordinates are converted before the pen moves, so a position that cannot be
    // converted leaves no half-drawn segment and no moved pen.
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!RoundHalfUp(from.PixelX, x1) || !RoundHalfUp(from.PixelY, y1) || !RoundHalfUp(to.PixelX, x2) ||
        !RoundHalfUp(to.PixelY, y2))
        return;
    canvas->MoveTo(x1, y1);
    canvas->LineTo(x2, y2);
}

// The same with each end truncated.
void TruncatedSegment(TCanvas* canvas, const TImgPoint& from, const TImgPoint& to) {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!RoundTruncate(from.PixelX, x1) || !RoundTruncate(from.PixelY, y1) || !RoundTruncate(to.PixelX, x2) ||
        !RoundTruncate(to.PixelY, y2))
        return;
    canvas->MoveTo(x1, y1);
    canvas->LineTo(x2, y2);
}

// The text is dropped when either coordinate cannot be converted.
void TextAt(TCanvas* canvas, const TImgPoint& at, const std::string& text) {
    int x = 0, y = 0;
    if (RoundTruncate(at.PixelX, x) && RoundTruncate(at.PixelY, y)) canvas->TextOut(x, y, text);
}

// The centre cross of the curves: each end truncated on its own.
void CentreCross(TCanvas* canvas, double x, double y) {
    // Only the pixel fields of the two helper points are set, because TruncatedSegment reads
    // nothing else. With x = 10.6 the horizontal bar runs from 7 to 13.
    TImgPoint a, b;
    a.PixelX = x - 3;
    a.PixelY = y;
    b.PixelX = x + 3;
    b.PixelY = y;
    TruncatedSegment(canvas, a, b);
    a.PixelX = b.PixelX = x;
    a.PixelY = y - 3;
    b.PixelY = y + 3;
    TruncatedSegment(canvas, a, b);
}

// An exact comparison of stage coordinates: pixel fields and marks do not count, and a NaN equals
// nothing, itself included.
bool SamePosition(const TImgPoint& a, const TImgPoint& b) {
    return a.RealX == b.RealX && a.RealY == b.RealY;
}

// A hover mark at a characteristic point: the red cross (and label), then width 1 for the rest.
void HoverMark(const TOverlayView& view, int width, TImgPoint point) {
    // The point is a by-value copy, so mapping it here does not touch the caller's element.
    view.Calibrate->PointToImage(point);
    DrawImgPoint(view, width, point);
    // The width outlives this call: after a hit on its centre, the outline DrawImgCircle draws
    // next is one pixel wide instead of the width passed in.
    view.LiveImage->Canvas()->Pen.Width = 1;
}

// The outline every curve draws with: from the first vertex, the vertex of step i for i = 1, 2, …
// while inner(i) holds (at most kMaxOutlineVertices of them), then the last vertex. Each vertex
// inside the image is joined to the one before it, inside or not, so no chord crosses the image.
// vertex(i) is asked once per step, in order, so it may advance its own angle.
template <typename Inner, typename Vertex>
void Outline(const TOverlayView& view, TCanvas* canvas, const TImgPoint& first, Inner inner, Vertex vertex,
             const TImgPoint& last) {
    TImgPoint q = first;
    // The limit ends the loop even if inner would hold for far longer, as with a huge curve at a
    // small step; the closing chord then spans whatever is left of the curve.
    for (int i = 1; inner(i) && i <= kMaxOutlineVertices; ++i) {
        const TImgPoint p = vertex(i);
        // Only the end of a chord is tested, so a chord entering the image is drawn and one
        // leaving it is not. The previous vertex moves on in both cases, which keeps each chord
        // one step long.
        if (IsPointInImage(view.LiveImage, p)) RoundedSegment(canvas, q, p);
        q = p;
    }
    if (IsPointInImage(view.LiveImage, last)) RoundedSegment(canvas, q, last);
}

// The stage distance between outline vertices; none when it or the curve's size is too small to
// show, and the curve is then not drawn.
std::optional<double> OutlineStep(const TElementView& view, double size) {
    const double step = view.Calibrate->LengthToStage(OutlineStepPixels(view.CurveStepPixels));
    // Written as a negated condition so that a NaN size or step is refused too, along with zero
    // and negative sizes. Callers may therefore divide by the size once they have a step.
    if (!(size > kTiny && step > kTiny)) return std::nullopt;
    return step;
}

// The vertex of angle t on the circle about (u, v) of radius r, mapped to pixels.
TImgPoint CircleVertex(const TCalibrate* calibrate, double u, double v, double r, double t) {
    // The angle is in radians. Both the stage and the pixel fields are filled, and Outline needs
    // the pixel ones.
    TImgPoint p;
    p.RealX = u + r * std::cos(t);
    p.RealY = v + r * std::sin(t);
    calibrate->PointToImage(p);
    return p;
}

// The stage-mode outline; false, nothing drawn, when the radius or the step is too small to show.
bool StageCircleOutline(const TElementView& view, TCanvas* canvas, const TImgCircle& circle) {
    const double u = circle.Center.RealX, v = circle.Center.RealY, r = circle.Radius;
    const TImgPoint start = CircleVertex(view.Calibrate, u, v, r, 0);
    const std::optional<double> step = OutlineStep(view, r);
    if (!step) return false;
    // The number of steps in a turn, kept as a fraction. With r = 10 and a step of 0.5 each step
    // turns 0.05 radian, so n is about 125.66: vertices 1 to 125 are drawn and a shorter chord
    // closes the circle at the start.
    const double n = kFullTurn / (*step / r);
    Outline(
        view, canvas, start, [n](int i) { return i < n; },
        [&](int i) { return CircleVertex(view.Calibrate, u, v, r, kFullTurn / n * i); }, start);
    return true;
}

// Works from the pixel centre and pixel radius alone and never asks the calibration, so it can
// draw while the stage mapping is still being set up.
void PixelCircleOutline(const TOverlayView& view, TCanvas* canvas, const TImgCircle& circle) {
    const double x = circle.Center.PixelX, y = circle.Center.PixelY, r = circle.PixelRadius;
    TImgPoint start;
    start.PixelX = x + r;
    start.PixelY = y;
    double a = 0;
    Outline(
        view, canvas, start, [](int i) { return i <= 299; },
        [&](int) {
            // A 300th of a turn: 299 steps are taken and the chord back to the start makes the
            // 300th side. The sum is right only because Outline asks for each vertex once and in
            // order.
            a += 0.020943951023333334;
            TImgPoint p;
            p.PixelX = x + r * std::cos(a);
            p.PixelY = y + r * std::sin(a);
            return p;
        },
        start);
}

// BoxReachesView in the culling tests the same two flags and then lets every box it is asked about
// through, since stage boxes say nothing about circles drawn by pixels. The two conditions have to
// change together.
bool PixelMode(const TCalibrate* calibrate) {
    return calibrate->bCalibrating || calibrate->bRCalibrating;
}

} // namespace

double OutlineStepPixels(double curveStepPixels) {
    // Tested before the clamp, which would pass a NaN on. An infinite setting thus gives 20 and
    // not the upper limit, while 3 gives 10 and 500 gives 200.
    if (!std::isfinite(curveStepPixels)) return 20.0;
    return std::clamp(curveStepPixels, 10.0, 200.0);
}

// The escapement is in tenths of a degree, so callers pass ten times their angle: 450 turns the
// text by 45 degrees.
TFont DimensionFont(int escapement) {
    TFont font;
    font.Name = "Tahoma";
    font.Height = 20;
    font.Orientation = escapement;
    return font;
}

std::string DimensionText(const char* prefix, double millimetres, bool inch) {
    const double value = inch ? MillimetresToInches(millimetres) : millimetres;
    std::string number = FormatPaddedNumber(value, MessageTable().NumberFormat);
    // Counts the blanks before the last character and cuts that many from the front, which is
    // right as long as the padding is all leading: "  12.500" has two and becomes "12.500". The
    // test for an empty string guards end() - 1.
    if (!number.empty())
        number.erase(0, static_cast<std::size_t>(std::count(number.begin(), number.end() - 1, ' ')));
    return prefix + number + (inch ? "in" : "mm");
}

// The caller's line is mapped to pixels on the way, even when it has no length and nothing is
// drawn. Length has to be filled in by the caller, because the arrow bases are weighted with it.
void DrawLineArrowHeads(const TOverlayView& view, TImgLine& line, int size) {
    if (!view.LiveImage || !view.Calibrate) return;
    TCanvas* canvas = view.LiveImage->Canvas();
    const double length = line.Length;
    if (!(length > 0) || SamePosition(line.StartPoint, line.EndPoint)) {
        view.Calibrate->LineToImage(line);
        return;
    }
    TImgPoint bases[2];
    // The geometry of both heads is worked out from this stage copy, while line is set back to it
    // and mapped anew on each pass.
    const TImgLine stageLine = line;
    for (int head = 0; head < 2; ++head) {
        // The size is given in pixels and converted to stage length, so the heads look equally
        // large at any magnification.
        const double s = view.Calibrate->LengthToStage(size);
        TImgPoint base;
        if (head == 0)
            tavro::WeightedPoint(base, stageLine.StartPoint, stageLine.EndPoint, s, length - s);
        else
            tavro::WeightedPoint(base, stageLine.StartPoint, stageLine.EndPoint, length - s, s);
        bases[head] = base;
        TImgLine across;
        tavro::NormalSegment(base, stageLine, across, s);
        view.Calibrate->LineToImage(across);
        line = stageLine;
        view.Calibrate->LineToImage(line);
        // Set once, the green holds for both heads and for the shaft drawn after the loop.
        if (head == 0) canvas->Pen.Color = kDimensionGreen;
        const TImgPoint& apex = head == 0 ? line.StartPoint : line.EndPoint;
        RoundedSegment(canvas, across.StartPoint, across.EndPoint);
        RoundedSegment(canvas, across.EndPoint, apex);
        RoundedSegment(canvas, apex, across.StartPoint);
    }
    view.Calibrate->PointToImage(bases[0]);
    view.Calibrate->PointToImage(bases[1]);
    // The shaft joins the two bases and not the end points, which leaves the triangles open
    // inside. With a length of 8 and heads of 1 it runs from 1 to 7.
    RoundedSegment(canvas, bases[0], bases[1]);
}

// One head at the end point only, in whatever pen colour the caller has set: DrawImgCircle sets
// green first, DrawImgArc leaves its red. The line is mapped before the length is tested, so it
// comes back with pixel positions either way.
void DrawRadiusArrowHeads(const TOverlayView& view, TImgLine& line, int size) {
    if (!view.LiveImage || !view.Calibrate) return;
    TCanvas* canvas = view.LiveImage->Canvas();
    const double length = line.Length;
    const TImgLine stageLine = line;
    view.Calibrate->LineToImage(line);
    if (!(length > 0) || SamePosition(stageLine.StartPoint, stageLine.EndPoint)) return;
    const double a = view.Calibrate->LengthToStage(size);
    TImgPoint base;
    tavro::WeightedPoint(base, stageLine.StartPoint, stageLine.EndPoint, length - a, a);
    TImgLine across;
    tavro::NormalSegment(base, stageLine, across, a);
    view.Calibrate->PointToImage(base);
    view.Calibrate->LineToImage(across);
    RoundedSegment(canvas, across.StartPoint, across.EndPoint);
    RoundedSegment(canvas, across.EndPoint, line.EndPoint);
    RoundedSegment(canvas, line.EndPoint, across.StartPoint);
    RoundedSegment(canvas, line.StartPoint, base);
}

// The plain form, without snapping, dimension or labels. It needs no view, and the end points are
// marked from the already mapped copy.
void DrawImgLineOn(const TCalibrate* calibrate, TColor colour, TCanvas* canvas, TImgLine line, int width) {
    if (!canvas || !calibrate) return;
    SetDrawPen(canvas, width, colour);
    calibrate->LineToImage(line);
    RoundedSegment(canvas, line.StartPoint, line.EndPoint);
    DrawImgPointOn(calibrate, canvas, colour, line.StartPoint, width);
    DrawImgPointOn(calibrate, canvas, colour, line.EndPoint, width);
}

void DrawImgLine(const TElementView& view, int width, TImgLine line) {
    if (!view.LiveImage || !view.Calibrate) return;
    TCanvas* canvas = view.LiveImage->Canvas();
    SetDrawPen(canvas, width, clBlue);
    view.Calibrate->LineToImage(line);
    // Copies with their pixel positions, taken before DrawLineArrowHeads gets the line by
    // reference and rewrites it.
    const TImgPoint a = line.StartPoint, b = line.EndPoint;
    const TImgPoint middle = tavro::LineMidpoint(line);
    TImgPoint hit;
    // A mark appears only when the snapped point is the midpoint or an end; a hit elsewhere on the
    // line draws none. The tests are independent, so points that coincide are each marked.
    if (tavro::SnapToLine(view.MousePoint, line, hit, view.SnapLength)) {
        if (hit == middle) HoverMark(view, width, middle);
        if (hit == line.StartPoint) HoverMark(view, width, line.StartPoint);
        if (hit == line.EndPoint) HoverMark(view, width, line.EndPoint);
    }
    if (line.Marked) {
        // Radians to degrees, then to tenths for the font: 0.5 radian is 28.65 degrees and gives
        // 286 after the cast.
        const double degrees = VectorAngle(b.RealX - a.RealX, b.RealY - a.RealY) * 0.31830989161357204 * 180;
        canvas->Font = DimensionFont(static_cast<int>(10 * degrees));
        TImgPoint at;
        at.RealX = (a.RealX + b.RealX) / 2;
        at.RealY = (a.RealY + b.RealY) / 2;
        view.Calibrate->PointToImage(at);
        // The colour has to follow the font assignment, which replaces the whole font with its
        // colour.
        canvas->Font.Color = clRed;
        TextAt(canvas, at, DimensionText("D=", line.Length, view.InchDisplay));
        // The arrow heads' shaft is the body of a marked line; the plain blue segment and the end
        // marks belong to the unmarked one.
        DrawLineArrowHeads(view, line, kArrowSize);
    } else {
        canvas->Pen.Color = clBlue;
        RoundedSegment(canvas, a, b);
        DrawImgPoint(view, 1, a);
        DrawImgPoint(view, 1, b);
    }
    // The ends carry their own marks, so their coordinates are written whether or not the line
    // itself is dimensioned.
    TImgPoint start = line.StartPoint, end = line.EndPoint;
    if (start.Marked) DrawCoordinateLabel(view, start);
    if (end.Marked) DrawCoordinateLabel(view, end);
}

void DrawImgRectOn(const TCalibrate* calibrate, TColor colour, TCanvas* canvas, TImgRect rect, int width) {
    if (!canvas || !calibrate) return;
    SetDrawPen(canvas, width, colour);
    calibrate->RectToImage(rect);
    for (const TImgPoint& corner : rect.Corners)
        DrawImgPointOn(calibrate, canvas, colour, corner, width);
    // Each corner is joined to the next and the last back to the first, so the corners have to be
    // stored in order round the outline.
    for (std::size_t i = 0; i < 4; ++i)
        TruncatedSegment(canvas, rect.Corners[i], rect.Corners[(i + 1) % 4]);
}

void DrawImgRect(const TOverlayView& view, int width, TImgRect rect) {
    if (!view.LiveImage || !view.Calibrate) return;
    TCanvas* canvas = view.LiveImage->Canvas();
    SetDrawPen(canvas, width, clBlue);
    view.Calibrate->RectToImage(rect);
    canvas->Pen.Color = clRed;
    for (const TImgPoint& corner : rect.Corners)
        DrawImgPoint(view, width, corner);
    // The red set for the corner marks would otherwise carry over to the edges.
    SetDrawPen(canvas, width, clBlue);
    for (std::size_t i = 0; i < 4; ++i)
        TruncatedSegment(canvas, rect.Corners[i], rect.Corners[(i + 1) % 4]);
}

namespace {

// The open polyline through the curve points, each mapped and truncated.
void SplinePolyline(const TCalibrate* calibrate, TCanvas* canvas, const TImgBSpline& spline) {
    // Stays true until a point converts, so the polyline starts at the first usable one. A point
    // that fails later is skipped and its neighbours are joined directly.
    bool first = true;
    for (TImgPoint point : spline.CurvePoints) {
        calibrate->PointToImage(point);
        int x = 0, y = 0;
        if (!RoundTruncate(point.PixelX, x) || !RoundTruncate(point.PixelY, y)) continue;
        if (first) canvas->MoveTo(x, y);
        first = false;
        canvas->LineTo(x, y);
    }
}

} // namespace

void DrawImgBSplineOn(const TCalibrate* calibrate, TColor colour, TCanvas* canvas, const TImgBSpline& spline,
                      int width) {
    if (!canvas || !calibrate) return;
    SetDrawPen(canvas, width, colour);
    SplinePolyline(calibrate, canvas, spline);
}

// Neither mark nor text is drawn here, which is why the culling gives a spline the short stroke
// reach. A label added here would need the culling's spline box to be flagged as labelled.
void DrawImgBSpline(const TOverlayView& view, int width, const TImgBSpline& spline) {
    if (!view.LiveImage || !view.Calibrate) return;
    TCanvas* canvas = view.LiveImage->Canvas();
    SetDrawPen(canvas, width, clRed);
    canvas->Pen.Color = clAqua;
    SplinePolyline(view.Calibrate, canvas, spline);
}

void DrawImgCircleOn(const TElementView& view, TColor colour, TCanvas* canvas, TImgCircle circle, int width) {
    if (!canvas || !view.Calibrate) return;
    SetDrawPen(canvas, width, colour);
    // During a calibration the circle's own pixel fields are used as they stand; CircleToImage
    // would overwrite them from the stage position.
    if (PixelMode(view.Calibrate)) {
        PixelCircleOutline(view, canvas, circle);
        CentreCross(canvas, circle.Center.PixelX, circle.Center.PixelY);
        return;
    }
    view.Calibrate->CircleToImage(circle);
    // The outline is limited to the bounds of the view's live image even when the canvas belongs
    // to something else.
    if (!StageCircleOutline(view, canvas, circle)) return;
    if (IsPointInImage(view.LiveImage, circle.Center))
        CentreCross(canvas, circle.Center.PixelX, circle.Center.PixelY);
}

void DrawImgCircle(const TElementView& view, int width, TImgCircle circle) {
    if (!view.LiveImage || !view.Calibrate) return;
    TCanvas* canvas = view.LiveImage->Canvas();
    SetDrawPen(canvas, width, clRed);
    if (PixelMode(view.Calibrate)) {
        canvas->Pen.Color = clGreen;
        PixelCircleOutline(view, canvas, circle);
        canvas->Pen.Color = clRed;
        CentreCross(canvas, circle.Center.PixelX, circle.Center.PixelY);
    } else {
        view.Calibrate->CircleToImage(circle);
        const TImgPoint centre = circle.Center;
        TImgPoint hit;
        // Only the centre gets a hover mark; snapping to the circumference shows nothing here.
        if (tavro::SnapToCircle(view.MousePoint, circle, hit, view.SnapLength) && hit == centre)
            HoverMark(view, width, centre);
        canvas->Pen.Color = clGreen;
        // A circle too small to outline also loses its centre cross, its radius and its coordinate
        // label.
        if (!StageCircleOutline(view, canvas, circle)) return;
        canvas->Pen.Color = clRed;
        CentreCross(canvas, circle.Center.PixelX, circle.Center.PixelY);
    }
    if (circle.Marked) {
        canvas->Pen.Color = kDimensionGreen;
        TImgLine radius;
        radius.StartPoint = circle.Center;
        // The radius is shown at 45 degrees on the stage. For a radius of 10 about the origin the
        // tip is near (7.07, 7.07) and the text anchor below near (3.54, 3.54).
        radius.EndPoint.RealX = circle.Center.RealX + circle.Radius * std::cos(0.78539815);
        radius.EndPoint.RealY = circle.Center.RealY + circle.Radius * std::sin(0.78539815);
        // DrawRadiusArrowHeads takes the length from this field and draws nothing when it is zero;
        // it does not work it out from the ends.
        radius.Length = circle.Radius;
        const TImgPoint tip = radius.EndPoint;
        DrawRadiusArrowHeads(view, radius, kArrowSize);
        // 45 degrees in tenths, matching the direction of the radius line.
        canvas->Font = DimensionFont(450);
        canvas->Pen.Width = 1;
        TImgPoint anchor;
        anchor.RealX = (circle.Center.RealX + tip.RealX) / 2;
        anchor.RealY = (circle.Center.RealY + tip.RealY) / 2;
        view.Calibrate->PointToImage(anchor);
        if (IsPointInImage(view.LiveImage, anchor)) {
            canvas->Font.Color = clRed;
            TextAt(canvas, anchor, DimensionText("R=", circle.Radius, view.InchDisplay));
        }
    }
    if (circle.Center.Marked && IsPointInImage(view.LiveImage, circle.Center)) {
        TImgPoint centre = circle.Center;
        DrawCoordinateLabel(view, centre);
    }
}

namespace {

constexpr double kDegreesToRadians = 0.017453292222222222;

// The arc's polyline from its start to its end angle; false, nothing drawn, when the radius or
// the step is too small to show.
bool ArcPolyline(const TElementView& view, TCanvas* canvas, const TImgArc& arc) {
    const double u = arc.Center.RealX, v = arc.Center.RealY, r = arc.Radius;
    const TImgPoint start = CircleVertex(view.Calibrate, u, v, r, arc.FirstPointAngle * kDegreesToRadians);
    const std::optional<double> step = OutlineStep(view, r);
    if (!step) return false;
    // The angle of one step. With a radius of 10, a step of 0.5 and an arc of 90 degrees, delta is
    // 0.05 and the sweep 1.5708: 31 inner vertices, then the end point.
    const double delta = *step / r;
    // Steps run towards growing angles from the first point, so ArcAngle has to match the turn
    // from the first to the second angle; otherwise the last chord cuts across. A sweep of zero or
    // less leaves just one chord from start to end.
    const double sweep = 0.005555555555555556 * arc.ArcAngle * 3.1415926;
    double a = arc.FirstPointAngle * kDegreesToRadians;
    const TImgPoint end = CircleVertex(view.Calibrate, u, v, r, arc.SecondPointAngle * kDegreesToRadians);
    Outline(
        view, canvas, start, [&](int i) { return i * delta < sweep; },
        [&](int) {
            a += delta;
            return CircleVertex(view.Calibrate, u, v, r, a);
        },
        end);
    return true;
}

// Crosses at the arc's first and second input points and its centre, those on the image only.
void ArcPointCrosses(const TOverlayView& view, TCanvas* canvas, const TImgArc& arc) {
    // Copies are mapped, so the arc keeps its own values. The remaining input point of the arc
    // gets no cross.
    for (TImgPoint point : {arc.ArcPoints[0], arc.ArcPoints[1], arc.Center}) {
        view.Calibrate->PointToImage(point);
        if (!IsPointInImage(view.LiveImage, point)) continue;
        int x = 0, y = 0;
        if (!RoundHalfUp(point.PixelX, x) || !RoundHalfUp(point.PixelY, y)) continue;
        // The four ends are rounded without a check, because the point is on the image and has
        // just converted itself.
        int left = 0, right = 0, top = 0, bottom = 0;
        RoundHalfUp(point.PixelX - 3, left);
        RoundHalfUp(point.PixelX + 3, right);
        RoundHalfUp(point.PixelY - 3, top);
        RoundHalfUp(point.PixelY + 3, bottom);
        canvas->MoveTo(left, y);
        canvas->LineTo(right, y);
        canvas->MoveTo(x, top);
        canvas->LineTo(x, bottom);
    }
}

// Fills the stage fields only; the caller maps the point before using its pixels. At 90 degrees it
// lies one radius from the centre along the stage's second axis.
TImgPoint ArcPointAt(const TImgArc& arc, double degrees) {
    TImgPoint p;
    const double t = degrees * 0.005555555555555556 * 3.1415926;
    p.RealX = arc.Center.RealX + arc.Radius * std::cos(t);
    p.RealY = arc.Center.RealY + arc.Radius * std::sin(t);
    return p;
}

} // namespace

namespace {

// The outline point of parameter t: the frame centre plus the semi-axes, turned by the rotation
// about the stage origin, mapped to pixels.
TImgPoint EllipseVertex(const TCalibrate* calibrate, const TImgEllipse& e, double t) {
    // FitCenter lies in the unturned frame, so it is not the centre on the stage: with FitCenter
    // (10, 0) and a quarter turn the ellipse stands about (0, 10). The culling box repeats this
    // rotation and has to stay in step with it.
    const double x = e.MA * std::cos(t) + e.FitCenter.RealX;
    const double y = e.MB * std::sin(t) + e.FitCenter.RealY;
    TImgPoint p;
    p.RealX = x * std::cos(e.Angle) - y * std::sin(e.Angle);
    p.RealY = x * std::sin(e.Angle) + y * std::cos(e.Angle);
    calibrate->StagePointToImage(p);
    return p;
}

// False, nothing drawn, when the semi-axis or the step is too small to show.
bool EllipseOutline(const TElementView& view, TCanvas* canvas, const TImgEllipse& e) {
    const TImgPoint start = EllipseVertex(view.Calibrate, e, 0);
    const std::optional<double> step = OutlineStep(view, e.MA);
    if (!step) return false;
    // The step angle comes from MA alone. With MA = 10, MB = 20 and a step of 0.5 the angle is
    // 0.05, and chords along the longer MB side grow to about 1.
    const double n = kFullTurn / (*step / e.MA);
    const double delta = kFullTurn / n;
    double t = 0;
    Outline(
        view, canvas, start, [n](int i) { return i < n; },
        [&](int) {
            t += delta;
            return EllipseVertex(view.Calibrate, e, t);
        },
        start);
    return true;
}

void EllipseCentreCross(const TCalibrate* calibrate, TCanvas* canvas, TImgPoint centre) {
    // Mapped by the same call as the outline's vertices, so the cross and the curve stay together.
    calibrate->StagePointToImage(centre);
    CentreCross(canvas, centre.PixelX, centre.PixelY);
}

} // namespace

void DrawImgEllipseOn(const TElementView& view, TColor colour, TCanvas* canvas, const TImgEllipse& ellipse,
                      int width) {
    if (!canvas || !view.Calibrate) return;
    SetDrawPen(canvas, width, colour);
    if (!EllipseOutline(view, canvas, ellipse)) return;
    EllipseCentreCross(view.Calibrate, canvas, ellipse.Center);
}

void DrawImgEllipse(const TElementView& view, int width, const TImgEllipse& ellipse) {
    if (!view.LiveImage || !view.Calibrate) return;
    TCanvas* canvas = view.LiveImage->Canvas();
    SetDrawPen(canvas, width, clRed);
    TImgPoint hit;
    // Off the ellipse the four axis ends are marked. On it, only a centre or axis end equal to the
    // snapped point is, so hovering elsewhere on the curve hides the four marks.
    if (tavro::SnapToEllipse(view.MousePoint, ellipse, hit, view.SnapLength)) {
        for (const TImgPoint& candidate : {ellipse.Center, ellipse.AxisPoints[0], ellipse.AxisPoints[1],
                                           ellipse.AxisPoints[2], ellipse.AxisPoints[3]})
            if (candidate == hit) {
                DrawImgPoint(view, width, candidate);
                canvas->Pen.Width = 1;
            }
    } else {
        for (const TImgPoint& end : ellipse.AxisPoints)
            DrawImgPoint(view, width, end);
    }
    canvas->Pen.Color = clYellow;
    if (!EllipseOutline(view, canvas, ellipse)) return;
    canvas->Pen.Color = clRed;
    EllipseCentreCross(view.Calibrate, canvas, ellipse.Center);
    TImgPoint centre = ellipse.Center;
    view.Calibrate->PointToImage(centre);
    if (ellipse.Marked) {
        canvas->Pen.Width = 1;
        if (IsPointInImage(view.LiveImage, centre)) {
            // Level, whatever turn the text drawn before left.
            canvas->Font.Orientation = 0;
            canvas->Font.Color = clRed;
            // The bare value of MA, with no prefix or unit and without regard to InchDisplay.
            TextAt(canvas, centre, tavro::FloatToStr(ellipse.MA));
        }
    }
    if (centre.Marked && IsPointInImage(view.LiveImage, centre)) DrawCoordinateLabel(view, centre);
}

std::string ArcAngleText(double degrees) {
    // The first quote goes on before the blanks are cut, so the string is never empty and end() -
    // 1 is valid. "  45.000" becomes "45.000''" once the second quote is added.
    std::string number = FormatPaddedNumber(degrees, MessageTable().NumberFormat) + "'";
    number.erase(0, static_cast<std::size_t>(std::count(number.begin(), number.end() - 1, ' ')));
    return number + "'";
}

void DrawImgArcOn(const TElementView& view, TColor colour, TCanvas* canvas, TImgArc arc, int width) {
    if (!canvas || !view.Calibrate) return;
    SetDrawPen(canvas, width, colour);
    view.Calibrate->ArcToImage(arc);
    if (!ArcPolyline(view, canvas, arc)) return;
    ArcPointCrosses(view, canvas, arc);
}

void DrawImgArc(const TElementView& view, int width, TImgArc arc) {
    if (!view.LiveImage || !view.Calibrate) return;
    TCanvas* canvas = view.LiveImage->Canvas();
    canvas->Pen.Width = width;
    canvas->Pen.Style = psSolid;
    canvas->Pen.Mode = pmCopy;
    canvas->Brush.Style = bsClear;
    view.Calibrate->ArcToImage(arc);
    for (const TImgPoint& candidate : {arc.Center, arc.ArcPoints[0], arc.ArcPoints[1]}) {
        TImgPoint hit;
        // The snap gives the same answer for each candidate: without a hit all three points are
        // marked, with one only the point that was hit.
        if (!tavro::SnapToArc(view.MousePoint, arc, hit, view.SnapLength)) {
            TImgPoint mark = candidate;
            view.Calibrate->PointToImage(mark);
            DrawImgPoint(view, width, mark);
        } else if (hit == candidate) {
            HoverMark(view, width, candidate);
        }
    }
    canvas->Pen.Color = clAqua;
    // Leaving here skips the dimension and the centre's coordinates as well.
    if (!ArcPolyline(view, canvas, arc)) return;
    canvas->Pen.Color = clRed;
    ArcPointCrosses(view, canvas, arc);
    if (arc.Marked) {
        TImgLine radius;
        radius.StartPoint = arc.Center;
        const TImgPoint tip = ArcPointAt(arc, arc.FirstPointAngle);
        radius.EndPoint.RealX = tip.RealX;
        radius.EndPoint.RealY = tip.RealY;
        radius.Length = arc.Radius;
        DrawRadiusArrowHeads(view, radius, kArrowSize);
        // Turned along the radius line, which runs to the first point: 30.27 degrees gives 302.
        // The text starts at the centre itself, not halfway out as on a circle.
        canvas->Font = DimensionFont(static_cast<int>(10.0 * arc.FirstPointAngle));
        TImgPoint anchor;
        anchor.RealX = arc.Center.RealX;
        anchor.RealY = arc.Center.RealY;
        view.Calibrate->PointToImage(anchor);
        canvas->Font.Color = clRed;
        TextAt(canvas, anchor, DimensionText("R=", arc.Radius, view.InchDisplay));
        const double middle = (arc.FirstPointAngle + arc.SecondPointAngle) * 0.5;
        TImgPoint at = ArcPointAt(arc, middle);
        view.Calibrate->PointToImage(at);
        // The angle text stands at the middle of the arc, turned 90 degrees back from the radius
        // there so that it runs along the curve. For an arc from 20 to 80 degrees the middle is 50
        // and the escapement -400.
        canvas->Font = DimensionFont(static_cast<int>(10.0 * (middle - 90.0)));
        canvas->Font.Color = clRed;
        TextAt(canvas, at, ArcAngleText(arc.ArcAngle));
    }
    TImgPoint centre = arc.Center;
    if (centre.Marked && IsPointInImage(view.LiveImage, centre)) DrawCoordinateLabel(view, centre);
}

} // namespace overlay
