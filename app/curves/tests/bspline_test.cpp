/*
 * Takes a TBSpline from input points to computed curve, screen, result grid and text. Through
 * builds a spline holding input points only; Compute then derives knots, control points and
 * sampled curve points from them, or clears all three and shows one message when it refuses. An
 * image record brings its own curve points instead, so that route needs no Compute and leaves the
 * knots alone. Drawing and picking work on pixel positions, which GlobalToPixel has to set first.
 * The inputs are small enough for the expected values to be worked out by hand.
 */
#include "bspline.h"

#include "control.h"
#include "curvetest.h"
#include "geometricset.h"
#include "grid.h"
#include "imagerecords.h"
#include "kdmessage.h"
#include "recordingcanvas.h"
#include "services.h"
#include "stringgrid.h"
#include "treeview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace {

class BSplineTest : public CurveTest {
protected:
    // Sets only the global coordinates and the smooth degree; nothing is derived until the caller
    // runs Compute. The point count goes in first because GetPoints is then indexed up to
    // xy.size() - 1. A list too short for Compute is accepted, which the label test uses for a
    // lone point.
    static TBSpline Through(const std::vector<std::pair<double, double>>& xy, int smoothDegree = 100) {
        TBSpline spline;
        spline.SmoothDegree = smoothDegree;
        spline.SetPointCount(static_cast<int>(xy.size()));
        for (std::size_t i = 0; i < xy.size(); ++i) {
            spline.GetPoints()[i].GlobalX = xy[i].first;
            spline.GetPoints()[i].GlobalY = xy[i].second;
        }
        return spline;
    }

    // Google Test builds a new fixture for each test, so this recorder starts empty and whatever
    // it holds came from the running test.
    tavro::MessageBoxRecorder messages;
};

TEST_F(BSplineTest, ArchThroughThreePoints) {
    const double r2 = std::sqrt(2.0);
    TBSpline spline = Through({{0, 0}, {1, 1}, {2, 0}});
    ASSERT_TRUE(spline.Compute());
    EXPECT_TRUE(messages.Calls().empty());
    // Both chords are sqrt 2 long, giving the parameters 0, sqrt 2 and 2 sqrt 2. The end values
    // are repeated four times to clamp the cubic, and the middle one is the single interior knot:
    // 4 + 1 + 4 = 9.
    const std::vector<double> knots{0, 0, 0, 0, r2, 2 * r2, 2 * r2, 2 * r2, 2 * r2};
    ASSERT_EQ(spline.Knots.size(), knots.size());
    for (std::size_t i = 0; i < knots.size(); ++i)
        EXPECT_DOUBLE_EQ(spline.Knots[i], knots[i]) << i;
    // Three points give five control points because each end point is doubled, which makes the
    // derivative zero at both ends. At the middle knot the weights of controls 1 to 3 are 0.25,
    // 0.5 and 0.25, so y = 0.5 * 2 = 1, the height of the middle input point.
    const double controls[5][2] = {{0, 0}, {0, 0}, {1, 2}, {2, 0}, {2, 0}};
    ASSERT_EQ(spline.ControlPoints.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(spline.ControlPoints[i].RealX, controls[i][0], 1e-12) << i;
        EXPECT_NEAR(spline.ControlPoints[i].RealY, controls[i][1], 1e-12) << i;
    }
    std::vector<double> N;
    // The first argument is the index of the last input point. The result has that index plus the
    // degree as its size, 2 + 3 = 5, one weight per control point.
    spline.BasisFunctions(2, 3, r2, spline.Knots, N);
    EXPECT_EQ(N.size(), 5u);
    EXPECT_NEAR(N[2], 0.5, 1e-15);

    // The B-spline tool's curve runs from the first input point to the last.
    ASSERT_EQ(spline.CurvePoints.size(), 101u);
    EXPECT_EQ(spline.CurvePoints.front().GlobalX, 0.0);
    EXPECT_EQ(spline.CurvePoints.front().GlobalY, 0.0);
    EXPECT_NEAR(spline.CurvePoints.back().GlobalX, 2.0, 1e-15);
    EXPECT_NEAR(spline.CurvePoints.back().GlobalY, 0.0, 1e-15);
    // The curve passes the middle point at its parameter: sample 50 of 100 lies at t = sqrt 2.
    EXPECT_NEAR(spline.CurvePoints[50].GlobalX, 1.0, 1e-9);
    EXPECT_NEAR(spline.CurvePoints[50].GlobalY, 1.0, 1e-9);

    // Compute starts the curve again; sampling on its own appends.
    ASSERT_TRUE(spline.Compute());
    EXPECT_EQ(spline.CurvePoints.size(), 101u);
    spline.SampleCurve(spline.ControlPoints, 3);
    EXPECT_EQ(spline.CurvePoints.size(), 202u);
}

