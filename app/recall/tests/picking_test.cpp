#include "recalltest.h"
#include "services.h"

#include <algorithm>
#include <functional>
#include <string>

using namespace recalltest;

namespace {

TEST_F(Recall, APickHoldsTheRecordOfTheSevenKindsOnly) {
    // The index picked: the element's own, -1, or n (one past the last).
    enum Target { kIt, kMinusOne, kCount };
    struct Case {
        const char* what;
        std::function<std::unique_ptr<TElement>()> make;
        Target target;
        const char* held; // kind held, or null for nothing
    };
    const Case cases[] = {
        {"index -1", [] { return MakePoint(1, 2); }, kMinusOne, nullptr},
        {"index n", [] { return MakePoint(1, 2); }, kCount, nullptr},
        {"rectangle", [] { return std::make_unique<TRectangle>(); }, kIt, nullptr},
        {"b-spline", [] { return std::make_unique<TBSpline>(); }, kIt, nullptr},
        {"point", [] { return MakePoint(1, 2); }, kIt, "Point"},
        {"regression line", [] { return MakeLine<TRegressionLine>(0, 0, 10, 0); }, kIt, "Line"},
        {"circle", [] { return MakeCircle(0, 0, 5); }, kIt, "Circle"},
        {"arc", [] { return MakeArc(0, 0, 5); }, kIt, "Arc"},
        {"ellipse", [] { return MakeEllipse(0, 0, 3, 2); }, kIt, "Ellipse"},
        {"collection", [] { return MakeCollection(); }, kIt, "PointGroup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set.Elements.clear();
        combination.Clear();
        const int index = Add(c.make());
        const int picked = c.target == kIt ? index : c.target == kMinusOne ? -1 : Count();
        ui.AddElementToCombination(picked, true, At(3, 4));
        if (!c.held) {
            EXPECT_EQ(combination.Count(), 0);
            continue;
        }
        ASSERT_EQ(combination.Count(), 1);
        const TCombineElement& pick = combination.elements[0];
        EXPECT_EQ(pick.element->GetName(), c.held);
        EXPECT_EQ(pick.elementIndex, index);
        EXPECT_TRUE(pick.originPick);
        EXPECT_EQ(pick.pickPoint.RealX, 3);
        EXPECT_EQ(pick.pickPoint.RealY, 4);
    }
    // The collection's points travel with its record.
    EXPECT_EQ(dynamic_cast<const TImgPointGroup&>(*combination.elements[0].element).Points.size(), 2u);
}

TEST_F(Recall, APickThatHoldsNothingDoesNotCountTowardsTheNextCombination) {
    const int rectangle = Add(std::make_unique<TRectangle>());
    const int point = Add(MakePoint(1, 1));
    Pick(point, 1, 1);
    Pick(rectangle, 0, 0);
    EXPECT_EQ(combination.Count(), 1);
    EXPECT_EQ(Count(), 2);
}

TEST_F(Recall, FinishingWithFewerThanTwoPicksRefreshesTheSnapDistanceOnly) {
    const int point = Add(MakePoint(1, 1));
    for (int picks : {0, 1}) {
        for (double scale : {1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << picks << " picks, scale " << scale);
            for (int i = 0; i < 6; ++i)
                calibration.CoeffLinear(i, 0) = std::array{0.01, 0.0, 0.0, 0.0, -0.01, 0.0}[i] * scale;
            combination.snapDistance = 42;
            ui.SelectedObjects.resize(1);
            if (picks) ui.AddElementToCombination(point, false, At(1, 1));
            ui.FinishCombination();
            // Ten pixels under the calibration as it is now.
            EXPECT_NEAR(combination.snapDistance, 0.1 * scale, 1e-12);
            EXPECT_EQ(combination.Count(), 0);
            EXPECT_EQ(Count(), 1);
            EXPECT_TRUE(ui.LiveElements.empty());
        }
    }
}

TEST_F(Recall, TwoElementsMergeIntoANewElementOnlyWhenThePairAnswers) {
    const int point = Add(MakePoint(5, 3));
    const int line = Add(MakeLine(0, 0, 10, 0));
    ui.SelectedObjects.resize(2);
    Pick(point, 5, 3);
    Pick(line, 2, 0.5);
    // The perpendicular from the point to its foot on the line.
    ASSERT_EQ(Count(), 3);
    const auto& merged = ElementAt<TLine>(2);
    EXPECT_EQ(merged.GetName(), "Line");
    EXPECT_NEAR(merged.StartPoint.GlobalX, 5, 1e-12);
    EXPECT_NEAR(merged.StartPoint.GlobalY, 3, 1e-12);
    EXPECT_NEAR(merged.EndPoint.GlobalX, 5, 1e-12);
    EXPECT_NEAR(merged.EndPoint.GlobalY, 0, 1e-12);
    EXPECT_EQ(ui.LiveElements, std::vector<std::uint32_t>{2});
    EXPECT_TRUE(ui.SelectedObjects.empty());
    EXPECT_EQ(combination.Count(), 0);
    // Two elements are merged, never recalled.
    EXPECT_EQ(MarksOn(ElementAt(point)) + MarksOn(ElementAt(line)), 0);

    // Two points on one spot give nothing to build.
    const int a = Add(MakePoint(1, 1));
    const int b = Add(MakePoint(1, 1));
    Pick(a, 1, 1);
    Pick(b, 1, 1);
    EXPECT_EQ(Count(), 5);
    EXPECT_EQ(ui.LiveElements, std::vector<std::uint32_t>{2});
    EXPECT_EQ(combination.Count(), 0);
}

TEST_F(Recall, PicksThatGiveNothingToBuildAddNothingAndBeep) {
    tavro::BeepRecorder beeps;
    // Collinear lines picked away from their ends: a distance line without direction.
    const int a = Add(MakeLine(0, 0, 10, 0));
    const int b = Add(MakeLine(20, 0, 26, 0));
    ui.SelectedObjects.resize(2);
    Pick(a, 3, 0.2);
    Pick(b, 22, 0.2);
    EXPECT_EQ(Count(), 2);
    EXPECT_TRUE(ui.LiveElements.empty());
    EXPECT_EQ(beeps.Beeps(), (std::vector<std::pair<int, int>>{{700, 50}}));
    EXPECT_EQ(combination.Count(), 0);
}

TEST_F(Recall, OneElementPickedTwiceIsRecalledNeverMerged) {
    // Merged with itself, a line picked at two ends would give a new line.
    const int line = Add(MakeLine(0, 0, 10, 0));
    PickTwice(line, At(0, 0), At(10, 0));
    EXPECT_EQ(Count(), 1);
    EXPECT_TRUE(ElementAt<TLine>(line).StartPoint.RecallMark);
    EXPECT_EQ(combination.Count(), 0);
}

// The part is being taught: five elements, each the product of its own step, and a step inserted
// after the second one, so a new element belongs at position 2.
class InsertedStep : public Recall {
protected:
    InsertedStep() {
        doc.MeasuringSet = &set;
        set.Document = &doc;
        for (int i = 0; i < 4; ++i)
            Add(MakePoint(i, 0));
        Add(MakeLine(0, 5, 10, 5));
        for (int i = 0; i < 5; ++i) {
            TAutoMethodInspection step;
            step.Kind = 22;
            step.ElementIndex = i;
            doc.Steps.push_back(step);
            set.Elements[static_cast<std::size_t>(i)]->Number = i;
        }
        doc.Learning = 1;
        doc.Mode = 1;
        doc.InsertMode = 1;
        doc.CurrentStep = 1;
    }
    TAutoInspection doc;
};

TEST_F(InsertedStep, TheNewElementIsNamedWhereTheSetPutIt) {
    Pick(0, 0, 0);
    Pick(1, 1, 0);
    ASSERT_EQ(Count(), 6);
    EXPECT_EQ(set.ElementAt(2)->GetName(), "Line");
    EXPECT_EQ(set.CommittedIndex, 2);
    EXPECT_EQ(ui.LiveElements, std::vector<std::uint32_t>{2});
}

TEST_F(InsertedStep, EveryListedElementStaysLiveAfterTheInsert) {
    // The live frame lists the five elements; the merge goes in at position 2.
    ui.LiveElements = {0, 1, 2, 3, 4};
    Pick(0, 0, 0);
    Pick(1, 1, 0);
    ASSERT_EQ(Count(), 6);
    std::vector<std::uint32_t> live = ui.LiveElements;
    std::sort(live.begin(), live.end());
    EXPECT_EQ(live, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(ui.LiveElements.back(), 2u);
}

TEST_F(InsertedStep, TheMidpointIsLabelledWhereTheSetPutIt) {
    PickTwice(4, At(5, 5), At(1, 5));
    ASSERT_EQ(Count(), 6);
    auto& point = ElementAt<TPoint2D>(2);
    EXPECT_EQ(point.GetName(), "Point2D");
    EXPECT_EQ(point.GlobalX, 5);
    EXPECT_EQ(point.GlobalY, 5);
    EXPECT_TRUE(point.RecallMark);
    EXPECT_EQ(ui.LiveElements, std::vector<std::uint32_t>{2});
    // The element now last is the line, which keeps its marks.
    EXPECT_EQ(MarksOn(*set.Elements.back()), 0);
}

} // namespace
