/*
 * Holds the geometry of the tools drawn over an image: a rotated rectangle, a circle through three
 * points, and a circle given by its centre and one point. They share one array of ten points, so
 * switching tools starts from what the last one left there. A hit test stores the grabbed handle,
 * then MoveHandle or DragRectangleHandle moves the matching points and has the tool recomputed.
 * The Draw methods do more than paint: they set kind and derive the radius or the widths, with or
 * without an image.
 */
#include "mykz.h"

// The platform's picture; its header shares its file name with the image classes of this folder.
#include "image.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

namespace {

// A point coordinate on the canvas: truncated toward zero, kept inside the int range (a nearly
// straight three-point circle has a centre far away).
int CanvasCoordinate(double v) {
    // Both comparisons below are false for NaN, and converting NaN to int is undefined, so it is
    // caught first.
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

double Distance(const TMyKzPoint& a, const TMyKzPoint& b) {
    return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
}

TMyKzPoint Middle(const TMyKzPoint& a, const TMyKzPoint& b) {
    return {static_cast<float>((static_cast<double>(a.x) + b.x) / 2),
            static_cast<float>((static_cast<double>(a.y) + b.y) / 2)};
}

// Both coordinates of a and b closer than the tolerance.
bool Within(const TMyKzPoint& a, const TMyKzPoint& b, double tolerance) {
    return std::abs(static_cast<double>(a.x) - b.x) < tolerance &&
           std::abs(static_cast<double>(a.y) - b.y) < tolerance;
}

bool FitsFloat(double v) {
    return std::isfinite(v) && std::abs(v) <= FLT_MAX;
}

void Shift(TMyKzPoint& p, double dx, double dy) {
    p.x =
        static_cast<float>(std::clamp(p.x + dx, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
    p.y =
        static_cast<float>(std::clamp(p.y + dy, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

} // namespace

TMyKz::TMyKz() {
    // A rectangle with its axis from (120, 60) to (120, 100) and half width 20. Points 4 and 5
    // stay at 0 until DrawRectangleTool derives them from the corners.
    const float start[10][2] = {{120, 60}, {120, 100}, {120, 80},  {140, 80},  {0, 0},
                                {0, 0},    {140, 60},  {140, 100}, {100, 100}, {100, 60}};
    for (int i = 0; i < 10; ++i)
        points[i] = {start[i][0], start[i][1]};
}

bool TMyKz::Near(const TMyKzPoint& p, int x, int y) const {
    return std::abs(x - static_cast<double>(p.x)) < hitRadius &&
           std::abs(y - static_cast<double>(p.y)) < hitRadius;
}

// Handle numbers are not point indices: 1 drags points[0], 5 points[1], 2 the centre points[2], 6
// points[3], and 3 and 4 set the width through points[4] and points[5]. A miss leaves handle as it
// was, so where squares overlap the last test called wins.
void TMyKz::HitTestPoint0(int x, int y) {
    // A collapsed axis is opened from anywhere.
    if (Near(points[0], x, y) ||
        (drawnAs == 1 && (Within(points[0], points[2], 1.0) || Within(points[0], points[1], 1.0))))
        handle = 1;
}

void TMyKz::HitTestPoint1(int x, int y) {
    if (Near(points[1], x, y)) handle = 5;
}

void TMyKz::HitTestPoint3(int x, int y) {
    // A circle of no radius is opened from anywhere.
    if (Near(points[3], x, y) || Within(points[3], points[2], 0.5)) handle = 6;
}

void TMyKz::HitTestCentre(int x, int y) {
    if (Near(points[2], x, y)) handle = 2;
}

void TMyKz::HitTestPoint4(int x, int y) {
    // A rectangle of no width is opened from anywhere.
    if (Near(points[4], x, y) || Within(points[5], points[2], 0.5)) handle = 3;
}

void TMyKz::HitTestPoint5(int x, int y) {
    if (drawnAs == 1 && (Near(points[5], x, y) || Within(points[5], points[4], 0.5))) handle = 4;
}

void TMyKz::MoveHandle(int x, int y) {
    const TMyKzPoint m{static_cast<float>(std::clamp(x, 0, std::max(imageWidth, 0))),
                       static_cast<float>(std::clamp(y, 0, std::max(imageHeight, 0)))};
    // Taken before points[2] changes, since the other points have to move by the same amount.
    const double dx = static_cast<double>(m.x) - points[2].x;
    const double dy = static_cast<double>(m.y) - points[2].y;
    if (kind == 0) {
        if (handle == 1) points[0] = m;
        if (handle == 6) points[3] = m;
        // The centre itself is not moved here; DrawThreePointCircle finds it again from the three
        // shifted points.
        if (handle == 2)
            for (const int i : {0, 1, 3})
                Shift(points[i], dx, dy);
        if (handle == 5) points[1] = m;
        DrawThreePointCircle();
    } else if (kind == 1) {
        if (handle == 2) {
            Shift(points[3], dx, dy);
            points[2] = m;
        }
        if (handle == 6) points[3] = m;
        DrawCircleTool();
    }
}

void TMyKz::DragRectangleHandle(int x, int y) {
    const TMyKzPoint m{static_cast<float>(x), static_cast<float>(y)};
    if (handle == 1) points[0] = m;
    if (handle == 5) points[1] = m;
    if (handle == 2) {
        const double dx = static_cast<double>(m.x) - points[2].x;
        const double dy = static_cast<double>(m.y) - points[2].y;
        Shift(points[0], dx, dy);
        Shift(points[1], dx, dy);
    }
    if (handle == 3 || handle == 4) halfWidth = Distance(points[2], m);
    SetRectangle(points[0].x, points[0].y, points[1].x, points[1].y, halfWidth);
}

void TMyKz::SetRectangle(double x1, double y1, double x2, double y2, double half) {
    const double width = std::max(imageWidth, 0);
    const double height = std::max(imageHeight, 0);
    // NaN has no place on the image: it counts as 0.
    const auto clamp = [](double v, double limit) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, limit); };
    x1 = clamp(x1, width);
    x2 = clamp(x2, width);
    y1 = clamp(y1, height);
    y2 = clamp(y2, height);
    const double diagonal = std::sqrt(width * width + height * height);
    if (std::isnan(half)) half = 0;
    half = std::min(half, diagonal);
    // A negative half width swaps the sides; it is bounded the same way.
    half = std::max(half, -diagonal);

    points[0] = {static_cast<float>(x1), static_cast<float>(y1)};
    points[1] = {static_cast<float>(x2), static_cast<float>(y2)};
    fullWidth = 2 * half;
    halfWidth = half;
    axisLength = std::hypot(x1 - x2, y1 - y2);
    if (axisLength == 0) axisLength = 0.01;

    const auto set = [this](int i, double x, double y) {
        points[i] = {static_cast<float>(x), static_cast<float>(y)};
    };
    // Ends this close give no usable direction; the sides are then placed to the right and left,
    // as for a vertical axis.
    if (std::abs(x1 - x2) < 0.5 && std::abs(y1 - y2) < 0.5) {
        set(6, x1 + half, y1);
        set(7, x2 + half, y2);
        set(9, x1 - half, y1);
        set(8, x2 - half, y2);
    } else {
        // k scales the axis to the half width, and swapping its components with one sign changed
        // turns it by a right angle. From (120, 60) to (120, 100) with half 20, k is 0.5, which
        // puts point 6 at (140, 60) and point 9 at (100, 60).
        const double k = half / axisLength;
        set(6, x1 - k * (y1 - y2), y1 + k * (x1 - x2));
        set(7, x2 - k * (y1 - y2), y2 + k * (x1 - x2));
        set(9, x1 + k * (y1 - y2), y1 - k * (x1 - x2));
        set(8, x2 + k * (y1 - y2), y2 - k * (x1 - x2));
    }
    // With another tool active the corners are stored, but points 2 to 5 are left alone.
    if (kind == 2) DrawRectangleTool();
}

void TMyKz::HandleSquares(std::uint32_t colour, std::initializer_list<int> which) {
    // image is used unchecked here and in CircleOutline, so callers test it first.
    TCanvas& canvas = *image->Canvas();
    canvas.Brush = {colour, bsSolid};
    for (const int i : which) {
        const TMyKzPoint& p = points[i];
        canvas.Rectangle(CanvasCoordinate(static_cast<double>(p.x) - hitRadius),
                         CanvasCoordinate(static_cast<double>(p.y) - hitRadius),
                         CanvasCoordinate(static_cast<double>(p.x) + hitRadius),
                         CanvasCoordinate(static_cast<double>(p.y) + hitRadius));
    }
}

void TMyKz::CircleOutline() {
    TCanvas& canvas = *image->Canvas();
    const TMyKzPoint& c = points[2];
    canvas.Pen.Width = 1;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Color = clBlue;
    canvas.Brush.Style = bsClear;
    canvas.Ellipse(CanvasCoordinate(c.x - radius), CanvasCoordinate(c.y - radius),
                   CanvasCoordinate(c.x + radius), CanvasCoordinate(c.y + radius));
}

void TMyKz::DrawRectangleTool() {
    kind = 2;
    drawnAs = 1;
    TMyKzPoint* p = points;
    // Points 4 and 5 are the middles of the two sides and serve as width handles. points[3] takes
    // a copy of 5, so a switch to DrawCircleTool starts with a circle whose radius is the half
    // width.
    p[4] = Middle(p[8], p[9]);
    p[5] = Middle(p[6], p[7]);
    p[3] = p[5];
    p[2] = Middle(p[0], p[1]);
    if (image) {
        TCanvas& canvas = *image->Canvas();
        const auto moveTo = [&](int i) { canvas.MoveTo(CanvasCoordinate(p[i].x), CanvasCoordinate(p[i].y)); };
        const auto lineTo = [&](int i) { canvas.LineTo(CanvasCoordinate(p[i].x), CanvasCoordinate(p[i].y)); };
        canvas.Pen.Width = 1;
        canvas.Pen.Style = psSolid;
        canvas.Pen.Color = clBlue;
        moveTo(9);
        for (const int i : {6, 7, 8, 9})
            lineTo(i);
        HandleSquares(clRed, {0, 1, 2});
        HandleSquares(clYellow, {5, 4});
        canvas.Brush.Style = bsClear;
        canvas.Pen.Style = psDash;
        moveTo(0);
        lineTo(1);
    }
    // Measured from the stored points, so the widths lose their sign: a half width of -20 becomes
    // 20 here, while the corners keep their swapped sides.
    fullWidth = Distance(p[4], p[2]) + Distance(p[5], p[2]);
    axisLength = Distance(p[0], p[1]);
    halfWidth = fullWidth / 2;
}

void TMyKz::DrawThreePointCircle() {
    if (image) image->Canvas()->Pen.Width = 1;
    kind = 0;
    drawnAs = 2;
    const double ax = points[0].x, ay = points[0].y;
    const double bx = points[1].x, by = points[1].y;
    const double cx = points[3].x, cy = points[3].y;
    const bool coincident = (ax == bx && ay == by) || (ax == cx && ay == cy) || (bx == cx && by == cy);
    // Three points on one line, or two equal ones, have no circle, and d below would be 0. The
    // previous centre and radius then stay and no circle is drawn, although kind has already
    // changed.
    if (coincident || (cy - by) * (cx - ax) == (cy - ay) * (cx - bx)) return;
    // The point at equal distance from all three, relative to the first.
    const double ux = bx - ax, uy = by - ay, vx = cx - ax, vy = cy - ay;
    // For (0, 0), (4, 0) and (0, 4), d is 32 and u2 and v2 are 16, which puts the centre at (64 /
    // 32, 64 / 32) = (2, 2).
    const double d = 2 * (ux * vy - uy * vx);
    const double u2 = ux * ux + uy * uy, v2 = vx * vx + vy * vy;
    const double centreX = ax + (vy * u2 - uy * v2) / d;
    const double centreY = ay + (ux * v2 - vx * u2) / d;
    if (!FitsFloat(centreX) || !FitsFloat(centreY)) return;
    points[2] = {static_cast<float>(centreX), static_cast<float>(centreY)};
    radius = Distance(points[2], points[3]);
    if (!image) return;
    CircleOutline();
    HandleSquares(clYellow, {0, 1, 3});
    HandleSquares(clRed, {2});
}

void TMyKz::DrawCircleTool() {
    kind = 1;
    drawnAs = 2;
    radius = Distance(points[2], points[3]);
    if (!image) return;
    CircleOutline();
    HandleSquares(clYellow, {3});
    HandleSquares(clRed, {2});
    TCanvas& canvas = *image->Canvas();
    const TMyKzPoint& c = points[2];
    canvas.Brush.Style = bsClear;
    canvas.Pen.Style = psDash;
    canvas.MoveTo(CanvasCoordinate(c.x), CanvasCoordinate(c.y));
    canvas.LineTo(CanvasCoordinate(points[3].x), CanvasCoordinate(points[3].y));
}

// The ends lose their fractions, 99.7 becoming 99; GetRectangleCorners keeps them.
void TMyKz::GetRectangleTool(int& x0, int& y0, int& x1, int& y1, double& half, double& length) const {
    x0 = CanvasCoordinate(points[0].x);
    y0 = CanvasCoordinate(points[0].y);
    x1 = CanvasCoordinate(points[1].x);
    y1 = CanvasCoordinate(points[1].y);
    half = halfWidth;
    length = axisLength;
}

// Corners 6 and 9 lie beside a, 7 and 8 beside b, so 6, 7, 8, 9 goes once around the rectangle.
void TMyKz::GetRectangleCorners(TMyKzPoint& c6, TMyKzPoint& c7, TMyKzPoint& c8, TMyKzPoint& c9, TMyKzPoint& a,
                                TMyKzPoint& b) const {
    c6 = points[6];
    c7 = points[7];
    c8 = points[8];
    c9 = points[9];
    a = points[0];
    b = points[1];
}

void TMyKz::GetCircleCentre(int& x, int& y, double& r) const {
    x = CanvasCoordinate(points[2].x);
    y = CanvasCoordinate(points[2].y);
    r = radius;
}

// radius belongs to the last circle computed. DrawRectangleTool rewrites points 2 and 3 without
// touching it, so the three values fit together only after a circle has been computed again.
void TMyKz::GetCircleTool(TMyKzPoint& centre, TMyKzPoint& onCircle, double& r) const {
    centre = points[2];
    onCircle = points[3];
    r = radius;
}
