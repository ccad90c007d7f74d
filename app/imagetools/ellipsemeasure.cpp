/*
 * Turns mouse input into five anchors, an outline ellipse with an adjustable band, and finally an
 * ellipse fitted to image edges found across that band. The mouse methods change anchors and
 * widths and raise numbered draw requests, which Draw reads later, rebuilding the conics it needs.
 * Releasing button 1 with five anchors runs SearchEdges, which fits the candidates in pixels,
 * filters them against that fit and fits the rest in stage coordinates. With a calibration, stage
 * positions are the master copy: pixel positions are re-projected from them, so moved pixels must
 * go through PointsToStage before the next fit.
 */
#include "ellipsemeasure.h"

#include "geometry.h"
#include "image.h"
#include "services.h"
#include "toolgeometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDefaultWidth = 7.0;
// Squared pixels: a press 4 across and 1 down from an anchor (17) grabs it, 4 across and 2 down
// (20) does not.
constexpr double kAnchorReachSquared = 20.0;
constexpr double kEdgeReach = 8.0;
constexpr int kDragMargin = 2;
constexpr double kEllipseAreaPi = 3.1415926535;
// The measured ellipse is drawn in steps of about 3 pixels, at most this many per frame.
constexpr double kMaxSteps = 4096;

struct XY {
    double x = 0, y = 0;
};

// R(theta) (u, v): a frame point turned into the image.
XY Turn(double theta, double u, double v) {
    // Callers pass the negated angle to go from the image back to the frame. A theta of 90 degrees
    // takes (1, 0) to (0, 1).
    const double c = std::cos(theta), s = std::sin(theta);
    return {u * c - v * s, u * s + v * c};
}

// Returning a reference lets one fit routine both read and write either coordinate side.
double& X(TImgPoint& p, bool pixels) {
    return pixels ? p.PixelX : p.RealX;
}
double& Y(TImgPoint& p, bool pixels) {
    return pixels ? p.PixelY : p.RealY;
}

// The roots of p t^2 + q t + r = 0 in ascending order; false without real roots.
bool Roots(double p, double q, double r, double& t1, double& t2) {
    const double disc = q * q - 4 * p * r;
    // The negated comparison also rejects a NaN discriminant.
    if (!(disc >= 0) || p == 0) return false;
    t1 = (-q - std::sqrt(disc)) / (2 * p);
    t2 = (-q + std::sqrt(disc)) / (2 * p);
    // A negative p, the usual case for an ellipse, yields the larger root first.
    if (t1 > t2) std::swap(t1, t2);
    return true;
}

// The gradient of a conic with A = -1 at (x, y): it points into the curve.
XY Gradient(const JxEllipseMeasure::Conic& k, double x, double y) {
    return {-2 * x + k[1] * y + k[3], k[1] * x + 2 * k[2] * y + k[4]};
}

} // namespace

// Does not touch measured, placing, dragging or the draw marks; Attach clears measured itself.
void JxEllipseMeasure::InitialState() {
    anchorCount = fitCount = grabbedHandle = 0;
    innerWidth = outerWidth = kDefaultWidth;
    keepFactor = 0.5;
    anchors.clear();
    toolPoints.clear();
    edgeCandidates.clear();
    keptPoints.clear();
    outlineValid = false;
    sideFlag = false;
    if (TCanvas* canvas = ViewCanvas()) canvas->Pen.Width = 2;
}

void JxEllipseMeasure::Attach(KzImageC24* frame, TImage* liveView, TCalibrate* calibrate,
                              TCursor* screenCursor) {
    AttachFrame(frame, liveView, calibrate, screenCursor);
    InitialState();
    measured = false;
}

void JxEllipseMeasure::Reset() {
    InitialState();
}

// Without a calibration the pixel centre is taken as it stands and the frame centre is recomputed
// from it.
void JxEllipseMeasure::OutlineToImage(TImgEllipse& ellipse) const {
    if (calibration) calibration->EllipseToImage(ellipse);
    // The frame centre follows the centre: mapped as a point it would move by the stage's travel
    // untransformed, and every scan line with it.
    const XY frame = Turn(-ellipse.Angle, ellipse.Center.PixelX, ellipse.Center.PixelY);
    ellipse.FitCenter.PixelX = frame.x;
    ellipse.FitCenter.PixelY = frame.y;
}

