/*
 * Holds the pixel blocks of 8-bit and 24-bit images, moves them to and from uncompressed bitmap
 * files, and averages colour frames down to gray. Every new block comes from the replaceable
 * allocator and is installed by Adopt, which sets the dimensions, pitch, pixel pointer and
 * in-memory header together, so these fields agree. Loading validates the headers, reads palette
 * and rows into a separate block, and calls Adopt only after the last read succeeded. Saving
 * builds its own header, because files are written bottom-up while memory runs top-down. The gray
 * conversion resizes its target first, then works row by row, using a vector path where the
 * processor has one.
 */
#include "kzimage.h"

#include "drawing.h"
#include "files.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr std::uint16_t kBitmapSignature = 0x4D42; // "BM"
constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
// Bounds the pixel data a file may claim, independently of the side limit: an 8-bit file of 32768
// x 32768 passes both side checks but needs 1 GiB, twice this bound, and is refused.
constexpr std::uint64_t kMaxPixelData = 512ull * 1024 * 1024;

// Assembles the value byte by byte, low byte first, so the result depends neither on the machine's
// byte order nor on the alignment of p.
std::uint16_t Get16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Each byte is widened to unsigned before the shift; as a plain int, a top byte of 128 or more
// shifted by 24 would run into the sign bit.
std::uint32_t Get32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void Put16(std::vector<unsigned char>& out, std::uint16_t v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

void Put32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// a * b, or nothing when it exceeds limit.
std::optional<std::uint64_t> CheckedProduct(std::uint64_t a, std::uint64_t b, std::uint64_t limit) {
    // Dividing the limit tests the size without ever forming a product that could wrap. With a =
    // 24, b = 3 and limit = 70, 70 / 24 is 2, so 3 is refused (72 > 70). The test for a = 0 keeps
    // the division defined.
    if (a != 0 && b > limit / a) return std::nullopt;
    return a * b;
}

// Standard bitmap row length: whole 4-byte words.
std::uint64_t FileStride(std::uint64_t w, unsigned bytesPerPixel) {
    // Adding 3 and clearing the two low bits rounds up to a multiple of 4: five 3-byte pixels give
    // 15, then 18, then 16; a length of 12 stays 12.
    return (w * bytesPerPixel + 3) & ~3ull;
}

// The first 54 bytes of a bitmap file, with every field the reader checks.
struct BitmapHeaders {
    std::uint16_t type;
    std::uint32_t offBits;
    KzBitmapInfoHeader info;
};

// Only decodes; the caller must supply 54 readable bytes and judge the values. Reading at fixed
// offsets avoids depending on how the compiler pads the struct, since the file's 4-byte fields
// start at the unaligned offset 2.
BitmapHeaders ParseHeaders(const unsigned char* p) {
    BitmapHeaders h{};
    h.type = Get16(p);
    h.offBits = Get32(p + 10);
    const unsigned char* i = p + kFileHeaderSize;
    h.info.biSize = Get32(i);
    h.info.biWidth = static_cast<std::int32_t>(Get32(i + 4));
    h.info.biHeight = static_cast<std::int32_t>(Get32(i + 8));
    h.info.biPlanes = Get16(i + 12);
    h.info.biBitCount = Get16(i + 14);
    h.info.biCompression = Get32(i + 16);
    h.info.biSizeImage = Get32(i + 20);
    h.info.biXPelsPerMeter = static_cast<std::int32_t>(Get32(i + 24));
    h.info.biYPelsPerMeter = static_cast<std::int32_t>(Get32(i + 28));
    h.info.biClrUsed = Get32(i + 32);
    h.info.biClrImportant = Get32(i + 36);
    return h;
}

// Appends exactly 40 bytes, in the field order ParseHeaders reads. A field added, dropped or moved
// here would shift the palette and pixels away from the offset the file header announces.
void PutInfoHeader(std::vector<unsigned char>& out, const KzBitmapInfoHeader& h) {
    Put32(out, h.biSize);
    Put32(out, static_cast<std::uint32_t>(h.biWidth));
    Put32(out, static_cast<std::uint32_t>(h.biHeight));
    Put16(out, h.biPlanes);
    Put16(out, h.biBitCount);
    Put32(out, h.biCompression);
    Put32(out, h.biSizeImage);
    Put32(out, static_cast<std::uint32_t>(h.biXPelsPerMeter));
    Put32(out, static_cast<std::uint32_t>(h.biYPelsPerMeter));
    Put32(out, h.biClrUsed);
    Put32(out, h.biClrImportant);
}

} // namespace

