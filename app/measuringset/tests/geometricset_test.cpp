/*
 * Drives a measuring set from a calibrated pick or a plain record to the element list, the
 * drawing, the tree node, the caption and the result rows, and back to empty through Clear.
 * SetTest wires the controls into the set by hand at 1/128 mm per pixel, while BoundSetTest goes
 * through Init and works with the origin and scale that leaves. PointsTaken, PickedIndex and
 * PixelSize live outside the set, so the fixtures' destructors put them back for the next test.
 * The later tests turn to the undo stack, where a count of live TTestMark objects shows who owns
 * what, and to the two revision counts of the element list.
 */
#include "geometricset.h"

#include "calibrate.h"
#include "canvas.h"
#include "control.h"
#include "files.h"
#include "image.h"
#include "imagerecords.h"
#include "kdmessage.h"
#include "point2d.h"
#include "services.h"
#include "setbench.h"
#include "stringgrid.h"
#include "testelement.h"
#include "treeview.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <sstream>

namespace {

// A set bound to a drawing, two trees, a result grid and its caption, with the machine origin in
// the drawing's centre (247, 207) at 1/128 mm per pixel, so every position below is exact.
class SetTest : public ::testing::Test {
protected:
    SetTest() : drawing(495, 414), grid(4, 1) {
        set.DrawingImage = &drawing;
        set.TreeView = &tree;
        set.XTreeView = &xtree;
        set.ResultGrid = &grid;
        set.ResultCaption = &caption;
        set.Grid.SetImages(&drawing, nullptr);
        // The image origin is the machine position of the drawing's top left corner, with y
        // running up. A machine x therefore falls on pixel 247 + 128x and a machine y on 207 -
        // 128y, and since the scale is a power of two the tests can compare with EXPECT_EQ.
        set.Grid.SetImageOrigin(-247.0 / 128, 207.0 / 128);
        set.View.PixelSize = 1.0 / 128;
        // The expected grid texts such as "0.500" depend on these three decimals.
        MessageTable().NumberFormat = "0.000";
    }
    ~SetTest() override {
        // These are globals that outlive the set; a scale or a half-finished input left here would
        // leak into the next test.
        PixelSize = 1.0;
        PointsTaken = 0;
    }

    // Needs a non-empty list, so tests assert the size first. The cast throws if the last element
    // is of another class, which fails the test.
    TPoint2D& LastPoint() { return dynamic_cast<TPoint2D&>(*set.Elements.back()); }

