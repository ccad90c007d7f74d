// Fits of lines, circles, arcs and ellipses to stage points. Every solve runs on the points moved
// to their centroid and scaled (centredsolve.h), and the acceptance tests apply to coefficients
// in centred millimetres, so a contour far out on the table, or through the readout's zero,
// fits as well as one beside it.

#include "calibrate.h"
#include "centredsolve.h"
#include "geometry.h"
#include "kdmessage.h"
#include "measureui.h"
#include "services.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <utility>

namespace {

// The constants the results were always computed with.
constexpr double kAreaPi = 3.1415926535;
constexpr double kArcPi = 3.1415926;
constexpr double kArcTwoPi = 6.2831852;
constexpr double kProgramPi = 3.1415927;
constexpr double kMaxRadius = 10000000.0;
// The projection of an arc's defining point divides by its distance from the centre.
constexpr double kCentreClearance = 1e-9;
// The conic is no ellipse above this discriminant; nearly equal square terms make a circle.
constexpr double kNotEllipse = 1e-7;
constexpr double kCircleTerms = 1e-5;
constexpr double kAxisCoefficient = 1e-8;

std::vector<TCurveXY> RealPositions(const std::vector<TImgPoint>& points) {
    std::vector<TCurveXY> xy;
    xy.reserve(points.size());
    for (const TImgPoint& p : points)
        xy.push_back({p.RealX, p.RealY});
    return xy;
}

double Distance(TCurveXY a, TCurveXY b) {
    return std::hypot(a.X - b.X, a.Y - b.Y);
}

bool RadiusAccepted(double r) {
    return r > 0 && r <= kMaxRadius; // NaN fails
}

using curvefit::TCircleXY;

// The points, in order, whose distance d from the circle's centre `keep(d)` accepts; none
// when fewer than three are kept.
template <class Keep>
std::optional<std::vector<TCurveXY>> KeptPoints(std::span<const TCurveXY> points, const TCircleXY& circle, Keep keep) {
    std::vector<TCurveXY> kept;
    for (const TCurveXY& p : points)
        if (keep(Distance(circle.centre, p))) kept.push_back(p);
    if (kept.size() < 3) return std::nullopt;
    return kept;
}

// Largest and smallest distance from the centre (both from the first point) and the mean
// absolute deviation from the radius, over every point handed in, area by the radius.
void WriteForm(TImgCircle& circle, std::span<const TCurveXY> points, TCurveXY centre, double r) {
    double max = Distance(centre, points[0]), min = max, sum = 0.0;
    for (const TCurveXY& p : points) {
        const double d = Distance(centre, p);
        max = std::max(max, d);
        min = std::min(min, d);
        sum += std::fabs(d - r);
    }
    circle.MaxRadius = max;
    circle.MinRadius = min;
    circle.Deviation = sum / static_cast<double>(points.size());
    circle.Area = kAreaPi * r * r;
}

void WriteCentreAndRadius(TImgCircle& circle, const TCircleXY& fit) {
    circle.Center.RealX = fit.centre.X;
    circle.Center.RealY = fit.centre.Y;
    circle.Radius = fit.r;
    circle.Diameter = 2 * fit.r;
}

bool BeepedFailure() {
    tavro::Beep(700, 50);
    return false;
}

void ShowFitFailed() {
    const TKdMessage& texts = MessageTable();
    tavro::MessageBox(texts.Text(3), texts.Caption, tavro::MsgButtons::Ok);
}

void SetReal(TImgPoint& point, double x, double y) {
    point.RealX = x;
    point.RealY = y;
}

} // namespace

// ---- Line ----

