/*
 * Exercises the simulated capture board through its C interface, then the store of adjusted
 * pictures behind it. The fixture resets the board, sets a pattern source and starts board 0;
 * Prepare then takes it through format, input, buffer size, registration and selection, after
 * which an acquisition writes the picture straight into the test's own memory. Expected bytes are
 * worked out from the pattern, whose blue follows the column, green the row, and red a count that
 * goes up with each picture. The last test needs no board: it compares kept pictures with ones
 * adjusted afresh.
 */
#include "picolo32.h"

#include "patternsource.h"
#include "picolo32control.h"

#include <gtest/gtest.h>
#include <vector>

using tavro::vendor::PatternSource;
namespace picolo = tavro::vendor::picolo;

namespace {

// A started board looking at a pattern source; everything is stopped and reset afterwards.
class PicoloBoard : public ::testing::Test {
protected:
    void SetUp() override {
        picolo::Reset();
        previous = tavro::vendor::SetPictureSource(source);
        board = PicoloStart(0);
        ASSERT_GE(board, 0);
    }
    void TearDown() override {
        // The reset comes before the source is put back, so the board is stopped while its source
        // is still in place.
        picolo::Reset();
        tavro::vendor::SetPictureSource(previous);
    }

    // Selects format and input, registers a buffer of the reported size, selects it.
    std::vector<std::uint8_t> Prepare(std::int32_t format, std::int32_t standard, std::int32_t* handle) {
        // Format and input come before the size query, because the reported size depends on both:
        // standard 1 gives 1327104 bytes in format 2 and a third of that in format 7.
        EXPECT_EQ(PicoloSelectImageFormat(board, format), 0);
        EXPECT_EQ(PicoloSelectVideoInput(board, 2, standard), 0);
        std::int32_t size = 0;
        EXPECT_EQ(PicoloGetImageBufferSize(board, &size), 0);
        // The 7 marks bytes the board has not written, which the tests of refused acquisitions
        // look for.
        std::vector<std::uint8_t> pixels(size, 7);
        std::uint32_t info = 0;
        *handle = PicoloSetImageBuffer(board, pixels.data(), size, 32, &info);
        EXPECT_GE(*handle, 0);
        PicoloSetBufferList(board, handle, 1);
        PicoloSelectBuffer(board, 0);
        // The board holds the address of these pixels. Returning the local vector moves it or
        // builds it in place, so the address stays good; a copy would leave the board with freed
        // memory.
        return pixels;
    }

