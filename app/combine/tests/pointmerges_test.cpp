/*
 * Checks the merges that start from a point, a point group or an ellipse, and the small helpers
 * they rest on: VectorAngle, PerpendicularFoot and SnapToEllipse. A pick chooses which point of
 * its record is meant, and the answer is usually the working line between two chosen points, or
 * null when they coincide or a direction is missing. The working objects are reused, so several
 * tests plant values beforehand to see what a merge overwrites, clears or leaves alone. Ties and
 * picks exactly at the reach are tested because a small change of comparison would alter them
 * unnoticed.
 */
#include "combineimageelement.h"
#include "combinetesting.h"

#include <gtest/gtest.h>

namespace {

// Looks at the working point, the working line and both merged lists, so a NaN left behind by a
// merge that answered null is still found. The working arc is not covered.
bool AllFiniteRealPositions(const TCombineImageElement& c) {
    auto finite = [](const TImgPoint& p) { return std::isfinite(p.RealX) && std::isfinite(p.RealY); };
    bool ok = finite(c.workingPoint) && finite(c.workingLine.StartPoint) && finite(c.workingLine.EndPoint) &&
              std::isfinite(c.workingLine.Length);
    for (const auto* list : {&c.mergedPoints1, &c.mergedPoints2})
        for (const TImgPoint& p : *list)
            ok = ok && finite(p);
    return ok;
}

// Angles run from 0 up to a full turn, so straight down is 4.71238905 and not negative as atan2
// would give, and the zero vector yields 0. The tolerance of 1e-8 is finer than the rounding of
// the stored pi: an exact pi differs from 3.1415927 by about 4.6e-8 and would fail.
TEST(CombineBasics, VectorAngleWithTheStoredPi) {
    const double angles[][3] = {
        {0, 0, 0},           {1, 0, 0},           {0, 1, 1.57079635},   {-1, 0, 3.1415927},
        {0, -1, 4.71238905}, {1, 1, 0.785398163}, {-1, -1, 3.92699091}, {1, -1, 5.49778724}};
    for (const auto& a : angles)
        EXPECT_NEAR(TCombineImageElement::VectorAngle(a[0], a[1]), a[2], 1e-8) << a[0] << ", " << a[1];
}

// The foot is both returned and written to the working point, so calling this helper destroys a
// point answer still held there.
TEST(CombineBasics, PerpendicularFootLeavesItInTheWorkingPoint) {
    TCombineImageElement c;
    c.workingPoint.PixelX = 3;
    // The line ends at (2, 0), but the foot is (5, 0): the line counts as unbounded.
    const auto foot = c.PerpendicularFoot(At(5, 3), LineOf(0, 0, 2, 0));
    ASSERT_TRUE(foot);
    EXPECT_EQ(*foot, At(5, 0)) << "beyond the end";
    EXPECT_EQ(c.workingPoint, At(5, 0));
    EXPECT_EQ(c.workingPoint.PixelX, 3) << "only the real position is written";
    // A line without direction has no foot and leaves the working point.
    EXPECT_FALSE(c.PerpendicularFoot(At(1, 1), LineOf(2, 2, 2, 2)));
    EXPECT_EQ(c.workingPoint, At(5, 0));
}

TEST(CombineBasics, PointWithPoint) {
    TCombineImageElement c;
    // Planted to show that only the ends and the length of the working line are renewed; its
    // MiddlePoint keeps whatever an earlier use left.
    c.workingLine.MiddlePoint = At(7, 7);
    c.mergedPoints2 = {At(1, 1)};
    TImgPoint a = At(0, 0);
    a.PixelX = 12;
    EXPECT_LINE(c.CombinePointPoint(a, At(3, 4), At(0, 0), At(0, 0)), c, 0, 0, 3, 4, 5, 0);
    EXPECT_EQ(c.workingLine.StartPoint.PixelX, 12) << "ends are whole copies";
    EXPECT_EQ(c.workingLine.MiddlePoint, At(7, 7));
    EXPECT_TRUE(c.mergedPoints2.empty());
    TImgPoint b = At(0, 0);
    b.PixelX = 99;
    // The two points differ in PixelX, 12 against 99, but share a real position. Only the real
    // position decides whether they coincide.
    EXPECT_EQ(c.CombinePointPoint(a, b, a, b), nullptr);
}

TEST(CombineBasics, PointWithLine) {
    const TImgLine line = LineOf(0, 0, 10, 0);
    // Two units from the line and far from its start and middle, so this pick selects nothing and
    // the plain perpendicular case applies.
    const TImgPoint away = At(3, -2);
    struct Case {
        const char* what;
        TImgPoint point, pick;
        double x1, y1, x2, y2, length;
    };
    // With nothing selected, a point off the line is joined to its foot. A point on the line has
    // no such distance and gets a perpendicular of length 10 centred on it, so (4, 0) gives (4, 5)
    // to (4, -5). The last two rows bracket the tolerance for being on the line between 5e-7 and
    // 2e-6.
    const Case cases[] = {
        {"start chosen", At(3, 4), At(0.2, 0), 3, 4, 0, 0, 5},
        {"midpoint chosen", At(3, 4), At(5, 0.1), 3, 4, 5, 0, std::hypot(2, 4)},
        {"at exactly reach: not taken", At(3, 4), At(0.5, 0), 3, 4, 3, 0, 4},
        {"on the line", At(4, 0), away, 4, 5, 4, -5, 10},
        {"foot beyond the end", At(15, 2), away, 15, 2, 15, 0, 2},
        {"5e-7 off counts as on", At(4, 5e-7), away, 4, 5 + 5e-7, 4, -5 + 5e-7, 10},
        {"2e-6 off: to its foot", At(4, 2e-6), away, 4, 2e-6, 4, 0, 2e-6},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        TCombineImageElement c;
        c.snapDistance = 0.5;
        c.workingLine.StartPoint.PixelX = 8;
        EXPECT_LINE(c.CombinePointLine(k.point, line, At(0, 0), k.pick), c, k.x1, k.y1, k.x2, k.y2, k.length,
                    1e-12);
        // A point with a line leaves no merged points, whichever row was taken.
        EXPECT_TRUE(c.mergedPoints1.empty() && c.mergedPoints2.empty());
    }

    TCombineImageElement c;
    c.snapDistance = 0.5;
    c.workingLine.EndPoint.PixelX = 8;
    c.CombinePointLine(At(3, 4), line, At(0, 0), At(5, 0.1));
    // The midpoint is computed and carries no pixel position, so the 8 planted in the old end must
    // not survive.
    EXPECT_EQ(c.workingLine.EndPoint.PixelX, 0) << "the midpoint is a fresh point";
    EXPECT_EQ(c.CombinePointLine(At(0, 0), line, At(0, 0), At(0.1, 0)), nullptr) << "the point is the start";

    // A short line: start and midpoint in reach, the nearer (or on a tie the earlier) wins.
    const TImgLine shortLine = LineOf(0, 0, 0.6, 0);
    EXPECT_LINE(c.CombinePointLine(At(0, 5), shortLine, At(0, 0), At(0, 0)), c, 0, 5, 0, 0, 5, 0);
    // The pick (0.15, 0) is 0.15 from both the start and the midpoint (0.3, 0), and the start wins
    // the tie.
    EXPECT_LINE(c.CombinePointLine(At(0, 5), shortLine, At(0, 0), At(0.15, 0)), c, 0, 5, 0, 0, 5, 0);
}

TEST(CombineBasics, PointWithLineWithoutDirectionAnswersNull) {
    TCombineImageElement c;
    c.snapDistance = 0.5;
    c.workingPoint = At(1, 2);
    const TImgLine dot = LineOf(2, 2, 2, 2);
    // The pick is far from the dot and no foot can be dropped on it, so the merge gives up before
    // touching the working point.
    EXPECT_EQ(c.CombinePointLine(At(5, 5), dot, At(0, 0), At(9, 9)), nullptr);
    EXPECT_EQ(c.workingPoint, At(1, 2));
    EXPECT_TRUE(AllFiniteRealPositions(c));
    // Picked at it, it still stands for its one point.
    EXPECT_LINE(c.CombinePointLine(At(5, 5), dot, At(0, 0), At(2, 2.1)), c, 5, 5, 2, 2, std::hypot(3, 3),
                1e-12);
}

// The pick chooses between the group's nearest and farthest point as seen from the single point,
// whichever lies closer to the pick. The reach plays no part.
TEST(CombineBasics, PointWithPointGroup) {
    const TImgPointGroup group = GroupOf({{1, 0}, {5, 0}, {3, 4}});
    TCombineImageElement c;
    EXPECT_LINE(c.CombinePointPointGroup(At(0, 0), group, At(0, 0), At(1.1, 0.1)), c, 0, 0, 1, 0, 1, 0);
    // Both (5, 0) and (3, 4) are 5 from the origin; the earlier one counts as the farthest.
    EXPECT_LINE(c.CombinePointPointGroup(At(0, 0), group, At(0, 0), At(4.9, 0)), c, 0, 0, 5, 0, 5, 0);
    SCOPED_TRACE("halfway: the farthest");
    // The pick (3, 0) is 2 from the nearest point (1, 0) and 2 from the farthest (5, 0). On such a
    // tie the farthest is taken.
    EXPECT_LINE(c.CombinePointPointGroup(At(0, 0), group, At(0, 0), At(3, 0)), c, 0, 0, 5, 0, 5, 0);
    EXPECT_EQ(c.CombinePointPointGroup(At(1, 0), group, At(0, 0), At(1.1, 0)), nullptr)
        << "nearest is the point";
    EXPECT_EQ(c.CombinePointPointGroup(At(0, 0), TImgPointGroup{}, At(0, 0), At(0, 0)), nullptr);
    // One point is nearest and farthest at once, so the distant pick does not matter.
    EXPECT_LINE(c.CombinePointPointGroup(At(0, 0), GroupOf({{0, 2}}), At(0, 0), At(9, 9)), c, 0, 0, 0, 2, 2,
                0);
    EXPECT_TRUE(c.mergedPoints1.empty() && c.mergedPoints2.empty());
}

// A pick close to an axis end selects that end; any other pick falls back to the centre. From (5,
// 5) this gives √34 to (2, 0) and √50 to (0, 0).
TEST(CombineBasics, PointWithEllipse) {
    const TImgEllipse ellipse = EllipseOf(0, 0, 2, 1);
    TCombineImageElement c;
    c.snapDistance = 0.05;
    EXPECT_LINE(c.CombinePointEllipse(At(5, 5), ellipse, At(0, 0), At(2.01, 0.02)), c, 5, 5, 2, 0, 5.8309519,
                1e-7);
    EXPECT_LINE(c.CombinePointEllipse(At(5, 5), ellipse, At(0, 0), At(1.2, 0.8)), c, 5, 5, 0, 0, 7.0710678,
                1e-7);
    EXPECT_TRUE(c.mergedPoints1.empty() && c.mergedPoints2.empty());
    EXPECT_EQ(c.CombinePointEllipse(At(2, 0), ellipse, At(0, 0), At(2.01, 0.02)), nullptr);
    EXPECT_EQ(c.CombinePointEllipse(At(0, 0), ellipse, At(0, 0), At(1.2, 0.8)), nullptr)
        << "the point is the centre";

    // An ellipse inside the reach: the candidate nearest the pick wins, not the first.
    c.snapDistance = 0.5;
    // The whole ellipse fits inside the reach of 0.5, so several candidates qualify. Stopping at
    // the first one in reach, as SnapToLine does, could give a different end.
    EXPECT_LINE(c.CombinePointEllipse(At(5, 5), EllipseOf(0, 0, 0.2, 0.1), At(0, 0), At(0.19, 0)), c, 5, 5,
                0.2, 0, std::hypot(4.8, 5), 1e-12);
}

TEST(CombineBasics, EllipseSnapUsesTheCollectionsReach) {
    const TImgEllipse ellipse = EllipseOf(0, 0, 2, 1);
    TCombineImageElement c;
    c.snapDistance = 0.5;
    TImgPoint out = At(-7, -7);
    EXPECT_FALSE(c.SnapToEllipse(At(2.5, 0), ellipse, out)) << "exactly at reach";
    EXPECT_TRUE(c.SnapToEllipse(At(2.4, 0), ellipse, out));
    EXPECT_EQ(out, At(2, 0));
    // A negative reach must also refuse. Comparing squared distances would turn -1 into a reach of
    // 1.
    for (double never : {0.0, -1.0}) {
        c.snapDistance = never;
        EXPECT_FALSE(c.SnapToEllipse(At(0, 0), ellipse, out));
    }
}

// Nearest and farthest are measured from the line without regard to side: the distances are 1, 3,
// 4 and 2, so (6, -4) below the line is the farthest.
TEST(CombineBasics, LineWithPointGroup) {
    const TImgLine line = LineOf(0, 0, 10, 0);
    const TImgPointGroup group = GroupOf({{2, 1}, {4, 3}, {6, -4}, {8, 2}});
    TCombineImageElement c;
    c.snapDistance = 0.5;
    EXPECT_LINE(c.CombineLinePointGroup(line, group, At(3, 0.1), At(2.2, 1.1)), c, 2, 1, 2, 0, 1, 1e-12);
    EXPECT_LINE(c.CombineLinePointGroup(line, group, At(3, 0.1), At(6, -3.8)), c, 6, -4, 6, 0, 4, 1e-12);
    // The pick selects the line's start, so the group's point is joined to (0, 0) instead of its
    // foot, giving √5.
    EXPECT_LINE(c.CombineLinePointGroup(line, group, At(0.1, 0), At(2.2, 1.1)), c, 2, 1, 0, 0, 2.2360680,
                1e-7);
    // A row parallel to the line: the first point is both nearest and farthest.
    EXPECT_LINE(c.CombineLinePointGroup(line, GroupOf({{3, 2}, {5, 2}, {7, 2}}), At(3, 0.1), At(7, 2)), c, 3,
                2, 3, 0, 2, 1e-12);
    EXPECT_EQ(c.CombineLinePointGroup(line, TImgPointGroup{}, At(3, 0.1), At(0, 0)), nullptr);
    // A finite starting value, so that the check after the refused merge would catch a foot
    // computed from a line without direction.
    c.workingPoint = At(1, 2);
    EXPECT_EQ(c.CombineLinePointGroup(LineOf(2, 2, 2, 2), group, At(3, 0.1), At(2.2, 1.1)), nullptr);
    EXPECT_TRUE(AllFiniteRealPositions(c));
}

TEST(CombineBasics, EllipseWithEllipse) {
    const TImgEllipse left = EllipseOf(0, 0, 2, 1), right = EllipseOf(10, 0, 2, 1);
    const TImgPoint nearLeftEnd = At(2.01, 0), nearRightEnd = At(12.01, 0);
    const TImgPoint leftAway = At(0.5, 0.7), rightAway = At(10.5, 0.7);
    TCombineImageElement c;
    c.snapDistance = 0.05;
    EXPECT_LINE(c.CombineEllipseEllipse(left, right, nearLeftEnd, At(8.01, 0)), c, 2, 0, 8, 0, 6, 1e-12);
    EXPECT_LINE(c.CombineEllipseEllipse(left, right, nearLeftEnd, rightAway), c, 2, 0, 10, 0, 8, 1e-12);
    // When only the second ellipse has an end selected, the line starts there and runs to the
    // first one's centre, so the order of collecting does not decide the direction. With two
    // centres it does, as the next two checks show.
    EXPECT_LINE(c.CombineEllipseEllipse(left, right, leftAway, nearRightEnd), c, 12, 0, 0, 0, 12, 1e-12);
    EXPECT_LINE(c.CombineEllipseEllipse(left, right, leftAway, rightAway), c, 0, 0, 10, 0, 10, 1e-12);
    EXPECT_LINE(c.CombineEllipseEllipse(right, left, rightAway, leftAway), c, 10, 0, 0, 0, 10, 1e-12);
    // The ellipses differ in size but share their centre, and neither pick is near an axis end.
    // Both fall back to (0, 0), which leaves no line.
    EXPECT_EQ(c.CombineEllipseEllipse(left, EllipseOf(0, 0, 3, 2), leftAway, At(1, 1.5)), nullptr);
    EXPECT_EQ(c.CombineEllipseEllipse(left, EllipseOf(0, 0, 2, 3), At(2.01, 0), At(1.99, 0.01)), nullptr)
        << "both snapped to the same point";
}

} // namespace
