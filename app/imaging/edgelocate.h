#pragma once
// The sub-pixel edge locator every edge measurement shares: the engine's contour refinement, the
// edge measuring lines and the interactive tools. Which edge to take (polarity, strongest or
// nearest, ties) stays with each caller; this only says where an edge lies.
//
// An edge lies at the centroid of its derivative lobe. For a step blurred by any symmetric
// kernel and sampled at any phase the centroid of the whole lobe is exact (the sum telescopes to
// the step's area), where a parabola through the top samples is not. The lobe is taken on a
// window symmetric about the current estimate, about three of the lobe's own widths to either
// side, so a softer edge gets a wider window; the estimate moves to the window's centroid until
// it stays. Noise is summed as it comes, never clipped, so it adds no bias.

#include "roi.h"

#include <algorithm>
#include <cmath>

// The centroid of `gradient` (a callable: sample index -> derivative) on a window of half-width
// `reach` about `centre`, the window moved to the centroid and the centroid taken again, at most
// `passes` times or until it stays. Each sample weighs 1 inside the window, tapering linearly over
// the sample at each end, so the window is symmetric about the estimate at any sub-pixel phase.
// False when the window needs samples beyond lo .. hi or holds no positive weight. `weight` is the
// window's sum, `spread` the variance about the centre.
template <class Gradient>
bool KzWindowCentre(const Gradient& gradient, int lo, int hi, double reach, int passes, double& centre,
                    double& weight, double& spread) {
    double c = centre, sum = 0, second = 0;
    // The passes read about the same samples each time: those within a sample of the first
    // window are read once, with running sums of g, g j and g j^2 (j from the first kept sample),
    // so a pass costs its two tapered ends and three differences.
    constexpr int kKept = 96;
    double sums[3][kKept + 1];
    const int keptFirst = std::max(lo, static_cast<int>(std::ceil(c - reach - 0.5)) - 1);
    // A single pass reads each sample once anyway.
    const int keptLast =
        passes > 1 ? std::min({hi, static_cast<int>(std::floor(c + reach + 0.5)) + 1, keptFirst + kKept - 1})
                   : keptFirst - 1;
    sums[0][0] = sums[1][0] = sums[2][0] = 0;
    for (int i = keptFirst; i <= keptLast; ++i) {
        const int j = i - keptFirst;
        const double g = gradient(i);
        sums[0][j + 1] = sums[0][j] + g;
        sums[1][j + 1] = sums[1][j] + g * j;
        sums[2][j + 1] = sums[2][j] + g * j * j;
    }
    const auto kept = [&](int i) {
        const int j = i - keptFirst;
        return sums[0][j + 1] - sums[0][j];
    };
    for (int pass = 0; pass < passes; ++pass) {
        const int first = static_cast<int>(std::ceil(c - reach - 0.5));
        const int last = static_cast<int>(std::floor(c + reach + 0.5));
        if (first < lo || last > hi) return false;
        sum = 0;
        second = 0;
        double moment = 0;
        // Inside the window every sample weighs 1; only the two ends taper.
        const auto end = [&](int i, double g) {
            const double d = i - c;
            const double w = std::min(1.0, reach + 0.5 - std::fabs(d));
            sum += w * g;
            moment += w * g * d;
            second += w * g * d * d;
        };
        if (first >= keptFirst && last <= keptLast && last > first) {
            const int a = first + 1 - keptFirst, b = last - keptFirst;
            const double cj = c - keptFirst;
            const double g0 = sums[0][b] - sums[0][a], g1 = sums[1][b] - sums[1][a],
                         g2 = sums[2][b] - sums[2][a];
            sum = g0;
            moment = g1 - cj * g0;
            second = g2 - 2 * cj * g1 + cj * cj * g0;
            end(first, kept(first));
            end(last, kept(last));
        } else {
            for (int i = first + 1; i < last; ++i) {
                const double g = i >= keptFirst && i <= keptLast ? kept(i) : gradient(i), d = i - c;
                sum += g;
                moment += g * d;
                second += g * d * d;
            }
            end(first, first >= keptFirst && first <= keptLast ? kept(first) : gradient(first));
            if (last > first) end(last, last >= keptFirst && last <= keptLast ? kept(last) : gradient(last));
        }
        if (!(sum > 0)) return false;
        const double shift = moment / sum;
        c += shift;
        if (std::fabs(shift) < 5e-4) break;
    }
    centre = c;
    weight = sum;
    spread = second / sum;
    return true;
}

