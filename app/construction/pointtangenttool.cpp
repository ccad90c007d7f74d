// The point-to-circle tangent tool (mode 13): the two tangents from a point to a circle, the
// circle picked or fitted from N points.

#include "picking.h"

namespace {

// The flags in PickState.
enum : std::size_t { kFirstClickDone, kCircleFitted, kPointTaken, kCirclePicked };

} // namespace

void TGeometricSet::ConstructPointCircleTangentLines(int x, int y) {
    const TViewScope scope(*this);
    const TPicking pick(*this, x, y);
    TPointCircleTangentLine& work = WorkPointCircleTangentLine;
    std::array<bool, 4>& flags = work.PickState;
    const long long n = PointsNeeded;

    // The point.
    if (!flags[kPointTaken]) {
        TPoint2D point;
        if (pick.TakePoint(point)) {
            flags[kPointTaken] = true;
            work.SrcPoint = point;
            pick.RecordPick(point.HitPart);
            pick.Prompt(1, n + 1, ":1/2");
        } else {
            pick.EndPoints();
            pick.Prompt(0, n + 1, ":0/2");
        }
    }
    // A picked circle.
    if (!flags[kCirclePicked]) {
        if (const TCircle* circle = pick.PickedCircle()) {
            flags[kCirclePicked] = true;
            work.SrcCircle = *circle;
            pick.RecordPick(-1);
            pick.EndPoints();
            if (flags[kPointTaken])
                pick.Prompt(0, n + 1, ":0/2");
            else
                pick.Prompt(n, n + 1, ":1/2");
        }
    }
    // Circle points: never on the cycle's first click, which gave the point.
    if (RecordsConstructions()) PointsTaken = -1;
    if (!flags[kFirstClickDone]) {
        flags[kFirstClickDone] = true;
        PointsTaken = 0;
    } else if (!flags[kCircleFitted]) {
        const auto prompt = [&] { pick.Prompt(PointsTaken + 1, n + 1, ":1/2"); };
        if (pick.TakeCountedPoint(prompt) == TPicking::TStep::Complete) {
            const TPicking::TFit fit = pick.FitCircle();
            const TCircle* made = fit == TPicking::TFit::Fitted ? pick.AppendFittedCircle() : nullptr;
            flags[kCircleFitted] = made != nullptr;
            MadeInputs[0] = made;
            pick.EndPoints();
            if (made)
                pick.Prompt(0, n + 1, ":0/2");
            else
                pick.Prompt(1, n + 1, ":1/2");
            // A refused circle ends the click; the point stays.
            if (fit == TPicking::TFit::Refused) return;
        }
    }

    // Completion.
    if (!flags[kPointTaken] || !(flags[kCirclePicked] || flags[kCircleFitted])) return;
    const bool picked = flags[kCirclePicked];
    TCircle* circle = picked ? &work.SrcCircle : FindMadeInput<TCircle>(0);
    pick.RestartTwoInputs(flags, n + 1);
    // Only the operator's own circle is recorded, and worth a message.
    if (!pick.FinishFirst(circle && work.AddToSet(&work.SrcPoint, circle, pick.Canvas(), this), 45, picked)) {
        if (circle && picked) ShowTableMessage(kMsgNoTangentFromPoint);
        return;
    }
    pick.FinishSecond(AppendLineCopy(work.SecondLine, pick.Canvas(), this, true), picked);
}
