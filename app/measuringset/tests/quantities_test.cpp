/*
 * Checks that posting a named quantity of a geometric element sends the SPC side the same number
 * the element's result table shows. A fixture builds one element of each class in a rotated and
 * shifted part frame, with a recorder standing in for the SPC window. A test usually fills the
 * result table first, which brings the local coordinates up to date, then calls a posting routine
 * and inspects the recorded values or calls. Further tests cover rejected names, classes and
 * indices, the order of refreshes after a post, and the units of angles and lengths.
 */
#include "geometricset.h"

#include "formatfloat.h"
#include "kdmessage.h"
#include "spcseam.h"
#include "stringgrid.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// An SPC window with items that complete a subgroup every fifth value; it records every call in
// order.
class TSpcRecorder : public TSpcSeam, public TQuantityPublisher {
public:
    // Valid item numbers run from 0 to Items - 1, so 3 is the first one out of range; a test sets
    // this to 0 to leave no valid item at all.
    int Items = 3;
    std::vector<std::pair<int, double>> Values;
    // Both interfaces write to this one list, so a test can check the order of calls across the
    // SPC window and the publisher, not just within each.
    std::vector<std::string> Calls;

    int ItemCount() const override { return Items; }
    // The new value is stored before counting, so it counts itself. Only values of the same item
    // count: the fifth, tenth and so on for item 2 return true, while a first value for item 0
    // returns false whatever item 2 has received.
    bool AddValue(int item, double value) override {
        Values.emplace_back(item, value);
        Calls.push_back("AddValue " + std::to_string(item));
        int count = 0;
        for (const auto& posted : Values)
            count += posted.first == item;
        return count % 5 == 0;
    }
    void ShowAnalysis(int item) override { Calls.push_back("ShowAnalysis " + std::to_string(item)); }
    void ShowDataGrid() override { Calls.push_back("ShowDataGrid"); }
    void ShowItemRow(int item) override { Calls.push_back("ShowItemRow " + std::to_string(item)); }
    // The three decimals are fixed here and do not follow the message table's format, so 4.5 is
    // recorded as "4.500" even though the fixture shows twelve decimals.
    void PublishValue(int item, double value) override {
        Calls.push_back("PublishValue " + std::to_string(item) + " " + tavro::FormatFloat("0.000", value));
    }
    // Clears the recordings but leaves Items as the test set it.
    void Reset() {
        Values.clear();
        Calls.clear();
    }
};

using Routine = void (TGeometricSet::*)(int, int, std::string);

// One element of each class in a rotated and translated part frame, every value distinct, and the
// result tables shown with twelve decimals, so a posted value can be compared with its row.
class QuantitiesTest : public ::testing::Test {
protected:
    // The order must match the order in which the constructor appends the elements, because these
    // values are used as indices into the set. The case table repeats them as plain numbers, so
    // inserting an element in the middle means changing all three places.
    enum Index {
        PointIndex,
        LineIndex,
        DepthIndex,
        RectangleIndex,
        EllipseIndex,
        CrossIndex,
        RegressionIndex,
        CircleIndex,
        ArcIndex,
        PairIndex
    };

