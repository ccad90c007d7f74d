/*
 * Checks the behaviour that elements inherit from their base class, with the small TTestMark
 * standing for a concrete element. Drawing goes to a recording canvas, which keeps each call with
 * its arguments and the pen and brush in force, so the tests compare calls more than pixels.
 * Tables and trees are filled and then read back. No resetting fixture is used here, so a test
 * that changes a global has to put it back itself before it ends.
 */
#include "element.h"

#include "control.h"
#include "kdmessage.h"
#include "recordingcanvas.h"
#include "services.h"
#include "stringgrid.h"
#include "testelement.h"
#include "treeview.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Holds as long as tests that ran earlier in the same program left these globals at their initial
// values.
TEST(ElementGlobals, StartAsTheDrawingExpects) {
    EXPECT_EQ(PointsTaken, 0);
    EXPECT_EQ(PointsNeeded, 0);
    EXPECT_EQ(PixelSize, 1.0);
    EXPECT_EQ(Epsilon, 1e-8);
    EXPECT_EQ(ImageWidth, 495);
    EXPECT_EQ(ImageHeight, 414);
    EXPECT_TRUE(ShowNumbers);
    EXPECT_TRUE(ShowCrossMarks);
    EXPECT_TRUE(ShowCoordinateSystem);
    const OutputQuantityFlags flags;
    EXPECT_TRUE(flags[0]);
    EXPECT_TRUE(flags[80]);
    // An index beyond either end, such as 81 or -1, answers false and so counts as not shown.
    EXPECT_FALSE(flags[81]);
    EXPECT_FALSE(flags[-1]);
}

TEST(Element, StartsWithTheContractDefaults) {
    const TTestMark mark;
    EXPECT_EQ(mark.PenWidth, 1);
    EXPECT_EQ(mark.PenStyle, psSolid);
    EXPECT_EQ(mark.Number, -1);
    EXPECT_TRUE(mark.Checked);
    EXPECT_FALSE(mark.RecallMark);
    EXPECT_EQ(mark.PixelBox, TRect{});
    EXPECT_EQ(mark.RealBox, TRealRect{});
    EXPECT_EQ(mark.Create()->GetName(), "TestMark");
}

TEST(Element, IsInImageCountsTheBorderAsInside) {
    struct Case {
        int x, y;
        bool inside;
    };
    // With an image of 495 by 414 the positions 495 and 414 are still inside, and 496 and 415 are
    // the first ones outside.
    for (const Case& c : {Case{495, 414, true}, Case{0, 0, true}, Case{-1, 0, false}, Case{0, 415, false},
                          Case{496, 10, false}}) {
        TTestMark mark;
        mark.PixelX = c.x;
        mark.PixelY = c.y;
        // The box does not follow the pixel position by itself, so it is renewed before the
        // question is asked.
        mark.UpdatePixelBox();
        EXPECT_EQ(mark.IsInImage(), c.inside) << c.x << "," << c.y;
    }
}

TEST(Element, BaseTextFormRoundTrips) {
    TTestMark mark;
    mark.Color = 0x123456;
    mark.PenWidth = 3;
    mark.Checked = false;
    std::stringstream text;
    mark.TElement::Write(text);
    // The colour is written in decimal (0x123456 is 1193046), followed by the pen width and
    // Checked as 0 or 1.
    EXPECT_EQ(text.str(), "1193046\n3\n0\n");
    TTestMark back;
    back.TElement::Read(text);
    EXPECT_TRUE(text);
    EXPECT_EQ(back.Color, 0x123456u);
    EXPECT_EQ(back.PenWidth, 3);
    EXPECT_FALSE(back.Checked);

    // Any number but 0 has to count as checked. Extracting 5 straight into a bool would set the
    // stream's fail bit, so the value needs to go through an integer. The 255 and 2 read here are
    // the values that must survive the faulty text below.
    std::istringstream five("255\n2\n5\n");
    back.TElement::Read(five);
    EXPECT_TRUE(back.Checked);

    // A fault leaves every field as it was.
    std::istringstream broken("65280\nwide\n1\n");
    // The colour 65280 reads well and the fault comes at the second field, so nothing may be
    // stored until the last field has been read.
    back.TElement::Read(broken);
    EXPECT_TRUE(broken.fail());
    EXPECT_EQ(back.Color, 255u);
    EXPECT_EQ(back.PenWidth, 2);
}

