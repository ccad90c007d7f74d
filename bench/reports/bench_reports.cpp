// The element reports at their largest: a Word table of 5,000 rows written and saved, the
// report picture of 10^4 elements drawn and written as a bitmap, and the Excel table of a cloud of
// 10^5 points (a row per point) written and saved.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "document.h"
#include "geometricset.h"
#include "image.h"
#include "imagerecords.h"
#include "opener.h"
#include "point2dcollect.h"

namespace {

// Times three report outputs, with the process's temporary folder as the state they share. The
// Word benchmark builds its table anew inside the timed loop, while the picture and Excel
// benchmarks fill a TGeometricSet once beforehand, so only the output is timed. main points
// TAVRO_HOME at the folder before anything runs and removes it after the last benchmark. The
// folder is made on the first call, and the process id in its name keeps simultaneous runs apart.
const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("tavro_bench_reports_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

void BM_WordTableOf5000Rows(benchmark::State& state) {
    const auto file = Folder() / "table.docx";
    for (auto _ : state) {
        tavro::office::Document doc;
        doc.SetLandscape(true);
        auto& table = doc.AddTable(5000, 7);
        // Rows and columns count from 1 here, so the last cell written is (5000, 7).
        for (int r = 1; r <= 5000; ++r) {
            table.SetText(r, 1, std::to_string(r) + ". Circle ");
            table.SetText(r, 2, " Diameter ");
            for (int c = 3; c <= 7; ++c) table.SetText(r, c, "12.345");
        }
        if (!doc.Save(file)) state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_WordTableOf5000Rows)->Unit(benchmark::kMillisecond);

void BM_ReportPictureOf10000Elements(benchmark::State& state) {
    TImage drawing(495, 414);
    TGeometricSet set;
    set.Init(nullptr, &drawing, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    for (int i = 0; i < 10000; ++i) {
        TImgCircle circle;
        // A grid of 100 by 100 circles at a pitch of 0.5: i = 250 lands at (25, 1). With a
        // diameter of 0.4, neighbours stay 0.1 apart.
        circle.Center.RealX = (i % 100) * 0.5;
        circle.Center.RealY = (i / 100) * 0.5;
        circle.Radius = 0.2;
        circle.Diameter = 0.4;
        if (!set.AddImageElement(circle)) {
            state.SkipWithError("element refused");
            // SkipWithError only marks the run as failed; the return is what leaves the function
            // before the timed loop.
            return;
        }
    }
    for (auto _ : state) benchmark::DoNotOptimize(set.SaveReportImage());
}
BENCHMARK(BM_ReportPictureOf10000Elements)->Unit(benchmark::kMillisecond);

void BM_ExcelTableOfA100000PointCloud(benchmark::State& state) {
    TImage drawing(495, 414);
    TGeometricSet set;
    set.Init(nullptr, &drawing, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    auto cloud = std::make_unique<TPoint2DCollect>();
    cloud->SetCount(100000);
    for (int i = 0; i < cloud->GetCount(); ++i) {
        // Rows of 1000 points, 0.01 apart: i = 2500 gives (5, 0.02).
        cloud->GetPoints()[i].SetX((i % 1000) * 0.01);
        cloud->GetPoints()[i].SetY((i / 1000) * 0.01);
    }
    // The set owns the cloud from here and the local pointer is null, so the points are filled in
    // first.
    set.Elements.push_back(std::move(cloud));
    const tavro::OpenerRecorder opener; // the reports are not shown
    for (auto _ : state)
        if (!set.ExportExcelTable()) state.SkipWithError("report failed");
}
BENCHMARK(BM_ExcelTableOfA100000PointCloud)->Unit(benchmark::kMillisecond);

} // namespace

// Both variables are set before QGuiApplication, which reads its platform when constructed. A
// platform already chosen in the environment is kept (overwrite 0), whereas TAVRO_HOME is always
// replaced (overwrite 1).
int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("TAVRO_HOME", Folder().c_str(), 1);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(Folder());
    return 0;
}
