/*
 * Supplies what the interactive tools share: attached frame and view, conversion between pixel and
 * stage positions, draw marks, edge search along a line, and hit tests with matching cursors. For
 * a search, ConvertFrame must first fill the grey image; NearestEdgeOnLine then picks an edge and
 * RefinedEdge settles its final position. The free functions at the end keep no state and work on
 * pixel geometry.
 */
#include "jxtool.h"

#include "edgelocate.h"
#include "image.h"
#include "toolgeometry.h"

#include <algorithm>
#include <cmath>

void JxTool::ClearMarks() {
    releaseMarks.fill(false);
    moveMarks.fill(false);
}

// Stores bare pointers, so the attached objects must outlive their use by the tool.
void JxTool::AttachFrame(KzImageC24* frame, TImage* liveView, TCalibrate* calibrate, TCursor* screenCursor) {
    colourFrame = frame;
    view = liveView;
    calibration = calibrate;
    cursor = screenCursor;
}

// Hovering updates the point until the first anchor stands; after that the tools set it
// themselves.
void JxTool::NoteHover(int x, int y) {
    if (anchorCount == 0 && !dragging) cursorPoint = PointAt(x, y);
}

void JxTool::SetCursor(TCursor id) const {
    if (cursor) *cursor = id;
}

// Pixels are set first because the stage side is derived from them; without a calibration it keeps
// its default.
TImgPoint JxTool::PointAt(double x, double y) const {
    TImgPoint point;
    point.PixelX = x;
    point.PixelY = y;
    ToStage(point);
    return point;
}

void JxTool::ToStage(TImgPoint& point) const {
    if (calibration) calibration->PointToStage(point);
}

void JxTool::ToImage(TImgPoint& point) const {
    MapToImage(calibration, point);
}

bool JxTool::ConvertFrame() {
    if (!colourFrame) return false;
    ConvertColorToGray(*colourFrame, greyImage);
    // An empty or differently sized grey image counts as a failed conversion.
    return greyImage.GetWidth() > 0 && greyImage.GetWidth() == colourFrame->GetWidth() &&
           greyImage.GetHeight() == colourFrame->GetHeight();
}

void JxTool::ClampIntoView(int& x, int& y, int low, int highMargin) const {
    const int width = view ? view->Width() : 0;
    const int height = view ? view->Height() : 0;
    // The upper limit is applied last and wins in a view too small for both. A width of 640 with
    // low 2 and margin 0 allows 2 to 640.
    x = std::min(std::max(x, low), width - highMargin);
    y = std::min(std::max(y, low), height - highMargin);
}

TCanvas* JxTool::ViewCanvas() const {
    return view ? view->Canvas() : nullptr;
}

// Distance is measured from (x1, y1), so the order of the ends matters. The result points to a
// member that the next call overwrites; copy what you need first.
const KzEdge* JxTool::NearestEdgeOnLine(double x1, double y1, double x2, double y2) {
    edgeMeasure.SetGradientThreshold(20);
    edgeMeasure.SetLine(CanvasPixel(x1), CanvasPixel(y1), CanvasPixel(x2), CanvasPixel(y2));
    edgeMeasure.Measure(&greyImage, true, true);
    const KzEdge* nearest[2] = {nullptr, nullptr}; // falling, rising
    double distance[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        const int kind = k == 0 ? 1 : 0;
        const int count = edgeMeasure.GetEdgeCount(kind);
        for (int j = 0; j < count; ++j) {
            const KzEdge* edge = edgeMeasure.GetEdge(kind, 2, j);
            if (!edge) continue;
            const double d = std::hypot(edge->x - x1, edge->y - y1);
            // Among equally distant edges of one kind the later one is taken.
            if (!nearest[k] || d <= distance[k]) {
                nearest[k] = edge;
                distance[k] = d;
            }
        }
    }
    // A falling edge at 12 loses to a rising one at 9; at equal distance the falling edge wins.
    const bool rising = !nearest[0] || (nearest[1] && distance[1] < distance[0]);
    const KzEdge* chosen = rising ? nearest[1] : nearest[0];
    if (!chosen) return nullptr;
    return RefinedEdge(*chosen, rising, x1, y1, x2, y2);
}

const KzEdge* JxTool::RefinedEdge(const KzEdge& edge, bool rising, double x1, double y1, double x2,
                                  double y2) {
    refinedEdge = edge;
    // The search starts from the found edge's foot on the exact line.
    const double dx = x2 - x1, dy = y2 - y1;
    const double squared = dx * dx + dy * dy;
    if (!(squared > 0)) return nullptr;
    // For a line from (0, 0) to (10, 0) and an edge at (4, 1), along is 40 / 100 = 0.4 and the
    // foot is (4, 0).
    const double along = ((edge.x - x1) * dx + (edge.y - y1) * dy) / squared;
    double x = x1 + along * dx, y = y1 + along * dy;
    if (!KzLocateEdgeOnLine(greyImage.Pixels(), x, y, dx, dy, rising)) return nullptr;
    refinedEdge.x = static_cast<float>(x);
    refinedEdge.y = static_cast<float>(y);
    return &refinedEdge;
}

