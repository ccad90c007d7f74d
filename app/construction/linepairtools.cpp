// The crossing point tool (mode 7) and the width tool (mode 18): two lines, each picked or made
// from two points, give their crossing point or the width between them.

#include "linepairinput.h"

void TGeometricSet::ConstructTwoLineCrossPoint(int x, int y) {
    const TViewScope scope(*this);
    const TPicking pick(*this, x, y);
    TTwoLineCrossPoint& work = WorkTwoLineCrossPoint;
    std::array<bool, 4> flags{work.PointsLine1, work.PointsLine2, work.PickedLine1, work.PickedLine2};
    const TLinePairInput::TPair pair =
        TLinePairInput(pick, flags, work.FirstLine(), work.SecondLine(), TLinePairInput::TOptions{}).Take();
    work.PointsLine1 = flags[TLinePairInput::kFirstMade];
    work.PointsLine2 = flags[TLinePairInput::kSecondMade];
    work.PickedLine1 = flags[TLinePairInput::kFirstPicked];
    work.PickedLine2 = flags[TLinePairInput::kSecondPicked];
    if (pair.Kind == TLinePairInput::TKind::None) return;
    // Only a crossing of two picked lines is recorded and offered the angle choice.
    const bool bothPicked = pair.Kind == TLinePairInput::TKind::BothPicked;
    // The step's angle variant is the new point's, not a distance method left in the record.
    if (bothPicked && IsRecording()) RecordStep.AngleMode = work.AngleMode;
    // Parallel lines have no crossing: nothing, and no message.
    if (!pick.Finish(work.AddToSet(pair.First, pair.Second, pick.Canvas(), this), 39, std::nullopt,
                     bothPicked))
        return;
    if (bothPicked) work.NewCrossing = true;
}

void TGeometricSet::ConstructWidth(int x, int y) {
    const TViewScope scope(*this);
    const TPicking pick(*this, x, y);
    TParallelLine& work = WorkParallelLine;
    TLinePairInput::TOptions options;
    // Lines from points are only inputs of the width, not elements of the part.
    options.Holders = {&WorkLine, &WorkLineB};
    const TLinePairInput::TPair pair =
        TLinePairInput(pick, work.PickState, work.FirstLine, work.SecondLine, options).Take();
    if (pair.Kind == TLinePairInput::TKind::None) return;
    const TParallelLine width(*pair.First, *pair.Second);
    const bool appended = AppendShaped(work, pick.Canvas(), *this, [&](TParallelLine& made) {
        made = width;
        return true;
    });
    // Only two picked lines are recorded.
    pick.Finish(appended, 50, std::nullopt, pair.Kind == TLinePairInput::TKind::BothPicked);
}
