/*
 * Checks a line fitted through many input points and what is measured from it: shifts, form and
 * orientation deviations, result rows and the text form. Fit turns the input points into two ends,
 * a length and a middle. ComputeShifts and the Evaluate calls then measure the points against
 * those ends or against a datum, so the ends must be set first. Placed skips the fit and sets the
 * ends by hand, which gives simple expected values. The pick test relies on the shared counters
 * PointsNeeded and PointsTaken, the pixel conversion on the shared PixelSize.
 */
#include "regressionline.h"

#include "control.h"
#include "elementglobals.h"
#include "exactcalibration.h"
#include "geometricset.h"
#include "imagerecords.h"
#include "kdmessage.h"
#include "recordingcanvas.h"
#include "stringgrid.h"
#include "treeview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <vector>

namespace {

struct XY {
    double x, y;
};

TPoint2D At(XY p) {
    TPoint2D point;
    point.GlobalX = p.x;
    point.GlobalY = p.y;
    return point;
}

// The ends stay unset, so the result is ready for Fit but not yet for shifts or tolerances.
TRegressionLine Through(std::initializer_list<XY> points) {
    TRegressionLine line;
    for (XY p : points)
        line.InputPoints.push_back(At(p));
    return line;
}

// A regression line with its points and ends as given, without a fit.
TRegressionLine Placed(std::initializer_list<XY> points, XY start, XY end) {
    TRegressionLine line = Through(points);
    line.StartPoint = At(start);
    line.EndPoint = At(end);
    // Length and deltas derive from the ends and must be refreshed after these are set by hand,
    // since no fit does it here.
    line.UpdateLengthAndDeltas();
    return line;
}

using RegressionTest = ElementGlobalsTest;

// Start and end are compared in this order, so a case also fixes the direction of the line. A
// tolerance of 0 asks for exact equality.
struct FitCase {
    const char* what;
    std::vector<XY> points;
    XY start, end;
    double tolerance;
};

TEST_F(RegressionTest, FitsFromTheSmallestToTheLargestCoordinateAlongTheWiderSpread) {
    // The wider spread picks the axis: (3, 1) and (0, 5) spread 3 in X and 4 in Y, so the line
    // runs from the smallest Y to the largest although X falls. On equal spreads X is fitted on Y:
    // for (0, 0), (2, 1), (1, 2) the slope is 1/2 about the mean (1, 1), so y = 0 gives x = 0.5
    // and y = 2 gives x = 1.5. Identical points have no spread at all, and both ends fall on that
    // point.
    const FitCase cases[] = {
        {"two points, wider in Y", {{3, 1}, {0, 5}}, {3, 1}, {0, 5}, 1e-15},
        {"input order", {{2, 0}, {0, 0}, {1, 0}}, {0, 0}, {2, 0}, 0},
        {"vertical", {{4, 3}, {4, -1}, {4, 7}}, {4, -1}, {4, 7}, 0},
        {"equal spreads: X on Y", {{0, 0}, {1, 1}, {2, 2}}, {0, 0}, {2, 2}, 0},
        // Off the diagonal the two regressions differ: Y on X would give (0, 0.5) to (2, 1.5).
        {"equal spreads off the diagonal: X on Y", {{0, 0}, {2, 1}, {1, 2}}, {0.5, 0}, {1.5, 2}, 1e-12},
        {"identical points", {{0.1, 0.7}, {0.1, 0.7}, {0.1, 0.7}}, {0.1, 0.7}, {0.1, 0.7}, 0},
        {"0.02 mm line far out on the table",
         {{300.0, 250.0}, {300.01, 250.005}, {300.02, 250.01}},
         {300.0, 250.0},
         {300.02, 250.01},
         1e-12},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.what);
        TRegressionLine line;
        for (XY p : c.points)
            line.InputPoints.push_back(At(p));
        line.StartPoint.PixelX = 17;
        ASSERT_TRUE(line.Fit());
        EXPECT_NEAR(line.StartPoint.GlobalX, c.start.x, c.tolerance);
        EXPECT_NEAR(line.StartPoint.GlobalY, c.start.y, c.tolerance);
        EXPECT_NEAR(line.EndPoint.GlobalX, c.end.x, c.tolerance);
        EXPECT_NEAR(line.EndPoint.GlobalY, c.end.y, c.tolerance);
        // Fit must refresh the derived length and middle as well as the ends; for identical points
        // the length is 0.
        EXPECT_NEAR(line.Length, std::hypot(c.end.x - c.start.x, c.end.y - c.start.y), 1e-12);
        EXPECT_NEAR(line.MiddlePoint.GlobalX, (c.start.x + c.end.x) / 2, 1e-12);
        EXPECT_EQ(line.StartPoint.PixelX, 17); // pixels are the caller's to convert
    }

