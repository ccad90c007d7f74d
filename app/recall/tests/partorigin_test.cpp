/*
 * Holds picks of elements in the combination, sets the part origin from them and reads the frame
 * back. Select runs that path: AddElementToCombination holds the element's record, and
 * SetOriginFromSelection uses the first held pick and drops the rest. A pick that gives an origin
 * must leave the set idle and the grid rotated and translated; one that gives none must leave both
 * modes and the frame as they were. The loops over units and kinds clear the elements and set the
 * frame anew, since each pass moves the origin.
 */
#include "recalltest.h"

#include <functional>

using namespace recalltest;

namespace {

// The frame as GetRotatedOrigin reads it: origin values and angle.
struct Frame {
    double x, y, angle;
};

class Origin : public Recall {
protected:
    Origin() { set.MeasureMode = 5; }

    Frame Read() const {
        TImgPoint point;
        double angle = 0;
        set.GetRotatedOrigin(point, angle);
        return {point.RealX, point.RealY, angle};
    }
    // A frame stored in the rotated origin while the part is still in machine coordinates.
    void StoreFrame(double x, double y, double angle) {
        // Written straight into the fields, not through SetPartOrigin, so the grid mode stays None
        // as ExpectUnchanged requires.
        set.Grid.RotOrigin.GlobalX = x;
        set.Grid.RotOrigin.GlobalY = y;
        set.Grid.RotOrigin.SetAngle(angle);
    }
    // A coordinate selection: the pick is held with the origin flag, then the origin is set.
    void Select(int index, const TImgPoint& pick) {
        ui.AddElementToCombination(index, true, pick);
        ui.SetOriginFromSelection();
    }
    void ExpectSet(double x, double y, double angle) {
        const Frame f = Read();
        EXPECT_NEAR(f.x, x, 1e-9);
        EXPECT_NEAR(f.y, y, 1e-9);
        EXPECT_DOUBLE_EQ(f.angle, angle);
        EXPECT_EQ(set.Grid.Mode(), TGridMode::RotatedTranslated);
        EXPECT_EQ(set.MeasureMode, TGeometricSet::IdleMode);
        EXPECT_EQ(combination.Count(), 0);
    }
    // Compared exactly, as no arithmetic may touch the frame. It also demands grid mode None, so
    // it fits only before an origin has been set.
    void ExpectUnchanged(const Frame& before) {
        const Frame f = Read();
        EXPECT_EQ(f.x, before.x);
        EXPECT_EQ(f.y, before.y);
        EXPECT_EQ(f.angle, before.angle);
        EXPECT_EQ(set.Grid.Mode(), TGridMode::None);
        EXPECT_EQ(set.MeasureMode, 5);
        EXPECT_EQ(combination.Count(), 0);
    }
};

TEST_F(Origin, APointGivesItsPositionAndKeepsTheFrameAngle) {
    for (bool inch : {false, true}) {
        SCOPED_TRACE(inch ? "inch" : "mm");
        set.Elements.clear();
        // Nothing in the loop switches back to millimetres, so the inch pass has to come last.
        if (inch) Inch();
        StoreFrame(0, 0, 0.3);
        // Stored in the set's unit: (12.5, 7.25) mm, or (0.5, 0.25) in, projected to (12.7, 6.35) mm.
        const int point = inch ? Add(MakePoint(0.5, 0.25)) : Add(MakePoint(12.5, 7.25));
        Select(point, At(40, 40));
        if (inch)
            ExpectSet(0.5, 0.25, 0.3);
        else
            ExpectSet(12.5, 7.25, 0.3);
    }
}

TEST_F(Origin, EachKindGivesItsCharacteristicPoint) {
    struct Case {
        const char* what;
        std::function<std::unique_ptr<TElement>()> make;
        TImgPoint pick;
        double x, y;
    };
    const Case cases[] = {
        {"circle picked far from its centre", [] { return MakeCircle(3, 4, 5); }, At(8, 4), 3, 4},
        {"arc", [] { return MakeArc(-2, 1, 5); }, At(3, 1), -2, 1},
        {"ellipse", [] { return MakeEllipse(20, 20, 3, 2); }, At(23, 20), 20, 20},
        {"line near its middle", [] { return MakeLine(0, 0, 10, 0); }, At(5.05, 0), 5, 0},
        {"line near its end", [] { return MakeLine(0, 0, 10, 0); }, At(10, 0.05), 10, 0},
        {"regression line near its start", [] { return MakeLine<TRegressionLine>(1, 1, 9, 1); }, At(1, 1), 1,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set.Elements.clear();
        StoreFrame(0, 0, 0.3);
        Select(Add(c.make()), c.pick);
        ExpectSet(c.x, c.y, 0.3);
    }
}

TEST_F(Origin, ALinePickedAwayFromItsPointsTurnsTheFrameAtItsFramePoint) {
    for (bool inch : {false, true})
        for (bool regression : {false, true}) {
            SCOPED_TRACE(testing::Message() << (inch ? "inch" : "mm") << (regression ? ", regression" : ""));
            set.Elements.clear();
            if (inch) Inch();
            set.SetPartOrigin(3, 4, 0.2);
            // SetPartOrigin leaves the set idle; with the mode back at 5, ExpectSet can tell that
            // the pick itself made it idle.
            set.MeasureMode = 5;
            const Frame before = Read();
            const int line =
                regression ? Add(MakeLine<TRegressionLine>(0, 0, 0, 10)) : Add(MakeLine(0, 0, 0, 10));
            // (2, 7) is 2 mm off the line and far from its ends and midpoint, so nothing snaps and
            // only the line's direction is used.
            Select(line, At(2, 7));
            // Minus the direction angle of (0, 10), with the program's pi.
            ExpectSet(before.x, before.y, -1.57079635);
        }
}

TEST_F(Origin, PicksThatGiveNoOriginLeaveTheFrame) {
    StoreFrame(1, 2, 0.3);
    const Frame before = Read();
    const int collection = Add(MakeCollection());
    // With both ends on (3, 3), the pick at (5, 5) is about 2.8 mm away: no snap, and no direction
    // either.
    const int dot = Add(MakeLine(3, 3, 3, 3));

    ui.SetOriginFromSelection(); // nothing held
    ExpectUnchanged(before);
    // Added to the combination directly, because AddElementToCombination would hold nothing for
    // these indexes and the lookup in SetOriginFromPick would go untested.
    for (int index : {-1, Count()}) {
        SCOPED_TRACE(index);
        combination.AddElement(At(0, 0), index, At(0, 0), true);
        ui.SetOriginFromSelection();
        ExpectUnchanged(before);
    }
    Select(collection, At(0, 0));
    ExpectUnchanged(before);
    // A line without direction picked away from its ends: no axis to turn along.
    Select(dot, At(5, 5));
    ExpectUnchanged(before);
}

TEST_F(Origin, TheFirstHeldPickDecides) {
    const int collection = Add(MakeCollection());
    const int a = Add(MakePoint(1, 2));
    const int b = Add(MakePoint(5, 6));
    ui.AddElementToCombination(a, true, At(1, 2));
    ui.AddElementToCombination(b, true, At(5, 6));
    ui.SetOriginFromSelection();
    ExpectSet(1, 2, 0);

    // A first pick that gives nothing is not passed over for the second.
    const Frame before = Read();
    // The collection is held like other kinds and refused only in SetOriginFromPick; falling
    // through to b would move the origin to (5, 6).
    ui.AddElementToCombination(collection, true, At(0, 0));
    ui.AddElementToCombination(b, true, At(5, 6));
    ui.SetOriginFromSelection();
    EXPECT_EQ(Read().x, before.x);
    EXPECT_EQ(Read().y, before.y);
    EXPECT_EQ(combination.Count(), 0);
}

} // namespace
