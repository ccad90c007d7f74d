#pragma once
// What the circle and the arc tool share: three anchors on a curve and a band of innerWidth
// pixels inside and outerWidth outside it. Anchors are grabbed by squared distance below 20 and
// dragged at their offset from the press; a band edge is grabbed within 3 pixels and dragged to
// a new width; the grabbed edge chooses the side the search starts from, shown by an arrow.

#include "jxtool.h"
#include "toolgeometry.h"

class JxRingTool : public JxTool {
public:
    double innerWidth = 7.0;
    double outerWidth = 7.0;
    // At the grabbing press: the anchor's pixel x and y, or the band width and the press's
    // distance from the centre (handles 4 and 5), truncated.
    std::int32_t dragBase1 = 0;
    std::int32_t dragBase2 = 0;
    std::int32_t pressX = 0;
    std::int32_t pressY = 0;
    double arrowCentreX = 0.0;
    double arrowCentreY = 0.0;

    // Where the drawing puts the scan arrow and which way it points.
    enum ArrowKind { OuterInward, InnerOutward, PointerOutward, PointerInward };

protected:
    JxRingTool() = default;
    ~JxRingTool() = default;

    // The grab of a left press with three anchors about the pixel centre (cx, cy) and radius r:
    // 1 to 3 an anchor (stored pixel positions), 4 the outer band edge, 5 the inner one (either
    // only where edgesGrabbable), 0 nothing. Sets pressX/Y, dragging, grabbedHandle and the drag
    // bases on a grab.
    int Grab(int x, int y, double cx, double cy, double r, bool edgesGrabbable);
    // The hover cursor: a cross over an anchor, the sizing cursor across a grabbable band edge.
    TCursor HoverCursor(int x, int y, double cx, double cy, double r, bool edgesGrabbable) const;
    // Moves the grabbed anchor at its offset, or sets the grabbed band width from the clamped
    // mouse: at least minWidth, at most r + outerReach outside and r - 8 inside (applied last).
    void DragHandle(int x, int y, double cx, double cy, double r, double minWidth, double outerReach);
    // The red arrow on the ray from the centre through the pointer, by kind.
    void DrawRingArrow(TCanvas& canvas, ArrowKind kind, double cx, double cy, double r);

    // The pictures the marks ask for, in mark order: handles of the placed anchors (release 0);
    // the band with its arrow (release 1 to 5); the result (release 6); the band in red
    // (release 7); the rubber band through two anchors (move 0); the band with its arrow while
    // dragging (four move marks from firstDragMark). outline(ring, colour, count) draws the
    // outline, arrow(kind) the arrow, result() the measured curve. Pictures that need more
    // anchors than stand are skipped: after a Reset in mid-outline a mark may outlive them.
    template <class Outline, class Arrow, class Result>
    void DrawMarks(TCanvas& canvas, int firstDragMark, Outline outline, Arrow arrow, Result result) {
        if (anchors.empty()) return;
        const int count = anchors.size() < 3 ? static_cast<int>(anchors.size()) : 3;
        if (releaseMarks[0])
            for (int i = 0; i < count; ++i)
                DrawHandle(canvas, calibration, anchors[i], clYellow, kHandleHalf);
        const ArrowKind releaseArrows[] = {OuterInward, InnerOutward, PointerOutward, OuterInward,
                                           PointerInward};
        for (int mark = 1; mark <= 5; ++mark)
            if (releaseMarks[mark] && count == 3) {
                outline(true, clYellow, 3);
                arrow(releaseArrows[mark - 1]);
            }
        if (releaseMarks[6]) result();
        if (releaseMarks[7] && count == 3) outline(true, clRed, 3);
        if (moveMarks[0] && count >= 2) outline(false, clYellow, 2);
        const ArrowKind dragArrows[] = {InnerOutward, PointerOutward, OuterInward, PointerInward};
        for (int i = 0; i < 4; ++i)
            if (moveMarks[firstDragMark + i] && count == 3) {
                outline(true, clYellow, 3);
                arrow(dragArrows[i]);
            }
    }
};
