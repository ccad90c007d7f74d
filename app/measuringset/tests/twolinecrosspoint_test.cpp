#include "twolinecrosspoint.h"

#include "control.h"
#include "geometricset.h"
#include "geometry.h"
#include "kdmessage.h"
#include "recordingcanvas.h"
#include "stringgrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <vector>

namespace {

TLine Through(double x1, double y1, double x2, double y2) {
    return TLine::Between(x1, y1, x2, y2);
}

TEST(TwoLineCrossPoint, StartsAsTheCrossingElement) {
    const TTwoLineCrossPoint cross;
    EXPECT_EQ(cross.GetName(), "TwoLineCrossPoint");
    EXPECT_EQ(cross.Name, "Point2D");
    EXPECT_EQ(cross.AngleMode, 1);
    EXPECT_EQ(cross.Angle, 0.0);
    EXPECT_EQ(cross.MarkRadius, 0.0);
    EXPECT_FALSE(cross.ShowAllAngles);
    EXPECT_EQ(cross.Create()->GetName(), "TwoLineCrossPoint");
}

TEST(TwoLineCrossPoint, CrossingsOfTwoLines) {
    struct Case {
        const char* what;
        TLine first, second;
        bool found;
        double x, y;
    };
    TLine unmeasured = Through(-1, 1, 1, -1);
    unmeasured.Length = 0; // a coordinate tool keeps another value here
    const double taper = std::tan(0.01 * std::numbers::pi / 180);
    const std::vector<Case> cases{
        {"y = x and y = -x", Through(0, 0, 1, 1), Through(-1, 1, 1, -1), true, 0, 0},
        {"oblique", Through(0, 1, 4, 3), Through(0, 4, 4, 0), true, 2, 2},
        {"parallel", Through(0, 0, 1, 1), Through(5, 5, 6, 6), false, 0, 0},
        {"parallel, opposite direction", Through(0, 0, 1, 1), Through(6, 6, 5, 5), false, 0, 0},
        {"vertical and horizontal", Through(2, -7, 2, 9), Through(-1, 3, 8, 3), true, 2, 3},
        {"horizontal and vertical", Through(-1, 3, 8, 3), Through(2, -7, 2, 9), true, 2, 3},
        {"vertical and oblique", Through(2, 0, 2, 1), Through(0, 0, 4, 2), true, 2, 1},
        {"oblique and vertical", Through(0, 0, 4, 2), Through(2, 0, 2, 1), true, 2, 1},
        {"horizontal and oblique", Through(0, 1, 1, 1), Through(0, 0, 4, 2), true, 2, 1},
        {"oblique and horizontal", Through(0, 0, 4, 2), Through(0, 1, 1, 1), true, 2, 1},
        {"stored length 0, ends apart", Through(0, 0, 1, 1), unmeasured, true, 0, 0},
        {"a slot tapered by 0.01 degrees", Through(0, 0, 100, 0), Through(0, 5, 100, 5 - 100 * taper), true,
         5 / taper, 0},
        {"directions within 1e-12", Through(0, 0, 1, 0), Through(0, 1, 1e6, 1 + 1e-7), false, 0, 0},
        {"no extent", Through(1, 1, 1, 1), Through(-1, 1, 1, -1), false, 0, 0},
        // Within 1e-12 of horizontal and meeting a slope of exactly 0: no crossing.
        {"nearly horizontal and flat", Through(0, 0, 1e-6, 1e-13), Through(0, 5, 10, 5), false, 0, 0},
        {"crossing beyond the number range", Through(0, 0, 1, 1),
         Through(1e290, 0, 1e290 + 1e280, 1e280 * (1 + 1e-10)), false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTwoLineCrossPoint cross;
        cross.GlobalX = cross.GlobalY = -9;
        EXPECT_EQ(cross.Intersect(c.first, c.second), c.found);
        EXPECT_EQ(cross.FirstLine().StartPoint.GlobalX, c.first.StartPoint.GlobalX);
        EXPECT_EQ(cross.SecondLine().EndPoint.GlobalY, c.second.EndPoint.GlobalY);
        if (c.found) {
            EXPECT_NEAR(cross.GetX(), c.x, 1e-12 * std::max(1.0, std::abs(c.x)));
            EXPECT_NEAR(cross.GetY(), c.y, 1e-12);
        } else {
            EXPECT_EQ(cross.GetX(), -9);
        }
    }
}

TEST(TwoLineCrossPoint, BordersGiveTheirCoordinateExactly) {
    TTwoLineCrossPoint cross;
    ASSERT_TRUE(cross.Intersect(Through(0.1, 100.3, 400.7, 120.9), Through(495, 0, 495, 1)));
    EXPECT_EQ(cross.GetX(), 495.0);
    ASSERT_TRUE(cross.Intersect(Through(0.1, 100.3, 400.7, 1020.9), Through(0, 414, 1, 414)));
    EXPECT_EQ(cross.GetY(), 414.0);
}

// A line at X = 150 mm leaning by dX over 100 mm crossed by one at 6 degrees: the slope form put
// this crossing hundreds of millimetres off.
TEST(TwoLineCrossPoint, NearlyVerticalLinesFarFromTheOriginCrossWhereTheyShould) {
    const double slope = std::tan(6 * std::numbers::pi / 180);
    for (const double dx : {1e-9, 1e-6, 1e-4}) {
        SCOPED_TRACE(dx);
        // x = 150 + dX y / 100 meets y = 10 + slope x.
        const long double k = static_cast<long double>(dx) / 100, m = slope;
        const long double y = (10 + m * 150) / (1 - m * k), x = 150 + k * y;
        TTwoLineCrossPoint cross;
        ASSERT_TRUE(cross.Intersect(Through(150, 0, 150 + dx, 100), Through(0, 10, 300, 10 + 300 * slope)));
        EXPECT_NEAR(cross.GetX(), static_cast<double>(x), 1e-9);
        EXPECT_NEAR(cross.GetY(), static_cast<double>(y), 1e-9);
        ASSERT_TRUE(cross.Intersect(Through(0, 10, 300, 10 + 300 * slope), Through(150, 0, 150 + dx, 100)));
        EXPECT_NEAR(cross.GetX(), static_cast<double>(x), 1e-9);
        EXPECT_NEAR(cross.GetY(), static_cast<double>(y), 1e-9);
    }
}

// Two segments meeting at C = (10, -10) at 30 degrees, both lying on the same side of C: the
// first along +X from C + (1, 0) to C + (5, 0), the second from C along 30 degrees for 5 mm.
class MarkTest : public ::testing::Test {
protected:
    MarkTest() {
        const double c = std::cos(std::numbers::pi / 6), s = std::sin(std::numbers::pi / 6);
        first = Through(11, -10, 15, -10);
        second = Through(10, -10, 10 + 5 * c, -10 + 5 * s);
        first.UpdateRealBox();
        second.UpdateRealBox();
    }
    ~MarkTest() override { PixelSize = 1.0; }

    TLine first, second;
};

TEST_F(MarkTest, TheFourAngleModes) {
    TTwoLineCrossPoint cross;
    ASSERT_TRUE(cross.Intersect(first, second));
    cross.Update(first, second);
    EXPECT_EQ(cross.GetX(), 10.0);
    EXPECT_EQ(cross.GetY(), -10.0);
    // Outside both segments' box: both member lines are pulled to the crossing, the ones passed in
    // stay; the mark is 0.9 of the shorter new length.
    EXPECT_EQ(cross.FirstLine().StartPoint.GetX(), 10.0);
    EXPECT_NEAR(cross.FirstLine().Length, 5, 1e-12);
    EXPECT_EQ(first.StartPoint.GetX(), 11.0);
    EXPECT_NEAR(cross.MarkRadius, 4.5, 1e-12);
    EXPECT_NEAR(cross.AnglePoints[0].GetX(), 14.5, 1e-12);
    EXPECT_NEAR(cross.AnglePoints[2].GetX(), 5.5, 1e-12);
    EXPECT_NEAR(cross.AnglePoints[1].Angle, std::numbers::pi / 6, 1e-12);

    // The stored angles use a rounded pi, a few millionths of a degree off.
    const double expected[] = {30, 330, 150, 210};
    for (int mode = 1; mode <= 4; ++mode) {
        cross.AngleMode = mode;
        cross.ComputeAngle();
        EXPECT_NEAR(cross.Angle, expected[mode - 1], 1e-5) << mode;
    }
    cross.AngleMode = 7;
    cross.ComputeAngle();
    EXPECT_NEAR(cross.Angle, 210, 1e-5); // left as it was

    // Given the other way round, the lines exchange roles so that P0 keeps the smaller angle.
    TTwoLineCrossPoint swapped;
    ASSERT_TRUE(swapped.Intersect(second, first));
    swapped.Update(second, first);
    EXPECT_NEAR(swapped.Angle, 30, 1e-5);
    EXPECT_NEAR(swapped.AnglePoints[0].GetX(), 14.5, 1e-12);
}

TEST(TwoLineCrossPoint, MarkRadiusByWhereTheCrossingLies) {
    struct Case {
        const char* what;
        TLine first, second;
        int kind;
        double radius;
        bool secondPulled;
    };
    const std::vector<Case> cases{
        // End distances sqrt 8, sqrt 18, sqrt 2, sqrt 32: 0.9 of the second smallest.
        {"inside both segments", Through(-1, -1, 4, 4), Through(0, 2, 5, -3), 0, 0.9 * std::sqrt(8.0), false},
        // A horizontal first segment has no inside: the second line is pulled from its nearer end
        // and the radius is 0.9 of the second smallest of its far end and the first line's ends.
        {"on a horizontal first segment", Through(0, 0, 10, 0), Through(4, -2, 6.5, 3), 2, 4.5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TLine a = c.first, b = c.second;
        a.UpdateRealBox();
        b.UpdateRealBox();
        TTwoLineCrossPoint cross;
        ASSERT_TRUE(cross.Intersect(a, b));
        cross.ComputeLinesBox();
        EXPECT_EQ(cross.ClassifyCrossing(), c.kind);
        cross.Update(a, b);
        EXPECT_NEAR(cross.MarkRadius, c.radius, 1e-12);
        EXPECT_EQ(cross.FirstLine().StartPoint.GetX(), a.StartPoint.GetX());
        EXPECT_EQ(cross.FirstLine().EndPoint.GetX(), a.EndPoint.GetX());
        EXPECT_EQ(cross.SecondLine().StartPoint.GetX() == cross.GetX(), c.secondPulled);
        for (const TPointAngle& p : cross.AnglePoints)
            EXPECT_NEAR(std::hypot(p.GetX() - cross.GetX(), p.GetY() - cross.GetY()), c.radius, 1e-12);
    }
}

TEST_F(MarkTest, AddedToTheSetAsACopyInPixels) {
    TGeometricSet set;
    set.View.PixelSize = 1.0 / 16;
    TTwoLineCrossPoint& work = set.WorkTwoLineCrossPoint;
    work.FirstLine() = first;
    work.SecondLine() = second;
    work.ShowAllAngles = true;
    work.PickedLine1 = work.NewCrossing = true;
    ASSERT_TRUE(work.AddToSet(&work.FirstLine(), &work.SecondLine(), nullptr, &set));
    ASSERT_EQ(set.Elements.size(), 1u);
    auto& added = dynamic_cast<TTwoLineCrossPoint&>(*set.Elements.back());
    EXPECT_EQ(added.GetName(), "TwoLineCrossPoint");
    EXPECT_EQ(added.Name, "Point2D");
    EXPECT_NEAR(added.Angle, 30, 1e-5);
    EXPECT_EQ(added.AngleMode, 1);
    EXPECT_FALSE(added.ShowAllAngles);
    EXPECT_FALSE(added.PickedLine1 || added.NewCrossing);
    EXPECT_EQ(added.PixelX, 160);
    EXPECT_EQ(added.PixelY, 160);
    // 4.5 mm at 16 pixels per mm about the crossing.
    EXPECT_EQ(added.PixelBox, (TRect{88, 88, 232, 232}));
    EXPECT_EQ(added.RealBox, (TRealRect{5.5, -5.5, 14.5, -14.5}));
    EXPECT_EQ(added.AnglePoints[0].PixelX, 232);

    // The tool's input flags are cleared with the other pick states; a waiting new crossing is not.
    set.ResetPickStates();
    EXPECT_FALSE(work.PickedLine1);
    EXPECT_TRUE(work.NewCrossing);

    // Parallel lines add nothing.
    TLine parallel = Through(0, 1, 1, 1);
    EXPECT_FALSE(work.AddToSet(&work.FirstLine(), &parallel, nullptr, &set));
    EXPECT_EQ(set.Elements.size(), 1u);
}

// The hit map carries the colour code 1 to 4 on each sector, which the angle choice reads back.
TEST_F(MarkTest, SectorsOfTheMark) {
    PixelSize = 1.0 / 16;
    TGrid grid;
    TTwoLineCrossPoint cross;
    ASSERT_TRUE(cross.Intersect(first, second));
    cross.Update(first, second);
    cross.GlobalToPixel(&grid);
    cross.UpdateRealBox();
    const TPointAngle* p = cross.AnglePoints.data();

    TRecordingCanvas drawing(495, 414);
    cross.AngleMode = 3;
    cross.Draw(&drawing);
    auto pies = drawing.CallsOf("Pie");
    ASSERT_EQ(pies.size(), 1u);
    EXPECT_EQ(pies[0].Args, (std::vector<int>{88 + 28, 88 + 28, 232 - 28, 232 - 28, p[1].PixelX, p[1].PixelY,
                                              p[2].PixelX, p[2].PixelY}));
    EXPECT_EQ(pies[0].Pen.Color, 0xFFFF00u);
    EXPECT_EQ(pies[0].Brush.Style, bsClear);

    TRecordingCanvas hitMap(495, 414);
    cross.ShowAllAngles = true;
    cross.DrawColored(&hitMap, 0, 10);
    pies = hitMap.CallsOf("Pie");
    ASSERT_EQ(pies.size(), 4u);
    const int insets[] = {0, 14, 28, 43};
    const int from[] = {0, 1, 1, 2}, to[] = {1, 0, 2, 1};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(pies[k].Pen.Color, static_cast<TColor>(k + 1));
        EXPECT_EQ(pies[k].Pen.Width, 10);
        EXPECT_EQ(pies[k].Args,
                  (std::vector<int>{88 + insets[k], 88 + insets[k], 232 - insets[k], 232 - insets[k],
                                    p[from[k]].PixelX, p[from[k]].PixelY, p[to[k]].PixelX, p[to[k]].PixelY}));
    }
    EXPECT_TRUE(hitMap.CallsOf("LineTo").size() <= 2u); // the point's cross only, no member lines
}

TEST_F(MarkTest, ResultRowsWithTheAngleInEitherForm) {
    TTwoLineCrossPoint cross;
    ASSERT_TRUE(cross.Intersect(first, second));
    cross.Update(first, second);
    TGrid grid;
    TStringGrid table(4, 1);
    TControl caption;
    OutputQuantityFlags flags;
    flags.Flags[40] = false; // Y hidden
    MessageTable().NumberFormat = "0.000";
    cross.FillResultGrid(&grid, &table, &caption, 2, flags);
    EXPECT_EQ(caption.Caption(), MessageTable().Text(1510) + "3 : " + MessageTable().Text(2004));
    EXPECT_EQ(table.RowCount(), 5);
    EXPECT_EQ(table.RowHeight(2), 0);
    EXPECT_EQ(table.Cell(1, 1), "10.000");
    EXPECT_EQ(table.Cell(0, 3), MessageTable().Text(2005));
    EXPECT_EQ(table.Cell(1, 3), "30.000");
    EXPECT_EQ(table.Cell(2, 3), "30.000"); // the nominal follows the angle until one is entered
    EXPECT_EQ(table.Cell(0, 4), MessageTable().Text(2080));

    AngleInDegMinSec = true;
    cross.Angle = 30.5;
    cross.AngleTolerance.NominalSet = true;
    cross.AngleTolerance.Nominal = 30.25;
    cross.FillResultGrid(&grid, &table, &caption, 2, flags);
    AngleInDegMinSec = false;
    EXPECT_EQ(table.Cell(1, 3), FormatDegMinSec(30.5));
    EXPECT_EQ(table.Cell(2, 3), FormatDegMinSec(30.25));
    EXPECT_NE(table.Cell(1, 3), "30.500");
}

TEST_F(MarkTest, TextFormRoundTrip) {
    TTwoLineCrossPoint cross;
    ASSERT_TRUE(cross.Intersect(first, second));
    cross.Update(first, second);
    cross.AngleMode = 4;
    cross.ComputeAngle();
    cross.Number = 6;
    cross.Checked = false;
    cross.AngleTolerance.UpperSet = true;
    cross.AngleTolerance.UpperTol = 0.5;

    std::ostringstream out;
    out.precision(12);
    cross.Write(out);
    const std::string text = out.str();
    EXPECT_EQ(text.substr(0, text.find('\n')), "TwoLineCrossPoint");
    EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1), "6\n"); // the number again, last

