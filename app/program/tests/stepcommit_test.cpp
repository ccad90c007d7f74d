/*
 * Checks how a finished step enters the program: committed from the set's record, it is appended
 * or inserted, numbered, given copies of its elements and listed. Elements come first, each
 * appended to the set and committed, then the record is filled and passed to CommitStep, which
 * empties it for the next one. Elements stand in the order of the steps that made them, so
 * inserting a step shifts the element indices, SPC element numbers and step numbers stored behind
 * it. The searches for frame and SPC steps and the keeping of millimetres are checked on the same
 * document.
 */
#include "programbench.h"

#include "circle.h"
#include "listbox.h"
#include "testelement.h"
#include "twolinecrosspoint.h"

#include <climits>
#include <random>
#include <set>

namespace {

// A blank step but for its kind and sub-mode, which are narrowed here so that the tables can use
// plain integers.
TAutoMethodInspection Step(int kind, int subMode = 0) {
    TAutoMethodInspection step;
    step.Kind = static_cast<std::int16_t>(kind);
    step.SubMode = static_cast<std::uint8_t>(subMode);
    return step;
}

// An element whose type name has no copying class.
class TPointGroupMark : public TTestMark {
public:
    std::string GetName() const override { return "PointGroup"; }
};

// A document with a step list attached, so that each commit also has to keep the list's lines in
// order.
class StepCommitTest : public ::testing::Test, protected ProgramBench {
protected:
    StepCommitTest() { doc.StepList = &list; }

    // What a recording tool does: its elements appended and committed, then its step.
    void Record(int kind, int elements, int subMode = 0) {
        for (int i = 0; i < elements; ++i) {
            auto point = std::make_unique<TPoint2D>();
            // The position at the time of adding serves as X, so the points can be told apart.
            point->GlobalX = static_cast<double>(set.Elements.size());
            set.Elements.push_back(std::move(point));
            // Each element has to be committed before the step: CommitStep takes its copies and
            // gives its numbers from the elements already in the set.
            set.CommitNewElement();
        }
        set.RecordStep.Kind = static_cast<std::int16_t>(kind);
        set.RecordStep.SubMode = static_cast<std::uint8_t>(subMode);
        doc.CommitStep(set.RecordStep);
    }

