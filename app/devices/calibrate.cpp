#include "calibrate.h"

#include "geometry.h"
#include "kdmessage.h"
#include "files.h"
#include "services.h"
#include "textio.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <ios>
#include <ostream>
#include <utility>

namespace {

struct Pair {
    double x, y;
};

// Centring and scaling of a point set: p' = (p - centre) / scale, scale the RMS distance from
// the centroid, so the normal equations do not depend on where the part lies or on its size.
struct Frame {
    double cx = 0, cy = 0, scale = 1;
};

Frame MakeFrame(const std::vector<Pair>& points) {
    Frame f;
    const double n = static_cast<double>(points.size());
    for (const Pair& p : points) {
        f.cx += p.x / n;
        f.cy += p.y / n;
    }
    double sum = 0;
    for (const Pair& p : points)
        sum += (p.x - f.cx) * (p.x - f.cx) + (p.y - f.cy) * (p.y - f.cy);
    f.scale = std::sqrt(sum / n);
    return f;
}

// Solves the normal equations (A^T A) c = A^T b by Cholesky decomposition. Refuses when a pivot
// falls below 1e-12 of the largest diagonal element: the points do not determine the model.
bool SolveNormalEquations(const Matrix& a, const Matrix& b, std::vector<double>& c) {
    const Matrix at = a.Transpose();
    Matrix n = at * a;
    const Matrix r = at * b;
    const int k = n.rows;
    double largest = 0;
    for (int i = 0; i < k; ++i)
        largest = std::max(largest, n(i, i));
    if (!(largest > 0) || !std::isfinite(largest)) return false;
    // Lower triangle of n becomes L with n = L L^T.
    for (int j = 0; j < k; ++j) {
        double pivot = n(j, j);
        for (int m = 0; m < j; ++m)
            pivot -= n(j, m) * n(j, m);
        if (!(pivot > 1e-12 * largest)) return false;
        n(j, j) = std::sqrt(pivot);
        for (int i = j + 1; i < k; ++i) {
            double s = n(i, j);
            for (int m = 0; m < j; ++m)
                s -= n(i, m) * n(j, m);
            n(i, j) = s / n(j, j);
        }
    }
    c.assign(k, 0.0);
    for (int i = 0; i < k; ++i) {
        double s = r(i, 0);
        for (int m = 0; m < i; ++m)
            s -= n(i, m) * c[m];
        c[i] = s / n(i, i);
    }
    for (int i = k - 1; i >= 0; --i) {
        double s = c[i];
        for (int m = i + 1; m < k; ++m)
            s -= n(m, i) * c[m];
        c[i] = s / n(i, i);
    }
    return AllFinite(c);
}

// Frames of the fit's inputs and targets. Inputs without spread cannot determine any model, and
// targets without spread would give a model that maps every pixel to one point.
bool MakeFrames(const std::vector<Pair>& in, const std::vector<Pair>& out, Frame& fin, Frame& fout) {
    fin = MakeFrame(in);
    fout = MakeFrame(out);
    return fin.scale > 0 && std::isfinite(fin.scale) && fout.scale > 0 && std::isfinite(fout.scale);
}

// Whether a 2x2 linear part (columns (a, c) and (b, d)) can be inverted: its determinant is not
// below 1e-12 of the product of its column norms, so no direction of the image collapses.
bool IsRegularLinearPart(double a, double b, double c, double d) {
    const double norms = std::hypot(a, c) * std::hypot(b, d);
    return norms > 0 && std::isfinite(norms) && std::fabs(a * d - b * c) >= 1e-12 * norms;
}

// Coefficients of out = c0 x'^2 + c1 x'y' + c2 y'^2 + c3 x' + c4 y' + c5 in centred and scaled
// units, expressed in raw units: q0 x^2 + q1 xy + q2 y^2 + q3 x + q4 y + q5.
void QuadraticToRaw(const double* c, const Frame& fin, double outCentre, double outScale, double* q) {
    const double k = 1 / fin.scale, k2 = k * k, mx = fin.cx, my = fin.cy;
    const double s = outScale;
    q[0] = s * c[0] * k2;
    q[1] = s * c[1] * k2;
    q[2] = s * c[2] * k2;
    q[3] = s * (c[3] * k - (2 * c[0] * mx + c[1] * my) * k2);
    q[4] = s * (c[4] * k - (c[1] * mx + 2 * c[2] * my) * k2);
    q[5] = outCentre +
           s * ((c[0] * mx * mx + c[1] * mx * my + c[2] * my * my) * k2 - (c[3] * mx + c[4] * my) * k + c[5]);
}

// Fits out = f(in) with f quadratic (12 coefficients) or, with linearOnly, affine (6).
bool FitPolynomial(const std::vector<Pair>& in, const std::vector<Pair>& out, bool linearOnly,
                   double* coeff) {
    Frame fin, fout;
    if (!MakeFrames(in, out, fin, fout)) return false;
    const int terms = linearOnly ? 3 : 6;
    const int n = static_cast<int>(in.size());
    Matrix a(2 * n, 2 * terms), b(2 * n, 1);
    for (int i = 0; i < n; ++i) {
        const double x = (in[i].x - fin.cx) / fin.scale, y = (in[i].y - fin.cy) / fin.scale;
        const double quad[6] = {x * x, x * y, y * y, x, y, 1};
        const double* row = linearOnly ? quad + 3 : quad;
        for (int t = 0; t < terms; ++t) {
            a(2 * i, t) = row[t];
            a(2 * i + 1, terms + t) = row[t];
        }
        b(2 * i, 0) = (out[i].x - fout.cx) / fout.scale;
        b(2 * i + 1, 0) = (out[i].y - fout.cy) / fout.scale;
    }
    std::vector<double> c;
    if (!SolveNormalEquations(a, b, c)) return false;
    // The linear part at the centroid of the inputs: the x' and y' terms of both axes.
    const int lx = terms - 3, ly = terms - 2;
    if (!IsRegularLinearPart(c[lx], c[ly], c[terms + lx], c[terms + ly])) return false;
    double full[12] = {};
    for (int axis = 0; axis < 2; ++axis)
        for (int t = 0; t < terms; ++t)
            full[axis * 6 + (6 - terms) + t] = c[axis * terms + t];
    double q[12];
    QuadraticToRaw(full, fin, fout.cx, fout.scale, q);
    QuadraticToRaw(full + 6, fin, fout.cy, fout.scale, q + 6);
    if (!AllFinite(q)) return false;
    if (linearOnly) {
        const double linear[6] = {q[3], q[4], q[5], q[9], q[10], q[11]};
        std::copy(linear, linear + 6, coeff);
    } else {
        std::copy(q, q + 12, coeff);
    }
    return true;
}

using Mat3 = std::array<std::array<double, 3>, 3>;

Mat3 Multiply(const Mat3& l, const Mat3& r) {
    Mat3 p{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int m = 0; m < 3; ++m)
                p[i][j] += l[i][m] * r[m][j];
    return p;
}

// Fits out = ((m0 x + m1 y + m2) / w, (m3 x + m4 y + m5) / w), w = m6 x + m7 y + 1, linearised as
// the normal equations of the projective model in centred and scaled units.
bool FitProjective(const std::vector<Pair>& in, const std::vector<Pair>& out, double* coeff) {
    Frame fin, fout;
    if (!MakeFrames(in, out, fin, fout)) return false;
    const int n = static_cast<int>(in.size());
    Matrix a(2 * n, 8), b(2 * n, 1);
    for (int i = 0; i < n; ++i) {
        const double x = (in[i].x - fin.cx) / fin.scale, y = (in[i].y - fin.cy) / fin.scale;
        const double X = (out[i].x - fout.cx) / fout.scale, Y = (out[i].y - fout.cy) / fout.scale;
        const double rowX[8] = {x, y, 1, 0, 0, 0, -x * X, -y * X};
        const double rowY[8] = {0, 0, 0, x, y, 1, -x * Y, -y * Y};
        for (int t = 0; t < 8; ++t) {
            a(2 * i, t) = rowX[t];
            a(2 * i + 1, t) = rowY[t];
        }
        b(2 * i, 0) = X;
        b(2 * i + 1, 0) = Y;
    }
    std::vector<double> c;
    if (!SolveNormalEquations(a, b, c)) return false;
    // The linear part at the centroid of the inputs (x' = y' = 0, where w = 1).
    if (!IsRegularLinearPart(c[0] - c[6] * c[2], c[1] - c[7] * c[2], c[3] - c[6] * c[5], c[4] - c[7] * c[5]))
        return false;
    // Raw model = (undo the output frame) * normalised model * (input frame), rescaled so that
    // its last element is 1 as the stored form has it.
    const Mat3 h{{{c[0], c[1], c[2]}, {c[3], c[4], c[5]}, {c[6], c[7], 1}}};
    const double k = 1 / fin.scale;
    const Mat3 toIn{{{k, 0, -fin.cx * k}, {0, k, -fin.cy * k}, {0, 0, 1}}};
    const Mat3 fromOut{{{fout.scale, 0, fout.cx}, {0, fout.scale, fout.cy}, {0, 0, 1}}};
    const Mat3 raw = Multiply(fromOut, Multiply(h, toIn));
    double largest = 0;
    for (const auto& row : raw)
        for (double v : row)
            largest = std::max(largest, std::fabs(v));
    const double last = raw[2][2];
    if (!(std::fabs(last) > 1e-12 * largest)) return false;
    const double m[8] = {raw[0][0] / last, raw[0][1] / last, raw[0][2] / last, raw[1][0] / last,
                         raw[1][1] / last, raw[1][2] / last, raw[2][0] / last, raw[2][1] / last};
    if (!AllFinite(m)) return false;
    std::copy(m, m + 8, coeff);
    return true;
}

int DistinctPixelPositions(const std::vector<TImgPoint>& points) {
    std::vector<std::pair<double, double>> pixels;
    pixels.reserve(points.size());
    for (const TImgPoint& p : points)
        pixels.emplace_back(p.PixelX, p.PixelY);
    std::sort(pixels.begin(), pixels.end());
    return static_cast<int>(std::unique(pixels.begin(), pixels.end()) - pixels.begin());
}

// Pixel and stage positions of the calibration points; false when there are too few distinct
// pixel positions or a position is not finite.
bool SplitPoints(const std::vector<TImgPoint>& points, int needed, std::vector<Pair>& pixels,
                 std::vector<Pair>& stage) {
    if (static_cast<int>(points.size()) < needed || DistinctPixelPositions(points) < needed) return false;
    for (const TImgPoint& p : points) {
        const double v[4] = {p.PixelX, p.PixelY, p.RealX, p.RealY};
        if (!AllFinite(v)) return false;
        pixels.push_back({p.PixelX, p.PixelY});
        stage.push_back({p.RealX, p.RealY});
    }
    return true;
}

void CopyInto(Matrix& m, const double* values, int n) {
    for (int i = 0; i < n; ++i)
        m(i, 0) = values[i];
}

// The coefficients the method uses, from the calibration to a saved set or back.
template <class From, class To> void CopyCoefficients(std::uint8_t method, const From& from, To& to) {
    switch (method) {
    case TCalibrate::MethodLinear:
    case TCalibrate::MethodLinear2:
        to.CoeffLinear = from.CoeffLinear;
        break;
    case TCalibrate::MethodLinearMatrix:
        to.CoeffLinearMatrix = from.CoeffLinearMatrix;
        to.InverCoeffLinearMatrix = from.InverCoeffLinearMatrix;
        break;
    case TCalibrate::MethodNonLinear:
        to.CoeffNonLinear = from.CoeffNonLinear;
        to.InverCoeffNonLinear = from.InverCoeffNonLinear;
        break;
    default:
        break;
    }
}

bool Finite2(double a, double b) {
    return std::isfinite(a) && std::isfinite(b);
}

// Moves the point's pixel position about the centre by the factor num / den; a result that is not
// finite leaves it where it was.
void ScaleAbout(const TImgPoint& centre, TImgPoint& point, double num, double den) {
    const double x = centre.PixelX + (point.PixelX - centre.PixelX) * num / den;
    const double y = centre.PixelY + (point.PixelY - centre.PixelY) * num / den;
    if (!Finite2(x, y)) return;
    point.PixelX = x;
    point.PixelY = y;
}

// The projective and quadratic forms, shared by both directions; false when the denominator is 0
// or the result is not finite.
bool EvaluateProjective(const Matrix& m, double x, double y, double& X, double& Y) {
    const double w = m(6, 0) * x + m(7, 0) * y + 1;
    if (w == 0) return false;
    X = (m(0, 0) * x + m(1, 0) * y + m(2, 0)) / w;
    Y = (m(3, 0) * x + m(4, 0) * y + m(5, 0)) / w;
    return Finite2(X, Y);
}

bool EvaluateQuadratic(const Matrix& q, double x, double y, double& X, double& Y) {
    X = q(0, 0) * x * x + q(1, 0) * x * y + q(2, 0) * y * y + q(3, 0) * x + q(4, 0) * y + q(5, 0);
    Y = q(6, 0) * x * x + q(7, 0) * x * y + q(8, 0) * y * y + q(9, 0) * x + q(10, 0) * y + q(11, 0);
    return Finite2(X, Y);
}

} // namespace