    // One point gives no direction, so Fit returns false and the start keeps its preset 9.
    TRegressionLine one = Through({{1, 2}});
    one.StartPoint.GlobalX = 9;
    EXPECT_FALSE(one.Fit());
    EXPECT_EQ(one.StartPoint.GlobalX, 9);
}

TEST_F(RegressionTest, AVerticalEdgeWithSubMicrometreJitter) {
    TRegressionLine line;
    for (int i = 0; i < 2000; ++i) {
        // The remainder scatters the numerators over -100 to 100 without a random source, so each
        // run sees the same jitter.
        const double jitter = 1e-4 * (((i * 7919) % 201) - 100) / 100.0; // within 0.1 um
        // Squares of X near 150 are about 2e4, while those of the jitter are at most 1e-8. The
        // case shows whether the fit keeps its precision with so large a gap between position and
        // deviation.
        line.InputPoints.push_back(At({150.0 + jitter, 0.01 * i}));
    }
    ASSERT_TRUE(line.Fit());
    EXPECT_NEAR(line.StartPoint.GlobalX, 150.0, 1e-5);
    EXPECT_NEAR(line.EndPoint.GlobalX, 150.0, 1e-5);
    // Y is the wider axis, so the Y of the ends is the smallest and largest input value itself and
    // can be compared exactly.
    EXPECT_EQ(line.StartPoint.GlobalY, 0.0);
    EXPECT_EQ(line.EndPoint.GlobalY, 0.01 * 1999);
    line.ComputeShifts();
    line.EvaluateStraightness();
    for (double value : {line.AverageShift, line.MaxShift, line.MinShift, line.Tolerances[7].Nominal})
        EXPECT_TRUE(std::isfinite(value));
    // The largest shift is the distance on one side, about 1e-4. Straightness is the whole band
    // across both sides, so it comes to about twice that.
    EXPECT_GT(line.MaxShift, 0.9e-4);
    EXPECT_LT(line.MaxShift, 1.1e-4);
    EXPECT_GT(line.Tolerances[TLine::StraightnessRecord].Nominal, 1.9e-4);
    EXPECT_LT(line.Tolerances[TLine::StraightnessRecord].Nominal, 2.1e-4);
}

TEST_F(RegressionTest, ShiftsAreUnsignedDistancesFromTheLine) {
    // Signs must not cancel: 0.02, -0.05 and 0 average to 0.07 / 3, and 0.01 with -0.01 averages
    // to 0.01 instead of 0.
    struct {
        std::vector<XY> points;
        double average, largest, smallest;
    } const cases[] = {
        {{{1, 0}, {4, 0}, {9, 0}}, 0, 0, 0},
        {{{1, 0.02}, {2, -0.05}, {3, 0}}, 0.07 / 3, 0.05, 0},
        {{{0, 0.01}, {5, -0.01}}, 0.01, 0.01, 0.01},
    };
    for (const auto& c : cases) {
        // The line is fixed on the X axis, so a shift is simply the absolute Y of its point. A fit
        // would move the line towards the points and change the expected numbers.
        TRegressionLine line = Placed({}, {0, 0}, {10, 0});
        for (XY p : c.points)
            line.InputPoints.push_back(At(p));
        line.ComputeShifts();
        EXPECT_NEAR(line.AverageShift, c.average, 1e-15);
        EXPECT_NEAR(line.MaxShift, c.largest, 1e-15);
        EXPECT_NEAR(line.MinShift, c.smallest, 1e-15);
    }
    // Without points there is nothing to average, so the call stores nothing and the preset 4
    // remains.
    TRegressionLine empty = Placed({}, {0, 0}, {10, 0});
    empty.MaxShift = 4;
    empty.ComputeShifts();
    EXPECT_EQ(empty.MaxShift, 4);
}

