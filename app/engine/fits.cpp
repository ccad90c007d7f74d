// The engine's least-squares fits. Every solve works on points moved to their centroid and
// scaled (centredsolve.h), so a part far out on the table fits as well as one at the origin.
// Each public fit beeps once just before it returns: 1000 Hz when it fitted, 700 Hz when not.

#include "centredsolve.h"
#include "engine.h"
#include "geometry.h"
#include "services.h"

#include <cmath>
#include <optional>
#include <span>

namespace {

// The area of a fitted circle was always computed with this constant.
constexpr double kPi = 3.1415926535;
// The arc's angles were always converted with these.
constexpr double kArcPi = 3.1415926;
constexpr double kArcTwoPi = 6.2831852;
// Largest radius a circle fit accepts.
constexpr double kMaxRadius = 10000000.0;

bool Beeped(bool ok) {
    tavro::Beep(ok ? 1000 : 700, 50);
    return ok;
}

bool RadiusAccepted(double r) {
    return r > 0 && r <= kMaxRadius; // NaN fails
}

// The real or the pixel positions of the points.
std::vector<TCurveXY> PositionsOf(const std::vector<TImgPoint>& points, double TImgPoint::*x,
                                  double TImgPoint::*y) {
    std::vector<TCurveXY> xy;
    xy.reserve(points.size());
    for (const TImgPoint& p : points)
        xy.push_back({p.*x, p.*y});
    return xy;
}

std::vector<TCurveXY> RealOf(const std::vector<TImgPoint>& points) {
    return PositionsOf(points, &TImgPoint::RealX, &TImgPoint::RealY);
}

std::vector<TCurveXY> PixelOf(const std::vector<TImgPoint>& points) {
    return PositionsOf(points, &TImgPoint::PixelX, &TImgPoint::PixelY);
}

double Distance(TCurveXY a, TCurveXY b) {
    return std::hypot(a.X - b.X, a.Y - b.Y);
}

using curvefit::TCircleXY;

// One rejection pass against the first circle and a second fit over the points `keep` accepts
// (keep(first circle, distance of the point from its centre)).
template <class Keep>
std::optional<TCircleXY> SolveWithRejection(std::span<const TCurveXY> points, Keep keep,
                                            std::vector<TCurveXY>* keptOut = nullptr) {
    if (points.size() < 3) return std::nullopt;
    const std::optional<TCircleXY> first = curvefit::FitCircleXY(points);
    if (!first) return std::nullopt;
    std::vector<TCurveXY> kept;
    for (const TCurveXY& p : points)
        if (keep(*first, Distance(first->centre, p))) kept.push_back(p);
    if (kept.size() < 3) return std::nullopt;
    const std::optional<TCircleXY> second = curvefit::FitCircleXY(kept);
    if (second && keptOut) *keptOut = std::move(kept);
    return second;
}

// The whole-number rule of the engine's circle and arc fits: |r - d| in pixels cut to a whole
// number, below the tolerance (pixels). The points are stage millimetres: their deviation becomes
// pixels through the calibration's local scale at the first circle's centre; where that scale is
// unknown no point is dropped.
auto WholePixelDeviation(const TCalibrate* calibration, double tolerance) {
    return [calibration, tolerance, mmPerPixel = -1.0](const TCircleXY& c, double d) mutable {
        if (mmPerPixel < 0) {
            TImgPoint centre;
            centre.RealX = c.centre.X;
            centre.RealY = c.centre.Y;
            if (calibration) calibration->PointToImage(centre);
            mmPerPixel = calibration ? calibration->LocalScale(centre.PixelX, centre.PixelY) : 1.0;
        }
        if (!(mmPerPixel > 0)) return true;
        return std::trunc(std::fabs(c.r - d) / mmPerPixel) < tolerance;
    };
}

// The calibrated fits' rule: |r - d| / r below the tolerance. A first radius of at most 1e-8
// comes only from degenerate input and accepts nothing.
auto RelativeDeviation(double tolerance) {
    return [tolerance](const TCircleXY& c, double d) {
        return c.r > 1e-8 && std::fabs(c.r - d) / c.r < tolerance;
    };
}

// Largest and smallest distance of the points from the centre (both from the first point,
// replaced only by strictly larger or smaller ones) and the mean absolute deviation from r.
struct TSpread {
    double max = 0.0;
    double min = 0.0;
    double meanDeviation = 0.0;
};

TSpread SpreadAbout(std::span<const TCurveXY> points, TCurveXY centre, double r) {
    TSpread s;
    if (points.empty()) return s;
    s.max = s.min = Distance(centre, points[0]);
    double sum = 0.0;
    for (const TCurveXY& p : points) {
        const double d = Distance(centre, p);
        if (d > s.max) s.max = d;
        if (d < s.min) s.min = d;
        sum += std::fabs(d - r);
    }
    s.meanDeviation = sum / static_cast<double>(points.size());
    return s;
}

void WriteSpread(TImgCircle& circle, const TSpread& s) {
    circle.MaxRadius = s.max;
    circle.MinRadius = s.min;
    circle.Deviation = s.meanDeviation;
}

// The line through the points in one of two forms: v = a u + b with u the coordinate along
// which the points spread more (x on a tie goes to the form x = a y + b).
struct TLineXY {
    bool xIndependent = false;
    double a = 0.0;
    double b = 0.0;
    TCurveXY centroid;
    double U(TCurveXY p) const { return xIndependent ? p.X : p.Y; }
    double V(TCurveXY p) const { return xIndependent ? p.Y : p.X; }
    TCurveXY At(double u) const { return xIndependent ? TCurveXY{u, a * u + b} : TCurveXY{a * u + b, u}; }
    // |a u - v + b| / sqrt(a^2 + 1), taken about the centroid so that far positions keep their digits.
    double DistanceOf(TCurveXY p) const {
        const double du = U(p) - U(centroid), dv = V(p) - V(centroid);
        return std::fabs(a * du - dv) / std::sqrt(a * a + 1.0);
    }
};

// Centred least squares: with one slope to find, the solve is the ratio of the centred sums.
std::optional<TLineXY> SolveLine(std::span<const TCurveXY> points) {
    if (points.size() < 2) return std::nullopt;
    const double n = static_cast<double>(points.size());
    TCurveXY m;
    for (const TCurveXY& p : points) {
        m.X += p.X / n;
        m.Y += p.Y / n;
    }
    double sxx = 0.0, syy = 0.0;
    for (const TCurveXY& p : points) {
        sxx += (p.X - m.X) * (p.X - m.X);
        syy += (p.Y - m.Y) * (p.Y - m.Y);
    }
    TLineXY line;
    line.xIndependent = sxx > syy;
    line.centroid = m;
    double suu = 0.0, suv = 0.0;
    for (const TCurveXY& p : points) {
        const double du = line.U(p) - line.U(m), dv = line.V(p) - line.V(m);
        suu += du * du;
        suv += du * dv;
    }
    if (!(suu > 0) || !std::isfinite(suu)) return std::nullopt; // all points on one spot
    line.a = suv / suu;
    line.b = line.V(m) - line.a * line.U(m);
    if (!std::isfinite(line.a) || !std::isfinite(line.b)) return std::nullopt;
    return line;
}

} // namespace