    std::istringstream in(text + "Line\n");
    TTwoLineCrossPoint back;
    back.Read(in);
    ASSERT_TRUE(in);
    std::string next;
    in >> next;
    EXPECT_EQ(next, "Line"); // the entry ends where the next begins
    EXPECT_EQ(back.GetX(), 10.0);
    EXPECT_EQ(back.Number, 6);
    EXPECT_FALSE(back.Checked);
    EXPECT_EQ(back.AngleMode, 4);
    EXPECT_NEAR(back.Angle, cross.Angle, 1e-9);
    EXPECT_NEAR(back.MarkRadius, 4.5, 1e-11);
    EXPECT_TRUE(back.AngleTolerance.UpperSet);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(back.AnglePoints[k].GetY(), cross.AnglePoints[k].GetY(), 1e-10);
        EXPECT_NEAR(back.AnglePoints[k].Angle, cross.AnglePoints[k].Angle, 1e-11);
    }
    // The member lines are not in the text form.
    EXPECT_EQ(back.FirstLine().Length, 0.0);

    // A damaged entry changes nothing.
    for (const std::string& damaged :
         {text.substr(0, text.size() / 2), "TwoLinesCrossPoint" + text.substr(17)}) {
        std::istringstream bad(damaged);
        TTwoLineCrossPoint untouched;
        untouched.Read(bad);
        EXPECT_FALSE(bad);
        EXPECT_EQ(untouched.GetX(), 0.0);
        EXPECT_EQ(untouched.AngleMode, 1);
    }
}