// The centre of the lobe whose top is at sample `top` of `gradient` (the lobe's polarity already
// applied so the lobe is positive). Samples lo .. hi may be read. False when the lobe does not
// stand out (no positive top), is a ramp wider than 64 samples, or needs samples beyond lo .. hi:
// a lobe cut short by the line's ends has no centre. `weight` is the lobe's area (its rise in
// grey levels), `spread` its variance about the centre (squared samples), `reach` the window's
// half-width that suits the lobe.
template <class Gradient>
bool KzLobeCentre(const Gradient& gradient, int lo, int hi, int top, double& centre, double& weight,
                  double& spread, double& reach) {
    constexpr int kMaxHalfWidth = 32;
    if (top < lo || top > hi) return false;
    const double peak = gradient(top);
    if (!(peak > 0)) return false;
    // The lobe's width at half its height, each side interpolated between the samples around it.
    const double half = 0.5 * peak;
    int a = top;
    while (a > lo && top - a < kMaxHalfWidth && gradient(a - 1) > half)
        --a;
    int b = top;
    while (b < hi && b - top < kMaxHalfWidth && gradient(b + 1) > half)
        ++b;
    if (a == lo || b == hi || top - a >= kMaxHalfWidth || b - top >= kMaxHalfWidth) return false;
    const double ga = gradient(a - 1), gb = gradient(b + 1);
    const double left = a - 1 + (half - ga) / (gradient(a) - ga);
    const double right = b + 1 - (half - gb) / (gradient(b) - gb);
    // A Gaussian lobe is 2.355 of its sigmas wide at half height; the window reaches three sigmas
    // and a sample beyond, which leaves out under a percent of the lobe, symmetrically.
    reach = std::max(2.0, 3.0 * (right - left) / 2.3548 + 1.0);
    centre = 0.5 * (left + right);
    return KzWindowCentre(gradient, lo, hi, reach, 12, centre, weight, spread);
}

// The top of the lobe of the given polarity (+1 rising, -1 falling) nearest sample `from`: the
// climb up the derivative from there, at most `reach` samples. False when the derivative has no
// lobe of that polarity there.
template <class Gradient>
bool KzClimbToTop(const Gradient& gradient, int lo, int hi, int from, int reach, int& top) {
    if (from < lo || from > hi) return false;
    top = from;
    for (int n = 0; n < reach; ++n) {
        if (top > lo && gradient(top - 1) > gradient(top))
            --top;
        else if (top < hi && gradient(top + 1) > gradient(top))
            ++top;
        else
            break;
    }
    return gradient(top) > 0;
}

// Where the edge crossed by a straight scan line lies on that line: the line passes through
// (x, y) near the edge in the direction (ux, uy), and `rising` tells whether the picture grows
// brighter along it there. The edge is located on three rows (or columns, whichever cross it more
// squarely) around the crossing, each by the centroid of its lobe; the line then meets the
// curve of constant curvature through those three points. A scan line that meets the edge at a
// grazing angle thus takes the edge where it really crosses it, and a curved edge keeps its
// curvature. Positions in pixel indices (sample i at i). False when the picture shows no edge of
// that polarity there, its lobe rises less than `minWeight` grey levels or runs off the picture;
// (x, y) is then unchanged.
bool KzLocateEdgeOnLine(const KzPixelRows& pixels, double& x, double& y, double ux, double uy, bool rising,
                        double minWeight = 0);
