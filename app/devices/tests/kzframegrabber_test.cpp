/*
 * Runs the frame grabber against a simulated Picolo library and compares its images, board
 * handles, messages, pauses and library calls with what is expected. The first tests use a pattern
 * whose pixels can be computed; the later ones look through a simulated camera at a machine, so a
 * picture can be checked against stage positions. Board state and picture source are shared by the
 * process, so a test resets the first and puts back the second. Grabbers are destroyed before the
 * board counts are read, as their destructors release the buffers and stop the board.
 */
#include "kzframegrabber.h"

#include "allocationcounter.h"
#include "calibrate.h"
#include "librarycalls.h"
#include "object.h"
#include "patternsource.h"
#include "pause.h"
#include "picolo32control.h"
#include "scenes.h"
#include "services.h"
#include "simcamerasource.h"
#include "stagepoint.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace picolo = tavro::vendor::picolo;
using tavro::vendor::PatternSource;

namespace {

// A Picolo board seeing a pattern source, with the library's calls logged and the grabber's
// messages and waits recorded.
class PicoloGrabber : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset comes first so that handles, faults or calls from an earlier test cannot count
        // here; logging is switched on after it.
        picolo::Reset();
        previous = tavro::vendor::SetPictureSource(source);
        picolo::Log().SetLogging(true);
    }
    void TearDown() override {
        picolo::Reset();
        tavro::vendor::SetPictureSource(previous);
    }

    // The flags choose which of the three cameras exist; they all get the same sync and buffer
    // count, so a test can vary one camera without spelling out the rest.
    static std::unique_ptr<KzFrameGrabber> Make(bool e1, bool e2, bool e3, int sync = 0, int count = 1) {
        return std::make_unique<KzFrameGrabber>(0, e1, e2, e3, sync, count, sync, count, sync, count);
    }
    std::vector<std::string> Texts() const { return BoxTexts(boxes); }
    static std::vector<std::vector<double>> ArgsOf(const std::string& name) {
        // The leading :: reaches the free helper, which this method's own name hides inside the
        // class.
        return ::ArgsOf(picolo::Log(), name);
    }

    std::shared_ptr<PatternSource> source = std::make_shared<PatternSource>();
    std::shared_ptr<tavro::vendor::PictureSource> previous;
    tavro::MessageBoxRecorder boxes;
    tavro::PauseRecorder pauses;
};

TEST_F(PicoloGrabber, BoardOrCamerasMissingLeaveItUninitialised) {
    picolo::Log().Fail("PicoloStart");
    {
        auto grabber = Make(true, false, false);
        EXPECT_FALSE(grabber->IsInitialized());
        EXPECT_EQ(grabber->Camera(0), nullptr);
        // Drops the calls made by the constructor, so the check after the block sees those of the
        // destructor alone. A board that never started must not be stopped.
        picolo::Log().Clear();
    }
    EXPECT_TRUE(picolo::Log().Calls().empty()); // destruction called nothing
    EXPECT_TRUE(boxes.Calls().empty());

    picolo::Log().ClearFaults();
    {
        auto grabber = Make(false, false, false);
        EXPECT_FALSE(grabber->IsInitialized());
        // Here the board did start and just has no camera. The grabber is unusable but still owns
        // the board, so its destructor has to stop it.
        EXPECT_EQ(picolo::OpenBoards(), 1);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(grabber->Camera(k), nullptr);
    }
    EXPECT_EQ(picolo::OpenBoards(), 0);
    EXPECT_EQ(picolo::Log().Names().back(), "PicoloStop");
    EXPECT_TRUE(boxes.Calls().empty());
}

