// The central line tool (mode 12): the line midway between two lines, each picked whole and
// started at its end nearer to the click, or made from two points.

#include "linepairinput.h"

void TGeometricSet::ConstructCentralLine(int x, int y) {
    const TViewScope scope(*this);
    const TPicking pick(*this, x, y);
    TMiddleSeparateLine& work = WorkMiddleSeparateLine;
    TLinePairInput::TOptions options;
    options.OrientToClick = true;
    const TLinePairInput::TPair pair =
        TLinePairInput(pick, work.PickState, work.SrcLine1, work.SrcLine2, options).Take();
    if (pair.Kind == TLinePairInput::TKind::None) return;
    // Only two picked lines are recorded.
    pick.Finish(work.AddToSet(pair.First, pair.Second, pick.Canvas(), this), 44, std::nullopt,
                pair.Kind == TLinePairInput::TKind::BothPicked);
}
