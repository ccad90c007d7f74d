/*
 * Locates edges along a line in a gray image and reports them with sub-pixel positions. Measure
 * clips the line, samples it and its parallels, averages the samples, smooths and differentiates
 * the mean, and has each requested polarity searched for peaks; each step works on what the one
 * before it produced. The mean profile, gradient and edge lists stay in the object, and
 * GetEdgeCount and GetEdge answer from them, so a query describes the last measurement. The free
 * functions hold no state between calls.
 */
#include "measure.h"

#include "curveregression.h"
#include "edgelocate.h"
#include "stopwatch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

int RoundHalfUp(double v) {
    return static_cast<int>(std::floor(v + 0.5));
}

// The image point at `position` samples along the line.
void PointAlong(int x1, int y1, int x2, int y2, double position, float& x, float& y) {
    const double dx = static_cast<double>(x2) - x1;
    const double dy = static_cast<double>(y2) - y1;
    const double d = std::max(std::abs(dx), std::abs(dy));
    x = static_cast<float>(d > 0 ? x1 + position * dx / d : x1);
    y = static_cast<float>(d > 0 ? y1 + position * dy / d : y1);
}

// The sub-pixel position of a peak whose largest whole sample is g[k]: the shared locator's
// centroid of its lobe, read on the differences between two samples of the profile. A lobe the
// profile's ends cut short has no such centre, nor does a ramp: the fitted vertex stands.
double PeakCentre(const std::vector<float>& g, std::size_t k, double fitted) {
    double centre = 0, weight = 0, spread = 0, reach = 0;
    // The first and last gradient values are one-sided differences, so the locator is given only
    // indices 1 to size - 2.
    const int last = static_cast<int>(g.size()) - 2;
    if (KzLobeCentre([&](int i) { return static_cast<double>(g[static_cast<std::size_t>(i)]); }, 1, last,
                     static_cast<int>(k), centre, weight, spread, reach))
        return centre;
    return fitted;
}

// Rising edges of g against +threshold. Falling edges are the rising edges of -g: every test and
// every fitted value only changes its sign, so peak and strength come out positive.
void FindPeaks(int x1, int y1, int x2, int y2, const std::vector<float>& g, int threshold, int minPeak,
               int minStrength, std::vector<KzEdge>& out) {
    const int count = static_cast<int>(g.size());
    const auto t = static_cast<float>(threshold);
    std::vector<double> crossings;
    float b = count > 0 ? g[0] - t : 0.0f;
    // A sample exactly on the threshold is recorded once, when it is the left one of the pair;
    // otherwise a change of sign is interpolated. With threshold 5 and samples 3 and 9, a = -2 and
    // b = 4, so the crossing lies at i + 1/3.
    for (int i = 0; i + 1 < count; ++i) {
        const float a = b;
        b = g[i + 1] - t;
        if (a == 0.0f)
            crossings.push_back(i);
        else if (b != 0.0f && (a < 0.0f) != (b < 0.0f))
            crossings.push_back(i + static_cast<double>(a) / (static_cast<double>(a) - b));
    }
    // A crossing at the very start that only touches the threshold opens no peak.
    if (!crossings.empty() && crossings[0] == 0.0 && count > 1 && g[1] <= t)
        crossings.erase(crossings.begin());

    KzCurveRegression fit(2);
    std::vector<double> xs;
    std::vector<double> ys;
    for (std::size_t j = 0; j + 1 < crossings.size(); ++j) {
        const double s = crossings[j];
        const double e = crossings[j + 1];
        const long long ts = static_cast<long long>(s);
        const long long te = static_cast<long long>(e);
        // m counts the whole samples strictly between the crossings. From 2.3 to 5.0 these are 3
        // and 4, so m = 5 - 2 - 1 = 2; from 2.3 to 5.6 they are 3, 4 and 5.
        const long long m = te - ts - (e == static_cast<double>(te) ? 1 : 0);
        if (m <= 0) continue;
        // The largest whole sample of the peak (first of equals) must pass the threshold.
        std::size_t top = static_cast<std::size_t>(ts + 1);
        for (long long k = ts + 2; k <= ts + m; ++k)
            if (g[static_cast<std::size_t>(k)] > g[top]) top = static_cast<std::size_t>(k);
        if (!(g[top] > t)) continue;

        // Fitted on positions relative to the peak's start and scaled by its span, so a peak far
        // along a long line keeps its precision; the start is added back below.
        const double span = e - s;
        // Both crossings enter the fit with value 0, while the samples keep their full gradient.
        // With at least one sample between them there are three distinct positions, the fewest
        // that determine a parabola.
        xs.assign(1, 0.0);
        ys.assign(1, 0.0);
        for (long long k = ts + 1; k <= ts + m; ++k) {
            xs.push_back((static_cast<double>(k) - s) / span);
            ys.push_back(g[static_cast<std::size_t>(k)]);
        }
        xs.push_back(1.0);
        ys.push_back(0.0);
        double c[3];
        fit.Fit(ys.data(), xs.data(), static_cast<int>(xs.size()), c);
        // Without curvature there is no vertex, and the next line would divide by zero.
        if (c[2] == 0.0) continue;
        const double u = -c[1] / (2.0 * c[2]);
        const auto h = static_cast<float>(c[1] * u + c[0] + c[2] * u * u);
        // The height must exceed minPeak, whereas an area equal to minStrength passes; written
        // negated, both tests also drop NaN.
        if (!(h - static_cast<float>(minPeak) > 0.0f)) continue;
        // The integral of the parabola over 0 to 1, stretched back to samples by the span.
        // Crossings at 2 and 4 around a sample of 8 give c = {0, 32, -32}: vertex at u = 0.5,
        // height 8, area 2 * (16 - 32 / 3), about 10.7.
        const double area = span * (c[0] + c[1] / 2.0 + c[2] / 3.0);
        if (!(area >= minStrength)) continue;

        KzEdge edge{};
        const double position = PeakCentre(g, top, s + u * span);
        edge.start = static_cast<float>(s);
        edge.span = static_cast<float>(span);
        edge.peak = h;
        edge.position = static_cast<float>(position);
        edge.strength = static_cast<float>(area);
        PointAlong(x1, y1, x2, y2, position, edge.x, edge.y);
        out.push_back(edge);
    }
}

} // namespace

