#pragma once
// What the stand-in grabber boards see on their video inputs: one picture source for the process
// (by default the simulated camera), and the picture adjustments the boards apply to it (gain,
// offset, hue and colour gains). A board takes the centre of the source's picture when its video
// standard asks for a smaller picture, as a real sensor's window would.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tavro::vendor {

class PictureSource {
public:
    virtual ~PictureSource() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // One frame into pixels, rows `stride` bytes apart: 8-bit gray, or 24-bit blue, green, red.
    // False (pixels untouched) when no picture can be had.
    virtual bool Render(bool colour, std::uint8_t* pixels, std::ptrdiff_t stride) = 0;
    // The same, and a name for the picture: two renders named alike (by any source) gave the same
    // pixels; 0 names none, every picture being new.
    virtual bool RenderNamed(bool colour, std::uint8_t* pixels, std::ptrdiff_t stride, std::uint64_t& name) {
        name = 0;
        return Render(colour, pixels, stride);
    }
};

// The source every board input sees. A null source restores the default: the simulated camera.
// Returns the previous source.
std::shared_ptr<PictureSource> SetPictureSource(std::shared_ptr<PictureSource> source);
std::shared_ptr<PictureSource> CurrentPictureSource();

// A board's picture settings: level = gain x level + offset (in levels), then, for colour, the
// chroma turned by hueDegrees and scaled by uGain (blue difference) and vGain (red difference).
struct PictureAdjust {
    float gain = 1.0f;
    float offset = 0.0f;
    float hueDegrees = 0.0f;
    float uGain = 1.0f;
    float vGain = 1.0f;
    float saturation = 1.0f;

    bool operator==(const PictureAdjust&) const = default;
    bool IsIdentity() const {
        return gain == 1.0f && offset == 0.0f && hueDegrees == 0.0f && uGain == 1.0f && vGain == 1.0f &&
               saturation == 1.0f;
    }
};

// Applies the settings in place to a width x height picture, rows `stride` bytes apart.
void ApplyPictureAdjust(const PictureAdjust& adjust, bool colour, std::uint8_t* pixels, int width, int height,
                        std::ptrdiff_t stride);

// Renders the source into a width x height picture: straight into the pixels when the sizes
// match, else through `scratch` (grown only when too small), taking the centre of the source's
// picture and leaving black what the source does not cover. `name`, when given, is the source's
// name for its picture (RenderNamed).
bool RenderCentred(PictureSource& source, bool colour, std::uint8_t* pixels, int width, int height,
                   std::ptrdiff_t stride, std::vector<std::uint8_t>& scratch, std::uint64_t* name = nullptr);

// What a board shows: the source's picture centred with the board's settings applied. The adjusted
// pictures of the last few the source named are kept, so a picture that comes round again (the
// simulated camera at rest) is copied rather than adjusted again. Each board holds its own; the
// first adjusted picture of a kind takes its block, later renders allocate nothing.
class AdjustedPictures {
public:
    static constexpr int Kept = 8;
    bool Render(PictureSource& source, bool colour, const PictureAdjust& adjust, std::uint8_t* pixels,
                int width, int height, std::ptrdiff_t stride, std::vector<std::uint8_t>& scratch);

private:
    struct Slot {
        std::uint64_t name = 0;
        int width = 0, height = 0;
        PictureAdjust adjust;
    };
    // Gray and colour apart.
    struct Block {
        std::size_t frameBytes = 0;
        std::unique_ptr<std::uint8_t[]> pixels;
        std::array<Slot, Kept> named;
        int next = 0;
    };
    Block blocks_[2];
};

// Makes scratch large enough for any picture of the current source, so a later render allocates
// nothing.
void ReserveScratch(std::vector<std::uint8_t>& scratch);

} // namespace tavro::vendor