TEST_F(PicoloGrabber, SetsUpEachCameraOnItsInputWithItsStandard) {
    struct Case {
        // A request for 5000 gray images is cut to 1024. Sync 1 gives standard 2 with 640 by 480
        // pixels; 0 and 2 give standards 1 and 3 with 768 by 576.
        int sync, code, width, height, count, images;
    };
    for (const Case& c :
         {Case{1, 2, 640, 480, 5000, 1024}, Case{0, 1, 768, 576, 3, 3}, Case{2, 3, 768, 576, 1, 1}}) {
        SCOPED_TRACE(c.sync);
        picolo::Log().Clear();
        auto grabber = Make(false, true, false, c.sync, c.count);
        ASSERT_TRUE(grabber->IsInitialized());
        const CameraData* camera = grabber->CurrentCamera();
        ASSERT_EQ(camera, grabber->Camera(1));
        EXPECT_EQ(camera->VideoStandard, c.code);
        EXPECT_EQ(camera->GrayCount, c.images);
        EXPECT_EQ(camera->ColourImage.width, c.width);
        // Looks at the last gray image, so the sizing has to have reached the end of the array.
        EXPECT_EQ(camera->GrayImages[c.images - 1].height, c.height);
        EXPECT_EQ(camera->BufferSize, c.width * c.height);
        // Camera k sits on input k + 2, so camera 1 uses input 3; the other tests expect 2 for
        // camera 0 and 4 for camera 2.
        for (const auto& args : ArgsOf("PicoloSelectVideoInput"))
            EXPECT_EQ(args, (std::vector<double>{3, double(c.code)}));
        // The one extra buffer is the colour image.
        EXPECT_EQ(picolo::RegisteredBuffers(), c.images + 1);
    }
    // The last grabber's buffers (gray, then colour) went before its board.
    const auto names = picolo::Log().Names();
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(
        std::vector<std::string>(names.end() - 3, names.end()),
        (std::vector<std::string>{"PicoloReleaseImageBuffer", "PicoloReleaseImageBuffer", "PicoloStop"}));
    // One switch to the first usable camera per grabber, each followed by a pause of 160; three
    // grabbers make three.
    EXPECT_EQ(pauses.Pauses(), (std::vector<int>{160, 160, 160}));
}

TEST_F(PicoloGrabber, CameraThreeReportsItsFailuresWithItsDigit) {
    picolo::Log().Fail("PicoloGetImageSize");
    // The last two arguments limit the fault to one call whose first argument is 7, here the gray
    // format. The fault above has no limit and shows up for both the colour and the gray image.
    picolo::Log().Fail("PicoloSelectImageFormat", 7.0, 1);
    auto grabber = Make(false, false, true);
    EXPECT_TRUE(grabber->IsInitialized()); // set-up failures do not clear it
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{"Cannot get image size 2!", "Cannot set image buffer-->Color 2",
                                        "Cannot select image format-->BW 2!", "Cannot get image size 2!",
                                        "Cannot set image buffer 2"}));
    for (const auto& call : boxes.Calls())
        EXPECT_EQ(call.caption, "ERROR");
    // The messages count cameras from 0, so the third reports as 2 although its board input is 4.
    EXPECT_EQ(ArgsOf("PicoloSelectVideoInput").front()[0], 4);
    EXPECT_EQ(grabber->CurrentCamera()->ColourHandle, -1);
}

TEST_F(PicoloGrabber, ABufferLargerThanTheImageIsNotRegistered) {
    // The library now asks for 4096 bytes more than an image holds. Registering such a buffer
    // would let the board write past the pixels, so the set-up has to refuse before it calls
    // PicoloSetImageBuffer.
    picolo::SetBufferSizeExtra(4096);
    auto grabber = Make(true, false, false);
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{"Cannot set image buffer-->Color 0", "Cannot set image buffer 0"}));
    EXPECT_LT(grabber->CurrentCamera()->ColourHandle, 0);
    EXPECT_LT(grabber->CurrentCamera()->GrayHandles[0], 0);
    EXPECT_EQ(picolo::RegisteredBuffers(), 0);
    EXPECT_TRUE(ArgsOf("PicoloSetImageBuffer").empty());
    grabber->GrabColour(); // the acquisition finds no buffer and writes nowhere
}

