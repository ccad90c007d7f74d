#pragma once
// A small picture source with a known pattern, for tests and benchmarks of the boards: pixel
// (x, y) is blue x mod 256, green y mod 256, red `red`; its gray is `gray`(x, y). Each frame adds
// `frame` to the red level, so successive pictures differ.

#include "picturesource.h"

#include <atomic>

namespace tavro::vendor {

class PatternSource final : public PictureSource {
public:
    PatternSource(int width = 768, int height = 576) : width_(width), height_(height) {}
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    bool Render(bool colour, std::uint8_t* pixels, std::ptrdiff_t stride) override;

    static std::uint8_t Gray(int x, int y) { return static_cast<std::uint8_t>((x + 3 * y) % 251); }
    int red = 100;
    std::atomic<int> frames{0};
    bool fail = false;

private:
    int width_, height_;
};

} // namespace tavro::vendor
