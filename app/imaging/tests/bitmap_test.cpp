/*
 * Checks how 8-bit and 24-bit images are written to and read from bitmap files. The tests save an
 * image, inspect or alter the file's raw bytes at fixed header offsets, and load it again. Round
 * trips and unusual but valid layouts must give back the same pixels; a refused file must leave
 * the target image untouched, down to its pixel address; a refused save must leave the old file in
 * place. Pixels come from seeded random bytes, so a failure repeats.
 */
#include "kzimage.h"

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

namespace {

// Each test gets a folder named after itself, so equal file names in different tests do not
// collide. Only that folder is created, not folders inside the given name; the saving test relies
// on this for a path that cannot be opened.
fs::path TempFile(const std::string& name) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const fs::path dir = fs::path(::testing::TempDir()) / (std::string("bmp_") + info->name());
    fs::create_directories(dir);
    return dir / name;
}

Bytes ReadAll(const fs::path& p) {
    // Binary mode keeps line-ending bytes as they are. A file that cannot be opened reads as
    // empty.
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

std::uint32_t Get32(const Bytes& b, std::size_t at) {
    // Bitmap fields are little-endian. The top byte is widened to unsigned before the shift, since
    // 0x80 or more shifted by 24 would not fit a signed int.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

template <class Image> void Fill(Image& image, int w, int h, unsigned seed) {
    image.Resize(w, h);
    std::mt19937 rng(seed);
    // Filling row by row through PixelAddress leaves the padding alone, which the round-trip test
    // later expects to be 0.
    const int rowBytes = w * image.GetBytesPerPixel();
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < rowBytes; ++i)
            image.PixelAddress(0, y)[i] = static_cast<unsigned char>(rng());
}

template <class Image> bool SamePixels(Image& a, Image& b) {
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return false;
    // Only pixel bytes are compared, so two images with different pitch or padding can still be
    // equal.
    for (int y = 0; y < a.GetHeight(); ++y)
        if (std::memcmp(a.PixelAddress(0, y), b.PixelAddress(0, y), a.GetWidth() * a.GetBytesPerPixel()) != 0)
            return false;
    return true;
}

// Everything a refused file must leave as it was.
template <class Image> struct Snapshot {
    // The block is copied with its padding, and the address is kept as well, so a load that
    // reallocated and then failed would be noticed even with equal contents.
    explicit Snapshot(const Image& image)
        : w(image.GetWidth()), h(image.GetHeight()), pitch(image.GetPitch()), bits(image.bits),
          block(image.bits, image.bits + image.BlockSize()), info(*image.GetBitmapInfo()) {}
    bool Matches(const Image& image) const {
        return w == image.GetWidth() && h == image.GetHeight() && pitch == image.GetPitch() &&
               bits == image.bits && Bytes(image.bits, image.bits + image.BlockSize()) == block &&
               std::memcmp(&info, image.GetBitmapInfo(), sizeof info) == 0;
    }
    int w, h, pitch;
    unsigned char* bits;
    Bytes block;
    KzBitmapInfo info;
};

} // namespace

TEST(Bitmap, RoundTripsForSmallWidths) {
    // Widths 1 to 8 meet each remainder of a division by 4 twice, so each amount of row padding
    // occurs in both formats.
    for (int w = 1; w <= 8; ++w) {
        for (int h = 1; h <= 3; ++h) {
            SCOPED_TRACE(testing::Message() << w << " x " << h);
            const fs::path grayFile = TempFile("gray.bmp");
            KzImageBW8 gray;
            Fill(gray, w, h, 100 * w + h);
            ASSERT_TRUE(gray.SaveBmp(grayFile));
            const int aligned = (w + 3) / 4 * 4;
            const Bytes g = ReadAll(grayFile);
            // 1078 is the 14-byte file header, the 40-byte info header and 256 palette entries of
            // 4 bytes. A 5 x 3 image adds three rows of 8, giving 1102.
            ASSERT_EQ(g.size(), 1078u + h * aligned);
            EXPECT_EQ(Get32(g, 2), g.size());
            EXPECT_EQ(Get32(g, 10), 1078u);
            EXPECT_EQ(static_cast<std::int32_t>(Get32(g, 22)), h); // bottom-up
            KzImageBW8 grayBack;
            // A different size beforehand makes the load replace an existing image; the colour
            // case below loads into an empty one.
            grayBack.Resize(9, 9);
            ASSERT_TRUE(grayBack.LoadBmp(grayFile));
            EXPECT_TRUE(SamePixels(gray, grayBack));
            // Rows lie bottom-up in the file but top-down in memory, hence the changed sign.
            EXPECT_EQ(grayBack.GetBitmapInfo()->header.biHeight, -h);
            EXPECT_EQ(grayBack.GetBitmapInfo()->palette[77].rgbRed, 77);

            const fs::path colourFile = TempFile("colour.bmp");
            KzImageC24 colour;
            Fill(colour, w, h, 7 * w + h);
            ASSERT_TRUE(colour.SaveBmp(colourFile));
            // Rounds the row up to 4 bytes: width 5 needs 15 and takes 16. Colour files have no
            // palette, so the pixels start at 54.
            const std::uint32_t stride = (3 * w + 3) & ~3;
            const Bytes c = ReadAll(colourFile);
            ASSERT_EQ(c.size(), 54u + h * stride);
            EXPECT_EQ(Get32(c, 2), c.size());
            EXPECT_EQ(Get32(c, 10), 54u);
            EXPECT_EQ(Get32(c, 34), h * stride); // biSizeImage
            KzImageC24 colourBack;
            ASSERT_TRUE(colourBack.LoadBmp(colourFile));
            EXPECT_TRUE(SamePixels(colour, colourBack));
            // Padding is never pixels: the rows' spare bytes stay 0.
            for (int y = 0; y < h; ++y)
                for (int i = 3 * w; i < colourBack.GetPitch(); ++i)
                    ASSERT_EQ(colourBack.PixelAddress(0, y)[i], 0);
        }
    }
}

