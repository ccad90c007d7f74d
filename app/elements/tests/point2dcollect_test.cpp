/*
 * Checks a collection of 2D points through its whole life: picked by camera pixel, stored in a
 * set, measured, drawn, listed, and written to and read from text. Picks run through the set's
 * working instance, which buffers points in the set and, on the last one, adds a separate finished
 * element. PointsNeeded and PointsTaken steer that input and are shared between the tests and
 * InputPoint, so the counter must be raised before a pick. The remaining tests mostly build
 * collections directly from global positions and compare exact results.
 */
#include "point2dcollect.h"

#include "control.h"
#include "elementglobals.h"
#include "exactcalibration.h"
#include "geometricset.h"
#include "grid.h"
#include "imagerecords.h"
#include "kdmessage.h"
#include "recordingcanvas.h"
#include "services.h"
#include "stringgrid.h"
#include "treeview.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

class CollectTest : public ElementGlobalsTest {
protected:
    // One pick as the set makes it: the counter first, then the working instance.
    bool Pick(int x, int y) {
        ++PointsTaken;
        // The set is passed to its own member because it holds both the buffer being filled and
        // the element list that receives the result.
        return set.WorkPoint2DCollect.InputPoint(x, y, &set, &calibration);
    }
    const TPoint2DCollect& Added(std::size_t i) {
        // Both at() and the reference cast throw, so a missing element or one of another type
        // fails the test instead of reading bad memory.
        return dynamic_cast<const TPoint2DCollect&>(*set.Elements.at(i));
    }

    TGeometricSet set;
    TCalibrate calibration = ExactCalibration();
};

TCanvasCall LastLine(const TRecordingCanvas& canvas) {
    // At least one LineTo must have been recorded, since back() on an empty list is undefined.
    return canvas.CallsOf("LineTo").back();
}

// Fills in global positions alone; boxes and pixel positions have to be worked out by the caller,
// through UpdateRealBox or GlobalToPixel, before they are checked.
TPoint2DCollect CollectionOf(std::initializer_list<std::pair<double, double>> positions) {
    TPoint2DCollect collection;
    collection.SetCount(static_cast<int>(positions.size()));
    int i = 0;
    for (auto [x, y] : positions) {
        collection.GetPoints()[i].GlobalX = x;
        collection.GetPoints()[i].GlobalY = y;
        ++i;
    }
    return collection;
}

TEST_F(CollectTest, PointInputCompletesOnTheLastPick) {
    PointsNeeded = 3;
    EXPECT_FALSE(Pick(0, 0));
    EXPECT_FALSE(Pick(128, 64));
    EXPECT_EQ(set.InputPoints.size(), 2u);
    EXPECT_TRUE(set.Elements.empty());
    EXPECT_TRUE(Pick(256, 0));
    // Completion resets the counter and empties both buffers, so the next input starts from
    // nothing.
    EXPECT_EQ(PointsTaken, 0);
    EXPECT_TRUE(set.InputPoints.empty());
    EXPECT_TRUE(set.WorkImgPointGroup.Points.empty());
    ASSERT_EQ(set.Elements.size(), 1u);
    const TPoint2DCollect& added = Added(0);
    ASSERT_EQ(added.GetCount(), 3);
    // Pixel 128 maps to -1.5 and pixel 256 to -0.5, so 128 pixels span one unit; these values are
    // exact in binary, which allows comparison without a tolerance.
    EXPECT_EQ(added.GetPoints()[1].GlobalX, -1.5);
    EXPECT_EQ(added.GetPoints()[1].GlobalY, 1.375);
    EXPECT_EQ(added.GetPoints()[2].GlobalX, -0.5);
    // The working instance keeps the last input, with the camera pixels back from the calibration.
    ASSERT_EQ(set.WorkPoint2DCollect.GetCount(), 3);
    EXPECT_EQ(set.WorkPoint2DCollect.GetPoints()[1].PixelX, 128);
    EXPECT_EQ(set.WorkPoint2DCollect.GetPoints()[1].PixelY, 64);
}

