/*
 * Drives a TGeometricSet through its coordinate tools the way a user would: a command with a mode
 * number starts a tool, picks go in through RunMeasureMode, and the tests read back the frame and
 * the elements' local positions. PickedIndex, PointsTaken and FramePickCount live outside the set,
 * so the fixture zeroes them around each test, and a pick has to write PickedIndex before it sends
 * the click. Later tests call the frame functions directly and check the frame matrix against the
 * point conversions. Throughout, the frame's stored angle is minus the direction of its X axis.
 */
#include "geometricset.h"

#include "control.h"
#include "image.h"
#include "imagerecords.h"
#include "kdmessage.h"
#include "services.h"
#include "setbench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
// VectorAngle keeps pi to 8 digits, so directions are right to about 1e-7.
constexpr double kAngleTolerance = 1e-6;

// A set bound to a 495 x 414 drawing at 1/16 mm per pixel: the machine origin lies at pixel
// (247, 207) and every position below lands on a whole pixel.
class FrameTest : public ::testing::Test {
protected:
    // At 16 pixels per millimetre a position of x = 4 lies 64 pixels from the origin column, at
    // 247 + 64 = 311. Coordinates that are whole millimetres therefore lose nothing when they are
    // turned into pixels.
    FrameTest() : drawing(495, 414), hitMap(495, 414) {
        set.View.PixelSize = 1.0 / 16;
        set.Init(&status, &drawing, &hitMap, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        ResetCounters();
    }
    // The counters are globals that outlive the fixture, so they are cleared here too and a test
    // that stops halfway leaves no picks behind for the next one.
    ~FrameTest() override { ResetCounters(); }
    static void ResetCounters() {
        PointsTaken = 0;
        FramePickCount = 0;
        PickedIndex = 0;
    }

    // The new element is taken to be the last one, so its index is the size less one. The check
    // inside does not stop the test: if the element were refused, the index returned would be that
    // of the element before it, or -1 in an empty set.
    int AddPoint(double x, double y) {
        TImgPoint record = RealPoint(x, y);
        EXPECT_TRUE(set.AddImageElement(record));
        return static_cast<int>(set.Elements.size()) - 1;
    }
    int AddLine(double x1, double y1, double x2, double y2) {
        TImgLine record;
        record.StartPoint = RealPoint(x1, y1);
        record.EndPoint = RealPoint(x2, y2);
        EXPECT_TRUE(set.AddImageElement(record));
        return static_cast<int>(set.Elements.size()) - 1;
    }
    // The cast to a reference throws std::bad_cast when the element is of another type, so a wrong
    // index within range ends the test instead of reading the wrong kind of element. The index
    // itself is not range checked.
    TPoint2D& PointAt(int index) { return dynamic_cast<TPoint2D&>(*set.Elements[std::size_t(index)]); }
    TLine& LineAt(int index) { return dynamic_cast<TLine&>(*set.Elements[std::size_t(index)]); }

public:
    // How a pick is given: a click on the element's point (or a line's start or end), the
    // dispatcher's (-1, -1), or a click far from every point.
    enum How { OnPoint, OnStart, OnEnd, Dispatcher, Far };
    // Sends one click for an element, with pixels taken from the element's own stored position. A
    // line uses its start point unless OnEnd is asked for. An element that is neither point nor
    // line keeps (-1, -1), the same as a dispatcher pick.
    void Pick(int index, How how = OnPoint) {
        PickedIndex = index;
        const TElement* element = set.ElementAt(index);
        int x = -1, y = -1;
        if (const auto* point = dynamic_cast<const TPoint2D*>(element)) {
            x = point->PixelX, y = point->PixelY;
        } else if (const auto* line = dynamic_cast<const TLine*>(element)) {
            const TPoint2D& end = how == OnEnd ? line->EndPoint : line->StartPoint;
            x = end.PixelX, y = end.PixelY;
        }
        if (how == Dispatcher) x = -1, y = -1;
        // 40 pixels are 2.5 mm along each axis, added to the position found above.
        if (how == Far) x += 40, y += 40;
        set.RunMeasureMode(1, x, y);
    }

protected:
    // Init is given the addresses of these three. Members are destroyed in reverse order, so the
    // set, declared last, goes before the objects it was given.
    TControl status;
    TImage drawing, hitMap;
    TGeometricSet set;
};

// A point uses x1 and y1 alone; its x2 and y2 are placeholders. Both pairs count when line is
// true.
struct Shape {
    double x1, y1, x2, y2;
    bool line = false;
};
struct FramePick {
    int element;
    FrameTest::How how = FrameTest::OnPoint;
};
struct FrameCase {
    std::string name;
    std::int16_t mode;
    std::vector<Shape> shapes;
    std::vector<FramePick> picks;
    TCoordinateSetup offset;
    // The expected RotOrigin angle in radians, which is minus the direction of the local X axis:
    // an axis pointing along machine +Y gives -pi / 2.
    double angle;
    int probe; // the element whose local position is checked
    double localX, localY;
};

// Runs the tools one after another on the same set, so each case also shows that nothing of the
// previous frame is left over.
TEST_F(FrameTest, EachToolInstallsItsFrameAndBringsEveryElementIntoIt) {
    // A point 5 mm from the origin in direction -0.1. With an offset angle of 0.1 the frame's X
    // axis points the same way, so the point's local position must be (5, 0).
    const double c = std::cos(-0.1) * 5, s = std::sin(-0.1) * 5;
    using F = FrameTest;
    // The local positions follow from the picks. For the perpendicular, (3, 4) dropped on the X
    // axis has its foot at (3, 0), so the point itself is at (0, 4). The two lines cross at (5, 5)
    // and the first runs at 45 degrees, which puts (6, 6) at sqrt(2) along X. With the offset
    // origin at (1, 2), the point (0, 0) becomes (-1, -2). One point picked twice gives no
    // direction, so the angle stays 0.
    const FrameCase cases[] = {
        {"translate to a point", 1002, {{12, 7, 0, 0}, {20, 10, 0, 0}}, {{0}}, {}, 0.0, 1, 8, 3},
        {"rotate about the machine origin whatever the offset",
         1003,
         {{0, 0, 0, 0}, {0, 10, 0, 0}},
         {{0}, {1}},
         {3, 4, 0.2},
         -kPi / 2,
         1,
         10,
         0},
        {"foot of the perpendicular",
         1004,
         {{3, 4, 0, 0}, {0, 0, 0, 0}, {10, 0, 0, 0}},
         {{0}, {1}, {2}},
         {},
         0.0,
         0,
         0,
         4},
        {"foot on a picked line's ends",
         1004,
         {{3, 4, 0, 0}, {0, 0, 10, 0, true}},
         {{0}, {1, F::OnStart}, {1, F::OnEnd}},
         {},
         0.0,
         0,
         0,
         4},
        {"midpoint", 1005, {{0, 0, 0, 0}, {10, 0, 0, 0}}, {{0}, {1}}, {}, 0.0, 1, 5, 0},
        {"point and line",
         1006,
         {{3, 4, 0, 0}, {0, 0, 0, 0}, {10, 0, 0, 0}, {13, 4, 0, 0}},
         {{0}, {1}, {2}},
         {},
         0.0,
         3,
         10,
         0},
        {"crossing of two lines given by the dispatcher",
         1007,
         {{0, 0, 10, 10, true}, {0, 10, 10, 0, true}, {6, 6, 0, 0}},
         {{0, F::Dispatcher}, {0, F::Dispatcher}, {1, F::Dispatcher}, {1, F::Dispatcher}},
         {},
         -kPi / 4,
         2,
         std::sqrt(2.0),
         0},
        {"X axis with an offset origin",
         1008,
         {{0, 0, 0, 0}, {10, 0, 0, 0}},
         {{0}, {1}},
         {1, 2, 0},
         0.0,
         0,
         -1,
         -2},
        {"X axis turned by the offset angle",
         1008,
         {{0, 0, 0, 0}, {10, 0, 0, 0}, {c, s, 0, 0}},
         {{0}, {1}},
         {0, 0, 0.1},
         0.1,
         2,
         5,
         0},
        {"X axis from one point picked twice",
         1008,
         {{2, 3, 0, 0}, {5, 1, 0, 0}},
         {{0}, {0}},
         {},
         0.0,
         1,
         3,
         -2},
        {"Y axis", 1009, {{0, 0, 0, 0}, {0, 10, 0, 0}}, {{0}, {1}}, {}, 0.0, 1, 0, 10},
    };
    for (const FrameCase& test : cases) {
        SCOPED_TRACE(test.name);
        ResetCounters();
        // The elements are cleared and the machine frame restored before new shapes are added, so
        // the shapes of a case do not start out in the frame of the case before.
        set.Clear();
        set.ReturnToMachineFrame();
        for (const Shape& shape : test.shapes) {
            if (shape.line)
                AddLine(shape.x1, shape.y1, shape.x2, shape.y2);
            else
                AddPoint(shape.x1, shape.y1);
        }
        set.StartCoordinateCommand(test.mode);
        // Written after the command has started and before the first pick, so the offset is in
        // place when the last pick installs the frame. An empty offset also overwrites the one of
        // the previous case.
        set.Grid.Offset = test.offset;
        for (const FramePick& pick : test.picks)
            Pick(pick.element, pick.how);

        // The last pick ends the tool by itself: the mode is idle, both counters are back at 0 and
        // no conversion of the elements is pending.
        EXPECT_EQ(set.MeasureMode, TGeometricSet::IdleMode);
        EXPECT_EQ(FramePickCount, 0);
        EXPECT_EQ(PointsTaken, 0);
        EXPECT_FALSE(set.Grid.Recompute);
        EXPECT_NEAR(set.Grid.RotOrigin.GetAngle(), test.angle, kAngleTolerance);
        const TPoint2D& probe = PointAt(test.probe);
        // An angle error of 1e-6 moves a point 10 mm from the origin by 1e-5 mm, so positions get
        // a wider limit of 2e-5.
        EXPECT_NEAR(probe.LocalX, test.localX, kAngleTolerance * 20);
        EXPECT_NEAR(probe.LocalY, test.localY, kAngleTolerance * 20);
    }
}

// The circle's centre (4, 1) and the point (10, 1) lie at the same height, so the X axis keeps
// angle 0 and the point ends up 6 mm along it.
TEST_F(FrameTest, APickedCircleGivesItsCentreWhereverTheClickLies) {
    TImgCircle record;
    record.Center.RealX = 4;
    record.Center.RealY = 1;
    record.Radius = 2;
    record.Diameter = 4;
    ASSERT_TRUE(set.AddImageElement(record));
    const int point = AddPoint(10, 1);
    set.StartCoordinateCommand(1008);
    // The circle was the first element added, hence index 0. Pick would send (-1, -1) for a
    // circle, so the click is sent directly, at pixel (1, 1), far from the centre's column 311.
    PickedIndex = 0;
    set.RunMeasureMode(1, 1, 1);
    Pick(point);
    EXPECT_EQ(set.MeasureMode, TGeometricSet::IdleMode);
    EXPECT_NEAR(PointAt(point).LocalX, 6.0, 1e-9);
    EXPECT_NEAR(PointAt(point).LocalY, 0.0, 1e-9);
}

// Accepts the picks before the refused one, sends the refused one, then carries on from the
// counter to show that the tool can still be completed.
TEST_F(FrameTest, ARefusedPickSetsTheCounterBack) {
    // Points at (0, 0), (10, 0), (0, 10), (3, 4); lines for the crossing tool.
    struct RefusedCase {
        std::int16_t mode;
        int pick;    // the refused pick, 1 based
        bool stale;  // refused by an index that names no element, else by a click far away
        int counter; // PointsTaken (1002, 1003, 1010) or FramePickCount after it
        std::int16_t modeAfter;
        int picks; // picks the tool needs
    };
    // The crossing tool takes two picks for each line and its counter goes back further than one
    // step: a refusal at pick 3 or 4 leaves 0, so both lines have to be given again. The other
    // tools lose just the refused pick, and a refused 1002 leaves its mode altogether.
    const RefusedCase cases[] = {
        {1002, 1, false, 0, 1000, 1}, {1002, 1, true, 0, 1000, 1},  {1003, 1, false, 0, 1003, 2},
        {1003, 2, true, 1, 1003, 2},  {1004, 1, false, 0, 1004, 3}, {1004, 2, false, 1, 1004, 3},
        {1004, 3, false, 2, 1004, 3}, {1006, 3, true, 2, 1006, 3},  {1005, 1, false, 0, 1005, 2},
        {1005, 2, false, 1, 1005, 2}, {1008, 2, false, 1, 1008, 2}, {1009, 2, true, 1, 1009, 2},
        {1007, 1, false, 0, 1007, 4}, {1007, 2, false, 1, 1007, 4}, {1007, 3, false, 0, 1007, 4},
        {1007, 4, true, 0, 1007, 4},  {1010, 1, false, 0, 1010, 1}, {1010, 1, true, 0, 1010, 1},
    };
    AddPoint(0, 0);
    AddPoint(10, 0);
    AddPoint(0, 10);
    AddPoint(3, 4);
    const int lineA = AddLine(0, 0, 10, 0);
    const int lineB = AddLine(5, -5, 5, 5);
    // Indices of (3, 4), (10, 0) and (0, 10). The first does not lie on the line through the other
    // two and no two coincide, so each point tool gets a usable set of picks.
    const int pointPicks[] = {3, 1, 2};
    for (const RefusedCase& test : cases) {
        SCOPED_TRACE("mode " + std::to_string(test.mode) + " pick " + std::to_string(test.pick) +
                     (test.stale ? " stale" : " far"));
        ResetCounters();
        set.ReturnToMachineFrame();
        set.StartCoordinateCommand(test.mode);
        // Gives the accepted pick with this 1-based number. For the crossing tool numbers 1 and 2
        // are the first line and 3 and 4 the second, sent as dispatcher picks without a position.
        const auto accept = [&](int number) {
            if (test.mode == 1007)
                Pick(number <= 2 ? lineA : lineB, Dispatcher);
            else
                Pick(pointPicks[number - 1]);
        };
        for (int number = 1; number < test.pick; ++number)
            accept(number);
        if (test.stale) {
            // The set holds six elements, so index 99 names none of them.
            PickedIndex = 99;
            set.RunMeasureMode(1, 0, 0);
        } else {
            Pick(test.mode == 1007 ? lineA : pointPicks[test.pick - 1], Far);
        }
        // Selects the counter to read, since 1002, 1003 and 1010 count in PointsTaken and the
        // other tools in FramePickCount.
        const bool pointsTaken = test.mode <= 1003 || test.mode == 1010;
        EXPECT_EQ(pointsTaken ? PointsTaken : FramePickCount, test.counter);
        EXPECT_EQ(set.MeasureMode, test.modeAfter);
        // Exactly 0, because ReturnToMachineFrame set it and a refused pick must not have
        // installed anything.
        EXPECT_EQ(set.Grid.RotOrigin.GetAngle(), 0.0);

        // The picks asked for again complete the tool (1002 has ended; 1010 goes on).
        if (test.mode == 1002) continue;
        // With 1004 refused at pick 3 the counter is 2 and just pick 3 is repeated; with 1007
        // refused at pick 4 it is 0 and all four are.
        for (int number = test.counter + 1; number <= test.picks; ++number)
            accept(number);
        EXPECT_EQ(set.MeasureMode, test.mode == 1010 ? 1010 : TGeometricSet::IdleMode);
    }
}

TEST_F(FrameTest, LinesThatDoNotCrossLeaveTheFrameAndStartThePicksAgain) {
    // Has to exist before the picks, so that the message shown by the fourth one is recorded.
    tavro::MessageBoxRecorder messages;
    const int a = AddLine(0, 0, 10, 0);
    const int b = AddLine(0, 5, 10, 5);
    const int c = AddLine(0, 0, 0, 5);
    // A frame that differs from the machine frame in origin and angle, so that a reset would show
    // up as clearly as a wrong frame would.
    set.SetPartOrigin(1, 2, 0.3);
    const TRotLocalOrigin before = set.Grid.RotOrigin;
    set.StartCoordinateCommand(1007);
    for (int line : {a, a, b, b})
        Pick(line, Dispatcher);

    ASSERT_EQ(messages.Calls().size(), 1u);
    EXPECT_EQ(messages.Calls()[0].text, MessageTable().Text(8));
    EXPECT_EQ(messages.Calls()[0].caption, MessageTable().Caption);
    EXPECT_EQ(FramePickCount, 0);
    EXPECT_EQ(set.MeasureMode, 1007);
    // Compared without tolerance: the failed tool must leave the old values untouched, not compute
    // them again.
    EXPECT_EQ(set.Grid.RotOrigin.GlobalX, before.GlobalX);
    EXPECT_EQ(set.Grid.RotOrigin.GlobalY, before.GlobalY);
    EXPECT_EQ(set.Grid.RotOrigin.GetAngle(), before.GetAngle());
    EXPECT_FALSE(set.Grid.Recompute);

    // The next click is the first pick again.
    for (int line : {a, a, c, c})
        Pick(line, Dispatcher);
    EXPECT_EQ(set.MeasureMode, TGeometricSet::IdleMode);
    EXPECT_NEAR(LineAt(a).StartPoint.LocalX, 0.0, 1e-12);
    EXPECT_NEAR(LineAt(a).StartPoint.LocalY, 0.0, 1e-12);
    // Lines a and c cross at (0, 0), where a starts. The end of a is 10 mm away, and its local X
    // of 10 cos(0.3) shows that the new frame is turned by 0.3 against the line.
    EXPECT_NEAR(LineAt(a).EndPoint.LocalX, 10 * std::cos(0.3), 1e-12);
}

// Two picks at the same pixel define no direction. The first pick is kept, so one more pick at
// another place is enough to finish the tool.
TEST_F(FrameTest, RotatingOnTwoPicksAtOnePixelAsksForTheSecondAgain) {
    tavro::MessageBoxRecorder messages;
    const int p = AddPoint(0, 0);
    const int q = AddPoint(0, 10);
    set.StartCoordinateCommand(1003);
    Pick(p);
    Pick(p);
    ASSERT_EQ(messages.Calls().size(), 1u);
    EXPECT_EQ(messages.Calls()[0].text, MessageTable().Text(1));
    EXPECT_EQ(PointsTaken, 1);
    EXPECT_EQ(set.MeasureMode, 1003);
    Pick(q);
    EXPECT_EQ(set.MeasureMode, TGeometricSet::IdleMode);
    EXPECT_TRUE(set.InputPoints.empty());
    // The direction from (0, 0) to (0, 10) is +pi / 2, stored with the opposite sign.
    EXPECT_NEAR(set.Grid.RotOrigin.GetAngle(), -kPi / 2, kAngleTolerance);
}

TEST_F(FrameTest, RePanMovesTheOriginAndKeepsTheDirection) {
    const int p = AddPoint(2, 3);
    const int q = AddPoint(5, 5);

    // Translated frame: the pick becomes origin A.
    set.StartCoordinateCommand(1002);
    Pick(p);
    set.StartCoordinateCommand(1010);
    Pick(q);
    EXPECT_EQ(set.MeasureMode, 1010);
    EXPECT_EQ(set.Grid.Mode(), TGridMode::Translated);
    EXPECT_EQ(PointAt(q).LocalX, 0.0);
    // From the new origin (5, 5) the point (2, 3) lies at (-3, -2). The frame is not turned and
    // the values are whole, so the comparison can be exact.
    EXPECT_EQ(PointAt(p).LocalX, -3.0);
    EXPECT_EQ(PointAt(p).LocalY, -2.0);

    // Rotated and translated frame: same angle, origin at the pick.
    set.SetPartOrigin(0, 0, 0.5);
    set.StartCoordinateCommand(1010);
    Pick(p);
    EXPECT_EQ(set.MeasureMode, 1010);
    EXPECT_EQ(set.Grid.Mode(), TGridMode::RotatedTranslated);
    EXPECT_EQ(set.Grid.RotOrigin.GetAngle(), 0.5);
    EXPECT_NEAR(PointAt(p).LocalX, 0.0, 1e-12);
    EXPECT_NEAR(PointAt(p).LocalY, 0.0, 1e-12);
    Pick(q); // again and again
    EXPECT_NEAR(PointAt(q).LocalX, 0.0, 1e-12);
    // The offset (dx, dy) from the origin becomes dx cos(a) - dy sin(a) in local X; here it is
    // (-3, -2) with a = 0.5.
    EXPECT_NEAR(PointAt(p).LocalX, -3 * std::cos(0.5) + 2 * std::sin(0.5), 1e-12);

    // Rotated about the machine origin: the rotation is installed again, the origin stays.
    set.ReturnToMachineFrame();
    set.StartCoordinateCommand(1003);
    Pick(p);
    Pick(q);
    const double angle = set.Grid.RotOrigin.GetAngle();
    set.StartCoordinateCommand(1010);
    Pick(p);
    EXPECT_EQ(set.Grid.Mode(), TGridMode::Rotated);
    EXPECT_EQ(set.Grid.RotOrigin.GetAngle(), angle);
    EXPECT_EQ(set.Grid.RotOrigin.GlobalX, 0.0);
    EXPECT_EQ(set.Grid.RotOrigin.GlobalY, 0.0);
}

// A drawing pixel taken to the machine frame and placed again lands where it was, in both rotated
// frames and for either sense of turn: a turn the wrong way would land it elsewhere.
TEST_F(FrameTest, APixelTakenToTheMachineFrameIsPlacedBackOnItself) {
    for (double angle : {0.5, -1.2}) {
        for (bool translated : {false, true}) {
            SCOPED_TRACE(::testing::Message()
                         << angle << (translated ? " rotated and translated" : " rotated"));
            set.ReturnToMachineFrame();
            if (translated) {
                set.SetPartOrigin(3, -2, angle);
            } else {
                // Set by hand, because SetPartOrigin installs the rotated and translated kind.
                set.Grid.SetMode(TGridMode::Rotated);
                set.Grid.RotOrigin.SetAngle(angle);
            }
            const TGeometricSet::TViewScope scope(set);
            // The two pixels lie on opposite sides of the origin pixel (247, 207) in both x and y,
            // so an error of sign in either axis shows.
            for (auto [x, y] : {std::pair{300, 100}, std::pair{10, 400}}) {
                TPoint2D point;
                point.PixelX = x, point.PixelY = y;
                point.PixelToGlobal(&set.Grid);
                point.GlobalToPixel(&set.Grid);
                // Pixels are whole numbers, so the way there and back may be off by one through
                // rounding.
                EXPECT_NEAR(point.PixelX, x, 1);
                EXPECT_NEAR(point.PixelY, y, 1);
            }
        }
    }
}

TEST_F(FrameTest, RePanAfterAUnitSwitchShiftsByTheOffsetInTheNewUnit) {
    const int p = AddPoint(2, 3);
    set.Grid.Offset = {1.0, 2.0, 0.0}; // millimetres
    set.SetPartOrigin(0, 0, 0);
    // The switch comes after the offset was given in millimetres. Were the offset not converted
    // with it, the picked point would end up at -1.0 instead of about -0.03937.
    set.ToggleInchUnits();
    set.StartCoordinateCommand(1010);
    Pick(p);
    // The origin lies at the pick shifted by the offset, so the picked point is minus the offset.
    EXPECT_NEAR(PointAt(p).LocalX, -1.0 / 25.4, 1e-12);
    EXPECT_NEAR(PointAt(p).LocalY, -2.0 / 25.4, 1e-12);
}

TEST_F(FrameTest, CommandsPrepareTheFrameKindAndTheLocalOrigin) {
    // Leftovers as an abandoned tool would leave them, to show which of them a new command clears.
    set.InputPoints.resize(3);
    PointsTaken = 2;
    FramePickCount = 1;
    const TPoint centre = set.Grid.GetOriginPixel();
    ASSERT_EQ(centre, (TPoint{247, 207}));

    // Translate: the local origin starts at the drawn origin, the machine origin here.
    set.StartCoordinateCommand(1002);
    EXPECT_EQ(set.MeasureMode, 1002);
    EXPECT_TRUE(set.Grid.Translated);
    EXPECT_FALSE(set.Grid.Rotated || set.Grid.RotatedTranslated);
    EXPECT_EQ(set.Grid.PartOrigin.GlobalX, 0.0);
    EXPECT_EQ(set.Grid.PartOrigin.GlobalY, 0.0);
    EXPECT_TRUE(set.InputPoints.empty());
    EXPECT_EQ(PointsTaken, 0);
    EXPECT_EQ(FramePickCount, 1); // only the machine origin resets it

    // A second translate keeps the local origin it has.
    set.Grid.PartOrigin.GlobalX = 4.0;
    set.Grid.PartOrigin.PixelX = 311;
    set.StartCoordinateCommand(1002);
    EXPECT_EQ(set.Grid.PartOrigin.GlobalX, 4.0);

    // Rotate after translate: the translated flag stays and the drawn origin moves to origin A.
    set.StartCoordinateCommand(1003);
    EXPECT_TRUE(set.Grid.Translated);
    EXPECT_TRUE(set.Grid.Rotated);
    EXPECT_EQ(set.Grid.GetOriginPixel(), (TPoint{311, set.Grid.PartOrigin.PixelY}));

    // The frame commands of the rotated and translated kind take the offset record.
    const TCoordinateSetup offset{1.5, -2.0, 0.25};
    set.StartCoordinateCommand(1008, &offset);
    EXPECT_EQ(set.MeasureMode, 1008);
    EXPECT_TRUE(set.Grid.RotatedTranslated);
    EXPECT_FALSE(set.Grid.Translated || set.Grid.Rotated);
    EXPECT_EQ(set.Grid.Offset.Y, -2.0);
    EXPECT_EQ(set.Grid.Offset.Angle, 0.25);

    // No offset record is passed here, and the frame kind installed before stays in force.
    set.StartCoordinateCommand(1010);
    EXPECT_EQ(set.MeasureMode, 1010);
    EXPECT_TRUE(set.Grid.RotatedTranslated);

    // The machine origin: no frame kind, angle 0, counters 0, origin in the drawing's centre.
    set.Grid.RotOrigin.SetAngle(1.0);
    set.ReturnToMachineFrame();
    EXPECT_EQ(set.MeasureMode, TGeometricSet::IdleMode);
    EXPECT_EQ(set.Grid.Mode(), TGridMode::None);
    EXPECT_EQ(set.Grid.RotOrigin.GetAngle(), 0.0);
    EXPECT_EQ(FramePickCount, 0);
    EXPECT_EQ(set.Grid.GetOriginPixel(), centre);
}

// The nine expected values are listed row by row, so the element at row r and column c is number r
// * 3 + c.
void ExpectMatrix(const Matrix& m, const std::array<double, 9>& rows) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(m(r, c), rows[std::size_t(r * 3 + c)], 1e-12) << "row " << r << " column " << c;
}

