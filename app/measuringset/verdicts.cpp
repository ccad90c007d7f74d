// Verdicts that stay true: whatever shows or writes a tolerance verdict has the set judge the
// element again first, in the part frame, unit and display digits of that moment, so no stored
// verdict outlives a change of values, frame, unit or digits.

#include "geometricset.h"

void TGeometricSet::JudgeTolerances(int index) {
    const TViewScope scope(*this);
    TElement* element = ElementAt(index);
    if (!element) return;
    // A datum's part coordinates enter its dependants' values (concentricity).
    element->ForEachWrittenRecord([this](TStandardValue_Tolerance& record, TElement::TRecordDimension) {
        if (!record.HasDatum) return;
        if (TElement* datum = ElementAt(record.DatumIndex)) datum->GlobalToLocal(&Grid);
    });
    element->GlobalToLocal(&Grid);
    element->EvaluateTolerances(Elements);
}

void TGeometricSet::JudgeAllTolerances() {
    const TViewScope scope(*this);
    for (const auto& element : Elements)
        if (element) element->GlobalToLocal(&Grid);
    for (const auto& element : Elements)
        if (element) element->EvaluateTolerances(Elements);
}