TEST(Bitmap, ReadsTheLayoutsOfOtherWriters) {
    KzImageC24 colour;
    Fill(colour, 5, 3, 42);
    const fs::path file = TempFile("c.bmp");
    ASSERT_TRUE(colour.SaveBmp(file));
    const Bytes standard = ReadAll(file);

    // The older writer's rows of 3 x alignedWidth bytes (24 here instead of 16).
    Bytes old(standard.begin(), standard.begin() + 54);
    // Each row is 15 pixel bytes and 9 filler bytes. The image size in the header still says 48
    // while 72 bytes follow, so the wider rows show only in the file's length and its size field.
    for (int r = 0; r < 3; ++r) {
        const auto row = standard.begin() + 54 + r * 16;
        old.insert(old.end(), row, row + 15);
        old.insert(old.end(), 9, 0xEE);
    }
    Put32(old, 2, static_cast<std::uint32_t>(old.size()));
    WriteAll(file, old);
    KzImageC24 back;
    ASSERT_TRUE(back.LoadBmp(file));
    EXPECT_TRUE(SamePixels(colour, back));

    // Top-down rows (negative height), and pixel data after a gap that bfOffBits points past.
    Bytes topDown(standard.begin(), standard.begin() + 54);
    topDown.insert(topDown.end(), 6, 0x55);
    // The standard file stores the bottom row first, so its row 2 is the top of the image and goes
    // first here.
    for (int r = 2; r >= 0; --r)
        topDown.insert(topDown.end(), standard.begin() + 54 + r * 16, standard.begin() + 54 + (r + 1) * 16);
    // 54 header bytes and the gap of 6. The file size field still says 102 although the file now
    // has 108 bytes, and the load must succeed all the same.
    Put32(topDown, 10, 60);
    Put32(topDown, 22, static_cast<std::uint32_t>(-3));
    WriteAll(file, topDown);
    KzImageC24 back2;
    ASSERT_TRUE(back2.LoadBmp(file));
    EXPECT_TRUE(SamePixels(colour, back2));

    // An 8-bit file with a two-entry palette (biClrUsed 2); the rest of the palette is black.
    Bytes small = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0};
    Bytes info(40, 0);
    // Offsets here count from the info header, 14 less than in the whole file: the colour count at
    // 32 is the one the malformed cases reach at 46.
    Put32(info, 0, 40);
    Put32(info, 4, 3);
    Put32(info, 8, 2);
    info[12] = 1;
    info[14] = 8;
    Put32(info, 32, 2);
    small.insert(small.end(), info.begin(), info.end());
    small.insert(small.end(), {0, 0, 0, 0, 255, 255, 255, 0});
    small.insert(small.end(), {1, 0, 1, 0, 0, 1, 0, 0}); // bottom row first
    Put32(small, 2, static_cast<std::uint32_t>(small.size()));
    WriteAll(file, small);
    KzImageBW8 gray;
    ASSERT_TRUE(gray.LoadBmp(file));
    EXPECT_EQ(gray.GetWidth(), 3);
    // Pixels keep their palette indices: the value stays 1 although entry 1 is white.
    EXPECT_EQ(*gray.PixelAddress(1, 0), 1);
    EXPECT_EQ(*gray.PixelAddress(0, 1), 1);
    EXPECT_EQ(*gray.PixelAddress(1, 1), 0);
    EXPECT_EQ(gray.GetBitmapInfo()->palette[1].rgbRed, 255);
    EXPECT_EQ(gray.GetBitmapInfo()->palette[2].rgbRed, 0);
    EXPECT_EQ(gray.GetBitmapInfo()->header.biClrUsed, 0u);
}