TEST_F(CollectTest, PointInputCounts) {
    // The counter above the count completes at once, with the points actually taken.
    PointsNeeded = 3;
    EXPECT_FALSE(Pick(0, 0));
    // Pick raises this to 5, past the 3 needed, while the buffer holds just two points; the
    // element therefore gets 2 points, not 3.
    PointsTaken = 4;
    EXPECT_TRUE(Pick(128, 0));
    ASSERT_EQ(set.Elements.size(), 1u);
    EXPECT_EQ(Added(0).GetCount(), 2);

    // Nothing is taken before the counter is raised.
    PointsNeeded = 2;
    PointsTaken = 0;
    // Calls InputPoint directly, because Pick would raise the counter from 0 to 1 first.
    EXPECT_FALSE(set.WorkPoint2DCollect.InputPoint(5, 5, &set, &calibration));
    EXPECT_TRUE(set.InputPoints.empty());

    // No points needed: the pick completes the input, but a group without points is no element.
    PointsNeeded = 0;
    EXPECT_TRUE(Pick(5, 5));
    // The one element is still the one added at the top of this test.
    EXPECT_EQ(set.Elements.size(), 1u);
    EXPECT_TRUE(set.InputPoints.empty());

    // A negative count is refused and empties the buffer.
    set.InputPoints.resize(3);
    PointsNeeded = -2;
    EXPECT_FALSE(Pick(5, 5));
    EXPECT_TRUE(set.InputPoints.empty());
    EXPECT_EQ(PointsTaken, 0);
    EXPECT_EQ(set.Elements.size(), 1u);

    // A pick the calibration cannot map is not counted.
    PointsNeeded = 2;
    // Raised by hand because Pick passes the fixture's calibration and this case needs a null one;
    // the refused pick takes the counter back from 1 to 0.
    ++PointsTaken;
    EXPECT_FALSE(set.WorkPoint2DCollect.InputPoint(5, 5, &set, nullptr));
    EXPECT_EQ(PointsTaken, 0);
    EXPECT_TRUE(set.InputPoints.empty());
}

TEST_F(CollectTest, SetCountReplacesThePoints) {
    TPoint2DCollect collection = CollectionOf({{1, 5}, {3, -2}, {-4, 0}, {7, 7}, {8, 8}});
    EXPECT_TRUE(collection.SetCount(2));
    ASSERT_EQ(collection.GetCount(), 2);
    // The first point had X 1 before; 0 shows that shrinking from five to two makes fresh points
    // instead of keeping the first two. A refused negative count then leaves those two in place.
    EXPECT_EQ(collection.GetPoints()[0].GlobalX, 0.0);
    EXPECT_FALSE(collection.SetCount(-1));
    EXPECT_EQ(collection.GetCount(), 2);
}

TEST_F(CollectTest, BoxesHitsAndRecords) {
    TPoint2DCollect collection = CollectionOf({{1, 5}, {3, -2}, {-4, 0}});
    collection.UpdateRealBox();
    // The order is left, top, right, bottom, with the larger Y on top. With the default grid,
    // pixels have the same scale but Y flipped, so 5 and -2 become -5 and 2 below.
    EXPECT_EQ(collection.RealBox, (TRealRect{-4, 5, 3, -2}));

    TGrid grid;
    collection.GlobalToPixel(&grid);
    EXPECT_EQ(collection.PixelBox, (TRect{-4, -5, 3, 2}));
    TPoint2D probe(-3, 1, clRed), hit;
    ASSERT_TRUE(collection.HitTest(probe, hit));
    // The probe lies one unit in X and Y from the third point, (-4, 0), and HitPart gives that
    // point's zero-based index.
    EXPECT_EQ(hit.HitPart, 2);

    TImgPointGroup group;
    // Seven stale entries show that the conversion resizes the group to the collection's three
    // points.
    group.Points.resize(7);
    // Local X 9 now differs from global X 3, so the results tell which one the flag selects: true
    // gives local, false global.
    collection.GetPoints()[1].LocalX = 9;
    collection.ToImgPointGroup(group, true);
    ASSERT_EQ(group.Points.size(), 3u);
    EXPECT_EQ(group.Points[1].RealX, 9);
    EXPECT_EQ(group.Points[1].Name, "Point");
    collection.ToImgPointGroup(group, false);
    EXPECT_EQ(group.Points[1].RealX, 3);

    TPoint2DCollect back;
    back.SetFromImgPointGroup(group);
    ASSERT_EQ(back.GetCount(), 3);
    EXPECT_EQ(back.GetPoints()[2].GlobalX, -4);
    // The source point had pixel X -4; pixel positions do not travel through the group.
    EXPECT_EQ(back.GetPoints()[2].PixelX, 0);

    TPoint2DCollect copy;
    copy.Number = 8;
    copy = collection;
    EXPECT_EQ(copy.GetCount(), 3);
    EXPECT_EQ(copy.RealBox, collection.RealBox);
    // Assignment carries points and boxes, but the target keeps its own Number.
    EXPECT_EQ(copy.Number, 8);
}

TEST_F(CollectTest, AnEmptyCollectionDrawsNoLabelKeepsItsBoxesAndShowsZero) {
    TPoint2DCollect empty;
    empty.RealBox = {1, 2, 3, 4};
    empty.PixelBox = {1, 2, 3, 4};
    empty.UpdateRealBox();
    empty.UpdatePixelBox();
    // Without points there is no extent to compute, so the earlier boxes stay.
    EXPECT_EQ(empty.RealBox, (TRealRect{1, 2, 3, 4}));
    EXPECT_EQ(empty.PixelBox, (TRect{1, 2, 3, 4}));
    TRecordingCanvas canvas(50, 50);
    empty.DrawNumber(&canvas, 0);
    EXPECT_TRUE(canvas.Calls().empty());

    TStringGrid table(4, 1);
    TControl caption;
    OutputQuantityFlags flags;
    empty.FillResultGrid(nullptr, &table, &caption, 1, flags);
    EXPECT_EQ(table.RowCount(), 2);
    EXPECT_EQ(table.RowHeight(1), 24);
    EXPECT_EQ(table.Cell(0, 1), MessageTable().Text(2023));
    EXPECT_EQ(table.Cell(1, 1), "0");
    EXPECT_EQ(caption.Caption(), MessageTable().Text(1510) + "2 : " + MessageTable().Text(2022));
    flags.Flags[77] = false;
    empty.FillResultGrid(nullptr, &table, &caption, 1, flags);
    // Clearing the flag hides the row by giving it zero height.
    EXPECT_EQ(table.RowHeight(1), 0);
}