    TImage drawing;
    TTreeView tree, xtree;
    TStringGrid grid;
    TControl caption;
    // Declared last and so destroyed first, while the images, trees and controls it points to
    // still exist.
    TGeometricSet set;
};

TEST_F(SetTest, StartsEmptyWithEveryQuantityShown) {
    // The fixture's own set is already bound and scaled, so the defaults are read from a separate
    // one.
    const TGeometricSet fresh;
    EXPECT_TRUE(fresh.Elements.empty());
    EXPECT_TRUE(fresh.InputPoints.empty());
    EXPECT_FALSE(fresh.InchUnits);
    EXPECT_EQ(fresh.Grid.Mode(), TGridMode::None);
    for (int flag = 0; flag < OutputQuantityFlags::Count; ++flag)
        EXPECT_TRUE(fresh.OutputFlags[flag]);
    EXPECT_EQ(fresh.DrawingImage, nullptr);
    EXPECT_EQ(fresh.ResultGrid, nullptr);
    EXPECT_EQ(fresh.Extent, TRealRect{});
    EXPECT_EQ(fresh.ZoomWindow, TRealRect{});
    EXPECT_EQ(fresh.HitPenWidth, 10);
    EXPECT_EQ(fresh.LastPosition.GetName(), "Point");
    EXPECT_EQ(fresh.LastPosition, TImgPoint{});
    EXPECT_EQ(fresh.LastPosition.PixelX, 0.0);
    EXPECT_TRUE(fresh.UndoStack.Empty());
    EXPECT_EQ(fresh.Document, nullptr);
}

TEST_F(SetTest, APointTakenThroughTheCalibrationIsAddedDrawnAndShown) {
    TCalibrate calibration;
    // The first three numbers give x and the last three y. Pixel (320, 240) becomes 320/128 - 2.5
    // = 0 and -240/128 + 1.875 = 0, so the point's machine position is the stage offset alone.
    for (int i = 0; i < 6; ++i)
        calibration.CoeffLinear(i, 0) = std::array{1.0 / 128, 0.0, -2.5, 0.0, -1.0 / 128, 1.875}[i];
    TImgPoint stage;
    stage.RealX = 0.5; // the stage moved 0.5 mm right and 0.25 mm down since the reference
    stage.RealY = -0.25;
    calibration.SetStagePoint(stage);

    // Starts at 1 so that the 0 below shows InputPoint resetting the count once the point is
    // complete.
    PointsTaken = 1;
    ASSERT_TRUE(set.WorkPoint2D.InputPoint(320, 240, &set, &calibration));
    EXPECT_EQ(PointsTaken, 0);
    ASSERT_EQ(set.Elements.size(), 1u);
    TPoint2D& point = LastPoint();
    EXPECT_EQ(point.GlobalX, 0.5);
    EXPECT_EQ(point.GlobalY, -0.25);
    EXPECT_EQ(set.WorkPoint2D.GlobalX, point.GlobalX);
    EXPECT_EQ(set.Current, 0);

    // Drawn at its drawing pixel: global (0.5, -0.25) is 64 right of and 32 below (247, 207).
    EXPECT_EQ(point.PixelX, 311);
    EXPECT_EQ(point.PixelY, 239);
    EXPECT_EQ(point.PixelBox, (TRect{311, 239, 311, 239}));
    EXPECT_EQ(point.RealBox.Left, point.GlobalX);
    // Three pixels left of the point: the mark drawn is wider than PixelBox, which covers the
    // point's own pixel alone.
    EXPECT_EQ(drawing.Canvas()->GetPixel(308, 239), clRed);

    // Its node in the second tree, ticked and selected; its result rows and caption.
    ASSERT_EQ(set.TreeNodes.size(), 1u);
    // The node goes to XTreeView; the first tree stays empty.
    EXPECT_EQ(tree.Count(), 0);
    ASSERT_EQ(xtree.Count(), 1);
    EXPECT_EQ(xtree.Item(0)->Text(), "[ 1 ] " + MessageTable().Text(2000));
    EXPECT_EQ(xtree.Item(0)->StateIndex(), 2);
    EXPECT_EQ(xtree.Selected(), set.TreeNodes[0]);
    EXPECT_EQ(caption.Caption(), MessageTable().Text(1510) + "1 : " + MessageTable().Text(2000));
    EXPECT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.Cell(0, 1), " X ");
    EXPECT_EQ(grid.Cell(1, 1), "0.500");
    EXPECT_EQ(grid.Cell(2, 1), "0.500");
    EXPECT_EQ(grid.Cell(1, 2), "-0.250");
    EXPECT_EQ(grid.Cell(0, 3), MessageTable().Text(2080));
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(grid.RowHeight(row), 24);

    // Its text form round-trips.
    std::stringstream text;
    // The two texts are compared character by character, so both streams need the same precision.
    // The default of six significant digits would also cut longer values.
    text.precision(12);
    point.Write(text);
    TPoint2D back;
    back.Read(text);
    // fail() ignores the end-of-file state, so a Read that stops exactly at the end of the text
    // still passes.
    ASSERT_FALSE(text.fail());
    std::ostringstream again;
    again.precision(12);
    back.Write(again);
    // str() returns the whole buffer, including what Read has already consumed.
    EXPECT_EQ(again.str(), text.str());
    EXPECT_EQ(back.GlobalX, point.GlobalX);
    EXPECT_EQ(back.GlobalY, point.GlobalY);
}

// InputPoint reports failure by returning false, both for a calibration method it gets no position
// from and for no calibration at all. Neither call may leave an element or a node behind.
TEST_F(SetTest, APixelTheCalibrationCannotPlaceAddsNothing) {
    TCalibrate broken;
    broken.CalibrateMethod = 9;
    EXPECT_FALSE(set.WorkPoint2D.InputPoint(1, 2, &set, &broken));
    EXPECT_FALSE(set.WorkPoint2D.InputPoint(1, 2, &set, nullptr));
    EXPECT_TRUE(set.Elements.empty());
    EXPECT_EQ(xtree.Count(), 0);
}