// The matrix multiplies a row vector (x, y, 1) from the right, which is why the origin stands in
// the third row.
TEST_F(FrameTest, TheFrameMatrixTakesPartCoordinatesToTheMachine) {
    ExpectMatrix(set.GetFrameMatrix(), {1, 0, 0, 0, 1, 0, 0, 0, 1});

    set.Grid.SetMode(TGridMode::Translated);
    set.Grid.PartOrigin.GlobalX = 5;
    set.Grid.PartOrigin.GlobalY = 3;
    ExpectMatrix(set.GetFrameMatrix(), {1, 0, 0, 0, 1, 0, 5, 3, 1});

    set.Grid.SetMode(TGridMode::Rotated);
    set.Grid.RotOrigin.SetAngle(kPi / 6);
    const double c = std::cos(kPi / 6), s = std::sin(kPi / 6);
    // The inverse of the turn made by GlobalToLocal: machine x = c x + s y and machine y = -s x +
    // c y.
    ExpectMatrix(set.GetFrameMatrix(), {c, -s, 0, s, c, 0, 0, 0, 1});

    // Installed on an empty drawing, the origin is converted at once.
    set.SetPartOrigin(10, 0, kPi / 2);
    EXPECT_EQ(set.MeasureMode, TGeometricSet::IdleMode);
    EXPECT_FALSE(set.Grid.Recompute);
    // RotOrigin holds the origin after the turn, not the machine position: (10, 0) turned by pi /
    // 2 is (0, 10). GetRotatedOrigin turns it back to (10, 0).
    EXPECT_NEAR(set.Grid.RotOrigin.GlobalX, 0.0, 1e-12);
    EXPECT_NEAR(set.Grid.RotOrigin.GlobalY, 10.0, 1e-12);
    TImgPoint origin;
    // A marker value that shows GetRotatedOrigin leaves the pixel position alone.
    origin.PixelX = 7;
    double angle = 0;
    set.GetRotatedOrigin(origin, angle);
    EXPECT_NEAR(origin.RealX, 10.0, 1e-12);
    EXPECT_NEAR(origin.RealY, 0.0, 1e-12);
    EXPECT_EQ(origin.PixelX, 7);
    EXPECT_EQ(angle, kPi / 2);
    const Matrix m = set.GetFrameMatrix();
    ExpectMatrix(m, {0, -1, 0, 1, 0, 0, 10, 0, 1});
    Matrix part(1, 3);
    part(0, 0) = 1, part(0, 2) = 1;
    // The part point (1, 0) adds the first and third rows: (0 + 10, -1 + 0) = (10, -1). Converting
    // that machine point to local must give (1, 0) again, so the matrix and GlobalToLocal agree.
    const Matrix machine = part * m;
    EXPECT_NEAR(machine(0, 0), 10.0, 1e-12);
    EXPECT_NEAR(machine(0, 1), -1.0, 1e-12);
    TPoint2D back;
    back.GlobalX = 10, back.GlobalY = -1;
    back.GlobalToLocal(&set.Grid);
    EXPECT_NEAR(back.LocalX, 1.0, 1e-12);
    EXPECT_NEAR(back.LocalY, 0.0, 1e-12);
}

