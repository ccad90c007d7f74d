/*
 * Checks how a rectangle gets its corners, width and height from five touched points, and how it
 * is then stored, copied, converted, hit, drawn and listed. The usual path fills only the input
 * points and calls ComputeCorners; everything later works on the corners. Drawing and hit testing
 * use the corners' pixel fields, which GlobalToPixel has to fill first unless a test sets them by
 * hand. That conversion depends on PixelSize, which is shared state outside the rectangle, so the
 * drawing test sets it itself.
 */
#include "rectangle.h"

#include "control.h"
#include "elementglobals.h"
#include "geometricset.h"
#include "grid.h"
#include "imagerecords.h"
#include "kdmessage.h"
#include "recordingcanvas.h"
#include "stringgrid.h"
#include "treeview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

using RectangleTest = ElementGlobalsTest;

using Five = std::array<TRectPoint, 5>;
using Four = std::array<TRectPoint, 4>;

// Sets only the global coordinates of the input points. Corners, Width and Height keep their
// initial values until the caller runs ComputeCorners.
TRectangle RectangleThrough(const Five& points) {
    TRectangle rect;
    for (std::size_t i = 0; i < points.size(); ++i) {
        rect.InputPoints[i].GlobalX = points[i].X;
        rect.InputPoints[i].GlobalY = points[i].Y;
    }
    return rect;
}

// The order of the points carries meaning: two points on the first side, one on the side square to
// it, one on the side opposite the first, one on the side opposite the second. In the first case
// these sides are y = 10, x = -1, y = 0 and x = 9.
struct CornerCase {
    const char* what;
    Five points;
    // Corners go round from the meeting of the first two sides, so the first case starts at (-1,
    // 10) and ends at (9, 10), where the fourth side meets the first.
    Four corners;
    // Width runs along the first side, Height square to it. In the case turned by 45 degrees,
    // corner 1 (2, 1) to corner 4 (0, -1) gives 2√2 and corner 1 to corner 2 (-1, 4) gives 3√2.
    double width, height;
};

TEST_F(RectangleTest, CornersFromFivePoints) {
    const double r2 = std::sqrt(2.0);
    const CornerCase cases[] = {
        {"first side horizontal",
         {{{0, 10}, {5, 10}, {-1, 6}, {3, 0}, {9, 4}}},
         {{{-1, 10}, {-1, 0}, {9, 0}, {9, 10}}},
         10,
         10},
        {"first side vertical",
         {{{10, 0}, {10, 5}, {6, -1}, {0, 3}, {4, 9}}},
         {{{10, -1}, {0, -1}, {0, 9}, {10, 9}}},
         10,
         10},
        {"turned by 45 degrees",
         {{{1, 0}, {2, 1}, {0, 3}, {-1, 4}, {-2, 1}}},
         {{{2, 1}, {-1, 4}, {-3, 2}, {0, -1}}},
         2 * r2,
         3 * r2},
        {"turned, far out on the table",
         {{{301, 250}, {302, 251}, {300, 253}, {299, 254}, {298, 251}}},
         {{{302, 251}, {299, 254}, {297, 252}, {300, 249}}},
         2 * r2,
         3 * r2},
        // Sides through the machine origin cannot be written as a·x + b·y = 1.
        {"horizontal through the origin",
         {{{0, 0}, {5, 0}, {-1, -4}, {3, -10}, {9, -6}}},
         {{{-1, 0}, {-1, -10}, {9, -10}, {9, 0}}},
         10,
         10},
        {"vertical through the origin",
         {{{0, 0}, {0, 5}, {-4, -1}, {-10, 3}, {-4, 9}}},
         {{{0, -1}, {-10, -1}, {-10, 9}, {0, 9}}},
         10,
         10},
        {"turned through the origin",
         {{{0, 0}, {1, 1}, {-1, 3}, {-2, 4}, {-3, 1}}},
         {{{1, 1}, {-2, 4}, {-4, 2}, {-1, -1}}},
         2 * r2,
         3 * r2},
        {"first point on the origin, far second",
         {{{0, 0}, {200, 0}, {-1, -4}, {3, -10}, {9, -6}}},
         {{{-1, 0}, {-1, -10}, {9, -10}, {9, 0}}},
         10,
         10},
    };
    for (const CornerCase& c : cases) {
        SCOPED_TRACE(c.what);
        TRectangle rect = RectangleThrough(c.points);
        ASSERT_TRUE(rect.ComputeCorners());
        for (std::size_t k = 0; k < 4; ++k) {
            // The same bound holds near (300, 250), so distance from the origin must not cost
            // digits.
            EXPECT_NEAR(rect.Corners[k].GlobalX, c.corners[k].X, 1e-12) << "corner " << k + 1;
            EXPECT_NEAR(rect.Corners[k].GlobalY, c.corners[k].Y, 1e-12) << "corner " << k + 1;
        }
        EXPECT_NEAR(rect.Width, c.width, 1e-12);
        EXPECT_NEAR(rect.Height, c.height, 1e-12);
    }
}

