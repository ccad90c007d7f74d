#include "edgelocate.h"

#include <cmath>
#include <cstddef>

namespace {

// Rows and columns are alike to the locator: `along` is the index on the line it measures on,
// `across` the line's index. For rows along is x; for columns it is y.
struct TAxisPixels {
    const KzPixelRows& pixels;
    bool columns;

    int Length() const { return columns ? pixels.height : pixels.width; }
    int Lines() const { return columns ? pixels.width : pixels.height; }
};

// The derivative along line `across`; `sign` +1 for an edge brighter towards larger `along`. The
// line is read straight from its first pixel in steps along it.
struct TAxisGradient {
    const unsigned char* first;
    std::ptrdiff_t step;
    int length;
    double half; // sign / 2

    TAxisGradient(const TAxisPixels& axis, int across, double sign)
        : first(axis.columns ? axis.pixels.At(across, 0) : axis.pixels.At(0, across)),
          step(axis.columns ? axis.pixels.pitch : axis.pixels.step), length(axis.Length()), half(0.5 * sign) {
    }
    double operator()(int i) const {
        return half * (int{first[(i + 1) * step]} - int{first[(i - 1) * step]});
    }
    int Lo() const { return 1; }
    int Hi() const { return length - 2; }
};

// The edge's sub-pixel position on a line, its lobe climbed to from `guess`.
bool LocateOnAxisLine(const TAxisGradient& gradient, double guess, double& position, double& weight,
                      double& spread, double& reach) {
    if (!(guess >= gradient.Lo() && guess <= gradient.Hi())) return false;
    int top = 0;
    if (!KzClimbToTop(gradient, gradient.Lo(), gradient.Hi(), static_cast<int>(std::lround(guess)), 4, top))
        return false;
    return KzLobeCentre(gradient, gradient.Lo(), gradient.Hi(), top, position, weight, spread, reach);
}

// The picture's gradient at (x, y) by the Sobel operator; zero at the border.
void SobelAt(const KzPixelRows& pixels, int x, int y, double& gx, double& gy) {
    gx = gy = 0;
    if (x < 1 || y < 1 || x > pixels.width - 2 || y > pixels.height - 2) return;
    const auto p = [&](int dx, int dy) { return static_cast<double>(*pixels.At(x + dx, y + dy)); };
    gx = (p(1, -1) + 2 * p(1, 0) + p(1, 1)) - (p(-1, -1) + 2 * p(-1, 0) + p(-1, 1));
    gy = (p(-1, 1) + 2 * p(0, 1) + p(1, 1)) - (p(-1, -1) + 2 * p(0, -1) + p(1, -1));
}

} // namespace

