// The ellipse fit: a general conic through the points, solved about their centroid and scaled
// (centredsolve.h), turned onto its own axes. A conic that is nearly a circle goes to the circle
// fit. The acceptance limits apply to the coefficients in centred millimetres.

#include "centredsolve.h"
#include "engine.h"
#include "geometry.h"
#include "services.h"

#include <cmath>
#include <optional>

namespace {

// Turns a list of points into an ellipse record in layers. SolveEllipse works on bare coordinates,
// FitEllipseToStage writes its result as stage positions and lengths, and the two public entries
// add pixel values and the closing beep. The solver returns nothing both for a failure and for a
// near circle, so its flag has to be read before its result. Both entries fit into a copy and hand
// it over only on success.
constexpr std::size_t kMinEllipsePoints = 5;
constexpr double kPi = 3.1415926535;

// Passes the result through, so one return statement both signals and reports it.
bool Beeped(bool ok) {
    tavro::Beep(ok ? 1000 : 700, 50);
    return ok;
}

void SetReal(TImgPoint& point, double x, double y) {
    point.RealX = x;
    point.RealY = y;
}

struct TEllipseXY {
    double angle = 0;
    TCurveXY centre, fitCentre;
    TCurveXY ends[4];
    double ma = 0, mb = 0;
};

// The conic A x^2 + B xy + C y^2 + D x + E y = 1 about the centroid as an ellipse; none when the
// points fix no conic or it is no ellipse. `circleCase` is set for |A - C| below 1e-5.
std::optional<TEllipseXY> SolveEllipse(std::span<const TCurveXY> points, bool& circleCase) {
    circleCase = false;
    curvefit::TConicSolution conic;
    if (!curvefit::SolveConic(points, conic)) return std::nullopt;
    const double A = conic.A, B = conic.B, C = conic.C, D = conic.D, E = conic.E;
    // A clearly positive discriminant means a hyperbola. Values within rounding of zero go on to
    // the checks on the turned coefficients.
    if (B * B - 4.0 * A * C > 1e-7) return std::nullopt;
    // Leaving here also keeps the division by A - C below away from zero.
    if (std::fabs(A - C) < 1e-5) {
        circleCase = true;
        return std::nullopt;
    }
    TEllipseXY e;
    // The arctangent keeps the angle within 45 degrees of zero, so ma belongs to the axis nearer x
    // and need not be the longer one. With A = 1, C = 0.25 and B = D = E = 0, the angle is 0, ma
    // is 1 and mb is 2.
    e.angle = 0.5 * std::atan(B / (A - C));
    const double c = std::cos(e.angle), s = std::sin(e.angle);
    // Turning by this angle makes the xy term vanish, leaving one square and one linear term for
    // each axis.
    const double A1 = A * c * c + B * s * c + C * s * s;
    const double C1 = A * s * s - B * s * c + C * c * c;
    const double D1 = c * D + s * E;
    const double E1 = c * E - s * D;
    if (!(std::fabs(A1) > 1e-8 && std::fabs(C1) > 1e-8)) return std::nullopt;
    // Completing both squares leaves Q on the right, so Q / A1 and Q / C1 are the squared
    // semi-axes. The negated tests also turn away NaN.
    const double Q = D1 * D1 * 0.25 / A1 + E1 * E1 * 0.25 / C1 + 1.0;
    if (!(Q / A1 >= 0 && Q / C1 >= 0)) return std::nullopt;
    e.ma = std::sqrt(Q / A1);
    e.mb = std::sqrt(Q / C1);
    // The centre in the axis frame: the centred one plus the centroid turned by -angle.
    double gx = 0, gy = 0;
    RotateXY(-e.angle, conic.centroid.X, conic.centroid.Y, gx, gy);
    // This centre is expressed in the turned frame, whereas e.centre below is the same point in
    // stage axes.
    e.fitCentre = {-D1 * 0.5 / A1 + gx, -E1 * 0.5 / C1 + gy};
    // Ends 0 and 1 lie along ma, 2 and 3 along mb; the circle case fills AxisPoints in the same
    // order.
    const TCurveXY ends[4] = {{e.fitCentre.X + e.ma, e.fitCentre.Y},
                              {e.fitCentre.X - e.ma, e.fitCentre.Y},
                              {e.fitCentre.X, e.fitCentre.Y + e.mb},
                              {e.fitCentre.X, e.fitCentre.Y - e.mb}};
    for (int i = 0; i < 4; ++i)
        RotateXY(e.angle, ends[i].X, ends[i].Y, e.ends[i].X, e.ends[i].Y);
    // The centre is where both partial derivatives of the conic are zero; the centroid is added
    // back because the conic was solved about it.
    const double det = 4.0 * A * C - B * B;
    e.centre = {(B * E - 2.0 * C * D) / det + conic.centroid.X,
                (B * D - 2.0 * A * E) / det + conic.centroid.Y};
    bool finite = std::isfinite(e.centre.X) && std::isfinite(e.centre.Y) && std::isfinite(e.fitCentre.X) &&
                  std::isfinite(e.fitCentre.Y);
    for (const TCurveXY& p : e.ends)
        finite = finite && std::isfinite(p.X) && std::isfinite(p.Y);
    // Catches a zero divisor above and an ellipse shrunk to a point or a segment.
    if (!finite || !(e.ma > 0 && e.mb > 0)) return std::nullopt;
    return e;
}

} // namespace

