/*
 * Collects the edge points found across a band between two anchors and delivers them as a group,
 * with no line fitted and no point rejected. Left presses place or drag the outline, and a right
 * release runs SearchEdges, which fills edgeCandidates, and then BuildResultGroup, which copies
 * them into resultGroup. The handlers only raise numbered requests; Draw carries them out, 0 to 5
 * for releases and 10 to 13 for moves. sideFlag, set by a press on a band edge, decides where the
 * scans start.
 */
#include "pointgroupmeasure.h"

#include "services.h"
#include "toolgeometry.h"

#include <cmath>

namespace {

constexpr double kDefaultHalfWidth = 6.0;
constexpr int kDragMargin = 4;
constexpr double kAxisTolerance = 0.001;

} // namespace

void JxPointGroupMeasure::Attach(KzImageC24* frame, TImage* liveView, TCalibrate* calibrate,
                                 TCursor* screenCursor) {
    AttachFrame(frame, liveView, calibrate, screenCursor);
    ClearBand(kDefaultHalfWidth);
    measured = sideFlag = false;
}

// Leaves measured alone, unlike Attach.
void JxPointGroupMeasure::Reset() {
    ClearBand(kDefaultHalfWidth);
    sideFlag = false;
}

// Corners 0 and 1 lie across the first anchor, 2 and 3 across the second, with 0 and 2 on the same
// side. Anchors (50, 0) and (50, 100) with half-width 6 give nx = -1, so corner 0 is (44, 0) and
// corner 1 (56, 0). Coinciding anchors take the horizontal case, which avoids a zero length.
void JxPointGroupMeasure::UpdateBand(std::vector<TImgPoint> points) {
    if (points.size() < 2) return;
    const double ax = points[0].PixelX, ay = points[0].PixelY, bx = points[1].PixelX, by = points[1].PixelY;
    const double r = halfWidth;
    double nx = 0, ny = 0;
    if (std::fabs(ay - by) <= kAxisTolerance) {
        ny = ax < bx ? 1 : -1;
    } else if (std::fabs(ax - bx) <= kAxisTolerance) {
        nx = ay >= by ? 1 : -1;
    } else {
        const double length = std::hypot(bx - ax, by - ay);
        nx = -(by - ay) / length;
        ny = (bx - ax) / length;
    }
    StoreCorners({Corner{ax + r * nx, ay + r * ny}, Corner{ax - r * nx, ay - r * ny},
                  Corner{bx + r * nx, by + r * ny}, Corner{bx - r * nx, by - r * ny}});
}

void JxPointGroupMeasure::MouseDown(int x, int y, int button) {
    if (measured) {
        ClearAfterMeasure(kDefaultHalfWidth);
        sideFlag = false;
    }
    if (button != 0) return;
    if (anchorCount < 2) placing = true;
    if (searched) StartOver(kDefaultHalfWidth);
    // A grabbed anchor ends the press here, so it takes precedence over a band edge.
    if (anchorCount != 2 || anchors.size() < 2 || GrabAnchor(x, y)) return;
    if (OnBandEdge(anchors[0], anchors[1], halfWidth, x, y)) {
        dragging = true;
        grabbedHandle = 3;
        const double to0 = std::pow(x - bandCorners[0].x, 2) + std::pow(y - bandCorners[0].y, 2);
        const double to1 = std::pow(x - bandCorners[1].x, 2) + std::pow(y - bandCorners[1].y, 2);
        // True when the press is on the side of corner 0; a tie counts as that side too.
        sideFlag = to0 - to1 < 0.001;
    }
}

void JxPointGroupMeasure::MouseMove(int x, int y) {
    NoteHover(x, y);
    if (anchorCount == 1) RubberBand(x, y);
    if (anchorCount != 2 || anchors.size() < 2) return;
    SetCursor(HoverCursor(x, y, OnBandEdge(anchors[0], anchors[1], halfWidth, x, y)));
    if (!dragging) return;
    // The cursor shape above is chosen from the raw mouse position; only the drag uses the clamped
    // one.
    ClampIntoView(x, y, kDragMargin, kDragMargin);
    ClearMarks();
    if (grabbedHandle == 1 || grabbedHandle == 2) {
        TImgPoint& moved = anchors[grabbedHandle - 1];
        moved.PixelX = x;
        moved.PixelY = y;
        // Refreshes the anchor that is not dragged from its stage position; the dragged one keeps
        // the mouse pixels.
        ToImage(anchors[2 - grabbedHandle]);
    } else if (grabbedHandle == 3) {
        halfWidth = DraggedHalfWidth(x, y);
    }
    UpdateBand(anchors);
    StoreDraggedAnchors();
    Request(11) = true;
    if (DistinctAnchors()) Request(sideFlag ? 13 : 12) = true;
}

bool JxPointGroupMeasure::MouseUp(int x, int y, int button) {
    if (placing && anchorCount < 2) PlaceAnchor(x, y);
    if (placing && anchorCount == 2) {
        ClearMarks();
        Request(1) = true;
    }
    if (button == 0 && anchorCount == 2 && DistinctAnchors()) {
        ClearMarks();
        Request(sideFlag ? 3 : 2) = true;
    }
    placing = dragging = false;
    if (button != 1 || anchorCount != 2) return false;

    measured = true;
    SetCursor(crDefault);
    searched = true;
    SearchEdges(1);
    const bool ok = BuildResultGroup();
    ClearMarks();
    tavro::Beep(ok ? 1000 : 700, 50);
    Request(ok ? 4 : 5) = true;
    edgeCandidates.clear();
    // Must come after SearchEdges, which needs the anchors, not the count. With the count at 0 no
    // handle can be grabbed, while the anchors remain for Draw.
    anchorCount = 0;
    return ok;
}