TEST(Element, DrawingWithoutACanvasTellsTheOperator) {
    tavro::MessageBoxRecorder boxes;
    TTestMark mark;
    mark.Draw(nullptr);
    TRecordingCanvas second;
    // With the first canvas missing, the second one stays untouched although it could be drawn on.
    mark.DrawDual(nullptr, &second);
    mark.DrawColored(nullptr, clBlue, 2);
    mark.DrawNumber(nullptr, 0); // labels have no message of their own
    // One message each for Draw, DrawDual and DrawColored.
    ASSERT_EQ(boxes.Calls().size(), 3u);
    EXPECT_EQ(boxes.Calls()[0].text, MessageTable().Text(0));
    EXPECT_EQ(boxes.Calls()[0].caption, MessageTable().Caption);
    EXPECT_EQ(boxes.Calls()[0].buttons, tavro::MsgButtons::Ok);
    EXPECT_TRUE(second.Calls().empty());
}

TEST(Element, DrawsWithItsOwnPenOrTheGivenOne) {
    TRecordingCanvas canvas, second;
    TTestMark mark;
    mark.PixelX = 10;
    mark.PixelY = 20;
    mark.UpdatePixelBox();
    mark.PenStyle = psDot;
    mark.PenWidth = 2;
    canvas.Pen.Mode = pmNotXor; // the pen mode is the canvas's own
    mark.Draw(&canvas);
    mark.DrawColored(&canvas, clBlue, 5);
    mark.DrawDual(&canvas, &second);
    const auto lines = canvas.CallsOf("LineTo");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].Pen, (TPen{clRed, 2, psDot, pmNotXor}));
    // The test mark's stroke ends five pixels to the right of its position: 10 + 5 = 15.
    EXPECT_EQ(lines[0].Args, (std::vector<int>{15, 20}));
    // DrawColored replaces the colour and the width for this one call; the style is still the
    // element's own.
    EXPECT_EQ(lines[1].Pen, (TPen{clBlue, 5, psDot, pmNotXor}));
    // The second canvas gets the mark in black. Its mode is pmCopy because only the first canvas
    // was switched to pmNotXor.
    EXPECT_EQ(second.CallsOf("LineTo").at(0).Pen, (TPen{clBlack, 2, psDot, pmCopy}));
}

TEST(Element, NumberLabelsGrowWithTheirDigits) {
    struct Case {
        int index;
        std::string text;
        int width;
    };
    // The label shows index + 1, so index 9 is the first with two digits. Each digit takes 6
    // pixels up to four digits (24), while five digits get 36.
    for (const Case& c : {Case{0, "1", 6}, Case{9, "10", 12}, Case{998, "999", 18}, Case{999, "1000", 24},
                          Case{9999, "10000", 36}}) {
        TRecordingCanvas canvas(80, 40);
        canvas.Font.Color = clBlue;
        TTestMark mark;
        mark.PixelX = 7;
        mark.PixelY = 5;
        mark.DrawNumber(&canvas, c.index);
        // The box starts three pixels right of and below the mark, at 7 + 3 and 5 + 3, and is 12
        // pixels high.
        const TRect box{10, 8, 10 + c.width, 20};
        EXPECT_EQ(mark.LabelBox, box);
        ASSERT_EQ(canvas.Calls().size(), 2u);
        EXPECT_EQ(canvas.Calls()[0].Operation, "FillRect");
        EXPECT_EQ(canvas.Calls()[0].Brush.Color, clWhite);
        EXPECT_EQ(canvas.Calls()[1].Operation, "TextRect");
        EXPECT_EQ(canvas.Calls()[1].Args, (std::vector<int>{10, 8, 10 + c.width, 20, 10, 8}));
        EXPECT_EQ(canvas.Calls()[1].Text, c.text);
        EXPECT_EQ(canvas.GetPixel(10 + c.width, 20), clWhite); // nothing beyond the box
    }
    ShowNumbers = false;
    // With numbers switched off neither a call nor a label box may result.
    TRecordingCanvas canvas;
    TTestMark mark;
    mark.DrawNumber(&canvas, 3);
    EXPECT_TRUE(canvas.Calls().empty());
    EXPECT_EQ(mark.LabelBox, TRect{});
    ShowNumbers = true;
}