// Least squares for x^2 = Bxy + Cy^2 + Dx + Ey + F, which leaves five unknowns and needs five
// points. The conic member is overwritten before the ellipse checks and is shared by pixel and
// stage fits, so copy it right after a successful call.
bool JxEllipseMeasure::FitConic(const std::vector<TImgPoint>& input, TImgEllipse& ellipse, bool pixels) {
    std::vector<TImgPoint> points = input;
    const std::size_t n = points.size();
    if (n < 5) return false;
    // Centred at the mean and scaled to unit RMS distance.
    double mx = 0, my = 0;
    for (TImgPoint& p : points) {
        mx += X(p, pixels) / static_cast<double>(n);
        my += Y(p, pixels) / static_cast<double>(n);
    }
    double spread = 0;
    for (TImgPoint& p : points)
        spread += (std::pow(X(p, pixels) - mx, 2) + std::pow(Y(p, pixels) - my, 2)) / static_cast<double>(n);
    const double s = std::sqrt(spread);
    // Coincident points give s = 0, which would divide by zero below.
    if (!(s > 0) || !AllFinite({mx, my, s})) return false;
    double normal[25] = {}, rhs[5] = {}, p[5] = {};
    for (TImgPoint& q : points) {
        // Scaling keeps the matrix entries of similar size. Raw coordinates in the hundreds would
        // mix 1 with fourth powers and make the system badly conditioned.
        const double x = (X(q, pixels) - mx) / s, y = (Y(q, pixels) - my) / s;
        const double row[5] = {x * y, y * y, x, y, 1};
        for (int i = 0; i < 5; ++i) {
            rhs[i] += row[i] * x * x;
            for (int j = 0; j < 5; ++j)
                normal[i * 5 + j] += row[i] * row[j];
        }
    }
    if (!SolveNormalSystem(normal, rhs, p)) return false;
    // Back to centred units: B and C keep their values, D and E scale by s, F by s^2.
    const double A = -1, B = p[0], C = p[1], D = p[2] * s, E = p[3] * s, F = p[4] * s * s;
    // Substituting x - mx and y - my moves the conic back to input units. With mx = 3 and B = D =
    // 0 the x coefficient becomes 6, as in -(x - 3)^2.
    conic = {A,
             B,
             C,
             2 * mx - B * my + D,
             -B * mx - 2 * C * my + E,
             -mx * mx + B * mx * my + C * my * my - D * mx - E * my + F};
    // An ellipse has a negative discriminant: with B = 0, C = -4 gives -16, while C = 4 gives 16,
    // a hyperbola. Values within rounding of zero go on to the axis checks below.
    if (B * B - 4 * A * C > 1e-7) return false;
    double theta = 0, cx = 0, cy = 0, a = 0, b = 0, c = 0;
    if (std::fabs(A - C) >= 1e-5) {
        // The arctangent keeps theta within 45 degrees of zero, so a belongs to the axis nearer
        // the image's x axis and may be the shorter one. Code that needs the longer axis has to
        // compare a with b.
        theta = 0.5 * std::atan(B / (A - C));
        const double ct = std::cos(theta), st = std::sin(theta);
        // Turning by theta removes the xy term and leaves A1 u^2 + C1 v^2 + D1 u + E1 v + F = 0.
        const double A1 = A * ct * ct + B * ct * st + C * st * st;
        const double C1 = A * st * st - B * st * ct + C * ct * ct;
        const double D1 = D * ct + E * st, E1 = -D * st + E * ct;
        ellipse.Angle = theta;
        // The centre is where both partial derivatives vanish; it is solved in centred units, so
        // the mean is added back.
        const double det = 4 * A * C - B * B;
        cx = mx + (B * E - 2 * C * D) / det;
        cy = my + (B * D - 2 * A * E) / det;
        if (std::fabs(A1) <= 1e-8 || std::fabs(C1) <= 1e-8) return false;
        // Completing the squares leaves K on the right-hand side. A centred curve with A1 = -1, C1
        // = -4 and F = 16 has K = -16, so a = 4 and b = 2. A negative quotient means there is no
        // real ellipse.
        const double K = E1 * E1 * 0.25 / C1 + D1 * D1 * 0.25 / A1 - F;
        if (K / A1 < 0 || K / C1 < 0) return false;
        a = std::sqrt(K / A1);
        b = std::sqrt(K / C1);
        c = std::sqrt(std::fabs(a * a - b * b));
    } else {
        TImgCircle circle;
        if (!(pixels ? FitCircleInPixels(points, circle) : FitCircleInStage(points, circle))) return false;
        cx = X(circle.Center, pixels);
        cy = Y(circle.Center, pixels);
        a = b = pixels ? circle.PixelRadius : circle.Radius;
    }
    if (!(a > 0) || !(b > 0) || !AllFinite({theta, cx, cy, a, b, c})) return false;
    ellipse.Angle = theta;
    X(ellipse.Center, pixels) = cx;
    Y(ellipse.Center, pixels) = cy;
    const XY frame = Turn(-theta, cx, cy);
    X(ellipse.FitCenter, pixels) = frame.x;
    Y(ellipse.FitCenter, pixels) = frame.y;
    const XY ends[4] = {Turn(theta, a, 0), Turn(theta, -a, 0), Turn(theta, 0, b), Turn(theta, 0, -b)};
    for (int i = 0; i < 4; ++i) {
        X(ellipse.AxisPoints[i], pixels) = cx + ends[i].x;
        Y(ellipse.AxisPoints[i], pixels) = cy + ends[i].y;
    }
    // The fitted side is written directly and the other side derived from it. Without a
    // calibration a pixel fit leaves the stage side as it was.
    if (pixels) {
        ellipse.PixelMA = a;
        ellipse.PixelMB = b;
        ellipse.PixelFocalDistance = c;
        if (calibration) calibration->EllipseToStage(ellipse);
    } else {
        ellipse.MA = a;
        ellipse.MB = b;
        ellipse.FocalDistance = c;
        ellipse.Area = kEllipseAreaPi * a * b;
        OutlineToImage(ellipse);
    }
    return true;
}