TEST_F(BSplineTest, StraightLineBunchesSamplesAtTheEnds) {
    TBSpline spline = Through({{0, 0}, {10, 0}, {20, 0}, {30, 0}}, 10);
    ASSERT_TRUE(spline.Compute());
    EXPECT_EQ(spline.Knots, (std::vector<double>{0, 0, 0, 0, 10, 20, 30, 30, 30, 30}));
    // At knot 10 the weights of controls 1, 2 and 3 are 1/4, 7/12 and 1/6, so x = 0 + 7 + 3 = 10,
    // the second input point.
    const double controlX[] = {0, 0, 12, 18, 30, 30};
    ASSERT_EQ(spline.ControlPoints.size(), std::size(controlX));
    for (std::size_t i = 0; i < std::size(controlX); ++i)
        EXPECT_NEAR(spline.ControlPoints[i].RealX, controlX[i], 1e-12) << i;
    // Ten steps over a range of 30 advance the parameter by 3 each time. Since the derivative is
    // zero at the ends, the first step moves x by only 1.404, while the step up to the middle
    // moves it by 2.808.
    const double sampleX[] = {0, 1.404, 4.752, 8.748, 12.192, 15, 17.808, 21.252, 25.248, 28.596, 30};
    ASSERT_EQ(spline.CurvePoints.size(), std::size(sampleX));
    for (std::size_t i = 0; i < std::size(sampleX); ++i) {
        EXPECT_NEAR(spline.CurvePoints[i].GlobalX, sampleX[i], 1e-9) << i;
        EXPECT_EQ(spline.CurvePoints[i].GlobalY, 0.0) << i;
    }
}

TEST_F(BSplineTest, ComputeRefusesPointsItCannotInterpolate) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> points;
        int message;
    };
    // In double arithmetic 1 + 1e-6 lies slightly less than 1e-6 away from 1, so that case falls
    // within the distance limit. Message 2 covers both too few and too close points; message 3 is
    // for a coordinate that is not finite.
    const Case cases[] = {
        {"no points", {}, 2},
        {"two points", {{0, 0}, {1, 1}}, 2},
        {"a repeated point", {{0, 0}, {1, 1}, {1, 1}, {2, 0}}, 2},
        {"points 1e-6 apart", {{0, 0}, {1, 1}, {1 + 1e-6, 1}, {2, 0}}, 2},
        {"a point off the number line", {{0, 0}, {nan, 1}, {2, 0}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A good curve is computed first so that the checks for empty lists prove clearing. A
        // spline that had never been computed would pass them anyway.
        TBSpline spline = Through({{0, 0}, {1, 1}, {2, 0}});
        ASSERT_TRUE(spline.Compute());
        TBSpline refused = spline; // an earlier curve, cleared by the refusal
        refused.SetPointCount(static_cast<int>(c.points.size()));
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            refused.GetPoints()[i].GlobalX = c.points[i].first;
            refused.GetPoints()[i].GlobalY = c.points[i].second;
        }
        // A recorder for each case keeps the count at exactly one, without calls from the cases
        // before it.
        tavro::MessageBoxRecorder recorder;
        EXPECT_FALSE(refused.Compute());
        EXPECT_TRUE(refused.CurvePoints.empty());
        EXPECT_TRUE(refused.ControlPoints.empty());
        EXPECT_TRUE(refused.Knots.empty());
        ASSERT_EQ(recorder.Calls().size(), 1u);
        EXPECT_EQ(recorder.Calls()[0].text, MessageTable().Text(c.message));
        EXPECT_EQ(recorder.Calls()[0].caption, MessageTable().Caption);
    }
    // Points just over the limit apart are interpolated.
    EXPECT_TRUE(Through({{0, 0}, {1, 1}, {1 + 2e-6, 1}, {2, 0}}).Compute());
}