    TListBox list;
};

TEST_F(StepCommitTest, CountsAndShiftsOfStoredIndices) {
    // Asked before there are any steps, the count is 0 whatever the range.
    EXPECT_EQ(doc.CountStepElements(3, 0), 0);
    doc.Steps = {Step(52), Step(1), Step(42), Step(1015)};
    // Each row is a last step, a first step and the count. The four steps produce 0, 1, 2 and 0
    // elements, so all of them give 3. Ends outside the program are cut to it, as 9 and -4 show,
    // and a range whose last step is before its first gives 0.
    const std::pair<std::pair<int, int>, int> counts[] = {
        {{3, 0}, 3}, {{1, 0}, 1}, {{2, 2}, 2}, {{-1, 0}, 0}, {{9, 0}, 3}, {{3, -4}, 3}, {{1, 2}, 0},
    };
    for (const auto& [range, count] : counts)
        EXPECT_EQ(doc.CountStepElements(range.first, range.second), count) << range.first << " " << range.second;
    // Among these kinds just 1021 with sub-mode 2 produces an element.
    doc.Steps = {Step(1021, 0), Step(1021, 1), Step(1021, 2), Step(21), Step(63), Step(1022), Step(1023)};
    EXPECT_EQ(doc.CountStepElements(6, 0), 1);
    EXPECT_EQ(doc.CountStepElements(2, 2), 1);

    doc.Steps = {Step(55), Step(1015), Step(1015), Step(1)};
    doc.Steps[0].PointTable = {{2, 1}, {3, 0}, {7, 2}};
    doc.Steps[1].Spc.ElementNumber = 3;
    doc.Steps[2].Spc.ElementNumber = 4;
    doc.Steps[3].Spc.ElementNumber = 4;
    doc.Steps.push_back(Step(1015));
    // The two extremes of int: taking 1 from INT32_MIN or adding 1 to INT32_MAX would overflow, so
    // neither may be done blindly while shifting.
    doc.Steps[4].Spc.ElementNumber = INT32_MIN;
    doc.Steps[4].PointTable = {{INT32_MAX, 0}};
    // Room is made for a new element at index 3: indices from 3 on go up by one, so 3 becomes 4
    // and 7 becomes 8, while 2 and the point indices stay.
    doc.ShiftPointTableIndices(3);
    doc.ShiftSpcStepElementIndices(3);
    EXPECT_EQ(doc.Steps[0].PointTable[0].ElementIndex, 2);
    EXPECT_EQ(doc.Steps[0].PointTable[1].ElementIndex, 4);
    EXPECT_EQ(doc.Steps[0].PointTable[2].ElementIndex, 8);
    EXPECT_EQ(doc.Steps[0].PointTable[2].PointIndex, 2);
    // SPC element numbers count from 1, so index 3 is number 4: number 3 stays and 4 becomes 5.
    // Steps[3] also holds a 4 but is of kind 1, not an SPC step, so it is left alone.
    EXPECT_EQ(doc.Steps[1].Spc.ElementNumber, 3);
    EXPECT_EQ(doc.Steps[2].Spc.ElementNumber, 5);
    EXPECT_EQ(doc.Steps[3].Spc.ElementNumber, 4);
    EXPECT_EQ(doc.Steps[4].Spc.ElementNumber, INT32_MIN);
}

TEST_F(StepCommitTest, AppendedStepsAreNumberedLinkedAndListed) {
    // A selected line that belongs to no step: appending has to leave the selection on it, and the
    // list stays one line ahead of the steps.
    list.Add("placeholder");
    list.SetItemIndex(0);
    auto commit = [&](TAutoMethodInspection& record) {
        const int lines = list.Count();
        doc.CommitStep(record);
        EXPECT_EQ(list.Count(), lines + 1);
        EXPECT_EQ(list.ItemIndex(), 0);
        EXPECT_EQ(record.Kind, 0);
        EXPECT_TRUE(record.PointTable.empty());
        EXPECT_FALSE(record.FirstProduct || record.SecondProduct);
        // Returned by value, so the caller's step stays readable while further commits make the
        // vector grow.
        return doc.Steps.back();
    };
    TAutoMethodInspection& record = set.RecordStep;

    record.Kind = 53;
    EXPECT_EQ(commit(record).FrameNumber, 1);
    record = Step(1002);
    // Kind 1002 is not a frame step: it gets -1, and the counter does not move.
    EXPECT_EQ(commit(record).FrameNumber, -1);
    EXPECT_EQ(doc.FrameCounter, 1);
    record = Step(1015);
    EXPECT_EQ(commit(record).FrameNumber, -1); // step 0 is never the frame in force

    auto circle = std::make_unique<TCircle>();
    circle->Center.GlobalX = 4.5;
    circle->Radius = 2.25;
    circle->Diameter = 4.5;
    circle->Points.resize(3);
    TCircle& measured = Add(std::move(circle));
    record.Kind = 1004;
    record.PointTable = {{0, 0}};
    const TAutoMethodInspection circleStep = commit(record);
    EXPECT_EQ(circleStep.ElementIndex, 0);
    ASSERT_TRUE(circleStep.FirstProductSet);
    const auto* copy = dynamic_cast<const TCircle*>(circleStep.FirstProduct.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &measured);
    EXPECT_EQ(copy->Diameter, 4.5);
    EXPECT_EQ(copy->Center.GlobalX, 4.5);
    EXPECT_EQ(copy->Points.size(), 3u);
    // Three steps were stored before this one, so it is step 3, and both the copy and the measured
    // circle carry that number.
    EXPECT_EQ(copy->Number, 3);
    EXPECT_EQ(measured.Number, 3);
    EXPECT_EQ(circleStep.FirstProduct.use_count(), 2); // the stored step and this copy of it

    record.Kind = 54;
    // The second frame step of the program takes number 2. It stands at index 4, so the SPC step
    // after it finds it in force and takes its number.
    EXPECT_EQ(commit(record).FrameNumber, 2);
    record.Kind = 1015;
    EXPECT_EQ(commit(record).FrameNumber, 2);

    Add(std::make_unique<TPointGroupMark>());
    record.Kind = 1;
    const TAutoMethodInspection groupStep = commit(record);
    // The step still names its element, but without a copying class there is no copy, and the
    // element stays unnumbered.
    EXPECT_EQ(groupStep.ElementIndex, 1);
    EXPECT_FALSE(groupStep.FirstProductSet);
    EXPECT_EQ(set.Elements[1]->Number, -1);

    // The reference stays good when the next element is added, because the set holds its elements
    // by pointer.
    TTwoLineCrossPoint& first = Add(std::make_unique<TTwoLineCrossPoint>());
    first.GlobalX = 1;
    TTwoLineCrossPoint& second = Add(std::make_unique<TTwoLineCrossPoint>());
    second.GlobalX = 2;
    record.Kind = 42;
    const TAutoMethodInspection pairStep = commit(record);
    // Of the two elements, at 2 and 3, the step names the second; the copies keep the order in
    // which the elements were added.
    EXPECT_EQ(pairStep.ElementIndex, 3);
    const auto* firstCopy = dynamic_cast<const TTwoLineCrossPoint*>(pairStep.FirstProduct.get());
    const auto* secondCopy = dynamic_cast<const TTwoLineCrossPoint*>(pairStep.SecondProduct.get());
    ASSERT_TRUE(firstCopy && secondCopy);
    EXPECT_EQ(firstCopy->GlobalX, 1);
    EXPECT_EQ(secondCopy->GlobalX, 2);
    EXPECT_EQ(first.Number, 7);
    EXPECT_EQ(second.Number, 7);
    EXPECT_EQ(firstCopy->Number, 7);
    EXPECT_EQ(doc.Steps.size(), 8u);
}

TEST_F(StepCommitTest, ACommitWithTooFewElementsCopiesNothing) {
    TAutoMethodInspection& record = set.RecordStep;
    record.Kind = 1;
    // Set by hand so that a commit which finds no element can be seen to leave it as it was.
    record.ElementIndex = 5;
    doc.CommitStep(record);
    EXPECT_EQ(doc.Steps[0].ElementIndex, 5);
    Add(std::make_unique<TTwoLineCrossPoint>());
    // Kind 43 produces two elements and the set has one, so not even that one is copied or
    // numbered.
    record.Kind = 43;
    doc.CommitStep(record);
    EXPECT_EQ(doc.Steps[1].ElementIndex, 5); // kept by Reset
    EXPECT_FALSE(doc.Steps[1].FirstProductSet);
    EXPECT_EQ(set.Elements[0]->Number, -1);
}

TEST_F(StepCommitTest, InsertedStepsKeepEveryIndexAndNumberInStep) {
    doc.InsertMode = 1;
    // The fixed seed gives the same sequence in every run, so the round named in a failure can be
    // reached again.
    std::mt19937 rng(33);
    struct Kind {
        int kind, subMode, elements;
    };
    // Kind, sub-mode and number of elements; the last has to agree with what ElementsProduced says
    // for the kind, or the order of elements checked below breaks.
    const Kind kinds[] = {{1, 0, 1},    {42, 0, 2},   {52, 0, 0},   {53, 0, 0},
                          {1015, 0, 0}, {1022, 0, 0}, {1021, 1, 0}, {1021, 2, 1}};
    std::vector<int> frameOrder;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const auto [kind, subMode, elements] = kinds[rng() % std::size(kinds)];
        // Runs from -1 to one past the last step, so both ends are tried. With 3 steps it is -1 to
        // 3, and a current step of 3 still inserts at 3.
        doc.CurrentStep = static_cast<int>(rng() % (doc.Steps.size() + 2)) - 1;
        const int p = std::clamp(doc.CurrentStep + 1, 0, static_cast<int>(doc.Steps.size()));
        Record(kind, elements, subMode);
        ASSERT_EQ(doc.CurrentStep, p);
        ASSERT_EQ(doc.Steps[static_cast<std::size_t>(p)].Kind, kind);
        // Frame numbers follow the order of recording, not the place in the program, so they are
        // gathered here and checked as 1, 2, 3 and so on at the end.
        if (kind == 52 || kind == 53) frameOrder.push_back(doc.Steps[static_cast<std::size_t>(p)].FrameNumber);

        // Elements stand in the order of their steps, each numbered with its step.
        int previous = -1;
        for (std::size_t i = 0; i < set.Elements.size(); ++i) {
            const int number = set.Elements[i]->Number;
            // Equal numbers are allowed, since both elements of a kind 42 step carry the same one.
            ASSERT_GE(number, previous);
            previous = number;
            const TAutoMethodInspection& owner = doc.Steps.at(static_cast<std::size_t>(number));
            // The step an element names must be one that produces elements; a number left behind
            // by an insertion could point to a frame or an SPC step.
            EXPECT_EQ(TAutoInspection::ElementsProduced(owner, true), owner.Kind == 42 ? 2 : 1);
        }
        for (std::size_t j = 0; j < doc.Steps.size(); ++j) {
            const TAutoMethodInspection& step = doc.Steps[j];
            if (!step.FirstProduct) continue;
            // The copies inside the steps have to be renumbered with the elements on the part
            // whenever an insertion moves their step.
            EXPECT_EQ(step.FirstProduct->Number, static_cast<int>(j));
            if (step.SecondProduct) {
                EXPECT_EQ(step.SecondProduct->Number, static_cast<int>(j));
            }
            ASSERT_NE(set.ElementAt(step.ElementIndex), nullptr);
            EXPECT_EQ(set.ElementAt(step.ElementIndex)->Number, static_cast<int>(j));
        }
        EXPECT_EQ(doc.CountStepElements(static_cast<int>(doc.Steps.size()) - 1, 0),
                  static_cast<int>(set.Elements.size()));
        EXPECT_EQ(list.Count(), static_cast<int>(doc.Steps.size()));
        EXPECT_EQ(list.ItemIndex(), doc.CurrentStep);
        // Every line rebuilt: each step's line at its index.
        for (int j = 0; j < list.Count(); ++j)
            EXPECT_EQ(list.Line(j), doc.StepLine(j));
    }
    for (std::size_t i = 0; i < frameOrder.size(); ++i)
        EXPECT_EQ(frameOrder[i], static_cast<int>(i) + 1);
}

