/*
 * Carries a click from the picked element to a finished construction: it reads a point, line or
 * circle off the element, collects points until enough are given, fits or shapes the result, and
 * then shows or records it. The counter PointsTaken and the set's InputPoints carry the state from
 * click to click and have to move together. Picks gather in RecordStep while recording, and the
 * Finish calls either store them as a step or drop them.
 */
#include "picking.h"

#include "curveinput.h"

#include <algorithm>
#include <string>

// The name is set after the assignment because copying a point gives the target the name
// "Point2D", whatever the source was called.
void CopyWholePoint(TPoint2D& target, const TPoint2D& source) {
    target = source;
    target.Name = source.Name;
}

// A point element is taken whole, wherever on it the click fell; other elements must pass their
// hit test at the click's pixel, which fills point. Without withCrossPoint a crossing point goes
// through the hit test too.
bool TPicking::TakePoint(TPoint2D& point, bool withCrossPoint) const {
    const TElement* picked = Picked();
    if (!picked) return false;
    const std::string name = picked->GetName();
    if (name == "Point2D" || (withCrossPoint && name == "TwoLineCrossPoint")) {
        const auto* whole = dynamic_cast<const TPoint2D*>(picked);
        if (!whole) return false;
        point = *whole;
        point.Name = name;
        return true;
    }
    const TPoint2D probe(x_, y_, clRed);
    return picked->HitTest(probe, point);
}

namespace {

bool SameEnds(const TLine& a, const TLine& b) {
    return a.StartPoint.GlobalX == b.StartPoint.GlobalX && a.StartPoint.GlobalY == b.StartPoint.GlobalY &&
           a.EndPoint.GlobalX == b.EndPoint.GlobalX && a.EndPoint.GlobalY == b.EndPoint.GlobalY;
}

} // namespace

// Copies the line out, so the caller may turn or change it freely. part tells a recorded pick
// which line was meant: -1 for a line standing alone, 0 or 1 for the first or second line of a
// parallel pair.
bool TPicking::TakePickedLine(TLine& line, int* part) const {
    const TElement* picked = Picked();
    if (!picked) return false;
    const std::string name = picked->GetName();
    if (name == "Line" || name == "RegressionLine") {
        const auto* whole = dynamic_cast<const TLine*>(picked);
        if (!whole) return false;
        line = *whole;
        if (part) *part = -1;
        return true;
    }
    if (name != "ParallelLine") return false;
    const auto* pair = dynamic_cast<const TParallelLine*>(picked);
    if (!pair) return false;
    TPoint2D probe(x_, y_, clRed);
    probe.PixelToGlobal(&set_.Grid);
    // A pair whose lines give no distance leaves the line as it was.
    pair->GetNearerLine(probe, line);
    // The copy is exact, so its ends tell which line it is; the first when both are alike.
    if (part) *part = SameEnds(line, pair->SecondLine) && !SameEnds(line, pair->FirstLine) ? 1 : 0;
    return true;
}

const TCircle* TPicking::PickedCircle() const {
    const TElement* picked = Picked();
    if (!picked || picked->GetName() != "Circle") return nullptr;
    return dynamic_cast<const TCircle*>(picked);
}

// LastDue means the count has reached N but the last point is not stored yet. With N = 5, four
// good clicks return Taken; the fifth raises the count to 5 and goes on to TakeLastPoint, which
// stores it or sets the count back to 4.
TPicking::TStep TPicking::TakeCountedPoint(const std::function<void()>& prompt, bool withCrossPoint) const {
    const TStep early = TakeEarlyPoint(prompt, withCrossPoint);
    if (early != TStep::LastDue) return early;
    return TakeLastPoint(prompt, withCrossPoint) ? TStep::Complete : TStep::Refused;
}

TPicking::TStep TPicking::TakeEarlyPoint(const std::function<void()>& prompt, bool withCrossPoint) const {
    const int needed = PointsNeeded;
    ++PointsTaken;
    // No count below 1 can be collected: the pick is refused.
    if (needed < 1) {
        --PointsTaken;
        prompt();
        return TStep::Refused;
    }
    bool taken = false;
    // A caller that set the count to -1 arrives here with 0, so no point is read and the click
    // ends as refused.
    if (PointsTaken >= 1 && PointsTaken < needed) {
        TPoint2D point;
        taken = TakePoint(point, withCrossPoint);
        if (taken) {
            KeepInputPoint(point);
            RecordPick(point.HitPart);
        } else {
            --PointsTaken;
        }
    }
    // N was lowered while the points were taken: this click gives the last one.
    if (PointsTaken > needed) PointsTaken = needed;
    prompt();
    if (PointsTaken == needed) return TStep::LastDue;
    return taken ? TStep::Taken : TStep::Refused;
}