    QuantitiesTest() : table(4, 1) {
        // The message table outlives the fixture, so this format would leak into later tests if
        // the destructor did not put "0.000" back.
        MessageTable().NumberFormat = "0.000000000000";
        set.SpcItems = &spc;
        // With a rotation and an offset, local coordinates differ from global ones, so posting the
        // wrong kind cannot go unnoticed.
        set.Grid.SetMode(TGridMode::RotatedTranslated);
        set.Grid.RotOrigin.Angle = 0.3;
        set.Grid.RotOrigin.GlobalX = 2.5;
        set.Grid.RotOrigin.GlobalY = -1.75;

        auto point = std::make_unique<TPoint2D>();
        point->GlobalX = 3.25;
        point->GlobalY = -1.5;
        point->PositionTolerance().Nominal = 0.0421;
        // The set takes ownership here and the local pointer is left null, so each element has to
        // be fully set up before it is moved in.
        set.Elements.push_back(std::move(point));

        auto line = std::make_unique<TLine>(TLine::Between(1.25, 2.5, 7.75, -3.125));
        SetGeometricValues(*line);
        set.Elements.push_back(std::move(line));

        auto depth = std::make_unique<TDepth>();
        depth->EndPoint.GlobalX = 0.5;
        depth->EndPoint.GlobalY = 0.25;
        // Derived values are refreshed only after their inputs are set: length and deltas after
        // the end point, depth after both heights. The heights differ by 3.125, a number no other
        // depth input uses.
        depth->UpdateLengthAndDeltas();
        depth->FirstHeight = 12.5;
        depth->SecondHeight = 9.375;
        depth->UpdateDepth();
        set.Elements.push_back(std::move(depth));

        auto rectangle = std::make_unique<TRectangle>();
        rectangle->Width = 4.5;
        rectangle->Height = 2.125;
        set.Elements.push_back(std::move(rectangle));

        auto ellipse = std::make_unique<TEllipse>();
        ellipse->Center.GlobalX = 5.5;
        ellipse->Center.GlobalY = 6.25;
        // MA has to stay larger than MB, since the case table expects Ellipse_MA in row 3 as the
        // major row and Ellipse_MB in row 4.
        ellipse->MA = 3.5;
        ellipse->MB = 1.25;
        // Set by hand to agree with the axes: pi * 3.5 * 1.25 is about 13.744.
        ellipse->Area = 13.74;
        ellipse->Tolerances[TEllipse::PositionRecord].Nominal = 0.033;
        set.Elements.push_back(std::move(ellipse));

        auto cross = std::make_unique<TTwoLineCrossPoint>();
        cross->GlobalX = -4.125;
        cross->GlobalY = 8.5;
        cross->Angle = 30.5;
        cross->PositionTolerance().Nominal = 0.017;
        set.Elements.push_back(std::move(cross));

        auto regression = std::make_unique<TRegressionLine>();
        // Only the first point spells out std::pair; that fixes the element type for the braced
        // points after it. The steps in y are 0.8, 1.3 and 0.7 for equal steps in x, so no
        // straight line meets all four points and the shifts have something to measure.
        for (auto [x, y] : {std::pair{0.0, 0.1}, {1.0, 0.9}, {2.0, 2.2}, {3.0, 2.9}}) {
            TPoint2D p;
            p.GlobalX = x;
            p.GlobalY = y;
            regression->InputPoints.push_back(p);
        }
        // The line has to be fitted from the input points before its length, deltas and shifts can
        // be worked out from it.
        regression->Fit();
        regression->UpdateLengthAndDeltas();
        regression->ComputeShifts();
        SetGeometricValues(*regression);
        set.Elements.push_back(std::move(regression));

        auto circle = std::make_unique<TCircle>();
        circle->Center.GlobalX = -6.75;
        circle->Center.GlobalY = 2.5;
        circle->SetRadius(4.25);
        circle->Diameter = 8.5;
        // The limits lie 0.0625 above and below the radius of 4.25, so the three radius rows show
        // different numbers and a mix-up between them fails.
        circle->MaxRadius = 4.3125;
        circle->MinRadius = 4.1875;
        circle->Area = 56.745;
        circle->Tolerances[TCircle::PositionRecord].Nominal = 0.029;
        circle->Tolerances[TCircle::ConcentricityRecord].Nominal = 0.0075;
        circle->Tolerances[TCircle::ConcentricityRecord].HasDatum = true;
        set.Elements.push_back(std::move(circle));

        auto arc = std::make_unique<TArc>();
        arc->Center.GlobalX = 9.125;
        arc->Center.GlobalY = -3.5;
        arc->Radius = 2.75;
        arc->Diameter = 5.5;
        arc->StartAngle = 30.5;
        arc->EndAngle = 145.25;
        // Kept consistent with the fields above by hand: 145.25 - 30.5 = 114.75 degrees, which at
        // radius 2.75 gives a length of about 5.508. Other tests expect exactly 114.75 to be
        // posted.
        arc->ArcAngle = 114.75;
        arc->ArcLength = 5.5077;
        arc->Tolerances[TArc::PositionRecord].Nominal = 0.061;
        set.Elements.push_back(std::move(arc));

        // The two lines are deliberately not quite parallel: the first rises 0.125 over 10.25 and
        // the second 0.375 over 7.75. They also differ in length, which keeps the average, maximum
        // and minimum rows apart.
        set.Elements.push_back(std::make_unique<TParallelLine>(TLine::Between(0.5, 0.25, 10.75, 0.375),
                                                               TLine::Between(1.5, 3.125, 9.25, 3.5)));
    }
    ~QuantitiesTest() override { MessageTable().NumberFormat = "0.000"; }

