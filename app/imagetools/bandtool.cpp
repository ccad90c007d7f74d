/*
 * Holds a straight search band's anchors, corners and half-width through placing, dragging and
 * clearing, and draws them. Dragging works in pixels and then stores stage positions, from which
 * drawing maps back to pixels. The clearing methods differ in the counters and flags they reset,
 * so they cannot be swapped.
 */
#include "bandtool.h"

#include "toolgeometry.h"

#include <cmath>

void JxBandTool::ClearBand(double defaultHalfWidth) {
    anchorCount = grabbedHandle = 0;
    edgeCandidates.clear();
    anchors.clear();
    toolPoints.clear();
    bandCorners = {};
    for (TImgPoint& corner : bandCornerPoints)
        corner.PixelX = corner.PixelY = 0.0;
    halfWidth = defaultHalfWidth;
    searched = false;
}

// Leaves anchorCount, searched and the corners alone; clearing measured lets a caller that tests
// it do this once per search.
void JxBandTool::ClearAfterMeasure(double defaultHalfWidth) {
    ClearMarks();
    edgeCandidates.clear();
    anchors.clear();
    toolPoints.clear();
    halfWidth = defaultHalfWidth;
    measured = false;
}

void JxBandTool::StartOver(double defaultHalfWidth) {
    edgeCandidates.clear();
    anchors.clear();
    toolPoints.clear();
    anchorCount = 0;
    halfWidth = defaultHalfWidth;
    searched = false;
}

void JxBandTool::StoreCorners(const std::array<Corner, 4>& corners) {
    bandCorners = corners;
    for (int i = 0; i < 4; ++i) {
        bandCornerPoints[i].PixelX = corners[i].x;
        bandCornerPoints[i].PixelY = corners[i].y;
        ToStage(bandCornerPoints[i]);
    }
}

// A is tested first, so it wins when both are in reach. The caller must hold two anchors; on false
// grabbedHandle keeps its value.
bool JxBandTool::GrabAnchor(int x, int y) {
    dragging = false;
    for (int i = 0; i < 2; ++i)
        if (WithinReach(anchors[i], x, y, kHandleReach)) {
            dragging = true;
            grabbedHandle = i + 1;
            return true;
        }
    return false;
}

void JxBandTool::RubberBand(int x, int y) {
    ClearMarks();
    cursorPoint = PointAt(x, y);
    Request(10) = true;
}

TCursor JxBandTool::HoverCursor(int x, int y, bool onEdge) const {
    const TImgPoint& a = anchors[0];
    const TImgPoint& b = anchors[1];
    if (WithinReach(a, x, y, kHandleReach) || WithinReach(b, x, y, kHandleReach)) return crCross;
    if (!onEdge) return crDefault;
    return SizeCursorForDirection(std::atan2(b.PixelY - a.PixelY, b.PixelX - a.PixelX) * 180 / kToolPi);
}

double JxBandTool::DraggedHalfWidth(int x, int y) const {
    const TImgPoint& a = anchors[0];
    const TImgPoint& b = anchors[1];
    // Coinciding anchors give no direction to measure from: with both at (10, 10) a mouse at y =
    // 25 gives 15.
    if (a.PixelX == b.PixelX && a.PixelY == b.PixelY) return std::fabs(y - a.PixelY);
    return AxisDistance(a, b, x, y);
}

void JxBandTool::StoreDraggedAnchors() {
    // The conversion comes first so that the copy in toolPoints carries the new stage positions
    // too.
    if (calibration) calibration->PointsToStage(anchors);
    toolPoints = anchors;
}

void JxBandTool::PlaceAnchor(int x, int y) {
    ++anchorCount;
    cursorPoint = PointAt(x, y);
    anchors.push_back(cursorPoint);
    toolPoints.push_back(cursorPoint);
    Request(0) = true;
}

bool JxBandTool::DistinctAnchors() const {
    return anchors.size() >= 2 &&
           (anchors[0].PixelX != anchors[1].PixelX || anchors[0].PixelY != anchors[1].PixelY);
}

// points is a copy, so mapping it leaves the caller's anchors as they are.
void JxBandTool::DrawHandles(TCanvas& canvas, std::vector<TImgPoint> points, TColor colour, int count) {
    for (int i = 0; i < count && i < static_cast<int>(points.size()); ++i) {
        ToImage(points[i]);
        DrawHandle(canvas, calibration, points[i], colour, kHandleHalf);
    }
}

void JxBandTool::MapCorners() {
    for (TImgPoint& corner : bandCornerPoints)
        ToImage(corner);
}

void JxBandTool::DrawBox(TCanvas& canvas, TColor colour) {
    canvas.Pen.Color = colour;
    canvas.Pen.Style = psDash;
    canvas.Pen.Width = 1;
    MapCorners();
    // Corners 0 and 3 are diagonal, so joining the corners in index order would draw a crossed
    // box.
    const int sides[4][2] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}};
    for (const auto& side : sides) {
        const TImgPoint& from = bandCornerPoints[side[0]];
        const TImgPoint& to = bandCornerPoints[side[1]];
        canvas.MoveTo(CanvasPixel(from.PixelX), CanvasPixel(from.PixelY));
        canvas.LineTo(CanvasPixel(to.PixelX), CanvasPixel(to.PixelY));
    }
}
