#include "picturesource.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>

namespace tavro::vendor {

// Defined beside the simulated machine's adapter: the camera every input sees by default.
std::shared_ptr<PictureSource> MakeDefaultPictureSource();

namespace {

std::mutex sourceMutex;
std::shared_ptr<PictureSource> currentSource;

// The nearest level, halves away from zero, within 0 to 255 (not a number: 0). Without a call per
// value: a float and a half add exactly in double, and truncation then rounds as lround does.
std::uint8_t ClampLevel(float level) {
    if (!(level > 0.0f)) return 0;
    if (level >= 255.0f) return 255;
    return static_cast<std::uint8_t>(static_cast<double>(level) + 0.5);
}

// Gain and offset of every level, looked up per channel.
std::array<std::uint8_t, 256> LevelTable(const PictureAdjust& adjust) {
    std::array<std::uint8_t, 256> table{};
    for (int level = 0; level < 256; ++level)
        table[level] = ClampLevel(adjust.gain * static_cast<float>(level) + adjust.offset);
    return table;
}

bool TurnsChroma(const PictureAdjust& adjust) {
    return adjust.hueDegrees != 0.0f || adjust.uGain != 1.0f || adjust.vGain != 1.0f ||
           adjust.saturation != 1.0f;
}

// Turns the colour differences of one BGR pixel (luma kept).
void TurnChroma(std::uint8_t* bgr, float cosHue, float sinHue, float uScale, float vScale) {
    const float b = bgr[0], g = bgr[1], r = bgr[2];
    const float y = 0.299f * r + 0.587f * g + 0.114f * b;
    const float u = b - y, v = r - y;
    const float u2 = (u * cosHue - v * sinHue) * uScale;
    const float v2 = (u * sinHue + v * cosHue) * vScale;
    const float b2 = y + u2, r2 = y + v2;
    const float g2 = (y - 0.299f * r2 - 0.114f * b2) / 0.587f;
    bgr[0] = ClampLevel(b2);
    bgr[1] = ClampLevel(g2);
    bgr[2] = ClampLevel(r2);
}

} // namespace

std::shared_ptr<PictureSource> SetPictureSource(std::shared_ptr<PictureSource> source) {
    std::lock_guard lock(sourceMutex);
    std::swap(currentSource, source);
    return source;
}

std::shared_ptr<PictureSource> CurrentPictureSource() {
    std::lock_guard lock(sourceMutex);
    if (!currentSource) currentSource = MakeDefaultPictureSource();
    return currentSource;
}

void ApplyPictureAdjust(const PictureAdjust& adjust, bool colour, std::uint8_t* pixels, int width, int height,
                        std::ptrdiff_t stride) {
    if (adjust.IsIdentity() || !pixels) return;
    const auto table = LevelTable(adjust);
    const int rowBytes = width * (colour ? 3 : 1);
    for (int row = 0; row < height; ++row) {
        std::uint8_t* p = pixels + row * stride;
        for (int i = 0; i < rowBytes; ++i)
            p[i] = table[p[i]];
    }
    if (!colour || !TurnsChroma(adjust)) return;
    const float turn = adjust.hueDegrees * std::numbers::pi_v<float> / 180.0f;
    const float cosHue = std::cos(turn), sinHue = std::sin(turn);
    const float uScale = adjust.uGain * adjust.saturation, vScale = adjust.vGain * adjust.saturation;
    for (int row = 0; row < height; ++row) {
        std::uint8_t* p = pixels + row * stride;
        for (int x = 0; x < width; ++x)
            TurnChroma(p + 3 * x, cosHue, sinHue, uScale, vScale);
    }
}

bool RenderCentred(PictureSource& source, bool colour, std::uint8_t* pixels, int width, int height,
                   std::ptrdiff_t stride, std::vector<std::uint8_t>& scratch) {
    const int bytes = colour ? 3 : 1;
    const int sourceWidth = source.Width(), sourceHeight = source.Height();
    if (sourceWidth == width && sourceHeight == height) return source.Render(colour, pixels, stride);

    const std::size_t sourceStride = static_cast<std::size_t>(sourceWidth) * bytes;
    const std::size_t needed = sourceStride * static_cast<std::size_t>(std::max(sourceHeight, 0));
    if (scratch.size() < needed) scratch.resize(needed);
    if (!source.Render(colour, scratch.data(), static_cast<std::ptrdiff_t>(sourceStride))) return false;

    // The picture's centre over the source's centre; what lies outside the source stays black.
    const int left = (sourceWidth - width) / 2, top = (sourceHeight - height) / 2;
    const int x0 = std::max(0, -left), x1 = std::min(width, sourceWidth - left);
    for (int row = 0; row < height; ++row) {
        std::uint8_t* out = pixels + row * stride;
        const int sourceRow = row + top;
        if (sourceRow < 0 || sourceRow >= sourceHeight || x0 >= x1) {
            std::memset(out, 0, static_cast<std::size_t>(width) * bytes);
            continue;
        }
        std::memset(out, 0, static_cast<std::size_t>(x0) * bytes);
        std::memcpy(out + x0 * bytes, scratch.data() + sourceRow * sourceStride + (x0 + left) * bytes,
                    static_cast<std::size_t>(x1 - x0) * bytes);
        std::memset(out + x1 * bytes, 0, static_cast<std::size_t>(width - x1) * bytes);
    }
    return true;
}

void ReserveScratch(std::vector<std::uint8_t>& scratch) {
    const auto source = CurrentPictureSource();
    const std::size_t needed = static_cast<std::size_t>(std::max(source->Width(), 0)) *
                               static_cast<std::size_t>(std::max(source->Height(), 0)) * 3;
    if (scratch.size() < needed) scratch.resize(needed);
}

} // namespace tavro::vendor