    // Distinct geometric values, each shown as measured against a datum.
    static void SetGeometricValues(TLine& line) {
        // Relies on the records from straightness to perpendicularity having consecutive numbers.
        // Each gets its own nominal, for example 0.003 for r = 2, and adding 1 keeps a record
        // numbered 0 from getting a zero value.
        for (int r = TLine::StraightnessRecord; r <= TLine::PerpendicularityRecord; ++r) {
            auto& record = line.Tolerances[static_cast<std::size_t>(r)];
            record.Nominal = 0.001 * (r + 1);
            record.HasDatum = true;
            record.AngleSet = true;
        }
    }

    // The element's result table as the result window shows it.
    void ShowResult(int index) {
        // Without clearing, text left by an element with more rows could stand in for a row the
        // current element never filled.
        table.ClearCells();
        // Besides filling the table, this is the step the tests rely on to convert the element to
        // the current part frame and units before they post from it.
        set.ElementAt(index)->FillResultGrid(&set.Grid, &table, nullptr, index, set.OutputFlags);
    }

    // Declared before the set, which keeps a pointer to it; members are destroyed in reverse
    // order, so the recorder outlives the set.
    TSpcRecorder spc;
    TStringGrid table;
    TGeometricSet set;
};

// One posting call and the place where its value should appear: the routine to call, the element
// index to pass, the quantity name, and the row to compare with.
struct Case {
    Routine Post;
    int Element;
    const char* Name;
    int Row; // of the element's result table
};

