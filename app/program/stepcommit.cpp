// Storing steps in the document, the elements they produced, and the searches back along the
// stored steps.

#include "autoinspection.h"
#include "spcposting.h"

#include "arc.h"
#include "bspline.h"
#include "circle.h"
#include "depth.h"
#include "ellipse.h"
#include "geometricset.h"
#include "listbox.h"
#include "parallelline.h"
#include "point2dcollect.h"
#include "rectangle.h"
#include "regressionline.h"
#include "twolinecrosspoint.h"

#include <algorithm>
#include <cstdint>

namespace {

// Gives null when the element is not a T or derived from it. Otherwise the copy is exactly a T,
// made by default construction and assignment, so an element of a class derived from T would keep
// only its T part.
template <class T> std::shared_ptr<TElement> TypedCopy(const TElement& element) {
    const auto* typed = dynamic_cast<const T*>(&element);
    if (!typed) return nullptr;
    auto copy = std::make_shared<T>();
    *copy = *typed;
    return copy;
}

template <class T> std::shared_ptr<TElement> Made() {
    return std::make_shared<T>();
}

// Ties a type name to the two functions that build its class. Copy may give null on a class
// mismatch, Make always gives a fresh default object.
struct TCopyRow {
    const char* Name;
    std::shared_ptr<TElement> (*Copy)(const TElement&);
    std::shared_ptr<TElement> (*Make)();
};

// The classes a step keeps its element as, by type name: a construction that reports one of
// these names is kept as that class.
const TCopyRow kCopyRows[] = {
    {"Point2D", TypedCopy<TPoint2D>, Made<TPoint2D>},
    {"TwoLineCrossPoint", TypedCopy<TTwoLineCrossPoint>, Made<TTwoLineCrossPoint>},
    {"Line", TypedCopy<TLine>, Made<TLine>},
    {"Rectangle", TypedCopy<TRectangle>, Made<TRectangle>},
    {"Depth", TypedCopy<TDepth>, Made<TDepth>},
    {"RegressionLine", TypedCopy<TRegressionLine>, Made<TRegressionLine>},
    {"Circle", TypedCopy<TCircle>, Made<TCircle>},
    {"Arc", TypedCopy<TArc>, Made<TArc>},
    {"ParallelLine", TypedCopy<TParallelLine>, Made<TParallelLine>},
    {"Ellipse", TypedCopy<TEllipse>, Made<TEllipse>},
    {"Point2DCollect", TypedCopy<TPoint2DCollect>, Made<TPoint2DCollect>},
    {"BSpline", TypedCopy<TBSpline>, Made<TBSpline>},
};

// Compares addresses, not contents, so two elements with equal geometry stay distinct. Gives -1
// when the element is not in the vector.
int PositionOf(const TResourceVector& elements, const TElement* element) {
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (elements[i].get() == element) return static_cast<int>(i);
    return -1;
}

} // namespace

// The name the element reports picks the row, and the row's cast then checks the real class. Null
// therefore means either an unlisted name or a name that does not fit the object, and TakeProducts
// skips such an element.
std::shared_ptr<TElement> TAutoInspection::CopyElement(const TElement& element) {
    const std::string name = element.GetName();
    for (const TCopyRow& row : kCopyRows)
        if (name == row.Name) return row.Copy(element);
    return nullptr;
}

std::shared_ptr<TElement> TAutoInspection::MakeElement(const std::string& typeName) {
    for (const TCopyRow& row : kCopyRows)
        if (typeName == row.Name) return row.Make();
    return nullptr;
}

// The inclusive range 52 to 61 matches the cases of EvaluateFrameStep one for one. A new frame
// kind has to enter both, or it would be numbered without being evaluated, or the reverse.
bool TAutoInspection::IsFrameStep(const TAutoMethodInspection& step) {
    return step.Kind >= 52 && step.Kind <= 61;
}

