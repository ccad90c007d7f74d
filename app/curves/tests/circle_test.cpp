/*
 * Exercises TCircle end to end: its text form, unit changes, pixel geometry, drawing, least
 * squares fits, tolerance records, result table and the picking of points on an image. Most tests
 * fill the public fields of a circle directly, call one method and compare the fields it should
 * write with those it must leave alone. PixelSize, PointsNeeded and PointsTaken live outside the
 * circle yet steer its methods, so a test assigns them before the call that depends on them. The
 * input tests go one level higher: picks pass through the working circle of a TGeometricSet, which
 * collects them, fits on the last one and adds the finished circle to its elements.
 */
#include "circle.h"

#include "arc.h"
#include "control.h"
#include "curvetest.h"
#include "ellipse.h"
#include "geometricset.h"
#include "grid.h"
#include "recordingcanvas.h"
#include "services.h"
#include "stringgrid.h"
#include "treeview.h"

#include <climits>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Adds one richly filled circle to the shared curve fixture. Tests that need a "before" state call
// Populated() again instead of keeping a copy, so it has to return equal values on each call.
class CircleTest : public CurveTest {
protected:
    // A circle of radius 2 about (10, 5) measured from four points, with records and flags set.
    static TCircle Populated() {
        // Many fields are given values different from the defaults, so a field dropped by the text
        // form or by a conversion shows up. The sizes agree with each other: radius 2 gives
        // diameter 4 and area 4 * 3.1415926535 = 12.566370614, and 2.25 - 1.75 gives roundness
        // 0.5.
        TCircle circle;
        circle.Center.GlobalX = 10;
        circle.Center.GlobalY = 5;
        circle.SetRadius(2);
        circle.Diameter = 4;
        circle.Area = 12.566370614;
        circle.MaxRadius = 2.25;
        circle.MinRadius = 1.75;
        circle.Roundness = 0.5;
        circle.SetPointCount(4);
        for (int i = 0; i < 4; ++i) {
            // The points run from (8.5, 5) to (11.5, 4.625). These steps are exact in binary, so
            // no rounding blurs a comparison; the inch test relies on 11.5 for the last point.
            circle.Points[i].GlobalX = 10 + (i - 1.5);
            circle.Points[i].GlobalY = 5 - 0.125 * i;
        }
        EnterNominal(circle.Tolerances[TCircle::DiameterRecord], 4.01);
        circle.Tolerances[TCircle::DiameterRecord].UpperTol = 0.02;
        circle.Tolerances[TCircle::DiameterRecord].UpperSet = true;
        // The datum is an index into an element list. No list exists here, so the index is plain
        // data until EvaluateTolerances is called.
        circle.Tolerances[TCircle::ConcentricityRecord].HasDatum = true;
        circle.Tolerances[TCircle::ConcentricityRecord].DatumIndex = 3;
        circle.Number = 7;
        circle.Checked = false;
        return circle;
    }
};

// Joins n copies of s; zero or a negative n gives an empty string.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Default text of a record: eight zero items.
const std::string kRecord = Repeat("0\n", 8);
// Built from kRecord, which must stay defined above it in this file because both are initialised
// in order at start-up. Its length is 3 lines for name and coordinates, 3 * 8 for the records and
// 2 closing ones, 29 in total, the count the line layout test below uses.
const std::string kDefaultPoint = "Point2D\n0\n0\n" + Repeat(kRecord, 3) + "-1\n1\n";