// ---- KzImageBase

namespace {

void* ZeroedBlock(std::size_t bytes) {
    return std::calloc(bytes, 1);
}

KzBlockAllocator blockAllocator = ZeroedBlock;

} // namespace

// Passing null restores the calloc default, so the stored pointer is never null and callers use it
// unchecked. The returned pointer lets a caller put the former allocator back.
KzBlockAllocator KzSetBlockAllocator(KzBlockAllocator allocator) {
    const KzBlockAllocator previous = blockAllocator;
    blockAllocator = allocator ? allocator : ZeroedBlock;
    return previous;
}

template <class T>
void KzImageBase<T>::Adopt(std::unique_ptr<unsigned char[], FreeBlock> block, int w, int h) {
    // Both callers have already checked w and h and sized the block as aligned width x pixel size
    // x h; nothing is checked again here.
    constexpr int bpp = sizeof(T);
    this->width = w;
    this->height = h;
    this->alignedWidth = KzROI<T>::AlignedWidth(w);
    this->pitch = this->alignedWidth * bpp;
    this->pixelStep = bpp;
    // The assignment frees the previous block, so the old bits pointer is stale until it is set
    // again two lines below.
    memory = std::move(block);
    memorySize = static_cast<std::size_t>(this->pitch) * static_cast<std::size_t>(h);
    this->bits = memory.get();
    KzBitmapInfoHeader& hdr = this->bitmapInfo.header;
    hdr.biWidth = w;
    // A negative height marks the rows as top-down, which is how the block is laid out.
    hdr.biHeight = -h;
    // Counts the pixels without row padding, unlike memorySize. The 64-bit product is needed: the
    // largest 24-bit image gives 32768 x 32768 x 3 = 3221225472, too large for an int but within
    // 32 unsigned bits.
    hdr.biSizeImage = static_cast<std::uint32_t>(static_cast<std::uint64_t>(w) * h * bpp);
}

template <class T> void KzImageBase<T>::Resize(int w, int h) {
    if (w == 0 || h == 0) return;
    if (w == this->width && h == this->height) return;
    if (w < 0 || h < 0 || w > kKzMaxImageSide || h > kKzMaxImageSide) return;
    // Row padding is included: a width of 5 has an aligned width of 8, so a 24-bit row takes 24
    // bytes rather than 15.
    const std::size_t bytes =
        static_cast<std::size_t>(KzROI<T>::AlignedWidth(w)) * sizeof(T) * static_cast<std::size_t>(h);
    std::unique_ptr<unsigned char[], FreeBlock> block(static_cast<unsigned char*>(blockAllocator(bytes)));
    // On failure the old picture is given up too, and dimensions and header are zeroed with it.
    // Callers detect this by comparing the size afterwards, as ConvertColorToGray does.
    if (!block) {
        memory.reset();
        memorySize = 0;
        this->DropPixels();
        this->width = this->height = this->alignedWidth = 0;
        KzBitmapInfoHeader& hdr = this->bitmapInfo.header;
        hdr.biWidth = hdr.biHeight = 0;
        hdr.biSizeImage = 0;
        return;
    }
    Adopt(std::move(block), w, h);
}

// Goes through Resize, so changing one side clears the picture: no old pixels are carried into the
// new block.
template <class T> void KzImageBase<T>::SetWidth(int w) {
    if (w == 0 || this->height == 0 || w == this->width) return;
    Resize(w, this->height);
}