TEST_F(StepCommitTest, TheInsertPositionStaysInsideTheSteps) {
    Record(1, 1);
    doc.InsertMode = 1;
    // INT32_MAX is cut to the end, without the overflow that adding 1 would bring, and the two
    // negative values to the front. The kinds go from 1 to 1, 52, then to 52, 1, 52, and end as
    // 52, 52, 1, 52.
    for (int current : {INT32_MAX, INT32_MIN, -5}) {
        doc.CurrentStep = current;
        Record(52, 0);
    }
    ASSERT_EQ(doc.Steps.size(), 4u);
    EXPECT_EQ(doc.Steps[0].Kind, 52);
    EXPECT_EQ(doc.Steps[1].Kind, 52);
    EXPECT_EQ(doc.Steps[2].Kind, 1);
    EXPECT_EQ(doc.Steps[3].Kind, 52);
    EXPECT_EQ(doc.Steps[2].ElementIndex, 0);
    EXPECT_EQ(set.Elements[0]->Number, 2);
    // The last insertion went to the front, and the new step becomes the current one.
    EXPECT_EQ(doc.CurrentStep, 0);
}

TEST_F(StepCommitTest, InsertingAnElementShiftsTheStoredIndices) {
    TItemList& spc = items;
    // Notes each call telling the items that stored indices have to move, with the position of the
    // new element.
    struct TShiftRecorder : TItemList {
        void ShiftStepIndices(int k) override { Shifts.push_back(k); }
    } recorder;
    set.SpcItems = &recorder;
    Record(1, 1);
    Record(1, 1);
    Record(55, 0);
    doc.Steps[2].PointTable = {{0, 0}, {1, 0}};
    doc.Steps.push_back(Step(1015));
    // Number 2 counts from 1 and so means element 1, the same one as the second entry of the point
    // table.
    doc.Steps[3].Spc.ElementNumber = 2;
    doc.InsertMode = 1;
    // The new step goes to index 1 and its element to position 1. References to element 0 stay,
    // those to old element 1 become index 2 or number 3, and the items are told once, with 1.
    doc.CurrentStep = 0;
    Record(1, 1);
    EXPECT_EQ(recorder.Shifts, std::vector<int>{1});
    EXPECT_EQ(doc.Steps[3].PointTable[0].ElementIndex, 0);
    EXPECT_EQ(doc.Steps[3].PointTable[1].ElementIndex, 2);
    EXPECT_EQ(doc.Steps[4].Spc.ElementNumber, 3);
    EXPECT_EQ(set.CommittedIndex, 1);
    EXPECT_EQ(set.Elements[1]->Number, 1);
    EXPECT_EQ(set.Elements[2]->Number, 2);
    static_cast<void>(spc);
}