// Changes the caller's points: ToImage replaces their pixel positions first, so with a calibration
// a pixel move not yet carried to the stage side is lost.
bool JxEllipseMeasure::FitConicPixel(std::vector<TImgPoint>& points, TImgEllipse& ellipse) {
    if (points.size() < 5) return false;
    for (TImgPoint& p : points)
        ToImage(p);
    return FitConic(points, ellipse, true);
}

bool JxEllipseMeasure::FitConicStage(std::vector<TImgPoint> points, TImgEllipse& ellipse) {
    return FitConic(points, ellipse, false);
}

// With a = 10 and b = 5, a point 6 out along the b axis gives sqrt(36 * 4) - 10 = 2 rather than 1,
// because deviations are scaled to the longer axis. Degenerate axes give infinity, which fails the
// reach and band tests.
double JxEllipseMeasure::DistanceToEllipse(const TImgPoint& point, const TImgEllipse& e) {
    const XY f = Turn(-e.Angle, point.PixelX, point.PixelY);
    const double u = f.x - e.FitCenter.PixelX, v = f.y - e.FitCenter.PixelY;
    const double a = e.PixelMA, b = e.PixelMB;
    if (!(a > 0) || !(b > 0)) return HUGE_VAL;
    // M (rho - 1), rho the outline's own equation, in the form that stays exact on the axes.
    if (a >= b) return std::sqrt(u * u + v * v * (a * a) / (b * b)) - a;
    return std::sqrt(v * v + u * u * (b * b) / (a * a)) - b;
}

// Each offset is zero on its own band edge: at d = 7 with both widths 7, outer is 0 and inner is
// 14. The plain distance r from the centre is what band drags use to measure travel.
void JxEllipseMeasure::BandOffsets(int x, int y, double& outer, double& inner, double& r) const {
    TImgPoint mouse;
    mouse.PixelX = x;
    mouse.PixelY = y;
    const double d = DistanceToEllipse(mouse, outline);
    outer = d - outerWidth;
    inner = d + innerWidth;
    const XY f = Turn(-outline.Angle, x, y);
    r = std::hypot(f.x - outline.FitCenter.PixelX, f.y - outline.FitCenter.PixelY);
}

// Clearing first leaves this as the single standing request. The point is kept because Draw places
// the arrow from it.
void JxEllipseMeasure::Raise(int index, int x, int y) {
    ClearDrawFlags();
    Request(index) = true;
    cursorPoint = PointAt(x, y);
}

void JxEllipseMeasure::MouseDown(int x, int y, int button) {
    // A finished measurement stays on show until the next press, which empties it and, with button
    // 0, also begins the first new anchor.
    if (measured) {
        ClearDrawFlags();
        edgeCandidates.clear();
        anchors.clear();
        toolPoints.clear();
        innerWidth = outerWidth = kDefaultWidth;
        measured = false;
        sideFlag = false;
    }
    if (button == 0 && anchorCount < 5) {
        if (anchorCount == 0) ClearDrawFlags();
        placing = true;
    }
    // Button 1 pressed while button 0 is still placing an anchor restarts the outline, provided
    // the cursor has its default shape.
    if (cursor && *cursor == crDefault && placing && button == 1) {
        edgeCandidates.clear();
        innerWidth = outerWidth = kDefaultWidth;
        anchorCount = 0;
        anchors.clear();
        toolPoints.clear();
    }
    if (button != 0 || anchorCount != 5 || anchors.size() < 5) return;
    pressX = x;
    pressY = y;
    // The lower-numbered anchor wins where two overlap, and anchors take precedence over the band
    // edges.
    for (int i = 0; i < 5; ++i) {
        const double dx = x - anchors[i].PixelX, dy = y - anchors[i].PixelY;
        if (dx * dx + dy * dy < kAnchorReachSquared) {
            dragging = true;
            grabbedHandle = i + 1;
            // Storing the position at the press lets the drag follow the mouse's travel, so the
            // anchor does not jump to the pointer.
            dragStartA = CanvasPixel(anchors[i].PixelX);
            dragStartB = CanvasPixel(anchors[i].PixelY);
            return;
        }
    }
    if (!outlineValid) return;
    double outer = 0, inner = 0, r = 0;
    BandOffsets(x, y, outer, inner, r);
    // With both widths at 7, a press on the outline itself gives offsets of -7 and 7, both within
    // reach; the outer edge is tested first and wins. The grabbed edge also becomes the start side
    // of the scan lines.
    if (std::fabs(outer) <= kEdgeReach) {
        dragging = true;
        sideFlag = false;
        grabbedHandle = 6;
        dragStartA = CanvasPixel(outerWidth);
    } else if (std::fabs(inner) <= kEdgeReach) {
        dragging = true;
        sideFlag = true;
        grabbedHandle = 7;
        dragStartA = CanvasPixel(innerWidth);
    } else {
        return;
    }
    // For a band edge this holds the radius at the press; for an anchor it held y, and that case
    // has already returned.
    dragStartB = CanvasPixel(r);
}

