/*
 * Exercises a pair of lines treated as one measured element, from its geometry to its text form,
 * result table, tree node and drawing. Constructing a pair already yields its distances, middle
 * line, box and angle, and moved pixel ends reach those values through PixelToGlobal.
 * GlobalToPixel runs before hit testing and drawing so that the pixel positions match the
 * geometry. The fixture supplies one grid mapping and one worked pair, which lets the expected
 * pixels and table texts be derived by hand.
 */
#include "parallelline.h"

#include "control.h"
#include "curvetest.h"
#include "geometry.h"
#include "grid.h"
#include "kdmessage.h"
#include "recordingcanvas.h"
#include "services.h"
#include "stringgrid.h"
#include "treeview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <utility>

namespace {

// A line from the origin-side end at distance near to far along the direction degrees.
TLine Ray(double degrees, double near, double far) {
    const double a = degrees * std::numbers::pi / 180;
    return TLine::Between(near * std::cos(a), near * std::sin(a), far * std::cos(a), far * std::sin(a));
}

class ParallelLineTest : public CurveTest {
protected:
    // Pixel = (8 X, 320 - 8 Y).
    ParallelLineTest() { grid.SetImageOrigin(0, 40); }
    // The base set-up runs first, so the pixel size chosen here is the one in force during the
    // test. 0.125 is the reciprocal of the 8 pixels per unit in the grid mapping.
    void SetUp() override {
        CurveTest::SetUp();
        PixelSize = 0.125;
    }

    // The worked example: the first line is the longer one.
    static TParallelLine Slot() { return {TLine::Between(0, 0, 10, 0), TLine::Between(2, 3, 8, 3.2)}; }