// The default circle is held to its exact text, which pins the layout: name, centre, six sizes,
// point count, ten records, number and check flag. The populated one is compared with itself after
// a round trip.
TEST_F(CircleTest, TextFormIsExactAndRoundTrips) {
    struct Case {
        const char* name;
        TCircle circle;
        std::string expected; // empty: only the round trip
    };
    const Case cases[] = {
        {"default", TCircle(),
         "Circle\n" + kDefaultPoint + Repeat("0\n", 6) + "0\n" + Repeat(kRecord, 10) + "-1\n1\n"},
        {"populated", Populated(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = TextOf(c.circle);
        if (!c.expected.empty()) {
            EXPECT_EQ(text, c.expected);
        }
        // Writing the read circle again compares all stored fields at once. The getters below are
        // still needed, since a field missing from the text altogether would leave both texts
        // equal.
        std::istringstream in(text);
        TCircle read;
        read.Read(in);
        ASSERT_TRUE(in);
        EXPECT_EQ(TextOf(read), text);
        EXPECT_EQ(read.GetPointCount(), c.circle.GetPointCount());
        EXPECT_EQ(read.GetRadius(), c.circle.GetRadius());
        EXPECT_EQ(read.Number, c.circle.Number);
        EXPECT_EQ(read.Checked, c.circle.Checked);
    }
}

// The sizes of the curves sit on the lines of their stored layout, written and read back each
// to its own field: distinct values in every field show two fields exchanged on both ways,
// which a round trip alone lets through.
TEST_F(CircleTest, CurveSizesHaveTheirOwnLinesInTheTextForm) {
    // A point with default records fills 29 lines.
    constexpr std::size_t kPointLines = 29;
    // Within each curve no two sizes share a value, so a value on the wrong line cannot match by
    // accident. The halves are exact in binary and survive the text form unchanged, which allows
    // EXPECT_EQ later.
    TCircle circle;
    circle.Radius = 1.5, circle.Area = 2.5, circle.MaxRadius = 3.5, circle.MinRadius = 4.5;
    circle.Roundness = 5.5, circle.Diameter = 6.5;
    TArc arc;
    arc.Radius = 1.5, arc.Diameter = 2.5, arc.StartAngle = 3.5, arc.EndAngle = 4.5, arc.ArcAngle = 5.5;
    arc.ArcLength = 6.5;
    arc.Points.resize(3); // an arc is read with at least three points
    TEllipse ellipse;
    ellipse.MA = 1.5, ellipse.MB = 2.5, ellipse.FocalDistance = 3.5, ellipse.Angle = 4.5, ellipse.Area = 5.5;
    struct Case {
        TElement* element;
        std::size_t first;                               // line of the first size
        std::vector<std::pair<double*, double*>> fields; // (written, read back) in layout order
        std::unique_ptr<TElement> read;
    };
    auto readCircle = std::make_unique<TCircle>();
    auto readArc = std::make_unique<TArc>();
    auto readEllipse = std::make_unique<TEllipse>();
    // Inside braces the initialisers run left to right, so the field addresses are taken before
    // std::move empties the local pointer. Moving a unique_ptr hands over ownership without
    // relocating the object, so these addresses stay valid as long as the case lives. Placing the
    // move ahead of the field list would dereference null.
    Case cases[] = {
        {&circle,
         1 + kPointLines,
         {{&circle.Radius, &readCircle->Radius},
          {&circle.Area, &readCircle->Area},
          {&circle.MaxRadius, &readCircle->MaxRadius},
          {&circle.MinRadius, &readCircle->MinRadius},
          {&circle.Roundness, &readCircle->Roundness},
          {&circle.Diameter, &readCircle->Diameter}},
         std::move(readCircle)},
        {&arc,
         1 + kPointLines,
         {{&arc.Radius, &readArc->Radius},
          {&arc.Diameter, &readArc->Diameter},
          {&arc.StartAngle, &readArc->StartAngle},
          {&arc.EndAngle, &readArc->EndAngle},
          {&arc.ArcAngle, &readArc->ArcAngle},
          {&arc.ArcLength, &readArc->ArcLength}},
         std::move(readArc)},
        {&ellipse,
         1 + 2 * kPointLines,
         {{&ellipse.MA, &readEllipse->MA},
          {&ellipse.MB, &readEllipse->MB},
          {&ellipse.FocalDistance, &readEllipse->FocalDistance},
          {&ellipse.Angle, &readEllipse->Angle},
          {&ellipse.Area, &readEllipse->Area}},
         std::move(readEllipse)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.element->GetName());
        const std::string text = TextOf(*c.element);
        std::vector<std::string> lines;
        std::istringstream split(text);
        for (std::string line; std::getline(split, line);)
            lines.push_back(line);
        // Guards the indexing below: a shortened text stops the test here instead of reading past
        // the end of lines.
        ASSERT_GT(lines.size(), c.first + c.fields.size());
        std::istringstream in(text);
        c.read->Read(in);
        ASSERT_TRUE(in);
        for (std::size_t i = 0; i < c.fields.size(); ++i) {
            // The first check ties the value to its line in the written text, the second ties that
            // line to the field it is read into. Together they catch a swap made in both Write and
            // Read, where the round trip still matches.
            EXPECT_EQ(std::stod(lines[c.first + i]), *c.fields[i].first) << i;
            EXPECT_EQ(*c.fields[i].second, *c.fields[i].first) << i;
        }
    }
}

// Each damaged text must put the stream into its failed state and leave the circle equal to its
// former text. Read therefore may not store values into the circle before the whole text has
// proved good.
TEST_F(CircleTest, DamagedTextFailsAndChangesNothing) {
    const std::string text = TextOf(Populated());
    // The line holding the point count ends where the first input point's name begins.
    const std::size_t firstPoint = text.find("Point2D\n", text.find("Point2D\n") + 1);
    ASSERT_NE(firstPoint, std::string::npos);
    // The newline that ends the count line sits at firstPoint - 1. Starting at firstPoint - 2
    // skips it and finds the one before, and adding 1 lands on the first character of the count.
    const std::size_t count = text.rfind('\n', firstPoint - 2) + 1;
    ASSERT_EQ(text.substr(count, 2), "4\n");
    // In the second text, 7 is the length of "Circle\n". In the last, the first line holding a
    // bare 2 is the radius, as the centre before it holds 10, 5 and default records; its digit
    // gives way to nan, which must be refused as a size.
    const std::string damaged[] = {
        text.substr(0, text.size() / 2),                               // cut short
        "Arc\n" + text.substr(7),                                      // another element's name
        text.substr(0, count) + "2000000000" + text.substr(count + 1), // a count beyond the text
        text.substr(0, count) + "-1" + text.substr(count + 1),         // a negative count
        text.substr(0, text.find("\n2\n") + 1) + "nan" + text.substr(text.find("\n2\n") + 2),
    };
    for (const std::string& bad : damaged) {
        TCircle circle = Populated();
        circle.Number = 7;
        std::istringstream in(bad);
        circle.Read(in);
        EXPECT_FALSE(in);
        EXPECT_EQ(TextOf(circle), text);
    }
}

// Covers both directions of the exchange with the image record. The circle starts with five points
// so that the single point at the end proves the old ones were replaced and not merely added to.
TEST_F(CircleTest, ImageCircleGivesOnePointAtTheCentreAndRoundnessFromTheRadii) {
    TImgCircle record;
    record.Center = Real(3.5, -1.25);
    record.Radius = 2;
    record.Diameter = 4;
    record.Area = 12.5;
    record.MaxRadius = 2.1;
    record.MinRadius = 1.9;
    record.Deviation = 99; // a roundness of its own is not taken
    TCircle circle;
    circle.SetPointCount(5);
    circle.SetFromImgCircle(record);
    ASSERT_EQ(circle.GetPointCount(), 1);
    EXPECT_EQ(circle.GetPoints()[0].GlobalX, 3.5);
    EXPECT_EQ(circle.GetPoints()[0].GlobalY, -1.25);
    EXPECT_EQ(circle.GetCenter().GlobalX, 3.5);
    EXPECT_EQ(circle.GetRadius(), 2);
    EXPECT_EQ(circle.Area, 12.5);
    EXPECT_DOUBLE_EQ(circle.Roundness, 2.1 - 1.9);

    // The local centre is set apart from the global one, so the result shows which of the two the
    // flag selected: false gives 3.5, true gives 7.
    circle.Center.LocalX = 7;
    circle.Center.LocalY = 8;
    TImgCircle global, local;
    circle.ToImgCircle(global, false);
    circle.ToImgCircle(local, true);
    EXPECT_EQ(global.Center.RealX, 3.5);
    EXPECT_EQ(local.Center.RealX, 7);
    EXPECT_EQ(local.Center.RealY, 8);
    EXPECT_DOUBLE_EQ(global.Deviation, circle.Roundness);
    EXPECT_EQ(global.MaxRadius, 2.1);
    EXPECT_EQ(global.PixelRadius, 0); // not written
}

// Lengths are converted once and the area twice, because it is a square measure. The pixel radius
// is no length on the part and has to stay 33 through both conversions. The way back multiplies
// values already rounded, hence the small tolerance.
TEST_F(CircleTest, InchAndBackRestoreEveryLengthAndLeaveThePixelRadius) {
    TCircle circle = Populated();
    circle.PixelRadius = 33;
    circle.ToInch();
    EXPECT_DOUBLE_EQ(circle.GetRadius(), MillimetresToInches(2));
    EXPECT_DOUBLE_EQ(circle.Area, MillimetresToInches(MillimetresToInches(12.566370614)));
    EXPECT_DOUBLE_EQ(circle.GetPoints()[3].GlobalX, MillimetresToInches(11.5));
    EXPECT_EQ(circle.GetPixelRadius(), 33);
    circle.ToMillimetre();
    const TCircle original = Populated();
    EXPECT_NEAR(circle.GetRadius(), 2, 1e-12);
    EXPECT_NEAR(circle.Diameter, 4, 1e-12);
    EXPECT_NEAR(circle.Area, original.Area, 1e-12);
    EXPECT_NEAR(circle.Roundness, 0.5, 1e-12);
    EXPECT_NEAR(circle.MaxRadius, 2.25, 1e-12);
    EXPECT_NEAR(circle.GetCenter().GlobalY, 5, 1e-12);
    EXPECT_EQ(circle.GetPixelRadius(), 33);
}

// Assignment transfers geometry, points, records, pixel box and check flag, while the target keeps
// its own number 5, pen width 1 and cleared fit flag. The copy constructor has no earlier number
// to keep, so the new circle gets -1 and not the 7 of its source.
TEST_F(CircleTest, AssignmentCopiesTheCircleButKeepsNumberPenAndFitFlag) {
    TCircle source = Populated();
    source.PenWidth = 3;
    source.FitValid = true;
    source.PixelBox = {1, 2, 3, 4};
    TCircle target;
    target.Number = 5;
    target = source;
    EXPECT_EQ(target.Number, 5);
    EXPECT_EQ(target.PenWidth, 1);
    EXPECT_FALSE(target.FitValid);
    EXPECT_EQ(target.PixelBox, source.PixelBox);
    EXPECT_EQ(target.GetPointCount(), 4);
    EXPECT_FALSE(target.Checked);
    EXPECT_EQ(target.Tolerances[TCircle::DiameterRecord].Nominal, 4.01);
    EXPECT_EQ(TCircle(source).Number, -1);
}

// Input points lie at x = 200, 220 and 240 with y left at 0. The probe at (103, 103) is close
// enough to the centre, the one at (242, 1) to the third point, and (150, 50) to neither.
TEST_F(CircleTest, HitOnTheCentreKeepsThePartIndexAndOnAnInputPointNumbersIt) {
    TCircle circle;
    circle.Center.PixelX = 100;
    circle.Center.PixelY = 100;
    circle.SetPointCount(3);
    for (int i = 0; i < 3; ++i)
        circle.Points[i].PixelX = 200 + 20 * i;
    TPoint2D hit;
    // A marker value: a hit on the centre copies the position but must not touch HitPart, so 9 has
    // to survive it. A hit on an input point then overwrites it with the point's number counted
    // from 1.
    hit.HitPart = 9;
    EXPECT_TRUE(circle.HitTest(TPoint2D(103, 103, clRed), hit));
    EXPECT_EQ(hit.HitPart, 9);
    EXPECT_EQ(hit.PixelX, 100);
    EXPECT_TRUE(circle.HitTest(TPoint2D(242, 1, clRed), hit));
    EXPECT_EQ(hit.HitPart, 3);
    EXPECT_EQ(hit.PixelX, 240);
    EXPECT_FALSE(circle.HitTest(TPoint2D(150, 50, clRed), hit));
}

TEST_F(CircleTest, PixelBoxFollowsTheRadiusAndStaysInsideTheIntRange) {
    PixelSize = 0.5;
    TCircle circle;
    circle.SetRadius(10.3);
    circle.Center.PixelX = 100;
    circle.Center.PixelY = -7;
    circle.UpdatePixelBox();
    EXPECT_DOUBLE_EQ(circle.GetPixelRadius(), 20.6);
    EXPECT_EQ(circle.PixelBox, (TRect{79, -27, 120, 13})); // truncated toward zero

    // Far off the drawing the box is clamped, never wrapped.
    circle.Center.PixelX = INT_MAX - 1;
    // The pixel radius becomes 2e12, far beyond an int. Converting such a double to int is
    // undefined in C++, so the limits have to be applied before the conversion.
    circle.SetRadius(1e12);
    circle.UpdatePixelBox();
    EXPECT_EQ(circle.PixelBox.Right, INT_MAX);
    EXPECT_EQ(circle.PixelBox.Top, INT_MIN);
    EXPECT_FALSE(circle.IsInImage() && circle.PixelBox.Left > 0);

    // Without a usable pixel size nothing changes.
    const TRect box = circle.PixelBox;
    // This size is too small to divide by. The update must leave both results alone even though
    // the radius is now 5: the box stays, and the pixel radius remains 1e12 / 0.5 = 2e12 from the
    // step before.
    PixelSize = 1e-9;
    circle.SetRadius(5);
    circle.UpdatePixelBox();
    EXPECT_EQ(circle.PixelBox, box);
    EXPECT_DOUBLE_EQ(circle.GetPixelRadius(), 2e12);
}

// Image y grows downwards while global y grows upwards. From the origin (-10, 10) the centre goes
// to (2 + 10) / 0.25 = 48 and (10 - 1) / 0.25 = 36, and radius 3 becomes 12 pixels, giving the box
// 36, 24, 60, 48. The real box keeps the upward axis, so its top 4 is larger than its bottom -2.
TEST_F(CircleTest, GlobalToPixelPlacesCentrePointsBoxesAndTheRealBox) {
    PixelSize = 0.25;
    TGrid grid;
    grid.SetImageOrigin(-10, 10);
    TCircle circle;
    circle.Center.GlobalX = 2;
    circle.Center.GlobalY = 1;
    circle.SetRadius(3);
    circle.SetPointCount(1);
    circle.Points[0].GlobalX = 5;
    circle.Points[0].GlobalY = 1;
    circle.GlobalToPixel(&grid);
    circle.UpdateRealBox();
    EXPECT_EQ(circle.Center.PixelX, 48);
    EXPECT_EQ(circle.Center.PixelY, 36);
    EXPECT_EQ(circle.Points[0].PixelX, 60);
    EXPECT_EQ(circle.GetPixelRadius(), 12);
    EXPECT_EQ(circle.PixelBox, (TRect{36, 24, 60, 48}));
    EXPECT_EQ(circle.RealBox, (TRealRect{-1, 4, 5, -2}));
}

// The pixel box decides whether Draw shows the circle; the canvas is 64 by 64, so a box starting
// at 1000 is outside it. DrawDual applies no such test and puts one ellipse on each canvas, in
// green and in black.
TEST_F(CircleTest, DrawsTheCircleOnlyOnTheDrawingButBothViewsAlways) {
    TRecordingCanvas canvas(64, 64), second(64, 64);
    TCircle circle;
    circle.Center.PixelX = 30;
    circle.Center.PixelY = 30;
    circle.PixelRadius = 10.7;
    circle.SetPointCount(2);
    circle.PixelBox = {19, 19, 40, 40};
    circle.PenWidth = 2;

    circle.Draw(&canvas);
    auto ellipses = canvas.CallsOf("Ellipse");
    ASSERT_EQ(ellipses.size(), 1u);
    EXPECT_EQ(ellipses[0].Args, (std::vector<int>{19, 19, 40, 40}));
    EXPECT_EQ(ellipses[0].Pen.Color, clLime);
    EXPECT_EQ(ellipses[0].Pen.Width, 2);
    EXPECT_EQ(ellipses[0].Brush.Style, bsClear);

    // Off the drawing: no circle and no input points, only the centre's own drawing.
    circle.PixelBox = {1000, 1000, 1021, 1021};
    canvas.ClearCalls();
    circle.Draw(&canvas);
    EXPECT_TRUE(canvas.CallsOf("Ellipse").empty());
    // The calls are not cleared first: the preceding Draw left no ellipse, so the single one found
    // afterwards comes from DrawDual.
    circle.DrawDual(&canvas, &second);
    ellipses = canvas.CallsOf("Ellipse");
    ASSERT_EQ(ellipses.size(), 1u);
    EXPECT_EQ(ellipses[0].Pen.Color, clGreen);
    ASSERT_EQ(second.CallsOf("Ellipse").size(), 1u);
    EXPECT_EQ(second.CallsOf("Ellipse")[0].Pen.Color, clBlack);

    circle.PixelBox = {19, 19, 40, 40};
    canvas.ClearCalls();
    circle.DrawColored(&canvas, 0x000007, 10);
    ellipses = canvas.CallsOf("Ellipse");
    ASSERT_EQ(ellipses.size(), 1u);
    EXPECT_EQ(ellipses[0].Pen.Color, 0x000007u);
    EXPECT_EQ(ellipses[0].Pen.Width, 10);

    // Each of the three methods meets a null canvas with one message and returns. A valid second
    // canvas does not spare DrawDual the message.
    tavro::MessageBoxRecorder boxes;
    circle.Draw(nullptr);
    circle.DrawDual(nullptr, &second);
    circle.DrawColored(nullptr, 0, 1);
    ASSERT_EQ(boxes.Calls().size(), 3u);
    EXPECT_EQ(boxes.Calls()[0].text, MessageTable().Text(0));
}

// A circle without input points still gets its tree node, which is why two nodes exist after two
// calls, but it has no place for a label. The index passed in counts from 0 and the text from 1,
// so 4 is shown as 5.
TEST_F(CircleTest, NodeAndNumberSitAtTheFirstInputPoint) {
    TTreeView tree;
    std::vector<TTreeNode*> nodes;
    TRecordingCanvas canvas(64, 64);
    TCircle circle;
    circle.AddTreeNode(&canvas, nullptr, &tree, nodes, 4);
    EXPECT_TRUE(canvas.CallsOf("TextRect").empty()); // no input point, no label
    circle.SetPointCount(2);
    circle.Points[0].PixelX = 10;
    circle.Points[0].PixelY = 12;
    circle.AddTreeNode(&canvas, nullptr, &tree, nodes, 4);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[1]->Text(), "[ 5 ] " + MessageTable().Text(2008));
    EXPECT_EQ(nodes[1]->ImageIndex(), 4);
    EXPECT_EQ(nodes[1]->StateIndex(), 2);
    ASSERT_EQ(canvas.CallsOf("TextRect").size(), 1u);
    EXPECT_EQ(canvas.CallsOf("TextRect")[0].Args[4], 13);
    EXPECT_EQ(circle.Points[1].HitPart, 2);
}

// Fits

TEST_F(CircleTest, FitWritesTheCircleAndFailuresKeepWhatWasWritten) {
    tavro::MessageBoxRecorder boxes;
    PixelSize = 0.5;
    TCircle circle;
    circle.SetPointCount(3);
    // All three points are 10 from (5, 5). Three points determine the circle exactly, so the
    // extreme radii equal the radius and the roundness is 0. The pixel radius is 10 / 0.5 = 20.
    const double pts[3][2] = {{15, 5}, {5, 15}, {-5, 5}};
    for (int i = 0; i < 3; ++i) {
        circle.Points[i].GlobalX = pts[i][0];
        circle.Points[i].GlobalY = pts[i][1];
    }
    ASSERT_TRUE(circle.FitLeastSquares());
    EXPECT_NEAR(circle.Center.GlobalX, 5, 1e-12);
    EXPECT_NEAR(circle.Center.GlobalY, 5, 1e-12);
    EXPECT_NEAR(circle.GetRadius(), 10, 1e-12);
    EXPECT_NEAR(circle.Diameter, 20, 1e-12);
    EXPECT_NEAR(circle.GetPixelRadius(), 20, 1e-12);
    EXPECT_EQ(circle.MaxRadius, circle.GetRadius());
    EXPECT_EQ(circle.Roundness, 0);
    EXPECT_NEAR(circle.Area, 314.15926535, 1e-8);
    EXPECT_TRUE(boxes.Calls().empty());

    // Four points: the extreme distances from the fitted centre.
    circle.SetPointCount(4);
    // These points lie on no common circle: the chords crossing at the origin would need equal
    // products, but 11 * 10 = 110 and 10 * 9 = 90. The fit has to leave residuals, so the
    // roundness is above 0.
    const double four[4][2] = {{11, 0}, {0, 10}, {-10, 0}, {0, -9}};
    for (int i = 0; i < 4; ++i) {
        circle.Points[i].GlobalX = four[i][0];
        circle.Points[i].GlobalY = four[i][1];
    }
    ASSERT_TRUE(circle.FitLeastSquares());
    EXPECT_GT(circle.Roundness, 0);
    EXPECT_DOUBLE_EQ(circle.Roundness, circle.MaxRadius - circle.MinRadius);

    // No pixel size: centre and radius written, nothing else, no message.
    const double oldPixelRadius = circle.GetPixelRadius(), oldArea = circle.Area;
    // Moving this point makes the new fit differ from the old. The radius drops to about 9.76,
    // while the previous one, slightly above 10, falls outside the accepted range of 9 to 10, so
    // the last check of this stage proves the radius was written.
    circle.Points[0].GlobalX = 10;
    PixelSize = 0;
    EXPECT_FALSE(circle.FitLeastSquares());
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_EQ(circle.GetPixelRadius(), oldPixelRadius);
    EXPECT_EQ(circle.Area, oldArea);
    EXPECT_NEAR(circle.GetRadius(), 9.5, 0.5);

    // Collinear points fix no circle: message text 3, the circle as it was.
    PixelSize = 0.5;
    // Taken after the failed stage, so it holds the newly written centre and radius. The points on
    // y = 2x must leave exactly these in place, and the message must be the first one recorded in
    // the whole test.
    const TCircle before = circle;
    for (int i = 0; i < 4; ++i) {
        circle.Points[i].GlobalX = i;
        circle.Points[i].GlobalY = 2 * i;
    }
    EXPECT_FALSE(circle.FitLeastSquares());
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, MessageTable().Text(3));
    EXPECT_EQ(circle.GetRadius(), before.GetRadius());
    EXPECT_EQ(circle.Center.GlobalX, before.Center.GlobalX);
}