void JxEllipseMeasure::MouseMove(int x, int y) {
    NoteHover(x, y);
    // The pointer serves as a trial fifth anchor in a copy, so anchors still holds four. The copy
    // needs stage positions because FitConicPixel re-projects from them.
    if (anchorCount == 4 && anchors.size() >= 4) {
        std::vector<TImgPoint> preview(anchors.begin(), anchors.begin() + 4);
        preview.push_back(PointAt(x, y));
        ClearDrawFlags();
        if (calibration) calibration->PointsToStage(preview);
        outlineValid = FitConicPixel(preview, outline);
        Request(outlineValid ? 10 : 11) = true;
    }
    if (anchorCount != 5 || anchors.size() < 5) return;
    SetCursor([&] {
        bool overAnchor = false;
        for (int i = 0; i < 5; ++i) {
            ToImage(anchors[i]);
            const double dx = x - anchors[i].PixelX, dy = y - anchors[i].PixelY;
            overAnchor = overAnchor || dx * dx + dy * dy < kAnchorReachSquared;
        }
        if (overAnchor) return crCross;
        if (!outlineValid) return crDefault;
        OutlineToImage(outline);
        const double a = outline.PixelMA, b = outline.PixelMB, theta = outline.Angle;
        const XY f = Turn(-theta, x, y);
        const double u = f.x - outline.FitCenter.PixelX, v = f.y - outline.FitCenter.PixelY;
        const double ao = a + outerWidth, bo = b + outerWidth;
        // A cheap bounding-box test in the turned frame, made before the band offsets are worked
        // out.
        if (!(std::max(a, b) >= 0.0001) || std::fabs(u) > ao + 5 || std::fabs(v) > bo + 5) return crDefault;
        double outer = 0, inner = 0, r = 0;
        BandOffsets(x, y, outer, inner, r);
        if (std::fabs(outer) > kEdgeReach && std::fabs(inner) > kEdgeReach) return crDefault;
        // Dividing by rho brings the point onto the outline, so phi is the parametric angle, not
        // the polar one. The arccosine covers 0 to 180 degrees, and a negative v selects the
        // mirrored angle.
        const double rho = std::sqrt(u * u / (a * a) + v * v / (b * b));
        double phi = rho > 0 ? std::acos(std::clamp(u / (a * rho), -1.0, 1.0)) : 0.0;
        if (v < 0) phi = 2 * kToolPi - phi;
        const double degree = kToolPi / 180;
        // Two points on the outer edge, one degree to either side, give a chord that approximates
        // the tangent.
        const XY p1 = Turn(theta, outline.FitCenter.PixelX + ao * std::cos(phi - degree),
                           outline.FitCenter.PixelY + bo * std::sin(phi - degree));
        const XY p2 = Turn(theta, outline.FitCenter.PixelX + ao * std::cos(phi + degree),
                           outline.FitCenter.PixelY + bo * std::sin(phi + degree));
        // Alpha is measured from the vertical: an upright tangent gives 0 and the WE cursor, a
        // level one 90 degrees and NS. A tangent falling to the right gives 45 degrees and NESW,
        // the direction across it.
        double alpha =
            std::fabs(p1.y - p2.y) < 0.0001 ? kToolPi / 2 : std::atan((p1.x - p2.x) / (p1.y - p2.y));
        if (alpha < 0) alpha += kToolPi;
        const double q = kToolPi / 4;
        if (alpha <= 0.5 * q || alpha >= 3.5 * q) return crSizeWE;
        if (alpha < 1.5 * q) return crSizeNESW;
        if (alpha <= 2.5 * q) return crSizeNS;
        return crSizeNWSE;
    }());
    if (dragging) DragTo(x, y);
}

