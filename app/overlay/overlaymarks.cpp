/*
 * Maps stage positions to pixels through the calibration, rounds them and paints marks, labels and
 * dots on a canvas. A position whose rounding fails is left out. Pen, brush and font settings stay
 * on the canvas afterwards; DrawPlus uses whatever pen is current, so its caller sets one first.
 */
#include "overlaymarks.h"

#include "calibrate.h"
#include "geometry.h"
#include "grid.h"
#include "image.h"
#include "kdmessage.h"
#include "point2d.h"
#include "units.h"

#include <algorithm>
#include <cmath>

namespace overlay {

namespace {

// Both coordinates of a pixel position, or false when either is not a number.
template <typename Round> bool RoundPair(Round round, double x, double y, int& px, int& py) {
    // When x fails, py is not written, so callers must drop both values on false.
    return round(x, px) && round(y, py);
}

// The number as the display format shows it, without the padding blanks of the padded form.
std::string LabelNumber(double value) {
    std::string text = FormatPaddedNumber(value, MessageTable().NumberFormat);
    if (text.empty()) return text;
    // Counts blanks anywhere before the last character but erases that many from the front, which
    // relies on the padding being leading: two blanks before "1.5" remove two characters. The
    // empty check above keeps end() - 1 valid.
    const auto blanks = std::count(text.begin(), text.end() - 1, ' ');
    text.erase(0, static_cast<std::size_t>(blanks));
    return text;
}

} // namespace

bool RoundNearest(double value, int& pixel) {
    int n = 0;
    if (!ToPixel(value, n)) return false;
    // 2.5 leaves exactly 0.5 and stays 2, while 2.6 becomes 3. The sum is made in long long so
    // that a pixel already at the int limit cannot overflow.
    pixel = value - n > 0.5 ? ClampPixel(static_cast<long long>(n) + 1) : n;
    return true;
}

bool RoundHalfUp(double value, int& pixel) {
    // Here 2.5 becomes 3, where RoundNearest gives 2.
    return ToPixel(value + 0.5, pixel);
}

bool RoundTruncate(double value, int& pixel) {
    return ToPixel(value, pixel);
}

void SetDrawPen(TCanvas* canvas, int width, TColor colour) {
    if (!canvas) return;
    canvas->Pen.Width = width;
    canvas->Pen.Style = psSolid;
    canvas->Pen.Mode = pmCopy;
    canvas->Brush.Style = bsClear;
    canvas->Pen.Color = colour;
}

void DrawPlus(TCanvas* canvas, int x, int y, int h) {
    // Widened so that adding or subtracting h near the int limits cannot overflow before the
    // clamp.
    const long long cx = x, cy = y;
    canvas->MoveTo(ClampPixel(cx - h), y);
    canvas->LineTo(ClampPixel(cx + h), y);
    canvas->MoveTo(x, ClampPixel(cy - h));
    canvas->LineTo(x, ClampPixel(cy + h));
}

void DrawImgPointOn(const TCalibrate* calibrate, TCanvas* canvas, TColor colour, TImgPoint point, int width) {
    if (!canvas || !calibrate) return;
    SetDrawPen(canvas, width, colour);
    calibrate->PointToImage(point);
    int left = 0, right = 0, top = 0, bottom = 0, x = 0, y = 0;
    // All six values are rounded before the first stroke, so a bad coordinate leaves no half-drawn
    // cross.
    if (!RoundPair(RoundHalfUp, point.PixelX - 3, point.PixelX + 3, left, right) ||
        !RoundPair(RoundHalfUp, point.PixelY - 3, point.PixelY + 3, top, bottom) ||
        !RoundPair(RoundHalfUp, point.PixelX, point.PixelY, x, y))
        return;
    canvas->MoveTo(left, y);
    canvas->LineTo(right, y);
    canvas->MoveTo(x, top);
    canvas->LineTo(x, bottom);
}

void DrawImgPoint(const TOverlayView& view, int width, TImgPoint point) {
    if (!view.LiveImage) return;
    DrawImgPointOn(view.Calibrate, view.LiveImage->Canvas(), clRed, point, width);
    // The cross was mapped on its own copy, so the label maps this record again.
    if (point.Marked) DrawCoordinateLabel(view, point);
}

std::string CoordinateLabelText(const TOverlayView& view, double realX, double realY) {
    // In inch mode the part frame is held in inch: the stage millimetres are converted before the
    // frame is applied, so a translated origin is subtracted in its own unit.
    TPoint2D local;
    // In inch mode 25.4 enters the part frame as 1.
    local.GlobalX = view.InchDisplay ? MillimetresToInches(realX) : realX;
    local.GlobalY = view.InchDisplay ? MillimetresToInches(realY) : realY;
    local.LocalX = local.GlobalX;
    local.LocalY = local.GlobalY;
    local.GlobalToLocal(view.Grid);
    return "(" + LabelNumber(local.LocalX) + "," + LabelNumber(local.LocalY) + ")";
}

void DrawCoordinateLabel(const TOverlayView& view, TImgPoint& point) {
    if (!view.LiveImage || !view.Calibrate) return;
    TCanvas* canvas = view.LiveImage->Canvas();
    TFont font;
    font.Name = "Tahoma";
    font.Height = 15;
    font.Color = canvas->Font.Color;
    // Replaces the canvas font as a whole; the old colour is carried over only until red is set
    // below.
    canvas->Font = font;
    const std::string text = CoordinateLabelText(view, point.RealX, point.RealY);
    view.Calibrate->PointToImage(point);
    canvas->Font.Color = clRed;
    int x = 0, y = 0;
    if (!RoundPair(RoundTruncate, point.PixelX, point.PixelY, x, y)) return;
    canvas->TextOut(x, y, text);
}

void DrawDragRectangle(TCanvas* canvas, bool dragging, TPoint start, TPoint end) {
    if (!dragging || !canvas) return;
    canvas->Pen.Width = 1;
    canvas->Pen.Mode = pmCopy;
    canvas->Pen.Color = clYellow;
    // The clear brush keeps the image visible inside the outline. The corners are taken as pixels,
    // without mapping.
    canvas->Brush.Style = bsClear;
    canvas->Rectangle(start.x, start.y, end.x, end.y);
}

void DrawPointGroup(const TCalibrate* calibrate, const TImgPointGroup& group, TColor colour, TCanvas* canvas,
                    int width) {
    if (!canvas) return;
    SetDrawPen(canvas, width, colour);
    if (!calibrate) return;
    // Copied per point, so mapping leaves the group unchanged. The dots take their colour
    // directly, and the pen width does not affect them.
    for (TImgPoint point : group.Points) {
        calibrate->PointToImage(point);
        int x = 0, y = 0;
        if (RoundPair(RoundHalfUp, point.PixelX, point.PixelY, x, y)) canvas->SetPixel(x, y, colour);
    }
}

bool IsPointInImage(const TImage* image, const TImgPoint& point) {
    if (!image) return false;
    // The caller must have mapped the point first. In an image 640 wide, 0 is outside and 640
    // inside; a coordinate that is not a number fails the comparisons and counts as outside.
    return point.PixelX > 0 && point.PixelX <= image->Width() && point.PixelY > 0 &&
           point.PixelY <= image->Height();
}

} // namespace overlay