TEST_F(PicoloGrabber, AFailedSwitchToTheFirstCameraLeavesItUninitialised) {
    // Input 2 belongs to the first camera. The fault has no limit, so the switch at the end of the
    // set-up fails as well.
    picolo::Log().Fail("PicoloSelectVideoInput", 2.0);
    auto grabber = Make(true, false, false);
    EXPECT_FALSE(grabber->IsInitialized());
    EXPECT_EQ(grabber->CurrentCamera(), nullptr);
    EXPECT_EQ(Texts().back(), "Switch camera error !");
    // Without a current camera, grabs return null and positions 0; callers can get here simply by
    // ignoring IsInitialized.
    EXPECT_EQ(grabber->GrabColour(), nullptr);
    EXPECT_EQ(grabber->GetGain1(), 0);
    // Destroyed by hand so that the counts below can be read: the buffers and the board must be
    // given back even after a failed start.
    grabber.reset();
    EXPECT_EQ(picolo::RegisteredBuffers(), 0);
    EXPECT_EQ(picolo::OpenBoards(), 0);
}

TEST_F(PicoloGrabber, SelectCameraKeepsTheCurrentOneWhenItCannotSwitch) {
    auto grabber = Make(true, false, true);
    const CameraData* first = grabber->CurrentCamera();
    // Removes the pause from construction, so those seen below belong to the calls to
    // SelectCamera.
    pauses.Clear();
    EXPECT_FALSE(grabber->SelectCamera(1)); // no record: at once
    EXPECT_TRUE(pauses.Pauses().empty());
    // An index past the three cameras returns true and still pauses, but changes nothing. The
    // result alone therefore does not prove a switch; CurrentCamera does.
    EXPECT_TRUE(grabber->SelectCamera(5));
    EXPECT_EQ(pauses.Pauses(), (std::vector<int>{160}));
    EXPECT_EQ(grabber->CurrentCamera(), first);

    // Fails the next selection of input 4 and no more, so the same call can be seen to fail, keep
    // the first camera, and then succeed.
    picolo::Log().Fail("PicoloSelectVideoInput", 4.0, 1);
    EXPECT_FALSE(grabber->SelectCamera(2));
    EXPECT_EQ(grabber->CurrentCamera(), first);
    EXPECT_TRUE(grabber->SelectCamera(2));
    EXPECT_EQ(grabber->CurrentCamera(), grabber->Camera(2));
}

TEST_F(PicoloGrabber, PositionsMapToBoardValues) {
    auto grabber = Make(true, false, false);
    // Position 1000 stands for a gain of 2.36, as checked below, so the initial gain of 1.0 lies
    // at 1000 / 2.36 = 423.7 and is returned as 423.
    EXPECT_EQ(grabber->GetGain1(), 423);
    EXPECT_EQ(grabber->GetOffset1(), 502);
    EXPECT_EQ(grabber->GetHue(), 498);
    EXPECT_EQ(grabber->GetGain2(), 423);
    EXPECT_EQ(grabber->GetOffset2(), 502);

    // The second pair and the hue belong to the colour image, the first pair to the gray one.
    grabber->SetGain2(1000);
    grabber->SetOffset2(0);
    grabber->SetHue(1000);
    const CameraData* camera = grabber->CurrentCamera();
    EXPECT_FLOAT_EQ(camera->ColourGain, 2.36f);
    EXPECT_FLOAT_EQ(camera->ColourOffset, -0.5f);
    EXPECT_FLOAT_EQ(camera->Hue, 90.0f);
    EXPECT_FLOAT_EQ(camera->GrayGain, 1.0f); // the pairs are separate

    // A setter writes nothing; the gray grab writes the gray pair, the colour grab the colour set.
    picolo::Log().Clear();
    grabber->SetGain1(500);
    EXPECT_TRUE(picolo::Log().Calls().empty());
    grabber->GrabGray(0);
    // Half the range is 2.36 / 2 = 1.18. The colour grab below then has to write its own 2.36
    // again, since both images share one board setting.
    EXPECT_FLOAT_EQ(ArgsOf("PicoloWriteGain").back()[0], 1.18f);
    grabber->GrabColour();
    EXPECT_FLOAT_EQ(ArgsOf("PicoloWriteGain").back()[0], 2.36f);
    // The order matters: format, filter and buffer are chosen and the levels written before the
    // picture is acquired. Colour adds the hue and the U and V gains.
    EXPECT_EQ(picolo::Log().Names(),
              (std::vector<std::string>{"PicoloSelectImageFormat", "PicoloSetFilter", "PicoloSetBufferList",
                                        "PicoloSelectBuffer", "PicoloWriteGain", "PicoloWriteOffset",
                                        "PicoloAcquire", "PicoloSelectImageFormat", "PicoloSetFilter",
                                        "PicoloSetBufferList", "PicoloSelectBuffer", "PicoloWriteGain",
                                        "PicoloWriteOffset", "PicoloWriteHue", "PicoloWriteUGain",
                                        "PicoloWriteVGain", "PicoloAcquire"}));
}