// Orientation and form cases of the regression line; the datum is the X axis from (0, 0) to (10, 0).
TEST_F(RegressionTest, FormAndOrientationFromAllPoints) {
    TLine datum = TLine::Between(0, 0, 10, 0);
    // Gives the record the datum and a right angle, runs the one evaluator that belongs to it and
    // returns the record inside the line. The measured deviation is stored in Nominal.
    auto evaluate = [&](TRegressionLine& line, int record) -> TStandardValue_Tolerance& {
        auto& r = line.Tolerances[static_cast<std::size_t>(record)];
        r.Datum = &datum;
        r.HasDatum = true;
        r.Angle = std::numbers::pi / 2;
        r.AngleSet = true;
        if (record == TLine::StraightnessRecord) line.EvaluateStraightness();
        if (record == TLine::ParallelismRecord) line.EvaluateParallelism();
        if (record == TLine::AngularityRecord) line.EvaluateAngularity();
        if (record == TLine::PerpendicularityRecord) line.EvaluatePerpendicularity();
        return r;
    };
    // The expected value is the width of the band the points fill, largest minus smallest signed
    // offset. Leaning across the datum from -1 to 1 gives 2, and X from 1.8 to 2.3 on a
    // perpendicular gives 0.5. In the case leaning right, the ends differ by only 0.25 in X, from
    // 2.05 to 2.3, but the points run from 2 to 2.3; the expected 0.3 shows that the input points
    // count and not the ends.
    struct {
        const char* what;
        TRegressionLine line;
        int record;
        double value;
    } cases[] = {
        {"points on the line", Placed({{0, 1}, {5, 1.5}, {10, 2}}, {0, 1}, {10, 2}),
         TLine::StraightnessRecord, 0},
        {"points 0.01 either side", Placed({{0, 0.01}, {1, -0.01}, {2, 0.01}, {3, -0.01}}, {0, 0}, {3, 0}),
         TLine::StraightnessRecord, 0.02},
        {"parallel above the datum", Placed({{0, 2}, {5, 2}, {9, 2}}, {0, 2}, {9, 2}),
         TLine::ParallelismRecord, 0},
        {"parallel below the datum", Placed({{0, -3}, {9, -3}}, {0, -3}, {9, -3}), TLine::ParallelismRecord,
         0},
        {"leaning across the datum", Placed({{0, -1}, {10, 1}}, {0, -1}, {10, 1}), TLine::ParallelismRecord,
         2},
        {"at 90 degrees, on the turned datum", Placed({{5, 0}, {5, 10}}, {5, 0}, {5, 10}),
         TLine::AngularityRecord, 0},
        {"at 90 degrees, leaning", Placed({{5, 0}, {5.5, 5}, {6, 10}}, {5, 0}, {6, 10}),
         TLine::AngularityRecord, 1},
        {"all on the perpendicular", Placed({{2, 1}, {2, 2}, {2, 3}}, {2, 1}, {2, 3}),
         TLine::PerpendicularityRecord, 0},
        {"0 to 0.3 on one side", Placed({{2, 1}, {2.1, 2}, {2.3, 3}}, {2, 1}, {2.3, 3}),
         TLine::PerpendicularityRecord, 0.3},
        {"-0.2 to 0.3", Placed({{2, 1}, {1.8, 2}, {2.3, 3}}, {2, 1}, {2.3, 3}), TLine::PerpendicularityRecord,
         0.5},
        {"0.05 to 0.3 leaning right", Placed({{2, 1}, {2.1, 2}, {2.3, 3}}, {2.05, 1}, {2.3, 3}),
         TLine::PerpendicularityRecord, 0.3},
        {"the same leaning left", Placed({{2, 1}, {1.9, 2}, {1.7, 3}}, {1.95, 1}, {1.7, 3}),
         TLine::PerpendicularityRecord, 0.3},
        {"first point on the datum", Placed({{2, 0}, {2.1, 2}, {2.3, 3}}, {2, 0}, {2.3, 3}),
         TLine::PerpendicularityRecord, 0.3},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A band width cannot be negative, so with -7 preset the cases that expect 0 also prove
        // that the evaluator wrote its result.
        c.line.Tolerances[static_cast<std::size_t>(c.record)].Nominal = -7;
        const auto& record = evaluate(c.line, c.record);
        EXPECT_NEAR(record.Nominal, c.value, 1e-12);
        // Of the four evaluators tested here, perpendicularity is the one that also marks the
        // nominal as set.
        EXPECT_EQ(record.NominalSet, c.record == TLine::PerpendicularityRecord);
    }
}