TEST_F(SetTest, PointRecordsTakeTheSetsUnit) {
    struct Case {
        bool inch, dxf;
        double scale;
    };
    // Records hold millimetres, so an inch set divides them by 25.4: 10 becomes about 0.394.
    // During a DXF import the same set takes the numbers as they are.
    for (const Case& c :
         {Case{false, false, 1.0}, Case{true, false, MillimetresToInches(1.0)}, Case{true, true, 1.0}}) {
        // A fresh set for each case keeps the unit flags and the element count of one case out of
        // the next.
        TGeometricSet units;
        units.InchUnits = c.inch;
        units.ImportingDxf = c.dxf;
        TImgPoint record = RealPoint(10, 20);
        units.AddImageElement(record);
        ASSERT_EQ(units.Elements.size(), 1u);
        const auto& point = dynamic_cast<const TPoint2D&>(*units.Elements[0]);
        EXPECT_DOUBLE_EQ(point.GlobalX, 10 * c.scale);
        EXPECT_DOUBLE_EQ(point.GlobalY, 20 * c.scale);
        EXPECT_EQ(point.GetName(), "Point2D");
        EXPECT_EQ(units.TreeNodes.size(), 1u); // null node: no tree bound
    }
}

TEST_F(SetTest, RecordsThatAreNotAUsablePointAddNothing) {
    TImgLine line;
    line.Name = "Point"; // a point's name on another record class
    EXPECT_FALSE(set.AddImageElement(line));
    // The right record class is not enough either: the name has to be that of a point too.
    TImgPoint depth = RealPoint(1, 2);
    depth.Name = "Depth";
    EXPECT_FALSE(set.AddImageElement(depth));
    TImgPoint notFinite = RealPoint(std::nan(""), 2);
    EXPECT_FALSE(set.AddImageElement(notFinite));
    TImgPoint infinite = RealPoint(1, INFINITY);
    EXPECT_FALSE(set.AddImageElement(infinite));
    TImgPointGroup empty; // no points: no element, and no view pulled to the machine origin
    EXPECT_FALSE(set.AddImageElement(empty));
    EXPECT_TRUE(set.Elements.empty());
    EXPECT_TRUE(set.TreeNodes.empty());
    EXPECT_EQ(caption.Caption(), "");
}

TEST_F(SetTest, EachNewPointIsShownInsteadOfThePreviousOne) {
    // Flag 1 governs row 2 of the grid. The row is still there when the flag is off, but with
    // height 0, as checked below.
    set.OutputFlags.Flags[1] = false;
    TImgPoint first = RealPoint(1, 2);
    EXPECT_TRUE(set.AddImageElement(first));
    // Planted in a cell that a point's rows do not fill, so it disappears only if the whole grid
    // is emptied first.
    grid.SetCell(3, 2, "stale");
    TImgPoint second = RealPoint(3, 4);
    set.AddImageElement(second);
    ASSERT_EQ(set.Elements.size(), 2u);
    EXPECT_EQ(set.Current, 1);
    EXPECT_EQ(xtree.Item(1)->Text(), "[ 2 ] " + MessageTable().Text(2000));
    EXPECT_EQ(xtree.Selected(), set.TreeNodes[1]);
    EXPECT_EQ(caption.Caption(), MessageTable().Text(1510) + "2 : " + MessageTable().Text(2000));
    EXPECT_EQ(grid.Cell(1, 1), "3.000");
    EXPECT_EQ(grid.Cell(3, 2), ""); // the grid was emptied before the new rows
    EXPECT_EQ(grid.RowHeight(1), 24);
    EXPECT_EQ(grid.RowHeight(2), 0);

    // An unchecked element's node is shown unticked.
    auto unchecked = std::make_unique<TPoint2D>();
    unchecked->Checked = false;
    // Pushing into the list makes no tree node. ShowNewElement has to follow each append, or
    // TreeNodes falls behind Elements.
    set.Elements.push_back(std::move(unchecked));
    set.ShowNewElement();
    ASSERT_EQ(set.TreeNodes.size(), 3u);
    EXPECT_EQ(set.TreeNodes.back()->StateIndex(), 1);
}

TEST_F(SetTest, ShowingWithAnEmptyListDoesNothing) {
    set.ShowNewElement();
    set.ClearResultGrid();
    EXPECT_TRUE(set.TreeNodes.empty());
    // With no tree, grid or caption bound, both calls must return without touching a control.
    TGeometricSet unbound;
    unbound.ShowNewElement();
    unbound.ClearResultGrid();
}