TEST(Bitmap, MalformedFilesLeaveTheImageAsItWas) {
    KzImageBW8 source;
    Fill(source, 6, 4, 1);
    const fs::path file = TempFile("bad.bmp");
    ASSERT_TRUE(source.SaveBmp(file));
    const Bytes good = ReadAll(file);

    struct Case {
        const char* what;
        std::function<void(Bytes&)> spoil;
    };
    // The inner lambda captures by value because it is stored in the case table and runs after
    // this call has returned.
    const auto set32 = [](std::size_t at, std::uint32_t v) { return [=](Bytes& b) { Put32(b, at, v); }; };
    // The good file has 1110 bytes: 1078 before the pixels and four rows of 8. Each case spoils
    // one property, so height 5 asks for 40 pixel bytes where 32 exist, and offset 1000 falls
    // inside the palette.
    const Case cases[] = {
        {"bad signature", [](Bytes& b) { b[1] = 'A'; }},
        {"24 bits per pixel", [](Bytes& b) { b[28] = 24; }},
        {"1 bit per pixel", [](Bytes& b) { b[28] = 1; }},
        {"compressed", set32(30, 1)},
        {"two planes", [](Bytes& b) { b[26] = 2; }},
        {"core header size", set32(14, 12)},
        {"width 0", set32(18, 0)},
        {"negative width", set32(18, static_cast<std::uint32_t>(-6))},
        {"width over 32768", set32(18, 40000)},
        {"height 0", set32(22, 0)},
        {"height over 32768", set32(22, 40000)},
        {"most negative height", set32(22, 0x80000000u)},
        {"pixel data over 512 MiB",
         [](Bytes& b) {
             // Neither side exceeds 32768, but their product is 1 GiB.
             Put32(b, 18, 32768);
             Put32(b, 22, 32768);
         }},
        {"more than 256 colours", set32(46, 257)},
        {"palette running into the pixels", set32(10, 1000)},
        {"data offset past the end", set32(10, 5000)},
        {"one byte short", [](Bytes& b) { b.pop_back(); }},
        {"rows missing", [](Bytes& b) { Put32(b, 22, 5); }},
        {"headers cut", [](Bytes& b) { b.resize(50); }},
        {"empty", [](Bytes& b) { b.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bad = good;
        c.spoil(bad);
        WriteAll(file, bad);
        KzImageBW8 image;
        // The size differs from the file's 6 x 4, so even a partly applied header would show.
        Fill(image, 5, 2, 9);
        image.bitmapInfo.palette[3].rgbRed = 200; // a palette of its own, kept too
        const Snapshot<KzImageBW8> before(image);
        EXPECT_FALSE(image.LoadBmp(file));
        EXPECT_TRUE(before.Matches(image));
    }

    // A gray file into a colour image, and a file that does not exist.
    WriteAll(file, good);
    KzImageC24 colour;
    Fill(colour, 3, 3, 5);
    // The file is valid now; only its pixel size does not suit the image. One snapshot serves both
    // refusals.
    const Snapshot<KzImageC24> before(colour);
    EXPECT_FALSE(colour.LoadBmp(file));
    EXPECT_FALSE(colour.LoadBmp(TempFile("missing.bmp")));
    EXPECT_TRUE(before.Matches(colour));
}

TEST(Bitmap, SavingNeverLeavesAHalfFile) {
    KzImageBW8 image;
    Fill(image, 3, 2, 3);
    const fs::path file = TempFile("keep.bmp");
    WriteAll(file, Bytes{1, 2, 3});
    // No pixels: refused, the old file stays.
    KzImageBW8 empty;
    EXPECT_FALSE(empty.SaveBmp(file));
    EXPECT_EQ(ReadAll(file), (Bytes{1, 2, 3}));
    EXPECT_FALSE(image.SaveBmp(TempFile("no/such/folder.bmp")));
    ASSERT_TRUE(image.SaveBmp(file));
    // 1078 bytes before the pixels and two rows of 3 pixels padded to 4.
    EXPECT_EQ(ReadAll(file).size(), 1086u);
    // Only the target is left in the folder: the temporary file was renamed over it.
    int files = 0;
    // Folders would be counted too, so the failed save above must not have created its missing
    // path either.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(file.parent_path()))
        ++files;
    EXPECT_EQ(files, 1);
}
