// Boundary extraction of the rectangle tools and the point tool. Two blob passes over the
// binarised region: the first draws the outlines of the large enough objects into a boundary
// image, leaving out the region's own border so an object cut by the rectangle gets no edge
// along the cut; the second splits that image into connected curves, largest first.

#include "engine.h"
#include "imageops.h"
#include "object.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// An outline is drawn only when it is longer than this many pixels.
constexpr std::uint32_t kMinOutlinePixels = 50;
// Smallest area, in pixels, of a boundary curve.
constexpr float kMinCurveArea = 5.0f;

// The analyser's settings of both passes: object pixels above the limit, eight-connected.
void AnalyseAbove(KzObject& analyser, KzROIBW8* region, unsigned char limit, float minArea) {
    analyser.SetColourMode(1);
    analyser.SetJoinMode(1);
    analyser.SetUpperLimit(limit);
    analyser.SetLowerLimit(limit);
    analyser.Analyse(region);
    analyser.ComputeFeatures(kzArea, -1);
    analyser.SelectByFeature(kzArea, 0, minArea);
    analyser.SortByFeature(1, kzArea);
}

// The pixels an object's boundary trace lists, for every object of the region at once: object
// pixels (above the limit) on the region's edge or with a neighbour of value 0. One pass of row
// operations the compiler vectorises, instead of a neighbour test per listed pixel, which on a
// full frame takes most of the first pass.
class TEdgeMask {
public:
    TEdgeMask(const KzROIBW8& region, unsigned char limit) : w_(region.GetWidth()), h_(region.GetHeight()) {
        mask_.assign(static_cast<std::size_t>(w_) * h_, 0);
        std::vector<unsigned char> zero[3], any(w_);
        for (auto& row : zero)
            row.assign(w_, 0);
        const auto zeros = [&](int y, std::vector<unsigned char>& out) {
            const unsigned char* p = region.PixelAddress(0, y);
            for (int x = 0; x < w_; ++x)
                out[x] = p[x] == 0;
        };
        zeros(0, zero[1]);
        for (int y = 0; y < h_; ++y) {
            std::swap(zero[0], zero[1]);
            std::swap(zero[1], zero[2]);
            if (y + 1 < h_) zeros(y + 1, zero[2]);
            const unsigned char* p = region.PixelAddress(0, y);
            unsigned char* out = &mask_[static_cast<std::size_t>(y) * w_];
            if (y == 0 || y == h_ - 1) {
                for (int x = 0; x < w_; ++x)
                    out[x] = p[x] > limit;
                continue;
            }
            for (int x = 0; x < w_; ++x)
                any[x] = zero[0][x] | zero[1][x] | zero[2][x];
            out[0] = p[0] > limit;
            out[w_ - 1] = p[w_ - 1] > limit;
            for (int x = 1; x < w_ - 1; ++x)
                out[x] = (p[x] > limit) & (any[x - 1] | any[x] | any[x + 1]);
        }
    }

    const unsigned char* Row(int y) const { return &mask_[static_cast<std::size_t>(y) * w_]; }

    // Boundary pixels of an object: what its trace would count.
    std::uint32_t Count(const KzBlob& blob) const {
        std::uint32_t n = 0;
        for (std::uint32_t i = 0; i < blob.runCount; ++i) {
            const KzRun& run = blob.Run(i);
            const unsigned char* row = Row(static_cast<int>(run.row));
            for (std::uint32_t x = run.start; x <= run.end; ++x)
                n += row[x];
        }
        return n;
    }

private:
    int w_;
    int h_;
    std::vector<unsigned char> mask_;
};

} // namespace

std::uint32_t TMeasure::FindBoundaryCurves(std::vector<TBoundaryCurve>& curves, unsigned char limit) const {
    curves.clear();
    if (!HasRegion()) return 0;
    KzROIBW8& region = const_cast<KzROIBW8&>(GrayRoi);
    region.Refresh();
    const int w = region.GetWidth();
    const int h = region.GetHeight();
    if (w <= 0 || h <= 0) return 0;
    // The region is RoiWidth x RoiHeight; its own size keeps every index inside it.
    const auto onBorder = [&](int x, int y) { return x == 0 || y == 0 || x == w - 1 || y == h - 1; };

    // First pass: outlines of the objects into the boundary image.
    KzImageBW8 boundary;
    boundary.Resize(w, h);
    KzImage ops;
    ops.Fill(&boundary, 0);
    KzObject analyser;
    analyser.SetPixelLists(false); // both passes read runs and traced boundaries only
    AnalyseAbove(analyser, &region, limit, MinBlobArea);
    const TEdgeMask edges(region, limit);
    const std::uint32_t kept = analyser.GetCount();
    for (std::uint32_t i = 0; i < kept; ++i) {
        const KzBlob* blob = analyser.GetObject(i);
        if (!blob || edges.Count(*blob) <= kMinOutlinePixels) continue;
        // The run's pixels off the region's border; the mask holds 0 or 1.
        for (std::uint32_t r = 0; r < blob->runCount; ++r) {
            const KzRun& run = blob->Run(r);
            const int y = static_cast<int>(run.row);
            if (y == 0 || y == h - 1) continue;
            const int first = std::max(static_cast<int>(run.start), 1);
            const int last = std::min(static_cast<int>(run.end), w - 2);
            const unsigned char* edge = edges.Row(y);
            unsigned char* out = boundary.PixelAddress(0, y);
            for (int x = first; x <= last; ++x)
                out[x] |= static_cast<unsigned char>(-edge[x]);
        }
    }

    // Second pass: the connected curves of the boundary image.
    AnalyseAbove(analyser, &boundary, 128, kMinCurveArea);
    const std::uint32_t count = analyser.GetCount();
    curves.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        analyser.TraceBoundary(static_cast<std::int32_t>(i));
        const KzBlob* blob = analyser.GetObject(i);
        TBoundaryCurve& curve = curves[i];
        curve.tracedCount = blob->contourCount;
        curve.pixels.reserve(blob->contourCount);
        for (std::uint32_t k = 0; k < blob->contourCount; ++k) {
            const int x = static_cast<int>(blob->contourList[k].x);
            const int y = static_cast<int>(blob->contourList[k].y);
            if (!onBorder(x, y)) curve.pixels.push_back({x, y});
        }
    }
    return kept;
}

void TMeasure::PointInRectangle() {
    Points.clear();
    std::vector<TBoundaryCurve> curves;
    FindBoundaryCurves(curves);
    for (const TBoundaryCurve& curve : curves)
        for (const TRegionPixel& pixel : curve.pixels) {
            TImgPoint point;
            point.PixelX = RoiLeft + pixel.x;
            point.PixelY = RoiTop + pixel.y;
            Points.push_back(point);
        }
}
