#pragma once
// What every construction tool does with one pick click: the picked element and the click
// point become input points, lines or circles; N-point inputs are counted against PointsNeeded;
// the prompt is written; results are appended and shown, or recorded as steps while the
// measurement document learns. Each tool is a TGeometricSet operation that opens one TPicking
// for its click and assembles its steps from these.

#include "constructed.h"
#include "geometricset.h"

#include <functional>
#include <optional>

class TPicking {
public:
    TPicking(TGeometricSet& set, int x, int y) : set_(set), x_(x), y_(y) {}

    // The element at PickedIndex; null when the index names none.
    TElement* Picked() const { return set_.ElementAt(PickedIndex); }
    // Point input: a picked "Point2D" (with withCrossPoint also a "TwoLineCrossPoint") is taken
    // whole, type name included, wherever the click lies; any other element answers by its hit
    // test with a red probe at the click. False for a miss.
    bool TakePoint(TPoint2D& point, bool withCrossPoint = false) const;
    // The picked element as a whole line: a "Line" or "RegressionLine" itself, a "ParallelLine"
    // its line nearer to the click (the first on equal distances). False for anything else. part
    // (when given) := -1 for a whole line, 0 or 1 for the pair's first or second line.
    bool TakePickedLine(TLine& line, int* part = nullptr) const;
    // The picked element when it is a "Circle"; null otherwise.
    const TCircle* PickedCircle() const;

    // One click of an N-point input: PointsTaken is raised, the point taken into InputPoints
    // when the count says the click serves this input, the count kept at N when N was lowered,
    // and prompt written (again after a missed last point). Refused: nothing counted. Complete:
    // the N-th point was taken and the first N points of InputPoints make the input. N below 1
    // takes no point.
    enum class TStep { Refused, Taken, Complete, LastDue };
    TStep TakeCountedPoint(const std::function<void()>& prompt, bool withCrossPoint = false) const;
    // Its two halves, for the tools that check between them: the count raised and an early
    // point taken, the prompt written, the count kept at N; LastDue when the N-th point is due.
    TStep TakeEarlyPoint(const std::function<void()>& prompt, bool withCrossPoint = false) const;
    // The N-th point (by the hit test alone when hitTestOnly); missed, the count goes back to
    // N - 1 and prompt is written.
    bool TakeLastPoint(const std::function<void()>& prompt, bool withCrossPoint = false,
                       bool hitTestOnly = false) const;

    // The circle input from the first N points of InputPoints, fitted in the working circle:
    // refused with message text 2 (fewer than three distinct pixels) or 9 (on one line), or a
    // failed fit (the fit's own message). Fitted: the working circle is placed on the drawing.
    enum class TFit { Fitted, Refused, Failed };
    TFit FitCircle() const;
    // A copy of the fitted working circle appended and shown; null when nothing was appended.
    TCircle* AppendFittedCircle() const;

    // The point appended to InputPoints whole, its type name included.
    void KeepInputPoint(const TPoint2D& point) const;
    // One click of a line given by two points (PointsTaken 0 or 1 before it): the point taken into
    // InputPoints, a second point on the first one's pixel refused (sameMessage: with message
    // text 1), prompt written after a pick that leaves the line unfinished. Complete: both points
    // are in InputPoints, for the caller to build the line and end the input. Other counts take
    // nothing. withCrossPoint as for TakePoint.
    TStep TakeLinePoints(const std::function<void()>& prompt, bool sameMessage = false,
                         bool withCrossPoint = false) const;
    // line := the segment from the first to the second point of InputPoints (whole points, type
    // names kept), with its middle point, length, extents and boxes; placeOnDrawing recomputes
    // its pixels through the set's grid first.
    void ShapeLineThroughInputPoints(TLine& line, bool placeOnDrawing) const;
    // That line appended as a new element and shown; the input points emptied. Null when nothing
    // was appended.
    TLine* AppendLineThroughInputPoints(bool placeOnDrawing) const;
    // The completion reset of a tool with two inputs: points, flags and made inputs dropped, the
    // prompt 0/total ":0/2". Without flags for a tool that clears its own.
    void RestartTwoInputs(std::array<bool, 4>& flags, long long total) const;
    void RestartTwoInputs(long long total) const;
    // A copy of work appended as a new element, shaped further by finish, with its boxes; true
    // when it was appended. Not yet shown.
    template <class T, class Finish> bool AppendCopy(const T& work, Finish finish) const {
        return AppendShaped(work, Canvas(), set_, [&](T& made) {
            made = work;
            finish(made);
            made.UpdateRealBox();
            made.UpdatePixelBox();
            return true;
        });
    }
    template <class T> bool AppendCopy(const T& work) const {
        return AppendCopy(work, [](T&) {});
    }
    // A one-input tool's ending: the points over, the new element (if appended) finished as a
    // step of that kind, the last point's pick with it, prompt written.
    void EndWith(bool appended, std::int16_t kind, const std::function<void()>& prompt) const;
    // The input of points is over: list emptied, counter 0.
    void EndPoints() const;
    void Prompt(long long taken, long long needed, const char* suffix) const;
    // ShowNewElement after a real append only, so no element gets a second tree node.
    bool Show(bool appended) const;

    // Recording (the document's learning state): the picks of the construction under way are
    // entered in RecordStep's point table, and the construction is committed as a step of its
    // kind instead of being shown.
    // The pick of the picked element's point part (-1: the element whole), while recording.
    void RecordPick(int part) const;
    // The pick entered last taken back, its point dropped again.
    void ForgetLastPick() const;
    // Every pick entered dropped, the construction given up.
    void DropPicks() const;
    // The ending of a construction that appended one element: while recording, and when this
    // path records, the last pick entered, the element committed and the step stored; otherwise
    // shown, and the picks of the construction dropped with it. Nothing appended: nothing stored.
    bool Finish(bool appended, std::int16_t kind, std::optional<int> lastPart = std::nullopt,
                bool records = true) const;
    // The same for a construction of two elements: the first committed under the step's kind,
    // the second committed and the step stored.
    bool FinishFirst(bool appended, std::int16_t kind, bool records = true) const;
    bool FinishSecond(bool appended, bool records = true) const;
    TCanvas* Canvas() const { return set_.DrawingCanvas(); }
    TGeometricSet& Set() const { return set_; }
    int X() const { return x_; }
    int Y() const { return y_; }

private:
    TGeometricSet& set_;
    int x_;
    int y_;
};

// A point copied whole, its type name included (a point record keeps "Point2D" otherwise).
void CopyWholePoint(TPoint2D& target, const TPoint2D& source);

// The messages of the tools.
enum : int {
    kMsgSameInputPoint = 1,
    kMsgSamePoints = 2,
    kMsgNoIntersection = 8,
    kMsgSameLine = 9,
    kMsgNoTangentFromPoint = 10,
};