TCalibrateCoeff::TCalibrateCoeff()
    : CoeffLinear(6, 1), CoeffLinearMatrix(8, 1), InverCoeffLinearMatrix(8, 1), CoeffNonLinear(12, 1),
      InverCoeffNonLinear(12, 1) {}

TCalibrate::TCalibrate()
    : CoeffLinear(6, 1), CoeffLinearMatrix(8, 1), InverCoeffLinearMatrix(8, 1), CoeffNonLinear(12, 1),
      InverCoeffNonLinear(12, 1) {
    const double t = 0.78539815;
    const double linear[6] = {std::cos(t), -std::sin(t), 0, std::sin(t), std::cos(t), 0};
    CopyInto(CoeffLinear, linear, 6);
}

// Fits

void TCalibrate::ComputeCalibration() {
    if (CalibrateMethod > MethodLinear2) return;
    // Every sighting of the one feature gets the stage coordinates the first sighting had, so the
    // fitted model maps them all onto one stage position.
    std::vector<TImgPoint> points = CalibratePoints;
    for (std::size_t i = 1; i < points.size(); ++i) {
        points[i].RealX = 2 * points[0].RealX - points[i].RealX;
        points[i].RealY = 2 * points[0].RealY - points[i].RealY;
    }
    bool ok = false;
    switch (CalibrateMethod) {
    case MethodLinearMatrix:
        ok = FitLinearMatrix(points);
        break;
    case MethodNonLinear:
        ok = FitNonLinear(points);
        break;
    default:
        ok = FitLinear(points);
        break;
    }
    TKdMessage& texts = MessageTable();
    tavro::MessageBox(texts.Text(ok ? 1001 : 1000), texts.Caption, tavro::MsgButtons::Ok);
    CalibratePoints.clear();
    if (ok) bCalibrating = false;
}