int LineProfile(KzROIBW8* region, int x1, int y1, int x2, int y2, KzBW8Vector& out) {
    KzStopwatch clock;
    out.Clear();
    if (!region) return -1;
    const KzPixelRows rows = region->Pixels();
    const int w = rows.width;
    const int h = rows.height;
    const unsigned char* base = rows.first;
    const std::ptrdiff_t pitch = rows.pitch;
    const std::ptrdiff_t step = rows.step;
    if (rows.Empty()) return -1;
    // Checking the two ends is enough, because the samples in between stay within the box they
    // span.
    if (x1 < 0 || x2 < 0 || x1 >= w || x2 >= w || y1 < 0 || y2 < 0 || y1 >= h || y2 >= h) return -1;

    const long long dx = static_cast<long long>(x2) - x1;
    const long long dy = static_cast<long long>(y2) - y1;
    const long long adx = std::llabs(dx);
    const long long ady = std::llabs(dy);
    const long long n = std::max(adx, ady);
    out.SetSize(static_cast<std::uint32_t>(n + 1));
    unsigned char* o = out.GetData();
    // One sample per pixel along the longer axis. The offset across it is k * minor / n rounded
    // half up, mirrored when the line runs backwards: floor((2 k s + n) / 2n) with s the minor
    // step seen from the line's direction, kept as quotient and remainder so no sample divides.
    const bool alongX = ady < adx;
    const long long major = alongX ? dx : dy;
    const long long sign = major > 0 ? 1 : -1;
    const long long s = sign * (alongX ? dy : dx);
    const std::ptrdiff_t alongStep = sign * (alongX ? step : pitch);
    const std::ptrdiff_t acrossStep = sign * (alongX ? pitch : step);
    std::ptrdiff_t at = y1 * pitch + x1 * step;
    // Starting at n supplies the half that makes the quotient round up. For n = 4 and s = 2 the
    // remainder goes from 4 to 8 and wraps to 0 with a step across, so sample 1 already lies one
    // step over.
    long long remainder = n;
    for (long long k = 0; k <= n; ++k) {
        o[k] = base[at];
        at += alongStep;
        remainder += 2 * s;
        // For n > 0, |s| is at most n, so one correction per sample brings the remainder back into
        // 0 to 2n - 1.
        if (remainder >= 2 * n) {
            remainder -= 2 * n;
            at += acrossStep;
        } else if (remainder < 0) {
            remainder += 2 * n;
            at -= acrossStep;
        }
    }
    return clock.ElapsedMs();
}

