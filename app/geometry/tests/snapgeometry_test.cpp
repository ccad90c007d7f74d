/*
 * Tests the snapping of a probe point to lines, arcs, ellipses and circles, and two constructions,
 * a weighted point between two points and a segment across a line. Small builders make points and
 * lines with known values, and each test passes an output object that already holds something, so
 * that a refusal can be shown to leave it alone. The reach is a distance in real coordinates;
 * pixel values serve here to show which point was copied.
 */
#include "snapgeometry.h"

#include <gtest/gtest.h>

using namespace tavro;

namespace {

TImgPoint At(double x, double y) {
    TImgPoint p;
    p.RealX = x;
    p.RealY = y;
    return p;
}

// A point that differs from a plain one in every field a whole copy must carry.
TImgPoint Tagged(double x, double y, double pixel) {
    TImgPoint p = At(x, y);
    p.Name = "Tagged";
    p.Marked = true;
    // The three derived values differ from one another, so a copy that mixed up PixelX, PixelY and
    // RealZ would be caught as well as one that dropped a field.
    p.PixelX = pixel;
    p.PixelY = pixel + 1;
    p.RealZ = pixel + 2;
    return p;
}

TImgLine Line(TImgPoint start, TImgPoint end) {
    TImgLine line;
    line.StartPoint = start;
    line.EndPoint = end;
    return line;
}

void ExpectWholeCopy(const TImgPoint& out, const TImgPoint& candidate) {
    EXPECT_EQ(out.Name, candidate.Name);
    EXPECT_EQ(out.Marked, candidate.Marked);
    EXPECT_EQ(out.PixelX, candidate.PixelX);
    EXPECT_EQ(out.PixelY, candidate.PixelY);
    EXPECT_EQ(out.RealX, candidate.RealX);
    EXPECT_EQ(out.RealY, candidate.RealY);
    EXPECT_EQ(out.RealZ, candidate.RealZ);
}

TEST(SnapGeometry, LineSnapsStrictlyWithinReachAndCopiesWhole) {
    const TImgLine line = Line(Tagged(0, 0, 7), Tagged(10, 0, 9));
    TImgPoint out = Tagged(-1, -1, 3);
    const TImgPoint before = out;
    // 100 pixels to the millimetre: 10 pixels reach 0.1 mm.
    EXPECT_FALSE(SnapToLine(At(0.1, 0), line, out, 0.1)) << "exactly at reach does not snap";
    // A refused snap must leave the caller's point as it was, which is why the output starts with
    // tags of its own.
    ExpectWholeCopy(out, before);
    ASSERT_TRUE(SnapToLine(At(0.099, 0), line, out, 0.1));
    ExpectWholeCopy(out, line.StartPoint);
    ASSERT_TRUE(SnapToLine(At(10, 0.05), line, out, 0.1));
    ExpectWholeCopy(out, line.EndPoint);
    // The midpoint is the mean of every number of the two ends, named "Point" and unmarked.
    ASSERT_TRUE(SnapToLine(At(5, 0.05), line, out, 0.1));
    EXPECT_EQ(out.Name, "Point");
    EXPECT_FALSE(out.Marked);
    EXPECT_EQ(out.RealX, 5);
    EXPECT_EQ(out.PixelX, 8);
    EXPECT_EQ(out.RealZ, 10);
    // The probe lies on the line itself but is 2 from the start and 3 from the midpoint, so being
    // on the line is not enough.
    EXPECT_FALSE(SnapToLine(At(2, 0), line, out, 0.1));
    // The probe sits on the start, at distance 0, and still must not snap. The case of -1 also
    // catches a comparison of squares, where 0 < 1 would pass.
    for (double never : {0.0, -1.0})
        EXPECT_FALSE(SnapToLine(At(0, 0), line, out, never)) << never;
}

TEST(SnapGeometry, OrderDecidesNotNearness) {
    // A short line: the probe is nearer the midpoint, but the start (or end) comes first.
    const TImgLine shortLine = Line(At(0, 0), At(0.1, 0));
    TImgPoint out;
    // The midpoint is 0.005 away and the start 0.045, both within 0.5, yet the start is taken.
    ASSERT_TRUE(SnapToLine(At(0.045, 0), shortLine, out, 0.5));
    EXPECT_EQ(out.RealX, 0);
    // The start is 9.92 away and out of reach; the end at 0.02 and the midpoint at 4.97 are both
    // within 5.2.
    ASSERT_TRUE(SnapToLine(At(0.08, 0), Line(At(10, 0), At(0.1, 0)), out, 5.2));
    EXPECT_EQ(out.RealX, 0.1) << "end before midpoint";
    // A line whose ends coincide snaps to its start.
    TImgLine dot = Line(Tagged(2, 2, 1), Tagged(2, 2, 5));
    // Both ends and the midpoint share one position, so only PixelX tells them apart: 1 for the
    // start, 5 for the end, 3 for their mean.
    ASSERT_TRUE(SnapToLine(At(2.01, 2), dot, out, 0.1));
    EXPECT_EQ(out.PixelX, 1);

    // An ellipse smaller than the reach: the centre wins even for a probe on an axis end.
    TImgEllipse small;
    small.Center = At(0, 0);
    small.AxisPoints = {At(0.02, 0), At(-0.02, 0), At(0, 0.01), At(0, -0.01)};
    ASSERT_TRUE(SnapToEllipse(At(0.02, 0), small, out, 0.05));
    EXPECT_EQ(out.RealX, 0);
}

TEST(SnapGeometry, CurvesSnapOnlyToTheirListedPoints) {
    TImgArc arc;
    arc.Center = At(0, 0);
    // Only the first two entries are candidates; the third lies on the arc and must be ignored.
    arc.ArcPoints = {At(10, 0), At(0, 10), At(7.07, 7.07)};
    TImgEllipse ellipse;
    ellipse.Center = At(0, 0);
    ellipse.FitCenter = At(30, 30);
    ellipse.AxisPoints = {At(2, 0), At(-2, 0), At(0, 1), At(0, -1)};
    TImgCircle circle;
    circle.Center = At(1, 1);

    struct Case {
        const char* what;
        bool snapped;
        TImgPoint probe;
        double x, y;
    };
    const Case arcCases[] = {
        {"centre", true, At(0.1, 0), 0, 0},
        {"first point", true, At(10, 0.3), 10, 0},
        {"second point", true, At(0, 9.8), 0, 10},
        {"third point is no candidate", false, At(7.07, 7.07), 0, 0},
    };
    for (const auto& c : arcCases) {
        TImgPoint out = At(-5, -5);
        EXPECT_EQ(SnapToArc(c.probe, arc, out, 0.5), c.snapped) << c.what;
        const TImgPoint expected = c.snapped ? At(c.x, c.y) : At(-5, -5);
        EXPECT_EQ(out, expected) << c.what;
    }
    // The probe (1.2, 0.8) lies exactly on the outline, as 1.2² / 4 + 0.8² = 1, but far from the
    // centre and the four axis ends.
    const Case ellipseCases[] = {
        {"centre", true, At(0.01, 0), 0, 0},
        {"+MA", true, At(2.01, 0.02), 2, 0},
        {"-MA", true, At(-2, 0.04), -2, 0},
        {"+MB", true, At(0, 1.01), 0, 1},
        {"-MB", true, At(0.01, -1), 0, -1},
        {"fit-frame centre", false, At(30, 30), 0, 0},
        {"outline between ends", false, At(1.2, 0.8), 0, 0},
    };
    for (const auto& c : ellipseCases) {
        TImgPoint out = At(-5, -5);
        EXPECT_EQ(SnapToEllipse(c.probe, ellipse, out, 0.05), c.snapped) << c.what;
        if (c.snapped) {
            EXPECT_EQ(out, At(c.x, c.y)) << c.what;
        }
    }
    TImgPoint out;
    EXPECT_TRUE(SnapToCircle(At(1.03, 1), circle, out, 0.05));
    EXPECT_FALSE(SnapToCircle(At(1.05, 1), circle, out, 0.05));
}

TEST(SnapGeometry, WeightedPointDividesBetweenTheWeights) {
    const TImgPoint p1 = At(0, 0), p2 = At(10, 0);
    struct Case {
        double a, b;
        bool ok;
        double x;
    };
    // The expected x is 10 * a / (a + b): 3 and -1 give 15, beyond p2, and 2 and -2 have a zero
    // sum, which is refused.
    const Case cases[] = {{2, 8, true, 2},  {8, 2, true, 8},   {0, 1, true, 0},
                          {1, 0, true, 10}, {3, -1, true, 15}, {2, -2, false, 0}};
    for (const auto& c : cases) {
        TImgPoint out = Tagged(-1, -1, 4);
        EXPECT_EQ(WeightedPoint(out, p1, p2, c.a, c.b), c.ok) << c.a << " " << c.b;
        EXPECT_DOUBLE_EQ(out.RealX, c.ok ? c.x : -1);
        EXPECT_EQ(out.PixelX, 4) << "only the real position is written";
        EXPECT_EQ(out.Name, "Tagged");
    }
}

TEST(SnapGeometry, NormalSegmentStandsAcrossTheLine) {
    TImgLine out;
    out.MiddlePoint = At(9, 9);
    ASSERT_TRUE(NormalSegment(At(2, 0), Line(At(0, 0), At(10, 0)), out, 1));
    EXPECT_EQ(out.StartPoint, At(2, 1)) << "left of the direction";
    EXPECT_EQ(out.EndPoint, At(2, -1));
    EXPECT_EQ(out.Length, 2);
    EXPECT_EQ(out.MiddlePoint, At(9, 9));
    // Slanted, from a point off the line: still centred on it, 2|d| long.
    ASSERT_TRUE(NormalSegment(At(1, 1), Line(At(0, 0), At(3, 4)), out, -2.5));
    // The direction is (0.6, 0.8) and its left normal (-0.8, 0.6), which times 2.5 gives (-2,
    // 1.5). The sign of -2.5 is dropped, so the start stays on the left.
    EXPECT_NEAR(out.StartPoint.RealX, 1 - 2, 1e-12);
    EXPECT_NEAR(out.StartPoint.RealY, 1 + 1.5, 1e-12);
    EXPECT_EQ(out.Length, 5);

    const TImgLine before = out;
    // The two ends differ in pixels only, so the line has no direction in real coordinates and the
    // old segment must survive.
    EXPECT_FALSE(NormalSegment(At(1, 1), Line(Tagged(3, 3, 1), Tagged(3, 3, 2)), out, 1));
    EXPECT_EQ(out.StartPoint, before.StartPoint);
    EXPECT_EQ(out.Length, before.Length);
}

} // namespace