// Handles 1 to 5 move an anchor, 6 and 7 change a band width. Either way the outline is then
// refitted and a request from 12 to 16 raised.
void JxEllipseMeasure::DragTo(int x, int y) {
    ClampIntoView(x, y, kDragMargin, 0);
    if (grabbedHandle >= 1 && grabbedHandle <= 5) {
        TImgPoint& anchor = anchors[grabbedHandle - 1];
        // Pressed at 102 for an anchor at 100 and dragged to 112, the anchor goes to 112 - 102 +
        // 100 = 110.
        anchor.PixelX = static_cast<double>(x) - pressX + dragStartA;
        anchor.PixelY = static_cast<double>(y) - pressY + dragStartB;
    } else if (grabbedHandle == 6 || grabbedHandle == 7) {
        double outer = 0, inner = 0, r = 0;
        BandOffsets(x, y, outer, inner, r);
        // Outward travel widens the outer part and narrows the inner. An outer width of 7 grabbed
        // at r = 57 and pulled to 60 becomes 10; an inner width of 9 grabbed at 41 and pulled to
        // 38 becomes 12. The limits are 6 or 8 pixels, and the shorter semi-axis plus that same
        // figure.
        const double shorter = std::min(outline.PixelMA, outline.PixelMB);
        if (grabbedHandle == 6)
            outerWidth = std::min(std::max(dragStartA + r - dragStartB, 6.0), shorter + 6.0);
        else
            innerWidth = std::min(std::max(dragStartA - r + dragStartB, 8.0), shorter + 8.0);
    }
    // Must come before the fit, whose re-projection from stage positions would otherwise put a
    // dragged anchor back.
    if (calibration) calibration->PointsToStage(anchors);
    toolPoints = anchors;
    outlineValid = FitConicPixel(anchors, outline);
    // The anchors keep their new places even when they fix no ellipse, and the drag goes on;
    // request 16 shows the handles alone.
    if (!outlineValid) {
        ClearDrawFlags();
        Request(16) = true;
        return;
    }
    // The side flag picks the band side of the arrow. MouseUp raises the same pictures under
    // numbers ten lower.
    if (grabbedHandle >= 1 && grabbedHandle <= 5) Raise(sideFlag ? 12 : 14, x, y);
    if (grabbedHandle == 6 && !sideFlag) Raise(15, x, y);
    if (grabbedHandle == 7 && sideFlag) Raise(13, x, y);
}

// True is returned just for a button 1 release whose edge search produced an ellipse.
bool JxEllipseMeasure::MouseUp(int x, int y, int button) {
    if (placing && anchorCount < 5) {
        placing = false;
        const TImgPoint point = PointAt(x, y);
        if (anchorCount == 0 && !anchors.empty()) anchors.clear();
        if (anchorCount == 0) toolPoints.clear();
        ++anchorCount;
        anchors.push_back(point);
        toolPoints.push_back(point);
        Request(0) = true;
    }
    // Runs in the same release that placed the fifth anchor, so the outline appears at once. The
    // counter keeps later releases from raising request 1 again before the next measurement.
    if (!dragging && anchorCount == 5) {
        ++fitCount;
        const bool ok = FitConicPixel(anchors, outline);
        if (fitCount == 1) {
            outlineValid = ok;
            if (ok) Raise(1, x, y);
        }
    }
    // Ends a drag by swapping the moving request for its release counterpart. A plain click has no
    // grabbed handle and raises nothing here.
    if (button == 0 && anchorCount == 5 && FitConicPixel(anchors, outline)) {
        outlineValid = true;
        if (grabbedHandle >= 1 && grabbedHandle <= 5) Raise(sideFlag ? 2 : 4, x, y);
        if (grabbedHandle == 6 && !sideFlag) Raise(5, x, y);
        if (grabbedHandle == 7 && sideFlag) Raise(3, x, y);
    }
    // Cleared after the requests above, which depend on the grabbed handle.
    dragging = false;
    grabbedHandle = 0;
    if (button != 1 || anchorCount != 5) return false;

    fitCount = 0;
    measured = true;
    SetCursor(crDefault);
    bool ok = false;
    // Without a valid outline there is no band to scan, so request 8 shows the handles alone in
    // red.
    if (!outlineValid) {
        tavro::Beep(700, 50);
        ClearDrawFlags();
        Request(8) = true;
    } else {
        ok = SearchEdges();
        tavro::Beep(ok ? 1000 : 700, 50);
        ClearDrawFlags();
        Request(ok ? 6 : 7) = true;
    }
    // The count goes to 0 but the anchors stay, because Draw returns at once when they are empty
    // and would show neither the result nor the failed band.
    anchorCount = 0;
    edgeCandidates.clear();
    keptPoints.clear();
    return ok;
}

