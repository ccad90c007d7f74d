// The central line tool (mode 12): the line midway between two lines, each picked whole (a line,
// a regression line, or the nearer line of a parallel pair, started at its end nearer to the
// click) or made from two points.

#include "picking.h"
#include "sameness.h"

namespace {

// The flags in PickState.
enum : std::size_t { kFirstMade, kSecondMade, kFirstPicked, kSecondPicked };

} // namespace

void TGeometricSet::ConstructCentralLine(int x, int y) {
    const TViewScope scope(*this);
    const TPicking pick(*this, x, y);
    TMiddleSeparateLine& work = WorkMiddleSeparateLine;
    std::array<bool, 4>& flags = work.PickState;

    // Line stage.
    TLine candidate;
    if (!flags[kFirstPicked]) {
        if (pick.TakePickedLine(candidate)) {
            flags[kFirstPicked] = true;
            work.SrcLine1 = candidate;
            OrientLineToPoint(x, y, work.SrcLine1);
            if (flags[kFirstMade])
                pick.Prompt(0, 4, ":0/2");
            else
                pick.Prompt(PointsTaken + 2, 4, ":1/2");
        }
    } else if (!flags[kSecondPicked] && pick.TakePickedLine(candidate)) {
        if (SameLine(work.SrcLine1, candidate)) {
            pick.Prompt(2, 4, ":1/2");
        } else {
            flags[kSecondPicked] = true;
            work.SrcLine2 = candidate;
            OrientLineToPoint(x, y, work.SrcLine2);
            pick.EndPoints();
            pick.Prompt(0, 4, ":0/2");
        }
    }

    // Point stage: the first line from points, then the second.
    if (RecordsConstructions()) PointsTaken = -1;
    const bool first = !flags[kFirstMade];
    if (first || !flags[kSecondMade]) {
        const bool lineHeld = !first || flags[kFirstPicked];
        TLine* made = nullptr;
        const auto prompt = [&] {
            if (lineHeld)
                pick.Prompt(PointsTaken + 2, 4, ":1/2");
            else
                pick.Prompt(PointsTaken, 4, ":0/2");
        };
        if (pick.TakeLinePoints(prompt, made) == TPicking::TStep::Complete) {
            flags[first ? kFirstMade : kSecondMade] = made != nullptr;
            MadeInputs[first ? 0 : 1] = made;
            // The completion follows in this click when another line is held.
            if (lineHeld)
                pick.Prompt(0, 4, ":0/2");
            else
                pick.Prompt(2, 4, ":1/2");
        }
    }

    // Completion: a picked line and a made one (the one made last), two picked, or two made.
    TLine* line1 = nullptr;
    TLine* line2 = nullptr;
    if (flags[kFirstMade] && flags[kFirstPicked]) {
        line1 = &work.SrcLine1;
        line2 = FindMadeInput<TLine>(flags[kSecondMade] ? 1 : 0);
    } else if (flags[kSecondPicked]) {
        line1 = &work.SrcLine1;
        line2 = &work.SrcLine2;
    } else if (flags[kSecondMade]) {
        line1 = FindMadeInput<TLine>(0);
        line2 = FindMadeInput<TLine>(1);
    } else {
        return;
    }
    pick.RestartTwoInputs(flags, 4);
    // A made line deleted since builds nothing.
    if (line1 && line2) pick.Show(work.AddToSet(line1, line2, pick.Canvas(), this));
}
