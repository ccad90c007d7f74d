/*
 * Checks the text that TAutoInspection writes into a list box for its inspection steps. Each test
 * fills doc.Steps, has the document list them through its StepList pointer, and reads the lines
 * back from the fixture's own TListBox. The wording also depends on the language of the message
 * table, which outlives a single test, so the fixture sets language 0 before a test and puts the
 * former one back afterwards. Lines are compared as whole strings almost everywhere, so a change
 * of spacing or spelling in a label fails here.
 */
#include "autoinspection.h"

#include "kdmessage.h"
#include "listbox.h"

#include <gtest/gtest.h>

namespace {

class StepListTest : public ::testing::Test {
protected:
    // The initialiser list reads the current language before the body overwrites it with 0; the
    // destructor depends on that saved value.
    StepListTest() : language(MessageTable().Language) {
        MessageTable().SetLanguage(0);
        doc.StepList = &list;
    }
    ~StepListTest() override { MessageTable().SetLanguage(language); }

    // The line of a single step of the kind, with element 5, frame 2 and picks of elements 3, 3, 8.
    std::string LineOf(int kind) {
        // Indexes are stored from zero and shown from one: ElementIndex 4 is printed as [5], and
        // the first numbers of the picks, 2, 2 and 7, as <3, 3, 8>. The second number of a pick
        // does not appear in the line. The frame number is printed unchanged, as <No.2>.
        TAutoMethodInspection step;
        step.Kind = static_cast<std::int16_t>(kind);
        step.ElementIndex = 4;
        step.FrameNumber = 2;
        step.PointTable = {{2, 0}, {2, 1}, {7, 0}};
        return LineOf(step);
    }
    // Replaces all steps of the document with this one, so the line read back carries the number
    // 1.
    std::string LineOf(const TAutoMethodInspection& step) {
        doc.Steps = {step};
        list.Clear();
        doc.ListAllSteps();
        // A kind that has no text may add no line at all, so the count is only bounded from above;
        // the caller then expects an empty string from Line(0).
        EXPECT_LE(list.Count(), 1);
        return list.Line(0);
    }