template <class T> void KzImageBase<T>::SetHeight(int h) {
    if (h == 0 || this->width == 0 || h == this->height) return;
    Resize(this->width, h);
}

template <class T> int KzImageBase<T>::Draw(TCanvas* canvas, int x, int y, float scaleX, float scaleY) {
    if (!canvas) return 0;
    if (x < 0) x = this->GetAbsoluteX();
    if (y < 0) y = this->GetAbsoluteY();
    return KzStretchDraw(canvas, this->bits, this->width, this->height, this->pitch, sizeof(T),
                         this->bitmapInfo, x, y, scaleX, scaleY);
}

template <class T> bool KzImageBase<T>::LoadBitmapFile(const std::filesystem::path& fileName) {
    constexpr unsigned bpp = sizeof(T);
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    if (end < 0) return false;
    const auto fileSize = static_cast<std::uint64_t>(end);
    in.seekg(0);
    if (fileSize < kFileHeaderSize + kInfoHeaderSize) return false;

    unsigned char raw[kFileHeaderSize + kInfoHeaderSize];
    if (!in.read(reinterpret_cast<char*>(raw), sizeof raw)) return false;
    const BitmapHeaders h = ParseHeaders(raw);
    const KzBitmapInfoHeader& info = h.info;

    // Everything is checked before the image is touched.
    if (h.type != kBitmapSignature) return false;
    if (info.biSize < kInfoHeaderSize || info.biPlanes != 1 || info.biBitCount != 8 * bpp ||
        info.biCompression != 0)
        return false;
    if (info.biWidth < 1 || info.biWidth > kKzMaxImageSide) return false;
    const bool topDown = info.biHeight < 0;
    // Widened before the sign is changed, because the smallest 32-bit value has no positive
    // counterpart in 32 bits.
    const std::int64_t rows = topDown ? -static_cast<std::int64_t>(info.biHeight) : info.biHeight;
    if (rows < 1 || rows > kKzMaxImageSide) return false;
    const int w = info.biWidth;
    const int hgt = static_cast<int>(rows);

    // The palette follows the info header at the length the file states, which may exceed 40. The
    // 64-bit sum cannot wrap even for a huge biSize.
    const std::uint64_t tableStart = std::uint64_t{kFileHeaderSize} + info.biSize;
    std::uint32_t paletteCount = 0;
    if (bpp == 1) {
        // A count of 0 stands for the full 256 entries in an 8-bit bitmap.
        paletteCount = info.biClrUsed ? info.biClrUsed : 256;
        if (paletteCount > 256) return false;
    }
    // The palette must end before the pixels begin, and the pixels must begin inside the file; the
    // second condition also keeps the subtraction below from wrapping.
    if (tableStart + 4ull * paletteCount > h.offBits || h.offBits > fileSize) return false;

    const std::uint64_t available = fileSize - h.offBits;
    std::uint64_t stride = FileStride(static_cast<std::uint64_t>(w), bpp);
    if (bpp == 3) {
        // Files of the older writer hold rows of 3 x alignedWidth bytes; only their size tells.
        const std::uint64_t oldStride = 3ull * static_cast<std::uint64_t>(KzROI<T>::AlignedWidth(w));
        // Only an exact match selects the longer rows. For width 5 and 2 rows, 48 available bytes
        // mean rows of 24, while 32 mean the standard 16. At widths that are multiples of 4 both
        // lengths agree and there is nothing to choose.
        if (oldStride != stride && CheckedProduct(oldStride, rows, kMaxPixelData) == available)
            stride = oldStride;
    }
    const auto data = CheckedProduct(stride, static_cast<std::uint64_t>(rows), kMaxPixelData);
    // Too few bytes refuse the file; surplus bytes after the last row are tolerated.
    if (!data || *data > available) return false;

    // Starts zeroed, so a file with a shorter palette leaves its remaining entries black.
    KzRGBQuad palette[256] = {};
    if (paletteCount) {
        unsigned char table[256 * 4];
        in.seekg(static_cast<std::streamoff>(tableStart));
        if (!in.read(reinterpret_cast<char*>(table), 4 * paletteCount)) return false;
        for (std::uint32_t i = 0; i < paletteCount; ++i)
            palette[i] = KzRGBQuad{table[4 * i], table[4 * i + 1], table[4 * i + 2], table[4 * i + 3]};
    }

    const std::size_t pitch = static_cast<std::size_t>(KzROI<T>::AlignedWidth(w)) * bpp;
    const std::size_t rowBytes = static_cast<std::size_t>(w) * bpp;
    // Each read below stores stride bytes, padding included, straight into a row of the block;
    // this bound keeps the last row's read inside it.
    if (stride > pitch) return false;
    std::unique_ptr<unsigned char[], FreeBlock> block(
        static_cast<unsigned char*>(blockAllocator(pitch * static_cast<std::size_t>(hgt))));
    if (!block) return false;
    in.seekg(static_cast<std::streamoff>(h.offBits));
    for (int r = 0; r < hgt; ++r) {
        // A bottom-up file starts with the lowest row: with 10 rows, file row 0 lands in image row
        // 9.
        unsigned char* row = block.get() + pitch * static_cast<std::size_t>(topDown ? r : hgt - 1 - r);
        // A short read returns with the image untouched, and the unique_ptr frees the partly
        // filled block.
        if (!in.read(reinterpret_cast<char*>(row), static_cast<std::streamsize>(stride))) return false;
        std::memset(row + rowBytes, 0, pitch - rowBytes); // the file's padding is not pixels
    }

    // Accepted: the image takes the new pixels and a header describing them.
    Adopt(std::move(block), w, hgt);
    KzBitmapInfoHeader& hdr = this->bitmapInfo.header;
    hdr.biSize = kInfoHeaderSize;
    hdr.biPlanes = 1;
    hdr.biBitCount = static_cast<std::uint16_t>(8 * bpp);
    hdr.biCompression = 0;
    hdr.biXPelsPerMeter = info.biXPelsPerMeter;
    hdr.biYPelsPerMeter = info.biYPelsPerMeter;
    hdr.biClrUsed = 0; // the palette is always held whole
    hdr.biClrImportant = 0;
    // The file's colours go to bitmapInfo.palette, which SaveBitmapFile writes out again; the
    // palette member of KzImageBW8 is not changed by loading.
    if (bpp == 1) std::copy(std::begin(palette), std::end(palette), this->bitmapInfo.palette);
    return true;
}

