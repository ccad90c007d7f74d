#pragma once
// Edge measurement along a line: the gray profile along the line (averaged over a band of
// parallel lines when the line is horizontal or vertical) is smoothed and differentiated; each
// derivative peak that passes the threshold gives an edge, its height and area from a parabola
// fitted to the peak, its sub-pixel position from the centroid of the derivative around its top.
// Rising edges (brighter towards the line's end) and falling edges are kept apart, each list in
// order from the line's start. Buffers follow the line's length and the band's width.

#include "bw8vector.h"
#include "roi.h"

#include <vector>

struct KzEdge {
    float start;    // first threshold crossing, in samples from the line's start
    float span;     // first to second crossing, in samples
    float peak;     // height of the fitted parabola's vertex, positive for both polarities
    float position; // the sub-pixel edge position along the profile
    float strength; // area under the parabola between the crossings, positive for both polarities
    float x;        // image column of the edge position
    float y;        // image row of the edge position
};

class KzMeasure {
public:
    KzMeasure();

    void SetLine(int x1, int y1, int x2, int y2);
    void GetLine(int& x1, int& y1, int& x2, int& y2) const;
    void SetProfileWidth(int half) { halfWidth = half; }
    // Clamped to 0..255.
    void SetGradientThreshold(int value);
    void SetMinPeakGradient(int value);
    void SetMinEdgeStrength(int value);
    // Box filter half-window, clamped to 0..9.
    void SetSmoothing(int n);

    // Clips the stored line to the region (keeping the clipped line) and measures along it. No
    // region: nothing happens. A line missing the region or shrinking to a point finds no edges.
    void Measure(KzROIBW8* region, bool wantRising, bool wantFalling);
    void Measure(KzROIBW8& region, bool wantRising, bool wantFalling) {
        Measure(&region, wantRising, wantFalling);
    }

    // kind 0 rising, 1 falling.
    int GetEdgeCount(int kind) const;
    // kind 0/1: order 0 strongest peak, 1 weakest, 2 n-th from the first, 3 n-th from the last.
    // kind 2 (orders 0 and 1): the gray-weighted centre between the strongest (weakest) rising
    // and falling edges; only its x and y are meaningful. Null when there is no such record.
    const KzEdge* GetEdge(int kind, int order, int n);
    // The rectangle a measurement can touch, with 5 pixels to spare.
    void GetSearchRect(int& left, int& top, int& right, int& bottom) const;

    // Moves ends lying outside width x height onto the border points of the infinite line through
    // both ends; false when fewer than two border points lie inside or the ends coincide.
    static bool ClipLine(int& x1, int& y1, int& x2, int& y2, int width, int height);

    int x1 = 20;
    int y1 = 20;
    int x2 = 40;
    int y2 = 20;
    int halfWidth = 0;
    int gradientThreshold = 5;
    int minPeak = 5;
    int minStrength = 20;
    int elapsedMs = 0;
    int smoothing = 0;
    std::vector<KzEdge> rising;
    std::vector<KzEdge> falling;
    KzEdge centre{};
    KzBW8Vector meanProfile;
    std::vector<KzBW8Vector> profiles;
    std::vector<float> gradient;
};

// The library steps of a measurement, each usable on its own; each returns the milliseconds it
// took.

// Samples the pixels of the line from its start to its end, max(|dx|, |dy|) + 1 of them, each row
// (or column) position rounded half up from the exact slope. -1 (and an empty profile) when an
// end lies outside the region or the region has no pixels.
int LineProfile(KzROIBW8* region, int x1, int y1, int x2, int y2, KzBW8Vector& out);
// Box filter of 2n + 1 samples, the ends repeated outwards; the output must already have the
// input's size and may be the input. Nothing happens for n <= 0 or fewer than 2n + 1 samples.
int SmoothProfile(const KzBW8Vector& in, KzBW8Vector& out, int n);
// Central differences, one-sided at the ends; all 0 for fewer than 2 samples.
int ProfileGradient(const KzBW8Vector& in, std::vector<float>& out);
// Finds the peaks of the derivative beyond +threshold (rising) and -threshold (falling) and
// fills the asked-for lists (cleared first) with their edges; positions count from
// (x1, y1) along the line to (x2, y2).
int ExtractEdges(int x1, int y1, int x2, int y2, const float* gradient, int count,
                 std::vector<KzEdge>& rising, std::vector<KzEdge>& falling, int threshold, int minPeak,
                 int minStrength, bool wantRising, bool wantFalling);