void TMeasure::MapEllipseToImage(TImgEllipse& ellipse) const {
    ToImage(ellipse.Center);
    ToImage(ellipse.FitCenter);
    for (TImgPoint& p : ellipse.AxisPoints)
        ToImage(p);
    // Without a calibration the pixel lengths keep their earlier values, as do the points above.
    if (!Calibration) return;
    ellipse.PixelMA = Calibration->LengthToImage(ellipse.MA);
    ellipse.PixelMB = Calibration->LengthToImage(ellipse.MB);
    ellipse.PixelFocalDistance = Calibration->LengthToImage(ellipse.FocalDistance);
}

bool TMeasure::FitEllipseToStage(const std::vector<TImgPoint>& points, TImgEllipse& ellipse) {
    if (points.size() < kMinEllipsePoints) return false;
    std::vector<TCurveXY> xy;
    xy.reserve(points.size());
    for (const TImgPoint& p : points)
        xy.push_back({p.RealX, p.RealY});
    bool circleCase = false;
    const std::optional<TEllipseXY> fit = SolveEllipse(xy, circleCase);
    if (circleCase) {
        // Overwrites the shared FitCircle member. With a tolerance of 1.0, a point 0.9 pixel off
        // the first circle stays and one 1.2 off is dropped before the second fit.
        if (!LeastSquaresCircle(points, FitCircle, 1.0)) return false;
        const double cx = FitCircle.Center.RealX, cy = FitCircle.Center.RealY, r = FitCircle.Radius;
        ellipse.Angle = 0;
        SetReal(ellipse.Center, cx, cy);
        SetReal(ellipse.FitCenter, cx, cy);
        ellipse.MA = ellipse.MB = r;
        ellipse.FocalDistance = 0;
        SetReal(ellipse.AxisPoints[0], cx + r, cy);
        SetReal(ellipse.AxisPoints[1], cx - r, cy);
        SetReal(ellipse.AxisPoints[2], cx, cy + r);
        SetReal(ellipse.AxisPoints[3], cx, cy - r);
    } else {
        if (!fit) return false;
        ellipse.Angle = fit->angle;
        SetReal(ellipse.Center, fit->centre.X, fit->centre.Y);
        SetReal(ellipse.FitCenter, fit->fitCentre.X, fit->fitCentre.Y);
        for (int i = 0; i < 4; ++i)
            SetReal(ellipse.AxisPoints[i], fit->ends[i].X, fit->ends[i].Y);
        ellipse.MA = fit->ma;
        ellipse.MB = fit->mb;
        // The absolute value is needed because mb may exceed ma: 3 and 5 give 4, as do 5 and 3.
        ellipse.FocalDistance = std::sqrt(std::fabs(fit->ma * fit->ma - fit->mb * fit->mb));
    }
    ellipse.Area = ellipse.MA * ellipse.MB * kPi;
    return true;
}

bool TMeasure::FitEllipseFromStagePoints(const std::vector<TImgPoint>& points, TImgEllipse& ellipse) {
    // Starting from the caller's record keeps the fields the fit does not write, such as the pixel
    // positions of the points.
    TImgEllipse fitted = ellipse;
    if (!FitEllipseToStage(points, fitted)) return Beeped(false);
    if (Calibration) {
        fitted.PixelMA = Calibration->LengthToImage(fitted.MA);
        fitted.PixelMB = Calibration->LengthToImage(fitted.MB);
        fitted.PixelFocalDistance = Calibration->LengthToImage(fitted.FocalDistance);
    }
    ellipse = fitted;
    return Beeped(true);
}

bool TMeasure::FitEllipseFromImagePoints(std::vector<TImgPoint>& points, TImgEllipse& ellipse) {
    // Checked before the mapping so that a list that is too short comes back unaltered.
    if (points.size() < kMinEllipsePoints) return Beeped(false);
    for (TImgPoint& p : points)
        ToStage(p);
    TImgEllipse fitted = ellipse;
    if (!FitEllipseToStage(points, fitted)) return Beeped(false);
    MapEllipseToImage(fitted);
    ellipse = fitted;
    return Beeped(true);
}