TEST_F(RectangleTest, CoincidentFirstPointsGiveNoCorners) {
    // Two equal points give the first side no direction. The presets 7.5 and 3, and corner 1 still
    // at 0, show that a failed call stores no partial result.
    TRectangle rect = RectangleThrough({{{4, 4}, {4, 4}, {0, 1}, {2, 2}, {3, 3}}});
    rect.Corners[2].GlobalX = 7.5;
    rect.Width = 3;
    EXPECT_FALSE(rect.ComputeCorners());
    EXPECT_EQ(rect.Corners[2].GlobalX, 7.5);
    EXPECT_EQ(rect.Corners[0].GlobalX, 0.0);
    EXPECT_EQ(rect.Width, 3);

    Four corners{};
    corners[1] = {8, 9};
    // The X difference, -1e308 - 1e308, exceeds the range of a double. The points are distinct,
    // yet no usable direction comes out, and the caller's corners must stay as they were.
    EXPECT_FALSE(ComputeRectangleCorners({{{1e308, 0}, {-1e308, 1}, {0, 0}, {0, 0}, {1e308, 0}}}, corners));
    EXPECT_EQ(corners[1].X, 8);
}

TEST_F(RectangleTest, NewAndReadRectanglesHaveSizesFromTheirCorners) {
    const TRectangle fresh;
    EXPECT_EQ(fresh.GetName(), "Rectangle");
    EXPECT_EQ(fresh.Width, 0.0);
    EXPECT_EQ(fresh.Height, 0.0);
    EXPECT_EQ(fresh.Number, -1);
    EXPECT_TRUE(fresh.Checked);

    TRectangle rect = RectangleThrough({{{1, 0}, {2, 1}, {0, 3}, {-1, 4}, {-2, 1}}});
    ASSERT_TRUE(rect.ComputeCorners());
    rect.HeightTolerance.UpperSet = true;
    rect.HeightTolerance.UpperTol = 0.05;
    rect.WidthTolerance.NominalSet = true;
    rect.WidthTolerance.Nominal = 2.83;
    rect.Number = 6;
    rect.Checked = false;

    std::stringstream text;
    // Short decimals such as 0.05 and 2.83 come back as the same doubles with 12 digits; computed
    // values are compared within 1e-11.
    text.precision(12);
    rect.Write(text);
    TRectangle back;
    back.Read(text);
    ASSERT_TRUE(text);
    EXPECT_EQ(back.Number, 6);
    EXPECT_FALSE(back.Checked);
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_NEAR(back.Corners[k].GlobalX, rect.Corners[k].GlobalX, 1e-11);
    EXPECT_NEAR(back.InputPoints[4].GlobalX, -2, 1e-12);
    EXPECT_TRUE(back.HeightTolerance.UpperSet);
    EXPECT_EQ(back.HeightTolerance.UpperTol, 0.05);
    EXPECT_EQ(back.WidthTolerance.Nominal, 2.83);
    EXPECT_NEAR(back.Width, 2 * std::sqrt(2.0), 1e-11);
    EXPECT_NEAR(back.Height, 3 * std::sqrt(2.0), 1e-11);
}