// The pixel fit reads and writes pixel fields. The radius 1.5 and global centre 99 are unrelated
// to the pixel points, so any write to them would be noticed.
TEST_F(CircleTest, PixelFitTruncatesTheCentreAndTouchesNothingElse) {
    TCircle circle;
    circle.SetRadius(1.5);
    circle.Center.GlobalX = 99;
    circle.SetPointCount(4);
    // Radius 20 about (13, -4).
    const int d[4][2] = {{20, 0}, {0, 20}, {-20, 0}, {0, -20}};
    for (int i = 0; i < 4; ++i) {
        circle.Points[i].PixelX = 13 + d[i][0];
        circle.Points[i].PixelY = -4 + d[i][1];
    }
    ASSERT_TRUE(circle.FitPixelCircle());
    EXPECT_EQ(circle.Center.PixelX, 13);
    EXPECT_EQ(circle.Center.PixelY, -4);
    EXPECT_NEAR(circle.GetPixelRadius(), 20, 1e-9);
    EXPECT_EQ(circle.GetRadius(), 1.5);
    EXPECT_EQ(circle.Center.GlobalX, 99);

    // A centre between pixels is truncated toward zero: (12.5, -3.5).
    const int odd[4][2] = {{12, -4}, {13, -4}, {13, -3}, {12, -3}};
    for (int i = 0; i < 4; ++i) {
        circle.Points[i].PixelX = odd[i][0];
        circle.Points[i].PixelY = odd[i][1];
    }
    ASSERT_TRUE(circle.FitPixelCircle());
    EXPECT_EQ(circle.Center.PixelX, 12);
    EXPECT_EQ(circle.Center.PixelY, -3);
}

