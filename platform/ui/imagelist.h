#pragma once
// A list of equally sized icons drawn by index onto a canvas, as the platform's image lists do.

#include <QImage>
#include <vector>

class TCanvas;

class TImageList {
public:
    explicit TImageList(int width = 32, int height = 32) : width_(width), height_(height) {}

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const { return static_cast<int>(icons_.size()); }
    // Appends an icon, scaled to the list's size; returns its index.
    int Add(const QImage& icon);
    // Draws the icon with its top-left at (x, y); fully transparent pixels leave the canvas as it
    // was. An index that names no icon draws nothing.
    void Draw(TCanvas& canvas, int x, int y, int index) const;

private:
    int width_;
    int height_;
    std::vector<QImage> icons_;
};