// CommitStep takes this many elements from the end of the set or of the pending list, so the count
// has to match what the step's evaluation adds. Kinds not named here count as 0, and the step is
// then stored without products.
int TAutoInspection::ElementsProduced(const TAutoMethodInspection& step, bool inserting) {
    const int kind = step.Kind;
    if (kind == 42 || kind == 43 || kind == 45 || kind == 51) return 2;
    if ((kind >= 1 && kind <= 20) || (kind >= 22 && kind <= 41) || kind == 44 || (kind >= 46 && kind <= 50) ||
        kind == 62 || (kind >= 64 && kind <= 68) || kind == 1004 || kind == 1005 || kind == 1007 ||
        kind == 1008 || kind == 1010 || kind == 1011 || kind == 1013 || kind == 1014 ||
        (kind >= 1017 && kind <= 1020))
        return 1;
    // The kind alone does not decide here: sub-modes 0 and 1 add no element, any other sub-mode
    // adds one.
    if (kind == 1021) return step.SubMode == 0 || step.SubMode == 1 ? 0 : 1;
    // These two kinds count one element when the step is appended and none when it is inserted.
    // CountStepElements passes true, so its sums leave them out.
    if (kind == 1022 || kind == 1023) return inserting ? 0 : 1;
    return 0;
}

// Both ends are inclusive and clamped to the stored steps. With 5 steps, last 9 and first -2 sum
// steps 0 to 4; a range that ends up empty, or an empty program, gives 0.
int TAutoInspection::CountStepElements(int last, int first) const {
    last = std::min(last, static_cast<int>(Steps.size()) - 1);
    first = std::max(first, 0);
    int count = 0;
    for (int i = first; i <= last; ++i)
        count += ElementsProduced(Steps[static_cast<std::size_t>(i)], true);
    return count;
}

// Makes room for an element put in at position k. With k = 3, a pick of 2 stays and a pick of 3
// becomes 4; an index at INT32_MAX is left alone because adding one would overflow.
void TAutoInspection::ShiftPointTableIndices(int k) {
    for (TAutoMethodInspection& step : Steps)
        for (TObjectPointTable& entry : step.PointTable)
            if (entry.ElementIndex >= k && entry.ElementIndex < INT32_MAX) ++entry.ElementIndex;
}

// An SPC step's ElementNumber counts from 1, so position k is number k + 1. With k = 3, number 3
// stays and number 4 becomes 5. The subtraction is done in long long so that the smallest int
// cannot underflow.
void TAutoInspection::ShiftSpcStepElementIndices(int k) {
    for (TAutoMethodInspection& step : Steps)
        if (step.Kind == 1015 && static_cast<long long>(step.Spc.ElementNumber) - 1 >= k &&
            step.Spc.ElementNumber < INT32_MAX)
            ++step.Spc.ElementNumber;
}

// Picks and SPC references are the two ways a stored step points at an element, so they are
// shifted together with the same k.
void TAutoInspection::ShiftStepElementIndices(int k) {
    ShiftPointTableIndices(k);
    ShiftSpcStepElementIndices(k);
}

// The counter is raised before it is given out, so the first frame after ClearProgram is number 1.
// Once the counter stands at its top, further frame steps share that number. Other kinds keep the
// FrameNumber they have.
void TAutoInspection::NumberFrameStep(TAutoMethodInspection& step) {
    if (!IsFrameStep(step)) return;
    // A counter taken from a file may stand at the top already.
    if (FrameCounter < INT32_MAX) ++FrameCounter;
    step.FrameNumber = FrameCounter;
}

// Keeps the backward searches inside the stored steps when CurrentStep lies past the end. An empty
// program gives -1, and the loops that count down to 1 then do not run.
int TAutoInspection::LastSearchedStep() const {
    return std::min(CurrentStep, static_cast<int>(Steps.size()) - 1);
}

// Takes the frame number of the nearest frame step before the place where the SPC step will stand.
// That is the current step when inserting and the last stored step when appending. Step 0 is not
// looked at, and with no frame step found FrameNumber stays as it was.
void TAutoInspection::InheritSpcStepFrame(TAutoMethodInspection& step) {
    if (step.Kind != 1015) return;
    const int start = InsertMode ? LastSearchedStep() : static_cast<int>(Steps.size()) - 1;
    for (int i = start; i >= 1; --i)
        if (IsFrameStep(Steps[static_cast<std::size_t>(i)])) {
            step.FrameNumber = Steps[static_cast<std::size_t>(i)].FrameNumber;
            return;
        }
}