bool TPicking::TakeLastPoint(const std::function<void()>& prompt, bool withCrossPoint,
                             bool hitTestOnly) const {
    TPoint2D point;
    bool taken = false;
    if (hitTestOnly) {
        const TElement* picked = Picked();
        taken = picked && picked->HitTest(TPoint2D(x_, y_, clRed), point);
    } else {
        taken = TakePoint(point, withCrossPoint);
    }
    if (!taken) {
        PointsTaken = PointsNeeded - 1;
        prompt();
        return false;
    }
    // This point is not recorded here, unlike the early ones: EndWith reads its HitPart from the
    // list and passes it to Finish.
    KeepInputPoint(point);
    return true;
}

// Refused means the points themselves were rejected and a message was shown; Failed covers too few
// points or a fit that gave no result. The cheap checks run first, so the fit only sees points
// that are distinct enough and not on one line.
TPicking::TFit TPicking::FitCircle() const {
    const std::size_t needed = static_cast<std::size_t>(PointsNeeded);
    if (PointsNeeded < 1 || set_.InputPoints.size() < needed) return TFit::Failed;
    TCircle& circle = set_.WorkCircle;
    circle.SetPointCount(PointsNeeded);
    std::copy_n(set_.InputPoints.begin(), needed, circle.GetPoints().begin());
    if (!circle.HasThreeDistinctPixelPoints()) {
        ShowTableMessage(kMsgSamePoints);
        return TFit::Refused;
    }
    if (OnWorkingRegressionLine(circle.GetPoints(), set_)) {
        ShowTableMessage(kMsgSameLine);
        return TFit::Refused;
    }
    if (!circle.FitLeastSquares()) return TFit::Failed;
    circle.GlobalToPixel(&set_.Grid);
    return TFit::Fitted;
}

TCircle* TPicking::AppendFittedCircle() const {
    const bool added = AppendCopy(set_.WorkCircle);
    Show(added);
    return added ? dynamic_cast<TCircle*>(set_.Elements.back().get()) : nullptr;
}

// Complete leaves both points in InputPoints and the count at 2; the caller shapes the line and
// then calls EndPoints. A refused second point sets the count back to 1 and keeps the first, so
// only the second has to be given again.
TPicking::TStep TPicking::TakeLinePoints(const std::function<void()>& prompt, bool sameMessage,
                                         bool withCrossPoint) const {
    ++PointsTaken;
    // The first point is gone (the list was emptied elsewhere): this pick starts again.
    if (PointsTaken == 2 && set_.InputPoints.empty()) PointsTaken = 1;
    TPoint2D point;
    if (PointsTaken == 1) {
        const bool taken = TakePoint(point, withCrossPoint);
        if (taken) {
            // Room for both points, so the second does not move the first: a point copy takes
            // the name "Point2D", and the first may carry another.
            set_.InputPoints.reserve(2);
            KeepInputPoint(point);
            RecordPick(point.HitPart);
        } else {
            PointsTaken = 0;
        }
        prompt();
        return taken ? TStep::Taken : TStep::Refused;
    }
    // A count of 0, left by a caller that started from -1, ends here without a prompt.
    if (PointsTaken != 2) return TStep::Refused;
    const bool taken = TakePoint(point, withCrossPoint);
    // Two points are told apart by their pixels only.
    const bool samePixel = taken && point.SamePixel(set_.InputPoints.front());
    if (!taken || samePixel) {
        PointsTaken = 1;
        prompt();
        if (samePixel && sameMessage) ShowTableMessage(kMsgSameInputPoint);
        return TStep::Refused;
    }
    KeepInputPoint(point);
    return TStep::Complete;
}

// Needs two input points, as at() throws when one is missing. The ends are set first because the
// middle, lengths and boxes are worked out from them, and the pixel positions are renewed before
// the pixel box.
void TPicking::ShapeLineThroughInputPoints(TLine& line, bool placeOnDrawing) const {
    CopyWholePoint(line.StartPoint, set_.InputPoints.at(0));
    CopyWholePoint(line.EndPoint, set_.InputPoints.at(1));
    line.UpdateMiddlePoint();
    line.UpdateLengthAndDeltas();
    if (placeOnDrawing) line.GlobalToPixel(&set_.Grid);
    line.UpdateRealBox();
    line.UpdatePixelBox();
}

