/*
 * Drives the capture and bitmap-load commands against a host object that keeps the live image in
 * memory, fed by a simulated frame grabber. The tests queue the file dialog's answer in a
 * recorder, run the command, and then look at the recorder's calls, the host's flags and the files
 * on disk. A recorder has to be in place before the command runs. Saved pictures are read back and
 * checked by their pixels, not just by the command's return value.
 */
#include "dxfcheck.h"
#include "picturecommands.h"

#include "canvas.h"
#include "filechoice.h"
#include "image.h"
#include "kzframegrabber.h"
#include "kzimage.h"
#include "pause.h"
#include "picolo32control.h"
#include "screencursor.h"
#include "services.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace dxfcheck;

// The main window's part over the simulated camera: a Picolo grabber whose colour frames are
// drawn into the live image, as the main window's grab step does.
class CameraHost : public TPictureHost {
public:
    explicit CameraHost(bool withCamera) {
        tavro::vendor::picolo::Reset();
        if (withCamera) grabber = std::make_unique<KzFrameGrabber>(0, true, false, false, 0, 1, 0, 1, 0, 1);
    }
    ~CameraHost() override {
        // The grabber goes before the second reset, so its destructor still runs against the
        // simulation it was built on.
        grabber.reset();
        tavro::vendor::picolo::Reset();
    }
    void SetCameraLive(bool on) override { live = on; }
    void GrabAndShowFrame() override {
        ++grabs;
        if (loadBmp || !grabber) return;
        KzImageC24* frame = grabber->GrabColour();
        ASSERT_NE(frame, nullptr);
        raw.SetSize(frame->GetWidth(), frame->GetHeight());
        frame->Draw(raw.Canvas(), 0, 0, 1.0f, 1.0f);
    }
    bool HasFrameGrabber() override { return grabber != nullptr; }
    TImage& RawImage() override { return raw; }
    KzImageC24& ColourImage() override { return colour; }
    bool ShowMagnification() override { return magnification; }
    TLabel MagnificationLabel() override { return label; }
    void SetLoadBmpChecked(bool checked) override { loadBmp = checked; }
    void Refresh() override { ++refreshes; }

    tavro::PauseRecorder pauses; // the grabber's settling waits pass at once
    std::unique_ptr<KzFrameGrabber> grabber;
    TImage raw{64, 48};
    KzImageC24 colour;
    // live starts true, so that finding it false proves the command switched the camera off.
    bool live = true, loadBmp = false, magnification = false;
    TLabel label{20, 30, 90, 18, "Zoom 2.5X"};
    int grabs = 0, refreshes = 0;
};

QImage Rgb(const QImage& picture) {
    return picture.convertToFormat(QImage::Format_RGB32);
}

class PictureCommands : public ::testing::Test {
protected:
    std::string Name(const std::string& name) const { return (folder / name).string(); }
    ScratchFolder folder;
};