TEST_F(MarkTest, InchAndBackAndCopies) {
    TTwoLineCrossPoint cross;
    ASSERT_TRUE(cross.Intersect(first, second));
    cross.Update(first, second);
    const double angle = cross.Angle;
    cross.ToInch();
    EXPECT_NEAR(cross.MarkRadius, 4.5 / 25.4, 1e-12);
    EXPECT_NEAR(cross.AnglePoints[0].GetX(), 14.5 / 25.4, 1e-12);
    EXPECT_NEAR(cross.FirstLine().Length, 5 / 25.4, 1e-12);
    EXPECT_EQ(cross.Angle, angle);
    cross.ToMillimetre();
    EXPECT_NEAR(cross.MarkRadius, 4.5, 1e-12);
    EXPECT_EQ(cross.Angle, angle);

    cross.ShowAllAngles = true;
    cross.AngleTolerance.Nominal = 31;
    const TTwoLineCrossPoint copy(cross);
    EXPECT_FALSE(copy.ShowAllAngles);
    EXPECT_EQ(copy.AngleTolerance.Nominal, 31);
    EXPECT_EQ(copy.MarkRadius, cross.MarkRadius);
    EXPECT_EQ(copy.AnglePoints[3].Angle, cross.AnglePoints[3].Angle);
    EXPECT_EQ(copy.FirstLine().StartPoint.GetX(), cross.FirstLine().StartPoint.GetX());
}