// Reading is all or nothing: on failure the stream is left failed and the target keeps its number,
// corners and sizes.
TEST_F(RectangleTest, AFaultyTextChangesNothing) {
    TRectangle rect = RectangleThrough({{{0, 10}, {5, 10}, {-1, 6}, {3, 0}, {9, 4}}});
    ASSERT_TRUE(rect.ComputeCorners());
    std::ostringstream out;
    rect.Write(out);
    const std::string good = out.str();
    // The third text swaps the last "-1" line for a letter, so the failure comes only after the
    // lines before it have been read. A reader that stored values as it went would be caught here.
    const std::string faults[] = {
        "Line" + good.substr(good.find('\n')), // another type
        good.substr(0, good.size() / 2),       // cut short
        good.substr(0, good.rfind("-1\n")) + "x\n1\n",
    };
    for (const std::string& fault : faults) {
        TRectangle target;
        target.Number = 3;
        std::istringstream in(fault);
        target.Read(in);
        EXPECT_FALSE(in);
        EXPECT_EQ(target.Number, 3);
        EXPECT_EQ(target.Corners[0].GlobalX, 0.0);
        EXPECT_EQ(target.Width, 0.0);
    }
}

TEST_F(RectangleTest, AssignmentCopiesGeometryButKeepsRecordsAndElementFields) {
    TRectangle source = RectangleThrough({{{0, 10}, {5, 10}, {-1, 6}, {3, 0}, {9, 4}}});
    ASSERT_TRUE(source.ComputeCorners());
    source.WidthTolerance.UpperSet = true;
    source.Number = 4;
    TRectangle target;
    target.Number = 9;
    // Assignment brings the corners and sizes, while the number 9 and the tolerance records stay
    // the target's own. A caller who wants the records too has to call AssignTolerances as well.
    target = source;
    EXPECT_EQ(target.Corners[2].GlobalX, 9);
    EXPECT_EQ(target.Width, 10);
    EXPECT_EQ(target.Number, 9);
    EXPECT_FALSE(target.WidthTolerance.UpperSet);
    target.AssignTolerances(source);
    EXPECT_TRUE(target.WidthTolerance.UpperSet);
}

TEST_F(RectangleTest, UnitsNominalsHitsAndBoxes) {
    TRectangle rect = RectangleThrough({{{0, 10}, {5, 10}, {-1, 6}, {3, 0}, {9, 4}}});
    ASSERT_TRUE(rect.ComputeCorners());
    // These sizes deliberately disagree with the corners, which lie 10 apart. ToInch must scale
    // the stored sizes, 254 / 25.4 = 10; measuring the corners again would give 10 / 25.4.
    rect.Width = 254;
    rect.Height = 25.4;
    rect.ToInch();
    EXPECT_NEAR(rect.Width, 10, 1e-12);
    EXPECT_NEAR(rect.Height, 1, 1e-12);
    EXPECT_NEAR(rect.Corners[2].GlobalX, 9 / 25.4, 1e-12);
    rect.ToMillimetre();
    EXPECT_NEAR(rect.Width, 254, 1e-11);
    EXPECT_NEAR(rect.Corners[2].GlobalX, 9, 1e-12);

    rect.HeightTolerance.NominalSet = true;
    rect.HeightTolerance.Nominal = 1.5;
    // An entered nominal, marked by NominalSet, is kept; the width has none and takes the measured
    // size.
    rect.DefaultNominals();
    EXPECT_EQ(rect.HeightTolerance.Nominal, 1.5);
    EXPECT_EQ(rect.WidthTolerance.Nominal, rect.Width);

    rect.UpdateRealBox();
    // Global Y grows upwards, so Top holds the larger value.
    EXPECT_NEAR(rect.RealBox.Left, -1, 1e-12);
    EXPECT_NEAR(rect.RealBox.Top, 10, 1e-12);
    EXPECT_NEAR(rect.RealBox.Right, 9, 1e-12);
    EXPECT_NEAR(rect.RealBox.Bottom, 0, 1e-12);

    // The corners get X pixels 100, 140, 180 and 220. The probe is one pixel across and two down
    // from the last, and the hit returns its zero-based part 3 and the corner's own pixel, not the
    // probe's.
    for (std::size_t k = 0; k < 4; ++k) {
        rect.Corners[k].PixelX = 100 + 40 * int(k);
        rect.Corners[k].PixelY = 50;
    }
    TPoint2D probe(221, 52, clRed), hit;
    ASSERT_TRUE(rect.HitTest(probe, hit));
    EXPECT_EQ(hit.HitPart, 3);
    EXPECT_EQ(hit.PixelX, 220);
    probe.PixelX = 0; // the input points are not picked
    EXPECT_FALSE(rect.HitTest(probe, hit));
}

