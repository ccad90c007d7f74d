/*
 * Picks the stage modes whose collected points are shown and paints those points as red crosses,
 * mapped through the calibration's stage position.
 */
#include "overlaylayers.h"

#include "calibrate.h"
#include "image.h"

namespace overlay {

bool StageModeShowsPoints(int stageMeasureMode) {
    switch (stageMeasureMode) {
    case 0:
    case 1:
    case 2:
    case 4:
    case 15:
    case 17:
        return true;
    default:
        return false;
    }
}

void DrawStageMarkers(const TOverlayView& view, const std::vector<TImgPoint>& points) {
    if (!view.LiveImage || !view.Calibrate) return;
    TCanvas* canvas = view.LiveImage->Canvas();
    SetDrawPen(canvas, 1, clRed);
    const std::size_t count = points.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Mapping writes the pixel fields, so it works on a copy and the caller's points stay as
        // they were.
        TImgPoint point = points[i];
        view.Calibrate->StagePointToImage(point);
        // Each end truncated on its own, as the marks have always been placed.
        int x = 0, y = 0, left = 0, right = 0, top = 0, bottom = 0;
        // A failed rounding skips this mark only. With PixelX 1.5 the ends become -1 and 4 about x
        // 1, so the arms are 2 and 3 long.
        if (!RoundTruncate(point.PixelX, x) || !RoundTruncate(point.PixelY, y) ||
            !RoundTruncate(point.PixelX - 3, left) || !RoundTruncate(point.PixelX + 3, right) ||
            !RoundTruncate(point.PixelY - 3, top) || !RoundTruncate(point.PixelY + 3, bottom))
            continue;
        canvas->MoveTo(left, y);
        canvas->LineTo(right, y);
        canvas->MoveTo(x, top);
        canvas->LineTo(x, bottom);
    }
}

} // namespace overlay
