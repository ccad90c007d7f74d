#include "geometricset.h"

#include "calibrate.h"
#include "control.h"
#include "image.h"
#include "imagerecords.h"
#include "kdmessage.h"
#include "services.h"
#include "stringgrid.h"
#include "treeview.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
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
        set.Grid.SetImageOrigin(-247.0 / 128, 207.0 / 128);
        PixelSize = 1.0 / 128;
        MessageTable().NumberFormat = "0.000";
    }
    ~SetTest() override {
        PixelSize = 1.0;
        PointsTaken = 0;
    }

    static TImgPoint Record(double x, double y) {
        TImgPoint point;
        point.RealX = x;
        point.RealY = y;
        return point;
    }
    TPoint2D& LastPoint() { return dynamic_cast<TPoint2D&>(*set.Elements.back()); }

    TImage drawing;
    TTreeView tree, xtree;
    TStringGrid grid;
    TControl caption;
    TGeometricSet set;
};

TEST_F(SetTest, StartsEmptyWithEveryQuantityShown) {
    const TGeometricSet fresh;
    EXPECT_TRUE(fresh.Elements.empty());
    EXPECT_TRUE(fresh.InputPoints.empty());
    EXPECT_FALSE(fresh.InchUnits);
    EXPECT_EQ(fresh.Grid.Mode(), TGridMode::None);
    for (int flag = 0; flag < OutputQuantityFlags::Count; ++flag)
        EXPECT_TRUE(fresh.OutputFlags[flag]);
    EXPECT_EQ(fresh.DrawingImage, nullptr);
    EXPECT_EQ(fresh.ResultGrid, nullptr);
}

TEST_F(SetTest, APointTakenThroughTheCalibrationIsAddedDrawnAndShown) {
    TCalibrate calibration;
    for (int i = 0; i < 6; ++i)
        calibration.CoeffLinear(i, 0) = std::array{1.0 / 128, 0.0, -2.5, 0.0, -1.0 / 128, 1.875}[i];
    TImgPoint stage;
    stage.RealX = 0.5; // the stage moved 0.5 mm right and 0.25 mm down since the reference
    stage.RealY = -0.25;
    calibration.SetStagePoint(stage);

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
    EXPECT_EQ(drawing.Canvas()->GetPixel(308, 239), clRed);

    // Its node in the second tree, ticked and selected; its result rows and caption.
    ASSERT_EQ(set.TreeNodes.size(), 1u);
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
    text.precision(12);
    point.Write(text);
    TPoint2D back;
    back.Read(text);
    ASSERT_FALSE(text.fail());
    std::ostringstream again;
    again.precision(12);
    back.Write(again);
    EXPECT_EQ(again.str(), text.str());
    EXPECT_EQ(back.GlobalX, point.GlobalX);
    EXPECT_EQ(back.GlobalY, point.GlobalY);
}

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
    for (const Case& c :
         {Case{false, false, 1.0}, Case{true, false, MillimetreToInch}, Case{true, true, 1.0}}) {
        TGeometricSet units;
        units.InchUnits = c.inch;
        units.ImportingDxf = c.dxf;
        TImgPoint record = Record(10, 20);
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
    set.AddImageElement(line);
    TImgPoint depth = Record(1, 2);
    depth.Name = "Depth";
    set.AddImageElement(depth);
    TImgPoint notFinite = Record(std::nan(""), 2);
    set.AddImageElement(notFinite);
    TImgPoint infinite = Record(1, INFINITY);
    set.AddImageElement(infinite);
    EXPECT_TRUE(set.Elements.empty());
    EXPECT_TRUE(set.TreeNodes.empty());
    EXPECT_EQ(caption.Caption(), "");
}

TEST_F(SetTest, EachNewPointIsShownInsteadOfThePreviousOne) {
    set.OutputFlags.Flags[1] = false;
    TImgPoint first = Record(1, 2);
    set.AddImageElement(first);
    grid.SetCell(3, 2, "stale");
    TImgPoint second = Record(3, 4);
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
    set.Elements.push_back(std::move(unchecked));
    set.ShowNewElement();
    ASSERT_EQ(set.TreeNodes.size(), 3u);
    EXPECT_EQ(set.TreeNodes.back()->StateIndex(), 1);
}

TEST_F(SetTest, ShowingWithAnEmptyListDoesNothing) {
    set.ShowNewElement();
    set.ClearResultGrid();
    EXPECT_TRUE(set.TreeNodes.empty());
    TGeometricSet unbound;
    unbound.ShowNewElement();
    unbound.ClearResultGrid();
}

} // namespace