void TMeasure::ToStage(TImgPoint& point) const {
    if (Calibration) Calibration->PointToStage(point);
}

void TMeasure::ToImage(TImgPoint& point) const {
    if (Calibration) Calibration->PointToImage(point);
}

bool TMeasure::CrossProductNegative(double ax, double ay, double bx, double by) {
    return ax * by - bx * ay < 0;
}

TImgPoint TMeasure::PointAtDistanceTowards(const TImgPoint& from, const TImgPoint& towards, double length) {
    TImgPoint point;
    const double dx = towards.RealX - from.RealX, dy = towards.RealY - from.RealY;
    const double d = std::hypot(dx, dy);
    point.RealX = from.RealX;
    point.RealY = from.RealY;
    if (d > 0) {
        point.RealX += length * dx / d;
        point.RealY += length * dy / d;
    }
    return point;
}

// ---- Lines ----

bool TMeasure::FitLineTo(const std::vector<TImgPoint>& points, TImgLine& line) {
    const std::vector<TCurveXY> xy = RealOf(points);
    const std::optional<TLineXY> fit = SolveLine(xy);
    if (!fit) return false;
    double umin = fit->U(xy[0]), umax = umin;
    for (const TCurveXY& p : xy) {
        if (fit->U(p) < umin) umin = fit->U(p);
        if (fit->U(p) > umax) umax = fit->U(p);
    }
    const TCurveXY start = fit->At(umin), end = fit->At(umax);
    double dmax = fit->DistanceOf(xy[0]), dmin = dmax, sum = 0.0;
    for (const TCurveXY& p : xy) {
        const double d = fit->DistanceOf(p);
        if (d > dmax) dmax = d;
        if (d < dmin) dmin = d;
        sum += d;
    }
    line.StartPoint.RealX = start.X;
    line.StartPoint.RealY = start.Y;
    line.EndPoint.RealX = end.X;
    line.EndPoint.RealY = end.Y;
    line.MeanDistance = sum / static_cast<double>(xy.size());
    line.MaxDistance = dmax;
    line.MinDistance = dmin;
    return true;
}

