/*
 * Runs the combining routine through its two entries, CombinePair for two given records and
 * Combine for picks gathered with AddElement. Most pairings are checked against a second
 * collection on which the expected merge is called directly, so the tests pin which merge is
 * chosen rather than its geometry. The remaining checks pin what dispatch adds around a merge:
 * exact matching of kind names, withholding some point answers, refusing non-finite results and
 * emptying the picks. Answers point into the collection's own working objects, and a later
 * combination overwrites them. A marker left in mergedPoints1 shows whether a merge was started.
 */
#include "combineimageelement.h"
#include "combinetesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <string>

namespace {

using C = TCombineImageElement;

// One record of each kind, apart from each other, each with a pick that selects something
// particular on it, so a pick handed to the wrong record changes the answer.
struct Kinds {
    TImgPoint point = At(3, 4);
    TImgLine line = LineOf(0, 0, 10, 0);
    TImgCircle circle = CircleOf(20, 0, 2);
    TImgArc arc = ArcOf(0, 20, 2, At(2, 20), At(0, 22), At(1.4, 21.4));
    TImgEllipse ellipse = EllipseOf(20, 20, 2, 1);
    TImgPointGroup group = GroupOf({{1, 8}, {2, 9}, {-3, 7}});
    // The map holds addresses of this object's own members, so a copied Kinds would still point at
    // the records of the original. Keep one instance and pass it by reference.
    std::map<std::string, const TImageElement*> records{{"Point", &point},     {"Line", &line},
                                                        {"Circle", &circle},   {"Arc", &arc},
                                                        {"Ellipse", &ellipse}, {"PointGroup", &group}};
    std::map<std::string, TImgPoint> picks{{"Point", At(3, 4.1)},       {"Line", At(9.8, 0.1)},
                                           {"Circle", At(21.2, 1.5)},   {"Arc", At(0.1, 21.9)},
                                           {"Ellipse", At(21.9, 20.1)}, {"PointGroup", At(-2.5, 7)}};
};

// Walks the 36 ordered pairs of six kinds. Seven hold a point group with a circle, arc, ellipse or
// another group and must answer null; the other 29 are compared with a direct call on a separate
// collection.
TEST(CombineDispatch, EveryPairReachesItsMergeWithEachPickBesideItsRecord) {
    Kinds k;
    const auto& p = k.picks;
    using Merge = std::function<TImageElement*(C&)>;
    // The merge of each pair in the routine's own order; the other order swaps records and picks.
    const std::map<std::pair<std::string, std::string>, Merge> merges{
        {{"Point", "Point"},
         [&](C& c) { return c.CombinePointPoint(k.point, At(5, 5), p.at("Point"), At(5, 5)); }},
        {{"Point", "Line"},
         [&](C& c) { return c.CombinePointLine(k.point, k.line, p.at("Point"), p.at("Line")); }},
        {{"Point", "Circle"},
         [&](C& c) { return c.CombinePointCircle(k.point, k.circle, p.at("Point"), p.at("Circle")); }},
        {{"Point", "Arc"},
         [&](C& c) { return c.CombinePointArc(k.point, k.arc, p.at("Point"), p.at("Arc")); }},
        {{"Point", "Ellipse"},
         [&](C& c) { return c.CombinePointEllipse(k.point, k.ellipse, p.at("Point"), p.at("Ellipse")); }},
        {{"Point", "PointGroup"},
         [&](C& c) { return c.CombinePointPointGroup(k.point, k.group, p.at("Point"), p.at("PointGroup")); }},
        {{"Line", "Circle"},
         [&](C& c) { return c.CombineLineCircle(k.line, k.circle, p.at("Line"), p.at("Circle")); }},
        {{"Line", "Arc"}, [&](C& c) { return c.CombineLineArc(k.line, k.arc, p.at("Line"), p.at("Arc")); }},
        {{"Line", "Ellipse"},
         [&](C& c) { return c.CombineLineEllipse(k.line, k.ellipse, p.at("Line"), p.at("Ellipse")); }},
        {{"Line", "PointGroup"},
         [&](C& c) { return c.CombineLinePointGroup(k.line, k.group, p.at("Line"), p.at("PointGroup")); }},
        {{"Circle", "Arc"},
         [&](C& c) { return c.CombineCircleArc(k.circle, k.arc, p.at("Circle"), p.at("Arc")); }},
        {{"Circle", "Ellipse"},
         [&](C& c) { return c.CombineCircleEllipse(k.circle, k.ellipse, p.at("Circle"), p.at("Ellipse")); }},
        {{"Arc", "Ellipse"},
         [&](C& c) { return c.CombineArcEllipse(k.arc, k.ellipse, p.at("Arc"), p.at("Ellipse")); }},
    };
    for (const auto& [first, firstRecord] : k.records) {
        for (const auto& [second, secondRecord] : k.records) {
            SCOPED_TRACE(first + " with " + second);
            // Both collections are new for each pair, so no working object or merged point from an
            // earlier pair can make a wrong answer look right. Their reaches must match, because
            // the reach decides which end or centre a pick selects.
            C c, direct;
            c.snapDistance = direct.snapDistance = 0.5;
            // A lone marker point. A merge replaces or empties this list, so finding exactly one
            // point afterwards means dispatch turned the pair away before a merge began.
            c.mergedPoints1 = {At(-9, -9)};
            const TImgPoint firstPick = first == "Point" && second == "Point" ? p.at("Point") : p.at(first);
            // Two points need two different positions: combining the shared point with itself
            // would answer null and prove nothing about the order of records and picks. The second
            // one is therefore (5, 5), with its pick on it.
            const TImgPoint secondPick = first == "Point" && second == "Point" ? At(5, 5) : p.at(second);
            const TImageElement* secondArg = secondRecord;
            const TImgPoint otherPoint = At(5, 5);
            if (first == "Point" && second == "Point") secondArg = &otherPoint;
            TImageElement* answer = c.CombinePair(firstRecord, secondArg, firstPick, secondPick);

            // A point group combines only with a point or a line, in either order. The two halves
            // of the condition mirror each other so that the swapped pair is expected to be
            // refused as well.
            const bool pointGroupPair = (first == "PointGroup" && second != "Point" && second != "Line") ||
                                        (second == "PointGroup" && first != "Point" && first != "Line");
            if (pointGroupPair) {
                EXPECT_EQ(answer, nullptr);
                EXPECT_EQ(c.mergedPoints1.size(), 1u) << "no merge ran";
                continue;
            }
            TImageElement* expected = nullptr;
            // A kind paired with itself receives the same record and the same pick twice, so these
            // expectations are written out here instead of in the table. Two lines have their own
            // branch below, and two points are found in the table.
            if (first == second && first != "Point" && first != "Line") {
                if (first == "Circle")
                    expected = direct.CombineCircleCircle(k.circle, k.circle, p.at(first), p.at(first));
                if (first == "Arc") expected = direct.CombineArcArc(k.arc, k.arc, p.at(first), p.at(first));
                if (first == "Ellipse")
                    expected = direct.CombineEllipseEllipse(k.ellipse, k.ellipse, p.at(first), p.at(first));
            } else if (first == "Line" && second == "Line") {
                expected = direct.CombineLineLine(k.line, k.line, p.at(first), p.at(first));
            } else if (merges.count({first, second})) {
                expected = merges.at({first, second})(direct);
            } else {
                // Reached when the table lists the pair only the other way round, as with Circle
                // then Line, which uses the Line, Circle entry. The at call throws if neither
                // order is listed, so a kind added to the records without a merge fails loudly.
                expected = merges.at({second, first})(direct);
            }
            // A point is passed on only where the pair may give one.
            if (expected == &direct.workingPoint &&
                (first == "Point" || second == "Point" || (first == "Line" && second == "PointGroup")))
                expected = nullptr;
            ExpectSameAnswer(c, answer, direct, expected);
        }
    }
}

// Shows that a merge and its dispatch can differ: CombinePointCircle hands back its working point,
// yet CombinePair answers null for the same input in both orders.
TEST(CombineDispatch, APointTheBranchDoesNotTakeAnswersNull) {
    // The point at the centre of a circle picked away from it: the merge answers its point.
    C c;
    // The reach is kept small so that the pick (0.2, 0.1), about 0.22 from the centre, does not
    // select the centre.
    c.snapDistance = 0.05;
    const TImgPoint centre = At(0, 0);
    const TImgCircle circle = CircleOf(0, 0, 1);
    ASSERT_EQ(c.CombinePointCircle(centre, circle, At(0, 0), At(0.2, 0.1)), &c.workingPoint);
    EXPECT_EQ(c.CombinePair(&centre, &circle, At(0, 0), At(0.2, 0.1)), nullptr);
    EXPECT_EQ(c.CombinePair(&circle, &centre, At(0.2, 0.1), At(0, 0)), nullptr);
    // Circle and line crossing at a point: passed on in both orders.
    const TImgLine line = LineOf(-5, 0, 5, 0);
    // Both picks sit on the crossing (1, 0) of the line with the unit circle. Unlike a point with
    // a circle, this pair may answer a point.
    EXPECT_EQ(c.CombinePair(&line, &circle, At(1, 0), At(1, 0)), &c.workingPoint);
    EXPECT_EQ(c.CombinePair(&circle, &line, At(1, 0), At(1, 0)), &c.workingPoint);
}

// For two lines, dispatch looks at what the picks selected before it chooses a merge: two middles
// give the middle line, two ends the joining line, and the first line's end alone a point with a
// line.
TEST(CombineDispatch, TwoLinesByWhereTheyWerePicked) {
    C c;
    c.snapDistance = 1;
    const TImgLine a = LineOf(0, 0, 10, 0), b = LineOf(2, 4, 8, 4);
    // The ends of the shorter line b have feet (2, 0) and (8, 0) on a. Halfway between each end
    // and its foot lie (2, 2) and (8, 2), the ends of the answer.
    ASSERT_EQ(c.CombinePair(&a, &b, At(5, 0.2), At(5, 4.2)), &c.workingLine) << "middle and middle";
    EXPECT_EQ(c.workingLine.StartPoint, At(2, 2));
    EXPECT_EQ(c.workingLine.EndPoint, At(8, 2));
    // Equal lengths picked at their middles: nothing, and the line merge is not tried.
    c.mergedPoints1 = {At(-9, -9)};
    const TImgLine equal = LineOf(0, 4, 10, 4);
    EXPECT_EQ(c.CombinePair(&a, &equal, At(5, 0.2), At(5, 4.2)), nullptr);
    EXPECT_EQ(c.mergedPoints1.size(), 1u);

    const TImgLine up = LineOf(0, 1, 0, 10), corner = LineOf(10, 0, 10, 10);
    EXPECT_EQ(c.CombinePair(&a, &up, At(10.5, 0), At(0, 10.4)), &c.workingLine) << "end and end";
    EXPECT_EQ(c.CombinePair(&a, &corner, At(10.2, 0), At(10, 0.2)), nullptr) << "the picked ends coincide";
    // An end of the second line alone is not used: lines at 30 degrees give the angle arc.
    const TImgLine slant = LineOf(0, 0, 10 * std::cos(0.5235988), 10 * std::sin(0.5235988));
    // The pick (6, 0.3) is about 1.04 from the middle (5, 0), just outside the reach of 1, so it
    // selects nothing on a.
    EXPECT_EQ(c.CombinePair(&a, &slant, At(6, 0.3), slant.EndPoint), &c.workingArc);
    // The end of the first line with the other line is a point with a line.
    C direct;
    direct.snapDistance = 1;
    ExpectSameAnswer(c, c.CombinePair(&a, &b, At(0.2, 0.2), At(5, 4.2)), direct,
                     direct.CombinePointLine(At(0, 0), b, At(0.2, 0.2), At(5, 4.2)));
}

// The kind is read from the Name text and not from the C++ type: a genuine TImgLine is refused
// once its name differs in case, has a trailing space or merely contains "Line".
TEST(CombineDispatch, KindsMatchWholeAndExactly) {
    C c;
    const TImgPoint point = At(1, 1);
    for (const char* name : {"line", "Line ", "RegressionLine", "Rectangle"}) {
        TImgLine renamed = LineOf(5, 5, 9, 9);
        renamed.Name = name;
        EXPECT_EQ(c.CombinePair(&point, &renamed, At(1, 1), At(7, 7)), nullptr) << name;
        EXPECT_EQ(c.CombinePair(&renamed, &point, At(7, 7), At(1, 1)), nullptr) << name;
    }
    // These keep the names they are constructed with, which must not be taken for a line or
    // another combinable kind.
    TImgRegressionLine regression;
    TImgRect rectangle;
    EXPECT_EQ(c.CombinePair(&regression, &point, At(0, 0), At(1, 1)), nullptr);
    EXPECT_EQ(c.CombinePair(&point, &rectangle, At(1, 1), At(0, 0)), nullptr);
}

// With fewer than two picks Combine answers null and keeps what was gathered, so the user can go
// on picking. From two picks on it empties the collection, even when the merge itself answers
// null.
TEST(CombineDispatch, CombineTakesTheFirstTwoPicksAndEmptiesTheCollection) {
    C c;
    EXPECT_EQ(c.Combine(), nullptr);
    c.AddElement(At(0, 0), 0, At(0, 0), false);
    EXPECT_EQ(c.Combine(), nullptr);
    EXPECT_EQ(c.Count(), 1) << "a single pick stays";
    c.AddElement(At(0, 0), 1, At(0, 0), false);
    EXPECT_EQ(c.Combine(), nullptr) << "coinciding points";
    EXPECT_EQ(c.Count(), 0);

    c.AddElement(At(0, 0), 0, At(0, 0), false);
    c.AddElement(At(3, 4), 1, At(3, 4), false);
    c.AddElement(At(9, 9), 2, At(9, 9), false);
    TImageElement* answer = c.Combine();
    EXPECT_LINE(answer, c, 0, 0, 3, 4, 5, 0);
    EXPECT_EQ(c.Count(), 0) << "the third pick is dropped";

    c.AddElement(At(1, 1), 0, At(1, 1), false);
    c.AddElement(At(1, 2), 1, At(1, 2), false);
    // The same pointer comes back because the answer is the collection's working line. A caller
    // that needs the earlier result must copy it before combining again.
    EXPECT_EQ(c.Combine(), answer);
    EXPECT_EQ(c.workingLine.EndPoint, At(1, 2)) << "the second combination overwrites the first";
}

// Covers two ways to a non-finite result: a NaN coordinate in the input, and finite input of about
// 1e300, whose square exceeds the largest double and becomes infinite.
TEST(CombineDispatch, ANonFiniteResultAnswersNull) {
    C c;
    TImgPoint bad = At(std::numeric_limits<double>::quiet_NaN(), 0);
    c.AddElement(bad, 0, At(0, 0), false);
    c.AddElement(At(3, 4), 1, At(3, 4), false);
    EXPECT_EQ(c.Combine(), nullptr);
    const TImgCircle huge = CircleOf(0, 0, 1e300);
    const TImgPoint far = At(1e300, 1e300);
    EXPECT_EQ(c.CombinePair(&far, &huge, At(0, 0), At(5e299, 5e299)), nullptr);
}

} // namespace