TEST_F(CollectTest, DrawsEveryPointWithTheCollectionPen) {
    TPoint2DCollect collection = CollectionOf({{10, -10}, {20, -20}});
    TGrid grid;
    collection.GlobalToPixel(&grid);
    TRecordingCanvas canvas(50, 50), second(50, 50);
    collection.Draw(&canvas);
    // Two points at two strokes each make 4 lines; the two passes of DrawDual below double that to
    // 8 on the first canvas.
    EXPECT_EQ(canvas.CallsOf("LineTo").size(), 4u);
    EXPECT_EQ(canvas.Brush.Style, bsClear);
    EXPECT_EQ(LastLine(canvas).Pen.Color, clRed); // each point draws with its own pen

    canvas.ClearCalls();
    collection.DrawDual(&canvas, &second);
    EXPECT_EQ(canvas.CallsOf("LineTo").size(), 8u); // once per pass
    EXPECT_EQ(LastLine(second).Pen.Color, clBlack);

    canvas.ClearCalls();
    collection.DrawColored(&canvas, clGreen, 2);
    EXPECT_EQ(LastLine(canvas).Pen.Color, clGreen);

    // The recorder must exist before the null canvas is drawn on, so that it catches the message.
    tavro::MessageBoxRecorder messages;
    collection.Draw(nullptr);
    EXPECT_EQ(messages.Calls().size(), 1u);

    TTreeView tree;
    std::vector<TTreeNode*> nodes;
    collection.AddTreeNode(&canvas, nullptr, &tree, nodes, 0);
    EXPECT_EQ(nodes.at(0)->Text(), "[ 1 ] " + MessageTable().Text(2022));
    EXPECT_EQ(nodes[0]->ImageIndex(), 1);
    EXPECT_EQ(collection.GetPoints()[1].HitPart, 1);
    EXPECT_EQ(collection.LabelBox.Left, 13);
}

TEST_F(CollectTest, TextFormRoundTripsAndMalformedCountsFail) {
    TPoint2DCollect collection = CollectionOf({{1.25, 5}, {3, -2.5}});
    collection.Number = 4;
    collection.Checked = false;
    std::stringstream text;
    collection.Write(text);
    TPoint2DCollect back;
    back.Read(text);
    ASSERT_TRUE(text);
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_EQ(back.GetPoints()[0].GlobalX, 1.25);
    EXPECT_EQ(back.GetPoints()[1].GlobalY, -2.5);
    EXPECT_EQ(back.Number, 4);
    EXPECT_FALSE(back.Checked);

    std::stringstream none;
    TPoint2DCollect().Write(none);
    // Reading a count of zero is valid and replaces the two points read before.
    back.Read(none);
    ASSERT_TRUE(none);
    EXPECT_EQ(back.GetCount(), 0);

    const std::string good = text.str();
    // The inner find ends the name line and the outer one the count line, so the body starts with
    // the newline after the count and any count can be put in front.
    const std::string body = good.substr(good.find('\n', good.find('\n') + 1)); // after the count
    // The last two counts ask for more points than the two in the body. Each bad count must fail
    // the stream and leave the target's single point untouched.
    for (const std::string count : {"-1", "x", "2.5", "3", "2000000000"}) {
        SCOPED_TRACE(count);
        TPoint2DCollect target = CollectionOf({{7, 7}});
        std::istringstream in("Point2DCollect\n" + count + body);
        target.Read(in);
        EXPECT_FALSE(in);
        ASSERT_EQ(target.GetCount(), 1);
        EXPECT_EQ(target.GetPoints()[0].GlobalX, 7);
    }
}

TEST_F(CollectTest, TheSetRefusesAGroupWithAPositionThatIsNotFinite) {
    TImgPointGroup group;
    group.Points.resize(2);
    // One bad coordinate rejects the whole group, including its valid first point.
    group.Points[1].RealY = std::nan("");
    set.AddImageElement(group);
    EXPECT_TRUE(set.Elements.empty());
    group.Points[1].RealY = 2;
    set.InchUnits = true;
    set.AddImageElement(group);
    ASSERT_EQ(set.Elements.size(), 1u);
    // The group's 2 is taken as millimetres and stored as inches, about 0.0787.
    EXPECT_EQ(Added(0).GetPoints()[1].GlobalY, MillimetresToInches(2));
}

} // namespace