bool TCalibrate::FitLinear(const std::vector<TImgPoint>& points) {
    std::vector<Pair> pixels, stage;
    double a[6];
    if (!SplitPoints(points, 3, pixels, stage) || !FitPolynomial(pixels, stage, true, a)) return false;
    CopyInto(CoeffLinear, a, 6);
    InitialPoint = points.front();
    return true;
}

bool TCalibrate::FitLinearMatrix(const std::vector<TImgPoint>& points) {
    std::vector<Pair> pixels, stage;
    double m[8], k[8];
    if (!SplitPoints(points, 5, pixels, stage) || !FitProjective(pixels, stage, m) ||
        !FitProjective(stage, pixels, k))
        return false;
    CopyInto(CoeffLinearMatrix, m, 8);
    CopyInto(InverCoeffLinearMatrix, k, 8);
    InitialPoint = points.front();
    return true;
}

bool TCalibrate::FitNonLinear(const std::vector<TImgPoint>& points) {
    std::vector<Pair> pixels, stage;
    double q[12], r[12];
    if (!SplitPoints(points, 6, pixels, stage) || !FitPolynomial(pixels, stage, false, q) ||
        !FitPolynomial(stage, pixels, false, r))
        return false;
    CopyInto(CoeffNonLinear, q, 12);
    CopyInto(InverCoeffNonLinear, r, 12);
    InitialPoint = points.front();
    return true;
}

