/*
 * Fits circles to picked points and draws the marks of the interactive tools. Both public fits
 * hand an accessor to one template, which builds a 3 x 3 normal system, has SolveNormalSystem
 * solve it and turns the solution back into the caller's coordinates. The drawing functions that
 * take a calibration set the outline pen, map their point to pixels and only then cut it to whole
 * canvas coordinates. DrawArrow and DrawCentreCross start from pixel positions instead and rely on
 * pen settings made before the call.
 */
#include "toolgeometry.h"

#include "calibrate.h"
#include "geometry.h"
#include "imagerecords.h"
#include "kzimage.h"
#include "point2d.h"

#include <algorithm>
#include <cmath>

// Works in place: n is overwritten by its factor, also when the result is false, and c holds the
// intermediate vector. Only the lower triangle of n is read. The size k comes from r, so n needs k
// * k elements and c needs k. For n = {4, 2, 2, 3} and r = {8, 8}, L is {2; 1, 1.414}, the forward
// pass gives {4, 2.828} and the backward pass {1, 2}.
bool SolveNormalSystem(std::span<double> n, std::span<const double> r, std::span<double> c) {
    const std::size_t k = r.size();
    double largest = 0;
    for (std::size_t i = 0; i < k; ++i)
        largest = std::max(largest, n[i * k + i]);
    // An empty system ends here too, since largest is then still 0.
    if (!(largest > 0) || !std::isfinite(largest)) return false;
    // The lower triangle of n becomes L with n = L L^T.
    for (std::size_t j = 0; j < k; ++j) {
        double pivot = n[j * k + j];
        for (std::size_t m = 0; m < j; ++m)
            pivot -= n[j * k + m] * n[j * k + m];
        // The limit is relative to the largest diagonal, so it does not depend on the units of the
        // data. Written as a negated comparison, it also turns away a NaN pivot before the square
        // root.
        if (!(pivot > 1e-12 * largest)) return false;
        n[j * k + j] = std::sqrt(pivot);
        for (std::size_t i = j + 1; i < k; ++i) {
            double s = n[i * k + j];
            for (std::size_t m = 0; m < j; ++m)
                s -= n[i * k + m] * n[j * k + m];
            n[i * k + j] = s / n[j * k + j];
        }
    }
    // Forward substitution, L z = r, with z stored in c.
    for (std::size_t i = 0; i < k; ++i) {
        double s = r[i];
        for (std::size_t m = 0; m < i; ++m)
            s -= n[i * k + m] * c[m];
        c[i] = s / n[i * k + i];
    }
    // Backward substitution with the transpose of L, read as column i below the diagonal. The
    // decrement inside the condition lets the unsigned index reach 0 without wrapping.
    for (std::size_t i = k; i-- > 0;) {
        double s = c[i];
        for (std::size_t m = i + 1; m < k; ++m)
            s -= n[m * k + i] * c[m];
        c[i] = s / n[i * k + i];
    }
    return AllFinite(std::span<const double>(c.data(), c.size()));
}

namespace {

struct CircleXYR {
    double x = 0, y = 0, r = 0;
};

// The circle through n positions given by the accessor, on centred and scaled coordinates.
template <class Get> bool FitCircle(std::size_t count, Get position, CircleXYR& out) {
    if (count < 3) return false;
    const double n = static_cast<double>(count);
    double mx = 0, my = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto [x, y] = position(i);
        mx += x / n;
        my += y / n;
    }
    double spread = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto [x, y] = position(i);
        spread += ((x - mx) * (x - mx) + (y - my) * (y - my)) / n;
    }
    // Coinciding points give a scale of 0, which must be caught before the divisions below.
    const double scale = std::sqrt(spread);
    if (!(scale > 0) || !std::isfinite(scale) || !std::isfinite(mx) || !std::isfinite(my)) return false;
    // Normal equations of u^2 + v^2 = s0 u + s1 v + s2, rows (u, v, 1).
    double normal[9] = {}, rhs[3] = {}, s[3] = {};
    for (std::size_t i = 0; i < count; ++i) {
        const auto [x, y] = position(i);
        const double row[3] = {(x - mx) / scale, (y - my) / scale, 1.0};
        const double b = row[0] * row[0] + row[1] * row[1];
        for (int p = 0; p < 3; ++p) {
            rhs[p] += row[p] * b;
            for (int q = 0; q < 3; ++q)
                normal[p * 3 + q] += row[p] * row[q];
        }
    }
    if (!SolveNormalSystem(normal, rhs, s)) return false;
    // Completing the square puts the centre at (s0 / 2, s1 / 2) and gives this squared radius. The
    // corners (0, 0), (2, 0), (0, 2), (2, 2) have centroid (1, 1) and scale 1.414; s becomes (0,
    // 0, 1), so the radius is 1 scaled, or 1.414.
    const double squared = 0.25 * s[0] * s[0] + s[2] + 0.25 * s[1] * s[1];
    if (!(squared > 0)) return false;
    out = {mx + 0.5 * s[0] * scale, my + 0.5 * s[1] * scale, std::sqrt(squared) * scale};
    return AllFinite({out.x, out.y, out.r});
}

} // namespace

