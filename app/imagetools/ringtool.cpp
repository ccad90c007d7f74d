/*
 * Handles grabbing, dragging and the arrow of a ring-shaped band around a centre. Grab tests a
 * press and stores its base values; DragHandle works from those bases, so it needs a successful
 * Grab first. HoverCursor repeats Grab's tests in the same order without changing state, so the
 * cursor agrees with what a press would take. DrawRingArrow places the arrow from cursorPoint and
 * the current widths.
 */
#include "ringtool.h"

#include "point2d.h"
#include "toolgeometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kAnchorReachSquared = 20.0;

double SquaredDistance(const TImgPoint& p, double x, double y) {
    return (x - p.PixelX) * (x - p.PixelX) + (y - p.PixelY) * (y - p.PixelY);
}

} // namespace

int JxRingTool::Grab(int x, int y, double cx, double cy, double r, bool edgesGrabbable) {
    pressX = x;
    pressY = y;
    for (int i = 0; i < 3 && i < static_cast<int>(anchors.size()); ++i) {
        if (SquaredDistance(anchors[i], x, y) < kAnchorReachSquared) {
            dragging = true;
            grabbedHandle = i + 1;
            dragBase1 = CanvasPixel(anchors[i].PixelX);
            dragBase2 = CanvasPixel(anchors[i].PixelY);
            return grabbedHandle;
        }
    }
    if (!edgesGrabbable) return 0;
    const double d = std::hypot(x - cx, y - cy);
    if (OnRingEdge(d, r + outerWidth)) {
        grabbedHandle = 4;
        dragBase1 = CanvasPixel(outerWidth);
    } else if (OnRingEdge(d, r - innerWidth)) {
        grabbedHandle = 5;
        dragBase1 = CanvasPixel(innerWidth);
    } else {
        return 0;
    }
    dragging = true;
    dragBase2 = CanvasPixel(d);
    return grabbedHandle;
}

TCursor JxRingTool::HoverCursor(int x, int y, double cx, double cy, double r, bool edgesGrabbable) const {
    for (int i = 0; i < 3 && i < static_cast<int>(anchors.size()); ++i)
        if (SquaredDistance(anchors[i], x, y) < kAnchorReachSquared) return crCross;
    const double d = std::hypot(x - cx, y - cy);
    if (!edgesGrabbable || !(OnRingEdge(d, r + outerWidth) || OnRingEdge(d, r - innerWidth)))
        return crDefault;
    return SizeCursorForPolarAngle(ScreenPolarAngle(x - cx, y - cy));
}

void JxRingTool::DragHandle(int x, int y, double cx, double cy, double r, double minWidth,
                            double outerReach) {
    const double d = std::hypot(x - cx, y - cy);
    if (grabbedHandle >= 1 && grabbedHandle <= 3 && grabbedHandle <= static_cast<int>(anchors.size())) {
        TImgPoint& anchor = anchors[grabbedHandle - 1];
        // The sum is made in long long so that it cannot overflow 32 bits before ClampPixel. An
        // anchor at 150 pressed at 151 and moved to 160 lands on 159.
        anchor.PixelX = ClampPixel(static_cast<long long>(dragBase1) + x - pressX);
        anchor.PixelY = ClampPixel(static_cast<long long>(dragBase2) + y - pressY);
    } else if (grabbedHandle == 4) {
        outerWidth = std::min(std::max(dragBase1 + d - dragBase2, minWidth), r + outerReach);
    } else if (grabbedHandle == 5) {
        // The signs are reversed because moving towards the centre widens the inner band. The
        // upper limit is applied last and beats minWidth: with r 10 the width is at most 2.
        innerWidth = std::min(std::max(dragBase1 - d + dragBase2, minWidth), r - 8.0);
    }
}

void JxRingTool::DrawRingArrow(TCanvas& canvas, ArrowKind kind, double cx, double cy, double r) {
    ToImage(cursorPoint);
    const double mx = cursorPoint.PixelX, my = cursorPoint.PixelY;
    double scale = 1.0;
    if (kind == OuterInward || kind == InnerOutward) {
        if (r == 0) return; // no band to put the arrow on
        // A pointer on the curve itself puts the arrow exactly on the band edge: r 50.5 and
        // outerWidth 7 scale by 57.5 / 50.5, so 50.5 pixels out becomes 57.5.
        scale = (kind == OuterInward ? r + outerWidth : r - innerWidth) / r;
    }
    arrowCentreX = cx + (mx - cx) * scale;
    arrowCentreY = cy + (my - cy) * scale;
    const bool inward = kind == OuterInward || kind == PointerInward;
    const double dx = inward ? cx - mx : mx - cx, dy = inward ? cy - my : my - cy;
    DrawArrow(canvas, arrowCentreX, arrowCentreY, 90 - std::atan2(dy, dx) * 180 / kToolPi);
}