bool TMeasureUI::FitStageLine(const std::vector<TImgPoint>& points, TImgLine& line) {
    const std::size_t count = points.size();
    if (count < 2) return false;
    const double n = static_cast<double>(count);
    double mx = 0.0, my = 0.0;
    for (const TImgPoint& p : points) {
        mx += p.RealX / n;
        my += p.RealY / n;
    }
    double sxx = 0.0, syy = 0.0;
    for (const TImgPoint& p : points) {
        sxx += (p.RealX - mx) * (p.RealX - mx);
        syy += (p.RealY - my) * (p.RealY - my);
    }
    // v = slope u + intercept, with u the coordinate of the larger spread (y on a tie).
    const bool alongX = sxx > syy;
    const auto u = [&](const TImgPoint& p) { return alongX ? p.RealX : p.RealY; };
    const auto v = [&](const TImgPoint& p) { return alongX ? p.RealY : p.RealX; };
    const double mu = alongX ? mx : my, mv = alongX ? my : mx;
    const double suu = alongX ? sxx : syy;
    if (!(suu > 0) || !std::isfinite(suu)) return false; // every point on one spot
    double suv = 0.0;
    for (const TImgPoint& p : points)
        suv += (u(p) - mu) * (v(p) - mv);
    const double slope = suv / suu;
    if (!std::isfinite(slope)) return false;

    double umin = u(points[0]), umax = umin;
    for (const TImgPoint& p : points) {
        umin = std::min(umin, u(p));
        umax = std::max(umax, u(p));
    }
    const auto setEnd = [&](TImgPoint& end, double at) {
        const double along = mv + slope * (at - mu);
        SetReal(end, alongX ? at : along, alongX ? along : at);
    };
    const double norm = std::sqrt(slope * slope + 1.0);
    const auto distance = [&](const TImgPoint& p) { return std::fabs(slope * (u(p) - mu) - (v(p) - mv)) / norm; };
    double dmax = distance(points[0]), dmin = dmax, sum = 0.0;
    for (const TImgPoint& p : points) {
        const double d = distance(p);
        dmax = std::max(dmax, d);
        dmin = std::min(dmin, d);
        sum += d;
    }
    setEnd(line.StartPoint, umin);
    setEnd(line.EndPoint, umax);
    line.MaxDistance = dmax;
    line.MinDistance = dmin;
    line.MeanDistance = sum / n;
    return true;
}

// ---- Circle ----

bool TMeasureUI::FitStageCircle(const std::vector<TImgPoint>& points, TImgCircle& circle, double tolerance) {
    if (points.size() < 3) return false;
    const std::vector<TCurveXY> xy = RealPositions(points);
    const std::optional<TCircleXY> first = curvefit::FitCircleXY(xy);
    if (!first) return false;

    // Screening: the whole-number spread of the distances about their mean, over the mean.
    const double n = static_cast<double>(xy.size());
    double mean = 0.0;
    for (const TCurveXY& p : xy)
        mean += Distance(first->centre, p) / n;
    double spread = 0.0;
    for (const TCurveXY& p : xy)
        spread += std::fabs(std::trunc(mean - Distance(first->centre, p)));
    if (!(spread / n / mean < tolerance)) return false;

    const double r = first->r;
    const auto kept = KeptPoints(xy, *first, [&](double d) { return std::fabs(std::trunc(r - d)) / r < tolerance; });
    if (!kept) return false;
    const std::optional<TCircleXY> second = curvefit::FitCircleXY(*kept);
    if (!second) return false;
    WriteCentreAndRadius(circle, *second);
    if (!RadiusAccepted(second->r)) return false;
    WriteForm(circle, xy, second->centre, second->r);
    return true;
}

// ---- Arc ----