    std::shared_ptr<PatternSource> source = std::make_shared<PatternSource>();
    std::shared_ptr<tavro::vendor::PictureSource> previous;
    std::int32_t board = -1;
};

TEST_F(PicoloBoard, StandardsAndFormatsGiveTheirSizes) {
    struct Case {
        std::int32_t standard, format, width, height, bytes;
    };
    for (const Case& c : {Case{1, 2, 768, 576, 768 * 576 * 3}, Case{2, 2, 640, 480, 640 * 480 * 3},
                          Case{3, 7, 768, 576, 768 * 576}, Case{2, 7, 640, 480, 640 * 480}}) {
        // The trace number joins both inputs: standard 3 with format 7 shows as 37.
        SCOPED_TRACE(c.standard * 10 + c.format);
        ASSERT_EQ(PicoloSelectImageFormat(board, c.format), 0);
        ASSERT_EQ(PicoloSelectVideoInput(board, 3, c.standard), 0);
        std::int32_t width = 0, height = 0, bytes = 0;
        EXPECT_EQ(PicoloGetImageSize(board, &width, &height), 0);
        EXPECT_EQ(PicoloGetImageBufferSize(board, &bytes), 0);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(bytes, c.bytes);
    }
    // Inputs 1 and 5, standard 4 and format 3 are refused, each tried with its partner value
    // valid.
    EXPECT_NE(PicoloSelectVideoInput(board, 1, 1), 0);
    EXPECT_NE(PicoloSelectVideoInput(board, 5, 1), 0);
    EXPECT_NE(PicoloSelectVideoInput(board, 2, 4), 0);
    EXPECT_NE(PicoloSelectImageFormat(board, 3), 0);
}

TEST_F(PicoloBoard, OpensOneBoardAndStartFailsWhenSwitched) {
    EXPECT_LT(PicoloStart(0), 0); // already open
    EXPECT_EQ(PicoloStop(board), 0);
    EXPECT_LT(PicoloStart(1), 0);
    picolo::Log().Fail("PicoloStart");
    EXPECT_LT(PicoloStart(0), 0);
    // The fault stays in force until it is cleared, so without this line the restart below would
    // fail too.
    picolo::Log().ClearFaults();
    const std::int32_t again = PicoloStart(0);
    EXPECT_GE(again, 0);
    // A restart must give a new handle, so that a caller still holding the old one is refused and
    // does not reach the new session.
    EXPECT_NE(again, board);
    EXPECT_NE(PicoloSetFilter(board, 1), 0); // the old handle is dead
}

TEST_F(PicoloBoard, AcquireWritesTheSourceIntoTheSelectedBuffer) {
    std::int32_t handle;
    auto colour = Prepare(2, 1, &handle);
    ASSERT_EQ(PicoloAcquire(board, 9, 1), 0);
    // Row 10, column 300 begins at byte (7680 + 300) x 3 = 23940; the column wraps in a byte, so
    // blue is 44.
    EXPECT_EQ(colour[(10 * 768 + 300) * 3 + 0], 300 % 256);
    EXPECT_EQ(colour[(10 * 768 + 300) * 3 + 1], 10);
    EXPECT_EQ(colour[(10 * 768 + 300) * 3 + 2], 100);
    ASSERT_EQ(PicoloAcquire(board, 9, 1), 0);
    EXPECT_EQ(colour[2], 101); // a new picture

    // NTSC takes the centre 640 x 480 of the camera's picture.
    auto gray = Prepare(7, 2, &handle);
    ASSERT_EQ(PicoloAcquire(board, 9, 1), 0);
    // Format 7 has one byte a pixel. Column 7, row 5 of the cut is column 71, row 53 of the
    // camera, as the cut starts at (64, 48).
    EXPECT_EQ(gray[5 * 640 + 7], PatternSource::Gray(7 + 64, 5 + 48));
    EXPECT_EQ(gray.back(), PatternSource::Gray(639 + 64, 479 + 48));
}

TEST_F(PicoloBoard, NeverWritesPastOrIntoAReleasedBuffer) {
    std::int32_t handle;
    auto pixels = Prepare(2, 1, &handle);
    // Releasing takes away the buffer still selected, so the acquisition must report an error and
    // leave the caller's memory alone.
    ASSERT_EQ(PicoloReleaseImageBuffer(board, handle), 0);
    EXPECT_NE(PicoloAcquire(board, 9, 1), 0);
    EXPECT_EQ(pixels[0], 7);
    EXPECT_EQ(picolo::RegisteredBuffers(), 0);

    // A buffer registered with a size short of the picture is left alone.
    std::vector<std::uint8_t> small(1000, 7);
    // Format 2 and standard 1 are still in force from Prepare, so the picture needs 1327104 bytes.
    // Registering the short buffer is allowed; it is the acquisition that must refuse it.
    std::int32_t shortHandle = PicoloSetImageBuffer(board, small.data(), 1000, 32, nullptr);
    PicoloSetBufferList(board, &shortHandle, 1);
    PicoloSelectBuffer(board, 0);
    EXPECT_NE(PicoloAcquire(board, 9, 1), 0);
    EXPECT_EQ(small[0], 7);
    EXPECT_LT(PicoloSetImageBuffer(board, nullptr, 1000, 32, nullptr), 0);
}

TEST_F(PicoloBoard, GainOffsetAndHueChangeThePicture) {
    std::int32_t handle;
    auto pixels = Prepare(2, 1, &handle);
    const auto at = [&](int x, int y, int channel) { return pixels[(y * 768 + x) * 3 + channel]; };
    // Red counts up from here: the three acquisitions of this test carry 60, 61 and 62.
    source->red = 60;

    PicoloWriteGain(board, 2.0f);
    ASSERT_EQ(PicoloAcquire(board, 9, 1), 0);
    // Blue equals the column here, so the gain gives 40 x 2 = 80, while 200 x 2 = 400 stops at
    // 255.
    EXPECT_EQ(at(40, 30, 0), 80);
    EXPECT_EQ(at(200, 30, 0), 255); // saturates

    PicoloWriteGain(board, 1.0f);
    // The offset is a share of full scale, -0.2 x 255 = -51. Column 10 would come to -41 and stops
    // at 0.
    PicoloWriteOffset(board, -0.2f);
    ASSERT_EQ(PicoloAcquire(board, 9, 1), 0);
    EXPECT_EQ(at(100, 30, 0), 49); // 100 - 51
    EXPECT_EQ(at(10, 30, 0), 0);

    // Turning the hue keeps the luma and moves the colour differences.
    PicoloWriteOffset(board, 0.0f);
    PicoloWriteHue(board, 90.0f);
    ASSERT_EQ(PicoloAcquire(board, 9, 1), 0);
    const int b = at(200, 100, 0), g = at(200, 100, 1), r = at(200, 100, 2);
    const double luma = 0.299 * r + 0.587 * g + 0.114 * b;
    // The untouched pixel has red 62, green 100 and blue 200, a luma of about 100.04. The
    // tolerance of 1 leaves room for rounding the three channels to bytes.
    const double before = 0.299 * (62) + 0.587 * 100 + 0.114 * 200;
    EXPECT_NEAR(luma, before, 1.0);
    EXPECT_GT(r, 150); // blue's difference turned into red's
    EXPECT_LT(b, 150);
}

} // namespace