TEST_F(RegressionTest, ToleranceStepsAndRecordsLeftAlone) {
    TRegressionLine line = Placed({{0, 0.01}, {1, -0.01}, {2, 0.01}, {3, -0.01}}, {0, 0}, {3, 0});
    auto& straightness = line.Tolerances[TLine::StraightnessRecord];
    straightness.UpperSet = true;
    straightness.UpperTol = 0.05;
    line.EvaluateStraightness();
    EXPECT_FALSE(straightness.OutOfTolerance); // 0.02 within its zone
    EXPECT_EQ(straightness.Excess, 0.0);
    // The excess is what lies above the upper limit: 0.02 - 0.015 = 0.005.
    straightness.UpperTol = 0.015;
    line.EvaluateStraightness();
    EXPECT_TRUE(straightness.OutOfTolerance);
    EXPECT_NEAR(straightness.Excess, 0.005, 1e-12);

    // No datum, or a datum that is no line: nothing changes.
    TPoint2D point;
    // The three evaluators run in each round, first while the record has no datum, then with a
    // point as its datum. Records from earlier rounds keep the point, so they are refused again.
    for (int record : {TLine::ParallelismRecord, TLine::AngularityRecord, TLine::PerpendicularityRecord}) {
        auto& r = line.Tolerances[static_cast<std::size_t>(record)];
        r.Nominal = 5;
        line.EvaluateParallelism();
        line.EvaluateAngularity();
        line.EvaluatePerpendicularity();
        r.Datum = &point;
        line.EvaluateParallelism();
        line.EvaluateAngularity();
        line.EvaluatePerpendicularity();
        EXPECT_EQ(r.Nominal, 5);
        EXPECT_FALSE(r.NominalSet);
    }

    // Without input points the perpendicularity is skipped and the straightness keeps its value.
    TLine datum = TLine::Between(0, 0, 10, 0);
    TRegressionLine empty = Placed({}, {1, 1}, {2, 5});
    auto& perpendicularity = empty.Tolerances[TLine::PerpendicularityRecord];
    // The datum is a proper line here, which leaves the missing input points as the reason for
    // skipping.
    perpendicularity.Datum = &datum;
    perpendicularity.Nominal = 0.4;
    empty.EvaluatePerpendicularity();
    EXPECT_EQ(perpendicularity.Nominal, 0.4);
    EXPECT_FALSE(perpendicularity.NominalSet);
    empty.Tolerances[TLine::StraightnessRecord].Nominal = 0.25;
    empty.EvaluateStraightness();
    EXPECT_EQ(empty.Tolerances[TLine::StraightnessRecord].Nominal, 0.25);
}

TEST_F(RegressionTest, EvaluatesTheLineRecordsThenTheShiftsAndDefaultsTheirNominals) {
    std::vector<std::unique_ptr<TElement>> elements;
    elements.push_back(std::make_unique<TLine>(TLine::Between(0, 0, 10, 0)));
    TRegressionLine line = Placed({{0, 2}, {9, 2.5}}, {0, 2}, {9, 2.5});
    line.MaxShift = 0.12;
    line.AverageShift = 0.08;
    auto& parallelism = line.Tolerances[TLine::ParallelismRecord];
    parallelism.HasDatum = true;
    // The datum is given as an index into the element list, and EvaluateTolerances has to turn it
    // into the pointer before measuring. The points rise from 2 to 2.5 above the X axis, hence a
    // parallelism of 0.5.
    parallelism.DatumIndex = 0;
    // For a shift, the measured value stays in MaxShift and Nominal is the target: 0.12 is more
    // than 0.1 + 0.01, so the record is out of tolerance.
    auto& largest = line.ShiftTolerances[TRegressionLine::MaxShiftRecord];
    largest.NominalSet = true;
    largest.Nominal = 0.1;
    largest.UpperSet = true;
    largest.UpperTol = 0.01;
    TLine& asLine = line; // the dispatcher may hold it as a line
    asLine.EvaluateTolerances(elements);
    EXPECT_EQ(parallelism.Datum, elements[0].get());
    EXPECT_NEAR(parallelism.Nominal, 0.5, 1e-12);
    EXPECT_TRUE(largest.OutOfTolerance);

    // The average shift takes its measured 0.08 as nominal but still counts as not entered,
    // because NominalSet stays false. The entered 0.1 is not overwritten.
    line.DefaultNominals();
    EXPECT_EQ(line.ShiftTolerances[TRegressionLine::AverageShiftRecord].Nominal, 0.08);
    EXPECT_EQ(largest.Nominal, 0.1);
    EXPECT_FALSE(line.ShiftTolerances[TRegressionLine::AverageShiftRecord].NominalSet);
}

