#pragma once
// What the point-group and the edge-point tool share: two anchors A and B, a straight search
// band of half-width halfWidth with four corners, the grab of an anchor within 4 pixels or of a
// long band side, drags held 4 pixels inside the view, and the band's drawing. The tools differ
// in the band's layout, the scan lines and the result.

#include "jxtool.h"

#include <array>

class JxBandTool : public JxTool {
public:
    struct Corner {
        double x = 0.0;
        double y = 0.0;
    };

    std::vector<TImgPoint> toolPoints; // A and B as last placed or dragged
    std::vector<TImgPoint> edgeCandidates;
    std::array<Corner, 4> bandCorners{};
    std::array<TImgPoint, 4> bandCornerPoints;
    double halfWidth = 0.0;
    bool searched = false;

    // Draw requests are the twenty marks: releaseMarks[i] is request i, moveMarks[i] request 10 + i.
    bool& Request(int index) { return index < 10 ? releaseMarks[index] : moveMarks[index - 10]; }

protected:
    JxBandTool() = default;
    ~JxBandTool() = default;

    // Attach's and Reset's clearing, with the tool's default half-width.
    void ClearBand(double defaultHalfWidth);
    // The first press after a search, of any button: the band is cleared.
    void ClearAfterMeasure(double defaultHalfWidth);
    // A left press after a search: a new band starts.
    void StartOver(double defaultHalfWidth);
    // The corners into bandCorners and bandCornerPoints (with their stage positions).
    void StoreCorners(const std::array<Corner, 4>& corners);
    // A left press with two anchors: A, then B within 4 pixels (handles 1 and 2); false when
    // neither is in reach.
    bool GrabAnchor(int x, int y);
    // The rubber band of one anchor: request 10 at the mouse.
    void RubberBand(int x, int y);
    // The hover cursor: a cross over an anchor, the sizing cursor of the A-B direction where
    // onEdge holds, else the default.
    TCursor HoverCursor(int x, int y, bool onEdge) const;
    // The drag of a band side: the perpendicular distance of (x, y) from the line A-B in vector
    // form; |y - A.y| for coinciding anchors.
    double DraggedHalfWidth(int x, int y) const;
    // After a drag step: the anchors to stage and into toolPoints.
    void StoreDraggedAnchors();
    // Places an anchor at the release position: into anchors, toolPoints and cursorPoint.
    void PlaceAnchor(int x, int y);
    bool DistinctAnchors() const;

    // Handles at the first `count` anchors; the box of the four corners, dashed, 0-1, 2-3, 0-2,
    // 1-3, corners mapped first (in place).
    void DrawHandles(TCanvas& canvas, std::vector<TImgPoint> points, TColor colour, int count);
    void DrawBox(TCanvas& canvas, TColor colour);
    void MapCorners();
};