TEST_F(StepCommitTest, FrameSearchesLookBackFromTheCurrentStep) {
    AddPoint(0, 0);
    AddPoint(3, 4);
    struct Case {
        const char* name;
        std::vector<int> kinds;
        int current;
        int found;   // FindLastFrameStep
        int applied; // ReapplyLastFrameStep
    };
    // The search goes from the current step down to step 1, so a frame at step 0 is not found. A
    // current step past the end starts from the last step, and frames after the current one do not
    // count.
    const std::vector<Case> cases = {
        {"no steps", {}, 0, -1, -1},
        {"current step below 1", {1001, 52}, 0, -1, -1},
        {"current step -1", {1001, 52}, -1, -1, -1},
        {"frame step at 0 only", {53, 1, 1}, 2, -1, -1},
        {"machine origin step", {1001, 54, 52, 1}, 3, 2, 2},
        {"later frame step ignored", {1001, 1, 54}, 1, -1, -1},
        {"current step beyond the steps", {1001, 54, 1}, 9, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.Steps.clear();
        for (int kind : c.kinds)
            doc.Steps.push_back(Step(kind));
        // The two points from (0, 0) to (3, 4) give this kind the direction it needs to turn the
        // grid.
        for (auto& step : doc.Steps)
            if (step.Kind == 54) step.PointTable = {{0, 0}, {1, 0}};
        doc.CurrentStep = c.current;
        // Cleared so that the 2 below shows that the search itself refreshes the count of
        // elements.
        doc.ElementTotal = 0;
        EXPECT_EQ(doc.FindLastFrameStep(), c.found);
        EXPECT_EQ(doc.ElementTotal, 2);
        // Starts from a mode that no case expects, so that the reset shows even where no frame
        // step is found.
        set.Grid.SetMode(TGridMode::Translated);
        EXPECT_EQ(doc.ReapplyLastFrameStep(), c.applied);
        EXPECT_EQ(set.Grid.Mode(), c.applied > 0 && c.kinds[static_cast<std::size_t>(c.applied)] == 54
                                       ? TGridMode::Rotated
                                       : TGridMode::None);
    }

    // A pan takes the angle of the nearest earlier transform; 52 and 61 are passed over.
    doc.Steps = {Step(1001), Step(53), Step(54), Step(52), Step(61), Step(61)};
    doc.Steps[1].AxisAngle = 0.1;
    doc.Steps[2].AxisAngle = 0.2;
    doc.Steps[5].AxisAngle = 0.9;
    doc.CurrentStep = 5;
    EXPECT_EQ(doc.FindLastFrameStep(), 5);
    // Going back from step 5, steps 4 and 3 are passed over and step 2 gives its 0.2. The search
    // writes this into the pan step in place of 0.9 and does not go on to the 0.1 of step 1.
    EXPECT_EQ(doc.Steps[5].AxisAngle, 0.2);
    doc.Steps = {Step(1001), Step(52), Step(61), Step(61)};
    doc.Steps[3].AxisAngle = 0.9;
    doc.CurrentStep = 3;
    EXPECT_EQ(doc.FindLastFrameStep(), 3);
    // There is no earlier transform to take an angle from, so the pan keeps its own.
    EXPECT_EQ(doc.Steps[3].AxisAngle, 0.9);

    TAutoMethodInspection other = Step(1015);
    EXPECT_FALSE(doc.EvaluateFrameStep(other));
    other.Kind = 1001;
    EXPECT_FALSE(doc.EvaluateFrameStep(other));
}

TEST_F(StepCommitTest, SpcStepsAreFoundByTheirExactItemName) {
    doc.Steps = {Step(1015), Step(1), Step(1015), Step(1015), Step(1015)};
    doc.Steps[0].Spc.ItemName = "D1";
    doc.Steps[0].SpcIndex = 0;
    // Holds the name D2 but is not an SPC step, so the search must pass over it to step 2. Step 3
    // has the same name and is not reached, as the first match is taken.
    doc.Steps[1].Spc.ItemName = "D2";
    doc.Steps[2].Spc.ItemName = "D2";
    doc.Steps[2].SpcIndex = 2;
    doc.Steps[3].Spc.ItemName = "D2";
    doc.Steps[3].SpcIndex = 3;
    doc.Steps[4].Spc.ItemName = "";
    doc.Steps[4].SpcIndex = 4;
    const std::pair<const char*, int> cases[] = {{"D1", 0}, {"D2", 2}, {"", 4}, {"d1", -1}, {"D3", -1}};
    for (const auto& [name, index] : cases) {
        TAutoMethodInspection out = Step(7);
        EXPECT_EQ(doc.FindSpcStep(name, out), index >= 0) << name;
        EXPECT_EQ(out.SpcIndex, index);
        // Without a match the caller's step keeps its kind of 7.
        EXPECT_EQ(out.Kind, index >= 0 ? 1015 : 7);
    }
}

} // namespace