TEST_F(FrameTest, FrameCallsSetTheOriginDirectly) {
    // The offset record shifts the origin; its angle is not added.
    set.Grid.Offset = {1, 2, 0.5};
    set.SetPartOrigin(0, 0, 0);
    TImgPoint origin;
    // Starts at 1 so that the expected 0 must have been written by the call.
    double angle = 1;
    set.GetRotatedOrigin(origin, angle);
    EXPECT_EQ(origin.RealX, 1.0);
    EXPECT_EQ(origin.RealY, 2.0);
    EXPECT_EQ(angle, 0.0);

    // Cleared first, since the offset would otherwise shift the next origin as well.
    set.Grid.Offset = {};
    set.SetPartOriginFromLine(3, 4, 0, 0, 0, -5);
    set.GetRotatedOrigin(origin, angle);
    // The line from (0, 0) to (0, -5) points straight down. Its direction counts as 3 pi / 2, not
    // -pi / 2, so the stored angle is -3 pi / 2.
    EXPECT_NEAR(angle, -3 * kPi / 2, kAngleTolerance);
    EXPECT_NEAR(origin.RealX, 3.0, 1e-9);
    EXPECT_NEAR(origin.RealY, 4.0, 1e-9);

    // Values that are not finite change nothing.
    set.SetPartOrigin(NAN, 0, 0);
    set.SetPartOriginFromLine(0, 0, 0, 0, INFINITY, 1);
    set.GetRotatedOrigin(origin, angle);
    EXPECT_NEAR(angle, -3 * kPi / 2, kAngleTolerance);
    EXPECT_NEAR(origin.RealX, 3.0, 1e-9);
}

} // namespace
