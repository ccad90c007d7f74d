/*
 * Exercises the depth element, a line that also carries two heights and the distance between them.
 * Each test runs on the fixture that resets the program-wide globals, so the number format and the
 * image size are known. Most of them start from Heights and then pass the element through one
 * operation: unit change, copy, tolerance check, result table or text. The derived values are
 * updated by explicit calls, so the order of setting and updating matters throughout.
 */
#include "depth.h"

#include "control.h"
#include "elementglobals.h"
#include "grid.h"
#include "kdmessage.h"
#include "stringgrid.h"
#include "treeview.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using DepthTest = ElementGlobalsTest;

// Puts the ends at (1, 0) and (4, 4), so the deltas are 3 and 4 and the length is exactly 5.
// UpdateLengthAndDeltas has to follow the ends and UpdateDepth the heights, since both work from
// the fields as they stand.
TDepth Heights(double first, double second) {
    TDepth depth;
    depth.StartPoint.GlobalX = 1;
    depth.EndPoint.GlobalX = 4;
    depth.EndPoint.GlobalY = 4;
    depth.UpdateLengthAndDeltas();
    depth.FirstHeight = first;
    depth.SecondHeight = second;
    depth.UpdateDepth();
    return depth;
}

TEST_F(DepthTest, StartsAsAWhiteDepth) {
    const TDepth depth;
    EXPECT_EQ(depth.GetName(), "Depth");
    EXPECT_EQ(depth.Color, 0xFFFFFFu);
    EXPECT_EQ(depth.PenStyle, psSolid);
    EXPECT_EQ(depth.FirstHeight, 0.0);
    EXPECT_EQ(depth.Depth, 0.0);
    EXPECT_EQ(depth.Create()->GetName(), "Depth");
    // A name is just text; the cast proves that Create made a real TDepth.
    EXPECT_NE(dynamic_cast<TDepth*>(depth.Create().get()), nullptr);
}

TEST_F(DepthTest, DepthIsTheHeightDifferenceEitherWay) {
    // 10 - 7.5 is exact in binary, so plain equality is enough; the order of the heights must not
    // give a negative depth.
    EXPECT_EQ(Heights(10.0, 7.5).Depth, 2.5);
    EXPECT_EQ(Heights(7.5, 10.0).Depth, 2.5);
    EXPECT_EQ(Heights(3.0, 3.0).Depth, 0.0);

    TDepth depth = Heights(10.0, 7.5);
    depth.ToInch();
    EXPECT_DOUBLE_EQ(depth.FirstHeight, MillimetresToInches(10));
    EXPECT_DOUBLE_EQ(depth.Depth, MillimetresToInches(2.5));
    EXPECT_DOUBLE_EQ(depth.Length, MillimetresToInches(5));
    depth.ToMillimetre();
    // Two conversions round twice, hence a margin instead of equality.
    EXPECT_NEAR(depth.FirstHeight, 10.0, 1e-12);
    EXPECT_NEAR(depth.SecondHeight, 7.5, 1e-12);
    EXPECT_NEAR(depth.Depth, 2.5, 1e-12);
    EXPECT_NEAR(depth.EndPoint.GlobalX, 4.0, 1e-12);
}

TEST_F(DepthTest, AssignmentCopiesTheHeightsAndTheRecord) {
    TDepth source = Heights(10.0, 7.5);
    source.DepthTolerance.UpperSet = true;
    source.Checked = false;
    TDepth target;
    target = source;
    EXPECT_EQ(target.GetName(), "Depth");
    EXPECT_EQ(target.SecondHeight, 7.5);
    EXPECT_EQ(target.Depth, 2.5);
    EXPECT_TRUE(target.DepthTolerance.UpperSet);
    EXPECT_FALSE(target.Checked);
    EXPECT_EQ(target.Length, 5.0);
    const TDepth copy(source);
    EXPECT_EQ(copy.GetName(), "Depth");
    EXPECT_EQ(copy.FirstHeight, 10.0);
}

TEST_F(DepthTest, TheRecordIsJudgedWithTheLines) {
    TDepth depth = Heights(10.0, 7.5);
    TGrid grid;
    // 9 matches nothing in this line, whose end Y is 4, so a refresh of this record by
    // GlobalToLocal would show.
    depth.Tolerances[TLine::EndYRecord].Nominal = 9;
    depth.GlobalToLocal(&grid);
    EXPECT_EQ(depth.DepthTolerance.Nominal, 2.5); // follows the depth while none is entered
    EXPECT_FALSE(depth.DepthTolerance.NominalSet);
    EXPECT_EQ(depth.Tolerances[TLine::EndYRecord].Nominal, 9); // the line records get none

    depth.DepthTolerance.NominalSet = true;
    depth.DepthTolerance.Nominal = 2.0;
    depth.DepthTolerance.UpperSet = true;
    depth.DepthTolerance.UpperTol = 0.1;
    depth.DepthTolerance.LowerTol = 0.1;
    // The depth of 2.5 lies above 2.0 + 0.1 = 2.1, which leaves an excess of 0.4.
    depth.EvaluateTolerances({});
    EXPECT_TRUE(depth.DepthTolerance.OutOfTolerance);
    EXPECT_NEAR(depth.DepthTolerance.Excess, 0.4, 1e-6);

    depth.SecondHeight = 8.0;
    // The depth is now 10 - 8 = 2.0, exactly the nominal, and the next evaluation must also clear
    // the flag left by the last one.
    depth.UpdateDepth();
    depth.EvaluateTolerances({});
    EXPECT_FALSE(depth.DepthTolerance.OutOfTolerance);
}

