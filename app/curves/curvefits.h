#pragma once
// Least-squares circle, arc and ellipse fits and the arc's angles, as plain functions over
// coordinates. TCircle, TArc and TEllipse wrap them: each wrapper copies the groups of values
// whose flag is set into the element, shows `message` when it is not kNoMessage and returns
// ok(). A value whose flag is clear is left as the element had it; no reported value is ever
// non-finite.
//
// Every fit runs on the points translated to their centroid and scaled to unit RMS distance, and
// maps the coefficients back to centred millimetres (pixels for the pixel fits) before the
// acceptance thresholds apply, so results do not depend on where the part lies on the table or
// on its size. The models stay the algebraic ones: the circle a(x^2 + y^2) + bx + cy = 1, the
// conic Ax^2 + Bxy + Cy^2 + Dx + Ey = 1, each in coordinates relative to the centroid.

#include "curvexy.h"

#include <span>

namespace curvefit {

// Message text shown for a failed fit ("Data Structure Error!!").
constexpr int kFitFailedMessage = 3;
// No message.
constexpr int kNoMessage = -1;
// Largest radius a circle or arc fit accepts.
constexpr double kMaxRadius = 10000000.0;

enum class TFitStatus {
    Ok,
    NoPoints,        // no input points; silent
    Degenerate,      // the points fix no circle or conic (a = 0, fewer points than unknowns,
                     // collinear points, a solution that is not finite)
    NoPixelSize,     // pixel size below Epsilon (1e-8); silent
    Rejected,        // the acceptance test failed (s <= 0, r = 0, r > 1e7, a semi-axis <= 0)
    NotEllipse,      // the conic is no ellipse: B^2 - 4AC > 1e-7
    ConicUnaccepted, // the turned conic fails |A'|, |C'| > 1e-8 or G/A', G/C' >= 0; silent
};

// How a fit ended and the message text it shows.
struct TFitOutcome {
    TFitStatus status = TFitStatus::NoPoints;
    int message = kNoMessage;
    bool ok() const { return status == TFitStatus::Ok; }
    void End(TFitStatus s, int text = kNoMessage) {
        status = s;
        message = text;
    }
};

// ---- Circle in machine coordinates (TCircle::FitLeastSquares) -------------------------------

struct TCircleFitResult : TFitOutcome {
    bool hasCentre = false; // centre global X/Y, radius, diameter
    TCurveXY centre;
    double radius = 0.0;
    double diameter = 0.0;
    bool hasPixelRadius = false; // pixel radius
    double pixelRadius = 0.0;
    bool hasForm = false; // max and min radius, roundness, area
    double maxRadius = 0.0;
    double minRadius = 0.0;
    double roundness = 0.0;
    double area = 0.0;
};

// Fits the circle to the input points' global positions; radius = sqrt|s|.
// - Ok: every group is set; max = min = radius and roundness 0 for exactly three points,
//   otherwise the extreme distances of the points from the centre; area = r * r * 3.1415926535.
// - NoPoints: nothing set, no message.
// - Degenerate: nothing set, message 3.
// - NoPixelSize: centre, radius and diameter set, no message.
// - Rejected (s <= 0, r = 0 or r > 1e7): centre, radius, diameter and pixel radius set, message 3.
TCircleFitResult FitCircle(std::span<const TCurveXY> points, double pixelSize);

// ---- Circle and arc in pixel coordinates (FitPixelCircle, FitPixelArc) ---------------------

struct TPixelFitResult : TFitOutcome {
    bool hasCentre = false; // centre pixel X/Y, truncated toward zero
    int centreX = 0;
    int centreY = 0;
    bool hasPixelRadius = false; // pixel radius
    double pixelRadius = 0.0;
};

// Fits the circle to the input points' pixel positions; nothing else of the element changes.
// - Ok: centre and pixel radius set.
// - NoPoints: nothing set, no message. Degenerate: nothing set, message 3.
// - Rejected: centre and pixel radius (sqrt|s|) set, message 3. A centre beyond the range of a
//   pixel position is Rejected with nothing set.
TPixelFitResult FitPixelCircle(std::span<const TCurveXY> pixels);

// The same for an arc, whose radius is sqrt(s): on Rejected with s < 0 only the centre is set.
TPixelFitResult FitPixelArc(std::span<const TCurveXY> pixels);

// ---- Arc angles (TArc::ComputeAngles) -------------------------------------------------------

struct TArcAngles {
    double startAngle = 0.0; // degrees, in (-180, 180]
    double endAngle = 0.0;   // degrees, in (-180, 180], not below startAngle
    double arcAngle = 0.0;   // included angle, degrees, in [0, 360)
    double arcLength = 0.0;  // 6.283185307 * radius * arcAngle / 360
    bool swapEnds = false;   // the wrapper exchanges input points 0 and 1
};

// Length of an arc of the radius and included angle (degrees), with 6.283185307 for 2 pi as the
// arc lengths always were.
double ArcLength(double radius, double arcAngle);

// Each of the end angle and the start angle above 180 degrees loses 360.
void NormaliseAngles(TArcAngles& angles);

// Whether the arc from end p0 to end p1 through p2 (Y upward) runs counterclockwise from p0:
// the cross product (p1 - p0) x (p2 - p0) is negative.
bool RunsFromFirstEnd(TCurveXY p0, TCurveXY p1, TCurveXY p2);

// Angles of the arc from end p0 to end p1 through p2 (global positions) about the centre. The
// ends' directions run counterclockwise from +X (VectorAngle, degrees by 180 / 3.1415926535,
// exactly 360 taken as 0). The arc runs counterclockwise from p0 to p1 when RunsFromFirstEnd,
// otherwise from p1 to p0; the included angle follows, both
// angles are brought into (-180, 180], and when the start then lies above the end the two are
// exchanged together with the ends.
TArcAngles ComputeArcAngles(TCurveXY p0, TCurveXY p1, TCurveXY p2, TCurveXY centre, double radius);

// ---- Arc in machine coordinates (TArc::FitLeastSquares) --------------------------------------

struct TArcFitResult : TFitOutcome {
    bool hasCentre = false; // centre global X/Y
    TCurveXY centre;
    bool hasRadius = false; // radius, diameter
    double radius = 0.0;
    double diameter = 0.0;
    bool hasPixelRadius = false; // pixel radius
    double pixelRadius = 0.0;
    bool hasAngles = false; // start, end and arc angle, arc length; exchange of points 0 and 1
    TArcAngles angles;
};

// Fits the arc's circle to the input points' global positions (radius sqrt(s)) and computes
// the angles from points 0, 1 and 2 (at least three points).
// - Ok: every group set.
// - NoPoints: nothing set, no message. Degenerate (a = 0 and the like): nothing set, message 3.
// - NoPixelSize: centre set, radius and diameter when s >= 0; no angles; no message.
// - Rejected (s <= 0 or r > 1e7): centre set; when s >= 0 also radius, diameter, pixel radius
//   and angles; message 3. A negative s gives no real radius, so none of those is set.
TArcFitResult FitArc(std::span<const TCurveXY> points, double pixelSize);

// ---- Ellipse in machine coordinates (TEllipse::FitLeastSquares) -------------------------------

struct TEllipseFitResult : TFitOutcome {
    bool circleCase = false; // |A - C| < 1e-5: fitted as a circle
    // Rotation angle, centre, fit-frame centre and the four axis ends.
    bool hasFrame = false;
    double angle = 0.0;   // radians from machine X to the fit frame's x' axis, in [-pi/4, pi/4]
    TCurveXY centre;      // machine frame
    TCurveXY fitCentre;   // the centre in the fit frame: R(-angle) * centre
    TCurveXY axisEnds[4]; // centre + MA along x', - MA along x', + MB along y', - MB along y'
    bool hasAxes = false; // MA, MB, focal distance
    double MA = 0.0;      // semi-axis along x'
    double MB = 0.0;      // semi-axis along y'
    double focalDistance = 0.0;
    bool hasArea = false; // area = MA * MB * 3.1415926535
    double area = 0.0;
};

// Fits the ellipse to the input points' global positions. The outline follows from MA, MB,
// angle and fitCentre (EllipseOutline).
// - Ok: every group set.
// - NoPoints: nothing set, no message.
// - Degenerate (the conic is not fixed by the points) or NotEllipse: nothing set, message 3.
// - Degenerate with circleCase (the circle's a = 0): nothing set, no message.
// - ConicUnaccepted: the frame set (when it is finite), no message.
// - Rejected (MA or MB not above 0): frame and axes set, message 3.
TEllipseFitResult FitEllipse(std::span<const TCurveXY> points);

} // namespace curvefit