template <class T> bool KzImageBase<T>::SaveBitmapFile(const std::filesystem::path& fileName) const {
    constexpr unsigned bpp = sizeof(T);
    const int w = this->width;
    const int hgt = this->height;
    if (!this->bits || w <= 0 || hgt <= 0) return false;

    const std::uint64_t stride = bpp == 1 ? static_cast<std::uint64_t>(this->alignedWidth)
                                          : FileStride(static_cast<std::uint64_t>(w), bpp);
    const std::uint32_t offBits = kFileHeaderSize + kInfoHeaderSize + (bpp == 1 ? 1024 : 0);
    const std::uint64_t fileSize = offBits + stride * static_cast<std::uint64_t>(hgt);
    // The file header stores the size in 32 bits, so a larger file could not be described. All
    // refusals up to here come before the output is opened.
    if (fileSize > std::numeric_limits<std::uint32_t>::max()) return false;

    // Works on a copy: the method is const, and the image's own header must keep its negative
    // height. Fields not set below, such as the resolution, carry over.
    KzBitmapInfoHeader info = this->bitmapInfo.header;
    info.biSize = kInfoHeaderSize;
    info.biWidth = w;
    info.biHeight = hgt; // bottom-up
    info.biPlanes = 1;
    info.biBitCount = static_cast<std::uint16_t>(8 * bpp);
    info.biCompression = 0;
    // 8-bit files keep the pixel count here, as they always have; 24-bit files the data size.
    info.biSizeImage = static_cast<std::uint32_t>(bpp == 1 ? static_cast<std::uint64_t>(w) * hgt
                                                           : stride * static_cast<std::uint64_t>(hgt));

    std::vector<unsigned char> head;
    head.reserve(offBits);
    Put16(head, kBitmapSignature);
    Put32(head, static_cast<std::uint32_t>(fileSize));
    Put16(head, 0);
    Put16(head, 0);
    Put32(head, offBits);
    PutInfoHeader(head, info);
    if (bpp == 1) {
        for (const KzRGBQuad& q : this->bitmapInfo.palette) {
            head.push_back(q.rgbBlue);
            head.push_back(q.rgbGreen);
            head.push_back(q.rgbRed);
            head.push_back(q.rgbReserved);
        }
    }

    tavro::AtomicFile file(fileName);
    if (!file.IsOpen()) return false;
    std::ostream& out = file.Stream();
    out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
    const std::size_t rowBytes = static_cast<std::size_t>(w) * bpp;
    const char padding[4] = {};
    // Rows go out last to first to match the positive height in the header, and the loop stops as
    // soon as the stream reports an error.
    for (int r = hgt - 1; r >= 0 && out; --r) {
        out.write(reinterpret_cast<const char*>(PixelAddress(0, r)), static_cast<std::streamsize>(rowBytes));
        // Both strides round up to a multiple of 4 bytes, so at most 3 padding bytes are due and
        // the 4-byte array suffices. A wider row alignment would need a larger array.
        out.write(padding, static_cast<std::streamsize>(stride - rowBytes));
    }
    return file.Commit();
}