TEST_F(PicoloGrabber, GrabsLandInTheImagesOwnPixels) {
    auto grabber = Make(true, false, false, 1, 2);
    KzImageC24* colour = grabber->GrabColour();
    ASSERT_NE(colour, nullptr);
    // Callers may hold on to this address, so a later grab has to fill the same pixels and not
    // allocate others.
    const unsigned char* pixels = colour->PixelAddress(0, 0);
    const int firstRed = colour->PixelAddress(5, 5)[2];
    EXPECT_EQ(grabber->GrabColour(), colour);
    EXPECT_EQ(colour->PixelAddress(0, 0), pixels);
    // The pattern's red rises by one with each picture, so the difference proves a fresh
    // acquisition; the remainder covers the step from 255 to 0.
    EXPECT_EQ(colour->PixelAddress(5, 5)[2], (firstRed + 1) % 256); // new pixels

    // Gray buffer 1, NTSC: the centre of the camera's picture, row 0 at the top.
    KzImageBW8* gray = grabber->GrabGray(1);
    ASSERT_EQ(gray, &grabber->CurrentCamera()->GrayImages[1]);
    // The camera's picture is 768 by 576 and the image 640 by 480, so the crop starts at (768 -
    // 640) / 2 = 64 and (576 - 480) / 2 = 48.
    EXPECT_EQ(*gray->PixelAddress(7, 0), PatternSource::Gray(7 + 64, 48));
    EXPECT_EQ(*gray->PixelAddress(639, 479), PatternSource::Gray(639 + 64, 479 + 48));
    // With two gray buffers the valid numbers are 0 and 1.
    EXPECT_EQ(grabber->GrabGray(2), nullptr);
}

} // namespace

namespace {

using tavro::sim::Axis;

// A Picolo grabber looking at the simulated camera of a machine of its own.
class PicoloOnSimulatedCamera : public ::testing::Test {
protected:
    void SetUp() override {
        picolo::Reset();
        previous = tavro::vendor::SetPictureSource(source);
    }
    void TearDown() override {
        picolo::Reset();
        tavro::vendor::SetPictureSource(previous);
    }
    static tavro::sim::MachineSettings Quiet() {
        tavro::sim::MachineSettings settings;
        // Without noise the blob centres can be compared to a thousandth of a millimetre.
        settings.noise = 0;
        return settings;
    }
    void Place(double x, double y) {
        machine.PlaceAt(Axis::X, x);
        machine.PlaceAt(Axis::Y, y);
    }

