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
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

template <class KzBody, class CvBody>
void AddPair(const std::string& label, const std::string& size, double target, KzBody kz, CvBody cv) {
    const std::string name = label + "/" + size;
    benchmark::RegisterBenchmark((name + "/kz").c_str(), [kz](benchmark::State& state) mutable {
        for (auto _ : state)
            kz();
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((name + "/opencv").c_str(), [cv](benchmark::State& state) mutable {
        for (auto _ : state)
            cv();
    })->Unit(benchmark::kMicrosecond);
    Pairs().push_back({label + " " + size, name + "/kz", name + "/opencv", target});
}

// Keeps each run's time per iteration (the median when runs are repeated) and prints the pairs.
class PairReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            const std::string name = run.run_name.str();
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

void Label(KzObject& object, KzROIBW8* region) {
    object.SetColourMode(1);
    object.SetJoinMode(1);
    object.SetUpperLimit(128);
    object.SetLowerLimit(128);
    object.Analyse(region);
    object.ComputeFeatures(kBlobFeatures, -1);
}

void AddBlobs(Picture& p) {
    const std::string size = p.Size();
    KzROIBW8* region = &p.binaryRegion;
    cv::Mat binary = MatOf(p.binaryRegion);
    // OpenCV at its fastest: its output matrices are allocated once and reused.
    const auto opencv = [binary, labels = cv::Mat(), stats = cv::Mat(), centroids = cv::Mat()]() mutable {
        const int n = cv::connectedComponentsWithStats(binary, labels, stats, centroids, 8, CV_32S);
        benchmark::DoNotOptimize(n);
    };
    // As the callers use it: one analyser per measurement.
    AddPair(
        "blobs with area, box, centre", size, 3.0,
        [region] {
            KzObject object;
            Label(object, region);
            benchmark::DoNotOptimize(object.GetCount());
        },
        opencv);
    AddPair(
        "blobs: analyser construction alone", size, 0,
        [] {
            KzObject object;
            benchmark::DoNotOptimize(&object);
        },
        opencv);
    auto reused = std::make_shared<KzObject>();
    AddPair(
        "blobs: analyser reused", size, 0,
        [region, reused] {
            Label(*reused, region);
            benchmark::DoNotOptimize(reused->GetCount());
        },
        opencv);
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

    KzObject object;
    Label(object, &p.binaryRegion);
    cv::Mat labels, stats, centroids;
    const int n =
        cv::connectedComponentsWithStats(MatOf(p.binaryRegion), labels, stats, centroids, 8, CV_32S);
    if (static_cast<int>(object.GetCount()) != n - 1) return false;
    std::vector<int> kzAreas, cvAreas;
    for (std::uint32_t i = 0; i < object.GetCount(); ++i)
        kzAreas.push_back(static_cast<int>(object.GetObject(i)->area));
    for (int i = 1; i < n; ++i)
        cvAreas.push_back(stats.at<int>(i, cv::CC_STAT_AREA));
    std::sort(kzAreas.begin(), kzAreas.end());
    std::sort(cvAreas.begin(), cvAreas.end());
    std::printf("%s: %u objects\n", p.Size().c_str(), object.GetCount());
    return kzAreas == cvAreas;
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
    for (Picture* p : {&small, &large}) {
        AddImageOperations(*p);
        AddBlobs(*p);
        for (const int n : {50, 200, 1000})
            if (n <= p->grayRegion.GetWidth()) AddMeasure(*p, n);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