// Binding and emptying

// A set bound through Init to a 495 x 414 drawing and its hit map, two trees, a grid and caption.
class BoundSetTest : public ::testing::Test {
protected:
    // The hit map starts at 10 x 10 so that its growth to the drawing's size can be put down to
    // Init.
    BoundSetTest() : drawing(495, 414), hitMap(10, 10), grid(4, 1) {
        set.Init(&status, &drawing, &hitMap, &tree, &xtree, &grid, &caption, nullptr, &report);
    }
    ~BoundSetTest() override {
        PixelSize = 1.0;
        PointsTaken = 0;
        PickedIndex = 0;
    }
    // A counting element appended with its tree node, as every appending caller leaves it.
    void AppendMark(double x) {
        auto mark = std::make_unique<TTestMark>();
        mark->GlobalX = x;
        set.Elements.push_back(std::move(mark));
        set.ShowNewElement();
    }

    TImage drawing, hitMap, report;
    TTreeView tree, xtree;
    TStringGrid grid;
    TControl caption, status;
    TGeometricSet set;
};

TEST_F(BoundSetTest, InitClearsBothViewsAndPutsTheMachineOriginInTheDrawingsCentre) {
    EXPECT_EQ(set.MeasureMode, 1001);
    EXPECT_EQ(set.BaseWidth, 495);
    EXPECT_EQ(set.BaseHeight, 414);
    EXPECT_EQ(set.StatusControl, &status);
    EXPECT_EQ(set.ReportImage, &report);
    EXPECT_EQ(set.Grid.FirstImage, &drawing);
    EXPECT_EQ(set.Grid.SecondImage, &hitMap);
    EXPECT_EQ(set.ImageFolder, (tavro::MachineFolder() / "Image" / "").string());

    // The hit map takes the drawing's size; both are cleared.
    EXPECT_EQ(hitMap.Width(), 495);
    EXPECT_EQ(hitMap.Height(), 414);
    EXPECT_EQ(drawing.Canvas()->GetPixel(0, 0), clBlack);
    EXPECT_EQ(drawing.Canvas()->GetPixel(494, 413), clBlack);
    EXPECT_EQ(hitMap.Canvas()->GetPixel(494, 413), clWhite);
    EXPECT_EQ(hitMap.Canvas()->GetPixel(247, 207), clWhite); // the axes are not in the hit map

    // Machine origin at (trunc(495 / 2), trunc(414 / 2)), its axes drawn there.
    EXPECT_EQ(set.Grid.GetOriginPixel(), (TPoint{247, 207}));
    // At one unit per pixel the corner's position has the same numbers as the origin pixel: 247 to
    // the left is negative, 207 up is positive.
    EXPECT_EQ(set.Grid.GetImageOriginX(), -247.0);
    EXPECT_EQ(set.Grid.GetImageOriginY(), 207.0);
    // 13 pixels right of the origin on its own row, so it lies on the horizontal axis.
    EXPECT_NE(drawing.Canvas()->GetPixel(260, 207), clBlack);

    // The axes were drawn after the drawing's pen was set, so only its width and mode remain.
    EXPECT_EQ(drawing.Canvas()->Pen.Width, 1);
    EXPECT_EQ(drawing.Canvas()->Pen.Mode, pmCopy);
    EXPECT_EQ(drawing.Canvas()->Brush.Style, bsClear);
    // The element numbers read on the black drawing: a contrast of at least 7 to 1, 14 pixels.
    const auto luminance = [](TColor c) {
        const auto channel = [](int v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c & 0xFF) + 0.7152 * channel((c >> 8) & 0xFF) +
               0.0722 * channel((c >> 16) & 0xFF);
    };
    EXPECT_GE((luminance(drawing.Canvas()->Font.Color) + 0.05) / (luminance(clBlack) + 0.05), 7.0);
    // A negative font height gives the character height in pixels, so a value of -14 or below
    // means 14 pixels or more.
    EXPECT_LE(drawing.Canvas()->Font.Height, -14);
    EXPECT_EQ(hitMap.Canvas()->Pen, (TPen{0xC0C0C0, 4, psSolid, pmCopy}));
    EXPECT_EQ(hitMap.Canvas()->Brush.Style, bsClear);
}