TEST_F(DepthTest, ResultRowCaptionAndTreeNode) {
    TDepth depth = Heights(10.0, 7.5);
    depth.DepthTolerance.NominalSet = true;
    depth.DepthTolerance.Nominal = 2.25;
    OutputQuantityFlags flags;
    flags.Flags[TDepth::OutputFlag] = false;
    TGrid grid;
    TStringGrid table(4, 1);
    TControl caption;
    depth.FillResultGrid(&grid, &table, &caption, 4, flags);
    ASSERT_EQ(table.RowCount(), 2);
    // A switched-off quantity still gets its row and its texts; just the height drops to 0.
    EXPECT_EQ(table.RowHeight(1), 0);
    EXPECT_EQ(table.Cell(0, 1), MessageTable().Text(2069));
    EXPECT_EQ(table.Cell(1, 1), "2.500");
    EXPECT_EQ(table.Cell(2, 1), "2.250");
    EXPECT_EQ(caption.Caption(), MessageTable().Text(1510) + "5 : " + MessageTable().Text(2069));

    TTreeView tree;
    std::vector<TTreeNode*> nodes;
    depth.AddTreeNode(nullptr, nullptr, &tree, nodes, 4);
    ASSERT_EQ(tree.Count(), 1);
    EXPECT_EQ(tree.Item(0)->Text(), "[ 5 ] " + MessageTable().Text(2069));
}

TEST_F(DepthTest, TextFormRoundTripsWithTheNumberWrittenTwice) {
    TDepth depth = Heights(10.125, 7.5);
    depth.Number = 12;
    depth.DepthTolerance.UpperSet = true;
    depth.DepthTolerance.UpperTol = 0.05;
    std::stringstream text;
    text.precision(12);
    depth.Write(text);

    const std::string written = text.str();
    EXPECT_EQ(written.substr(0, 6), "Depth\n");
    EXPECT_EQ(written.substr(written.size() - 4), "\n12\n");
    std::ostringstream line;
    line.precision(12);
    // The qualified call runs TLine's own Write on the same object, which gives the line part
    // without the heights and the closing number.
    static_cast<const TLine&>(depth).TLine::Write(line);
    EXPECT_EQ(written.substr(0, line.str().size()), line.str()); // the line part first, whole
    EXPECT_EQ(line.str().substr(line.str().size() - 6), "\n12\n1\n");

    TDepth back;
    back.Read(text);
    ASSERT_FALSE(text.fail());
    std::ostringstream again;
    again.precision(12);
    back.Write(again);
    EXPECT_EQ(again.str(), written);
    EXPECT_EQ(back.FirstHeight, 10.125);
    EXPECT_EQ(back.Depth, 2.625);
    EXPECT_EQ(back.DepthTolerance.UpperTol, 0.05);
    EXPECT_EQ(back.Number, 12);

    // The number read last is the one that counts; the depth is taken as stored.
    std::string edited = written.substr(0, written.size() - 3) + "13\n";
    // The heights still differ by 2.625, so a depth of 2.875 after reading shows that it was not
    // worked out again.
    edited.replace(edited.find("2.625"), 5, "2.875");
    std::istringstream in(edited);
    back.Read(in);
    ASSERT_FALSE(in.fail());
    EXPECT_EQ(back.Number, 13);
    EXPECT_EQ(back.Depth, 2.875);
}

TEST_F(DepthTest, AFaultyTextLeavesTheDepthAsItWas) {
    std::ostringstream good;
    Heights(10.0, 7.5).Write(good);
    const std::string full = good.str();
    // The first text loses its last three characters, the "-1\n" of the closing number, so the
    // fault appears at the very end. The second carries the wrong class name.
    for (const std::string& bad : {full.substr(0, full.size() - 3), "Line" + full.substr(5)}) {
        // These values differ from those in the text, so storing fields before the whole text has
        // been read would be noticed.
        TDepth depth = Heights(1.0, 2.0);
        depth.Number = 3;
        std::istringstream in(bad);
        depth.Read(in);
        EXPECT_TRUE(in.fail());
        EXPECT_EQ(depth.FirstHeight, 1.0);
        EXPECT_EQ(depth.Depth, 1.0);
        EXPECT_EQ(depth.Number, 3);
    }
}

} // namespace