bool TMeasure::LeastSquaresLine(const std::vector<TImgPoint>& points, TImgLine& line) {
    if (!FitLineTo(points, line)) return Beeped(false);
    // The start goes to the end nearer the first point given.
    const TCurveXY first{points[0].RealX, points[0].RealY};
    const double toStart = Distance(first, {line.StartPoint.RealX, line.StartPoint.RealY});
    const double toEnd = Distance(first, {line.EndPoint.RealX, line.EndPoint.RealY});
    if (toStart - toEnd > 0) std::swap(line.StartPoint, line.EndPoint);
    return Beeped(true);
}

bool TMeasure::FitContourLine(const std::vector<TImgPoint>& points, TImgLine& line) {
    if (!FitLineTo(points, line)) return Beeped(false);
    ToImage(line.StartPoint);
    ToImage(line.EndPoint);
    return Beeped(true);
}

// ---- Circles and arcs in real coordinates ----

bool TMeasure::LeastSquaresCircle(const std::vector<TImgPoint>& points, TImgCircle& circle,
                                  double tolerance) {
    const std::vector<TCurveXY> xy = RealOf(points);
    const std::optional<TCircleXY> fit = SolveWithRejection(xy, WholePixelDeviation(Calibration, tolerance));
    if (!fit) return Beeped(false);
    circle.Center.RealX = fit->centre.X;
    circle.Center.RealY = fit->centre.Y;
    circle.Radius = fit->r;
    circle.Diameter = 2 * fit->r;
    if (!RadiusAccepted(fit->r)) return Beeped(false);
    WriteSpread(circle, SpreadAbout(xy, fit->centre, fit->r)); // over every point handed in
    circle.Area = kPi * fit->r * fit->r;
    return Beeped(true);
}

bool TMeasure::LeastSquaresArc(const std::vector<TImgPoint>& points, TImgCircle& circle, double tolerance) {
    const std::vector<TCurveXY> xy = RealOf(points);
    const std::optional<TCircleXY> fit = SolveWithRejection(xy, WholePixelDeviation(Calibration, tolerance));
    if (!fit) return Beeped(false);
    // An end or the middle on the centre has no direction from it.
    const TCurveXY c = fit->centre;
    for (const TCurveXY& p : {xy.front(), xy[1], xy.back()})
        if (p.X == c.X && p.Y == c.Y) return Beeped(false);

    circle.Center.RealX = c.X;
    circle.Center.RealY = c.Y;
    ToImage(circle.Center);
    circle.Radius = fit->r;
    circle.Diameter = 2 * fit->r;
    if (!RadiusAccepted(fit->r)) return Beeped(false);
    WriteSpread(circle, SpreadAbout(xy, c, fit->r));
    circle.Area = kPi * fit->r * fit->r;

    WorkArc.Center = circle.Center;
    WorkArc.Radius = fit->r;
    WorkArc.Diameter = 2 * fit->r;
    TImgPoint p1 = PointAtDistanceTowards(circle.Center, points.front(), fit->r);
    TImgPoint p2 = PointAtDistanceTowards(circle.Center, points[1], fit->r);
    TImgPoint p3 = PointAtDistanceTowards(circle.Center, points.back(), fit->r);
    SetArcEnds(WorkArc, p1, p2, p3);
    return Beeped(true);
}

