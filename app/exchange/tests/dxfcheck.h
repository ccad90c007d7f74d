#pragma once
// What the DXF tests share: a scratch folder, a part with an element of every kind, and the
// entities of a file as read by our reader, by ezdxf and by dxflib in one layout, one line per
// entity: the kind, then its values (POINT x y z; LINE x1 y1 z1 x2 y2 z2; CIRCLE cx cy cz r;
// ARC cx cy cz r start end; ELLIPSE cx cy cz mx my mz ratio start end; SPLINE degree, the knot,
// control-point and fit-point counts, the knots, the control points' x y z, the fit points').

#include "dxfdocument.h"
#include "files.h"
#include "geometricset.h"
#include "imagerecords.h"
#include "parallelline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace dxfcheck {

namespace fs = std::filesystem;

struct Entity {
    std::string kind;
    std::vector<double> values;
};

inline std::vector<Entity> DumpOf(const TDxfObj& document) {
    std::vector<Entity> out;
    const auto xyz = [](std::vector<double>& v, const TDxfXYZ& p) { v.insert(v.end(), {p.X, p.Y, p.Z}); };
    for (const auto& owned : document.Entities) {
        Entity e{std::string(owned->KindName()), {}};
        if (const auto* p = dynamic_cast<const TdxfPoint*>(owned.get())) {
            xyz(e.values, p->Position);
        } else if (const auto* l = dynamic_cast<const TdxfLine*>(owned.get())) {
            xyz(e.values, l->Start);
            xyz(e.values, l->End);
        } else if (const auto* c = dynamic_cast<const TdxfCircle*>(owned.get())) {
            xyz(e.values, c->Centre);
            e.values.push_back(c->Radius);
        } else if (const auto* a = dynamic_cast<const TdxfArc*>(owned.get())) {
            xyz(e.values, a->Centre);
            e.values.insert(e.values.end(), {a->Radius, a->StartAngle, a->EndAngle});
        } else if (const auto* el = dynamic_cast<const TdxfEllipse*>(owned.get())) {
            xyz(e.values, el->Centre);
            xyz(e.values, el->MajorAxis);
            e.values.insert(e.values.end(), {el->Ratio, el->StartParameter, el->EndParameter});
        } else if (const auto* s = dynamic_cast<const TdxfSpline*>(owned.get())) {
            const TImgBSpline& r = s->Record;
            e.values = {static_cast<double>(s->Degree), static_cast<double>(r.Knots.size()),
                        static_cast<double>(r.ControlPoints.size()), static_cast<double>(r.InputPoints.size())};
            e.values.insert(e.values.end(), r.Knots.begin(), r.Knots.end());
            for (const auto* list : {&r.ControlPoints, &r.InputPoints})
                for (const TImgPoint& p : *list)
                    e.values.insert(e.values.end(), {p.RealX, p.RealY, p.RealZ});
        }
        out.push_back(std::move(e));
    }
    return out;
}

inline std::vector<Entity> ParseDump(const std::string& text) {
    std::vector<Entity> out;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        words.imbue(std::locale::classic());
        Entity e;
        words >> e.kind;
        for (double v; words >> v;)
            e.values.push_back(v);
        if (!e.kind.empty()) out.push_back(std::move(e));
    }
    return out;
}

// Kinds equal, values within tolerance times max(1, |value|).
inline void ExpectSameEntities(const std::vector<Entity>& actual, const std::vector<Entity>& expected,
                               double tolerance) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE("entity " + std::to_string(i) + " " + expected[i].kind);
        EXPECT_EQ(actual[i].kind, expected[i].kind);
        ASSERT_EQ(actual[i].values.size(), expected[i].values.size());
        for (std::size_t k = 0; k < actual[i].values.size(); ++k)
            EXPECT_NEAR(actual[i].values[k], expected[i].values[k],
                        tolerance * std::max(1.0, std::fabs(expected[i].values[k])))
                << "value " << k;
    }
}

// The output of a command, and its exit status.
inline std::string Run(const std::string& command, int& status) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return out;
    }
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    status = ::pclose(pipe);
    return out;
}