namespace {

// A program taught while the part is shown in inch keeps machine millimetres: the step's copy
// and the tolerances taken into it; a unit switch afterwards leaves the program as it is.
TEST_F(StepCommitTest, AStepTaughtInInchKeepsMillimetres) {
    // Sets the flag alone, so the numbers below are taken as inches already: 1.0, 0.5 and 0.1 must
    // be kept as 25.4, 12.7 and 2.54 mm.
    set.InchUnits = true;
    auto circle = std::make_unique<TCircle>();
    circle->Center.GlobalX = 1.0;
    circle->Center.GlobalY = 0.5;
    circle->Radius = 0.1;
    set.Elements.push_back(std::move(circle));
    set.CommitNewElement();
    set.RecordStep.Kind = 12;
    doc.CommitStep(set.RecordStep);
    ASSERT_EQ(doc.Steps.size(), 1u);
    const auto* copy = dynamic_cast<const TCircle*>(doc.Steps[0].FirstProduct.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_NEAR(copy->Center.GlobalX, 25.4, 1e-12);
    EXPECT_NEAR(copy->Center.GlobalY, 12.7, 1e-12);
    EXPECT_NEAR(copy->Radius, 2.54, 1e-12);

    // The diameter's nominal and tolerance set on the part in inch.
    auto* part = dynamic_cast<TCircle*>(set.ElementAt(0));
    ASSERT_NE(part, nullptr);
    TStandardValue_Tolerance& record = part->Tolerances[TCircle::DiameterRecord];
    record.Nominal = 0.2;
    record.NominalSet = true;
    record.UpperTol = 0.001;
    record.UpperSet = true;
    // Brings the part's nominals and tolerances into the steps' copies and converts them on the
    // way: 0.2 becomes 5.08 and 0.001 becomes 0.0254.
    doc.TakeTolerancesFromPart();
    // Read through the pointer taken before the call, which relies on the step's copy being
    // changed in place and not replaced.
    const TStandardValue_Tolerance& kept = copy->Tolerances[TCircle::DiameterRecord];
    EXPECT_NEAR(kept.Nominal, 5.08, 1e-12);
    EXPECT_NEAR(kept.UpperTol, 0.0254, 1e-12);

    set.ToggleInchUnits();
    EXPECT_NEAR(copy->Center.GlobalX, 25.4, 1e-12) << "a switch converts what is shown only";
    EXPECT_NEAR(copy->Tolerances[TCircle::DiameterRecord].Nominal, 5.08, 1e-12);
}

} // namespace