// PointsNeeded limits how many points are looked at, and the point count limits it again when
// fewer exist. An offset of 1e-11 still counts as the same place, 2e-10 as another.
TEST_F(CircleTest, DistinctPointsAreCountedAmongTheFirstNeededOnes) {
    struct Case {
        const char* name;
        std::vector<std::array<double, 2>> points;
        int needed;
        bool distinct;
    };
    // The first row holds at least (0, 0), (1, 0) and (2, 2), enough despite the near duplicates.
    // In the third row the first three points give two places, and the fourth, which would make
    // three, must not be counted.
    const Case cases[] = {
        {"five with three coinciding", {{0, 0}, {1, 0}, {0, 5e-11}, {2, 2}, {1e-10, 0}}, 5, true},
        {"four in two pairs", {{0, 0}, {1, 1}, {0, 0}, {1, 1 + 1e-11}}, 4, false},
        {"only the first needed count", {{0, 0}, {0, 0}, {1, 1}, {2, 2}}, 3, false},
        {"needed beyond the points", {{0, 0}, {1, 1}}, 5, false},
        {"just apart", {{0, 0}, {2e-10, 0}, {0, 2e-10}}, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCircle circle;
        circle.SetPointCount(static_cast<int>(c.points.size()));
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            circle.Points[i].GlobalX = c.points[i][0];
            circle.Points[i].GlobalY = c.points[i][1];
        }
        PointsNeeded = c.needed;
        EXPECT_EQ(circle.HasThreeDistinctPoints(), c.distinct);
    }
    // Pixel positions one pixel apart are distinct; equal ones are not.
    TCircle circle;
    // With the defaults at 0 the points are (0, 0), (1, 0) and (0, 1). Resetting the last one puts
    // it back on the first and leaves two places.
    circle.SetPointCount(3);
    circle.Points[1].PixelX = 1;
    circle.Points[2].PixelY = 1;
    PointsNeeded = 3;
    EXPECT_TRUE(circle.HasThreeDistinctPixelPoints());
    circle.Points[2].PixelY = 0;
    EXPECT_FALSE(circle.HasThreeDistinctPixelPoints());
}

