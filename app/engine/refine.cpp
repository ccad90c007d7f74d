// Sub-pixel refinement of contour points: short measuring lines across a small window around the
// point, the strongest gradient peak of all of them taken.
//
// The peaks are found here rather than by the edge tool: the tool takes an edge only where the
// gradient rises above its threshold and falls back below it within the line, which a line of
// five samples across a blurred edge never shows. Each line's profile is read beyond its ends, so
// every gradient in the window is a central difference and a peak's lobe is seen whole. A peak
// is the largest gradient inside the window that its neighbours do not exceed, and the edge lies
// at the centroid of its lobe (the gradients of its polarity around it): unbiased for the
// symmetric profile of a blurred edge at any sub-pixel phase, where a parabola through three
// samples is not, and halfway between two equal samples of a hard step.

#include "engine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Settings of the refinement's peaks, in grey levels per pixel.
constexpr float kMinPeak = 5.0f;      // smallest gradient of an edge
constexpr float kMinStrength = 20.0f; // smallest rise over the peak's lobe
// Gradients taken beyond each end of a scan line, so that the lobe of an edge near the end is
// whole (a blur of 1 px spreads it over about 3 px to either side).
constexpr int kReach = 4;

// trunc(v) as an int; false beyond the int range or for NaN.
bool TruncToInt(double v, int& out) {
    const double t = std::trunc(v);
    if (!(t >= std::numeric_limits<int>::min() && t <= std::numeric_limits<int>::max())) return false;
    out = static_cast<int>(t);
    return true;
}

struct TPeak {
    float height = 0;
    double position = 0; // in samples from the line's first sample
};

// One scan line: `count` samples from `first` in steps of `step` (pixel offsets), read through
// `at`, which clamps to the image. Finds the strongest rising and the strongest falling peak.
class TScanLine {
public:
    // `inside(i)` tells whether sample i lies in the image (`at` repeats the border beyond it).
    template <class At, class Inside> void Read(At at, Inside inside, int count) {
        count_ = count;
        samples_.resize(static_cast<std::size_t>(count + 2 * kReach + 2));
        for (int i = -kReach - 1; i < count + kReach + 1; ++i)
            samples_[static_cast<std::size_t>(i + kReach + 1)] = at(i);
        gradient_.resize(static_cast<std::size_t>(count + 2 * kReach));
        for (int i = -kReach; i < count + kReach; ++i)
            gradient_[static_cast<std::size_t>(i + kReach)] = 0.5f * (Sample(i + 1) - Sample(i - 1));
        // The gradients measured from two samples in the image.
        firstMeasured_ = -kReach;
        while (firstMeasured_ < count && !(inside(firstMeasured_ - 1) && inside(firstMeasured_ + 1)))
            ++firstMeasured_;
        lastMeasured_ = count + kReach - 1;
        while (lastMeasured_ > -1 && !(inside(lastMeasured_ - 1) && inside(lastMeasured_ + 1)))
            --lastMeasured_;
    }

    // sign +1 rising, -1 falling; false when the line holds no such edge.
    bool Strongest(float sign, TPeak& peak) const {
        int best = -1;
        for (int k = 0; k < count_; ++k) {
            const float h = sign * Gradient(k);
            if (h >= kMinPeak && h >= sign * Gradient(k - 1) && h >= sign * Gradient(k + 1) &&
                (best < 0 || h > sign * Gradient(best)))
                best = k;
        }
        if (best < 0) return false;
        // The centroid of the peak's lobe: every gradient of this polarity next to it, out to
        // the line's extended ends.
        int lo = best, hi = best;
        while (lo > -kReach && sign * Gradient(lo - 1) > 0)
            --lo;
        while (hi < count_ + kReach - 1 && sign * Gradient(hi + 1) > 0)
            ++hi;
        // A lobe that runs into the image's border is cut short there: its centroid is not the
        // edge's.
        if (lo <= firstMeasured_ || hi >= lastMeasured_) return false;
        double sum = 0, moment = 0;
        for (int k = lo; k <= hi; ++k) {
            sum += sign * Gradient(k);
            moment += k * static_cast<double>(sign * Gradient(k));
        }
        if (sum < kMinStrength) return false;
        peak.height = sign * Gradient(best);
        peak.position = moment / sum;
        return true;
    }

private:
    float Sample(int i) const { return samples_[static_cast<std::size_t>(i + kReach + 1)]; }
    float Gradient(int i) const { return gradient_[static_cast<std::size_t>(i + kReach)]; }

    int count_ = 0;
    int firstMeasured_ = 0;
    int lastMeasured_ = 0;
    std::vector<float> samples_;
    std::vector<float> gradient_;
};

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
    if (x0 > x1 || y0 > y1) return false;
    const auto pixel = [&](int x, int y) -> float {
        return *GrayImage.PixelAddress(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1));
    };

    bool found = false;
    float bestPeak = 0;
    double bestX = 0, bestY = 0;
    // Rising before falling on a line; a later candidate wins only when strictly stronger.
    TScanLine line;
    const auto consider = [&](double x, double y, double dx, double dy) {
        if (!EdgeKind0On && !EdgeKind1On) return;
        for (const float sign : {1.0f, -1.0f}) {
            if (!(sign > 0 ? EdgeKind0On : EdgeKind1On)) continue;
            TPeak peak;
            if (line.Strongest(sign, peak) && (!found || peak.height > bestPeak)) {
                found = true;
                bestPeak = peak.height;
                bestX = x + dx * peak.position;
                bestY = y + dy * peak.position;
            }
        }
    };
    // Vertical lines upwards from row y1 to y0, then horizontal lines from column x0 to x1.
    for (int x = x0; x < x1; ++x) {
        line.Read([&](int i) { return pixel(x, y1 - i); }, [&](int i) { return y1 - i >= 0 && y1 - i < h; },
                  y1 - y0 + 1);
        consider(x, y1, 0, -1);
    }
    for (int y = y0; y < y1; ++y) {
        line.Read([&](int i) { return pixel(x0 + i, y); }, [&](int i) { return x0 + i >= 0 && x0 + i < w; },
                  x1 - x0 + 1);
        consider(x0, y, 1, 0);
    }
    if (!found) return false;
    point.PixelX = bestX;
    point.PixelY = bestY;
    return true;
}
