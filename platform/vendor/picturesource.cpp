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

// The nearest level, halves away from zero, within 0 to 255 (not a number: 0), as lround and a
// clamp give it, but without a call per value, so that the loops over pixels vectorise: below a
// half the level is 0, and from a half on the sum with a half is exact in float and truncates to
// the nearest level (checked for every float).
std::uint8_t ClampLevel(float level) {
    return level >= 0.5f ? static_cast<std::uint8_t>(static_cast<int>(std::min(level + 0.5f, 255.0f))) : 0;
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

// Turns the colour differences of a row of BGR pixels (luma kept), a block of pixels at a time
// taken apart into planes so that the arithmetic runs on whole vectors; per pixel the operations
// are those of one pixel's turn, in the same order.
void TurnChroma(std::uint8_t* bgr, int width, float cosHue, float sinHue, float uScale, float vScale) {
    constexpr int kBlock = 256;
    float b[kBlock] = {}, g[kBlock] = {}, r[kBlock] = {};
    for (int first = 0; first < width; first += kBlock) {
        const int n = std::min(kBlock, width - first);
        std::uint8_t* p = bgr + 3 * first;
        for (int i = 0; i < n; ++i) {
            b[i] = p[3 * i];
            g[i] = p[3 * i + 1];
            r[i] = p[3 * i + 2];
        }
        // The whole block, so that the loop runs a known count (the tail's values are not used).
        for (int i = 0; i < kBlock; ++i) {
            const float y = 0.299f * r[i] + 0.587f * g[i] + 0.114f * b[i];
            const float u = b[i] - y, v = r[i] - y;
            const float u2 = (u * cosHue - v * sinHue) * uScale;
            const float v2 = (u * sinHue + v * cosHue) * vScale;
            const float b2 = y + u2, r2 = y + v2;
            b[i] = b2;
            g[i] = (y - 0.299f * r2 - 0.114f * b2) / 0.587f;
            r[i] = r2;
        }
        for (int i = 0; i < n; ++i) {
            p[3 * i] = ClampLevel(b[i]);
            p[3 * i + 1] = ClampLevel(g[i]);
            p[3 * i + 2] = ClampLevel(r[i]);
        }
    }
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
    for (int row = 0; row < height; ++row)
        TurnChroma(pixels + row * stride, width, cosHue, sinHue, uScale, vScale);
}

bool RenderCentred(PictureSource& source, bool colour, std::uint8_t* pixels, int width, int height,
                   std::ptrdiff_t stride, std::vector<std::uint8_t>& scratch, std::uint64_t* name) {
    std::uint64_t named = 0;
    const auto render = [&](std::uint8_t* to, std::ptrdiff_t rowBytes) {
        const bool rendered = source.RenderNamed(colour, to, rowBytes, named);
        if (name) *name = rendered ? named : 0;
        return rendered;
    };
    const int bytes = colour ? 3 : 1;
    const int sourceWidth = source.Width(), sourceHeight = source.Height();
    if (sourceWidth == width && sourceHeight == height) return render(pixels, stride);

    const std::size_t sourceStride = static_cast<std::size_t>(sourceWidth) * bytes;
    const std::size_t needed = sourceStride * static_cast<std::size_t>(std::max(sourceHeight, 0));
    if (scratch.size() < needed) scratch.resize(needed);
    if (!render(scratch.data(), static_cast<std::ptrdiff_t>(sourceStride))) return false;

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

bool AdjustedPictures::Render(PictureSource& source, bool colour, const PictureAdjust& adjust,
                              std::uint8_t* pixels, int width, int height, std::ptrdiff_t stride,
                              std::vector<std::uint8_t>& scratch) {
    // The source's picture first in any case: it takes its frame, and names it.
    std::uint64_t name = 0;
    if (!RenderCentred(source, colour, pixels, width, height, stride, scratch, &name)) return false;
    if (adjust.IsIdentity() || !pixels || width <= 0 || height <= 0) return true;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * (colour ? 3 : 1);
    const std::size_t frameBytes = rowBytes * static_cast<std::size_t>(height);
    Block& block = blocks_[colour ? 1 : 0];
    const auto rowsOf = [&](int slot) {
        return block.pixels.get() + static_cast<std::size_t>(slot) * frameBytes;
    };
    if (name != 0 && block.frameBytes == frameBytes)
        for (int slot = 0; slot < Kept; ++slot) {
            const Slot& kept = block.named[static_cast<std::size_t>(slot)];
            if (kept.name != name || kept.width != width || kept.height != height || !(kept.adjust == adjust))
                continue;
            for (int row = 0; row < height; ++row)
                std::memcpy(pixels + row * stride, rowsOf(slot) + row * rowBytes, rowBytes);
            return true;
        }
    ApplyPictureAdjust(adjust, colour, pixels, width, height, stride);
    if (name == 0) return true;
    if (block.frameBytes != frameBytes) {
        block.pixels.reset(new std::uint8_t[frameBytes * Kept]);
        block.frameBytes = frameBytes;
        block.named = {};
    }
    const int slot = block.next;
    block.next = (block.next + 1) % Kept;
    for (int row = 0; row < height; ++row)
        std::memcpy(rowsOf(slot) + row * rowBytes, pixels + row * stride, rowBytes);
    block.named[static_cast<std::size_t>(slot)] = {name, width, height, adjust};
    return true;
}

} // namespace tavro::vendor