    std::shared_ptr<tavro::sim::ManualClock> clock = std::make_shared<tavro::sim::ManualClock>();
    // Declared before the source, which is built on it; the clock in turn comes before the
    // machine.
    tavro::sim::Machine machine{Quiet(), clock};
    std::shared_ptr<tavro::vendor::SimCameraSource> source =
        std::make_shared<tavro::vendor::SimCameraSource>(machine);
    std::shared_ptr<tavro::vendor::PictureSource> previous;
    tavro::PauseRecorder pauses;
};

// The linear calibration of the camera's own geometry, anchored at the stage position.
TCalibrate CalibrationOf(const tavro::sim::CameraGeometry& geometry) {
    std::vector<TImgPoint> points;
    // Four points spread wide over the picture, each paired with the stage position that the
    // camera geometry gives for it.
    for (double u : {50.0, 700.0})
        for (double v : {40.0, 530.0}) {
            TImgPoint p;
            p.PixelX = u;
            p.PixelY = v;
            const auto table = geometry.PixelToStage(u, v);
            p.RealX = table.x;
            p.RealY = table.y;
            points.push_back(p);
        }
    TCalibrate calibrate;
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(calibrate.FitLinear(points));
    TImgPoint stage;
    stage.RealX = geometry.stage.x;
    stage.RealY = geometry.stage.y;
    // The start position and the present one are the same, so no shift applies yet. Tests that
    // move the stage must call SetStagePoint again before mapping.
    calibrate.InitialPoint = stage;
    calibrate.SetStagePoint(stage);
    return calibrate;
}

// Centre of the dark object around a pixel by blob analysis: the darkness below the window's
// corner level is analysed, so every partly covered edge pixel weighs by its coverage.
TImgPoint DarkCentre(KzImageBW8& image, double u, double v, int half) {
    // The window is 2 * half pixels wide and high. It has to lie inside the image, and its top
    // left pixel must show plain background, since that pixel sets the level.
    const int left = static_cast<int>(u) - half, top = static_cast<int>(v) - half;
    const int background = *image.PixelAddress(left, top);
    KzImageBW8 darkness;
    darkness.Resize(2 * half, 2 * half);
    // With a background of 200, a pixel of 50 becomes 150. A brighter one of 210 would be -10 and
    // wrap round in an unsigned char, so it is held at 0.
    for (int y = 0; y < 2 * half; ++y)
        for (int x = 0; x < 2 * half; ++x)
            *darkness.PixelAddress(x, y) =
                static_cast<unsigned char>(std::max(0, background - *image.PixelAddress(left + x, top + y)));
    KzObject blobs;
    blobs.SetColourMode(1);
    blobs.SetJoinMode(1);
    blobs.SetUpperLimit(0);
    blobs.Analyse(&darkness);
    // Area has to be computed before the sort that uses it, and blob 0 is fetched after that sort.
    blobs.ComputeFeatures(kzArea | kzGrayCentreX | kzGrayCentreY, -1);
    blobs.SortByFeature(1, kzArea);
    TImgPoint centre;
    const KzBlob* blob = blobs.GetObject(0);
    EXPECT_NE(blob, nullptr);
    if (!blob) return centre;
    // Blob features count from the corner of the window, so the corner is added back to get image
    // pixels.
    centre.PixelX = blob->GetFeature(kzGrayCentreX) + left;
    centre.PixelY = blob->GetFeature(kzGrayCentreY) + top;
    return centre;
}

} // namespace

TEST_F(PicoloOnSimulatedCamera, GrayPictureShowsThePlateWhereTheCalibrationSays) {
    using Plate = tavro::sim::CalibrationPlateLayout;
    machine.SetScene(tavro::sim::SceneKind::CalibrationPlate);
    Place(10, -5);
    KzFrameGrabber grabber(0, true, false, false, 0, 1, 0, 1, 0, 1);
    ASSERT_TRUE(grabber.IsInitialized());
    // Taken while the stage stands at 10, -5. The expected pixels below are worked out from it, so
    // they hold for that position.
    const auto geometry = source->Camera().Geometry();
    TCalibrate calibrate = CalibrationOf(geometry);
    const double s = geometry.mmPerPixel;

    for (const auto& [centre, radius] : {std::pair{Plate::circle10, 1.0}, std::pair{Plate::circle20, 2.0}}) {
        SCOPED_TRACE(radius);
        // The round before left the stage at 9, so it is brought back for the second circle.
        Place(10, -5);
        calibrate.SetStagePoint(At(10, -5, 0));
        KzImageBW8* image = grabber.GrabGray(0);
        const auto expected = geometry.StageToPixel(centre);
        // Radius over millimetres per pixel is the radius in pixels; the factor 1.3 leaves a rim
        // of background round the circle.
        TImgPoint seen = DarkCentre(*image, expected.x, expected.y, static_cast<int>(1.3 * radius / s));
        // PointToStage writes into the point it is given, so a copy is mapped.
        TImgPoint mapped = seen;
        calibrate.PointToStage(mapped);
        EXPECT_NEAR(mapped.RealX, centre.x, 0.001);
        EXPECT_NEAR(mapped.RealY, centre.y, 0.001);

        // A millimetre of stage moves the picture 1/s pixels against the stage.
        Place(9, -5);
        calibrate.SetStagePoint(At(9, -5, 0));
        // The same image is filled again, so the centre of the first picture had to be measured
        // before this grab.
        EXPECT_EQ(grabber.GrabGray(0), image);
        TImgPoint moved =
            DarkCentre(*image, expected.x + 1 / s, expected.y, static_cast<int>(1.3 * radius / s));
        EXPECT_NEAR(std::hypot(moved.PixelX - seen.PixelX, moved.PixelY - seen.PixelY), 1 / s, 0.05);
        // The picture has moved and the calibration knows the new stage position, so the circle
        // must map to the same place on the plate as before.
        calibrate.PointToStage(moved);
        EXPECT_NEAR(moved.RealX, centre.x, 0.001);
        EXPECT_NEAR(moved.RealY, centre.y, 0.001);
    }
}