int SmoothProfile(const KzBW8Vector& in, KzBW8Vector& out, int n) {
    KzStopwatch clock;
    const long long size = in.GetSize();
    // Measure relies on this return when smoothing is 0: the mean profile passes through
    // unchanged.
    if (n <= 0 || size < 2LL * n + 1 || out.GetSize() != in.GetSize()) return clock.ElapsedMs();
    // The input may be the output: read from a copy.
    const std::vector<int> v(in.GetData(), in.GetData() + size);
    const auto at = [&](long long i) { return v[static_cast<std::size_t>(std::clamp(i, 0LL, size - 1))]; };
    const int window = 2 * n + 1;
    long long sum = 0;
    for (long long j = -n; j <= n; ++j)
        sum += at(j);
    unsigned char* o = out.GetData();
    // The sum slides along: one sample enters on the right and one leaves on the left. For n = 1
    // and input 10, 20, 30 the sums are 40, 60 and 80, and the integer division gives 13, 20 and
    // 26.
    for (long long i = 0; i < size; ++i) {
        o[i] = static_cast<unsigned char>(sum / window);
        sum += at(i + n + 1) - at(i - n);
    }
    return clock.ElapsedMs();
}

int ProfileGradient(const KzBW8Vector& in, std::vector<float>& out) {
    KzStopwatch clock;
    const std::size_t size = in.GetSize();
    out.assign(size, 0.0f);
    if (size < 2) return clock.ElapsedMs();
    const unsigned char* v = in.GetData();
    out[0] = static_cast<float>(v[1] - v[0]);
    // Halved because the neighbours lie two samples apart, which keeps the scale of the one-sided
    // ends: 10, 20, 40 gives 10, 15, 20.
    for (std::size_t i = 1; i + 1 < size; ++i)
        out[i] = static_cast<float>(v[i + 1] - v[i - 1]) * 0.5f;
    out[size - 1] = static_cast<float>(v[size - 1] - v[size - 2]);
    return clock.ElapsedMs();
}

int ExtractEdges(int x1, int y1, int x2, int y2, const float* gradient, int count,
                 std::vector<KzEdge>& rising, std::vector<KzEdge>& falling, int threshold, int minPeak,
                 int minStrength, bool wantRising, bool wantFalling) {
    KzStopwatch clock;
    rising.clear();
    falling.clear();
    if (!gradient || count < 2) return clock.ElapsedMs();
    // A copy, since the falling search negates the values in place; the rising search therefore
    // has to run first.
    std::vector<float> g(gradient, gradient + count);
    if (wantRising) FindPeaks(x1, y1, x2, y2, g, threshold, minPeak, minStrength, rising);
    if (wantFalling) {
        for (float& v : g)
            v = -v;
        FindPeaks(x1, y1, x2, y2, g, threshold, minPeak, minStrength, falling);
    }
    return clock.ElapsedMs();
}

// ---- KzMeasure

KzMeasure::KzMeasure() : profiles(1) {}

void KzMeasure::SetLine(int ax1, int ay1, int ax2, int ay2) {
    x1 = ax1;
    y1 = ay1;
    x2 = ax2;
    y2 = ay2;
}

void KzMeasure::GetLine(int& ax1, int& ay1, int& ax2, int& ay2) const {
    ax1 = x1;
    ay1 = y1;
    ax2 = x2;
    ay2 = y2;
}

void KzMeasure::SetGradientThreshold(int value) {
    gradientThreshold = std::clamp(value, 0, 255);
}

void KzMeasure::SetMinPeakGradient(int value) {
    minPeak = std::clamp(value, 0, 255);
}

void KzMeasure::SetMinEdgeStrength(int value) {
    minStrength = std::clamp(value, 0, 255);
}

void KzMeasure::SetSmoothing(int n) {
    smoothing = std::clamp(n, 0, 9);
}