TEST_F(PictureCommands, ACaptureSavesTheFrozenFrameByItsExtension) {
    const struct {
        const char* name;
        std::string chosen;
        std::string written; // "" none
        bool jpeg;
    } cases[] = {
        {"a bare name", "shot", "shot.bmp", false},
        {".BMP", "shot.BMP", "shot.BMP", false},
        {".JPG", "shot.JPG", "shot.JPG", true},
        {".jpg", "shot.jpg", "shot.jpg", true},
        {".png", "shot.png", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        CameraHost host(true);
        tavro::FileChoiceRecorder files;
        files.Answer((scratch / c.chosen).string());
        // A cursor other than the usual one: finding it again shows that the command restored what
        // it found and did not just set a default.
        tavro::ScreenCursor() = crCross;
        EXPECT_EQ(TPictureCommands(host).P_CaptureClick(), !c.written.empty());
        EXPECT_EQ(tavro::ScreenCursor(), crCross);
        EXPECT_FALSE(host.live);
        EXPECT_EQ(host.grabs, 1);
        ASSERT_EQ(files.Calls().size(), 1u);
        EXPECT_EQ(files.Calls()[0].filter, "Bitmaps (*.bmp)|*.bmp|JPEG Image File (*.jpg)|*.jpg");
        const QImage frame = Rgb(host.raw.Picture());
        // The raw image starts 64 wide, so a width above 100 proves that a camera frame was drawn
        // into it.
        ASSERT_GT(frame.width(), 100);
        std::size_t filesThere = 0;
        // Counting the folder's entries also catches a stray file: shot.JPG with a shot.bmp beside
        // it would give 2, not 1.
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(scratch.Path()))
            ++filesThere;
        EXPECT_EQ(filesThere, c.written.empty() ? 0u : 1u);
        if (c.written.empty()) continue;
        if (!c.jpeg) {
            // Our own bitmap reader takes it (24-bit) and shows the same pixels.
            CameraHost viewer(false);
            tavro::FileChoiceRecorder open;
            open.Answer((scratch / c.written).string());
            viewer.raw.SetSize(frame.width(), frame.height());
            ASSERT_TRUE(TPictureCommands(viewer).LoadBmpClick());
            EXPECT_TRUE(viewer.loadBmp);
            EXPECT_EQ(Rgb(viewer.raw.Picture()), frame);
            continue;
        }
        QImage decoded;
        ASSERT_TRUE(decoded.load(QString::fromStdString((scratch / c.written).string()), "JPEG"));
        ASSERT_EQ(decoded.size(), frame.size());
        decoded = Rgb(decoded);
        // JPEG loses detail, so the pixels are not compared for equality; the mean gray difference
        // must stay below 3 of 255. Pixels that are off by 2 throughout give a mean of 2 and pass.
        double difference = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                difference += std::abs(qGray(decoded.pixel(x, y)) - qGray(frame.pixel(x, y)));
        EXPECT_LT(difference / (frame.width() * frame.height()), 3.0);
    }
}

TEST_F(PictureCommands, TheMagnificationIsStampedOnAYellowBoxAtItsLabel) {
    CameraHost host(true);
    host.magnification = true;
    // Blue is not the stamp's colour, so a brush left yellow by the stamping would show in the
    // check after the capture.
    host.raw.Canvas()->Brush.Color = clBlue;
    tavro::FileChoiceRecorder files;
    files.Answer(Name("stamped.bmp"));
    ASSERT_TRUE(TPictureCommands(host).P_CaptureClick());
    EXPECT_EQ(host.raw.Canvas()->Brush.Color, clBlue);
    KzImageC24 saved;
    ASSERT_TRUE(saved.LoadBmp(Name("stamped.bmp")));
    // The label covers columns 20 to 109 and rows 30 to 47, 90 * 18 = 1620 pixels: more than 810
    // must be yellow, and more than 20 must not be, which are the text.
    int yellow = 0, other = 0;
    const auto& l = host.label;
    for (int y = l.Top; y < l.Top + l.Height; ++y)
        for (int x = l.Left; x < l.Left + l.Width; ++x) {
            const auto* p = reinterpret_cast<const KzC24*>(saved.PixelAddress(x, y));
            (p->red == 255 && p->green == 255 && p->blue == 0 ? yellow : other)++;
        }
    // A yellow box with the text's pixels in it; just outside it the camera picture.
    EXPECT_GT(yellow, l.Width * l.Height / 2);
    EXPECT_GT(other, 20);
    const auto* outside = reinterpret_cast<const KzC24*>(saved.PixelAddress(l.Left + l.Width + 2, l.Top));
    EXPECT_FALSE(outside->red == 255 && outside->green == 255 && outside->blue == 0);
}

