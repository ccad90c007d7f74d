/*
 * Stretches raw pixel rows onto a canvas through a temporary image header, and saves a canvas
 * picture by copying it into a 24-bit image that writes the file. The source memory must stay
 * valid during the draw.
 */
#include "drawing.h"

#include "canvas.h"
#include "kzimage.h"

#include <QImage>
#include <climits>
#include <cmath>

namespace {

// Truncated size, or -1 when it is not a drawable number of pixels.
long long ScaledSize(int size, float scale) {
    const double v = std::trunc(static_cast<double>(size) * scale);
    // Tested while still a double, because converting NaN or an out-of-range value to an integer
    // is undefined. A size of 101 at scale 0.5 gives 50.
    if (!std::isfinite(v) || v < 0 || v > INT_MAX) return -1;
    return static_cast<long long>(v);
}

} // namespace

int KzStretchDraw(TCanvas* canvas, const unsigned char* first, int w, int h, int pitch, int bytesPerPixel,
                  const KzBitmapInfo& info, int x, int y, float scaleX, float scaleY) {
    if (!canvas || !first || w <= 0 || h <= 0 || pitch <= 0) return 0;
    if (bytesPerPixel != 1 && bytesPerPixel != 3) return 0;
    const long long dw = ScaledSize(w, scaleX);
    const long long dh = scaleY == 0.0f ? h : ScaledSize(h, scaleY);
    if (dw <= 0 || dh <= 0) return 0;
    QImage rows(first, w, h, pitch, bytesPerPixel == 1 ? QImage::Format_Indexed8 : QImage::Format_BGR888);
    if (rows.isNull()) return 0;
    if (bytesPerPixel == 1) {
        QList<QRgb> table(256);
        for (int i = 0; i < 256; ++i)
            table[i] = qRgb(info.palette[i].rgbRed, info.palette[i].rgbGreen, info.palette[i].rgbBlue);
        rows.setColorTable(table); // the table only: the pixels stay where they are
    }
    // Added in 64 bits and capped, since x plus a large width can exceed int.
    const long long right = std::min<long long>(static_cast<long long>(x) + dw, INT_MAX);
    const long long bottom = std::min<long long>(static_cast<long long>(y) + dh, INT_MAX);
    canvas->StretchDraw(TRect{x, y, static_cast<int>(right), static_cast<int>(bottom)}, rows);
    // Counts source rows, not canvas rows: 100 rows drawn at half height still return 100.
    return h;
}

bool SaveBmp(const QImage& picture, const std::filesystem::path& fileName) {
    KzImageC24 image;
    image.Resize(picture.width(), picture.height());
    // Resize reports nothing here, so the resulting size tells whether it took effect; writing
    // pixels without this test could run past the image.
    if (image.GetWidth() != picture.width() || image.GetHeight() != picture.height()) return false;
    // This format holds one 32-bit QRgb per pixel, which the row cast below depends on.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            // Asking for each pixel's address leaves the row order and padding to the image.
            auto* pixel = reinterpret_cast<KzC24*>(image.PixelAddress(x, y));
            *pixel = {static_cast<unsigned char>(qBlue(row[x])), static_cast<unsigned char>(qGreen(row[x])),
                      static_cast<unsigned char>(qRed(row[x]))};
        }
    }
    return image.SaveBmp(fileName);
}