// One line per pixel, with i below the length: length 50 and first 1 give 1 to 49, 49 lines.
// Coinciding anchors give none.
std::vector<JxPointGroupMeasure::ScanLine> JxPointGroupMeasure::LayScanLines(int first) const {
    std::vector<ScanLine> lines;
    if (anchors.size() < 2) return lines;
    const TImgPoint& a = anchors[0];
    const TImgPoint& b = anchors[1];
    const double length = std::hypot(b.PixelX - a.PixelX, b.PixelY - a.PixelY);
    const double dx = b.PixelX - a.PixelX, dy = b.PixelY - a.PixelY;
    double ux = 0, uy = 0;
    AxisStep(dx, dy, ux, uy);
    const bool horizontal = a.PixelY == b.PixelY && std::fabs(dx) > kAxisTolerance;
    const bool vertical = a.PixelX == b.PixelX;
    for (long long i = first; static_cast<double>(i) < length; ++i) {
        const double d = static_cast<double>(i);
        Corner p, q;
        if (horizontal || vertical) {
            // The offset is always added, so the walk has to start at the anchor with the smaller
            // coordinate. For a at (100, 20) and b at (60, 20) it starts from corners 2 and 3 and
            // covers x = 61 to 99.
            const bool fromB = horizontal ? a.PixelX > b.PixelX : a.PixelY > b.PixelY;
            p = bandCorners[fromB ? 2 : 0];
            q = bandCorners[fromB ? 3 : 1];
            (horizontal ? p.x : p.y) += d;
            (horizontal ? q.x : q.y) += d;
        } else {
            p = {bandCorners[0].x + d * ux, bandCorners[0].y + d * uy};
            q = {bandCorners[1].x + d * ux, bandCorners[1].y + d * uy};
        }
        lines.push_back({p, q});
    }
    return lines;
}

void JxPointGroupMeasure::SearchEdges(int first) {
    UpdateBand(anchors);
    const std::vector<ScanLine> lines = LayScanLines(first);
    if (lines.empty() || !ConvertFrame()) return;
    for (const ScanLine& line : lines) {
        // The scan's start matters because the edge nearest to it is the one returned.
        const Corner from = sideFlag ? line.p : line.q, to = sideFlag ? line.q : line.p;
        if (const KzEdge* edge = NearestEdgeOnLine(from.x, from.y, to.x, to.y))
            edgeCandidates.push_back(PointAt(edge->x, edge->y));
    }
}

// Clears the group first, so a failed measurement leaves it empty instead of holding the previous
// points. A single candidate is enough for success.
bool JxPointGroupMeasure::BuildResultGroup() {
    resultGroup.Points.clear();
    if (edgeCandidates.empty()) return false;
    resultGroup.Points = edgeCandidates;
    return true;
}

void JxPointGroupMeasure::Draw() {
    if (TCanvas* canvas = ViewCanvas()) Draw(*canvas);
}

void JxPointGroupMeasure::DrawBand(TCanvas& canvas, std::vector<TImgPoint> points, TColor colour) {
    DrawHandles(canvas, points, colour, 2);
    DrawSegment(canvas, calibration, points[0], points[1], colour);
    DrawBox(canvas, colour);
}

void JxPointGroupMeasure::DrawSideArrow(TCanvas& canvas, bool side02) {
    DrawAcrossArrow(canvas, bandCornerPoints[side02 ? 0 : 1], bandCornerPoints[side02 ? 2 : 3],
                    side02 ? 1 : 0, arrowPointX, arrowPointY);
}

// Works on a copy of the group, so mapping the points to the current image leaves resultGroup
// unchanged.
void JxPointGroupMeasure::DrawGroupPixels(TCanvas& canvas, TImgPointGroup group) {
    for (TImgPoint& p : group.Points) {
        ToImage(p);
        canvas.SetPixel(CanvasPixel(p.PixelX), CanvasPixel(p.PixelY), clBlue);
    }
}

void JxPointGroupMeasure::Draw(TCanvas& canvas) {
    if (anchors.empty()) return;
    // The band and the arrows need both anchors: after a Reset a request may outlive them.
    const bool band = anchors.size() >= 2;
    // UpdateBand reads pixel positions, so both anchors are mapped from the stage before it.
    auto refreshedBand = [&] {
        ToImage(anchors[0]);
        ToImage(anchors[1]);
        UpdateBand(anchors);
        DrawBand(canvas, anchors, clYellow);
    };
    if (Request(0)) DrawHandle(canvas, calibration, cursorPoint, clYellow, kHandleHalf);
    if (band) {
        if (Request(1)) refreshedBand();
        if (Request(2)) {
            refreshedBand();
            DrawSideArrow(canvas, false);
        }
        if (Request(3)) {
            refreshedBand();
            DrawSideArrow(canvas, true);
        }
    }
    if (Request(4)) DrawGroupPixels(canvas, resultGroup);
    // Red shows the band of a search that found no edge.
    if (Request(5) && band) DrawBand(canvas, anchors, clRed);
    if (Request(10)) {
        DrawHandle(canvas, calibration, anchors[0], clYellow, kHandleHalf);
        DrawSegment(canvas, calibration, anchors[0], cursorPoint, clYellow);
    }
    if (band) {
        if (Request(11)) DrawBand(canvas, anchors, clYellow);
        if (Request(12)) DrawSideArrow(canvas, false);
        if (Request(13)) DrawSideArrow(canvas, true);
    }
}