// The camera is stopped and a frame asked for once all the same; the command gives up before the
// file dialog.
TEST_F(PictureCommands, WithoutACameraNoFileIsAskedFor) {
    CameraHost host(false);
    tavro::FileChoiceRecorder files;
    EXPECT_FALSE(TPictureCommands(host).P_CaptureClick());
    EXPECT_TRUE(files.Calls().empty());
    EXPECT_EQ(host.grabs, 1);
    EXPECT_FALSE(host.live);
}

TEST_F(PictureCommands, ACaptureThatCannotBeWrittenSaysWhere) {
    for (const char* name : {"no folder/shot.bmp", "no folder/shot.jpg"}) {
        SCOPED_TRACE(name);
        CameraHost host(true);
        tavro::FileChoiceRecorder files;
        files.Answer(Name(name));
        tavro::MessageBoxRecorder boxes;
        EXPECT_FALSE(TPictureCommands(host).P_CaptureClick());
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_NE(boxes.Calls()[0].text.find(Name(name)), std::string::npos);
    }
}

TEST_F(PictureCommands, ALoadThatFailsOrIsCancelledKeepsOrClearsThePicture) {
    // A good picture (green), an 8-bit one and a cut one.
    KzImageC24 image;
    image.Resize(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            *reinterpret_cast<KzC24*>(image.PixelAddress(x, y)) = {30, 200, 10};
    ASSERT_TRUE(image.SaveBmp(Name("good.bmp")));
    KzImageBW8 gray;
    gray.Resize(8, 8);
    ASSERT_TRUE(gray.SaveBmp(Name("gray.bmp")));
    const std::string good = ReadAll(folder / "good.bmp");
    // Half the file keeps its start but lacks part of the 40 * 30 * 3 = 3600 bytes of pixels.
    WriteAll(folder / "cut.bmp", good.substr(0, good.size() / 2));

    CameraHost host(false);
    // One host serves the loads in turn, so each starts from the picture the one before left.
    // Without a name the dialog is cancelled.
    const auto load = [&](std::optional<std::string> name) {
        tavro::FileChoiceRecorder files;
        if (name)
            files.Answer(Name(*name));
        else
            files.Cancel();
        const bool loaded = TPictureCommands(host).LoadBmpClick();
        EXPECT_EQ(files.Calls().at(0).filter, "Bitmaps (*.bmp)|*.bmp");
        return loaded;
    };
    ASSERT_TRUE(load("good.bmp"));
    EXPECT_TRUE(host.loadBmp);
    // 0x1EC80A is the bytes 30, 200 and 10, the values written into good.bmp.
    EXPECT_EQ(host.raw.Canvas()->GetPixel(5, 5), TColor(0x1EC80A));
    for (const char* bad : {"gray.bmp", "cut.bmp"}) {
        SCOPED_TRACE(bad);
        tavro::MessageBoxRecorder boxes;
        EXPECT_FALSE(load(bad));
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_NE(boxes.Calls()[0].text.find(Name(bad)), std::string::npos);
        EXPECT_TRUE(host.loadBmp);
        EXPECT_EQ(host.raw.Canvas()->GetPixel(5, 5), TColor(0x1EC80A));
        // The gray file is 8 wide: a width still 40 shows that the failed load did not touch the
        // colour image.
        EXPECT_EQ(host.colour.GetWidth(), 40);
    }
    // Cancelling does not keep the picture as a failed load does: it leaves bitmap mode, blackens
    // the image and refreshes once.
    const int refreshes = host.refreshes;
    EXPECT_FALSE(load(std::nullopt));
    EXPECT_FALSE(host.loadBmp);
    EXPECT_EQ(host.refreshes, refreshes + 1);
    const QImage black = Rgb(host.raw.Picture());
    // The alpha byte is set on both sides, so the colour alone is compared. The assertion stops at
    // the first pixel that is not black.
    for (int y = 0; y < black.height(); ++y)
        for (int x = 0; x < black.width(); ++x)
            ASSERT_EQ(qRgb(0, 0, 0), black.pixel(x, y) | 0xff000000u);
}

} // namespace