void TMeasure::SetArcEnds(TImgArc& arc, TImgPoint start, const TImgPoint& middle, TImgPoint end) {
    if (CrossProductNegative(middle.RealX - start.RealX, middle.RealY - start.RealY, end.RealX - start.RealX,
                             end.RealY - start.RealY))
        std::swap(start, end);
    const TImgPoint& c = arc.Center;
    const double as = VectorAngle(start.RealX - c.RealX, start.RealY - c.RealY);
    const double ae = VectorAngle(end.RealX - c.RealX, end.RealY - c.RealY);
    double sweep = ae - as;
    if (sweep <= 0) sweep += kArcTwoPi;
    arc.ArcAngle = sweep * (1 / kArcPi) * 180;
    arc.FirstPointAngle = as * (1 / kArcPi) * 180;
    arc.SecondPointAngle = ae * (1 / kArcPi) * 180;
    arc.ArcLength = arc.ArcAngle * arc.Radius * (1.0 / 180) * kArcPi;
    arc.ArcPoints = {start, end, middle};
}

// ---- Circles through the calibration ----

bool TMeasure::FitCircleInPixels(const std::vector<TImgPoint>& points, TImgCircle& circle) {
    if (points.size() < 3) return Beeped(false);
    const std::optional<TCircleXY> fit = curvefit::FitCircleXY(PixelOf(points));
    if (!fit) return Beeped(false);
    circle.Center.PixelX = fit->centre.X;
    circle.Center.PixelY = fit->centre.Y;
    circle.PixelRadius = fit->r;
    if (!RadiusAccepted(fit->r)) return Beeped(false);
    if (Calibration) Calibration->CircleToStage(circle);
    std::vector<TCurveXY> stage;
    stage.reserve(points.size());
    for (const TImgPoint& p : points) {
        TImgPoint scratch;
        scratch.PixelX = p.PixelX;
        scratch.PixelY = p.PixelY;
        ToStage(scratch);
        stage.push_back({scratch.RealX, scratch.RealY});
    }
    WriteSpread(circle, SpreadAbout(stage, {circle.Center.RealX, circle.Center.RealY}, circle.Radius));
    return Beeped(true);
}

bool TMeasure::FitCircleInStageFiltered(const std::vector<TImgPoint>& points, TImgCircle& circle,
                                        double tolerance) {
    std::vector<TCurveXY> kept;
    const std::optional<TCircleXY> fit =
        SolveWithRejection(RealOf(points), RelativeDeviation(tolerance), &kept);
    if (!fit) return Beeped(false);
    circle.Center.RealX = fit->centre.X;
    circle.Center.RealY = fit->centre.Y;
    circle.Radius = fit->r;
    if (!RadiusAccepted(fit->r)) return Beeped(false);
    circle.Diameter = 2 * fit->r;
    circle.Area = kPi * fit->r * fit->r;
    if (Calibration) Calibration->CircleToImage(circle);
    WriteSpread(circle, SpreadAbout(kept, fit->centre, fit->r));
    return Beeped(true);
}

bool TMeasure::FitCircleInPixelsFiltered(const std::vector<TImgPoint>& points, TImgCircle& circle,
                                         double tolerance) {
    const std::optional<TCircleXY> fit = SolveWithRejection(PixelOf(points), RelativeDeviation(tolerance));
    if (!fit) return Beeped(false);
    circle.Center.PixelX = fit->centre.X;
    circle.Center.PixelY = fit->centre.Y;
    circle.PixelRadius = fit->r;
    if (!RadiusAccepted(fit->r)) return Beeped(false);
    // The centre's stage position too, so the record never holds an earlier circle's.
    ToStage(circle.Center);
    circle.Radius = Calibration ? Calibration->LengthToStage(fit->r) : fit->r;
    circle.Diameter = 2 * circle.Radius;
    circle.Area = kPi * circle.Radius * circle.Radius;
    return Beeped(true);
}
