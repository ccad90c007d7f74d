#pragma once
// Images: roots that own their pixel block. Rows start on 4-pixel boundaries (pitch =
// alignedWidth x bytesPerPixel) and run top-down; a new image is 0 x 0 without pixels and gets
// its block from Resize or LoadBmp.

#include "roi.h"

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <memory>

// Largest width or height an image takes, from Resize or from a bitmap file.
inline constexpr int kKzMaxImageSide = 32768;

// Where pixel blocks come from: zero-initialised, freed with std::free, null when the block cannot
// be had (std::calloc by default). Tests install one that fails; returns the one it replaces.
using KzBlockAllocator = void* (*)(std::size_t bytes);
KzBlockAllocator KzSetBlockAllocator(KzBlockAllocator allocator);

template <class T> class KzImageBase : public KzROI<T> {
public:
    KzImageBase() = default;
    KzImageBase(const KzImageBase&) = delete;
    KzImageBase& operator=(const KzImageBase&) = delete;

    // An image is always a root at (0, 0): it cannot be attached or placed.
    bool Attach(KzGenericROI*) override { return false; }
    void Detach() override {}
    void SetRegion(int, int, int, int) override {}
    void SetOriginX(int) override {}
    void SetOriginY(int) override {}
    // Changes one dimension; nothing on a 0 x 0 image, for 0 or for the current value.
    void SetWidth(int w) override;
    void SetHeight(int h) override;
    unsigned char* PixelAddress(int x, int y) const override {
        if (!this->bits) return nullptr;
        return this->bits + static_cast<std::ptrdiff_t>(y) * this->pitch +
               static_cast<std::ptrdiff_t>(x) * this->pixelStep;
    }
    bool IsRegion() const override { return false; }
    // The whole image at (x, y) (negative: 0).
    int Draw(TCanvas* canvas, int x, int y, float scaleX, float scaleY) override;

    // New size with every pixel 0. Nothing happens for a 0 dimension, for the current size or
    // for a size outside 1..kKzMaxImageSide; when the block cannot be had the image becomes
    // 0 x 0 without pixels.
    virtual void Resize(int w, int h);

    // Bytes in the pixel block (pitch x height).
    std::size_t BlockSize() const { return memorySize; }

    struct FreeBlock {
        void operator()(unsigned char* p) const noexcept { std::free(p); }
    };
    std::unique_ptr<unsigned char[], FreeBlock> memory;
    std::size_t memorySize = 0;

protected:
    // Takes over a zero-initialised block of alignedWidth(w) x h pixels laid out for w x h.
    void Adopt(std::unique_ptr<unsigned char[], FreeBlock> block, int w, int h);
    // LoadBmp / SaveBmp shared by both pixel types.
    bool LoadBitmapFile(const std::filesystem::path& fileName);
    bool SaveBitmapFile(const std::filesystem::path& fileName) const;
};

extern template class KzImageBase<unsigned char>;
extern template class KzImageBase<KzC24>;

// 8-bit gray image with a gray-ramp palette. Bitmap files: uncompressed 8-bit with a palette.
class KzImageBW8 final : public KzImageBase<unsigned char> {
public:
    KzImageBW8();

    const KzPalette* GetPalette() const override { return &palette; }

    // Reads an uncompressed 8-bit bitmap file (bottom-up or top-down); a file that is refused
    // leaves the image exactly as it was.
    bool LoadBmp(const std::filesystem::path& fileName);
    // Writes 1078 bytes of headers and palette, then the rows bottom-up, through a temporary file.
    bool SaveBmp(const std::filesystem::path& fileName) const;

    KzPalette palette;
};

// 24-bit colour image, pixels blue, green, red. Bitmap files: uncompressed 24-bit.
class KzImageC24 final : public KzImageBase<KzC24> {
public:
    KzImageC24() = default;

    // Reads an uncompressed 24-bit bitmap file with rows of the standard stride or of
    // 3 x alignedWidth bytes (chosen by the file size); a refused file leaves the image as it was.
    bool LoadBmp(const std::filesystem::path& fileName);
    // Writes 54 bytes of headers, then rows of the standard stride bottom-up, through a
    // temporary file.
    bool SaveBmp(const std::filesystem::path& fileName) const;
};

// The grey frame of a colour frame, the one conversion the engine, the interactive tools and the
// grabbers share: resizes the grey image to the frame and sets each pixel to (B + G + R) div 3. A
// frame without pixels leaves the grey image as it was.
void ConvertColorToGray(const KzImageC24& colour, KzImageBW8& grey);