bool FitCircleInPixels(const std::vector<TImgPoint>& points, TImgCircle& circle) {
    CircleXYR c;
    if (!FitCircle(
            points.size(), [&](std::size_t i) { return std::pair(points[i].PixelX, points[i].PixelY); }, c))
        return false;
    circle.Center.PixelX = c.x;
    circle.Center.PixelY = c.y;
    circle.PixelRadius = c.r;
    return true;
}

bool FitCircleInStage(const std::vector<TImgPoint>& points, TImgCircle& circle) {
    CircleXYR c;
    if (!FitCircle(
            points.size(), [&](std::size_t i) { return std::pair(points[i].RealX, points[i].RealY); }, c))
        return false;
    circle.Center.RealX = c.x;
    circle.Center.RealY = c.y;
    circle.Radius = c.r;
    return true;
}

// x and y enter as an offset and leave as a position. Both turned values are computed before
// either is stored, because each needs the old pair.
void RotateAroundCentre(double centreX, double centreY, double& x, double& y, double angle) {
    const double a = angle * kToolPi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const double turnedX = x * c + y * s;
    const double turnedY = -x * s + y * c;
    x = turnedX + std::trunc(centreX);
    y = turnedY + std::trunc(centreY);
}

int CanvasPixel(double value) {
    int pixel = 0;
    ToPixel(value, pixel);
    return pixel;
}

int RoundedPixel(double value) {
    return CanvasPixel(value + 0.5);
}

// The clear brush is what keeps the picture visible inside the rectangle of DrawHandle.
void SetOutlinePen(TCanvas& canvas, TColor colour) {
    canvas.Pen.Width = 1;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Mode = pmCopy;
    canvas.Brush.Style = bsClear;
    canvas.Pen.Color = colour;
}

void MapToImage(const TCalibrate* calibration, TImgPoint& point) {
    if (calibration) calibration->PointToImage(point);
}

// The half size is added after the mapping, so a handle keeps its size on the canvas whatever the
// calibration. A mapped X of 20.7 with half 3 spans 17 to 23.
void DrawHandle(TCanvas& canvas, const TCalibrate* calibration, TImgPoint point, TColor colour, int half) {
    SetOutlinePen(canvas, colour);
    MapToImage(calibration, point);
    canvas.Rectangle(CanvasPixel(point.PixelX - half), CanvasPixel(point.PixelY - half),
                     CanvasPixel(point.PixelX + half), CanvasPixel(point.PixelY + half));
}

void DrawArrow(TCanvas& canvas, double x, double y, double angle) {
    // Offsets of the tail, the tip and the two barb ends before turning. With angle 0 at (100.9,
    // 50.2) the tail is (100, 50), the tip (100, 60) and the barbs end at (95, 55) and (105, 55).
    double px[4] = {0, 0, -5, 5};
    double py[4] = {0, 10, 5, 5};
    for (int i = 0; i < 4; ++i)
        RotateAroundCentre(x, y, px[i], py[i], angle);
    canvas.Pen.Color = clRed;
    canvas.MoveTo(CanvasPixel(px[0]), CanvasPixel(py[0]));
    canvas.LineTo(CanvasPixel(px[1]), CanvasPixel(py[1]));
    for (int barb = 2; barb < 4; ++barb) {
        canvas.MoveTo(CanvasPixel(px[1]), CanvasPixel(py[1]));
        canvas.LineTo(CanvasPixel(px[barb]), CanvasPixel(py[barb]));
    }
}

void DrawSegment(TCanvas& canvas, const TCalibrate* calibration, TImgPoint from, TImgPoint to,
                 TColor colour) {
    SetOutlinePen(canvas, colour);
    MapToImage(calibration, from);
    MapToImage(calibration, to);
    canvas.MoveTo(CanvasPixel(from.PixelX), CanvasPixel(from.PixelY));
    canvas.LineTo(CanvasPixel(to.PixelX), CanvasPixel(to.PixelY));
}

// For a mapped X of 10.6 the horizontal stroke runs from 8 to 14, where the truncating
// DrawCentreCross would take 7 to 13.
void DrawCross(TCanvas& canvas, const TCalibrate* calibration, TImgPoint point) {
    SetOutlinePen(canvas, clRed);
    MapToImage(calibration, point);
    const double x = point.PixelX, y = point.PixelY;
    canvas.MoveTo(RoundedPixel(x - 3), RoundedPixel(y));
    canvas.LineTo(RoundedPixel(x + 3), RoundedPixel(y));
    canvas.MoveTo(RoundedPixel(x), RoundedPixel(y - 3));
    canvas.LineTo(RoundedPixel(x), RoundedPixel(y + 3));
}

void DrawCentreCross(TCanvas& canvas, double x, double y) {
    canvas.MoveTo(CanvasPixel(x - 3), CanvasPixel(y));
    canvas.LineTo(CanvasPixel(x + 3), CanvasPixel(y));
    canvas.MoveTo(CanvasPixel(x), CanvasPixel(y - 3));
    canvas.LineTo(CanvasPixel(x), CanvasPixel(y + 3));
}
