/*
 * Exercises the simulated frame grabber through its C interface: picture size, bitmap layout,
 * picture properties and refused calls. The fixture resets the card, puts a pattern source in
 * place of the camera, then initialises and connects device 0, in that order, so each test begins
 * with a working card. The pattern's blue and green values follow from column and row, which lets
 * a test work out the expected byte at a given place. The card's state and the picture source are
 * shared by the process, so both are put back afterwards.
 */
#include "dsstream.h"

#include "dsstreamcontrol.h"
#include "patternsource.h"

#include <gtest/gtest.h>
#include <vector>

using tavro::vendor::PatternSource;
using tavro::vendor::ReadInt32;
namespace dsstream = tavro::vendor::dsstream;

namespace {

class DSStreamCard : public ::testing::Test {
protected:
    void SetUp() override {
        dsstream::Reset();
        // The call hands back the source that was set before; TearDown needs it to leave the
        // process as it was.
        previous = tavro::vendor::SetPictureSource(source);
        ASSERT_EQ(DSStream_Initialize(), 0);
        ASSERT_EQ(DSStream_ConnectDevice(0, 0, 0), 0);
    }
    void TearDown() override {
        dsstream::Reset();
        tavro::vendor::SetPictureSource(previous);
    }
    // The picture as the card delivers it now.
    std::vector<std::uint8_t> Capture() {
        std::int32_t size = 0;
        // With no buffer the call reports the size needed; the second call then fills a buffer of
        // exactly that size.
        EXPECT_EQ(DSStream_GetCurrentDib(0, nullptr, &size), 0);
        std::vector<std::uint8_t> dib(size);
        EXPECT_EQ(DSStream_GetCurrentDib(0, dib.data(), &size), 0);
        return dib;
    }

