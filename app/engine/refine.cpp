// Sub-pixel refinement of contour points: short measuring lines across a small window around the
// point, the strongest gradient peak of all of them taken.
//
// The peaks are found here rather than by the edge tool: the tool takes an edge only where the
// gradient rises above its threshold and falls back below it within the line, which a line of
// five samples across a blurred edge never shows. A peak is the largest gradient on a line inside
// the window that its neighbours do not exceed; the strongest one is then placed by the shared
// edge locator, which reads the line on beyond the window (up to the picture's border) as far as
// the peak's lobe reaches: a softer edge has a wider lobe, and its position must not depend on the
// window's size.

#include "edgelocate.h"
#include "engine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Settings of the refinement's peaks, in grey levels per pixel.
constexpr float kMinPeak = 5.0f;      // smallest gradient of an edge
constexpr float kMinStrength = 20.0f; // smallest rise over the peak's lobe

// trunc(v) as an int; false beyond the int range or for NaN.
bool TruncToInt(double v, int& out) {
    const double t = std::trunc(v);
    if (!(t >= std::numeric_limits<int>::min() && t <= std::numeric_limits<int>::max())) return false;
    out = static_cast<int>(t);
    return true;
}

// One scan line of the window: sample i (0 .. count - 1 inside the window) lies at
// (x + i dx, y + i dy) with (dx, dy) a unit step along a row or a column.
struct TScanLine {
    int x = 0, y = 0, dx = 0, dy = 0, count = 0;
};

// The strongest candidate so far: its line, polarity and top sample.
struct TCandidate {
    TScanLine line;
    float sign = 1;
    int top = 0;
    float height = 0;
};

// The central differences along a line at samples -1 .. count into g[0 .. count + 1]; beyond the
// picture its border repeats. Lines well inside the picture are read straight from the rows.
void ReadGradients(const KzPixelRows& rows, const TScanLine& l, float* g) {
    const int w = rows.width, h = rows.height;
    const int xa = l.x - 2 * l.dx, ya = l.y - 2 * l.dy;
    const int xb = l.x + (l.count + 1) * l.dx, yb = l.y + (l.count + 1) * l.dy;
    if (std::min(xa, xb) >= 0 && std::max(xa, xb) < w && std::min(ya, yb) >= 0 && std::max(ya, yb) < h) {
        const std::ptrdiff_t step = l.dx * rows.step + l.dy * rows.pitch;
        const unsigned char* p = rows.At(l.x, l.y);
        for (int k = -1; k <= l.count; ++k)
            g[k + 1] = 0.5f * (static_cast<float>(p[(k + 1) * step]) - static_cast<float>(p[(k - 1) * step]));
        return;
    }
    const auto pixel = [&](int i) -> float {
        return *rows.At(std::clamp(l.x + i * l.dx, 0, w - 1), std::clamp(l.y + i * l.dy, 0, h - 1));
    };
    for (int k = -1; k <= l.count; ++k)
        g[k + 1] = 0.5f * (pixel(k + 1) - pixel(k - 1));
}

} // namespace

bool TMeasure::SubPixelRefine(TImgPoint& point, int halfWindow) {
    const int w = GrayImage.GetWidth(), h = GrayImage.GetHeight();
    int x0, y0, x1, y1;
    if (!TruncToInt(point.PixelX - halfWindow, x0) || !TruncToInt(point.PixelY - halfWindow, y0) ||
        !TruncToInt(point.PixelX + halfWindow, x1) || !TruncToInt(point.PixelY + halfWindow, y1))
        return false;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, w - 1);
    y1 = std::min(y1, h - 1);
    if (x0 > x1 || y0 > y1 || (!EdgeKind0On && !EdgeKind1On)) return false;
    const KzPixelRows rows = GrayImage.Pixels();
    if (rows.Empty()) return false;

    // Rising before falling on a line; a later candidate wins only when strictly stronger.
    TCandidate best;
    bool found = false;
    const auto offer = [&](const TScanLine& l, float sign, int top, float height) {
        if (top < 0 || (found && !(height > best.height))) return;
        found = true;
        best = {l, sign, top, height};
    };
    // A line's gradients at -1 .. count, read once; a window of the callers' sizes needs no heap.
    std::array<float, 64> small{};
    std::vector<float> large;
    const auto consider = [&](const TScanLine& l) {
        const std::size_t size = static_cast<std::size_t>(l.count + 2);
        if (size > small.size()) large.resize(size);
        float* g = size > small.size() ? large.data() : small.data();
        ReadGradients(rows, l, g);
        // The first of the strongest peaks of each polarity on the line.
        int rise = -1, fall = -1;
        float riseHeight = 0, fallHeight = 0;
        for (int k = 0; k < l.count; ++k) {
            const float before = g[k], here = g[k + 1], after = g[k + 2];
            if (here >= kMinPeak && here >= before && here >= after && here > riseHeight) {
                rise = k;
                riseHeight = here;
            } else if (-here >= kMinPeak && here <= before && here <= after && -here > fallHeight) {
                fall = k;
                fallHeight = -here;
            }
        }
        if (EdgeKind0On) offer(l, 1, rise, riseHeight);
        if (EdgeKind1On) offer(l, -1, fall, fallHeight);
    };
    // Vertical lines upwards from row y1 to y0, then horizontal lines from column x0 to x1.
    for (int x = x0; x < x1; ++x)
        consider({x, y1, 0, -1, y1 - y0 + 1});
    for (int y = y0; y < y1; ++y)
        consider({x0, y, 1, 0, x1 - x0 + 1});
    if (!found) return false;

    // The shared locator places the edge where the chosen line crosses it.
    const TScanLine& l = best.line;
    double x = l.x + l.dx * best.top, y = l.y + l.dy * best.top;
    if (!KzLocateEdgeOnLine(rows, x, y, l.dx, l.dy, best.sign > 0, kMinStrength)) return false;
    point.PixelX = x;
    point.PixelY = y;
    return true;
}
