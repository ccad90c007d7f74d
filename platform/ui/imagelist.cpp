/*
 * Stores icons in one size and one pixel format, so that drawing can read their scan lines as
 * 32-bit pixels and copy them one by one.
 */
#include "imagelist.h"

#include "canvas.h"

int TImageList::Add(const QImage& icon) {
    QImage scaled = icon.size() == QSize(width_, height_) ? icon : icon.scaled(width_, height_);
    icons_.push_back(scaled.convertToFormat(QImage::Format_ARGB32));
    return Count() - 1;
}

void TImageList::Draw(TCanvas& canvas, int x, int y, int index) const {
    if (index < 0 || index >= Count()) return;
    const QImage& icon = icons_[static_cast<std::size_t>(index)];
    for (int row = 0; row < icon.height(); ++row) {
        const QRgb* line = reinterpret_cast<const QRgb*>(icon.constScanLine(row));
        // Nothing is blended: a pixel with alpha 1 is set just like one with alpha 255.
        for (int col = 0; col < icon.width(); ++col)
            if (qAlpha(line[col]) != 0) canvas.SetPixel(x + col, y + row, tavro::ColorFromRgb(line[col]));
    }
}
