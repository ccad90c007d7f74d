/*
 * Keeps a picture's recorded size and its bitmap in step, fills a picture with one colour, and
 * screens the keys typed into numeric edits. Resizing builds a new bitmap and copies the old one
 * into it; the box fill resizes first and then paints through the picture's canvas.
 */
#include "image.h"

#include <QPainter>
#include <algorithm>

TImage::TImage(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), canvas_(width_, height_) {}

void TImage::SetSize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    QImage resized(width, height, QImage::Format_RGB32);
    resized.fill(tavro::RgbFromColor(clWhite));
    // A zero width or height gives a null QImage, which a QPainter cannot paint on. The painter
    // ends with this block, before the bitmap is moved.
    if (!resized.isNull() && !canvas_.Bitmap().isNull()) {
        QPainter painter(&resized);
        painter.drawImage(0, 0, canvas_.Bitmap());
    }
    canvas_.Bitmap() = std::move(resized);
}

void FillCanvasBox(TImage* image, int width, int height, TColor color) {
    if (!image) return;
    image->SetSize(width, height);
    TCanvas* canvas = image->Canvas();
    const TBrush kept = canvas->Brush;
    canvas->Brush.Color = color;
    canvas->Brush.Style = bsSolid;
    // The picture's own size counts here, since SetSize raises a negative argument to 0.
    canvas->FillRect({0, 0, image->Width(), image->Height()});
    canvas->Brush = kept;
}

void FilterNumericKey(const std::string& text, char& key) {
    if (text.empty()) return;
    if (text == "-" && key == '-') {
        key = 0;
        return;
    }
    // A leading zero can only go on as a decimal fraction.
    if (text == "0" || text == "-0") {
        key = '.';
        return;
    }
    if (key == '.') {
        if (text.find('.') != std::string::npos) key = 0;
        return;
    }
    const bool passes = key == '-' || key == 8 || (key >= '0' && key <= '9');
    if (!passes) key = 0;
}