TEST_F(BSplineTest, SamplingNeedsMatchingKnotsAndAtLeastOneStep) {
    TBSpline spline = Through({{0, 0}, {1, 1}, {2, 0}}, 0);
    ASSERT_TRUE(spline.Compute());
    // Smooth degree 0 samples in one step, and the degree stays as the operator set it.
    ASSERT_EQ(spline.CurvePoints.size(), 2u);
    EXPECT_EQ(spline.CurvePoints[0].GlobalX, 0.0);
    EXPECT_EQ(spline.CurvePoints[1].GlobalX, 2.0);
    EXPECT_EQ(spline.SmoothDegree, 0);

    // The knot count must equal control points + degree + 1, here 5 + 3 + 1 = 9, so one short and
    // one over both fail. The swap puts sqrt 2 ahead of 0, and the last change is not finite. The
    // unary plus turns each lambda into a function pointer, which gives the list a single element
    // type.
    for (auto damage : {+[](std::vector<double>& k) { k.pop_back(); },
                        +[](std::vector<double>& k) { k.push_back(k.back()); },
                        +[](std::vector<double>& k) { std::swap(k[3], k[4]); },
                        +[](std::vector<double>& k) { k[5] = std::numeric_limits<double>::infinity(); }}) {
        TBSpline copy = spline;
        damage(copy.Knots);
        // Sampling appends, so the old samples have to go before an empty list can mean a refusal.
        copy.CurvePoints.clear();
        copy.SampleCurve(copy.ControlPoints, 3);
        EXPECT_TRUE(copy.CurvePoints.empty());
    }
}

TEST_F(BSplineTest, ImageRecordsOfAnyCount) {
    // Two input points are too few for Compute, but a record supplies its samples ready-made, so
    // that minimum does not apply.
    TImgBSpline record;
    for (double x : {1.0, 2.0})
        record.InputPoints.emplace_back().RealX = x;
    for (double x : {1.0, 1.5, 2.0})
        record.CurvePoints.emplace_back().RealX = x;
    TBSpline spline = Through({{0, 0}, {1, 1}, {2, 0}});
    ASSERT_TRUE(spline.Compute());
    const auto knots = spline.Knots;
    ASSERT_TRUE(spline.SetFromImgBSpline(record));
    ASSERT_EQ(spline.GetPointCount(), 2);
    EXPECT_EQ(spline.GetPoints()[1].GlobalX, 2.0);
    ASSERT_EQ(spline.CurvePoints.size(), 3u);
    EXPECT_EQ(spline.CurvePoints[1].GlobalX, 1.5);
    // Loading replaces the input and curve points but not the knots, which still belong to the
    // arch computed above.
    EXPECT_EQ(spline.Knots, knots);

    // The bad value sits in the last curve point, so storing points while still checking them
    // would leave a partial change that the text comparison exposes.
    record.CurvePoints[2].RealY = std::numeric_limits<double>::quiet_NaN();
    TBSpline unchanged = spline;
    EXPECT_FALSE(unchanged.SetFromImgBSpline(record));
    EXPECT_EQ(TextOf(unchanged), TextOf(spline));

    TImgBSpline back;
    // The global x of this point is 1.0, so getting 7.0 back shows that the true argument exports
    // local coordinates for the input points.
    spline.GetPoints()[0].LocalX = 7.0;
    spline.ToImgBSpline(back, true);
    ASSERT_EQ(back.InputPoints.size(), 2u);
    EXPECT_EQ(back.InputPoints[0].RealX, 7.0);
    EXPECT_EQ(back.CurvePoints.size(), 3u);
}