TEST_F(RegressionTest, PointInputFitsOnTheLastPickAndAddsAFittedCopy) {
    TGeometricSet set;
    TCalibrate calibration = ExactCalibration();
    // InputPoint does not count the picks itself; the caller raises PointsTaken before each call,
    // and the helper does the same.
    auto pick = [&](int x, int y) {
        ++PointsTaken;
        return set.WorkRegressionLine.InputPoint(x, y, &set, &calibration);
    };
    PointsNeeded = 3;
    EXPECT_FALSE(pick(0, 0));
    EXPECT_FALSE(pick(128, 0));
    EXPECT_EQ(set.InputPoints.size(), 2u);
    // The last pick fits the line, adds a copy to the set, and clears the counter and both point
    // buffers so that the next line starts afresh.
    EXPECT_TRUE(pick(384, 0));
    EXPECT_EQ(PointsTaken, 0);
    EXPECT_TRUE(set.InputPoints.empty());
    EXPECT_TRUE(set.WorkRegressionLine.InputPoints.empty());
    ASSERT_EQ(set.Elements.size(), 1u);
    const auto& added = dynamic_cast<const TRegressionLine&>(*set.Elements[0]);
    EXPECT_EQ(added.GetName(), "RegressionLine");
    EXPECT_EQ(added.InputPoints.size(), 3u);
    // In this calibration 128 pixels make one unit. X 0 becomes -2.5 and X 384 becomes 0.5, which
    // gives the length of 3; equal Y values leave no shift.
    EXPECT_EQ(added.StartPoint.GlobalX, -2.5);
    EXPECT_EQ(added.EndPoint.GlobalX, 0.5);
    EXPECT_EQ(added.StartPoint.GlobalY, 1.875);
    EXPECT_EQ(added.MaxShift, 0.0);
    EXPECT_EQ(added.Length, 3.0);

    // A counter above the count completes with the points taken.
    EXPECT_FALSE(pick(0, 0));
    // The helper raises this to 8, past the 3 needed, while only two points are buffered. The
    // element then holds just those two.
    PointsTaken = 7;
    EXPECT_TRUE(pick(0, 128));
    ASSERT_EQ(set.Elements.size(), 2u);
    EXPECT_EQ(dynamic_cast<const TRegressionLine&>(*set.Elements[1]).InputPoints.size(), 2u);

    // Fewer than two points needed can never fit: the input is refused and the buffer emptied.
    for (int needed : {1, 0, -3}) {
        // Two leftover points are put in first, so an empty buffer afterwards shows that it was
        // cleared.
        set.InputPoints.resize(2);
        PointsNeeded = needed;
        PointsTaken = 0;
        EXPECT_FALSE(pick(5, 5));
        EXPECT_TRUE(set.InputPoints.empty());
        EXPECT_EQ(PointsTaken, 0);
    }
    EXPECT_EQ(set.Elements.size(), 2u);
}

