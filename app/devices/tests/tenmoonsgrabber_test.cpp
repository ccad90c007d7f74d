/*
 * Tests TTenMoonsGrabber against a simulated DSStream card: start-up and its failures, the picture
 * settings, camera switching and the copying of pictures. The fixture resets the simulated card
 * and installs a picture source before a test builds its grabber through Make. The checks then
 * compare the card's call log, the recorded message boxes and pauses, and the pixels that come
 * back. The simulated card is state shared by the whole process, so a test that builds several
 * grabbers releases the old one before it makes the next.
 */
#include "tenmoonsgrabber.h"

#include "allocationcounter.h"
#include "dsstream.h"
#include "dsstreamcontrol.h"
#include "librarycalls.h"
#include "patternsource.h"
#include "pause.h"
#include "services.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace dsstream = tavro::vendor::dsstream;
using tavro::vendor::PatternSource;

namespace {

// Every pixel one colour.
class SolidSource final : public tavro::vendor::PictureSource {
public:
    // The size must agree with the loops in Render, which write 768 x 576 pixels whatever buffer
    // they are given.
    int Width() const override { return 768; }
    int Height() const override { return 576; }
    // Rows are stepped by stride and pixels by three bytes, so padding at a row's end stays
    // unwritten.
    bool Render(bool, std::uint8_t* pixels, std::ptrdiff_t stride) override {
        for (int y = 0; y < 576; ++y)
            for (int x = 0; x < 768; ++x)
                std::memcpy(pixels + y * stride + 3 * x, bgr, 3);
        return true;
    }
    // Public so that a test can change the colour between two grabs without installing a new
    // source.
    std::uint8_t bgr[3] = {0, 0, 0};
};

// Holds what the tests share: the picture source, the one it displaced, and recorders for message
// boxes and pauses.
class DSStreamGrabber : public ::testing::Test {
protected:
    // The displaced source is kept for TearDown. Logging is switched on explicitly because
    // GrabsAllocateNothing switches it off and the log outlives a single test.
    void SetUp() override {
        dsstream::Reset();
        previous = tavro::vendor::SetPictureSource(source);
        dsstream::Log().SetLogging(true);
    }
    void TearDown() override {
        dsstream::Reset();
        tavro::vendor::SetPictureSource(previous);
    }
    // All three cameras get the same sync flag, and the flags e1 to e3 choose which of them exist.
    // The closing 77 comes back as the first argument of DSStream_SetNotifyWindow.
    static std::unique_ptr<TTenMoonsGrabber> Make(bool e1, bool e2, bool e3, int sync = 1) {
        return std::make_unique<TTenMoonsGrabber>(0, e1, e2, e3, sync, 1, sync, 1, sync, 1, 77);
    }
    std::vector<std::string> Texts() const { return BoxTexts(boxes); }
    // The leading :: picks the global helper; without it the call would look up this one-argument
    // member and not compile.
    static std::vector<std::vector<double>> ArgsOf(const std::string& name) {
        return ::ArgsOf(dsstream::Log(), name);
    }

