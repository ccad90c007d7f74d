/*
 * Supplies a picture source whose rows are filled with the byte 128, three bytes a pixel in colour
 * and one in gray; the bytes between the row's end and the stride stay untouched.
 */
#include "picturesource.h"

#include <cstring>

namespace tavro::vendor {

namespace {

// An even gray field of the standard picture size.
class FlatSource final : public PictureSource {
public:
    int Width() const override { return 768; }
    int Height() const override { return 576; }
    bool Render(bool colour, std::uint8_t* pixels, std::ptrdiff_t stride) override {
        for (int row = 0; row < Height(); ++row)
            std::memset(pixels + row * stride, 128, static_cast<std::size_t>(Width()) * (colour ? 3 : 1));
        return true;
    }
};

} // namespace

std::shared_ptr<PictureSource> MakeDefaultPictureSource() { return std::make_shared<FlatSource>(); }

} // namespace tavro::vendor