TEST_F(RegressionTest, TheSetAddsAnImageRegressionLineKeepingItsShifts) {
    TGeometricSet set;
    TImgRegressionLine record;
    record.Line.StartPoint.RealX = 1;
    record.Line.EndPoint.RealX = 4;
    record.Line.EndPoint.RealY = 4;
    // The shift is taken from the record and not measured again. The point (3, 0) lies 8 / 5 = 1.6
    // from the line through (1, 0) and (4, 4), so a new measurement would not give 0.5.
    record.MaxShift = 0.5;
    record.InputPoints.resize(2);
    record.InputPoints[1].RealX = 3;
    record.InputPoints[1].PixelX = 40;
    ASSERT_TRUE(set.AddImageElement(record));
    const auto& line = dynamic_cast<const TRegressionLine&>(*set.Elements.back());
    // The test sets neither length nor middle in the record, so both are worked out from the ends:
    // 3 across and 4 up give 5.
    EXPECT_EQ(line.Length, 5);
    EXPECT_EQ(line.MiddlePoint.GlobalX, 2.5);
    EXPECT_EQ(line.MaxShift, 0.5);
    ASSERT_EQ(line.InputPoints.size(), 2u);
    EXPECT_EQ(line.InputPoints[1].GlobalX, 3);

    // A single bad input point is enough to refuse the record, even though the ends are still
    // valid.
    record.InputPoints[0].RealY = std::nan("");
    EXPECT_FALSE(set.AddImageElement(record));
    EXPECT_EQ(set.Elements.size(), 1u);
}

TEST_F(RegressionTest, HitsConversionsAndCopies) {
    TRegressionLine line = Placed({{1, 1}, {2, 2}}, {0, 0}, {3, 3});
    line.ShiftTolerances[0].UpperSet = true;
    line.AverageShift = 25.4;
    TGrid grid;
    PixelSize = 0.1;
    // At 0.1 per pixel (2, 2) becomes (20, -20), as pixel Y runs downwards. The box spans the ends
    // at (0, 0) and (30, -30), so its Top is the smaller number.
    line.GlobalToPixel(&grid);
    EXPECT_EQ(line.InputPoints[1].PixelX, 20);
    EXPECT_EQ(line.InputPoints[1].PixelY, -20);
    EXPECT_EQ(line.PixelBox, (TRect{0, -30, 30, 0}));
    // Input points are numbered as parts from 2 on. The probe is one pixel beside the first of
    // them at (10, -10) and reports 2; the second gets 3.
    TPoint2D probe(11, -10, clRed), hit;
    ASSERT_TRUE(line.HitTest(probe, hit));
    EXPECT_EQ(hit.HitPart, 2);
    line.IndexPoints();
    EXPECT_EQ(line.InputPoints[1].HitPart, 3);

    // Moves and unit changes must reach the input points, and unit changes the shifts too, or they
    // would no longer match the ends.
    line.Translate(1, 0);
    EXPECT_EQ(line.InputPoints[0].GlobalX, 2);
    line.ToInch();
    EXPECT_NEAR(line.AverageShift, 1, 1e-12);
    EXPECT_NEAR(line.InputPoints[0].GlobalX, 2 / 25.4, 1e-15);

    TRegressionLine copy;
    copy.Number = 5;
    // Assignment brings the points and the shift records, but the number stays the target's own.
    copy = line;
    EXPECT_EQ(copy.GetName(), "RegressionLine");
    EXPECT_EQ(copy.InputPoints.size(), 2u);
    EXPECT_TRUE(copy.ShiftTolerances[0].UpperSet);
    EXPECT_EQ(copy.Number, 5);

    TRecordingCanvas canvas(50, 50), second(50, 50);
    // The last pixel conversion put the ends at (0, 0) and (30, -30), and neither canvas gets a
    // stroke.
    line.DrawDual(&canvas, &second);
    EXPECT_TRUE(canvas.Calls().empty());
    EXPECT_TRUE(second.Calls().empty());
}

