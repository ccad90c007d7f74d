// The region copy, invert and threshold of the image library on 8-bit frames of 640 x 480, 1600 x 1200 and
// 4096 x 3000, the region set in by (3, 2) pixels with a width of width - 7 (rows start and end off
// any block boundary), against the par of a memory-bound operation: std::memcpy of the same rows
// between the same two images. Both only move bytes, so their par is the memory's bandwidth. Where
// OpenCV is installed, its Mat::copyTo, cv::bitwise_not, cv::threshold and cv::inRange on the same
// regions, on one thread.

#include "imageops.h"
#include "kzimage.h"
#include "roi.h"

#include <benchmark/benchmark.h>
#include <cstring>

#if TAVRO_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

struct Frames {
    KzImageBW8 source, target;
    KzROIBW8 from, to;
    Frames(int w, int h) {
        for (KzImageBW8* image : {&source, &target})
            image->Resize(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                *source.PixelAddress(x, y) = static_cast<unsigned char>((x * 7 + y * 13) & 0xFF);
        from.Attach(&source);
        from.SetRegion(3, 2, w - 7, h - 4);
        to.Attach(&target);
        to.SetRegion(3, 2, w - 7, h - 4);
    }
    std::int64_t Bytes() const { return std::int64_t{from.GetWidth()} * from.GetHeight(); }
};

void Run(benchmark::State& state, void (*op)(Frames&)) {
    Frames frames(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    op(frames); // the target's pages touched once
    for (auto _ : state) {
        op(frames);
        benchmark::ClobberMemory();
    }
    // Bytes read and written.
    state.SetBytesProcessed(state.iterations() * 2 * frames.Bytes());
}

void RowsByMemcpy(Frames& f) {
    const KzPixelRows s = f.from.Pixels(), t = f.to.Pixels();
    for (int r = 0; r < s.height; ++r)
        std::memcpy(t.Row(r), s.Row(r), static_cast<std::size_t>(s.width));
}

void BM_ParMemcpyRows(benchmark::State& state) {
    Run(state, RowsByMemcpy);
}
void BM_CopyROI(benchmark::State& state) {
    Run(state, [](Frames& f) { KzImage().CopyROI(&f.from, &f.to); });
}
void BM_Invert(benchmark::State& state) {
    Run(state, [](Frames& f) { KzImage().Invert(&f.from, &f.to); });
}

// The threshold's three modes in place on the target region (above 128, below 128, strictly
// between 100 and 200), as the engine binarises its working image.
template <int Mode> void BM_Threshold(benchmark::State& state) {
    Run(state,
        [](Frames& f) { KzImage().Threshold(&f.to, Mode, Mode == 3 ? 100 : 128, Mode == 3 ? 200 : 128); });
}

#if TAVRO_BENCH_OPENCV
cv::Mat MatOf(KzROIBW8& region) {
    return {region.GetHeight(), region.GetWidth(), CV_8UC1, region.PixelAddress(0, 0),
            static_cast<std::size_t>(region.GetPitch())};
}
void BM_CvCopyTo(benchmark::State& state) {
    Run(state, [](Frames& f) { MatOf(f.from).copyTo(MatOf(f.to)); });
}
void BM_CvBitwiseNot(benchmark::State& state) {
    Run(state, [](Frames& f) {
        cv::Mat target = MatOf(f.to);
        cv::bitwise_not(MatOf(f.from), target);
    });
}
// OpenCV's thresholds of the same three ranges, in place.
template <int Mode> void BM_CvThreshold(benchmark::State& state) {
    Run(state, [](Frames& f) {
        cv::Mat target = MatOf(f.to);
        if (Mode == 1) cv::threshold(target, target, 128, 255, cv::THRESH_BINARY);
        if (Mode == 2) cv::threshold(target, target, 127, 255, cv::THRESH_BINARY_INV);
        if (Mode == 3) cv::inRange(target, 101, 199, target);
    });
}
#endif

void Sizes(benchmark::internal::Benchmark* b) {
    b->Args({640, 480})
        ->Args({1600, 1200})
        ->Args({4096, 3000})
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
}

BENCHMARK(BM_ParMemcpyRows)->Apply(Sizes);
BENCHMARK(BM_CopyROI)->Apply(Sizes);
BENCHMARK(BM_Invert)->Apply(Sizes);
BENCHMARK(BM_Threshold<1>)->Apply(Sizes);
BENCHMARK(BM_Threshold<2>)->Apply(Sizes);
BENCHMARK(BM_Threshold<3>)->Apply(Sizes);
#if TAVRO_BENCH_OPENCV
BENCHMARK(BM_CvCopyTo)->Apply(Sizes);
BENCHMARK(BM_CvBitwiseNot)->Apply(Sizes);
BENCHMARK(BM_CvThreshold<1>)->Apply(Sizes);
BENCHMARK(BM_CvThreshold<2>)->Apply(Sizes);
BENCHMARK(BM_CvThreshold<3>)->Apply(Sizes);
#endif

} // namespace

int main(int argc, char** argv) {
#if TAVRO_BENCH_OPENCV
    cv::setNumThreads(1);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