// Quantities and the result table

TEST_F(CircleTest, TruePositionAndRoundnessAreAlwaysFlaggedOnceToleranced) {
    struct Case {
        double tolerance;
        double expectedExcess;
    };
    // A zone from 0: within it no verdict and no excess, beyond it the excess.
    for (const Case& c : {Case{0.05, 0.0}, Case{0.03, 0.01}}) {
        TCircle circle;
        circle.Center.LocalX = 10.02;
        circle.Center.LocalY = 5.00;
        circle.Tolerances[TCircle::CXRecord].Nominal = 10;
        circle.Tolerances[TCircle::CYRecord].Nominal = 5;
        TStandardValue_Tolerance& position = circle.Tolerances[TCircle::PositionRecord];
        position.UpperTol = c.tolerance;
        position.UpperSet = true;
        circle.EvaluatePosition();
        EXPECT_NEAR(circle.Tolerances[TCircle::CXRecord].Deviation, 0.02, 1e-12);
        EXPECT_NEAR(position.Nominal, 0.04, 1e-12);
        EXPECT_TRUE(position.NominalSet);
        EXPECT_EQ(position.OutOfTolerance, c.expectedExcess > 0);
        EXPECT_NEAR(position.Excess, c.expectedExcess, 1e-12);
    }
    TCircle circle;
    circle.Roundness = 0.01;
    // Without an upper limit the measured roundness is stored and no verdict is given. Unlike the
    // position record, this one keeps NominalSet false.
    circle.EvaluateRoundness();
    EXPECT_EQ(circle.Tolerances[TCircle::RoundnessRecord].Nominal, 0.01);
    EXPECT_FALSE(circle.Tolerances[TCircle::RoundnessRecord].OutOfTolerance);
    EXPECT_FALSE(circle.Tolerances[TCircle::RoundnessRecord].NominalSet);
    circle.Tolerances[TCircle::RoundnessRecord].UpperTol = 0.01;
    circle.Tolerances[TCircle::RoundnessRecord].UpperSet = true;
    circle.EvaluateRoundness();
    // Equal to its zone: met.
    EXPECT_FALSE(circle.Tolerances[TCircle::RoundnessRecord].OutOfTolerance);
    EXPECT_EQ(circle.Tolerances[TCircle::RoundnessRecord].Excess, 0);
    circle.Roundness = 0.011;
    circle.EvaluateRoundness();
    EXPECT_TRUE(circle.Tolerances[TCircle::RoundnessRecord].OutOfTolerance);
    EXPECT_NEAR(circle.Tolerances[TCircle::RoundnessRecord].Excess, 0.001, 1e-12);
}