TEST_F(MarkTest, ACrossingWithoutItsLinesCopiesAndKeepsTheLinesHeldOfAnother) {
    TTwoLineCrossPoint cross;
    ASSERT_TRUE(cross.Intersect(first, second));
    cross.Update(first, second);
    // As a file gives it: the point and its mark, no lines; moving it makes none.
    TTwoLineCrossPoint read;
    read.GlobalX = cross.GlobalX;
    read.Translate(1, 2);
    read.Rotate(0.5);
    const TTwoLineCrossPoint& seen = read;
    EXPECT_EQ(seen.FirstLine().Length, 0.0);
    EXPECT_EQ(seen.SecondLine().StartPoint.GlobalX, 0.0);

    // A line held by reference (the tools keep their inputs so) stays the crossing's own through
    // copies from a crossing without lines and back.
    TLine& held = cross.FirstLine();
    const double length = held.Length;
    ASSERT_GT(length, 0.0);
    cross = read;
    EXPECT_EQ(&cross.FirstLine(), &held);
    EXPECT_EQ(held.Length, 0.0);
    TTwoLineCrossPoint again;
    ASSERT_TRUE(again.Intersect(first, second));
    again.Update(first, second);
    cross = again;
    EXPECT_EQ(&cross.FirstLine(), &held);
    EXPECT_EQ(held.Length, length);
    const TTwoLineCrossPoint copy(read);
    EXPECT_EQ(copy.FirstLine().Length, 0.0);
}

} // namespace