// Rows count up from 1 without gaps for each element, in the order its result table lists them. A
// row added to or removed from a result table therefore shifts the numbers of all entries after it
// for that element.
const Case kCases[] = {
    {&TGeometricSet::PostPoint2DQuantity, 0, "Point2D_X", 1},
    {&TGeometricSet::PostPoint2DQuantity, 0, "Point2D_Y", 2},
    {&TGeometricSet::PostPoint2DQuantity, 0, "Point2D_SVT_PositionRFS", 3},
    {&TGeometricSet::PostLineQuantity, 1, "Line_Length", 1},
    {&TGeometricSet::PostLineQuantity, 1, "Line_SX", 2},
    {&TGeometricSet::PostLineQuantity, 1, "Line_SY", 3},
    {&TGeometricSet::PostLineQuantity, 1, "Line_EX", 4},
    {&TGeometricSet::PostLineQuantity, 1, "Line_EY", 5},
    {&TGeometricSet::PostLineQuantity, 1, "Line_DeltaX", 6},
    {&TGeometricSet::PostLineQuantity, 1, "Line_DeltaY", 7},
    {&TGeometricSet::PostLineQuantity, 1, "Line_SVT_Straightness", 8},
    {&TGeometricSet::PostLineQuantity, 1, "Line_SVT_Parallelism", 9},
    {&TGeometricSet::PostLineQuantity, 1, "Line_SVT_Angularity", 10},
    {&TGeometricSet::PostLineQuantity, 1, "Line_SVT_Perpendicularity", 11},
    {&TGeometricSet::PostDepthQuantity, 2, "Depth_Depth", 1},
    {&TGeometricSet::PostRectangleQuantity, 3, "Rectangle_WIDTH", 1},
    {&TGeometricSet::PostRectangleQuantity, 3, "Rectangle_HEIGHT", 2},
    {&TGeometricSet::PostEllipseQuantity, 4, "Ellipse_CX", 1},
    {&TGeometricSet::PostEllipseQuantity, 4, "Ellipse_CY", 2},
    {&TGeometricSet::PostEllipseQuantity, 4, "Ellipse_MA", 3}, // MA > MB: the major row
    {&TGeometricSet::PostEllipseQuantity, 4, "Ellipse_MB", 4},
    {&TGeometricSet::PostEllipseQuantity, 4, "Ellipse_Area", 5},
    {&TGeometricSet::PostEllipseQuantity, 4, "Ellipse_SVT_PositionRFS", 6},
    {&TGeometricSet::PostTwoLineCrossPointQuantity, 5, "TwoLineCrossPoint_X", 1},
    {&TGeometricSet::PostTwoLineCrossPointQuantity, 5, "TwoLineCrossPoint_Y", 2},
    {&TGeometricSet::PostTwoLineCrossPointQuantity, 5, "TwoLineCrossPoint_Angle", 3},
    {&TGeometricSet::PostTwoLineCrossPointQuantity, 5, "TwoLineCrossPoint_SVT_PositionRFS", 4},
    {&TGeometricSet::PostRegressionLineQuantity, 6, "RegressionLine_Length", 1},
    {&TGeometricSet::PostRegressionLineQuantity, 6, "RegressionLine_SX", 2},
    {&TGeometricSet::PostRegressionLineQuantity, 6, "RegressionLine_SY", 3},
    {&TGeometricSet::PostRegressionLineQuantity, 6, "RegressionLine_EX", 4},
    {&TGeometricSet::PostRegressionLineQuantity, 6, "RegressionLine_EY", 5},
    {&TGeometricSet::PostRegressionLineQuantity, 6, "RegressionLine_DeltaX", 6},
    {&TGeometricSet::PostRegressionLineQuantity, 6, "RegressionLine_DeltaY", 7},
    {&TGeometricSet::PostRegressionLineQuantity, 6, "RegressionLine_AveragecShift", 8},
    {&TGeometricSet::PostRegressionLineQuantity, 6, "RegressionLine_MaxShift", 9},
    {&TGeometricSet::PostRegressionLineQuantity, 6, "RegressionLine_MinShift", 10},
    {&TGeometricSet::PostRegressionLineQuantity, 6, "RegressionLine_SVT_Straightness", 11},
    {&TGeometricSet::PostRegressionLineQuantity, 6, "RegressionLine_SVT_Parallelism", 12},
    {&TGeometricSet::PostRegressionLineQuantity, 6, "RegressionLine_SVT_Angularity", 13},
    {&TGeometricSet::PostRegressionLineQuantity, 6, "RegressionLine_SVT_Perpendicularity", 14},
    {&TGeometricSet::PostCircleQuantity, 7, "Circle_CX", 1},
    {&TGeometricSet::PostCircleQuantity, 7, "Circle_CY", 2},
    {&TGeometricSet::PostCircleQuantity, 7, "Circle_Diameter", 3},
    {&TGeometricSet::PostCircleQuantity, 7, "Circle_Radius", 4},
    {&TGeometricSet::PostCircleQuantity, 7, "Circle_MaxRadius", 5},
    {&TGeometricSet::PostCircleQuantity, 7, "Circle_MinRadius", 6},
    {&TGeometricSet::PostCircleQuantity, 7, "Circle_Area", 7},
    {&TGeometricSet::PostCircleQuantity, 7, "Circle_SVT_PositionRFS", 8},
    {&TGeometricSet::PostCircleQuantity, 7, "Circle_SVT_TrueCircle", 9},
    {&TGeometricSet::PostCircleQuantity, 7, "Circle_SVT_Concentricity", 10},
    {&TGeometricSet::PostArcQuantity, 8, "Arc_CX", 1},
    {&TGeometricSet::PostArcQuantity, 8, "Arc_CY", 2},
    {&TGeometricSet::PostArcQuantity, 8, "Arc_Diameter", 3},
    {&TGeometricSet::PostArcQuantity, 8, "Arc_Radius", 4},
    {&TGeometricSet::PostArcQuantity, 8, "Arc_StartAngle", 5},
    {&TGeometricSet::PostArcQuantity, 8, "Arc_EndAngle", 6},
    {&TGeometricSet::PostArcQuantity, 8, "Arc_ArcAngle", 7},
    {&TGeometricSet::PostArcQuantity, 8, "Arc_ArcLength", 8},
    {&TGeometricSet::PostArcQuantity, 8, "Arc_SVT_PositionRFS", 9},
    {&TGeometricSet::PostParallelLineQuantity, 9, "ParallelLine_FLLength", 1},
    {&TGeometricSet::PostParallelLineQuantity, 9, "ParallelLine_FLSX", 2},
    {&TGeometricSet::PostParallelLineQuantity, 9, "ParallelLine_FLSY", 3},
    {&TGeometricSet::PostParallelLineQuantity, 9, "ParallelLine_FLEX", 4},
    {&TGeometricSet::PostParallelLineQuantity, 9, "ParallelLine_FLEY", 5},
    {&TGeometricSet::PostParallelLineQuantity, 9, "ParallelLine_FLDeltaX", 6},
    {&TGeometricSet::PostParallelLineQuantity, 9, "ParallelLine_FLDeltaY", 7},
    {&TGeometricSet::PostParallelLineQuantity, 9, "ParallelLine_SLLength", 8},
    {&TGeometricSet::PostParallelLineQuantity, 9, "ParallelLine_SLSX", 9},
    {&TGeometricSet::PostParallelLineQuantity, 9, "ParallelLine_SLSY", 10},
    {&TGeometricSet::PostParallelLineQuantity, 9, "ParallelLine_SLEX", 11},
    {&TGeometricSet::PostParallelLineQuantity, 9, "ParallelLine_SLEY", 12},
    {&TGeometricSet::PostParallelLineQuantity, 9, "ParallelLine_SLDeltaX", 13},
    {&TGeometricSet::PostParallelLineQuantity, 9, "ParallelLine_SLDeltaY", 14},
    {&TGeometricSet::PostParallelLineQuantity, 9, "ParallelLine_AverageLength", 15},
    {&TGeometricSet::PostParallelLineQuantity, 9, "ParallelLine_MaxLength", 16},
    {&TGeometricSet::PostParallelLineQuantity, 9, "ParallelLine_MinLength", 17},
    {&TGeometricSet::PostParallelLineQuantity, 9, "ParallelLine_Angle", 18},
};