void KzMeasure::Measure(KzROIBW8* region, bool wantRising, bool wantFalling) {
    // Without a region even the results of the last measurement stay in place, while asking for
    // neither polarity empties both lists.
    if (!region) return;
    rising.clear();
    falling.clear();
    if (!wantRising && !wantFalling) return;
    KzStopwatch clock;
    const KzPixelRows rows = region->Pixels();
    const int w = rows.width;
    const int h = rows.height;
    int cx1 = x1, cy1 = y1, cx2 = x2, cy2 = y2;
    if (ClipLine(cx1, cy1, cx2, cy2, w, h)) {
        // GetEdge later turns a profile position into image coordinates with the stored line, so
        // it must be the one that was sampled. Calling SetLine in between would shift the centre
        // reported for kind 2.
        SetLine(cx1, cy1, cx2, cy2);
        if (cx1 != cx2 || cy1 != cy2) {
            // The band: the line itself, then its parallels at -k and +k while inside the region.
            std::vector<int> shifts{0};
            const bool vertical = cx1 == cx2;
            const bool horizontal = cy1 == cy2;
            if (vertical || horizontal) {
                const int at = vertical ? cx1 : cy1;
                const int size = vertical ? w : h;
                // The farther border limits the loop, however large halfWidth is. In a region 100
                // wide, a vertical line at column 30 reaches at most 69; beyond 30 only the right
                // side still adds lines.
                const int reach = std::min(std::max(halfWidth, 0), std::max(at, size - 1 - at));
                for (int k = 1; k <= reach; ++k) {
                    if (at - k >= 0) shifts.push_back(-k);
                    if (at + k < size) shifts.push_back(k);
                }
            }
            profiles.resize(shifts.size());
            for (std::size_t p = 0; p < shifts.size(); ++p) {
                const int sx = vertical ? shifts[p] : 0;
                const int sy = vertical ? 0 : shifts[p];
                LineProfile(region, cx1 + sx, cy1 + sy, cx2 + sx, cy2 + sy, profiles[p]);
            }

            // Mean of the band, rounded half up.
            const std::uint32_t length = profiles[0].GetSize();
            std::vector<std::uint32_t> sum(length, 0);
            std::uint32_t taken = 0;
            for (const KzBW8Vector& profile : profiles) {
                // A profile that LineProfile could not fill is empty and stays out of the mean.
                // The first always matches its own length, so taken is at least 1 and the division
                // below is defined.
                if (profile.GetSize() != length) continue;
                const unsigned char* v = profile.GetData();
                for (std::uint32_t i = 0; i < length; ++i)
                    sum[i] += v[i];
                ++taken;
            }
            meanProfile.SetSize(length);
            for (std::uint32_t i = 0; i < length; ++i)
                meanProfile[i] = static_cast<unsigned char>((2 * sum[i] + taken) / (2 * taken));

            SmoothProfile(meanProfile, meanProfile, smoothing);
            ProfileGradient(meanProfile, gradient);
            ExtractEdges(cx1, cy1, cx2, cy2, gradient.data(), static_cast<int>(gradient.size()), rising,
                         falling, gradientThreshold, minPeak, minStrength, wantRising, wantFalling);
        }
    }
    elapsedMs = clock.ElapsedMs();
}

int KzMeasure::GetEdgeCount(int kind) const {
    if (kind == 0) return static_cast<int>(rising.size());
    if (kind == 1) return static_cast<int>(falling.size());
    return 0;
}

namespace {

// Strict comparisons keep the first of equal peaks, the one nearer the line's start. The pointer
// leads into the list and lasts only until the list changes.
const KzEdge* Extreme(const std::vector<KzEdge>& list, bool strongest) {
    if (list.empty()) return nullptr;
    const KzEdge* best = &list[0];
    for (const KzEdge& e : list)
        if (strongest ? e.peak > best->peak : e.peak < best->peak) best = &e;
    return best;
}

} // namespace

const KzEdge* KzMeasure::GetEdge(int kind, int order, int n) {
    if (kind == 0 || kind == 1) {
        const std::vector<KzEdge>& list = kind == 0 ? rising : falling;
        const int count = static_cast<int>(list.size());
        if (order == 0 || order == 1) return Extreme(list, order == 0);
        if ((order == 2 || order == 3) && n >= 0 && n < count)
            return &list[static_cast<std::size_t>(order == 2 ? n : count - 1 - n)];
        return nullptr;
    }
    if (kind != 2 || (order != 0 && order != 1)) return nullptr;
    const KzEdge* up = Extreme(rising, order == 0);
    const KzEdge* down = Extreme(falling, order == 0);
    const long long length = meanProfile.GetSize();
    if (!up || !down || length == 0) return nullptr;
    const float lo = std::min(up->position, down->position);
    const float hi = std::max(up->position, down->position);
    // The lower position is cut to a whole sample and the upper one rounded: edges at 3.7 and 8.6
    // give 3 to 9, both included.
    const long long a = std::clamp<long long>(static_cast<long long>(lo), 0, length - 1);
    const long long b = std::clamp<long long>(static_cast<long long>(hi + 0.5f), 0, length - 1);
    double weighted = 0.0;
    double total = 0.0;
    for (long long i = a; i <= b; ++i) {
        const double v = meanProfile[static_cast<std::uint32_t>(i)];
        weighted += static_cast<double>(i) * v;
        total += v;
    }
    if (total == 0.0) return nullptr; // all black between the edges: no centre
    // Each such query overwrites the same record, so a pointer from an earlier one shows the new
    // centre.
    PointAlong(x1, y1, x2, y2, weighted / total, centre.x, centre.y);
    return &centre;
}