    TGrid grid;
};

TEST_F(ParallelLineTest, TheShorterLinesEndsAreMeasuredFromTheLongerLine) {
    const TParallelLine pair = Slot();
    // The longer line lies on Y = 0, so the distances of the shorter line's ends are simply their
    // Y values, 3 and 3.2, with mean 3.1.
    EXPECT_NEAR(pair.MaxLength, 3.2, 1e-12);
    EXPECT_NEAR(pair.MinLength, 3.0, 1e-12);
    EXPECT_NEAR(pair.AverageLength, 3.1, 1e-12);
    // The middle line joins the two midpoints.
    EXPECT_DOUBLE_EQ(pair.MiddleLine.StartPoint.GlobalX, 5);
    EXPECT_DOUBLE_EQ(pair.MiddleLine.StartPoint.GlobalY, 0);
    EXPECT_DOUBLE_EQ(pair.MiddleLine.EndPoint.GlobalX, 5);
    EXPECT_DOUBLE_EQ(pair.MiddleLine.EndPoint.GlobalY, 3.1);
    // The box holds both lines, not the middle line.
    EXPECT_EQ(pair.RealBox, (TRealRect{0, 3.2, 10, 0}));
    EXPECT_EQ(pair.GetName(), "ParallelLine");
    EXPECT_EQ(pair.Color, 0xFF0000u);

    // On equal lengths the first line's ends are measured against the second (a 6-8-10 line).
    const TParallelLine equal(TLine::Between(0, 0, 10, 0), TLine::Between(0, 2, 6, 10));
    // The second line starts at (0, 2) with direction (0.6, 0.8). The cross product puts (0, 0) at
    // 0.6 * 2 = 1.2 from it and (10, 0) at 1.2 + 0.8 * 10 = 9.2. Measuring the second line against
    // the first would give 2 and 10 instead.
    EXPECT_NEAR(equal.MaxLength, 9.2, 1e-12);
    EXPECT_NEAR(equal.MinLength, 1.2, 1e-12);
}

TEST_F(ParallelLineTest, TheAngleIsFoldedIntoAHalfTurn) {
    struct Case {
        double degrees;
        double expected;
    };
    // Above 180 the angle becomes 360 minus itself: 190 gives 170 and 300 gives 60. An obtuse 170
    // stays as it is, because the result is the angle between the two directions and not the acute
    // angle between the lines.
    for (const Case c : {Case{170, 170}, Case{190, 170}, Case{30, 30}, Case{300, 60}}) {
        SCOPED_TRACE(c.degrees);
        TParallelLine pair(Ray(0, 1, 10), Ray(c.degrees, 1, 10));
        EXPECT_TRUE(pair.ComputeAngle());
        EXPECT_NEAR(pair.Angle, c.expected, 1e-5);
    }
    // Parallel lines: angle 0, the distances still computed.
    TParallelLine parallel(TLine::Between(0, 0, 10, 0), TLine::Between(10, 2, 0, 2));
    // The second line runs from right to left, yet the angle is 0 and not 180.
    EXPECT_EQ(parallel.Angle, 0.0);
    EXPECT_FALSE(parallel.Compute());
    EXPECT_DOUBLE_EQ(parallel.AverageLength, 2);
    EXPECT_DOUBLE_EQ(parallel.MiddleLine.EndPoint.GlobalY, 2);
}

TEST_F(ParallelLineTest, ThePickTakesTheNearerLine) {
    const TParallelLine pair(TLine::Between(0, 0, 10, 0), TLine::Between(0, 4, 10, 4));
    TLine out;
    TPoint2D click;
    click.GlobalX = 3;
    click.GlobalY = 2; // midway: the first
    // The start point's Y tells which line was returned. At Y = 2 both are 2 away and the tie goes
    // to the first; at 2.5 the distances are 2.5 and 1.5, so the second wins.
    ASSERT_TRUE(pair.GetNearerLine(click, out));
    EXPECT_EQ(out.StartPoint.GlobalY, 0);
    click.GlobalY = 2.5;
    pair.GetNearerLine(click, out);
    EXPECT_EQ(out.StartPoint.GlobalY, 4);
}

TEST_F(ParallelLineTest, UnitsPixelsAndHits) {
    TParallelLine converted = Slot();
    // Conversion has to reach the line ends, the middle line and the derived distances together,
    // or one pair would mix two units. The way back must restore the original values.
    converted.ToInch();
    EXPECT_NEAR(converted.AverageLength, 3.1 / 25.4, 1e-14);
    EXPECT_NEAR(converted.SecondLine.EndPoint.GlobalY, 3.2 / 25.4, 1e-14);
    converted.ToMillimetre();
    EXPECT_NEAR(converted.MaxLength, 3.2, 1e-12);
    EXPECT_NEAR(converted.MiddleLine.EndPoint.GlobalY, 3.1, 1e-12);
    EXPECT_NEAR(converted.FirstLine.EndPoint.GlobalX, 10, 1e-12);

    TParallelLine pair = Slot();
    pair.GlobalToPixel(&grid);
    // Pixel Y grows downwards, so the largest real Y gives the top edge: 320 - 8 * 3.2 = 294.4,
    // stored as 294. The middle line's end is 320 - 8 * 3.1 = 295.2, stored as 295.
    EXPECT_EQ(pair.PixelBox, (TRect{0, 294, 80, 320}));
    EXPECT_EQ(pair.MiddleLine.EndPoint.PixelY, 295);

    // Hits report the part numbers assigned here, which run on from the first line to the second:
    // their end points are 1 and 3. The middle line is derived, and its middle point offers no
    // hit.
    pair.IndexPoints();
    TPoint2D hit;
    EXPECT_TRUE(pair.HitTest(pair.FirstLine.EndPoint, hit));
    EXPECT_EQ(hit.HitPart, 1);
    EXPECT_TRUE(pair.HitTest(pair.SecondLine.EndPoint, hit));
    EXPECT_EQ(hit.HitPart, 3);
    EXPECT_FALSE(pair.HitTest(pair.MiddleLine.MiddlePoint, hit));

    // Back from pixels the pair is computed again.
    pair.SecondLine.EndPoint.PixelY = 288;
    // Pixel row 288 maps back to (320 - 288) / 8 = 4, which becomes both the largest distance and
    // the top of the box. In real coordinates Top is the larger Y.
    pair.PixelToGlobal(&grid);
    EXPECT_NEAR(pair.MaxLength, 4, 1e-12);
    EXPECT_EQ(pair.RealBox.Top, 4);
}

// The dialog writes the pair's records through QuantityRecord: each write goes into the pair's own
// record, never into the shared empty record that unwritten records read as.
TEST_F(ParallelLineTest, AQuantityRecordWrittenIsThePairsOwn) {
    TParallelLine pair = Slot();
    for (int k : {0, 7, 16}) {
        TStandardValue_Tolerance* record = pair.QuantityRecord(k);
        ASSERT_NE(record, nullptr);
        record->UpperSet = true;
        // A second request must return the same address, otherwise an edit made through the first
        // pointer would be lost to later readers.
        EXPECT_EQ(pair.QuantityRecord(k), record);
        EXPECT_TRUE(std::as_const(pair).QuantityRecord(k)->UpperSet);
    }
    // Index 0 of the pair is record 0 of its first line, so the loop marked that one as written.
    // Record 1 was not requested and stays unwritten.
    EXPECT_TRUE(pair.FirstLine.Tolerances.IsWritten(0));
    EXPECT_FALSE(pair.FirstLine.Tolerances.IsWritten(1));
    const TParallelLine fresh;
    // A new pair and a new line still read as empty after the writes above, which shows that the
    // shared record was left untouched. An index below 0 yields null.
    EXPECT_TRUE(fresh.QuantityRecord(1)->IsEmpty());
    const TLine line;
    EXPECT_TRUE(line.Tolerances[0].IsEmpty());
    EXPECT_EQ(pair.QuantityRecord(-1), nullptr);
}

TEST_F(ParallelLineTest, CopiesKeepTheirOwnNumber) {
    TParallelLine pair = Slot();
    pair.Number = 4;
    pair.Checked = false;
    pair.Tolerances[TParallelLine::AngleRecord].NominalSet = true;
    pair.FirstLine.Number = 9;
    TParallelLine copy;
    copy.Number = 2;
    // Assignment keeps the target's own number, 2, but takes over the check mark, tolerances and
    // distances. The number of the nested first line is copied as well, since that line is part of
    // the pair's content.
    copy = pair;
    EXPECT_EQ(copy.Number, 2);
    EXPECT_FALSE(copy.Checked);
    EXPECT_TRUE(copy.Tolerances[TParallelLine::AngleRecord].NominalSet);
    EXPECT_EQ(copy.FirstLine.Number, 9);
    EXPECT_EQ(copy.FirstLine.MiddlePoint.GlobalX, 5);
    EXPECT_EQ(copy.MaxLength, pair.MaxLength);
    EXPECT_NE(dynamic_cast<TParallelLine*>(pair.Create().get()), nullptr);
}

TEST_F(ParallelLineTest, TheTextFormReadsBackWhole) {
    TParallelLine pair = Slot();
    pair.Number = 12;
    pair.Checked = false;
    pair.Tolerances[TParallelLine::MaxLengthRecord].UpperSet = true;
    pair.Tolerances[TParallelLine::MaxLengthRecord].UpperTol = 0.01;
    const std::string text = TextOf(pair);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix:
    // the pair's type name, followed by the record of its first line.
    EXPECT_EQ(text.rfind("ParallelLine\nLine\n", 0), 0u);

    std::istringstream in(text);
    TParallelLine read;
    read.Read(in);
    ASSERT_TRUE(in);
    // Comparing the two texts covers every written field at once.
    EXPECT_EQ(TextOf(read), text);
    EXPECT_EQ(read.Number, 12);

    // Cut anywhere, it fails and leaves the pair as it was.
    for (std::size_t cut : {text.size() / 3, text.size() - 3}) {
        std::istringstream part(text.substr(0, cut));
        TParallelLine untouched;
        untouched.Read(part);
        EXPECT_FALSE(part);
        EXPECT_EQ(TextOf(untouched), TextOf(TParallelLine()));
    }
    // A record that begins with another type name must put the stream into the failed state.
    std::istringstream other("Line\n");
    read.Read(other);
    EXPECT_FALSE(other);
}

TEST_F(ParallelLineTest, ResultRowsTreeNodeAndDrawing) {
    MessageTable().SetLanguage(0);
    TParallelLine pair = Slot();
    pair.GlobalToPixel(&grid);
    TStringGrid table(4, 1);
    TControl caption;
    OutputQuantityFlags flags;
    // These two flags belong to rows 6 and 7, whose heights become -1 and 0 below, while row 8
    // keeps its 24.
    flags.Flags[43 + 5] = flags.Flags[43 + 6] = false;
    // Set before the grid is filled, because the angle in row 18 is expected in degrees, minutes
    // and seconds.
    AngleInDegMinSec = true;
    pair.FillResultGrid(&grid, &table, &caption, 2, flags);
    EXPECT_EQ(table.RowCount(), 19);
    // The index passed in counts from 0 and the caption from 1, so 2 is shown as 3; the tree
    // node's text follows the same rule.
    EXPECT_EQ(caption.Caption(), MessageTable().Text(1510) + "3 : " + MessageTable().Text(2032));
    EXPECT_EQ(table.Cell(0, 1), MessageTable().Text(2033));
    EXPECT_EQ(table.Cell(1, 1), "10.000");
    EXPECT_EQ(table.Cell(1, 12), "3.200"); // second line's end Y
    EXPECT_EQ(table.Cell(1, 15), "3.100");
    EXPECT_EQ(table.Cell(2, 16), "3.200"); // the nominal follows the value until one is entered
    EXPECT_EQ(table.Cell(1, 18), FormatDegMinSec(pair.Angle));
    EXPECT_EQ(table.RowHeight(6), -1);
    EXPECT_EQ(table.RowHeight(7), 0);
    EXPECT_EQ(table.RowHeight(8), 24);

    TTreeView tree;
    std::vector<TTreeNode*> nodes;
    TRecordingCanvas canvas(495, 414);
    pair.AddTreeNode(&canvas, nullptr, &tree, nodes, 2);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0]->Text(), "[ 3 ] " + MessageTable().Text(2032));
    EXPECT_EQ(nodes[0]->ImageIndex(), 7);
    EXPECT_EQ(pair.SecondLine.Reserved, 1);

    // The middle line in silver without crosses, then two white 6-pixel squares at its ends.
    canvas.ClearCalls();
    pair.Draw(&canvas);
    const auto lines = canvas.CallsOf("LineTo");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Pen.Color, 0xC0C0C0u);
    const auto squares = canvas.CallsOf("Rectangle");
    ASSERT_EQ(squares.size(), 2u);
    // The middle line starts at (5, 0), which is pixel (40, 320), and the square reaches 3 pixels
    // to each side: 37 to 43 and 317 to 323.
    EXPECT_EQ(squares[0].Args, (std::vector<int>{37, 317, 43, 323}));
    EXPECT_EQ(squares[1].Brush.Color, 0xFFFFFFu);
    EXPECT_EQ(squares[1].Brush.Style, bsSolid);
    // The silver colour and the missing crosses hold only during the call: the global switch and
    // the middle line's own colour must read as before.
    EXPECT_TRUE(ShowCrossMarks);
    EXPECT_EQ(pair.MiddleLine.Color, 0xFF0000u);

    canvas.ClearCalls();
    // The given colour replaces both the silver of the line and the white fill of the squares, and
    // the width goes to the pen.
    pair.DrawColored(&canvas, 5, 10);
    EXPECT_EQ(canvas.CallsOf("LineTo")[0].Pen.Color, 5u);
    EXPECT_EQ(canvas.CallsOf("LineTo")[0].Pen.Width, 10);
    EXPECT_EQ(canvas.CallsOf("Rectangle")[1].Brush.Color, 5u);

    // The recorder has to exist before the call so that it catches the message box. Drawing
    // without a canvas reports exactly one.
    tavro::MessageBoxRecorder boxes;
    pair.Draw(nullptr);
    EXPECT_EQ(boxes.Calls().size(), 1u);
}

} // namespace