TEST_F(BSplineTest, TextForm) {
    // A default curve: the knot count 0, then the element number on the next line.
    EXPECT_EQ(TextOf(TBSpline()), "BSpline\n0\n100\n0\n0\n0\n-1\n1\n");

    TBSpline knotted;
    // When knots are present they follow their count on one line, and the element number ends that
    // same line: three knots, then Number 3.
    knotted.Knots = {0, 1.5, 2};
    knotted.Number = 3;
    EXPECT_EQ(TextOf(knotted), "BSpline\n0\n100\n0\n0\n3\n0 1.5 2 3\n1\n");

    TBSpline spline = Through({{0, 0}, {1, 1}, {2, 0}, {3, 2}}, 20);
    ASSERT_TRUE(spline.Compute());
    spline.Number = 4;
    spline.Checked = false;
    const std::string text = TextOf(spline);
    std::istringstream in(text);
    TBSpline back;
    back.Read(in);
    ASSERT_FALSE(in.fail());
    EXPECT_EQ(TextOf(back), text);
    EXPECT_EQ(back.Number, 4);
    EXPECT_FALSE(back.Checked);
    EXPECT_EQ(back.CurvePoints.size(), 21u);

    // Damaged text: a cut, a count of each list that is negative or beyond the data, a foreign
    // name. Nothing changes.
    const std::string damaged[] = {text.substr(0, text.size() / 2),
                                   "BSpline\n99999\n100\n",
                                   "BSpline\n-1\n100\n0\n0\n0\n-1\n1\n",
                                   "BSpline\n0\n100\n-2\n0\n0\n-1\n1\n",
                                   "BSpline\n0\n100\n2147483647\n0\n0\n-1\n1\n",
                                   "BSpline\n0\n100\n0\n-3\n0\n-1\n1\n",
                                   "BSpline\n0\n100\n0\n2147483647\n0\n-1\n1\n",
                                   "BSpline\n0\n100\n0\n0\n-1\n-1\n1\n",
                                   "BSpline\n0\n100\n0\n0\n1000000\n0 1\n-1\n1\n",
                                   "Ellipse\n0\n100\n0\n0\n0\n-1\n1\n"};
    for (const std::string& bad : damaged) {
        std::istringstream badIn(bad);
        TBSpline kept = spline;
        // The text comparison below includes Number, so it is set here rather than left to the
        // copy to carry over.
        kept.Number = spline.Number;
        kept.Read(badIn);
        EXPECT_TRUE(badIn.fail()) << bad;
        EXPECT_EQ(TextOf(kept), text) << bad;
    }
}

TEST_F(BSplineTest, ConversionsMoveTheDrawnPointsOnly) {
    TBSpline spline = Through({{0, 0}, {10, 10}, {20, 0}}, 4);
    ASSERT_TRUE(spline.Compute());
    const auto controls = spline.ControlPoints;
    const auto knots = spline.Knots;
    spline.ToInch();
    EXPECT_DOUBLE_EQ(spline.GetPoints()[1].GlobalX, MillimetresToInches(10));
    // Four steps over two equal chords put sample 2 on the middle input point, so both must
    // convert to the same value.
    EXPECT_DOUBLE_EQ(spline.CurvePoints[2].GlobalX, MillimetresToInches(10));
    EXPECT_EQ(spline.ControlPoints[2].RealX, controls[2].RealX);
    EXPECT_EQ(spline.Knots, knots);
    spline.ToMillimetre();
    EXPECT_NEAR(spline.GetPoints()[1].GlobalX, 10, 1e-12);
}

