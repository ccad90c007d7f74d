/*
 * Picks one element twice and checks which of its recall marks toggles, or that a line picked at
 * its midpoint gains a labelled point instead. Both picks are held first; FinishCombination then
 * refreshes the snap distance, sees the same index twice and leaves the choice to
 * RecallPickedPoint, which goes by the first pick's position. MarksOn counts the marks on an
 * element, so a second mark set by mistake fails as well. The last test calls RecallPickedPoint
 * itself with picks that must change nothing.
 */
#include "recalltest.h"

#include <functional>

using namespace recalltest;

namespace {

TEST_F(Recall, ALinePickedAtItsMidpointGainsALabelledPointThere) {
    const int line = Add(MakeLine(0, 0, 10, 0));
    // 0.02 mm from the middle, within the 0.1 mm snap; the second pick only confirms the line.
    PickTwice(line, At(5.02, 0), At(9, 0));
    ASSERT_EQ(Count(), 2);
    const auto& point = ElementAt<TPoint2D>(1);
    EXPECT_EQ(point.GetName(), "Point2D");
    // Exactly 5, the line's own midpoint, and not the 5.02 that was picked.
    EXPECT_EQ(point.GlobalX, 5);
    EXPECT_EQ(point.GlobalY, 0);
    EXPECT_TRUE(point.RecallMark);
    EXPECT_EQ(ui.LiveElements, std::vector<std::uint32_t>{1});
    EXPECT_EQ(MarksOn(ElementAt(line)), 0);
    EXPECT_EQ(combination.Count(), 0);

    // Every such double pick adds a point, also where one stands already.
    PickTwice(line, At(5.02, 0), At(9, 0));
    ASSERT_EQ(Count(), 3);
    EXPECT_TRUE(ElementAt<TPoint2D>(2).RecallMark);
    EXPECT_EQ(ui.LiveElements, (std::vector<std::uint32_t>{1, 2}));
}

TEST_F(Recall, AnInchPartGetsItsMidpointInInch) {
    Inch();
    const int line = Add(MakeLine(0, 0, 1, 0));
    // Picks are in millimetres while the element is in inches: the line runs to 25.4 mm, its
    // middle is at 12.7 mm, and the new point is stored as 0.5 in.
    PickTwice(line, At(12.7, 0), At(12.7, 0));
    ASSERT_EQ(Count(), 2);
    EXPECT_NEAR(ElementAt<TPoint2D>(1).GlobalX, 0.5, 1e-12);
}

// Which mark the first pick of one element picked twice toggles.
struct MarkCase {
    const char* what;
    std::function<std::unique_ptr<TElement>()> make;
    TImgPoint first, second;
    // The mark expected on; null: none at all.
    std::function<bool*(TElement&)> mark;
};

bool* Own(TElement& e) {
    return &e.RecallMark;
}

TEST_F(Recall, TheFirstPickChoosesTheMarkThatToggles) {
    // The less obvious rows: when a line's ends coincide, the start is matched first, before the
    // midpoint is considered, so no point is added. An arc's defining point does snap but has no
    // mark listed, so the arc's own toggles. On the ellipse rim, 2 mm along the axis of 3 gives a
    // height of 2 * sqrt(1 - 4/9) = 1.49, hence 21.49.
    const MarkCase cases[] = {
        {"line, first near the start, second at the end", [] { return MakeLine(0, 0, 10, 0); }, At(0.05, 0),
         At(10, 0), [](TElement& e) { return &dynamic_cast<TLine&>(e).StartPoint.RecallMark; }},
        {"line at its end", [] { return MakeLine(0, 0, 10, 0); }, At(10, 0.05), At(0, 0),
         [](TElement& e) { return &dynamic_cast<TLine&>(e).EndPoint.RecallMark; }},
        {"line away from its points", [] { return MakeLine(0, 0, 10, 0); }, At(2, 0), At(2, 0), Own},
        {"line whose ends coincide", [] { return MakeLine(3, 3, 3, 3); }, At(3.05, 3), At(3, 3),
         [](TElement& e) { return &dynamic_cast<TLine&>(e).StartPoint.RecallMark; }},
        {"regression line at its middle", [] { return MakeLine<TRegressionLine>(0, 0, 10, 0); }, At(5, 0),
         At(5, 0), Own},
        {"regression line at its end", [] { return MakeLine<TRegressionLine>(0, 0, 10, 0); }, At(10, 0),
         At(5, 0), [](TElement& e) { return &dynamic_cast<TLine&>(e).EndPoint.RecallMark; }},
        {"circle on its rim", [] { return MakeCircle(0, 0, 5); }, At(5, 0), At(5, 0), Own},
        {"circle at its centre", [] { return MakeCircle(0, 0, 5); }, At(0.05, 0), At(5, 0),
         [](TElement& e) { return &dynamic_cast<TCircle&>(e).Center.RecallMark; }},
        {"arc at its first defining point", [] { return MakeArc(0, 0, 5); }, At(5, 0), At(5, 0), Own},
        {"arc at its centre", [] { return MakeArc(0, 0, 5); }, At(0, 0.05), At(0, 5),
         [](TElement& e) { return &dynamic_cast<TArc&>(e).Center.RecallMark; }},
        {"ellipse at its centre", [] { return MakeEllipse(20, 20, 3, 2); }, At(20, 20), At(23, 20),
         [](TElement& e) { return &dynamic_cast<TEllipse&>(e).Center.RecallMark; }},
        {"ellipse at the minus end of its MB axis", [] { return MakeEllipse(20, 20, 3, 2); }, At(20, 18),
         At(23, 20), [](TElement& e) { return &dynamic_cast<TEllipse&>(e).AxisEnds[3].RecallMark; }},
        {"ellipse on its rim between axis ends", [] { return MakeEllipse(20, 20, 3, 2); }, At(22, 21.49),
         At(23, 20), Own},
        {"point, wherever picked", [] { return MakePoint(1, 1); }, At(7, 7), At(-3, 0), Own},
        {"collection", [] { return MakeCollection(); }, At(0, 0), At(1, 1), Own},
        {"rectangle", [] { return std::make_unique<TRectangle>(); }, At(0, 0), At(0, 0), nullptr},
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.what);
        set.Elements.clear();
        // Another element first, so the index picked is not 0.
        Add(MakePoint(-50, -50));
        const int index = Add(c.make());
        ui.AddElementToCombination(index, false, c.first);
        ui.AddElementToCombination(index, false, c.second);
        if (c.mark) {
            // A rectangle is not held, so it is never recalled.
            ASSERT_EQ(combination.Count(), 2);
        }
        ui.FinishCombination();
        EXPECT_EQ(combination.Count(), 0);
        EXPECT_EQ(Count(), 2); // no point added
        TElement& element = ElementAt(index);
        if (!c.mark) {
            EXPECT_EQ(MarksOn(element), 0);
            continue;
        }
        EXPECT_TRUE(*c.mark(element));
        EXPECT_EQ(MarksOn(element), 1);
        // Picked twice again at the same place, the same mark goes off.
        ui.AddElementToCombination(index, false, c.first);
        // The second round shows that the mark is toggled and not merely set.
        ui.AddElementToCombination(index, false, c.second);
        ui.FinishCombination();
        EXPECT_EQ(MarksOn(element), 0);
        // The element at index 0 was never picked and must stay unmarked.
        EXPECT_EQ(MarksOn(ElementAt(0)), 0);
    }
}

