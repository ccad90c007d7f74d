#pragma once
// A picture with a canvas: the element drawing, its hit map and the template tool each hold one.
// Resizing keeps the picture's top-left part and paints new area white.

#include "canvas.h"
#include <string>

class TImage {
public:
    TImage(int width = 0, int height = 0);
    TImage(const TImage&) = delete;
    TImage& operator=(const TImage&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetWidth(int width) { SetSize(width, height_); }
    void SetHeight(int height) { SetSize(width_, height); }
    // Negative sizes count as 0.
    void SetSize(int width, int height);

    TCanvas* Canvas() { return &canvas_; }
    const QImage& Picture() const { return canvas_.Bitmap(); }

    // Position on the window that shows it.
    int Left = 0;
    int Top = 0;

private:
    int width_;
    int height_;
    TCanvas canvas_;
};

// The picture becomes width x height, filled with a solid colour. The canvas brush is left as it
// was, so a clear brush set for drawing stays clear. Nothing for a null image.
void FillCanvasBox(TImage* image, int width, int height, TColor color);

// Key filter of the numeric edit boxes, given the edit's text before the key: digits, '-',
// backspace and one '.' pass; a lone "0" or "-0" turns any key into '.'; a refused key becomes 0.
void FilterNumericKey(const std::string& text, char& key);
