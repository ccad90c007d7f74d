// The tools that take a circle and a line (modes 9 and 10: centre-to-line distance, circle-line
// crossings). The circle is picked or fitted from N points, the line picked or made from two
// points; points go to the line first while nothing is given.

#include "distancemethod.h"
#include "picking.h"

#include <optional>

namespace {

// The slots of the inputs made from points.
enum : std::size_t { kLineSlot = 0, kCircleSlot = 1 };

// A tool's pick progress, named, over the flags its work object keeps: every step reads and
// writes them in place.
struct TCircleLineFlags {
    bool& LineMade;
    bool& CircleFitted;
    bool& LinePicked;
    bool& CirclePicked;

    void Clear() { LineMade = CircleFitted = LinePicked = CirclePicked = false; }
};

TCircleLineFlags FlagsOf(TCircleLineCrossPoints& work) {
    return {work.PickState[0], work.PickState[1], work.PickState[2], work.PickState[3]};
}

// The distance tool keeps two of its flags in named members of its own.
TCircleLineFlags FlagsOf(TCircleCenterLineDis& work) {
    return {work.PickState[1], work.CircleFitted, work.PickState[3], work.CirclePicked};
}

class TCircleLineInput {
public:
    struct TInputs {
        bool BothPicked = false;
        TCircle* Circle = nullptr;
        TLine* Line = nullptr;
    };

    TCircleLineInput(const TPicking& pick, TCircleLineFlags flags, TLine& keptLine, TCircle& keptCircle)
        : pick_(pick), set_(pick.Set()), flags_(flags), keptLine_(keptLine), keptCircle_(keptCircle) {}

    long long N() const { return PointsNeeded; }
    long long Total() const { return N() + 2; }

    bool PickCircle() {
        const TCircle* circle = pick_.PickedCircle();
        if (flags_.CirclePicked || !circle) return false;
        flags_.CirclePicked = true;
        keptCircle_ = *circle;
        pick_.RecordPick(-1);
        return true;
    }
    bool PickLine() {
        TLine candidate;
        int part = -1;
        if (flags_.LinePicked || !pick_.TakePickedLine(candidate, &part)) return false;
        flags_.LinePicked = true;
        keptLine_ = candidate;
        pick_.RecordPick(part);
        return true;
    }

    // One click of the line by two points: after a picked circle (counting on from N, and the
    // second point giving way to no picked line), or as the first input.
    void TakeLinePoints(bool circleHeld) {
        if (set_.RecordsConstructions()) PointsTaken = -1;
        const long long base = circleHeld ? N() : 0;
        const char* suffix = circleHeld ? ":1/2" : ":0/2";
        if (circleHeld && PointsTaken == 1) flags_.LinePicked = false;
        const auto prompt = [&] { pick_.Prompt(PointsTaken + base, Total(), suffix); };
        if (pick_.TakeLinePoints(prompt) != TPicking::TStep::Complete) return;
        const TLine* made = pick_.AppendLineThroughInputPoints(false);
        set_.MadeInputs[kLineSlot] = made;
        flags_.LineMade = made != nullptr;
        pick_.EndPoints();
        if (circleHeld)
            pick_.Prompt(0, Total(), ":0/2");
        else
            pick_.Prompt(2, Total(), ":1/2");
    }

    // One click of the circle by N points after the line; false when a refused circle ends the
    // click.
    bool TakeCirclePoints() {
        if (set_.RecordsConstructions()) PointsTaken = -1;
        const auto prompt = [&] { pick_.Prompt(PointsTaken + 2, Total(), ":1/2"); };
        if (pick_.TakeCountedPoint(prompt) != TPicking::TStep::Complete) return true;
        const TPicking::TFit fit = pick_.FitCircle();
        const TCircle* made = fit == TPicking::TFit::Fitted ? pick_.AppendFittedCircle() : nullptr;
        set_.MadeInputs[kCircleSlot] = made;
        flags_.CircleFitted = made != nullptr;
        pick_.EndPoints();
        if (made)
            pick_.Prompt(0, Total(), ":0/2");
        else
            pick_.Prompt(2, Total(), ":1/2");
        return fit != TPicking::TFit::Refused;
    }