// Models

bool TCalibrate::ModelToStage(double x, double y, double& X, double& Y) const {
    switch (CalibrateMethod) {
    case MethodLinear:
    case MethodLinear2: {
        const Matrix& a = CoeffLinear;
        X = a(0, 0) * x + a(1, 0) * y + a(2, 0);
        Y = a(3, 0) * x + a(4, 0) * y + a(5, 0);
        return Finite2(X, Y);
    }
    case MethodLinearMatrix:
        return EvaluateProjective(CoeffLinearMatrix, x, y, X, Y);
    case MethodNonLinear:
        return EvaluateQuadratic(CoeffNonLinear, x, y, X, Y);
    default:
        return false;
    }
}

bool TCalibrate::ModelToImage(double u, double v, double& x, double& y) const {
    switch (CalibrateMethod) {
    case MethodLinear:
    case MethodLinear2: {
        const Matrix& a = CoeffLinear;
        const double det = a(0, 0) * a(4, 0) - a(1, 0) * a(3, 0);
        if (det == 0) return false;
        x = ((u - a(2, 0)) * a(4, 0) - (v - a(5, 0)) * a(1, 0)) / det;
        y = ((v - a(5, 0)) * a(0, 0) - (u - a(2, 0)) * a(3, 0)) / det;
        return Finite2(x, y);
    }
    case MethodLinearMatrix:
        return EvaluateProjective(InverCoeffLinearMatrix, u, v, x, y);
    case MethodNonLinear:
        return EvaluateQuadratic(InverCoeffNonLinear, u, v, x, y);
    default:
        return false;
    }
}

// Points

bool TCalibrate::ZoomCorrectionApplies() const {
    return bMotorized && bZoomSectionSelected && !bLenCenterCalibrating && !bRCalibrating && !bCalibrating;
}

void TCalibrate::SetStagePoint(TImgPoint point) {
    StagePoint = std::move(point);
}

bool TCalibrate::ZoomedModelToStage(double x, double y, double& X, double& Y) const {
    TImgPoint work;
    work.PixelX = x;
    work.PixelY = y;
    if (ZoomCorrectionApplies()) ToCalibrationZoom(work);
    return ModelToStage(work.PixelX, work.PixelY, X, Y);
}

bool TCalibrate::MapToStage(double x, double y, double& X, double& Y) const {
    if (!ZoomedModelToStage(x, y, X, Y)) return false;
    X += StagePoint.RealX - InitialPoint.RealX;
    Y += StagePoint.RealY - InitialPoint.RealY;
    return Finite2(X, Y);
}

void TCalibrate::PointToStage(TImgPoint& point) const {
    double X = 0, Y = 0;
    if (!MapToStage(point.PixelX, point.PixelY, X, Y)) return;
    point.RealX = X;
    point.RealY = Y;
}

void TCalibrate::PointsToStage(std::vector<TImgPoint>& points) const {
    for (TImgPoint& point : points)
        PointToStage(point);
}

void TCalibrate::PointToImage(TImgPoint& point) const {
    const double u = point.RealX - (StagePoint.RealX - InitialPoint.RealX);
    const double v = point.RealY - (StagePoint.RealY - InitialPoint.RealY);
    double x = 0, y = 0;
    if (!ModelToImage(u, v, x, y)) return;
    // The overlay maps every vertex of every element on every frame: a work record (and its
    // name) only when the zoom correction needs one.
    if (ZoomCorrectionApplies()) {
        TImgPoint work;
        work.PixelX = x;
        work.PixelY = y;
        FromCalibrationZoom(work);
        x = work.PixelX;
        y = work.PixelY;
    }
    if (!Finite2(x, y)) return;
    point.PixelX = x;
    point.PixelY = y;
}

