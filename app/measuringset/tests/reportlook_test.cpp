// Not a check: writes the three element reports of a measured plate, in every language, into the
// folder $TAVRO_REPORT_LOOK for a developer to open or print (scripts/look-at-reports runs it).
#include "arc.h"
#include "circle.h"
#include "depth.h"
#include "kdmessage.h"
#include "line.h"
#include "opener.h"
#include "parallelline.h"
#include "reporttest.h"
#include "twolinecrosspoint.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Image results go in through AddImageElement and get their tolerances afterwards, on the element
// the set has made. The crossing, the slot and the height are built by hand and pushed onto
// Elements.
class ReportLook : public ElementReportTest {
protected:
    // The reference cast throws std::bad_cast when the last element is of another kind. Call it
    // straight after an add, since the next add makes another element the last.
    template <typename Kind> Kind& Last() { return dynamic_cast<Kind&>(*bench.set.Elements.back()); }
    // Both tolerances are positive distances from the nominal: 8 with 0.02 and 0.01 allows 7.99 to
    // 8.02.
    static void Tolerance(TStandardValue_Tolerance& r, double nominal, double upper, double lower) {
        r.NominalSet = true;
        r.Nominal = nominal;
        r.UpperSet = r.LowerSet = true;
        r.UpperTol = upper;
        r.LowerTol = lower;
    }
    void Hole(double x, double y, double diameter, double nominal, double roundness) {
        TImgCircle c;
        c.Center = RealPoint(x, y);
        c.Radius = diameter / 2;
        c.Diameter = diameter;
        // The two radii lie half the roundness either side of the mean radius, so they differ by
        // the roundness: 8.031 with 0.004 gives 4.0175 and 4.0135.
        c.MaxRadius = diameter / 2 + roundness / 2;
        c.MinRadius = diameter / 2 - roundness / 2;
        c.Area = 3.14159265358979 * c.Radius * c.Radius;
        ASSERT_TRUE(bench.set.AddImageElement(c));
        auto& circle = Last<TCircle>();
        Tolerance(circle.Tolerances[TCircle::DiameterRecord], nominal, 0.02, 0.01);
        // The nominal centre is the measured one rounded to whole millimetres: 67.981 is held
        // against 68, a deviation of -0.019 within the 0.05 allowed.
        Tolerance(circle.Tolerances[TCircle::CXRecord], std::round(x), 0.05, 0.05);
        Tolerance(circle.Tolerances[TCircle::CYRecord], std::round(y), 0.05, 0.05);
        // Position and roundness are best at zero, so they get an upper limit alone and no
        // nominal.
        circle.Tolerances[TCircle::PositionRecord].UpperSet = true;
        circle.Tolerances[TCircle::PositionRecord].UpperTol = 0.05;
        circle.Tolerances[TCircle::RoundnessRecord].UpperSet = true;
        circle.Tolerances[TCircle::RoundnessRecord].UpperTol = 0.008;
    }