TEST(SetInit, AnyControlMayBeNull) {
    TGeometricSet set;
    set.Init(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(set.MeasureMode, 1001);
    // Without a drawing to measure, the origin falls back to half of ImageWidth and ImageHeight.
    EXPECT_EQ(set.Grid.GetOriginPixel(), (TPoint{ImageWidth / 2, ImageHeight / 2}));
    set.Clear();
    set.ClearPointPlots();
    TImgPoint point;
    EXPECT_TRUE(set.AddImageElement(point));
    // This second Clear meets an element whose tree node is null, which the first one, on an empty
    // list, did not.
    set.Clear();
    EXPECT_TRUE(set.Elements.empty());
}

TEST_F(BoundSetTest, ClearFreesTheListAndTheUndoGroupsAndKeepsTheFrameAndSettings) {
    // Taken as a baseline, so the checks hold whatever marks exist elsewhere.
    const int alive = TTestMark::Alive;
    for (double x : {1.0, 2.0, 3.0})
        AppendMark(x);
    // Three marks in the list and one here make the four checked below. The null entry and the
    // empty group add nothing to the count, but Clear has to get past both.
    TResourceVector deleted;
    deleted.push_back(std::make_unique<TTestMark>());
    deleted.push_back(nullptr);
    set.UndoStack.Push(std::move(deleted));
    set.UndoStack.Push({});
    ASSERT_EQ(TTestMark::Alive, alive + 4);

    // A rotated part frame at a zoomed scale, an input under way, and the settings.
    set.Grid.SetMode(TGridMode::Rotated);
    set.Grid.RotOrigin.SetAngle(0.5);
    set.Grid.MoveOriginTo(100, 80);
    set.View.PixelSize = 0.25;
    // Each of these gets a value other than its resting one, since Clear's reset would not show
    // otherwise.
    set.InputPoints.resize(2);
    PointsTaken = 2;
    set.WorkPointLineDis.PickState[1] = true;
    PickedIndex = 2;
    CrossReset = false;
    set.MeasureMode = 7;
    set.InchUnits = true;
    set.ZoomState = 1;
    set.OutputFlags.Flags[5] = false;
    set.ProjectFileName = "part.kdp";
    set.ProjectNamed = true;
    // Pixels is indexed by column first, so this is x 400, y 10, the place GetPixel reads below.
    drawing.Canvas()->Pixels[400][10] = clRed;
    hitMap.Canvas()->Pixels[400][10] = 0;

    set.Clear();

    EXPECT_TRUE(set.Elements.empty());
    EXPECT_TRUE(set.TreeNodes.empty());
    EXPECT_TRUE(set.UndoStack.Empty());
    EXPECT_EQ(TTestMark::Alive, alive);
    EXPECT_EQ(xtree.Count(), 0);
    EXPECT_TRUE(xtree.Visible());
    EXPECT_TRUE(tree.Visible());
    EXPECT_EQ(caption.Caption(), "");
    EXPECT_TRUE(set.InputPoints.empty());
    EXPECT_EQ(PointsTaken, 0);
    EXPECT_FALSE(set.WorkPointLineDis.PickState[1]);
    EXPECT_EQ(PickedIndex, 0);
    EXPECT_EQ(set.Current, 0);
    EXPECT_TRUE(CrossReset);
    EXPECT_EQ(drawing.Canvas()->GetPixel(400, 10), clBlack);
    EXPECT_EQ(hitMap.Canvas()->GetPixel(400, 10), clWhite);

    // Only the scale returns to one unit per pixel.
    EXPECT_EQ(set.View.PixelSize, 1.0);
    // The origin stays on its pixel although the scale went from 0.25 to 1.
    EXPECT_EQ(set.Grid.GetOriginPixel(), (TPoint{100, 80}));
    EXPECT_EQ(set.Grid.Mode(), TGridMode::Rotated);
    EXPECT_EQ(set.Grid.RotOrigin.GetAngle(), 0.5);
    EXPECT_EQ(set.MeasureMode, 7);
    EXPECT_TRUE(set.InchUnits);
    EXPECT_EQ(set.ZoomState, 1);
    EXPECT_FALSE(set.OutputFlags[5]);
    EXPECT_EQ(set.ProjectFileName, "part.kdp");
    EXPECT_TRUE(set.ProjectNamed);

    // The list grows again from number 1.
    AppendMark(4.0);
    EXPECT_EQ(xtree.Item(0)->Text(), "[ 1 ] Mark ");
}

TEST_F(BoundSetTest, AnIndexThatNamesNoElementGivesNone) {
    AppendMark(1.0);
    AppendMark(2.0);
    EXPECT_EQ(set.ElementAt(1), set.Elements[1].get());
    // With two elements, 2 is the first index past the end. The extremes catch a bounds check that
    // overflows or looks at one side only.
    for (int index : {-1, 2, INT_MAX, INT_MIN})
        EXPECT_EQ(set.ElementAt(index), nullptr) << index;
}

// The undo stack

TEST(ResourceReturnManager, GroupsComeBackNewestFirstInTheirOwnOrder) {
    const int alive = TTestMark::Alive;
    const auto group = [](std::initializer_list<double> xs) {
        TResourceVector g;
        for (double x : xs) {
            g.push_back(std::make_unique<TTestMark>());
            static_cast<TTestMark&>(*g.back()).GlobalX = x;
        }
        return g;
    };
    const auto xs = [](const TResourceVector& g) {
        std::vector<double> out;
        for (const auto& e : g)
            out.push_back(static_cast<const TTestMark&>(*e).GlobalX);
        return out;
    };
    {
        TResourceReturnManager stack;
        TResourceVector restored;
        EXPECT_FALSE(stack.Pop(restored));
        stack.Push(group({1, 2}));
        stack.Push(group({}));
        stack.Push(group({3, 4}));
        EXPECT_EQ(stack.Count(), 3);

        restored = group({9}); // what the caller holds stays in front
        ASSERT_TRUE(stack.Pop(restored));
        EXPECT_EQ(xs(restored), (std::vector<double>{9, 3, 4}));
        ASSERT_TRUE(stack.Pop(restored)); // the empty group restores nothing
        EXPECT_EQ(restored.size(), 3u);
        EXPECT_EQ(stack.Count(), 1);

        int visited = 0;
        // Visits elements, not groups: the one group left holds the marks 1 and 2.
        stack.ForEachElement([&](TElement&) { ++visited; });
        EXPECT_EQ(visited, 2);

        stack.Push(group({5}));
        stack.Clear();
        EXPECT_TRUE(stack.Empty());
        EXPECT_EQ(TTestMark::Alive, alive + 3); // only the restored ones remain
        // Left in the stack on purpose, so that its destructor has something to delete.
        stack.Push(group({6, 7}));
    }
    EXPECT_EQ(TTestMark::Alive, alive); // the stack deletes what it holds when destroyed
}

// What keeps something made from the list (the culling's boxes, the tolerance dialog's reference
// boxes) tells a list that only grew from one changed otherwise by the two counts alone.
TEST(ElementList, EveryChangeRaisesTheCountsOfItsKind) {
    TGeometricSet set;
    TElementList& list = set.Elements;
    const auto add = [&] { list.push_back(std::make_unique<TPoint2D>()); };
    // The cases share this list and run in order, so its length matters: 4 grows to 5, then goes
    // to 4, 5 and 4 again before resize(2) cuts it.
    for (int i = 0; i < 4; ++i)
        add();
    struct Case {
        const char* change;
        std::function<void()> make;
        bool reshapes;
    };
    const Case cases[] = {
        {"added at the end", add, false},
        {"removed", [&] { list.erase(list.begin() + 1); }, true},
        {"inserted", [&] { list.insert(list.begin(), std::make_unique<TPoint2D>()); }, true},
        {"last dropped", [&] { list.pop_back(); }, true},
        {"cut short", [&] { list.resize(2); }, true},
        {"changed in place", [&] { list.ElementChanged(); }, true},
        {"trees rebuilt after a reorder", [&] { set.RebuildTrees(); }, true},
        {"cleared", [&] { list.clear(); }, true},
    };
    for (const Case& c : cases) {
        // Both counts are read afresh before each change, so a case is judged by its own effect.
        const auto revision = list.Revision(), reshape = list.ReshapeRevision();
        c.make();
        EXPECT_GT(list.Revision(), revision) << c.change;
        // Checked in both directions: an append must leave the reshape count alone, and every
        // other change must move it.
        EXPECT_EQ(list.ReshapeRevision() != reshape, c.reshapes) << c.change;
    }
}

} // namespace