void KzMeasure::GetSearchRect(int& left, int& top, int& right, int& bottom) const {
    left = std::min(x1, x2) - 5;
    top = std::min(y1, y2) - 5;
    right = std::max(x1, x2) + 5;
    bottom = std::max(y1, y2) + 5;
    if (x1 == x2) {
        left -= halfWidth;
        right += halfWidth;
    }
    if (y1 == y2) {
        top -= halfWidth;
        bottom += halfWidth;
    }
}

bool KzMeasure::ClipLine(int& ax1, int& ay1, int& ax2, int& ay2, int width, int height) {
    if (ax1 == ax2 && ay1 == ay2) return false;
    struct Point {
        double x, y;
    };
    Point candidates[4];
    int n = 0;
    const double dx = static_cast<double>(ax2) - ax1;
    const double dy = static_cast<double>(ay2) - ay1;
    const double right = width - 1.0;
    const double lowest = height - 1.0;
    // Taking the longer axis as the free variable keeps the divisor from being zero, as the ends
    // differ, and the slope within -1 to 1.
    if (std::abs(dy) <= std::abs(dx)) {
        const double a = dy / dx;
        const double b = ay2 - a * ax2;
        candidates[n++] = {0.0, b};
        candidates[n++] = {right, a * right + b};
        if (a != 0.0) {
            candidates[n++] = {-b / a, 0.0};
            candidates[n++] = {(lowest - b) / a, lowest};
        }
    } else {
        const double a = dx / dy;
        const double b = ax2 - a * ay2;
        candidates[n++] = {b, 0.0};
        candidates[n++] = {a * lowest + b, lowest};
        if (a != 0.0) {
            candidates[n++] = {0.0, -b / a};
            candidates[n++] = {right, (right - b) / a};
        }
    }
    Point inside[4];
    int m = 0;
    for (int i = 0; i < n; ++i)
        if (candidates[i].x >= 0 && candidates[i].x < width && candidates[i].y >= 0 &&
            candidates[i].y < height)
            inside[m++] = candidates[i];
    // An image without pixels stops here too, before the clamps below would get an upper bound of
    // -1. A line through a corner can count that corner twice and finish with both ends on it;
    // Measure tests for this afterwards.
    if (m < 2) return false;

    Point minX = inside[0], maxX = inside[0], minY = inside[0], maxY = inside[0];
    for (int i = 1; i < m; ++i) {
        if (inside[i].x < minX.x) minX = inside[i];
        if (inside[i].x > maxX.x) maxX = inside[i];
        if (inside[i].y < minY.y) minY = inside[i];
        if (inside[i].y > maxY.y) maxY = inside[i];
    }
    // Rounded ends stay inside the image even when a border point lies within half a pixel of it.
    const auto move = [&](int& x, int& y, const Point& p) {
        x = std::clamp(RoundHalfUp(p.x), 0, width - 1);
        y = std::clamp(RoundHalfUp(p.y), 0, height - 1);
    };
    // Once moved, an end passes the remaining tests, so it is moved once at most. In a 20 x 20
    // image, (-10, 5) to (30, 25) becomes (0, 10) to (19, 19): the right border is met at 19.5,
    // which rounds to 20 and is clamped.
    for (int end = 0; end < 2; ++end) {
        int& x = end == 0 ? ax1 : ax2;
        int& y = end == 0 ? ay1 : ay2;
        if (x < 0) move(x, y, minX);
        if (x > width - 1) move(x, y, maxX);
        if (y < 0) move(x, y, minY);
        if (y > height - 1) move(x, y, maxY);
    }
    return true;
}
