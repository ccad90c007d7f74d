#pragma once
// What the tests of the element reports share: a part on a bench in a machine folder of its own,
// the display settings put back, and the tolerance records the row writers are tried on.

#include "element.h"
#include "kdmessage.h"
#include "officepackage.h"
#include "setbench.h"
#include "tolerance.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>

class ElementReportTest : public ::testing::Test {
protected:
    ElementReportTest() {
        Reset();
        ShowNumbers = ShowCoordinateSystem = true;
    }
    ~ElementReportTest() override { Reset(); }
    static void Reset() {
        MessageTable().SetLanguage(1); // gives back texts a test blanked that English does not list
        MessageTable().SetLanguage(0);
        MessageTable().NumberFormat = "0.000";
        AngleInDegMinSec = false;
    }

    void OnlyFlags(std::initializer_list<int> on) {
        bench.set.OutputFlags.Flags.fill(false);
        for (const int f : on) bench.set.OutputFlags.Flags[static_cast<std::size_t>(f)] = true;
    }
    void AddCircle(double x, double y, double radius) {
        TImgCircle circle;
        circle.Center = RealPoint(x, y);
        circle.Radius = radius;
        circle.Diameter = 2 * radius;
        ASSERT_TRUE(bench.set.AddImageElement(circle));
    }
    // A cloud of 25 points, a spline (smooth degree 100) and a circle of diameter 2.5.
    void AddCountedElements() {
        TImgPointGroup cloud;
        for (int i = 0; i < 25; ++i) cloud.Points.push_back(RealPoint(i, i * 0.5));
        ASSERT_TRUE(bench.set.AddImageElement(cloud));
        TImgBSpline spline;
        spline.InputPoints = {RealPoint(0, 0), RealPoint(5, 2), RealPoint(10, -1), RealPoint(15, 3)};
        spline.CurvePoints = spline.InputPoints;
        ASSERT_TRUE(bench.set.AddImageElement(spline));
        AddCircle(0, 0, 1.25);
    }

    // Two circles (diameters 2 and 4), an ellipse (axes 2 and 1) and a point.
    void AddTitledElements() {
        AddCircle(0, 0, 1);
        AddCircle(5, 0, 2);
        TImgEllipse ellipse;
        ellipse.Center = ellipse.FitCenter = RealPoint(10, 5);
        ellipse.MA = 2;
        ellipse.MB = 1;
        ASSERT_TRUE(bench.set.AddImageElement(ellipse));
        TImgPoint point = RealPoint(1, 1);
        ASSERT_TRUE(bench.set.AddImageElement(point));
    }

    tavro::office::testing::ScopedMachineFolder folder;
    SetBench bench;
    std::filesystem::path file; // the report last opened
};

struct ReportRecords {
    ReportRecords() {
        out.Nominal = 10;
        out.NominalSet = true;
        out.UpperSet = out.LowerSet = true;
        out.UpperTol = 0.05;
        out.LowerTol = 0.02;
        out.OutOfTolerance = true;
        out.Excess = -0.031;
        parallel.Nominal = 0.012;
        parallel.UpperSet = parallel.OutOfTolerance = true;
        parallel.UpperTol = 0.01;
        parallel.Excess = 0.002;
    }
    TStandardValue_Tolerance out;      // both tolerances set, beyond them
    TStandardValue_Tolerance inside;   // nothing set: its nominal follows the value
    TStandardValue_Tolerance parallel; // a geometric record beyond its tolerance, no datum yet
};