// Concentricity is twice the distance between the two centres in local coordinates. From (1, 2)
// the point and the arc are 0.05 away, giving 0.1, and the circle and the ellipse 0.1 away, giving
// 0.2, which exceeds the zone of 0.15 by 0.05.
TEST_F(CircleTest, ConcentricityToEachKindOfDatum) {
    std::vector<std::unique_ptr<TElement>> elements;
    auto point = std::make_unique<TPoint2D>();
    point->LocalX = 1.03;
    point->LocalY = 2.04;
    elements.push_back(std::move(point));
    auto datumCircle = std::make_unique<TCircle>();
    datumCircle->Center.LocalX = 1;
    datumCircle->Center.LocalY = 2.1;
    elements.push_back(std::move(datumCircle));
    auto arc = std::make_unique<TArc>();
    arc->Center.LocalX = 0.97;
    arc->Center.LocalY = 1.96;
    elements.push_back(std::move(arc));
    auto ellipse = std::make_unique<TEllipse>();
    ellipse->Center.LocalX = 1.06;
    ellipse->Center.LocalY = 2.08;
    elements.push_back(std::move(ellipse));
    auto other = std::make_unique<TPoint2D>();
    // The object is still a TPoint2D with coordinates. Changing its name is enough to rule it out
    // as a datum, so the kind is taken from the name and not from the C++ type.
    other->Name = "Rectangle"; // a kind without a reference point
    elements.push_back(std::move(other));

    struct Case {
        const char* name;
        int datumIndex;
        double expected; // < 0: the record stays as it was
    };
    const Case cases[] = {
        {"point", 0, 0.1},          {"circle", 1, 0.2},    {"arc", 2, 0.1},
        {"ellipse", 3, 0.2},        {"other kind", 4, -1}, {"index past the list", 5, -1},
        {"negative index", -2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCircle circle;
        circle.Center.LocalX = 1;
        circle.Center.LocalY = 2;
        TStandardValue_Tolerance& record = circle.Tolerances[TCircle::ConcentricityRecord];
        record.HasDatum = true;
        record.DatumIndex = c.datumIndex;
        // A marker: if the datum cannot be used, the evaluation must leave 42 and both flags as
        // they are. The list has indices 0 to 4, so 5 tests the first index past its end.
        record.Nominal = 42;
        record.UpperTol = 0.15;
        record.UpperSet = true;
        circle.EvaluateTolerances(elements);
        if (c.expected < 0) {
            EXPECT_EQ(record.Nominal, 42);
            EXPECT_FALSE(record.OutOfTolerance);
            EXPECT_FALSE(record.NominalSet);
        } else {
            EXPECT_NEAR(record.Nominal, c.expected, 1e-12);
            EXPECT_TRUE(record.NominalSet);
            EXPECT_EQ(record.OutOfTolerance, c.expected > 0.15);
            EXPECT_NEAR(record.Excess, c.expected > 0.15 ? c.expected - 0.15 : 0.0, 1e-12);
        }
    }
}

// The upper limit is 20 + 0.02, so a diameter of 20.05 exceeds it by 0.03. Floats near 20 are
// about 2e-6 apart, which is why the excess gets a wider tolerance than the deviation. The area
// has no limits and is never flagged.
TEST_F(CircleTest, PlainQuantitiesAreJudgedByTheirLimits) {
    std::vector<std::unique_ptr<TElement>> none;
    TCircle circle;
    circle.Diameter = 20.05;
    circle.Area = 314.0;
    TStandardValue_Tolerance& diameter = circle.Tolerances[TCircle::DiameterRecord];
    EnterLimits(diameter, 20, 0.02);
    circle.EvaluateTolerances(none);
    EXPECT_TRUE(diameter.OutOfTolerance);
    EXPECT_NEAR(diameter.Excess, 0.03, 1e-5); // judged as displayed, in single precision
    EXPECT_NEAR(diameter.Deviation, 0.05, 1e-12);
    EXPECT_FALSE(circle.Tolerances[TCircle::AreaRecord].OutOfTolerance);

    // Nominals never entered show the measured values; no deviation follows from them.
    circle.DefaultNominals();
    // DefaultNominals copies the measured value without raising NominalSet, which keeps it apart
    // from an entered nominal; the 20 entered for the diameter is not overwritten.
    EXPECT_EQ(circle.Tolerances[TCircle::AreaRecord].Nominal, 314.0);
    EXPECT_FALSE(circle.Tolerances[TCircle::AreaRecord].NominalSet);
    EXPECT_EQ(diameter.Nominal, 20);
}

TEST_F(CircleTest, ResultRowsHideByTheFlagsOfTheirRowAndTheNext) {
    struct Case {
        const char* name;
        std::vector<int> clear;                   // flags cleared
        std::vector<std::pair<int, int>> heights; // row, expected height
    };
    // Flags 14 to 23 belong to rows 1 to 10, so clearing 15 hides row 2. A hidden row gets height
    // -1 when the next row is hidden too, and 0 when the next is shown or there is none. Clearing
    // 15 and 16 thus gives -1, 0 and then 24.
    const Case cases[] = {
        {"all shown", {}, {{1, 24}, {10, 24}}},
        {"all hidden", {14, 15, 16, 17, 18, 19, 20, 21, 22, 23}, {{1, -1}, {5, -1}, {9, -1}, {10, 0}}},
        {"one hidden before a shown row", {15}, {{1, 24}, {2, 0}, {3, 24}}},
        {"two hidden", {15, 16}, {{2, -1}, {3, 0}, {4, 24}}},
        {"last hidden", {23}, {{9, 24}, {10, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutputQuantityFlags flags;
        for (int f : c.clear)
            flags.Flags[f] = false;
        // The table starts with two rows and must be grown to eleven, a heading and ten
        // quantities. The grid and the caption may be null.
        TStringGrid table(4, 2);
        TCircle circle;
        circle.FillResultGrid(nullptr, &table, nullptr, 0, flags);
        ASSERT_EQ(table.RowCount(), 11);
        for (auto [row, height] : c.heights)
            EXPECT_EQ(table.RowHeight(row), height) << "row " << row;
    }
}

TEST_F(CircleTest, ResultTableShowsValuesNominalsAndExcesses) {
    TGrid grid;
    grid.SetMode(TGridMode::Translated);
    grid.PartOrigin.GlobalX = 1;
    grid.PartOrigin.GlobalY = 1;
    TCircle circle;
    circle.Center.GlobalX = 11.02;
    circle.Center.GlobalY = 6;
    circle.SetRadius(2.5);
    circle.Diameter = 5;
    circle.Roundness = 0.004;
    EnterNominal(circle.Tolerances[TCircle::CXRecord], 10);
    EnterNominal(circle.Tolerances[TCircle::CYRecord], 5);
    circle.Tolerances[TCircle::PositionRecord].UpperTol = 0.05;
    circle.Tolerances[TCircle::PositionRecord].UpperSet = true;
    // Must come before EvaluatePosition, which works from the local centre; the global one would
    // give a deviation of 1.02 in x.
    circle.GlobalToLocal(&grid);
    circle.EvaluatePosition();

    TStringGrid table(4, 11);
    // Marks a cell in the last row, so the end of the test can tell a cell left alone from one
    // written empty.
    table.SetCell(1, 10, "old");
    TControl caption;
    // The index 2 appears in the caption as 3. The roundness was not evaluated beforehand, so its
    // row shows that filling the table does this itself.
    circle.FillResultGrid(&grid, &table, &caption, 2, OutputQuantityFlags());
    EXPECT_EQ(caption.Caption(), MessageTable().Text(1510) + "3 : " + MessageTable().Text(2008));
    EXPECT_EQ(table.Cell(0, 1), MessageTable().Text(2057));
    EXPECT_EQ(table.Cell(1, 1), "10.020");
    EXPECT_EQ(table.Cell(2, 1), "10.000");
    EXPECT_EQ(table.Cell(1, 3), "5.000");
    EXPECT_EQ(table.Cell(2, 3), "5.000"); // default nominal: the measured value
    EXPECT_EQ(table.Cell(3, 3), "");
    EXPECT_EQ(table.Cell(1, 8), "0.040");
    EXPECT_EQ(table.Cell(2, 8), "");
    EXPECT_EQ(table.Cell(3, 8), "");      // within its zone: no excess shown
    EXPECT_EQ(table.Cell(1, 9), "0.004"); // roundness, evaluated on the way
    EXPECT_EQ(table.Cell(3, 9), "");
    EXPECT_EQ(table.Cell(0, 10), MessageTable().Text(2081));
    EXPECT_EQ(table.Cell(1, 10), "old"); // no datum: the row writes only its label
}

// Point input

class CircleInputTest : public CircleTest {
protected:
    // The base set-up runs first so that this pixel size is the one in force. A power of two is
    // exact in binary, so 50 pixels are exactly 50 / 128 = 0.390625.
    void SetUp() override {
        CircleTest::SetUp();
        PixelSize = 1.0 / 128;
    }

    // Plays the caller's part: the counter is raised before the pick is handed on, and InputPoint
    // compares it with PointsNeeded to recognise the last one. The result is true when the pick
    // completes a circle, false while more are needed or the input has ended without one.
    bool Pick(int x, int y) {
        ++PointsTaken;
        return set.WorkCircle.InputPoint(x, y, &set, &calibration);
    }

    TCalibrate calibration = ExactCalibration();
    TGeometricSet set;
    tavro::MessageBoxRecorder boxes;
};

// The three picks are each 50 pixels from (200, 200). The last one fits, adds the element and
// clears counter and input points, leaving the set ready for another circle.
TEST_F(CircleInputTest, TheLastPickFitsAndAddsOneCircleAtItsCentre) {
    PointsNeeded = 3;
    EXPECT_FALSE(Pick(250, 200));
    EXPECT_FALSE(Pick(200, 150));
    EXPECT_EQ(set.InputPoints.size(), 2u);
    EXPECT_TRUE(set.Elements.empty());
    EXPECT_TRUE(Pick(150, 200));
    EXPECT_EQ(PointsTaken, 0);
    EXPECT_TRUE(set.InputPoints.empty());
    EXPECT_TRUE(boxes.Calls().empty());
    ASSERT_EQ(set.Elements.size(), 1u);
    // A cast to a reference throws if the element is of another type, so the checks below cannot
    // run on the wrong object.
    const auto& circle = dynamic_cast<const TCircle&>(*set.Elements[0]);
    const TImgPoint centre = Stage(calibration, 200, 200);
    EXPECT_NEAR(circle.GetCenter().GlobalX, centre.RealX, 1e-9);
    EXPECT_NEAR(circle.GetCenter().GlobalY, centre.RealY, 1e-9);
    EXPECT_NEAR(circle.GetRadius(), 50.0 / 128, 1e-9);
    // The shortened pi is part of the expected result: with full precision the area would differ
    // by about 1.4e-11, more than the tolerance allows.
    EXPECT_NEAR(circle.Area, circle.GetRadius() * circle.GetRadius() * 3.1415926535, 1e-12);
    ASSERT_EQ(circle.GetPointCount(), 1);
    EXPECT_EQ(circle.GetPoints()[0].GlobalX, circle.GetCenter().GlobalX);
    // The working circle keeps the points it was fitted to, its centre at the camera pixel.
    EXPECT_EQ(set.WorkCircle.GetPointCount(), 3);
    EXPECT_EQ(set.WorkCircle.GetCenter().PixelX, 200);

    // The next input starts afresh and adds a second circle.
    EXPECT_FALSE(Pick(300, 100));
    EXPECT_FALSE(Pick(320, 120));
    EXPECT_TRUE(Pick(300, 140));
    EXPECT_EQ(set.Elements.size(), 2u);
}

// The last pick returns false here as well, and the input still ends: counter and input points are
// cleared and no element is added. The next case can therefore begin at once on the same set.
TEST_F(CircleInputTest, RepeatedOrCollinearPointsEndTheInputWithTheirMessage) {
    struct Case {
        const char* name;
        std::array<std::array<int, 2>, 4> picks;
        int message;
    };
    // The first row has two places, which also lie on one line, yet message 2 is expected. The
    // check for distinct points must therefore come before the one for collinear points.
    const Case cases[] = {
        {"same points", {{{10, 10}, {20, 20}, {10, 10}, {20, 20}}}, 2},
        {"same line", {{{10, 10}, {20, 20}, {30, 30}, {45, 45}}}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointsNeeded = 4;
        // A new recorder for each case, so the count of one message refers to this case alone.
        tavro::MessageBoxRecorder shown;
        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE(Pick(c.picks[i][0], c.picks[i][1]));
        ASSERT_EQ(shown.Calls().size(), 1u);
        EXPECT_EQ(shown.Calls()[0].text, MessageTable().Text(c.message));
        EXPECT_EQ(PointsTaken, 0);
        EXPECT_TRUE(set.InputPoints.empty());
        EXPECT_TRUE(set.Elements.empty());
    }
}

// The calibration and PixelSize are the same as for a metric set, so the fit itself yields 50 /
// 128. The conversion to inches has to reach both the radius and the centre of the element that is
// added.
TEST_F(CircleInputTest, AnInchSetHoldsTheCircleInInches) {
    set.InchUnits = true;
    PointsNeeded = 3;
    Pick(250, 200);
    Pick(200, 150);
    ASSERT_TRUE(Pick(150, 200));
    const auto& circle = dynamic_cast<const TCircle&>(*set.Elements.at(0));
    EXPECT_NEAR(circle.GetRadius(), MillimetresToInches(50.0 / 128), 1e-9);
    EXPECT_NEAR(circle.GetCenter().GlobalX, MillimetresToInches(Stage(calibration, 200, 200).RealX), 1e-9);
}

// A refused pick ends the whole input: the counter goes from 1 back to 0 and no point is kept.
TEST_F(CircleInputTest, APickTheCalibrationCannotPlaceIsRefused) {
    calibration.CalibrateMethod = 9; // no mapping
    PointsNeeded = 3;
    EXPECT_FALSE(Pick(250, 200));
    EXPECT_EQ(PointsTaken, 0);
    EXPECT_TRUE(set.InputPoints.empty());
    // Raised by hand because this call bypasses Pick(). Without a set there is nowhere to store
    // the point, but the counter still has to be cleared.
    ++PointsTaken;
    EXPECT_FALSE(set.WorkCircle.InputPoint(1, 1, nullptr, &calibration));
    EXPECT_EQ(PointsTaken, 0);
}

// The same circle record is first accepted and then refused after one field turns into NAN, so
// that field alone decides.
TEST_F(CircleInputTest, ImageRecordsWithValuesThatAreNotFiniteAddNothing) {
    TImgCircle circle;
    circle.Center = Real(1, 2);
    circle.Radius = 3;
    EXPECT_TRUE(set.AddImageElement(circle));
    circle.MaxRadius = NAN;
    EXPECT_FALSE(set.AddImageElement(circle));
    TImgArc arc;
    arc.ArcPoints[2].RealY = INFINITY;
    EXPECT_FALSE(set.AddImageElement(arc));
    // Made finite again before the angle is spoiled; otherwise the point would still cause the
    // refusal and the angle would go untested.
    arc.ArcPoints[2].RealY = 0;
    arc.ArcAngle = NAN;
    EXPECT_FALSE(set.AddImageElement(arc));
    EXPECT_EQ(set.Elements.size(), 1u);
}

} // namespace
