// The image library against OpenCV on the same rendered pictures, both on one thread. Every pair
// runs the same work on the same region; the table at the end gives each pair's times and the
// ratio of the library's time to OpenCV's, against its target where there is one.

#include "imageops.h"
#include "kzimage.h"
#include "measure.h"
#include "object.h"
#include "scene.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

// ---- heap accounting: every operator new of the program is counted, so the peak of one
// analysis can be read off (the library's tables are standard containers).

namespace {

std::atomic<std::size_t> heapNow{0};
std::atomic<std::size_t> heapPeak{0};

void* Counted(void* p) {
    if (!p) throw std::bad_alloc();
    const std::size_t now = heapNow += malloc_usable_size(p);
    std::size_t peak = heapPeak.load();
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
    }
    return p;
}

void Uncounted(void* p) noexcept {
    if (!p) return;
    heapNow -= malloc_usable_size(p);
    std::free(p);
}

} // namespace

void* operator new(std::size_t n) {
    return Counted(std::malloc(n ? n : 1));
}
void* operator new[](std::size_t n) {
    return Counted(std::malloc(n ? n : 1));
}
void* operator new(std::size_t n, std::align_val_t a) {
    return Counted(std::aligned_alloc(static_cast<std::size_t>(a), (n + static_cast<std::size_t>(a) - 1) /
                                                                         static_cast<std::size_t>(a) *
                                                                         static_cast<std::size_t>(a)));
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return operator new(n, a);
}
void operator delete(void* p) noexcept {
    Uncounted(p);
}
void operator delete[](void* p) noexcept {
    Uncounted(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Uncounted(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Uncounted(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    Uncounted(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    Uncounted(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    Uncounted(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    Uncounted(p);
}

namespace {

using namespace tavro::sim;

// A machined part as the camera sees it: dark on a bright table, with holes, a ring, a slot, an
// ellipse and a point pattern. 16 mm across at every picture size.
Scene PartScene() {
    const Colour table = Colour::Gray(205);
    const Colour part = Colour::Gray(45);
    Scene scene{table, {}};
    auto& s = scene.shapes;
    s.push_back(Shape::Rectangle({-3.5, 1.5}, 6, 5, 0.1, part));
    s.push_back(Shape::Disc({-4.5, 2.5}, 0.8, table));
    s.push_back(Shape::Disc({-2.5, 0.5}, 1.0, table));
    s.push_back(Shape::Disc({3.5, 3}, 2.0, part));
    s.push_back(Shape::Disc({3.5, 3}, 1.0, table));
    s.push_back(Shape::Ellipse({4.0, -2.5}, 2.2, 1.2, 0.5, part));
    s.push_back(Shape::Rectangle({-3, -3.6}, 5, 1, -0.2, part));
    s.push_back(Shape::Disc({-5.45, -3.1}, 0.5, part));
    s.push_back(Shape::Disc({-0.55, -4.1}, 0.5, part));
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 4; ++j)
            s.push_back(Shape::Disc({0.0 + 0.6 * i, -0.9 + 0.6 * j}, 0.15, part));
    return scene;
}

// The region every operation works on: set in by (3, 2) pixels, 7 narrower and 4 lower than the
// picture, so rows neither start nor end on a block boundary.
void SetIn(KzROIBW8& region, KzImageBW8& image) {
    region.Attach(&image);
    region.SetRegion(3, 2, image.GetWidth() - 7, image.GetHeight() - 4);
}

cv::Mat MatOf(KzROIBW8& region) {
    return cv::Mat(region.GetHeight(), region.GetWidth(), CV_8UC1, region.PixelAddress(0, 0),
                   static_cast<std::size_t>(region.GetPitch()));
}

// One picture size: the rendered picture, a working copy for in-place operations, a target for
// copies, and the binarised part for blob analysis. Every operation works on the same region.
struct Picture {
    int width;
    int height;
    KzImageBW8 gray, work, target, binary;
    KzROIBW8 grayRegion, workRegion, targetRegion, binaryRegion;

    Picture(int w, int h) : width(w), height(h) {
        const View view{{0, 0}, 16.0 / w, 0};
        for (KzImageBW8* image : {&gray, &work, &target, &binary})
            image->Resize(w, h);
        RenderGray(PartScene(), view, Effects{0.7, 2.0, 7}, gray.PixelAddress(0, 0), w, h, gray.GetPitch());
        KzImage ops;
        ops.CopyImageBW8(&gray, &work);
        ops.CopyImageBW8(&gray, &binary);
        const std::pair<KzROIBW8*, KzImageBW8*> regions[] = {
            {&grayRegion, &gray}, {&workRegion, &work}, {&targetRegion, &target}, {&binaryRegion, &binary}};
        for (auto [region, image] : regions)
            SetIn(*region, *image);
        ops.Threshold(&binaryRegion, 2, 128, 128); // the dark part becomes 255
    }
    std::string Size() const { return std::to_string(width) + "x" + std::to_string(height); }
};

// ---- pairs and the ratio table

// Peak heap of one analysis per frame, against its limit (0: none).
struct PeakRecord {
    std::string frame;
    int connectivity;
    std::uint32_t objects;
    double megabytes;
    double limit;
};
std::vector<PeakRecord>& Peaks() {
    static std::vector<PeakRecord> peaks;
    return peaks;
}


struct Pair {
    std::string label;
    std::string kz;
    std::string cv;
    double target; // 0: no target
};
std::vector<Pair>& Pairs() {
    static std::vector<Pair> pairs;
    return pairs;
}

// Every benchmark is run this many times (each run at least kMinSeconds long); the table takes
// the median of the runs.
constexpr int kRepetitions = 5;
constexpr double kMinSeconds = 0.2;

template <class KzBody, class CvBody>
void AddPair(const std::string& label, const std::string& size, double target, KzBody kz, CvBody cv) {
    const std::string name = label + "/" + size;
    benchmark::RegisterBenchmark((name + "/kz").c_str(), [kz](benchmark::State& state) mutable {
        for (auto _ : state)
            kz();
    })
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true)
        ->MinTime(kMinSeconds);
    benchmark::RegisterBenchmark((name + "/opencv").c_str(), [cv](benchmark::State& state) mutable {
        for (auto _ : state)
            cv();
    })
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true)
        ->MinTime(kMinSeconds);
    Pairs().push_back({label + " " + size, name + "/kz", name + "/opencv", target});
}

// Keeps each benchmark's median time per iteration over its repetitions and prints the pairs.
class PairReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            const std::string name = run.run_name.function_name;
            if (median || !medians_.count(name)) {
                seconds_[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
                if (median) medians_[name] = true;
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-40s %12s %12s %8s %8s\n", "pair", "kz [us]", "opencv [us]", "ratio", "target");
        bool allMet = true;
        for (const Pair& p : Pairs()) {
            if (!seconds_.count(p.kz) || !seconds_.count(p.cv)) continue;
            const double kz = seconds_[p.kz] * 1e6;
            const double cv = seconds_[p.cv] * 1e6;
            const double ratio = kz / cv;
            std::string target = "-";
            if (p.target > 0) {
                char text[32];
                std::snprintf(text, sizeof text, "%.1fx %s", p.target, ratio <= p.target ? "met" : "MISSED");
                target = text;
                allMet = allMet && ratio <= p.target;
            }
            std::printf("%-40s %12.1f %12.1f %8.2f %s\n", p.label.c_str(), kz, cv, ratio, target.c_str());
        }
        std::printf("\n%-40s %6s %9s %10s %8s\n", "peak heap of one analysis", "conn.", "objects", "MB",
                    "limit");
        for (const PeakRecord& r : Peaks()) {
            std::string limit = "-";
            if (r.limit > 0) {
                limit = std::to_string(static_cast<int>(r.limit)) + (r.megabytes < r.limit ? " met" : " MISSED");
                allMet = allMet && r.megabytes < r.limit;
            }
            std::printf("%-40s %6d %9u %10.1f %s\n", r.frame.c_str(), r.connectivity, r.objects, r.megabytes,
                        limit.c_str());
        }
        std::printf("%s\n", allMet ? "every target met" : "some targets missed");
    }

private:
    std::map<std::string, double> seconds_;
    std::map<std::string, bool> medians_;
};

// ---- the pairs

void AddImageOperations(Picture& p) {
    const std::string size = p.Size();
    cv::Mat work = MatOf(p.workRegion);
    cv::Mat source = MatOf(p.grayRegion);
    cv::Mat target = MatOf(p.targetRegion);
    KzROIBW8* workRegion = &p.workRegion;
    KzROIBW8* grayRegion = &p.grayRegion;
    KzROIBW8* targetRegion = &p.targetRegion;

    // In place, as the measuring engine binarises; after the first pass both sides work on 0 and 255.
    AddPair(
        "threshold above (mode 1)", size, 1.5, [=] { KzImage().Threshold(workRegion, 1, 128, 128); },
        [=]() mutable { cv::threshold(work, work, 128, 255, cv::THRESH_BINARY); });
    AddPair(
        "threshold below (mode 2)", size, 1.5, [=] { KzImage().Threshold(workRegion, 2, 128, 128); },
        [=]() mutable { cv::threshold(work, work, 127, 255, cv::THRESH_BINARY_INV); });
    AddPair(
        "threshold between (mode 3)", size, 1.5, [=] { KzImage().Threshold(workRegion, 3, 100, 200); },
        [=]() mutable { cv::inRange(work, 101, 199, work); });
    AddPair(
        "copy region", size, 1.5, [=] { KzImage().CopyROI(grayRegion, targetRegion); },
        [=]() mutable { source.copyTo(target); });
    AddPair(
        "invert region", size, 1.5, [=] { KzImage().Invert(grayRegion, targetRegion); },
        [=]() mutable { cv::bitwise_not(source, target); });
}

constexpr std::uint16_t kBlobFeatures = kzArea | kzCentreX | kzCentreY | kzLeft | kzTop | kzWidth | kzHeight;

void Label(KzObject& object, KzROIBW8* region, int connectivity) {
    object.SetColourMode(1);
    object.SetJoinMode(connectivity == 8 ? 1 : 0);
    object.SetUpperLimit(128);
    object.SetLowerLimit(128);
    object.Analyse(region);
    object.ComputeFeatures(kBlobFeatures, -1);
}

// OpenCV's labelling algorithms with statistics. For 4-connected labelling, BBDT runs SAUF in its
// place and Spaghetti runs its 4-connected form (Spaghetti4C); the default is Spaghetti.
struct CvAlgorithm {
    int id;
    const char* name;
};
std::vector<CvAlgorithm> CvAlgorithms(int connectivity) {
    if (connectivity == 4) return {{cv::CCL_SAUF, "SAUF"}, {cv::CCL_SPAGHETTI, "Spaghetti4C"}};
    return {{cv::CCL_SAUF, "SAUF"}, {cv::CCL_BBDT, "BBDT"}, {cv::CCL_SPAGHETTI, "Spaghetti"}};
}

// The shortest of the calls: on a shared machine the least disturbed one.
double BestSeconds(const std::function<void()>& body, int runs) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        body();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// The algorithm that is fastest on this frame, by the best of 15 calls each; prints them all.
CvAlgorithm FastestLabelling(const cv::Mat& binary, int connectivity, const std::string& frame) {
    cv::Mat labels, stats, centroids;
    const std::vector<CvAlgorithm> algorithms = CvAlgorithms(connectivity);
    CvAlgorithm best = algorithms[0];
    double bestTime = 1e30;
    std::printf("%-34s %d-connected:", frame.c_str(), connectivity);
    for (const CvAlgorithm& a : algorithms) {
        const double t = BestSeconds(
            [&] { cv::connectedComponentsWithStats(binary, labels, stats, centroids, connectivity, CV_32S, a.id); },
            15);
        std::printf("  %s %.0f us", a.name, t * 1e6);
        if (t < bestTime) {
            bestTime = t;
            best = a;
        }
    }
    std::printf("  -> %s\n", best.name);
    return best;
}

// Peak heap of one analysis from nothing: no tables left by an earlier analyser, a new analyser,
// the analysis and the features, the analyser destroyed.
double PeakMegabytes(KzROIBW8* region, int connectivity) {
    KzObject::ReleaseSpareTables();
    const std::size_t before = heapNow.load();
    heapPeak = before;
    {
        KzObject object;
        Label(object, region, connectivity);
        benchmark::DoNotOptimize(object.GetCount());
    }
    return static_cast<double>(heapPeak.load() - before) / (1024.0 * 1024.0);
}

// One pair of blob analyses on a binarised frame: a new analyser per run as the callers use it,
// against OpenCV's fastest labelling with statistics on this frame, output matrices reused.
void AddBlobPair(const std::string& frame, const std::string& size, KzROIBW8* region, int connectivity,
                 double target, double memoryLimit) {
    const cv::Mat binary = MatOf(*region);
    const CvAlgorithm algorithm = FastestLabelling(binary, connectivity, frame + " " + size);
    KzObject probe;
    Label(probe, region, connectivity);
    Peaks().push_back({frame + " " + size, connectivity, probe.GetCount(), PeakMegabytes(region, connectivity),
                       memoryLimit});
    AddPair(
        frame + ", " + std::to_string(connectivity) + "-conn. (OpenCV " + algorithm.name + ")", size, target,
        [region, connectivity] {
            KzObject object;
            Label(object, region, connectivity);
            benchmark::DoNotOptimize(object.GetCount());
        },
        [binary, connectivity, id = algorithm.id, labels = cv::Mat(), stats = cv::Mat(),
         centroids = cv::Mat()]() mutable {
            const int n = cv::connectedComponentsWithStats(binary, labels, stats, centroids, connectivity, CV_32S, id);
            benchmark::DoNotOptimize(n);
        });
}

void AddBlobs(Picture& p) {
    AddBlobPair("blobs of the part", p.Size(), &p.binaryRegion, 8, 2.0, 0);
}

// A binarised frame of random pixels: each pixel 255 with the given probability, else 0.
struct NoiseFrame {
    KzImageBW8 image;
    KzROIBW8 region;
    int percent;

    NoiseFrame(int w, int h, int density, unsigned seed) : percent(density) {
        image.Resize(w, h);
        std::mt19937 rng(seed);
        std::bernoulli_distribution on(density / 100.0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                *image.PixelAddress(x, y) = on(rng) ? 255 : 0;
        SetIn(region, image);
    }
};

std::vector<std::unique_ptr<NoiseFrame>>& NoiseFrames() {
    static std::vector<std::unique_ptr<NoiseFrame>> frames;
    return frames;
}

// Large camera frames (4096 x 3000) are analysed within 1.25 times OpenCV's time on 10% noise,
// 8-connected, and within 2 times elsewhere; their noise stops at 30%.
void AddNoisyBlobs(int w, int h, std::initializer_list<int> densities = {10, 30, 50}) {
    for (const int density : densities) {
        NoiseFrames().push_back(std::make_unique<NoiseFrame>(w, h, density, static_cast<unsigned>(w + density)));
        NoiseFrame& f = *NoiseFrames().back();
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        for (const int connectivity : {4, 8}) {
            // Peak memory targets of one analysis at 1600 x 1200.
            const double limit = w == 1600 ? (density == 10 ? 64.0 : 128.0) : 0.0;
            const double target = w >= 4096 && density == 10 && connectivity == 8 ? 1.25 : 2.0;
            AddBlobPair("blobs on " + std::to_string(density) + "% noise", size, &f.region, connectivity, target,
                        limit);
            if (w == 1600 && density == 10 && connectivity == 8) {
                // The first analysis of a process, with no tables left by an earlier analyser.
                KzROIBW8* region = &f.region;
                const cv::Mat binary = MatOf(f.region);
                AddPair(
                    "blobs on 10% noise, 8-conn., from nothing", size, 0,
                    [region] {
                        KzObject::ReleaseSpareTables();
                        KzObject object;
                        Label(object, region, 8);
                        benchmark::DoNotOptimize(object.GetCount());
                    },
                    [binary, labels = cv::Mat(), stats = cv::Mat(), centroids = cv::Mat()]() mutable {
                        const int n = cv::connectedComponentsWithStats(binary, labels, stats, centroids, 8, CV_32S,
                                                                       cv::CCL_BBDT);
                        benchmark::DoNotOptimize(n);
                    });
            }
        }
    }
}

// A scan line of n samples through the middle of the picture, at a slope of 1 in 3 so no band of
// parallel lines is averaged; it crosses the point pattern's edges.
void AddMeasure(Picture& p, int n) {
    const int x1 = p.grayRegion.GetWidth() / 2 - (n - 1) / 2;
    const int y1 = p.grayRegion.GetHeight() / 2 - (n - 1) / 6;
    const int x2 = x1 + n - 1;
    const int y2 = y1 + (n - 1) / 3;
    KzROIBW8* region = &p.grayRegion;
    auto measure = std::make_shared<KzMeasure>();
    measure->SetLine(x1, y1, x2, y2);
    cv::Mat gray = MatOf(p.grayRegion);
    const cv::Mat kernel = (cv::Mat_<float>(1, 3) << -0.5f, 0.0f, 0.5f);
    AddPair(
        "measure along " + std::to_string(n) + " samples", p.Size(), 0,
        [region, measure] {
            measure->Measure(region, true, true);
            benchmark::DoNotOptimize(measure->GetEdgeCount(0));
        },
        // The same samples, a central difference, and the strongest rise and fall.
        [gray, kernel, x1, y1, x2, y2, profile = cv::Mat(), derivative = cv::Mat()]() mutable {
            cv::LineIterator line(gray, {x1, y1}, {x2, y2}, 8);
            profile.create(1, line.count, CV_8UC1);
            for (int i = 0; i < line.count; ++i, ++line)
                profile.at<unsigned char>(0, i) = **line;
            cv::filter2D(profile, derivative, CV_32F, kernel, {-1, -1}, 0, cv::BORDER_REPLICATE);
            double low = 0, high = 0;
            cv::minMaxLoc(derivative, &low, &high);
            benchmark::DoNotOptimize(high - low);
        });
}

// The same objects (count and sorted areas) on both sides.
bool SameObjects(KzROIBW8* region, int connectivity, const std::string& frame) {
    KzObject object;
    Label(object, region, connectivity);
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(MatOf(*region), labels, stats, centroids, connectivity, CV_32S);
    if (static_cast<int>(object.GetCount()) != n - 1) return false;
    std::vector<int> kzAreas, cvAreas;
    for (std::uint32_t i = 0; i < object.GetCount(); ++i)
        kzAreas.push_back(static_cast<int>(object.GetObject(i)->area));
    for (int i = 1; i < n; ++i)
        cvAreas.push_back(stats.at<int>(i, cv::CC_STAT_AREA));
    std::sort(kzAreas.begin(), kzAreas.end());
    std::sort(cvAreas.begin(), cvAreas.end());
    std::printf("%s, %d-connected: %u objects\n", frame.c_str(), connectivity, object.GetCount());
    return kzAreas == cvAreas;
}

// Both sides must do the same work before their times mean anything.
bool SameResults(Picture& p) {
    KzImageBW8 a, b;
    KzImage ops;
    ops.CopyImageBW8(&p.gray, &a);
    ops.CopyImageBW8(&p.gray, &b);
    KzROIBW8 ra, rb;
    SetIn(ra, a);
    SetIn(rb, b);
    ops.Threshold(&ra, 3, 100, 200);
    cv::Mat mb = MatOf(rb);
    cv::inRange(mb, 101, 199, mb);
    const cv::Mat ma = MatOf(ra);
    if (cv::countNonZero(ma != mb) != 0) return false;

    return SameObjects(&p.binaryRegion, 8, p.Size() + " part");
}

} // namespace

int main(int argc, char** argv) {
    cv::setNumThreads(1);
    static Picture small(640, 480);
    static Picture large(1600, 1200);
    for (Picture* p : {&small, &large}) {
        if (!SameResults(*p)) {
            std::fprintf(stderr, "%s: the library and OpenCV disagree\n", p->Size().c_str());
            return 1;
        }
    }
    std::printf("\nOpenCV labelling with statistics, best of 15 calls per algorithm:\n");
    for (Picture* p : {&small, &large}) {
        AddImageOperations(*p);
        AddBlobs(*p);
        for (const int n : {50, 200, 1000})
            if (n <= p->grayRegion.GetWidth()) AddMeasure(*p, n);
        AddNoisyBlobs(p->width, p->height);
    }
    AddNoisyBlobs(4096, 3000, {10, 30});
    for (const auto& f : NoiseFrames())
        for (const int connectivity : {4, 8}) {
            const std::string frame = std::to_string(f->percent) + "% noise " +
                                      std::to_string(f->image.GetWidth()) + "x" +
                                      std::to_string(f->image.GetHeight());
            if (!SameObjects(&f->region, connectivity, frame)) {
                std::fprintf(stderr, "%s: the library and OpenCV disagree\n", frame.c_str());
                return 1;
            }
        }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