TEST(PicoloLiveLoop, GrabsWhileTheStageMovesAndGrabbersComeAndGo) {
    picolo::Reset();
    tavro::PauseRecorder pauses;
    tavro::sim::Machine machine; // real clock: the model's own ticker moves the stage
    auto source = std::make_shared<tavro::vendor::SimCameraSource>(machine);
    auto previous = tavro::vendor::SetPictureSource(source);
    machine.MoveTo(Axis::X, 30);
    machine.MoveTo(Axis::Y, -20);
    const double start = machine.Position(Axis::X);
    for (int round = 0; round < 3; ++round) {
        // The sync alternates 0, 1, 0, so buffers of both sizes are set up and released while the
        // pictures keep changing.
        KzFrameGrabber grabber(0, true, false, false, round % 2, 1, 0, 1, 0, 1);
        ASSERT_TRUE(grabber.IsInitialized());
        KzImageC24* colour = grabber.GrabColour();
        KzImageBW8* gray = grabber.GrabGray(0);
        const unsigned char* colourPixels = colour->PixelAddress(0, 0);
        const unsigned char* grayPixels = gray->PixelAddress(0, 0);
        for (int grab = 0; grab < 3; ++grab) {
            // The image and its pixels must stay the same from grab to grab, as a display may keep
            // drawing from them.
            EXPECT_EQ(grabber.GrabColour(), colour);
            EXPECT_EQ(grabber.GrabGray(0), gray);
            EXPECT_EQ(colour->PixelAddress(0, 0), colourPixels);
            EXPECT_EQ(gray->PixelAddress(0, 0), grayPixels);
        }
    }
    EXPECT_GT(machine.Position(Axis::X), start); // the pictures were taken on the move
    EXPECT_EQ(picolo::OpenBoards(), 0);
    // The source works on the local machine, so it is taken out of use before that machine is
    // destroyed.
    tavro::vendor::SetPictureSource(previous);
}
// Live-loop grabs reuse every buffer: after the first, a grab allocates nothing (with the stage
// still; a moved stage makes the simulated camera draw its picture anew, which is its own work).
TEST(GrabAllocations, GrabsAllocateNothing) {
    picolo::Reset();
    tavro::PauseRecorder pauses;
    auto clock = std::make_shared<tavro::sim::ManualClock>();
    tavro::sim::Machine machine(tavro::sim::MachineSettings{}, clock);
    auto previous =
        tavro::vendor::SetPictureSource(std::make_shared<tavro::vendor::SimCameraSource>(machine));
    for (int sync : {0, 1}) { // PAL straight into the image, NTSC through the board's crop
        SCOPED_TRACE(sync);
        KzFrameGrabber grabber(0, true, false, false, sync, 1, 0, 1, 0, 1);
        // The first grabs may still allocate, so they are made before the counter exists.
        grabber.GrabColour();
        grabber.GrabGray(0);
        // Made after the warm-up, so its count covers just the second pair of grabs.
        AllocationCounter allocations;
        grabber.GrabColour();
        grabber.GrabGray(0);
        EXPECT_EQ(allocations.Count(), 0);
    }
    tavro::vendor::SetPictureSource(previous);
}
