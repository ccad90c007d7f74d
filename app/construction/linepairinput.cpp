/*
 * Turns a run of clicks into two lines for a construction tool. Each click passes through the line
 * pick, the point step and the completion check in that order, so one click can both pick a line
 * and give a point of a made one. Progress between clicks lives outside the object, in the
 * caller's flags and kept lines, the set's input points and the shared counter PointsTaken.
 */
#include "linepairinput.h"

#include "sameness.h"

TLinePairInput::TPair TLinePairInput::Take() {
    TakePickedLine();
    TakePoints();
    return Complete();
}

void TLinePairInput::TakePickedLine() {
    TLine candidate;
    int part = -1;
    if (!pick_.TakePickedLine(candidate, &part)) return;
    const auto keep = [&](TLine& kept) {
        kept = candidate;
        if (options_.OrientToClick) OrientLineToPoint(pick_.X(), pick_.Y(), kept);
    };
    if (!flags_[kFirstPicked]) {
        flags_[kFirstPicked] = true;
        keep(kept1_);
        pick_.RecordPick(part);
        if (flags_[kFirstMade])
            pick_.Prompt(0, 4, ":0/2");
        else
            pick_.Prompt(PointsTaken + 2, 4, ":1/2");
    } else if (!flags_[kSecondPicked]) {
        // The same ends in either order are the same line.
        if (SameLine(kept1_, candidate)) {
            pick_.Prompt(2, 4, ":1/2");
            return;
        }
        flags_[kSecondPicked] = true;
        keep(kept2_);
        pick_.RecordPick(part);
        pick_.EndPoints();
        pick_.Prompt(0, 4, ":0/2");
    }
}

void TLinePairInput::TakePoints() {
    // From -1 the count steps to 0 in TakeLinePoints, which takes a point only at 1 or 2, so lines
    // can only be picked while constructions are recorded.
    if (set_.RecordsConstructions()) PointsTaken = -1;
    const bool first = !flags_[kFirstMade];
    if (!first && flags_[kSecondMade]) return;
    const bool lineHeld = !first || flags_[kFirstPicked];
    const auto prompt = [&] {
        if (lineHeld)
            pick_.Prompt(PointsTaken + 2, 4, ":1/2");
        else
            pick_.Prompt(PointsTaken, 4, ":0/2");
    };
    if (pick_.TakeLinePoints(prompt) != TPicking::TStep::Complete) return;
    const std::size_t slot = first ? 0 : 1;
    bool made = true;
    if (TLine* holder = options_.Holders[slot]) {
        pick_.ShapeLineThroughInputPoints(*holder, false);
    } else {
        const TLine* line = pick_.AppendLineThroughInputPoints(false);
        set_.MadeInputs[slot] = line;
        made = line != nullptr;
    }
    flags_[first ? kFirstMade : kSecondMade] = made;
    pick_.EndPoints();
    // The completion follows in this click when the other line is held.
    if (lineHeld)
        pick_.Prompt(0, 4, ":0/2");
    else
        pick_.Prompt(2, 4, ":1/2");
}

TLine* TLinePairInput::MadeLine(std::size_t slot) const {
    if (TLine* holder = options_.Holders[slot]) return holder;
    return set_.FindMadeInput<TLine>(slot);
}

TLinePairInput::TPair TLinePairInput::Complete() {
    TPair pair;
    // With one line made and a third point given, a click on a line can pick it and also be the
    // fourth point; slot 1 then joins the picked line and slot 0 is left out.
    if (flags_[kFirstMade] && flags_[kFirstPicked]) {
        // The line made last: the second when this click made it.
        pair = {TKind::PickedAndMade, &kept1_, MadeLine(flags_[kSecondMade] ? 1 : 0)};
    } else if (flags_[kSecondPicked]) {
        pair = {TKind::BothPicked, &kept1_, &kept2_};
    } else if (flags_[kSecondMade]) {
        pair = {TKind::BothMade, MadeLine(0), MadeLine(1)};
    } else {
        return {};
    }
    // The pair must be looked up before this call, because the restart clears the handles in
    // MadeInputs; the kept lines are not touched by it.
    pick_.RestartTwoInputs(flags_, 4);
    // A made line deleted since: nothing is built.
    if (!pair.First || !pair.Second) return {};
    return pair;
}