// Marks the elements at the given positions as made by step number index and keeps copies of them
// in the step. All positions are looked up before anything is written, so a false result leaves
// the step and the elements unchanged.
bool TAutoInspection::TakeProducts(TAutoMethodInspection& step, const std::vector<int>& positions, int index) {
    if (!MeasuringSet || positions.empty()) return false;
    std::vector<TElement*> elements;
    for (int position : positions) {
        TElement* element = MeasuringSet->ElementAt(position);
        if (!element) return false;
        elements.push_back(element);
    }
    // For a two-element step this is the second element's position, which TakeTolerancesFromPart
    // uses to tell the second product from the first.
    step.ElementIndex = positions.back();
    for (std::size_t slot = 0; slot < elements.size(); ++slot) {
        std::shared_ptr<TElement> copy = CopyElement(*elements[slot]);
        // An element without a row in the table keeps its own Number, and the slot's flag is not
        // raised.
        if (!copy) continue;
        // The program keeps machine millimetres, whatever the part is shown in.
        if (MeasuringSet->InchUnits) {
            // Only the copy is converted; the element in the set stays in inch. The box is updated
            // after the switch so that it follows the converted values.
            copy->SwitchUnit(false);
            copy->UpdateRealBox();
        }
        // Number is the link from an element back to its step. RenumberAfterInsert, DeleteStep and
        // TakeTolerancesFromPart all rely on element and copy carrying the step's index.
        elements[slot]->Number = index;
        copy->Number = index;
        (slot == 0 ? step.FirstProduct : step.SecondProduct) = std::move(copy);
        (slot == 0 ? step.FirstProductSet : step.SecondProductSet) = 1;
    }
    return true;
}

// Completes the step first (frame number, unit, products), then stores a copy of it, and finally
// resets the caller's object for the next input. What is filled in after the copy is stored would
// be lost with that reset.
void TAutoInspection::CommitStep(TAutoMethodInspection& step) {
    // A run measures the steps it plays: nothing it commits is a step of its own.
    if (Playing) {
        // Elements made during a run are dropped from the pending list, or the next taught step
        // could take them for its own products.
        if (MeasuringSet) MeasuringSet->PendingCommits.clear();
        step.Reset();
        return;
    }
    // The part a step is taught on is the program's.
    OwnPart();
    NumberFrameStep(step);
    // Has to come before CurrentStep moves in the insert branch, since the search starts there. It
    // also needs the new step to be still outside Steps.
    InheritSpcStepFrame(step);
    // The program keeps machine millimetres, its SPC steps' definitions too.
    if (step.Kind == 1015) step.Spc = SpcItemInUnit(step.Spc, false);
    const int produced = ElementsProduced(step, InsertMode);
    std::vector<TElement*> pending;
    // The swap empties the set's list in both modes, so nothing left over from this step can be
    // taken by the next commit.
    if (MeasuringSet) pending.swap(MeasuringSet->PendingCommits);

    if (!InsertMode) {
        // The size before the push is the index the step will have, and its products are numbered
        // with it.
        const int index = static_cast<int>(Steps.size());
        const int last = MeasuringSet ? static_cast<int>(MeasuringSet->Elements.size()) - 1 : -1;
        std::vector<int> positions;
        // Appended products are the last ones in the set, listed in rising order. With 2 produced
        // and last = 9 the positions are 8 and 9.
        for (int i = produced - 1; i >= 0; --i)
            positions.push_back(last - i);
        // Without enough elements in the set the first position would be negative, so the step is
        // stored with no products taken.
        if (produced > 0 && last - (produced - 1) >= 0) TakeProducts(step, positions, index);
        Steps.push_back(step);
        ListLastStep();
    } else {
        // The new step goes right after the current one. With 5 steps and CurrentStep 2, p is 3;
        // in an empty program the clamp brings p to 0. The sum is done in long long so that a
        // CurrentStep at the top of int does not overflow.
        const int p = static_cast<int>(
            std::clamp(static_cast<long long>(CurrentStep) + 1, 0LL, static_cast<long long>(Steps.size())));
        CurrentStep = p;
        // The products stand where CommitNewElement put them, found by identity.
        std::vector<TElement*> products;
        std::vector<int> positions;
        // The list may hold more elements than the step accounts for; the newest ones at its end
        // are taken.
        if (produced > 0 && static_cast<int>(pending.size()) >= produced && MeasuringSet) {
            products.assign(pending.end() - produced, pending.end());
            for (TElement* element : products)
                positions.push_back(PositionOf(MeasuringSet->Elements, element));
        }
        // The products already carry p and must be spared from the renumbering. When none were
        // taken the list is cleared, so that every element numbered p or above is shifted.
        if (!TakeProducts(step, positions, p)) products.clear();
        Steps.insert(Steps.begin() + p, step);
        // Runs after the insert because it numbers the copies by the place their step now has in
        // Steps.
        RenumberAfterInsert(p, products);
        ListAllSteps();
        // Rebuilding the list clears it, so the selection is set again to the inserted step.
        if (StepList) StepList->SetItemIndex(CurrentStep);
    }
    step.Reset();
}

