/*
 * Checks the segment from a point to the foot of its perpendicular on a line, which is taken as
 * unlimited beyond its ends. Compute sets the start to the point and the end to the foot, and
 * answers false when the numbers overflow. It leaves the length alone, so UpdateLengthAndDeltas
 * has to follow it; AddToSet covers the whole path and appends the result to the set as a plain
 * line.
 */
#include "pointlinedis.h"

#include "constructed.h"
#include "geometricset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

TLine Through(double x1, double y1, double x2, double y2) {
    return TLine::Between(x1, y1, x2, y2);
}

TEST(PointLineDis, FootOfThePerpendicular) {
    struct Case {
        const char* what;
        double px, py, x1, y1, x2, y2;
        double footX, footY;
    };
    // The foot is start + t * direction with t = dot(point - start, direction) / |direction|^2.
    // For the point (20, 0) and the direction (2, 2), t = 40 / 8 = 5, which gives (10, 10). In the
    // last case the exact X is 1.2e-13, inside the 1e-12 allowed below.
    const std::vector<Case> cases{
        {"oblique", 0, 10, 0, 0, 10, 10, 5, 5},
        {"point on the line", 3, 3, 0, 0, 10, 10, 3, 3},
        {"beyond the end, on the extension", 20, 0, 0, 0, 2, 2, 10, 10},
        {"no extent: the foot is the point", 4, 7, 0, 0, 1e-13, -1e-13, 4, 7},
        {"vertical within 1e-13", 7, 3, 0, 0, 1e-13, 5, 0, 3},
        {"horizontal within 1e-13, beyond the ends", -40, 9, 0, 0, 5, 1e-13, -40, 0},
        {"just outside the vertical band", 7, 3, 0, 0, 2e-13, 5, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPointLineDis segment;
        ASSERT_TRUE(segment.Compute(GlobalPoint(c.px, c.py), Through(c.x1, c.y1, c.x2, c.y2)));
        EXPECT_EQ(segment.StartPoint.GlobalX, c.px);
        EXPECT_EQ(segment.StartPoint.GlobalY, c.py);
        EXPECT_NEAR(segment.EndPoint.GlobalX, c.footX, 1e-12);
        EXPECT_NEAR(segment.EndPoint.GlobalY, c.footY, 1e-12);
    }
    // The vertical and horizontal branches give the line's coordinate exactly.
    TPointLineDis segment;
    // The lean of 9e-14 lies inside the 1e-13 band, so X must be exactly 2; a projection would
    // give about 2 + 5.4e-14, which the tolerance above could not tell apart.
    segment.Compute(GlobalPoint(7, 3), Through(2, 0, 2 + 9e-14, 5));
    EXPECT_EQ(segment.EndPoint.GlobalX, 2.0);
    EXPECT_EQ(segment.EndPoint.GlobalY, 3.0);
}

// A line at X = 150 mm leaning by dX over 100 mm: the slope form lost these feet entirely.
TEST(PointLineDis, NearlyVerticalLinesFarFromTheOriginKeepTheirFeet) {
    for (const double dx : {1e-9, 1e-6, 1e-4}) {
        SCOPED_TRACE(dx);
        const long double sx = 150, sy = 0, ex = 150 + static_cast<long double>(dx), ey = 100;
        const long double px = 0, py = 50;
        // The reference foot, projected in long double. For dx = 1e-4, t = (5000 - 0.015) / 10000
        // = 0.4999985, so the foot lies near (150.00005, 49.99985), its Y clearly off the point's
        // 50.
        const long double t =
            ((px - sx) * (ex - sx) + (py - sy) * (ey - sy)) / ((ex - sx) * (ex - sx) + (ey - sy) * (ey - sy));
        TPointLineDis segment;
        ASSERT_TRUE(segment.Compute(GlobalPoint(0, 50), Through(150, 0, 150 + dx, 100)));
        const long double fx = sx + t * (ex - sx), fy = sy + t * (ey - sy);
        EXPECT_NEAR(segment.EndPoint.GlobalX, static_cast<double>(fx), 1e-9);
        EXPECT_NEAR(segment.EndPoint.GlobalY, static_cast<double>(fy), 1e-9);
        segment.UpdateLengthAndDeltas();
        EXPECT_NEAR(segment.Length, static_cast<double>(std::hypot(fx - px, fy - py)), 1e-9);
    }
}

TEST(PointLineDis, TheStartIsTheWholePointTheEndOnlyItsPosition) {
    TPoint2D point = GlobalPoint(0, 10);
    point.PixelX = 12;
    point.Number = 4;
    point.XTolerance().UpperSet = true;
    TPointLineDis segment;
    // Marker values: those that survive Compute show which fields it leaves untouched.
    segment.EndPoint.PixelX = 99;
    segment.EndPoint.Number = 8;
    segment.Length = 123;
    ASSERT_TRUE(segment.Compute(point, Through(0, 0, 10, 10)));
    EXPECT_EQ(segment.StartPoint.PixelX, 12);
    EXPECT_EQ(segment.StartPoint.Number, 4);
    EXPECT_TRUE(segment.StartPoint.XTolerance().UpperSet);
    EXPECT_EQ(segment.EndPoint.PixelX, 99);
    EXPECT_EQ(segment.EndPoint.Number, 8);
    EXPECT_EQ(segment.Length, 123); // left to the caller
    EXPECT_EQ(segment.GetName(), "Line");
    EXPECT_EQ(segment.Create()->GetName(), "Line");

    // Without extent the end is a copy of the point too.
    ASSERT_TRUE(segment.Compute(point, Through(1, 1, 1, 1)));
    EXPECT_EQ(segment.EndPoint.PixelX, 12);
    EXPECT_EQ(segment.EndPoint.Number, 4);
}

TEST(PointLineDis, AFootBeyondTheNumberRangeChangesNothing) {
    TPointLineDis segment;
    ASSERT_TRUE(segment.Compute(GlobalPoint(1, 2), Through(0, 0, 1, 0)));
    // The dot product here holds 1e300 * 1e200, far past double's limit of about 1.8e308. The
    // segment must still hold the earlier result, from (1, 2) to (1, 0).
    EXPECT_FALSE(segment.Compute(GlobalPoint(1e300, 0), Through(0, 0, 1e200, 1e200)));
    EXPECT_EQ(segment.StartPoint.GlobalX, 1);
    EXPECT_EQ(segment.EndPoint.GlobalX, 1);
    EXPECT_EQ(segment.EndPoint.GlobalY, 0);
}

TEST(PointLineDis, AppendsTheSegmentAsAPlainLine) {
    TGeometricSet set;
    TPointLineDis& work = set.WorkPointLineDis;
    work.SrcPoint = GlobalPoint(0, 10);
    work.SrcLine = Through(0, 0, 10, 10);
    TElement& tool = work; // the tools call it through the virtual operation
    ASSERT_TRUE(dynamic_cast<TPointLineDis&>(tool).AddToSet(&work.SrcPoint, &work.SrcLine, nullptr, &set));
    ASSERT_EQ(set.Elements.size(), 1u);
    const auto& line = dynamic_cast<const TLine&>(*set.Elements.back());
    EXPECT_EQ(line.GetName(), "Line");
    // The appended element is a TLine of its own and not the work object's type, so the work
    // object can serve again.
    EXPECT_EQ(dynamic_cast<const TPointLineDis*>(&line), nullptr);
    EXPECT_EQ(line.StartPoint.GetY(), 10);
    EXPECT_NEAR(line.EndPoint.GetX(), 5, 1e-12);
    // From (0, 10) to the foot (5, 5): the square root of 25 + 25.
    EXPECT_NEAR(line.Length, std::sqrt(50.0), 1e-12);
    EXPECT_NEAR(line.DeltaX, 5, 1e-12);
    EXPECT_EQ(line.StartPoint.PixelY, -10); // through the set's grid
    // Top takes the larger Y, the start's 10 and not the foot's 5, while pixel Y above runs the
    // other way.
    EXPECT_EQ(line.RealBox.Top, 10);
    EXPECT_NEAR(work.Length, std::sqrt(50.0), 1e-12);

    EXPECT_FALSE(work.AddToSet(nullptr, &work.SrcLine, nullptr, &set));
    EXPECT_EQ(set.Elements.size(), 1u);
}

} // namespace