// Compares text rather than numbers: the posted value is formatted the way the table formats its
// cells, so the two must agree to twelve decimals.
TEST_F(QuantitiesTest, EveryNamePostsTheValueItsResultRowShows) {
    for (const Case& c : kCases) {
        // All cases share the same checks, so the trace is what tells which quantity failed.
        SCOPED_TRACE(c.Name);
        ShowResult(c.Element);
        spc.Reset();
        (set.*c.Post)(c.Element, 1, c.Name);
        // Exactly one value per call, thanks to the reset above. A fatal check is needed because
        // the next lines index the vector; it also ends the whole test, so later cases do not run.
        ASSERT_EQ(spc.Values.size(), 1u);
        EXPECT_EQ(spc.Values[0].first, 1);
        const std::string shown = table.Cell(1, c.Row);
        // An empty cell means the row number is wrong or the row was not filled, which is clearer
        // to report than a mismatch of texts.
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(tavro::FormatFloat(MessageTable().NumberFormat, spc.Values[0].second), shown);
    }
}

TEST_F(QuantitiesTest, DerivedClassesAnswerForTheirBase) {
    // The part frame is rotated, so the posted coordinates must be the local ones.
    for (int index : {LineIndex, DepthIndex, RegressionIndex, PointIndex, CrossIndex})
        ShowResult(index);
    // Casting to a reference throws if the element at that index has another class, so a wrong
    // index ends the test instead of reading the wrong object.
    const auto& regression = dynamic_cast<const TRegressionLine&>(*set.ElementAt(RegressionIndex));
    const auto& depth = dynamic_cast<const TDepth&>(*set.ElementAt(DepthIndex));
    const auto& cross = dynamic_cast<const TTwoLineCrossPoint&>(*set.ElementAt(CrossIndex));
    // The name prefix follows the routine, not the element: a regression line or a depth posted
    // through the line routine answers to "Line_" names, and a cross point through the point
    // routine to "Point2D_" names.
    set.PostLineQuantity(RegressionIndex, 0, "Line_Length");
    set.PostLineQuantity(DepthIndex, 0, "Line_EY");
    set.PostPoint2DQuantity(CrossIndex, 0, "Point2D_X");
    ASSERT_EQ(spc.Values.size(), 3u);
    EXPECT_EQ(spc.Values[0].second, regression.GetLength());
    EXPECT_EQ(spc.Values[1].second, depth.EndPoint.LocalY);
    EXPECT_EQ(spc.Values[2].second, cross.LocalX);
    // Guards the check above: if both coordinates were equal, the test could not tell which one
    // was posted.
    EXPECT_NE(cross.LocalX, cross.GlobalX);
}