// Restores the links between steps and elements after a step went in at p. With p = 3, an older
// element numbered 3 becomes 4, while a new product numbered 3 keeps it.
void TAutoInspection::RenumberAfterInsert(int p, const std::vector<TElement*>& products) {
    if (MeasuringSet)
        for (const auto& element : MeasuringSet->Elements)
            if (element && element->Number >= p &&
                std::find(products.begin(), products.end(), element.get()) == products.end())
                ++element->Number;
    for (std::size_t j = 0; j < Steps.size(); ++j) {
        TAutoMethodInspection& stored = Steps[j];
        // Copies take the index of the step that holds them, so no shift is needed; a copy
        // numbered -1 stays unlinked.
        if (stored.FirstProduct && stored.FirstProduct->Number != -1)
            stored.FirstProduct->Number = static_cast<int>(j);
        if (stored.SecondProduct && stored.SecondProduct->Number != -1)
            stored.SecondProduct->Number = static_cast<int>(j);
    }
    if (!MeasuringSet) return;
    const auto& elements = MeasuringSet->Elements;
    // Walking upwards lets the highest position win, so a step with elements at 8 and 9 ends with
    // ElementIndex 9. Steps that no element names keep their old value.
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const int number = elements[i] ? elements[i]->Number : -1;
        if (number >= 0 && number < static_cast<int>(Steps.size()))
            Steps[static_cast<std::size_t>(number)].ElementIndex = static_cast<int>(i);
    }
}

// The result says whether the kind is a frame step, not how its evaluation went. Both searching
// and applying happen in one call, so a loop can stop at the first true.
bool TAutoInspection::EvaluateFrameStep(TAutoMethodInspection& step) {
    switch (step.Kind) {
    case 52: ResetToMachineFrame(); return true;
    case 53: EvaluateTranslateStep(step); return true;
    case 54: EvaluateRotateStep(step); return true;
    case 55: EvaluatePointLineTransform1Step(step); return true;
    case 56: EvaluateTwoPointsMidpointStep(step); return true;
    case 57: EvaluatePointLineTransform2Step(step); return true;
    case 58: EvaluateTwoLinesIntersectionStep(step); return true;
    case 59: Evaluate2PointsFormXStep(step); return true;
    case 60: Evaluate2PointsFormYStep(step); return true;
    case 61: EvaluatePanAfterRotateStep(step); return true;
    default: return false;
    }
}

// Evaluates just the nearest frame step at or before the current one and returns its index. When
// there is none above index 0, the machine frame is set and -1 is returned.
int TAutoInspection::ReapplyLastFrameStep() {
    ElementTotal = MeasuringSet ? static_cast<int>(MeasuringSet->Elements.size()) : 0;
    for (int i = LastSearchedStep(); i >= 1; --i)
        if (EvaluateFrameStep(Steps[static_cast<std::size_t>(i)])) return i;
    ResetToMachineFrame();
    return -1;
}

// Finds the same step as ReapplyLastFrameStep without evaluating it. It is not a pure search,
// though: a step of kind 61 that is found gets its AxisAngle overwritten.
int TAutoInspection::FindLastFrameStep() {
    ElementTotal = MeasuringSet ? static_cast<int>(MeasuringSet->Elements.size()) : 0;
    for (int i = LastSearchedStep(); i >= 1; --i) {
        TAutoMethodInspection& found = Steps[static_cast<std::size_t>(i)];
        if (!IsFrameStep(found)) continue;
        // The angle comes from the nearest earlier step of kind 53 to 60; kinds 52 and 61 are
        // passed over. With kind 54 at step 2, 52 at step 5 and 61 at step 7, step 7 takes the
        // angle of step 2.
        if (found.Kind == 61)
            for (int j = i - 1; j >= 1; --j) {
                const TAutoMethodInspection& earlier = Steps[static_cast<std::size_t>(j)];
                if (earlier.Kind >= 53 && earlier.Kind <= 60) {
                    found.AxisAngle = earlier.AxisAngle;
                    break;
                }
            }
        return i;
    }
    return -1;
}