bool WithinReach(const TImgPoint& point, double x, double y, double reach) {
    return std::hypot(x - point.PixelX, y - point.PixelY) <= reach;
}

// Needs two anchors and from equal to 0 or 1; the arrow runs from that anchor's side towards the
// other, midway between the corners.
void JxTool::DrawAcrossArrow(TCanvas& canvas, TImgPoint& c1, TImgPoint& c2, int from, double& arrowX,
                             double& arrowY) {
    ToImage(c1);
    ToImage(c2);
    ToImage(anchors[0]);
    ToImage(anchors[1]);
    arrowX = (c1.PixelX + c2.PixelX) / 2;
    arrowY = (c1.PixelY + c2.PixelY) / 2;
    const TImgPoint& a = anchors[from];
    const TImgPoint& b = anchors[1 - from];
    DrawArrow(canvas, arrowX, arrowY, -std::atan2(b.PixelY - a.PixelY, b.PixelX - a.PixelX) * 180 / kToolPi);
}

double AxisDistance(const TImgPoint& a, const TImgPoint& b, double x, double y) {
    const double dx = b.PixelX - a.PixelX, dy = b.PixelY - a.PixelY;
    const double length = std::hypot(dx, dy);
    // Coincident anchors have no direction; the axis is then taken as vertical.
    if (length == 0) return std::fabs(x - a.PixelX);
    return std::fabs(dx * (y - a.PixelY) - dy * (x - a.PixelX)) / length;
}

void AxisStep(double dx, double dy, double& ux, double& uy) {
    // The direction comes from whole-pixel differences unless both truncate to zero: (3.9, -4.2)
    // becomes (3, -4) and yields (0.6, -0.8).
    const double tx = std::trunc(dx), ty = std::trunc(dy);
    const double phi = tx == 0 && ty == 0 ? std::atan2(std::fabs(dy), std::fabs(dx))
                                          : std::atan2(std::fabs(ty), std::fabs(tx));
    ux = (dx > 0 ? 1 : -1) * std::cos(phi);
    uy = (dy > 0 ? 1 : -1) * std::sin(phi);
}

bool BesideSegment(const TImgPoint& a, const TImgPoint& b, double x, double y) {
    const double dx = b.PixelX - a.PixelX, dy = b.PixelY - a.PixelY;
    // The projection is compared with the squared length, which avoids a division; both ends count
    // as beside.
    const double along = dx * (x - a.PixelX) + dy * (y - a.PixelY);
    return along >= 0 && along <= dx * dx + dy * dy;
}

bool OnBandEdge(const TImgPoint& a, const TImgPoint& b, double w, double x, double y) {
    const double d = AxisDistance(a, b, x, y);
    // With w = 10, distances strictly between 7 and 13 qualify.
    return d > w - 3.0 && d < w + 3.0 && BesideSegment(a, b, x, y);
}

// Takes degrees from -180 to 180 and returns the cursor pointing across that direction.
TCursor SizeCursorForDirection(double t) {
    const double folded = std::fabs(t); // the table is symmetric about the x axis
    if (folded <= 5 || folded >= 175) return crSizeNS;
    if (folded >= 85 && folded <= 95) return crSizeWE;
    // Over 5 and under 85 or over -175 and under -95: NE-SW; the mirrored bands: NW-SE.
    const bool rising = (t > 5 && t < 85) || (t > -175 && t < -95);
    return rising ? crSizeNESW : crSizeNWSE;
}

double ScreenPolarAngle(double dx, double dy) {
    const double d = std::hypot(dx, dy);
    double t = d >= 0.0001 ? std::acos(std::clamp(dx / d, -1.0, 1.0)) : 0.0;
    // The arccosine cannot tell up from down, so negative dy is mirrored: (0, -5) gives 270
    // degrees, not 90.
    if (dy < 0) t = 2 * kToolPi - t;
    return t;
}

bool OnRingEdge(double d, double edgeRadius) {
    return std::fabs(d - edgeRadius) <= 3.0;
}

// Expects radians from 0 up to a full turn, split into 45 degree sectors. With y running down, 45
// degrees lies at the lower right, hence NWSE.
TCursor SizeCursorForPolarAngle(double t) {
    const double q = kToolPi * 0.25;
    if ((t >= 0 && t <= 0.5 * q) || (t >= 7.5 * q && t < 8 * q) || (t >= 3.5 * q && t <= 4.5 * q))
        return crSizeWE;
    if ((t > 0.5 * q && t < 1.5 * q) || (t > 4.5 * q && t < 5.5 * q)) return crSizeNWSE;
    if ((t >= 1.5 * q && t <= 2.5 * q) || (t >= 5.5 * q && t <= 6.5 * q)) return crSizeNS;
    return crSizeNESW;
}
