// Clipping a line to the element drawing and drawing it: what is drawn is the part of the
// infinite line through the two points that falls on the drawing, with the end points that lie
// on it.

#include "geometry.h"
#include "line.h"
#include "pointlinedis.h"
#include "twolinecrosspoint.h"

#include <cstdlib>

namespace {

// The crossing of line with a border, truncated toward zero and clamped to the pixel range.
bool BorderCrossing(TTwoLineCrossPoint& cross, const TLine& line, const TLine& border, TPoint& pixel) {
    if (!cross.Intersect(line, border)) return false;
    TPoint result;
    if (!ToPixel(cross.GlobalX, result.x) || !ToPixel(cross.GlobalY, result.y)) return false;
    pixel = result;
    return true;
}

// Whether two offsets point the same way in X and in Y (0 counting with the positive values).
bool SameQuadrant(long long dx, long long dy, long long cx, long long cy) {
    return IsNonNegative(double(dx)) == IsNonNegative(double(cx)) &&
           IsNonNegative(double(dy)) == IsNonNegative(double(cy));
}

} // namespace

bool TLine::ClipToImage() {
    const double w = ImageWidth, h = ImageHeight;
    // Pixels taken as coordinates, before they were clamped into the int range: clamped apart,
    // the two coordinates of a far end would turn the line.
    const TLine line = Between(StartPoint.ExactPixelX(), StartPoint.ExactPixelY(), EndPoint.ExactPixelX(),
                               EndPoint.ExactPixelY());
    TTwoLineCrossPoint cross;
    TPoint left, right, top, bottom;
    // The borders as lines with their lengths (Intersect refuses a length of 0).
    const bool sides = BorderCrossing(cross, line, Between(0, 0, 0, 1), left) &&
                       BorderCrossing(cross, line, Between(w, 0, w, 1), right);
    const bool topAndBottom = BorderCrossing(cross, line, Between(0, 0, 1, 0), top) &&
                              BorderCrossing(cross, line, Between(0, h, 1, h), bottom);
    // Either pair spans the whole visible part; the side crossings are taken unless the bottom
    // crossing lies nearer to the left than the right border does.
    if (topAndBottom &&
        (!sides || std::abs(static_cast<long long>(right.x)) > std::abs(static_cast<long long>(bottom.x)))) {
        ClippedStart = top;
        ClippedEnd = bottom;
    } else if (sides) {
        ClippedStart = left;
        ClippedEnd = right;
    }
    // A line far from the centre is not drawn.
    TPoint2D centre;
    centre.GlobalX = w * 0.5;
    centre.GlobalY = h * 0.5;
    TPointLineDis toCentre;
    if (!toCentre.Compute(centre, line)) return false;
    toCentre.UpdateLengthAndDeltas();
    return toCentre.Length <= 2.0 * w;
}

void TLine::Draw(TCanvas* canvas) {
    Paint(canvas, Color, PenWidth, false);
}

void TLine::DrawColored(TCanvas* canvas, TColor color, int width) {
    Paint(canvas, color, width, true);
}

void TLine::Paint(TCanvas* canvas, TColor color, int width, bool colored) {
    if (!CheckCanvas(canvas)) return;
    ApplyPen(canvas, color, width);
    if (!IsInImage() || !ClipToImage()) return;
    auto drawPoint = [&](TPoint2D& point) {
        if (colored)
            point.DrawColored(canvas, color, width);
        else
            point.Draw(canvas);
    };
    const bool startIn = StartPoint.IsInImage(), endIn = EndPoint.IsInImage();
    if (startIn && endIn) {
        canvas->MoveTo(StartPoint.PixelX, StartPoint.PixelY);
        canvas->LineTo(EndPoint.PixelX, EndPoint.PixelY);
        drawPoint(StartPoint);
        drawPoint(EndPoint);
    } else if (startIn) {
        if (DrawTowardBorder(canvas, StartPoint, EndPoint)) drawPoint(StartPoint);
    } else if (endIn) {
        if (DrawTowardBorder(canvas, EndPoint, StartPoint)) drawPoint(EndPoint);
    } else {
        canvas->MoveTo(ClippedStart.x, ClippedStart.y);
        canvas->LineTo(ClippedEnd.x, ClippedEnd.y);
    }
}

bool TLine::DrawTowardBorder(TCanvas* canvas, const TPoint2D& from, const TPoint2D& toward) const {
    const long long x = from.PixelX, y = from.PixelY;
    const long long dx = toward.PixelX - x, dy = toward.PixelY - y;
    const TPoint* border = nullptr;
    if (SameQuadrant(dx, dy, ClippedStart.x - x, ClippedStart.y - y))
        border = &ClippedStart;
    else if (SameQuadrant(dx, dy, ClippedEnd.x - x, ClippedEnd.y - y))
        border = &ClippedEnd;
    if (!border) return false;
    canvas->MoveTo(from.PixelX, from.PixelY);
    canvas->LineTo(border->x, border->y);
    return true;
}

void TLine::DrawDual(TCanvas* first, TCanvas* second) {
    if (!CheckCanvas(first)) return;
    ApplyPen(first);
    DrawSegment(first, StartPoint, EndPoint);
    if (!second) return;
    ApplyPen(second, clBlack, PenWidth);
    DrawSegment(second, StartPoint, EndPoint);
}