// With duplicate item names the earliest step wins. When nothing matches, out is left untouched.
bool TAutoInspection::FindSpcStep(std::string name, TAutoMethodInspection& out) const {
    for (const TAutoMethodInspection& step : Steps)
        if (step.Kind == 1015 && step.Spc.ItemName == name) {
            out = step;
            return true;
        }
    return false;
}

// Puts the program back to empty, along with the input in progress. The elements of the measuring
// set stay; ProgramPart 0 is what stops their numbers from being read as links to the new steps.
void TAutoInspection::ClearProgram() {
    Steps.clear();
    // Whatever part is there, the new program made none of it.
    ProgramPart = 0;
    // A new program numbers its frames from 1.
    FrameCounter = 0;
    InputStep = TAutoMethodInspection();
    FrameArmed = 0;
    ManualLineInput = 0;
    CurrentStep = 0;
    PointTables.clear();
    if (MeasuringSet) {
        MeasuringSet->PendingCommits.clear();
        MeasuringSet->RecordStep.Reset();
    }
    ListAllSteps();
}

namespace {

// What the operator sets in a record: the nominal entered, the tolerances, the datum and the angle
// (never what a judgement fills: a nominal that follows the value, limits, deviations).
bool SameSetting(const TStandardValue_Tolerance& a, const TStandardValue_Tolerance& b) {
    // A nominal that is not set on either side is ignored, so records holding 10 and 12 still
    // match. The comparison is exact, which is why the caller brings both records to the same unit
    // first.
    const bool nominal = a.NominalSet == b.NominalSet && (!a.NominalSet || a.Nominal == b.Nominal);
    const bool tolerances = a.UpperSet == b.UpperSet && a.LowerSet == b.LowerSet &&
                            a.UpperTol == b.UpperTol && a.LowerTol == b.LowerTol;
    const bool angle = a.AngleSet == b.AngleSet && (!a.AngleSet || a.Angle == b.Angle);
    return nominal && tolerances && a.HasDatum == b.HasDatum && angle;
}

} // namespace

void TAutoInspection::OwnPart() {
    if (MeasuringSet) ProgramPart = MeasuringSet->PartSerial;
}

// ProgramPart 0 means the program owns no part, so it is never matched, even against a serial of
// 0.
bool TAutoInspection::PartIsOwn() const {
    return MeasuringSet && ProgramPart != 0 && ProgramPart == MeasuringSet->PartSerial;
}

// Brings tolerances the operator changed on the part back into the steps' product copies. An
// element leads to its step by Number, and its records are paired with the copy's by the order in
// which ForEachRecord visits them.
void TAutoInspection::TakeTolerancesFromPart() {
    // Elements numbered by the steps of another program (a project kept from a run) are not this
    // program's, however their numbers match.
    if (!PartIsOwn()) return;
    for (const auto& owned : MeasuringSet->Elements) {
        TElement* element = owned.get();
        if (!element || element->Number < 0 || element->Number >= static_cast<int>(Steps.size())) continue;
        TAutoMethodInspection& step = Steps[static_cast<std::size_t>(element->Number)];
        // The second element of a two-element step is the last one it produced.
        std::shared_ptr<TElement>& product =
            step.SecondProduct && MeasuringSet->ElementAt(step.ElementIndex) == element ? step.SecondProduct
                                                                                        : step.FirstProduct;
        // Pairing by order is meaningful only between elements of the same type.
        if (!product || product->GetName() != element->GetName()) continue;
        std::vector<TStandardValue_Tolerance*> records;
        element->ForEachRecord([&](TStandardValue_Tolerance& record, TElement::TRecordDimension) {
            records.push_back(&record);
        });
        std::size_t k = 0;
        const bool inch = MeasuringSet->InchUnits;
        product->ForEachRecord([&](TStandardValue_Tolerance& record, TElement::TRecordDimension dimension) {
            // Guards against the copy visiting more records than the element gave; the surplus
            // ones stay as they are.
            if (k >= records.size()) return;
            const TStandardValue_Tolerance& now = *records[k++];
            // The program's record as the part's unit holds it: one the operator left as the
            // program gave it (a run) or as it was taught stays exactly as it is, whatever a run
            // judged of it and however a unit switch rounded it.
            TStandardValue_Tolerance given = record;
            // The scaling is done on a scratch copy, so a record that turns out unchanged is not
            // rounded by a trip to inch and back.
            if (inch) TElement::ScaleRecord(given, dimension, TUnitScale::ToInch());
            if (SameSetting(given, now)) return;
            record = now;
            // The part's unit to the program's millimetres.
            if (inch) TElement::ScaleRecord(record, dimension, TUnitScale::ToMillimetre());
        });
    }
}

