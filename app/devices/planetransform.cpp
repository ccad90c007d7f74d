#include "planetransform.h"

#include "geometry.h"
#include "kdmessage.h"
#include "services.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

constexpr double kThreshold = 1e-8;

Vec3 Minus(const Vec3& a, const Vec3& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
double Dot(const Vec3& a, const Vec3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
double Length(const Vec3& a) {
    return std::sqrt(Dot(a, a));
}
Vec3 Scaled(const Vec3& a, double f) {
    return {a[0] * f, a[1] * f, a[2] * f};
}

Vec3 PositionOf(const TImgPoint& p) {
    return {p.RealX, p.RealY, p.RealZ};
}

void ShowText(int index) {
    TKdMessage& texts = MessageTable();
    tavro::MessageBox(texts.Text(index), texts.Caption, tavro::MsgButtons::Ok);
}

// Eigenvalues (ascending) and unit eigenvectors of a symmetric 3x3 matrix by cyclic Jacobi
// rotations: small, and exact to rounding even for the very flat scatter of a plane.
struct EigenSystem {
    Vec3 values;
    Mat3 vectors; // vectors[k] belongs to values[k]
};

EigenSystem SymmetricEigen(Mat3 a) {
    Mat3 v{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; // columns are the eigenvectors
    for (int sweep = 0; sweep < 50; ++sweep) {
        const double off = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
        const double diag = a[0][0] * a[0][0] + a[1][1] * a[1][1] + a[2][2] * a[2][2];
        if (off == 0 || off <= 1e-36 * diag) break;
        for (int p = 0; p < 2; ++p) {
            for (int q = p + 1; q < 3; ++q) {
                if (a[p][q] == 0) continue;
                const double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
                const double t =
                    (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
                const double c = 1 / std::sqrt(t * t + 1);
                const double s = t * c;
                // a := Jᵀ a J and v := v J with J the rotation in the (p, q) plane.
                for (int k = 0; k < 3; ++k) {
                    const double akp = a[k][p], akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                for (int k = 0; k < 3; ++k) {
                    const double apk = a[p][k], aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
                for (int k = 0; k < 3; ++k) {
                    const double vkp = v[k][p], vkq = v[k][q];
                    v[k][p] = c * vkp - s * vkq;
                    v[k][q] = s * vkp + c * vkq;
                }
            }
        }
    }
    std::array<int, 3> order{0, 1, 2};
    std::sort(order.begin(), order.end(), [&](int i, int j) { return a[i][i] < a[j][j]; });
    EigenSystem e;
    for (int k = 0; k < 3; ++k) {
        e.values[k] = a[order[k]][order[k]];
        e.vectors[k] = {v[0][order[k]], v[1][order[k]], v[2][order[k]]};
    }
    return e;
}

// Largest distance of the points from the line through centre along the unit direction.
double LargestDistanceFromLine(const std::vector<Vec3>& points, const Vec3& centre, const Vec3& direction) {
    double largest = 0;
    for (const Vec3& p : points) {
        const Vec3 d = Minus(p, centre);
        largest = std::max(largest, Length(Minus(d, Scaled(direction, Dot(d, direction)))));
    }
    return largest;
}

// The plane n·p = d (n unit) through the centroid, normal along the least spread of the points;
// false for coincident or collinear points, which hold no plane.
bool FitPlane(const std::vector<Vec3>& points, Vec3& n, double& d) {
    Vec3 centre{0, 0, 0};
    for (const Vec3& p : points)
        for (int k = 0; k < 3; ++k)
            centre[k] += p[k];
    centre = Scaled(centre, 1.0 / static_cast<double>(points.size()));
    Mat3 scatter{};
    double spread = 0;
    for (const Vec3& p : points) {
        const Vec3 r = Minus(p, centre);
        spread = std::max(spread, Length(r));
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                scatter[i][j] += r[i] * r[j];
    }
    if (!std::isfinite(spread) || spread <= kThreshold) return false;
    const EigenSystem e = SymmetricEigen(scatter);
    if (LargestDistanceFromLine(points, centre, e.vectors[2]) <= kThreshold) return false;
    n = e.vectors[0];
    d = Dot(n, centre);
    // The normal points away from the stage origin, as a·x + b·y + c·z = 1 makes it; a plane
    // through the origin takes the normal pointing up.
    const bool flip = std::fabs(d) > kThreshold      ? d < 0
                      : std::fabs(n[2]) > kThreshold ? n[2] < 0
                      : std::fabs(n[1]) > kThreshold ? n[1] < 0
                                                     : n[0] < 0;
    if (flip) {
        n = Scaled(n, -1);
        d = -d;
    }
    return true;
}

// Moves p onto the plane along the first axis, in the order Z, Y, X, that crosses it.
bool PutOnPlane(Vec3& p, const Vec3& n, double d) {
    for (int k : {2, 1, 0}) {
        if (std::fabs(n[k]) <= kThreshold) continue;
        double rest = d;
        for (int j = 0; j < 3; ++j)
            if (j != k) rest -= n[j] * p[j];
        p[k] = rest / n[k];
        return true;
    }
    return false;
}

} // namespace

bool TPlaneTransform::Fit() {
    if (Points.size() < 3) {
        ShowText(2607);
        return false;
    }
    std::vector<Vec3> points;
    points.reserve(Points.size());
    for (const TImgPoint& p : Points)
        points.push_back(PositionOf(p));

    Vec3 n{}, e{};
    double d = 0;
    // Two construction points put on the plane; the frame's X axis runs from the first to the
    // second, its origin is the first.
    Vec3 p1{10, 10, 10}, p2{100, 100, 100};
    bool ok = FitPlane(points, n, d) && PutOnPlane(p1, n, d) && PutOnPlane(p2, n, d);
    Vec3 x = Minus(p2, p1);
    ok = ok && Length(x) >= kThreshold;
    if (ok) {
        x = Scaled(x, 1 / Length(x));
        ok = CrossProduct3(e.data(), n.data(), x.data());
    }
    if (!ok) {
        ShowText(2608);
        Fitted = false;
        return false;
    }
    Transform.Zero();
    for (int r = 0; r < 3; ++r) {
        Transform(r, 0) = x[r];
        Transform(r, 1) = e[r];
        Transform(r, 2) = n[r];
    }
    Transform(3, 3) = 1;
    Fitted = true;
    Origin = TImgPoint();
    Origin.RealX = p1[0];
    Origin.RealY = p1[1];
    Origin.RealZ = p1[2];
    return true;
}

bool TPlaneTransform::Apply(TImgPoint& point) const {
    if (!Fitted) return false;
    const Vec3 p = PositionOf(point);
    double out[3];
    for (int c = 0; c < 3; ++c)
        out[c] = p[0] * Transform(0, c) + p[1] * Transform(1, c) + p[2] * Transform(2, c) + Transform(3, c);
    point.RealX = out[0];
    point.RealY = out[1];
    point.RealZ = out[2];
    return true;
}
