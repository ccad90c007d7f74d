// The line midpoint tool (mode 5) and the point-to-line distance tool (mode 8): a line, picked
// or given by two points, gives its middle point or the distance of a point from it.

#include "picking.h"

namespace {

// The distance tool's pick progress, named, over the flags its work object keeps: every step
// reads and writes them in place.
struct TPointLineFlags {
    bool& Started;
    bool& LineFromPoints;
    bool& PointTaken;
    bool& LinePicked;

    explicit TPointLineFlags(std::array<bool, 4>& state)
        : Started(state[0]), LineFromPoints(state[1]), PointTaken(state[2]), LinePicked(state[3]) {}
    void Clear() { Started = LineFromPoints = PointTaken = LinePicked = false; }
};

} // namespace

void TGeometricSet::ConstructLineMidPoint(int x, int y) {
    const TViewScope scope(*this);
    const TPicking pick(*this, x, y);
    TMiddlePointLine& work = WorkMiddlePointLine;
    ++PointsTaken;
    // Recording takes no points: only a picked line gives a middle point, and is recorded.
    if (RecordsConstructions()) PointsTaken = 0;
    TLine picked;
    int part = -1;
    const bool lineBranch = pick.TakePickedLine(picked, &part);
    TPoint2D point;
    if (PointsTaken == 1) {
        if (pick.TakePoint(point)) {
            pick.KeepInputPoint(point);
            pick.Prompt(1, 2, ":0/1");
            return;
        }
        PointsTaken = 0;
        pick.Prompt(0, 2, ":0/1");
    } else if (PointsTaken == 2) {
        const bool taken = pick.TakePoint(point);
        if (!taken || InputPoints.empty() || point.SamePixel(InputPoints.front())) {
            PointsTaken = 1;
            pick.Prompt(1, 2, ":0/1");
            return;
        }
        pick.KeepInputPoint(point);
        // The joining line enters the part only when the second point lies on a picked line.
        if (lineBranch) {
            TLine* joining = pick.AppendLineThroughInputPoints(false);
            pick.Show(joining && work.AddToSet(joining, pick.Canvas(), this));
        } else {
            TLine joining;
            pick.ShapeLineThroughInputPoints(joining, false);
            pick.Show(work.AddToSet(&joining, pick.Canvas(), this));
        }
        pick.EndPoints();
        pick.Prompt(0, 2, ":0/1");
        return;
    }
    // A picked line whose ends the click missed gives its own middle.
    if (lineBranch && PointsTaken == 0) {
        const bool appended = work.AddToSet(&picked, pick.Canvas(), this);
        pick.EndPoints();
        pick.Finish(appended, 37, part);
    }
}

void TGeometricSet::ConstructPointLineDistance(int x, int y) {
    const TViewScope scope(*this);
    const TPicking pick(*this, x, y);
    TPointLineDis& work = WorkPointLineDis;
    TPointLineFlags flags(work.PickState);

    // The point.
    if (!flags.PointTaken) {
        TPoint2D point;
        bool taken = pick.TakePoint(point);
        // The tree's input command (0, 0) takes a picked point element itself, whatever its hit
        // test says; any other element keeps the hit test's answer.
        if (x == 0 && y == 0)
            if (const auto* whole = dynamic_cast<const TPoint2D*>(pick.Picked())) {
                point = *whole;
                taken = true;
            }
        if (taken) {
            flags.PointTaken = true;
            work.SrcPoint = point;
            pick.RecordPick(point.HitPart);
            pick.Prompt(1, 3, ":1/2");
        } else {
            pick.EndPoints();
            pick.Prompt(0, 3, ":0/2");
        }
    }
    // A picked line.
    TLine picked;
    int part = -1;
    if (!flags.LinePicked && pick.TakePickedLine(picked, &part)) {
        flags.LinePicked = true;
        work.SrcLine = picked;
        pick.RecordPick(part);
        if (flags.PointTaken)
            pick.Prompt(0, 3, ":0/2");
        else
            pick.Prompt(2, 3, ":1/2");
    }
    // Line points: every hit after the first click, the point's included.
    if (RecordsConstructions()) PointsTaken = -1;
    TLine* made = nullptr;
    if (!flags.Started) {
        flags.Started = true;
        PointsTaken = 0;
    } else if (pick.TakeLinePoints([&] { pick.Prompt(PointsTaken + 1, 3, ":1/2"); }) ==
               TPicking::TStep::Complete) {
        // A line picked by this same click gives way to the line through the points.
        flags.LinePicked = false;
        made = pick.AppendLineThroughInputPoints(false);
        flags.LineFromPoints = true;
        pick.EndPoints();
        pick.Prompt(0, 3, ":0/2");
    }

    // Completion.
    TLine* line = nullptr;
    if (flags.PointTaken && flags.LinePicked)
        line = &work.SrcLine;
    else if (flags.PointTaken && flags.LineFromPoints)
        line = made;
    else
        return;
    flags.Clear();
    pick.RestartTwoInputs(3);
    // Only a point with a picked line is recorded.
    const bool linePicked = line == &work.SrcLine;
    pick.Finish(line && work.AddToSet(&work.SrcPoint, line, pick.Canvas(), this), 40, std::nullopt,
                linePicked);
}