    std::shared_ptr<tavro::vendor::PictureSource> source = std::make_shared<PatternSource>();
    std::shared_ptr<tavro::vendor::PictureSource> previous;
    tavro::MessageBoxRecorder boxes;
    tavro::PauseRecorder pauses;
};

// Enables just the second camera, so the current camera must be index 1 and not simply the first
// slot. The sync flag then decides the standard code and the picture size.
TEST_F(DSStreamGrabber, SyncFlagsGiveTheirStandardAndSize) {
    struct Case {
        int sync, code, width, height;
    };
    for (const Case& c : {Case{0, 16, 768, 576}, Case{1, 1, 640, 480}, Case{2, 4096, 768, 576}}) {
        SCOPED_TRACE(c.sync);
        // Clearing here also drops the release calls of the previous round's grabber, which was
        // destroyed at the end of the loop body, so the exact argument lists below hold this
        // round's calls alone.
        dsstream::Log().Clear();
        auto grabber = Make(false, true, false, c.sync);
        ASSERT_TRUE(grabber->IsInitialized());
        const CameraData10Moons* camera = grabber->CurrentCamera();
        ASSERT_EQ(camera, grabber->Camera(1));
        EXPECT_EQ(grabber->CurrentCameraNumber(), 1);
        EXPECT_EQ(camera->VideoStandard, c.code);
        EXPECT_EQ(camera->ColourImage.width, c.width);
        EXPECT_EQ(camera->GrayImages[0].height, c.height);
        // For 640 x 480 this is 40 + 921600 = 921640 bytes, for 768 x 576 it is 40 + 1327104 =
        // 1327144.
        EXPECT_EQ(camera->PictureBufferSize, 40 + c.width * c.height * 3);
        EXPECT_EQ(ArgsOf("DSStream_SetVideoStandard"), (std::vector<std::vector<double>>{{double(c.code)}}));
        EXPECT_EQ(ArgsOf("DSStream_SetWindowPos"),
                  (std::vector<std::vector<double>>{{0, 0, 0, double(c.width), double(c.height)}}));
        EXPECT_EQ(ArgsOf("DSStream_SetNotifyWindow"), (std::vector<std::vector<double>>{{77, 10053}}));
        EXPECT_EQ(dsstream::RoutedInput(), 1);
        EXPECT_EQ(grabber->GetGain1(), 500);
        EXPECT_EQ(grabber->GetOffset2(), 500);
        EXPECT_EQ(grabber->GetHue(), 500);
    }
    // One pause of 200 per grabber built, three rounds in all.
    EXPECT_EQ(pauses.Pauses(), (std::vector<int>{200, 200, 200}));
    EXPECT_TRUE(boxes.Calls().empty());
    // The last grabber went out of scope with the loop, so its destructor must have disconnected
    // the card.
    EXPECT_FALSE(dsstream::Connected());
}

// Lets start-up fail at three depths: at the library, at a later camera's record and at the first
// switch of the input. All three must leave the grabber uninitialised.
TEST_F(DSStreamGrabber, StartFailuresEndUninitialisedAndStillRelease) {
    dsstream::Log().Fail("DSStream_Initialize");
    auto grabber = Make(true, true, false);
    EXPECT_FALSE(grabber->IsInitialized());
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Can't Initialize Harvick Image Card ! "}));
    EXPECT_EQ(boxes.Calls()[0].caption, "Error!");
    EXPECT_EQ(grabber->Camera(0), nullptr);
    EXPECT_TRUE(ArgsOf("DSStream_RouteInPinToOutPin").empty());
    dsstream::Log().Clear();
    grabber.reset();
    // The destructor disconnects and uninitialises even though the initialisation itself was
    // refused.
    EXPECT_EQ(dsstream::Log().Names(),
              (std::vector<std::string>{"DSStream_DisconnectDevice", "DSStream_Uninitialize"}));

    // A failure on camera 1 leaves the later cameras without records.
    dsstream::Log().ClearFaults();
    // The last argument lets one call through before the fault strikes, so camera 0 gets its
    // record and camera 1 is the one that fails.
    dsstream::Log().Fail("DSStream_SetVideoInfo", {}, 1);
    grabber = Make(true, true, true);
    EXPECT_FALSE(grabber->IsInitialized());
    EXPECT_NE(grabber->Camera(0), nullptr);
    EXPECT_EQ(grabber->Camera(1), nullptr);
    EXPECT_EQ(grabber->Camera(2), nullptr);
    // The recorder keeps the boxes of the earlier grabber too, hence the look at the last entry.
    EXPECT_EQ(Texts().back(), "Can't Set video information ! ");

    // Neither is a grabber whose first camera cannot be switched to.
    grabber.reset();
    dsstream::Log().Fail("DSStream_RouteInPinToOutPin");
    grabber = Make(false, false, true);
    EXPECT_FALSE(grabber->IsInitialized());
    EXPECT_EQ(Texts().back(), "Can't switch Camera ! ");
    EXPECT_EQ(grabber->GrabColour(), nullptr);
}

// Settings run on a scale where one step is ten of the card's units: 1000 is sent as 10000 and 1
// as 10.
TEST_F(DSStreamGrabber, SettersClampToTheCardsRangeAndKeepRefusedValues) {
    auto grabber = Make(true, false, false);
    grabber->SetGain1(1000);
    EXPECT_EQ(dsstream::PropertyValue(1), 10000);
    grabber->SetGain1(1);
    EXPECT_EQ(dsstream::PropertyValue(1), 10);
    // Released before the range changes, because the limits are read while a grabber is being
    // built.
    grabber.reset();

    dsstream::SetPropertyRange(1, 0, 6000);
    grabber = Make(true, false, false);
    // 800 would be 8000 on the card, is cut to the limit of 6000, and reads back as 6000 / 10 =
    // 600.
    grabber->SetGain1(800);
    EXPECT_EQ(dsstream::PropertyValue(1), 6000);
    EXPECT_EQ(grabber->GetGain1(), 600);
    EXPECT_EQ(grabber->GetGain2(), 500); // the other pair keeps its own value

    dsstream::Log().Fail("DSStream_SetVideoPropertyValue");
    grabber->SetOffset1(300);
    // The refused 300 is not stored, so the getter still agrees with what the card holds.
    EXPECT_EQ(grabber->GetOffset1(), 500);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Can't set Brightness value ! "}));
    grabber.reset();

    // A range the card could not tell is taken as 0 to 10000.
    dsstream::Log().ClearFaults();
    // The 2.0 narrows the fault to calls on property 2, the hue; start-up reports it and carries
    // on.
    dsstream::Log().Fail("DSStream_GetVideoPropertyValue", 2.0);
    grabber = Make(true, false, false);
    EXPECT_TRUE(grabber->IsInitialized());
    EXPECT_EQ(Texts().back(), "Can't Get VideoProperty_Hue ! ");
    grabber->SetHue(1000);
    EXPECT_EQ(dsstream::PropertyValue(2), 10000);
}

// Gives camera 0 a second gain of its own, then moves away and back to see that the settings
// belong to the camera and not to the card.
TEST_F(DSStreamGrabber, SelectCameraRoutesAndRestoresEachCamerasSettings) {
    auto grabber = Make(true, true, false);
    grabber->SetGain2(200);
    dsstream::Log().Clear();
    EXPECT_TRUE(grabber->SelectCamera(0)); // the current one: nothing at all
    EXPECT_TRUE(dsstream::Log().Calls().empty());

    EXPECT_FALSE(grabber->SelectCamera(2)); // no camera 3, but the settings go again
    // Camera 0 stays current, so its own gain goes out first as 200 x 10 = 2000, followed by the
    // three untouched settings at 5000.
    EXPECT_EQ(ArgsOf("DSStream_SetVideoPropertyValue"),
              (std::vector<std::vector<double>>{{1, 2000}, {0, 5000}, {2, 5000}, {3, 5000}}));
    EXPECT_TRUE(ArgsOf("DSStream_RouteInPinToOutPin").empty());

    dsstream::Log().Clear();
    EXPECT_TRUE(grabber->SelectCamera(1));
    EXPECT_EQ(ArgsOf("DSStream_RouteInPinToOutPin"), (std::vector<std::vector<double>>{{1, 0}}));
    EXPECT_EQ(ArgsOf("DSStream_SetVideoPropertyValue").front(), (std::vector<double>{1, 5000}));
    EXPECT_EQ(grabber->GetGain2(), 500);
    EXPECT_TRUE(grabber->SelectCamera(0));
    EXPECT_EQ(grabber->GetGain2(), 200);
}

TEST_F(DSStreamGrabber, GrabsTurnTheBottomUpPictureTheRightWayUp) {
    // A 640 x 480 picture out of 768 x 576 starts at column (768 - 640) / 2 = 64 and row (576 -
    // 480) / 2 = 48.
    auto grabber = Make(true, false, false); // NTSC: the centre of the source
    KzImageC24* colour = grabber->GrabColour();
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->PixelAddress(0, 0)[1], 48); // green is the source's row
    EXPECT_EQ(colour->PixelAddress(0, 0)[0], 64);
    // 527 % 256 = 15. An unflipped picture would show this value in the top row instead of 48.
    EXPECT_EQ(colour->PixelAddress(639, 479)[1], (479 + 48) % 256);
    // The same image object is handed out again, so a caller that needs the old picture must copy
    // it before the next grab.
    EXPECT_EQ(grabber->GrabColour(), colour);

