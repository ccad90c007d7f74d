/*
 * Turns presses, moves and releases into a two-anchor scan line, measures one edge point on it and
 * draws each stage. Releases place the anchors; once both stand, a left press on one drags it and
 * makes it the scan's start. A right release then runs the edge search and drops anchorCount to 0,
 * while anchors stays filled so that the outcome can still be drawn. The handlers record what to
 * show in releaseMarks and moveMarks, which Draw reads later.
 */
#include "pointmeasure.h"

#include "services.h"
#include "toolgeometry.h"

#include <cmath>

namespace {

constexpr int kDragMargin = 4;

void ZeroPositions(TImgPoint& point) {
    point.PixelX = point.PixelY = point.RealX = point.RealY = 0.0;
}

} // namespace

void JxPointMeasure::Attach(KzImageC24* frame, TImage* liveView, TCalibrate* calibrate,
                            TCursor* screenCursor) {
    AttachFrame(frame, liveView, calibrate, screenCursor);
    resultPoint = TImgPoint();
    anchorCount = grabbedHandle = 0;
    placing = dragging = measured = false;
    cursorPoint = TImgPoint();
    scanDirection = 0;
    arrowCentreX = arrowCentreY = 0.0;
    anchors.clear();
}

void JxPointMeasure::Reset() {
    anchorCount = grabbedHandle = 0;
    placing = dragging = false;
    scanDirection = 0;
    anchors.clear();
}

void JxPointMeasure::MouseDown(int x, int y, int button) {
    // This runs for whichever button is pressed, before the button test. anchorCount is already 0
    // after a measurement, so clearing anchors here brings the two back into step before the next
    // anchor is pushed.
    if (measured) {
        ClearMarks();
        anchors.clear();
        measured = false;
        scanDirection = 0;
    }
    if (button != 0) return;
    if (anchorCount < 2) {
        placing = true;
        return;
    }
    if (anchorCount == 2 && anchors.size() >= 2) {
        dragging = false;
        // When both anchors are within reach the first one wins. The grabbed anchor becomes the
        // start of the scan: handle 1 gives direction 0, handle 2 direction 1.
        if (WithinReach(anchors[0], x, y, kHandleReach)) {
            dragging = true;
            grabbedHandle = 1;
            scanDirection = 0;
        } else if (WithinReach(anchors[1], x, y, kHandleReach)) {
            dragging = true;
            grabbedHandle = 2;
            scanDirection = 1;
        }
    }
}

void JxPointMeasure::MouseMove(int x, int y) {
    NoteHover(x, y);
    if (anchorCount == 1) {
        ClearMarks();
        moveMarks[0] = true;
        cursorPoint = PointAt(x, y);
    }
    if (anchorCount == 2 && anchors.size() >= 2) {
        const bool overHandle =
            WithinReach(anchors[0], x, y, kHandleReach) || WithinReach(anchors[1], x, y, kHandleReach);
        SetCursor(overHandle ? crCross : crDefault);
        if (dragging) DragAnchor(x, y);
    }
}

void JxPointMeasure::DragAnchor(int x, int y) {
    ClampIntoView(x, y, kDragMargin, kDragMargin);
    if (grabbedHandle == 1 || grabbedHandle == 2) {
        TImgPoint& moved = anchors[grabbedHandle - 1];
        TImgPoint& other = anchors[2 - grabbedHandle];
        moved.PixelX = x;
        moved.PixelY = y;
        ToImage(other);
        // An outline along a pixel row or column keeps its previous arrow.
        if (moved.PixelX != other.PixelX && moved.PixelY != other.PixelY) {
            ClearMarks();
            moveMarks[grabbedHandle] = true;
            cursorPoint = PointAt(x, y);
        }
    }
    // The drag wrote pixel positions, so the stage positions have to follow before Draw calls
    // ToImage on the anchors again.
    ToStage(anchors[0]);
    ToStage(anchors[1]);
    moveMarks[3] = true;
}

bool JxPointMeasure::MouseUp(int x, int y, int button) {
    // A second anchor passes through both blocks: this one adds it and sets release mark 0, then a
    // left release replaces that with the outline mark. Two anchors on the same pixel give no
    // direction, so mark 0 stays.
    if (placing && anchorCount < 2) {
        cursorPoint = PointAt(x, y);
        ++anchorCount;
        anchors.push_back(PointAt(x, y));
        ClearMarks();
        releaseMarks[0] = true;
    }
    if (button == 0 && anchorCount == 2 && anchors.size() >= 2 &&
        (anchors[0].PixelX != anchors[1].PixelX || anchors[0].PixelY != anchors[1].PixelY)) {
        ClearMarks();
        releaseMarks[scanDirection == 0 ? 1 : 2] = true;
    }
    placing = dragging = false;
    if (button != 1 || anchorCount != 2) return false;

    measured = true;
    SetCursor(crDefault);
    ZeroPositions(resultPoint);
    const bool found = SearchEdge();
    ClearMarks();
    releaseMarks[found ? 3 : 4] = true;
    // With the count at 0 another right release measures nothing, but anchors keeps its points so
    // that Draw can show a failed outline in red.
    anchorCount = 0;
    return found;
}

