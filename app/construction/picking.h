#pragma once
// What every construction tool does with one pick click: the picked element and the click
// point become input points, lines or circles; N-point inputs are counted against PointsNeeded;
// the prompt is written; results are appended and shown. Each tool is a TGeometricSet operation
// that opens one TPicking for its click and assembles its steps from these.

#include "constructed.h"
#include "geometricset.h"

#include <functional>

class TPicking {
public:
    TPicking(TGeometricSet& set, int x, int y) : set_(set), x_(x), y_(y) {}

    // The element at PickedIndex; null when the index names none.
    TElement* Picked() const { return set_.ElementAt(PickedIndex); }
    bool PickedIs(const char* name) const;
    // Point input: a picked "Point2D" (with withCrossPoint also a "TwoLineCrossPoint") is taken
    // whole, type name included, wherever the click lies; any other element answers by its hit
    // test with a red probe at the click. False for a miss.
    bool TakePoint(TPoint2D& point, bool withCrossPoint = false) const;
    // The picked element as a whole line: a "Line" or "RegressionLine" itself, a "ParallelLine"
    // its line nearer to the click (the first on equal distances). False for anything else.
    bool TakePickedLine(TLine& line) const;
    // The picked element when it is a "Circle"; null otherwise.
    const TCircle* PickedCircle() const;

    // One click of an N-point input: PointsTaken is raised, the point taken into InputPoints
    // when the count says the click serves this input, the count kept at N when N was lowered,
    // and prompt written (again after a missed last point). Refused: nothing counted. Complete:
    // the N-th point was taken and the first N points of InputPoints make the input. N below 1
    // takes no point.
    enum class TStep { Refused, Taken, Complete };
    TStep TakeCountedPoint(const std::function<void()>& prompt, bool withCrossPoint = false) const;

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
    // text 1), prompt written after the pick. Complete: the line through both points was made
    // (appended and shown; made is null only when nothing could be appended). Other counts take
    // nothing. withCrossPoint as for TakePoint.
    TStep TakeLinePoints(const std::function<void()>& prompt, TLine*& made, bool sameMessage = false,
                         bool withCrossPoint = false) const;
    // A new line from the first two points of InputPoints (whole points, type names kept), with
    // its middle point, length and extents, placed on the drawing, appended and shown; the input
    // points emptied. Null when nothing was appended.
    TLine* AppendLineThroughInputPoints() const;
    // The completion reset of a tool with two inputs: points, flags and made inputs dropped, the
    // prompt 0/total ":0/2".
    void RestartTwoInputs(std::array<bool, 4>& flags, long long total) const;
    // The input of points is over: list emptied, counter 0.
    void EndPoints() const;
    void Prompt(long long taken, long long needed, const char* suffix) const;
    // ShowNewElement after a real append only, so no element gets a second tree node.
    bool Show(bool appended) const;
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
    kMsgNoTangent = 12,
};