TEST_F(RectangleTest, DrawsCornersAndSidesOnlyInsideTheDrawing) {
    TRectangle rect = RectangleThrough({{{0, 10}, {5, 10}, {-1, 6}, {3, 0}, {9, 4}}});
    ASSERT_TRUE(rect.ComputeCorners());
    TGrid grid;
    // The image origin is the global position of pixel (0, 0), and pixel Y grows downwards. Corner
    // 1 at (-1, 10) gives (-1 + 20) / 0.25 = 76 and (20 - 10) / 0.25 = 40.
    grid.SetImageOrigin(-20, 20);
    PixelSize = 0.25;
    rect.GlobalToPixel(&grid);
    EXPECT_EQ(rect.Corners[0].PixelX, 76);
    EXPECT_EQ(rect.Corners[0].PixelY, 40);
    EXPECT_EQ(rect.PixelBox, (TRect{76, 40, 116, 80}));

    TRecordingCanvas canvas(200, 200);
    canvas.Pen.Width = 3;
    rect.Draw(&canvas);
    const auto lines = canvas.CallsOf("LineTo");
    ASSERT_EQ(lines.size(), 4u * 2 + 4); // two strokes per corner cross, then the four sides
    // Strokes 0 to 7 are the crosses and 8 to 11 the sides. The sides must not inherit the preset
    // pen width of 3, and the last one closes the outline at corner 1.
    EXPECT_EQ(lines[0].Pen.Color, clRed);
    EXPECT_EQ(lines[8].Pen.Color, clBlue);
    EXPECT_EQ(lines[8].Pen.Width, 1);
    EXPECT_EQ(lines[11].Args, (std::vector<int>{76, 40}));

    TRecordingCanvas second(200, 200);
    canvas.ClearCalls();
    rect.DrawDual(&canvas, &second);
    EXPECT_EQ(canvas.CallsOf("LineTo").size(), 12u);
    EXPECT_EQ(second.CallsOf("LineTo").back().Pen.Color, clBlack);

    // Corner 1 now lies at pixel X -3924. No stroke is recorded, yet the pen ends up green and 2
    // wide, so DrawColored sets the pen even when it draws nothing.
    rect.Translate(-1000, 0);
    rect.GlobalToPixel(&grid);
    canvas.ClearCalls();
    rect.Draw(&canvas);
    rect.DrawColored(&canvas, clGreen, 2);
    EXPECT_TRUE(canvas.Calls().empty());
    EXPECT_EQ(canvas.Pen.Color, clGreen);
    EXPECT_EQ(canvas.Pen.Width, 2);
    rect.Draw(nullptr); // callers always pass a canvas; a missing one is no crash
}