void TCalibrate::PointToStageAsReference(TImgPoint& point) {
    double X = 0, Y = 0;
    if (ModelToStage(point.PixelX, point.PixelY, X, Y)) {
        point.RealX = InitialPoint.RealX = X;
        point.RealY = InitialPoint.RealY = Y;
    }
    PointToStage(point);
}

// Boxes

namespace {

struct TInterval {
    double Lo = 0, Hi = 0;
};

TInterval Span(double a, double b) {
    return {std::min(a, b), std::max(a, b)};
}

TInterval operator+(TInterval a, TInterval b) {
    return {a.Lo + b.Lo, a.Hi + b.Hi};
}

TInterval operator*(double k, TInterval a) {
    return Span(k * a.Lo, k * a.Hi);
}

TInterval operator*(TInterval a, TInterval b) {
    const double p[4] = {a.Lo * b.Lo, a.Lo * b.Hi, a.Hi * b.Lo, a.Hi * b.Hi};
    return {*std::min_element(p, p + 4), *std::max_element(p, p + 4)};
}

TInterval Square(TInterval a) {
    if (a.Lo <= 0 && a.Hi >= 0) return {0, std::max(a.Lo * a.Lo, a.Hi * a.Hi)};
    return Span(a.Lo * a.Lo, a.Hi * a.Hi);
}

// The quadratic form of EvaluateQuadratic over a box, each term bounded on its own.
void QuadraticBounds(const Matrix& q, TInterval u, TInterval v, TInterval& x, TInterval& y) {
    const TInterval uu = Square(u), uv = u * v, vv = Square(v);
    x = q(0, 0) * uu + q(1, 0) * uv + q(2, 0) * vv + q(3, 0) * u + q(4, 0) * v + TInterval{q(5, 0), q(5, 0)};
    y = q(6, 0) * uu + q(7, 0) * uv + q(8, 0) * vv + q(9, 0) * u + q(10, 0) * v +
        TInterval{q(11, 0), q(11, 0)};
}

} // namespace

bool TCalibrate::StageBoxToImage(double minX, double minY, double maxX, double maxY, TPixelBox& box) const {
    const double dx = StagePoint.RealX - InitialPoint.RealX, dy = StagePoint.RealY - InitialPoint.RealY;
    const TInterval u{minX - dx, maxX - dx}, v{minY - dy, maxY - dy};
    TInterval x, y;
    if (CalibrateMethod == MethodNonLinear) {
        QuadraticBounds(InverCoeffNonLinear, u, v, x, y);
    } else {
        // An affine or projective map takes the box to the quadrilateral of its mapped corners,
        // as long as the projective denominator keeps its sign over the box.
        if (CalibrateMethod == MethodLinearMatrix) {
            const Matrix& m = InverCoeffLinearMatrix;
            const TInterval w = m(6, 0) * u + m(7, 0) * v + TInterval{1, 1};
            if (!(w.Lo > 0 || w.Hi < 0)) return false;
        }
        bool first = true;
        for (const double cu : {u.Lo, u.Hi})
            for (const double cv : {v.Lo, v.Hi}) {
                double cx = 0, cy = 0;
                if (!ModelToImage(cu, cv, cx, cy)) return false;
                x = first ? TInterval{cx, cx} : TInterval{std::min(x.Lo, cx), std::max(x.Hi, cx)};
                y = first ? TInterval{cy, cy} : TInterval{std::min(y.Lo, cy), std::max(y.Hi, cy)};
                first = false;
            }
    }
    // The zoom correction scales about the lens centre, the same factor on both axes.
    if (ZoomCorrectionApplies() && Rc != 0 && CurrentZoom.Ratio != 0) {
        const double k = CurrentZoom.Ratio / Rc;
        x = TInterval{LenCenter.PixelX, LenCenter.PixelX} +
            k * (x + TInterval{-LenCenter.PixelX, -LenCenter.PixelX});
        y = TInterval{LenCenter.PixelY, LenCenter.PixelY} +
            k * (y + TInterval{-LenCenter.PixelY, -LenCenter.PixelY});
    }
    if (!Finite2(x.Lo, x.Hi) || !Finite2(y.Lo, y.Hi)) return false;
    box = {x.Lo, y.Lo, x.Hi, y.Hi};
    return true;
}