// Expects edgeCandidates and keptPoints to be empty, since it appends to both; MouseUp clears them
// after the search.
bool JxEllipseMeasure::SearchEdges() {
    edgeMeasure.SetGradientThreshold(20);
    // Six degrees in radians: 60 steps make one full turn, and k = 15 lands on an end of the b
    // axis.
    scanStep = 6 * kToolPi * (1.0 / 180);
    OutlineToImage(outline);
    if (!ConvertFrame()) return false;
    const double a = outline.PixelMA, b = outline.PixelMB, theta = outline.Angle;
    const double uc = outline.FitCenter.PixelX, vc = outline.FitCenter.PixelY;
    for (int k = 0; k < 60; ++k) {
        const double phi = k * scanStep, c = std::cos(phi), s = std::sin(phi);
        const XY po = Turn(theta, uc + (a + outerWidth) * c, vc + (b + outerWidth) * s);
        const XY pi = Turn(theta, uc + (a - innerWidth) * c, vc + (b - innerWidth) * s);
        // NearestEdgeOnLine favours edges close to its first point, so swapping the ends can
        // change which edge is found.
        const XY from = sideFlag ? pi : po, to = sideFlag ? po : pi;
        if (const KzEdge* edge = NearestEdgeOnLine(from.x, from.y, to.x, to.y))
            edgeCandidates.push_back(PointAt(edge->x, edge->y));
    }
    // Fewer than five candidates fail here. KeepCandidates measures against this first fit, so it
    // has to run before the final fit overwrites it.
    if (!FitConicPixel(edgeCandidates, resultEllipse)) return false;
    KeepCandidates();
    return FitConicStage(keptPoints, resultEllipse);
}

void JxEllipseMeasure::KeepCandidates() {
    // Widths of 7 and 7 with a factor of 0.5 allow 7 pixels. The distance is signed, so a point
    // inside the fit passes however deep it lies.
    const double limit = keepFactor * (innerWidth + outerWidth);
    for (const TImgPoint& p : edgeCandidates)
        if (DistanceToEllipse(p, resultEllipse) <= limit) keptPoints.push_back(p);
}

void JxEllipseMeasure::BuildBandConics() {
    for (TImgPoint& anchor : anchors)
        ToImage(anchor);
    TImgEllipse& e = outline;
    // During a four-anchor preview this returns at once and leaves the outline made by MouseMove
    // as it is.
    if (!FitConicPixel(anchors, e)) return;
    // Copied now because the fits in edgeConic overwrite conic.
    outlineConic = conic;
    const double B = conic[1], C = conic[2], D = conic[3], E = conic[4], F = conic[5];
    double y1 = 0, y2 = 0, x1 = 0, x2 = 0;
    // These quadratics are the discriminants of the conic solved for x and for y; their roots are
    // its extreme y and x positions. A circle of radius 5 about the origin has C = -1 and F = 25,
    // giving -4y^2 + 100 = 0 and y = -5 and 5. A zero C would break the division in yAt.
    if (!Roots(B * B + 4 * C, 2 * B * D + 4 * E, D * D + 4 * F, y1, y2) ||
        !Roots(B * B + 4 * C, 2 * B * E - 4 * C * D, E * E - 4 * C * F, x1, x2) || C == 0)
        return;
    // At an extreme the two solutions coincide, so the square root term drops out.
    auto xAt = [&](double y) { return (B * y + D) / 2; };
    auto yAt = [&](double x) { return -(B * x + E) / (2 * C); };
    const double theta = e.Angle, a = e.PixelMA;
    const double fx = e.FitCenter.PixelX, fy = e.FitCenter.PixelY;
    auto edgeConic = [&](double w, Conic& out) {
        // At angle 0 the shifted end of the a axis coincides with the shifted rightmost point.
        // That would leave four distinct points for a fit that needs five, so the coefficients are
        // written directly.
        if (std::fabs(theta) < 1e-7) {
            // Axis-aligned: the ellipse of the widened or narrowed semi-axes about the centre.
            const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
            const double sx = (x2 - x1) / 2 + w, sy = (y2 - y1) / 2 + w;
            if (sy == 0) return;
            const double c = -(sx * sx) / (sy * sy);
            out = {-1, 0, c, 2 * cx, -2 * c * cy, sx * sx + c * cy * cy - cx * cx};
            return;
        }
        // A positive w pushes the four extremes outward, a negative one pulls them inward; the end
        // of the a axis is the fifth point.
        const XY end = Turn(theta, fx + a + w, fy);
        std::vector<TImgPoint> five = {PointAt(xAt(y1), y1 - w), PointAt(xAt(y2), y2 + w),
                                       PointAt(x1 - w, yAt(x1)), PointAt(x2 + w, yAt(x2)),
                                       PointAt(end.x, end.y)};
        TImgEllipse work;
        // A band conic whose fit fails keeps its previous coefficients.
        if (FitConicPixel(five, work)) out = conic;
    };
    edgeConic(outerWidth, outerConic);
    edgeConic(-innerWidth, innerConic);
}