    auto solid = std::make_shared<SolidSource>();
    tavro::vendor::SetPictureSource(solid);
    struct Case {
        std::uint8_t b, g, r, gray;
    };
    // The gray value is the mean of the three colours, rounded down: 10 + 20 + 31 = 61 gives 20,
    // and a lone 2 gives 0. White checks that the sum does not overflow a byte.
    for (const Case& c : {Case{10, 20, 31, 20}, Case{255, 255, 255, 255}, Case{0, 0, 2, 0}}) {
        solid->bgr[0] = c.b, solid->bgr[1] = c.g, solid->bgr[2] = c.r;
        KzImageBW8* gray = grabber->GrabGray(0);
        ASSERT_NE(gray, nullptr);
        EXPECT_EQ(*gray->PixelAddress(100, 200), c.gray);
    }
    EXPECT_EQ(grabber->GrabGray(1), nullptr);
}

TEST_F(DSStreamGrabber, GrabsAllocateNothing) {
    // Log entries would be counted as allocations of the grab.
    dsstream::Log().SetLogging(false);
    auto grabber = Make(true, false, false);
    // A first grab before counting starts keeps one-time set-up out of the result.
    grabber->GrabGray(0);
    AllocationCounter allocations;
    grabber->GrabColour();
    grabber->GrabGray(0);
    EXPECT_EQ(allocations.Count(), 0);
}