bool TCalibrate::SameImageMapping(const TCalibrate& other) const {
    const auto sameMatrix = [](const Matrix& a, const Matrix& b) {
        if (a.rows != b.rows || a.cols != b.cols) return false;
        return std::equal(a.data, a.data + a.rows * a.cols, b.data);
    };
    return CalibrateMethod == other.CalibrateMethod && sameMatrix(CoeffLinear, other.CoeffLinear) &&
           sameMatrix(InverCoeffLinearMatrix, other.InverCoeffLinearMatrix) &&
           sameMatrix(InverCoeffNonLinear, other.InverCoeffNonLinear) &&
           StagePoint.RealX == other.StagePoint.RealX && StagePoint.RealY == other.StagePoint.RealY &&
           InitialPoint.RealX == other.InitialPoint.RealX && InitialPoint.RealY == other.InitialPoint.RealY &&
           bMotorized == other.bMotorized && bZoomSectionSelected == other.bZoomSectionSelected &&
           bCalibrating == other.bCalibrating && bRCalibrating == other.bRCalibrating &&
           bLenCenterCalibrating == other.bLenCenterCalibrating &&
           CurrentZoom.Ratio == other.CurrentZoom.Ratio && Rc == other.Rc &&
           LenCenter.PixelX == other.LenCenter.PixelX && LenCenter.PixelY == other.LenCenter.PixelY;
}

// Lengths

double TCalibrate::LocalScale(double pixelX, double pixelY) const {
    // Central differences over one pixel: exact for the linear and quadratic models, and far
    // below a micrometre off for a projective one. The stage travel cancels and is left out, so
    // far stage positions cost no digits.
    double xl = 0, yl = 0, xr = 0, yr = 0, xu = 0, yu = 0, xd = 0, yd = 0;
    if (!ZoomedModelToStage(pixelX - 0.5, pixelY, xl, yl) ||
        !ZoomedModelToStage(pixelX + 0.5, pixelY, xr, yr) ||
        !ZoomedModelToStage(pixelX, pixelY - 0.5, xu, yu) ||
        !ZoomedModelToStage(pixelX, pixelY + 0.5, xd, yd))
        return 0;
    const double scale = std::sqrt(std::fabs((xr - xl) * (yd - yu) - (xd - xu) * (yr - yl)));
    return std::isfinite(scale) ? scale : 0;
}

double TCalibrate::LengthToStage(double pixelLength, double pixelX, double pixelY) const {
    const double length = LocalScale(pixelX, pixelY) * pixelLength;
    return std::isfinite(length) ? length : 0;
}

double TCalibrate::LengthToImage(double length, double pixelX, double pixelY) const {
    const double scale = LocalScale(pixelX, pixelY);
    if (scale == 0) return 0;
    const double pixels = length / scale;
    return std::isfinite(pixels) ? pixels : 0;
}

namespace {

double RealDistance(const TImgPoint& a, const TImgPoint& b) {
    return std::hypot(b.RealX - a.RealX, b.RealY - a.RealY);
}

double PixelDistance(const TImgPoint& a, const TImgPoint& b) {
    return std::hypot(b.PixelX - a.PixelX, b.PixelY - a.PixelY);
}

} // namespace

// Records

void TCalibrate::LineToStage(TImgLine& line) const {
    PointToStage(line.StartPoint);
    PointToStage(line.EndPoint);
    line.Length = ImgPointDistance(line.StartPoint, line.EndPoint);
}

void TCalibrate::LineToImage(TImgLine& line) const {
    PointToImage(line.StartPoint);
    PointToImage(line.EndPoint);
}

void TCalibrate::RectToStage(TImgRect& rect) const {
    for (TImgPoint& p : rect.InputPoints)
        PointToStage(p);
    for (TImgPoint& p : rect.Corners)
        PointToStage(p);
    // Each side along its own direction: height from corner 1 to 2, width from corner 1 to 4.
    rect.Height = RealDistance(rect.Corners[0], rect.Corners[1]);
    rect.Width = RealDistance(rect.Corners[0], rect.Corners[3]);
}

void TCalibrate::RectToImage(TImgRect& rect) const {
    for (TImgPoint& p : rect.InputPoints)
        PointToImage(p);
    for (TImgPoint& p : rect.Corners)
        PointToImage(p);
    rect.Height = PixelDistance(rect.Corners[0], rect.Corners[1]);
    rect.Width = PixelDistance(rect.Corners[0], rect.Corners[3]);
}

void TCalibrate::CircleToStage(TImgCircle& circle) const {
    PointToStage(circle.Center);
    // A radius runs in every direction: the mapping's local scale at the centre.
    circle.Radius = LengthToStage(circle.PixelRadius, circle.Center.PixelX, circle.Center.PixelY);
    circle.Diameter = 2 * circle.Radius;
    circle.Area = 3.1415926 * circle.Radius * circle.Radius;
}

void TCalibrate::CircleToImage(TImgCircle& circle) const {
    PointToImage(circle.Center);
    circle.PixelRadius = LengthToImage(circle.Radius, circle.Center.PixelX, circle.Center.PixelY);
}

void TCalibrate::ArcToStage(TImgArc& arc) const {
    PointToStage(arc.Center);
    arc.Radius = LengthToStage(arc.PixelRadius, arc.Center.PixelX, arc.Center.PixelY);
    arc.Diameter = 2 * arc.Radius;
}

void TCalibrate::ArcToImage(TImgArc& arc) const {
    PointToImage(arc.Center);
    arc.PixelRadius = LengthToImage(arc.Radius, arc.Center.PixelX, arc.Center.PixelY);
}

