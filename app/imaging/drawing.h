#pragma once
// Drawing of pixel rows into a canvas, shared by regions and images. The canvas reads the rows
// in place: nothing is copied.

#include "roi.h"

#include <filesystem>

class QImage;
class TCanvas;

// Stretches the w x h pixels at `first` (rows `pitch` bytes apart) into the box at (x, y) of
// w x scaleX by h x scaleY pixels (truncated; scaleY exactly 0 keeps the height). 8-bit pixels
// take their colours from the header's palette, 24-bit pixels are blue, green, red. Returns the
// rows drawn: 0 without a canvas or pixels, or for a box of no size.
int KzStretchDraw(TCanvas* canvas, const unsigned char* first, int w, int h, int pitch, int bytesPerPixel,
                  const KzBitmapInfo& info, int x, int y, float scaleX, float scaleY);

// A canvas picture as a 24-bit bitmap file, written through a temporary file; false when the
// picture is too large or the file cannot be written.
bool SaveBmp(const QImage& picture, const std::filesystem::path& fileName);
