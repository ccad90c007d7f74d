// The tools that take two circles (modes 6, 11 and 19: centre distance, crossing points, outer
// tangents). Each circle is a picked "Circle" or fitted from N points; the three share one state
// machine (circle step, point step, completion) and differ only in what they build.

#include "distancemethod.h"
#include "picking.h"
#include "sameness.h"

namespace {

// The tools' four flags, in their order in PickState.
enum : std::size_t { kFitted1, kFitted2, kPicked1, kPicked2 };

enum class TPairKind { None, PickedAndFitted, BothPicked, BothFitted };

// The two circles of a completion, the picked one first when one was picked.
struct TCirclePair {
    TPairKind Kind = TPairKind::None;
    TCircle* First = nullptr;
    TCircle* Second = nullptr;
};

class TCirclePairInput {
public:
    TCirclePairInput(const TPicking& pick, std::array<bool, 4>& flags, TCircle& kept1, TCircle& kept2)
        : pick_(pick), set_(pick.Set()), flags_(flags), kept1_(kept1), kept2_(kept2) {}

    // The click's circle step and point step; the circles when they complete the input, the tool
    // then back at its start.
    TCirclePair Take() {
        TakePickedCircle();
        if (!TakePoints()) return {};
        return Complete();
    }

private:
    long long N() const { return PointsNeeded; }
    // k/2N ":0/2" while the first input is being given by points, else (k + N)/2N ":1/2".
    void WritePrompt(bool otherHeld) const {
        if (otherHeld)
            pick_.Prompt(PointsTaken + N(), 2 * N(), ":1/2");
        else
            pick_.Prompt(PointsTaken, 2 * N(), ":0/2");
    }

    void TakePickedCircle() {
        const TCircle* circle = pick_.PickedCircle();
        if (!circle) return;
        if (!flags_[kPicked1]) {
            flags_[kPicked1] = true;
            kept1_ = *circle;
            pick_.RecordPick(-1);
        } else if (!flags_[kPicked2] && !SameCircle(*circle, kept1_)) {
            flags_[kPicked2] = true;
            kept2_ = *circle;
            pick_.RecordPick(-1);
            pick_.EndPoints();
        }
    }

    // False when the click ends here (a circle refused with its message).
    bool TakePoints() {
        const bool second = flags_[kFitted1];
        if (second && flags_[kFitted2]) return true;
        const bool otherHeld = second || flags_[kPicked1];
        const auto prompt = [&] { WritePrompt(otherHeld); };
        if (set_.RecordsConstructions()) PointsTaken = -1;
        if (pick_.TakeCountedPoint(prompt) != TPicking::TStep::Complete) return true;
        const TPicking::TFit fit = pick_.FitCircle();
        if (fit == TPicking::TFit::Refused) {
            pick_.EndPoints();
            prompt();
            return false;
        }
        const TCircle* made = fit == TPicking::TFit::Fitted ? pick_.AppendFittedCircle() : nullptr;
        flags_[second ? kFitted2 : kFitted1] = made != nullptr;
        set_.MadeInputs[second ? 1 : 0] = made;
        pick_.EndPoints();
        if (made && !otherHeld)
            pick_.Prompt(N(), 2 * N(), ":1/2"); // the second input starts
        else if (made)
            pick_.Prompt(0, 2 * N(), ":0/2"); // the completion follows
        else
            prompt();
        return true;
    }

    TCirclePair Complete() {
        if (flags_[kFitted1] && flags_[kPicked1]) {
            // The circle fitted last: the second when this click fitted it.
            TCircle* fitted = set_.FindMadeInput<TCircle>(flags_[kFitted2] ? 1 : 0);
            if (!fitted) return Restart();
            kept1_.GlobalToPixel(&set_.Grid);
            // The fitted circle is the picked one: it stays the one circle held.
            if (SameCircle(kept1_, *fitted)) {
                flags_[kPicked1] = false;
                return {};
            }
            Restart();
            return {TPairKind::PickedAndFitted, &kept1_, fitted};
        }
        if (flags_[kPicked2]) {
            Restart();
            kept1_.GlobalToPixel(&set_.Grid);
            return {TPairKind::BothPicked, &kept1_, &kept2_};
        }
        if (flags_[kFitted2]) {
            TCircle* first = set_.FindMadeInput<TCircle>(0);
            TCircle* second = set_.FindMadeInput<TCircle>(1);
            Restart();
            if (!first || !second) return {};
            return {TPairKind::BothFitted, first, second};
        }
        return {};
    }

