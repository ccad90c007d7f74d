#include "jxtool.h"

#include "image.h"
#include "toolgeometry.h"

#include <algorithm>
#include <cmath>

void JxTool::ClearMarks() {
    releaseMarks.fill(false);
    moveMarks.fill(false);
}

void JxTool::AttachFrame(KzImageC24* frame, TImage* liveView, TCalibrate* calibrate, TCursor* screenCursor) {
    colourFrame = frame;
    view = liveView;
    calibration = calibrate;
    cursor = screenCursor;
}

void JxTool::SetCursor(TCursor id) const {
    if (cursor) *cursor = id;
}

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
    return greyImage.GetWidth() > 0 && greyImage.GetWidth() == colourFrame->GetWidth() &&
           greyImage.GetHeight() == colourFrame->GetHeight();
}

void JxTool::ClampIntoView(int& x, int& y, int margin) const {
    const int width = view ? view->Width() : 0;
    const int height = view ? view->Height() : 0;
    x = std::min(std::max(x, margin), width - margin);
    y = std::min(std::max(y, margin), height - margin);
}

TCanvas* JxTool::ViewCanvas() const {
    return view ? view->Canvas() : nullptr;
}

void JxTool::MeasureLine(double x1, double y1, double x2, double y2) {
    edgeMeasure.SetGradientThreshold(20);
    edgeMeasure.SetLine(CanvasPixel(x1), CanvasPixel(y1), CanvasPixel(x2), CanvasPixel(y2));
    edgeMeasure.Measure(&greyImage, true, true);
}

bool WithinReach(const TImgPoint& point, double x, double y, double reach) {
    return std::hypot(x - point.PixelX, y - point.PixelY) <= reach;
}