TEST_F(QuantitiesTest, AWrongClassAnUnknownNameOrAnotherLetterCasePostsNothing) {
    // Acceptance runs one way only: a derived element passes through its base routine, but a plain
    // line is refused by the depth and regression routines and a plain point by the cross point
    // routine. Names must match exactly, including case and trailing blanks. The accepted spelling
    // for the average shift is "RegressionLine_AveragecShift", as in the case table, and the one
    // without the "c" is refused here.
    const std::pair<Routine, std::pair<int, const char*>> misses[] = {
        {&TGeometricSet::PostPoint2DQuantity, {RectangleIndex, "Point2D_X"}},
        {&TGeometricSet::PostPoint2DQuantity, {CircleIndex, "Point2D_X"}},
        {&TGeometricSet::PostCircleQuantity, {ArcIndex, "Circle_CX"}},
        {&TGeometricSet::PostArcQuantity, {CircleIndex, "Arc_CX"}},
        {&TGeometricSet::PostParallelLineQuantity, {LineIndex, "ParallelLine_FLLength"}},
        {&TGeometricSet::PostLineQuantity, {PairIndex, "Line_Length"}},
        {&TGeometricSet::PostParallelLineQuantity, {PairIndex, "ParallelLine_AuxAngle"}},
        {&TGeometricSet::PostParallelLineQuantity, {PairIndex, "ParallelLine_AnotherAuxAngle"}},
        {&TGeometricSet::PostParallelLineQuantity, {PairIndex, "ParallelLine_angle"}},
        {&TGeometricSet::PostCircleQuantity, {CircleIndex, "circle_cx"}},
        {&TGeometricSet::PostCircleQuantity, {CircleIndex, "Circle_cx"}},
        {&TGeometricSet::PostLineQuantity, {PointIndex, "Line_Length"}},
        {&TGeometricSet::PostDepthQuantity, {LineIndex, "Depth_Depth"}},
        {&TGeometricSet::PostRectangleQuantity, {EllipseIndex, "Rectangle_WIDTH"}},
        {&TGeometricSet::PostEllipseQuantity, {PointIndex, "Ellipse_CX"}},
        {&TGeometricSet::PostTwoLineCrossPointQuantity, {PointIndex, "TwoLineCrossPoint_X"}},
        {&TGeometricSet::PostRegressionLineQuantity, {LineIndex, "RegressionLine_Length"}},
        {&TGeometricSet::PostLineQuantity, {LineIndex, "line_length"}},
        {&TGeometricSet::PostLineQuantity, {LineIndex, "Line_length"}},
        {&TGeometricSet::PostPoint2DQuantity, {PointIndex, "POINT2D_X"}},
        {&TGeometricSet::PostPoint2DQuantity, {PointIndex, ""}},
        {&TGeometricSet::PostLineQuantity, {LineIndex, "Line_"}},
        {&TGeometricSet::PostLineQuantity, {RegressionIndex, "RegressionLine_Length"}},
        {&TGeometricSet::PostRegressionLineQuantity, {RegressionIndex, "RegressionLine_AverageShift"}},
        {&TGeometricSet::PostTwoLineCrossPointQuantity, {CrossIndex, "TwoLineCrossPoint_AuxAngle"}},
        {&TGeometricSet::PostTwoLineCrossPointQuantity, {CrossIndex, "TwoLineCrossPoint_AnotherAuxAngle"}},
        {&TGeometricSet::PostEllipseQuantity, {EllipseIndex, "Ellipse_CX "}},
    };
    for (const auto& [post, args] : misses) {
        SCOPED_TRACE(args.second);
        (set.*post)(args.first, 0, args.second);
    }
    // Looks at the calls rather than the values, so a refused post must not refresh any grid
    // either.
    EXPECT_TRUE(spc.Calls.empty());
}