bool TMeasureUI::FitStageArc(const std::vector<TImgPoint>& points, TImgCircle& circle, double tolerance) {
    if (points.size() < 3) return BeepedFailure();
    const std::vector<TCurveXY> xy = RealPositions(points);
    const std::optional<TCircleXY> first = curvefit::FitCircleXY(xy);
    if (!first) return BeepedFailure();
    const double r1 = first->r;
    const auto kept = KeptPoints(xy, *first, [&](double d) { return std::fabs(std::trunc(r1 - d)) < tolerance; });
    if (!kept) return BeepedFailure();
    const std::optional<TCircleXY> fit = curvefit::FitCircleXY(*kept);
    if (!fit) return BeepedFailure();
    const TCurveXY c = fit->centre;
    const double r = fit->r;
    // A defining point on the centre has no direction from it.
    for (const TCurveXY& p : {xy.front(), xy[1], xy.back()})
        if (Distance(c, p) <= kCentreClearance * r) return BeepedFailure();

    WriteCentreAndRadius(circle, *fit);
    if (Calibrate) Calibrate->StagePointToImage(circle.Center);
    if (!RadiusAccepted(r)) return BeepedFailure();
    WriteForm(circle, xy, c, r);

    WorkArcFit.Center = circle.Center;
    WorkArcFit.Radius = r;
    WorkArcFit.Diameter = 2 * r;
    TImgPoint start = ProjectOntoCircle(circle.Center, points.front(), r);
    const TImgPoint middle = ProjectOntoCircle(circle.Center, points[1], r);
    TImgPoint end = ProjectOntoCircle(circle.Center, points.back(), r);
    // The arc runs counter-clockwise from its start through the middle to its end.
    if (IsClockwiseTurn(middle.RealX - start.RealX, middle.RealY - start.RealY, end.RealX - start.RealX,
                        end.RealY - start.RealY))
        std::swap(start, end);
    const double endAngle = DirectionAngle(end.RealX - c.X, end.RealY - c.Y);
    const double startAngle = DirectionAngle(start.RealX - c.X, start.RealY - c.Y);
    double sweep = endAngle - startAngle;
    if (!(sweep > 0)) sweep += kArcTwoPi; // equal ends make a full turn
    WorkArcFit.ArcAngle = sweep * (1 / kArcPi) * 180;
    WorkArcFit.FirstPointAngle = startAngle * (1 / kArcPi) * 180;
    WorkArcFit.SecondPointAngle = endAngle * (1 / kArcPi) * 180;
    WorkArcFit.ArcLength = WorkArcFit.ArcAngle * r * (1.0 / 180) * kArcPi;
    WorkArcFit.ArcPoints = {start, end, middle};
    tavro::Beep(1000, 50);
    return true;
}

TImgPoint TMeasureUI::ProjectOntoCircle(const TImgPoint& centre, const TImgPoint& point, double radius) {
    // The point at the radius from the centre towards the point: the engine's step along a ray.
    return TMeasure::PointAtDistanceTowards(centre, point, radius);
}

bool TMeasureUI::IsClockwiseTurn(double ax, double ay, double bx, double by) {
    return ax * by - bx * ay < 0;
}

double TMeasureUI::DirectionAngle(double dx, double dy) {
    constexpr double pi = kProgramPi;
    if (dx == 0 && dy == 0) return 0;
    if (dx == 0) return dy > 0 ? pi * 0.5 : 3 * pi * 0.5;
    if (dy == 0) return dx > 0 ? 0 : pi;
    const double a = std::acos(std::clamp(dx / std::hypot(dx, dy), -1.0, 1.0));
    if (dx > 0) return dy > 0 ? a : 2 * pi - a;
    if (dy > 0) return a >= pi / 2 ? a : pi - a;
    return a >= pi / 2 ? 2 * pi - a : pi + a;
}

// ---- Ellipse ----

namespace {

// The last step both cases share: the semi-axes tested, the six points and three lengths
// mapped back to the image, the area.
bool CompleteEllipse(TImgEllipse& ellipse, const TCalibrate* calibrate) {
    if (!(ellipse.MA > 0) || !(ellipse.MB > 0)) {
        ShowFitFailed();
        return false;
    }
    if (calibrate) {
        calibrate->StagePointToImage(ellipse.Center);
        calibrate->StagePointToImage(ellipse.FitCenter);
        for (TImgPoint& p : ellipse.AxisPoints)
            calibrate->StagePointToImage(p);
        const double px = ellipse.Center.PixelX, py = ellipse.Center.PixelY;
        ellipse.PixelMA = calibrate->LengthToImage(ellipse.MA, px, py);
        ellipse.PixelMB = calibrate->LengthToImage(ellipse.MB, px, py);
        ellipse.PixelFocalDistance = calibrate->LengthToImage(ellipse.FocalDistance, px, py);
    }
    ellipse.Area = ellipse.MA * ellipse.MB * kAreaPi;
    return true;
}

} // namespace