void JxEllipseMeasure::Draw() {
    if (TCanvas* canvas = ViewCanvas()) Draw(*canvas);
}

// With handles set, anchors must hold at least count entries; Draw checks this before calling.
void JxEllipseMeasure::DrawBand(TCanvas& canvas, bool handles, bool drawOutline, bool band, TColor colour,
                                int count) {
    TImgEllipse& e = outline;
    OutlineToImage(e);
    const double a = e.PixelMA, b = e.PixelMB, theta = e.Angle, fx = e.FitCenter.PixelX,
                 fy = e.FitCenter.PixelY;
    auto at = [&](double ra, double rb, int i) {
        // The same 6 degree steps as in SearchEdges, so the corners of the dashed lines are the
        // ends of the scan lines.
        const double t = i * 6 * kToolPi * (1.0 / 180);
        return Turn(theta, fx + ra * std::cos(t), fy + rb * std::sin(t));
    };
    canvas.Pen.Style = psSolid;
    canvas.Pen.Color = colour;
    canvas.Pen.Width = 1;
    canvas.Pen.Mode = pmCopy;
    if (handles)
        for (int i = 0; i < count; ++i) {
            ToImage(anchors[i]);
            const double x = anchors[i].PixelX, y = anchors[i].PixelY;
            canvas.Rectangle(CanvasPixel(x - 4), CanvasPixel(y + 4), CanvasPixel(x + 4), CanvasPixel(y - 4));
        }
    auto polyline = [&](double ra, double rb, int (*pixel)(double)) {
        const XY first = at(ra, rb, 0);
        canvas.MoveTo(pixel(first.x), pixel(first.y));
        for (int i = 1; i < 60; ++i) {
            const XY p = at(ra, rb, i);
            canvas.LineTo(pixel(p.x), pixel(p.y));
        }
        canvas.LineTo(pixel(first.x), pixel(first.y));
    };
    if (drawOutline) polyline(a, b, RoundedPixel);
    if (band) {
        canvas.Pen.Style = psDash;
        polyline(a + outerWidth, b + outerWidth, CanvasPixel);
        polyline(a - innerWidth, b - innerWidth, CanvasPixel);
    }
}

// Slides the cursor point along its ray from the centre to a band edge and draws the arrow there.
// BuildBandConics must have set outlineConic first.
void JxEllipseMeasure::DrawRayArrow(TCanvas& canvas, bool outerEdge) {
    TImgPoint p = cursorPoint;
    ToImage(p);
    const TImgEllipse& e = outline;
    const double theta = e.Angle, a = e.PixelMA, b = e.PixelMB, fx = e.FitCenter.PixelX,
                 fy = e.FitCenter.PixelY;
    const XY f = Turn(-theta, p.PixelX, p.PixelY);
    // The gradient of u^2/a^2 + v^2/b^2 gives the normal direction. It vanishes at the centre,
    // where r would be 0, and the last arrow position is then kept.
    const double gx = 2 * (f.x - fx) / (a * a), gy = 2 * (f.y - fy) / (b * b);
    if (std::fabs(gx) > 0.001 || std::fabs(gy) > 0.001) {
        const double normal = std::atan2(gy, gx) * 180 / kToolPi,
                     ray = std::atan2(f.y - fy, f.x - fx) * 180 / kToolPi;
        // A width w along the normal measures w / cos(delta) along the ray. With the two aligned,
        // r = 50 and w = 7, k is 57 / 50 = 1.14 for the outer edge and 43 / 50 = 0.86 for the
        // inner.
        const double delta = (normal - ray) * kToolPi / 180;
        const double r = std::hypot(fx - f.x, fy - f.y);
        const double k =
            outerEdge ? (r + outerWidth / std::cos(delta)) / r : (r - innerWidth / std::cos(delta)) / r;
        const XY q = Turn(theta, fx + k * (f.x - fx), fy + k * (f.y - fy));
        if (AllFinite({q.x, q.y})) {
            arrowPointX = q.x;
            arrowPointY = q.y;
        }
    }
    const XY g = Gradient(outlineConic, p.PixelX, p.PixelY);
    const double psi = std::atan2(g.y, g.x) * 180 / kToolPi;
    // The two angles are 180 degrees apart, so the arrows of the two edges point opposite ways.
    DrawArrow(canvas, arrowPointX, arrowPointY, outerEdge ? 90 - psi : -90 - psi);
}