namespace {

// A flat colour of the level set, under the name set.
class NamedSource final : public tavro::vendor::PictureSource {
public:
    int Width() const override { return 40; }
    int Height() const override { return 30; }
    bool Render(bool, std::uint8_t* pixels, std::ptrdiff_t stride) override {
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x) {
                std::uint8_t* p = pixels + y * stride + 3 * x;
                // Level 10 at column 3 gives 10, 8 and 245. The column term makes a picture cut at
                // the wrong place differ from the right one.
                p[0] = level, p[1] = static_cast<std::uint8_t>(level / 2 + x),
                p[2] = static_cast<std::uint8_t>(255 - level);
            }
        return true;
    }
    bool RenderNamed(bool colour, std::uint8_t* pixels, std::ptrdiff_t stride,
                     std::uint64_t& named) override {
        named = name;
        return Render(colour, pixels, stride);
    }
    // A name stands for one picture; 0 means the picture has none and must be adjusted afresh.
    std::uint64_t name = 0;
    std::uint8_t level = 0;
};

TEST(AdjustedPictures, APictureNamedAgainIsTheOneAdjustedBeforeAnyOtherIsAdjustedAfresh) {
    NamedSource source;
    tavro::vendor::AdjustedPictures pictures;
    std::vector<std::uint8_t> scratch;
    tavro::vendor::PictureAdjust turned;
    turned.hueDegrees = 40;
    turned.gain = 1.1f;
    const auto shown = [&](const tavro::vendor::PictureAdjust& adjust) {
        // The target of 32 x 20 is smaller than the source's 40 x 30, so both paths also have to
        // cut out the centre.
        std::vector<std::uint8_t> pixels(32 * 20 * 3);
        EXPECT_TRUE(pictures.Render(source, true, adjust, pixels.data(), 32, 20, 32 * 3, scratch));
        return pixels;
    };
    // The reference result: the same cut and adjustment made directly, with its own scratch memory
    // and without the store.
    const auto adjustedAfresh = [&](const tavro::vendor::PictureAdjust& adjust) {
        std::vector<std::uint8_t> pixels(32 * 20 * 3), own;
        EXPECT_TRUE(tavro::vendor::RenderCentred(source, true, pixels.data(), 32, 20, 32 * 3, own));
        tavro::vendor::ApplyPictureAdjust(adjust, true, pixels.data(), 32, 20, 32 * 3);
        return pixels;
    };
    source.name = 5, source.level = 10;
    const std::vector<std::uint8_t> first = shown(turned);
    EXPECT_EQ(first, adjustedAfresh(turned));
    // Named alike, the source promises the same picture: the kept one is shown.
    source.level = 200;
    // The level has changed under the same name, so a fresh rendering would differ; equal bytes
    // show that the kept picture was used.
    EXPECT_EQ(shown(turned), first);
    // Another name, other settings, no name: adjusted afresh.
    source.name = 6;
    EXPECT_EQ(shown(turned), adjustedAfresh(turned));
    source.name = 5;
    tavro::vendor::PictureAdjust other = turned;
    // One degree of difference is enough: settings count as the same only when they match, even if
    // the name does.
    other.hueDegrees = 41;
    EXPECT_EQ(shown(other), adjustedAfresh(other));
    source.name = 0;
    EXPECT_EQ(shown(turned), adjustedAfresh(turned));
    source.name = 6;
    EXPECT_EQ(shown(turned), adjustedAfresh(turned));
}

} // namespace