// The template bodies live here and the header declares these two instantiations extern, so
// another pixel type needs a line in both places.
template class KzImageBase<unsigned char>;
template class KzImageBase<KzC24>;

// ---- KzImageBW8, KzImageC24

KzImageBW8::KzImageBW8() {
    for (int i = 0; i < 256; ++i) {
        // The loop counts in an int because an 8-bit counter would wrap from 255 to 0 and never
        // end.
        const auto v = static_cast<std::uint8_t>(i);
        palette.entries[i] = KzPalette::Entry{v, v, v, 0};
    }
}

bool KzImageBW8::LoadBmp(const std::filesystem::path& fileName) {
    return LoadBitmapFile(fileName);
}

bool KzImageBW8::SaveBmp(const std::filesystem::path& fileName) const {
    return SaveBitmapFile(fileName);
}

bool KzImageC24::LoadBmp(const std::filesystem::path& fileName) {
    return LoadBitmapFile(fileName);
}

bool KzImageC24::SaveBmp(const std::filesystem::path& fileName) const {
    return SaveBitmapFile(fileName);
}

namespace {

// The truncated mean of a pixel's three channels: (s * 21846) >> 16 equals s / 3 for every sum up
// to 765, and the vector path's 16-bit high multiply computes exactly that.
constexpr unsigned kThirdScale = 21846;

// The scale is 65536 / 3 rounded up, and the rounding direction matters: a sum of 3 gives 65538 >>
// 16 = 1, whereas 21845 would give 65535 >> 16 = 0. The top sum, 765, gives 255.
unsigned char GreyOf(const unsigned char* bgr) {
    return static_cast<unsigned char>(((unsigned{bgr[0]} + bgr[1] + bgr[2]) * kThirdScale) >> 16);
}

void GreyRowScalar(const unsigned char* in, unsigned char* out, int from, int width) {
    for (int x = from; x < width; ++x)
        out[x] = GreyOf(in + 3 * x);
}

#if defined(__x86_64__)
// Every tool converts the whole frame before it searches, so this one loop is a large share of a
// search's time; sixteen pixels at a time, their channels gathered from the three 16-byte blocks
// they span. Returns how many pixels it converted; the row's rest goes through the scalar loop.
__attribute__((target("ssse3"))) int GreyRowSsse3(const unsigned char* in, unsigned char* out, int width) {
    // Byte k of channel c's gather from block b: the index of pixel k's channel c in that block,
    // or 0x80 (a zero) when it lies in another block.
    alignas(16) static const auto masks = [] {
        // Built once, on the first call. For channel 0 in block 1, pixel 6 has index 3 x 6 - 16 =
        // 2, while pixel 5 gives -1 and so 0x80, since its byte lies in block 0.
        std::array<std::array<std::array<unsigned char, 16>, 3>, 3> m{};
        for (int c = 0; c < 3; ++c)
            for (int b = 0; b < 3; ++b)
                for (int k = 0; k < 16; ++k) {
                    const int at = 3 * k + c - 16 * b;
                    m[c][b][k] = at >= 0 && at < 16 ? static_cast<unsigned char>(at) : 0x80;
                }
        return m;
    }();
    const auto mask = [&](int c, int b) {
        // This load requires a 16-byte aligned address; the alignas on the table together with its
        // 16-byte inner arrays provides one for every c and b.
        return _mm_load_si128(reinterpret_cast<const __m128i*>(masks[c][b].data()));
    };
    const __m128i zero = _mm_setzero_si128(), third = _mm_set1_epi16(static_cast<short>(kThirdScale));
    int x = 0;
    // Each turn reads 48 bytes, exactly 16 whole pixels, so it never reads past the row. A width
    // of 35 converts 32 pixels here and leaves 3.
    for (; x + 16 <= width; x += 16) {
        const unsigned char* p = in + 3 * x;
        const __m128i block[3] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32))};
        __m128i low = zero, high = zero;
        for (int c = 0; c < 3; ++c) {
            // Each output byte is picked from one block and is zero in the other two, so OR merges
            // the three parts into the channel's 16 values in pixel order.
            const __m128i channel = _mm_or_si128(
                _mm_or_si128(_mm_shuffle_epi8(block[0], mask(c, 0)), _mm_shuffle_epi8(block[1], mask(c, 1))),
                _mm_shuffle_epi8(block[2], mask(c, 2)));
            // Bytes are widened to 16 bits before adding, as three channels can reach 765. Low and
            // high hold pixels 0 to 7 and 8 to 15, and the pack below restores that order.
            low = _mm_add_epi16(low, _mm_unpacklo_epi8(channel, zero));
            high = _mm_add_epi16(high, _mm_unpackhi_epi8(channel, zero));
        }
        const __m128i grey = _mm_packus_epi16(_mm_mulhi_epu16(low, third), _mm_mulhi_epu16(high, third));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), grey);
    }
    return x;
}

// The processor is asked once and the answer kept, as this is called for every row. GreyRowSsse3
// may run only when it is true.
bool HasSsse3() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

void GreyRow(const unsigned char* in, unsigned char* out, int width) {
    int done = 0;
#if defined(__x86_64__)
    if (HasSsse3()) done = GreyRowSsse3(in, out, width);
#endif
    // Finishes from where the vector loop stopped, or does the whole row when done is still 0.
    // Both paths give identical gray values, so the split point does not show in the result.
    GreyRowScalar(in, out, done, width);
}

} // namespace

void ConvertColorToGray(const KzImageC24& colour, KzImageBW8& grey) {
    const int w = colour.GetWidth();
    const int h = colour.GetHeight();
    if (w <= 0 || h <= 0 || !colour.PixelAddress(0, 0)) return;
    grey.Resize(w, h);
    // Resize reports nothing, so the outcome is checked here: after a failed allocation the gray
    // image is 0 x 0 and the loop would have no rows to write to.
    if (grey.GetWidth() != w || grey.GetHeight() != h || !grey.PixelAddress(0, 0)) return;
    for (int y = 0; y < h; ++y)
        GreyRow(colour.PixelAddress(0, y), grey.PixelAddress(0, y), w); // blue, green, red
}
