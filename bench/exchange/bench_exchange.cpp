// Writing a part of 100,000 points as a DXF drawing (the measuring set's export, templates and
// atomic save included), and reading a drawing of 100,000 entities, a sixth of each kind (every
// spline of five fit points gets its curve built).
#include <benchmark/benchmark.h>

#include "dxfdocument.h"
#include "dxfexport.h"
#include "dxftemplates.h"
#include "files.h"
#include "geometricset.h"
#include "point2d.h"
#include "projectfile.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kCount = 100000;

fs::path Scratch(const char* name) {
    return fs::temp_directory_path() / ("tavro_bench_" + std::to_string(::getpid()) + "_" + name);
}

void WritePoints(benchmark::State& state) {
    InstallDxfWriter();
    TGeometricSet set;
    for (int i = 0; i < kCount; ++i) {
        auto point = std::make_unique<TPoint2D>();
        point->GlobalX = 0.001 * i + 1.0 / 3;
        point->GlobalY = 250.0 * std::sin(i * 0.01);
        set.Elements.push_back(std::move(point));
    }
    const fs::path file = Scratch("points.dxf");
    for (auto _ : state) {
        if (!set.ExportDxf(file.string(), false)) state.SkipWithError("the export failed");
    }
    state.counters["MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
    fs::remove(file);
    SetDxfWriter(nullptr);
}

bool drawingWritten = false;

// A sixth of each kind, as our writer writes them.
fs::path LargeDrawing() {
    static const fs::path file = [] {
        TDxfObj document;
        document.UnitCode = 4;
        for (int i = 0; i < kCount; ++i) {
            const double x = 0.01 * i, y = 100.0 * std::cos(i * 0.001);
            std::unique_ptr<TdxfEntity> entity;
            switch (i % 6) {
            case 0: entity = std::make_unique<TdxfPoint>(); dynamic_cast<TdxfPoint&>(*entity).Position = {x, y, 0}; break;
            case 1: {
                auto line = std::make_unique<TdxfLine>();
                line->Start = {x, y, 0};
                line->End = {x + 5, y - 2, 0};
                entity = std::move(line);
                break;
            }
            case 2: {
                auto circle = std::make_unique<TdxfCircle>();
                circle->Centre = {x, y, 0};
                circle->Radius = 2.5;
                entity = std::move(circle);
                break;
            }
            case 3: {
                auto arc = std::make_unique<TdxfArc>();
                arc->Centre = {x, y, 0};
                arc->Radius = 4;
                arc->StartAngle = 30;
                arc->EndAngle = 200;
                entity = std::move(arc);
                break;
            }
            case 4: {
                auto ellipse = std::make_unique<TdxfEllipse>();
                ellipse->Centre = {x, y, 0};
                ellipse->MajorAxis = {3, 1, 0};
                ellipse->Ratio = 0.4;
                entity = std::move(ellipse);
                break;
            }
            default: {
                auto spline = std::make_unique<TdxfSpline>();
                TImgBSpline record;
                for (int k = 0; k < 5; ++k) {
                    TImgPoint p;
                    p.RealX = x + k;
                    p.RealY = y + (k % 2 ? 1.5 : -0.5);
                    record.InputPoints.push_back(p);
                }
                spline->SetFromImgBSpline(record, 0);
                entity = std::move(spline);
                break;
            }
            }
            entity->Handle = 0x2bu + static_cast<unsigned>(i);
            document.Entities.push_back(std::move(entity));
        }
        document.EndHandle = 0x2bu + kCount;
        document.HandleSeed = document.EndHandle + 1;
        const fs::path path = Scratch("drawing.dxf");
        std::ofstream out(path, std::ios::binary);
        drawingWritten = document.SaveToStream(out, BuiltInDxfTemplates());
        return path;
    }();
    return file;
}

void ReadEntities(benchmark::State& state) {
    const fs::path file = LargeDrawing();
    std::size_t read = 0;
    for (auto _ : state) {
        TDxfObj document;
        document.ReadEntities(file.string());
        read = document.Entities.size();
        if (read != kCount || document.Damaged) state.SkipWithError("the drawing did not read whole");
    }
    state.counters["MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
}

} // namespace

BENCHMARK(WritePoints)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(ReadEntities)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    // A private machine folder for the templates, unless one is given.
    if (!std::getenv("TAVRO_HOME")) {
        static const std::string home = Scratch("home").string();
        ::setenv("TAVRO_HOME", home.c_str(), 1);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    if (drawingWritten) fs::remove(LargeDrawing(), ignored);
    fs::remove_all(Scratch("home"), ignored);
    return 0;
}
