/*
 * Types points, lines and circles into an unbound set and checks where they land in the machine
 * frame and how they read back in the part frame. The set's Grid decides the conversion: none, a
 * shift by PartOrigin, or a turn and shift by RotOrigin. InchUnits adds a passage through
 * millimetres, so inch results are compared within a tolerance. The frame and the unit have to be
 * set before the Add call, which returns false and leaves the list alone when it refuses a value.
 */
#include "geometricset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// An unbound set, as the manual input form reaches the part's set.
class ManualInputTest : public ::testing::Test {
protected:
    // Needs an element in the list, hence the ASSERT_TRUE on each Add call before it. A wrong
    // class throws and fails the test.
    template <class T> T& Last() { return dynamic_cast<T&>(*set.Elements.back()); }

    // A rotated and translated part frame: the part's origin lies at part coordinates (-2, 1.5)
    // of the frame turned by 0.5 rad.
    void RotateFrame() {
        set.Grid.SetMode(TGridMode::RotatedTranslated);
        set.Grid.RotOrigin.Angle = 0.5;
        set.Grid.RotOrigin.GlobalX = -2.0;
        set.Grid.RotOrigin.GlobalY = 1.5;
    }
    // The machine position of a part position in that frame, worked out on its own.
    static void RotatedToMachine(double x, double y, double& mx, double& my) {
        // Shifts by the frame's origin, then turns back by 0.5 rad. Part (2, -1.5) gives u = v = 0
        // and so machine (0, 0); part (1, 2) gives u = -1, v = 3.5 and about (0.800, 3.551).
        const double u = x - 2.0, v = y + 1.5, c = std::cos(0.5), s = std::sin(0.5);
        mx = u * c + v * s;
        my = -u * s + v * c;
    }

    TGeometricSet set;
};

TEST_F(ManualInputTest, APointTypedInTheMachineFrameLandsWhereTyped) {
    // The third value has no effect on the point's position, however large, but it must be finite.
    ASSERT_TRUE(set.AddManualPoint(10, 20, 99999));
    ASSERT_EQ(set.Elements.size(), 1u);
    const auto& point = Last<TPoint2D>();
    EXPECT_EQ(point.GetName(), "Point2D");
    EXPECT_EQ(point.GlobalX, 10);
    EXPECT_EQ(point.GlobalY, 20);
    EXPECT_EQ(point.LocalX, 10);
    EXPECT_EQ(point.LocalY, 20);
    EXPECT_EQ(set.Current, 0);
}

TEST_F(ManualInputTest, TheOriginOfATranslatedFrameIsItsMachinePosition) {
    set.Grid.SetMode(TGridMode::Translated);
    set.Grid.PartOrigin.GlobalX = 12.5;
    set.Grid.PartOrigin.GlobalY = -7.25;
    ASSERT_TRUE(set.AddManualPoint(0, 0, 0));
    EXPECT_EQ(Last<TPoint2D>().GlobalX, 12.5);
    EXPECT_EQ(Last<TPoint2D>().GlobalY, -7.25);
    // The typed values are added to the origin: 12.5 - 3 = 9.5 and -7.25 - 4 = -11.25.
    ASSERT_TRUE(set.AddManualPoint(-3, -4, 0));
    EXPECT_EQ(Last<TPoint2D>().GlobalX, 9.5);
    EXPECT_EQ(Last<TPoint2D>().GlobalY, -11.25);
}

TEST_F(ManualInputTest, ALineTypedInARotatedFrameKeepsItsEndsInOrder) {
    RotateFrame();
    ASSERT_TRUE(set.AddManualLine(1, 2, 0, -3, 5, 0));
    const auto& line = Last<TLine>();
    double sx, sy, ex, ey;
    RotatedToMachine(1, 2, sx, sy);
    RotatedToMachine(-3, 5, ex, ey);
    EXPECT_NEAR(line.StartPoint.GlobalX, sx, 1e-12);
    EXPECT_NEAR(line.StartPoint.GlobalY, sy, 1e-12);
    EXPECT_NEAR(line.EndPoint.GlobalX, ex, 1e-12);
    EXPECT_NEAR(line.EndPoint.GlobalY, ey, 1e-12);
    // Shown back in the part frame, the typed values.
    EXPECT_NEAR(line.StartPoint.LocalX, 1, 1e-12);
    EXPECT_NEAR(line.StartPoint.LocalY, 2, 1e-12);
    EXPECT_NEAR(line.EndPoint.LocalX, -3, 1e-12);
    EXPECT_NEAR(line.EndPoint.LocalY, 5, 1e-12);
    // The ends differ by -4 and 3, so the length is 5 in either frame. The deltas are those of the
    // part frame, without sign; the machine ones would be changed by the rotation.
    EXPECT_NEAR(line.GetLength(), 5, 1e-12);
    EXPECT_NEAR(line.DeltaX, 4, 1e-12);
    EXPECT_NEAR(line.DeltaY, 3, 1e-12);
}

