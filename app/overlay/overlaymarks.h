#pragma once
// The small drawing routines every layer of the live overlay shares: the '+' marks at points,
// the coordinate label, the drag rectangle, the point-cloud painters, the in-image test and the
// pen set-up. They draw on whatever canvas they are handed and map stage millimetres to pixels
// through the calibration they are handed, so the measuring interaction object wraps them with
// its own live image and calibration.
//
// Every double that becomes a pixel passes through ToPixel: a position that is not a number
// draws nothing, a far one is clamped rather than overflowing.

#include "canvas.h"
#include "imagerecords.h"

#include <cstdint>

class TCalibrate;
class TGrid;
class TImage;

namespace overlay {

// What the overlay draws on and maps with. Any pointer may be null: the routines that need it
// then draw nothing.
struct TOverlayView {
    TImage* LiveImage = nullptr;
    TCalibrate* Calibrate = nullptr;
    // The part frame the coordinate labels are shown in (the measuring set's).
    TGrid* Grid = nullptr;
    // Positions are shown in inch; the measuring set then holds its elements in inch.
    bool InchDisplay = false;
};

// The three roundings of the overlay, false for a value that is not a number:
// nearest with halves down (values already known to be at least 0), plus a half, truncation.
bool RoundNearest(double value, int& pixel);
bool RoundHalfUp(double value, int& pixel);
bool RoundTruncate(double value, int& pixel);

// The usual pen: width, solid, copy mode, clear brush, then the colour.
void SetDrawPen(TCanvas* canvas, int width, TColor colour);
// A horizontal then a vertical stroke of half size h about (x, y), sums clamped to the int range.
void DrawPlus(TCanvas* canvas, int x, int y, int h);

// '+' of half size 3 at the point's stage position mapped to pixels, in the given pen.
void DrawImgPointOn(const TCalibrate* calibrate, TCanvas* canvas, TColor colour, TImgPoint point, int width);
// The red '+' on the live image and, when the point is marked, its coordinate label.
void DrawImgPoint(const TOverlayView& view, int width, TImgPoint point);
// "(x,y)" in part coordinates, red "Tahoma" of cell height 15, its top-left at the point's stage
// position mapped to pixels (the caller's pixel X/Y are overwritten with it).
void DrawCoordinateLabel(const TOverlayView& view, TImgPoint& point);
// The label text of a stage position in millimetres: part coordinates in the displayed unit.
std::string CoordinateLabelText(const TOverlayView& view, double realX, double realY);
// The yellow outline of the rectangle being dragged; nothing unless dragging.
void DrawDragRectangle(TCanvas* canvas, bool dragging, TPoint start, TPoint end);
// One pixel of the colour at each point's mapped stage position.
void DrawPointGroup(const TCalibrate* calibrate, const TImgPointGroup& group, TColor colour, TCanvas* canvas,
                    int width);
// 0 < x <= width and 0 < y <= height of the image, on the unmapped pixel position.
bool IsPointInImage(const TImage* image, const TImgPoint& point);

} // namespace overlay