    // The two inputs once both are given, the tool back at its start; none while one is missing
    // or an input made from points is no longer listed.
    std::optional<TInputs> Complete() {
        const bool circlePicked = flags_.CirclePicked, linePicked = flags_.LinePicked;
        if (!(circlePicked || flags_.CircleFitted) || !(linePicked || flags_.LineMade))
            return std::nullopt;
        TInputs inputs;
        inputs.BothPicked = circlePicked && linePicked;
        inputs.Circle = circlePicked ? &keptCircle_ : set_.FindMadeInput<TCircle>(kCircleSlot);
        inputs.Line = linePicked ? &keptLine_ : set_.FindMadeInput<TLine>(kLineSlot);
        flags_.Clear();
        pick_.RestartTwoInputs(Total());
        if (!inputs.Circle || !inputs.Line) return std::nullopt;
        return inputs;
    }

private:
    const TPicking& pick_;
    TGeometricSet& set_;
    TCircleLineFlags flags_;
    TLine& keptLine_;
    TCircle& keptCircle_;
};

} // namespace

void TGeometricSet::ConstructCenterToLineDistance(int x, int y) {
    const TViewScope scope(*this);
    const TPicking pick(*this, x, y);
    TCircleCenterLineDis& work = WorkCircleCenterLineDis;
    const TCircleLineFlags flags = FlagsOf(work);
    TCircleLineInput input(pick, flags, work.SrcLine, work.SrcCircle);
    const auto run = [&]() -> std::optional<TCircleLineInput::TInputs> {
        input.PickCircle();
        if (!flags.LineMade) input.PickLine();
        if (flags.CirclePicked && !flags.LineMade) input.TakeLinePoints(true);
        if (flags.LinePicked && !flags.CircleFitted && !input.TakeCirclePoints()) return std::nullopt;
        if (!flags.LinePicked && !flags.CirclePicked) {
            if (!flags.LineMade)
                input.TakeLinePoints(false);
            else if (!flags.CircleFitted && !input.TakeCirclePoints())
                return std::nullopt;
        }
        return input.Complete();
    };
    const std::optional<TCircleLineInput::TInputs> inputs = run();
    if (!inputs) return;
    // Only two picked inputs ask for the method, and only they are recorded, with it; the others
    // keep the last one chosen.
    if (inputs->BothPicked) {
        work.DistanceMode = ChooseDistanceMethod(*this, 1, work.DistanceMode);
        if (IsRecording()) RecordStep.AngleMode = work.DistanceMode;
    }
    // The circle measured is always the member, also when it was fitted.
    if (inputs->Circle != &work.SrcCircle) work.SrcCircle = *inputs->Circle;
    pick.Finish(work.AddToSet(&work.SrcCircle.GetCenter(), inputs->Line, pick.Canvas(), this), 41,
                std::nullopt, inputs->BothPicked);
}

void TGeometricSet::ConstructCircleAndLineIntersection(int x, int y) {
    const TViewScope scope(*this);
    const TPicking pick(*this, x, y);
    TCircleLineCrossPoints& work = WorkCircleLineCrossPoints;
    const TCircleLineFlags flags = FlagsOf(work);
    TCircleLineInput input(pick, flags, work.SrcLine, work.SrcCircle);
    const long long n = input.N(), total = input.Total();
    if (input.PickCircle()) {
        if (flags.LineMade || flags.LinePicked)
            pick.Prompt(0, total, ":0/2");
        else
            pick.Prompt(n, total, ":1/2");
    }
    if (input.PickLine()) {
        if (flags.CircleFitted || flags.CirclePicked)
            pick.Prompt(0, total, ":0/2");
        else
            pick.Prompt(2, total, ":1/2");
    }
    if (flags.LinePicked && !input.TakeCirclePoints()) return;
    if (flags.CirclePicked && !flags.LineMade) {
        input.TakeLinePoints(true);
    } else if (!flags.CirclePicked && !flags.LinePicked) {
        if (!flags.LineMade)
            input.TakeLinePoints(false);
        else if (!flags.CircleFitted && !input.TakeCirclePoints())
            return;
    }
    const std::optional<TCircleLineInput::TInputs> inputs = input.Complete();
    if (!inputs) return;
    // Only a picked circle with a picked line is recorded.
    if (!pick.FinishFirst(work.AddToSet(inputs->Line, inputs->Circle, pick.Canvas(), this), 42,
                          inputs->BothPicked)) {
        ShowTableMessage(kMsgNoIntersection);
        return;
    }
    pick.FinishSecond(AppendCrossingPoint(work.SecondPoint, pick.Canvas(), *this, true), inputs->BothPicked);
}