TEST_F(RegressionTest, ResultRowsAndTreeNode) {
    TRegressionLine line = Placed({{0, 0.01}, {3, -0.01}}, {0, 0}, {3, 0});
    line.ComputeShifts();
    line.Tolerances[TLine::ParallelismRecord].Nominal = 0.7; // no datum: not shown
    TStringGrid table(4, 1);
    TControl caption;
    TGrid grid;
    OutputQuantityFlags flags;
    line.FillResultGrid(&grid, &table, &caption, 0, flags);
    // One heading row and 14 quantities.
    EXPECT_EQ(table.RowCount(), 15);
    EXPECT_EQ(caption.Caption(), MessageTable().Text(1510) + "1 : " + MessageTable().Text(2027));
    EXPECT_EQ(table.Cell(0, 1), MessageTable().Text(2028));
    EXPECT_EQ(table.Cell(1, 1), "3.000");
    EXPECT_EQ(table.Cell(0, 9), MessageTable().Text(2030));
    EXPECT_EQ(table.Cell(1, 9), "0.010");
    EXPECT_EQ(table.Cell(2, 9), "0.010"); // the default nominal
    EXPECT_EQ(table.Cell(0, 12), MessageTable().Text(2077));
    EXPECT_EQ(table.Cell(1, 12), "");

    // With each quantity switched off, a hidden row followed by another hidden row reads -1, and
    // the last one reads 0.
    flags.Flags.fill(false);
    line.FillResultGrid(&grid, &table, &caption, 0, flags);
    for (int row = 1; row <= 13; ++row)
        EXPECT_EQ(table.RowHeight(row), -1) << row;
    EXPECT_EQ(table.RowHeight(14), 0);

    TTreeView tree;
    std::vector<TTreeNode*> nodes;
    // A null canvas is accepted here and the node is still added. Its text counts from one, so
    // index 3 reads 4.
    line.AddTreeNode(nullptr, nullptr, &tree, nodes, 3);
    EXPECT_EQ(nodes.at(0)->Text(), "[ 4 ] " + MessageTable().Text(2027));
    EXPECT_EQ(nodes[0]->ImageIndex(), 2);
}

TEST_F(RegressionTest, TextFormRoundTripsAndMalformedCountsFail) {
    TRegressionLine line = Placed({{0, 0.01}, {1.5, -0.02}, {3, 0.01}}, {0, 0}, {3, 0});
    line.ComputeShifts();
    line.ShiftTolerances[TRegressionLine::MinShiftRecord].UpperSet = true;
    line.ShiftTolerances[TRegressionLine::MinShiftRecord].UpperTol = 0.002;
    line.Number = 8;
    std::stringstream text;
    // Twelve digits bring -0.02 and 0.02 back exactly. The average, 0.04 / 3, has no end in
    // decimals, so it is compared within 1e-13.
    text.precision(12);
    line.Write(text);
    TRegressionLine back;
    back.Read(text);
    ASSERT_TRUE(text);
    ASSERT_EQ(back.InputPoints.size(), 3u);
    EXPECT_EQ(back.InputPoints[1].GlobalY, -0.02);
    EXPECT_EQ(back.EndPoint.GlobalX, 3);
    EXPECT_NEAR(back.AverageShift, line.AverageShift, 1e-13);
    EXPECT_EQ(back.MaxShift, 0.02);
    EXPECT_EQ(back.ShiftTolerances[TRegressionLine::MinShiftRecord].UpperTol, 0.002);
    EXPECT_EQ(back.Number, 8);

    // The number written last is the one kept.
    const std::string good = text.str();
    // The text ends in 8 and a newline; these two characters are cut off and 9 is put in their
    // place.
    std::istringstream renumbered(good.substr(0, good.size() - 2) + "9\n");
    back.Read(renumbered);
    ASSERT_TRUE(renumbered);
    EXPECT_EQ(back.Number, 9);

    // The count follows the line part.
    std::ostringstream part;
    part.precision(12);
    // The qualified call writes the line part alone. With the same precision as the full text, its
    // length is the position where the count begins there.
    line.TLine::Write(part);
    const std::size_t lineEnd = part.str().size();
    const std::size_t countEnd = good.find('\n', lineEnd) + 1;
    // Three points were written, so 4 claims one more than the text holds. Whatever the bad count,
    // the target must keep its one point and its number -1.
    for (const std::string count : {"-1", "x", "4", "1000000000"}) {
        SCOPED_TRACE(count);
        TRegressionLine target = Through({{7, 7}});
        std::istringstream in(good.substr(0, lineEnd) + count + "\n" + good.substr(countEnd));
        target.Read(in);
        EXPECT_FALSE(in);
        ASSERT_EQ(target.InputPoints.size(), 1u);
        EXPECT_EQ(target.Number, -1);
    }
    // The type name on the first line has to match, so text headed as a plain line is refused.
    std::istringstream plainLine("Line" + good.substr(good.find('\n')));
    back.Read(plainLine);
    EXPECT_FALSE(plainLine);
}

} // namespace
