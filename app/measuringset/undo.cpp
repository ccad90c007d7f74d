// Deleting elements into the undo stack and bringing them back, with the datum references of the
// geometric tolerances kept pointing at the right elements; and the change of length unit.

#include "geometricset.h"

#include "treeview.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// A record that refers to a datum element.
bool RefersToDatum(const TStandardValue_Tolerance& record) {
    return record.HasDatum || record.DatumIndex >= 0;
}

} // namespace

// Datum references

void TGeometricSet::FixDatumReferences(int deleted) {
    const TViewScope scope(*this);
    for (std::size_t i = 0; i < Elements.size(); ++i) {
        TElement* element = Elements[i].get();
        if (!element || static_cast<int>(i) == deleted) continue;
        std::vector<const TStandardValue_Tolerance*> moved;
        element->ForEachWrittenRecord([&](TStandardValue_Tolerance& record, TElement::TRecordDimension) {
            if (record.DatumIndex == deleted) {
                record.Clear();
            } else if (record.DatumIndex > deleted) {
                // Evaluated against the datum where it lies now, which keeps its place after the
                // deletion one position lower.
                record.Datum = ElementAt(record.DatumIndex);
                --record.DatumIndex;
                moved.push_back(&record);
            }
        });
        const auto wasMoved = [&](const TStandardValue_Tolerance& record) {
            return std::find(moved.begin(), moved.end(), &record) != moved.end();
        };
        // Read without writing: an unwritten record was never moved.
        if (auto* line = dynamic_cast<TLine*>(element)) {
            const auto& records = std::as_const(line->Tolerances);
            if (wasMoved(records[TLine::ParallelismRecord])) line->EvaluateParallelism();
            if (wasMoved(records[TLine::AngularityRecord])) line->EvaluateAngularity();
            if (wasMoved(records[TLine::PerpendicularityRecord])) line->EvaluatePerpendicularity();
        }
        if (auto* circle = dynamic_cast<TCircle*>(element))
            if (wasMoved(std::as_const(circle->Tolerances)[TCircle::ConcentricityRecord]))
                circle->EvaluateConcentricity();
    }
}

void TGeometricSet::MoveToGroup(int index, TResourceVector& group) {
    const auto at = static_cast<std::size_t>(index);
    if (at < TreeNodes.size()) {
        if (TTreeNode* node = TreeNodes[at])
            for (TTreeView* tree : {TreeView, XTreeView})
                if (tree) tree->Delete(node);
        TreeNodes.erase(TreeNodes.begin() + index);
    }
    // In the group the element's datums are held by pointer: list positions change while it is
    // away.
    Elements[at]->ForEachWrittenRecord([this](TStandardValue_Tolerance& record, TElement::TRecordDimension) {
        if (RefersToDatum(record)) record.Datum = ElementAt(record.DatumIndex);
    });
    group.push_back(Elements.Take(at));
    Elements.erase(Elements.begin() + index);
}

// Deletion

void TGeometricSet::DeleteCurrentElement() {
    const TViewScope scope(*this);
    // What the trees and the grid show as current goes; the picked index only where there is no
    // current element (after a construction the new element is current, the last pick is not).
    const int doomed = ElementAt(Current) ? Current : PickedIndex;
    if (!ElementAt(doomed)) return;
    FixDatumReferences(doomed);
    TResourceVector group;
    MoveToGroup(doomed, group);
    UndoStack.Push(std::move(group), {doomed});
    RelabelNodes();
    PickedIndex = std::max(doomed - 1, 0);
    Current = PickedIndex;
    RedrawAll();
    HighlightCurrent();
    // The grid follows: it shows the element now current, or nothing.
    ShowSelectedResult();
}

void TGeometricSet::DeleteSelectedElements() {
    const TViewScope scope(*this);
    // Ascending and each once, whoever filled it.
    std::sort(Selection.begin(), Selection.end());
    Selection.erase(std::unique(Selection.begin(), Selection.end()), Selection.end());
    TResourceVector group;
    std::vector<int> places;
    for (std::size_t i = 0; i < Selection.size(); ++i) {
        const int index = Selection[i];
        if (!ElementAt(index)) continue;
        // Where the element stood before any of the group went.
        places.push_back(index + static_cast<int>(places.size()));
        FixDatumReferences(index);
        MoveToGroup(index, group);
        for (std::size_t j = i + 1; j < Selection.size(); ++j)
            --Selection[j];
    }
    UndoStack.Push(std::move(group), std::move(places));
    RefreshTrees();
    RedrawAll();
    Selection.clear();
    Current = Elements.empty() ? 0 : static_cast<int>(Elements.size()) - 1;
    PickedIndex = Current;
    ShowSelectedResult();
}

void TGeometricSet::DeleteSelectedNode() {
    const TViewScope scope(*this);
    if (const int index = SelectedNodeIndex(); index >= 0) {
        FixDatumReferences(index);
        TResourceVector group;
        MoveToGroup(index, group);
        UndoStack.Push(std::move(group), {index});
        Current = std::max(Current - 1, 0);
        PickedIndex = Current;
    }
    RelabelNodes();
    RebuildTrees();
    RedrawAll();
    ShowSelectedResult();
}

// Undo

void TGeometricSet::MakeRoomAt(int place) {
    // The datum references of the elements at and after the place move up with them.
    for (const auto& element : Elements)
        if (element)
            element->ForEachWrittenRecord(
                [place](TStandardValue_Tolerance& record, TElement::TRecordDimension) {
                    if (record.DatumIndex >= place) ++record.DatumIndex;
                });
}