inline std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteAll(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

inline TImgPoint At(double x, double y) {
    TImgPoint p;
    p.RealX = x;
    p.RealY = y;
    return p;
}

// Turned by a counterclockwise, radians.
inline std::array<double, 2> Turn(double x, double y, double a) {
    return {x * std::cos(a) - y * std::sin(a), x * std::sin(a) + y * std::cos(a)};
}

// Where the part's elements lie, in millimetres.
constexpr double kEllipseAngle = 0.3;
inline const std::vector<std::array<double, 2>> kSplinePoints{{0, 0}, {5, 2}, {10, -1}, {15, 3}, {22, 0.5}};

// A point, a group of five points, a line, a regression line, a circle, an arc, an ellipse whose
// second semi-axis is the longer, a B-spline, a rectangle and a pair of parallel lines: the
// rectangle and the pair have no DXF form.
inline void AddAllKinds(TGeometricSet& set) {
    TImgPoint point = At(12.5, -3.25);
    ASSERT_TRUE(set.AddImageElement(point));

    TImgPointGroup group;
    group.Points = {At(1, 1), At(2, 4), At(3.5, -2), At(-7, 0.125), At(100.5, 60)};
    ASSERT_TRUE(set.AddImageElement(group));

    TImgLine line;
    line.StartPoint = At(1, 2);
    line.EndPoint = At(40, 2.5);
    ASSERT_TRUE(set.AddImageElement(line));

    TImgRegressionLine regression;
    regression.Line.StartPoint = At(0, 1);
    regression.Line.EndPoint = At(6, 4);
    regression.InputPoints = {At(0, 1), At(2, 2.1), At(4, 2.9), At(6, 4)};
    ASSERT_TRUE(set.AddImageElement(regression));

    TImgCircle circle;
    circle.Center = At(-4, 7.5);
    circle.Radius = circle.MaxRadius = circle.MinRadius = 2.5;
    circle.Diameter = 5;
    ASSERT_TRUE(set.AddImageElement(circle));

    TImgArc arc;
    arc.Center = At(20, 10);
    arc.Radius = 5;
    arc.Diameter = 10;
    arc.FirstPointAngle = 30;
    arc.SecondPointAngle = 120;
    arc.ArcAngle = 90;
    const double deg = 3.14159265358979323846 / 180;
    for (int i = 0; i < 3; ++i) {
        const double a = (i == 0 ? 30 : i == 1 ? 120 : 75) * deg;
        arc.ArcPoints[i] = At(20 + 5 * std::cos(a), 10 + 5 * std::sin(a));
    }
    ASSERT_TRUE(set.AddImageElement(arc));

    TImgEllipse ellipse;
    ellipse.Center = At(10, 5);
    ellipse.MA = 2;
    ellipse.MB = 4;
    ellipse.Angle = kEllipseAngle;
    const auto fit = Turn(10, 5, -kEllipseAngle);
    ellipse.FitCenter = At(fit[0], fit[1]);
    const double ends[4][2] = {{2, 0}, {-2, 0}, {0, 4}, {0, -4}};
    for (int i = 0; i < 4; ++i) {
        const auto d = Turn(ends[i][0], ends[i][1], kEllipseAngle);
        ellipse.AxisPoints[i] = At(10 + d[0], 5 + d[1]);
    }
    ellipse.Area = 3.1415926535 * 8;
    ASSERT_TRUE(set.AddImageElement(ellipse));

    TImgBSpline spline;
    for (const auto& p : kSplinePoints)
        spline.InputPoints.push_back(At(p[0], p[1]));
    spline.CurvePoints = spline.InputPoints;
    ASSERT_TRUE(set.AddImageElement(spline));

    TImgRect rect;
    ASSERT_TRUE(set.AddImageElement(rect));

    auto pair = std::make_unique<TParallelLine>(TLine::Between(0, 0, 10, 0), TLine::Between(2, 3, 8, 3.2));
    set.Elements.push_back(std::move(pair));
}

// A private folder per test, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        path_ = fs::temp_directory_path() / ("tavro_dxf_" + std::to_string(::getpid()) + "_" + name);
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    fs::path operator/(const std::string& name) const { return path_ / name; }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

} // namespace dxfcheck