TEST_F(QuantitiesTest, AnIndexThatNamesNoElementOrNoItemPostsNothing) {
    const int count = static_cast<int>(set.Elements.size());
    // One below the range, the first index past the end (10 for this fixture), and a very large
    // one.
    for (int index : {-1, count, 1 << 30})
        set.PostPoint2DQuantity(index, 0, "Point2D_X");
    // The element is valid here, so only the item number can cause the refusal; 3 equals the
    // recorder's item count.
    for (int item : {-1, 3, 1 << 30})
        set.PostPoint2DQuantity(PointIndex, item, "Point2D_X");
    EXPECT_TRUE(spc.Calls.empty());

    // Item 0 was valid until now; with no items even the lowest number has to be refused.
    spc.Items = 0;
    set.PostPoint2DQuantity(PointIndex, 0, "Point2D_X");
    // With no SPC window attached a post must do nothing, rather than call through the null
    // pointer.
    set.SpcItems = nullptr;
    set.PostPoint2DQuantity(PointIndex, 0, "Point2D_X");
    EXPECT_TRUE(spc.Calls.empty());
}

// Only this test attaches a publisher, so only here does PublishValue show up among the recorded
// calls.
TEST_F(QuantitiesTest, EveryPostRefreshesTheGridsAndEveryFifthTheAnalysis) {
    set.Publisher = &spc;
    for (int i = 0; i < 5; ++i)
        set.PostRectangleQuantity(RectangleIndex, 2, "Rectangle_WIDTH");
    // The sixth post overall goes to another item, whose own count is just 1, so it must not
    // trigger an analysis.
    set.PostRectangleQuantity(RectangleIndex, 0, "Rectangle_HEIGHT");
    const std::vector<std::string> post = {"AddValue 2", "PublishValue 2 4.500", "ShowDataGrid",
                                           "ShowItemRow 2"};
    std::vector<std::string> expected;
    for (int i = 0; i < 4; ++i)
        expected.insert(expected.end(), post.begin(), post.end());
    // The fifth value completes the subgroup, and the analysis comes straight after the value is
    // added, before publishing and the grid refreshes.
    expected.insert(expected.end(), {"AddValue 2", "ShowAnalysis 2", "PublishValue 2 4.500", "ShowDataGrid",
                                     "ShowItemRow 2"});
    expected.insert(expected.end(), {"AddValue 0", "PublishValue 0 2.125", "ShowDataGrid", "ShowItemRow 0"});
    EXPECT_EQ(spc.Calls, expected);
}