// Unusable input and a line without an edge end alike: a low beep, zeroed positions and false. The
// size test comes first because the references below index two anchors.
bool JxPointMeasure::SearchEdge() {
    if (anchors.size() < 2 || !ConvertFrame()) {
        tavro::Beep(700, 50);
        ZeroPositions(resultPoint);
        return false;
    }
    const TImgPoint& start = anchors[scanDirection == 0 ? 0 : 1];
    const TImgPoint& end = anchors[scanDirection == 0 ? 1 : 0];
    const KzEdge* chosen = NearestEdgeOnLine(start.PixelX, start.PixelY, end.PixelX, end.PixelY);
    if (!chosen) {
        tavro::Beep(700, 50);
        ZeroPositions(resultPoint);
        return false;
    }
    tavro::Beep(1000, 50);
    resultPoint.PixelX = chosen->x;
    resultPoint.PixelY = chosen->y;
    const TImgPoint stage = PointAt(chosen->x, chosen->y);
    resultPoint.RealX = stage.RealX;
    resultPoint.RealY = stage.RealY;
    return true;
}

void JxPointMeasure::Draw() {
    if (TCanvas* canvas = ViewCanvas()) Draw(*canvas);
}

void JxPointMeasure::DrawDirection(TCanvas& canvas, const TImgPoint& from, const TImgPoint& to, double x,
                                   double y) {
    arrowCentreX = x;
    arrowCentreY = y;
    // Pixel Y grows downwards, so a scan to the right gives 90 - 0 = 90 and one straight down
    // gives 90 - 90 = 0.
    const double angle =
        90.0f - std::atan2(to.PixelY - from.PixelY, to.PixelX - from.PixelX) * 180.0 / kToolPi;
    DrawArrow(canvas, arrowCentreX, arrowCentreY, angle);
}

void JxPointMeasure::Draw(TCanvas& canvas) {
    if (anchors.empty()) return;
    const TCalibrate* cal = calibration;
    // Pictures of the whole outline need both anchors: after a Reset a mark may outlive them.
    const bool outline = anchors.size() >= 2;
    if (releaseMarks[0]) DrawHandle(canvas, cal, cursorPoint, clYellow, kHandleHalf);
    for (int mark = 1; mark <= 2; ++mark) {
        if (!releaseMarks[mark] || !outline) continue;
        ToImage(anchors[0]);
        ToImage(anchors[1]);
        DrawHandle(canvas, cal, anchors[0], clYellow, kHandleHalf);
        DrawHandle(canvas, cal, anchors[1], clYellow, kHandleHalf);
        DrawSegment(canvas, cal, anchors[0], anchors[1], clYellow);
        // Mark 1 runs from anchors[0] to anchors[1] and mark 2 the other way, matching the mark
        // MouseUp chose from scanDirection.
        const TImgPoint& from = anchors[mark - 1];
        const TImgPoint& to = anchors[2 - mark];
        DrawDirection(canvas, from, to, from.PixelX, from.PixelY);
    }
    if (releaseMarks[3]) DrawCross(canvas, cal, resultPoint);
    if (releaseMarks[4] && outline) {
        DrawHandle(canvas, cal, anchors[0], clRed, kHandleHalf);
        DrawHandle(canvas, cal, anchors[1], clRed, kHandleHalf);
        DrawSegment(canvas, cal, anchors[0], anchors[1], clRed);
    }
    if (moveMarks[0]) {
        DrawHandle(canvas, cal, anchors[0], clYellow, kHandleHalf);
        DrawSegment(canvas, cal, anchors[0], cursorPoint, clYellow);
    }
    for (int mark = 1; mark <= 2; ++mark) {
        if (!moveMarks[mark] || !outline) continue;
        // While dragging, the arrow sits at cursorPoint, the last dragged position that gave a
        // slanted outline, and not at the stored anchor.
        ToImage(cursorPoint);
        ToImage(anchors[0]);
        ToImage(anchors[1]);
        DrawDirection(canvas, anchors[mark - 1], anchors[2 - mark], cursorPoint.PixelX, cursorPoint.PixelY);
    }
    if (moveMarks[3] && outline) {
        DrawHandle(canvas, cal, anchors[0], clYellow, kHandleHalf);
        DrawHandle(canvas, cal, anchors[1], clYellow, kHandleHalf);
        DrawSegment(canvas, cal, anchors[0], anchors[1], clYellow);
    }
}