TEST_F(BSplineTest, DrawingPickingAndResults) {
    TGrid grid;
    // With this origin, pixel x = x + 10 and pixel y = 30 - y, so (10, 10) lands on (20, 20). The
    // pixel box grows downwards while the real box keeps y upwards, with its top at 10 and its
    // bottom at 0.
    grid.SetImageOrigin(-10, 30);
    TBSpline spline = Through({{0, 0}, {10, 10}, {20, 0}});
    ASSERT_TRUE(spline.Compute());
    spline.GlobalToPixel(&grid);
    EXPECT_EQ(spline.PixelBox, (TRect{10, 20, 30, 30}));
    EXPECT_EQ(spline.CurvePoints[0].PixelX, 10);
    spline.UpdateRealBox();
    EXPECT_EQ(spline.RealBox, (TRealRect{0, 10, 20, 0}));

    TRecordingCanvas canvas(495, 414);
    spline.Draw(&canvas);
    const auto lines = canvas.CallsOf("LineTo");
    // Two strokes per input-point cross, then the curve: one stroke from each sample to the next.
    ASSERT_EQ(lines.size(), 6u + spline.CurvePoints.size() - 1);
    EXPECT_EQ(lines.back().Pen.Color, clAqua);
    // The three crosses use MoveTo calls 0 to 5, so call 6 starts the curve, at the pixel position
    // of (0, 0).
    EXPECT_EQ(canvas.CallsOf("MoveTo")[6].Args, (std::vector<int>{10, 30}));
    EXPECT_EQ(canvas.Calls().front().Brush.Style, bsClear);

    // One sample draws no polyline.
    TBSpline single = Through({{0, 0}, {10, 10}, {20, 0}}, 1);
    ASSERT_TRUE(single.Compute());
    single.CurvePoints.resize(1);
    single.GlobalToPixel(&grid);
    TRecordingCanvas plain(495, 414);
    single.DrawDual(&plain, nullptr);
    EXPECT_TRUE(plain.Calls().empty());

    // Picks report the input point's index; the label sits at the first of two or more.
    TPoint2D probe, hit;
    // One pixel left of and one below the third input point, which is drawn at (30, 30): a near
    // miss still counts as a hit.
    probe.PixelX = 29;
    probe.PixelY = 31;
    ASSERT_TRUE(spline.HitTest(probe, hit));
    EXPECT_EQ(hit.HitPart, 2);
    TRecordingCanvas labels(495, 414);
    TBSpline one = Through({{0, 0}});
    one.DrawNumber(&labels, 0);
    EXPECT_TRUE(labels.Calls().empty());
    spline.DrawNumber(&labels, 4);
    ASSERT_EQ(labels.CallsOf("TextRect").size(), 1u);
    EXPECT_EQ(labels.CallsOf("TextRect")[0].Text, "5");

    TStringGrid table(4, 1);
    TControl caption;
    OutputQuantityFlags flags;
    // The index counts from 0 and the caption from 1, so 2 is shown as 3. The table already has
    // row 0, so the results go to rows 1 and 2; Cell takes the column first.
    spline.FillResultGrid(&grid, &table, &caption, 2, flags);
    EXPECT_EQ(caption.Caption(), MessageTable().Text(1510) + "3 : " + MessageTable().Text(2024));
    ASSERT_EQ(table.RowCount(), 3);
    EXPECT_EQ(table.Cell(0, 1), MessageTable().Text(2025));
    EXPECT_EQ(table.Cell(1, 1), "4");
    EXPECT_EQ(table.Cell(0, 2), MessageTable().Text(2026));
    EXPECT_EQ(table.Cell(1, 2), "100%");
    EXPECT_EQ(table.RowHeight(1), 24);
    // Flag 61 governs row 1 and flag 62 row 2. A refill updates these rows in place. A row
    // switched off alone gets height 0, but once both are off row 1 gets -1.
    flags.Flags[61] = false;
    spline.FillResultGrid(&grid, &table, &caption, 2, flags);
    EXPECT_EQ(table.RowHeight(1), 0);
    EXPECT_EQ(table.RowHeight(2), 24);
    flags.Flags[62] = false;
    spline.FillResultGrid(&grid, &table, &caption, 2, flags);
    EXPECT_EQ(table.RowHeight(1), -1);
    EXPECT_EQ(table.RowHeight(2), 0);
}

TEST_F(BSplineTest, ImageRecordJoinsTheSet) {
    TGeometricSet set;
    set.InchUnits = true;
    TImgBSpline record;
    // Records are in millimetres and the set is in inches, so these become 0, 1 and 2.
    for (double x : {0.0, 25.4, 50.8})
        record.InputPoints.emplace_back().RealX = x;
    record.CurvePoints = record.InputPoints;
    set.AddImageElement(record);
    ASSERT_EQ(set.Elements.size(), 1u);
    const auto& spline = dynamic_cast<const TBSpline&>(*set.Elements[0]);
    EXPECT_EQ(spline.GetPointCount(), 3);
    EXPECT_NEAR(spline.GetPoints()[2].GlobalX, 2.0, 1e-12);
    EXPECT_NEAR(spline.CurvePoints[1].GlobalX, 1.0, 1e-12);
    // The box matches the converted coordinate exactly, so it has to be worked out after the
    // change to inches.
    EXPECT_EQ(spline.RealBox.Right, spline.GetPoints()[2].GlobalX);
    EXPECT_TRUE(spline.Knots.empty());

    record.InputPoints[1].RealX = std::numeric_limits<double>::infinity();
    set.AddImageElement(record);
    EXPECT_EQ(set.Elements.size(), 1u);
}

} // namespace