TLine* TPicking::AppendLineThroughInputPoints(bool placeOnDrawing) const {
    TLine* appended = nullptr;
    const bool added =
        set_.InputPoints.size() >= 2 && AppendShaped(set_.WorkLine, Canvas(), set_, [&](TLine& line) {
            ShapeLineThroughInputPoints(line, placeOnDrawing);
            appended = &line;
            return true;
        });
    // Cleared only now, since the shaping callback above still reads the points; they go even when
    // nothing was appended.
    set_.InputPoints.clear();
    Show(added);
    // The callback may have set appended although the append itself failed, so added decides.
    return added ? appended : nullptr;
}

void TPicking::KeepInputPoint(const TPoint2D& point) const {
    set_.InputPointsPicked = true;
    set_.InputPoints.push_back(point);
    set_.InputPoints.back().Name = point.Name;
}

void TPicking::RestartTwoInputs(std::array<bool, 4>& flags, long long total) const {
    flags.fill(false);
    RestartTwoInputs(total);
}

// The handles are cleared as well, so that an element made for this construction is not taken as
// an input of the next one.
void TPicking::RestartTwoInputs(long long total) const {
    EndPoints();
    set_.MadeInputs.fill(nullptr);
    Prompt(0, total, ":0/2");
}

// List and count are reset together: a leftover count of 1 would make the next click a second
// point with no first.
void TPicking::EndPoints() const {
    set_.InputPoints.clear();
    PointsTaken = 0;
}

void TPicking::Prompt(long long taken, long long needed, const char* suffix) const {
    set_.SetPrompt(TGeometricSet::Prompt(taken, needed, suffix));
}

bool TPicking::Show(bool appended) const {
    if (appended) set_.ShowNewElement();
    return appended;
}

void TPicking::EndWith(bool appended, std::int16_t kind, const std::function<void()>& prompt) const {
    std::optional<int> lastPart;
    // HitPart has to be read before EndPoints empties the list. The prompt comes last and so shows
    // the count back at 0.
    if (!set_.InputPoints.empty()) lastPart = set_.InputPoints.back().HitPart;
    EndPoints();
    Finish(appended, kind, lastPart);
    prompt();
}

void TPicking::RecordPick(int part) const {
    if (set_.IsRecording()) set_.RecordStep.PointTable.push_back({PickedIndex, part});
}

void TPicking::ForgetLastPick() const {
    std::vector<TObjectPointTable>& table = set_.RecordStep.PointTable;
    // The table may be empty, and pop_back on an empty vector is undefined.
    if (set_.IsRecording() && !table.empty()) table.pop_back();
}

void TPicking::DropPicks() const {
    // Picks of a construction that was given up would otherwise lead the next step's table.
    set_.RecordStep.PointTable.clear();
}

// Without recording, the element is only shown and its picks are dropped. With it, the last pick
// and the kind must be in RecordStep before CommitStep stores the step.
bool TPicking::Finish(bool appended, std::int16_t kind, std::optional<int> lastPart, bool records) const {
    if (!appended || !records || !set_.IsRecording()) {
        DropPicks();
        return Show(appended);
    }
    if (lastPart) RecordPick(*lastPart);
    set_.RecordStep.Kind = kind;
    set_.CommitNewElement();
    set_.Document->CommitStep(set_.RecordStep);
    return true;
}

// Commits the first of two elements but stores no step yet; FinishSecond has to follow with the
// same records value, so that both elements end up in one step.
bool TPicking::FinishFirst(bool appended, std::int16_t kind, bool records) const {
    if (!appended || !records || !set_.IsRecording()) {
        DropPicks();
        return Show(appended);
    }
    set_.RecordStep.Kind = kind;
    set_.CommitNewElement();
    return true;
}

bool TPicking::FinishSecond(bool appended, bool records) const {
    if (!records || !set_.IsRecording()) {
        DropPicks();
        return Show(appended);
    }
    if (!appended) {
        // The first element stays committed; a step of one element of the pair is not stored.
        set_.PendingCommits.clear();
        set_.RecordStep.Reset();
        return false;
    }
    set_.CommitNewElement();
    set_.Document->CommitStep(set_.RecordStep);
    return true;
}