void TCalibrate::EllipseToStage(TImgEllipse& ellipse) const {
    auto& ends = ellipse.AxisPoints;
    // Ends that were never placed give no direction: such a record scales by the local scale.
    const bool hasEnds = PixelDistance(ends[0], ends[1]) > 0 && PixelDistance(ends[2], ends[3]) > 0;
    PointToStage(ellipse.Center);
    PointToStage(ellipse.FitCenter);
    const double cx = ellipse.Center.PixelX, cy = ellipse.Center.PixelY;
    if (hasEnds) {
        for (TImgPoint& end : ends)
            PointToStage(end);
        // Each semi-axis along its own direction, from its mapped ends.
        ellipse.MA = 0.5 * RealDistance(ends[0], ends[1]);
        ellipse.MB = 0.5 * RealDistance(ends[2], ends[3]);
        ellipse.FocalDistance = std::sqrt(std::fabs(ellipse.MA * ellipse.MA - ellipse.MB * ellipse.MB));
    } else {
        ellipse.MA = LengthToStage(ellipse.PixelMA, cx, cy);
        ellipse.MB = LengthToStage(ellipse.PixelMB, cx, cy);
        ellipse.FocalDistance = LengthToStage(ellipse.PixelFocalDistance, cx, cy);
    }
}

void TCalibrate::EllipseToImage(TImgEllipse& ellipse) const {
    auto& ends = ellipse.AxisPoints;
    const bool hasEnds = RealDistance(ends[0], ends[1]) > 0 && RealDistance(ends[2], ends[3]) > 0;
    PointToImage(ellipse.Center);
    PointToImage(ellipse.FitCenter);
    const double cx = ellipse.Center.PixelX, cy = ellipse.Center.PixelY;
    if (hasEnds) {
        for (TImgPoint& end : ends)
            PointToImage(end);
        ellipse.PixelMA = 0.5 * PixelDistance(ends[0], ends[1]);
        ellipse.PixelMB = 0.5 * PixelDistance(ends[2], ends[3]);
        ellipse.PixelFocalDistance =
            std::sqrt(std::fabs(ellipse.PixelMA * ellipse.PixelMA - ellipse.PixelMB * ellipse.PixelMB));
    } else {
        ellipse.PixelMA = LengthToImage(ellipse.MA, cx, cy);
        ellipse.PixelMB = LengthToImage(ellipse.MB, cx, cy);
        ellipse.PixelFocalDistance = LengthToImage(ellipse.FocalDistance, cx, cy);
    }
}

// Saved sets

void TCalibrate::SaveCoefficientSet(int index) {
    if (index < 0 || index >= CoefficientSetCount) return;
    TCalibrateCoeff& set = SpeedCalibrate[static_cast<std::size_t>(index)];
    set.CalibrateMethod = CalibrateMethod;
    CopyCoefficients(CalibrateMethod, *this, set);
}

void TCalibrate::RestoreCoefficientSet(int index) {
    if (index < 0 || index >= CoefficientSetCount) return;
    const TCalibrateCoeff& set = SpeedCalibrate[static_cast<std::size_t>(index)];
    CalibrateMethod = set.CalibrateMethod;
    CopyCoefficients(CalibrateMethod, set, *this);
    if (bLenCenter) PointToStageAsReference(LenCenter);
}

bool TCalibrate::CoefficientSetHolds(int index) const {
    if (index < 0 || index >= CoefficientSetCount) return false;
    const TCalibrateCoeff& set = SpeedCalibrate[static_cast<std::size_t>(index)];
    const Matrix* forward = nullptr;
    switch (set.CalibrateMethod) {
    case MethodLinear:
    case MethodLinear2:
        forward = &set.CoeffLinear;
        break;
    case MethodLinearMatrix:
        forward = &set.CoeffLinearMatrix;
        break;
    case MethodNonLinear:
        forward = &set.CoeffNonLinear;
        break;
    default:
        return false;
    }
    for (int r = 0; r < forward->rows; ++r)
        for (int c = 0; c < forward->cols; ++c)
            if ((*forward)(r, c) != 0) return true;
    return false;
}

// Lens centre and zoom

bool TCalibrate::LensCentreFromPoints() {
    if (LenCenterPoints.size() != 4) return false;
    const double x0 = LenCenterPoints[0].PixelX, y0 = LenCenterPoints[0].PixelY;
    const double x1 = LenCenterPoints[1].PixelX, y1 = LenCenterPoints[1].PixelY;
    const double x2 = LenCenterPoints[2].PixelX, y2 = LenCenterPoints[2].PixelY;
    const double x3 = LenCenterPoints[3].PixelX, y3 = LenCenterPoints[3].PixelY;
    const double det = (x0 - x2) * (y1 - y3) - (x1 - x3) * (y0 - y2);
    if (det == 0) return false;
    const double y = ((x0 * y2 - x2 * y0) * (y1 - y3) - (x1 * y3 - x3 * y1) * (y0 - y2)) / det;
    double x = 0;
    if (y0 != y2)
        x = ((y - y2) * x0 - (y - y0) * x2) / (y0 - y2);
    else if (y1 != y3)
        x = ((y - y3) * x1 - (y - y1) * x3) / (y1 - y3);
    else
        return false;
    if (!Finite2(x, y)) return false;
    LenCenter.PixelX = x;
    LenCenter.PixelY = y;
    return true;
}