TEST_F(Recall, RecallingNeedsTwoPicksOfOneListedElement) {
    const int a = Add(MakePoint(0, 0));
    const int b = Add(MakePoint(5, 0));
    struct Case {
        int first, second;
    };
    // Two different elements, a second index that is not listed, and two equal indexes one past
    // the last element, where the lookup gives null.
    for (const Case c : {Case{a, b}, Case{a, -1}, Case{2, 2}}) {
        SCOPED_TRACE(testing::Message() << c.first << ", " << c.second);
        // AddElement takes the index as given, whereas AddElementToCombination would not hold an
        // unlisted one. FinishCombination is bypassed too, as it would try to merge these pairs.
        combination.AddElement(At(0, 0), c.first, At(0, 0), false);
        combination.AddElement(At(0, 0), c.second, At(0, 0), false);
        ui.RecallPickedPoint();
        EXPECT_EQ(combination.Count(), 0);
        EXPECT_FALSE(ElementAt(a).RecallMark);
        EXPECT_FALSE(ElementAt(b).RecallMark);
    }
    // A single pick has no second to confirm it, so it is dropped without toggling anything.
    combination.AddElement(At(0, 0), a, At(0, 0), false);
    ui.RecallPickedPoint();
    EXPECT_EQ(combination.Count(), 0);
    EXPECT_FALSE(ElementAt(a).RecallMark);
    EXPECT_EQ(Count(), 2);
}

} // namespace