// The dragged edge is near the pointer, so the arrow sits at the cursor point itself and takes its
// direction from that edge's conic instead of the outline's.
void JxEllipseMeasure::DrawEdgeArrow(TCanvas& canvas, bool outerEdge) {
    TImgPoint p = cursorPoint;
    ToImage(p);
    arrowPointX = p.PixelX;
    arrowPointY = p.PixelY;
    const XY g = Gradient(outerEdge ? outerConic : innerConic, p.PixelX, p.PixelY);
    const double psi = std::atan2(g.y, g.x) * 180 / kToolPi;
    DrawArrow(canvas, arrowPointX, arrowPointY, outerEdge ? 90 - psi : -90 - psi);
}

// Traces the stage ellipse and maps it point by point. The parameter is a copy, so projecting its
// centre leaves resultEllipse alone.
void JxEllipseMeasure::DrawResultEllipse(TCanvas& canvas, TImgEllipse e) {
    SetOutlinePen(canvas, clRed);
    canvas.Pen.Color = clYellow;
    const double a = e.MA, b = e.MB, theta = e.Angle, fx = e.FitCenter.RealX, fy = e.FitCenter.RealY;
    auto at = [&](double t) {
        const XY q = Turn(theta, fx + a * std::cos(t), fy + b * std::sin(t));
        TImgPoint p;
        p.RealX = q.x;
        p.RealY = q.y;
        ToImage(p);
        return p;
    };
    const TImgPoint first = at(0);
    canvas.MoveTo(RoundedPixel(first.PixelX), RoundedPixel(first.PixelY));
    // The stage length of 3 pixels, checked together with a before both are used as divisors.
    const double s = calibration ? calibration->LengthToStage(3.0) : 3.0;
    if (!(a > 1e-6) || !(s > 1e-6) || !AllFinite({a, b, theta, fx, fy, s})) return;
    // Steps covering about 3 pixels on a circle of radius a; a huge fit keeps to a bounded count.
    const double n = std::min(6.283185307 / (s / a), kMaxSteps);
    double t = 0;
    for (int i = 1; i < n; ++i) {
        t += 6.283185307 / n;
        const TImgPoint p = at(t);
        canvas.LineTo(RoundedPixel(p.PixelX), RoundedPixel(p.PixelY));
    }
    ToImage(e.Center);
    canvas.Pen.Color = clRed;
    DrawCentreCross(canvas, e.Center.PixelX, e.Center.PixelY);
}

void JxEllipseMeasure::Draw(TCanvas& canvas) {
    if (anchors.empty()) return;
    const int count = static_cast<int>(std::min<std::size_t>(anchors.size(), 5));
    // Pictures that need more anchors than stand are skipped: after a Reset in mid-outline a
    // request may outlive them.
    auto bandPicture = [&](TColor colour) {
        BuildBandConics();
        DrawBand(canvas, true, true, true, colour, 5);
    };
    if (Request(0))
        for (int i = 0; i < count; ++i)
            DrawHandle(canvas, calibration, anchors[i], clYellow, kHandleHalf);
    const bool five = count == 5;
    // Requests 1 to 5 and, while dragging, 12 to 15 (as 2 to 5): the band with its arrow.
    auto bandWithArrow = [&](int kind) {
        // The band comes first because the arrows read the conics it rebuilds.
        bandPicture(clYellow);
        if (kind == 1 || kind == 4) DrawRayArrow(canvas, true);
        if (kind == 2) DrawRayArrow(canvas, false);
        if (kind == 3) DrawEdgeArrow(canvas, false);
        if (kind == 5) DrawEdgeArrow(canvas, true);
    };
    for (int index = 1; index <= 5; ++index)
        if (Request(index) && five) bandWithArrow(index);
    if (Request(6)) DrawResultEllipse(canvas, resultEllipse);
    if (Request(7) && five) bandPicture(clRed);
    if (Request(8) && five) {
        BuildBandConics();
        DrawBand(canvas, true, false, false, clRed, 5);
    }
    // Four anchors are enough here: request 10 adds the trial outline, and 11 leaves it out
    // because the trial fit failed.
    for (int index : {10, 11})
        if (Request(index) && count >= 4) {
            BuildBandConics();
            DrawBand(canvas, true, index == 10, false, clYellow, 4);
        }
    // Request 13, for example, is drawn as kind 3, with the arrow at the inner edge.
    for (int index = 12; index <= 15; ++index)
        if (Request(index) && five) bandWithArrow(index - 10);
    if (Request(16) && five) {
        BuildBandConics();
        DrawBand(canvas, true, false, false, clYellow, 5);
    }
}