bool KzLocateEdgeOnLine(const KzPixelRows& pixels, double& x, double& y, double ux, double uy, bool rising,
                        double minWeight) {
    // How far the located edge may lie from where the search began: the edge the caller chose,
    // not a neighbour.
    constexpr double kMaxMove = 3.0;
    const double length = std::hypot(ux, uy);
    if (pixels.Empty() || !std::isfinite(x) || !std::isfinite(y) || !(length > 0) || !std::isfinite(length))
        return false;
    ux /= length;
    uy /= length;
    if (!(x >= 0 && y >= 0 && x <= pixels.width - 1 && y <= pixels.height - 1)) return false;
    double gx = 0, gy = 0;
    SobelAt(pixels, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), gx, gy);
    // The picture must brighten along the line as the caller says.
    if (!((rising ? 1 : -1) * (gx * ux + gy * uy) > 0)) return false;

    // On the axis that crosses the edge more squarely, in that axis's terms: a along, b across.
    const bool columns = std::fabs(gy) > std::fabs(gx);
    const TAxisPixels axis{pixels, columns};
    const double ga = columns ? gy : gx, gb = columns ? gx : gy;
    const double sign = ga > 0 ? 1 : -1;
    const double ua = columns ? uy : ux, ub = columns ? ux : uy;
    const double slope = -gb / ga; // da/db along the edge
    double a = columns ? y : x, b = columns ? x : y;
    const double startA = a, startB = b;
    for (int round = 0; round < 3; ++round) {
        const int line = static_cast<int>(std::lround(b));
        if (line < 1 || line > axis.Lines() - 2) return false;
        // The middle line's lobe sets the window; the lines beside it take the same window about
        // where the edge's slope puts them, for one pass. A soft edge's curvature is
        // taken over two lines to either side: the curvature terms below multiply the lines'
        // own errors by the blur's variance, and the wider spacing divides them by four.
        double p[3], w[3], v[3], reach = 0;
        if (!LocateOnAxisLine({axis, line, sign}, a + (line - b) * slope, p[1], w[1], v[1], reach))
            return false;
        const bool soft = (v[1] - 1.0 / 3) / (1 + slope * slope) - 1.0 / 12 >= 1.0;
        const int spacing = soft && line >= 2 && line <= axis.Lines() - 3 ? 2 : 1;
        for (const int k : {0, 2}) {
            p[k] = p[1] + (k - 1) * spacing * slope;
            if (!KzWindowCentre(TAxisGradient{axis, line + (k - 1) * spacing, sign}, 1, axis.Length() - 2,
                                reach, 1, p[k], w[k], v[k]))
                return false;
        }
        // The outer lines must show the same edge, not a trace of noise beside it.
        if (!(w[1] >= minWeight && w[0] > 0.5 * w[1] && w[2] > 0.5 * w[1])) return false;
        // The edge through the three as a curve of constant curvature, a(t) = p1 + c1 t + c2 t^2 +
        // c3 t^3 with t = b - line: a parabola in the lines' terms turns too little where the
        // edge runs steeply across them, which shifts the crossing with its place between lines.
        // A line's centroid is the edge's mean over what the picture averages across the line:
        // the pixel's height (variance 1/12) and the blur (variance s2), which a curved edge
        // shifts by a''/2 (1/12 + s2). The picture's own edge, where the gradient across it peaks,
        // lies inside a curved edge by s2 times the curvature, a''/2 s2 / (1 + a'^2) along the
        // line; the difference is the locator's and is taken off where the scan line crosses.
        const double c2 = (0.5 * (p[0] + p[2]) - p[1]) / (spacing * spacing);
        const double chord = 0.5 * (p[2] - p[0]) / spacing;
        const double c3 = 2 * chord * c2 * c2 / (1 + chord * chord);
        const double c1 = chord - c3 * spacing * spacing;
        // The lobe's variance along the line: the blur's and the pixel's, stretched by the edge's
        // slope, and the central difference's 1/3.
        const double s2 = std::max(0.0, (v[1] - 1.0 / 3) / (1 + chord * chord) - 1.0 / 12);
        // The picture's edge at t and its slope there.
        const auto edgeAt = [&](double t, double& rate) {
            const double half = c2 + 3 * c3 * t; // a''(t) / 2
            const double m = c1 + (2 * c2 + 3 * c3 * t) * t;
            const double q = 1 + m * m, steep = m * m / q;
            rate = m - 3 * c3 * (1.0 / 12 + s2 * steep) - 4 * half * half * s2 * m / (q * q);
            return p[1] + ((c3 * t + c2) * t + c1) * t - half * (1.0 / 12 + s2 * steep);
        };
        // Where the scan line meets it (Newton's method from the current point).
        double s = 0;
        bool met = false;
        for (int n = 0; n < 8; ++n) {
            const double t = b + s * ub - line;
            double slope = 0;
            const double f = a + s * ua - edgeAt(t, slope);
            const double df = ua - slope * ub;
            if (!(std::fabs(df) > 1e-6)) return false;
            const double step = f / df;
            s -= step;
            if (std::fabs(step) < 1e-9) {
                met = true;
                break;
            }
        }
        if (!met || !std::isfinite(s)) return false;
        a += s * ua;
        b += s * ub;
        if (std::hypot(a - startA, b - startB) > kMaxMove) return false;
        // Done once the crossing lies within the three lines' middle one (or beside it, the
        // curve still holding there, once the search has moved twice).
        if (std::fabs(b - line) <= (round == 2 ? 1.0 : 0.5)) {
            x = columns ? b : a;
            y = columns ? a : b;
            return true;
        }
    }
    return false;
}