    // A plate 80 x 50 mm: four edges, five holes (two out of tolerance), a corner arc, an oval, a
    // slot's two sides, a scribed line, a crossing of two edges, a height, a point and a cloud.
    void MeasurePlate() {
        // The edges run round the plate, bottom and right first. They must stay the first elements
        // added, because the crossing below fetches them as elements 0 and 1.
        bench.AddLine(0.002, 0.001, 80.004, -0.003);
        Tolerance(Last<TLine>().Tolerances[TLine::LengthRecord], 80, 0.05, 0.05);
        bench.AddLine(80.004, -0.003, 80.021, 50.012);
        Tolerance(Last<TLine>().Tolerances[TLine::LengthRecord], 50, 0.02, 0.02);
        bench.AddLine(80.021, 50.012, 0.004, 50.031);
        bench.AddLine(0.004, 50.031, 0.002, 0.001);
        // With 7.99 to 8.02 allowed, 8.031 is too large and 7.962 too small, while 8.012 and 8.006
        // pass. The third hole's roundness of 0.011 is over its 0.008 as well.
        Hole(12.003, 12.001, 8.031, 8, 0.004);
        Hole(68.004, 11.998, 8.012, 8, 0.003);
        Hole(67.981, 38.02, 7.962, 8, 0.011);
        Hole(12.002, 37.999, 8.006, 8, 0.002);
        Hole(40.012, 25.004, 20.018, 20, 0.006);
        // A half circle sunk into the top edge: its points stand at 180, 270 and 360 degrees about
        // the centre, so its length is pi times the radius, about 18.86.
        TImgArc arc;
        arc.Center = RealPoint(40, 50.03);
        arc.ArcPoints = {RealPoint(34, 50.03), RealPoint(40, 44.03), RealPoint(46, 50.03)};
        arc.Radius = 6.004;
        arc.Diameter = 12.008;
        arc.FirstPointAngle = 180;
        arc.SecondPointAngle = 360;
        arc.ArcAngle = 180;
        arc.ArcLength = 3.14159265358979 * 6.004;
        ASSERT_TRUE(bench.set.AddImageElement(arc));
        Tolerance(Last<TArc>().Tolerances[TArc::RadiusRecord], 6, 0.01, 0.01);
        // MA and MB are half axes, as the area pi * MA * MB shows, so the oval measures about 10
        // by 5 mm.
        TImgEllipse ellipse;
        ellipse.Center = ellipse.FitCenter = RealPoint(25, 25);
        ellipse.MA = 5.002;
        ellipse.MB = 2.498;
        ellipse.Area = 3.14159265358979 * 5.002 * 2.498;
        ASSERT_TRUE(bench.set.AddImageElement(ellipse));
        bench.AddPoint(55.001, 25.003);
        TImgRegressionLine scribe;
        scribe.Line.StartPoint = RealPoint(5, 45);
        scribe.Line.EndPoint = RealPoint(30, 45.01);
        scribe.InputPoints = {RealPoint(5, 45), RealPoint(12, 45.004), RealPoint(20, 45.001),
                              RealPoint(30, 45.01)};
        scribe.MaxShift = 0.003;
        ASSERT_TRUE(bench.set.AddImageElement(scribe));
        TImgPointGroup cloud;
        for (int i = 0; i < 6; ++i)
            cloud.Points.push_back(RealPoint(50 + i * 4.0, 5 + i * 0.01));
        ASSERT_TRUE(bench.set.AddImageElement(cloud));

        auto cross = std::make_unique<TTwoLineCrossPoint>();
        const TLine& bottom = bench.Line(0);
        const TLine& right = bench.Line(1);
        // Each step needs the one before: Intersect finds the point, Update lays the angle mark
        // about it, ComputeAngle takes the angle for the current mode and GlobalToPixel converts
        // the finished positions. The move into the set leaves cross empty, so it comes last.
        ASSERT_TRUE(cross->Intersect(bottom, right));
        cross->Update(bottom, right);
        cross->ComputeAngle();
        cross->GlobalToPixel(&bench.set.Grid);
        bench.set.Elements.push_back(std::move(cross));
        // The sides are 4.012 apart at one end and 4.007 at the other; the mean of 4.0095 is over
        // the 4.005 allowed.
        auto slot = std::make_unique<TParallelLine>(TLine::Between(55, 42, 75, 42.002),
                                                    TLine::Between(55, 46.012, 75, 46.009));
        Tolerance(slot->Tolerances[TParallelLine::AverageLengthRecord], 4, 0.005, 0.005);
        slot->GlobalToPixel(&bench.set.Grid);
        bench.set.Elements.push_back(std::move(slot));
        auto depth = std::make_unique<TDepth>();
        depth->StartPoint.GlobalX = depth->StartPoint.GlobalY = 2;
        depth->EndPoint.GlobalX = depth->EndPoint.GlobalY = 3;
        // Each update stands after the fields it works from: the lengths after both end points,
        // the depth after both heights, which lie 2 mm apart.
        depth->UpdateLengthAndDeltas();
        depth->FirstHeight = 1.25;
        depth->SecondHeight = -0.75;
        depth->UpdateDepth();
        bench.set.Elements.push_back(std::move(depth));
        bench.set.FitView();
    }
};

// GoogleTest passes over a DISABLED_ test unless told to run disabled ones, and without the folder
// variable the test still skips itself, so an ordinary run writes nothing.
TEST_F(ReportLook, DISABLED_WritesThePlatesReports) {
    const char* out = std::getenv("TAVRO_REPORT_LOOK");
    if (!out) GTEST_SKIP() << "TAVRO_REPORT_LOOK names no folder";
    MeasurePlate();
    const struct {
        const char* name;
        bool (TGeometricSet::*report)();
    } reports[] = {{"word", &TGeometricSet::ExportWordReport},
                   {"table", &TGeometricSet::ExportExcelTable},
                   {"list", &TGeometricSet::ExportExcelList}};
    // The position in this list is the number handed to SetLanguage, so the order must follow the
    // message table, with English at 0.
    const char* languages[] = {"en", "tc", "sc"};
    std::filesystem::create_directories(out);
    for (int language = 0; language < 3; ++language) {
        MessageTable().SetLanguage(language);
        for (const auto& r : reports) {
            // A new recorder for each report starts with an empty list, which is why exactly one
            // opened file is expected below; a recorder shared by the loop would hold two after
            // the second report.
            tavro::OpenerRecorder opener;
            ASSERT_TRUE((bench.set.*r.report)());
            ASSERT_EQ(opener.Opened().size(), 1u);
            const auto& written = opener.Opened()[0];
            // The name joins report and language, as in element-word-en plus the report's own
            // extension. Without overwrite_existing, copy_file would throw on the files of an
            // earlier run.
            std::filesystem::copy_file(written,
                                       std::filesystem::path(out) /
                                           (std::string("element-") + r.name + "-" + languages[language] +
                                            written.extension().string()),
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
}

} // namespace