    std::uint8_t language;
    TListBox list;
    // Declared after the list it points to, so it is destroyed first and its StepList pointer
    // stays valid for its whole life.
    TAutoInspection doc;
};

TEST_F(StepListTest, EveryKindGetsItsLine) {
    // The expected text shows which parts a kind prints: the element number, the frame, the picks,
    // or just the label. Kinds 52 and 53, for instance, differ only in the picks. Kinds 1015 and
    // 1021 take their text from further fields and have tests of their own, and 33 is covered by
    // the listing test. The last three entries are kinds that must give no text.
    const std::pair<int, const char*> cases[] = {
        {1, "1 : [Image Rectangular Select Point] [5] "},
        {3, "1 : [Image Rectangular Select Circle] [5] "},
        {4, "1 : [Image Rectangular Select Ellipse] [5] "},
        {6, "1 : [Image Rectangular Select Centroid] [5] "},
        {7, "1 : [Image Point] [5] "},
        {12, "1 : [Image Circle] [5] "},
        {14, "1 : [Image Ellipse] [5] "},
        {15, "1 : [image Point Clouds measuring] [5] "},
        {16, "1 : [Image Edge Point] [5] "},
        {20, "1 : [Image Rectangular Select Arc] [5] "},
        {21, "1 : [Image Auto Tool of subset Point Measuring]"},
        {24, "1 : [Image Auto Tool of Circle Measuring] [5] "},
        {25, "1 : [影像 自動矩形量測工具]"},
        {26, "1 : [Image Auto Tool of Ellipse Measuring] [5] "},
        {27, "1 : [Image Auto Tool of Arc Measuring] [5] "},
        {28, "1 : [Image Object of Point Measurring] [5] "},
        {31, "1 : [Image Object of Ellipse Measurring] [5] "},
        {32, "1 : [Geometric Point] [5]  <3, 3, 8>"},
        {34, "1 : [Geometric Circle] [5]  <3, 3, 8>"},
        {35, "1 : [幾何 矩形量測] [5] "},
        {36, "1 : [Geometric Ellipse] [5] "},
        {37, "1 : [Geometric Two Points Midpoint] [5]  <3, 3, 8>"},
        {51, "1 : [Geometric Two Circles Tangent Lines] [5]  <3, 3, 8>"},
        {52, "1 : [Coordinate Transform] <No.2> "},
        {53, "1 : [Coordinate Transform] <No.2>  <3, 3, 8>"},
        {61, "1 : [Coordinate Transform Fundamental Point Pan] <No.2>  <3, 3, 8>"},
        {62, "1 : [Image Manual Input Point] [5] "},
        {63, "1 : [Image Manual Input Points Set]"},
        {64, "1 : [Image Manual Input Line] [5] "},
        {66, "1 : [Image Manual Input Circle] [5] "},
        {68, "1 : [Image Manual Input Ellipse] [5] "},
        {1000, "1 : [Define Fundamental]"},
        {1001, "1 : [Define Fundamental Cross Line]"},
        {1005, "1 : [Define Fundamental X Axis : the second Fundamental point]"},
        {1006, "1 : [Define Fundamental Circle-Line]"},
        {1008, "1 : [Define Fundamental Circle-Line : Line] "},
        {1011, "1 : [Define Fundamental Line-Line : 2nd Line] "},
        {1012, "1 : [Define Fundamental Circle-Line]"},
        {1014, "1 : [Define Fundamental Circle-Line : Line] "},
        {1016, "1 : [Image AutoFocus]"},
        {1017, "1 : [Geometric Height Measuring] [5] "},
        {1020, "1 : [Geometric Manual Input Circle] [5] "},
        {1022, "1: [Match a circle] [5] "},
        {1023, "1: [Match a rect] [5] "},
        {0, ""},
        {69, ""},
        {1024, ""},
    };
    for (const auto& [kind, line] : cases) {
        // All cases fail at the same source line, so the trace adds the kind to the message.
        SCOPED_TRACE(kind);
        EXPECT_EQ(LineOf(kind), line);
    }
}

TEST_F(StepListTest, TheChineseLabelsAreTheSameInEveryLanguage) {
    for (std::uint8_t language : {0, 1, 2}) {
        // The loop variable hides the fixture's member of the same name, so the saved language
        // stays untouched and the destructor can still restore it after the loop ends on 2.
        MessageTable().SetLanguage(language);
        EXPECT_EQ(LineOf(25), "1 : [影像 自動矩形量測工具]");
        EXPECT_EQ(LineOf(35), "1 : [幾何 矩形量測] [5] ");
    }
}

TEST_F(StepListTest, SpcStepsShowTheirQuantityItemAndElementNumber) {
    // A known quantity name gives the element, a colon and the quantity, as in Line_DeltaY to
    // "Line : DY"; names with _SVT_ give the element and the tolerance without a colon. An unknown
    // name is printed as it stands. The lookup is case-sensitive: circle_CX stays raw here, while
    // Circle_CX further down becomes "Circle : Center X".
    const std::pair<const char*, const char*> labels[] = {
        {"Point2D_Y", " : [SPC Point : Y]"},
        {"Point2D_SVT_PositionRFS", " : [SPC Point Position]"},
        {"Line_DeltaY", " : [SPC Line : DY]"},
        {"Line_SVT_Angularity", " : [SPC Line Angularity]"},
        {"Circle_MinRadius", " : [SPC Circle : Small Radius]"},
        {"Circle_Area", " : [SPC Circle : Area]"},
        {"Circle_SVT_TrueCircle", " : [SPC Circle Roundness]"},
        {"TwoLineCrossPoint_AnotherAuxAngle", " : [SPC Two Lines Intersection : 360 Degree Supplimentary Angle]"},
        {"TwoLineCrossPoint_SVT_PositionRFS", " : [SPC Intersection Position]"},
        {"RegressionLine_MinShift", " : [SPC Regression Line : Min Deviation]"},
        {"RegressionLine_SVT_Perpendicularity", " : [SPC Regression Line Perpendicularity]"},
        {"Arc_ArcLength", " : [SPC Arc : Arc Length]"},
        {"Arc_SVT_PositionRFS", " : [SPC Arc Position]"},
        {"ParallelLine_FLDeltaY", " : [SPC The Avg. Distance of Two Lines : First Line Start DY]"},
        {"ParallelLine_SLSX", " : [SPC The Avg. Distance of Two Lines : Second Line Start X]"},
        {"ParallelLine_AnotherAuxAngle", " : [SPC The Avg. Distance of Two Lines : 360 Degree Supplimentary Angle]"},
        {"Depth_Depth", " : [SPC Height : Height]"},
        {"Ellipse_MB", " : [SPC Ellipse : Minor Axis]"},
        {"Ellipse_SVT_PositionRFS", " : [SPC Ellipse Position]"},
        // Quantities without a label of their own still get their line.
        {"Rectangle_WIDTH", " : [SPC Rectangle_WIDTH]"},
        {"circle_CX", " : [SPC circle_CX]"},
        {"", " : [SPC ]"},
    };
    for (const auto& [name, label] : labels) {
        SCOPED_TRACE(name);
        TAutoMethodInspection step;
        step.Kind = 1015;
        // Would be shown as [10] if the line used it; the expected [3] proves that the number
        // comes from Spc.ElementNumber, which is printed without adding one.
        step.ElementIndex = 9;
        step.Spc.QuantityName = name;
        step.Spc.ItemName = "D1";
        step.Spc.ElementNumber = 3;
        EXPECT_EQ(LineOf(step), std::string("1") + label + " <Control Item D1>  [3] ");
    }
    // With no item name set, the brackets stay in the line with nothing after "Control Item", and
    // element number 0 is printed as [0] rather than dropped.
    TAutoMethodInspection unnamed;
    unnamed.Kind = 1015;
    unnamed.Spc.QuantityName = "Circle_CX";
    unnamed.Spc.ElementNumber = 0;
    EXPECT_EQ(LineOf(unnamed), "1 : [SPC Circle : Center X] <Control Item >  [0] ");
}

TEST_F(StepListTest, CompositionStepsByTheirVariant) {
    TAutoMethodInspection step;
    step.Kind = 1021;
    // Stored from zero as well: index 2 appears as object 3 in the texts of modes 0 and 1, while
    // mode 2 does not show it.
    step.Selection.Index = 2;
    const char* lines[] = {"1 : [Image Object3Call out coordinate choice]", "1 : [Image auto call out object3]",
                           "1 : [Image object composition calculation]", ""};
    // The sub-mode alone selects the text; 3 is the first value past the known variants and must
    // give an empty one.
    for (std::uint8_t mode = 0; mode < 4; ++mode) {
        step.SubMode = mode;
        EXPECT_EQ(LineOf(step), lines[mode]);
    }
}

TEST_F(StepListTest, ListingNumbersTheStepsInOrder) {
    // Listing a document without steps must leave the list empty.
    doc.ListAllSteps();
    EXPECT_EQ(list.Count(), 0);
    // The new steps keep their default element index, which the lines show as [0].
    doc.Steps.resize(3);
    doc.Steps[0].Kind = 1;
    doc.Steps[1].Kind = 33; // no picks
    doc.Steps[2].Kind = 1015;
    doc.Steps[2].Spc.QuantityName = "Rectangle_HEIGHT";
    // A full listing must replace the old content: if it only appended, the count below would be 4
    // instead of 3.
    list.Add("placeholder");
    doc.ListAllSteps();
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Line(0), "1 : [Image Rectangular Select Point] [0] ");
    EXPECT_EQ(list.Line(1), "2 : [Geometric Line] [0]  <>");
    // The first 25 characters end right after the quantity name, which leaves the item and element
    // number out of the comparison.
    EXPECT_EQ(list.Line(2).substr(0, 25), "3 : [SPC Rectangle_HEIGHT");
    // Appends without clearing, and the added line keeps the step's own number 3 although it is
    // the fourth in the list.
    doc.ListLastStep();
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Line(3), list.Line(2));
    // Step indexes run from 0 to 2 here, so 3 and -1 lie just outside on either side and must add
    // nothing.
    doc.ListStep(3);
    doc.ListStep(-1);
    EXPECT_EQ(list.Count(), 4);
    // No step in this test was given a frame number, and the text then shows -1.
    EXPECT_EQ(doc.FrameNumberText(0), " <No.-1> ");
}

} // namespace