TEST_F(QuantitiesTest, AnglesArePostedInDecimalDegreesWhateverTheDisplay) {
    // The flag is not part of the fixture, so it has to be switched back by hand. That happens
    // before the first fatal check, so an early exit cannot leave it on for other tests; the table
    // keeps the text it was filled with.
    AngleInDegMinSec = true;
    ShowResult(ArcIndex);
    AngleInDegMinSec = false;
    const auto& arc = dynamic_cast<const TArc&>(*set.ElementAt(ArcIndex));
    set.PostArcQuantity(ArcIndex, 0, "Arc_StartAngle");
    set.PostArcQuantity(ArcIndex, 0, "Arc_ArcAngle");
    ASSERT_EQ(spc.Values.size(), 2u);
    // Shown in the rotated part frame, as the table shows it, and in decimal degrees.
    EXPECT_EQ(spc.Values[0].second, arc.ShownStartAngle);
    // Shows that the part frame's rotation reached the start angle; otherwise the check above
    // would also pass for the unrotated 30.5.
    EXPECT_NE(arc.ShownStartAngle, arc.StartAngle);
    EXPECT_NE(table.Cell(1, 5).find('\''), std::string::npos); // shown as degrees, minutes, seconds
    // The arc's sweep does not depend on the frame's rotation, so the value set in the fixture
    // comes back unchanged.
    EXPECT_EQ(spc.Values[1].second, 114.75);
}

TEST_F(QuantitiesTest, InInchesLengthsArePostedInInchesAndAnglesStayInDegrees) {
    set.ToggleInchUnits();
    ASSERT_TRUE(set.InchUnits);
    // Both elements are shown again after the switch so that their local coordinates are in inches
    // before anything is posted.
    ShowResult(CircleIndex);
    ShowResult(ArcIndex);
    set.PostCircleQuantity(CircleIndex, 0, "Circle_Radius");
    set.PostCircleQuantity(CircleIndex, 0, "Circle_CX");
    set.PostArcQuantity(ArcIndex, 0, "Arc_ArcAngle");
    ASSERT_EQ(spc.Values.size(), 3u);
    // 4.25 mm is about 0.1673 inch. A small tolerance allows for rounding in the conversion, while
    // the angle below must match exactly because units do not touch it.
    EXPECT_NEAR(spc.Values[0].second, 4.25 / 25.4, 1e-12);
    EXPECT_EQ(spc.Values[1].second, dynamic_cast<const TCircle&>(*set.ElementAt(CircleIndex)).Center.LocalX);
    EXPECT_EQ(spc.Values[2].second, 114.75);
}

TEST_F(QuantitiesTest, ACoordinateIsPostedAsLastConvertedToThePartFrame) {
    ShowResult(PointIndex);
    const double shown = dynamic_cast<const TPoint2D&>(*set.ElementAt(PointIndex)).LocalX;
    // Moving the origin without showing the element again leaves LocalX as it was. The post must
    // send that stored value, which is still what the table displays, and not convert afresh.
    set.Grid.RotOrigin.GlobalX += 10.0; // not converted since
    set.PostPoint2DQuantity(PointIndex, 0, "Point2D_X");
    ASSERT_EQ(spc.Values.size(), 1u);
    EXPECT_EQ(spc.Values[0].second, shown);
}

} // namespace