TEST_F(RectangleTest, ResultRowsTreeNodeAndLabel) {
    TRectangle rect = RectangleThrough({{{0, 10}, {5, 10}, {-1, 6}, {3, 0}, {9, 4}}});
    ASSERT_TRUE(rect.ComputeCorners());
    rect.WidthTolerance.OutOfTolerance = true;
    rect.WidthTolerance.Excess = 0.25;
    TStringGrid table(4, 1);
    TControl caption;
    TGrid grid;
    OutputQuantityFlags flags;
    // A hidden row gets height 0 when a shown row or the end of the table follows, and -1 when
    // another hidden row follows. The table is reused, so the last case also shows a hidden row
    // returning to 24.
    struct {
        bool width, height;
        int row1, row2;
    } const cases[] = {{false, false, -1, 0}, {false, true, 0, 24}, {true, true, 24, 24}};
    for (const auto& c : cases) {
        flags.Flags[79] = c.width;
        flags.Flags[80] = c.height;
        rect.FillResultGrid(&grid, &table, &caption, 4, flags);
        EXPECT_EQ(table.RowCount(), 3);
        EXPECT_EQ(table.RowHeight(1), c.row1);
        EXPECT_EQ(table.RowHeight(2), c.row2);
    }
    EXPECT_EQ(caption.Caption(), MessageTable().Text(1510) + "5 : Rectangle");
    EXPECT_EQ(table.Cell(0, 1), " Width ");
    EXPECT_EQ(table.Cell(1, 1), "10.000");
    EXPECT_EQ(table.Cell(2, 1), "0.000"); // no nominal entered or defaulted yet
    // The excess column is filled for the record that is out of tolerance and stays empty for the
    // height.
    EXPECT_EQ(table.Cell(3, 1), "0.250");
    EXPECT_EQ(table.Cell(0, 2), " Height ");
    EXPECT_EQ(table.Cell(3, 2), "");

    TTreeView tree;
    std::vector<TTreeNode*> nodes;
    TRecordingCanvas canvas(100, 100);
    rect.Corners[0].PixelX = 10;
    rect.Corners[0].PixelY = 20;
    // Adding the node also numbers the corners for picking and places the label, here 3 pixels
    // right of corner 1. The text counts from one, so index 2 reads 3.
    rect.AddTreeNode(&canvas, nullptr, &tree, nodes, 2);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0]->Text(), "[ 3 ]  Rectangle");
    EXPECT_EQ(nodes[0]->ImageIndex(), 3);
    EXPECT_EQ(rect.Corners[3].HitPart, 3);
    EXPECT_EQ(rect.LabelBox, rect.Corners[0].LabelBox);
    EXPECT_EQ(rect.LabelBox.Left, 13);
}

TEST_F(RectangleTest, TheSetAddsAnImageRectangleInItsUnit) {
    TGeometricSet set;
    TImgRect record;
    const double xs[] = {0, 5, -1, 3, 9}, ys[] = {10, 10, 6, 0, 4};
    for (int i = 0; i < 5; ++i) {
        record.InputPoints[i].RealX = xs[i];
        record.InputPoints[i].RealY = ys[i];
    }
    const double cx[] = {-1, -1, 9, 9}, cy[] = {10, 0, 0, 10};
    for (int k = 0; k < 4; ++k) {
        record.Corners[k].RealX = cx[k];
        record.Corners[k].RealY = cy[k];
    }
    record.Width = record.Height = 10;
    // The record is in millimetres and the set in inches, so the set has to convert the new
    // element.
    set.InchUnits = true;
    set.AddImageElement(record);
    ASSERT_EQ(set.Elements.size(), 1u);
    const auto& rect = dynamic_cast<const TRectangle&>(*set.Elements[0]);
    EXPECT_NEAR(rect.Width, 10 / 25.4, 1e-12);
    EXPECT_NEAR(rect.Corners[2].GlobalX, 9 / 25.4, 1e-12);
    // The box must be built after the conversion; built before it, Left would be -1.
    EXPECT_EQ(rect.RealBox.Left, MillimetresToInches(-1));

    // One coordinate that is not a number makes the set refuse the whole record.
    record.Corners[1].RealY = std::nan("");
    set.AddImageElement(record);
    EXPECT_EQ(set.Elements.size(), 1u);
}

} // namespace
