#include "middleseparateline.h"

#include "geometricset.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <typeinfo>

namespace {

TLine Line(double sx, double sy, double ex, double ey) {
    return TLine::Between(sx, sy, ex, ey);
}

void ExpectEnds(const TLine& line, double sx, double sy, double ex, double ey) {
    EXPECT_NEAR(line.StartPoint.GlobalX, sx, 1e-12);
    EXPECT_NEAR(line.StartPoint.GlobalY, sy, 1e-12);
    EXPECT_NEAR(line.EndPoint.GlobalX, ex, 1e-12);
    EXPECT_NEAR(line.EndPoint.GlobalY, ey, 1e-12);
}

TEST(MiddleSeparateLine, CrossingLinesGiveTheBisectorBetweenTheirPairedEnds) {
    struct Case {
        const char* what;
        TLine first, second;
        double sx, sy, ex, ey;
    };
    const Case cases[] = {
        // Along the axes away from the origin: the bisector y = x.
        {"axes", Line(1, 0, 5, 0), Line(0, 2, 0, 6), 2.0 / 3, 2.0 / 3, 30.0 / 11, 30.0 / 11},
        // Paired ends one above the other: the bisector is the X axis.
        {"vertical pairs", Line(1, 1, 3, 3), Line(1, -1, 3, -3), 1, 0, 3, 0},
        // Far out on the table, nearly vertical lines keep their accuracy.
        {"far out", Line(1000, 5000, 1000.001, 5010), Line(1000, 5000, 999.999, 5010), 1000, 5000, 1000,
         5010},
        // A start exactly shared starts the central line there.
        {"shared start", Line(10, 20, 14, 20), Line(10, 20, 10, 24), 10, 20, 12, 22},
        // A shared end ends it there.
        {"shared end", Line(14, 20, 10, 20), Line(10, 24, 10, 20), 12, 22, 10, 20},
        // An end at the crossing that the other line does not share: the crossing.
        {"end at crossing", Line(10, 20, 14, 20), Line(10, 21, 10, 24), 10, 20, 12, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMiddleSeparateLine central;
        ASSERT_TRUE(central.Compute(c.first, c.second));
        ExpectEnds(central, c.sx, c.sy, c.ex, c.ey);
        EXPECT_NEAR(central.GetLength(), std::hypot(c.ex - c.sx, c.ey - c.sy), 1e-12);
    }
}

TEST(MiddleSeparateLine, ParallelLinesGiveTheLineMidwayOppositeTheFirstLine) {
    TMiddleSeparateLine central;
    ASSERT_TRUE(central.Compute(Line(0, 0, 10, 0), Line(2, 4, 8, 4)));
    ExpectEnds(central, 0, 2, 10, 2);
    EXPECT_DOUBLE_EQ(central.GetLength(), 10);
    // Swapped, the ends lie opposite the other line's ends.
    ASSERT_TRUE(central.Compute(Line(2, 4, 8, 4), Line(10, 0, 0, 0)));
    ExpectEnds(central, 2, 2, 8, 2);
}

TEST(MiddleSeparateLine, NoBisectorPointWhereTheLineThroughTheEndsRunsAlongTheBisector) {
    TPoint2D a, b;
    a.GlobalX = a.GlobalY = 1;
    b.GlobalX = b.GlobalY = 2;
    EXPECT_FALSE(TMiddleSeparateLine::BisectorPoint(a, b, 0, 0));
    // An end within 1e-10 of the crossing answers the crossing.
    b.GlobalX = 5e-11;
    b.GlobalY = -5e-11;
    const auto atCrossing = TMiddleSeparateLine::BisectorPoint(a, b, 0, 0);
    ASSERT_TRUE(atCrossing);
    EXPECT_EQ(atCrossing->GlobalX, 0);
    EXPECT_EQ(atCrossing->GlobalY, 0);
}

TEST(MiddleSeparateLine, AddToSetAppendsAPlainLineAndNothingForAZeroLengthInput) {
    TGeometricSet set;
    set.View.PixelSize = 0.25; // the set's own scale, whatever the caller's
    TLine first = Line(1, 0, 5, 0), second = Line(0, 2, 0, 6), point = Line(3, 3, 3, 3);
    TMiddleSeparateLine& work = set.WorkMiddleSeparateLine;
    ASSERT_TRUE(work.AddToSet(&first, &second, nullptr, &set));
    ASSERT_EQ(set.Elements.size(), 1u);
    const auto& added = dynamic_cast<const TLine&>(*set.Elements[0]);
    EXPECT_EQ(added.GetName(), "Line");
    EXPECT_EQ(typeid(added), typeid(TLine));
    ExpectEnds(added, 2.0 / 3, 2.0 / 3, 30.0 / 11, 30.0 / 11);
    EXPECT_NEAR(added.MiddlePoint.GlobalX, (2.0 / 3 + 30.0 / 11) / 2, 1e-12);
    // Four pixels per unit, the machine origin at the drawing's pixel (0, 0).
    EXPECT_EQ(added.EndPoint.PixelX, 10);
    EXPECT_EQ(added.EndPoint.PixelY, -10);

    EXPECT_FALSE(work.AddToSet(&first, &point, nullptr, &set));
    EXPECT_FALSE(work.AddToSet(&point, &second, nullptr, &set));
    EXPECT_FALSE(work.AddToSet(nullptr, &second, nullptr, &set));
    EXPECT_EQ(set.Elements.size(), 1u);
}

TEST(MiddleSeparateLine, OrientLineToPointStartsTheLineAtTheEndNearerThePick) {
    auto pixels = [](int sx, int sy, int ex, int ey) {
        TLine line;
        line.StartPoint.PixelX = sx, line.StartPoint.PixelY = sy;
        line.EndPoint.PixelX = ex, line.EndPoint.PixelY = ey;
        line.StartPoint.GlobalX = 1; // marks the start point as a whole
        return line;
    };
    struct Case {
        const char* what;
        TLine line;
        int x, y;
        bool swapped;
    };
    const Case cases[] = {
        {"near the end", pixels(10, 10, 100, 10), 95, 12, true},
        {"near the start", pixels(10, 10, 100, 10), 12, 9, false},
        {"halfway", pixels(10, 10, 100, 10), 55, 40, false},
        // Distances over the whole int range.
        {"far apart", pixels(INT_MAX, INT_MAX, INT_MIN, INT_MIN), INT_MIN, INT_MIN, true},
        {"sums past 64 bits", pixels(INT_MIN, INT_MIN, 0, 0), INT_MAX, INT_MAX, true},
        {"squares past 63 bits", pixels(INT_MIN, INT_MIN, INT_MAX, INT_MAX), INT_MAX, INT_MIN + 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TLine line = c.line;
        OrientLineToPoint(c.x, c.y, line);
        EXPECT_EQ(line.StartPoint.PixelX, c.swapped ? c.line.EndPoint.PixelX : c.line.StartPoint.PixelX);
        EXPECT_EQ(line.EndPoint.GlobalX, c.swapped ? 1 : 0);
    }
}

} // namespace
