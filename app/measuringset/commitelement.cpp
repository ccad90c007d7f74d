// Committing an element for the step the measurement document is recording.

#include "geometricset.h"

#include "spcseam.h"

#include <algorithm>

bool TGeometricSet::IsRecording() const {
    return Document && Document->RecordsSteps();
}

void TGeometricSet::CommitNewElement() {
    const TViewScope scope(*this);
    if (Elements.empty()) return;
    TElement* element = Elements.back().get();
    const int last = static_cast<int>(Elements.size()) - 1;
    if (Document && Document->InsertsSteps()) {
        // After the elements of the steps up to the current one and the step's own earlier ones.
        const int k = std::clamp(Document->ElementsUpToCurrentStep() + static_cast<int>(PendingCommits.size()),
                                 0, last);
        if (SpcItems) SpcItems->ShiftStepIndices(k);
        Document->ShiftStepElementIndices(k);
        std::rotate(Elements.begin() + k, Elements.end() - 1, Elements.end());
        CommittedIndex = k;
        RebuildTrees();
        // Every element after k has a new number and hit-map colour.
        RefreshView();
    } else {
        CommittedIndex = last;
        ShowNewElement();
    }
    CommittedElement = element;
    PendingCommits.push_back(element);
}

void TGeometricSet::RecordImageStep() {
    if (!ImageSteps || !Document) return;
    TAutoMethodInspection step;
    if (ImageSteps->FillImageStep(step)) Document->CommitStep(step);
}