    std::shared_ptr<PatternSource> source = std::make_shared<PatternSource>();
    std::shared_ptr<tavro::vendor::PictureSource> previous;
};

TEST_F(DSStreamCard, StandardsAndTheInformationRecordSetThePictureSize) {
    struct Case {
        std::int32_t standard, width, height;
    };
    for (const Case& c : {Case{16, 768, 576}, Case{1, 640, 480}, Case{4096, 768, 576}}) {
        ASSERT_EQ(DSStream_SetVideoStandard(0, c.standard), 0);
        DSStreamVideoInfo info{};
        ASSERT_EQ(DSStream_GetVideoInfo(0, &info, 2), 0);
        EXPECT_EQ(ReadInt32(info.bytes, 60), c.width);
        EXPECT_EQ(ReadInt32(info.bytes, 64), c.height);
    }
    // A standard outside the accepted ones is refused with a negative result.
    EXPECT_LT(DSStream_SetVideoStandard(0, 2), 0);

    DSStreamVideoInfo info{};
    ASSERT_EQ(DSStream_GetVideoInfo(0, &info, 2), 0);
    // The record just read is altered and handed back, so the bytes not touched here return as the
    // card gave them.
    info.bytes[0] = 1;
    tavro::vendor::WriteInt32(info.bytes, 60, 320);
    tavro::vendor::WriteInt32(info.bytes, 64, 240);
    ASSERT_EQ(DSStream_SetVideoInfo(0, info, 2), 0);
    std::int32_t size = 0;
    ASSERT_EQ(DSStream_GetCurrentDib(0, nullptr, &size), 0);
    // A header of 40 bytes and three bytes a pixel give 230440 bytes. A row of 320 pixels takes
    // 960 bytes, a multiple of four, so it needs no padding.
    EXPECT_EQ(size, 40 + 320 * 240 * 3);

    info.bytes[20] ^= 1; // the card's own bytes must come back as given
    EXPECT_LT(DSStream_SetVideoInfo(0, info, 2), 0);
}

TEST_F(DSStreamCard, TheCurrentPictureIsABottomUpBitmapOfTheCamera) {
    ASSERT_EQ(DSStream_SetVideoStandard(0, 1), 0); // 640 x 480, the centre of the camera's picture
    const auto dib = Capture();
    ASSERT_EQ(dib.size(), 40u + 640 * 480 * 3);
    EXPECT_EQ(ReadInt32(dib.data(), 0), 40);
    EXPECT_EQ(ReadInt32(dib.data(), 4), 640);
    EXPECT_EQ(ReadInt32(dib.data(), 8), 480);
    const auto pixel = [&](int x, int rowFromTop, int channel) {
        // Rows are stored from the bottom up: row 479 from the top comes straight after the
        // header, and row 0 starts 479 x 1920 bytes further on.
        return dib[40 + (479 - rowFromTop) * 640 * 3 + x * 3 + channel];
    };
    // The centre cut starts at column (768 - 640) / 2 = 64 and row (576 - 480) / 2 = 48 of the
    // camera's picture.
    EXPECT_EQ(pixel(0, 0, 0), 64); // blue: the source's column
    EXPECT_EQ(pixel(0, 0, 1), 48); // green: the source's row
    EXPECT_EQ(pixel(5, 479, 1), (479 + 48) % 256);

    // The picture needs 921640 bytes, so 1000 must be refused, and the marker 9 shows that nothing
    // was written before the refusal.
    std::vector<std::uint8_t> small(1000, 9);
    std::int32_t size = 1000;
    EXPECT_LT(DSStream_GetCurrentDib(0, small.data(), &size), 0);
    EXPECT_EQ(small[0], 9);
}

TEST_F(DSStreamCard, PropertiesChangeThePictureWithinTheirRanges) {
    ASSERT_EQ(DSStream_SetVideoStandard(0, 16), 0);
    const auto base = Capture();
    DSStreamPropertyRange range{};
    for (int property = 0; property < 4; ++property) {
        ASSERT_EQ(DSStream_GetVideoPropertyValue(0, property, &range), 0);
        EXPECT_EQ(ReadInt32(range.bytes, 4), 0);
        EXPECT_EQ(ReadInt32(range.bytes, 8), 10000);
    }
    dsstream::SetPropertyRange(1, 0, 6000);
    ASSERT_EQ(DSStream_GetVideoPropertyValue(0, 1, &range), 0);
    EXPECT_EQ(ReadInt32(range.bytes, 8), 6000);
    EXPECT_LT(DSStream_SetVideoPropertyValue(0, 1, 6001), 0);

    // In the narrowed range 0 to 6000 the middle, 3000, leaves the contrast alone and the top
    // doubles it, so 50 becomes 100.
    ASSERT_EQ(DSStream_SetVideoPropertyValue(0, 1, 6000), 0); // contrast 2x
    auto dib = Capture();
    const std::size_t at = 40 + (575 - 10) * 768 * 3 + 50 * 3; // row 10, column 50, blue
    EXPECT_EQ(base[at], 50);
    EXPECT_EQ(dib[at], 100);
    ASSERT_EQ(DSStream_SetVideoPropertyValue(0, 1, 3000), 0);
    // Contrast is back at its middle first, so brightness acts alone. Its range is still 0 to
    // 10000: 7500 lies 2500 above the middle, a quarter of the range, which adds a quarter of 256.
    ASSERT_EQ(DSStream_SetVideoPropertyValue(0, 0, 7500), 0); // brightness + a quarter of the range
    dib = Capture();
    EXPECT_EQ(dib[at], 50 + 64);
}

TEST_F(DSStreamCard, FaultsAndAClosedCardRefuseCalls) {
    // The fault is set for one call: the first routing fails, and the same call then succeeds and
    // takes effect.
    dsstream::Log().Fail("DSStream_RouteInPinToOutPin", 2.0, 1);
    EXPECT_LT(DSStream_RouteInPinToOutPin(0, 2, 0), 0);
    EXPECT_EQ(DSStream_RouteInPinToOutPin(0, 2, 0), 0);
    EXPECT_EQ(dsstream::RoutedInput(), 2);
    EXPECT_LT(DSStream_RouteInPinToOutPin(0, 3, 0), 0);
    EXPECT_LT(DSStream_SetVideoStandard(1, 16), 0); // no such device
    DSStream_DisconnectDevice(0);
    EXPECT_LT(DSStream_SetVideoStandard(0, 16), 0);
    DSStream_Uninitialize();
    dsstream::Log().Fail("DSStream_Initialize");
    // Since initialising failed, the connection that follows must be refused as well.
    EXPECT_LT(DSStream_Initialize(), 0);
    EXPECT_LT(DSStream_ConnectDevice(0, 0, 0), 0);
}

} // namespace