    // Nothing given: flags, handles, points and counter cleared, the first prompt written.
    TCirclePair Restart() {
        pick_.RestartTwoInputs(flags_, 2 * N());
        return {};
    }

    const TPicking& pick_;
    TGeometricSet& set_;
    std::array<bool, 4>& flags_;
    TCircle& kept1_;
    TCircle& kept2_;
};

// The click through the two-circle input kept in work's pick state and source circles.
template <class T> TCirclePair TakeCircles(const TPicking& pick, T& work) {
    return TCirclePairInput(pick, work.PickState, work.SrcCircle1, work.SrcCircle2).Take();
}

} // namespace

std::int32_t ChooseDistanceMethod(TGeometricSet& set, std::uint8_t kind, std::int32_t current) {
    TDistanceMethodSeam* dialog = set.DistanceDialog;
    if (!dialog) return current;
    dialog->DistanceKind = kind;
    const bool ticked = kind == 0 ? dialog->TwoCircleCbTicked() : dialog->CircleLineCbTicked();
    if (!ticked) dialog->ShowModal();
    return dialog->Solution;
}

void TGeometricSet::ConstructCenterToCenterDistance(int x, int y) {
    const TViewScope scope(*this);
    const TPicking pick(*this, x, y);
    TTwoCircleCenterDis& work = WorkTwoCircleCenterDis;
    const TCirclePair pair = TakeCircles(pick, work);
    if (pair.Kind == TPairKind::None) return;
    // Only two picked circles ask for the method, and only they are recorded, with it; the others
    // keep the last one chosen.
    const bool bothPicked = pair.Kind == TPairKind::BothPicked;
    if (bothPicked) {
        work.DistanceMode = ChooseDistanceMethod(*this, 0, work.DistanceMode);
        if (IsRecording()) RecordStep.AngleMode = work.DistanceMode;
    }
    pick.Finish(work.AddToSet(pair.First, pair.Second, pick.Canvas(), this), 38, std::nullopt, bothPicked);
}

void TGeometricSet::ConstructCirclesIntersection(int x, int y) {
    const TViewScope scope(*this);
    const TPicking pick(*this, x, y);
    TTwoCircleCrossPoints& work = WorkTwoCircleCrossPoints;
    const TCirclePair pair = TakeCircles(pick, work);
    if (pair.Kind == TPairKind::None) return;
    // Only the operator's own two circles are recorded, and worth a message.
    const bool bothPicked = pair.Kind == TPairKind::BothPicked;
    if (!pick.FinishFirst(work.AddToSet(pair.First, pair.Second, pick.Canvas(), this), 43, bothPicked)) {
        if (bothPicked) ShowTableMessage(kMsgNoIntersection);
        return;
    }
    pick.FinishSecond(AppendCrossingPoint(work.SecondPoint, pick.Canvas(), *this, true), bothPicked);
}

void TGeometricSet::ConstructTwoCircleTangentLine(int x, int y) {
    const TViewScope scope(*this);
    const TPicking pick(*this, x, y);
    TTwoCircleTangentLine& work = WorkTwoCircleTangentLine;
    const TCirclePair pair = TakeCircles(pick, work);
    if (pair.Kind == TPairKind::None) return;
    // SetCircles shows its own message.
    if (!work.SetCircles(*pair.First, *pair.Second)) {
        pick.DropPicks();
        return;
    }
    const bool bothPicked = pair.Kind == TPairKind::BothPicked;
    if (!pick.FinishFirst(work.AddToSet(pick.Canvas(), this), 51, bothPicked)) return;
    pick.FinishSecond(AppendLineCopy(work.SecondLine, pick.Canvas(), this, true), bothPicked);
}
