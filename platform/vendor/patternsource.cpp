/*
 * Draws a computed pattern straight into the caller's rows; a failing render leaves pixels and
 * frame count untouched, and gray frames advance the count although only red shows it: 100, then
 * 101.
 */
#include "patternsource.h"

namespace tavro::vendor {

bool PatternSource::Render(bool colour, std::uint8_t* pixels, std::ptrdiff_t stride) {
    if (fail) return false;
    const int frame = frames++;
    for (int y = 0; y < height_; ++y) {
        std::uint8_t* row = pixels + y * stride;
        for (int x = 0; x < width_; ++x) {
            if (!colour) {
                row[x] = Gray(x, y);
                continue;
            }
            row[3 * x] = static_cast<std::uint8_t>(x % 256);
            row[3 * x + 1] = static_cast<std::uint8_t>(y % 256);
            row[3 * x + 2] = static_cast<std::uint8_t>((red + frame) % 256);
        }
    }
    return true;
}

} // namespace tavro::vendor
