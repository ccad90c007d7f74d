#pragma once
// Regions of interest: rectangles of an image that share its pixels. The pixel memory is a
// top-down bitmap with its header and palette kept beside it, so a region can be drawn or handed
// to a bitmap file without conversion.

#include <cstddef>
#include <cstdint>

class TCanvas;

// The pixel rows of a region as they lie now: its first pixel, size, pitch and pixel step. Empty
// (no first pixel, size 0) when the region has no pixels.
struct KzPixelRows {
    unsigned char* first = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t pitch = 0;
    std::ptrdiff_t step = 0;

    bool Empty() const { return !first || width <= 0 || height <= 0; }
    unsigned char* Row(int r) const { return first + r * pitch; }
    unsigned char* At(int x, int y) const { return first + y * pitch + x * step; }
};

// A colour pixel in bitmap byte order.
struct KzC24 {
    unsigned char blue;
    unsigned char green;
    unsigned char red;
};
static_assert(sizeof(KzC24) == 3, "KzC24 must be three packed bytes");

// The 40-byte bitmap info header, held field by field with the bitmap file's types.
struct KzBitmapInfoHeader {
    std::uint32_t biSize = 40;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0; // negative: rows run top-down
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 8;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 1;
    std::int32_t biYPelsPerMeter = 1;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};

struct KzRGBQuad {
    std::uint8_t rgbBlue = 0;
    std::uint8_t rgbGreen = 0;
    std::uint8_t rgbRed = 0;
    std::uint8_t rgbReserved = 0;
};

// Header and 256 palette entries describing the root image's pixels.
struct KzBitmapInfo {
    KzBitmapInfoHeader header;
    KzRGBQuad palette[256];
};

// The logical palette an 8-bit image draws with (a gray ramp).
struct KzPalette {
    struct Entry {
        std::uint8_t red = 0;
        std::uint8_t green = 0;
        std::uint8_t blue = 0;
        std::uint8_t flags = 0;
    };
    std::uint16_t version = 0x300;
    std::uint16_t count = 256;
    Entry entries[256];
};

// Any region or image: a rectangle inside its parent. A root has no parent.
class KzGenericROI {
public:
    KzGenericROI() = default;
    virtual ~KzGenericROI() = default;

    virtual bool Attach(KzGenericROI* newParent);
    virtual void Detach();
    virtual void SetRegion(int x, int y, int w, int h);
    virtual void SetOriginX(int x) {}
    virtual void SetOriginY(int y) {}
    virtual void SetWidth(int w) {}
    virtual void SetHeight(int h) {}
    virtual int GetPitch() const = 0;
    virtual int GetPixelStep() const = 0;
    virtual std::uint16_t GetBytesPerPixel() const = 0;
    virtual const KzPalette* GetPalette() const = 0;
    virtual const KzBitmapInfo* GetBitmapInfo() const = 0;
    virtual int GetOriginX() const = 0;
    virtual int GetOriginY() const = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    // Origins summed over this object and all its ancestors.
    virtual int GetAbsoluteX() const;
    virtual int GetAbsoluteY() const;
    virtual int GetRootWidth() const;
    virtual int GetRootHeight() const;
    // Address of pixel (x, y) of this region, null without pixels. Arguments are not checked.
    virtual unsigned char* PixelAddress(int x, int y) const = 0;
    virtual bool IsRegion() const { return true; }
    // Draws the pixels into the canvas with the top-left at (x, y) (a negative coordinate takes
    // the absolute origin), stretched by the scales (truncated; scaleY exactly 0 keeps the
    // height). The canvas reads the pixels in place. Returns the rows drawn, 0 for none.
    virtual int Draw(TCanvas* canvas, int x, int y, float scaleX, float scaleY) = 0;
    // A one-pixel frame in the colour (0x00BBGGRR) around the rectangle at the region's own
    // origin, its right column and bottom row left out as the canvas does.
    virtual void DrawFrame(TCanvas* canvas, std::uint32_t colour) {}

    KzGenericROI* GetParent() const { return parent; }
    KzGenericROI* GetRoot();
    const KzGenericROI* GetRoot() const;

    int originX = 0;
    int originY = 0;
    int width = 0;
    int height = 0;
    KzGenericROI* parent = nullptr;
};

// A region over pixels of type T (unsigned char or KzC24). It owns nothing: bits, pitch and
// pixelStep are copies of its root image's, and its rectangle is kept inside that image.
template <class T> class KzROI : public KzGenericROI {
public:
    KzROI();

    bool Attach(KzGenericROI* newParent) override;
    void Detach() override;
    void SetRegion(int x, int y, int w, int h) override;
    void SetOriginX(int x) override;
    void SetOriginY(int y) override;
    void SetWidth(int w) override;
    void SetHeight(int h) override;
    int GetPitch() const override { return pitch; }
    int GetPixelStep() const override { return pixelStep; }
    std::uint16_t GetBytesPerPixel() const override { return bytesPerPixel; }
    const KzPalette* GetPalette() const override { return nullptr; }
    const KzBitmapInfo* GetBitmapInfo() const override { return &bitmapInfo; }
    int GetOriginX() const override { return originX; }
    int GetOriginY() const override { return originY; }
    int GetWidth() const override { return width; }
    int GetHeight() const override { return height; }
    // Null when there are no pixels, and for a region whose image was resized or reallocated
    // since it was last placed or refreshed: such a region's copy of the pixel address is stale.
    unsigned char* PixelAddress(int x, int y) const override;
    // 8-bit regions draw at (x, y); colour regions always at the canvas's origin.
    int Draw(TCanvas* canvas, int x, int y, float scaleX, float scaleY) override;
    void DrawFrame(TCanvas* canvas, std::uint32_t colour) override;

    // Clips the rectangle to the root image and takes the root's pixels again; a region with no
    // image above it has no pixels. Images ignore it.
    void Refresh();
    // The one way operations reach the pixels: refreshed first, so a region placed before its
    // image was resized still lies inside the image and addresses its current pixel block.
    KzPixelRows Pixels();
    // True when the copied pixel address and pitch are the root image's current ones and the
    // rectangle still lies inside it (always true for images).
    bool IsFresh() const;

    // Width rounded up to a multiple of 4 pixels; 0 for widths that are not positive.
    static int AlignedWidth(int w);

    std::uint16_t bytesPerPixel = sizeof(T);
    unsigned char* bits = nullptr;
    int pitch = 0;
    int pixelStep = 0;
    int alignedWidth = 0;
    KzBitmapInfo bitmapInfo;

protected:
    void ResetHeader();
    // No pixels to address.
    void DropPixels() {
        bits = nullptr;
        pitch = 0;
        pixelStep = 0;
    }
};

using KzROIBW8 = KzROI<unsigned char>;
using KzROIC24 = KzROI<KzC24>;

extern template class KzROI<unsigned char>;
extern template class KzROI<KzC24>;