TEST_F(DSStreamGrabber, AShortPictureCopiesNothing) {
    dsstream::ForcePictureSize(320, 240); // the card gives less than the camera's 640 x 480
    auto grabber = Make(true, false, false);
    ASSERT_TRUE(grabber->IsInitialized());
    // 230440 bytes, well short of the 921640 that a full 640 x 480 picture takes.
    EXPECT_EQ(grabber->PictureSize(), 40 + 320 * 240 * 3);
    KzImageC24* colour = grabber->GrabColour();
    // The image still comes back, so a non-null result does not prove that a new picture was
    // copied.
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->PixelAddress(0, 479)[1], 0); // untouched
    KzImageBW8* gray = grabber->GrabGray(0);
    EXPECT_EQ(*gray->PixelAddress(639, 479), 0);

    // Without a picture buffer nothing is captured or copied.
    grabber.reset();
    dsstream::ForcePictureSize(0, 0);
    dsstream::Log().Fail("DSStream_GetCurrentDib");
    grabber = Make(true, false, false);
    EXPECT_EQ(Texts().back(), "Can't get return image size ! ");
    EXPECT_EQ(grabber->CurrentCamera()->PictureBuffer, nullptr);
    // Drops the size query made at start-up, so that a DSStream_GetCurrentDib in the log could
    // come from the grab alone.
    dsstream::Log().Clear();
    EXPECT_NE(grabber->GrabColour(), nullptr);
    EXPECT_TRUE(ArgsOf("DSStream_GetCurrentDib").empty());
}

} // namespace