void TCalibrate::ToCalibrationZoom(TImgPoint& point) const {
    const double r = CurrentZoom.Ratio;
    if (r == 0) return;
    ScaleAbout(LenCenter, point, Rc, r);
}

void TCalibrate::FromCalibrationZoom(TImgPoint& point) const {
    const double r = CurrentZoom.Ratio;
    // A section without a ratio is not rescaled on the way in either; scaling by it here would
    // collapse every pixel onto the lens centre.
    if (Rc == 0 || r == 0) return;
    ScaleAbout(LenCenter, point, r, Rc);
}

void TCalibrate::SelectZoomSection(std::int32_t zoomPulse) {
    for (const TZoomSection& section : Zoom)
        if (section.ZoomPulse == zoomPulse) {
            CurrentZoom = section;
            bZoomSectionSelected = true;
        }
}

void TCalibrate::ScaleZoomSections(int first, int last, double ratio) {
    if (first < 1 || first > last || last > ZoomSectionCount || ratio == 0 || !std::isfinite(ratio)) return;
    for (int i = first; i <= last; ++i)
        Zoom[static_cast<std::size_t>(i - 1)].Ratio /= ratio;
}

// ---- The calibration file ---------------------------------------------------------------------

namespace {

// The coefficient matrices a method's record holds, in file order.
template <class Self, class M> std::vector<M*> RecordMatrices(Self& c, std::uint8_t method) {
    switch (method) {
    case TCalibrate::MethodLinear: return {&c.CoeffLinear};
    case TCalibrate::MethodLinearMatrix: return {&c.CoeffLinearMatrix, &c.InverCoeffLinearMatrix};
    case TCalibrate::MethodNonLinear: return {&c.CoeffNonLinear, &c.InverCoeffNonLinear};
    default: return {};
    }
}

void ShowFileFault(const std::string& fileName) {
    TKdMessage& texts = MessageTable();
    tavro::MessageBox(fileName + "\n" + texts.Text(3), texts.Caption, tavro::MsgButtons::Ok);
}

} // namespace

bool TCalibrate::WriteCalibration(std::ostream& out) const {
    if (!out) return false;
    const auto matrices = RecordMatrices<const TCalibrate, const Matrix>(*this, CalibrateMethod);
    if (matrices.empty()) return true;
    // The stream's default: general notation, six significant digits.
    const std::streamsize precision = out.precision(6);
    const std::ios_base::fmtflags flags = out.flags();
    out.unsetf(std::ios_base::floatfield);
    tavro::WriteLine(out, static_cast<int>(CalibrateMethod));
    for (const Matrix* m : matrices)
        for (int i = 0; i < m->rows; ++i)
            tavro::WriteLine(out, (*m)(i, 0));
    tavro::WriteLine(out, InitialPoint.RealX);
    tavro::WriteLine(out, InitialPoint.RealY);
    out.precision(precision);
    out.flags(flags);
    return static_cast<bool>(out);
}

bool TCalibrate::ReadCalibration(std::istream& in) {
    if (!in) return false;
    int method = 0;
    if (!tavro::ReadNumber(in, method)) return false;
    if (method < MethodLinear || method > MethodNonLinear) return true;
    const auto method8 = static_cast<std::uint8_t>(method);
    // Into copies first: a file cut short must not leave half of another calibration in use.
    TCalibrate read(*this);
    for (Matrix* m : RecordMatrices<TCalibrate, Matrix>(read, method8))
        for (int i = 0; i < m->rows; ++i)
            if (!tavro::ReadNumber(in, (*m)(i, 0))) return false;
    TImgPoint reference = InitialPoint;
    if (!tavro::ReadNumber(in, reference.RealX) || !tavro::ReadNumber(in, reference.RealY)) return false;
    CalibrateMethod = method8;
    for (auto [to, from] : {std::pair{&CoeffLinear, &read.CoeffLinear},
                            std::pair{&CoeffLinearMatrix, &read.CoeffLinearMatrix},
                            std::pair{&InverCoeffLinearMatrix, &read.InverCoeffLinearMatrix},
                            std::pair{&CoeffNonLinear, &read.CoeffNonLinear},
                            std::pair{&InverCoeffNonLinear, &read.InverCoeffNonLinear}})
        *to = *from;
    InitialPoint = reference;
    return true;
}

bool TCalibrate::SaveCalibrationFile(const std::string& fileName) const {
    tavro::AtomicFile file(fileName);
    if (!file.IsOpen() || !WriteCalibration(file.Stream()) || !file.Commit()) {
        ShowFileFault(fileName);
        return false;
    }
    return true;
}

bool TCalibrate::LoadCalibrationFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    in.imbue(std::locale::classic());
    if (!in.is_open() || !ReadCalibration(in)) {
        ShowFileFault(fileName);
        return false;
    }
    return true;
}
