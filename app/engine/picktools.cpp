// Edge picking at the cursor and the fits of picked points; the mouse moves of the interactive
// tools.

#include "engine.h"
#include "services.h"

#include <algorithm>

// Scans the square of half size DetectPixel around (PickX, PickY), columns first, then rows, and
// puts the edge with the highest peak in PickedPoint. With no edge it returns false and leaves
// PickedPoint as it was.
bool TMeasure::FindPickedEdge() {
    const int w = WorkImage.GetWidth(), h = WorkImage.GetHeight();
    const int d = DetectPixel;
    // 64-bit sums: a position and half size near the int range cannot overflow.
    const long long x0 = std::max<long long>(static_cast<long long>(PickX) - d, 0);
    const long long y0 = std::max<long long>(static_cast<long long>(PickY) - d, 0);
    // Clipped to the frame: PickX 3 and DetectPixel 5 in an image 640 wide give x0 = 0 and x1 = 8,
    // so columns 0 to 7 are scanned. With DetectPixel 0 and the cursor inside the frame, no line
    // is scanned.
    const long long x1 = std::min<long long>(static_cast<long long>(PickX) + d, w - 1);
    const long long y1 = std::min<long long>(static_cast<long long>(PickY) + d, h - 1);
    bool found = false;
    float bestPeak = 0, bestX = 0, bestY = 0;
    // Rising before falling on a line; a later candidate wins only when strictly stronger.
    const auto consider = [&]() {
        // The first edge is taken whatever its peak, because found is still false.
        for (int kind = 0; kind < 2; ++kind)
            if (const KzEdge* edge = EdgeTool.GetEdge(kind, 0, 0);
                edge && (!found || edge->peak > bestPeak)) {
                found = true;
                bestPeak = edge->peak;
                bestX = edge->x;
                bestY = edge->y;
            }
    };
    for (long long x = x0; x < x1; ++x) {
        EdgeTool.SetLine(static_cast<int>(x), static_cast<int>(y1), static_cast<int>(x),
                         static_cast<int>(y0));
        EdgeTool.Measure(&WorkImage, EdgeKind0On, EdgeKind1On);
        // Reads the edges EdgeTool holds, so it must run before the next Measure.
        consider();
    }
    for (long long y = y0; y < y1; ++y) {
        EdgeTool.SetLine(static_cast<int>(x0), static_cast<int>(y), static_cast<int>(x1),
                         static_cast<int>(y));
        EdgeTool.Measure(&WorkImage, EdgeKind0On, EdgeKind1On);
        consider();
    }
    if (!found) return false;
    PickedPoint.PixelX = bestX;
    PickedPoint.PixelY = bestY;
    ToStage(PickedPoint);
    return true;
}

// There is no duplicate test like the one in AppendLockPoint: picking the same edge twice stores
// it twice.
bool TMeasure::PickEdgePoint() {
    if (!FindPickedEdge()) return false;
    PickedPoints.push_back(PickedPoint);
    return true;
}

// Searches afresh at the cursor without reading PickedPoints; the result stays in PickedPoint.
// Points is emptied even when nothing is found.
bool TMeasure::PickedPointsToPoint() {
    Points.clear();
    const bool found = FindPickedEdge();
    tavro::Beep(found ? 1000 : 700, 50);
    return found;
}

// The record takes a copy, so PickedPoints survives the fit, unlike LockPoints in FitLockedLine. A
// failed fit keeps the earlier RegressionLines but still empties Points.
bool TMeasure::PickedPointsToLine() {
    const bool ok = LeastSquaresLine(PickedPoints, WorkLine);
    if (ok) {
        TImgRegressionLine record;
        record.Line = WorkLine;
        record.InputPoints = PickedPoints;
        RegressionLines.clear();
        RegressionLines.push_back(std::move(record));
    }
    Points.clear();
    return ok;
}

bool TMeasure::PickedPointsToCircle() {
    // Returning before the clear keeps the earlier circles when the fit fails.
    if (!LeastSquaresCircle(PickedPoints, WorkCircle, FitTolerance)) return false;
    Circles.clear();
    Circles.push_back(WorkCircle);
    return true;
}

bool TMeasure::PickedPointsToArc() {
    TImgCircle circle;
    const bool ok = LeastSquaresArc(PickedPoints, circle, FitTolerance);
    Points.clear();
    if (ok) {
        Arcs.clear();
        Arcs.push_back(WorkArc);
    }
    return ok;
}

bool TMeasure::PickedPointsToEllipse() {
    if (!FitEllipseFromStagePoints(PickedPoints, WorkEllipse)) return false;
    // The published ellipse carries the pixel positions of its own fit.
    MapEllipseToImage(WorkEllipse);
    Ellipses.clear();
    Ellipses.push_back(WorkEllipse);
    return true;
}

// Passes the move to the one tool ToolCode selects; it is dropped when JxToolsOn is off or the
// code lies outside 25 to 31.
void TMeasure::ToolMouseMove(std::int32_t x, std::int32_t y) {
    if (!JxToolsOn) return;
    switch (ToolCode) {
    case 25:
        PointTool.MouseMove(x, y);
        break;
    case 26:
        LineTool.MouseMove(x, y);
        break;
    case 27:
        CircleTool.MouseMove(x, y);
        break;
    case 28:
        ArcTool.MouseMove(x, y);
        break;
    case 29:
        EllipseTool.MouseMove(x, y);
        break;
    case 30:
        PointGroupTool.MouseMove(x, y);
        break;
    case 31:
        EdgePointTool.MouseMove(x, y);
        break;
    default:
        break;
    }
}