TEST_F(ManualInputTest, InInchesTheTypedPartPositionLandsAtItsMachinePosition) {
    // The set's unit switch holds the frame in inches too.
    set.InchUnits = true;
    set.Grid.SetMode(TGridMode::Translated);
    set.Grid.PartOrigin.GlobalX = 1.0;
    set.Grid.PartOrigin.GlobalY = 2.0;
    ASSERT_TRUE(set.AddManualPoint(0.5, -0.25, 0));
    // In inches, 1 + 0.5 = 1.5 and 2 - 0.25 = 1.75, which are 38.1 mm and 44.45 mm.
    EXPECT_NEAR(Last<TPoint2D>().GlobalX * 25.4, 38.1, 1e-12);
    EXPECT_NEAR(Last<TPoint2D>().GlobalY * 25.4, 44.45, 1e-12);
    EXPECT_NEAR(Last<TPoint2D>().LocalX, 0.5, 1e-12);
    EXPECT_NEAR(Last<TPoint2D>().LocalY, -0.25, 1e-12);

    // RotOrigin's numbers now count as inches, so the helper's result needs no conversion.
    RotateFrame();
    ASSERT_TRUE(set.AddManualLine(1, 2, 0, 3, 4, 0));
    double mx, my;
    RotatedToMachine(3, 4, mx, my);
    EXPECT_NEAR(Last<TLine>().EndPoint.GlobalX, mx, 1e-12);
    EXPECT_NEAR(Last<TLine>().EndPoint.GlobalY, my, 1e-12);
    EXPECT_NEAR(Last<TLine>().EndPoint.LocalX, 3, 1e-12);
    EXPECT_NEAR(Last<TLine>().EndPoint.LocalY, 4, 1e-12);
}

TEST_F(ManualInputTest, ATypedCircleIsRoundWithTheTypedRadius) {
    RotateFrame();
    ASSERT_TRUE(set.AddManualCircle(4, -1, 7, 2.5));
    const auto& circle = Last<TCircle>();
    EXPECT_EQ(circle.GetName(), "Circle");
    double mx, my;
    RotatedToMachine(4, -1, mx, my);
    EXPECT_NEAR(circle.Center.GlobalX, mx, 1e-12);
    EXPECT_NEAR(circle.Center.GlobalY, my, 1e-12);
    EXPECT_NEAR(circle.Center.LocalX, 4, 1e-12);
    EXPECT_NEAR(circle.Center.LocalY, -1, 1e-12);
    // Exact, since neither the rotation nor a unit change touches the radius in a millimetre set.
    EXPECT_EQ(circle.GetRadius(), 2.5);
    EXPECT_EQ(circle.Diameter, 5);
    EXPECT_EQ(circle.MaxRadius, 2.5);
    EXPECT_EQ(circle.MinRadius, 2.5);
    EXPECT_EQ(circle.Roundness, 0);
    // Equality holds only with this same shortened value of pi; a more precise constant would fail
    // here.
    EXPECT_EQ(circle.Area, 3.1415926535 * 2.5 * 2.5);

    // A radius of 0 and negative coordinates are taken; a negative radius is not.
    ASSERT_TRUE(set.AddManualCircle(-4, -6, 0, 0));
    EXPECT_EQ(Last<TCircle>().GetRadius(), 0);
    EXPECT_FALSE(set.AddManualCircle(1, 1, 0, -0.001));
    // The two accepted circles; the refused one left nothing behind.
    EXPECT_EQ(set.Elements.size(), 2u);
}

TEST_F(ManualInputTest, InInchesATypedRadiusReadsInInches) {
    set.InchUnits = true;
    set.Grid.SetMode(TGridMode::Translated);
    set.Grid.PartOrigin.GlobalX = -1.5;
    set.Grid.PartOrigin.GlobalY = 0.75;
    // A radius of 1 inch is 25.4 mm, so the area has to be divided by 25.4 twice. Dividing once
    // would leave about 79.8 instead of 3.14.
    ASSERT_TRUE(set.AddManualCircle(2, 1, 0, 1));
    const auto& circle = Last<TCircle>();
    EXPECT_NEAR(circle.GetRadius(), 1, 1e-12);
    EXPECT_NEAR(circle.Diameter, 2, 1e-12);
    // An area in square inches: the square of the length factor.
    EXPECT_NEAR(circle.Area, 3.1415926535, 1e-9);
    EXPECT_NEAR(circle.Center.GlobalX, 0.5, 1e-12);
    EXPECT_NEAR(circle.Center.GlobalY, 1.75, 1e-12);
    EXPECT_NEAR(circle.Center.LocalX, 2, 1e-12);
    EXPECT_NEAR(circle.Center.LocalY, 1, 1e-12);
}

TEST_F(ManualInputTest, AValueThatIsNotFiniteAddsNothing) {
    // Each argument gets its turn, the third coordinate included, although it does not affect
    // where a point lands.
    for (double bad : {kNaN, kInf, -kInf}) {
        EXPECT_FALSE(set.AddManualPoint(bad, 0, 0));
        EXPECT_FALSE(set.AddManualPoint(0, bad, 0));
        EXPECT_FALSE(set.AddManualPoint(0, 0, bad));
        EXPECT_FALSE(set.AddManualLine(0, 0, 0, 1, bad, 0));
        EXPECT_FALSE(set.AddManualLine(bad, 0, 0, 1, 1, 0));
        EXPECT_FALSE(set.AddManualLine(0, 0, 0, 1, 1, bad));
        EXPECT_FALSE(set.AddManualCircle(bad, 0, 0, 1));
        EXPECT_FALSE(set.AddManualCircle(0, 0, bad, 1));
        EXPECT_FALSE(set.AddManualCircle(0, 0, 0, bad));
    }
    // Finite when typed, not once in millimetres.
    set.InchUnits = true;
    // A double ends near 1.8e308. Times 25.4, both 1e308 and 1e307 (2.54e308) overflow to
    // infinity, so the check has to cover the converted value.
    EXPECT_FALSE(set.AddManualPoint(1e308, 0, 0));
    EXPECT_FALSE(set.AddManualCircle(0, 0, 0, 1e307));
    EXPECT_TRUE(set.Elements.empty());
}

} // namespace
