/*
 * Turns point coordinates into circles, arcs and ellipses without touching any element. Each fit
 * starts from an empty result, lets SolveCircle or SolveConic find the coefficients, then fills
 * groups of values and raises their flags as it passes successive tests. A fit that stops early
 * keeps the groups set so far, and End records why it stopped and which message to show. Arc fits
 * additionally pass their first three points to ComputeArcAngles, so the order of those points
 * matters.
 */
#include "curvefits.h"

#include "centredsolve.h"

#include "element.h"
#include "geometry.h"
#include "matrix.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace curvefit {

namespace {

// The areas and arc lengths were always computed with these short constants.
constexpr double kPi = 3.1415926535;
constexpr double kTwoPi = 6.283185307;

// Takes the result by value and returns it with its ending recorded, so groups already filled
// survive. Leaving out the text makes the failure silent.
template <class R> R Ended(R r, TFitStatus status, int text = kNoMessage) {
    r.End(status, text);
    return r;
}

// Here s is the signed square of the radius. Callers pass r as the root of its absolute value, so
// r alone cannot reveal a bad fit: s = -25 also gives r = 5. NaN fails the comparisons and is
// refused.
bool Accepted(double s, double r) {
    return s > 0.0 && r > 0.0 && r <= kMaxRadius;
}

// Tested before the cast to int, because converting a double outside the int range is undefined in
// C++; NaN is refused as well.
bool FitsPixel(double v) {
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

TPixelFitResult FitPixel(std::span<const TCurveXY> pixels, bool realRadiusOnly) {
    TPixelFitResult r;
    if (pixels.empty()) return r;
    TCircleSolution sol;
    if (!SolveCircle(pixels, sol)) return Ended(r, TFitStatus::Degenerate, kFitFailedMessage);
    // Set in advance so that each early return below already reports a rejection; only the final
    // test replaces it with Ok.
    r.End(TFitStatus::Rejected, kFitFailedMessage);
    // Truncation goes toward zero: 12.9 becomes 12 and -3.7 becomes -3.
    const double x = std::trunc(sol.centre.X), y = std::trunc(sol.centre.Y);
    if (!FitsPixel(x) || !FitsPixel(y)) return r;
    r.hasCentre = true;
    r.centreX = static_cast<int>(x);
    r.centreY = static_cast<int>(y);
    // With s = -25 an arc stops here with only its centre, while a circle goes on to report a
    // pixel radius of 5, still as rejected.
    if (realRadiusOnly && sol.s < 0.0) return r;
    r.hasPixelRadius = true;
    r.pixelRadius = std::sqrt(std::fabs(sol.s));
    if (Accepted(sol.s, r.pixelRadius)) r.End(TFitStatus::Ok);
    return r;
}

// Angle direction of v in degrees as the elements store it.
double DirectionDegrees(double x, double y) {
    const double a = VectorAngle(x, y) * 180.0 / kPi;
    return a == 360.0 ? 0.0 : a;
}

} // namespace

double ArcLength(double radius, double arcAngle) {
    // Radius 10 and 90 degrees give about 15.708.
    return kTwoPi * radius * arcAngle * (1.0 / 360.0);
}

void NormaliseAngles(TArcAngles& a) {
    // Only one turn is removed, so the angles must come in below 540 degrees to end at 180 or
    // less: 270 becomes -90 and 180 stays.
    if (a.endAngle > 180.0) a.endAngle -= 360.0;
    if (a.startAngle > 180.0) a.startAngle -= 360.0;
}

TCircleFitResult FitCircle(std::span<const TCurveXY> points, double pixelSize) {
    TCircleFitResult r;
    if (points.empty()) return r;
    TCircleSolution sol;
    if (!SolveCircle(points, sol)) return Ended(r, TFitStatus::Degenerate, kFitFailedMessage);
    const double radius = std::sqrt(std::fabs(sol.s));
    r.hasCentre = true;
    r.centre = sol.centre;
    r.radius = radius;
    r.diameter = 2.0 * radius;
    // Written as a negated comparison so that a NaN pixel size also stops here, before the
    // division. A radius of 5 with pixel size 0.01 gives 500 pixels.
    if (!(pixelSize >= Epsilon)) return Ended(r, TFitStatus::NoPixelSize);
    r.hasPixelRadius = true;
    r.pixelRadius = radius / pixelSize;
    if (!Accepted(sol.s, radius)) return Ended(r, TFitStatus::Rejected, kFitFailedMessage);
    // A circle through exactly three points meets them all, so the extremes are set directly;
    // measuring the distances could leave a tiny roundness from rounding.
    if (points.size() == 3) {
        r.maxRadius = r.minRadius = radius;
    } else {
        // Opposite starting extremes make the first point replace both. Distances of 9.98, 10.01,
        // 10.00 and 10.03 end as 9.98 and 10.03, a roundness of 0.05.
        r.minRadius = std::numeric_limits<double>::max();
        r.maxRadius = 0.0;
        for (const TCurveXY& p : points) {
            const double d = std::hypot(p.X - sol.centre.X, p.Y - sol.centre.Y);
            r.minRadius = std::min(r.minRadius, d);
            r.maxRadius = std::max(r.maxRadius, d);
        }
    }
    r.roundness = r.maxRadius - r.minRadius;
    r.area = radius * radius * kPi;
    r.hasForm = true;
    r.End(TFitStatus::Ok);
    return r;
}

TPixelFitResult FitPixelCircle(std::span<const TCurveXY> pixels) {
    return FitPixel(pixels, false);
}

TPixelFitResult FitPixelArc(std::span<const TCurveXY> pixels) {
    return FitPixel(pixels, true);
}

// For p0 (1, 0), p1 (0, 1) and p2 (0.7, 0.7) the product is -0.7 + 0.3 = -0.4, so the arc is
// counterclockwise from p0. Collinear points give 0 and count as the other direction.
bool RunsFromFirstEnd(TCurveXY p0, TCurveXY p1, TCurveXY p2) {
    // With Y up, the arc runs counterclockwise from p0 to p1 when p2 lies right of the chord.
    // Decided on machine positions: truncated pixel offsets lose the side of shallow arcs.
    return (p1.X - p0.X) * (p2.Y - p0.Y) - (p1.Y - p0.Y) * (p2.X - p0.X) < 0.0;
}

TArcAngles ComputeArcAngles(TCurveXY p0, TCurveXY p1, TCurveXY p2, TCurveXY centre, double radius) {
    TArcAngles a;
    a.startAngle = DirectionDegrees(p0.X - centre.X, p0.Y - centre.Y);
    a.endAngle = DirectionDegrees(p1.X - centre.X, p1.Y - centre.Y);
    if (RunsFromFirstEnd(p0, p1, p2)) {
        a.arcAngle = a.endAngle - a.startAngle;
    } else {
        a.arcAngle = a.startAngle - a.endAngle;
        std::swap(a.startAngle, a.endAngle);
    }
    // A counterclockwise arc from 350 to 20 degrees gives -330 here, corrected to 30. This has to
    // happen before NormaliseAngles moves the two ends separately.
    if (a.arcAngle < 0.0) a.arcAngle += 360.0;
    a.arcLength = ArcLength(radius, a.arcAngle);
    NormaliseAngles(a);
    // Ends at 90 and 270 degrees become 90 and -90, so they are exchanged to -90 and 90, and
    // swapEnds tells the caller to exchange the points too. After an exchange the difference of
    // the angles need not equal arcAngle: 170 to 200 becomes -160 and 170, though the arc covers
    // 30. Use arcAngle for the extent.
    if (a.startAngle > a.endAngle) {
        std::swap(a.startAngle, a.endAngle);
        a.swapEnds = true;
    }
    return a;
}

TArcFitResult FitArc(std::span<const TCurveXY> points, double pixelSize) {
    TArcFitResult r;
    if (points.empty()) return r;
    TCircleSolution sol;
    // The count is tested first because points 0, 1 and 2 are read below.
    if (points.size() < 3 || !SolveCircle(points, sol))
        return Ended(r, TFitStatus::Degenerate, kFitFailedMessage);
    r.hasCentre = true;
    r.centre = sol.centre;
    const bool real = sol.s >= 0.0;
    if (real) {
        r.hasRadius = true;
        r.radius = std::sqrt(sol.s);
        r.diameter = 2.0 * r.radius;
    }
    if (!(pixelSize >= Epsilon)) return Ended(r, TFitStatus::NoPixelSize);
    if (real) {
        r.hasPixelRadius = true;
        r.pixelRadius = r.radius / pixelSize;
        r.hasAngles = true;
        r.angles = ComputeArcAngles(points[0], points[1], points[2], sol.centre, r.radius);
    }
    // s = 0 counts as real above, so its zero radius and angles are reported, but it is still
    // rejected here.
    if (!(sol.s > 0.0 && r.radius <= kMaxRadius)) return Ended(r, TFitStatus::Rejected, kFitFailedMessage);
    r.End(TFitStatus::Ok);
    return r;
}

TEllipseFitResult FitEllipse(std::span<const TCurveXY> points) {
    TEllipseFitResult r;
    if (points.empty()) return r;
    TConicSolution conic;
    if (!SolveConic(points, conic)) return Ended(r, TFitStatus::Degenerate, kFitFailedMessage);
    const double A = conic.A, B = conic.B, C = conic.C, D = conic.D, E = conic.E;
    if (B * B - 4.0 * A * C > 1e-7) return Ended(r, TFitStatus::NotEllipse, kFitFailedMessage);

    const TCurveXY& g = conic.centroid;
    // Nearly equal x² and y² terms without a cross term: a circle. Compared relative to the
    // terms, so a large, slightly oval ellipse (whose terms are small in millimetres) keeps its
    // ovality, and a 45° ellipse (A = C, B large) is not taken for a circle.
    const double termScale = std::max(std::fabs(A), std::fabs(C));
    if (std::fabs(A - C) < 1e-5 * termScale && std::fabs(B) < 1e-5 * termScale) {
        r.circleCase = true;
        TCircleSolution sol;
        if (!SolveCircle(points, sol)) return Ended(r, TFitStatus::Degenerate);
        const double radius = std::sqrt(std::fabs(sol.s));
        const double cx = sol.centre.X, cy = sol.centre.Y;
        // With the angle at zero the fit frame and the machine frame coincide, so one centre
        // serves for both.
        r.hasFrame = r.hasAxes = true;
        r.angle = 0.0;
        r.centre = r.fitCentre = sol.centre;
        r.MA = r.MB = radius;
        r.focalDistance = 0.0;
        r.axisEnds[0] = {cx + radius, cy};
        r.axisEnds[1] = {cx - radius, cy};
        r.axisEnds[2] = {cx, cy + radius};
        r.axisEnds[3] = {cx, cy - radius};
    } else {
        // Half the arctangent keeps the turn within 45 degrees either way. When A equals C and B
        // is not zero, the division gives infinity and the angle is exactly 45 degrees in size: A
        // = C = B = 1 turns into A1 = 1.5 and C1 = 0.5, with no cross term left.
        const double theta = 0.5 * std::atan(B / (A - C));
        const double c = std::cos(theta), s = std::sin(theta);
        const double A1 = A * c * c + B * s * c + C * s * s;
        const double C1 = A * s * s - B * s * c + C * c * c;
        const double D1 = D * c + E * s;
        const double E1 = E * c - D * s;
        // Centre in the fit frame: the centred one plus the centroid turned by -theta.
        double gx = 0.0, gy = 0.0;
        RotateXY(-theta, g.X, g.Y, gx, gy);
        const TCurveXY fit = {-D1 * 0.5 / A1 + gx, -E1 * 0.5 / C1 + gy};
        const double G1 = D1 * D1 * C1 + E1 * E1 * A1 + 4.0 * A1 * C1;
        // G1 is 4 * A1 * C1 times the G computed below, so h1 and h2 are the later MA and MB. The
        // absolute values let the axis ends be worked out before the signs have been checked.
        const double h1 = std::sqrt(std::fabs(G1 / (4.0 * C1 * A1 * A1)));
        const double h2 = std::sqrt(std::fabs(G1 / (4.0 * A1 * C1 * C1)));
        const TCurveXY ends[4] = {
            {fit.X + h1, fit.Y}, {fit.X - h1, fit.Y}, {fit.X, fit.Y + h2}, {fit.X, fit.Y - h2}};
        const double det = 4.0 * A * C - B * B;
        // The point where both partial derivatives of the conic vanish, moved back from the
        // centroid to machine coordinates.
        const TCurveXY centre = {(B * E - 2.0 * C * D) / det + g.X, (B * D - 2.0 * A * E) / det + g.Y};
        bool finite = std::isfinite(fit.X) && std::isfinite(fit.Y) && std::isfinite(centre.X) &&
                      std::isfinite(centre.Y);
        for (int i = 0; i < 4; ++i) {
            RotateXY(theta, ends[i].X, ends[i].Y, r.axisEnds[i].X, r.axisEnds[i].Y);
            finite = finite && std::isfinite(r.axisEnds[i].X) && std::isfinite(r.axisEnds[i].Y);
        }
        if (finite) {
            r.hasFrame = true;
            r.angle = theta;
            r.fitCentre = fit;
            r.centre = centre;
        } else {
            // Some ends may already hold infinity or NaN, so all four are cleared and the frame
            // stays unflagged.
            for (TCurveXY& e : r.axisEnds)
                e = {};
        }
        const double G = D1 * D1 * 0.25 / A1 + E1 * E1 * 0.25 / C1 + 1.0;
        if (!finite || !(std::fabs(A1) > 1e-8 && std::fabs(C1) > 1e-8 && G / A1 >= 0.0 && G / C1 >= 0.0))
            return Ended(r, TFitStatus::ConicUnaccepted);
        r.hasAxes = true;
        // For a centred conic with G = 1, A1 = 0.04 and C1 = 0.25 give semi-axes 5 and 2, and a
        // focal distance of about 4.583 from centre to focus.
        r.MA = std::sqrt(G / A1);
        r.MB = std::sqrt(G / C1);
        r.focalDistance = std::sqrt(std::fabs(r.MA * r.MA - r.MB * r.MB));
    }
    if (!(r.MA > 0.0 && r.MB > 0.0)) return Ended(r, TFitStatus::Rejected, kFitFailedMessage);
    r.hasArea = true;
    r.area = r.MA * r.MB * kPi;
    r.End(TFitStatus::Ok);
    return r;
}

} // namespace curvefit