void TGeometricSet::RestoreDeleted() {
    const TViewScope scope(*this);
    TResourceVector group;
    std::vector<int> places;
    if (UndoStack.Pop(group, &places)) {
        // Each element back where it stood (ascending places rebuild the old order); one whose
        // place is gone, or was never kept, at the end.
        std::vector<TElement*> restored;
        int last = -1;
        for (std::size_t i = 0; i < group.size(); ++i) {
            if (!group[i]) continue;
            const int size = static_cast<int>(Elements.size());
            const int place = places[i] < 0 ? size : std::min(places[i], size);
            if (place < size) MakeRoomAt(place);
            restored.push_back(group[i].get());
            Elements.insert(Elements.begin() + place, std::move(group[i]));
            last = place;
        }
        // Datums by their new positions, now that the whole group is back; a datum that is not
        // in the list any more leaves its record empty.
        for (TElement* element : restored)
            element->ForEachWrittenRecord([this](TStandardValue_Tolerance& record,
                                                 TElement::TRecordDimension) {
                if (!RefersToDatum(record)) return;
                const auto found = std::find_if(Elements.begin(), Elements.end(), [&](const auto& e) {
                    return record.Datum && e.get() == record.Datum;
                });
                if (found == Elements.end())
                    record.Clear();
                else
                    record.DatumIndex = static_cast<int>(std::distance(Elements.begin(), found));
            });
        for (TElement* element : restored) {
            element->GlobalToPixel(&Grid);
            element->UpdateRealBox();
        }
        // The numbers of the elements after them changed: the trees are listed again.
        RebuildTrees();
        if (last >= 0) {
            Current = last;
            PickedIndex = last;
        }
        ShowSelectedResult();
    }
    // The hit map holds list positions, so both views are drawn again from the list.
    if (!FitView()) RedrawAll();
}

// Units

void TGeometricSet::ToggleInchUnits() {
    const TViewScope scope(*this);
    InchUnits = !InchUnits;
    ConvertAllUnits(InchUnits);
    ShowSelectedResult();
    FitView();
}

void TGeometricSet::ConvertAllToInch() {
    const TViewScope scope(*this);
    ConvertAllUnits(true);
}

void TGeometricSet::ConvertAllToMillimetre() {
    const TViewScope scope(*this);
    ConvertAllUnits(false);
}

void TGeometricSet::ConvertAllUnits(bool toInch) {
    Elements.ElementChanged();
    const TUnitScale scale = TUnitScale::Switch(toInch);
    // Only what is shown: the measurement document keeps its steps in machine millimetres.
    const auto convert = [&](TElement& element) { element.SwitchUnit(toInch); };
    // The drawing keeps showing the same place at the same size: its frame is a length too.
    PixelSize = scale(PixelSize);
    Grid.SetImageOrigin(scale(Grid.GetImageOriginX()), scale(Grid.GetImageOriginY()));
    for (TRealRect* box : {&Extent, &ZoomWindow})
        *box = {scale(box->Left), scale(box->Top), scale(box->Right), scale(box->Bottom)};
    for (const auto& element : Elements) {
        if (!element) continue;
        convert(*element);
        element->UpdateRealBox();
        element->GlobalToPixel(&Grid);
    }
    // A construction picked across the switch must not mix the units.
    for (TElement* held : HeldInputs()) {
        convert(*held);
        held->UpdateRealBox();
        held->GlobalToPixel(&Grid);
    }
    // Deleted elements come back in the list's unit. Stage points of an input under way stay in
    // machine millimetres: only the finished element is converted, when it is added.
    UndoStack.ForEachElement([&](TElement& element) {
        convert(element);
        element.UpdateRealBox();
    });
    // The coordinate set-up's shift is a length of the part frame; its turn is not.
    Grid.Offset = Grid.Offset.Scaled(scale);
    for (TElement* origin :
         std::initializer_list<TElement*>{&Grid.PartOrigin, &Grid.WorldOrigin, &Grid.RotOrigin})
        convert(*origin);
}

std::vector<TElement*> TGeometricSet::HeldInputs() {
    // The kept inputs of the two-input tools; a stale copy is replaced by the next pick, so it is
    // converted too.
    std::vector<TElement*> held{&WorkTwoLineCrossPoint.FirstLine(),
                                &WorkTwoLineCrossPoint.SecondLine(),
                                &WorkParallelLine.FirstLine,
                                &WorkParallelLine.SecondLine,
                                &WorkMiddleSeparateLine.SrcLine1,
                                &WorkMiddleSeparateLine.SrcLine2,
                                &WorkPointLineDis.SrcPoint,
                                &WorkPointLineDis.SrcLine,
                                &WorkCircleCenterLineDis.SrcCircle,
                                &WorkCircleCenterLineDis.SrcLine,
                                &WorkCircleLineCrossPoints.SrcCircle,
                                &WorkCircleLineCrossPoints.SrcLine,
                                &WorkTwoCircleCenterDis.SrcCircle1,
                                &WorkTwoCircleCenterDis.SrcCircle2,
                                &WorkTwoCircleCrossPoints.SrcCircle1,
                                &WorkTwoCircleCrossPoints.SrcCircle2,
                                &WorkTwoCircleTangentLine.SrcCircle1,
                                &WorkTwoCircleTangentLine.SrcCircle2,
                                &WorkPointCircleTangentLine.SrcPoint,
                                &WorkPointCircleTangentLine.SrcCircle};
    // The width's first line made from points waits in WorkLine (its first pick flag); WorkLine
    // holds a stage line's start otherwise.
    if (WorkParallelLine.PickState[0]) held.push_back(&WorkLine);
    // The frame tools' picks wait in the working point and lines A and B.
    if (FramePickCount > 0) held.insert(held.end(), {&WorkPoint2D, &WorkLineA, &WorkLineB});
    if (InputPointsPicked)
        for (TPoint2D& point : InputPoints)
            held.push_back(&point);
    return held;
}