// Removes a step with its elements, or refuses and returns false. A refusal with needers filled
// means other steps use its elements; with needers empty, there is no set, the index is out of
// range or the step belongs to a frame definition.
bool TAutoInspection::DeleteStep(int index, std::vector<int>& needers) {
    needers.clear();
    if (!MeasuringSet || index < 0 || index >= static_cast<int>(Steps.size())) return false;
    if (InFrameDefinition(Steps[static_cast<std::size_t>(index)].Kind)) return false;
    TGeometricSet& set = *MeasuringSet;
    std::vector<int> made;
    for (int i = 0; i < static_cast<int>(set.Elements.size()); ++i)
        if (set.Elements[static_cast<std::size_t>(i)] &&
            set.Elements[static_cast<std::size_t>(i)]->Number == index)
            made.push_back(i);
    // Expects a position counted from 0, so an SPC step's ElementNumber is lowered by one before
    // the call.
    const auto isMade = [&](int element) {
        return std::find(made.begin(), made.end(), element) != made.end();
    };
    for (int j = 0; j < static_cast<int>(Steps.size()); ++j) {
        // The step's own picks do not keep it from being deleted.
        if (j == index) continue;
        const TAutoMethodInspection& other = Steps[static_cast<std::size_t>(j)];
        bool needs = other.Kind == 1015 && isMade(other.Spc.ElementNumber - 1);
        for (const TObjectPointTable& pick : other.PointTable)
            needs = needs || isMade(pick.ElementIndex);
        // Needers are step numbers counted from 1, as the step list shows them.
        if (needs) needers.push_back(j + 1);
    }
    // Up to here nothing but needers has been changed, so a refused deletion leaves program and
    // part as they were.
    if (!needers.empty()) return false;

    // The elements go without an undo: the program would lose track of one brought back.
    for (auto at = made.rbegin(); at != made.rend(); ++at) {
        // DeleteCurrentElement works on the picked element. The highest position goes first so
        // that the lower ones in made stay valid: with 4 and 5 made, 5 is deleted before 4.
        PickedIndex = *at;
        set.DeleteCurrentElement();
        TResourceVector dropped;
        set.UndoStack.Pop(dropped);
        // References above the gap move down once per deleted element. After 5 and then 4 are
        // gone, a pick of 7 has become 6 and then 5, and an SPC number 8 has become 6.
        for (TAutoMethodInspection& step : Steps) {
            for (TObjectPointTable& pick : step.PointTable)
                if (pick.ElementIndex > *at) --pick.ElementIndex;
            if (step.Kind == 1015 && step.Spc.ElementNumber - 1 > *at) --step.Spc.ElementNumber;
            if (step.ElementIndex > *at) --step.ElementIndex;
        }
    }
    Steps.erase(Steps.begin() + index);
    // Elements and copies name their step by its index.
    for (const auto& element : set.Elements)
        if (element && element->Number > index) --element->Number;
    for (TAutoMethodInspection& step : Steps)
        for (const std::shared_ptr<TElement>& product : {step.FirstProduct, step.SecondProduct})
            if (product && product->Number > index) --product->Number;
    // The inner max keeps the upper bound at 0 when the last step was deleted, since clamp needs
    // its bounds in order.
    CurrentStep = std::clamp(CurrentStep, 0, std::max(0, static_cast<int>(Steps.size()) - 1));
    ListAllSteps();
    return true;
}
