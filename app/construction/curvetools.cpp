// The rectangle, ellipse and arc tools (modes 3, 4 and 15): five or N picked points, checked and
// fitted into a new element.

#include "curveinput.h"
#include "picking.h"
#include "sameness.h"

#include <algorithm>

namespace {

// The first count points of the set's list into points; false when the list holds fewer (it was
// emptied by another input).
template <class Range> bool CopyFirstPoints(const TGeometricSet& set, std::size_t count, Range&& points) {
    if (set.InputPoints.size() < count || points.size() < count) return false;
    std::copy_n(set.InputPoints.begin(), count, points.begin());
    return true;
}

} // namespace

void TGeometricSet::ConstructRectangle(int x, int y) {
    const TViewScope scope(*this);
    const TPicking pick(*this, x, y);
    constexpr int kPicks = 5;
    PointsNeeded = kPicks;
    const auto prompt = [&] { pick.Prompt(PointsTaken, kPicks, ":0/1"); };
    if (pick.TakeCountedPoint(prompt) != TPicking::TStep::Complete) return;
    TRectangle& work = WorkRectangle;
    // Coincident first points give no direction: nothing is built.
    bool appended = false;
    if (CopyFirstPoints(*this, kPicks, work.InputPoints) && work.ComputeCorners()) {
        work.GlobalToPixel(&Grid);
        appended = pick.AppendCopy(work);
    }
    pick.EndWith(appended, 35, prompt);
}

void TGeometricSet::ConstructEllipse(int x, int y) {
    const TViewScope scope(*this);
    const TPicking pick(*this, x, y);
    const auto prompt = [&] { pick.Prompt(PointsTaken, PointsNeeded, ":0/1"); };
    if (pick.TakeEarlyPoint(prompt) != TPicking::TStep::LastDue) return;
    // The last point only by the hit test: a point element counts only within its hit distance.
    if (!pick.TakeLastPoint(prompt, false, true)) return;
    TEllipse& work = WorkEllipse;
    work.SetPointCount(PointsNeeded);
    bool appended = false;
    if (!CopyFirstPoints(*this, static_cast<std::size_t>(PointsNeeded), work.GetPoints())) {
        // Nothing to fit.
    } else if (!work.HasFiveDistinctPixelPoints()) {
        ShowTableMessage(kMsgSamePoints);
    } else if (OnWorkingRegressionLine(work.GetPoints(), *this)) {
        ShowTableMessage(kMsgSameLine);
    } else if (work.FitLeastSquares()) {
        work.GlobalToPixel(&Grid);
        appended = pick.AppendCopy(work, [&](TEllipse& made) {
            made.BuildOutline(this);
            made.GlobalToPixel(&Grid);
        });
    }
    pick.EndWith(appended, 36, prompt);
}

void TGeometricSet::ConstructArc(int x, int y) {
    const TViewScope scope(*this);
    const TPicking pick(*this, x, y);
    const auto prompt = [&] { pick.Prompt(PointsTaken, PointsNeeded, ":0/1"); };
    const TPicking::TStep early = pick.TakeEarlyPoint(prompt);
    // The second point where the first was.
    if (PointsTaken == 2 && InputPoints.size() >= 2 && SamePoint(InputPoints[0], InputPoints[1])) {
        InputPoints.erase(InputPoints.begin() + 1);
        pick.ForgetLastPick();
        PointsTaken = 1;
        ShowTableMessage(kMsgSameInputPoint);
        prompt();
        return;
    }
    if (early != TPicking::TStep::LastDue) return;
    // A last click on the chord of the first two points gives no arc; the count follows the list.
    if (InputPoints.size() >= 2) {
        TLine chord;
        chord.StartPoint = InputPoints[0];
        chord.EndPoint = InputPoints[1];
        chord.UpdateLengthAndDeltas();
        TPoint2D click(x, y, clRed);
        click.PixelToGlobal(&Grid);
        if (IsPointOnLine(click, chord)) {
            PointsTaken = std::min(static_cast<int>(InputPoints.size()), PointsNeeded - 1);
            prompt();
            ShowTableMessage(kMsgSameLine);
            return;
        }
    }
    if (!pick.TakeLastPoint(prompt)) return;
    if (TCanvas* canvas = pick.Canvas()) canvas->Pen.Mode = pmCopy;
    TArc& work = WorkArc;
    work.SetPointCount(PointsNeeded);
    bool appended = false;
    // Fewer than three points fail here, with the fit's own message.
    if (CopyFirstPoints(*this, static_cast<std::size_t>(PointsNeeded), work.GetPoints()) &&
        work.FitLeastSquares()) {
        work.GlobalToPixel(&Grid);
        appended = pick.AppendCopy(work);
    }
    pick.EndWith(appended, 47, prompt);
}
