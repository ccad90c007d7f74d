#pragma once
// Layers of the measurement overlay that need only what they draw: the stage markers of the
// point-by-point tools.

#include "overlaymarks.h"

#include <vector>

namespace overlay {

// Stage measure modes that show their collected points: point, line, circle, ellipse, arc and
// point group.
bool StageModeShowsPoints(int stageMeasureMode);
// A red '+' of half size 3 at each stage point mapped at the current stage position, 1 px,
// solid, copy, clear brush; marks off the image are clipped by the canvas.
void DrawStageMarkers(const TOverlayView& view, const std::vector<TImgPoint>& points);

} // namespace overlay