bool TMeasureUI::FitStageEllipse(const std::vector<TImgPoint>& points, TImgEllipse& ellipse) {
    if (points.size() < 5) return false;
    const std::vector<TCurveXY> xy = RealPositions(points);
    curvefit::TConicSolution q;
    if (!curvefit::SolveConic(xy, q) || q.B * q.B - 4 * q.A * q.C > kNotEllipse) {
        ShowFitFailed();
        return false;
    }

    // Nearly equal square terms without a cross term: a circle. A tilted ellipse can have equal
    // square terms too (exactly at 45 degrees), so the cross term must vanish as well.
    if (std::fabs(q.A - q.C) < kCircleTerms && std::fabs(q.B) < kCircleTerms) {
        TImgCircle circle;
        if (!FitStageCircle(points, circle, 1.0)) return false;
        const double cx = circle.Center.RealX, cy = circle.Center.RealY, r = circle.Radius;
        ellipse.Center = ellipse.FitCenter = circle.Center;
        ellipse.MA = ellipse.MB = r;
        ellipse.FocalDistance = 0;
        ellipse.Angle = 0;
        SetReal(ellipse.AxisPoints[0], cx + r, cy);
        SetReal(ellipse.AxisPoints[1], cx - r, cy);
        SetReal(ellipse.AxisPoints[2], cx, cy + r);
        SetReal(ellipse.AxisPoints[3], cx, cy - r);
        return CompleteEllipse(ellipse, Calibrate);
    }

    const double theta = 0.5 * std::atan(q.B / (q.A - q.C));
    const double c = std::cos(theta), s = std::sin(theta);
    const double a1 = q.A * c * c + q.B * s * c + q.C * s * s;
    const double c1 = q.A * s * s - q.B * s * c + q.C * c * c;
    const double d1 = q.D * c + q.E * s;
    const double e1 = q.E * c - q.D * s;
    // The centre in the turned frame: the centred one plus the centroid turned by -theta.
    double gx = 0, gy = 0;
    RotateXY(-theta, q.centroid.X, q.centroid.Y, gx, gy);
    const TCurveXY turned{-d1 * 0.5 / a1 + gx, -e1 * 0.5 / c1 + gy};
    const double k = 4 * a1 * c1 * 1.0 + e1 * e1 * a1 + d1 * d1 * c1;
    const double h1 = std::sqrt(std::fabs(k / (4 * c1 * a1 * a1)));
    const double h2 = std::sqrt(std::fabs(k / (4 * a1 * c1 * c1)));
    const TCurveXY ends[4] = {{turned.X + h1, turned.Y}, {turned.X - h1, turned.Y}, {turned.X, turned.Y + h2},
                              {turned.X, turned.Y - h2}};
    const double det = 4 * q.A * q.C - q.B * q.B;
    const TCurveXY centre{(q.B * q.E - 2 * q.C * q.D) / det + q.centroid.X,
                          (q.B * q.D - 2 * q.A * q.E) / det + q.centroid.Y};
    TCurveXY axisEnds[4];
    bool finite = std::isfinite(turned.X) && std::isfinite(turned.Y) && std::isfinite(centre.X) &&
                  std::isfinite(centre.Y);
    for (int i = 0; i < 4; ++i) {
        RotateXY(theta, ends[i].X, ends[i].Y, axisEnds[i].X, axisEnds[i].Y);
        finite = finite && std::isfinite(axisEnds[i].X) && std::isfinite(axisEnds[i].Y);
    }
    // Only an axis coefficient near 0 makes these infinite; it is refused just below.
    if (finite) {
        ellipse.Angle = theta;
        SetReal(ellipse.FitCenter, turned.X, turned.Y);
        for (int i = 0; i < 4; ++i)
            SetReal(ellipse.AxisPoints[i], axisEnds[i].X, axisEnds[i].Y);
        SetReal(ellipse.Center, centre.X, centre.Y);
    }
    if (!finite || std::fabs(a1) <= kAxisCoefficient || std::fabs(c1) <= kAxisCoefficient) return false;
    const double rhs = e1 * e1 * 0.25 / c1 + d1 * d1 * 0.25 / a1 + 1.0;
    if (!(rhs / a1 >= 0) || !(rhs / c1 >= 0)) return false;
    ellipse.MA = std::sqrt(rhs / a1);
    ellipse.MB = std::sqrt(rhs / c1);
    ellipse.FocalDistance = std::sqrt(std::fabs(ellipse.MA * ellipse.MA - ellipse.MB * ellipse.MB));
    return CompleteEllipse(ellipse, Calibrate);
}