TEST(Element, TreeNodesAreNumberedCheckedAndSelected) {
    TRecordingCanvas canvas;
    TTreeView first, second;
    std::vector<TTreeNode*> nodes;
    TTestMark mark;
    mark.AddTreeNode(&canvas, &first, &second, nodes, 2);
    ASSERT_EQ(nodes.size(), 1u);
    ASSERT_EQ(second.TopCount(), 1);
    // When both trees are given, the node goes into the second one.
    EXPECT_EQ(first.Count(), 0);
    TTreeNode* node = second.TopItem(0);
    EXPECT_EQ(nodes[0], node);
    EXPECT_EQ(node->Text(), "[ 3 ] Mark ");
    EXPECT_EQ(node->ImageIndex(), 1);
    EXPECT_EQ(node->SelectedIndex(), 1);
    EXPECT_EQ(node->StateIndex(), 2);
    EXPECT_EQ(second.Selected(), node);
    // Adding the node also draws the number label, with the same one-based number as the node
    // text.
    EXPECT_EQ(canvas.CallsOf("TextRect").at(0).Text, "3");

    // Without a tree the node list still keeps one entry per element.
    mark.AddTreeNode(&canvas, nullptr, nullptr, nodes, 3);
    ASSERT_EQ(nodes.size(), 2u);
    // Entries keep the order of the elements, so code that walks this list has to expect null.
    EXPECT_EQ(nodes[1], nullptr);
}

TEST(Element, ResultRowsHideByTheOutputFlags) {
    struct Case {
        std::array<bool, 3> shown;
        std::array<int, 3> heights;
    };
    // Rows 1 to 3 follow flags 0 to 2. A hidden row gets -1 when the row below it is hidden too,
    // and 0 when the row below is shown or there is none. With false, false, true this gives -1,
    // 0, 24.
    const std::vector<Case> cases{
        {{true, true, true}, {24, 24, 24}},   {{false, false, true}, {-1, 0, 24}},
        {{false, false, false}, {-1, -1, 0}}, {{true, false, false}, {24, -1, 0}},
        {{false, true, false}, {0, 24, 0}},
    };
    for (const Case& c : cases) {
        OutputQuantityFlags flags;
        std::copy(c.shown.begin(), c.shown.end(), flags.Flags.begin());
        TStringGrid table(4, 1);
        TTestMark mark;
        mark.FillResultGrid(nullptr, &table, nullptr, 0, flags);
        ASSERT_EQ(table.RowCount(), 4);
        for (int r = 1; r <= 3; ++r)
            EXPECT_EQ(table.RowHeight(r), c.heights[std::size_t(r - 1)]) << "row " << r;
    }
}

TEST(Element, ResultRowsShowValueNominalAndExcessInTheDisplayFormat) {
    // Up to the line that restores this format the test uses EXPECT checks alone; a failing ASSERT
    // would return early and leave "0.0000" to later tests.
    const std::string format = MessageTable().NumberFormat;
    MessageTable().NumberFormat = "0.0000";
    TStringGrid table(4, 1);
    TControl caption;
    TTestMark mark;
    mark.GlobalX = 1.23456;
    mark.Record.Nominal = 2;
    mark.FillResultGrid(nullptr, &table, &caption, 2, OutputQuantityFlags());
    EXPECT_EQ(caption.Caption(), MessageTable().Text(1510) + "3 : Mark ");
    EXPECT_EQ(table.Cell(0, 1), " X ");
    EXPECT_EQ(table.Cell(1, 1), "1.2346");
    EXPECT_EQ(table.Cell(2, 1), "2.0000");
    EXPECT_EQ(table.Cell(3, 1), ""); // the excess only while out of tolerance
    mark.Record.OutOfTolerance = true;
    mark.Record.Excess = -0.76544;
    // The second filling works on the same table without a caption control, and the row now shows
    // its excess.
    mark.FillResultGrid(nullptr, &table, nullptr, 2, OutputQuantityFlags());
    EXPECT_EQ(table.Cell(3, 1), "-0.7654");
    mark.FillResultGrid(nullptr, nullptr, nullptr, 2, OutputQuantityFlags()); // nothing to fill
    MessageTable().NumberFormat = format;
}

} // namespace
