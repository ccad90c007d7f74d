/*
 * Drives the real camera settings window against a fake main window and simulated capture boards,
 * and checks what reaches the grabber, the live images, the engine and the settings file. The
 * fixture resets the boards, installs a pattern picture source and opens a settings file in a
 * temporary folder; the window itself is built on the first call of Form(), so a test can set up
 * the host before that. A second fixture runs the about box's start-up over the same window to
 * check the order of grabber and live timer. Failures are injected through the board log, and
 * message boxes are recorded or handled instead of shown.
 */
#include "acquisitiondeviceform.h"

#include "aboutbox.h"
#include "calibrate.h"
#include "captionapply.h"
#include "captions.h"
#include "dsstreamcontrol.h"
#include "engine.h"
#include "inifile.h"
#include "kdmessage.h"
#include "kzframegrabber.h"
#include "patternsource.h"
#include "pause.h"
#include "picolo32control.h"
#include "services.h"
#include "tenmoonsgrabber.h"
#include "windowshot.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <array>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace fs = std::filesystem;
namespace picolo = tavro::vendor::picolo;
namespace dsstream = tavro::vendor::dsstream;

namespace {

// The main window as the camera window sees it.
class FakeMainWindow final : public TCameraWindowHost {
public:
    // Handed out by reference, so the window writes straight into this record. Its FrameGrabber is
    // a separate copy of the pointer below, which is why tests check both.
    TCameraContext& CameraContext() override { return context; }
    TTAVROFrameGrabber* FrameGrabber() const override { return grabber; }
    void SetFrameGrabber(TTAVROFrameGrabber* g) override { grabber = g; }
    int ImageCardType() const override { return cardType; }
    bool SyncIsPal(int camera) const override { return pal[camera]; }
    void SetCameraImageType(int camera, int type) override { imageType[camera] = type; }
    void SetSelectedCamera(int camera) override { selected = camera; }
    void SetCameraInUse(int camera) override { inUse = camera; }
    void SetImageIsGray(bool gray) override { imageIsGray = gray; }
    void PlaceLiveImages(const TLiveImageBounds& b, int bitmapWidth, int bitmapHeight) override {
        bounds = b;
        // A width of 0 leaves the bitmap size alone, so a test can tell a resized control from a
        // resized bitmap.
        if (bitmapWidth > 0) bitmap = {bitmapWidth, bitmapHeight};
    }
    TLiveImageBounds PlotImage() const override { return bounds; }
    void SetLiveTimerInterval(int ms) override { timerInterval = ms; }
    std::uintptr_t VideoOwnerWindow() const override { return 4242; }
    tavro::TIniFile* ApplicationIni() override { return ini.get(); }

    TCameraContext context;
    TTAVROFrameGrabber* grabber = nullptr;
    int cardType = 0;
    std::array<bool, 3> pal{};
    // Starts at -1, which is neither colour (0) nor black-and-white (1), so an image type that was
    // never set shows up.
    std::array<int, 3> imageType{-1, -1, -1};
    int selected = -1, inUse = -1;
    // Starts true so that the window's own change to false can be seen.
    bool imageIsGray = true;
    TLiveImageBounds bounds;
    std::pair<int, int> bitmap{640, 480};
    int timerInterval = 80;
    std::unique_ptr<tavro::TIniFile> ini;
};

class CameraWindow : public ::testing::Test {
protected:
    void SetUp() override {
        picolo::Reset();
        dsstream::Reset();
        // The earlier source is kept and put back in TearDown, so other tests in the process are
        // not affected.
        previous = tavro::vendor::SetPictureSource(std::make_shared<tavro::vendor::PatternSource>());
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder = fs::temp_directory_path() / ("tavro-camera-window-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        // A file left by an earlier process with the same id would otherwise supply settings and
        // make Saved() find old keys.
        fs::remove(folder / "TAVRO.INI");
        host.ini = std::make_unique<tavro::TIniFile>(folder / "TAVRO.INI");
        // The host holds plain pointers to the fixture's own calibration and engine, so tests can
        // change or read these directly.
        host.context.Calibrate = &calibrate;
        host.context.Engine = &engine;
    }
    void TearDown() override {
        // The window goes first: it owns the grabber, which should be gone before the simulated
        // boards are reset and the picture source is swapped back.
        form.reset();
        picolo::Reset();
        dsstream::Reset();
        tavro::vendor::SetPictureSource(previous);
        fs::remove_all(folder);
    }
    TAcquisitionDeviceForm& Form() {
        // Built late and only once. Whatever the constructor reads from the host, such as the sync
        // types, must be set before the first call.
        if (!form) form = std::make_unique<TAcquisitionDeviceForm>(host);
        return *form;
    }
    // The section as saved on disk.
    std::optional<int> Saved(const char* key) const {
        tavro::TIniFile file(folder / "TAVRO.INI");
        // An absent key gives nullopt, which keeps "never saved" apart from any stored number.
        if (!file.ValueExists("CCD", key)) return std::nullopt;
        return file.ReadInteger("CCD", key, -1);
    }
    static std::array<int, 3> Positions(QSlider* a, QSlider* b, QSlider* c) {
        return {a->value(), b->value(), c->value()};
    }

    FakeMainWindow host;
    TCalibrate calibrate;
    TMeasure engine;
    std::unique_ptr<TAcquisitionDeviceForm> form;
    std::shared_ptr<tavro::vendor::PictureSource> previous;
    fs::path folder;
    tavro::PauseRecorder pauses;
};

TEST_F(CameraWindow, PicoloStartUpBuildsTheGrabberForCameraOne) {
    // Camera 1 is not PAL and camera 2 is, so the sync choices below must read 0 and 1.
    host.pal = {false, true, true};
    TAcquisitionDeviceForm& f = Form();
    EXPECT_FALSE(host.imageIsGray);
    EXPECT_EQ(f.rgSyncTypeCamera1->ItemIndex(), 0);
    EXPECT_EQ(f.rgSyncTypeCamera2->ItemIndex(), 1);
    f.PrepareForCardType();

    // The cast checks the kind of grabber as well as its presence: card type 0 must give this
    // class, other card types the one in the next test.
    auto* grabber = dynamic_cast<KzFrameGrabber*>(host.grabber);
    ASSERT_NE(grabber, nullptr);
    EXPECT_EQ(host.context.FrameGrabber, grabber);
    EXPECT_EQ(grabber->CurrentCamera(), grabber->Camera(0));
    // Only the first camera is set up at start-up; the second stays null.
    EXPECT_EQ(grabber->Camera(1), nullptr);
    EXPECT_EQ(host.imageType[0], 0);
    EXPECT_EQ(host.selected, 0);
    EXPECT_EQ(host.inUse, 0);
    EXPECT_EQ(host.timerInterval, 150);
    EXPECT_EQ(Positions(f.tbGain, f.tbGain2, f.tbGain3), (std::array<int, 3>{423, 423, 423}));
    EXPECT_EQ(Positions(f.tbOffset, f.tbOffset2, f.tbOffset3), (std::array<int, 3>{502, 502, 502}));
    EXPECT_EQ(Positions(f.tbHue, f.tbHue2, f.tbHue3), (std::array<int, 3>{498, 498, 498}));
    EXPECT_EQ(f.sbGainValue->text(), "423");
    EXPECT_EQ(f.sbHueValue->text(), "498");
    // The bars' own handlers sent the positions back.
    EXPECT_FLOAT_EQ(grabber->CurrentCamera()->GrayGain, 423 * 0.00236f);
    EXPECT_EQ(f.height(), 270);
    EXPECT_EQ(f.btnClose->y(), 184);
    // Start-up alone already writes the gain to disk, without a click on OK.
    EXPECT_EQ(Saved("Gain"), 423);
}

TEST_F(CameraWindow, OtherCardTypesBuildTheDSStreamGrabberForCameraTwo) {
    host.cardType = 1;
    TAcquisitionDeviceForm& f = Form();
    f.PrepareForCardType();
    auto* grabber = dynamic_cast<TTenMoonsGrabber*>(host.grabber);
    ASSERT_NE(grabber, nullptr);
    // Camera numbers count from 0, so 1 is the second camera.
    EXPECT_EQ(grabber->CurrentCameraNumber(), 1);
    EXPECT_EQ(host.selected, 1);
    EXPECT_EQ(Positions(f.tbGain, f.tbOffset2, f.tbHue3), (std::array<int, 3>{500, 500, 500}));
    EXPECT_TRUE(f.gbCamera1->isHidden());
    EXPECT_TRUE(f.GroupBox1->isHidden());
    // With camera 1's groups hidden, camera 2's groups must sit at the top.
    EXPECT_EQ(f.gbCamera2->y(), 13);
    EXPECT_EQ(f.GroupBox2->y(), 13);
    // The fake starts at 80, so this shows that the 150 of the other card type is not applied
    // here.
    EXPECT_EQ(host.timerInterval, 80);
}

TEST_F(CameraWindow, OneCameraIsTickedAtATime) {
    TAcquisitionDeviceForm& f = Form();
    // Ticking one box must untick the other two and leave only its own sync choice enabled.
    f.cbEnableCamera3->setChecked(true);
    EXPECT_FALSE(f.cbEnableCamera1->isChecked());
    EXPECT_FALSE(f.cbEnableCamera2->isChecked());
    EXPECT_FALSE(f.rgSyncTypeCamera1->isEnabled());
    EXPECT_FALSE(f.rgSyncTypeCamera2->isEnabled());
    EXPECT_TRUE(f.rgSyncTypeCamera3->isEnabled());
    // The image type choice does not follow the tick: camera 1's stays enabled although camera 1
    // is off.
    EXPECT_TRUE(f.rgCamera1ImageType->isEnabled());
    f.cbEnableCamera3->setChecked(false);
    EXPECT_FALSE(f.rgSyncTypeCamera3->isEnabled());
}

TEST_F(CameraWindow, TheVideoStandardSizesTheLiveImages) {
    TAcquisitionDeviceForm& f = Form();
    // Item 1 is PAL, with a picture of 768 x 576.
    f.rgSyncTypeCamera1->SetItemIndex(1);
    f.btnCloseClick();
    // The larger picture is centred on the 640 x 480 area: (640 - 768) / 2 = -64 and (480 - 576) /
    // 2 = -48.
    EXPECT_EQ(host.bounds.Left, -64);
    EXPECT_EQ(host.bounds.Top, -48);
    EXPECT_EQ(host.bounds.Width, 768);
    EXPECT_EQ(host.bounds.Height, 576);
    EXPECT_EQ(host.bitmap, (std::pair<int, int>{768, 576}));
    EXPECT_EQ(static_cast<const KzFrameGrabber*>(host.grabber)->CurrentCamera()->VideoStandard, 1);

    f.rgSyncTypeCamera1->SetItemIndex(0);
    f.btnCloseClick();
    EXPECT_EQ(host.bounds.Left, 0);
    EXPECT_EQ(host.bounds.Top, 0);
    EXPECT_EQ(host.bounds.Width, 640);
    EXPECT_EQ(host.bounds.Height, 480);
    EXPECT_EQ(host.bitmap, (std::pair<int, int>{768, 576})); // bitmaps as they were
}

TEST_F(CameraWindow, OkWithAFailingBoardKeepsTheWindowOpenAndSavesNothing) {
    TAcquisitionDeviceForm& f = Form();
    f.show();
    // Must be armed before the click, because the click is what starts the board.
    picolo::Log().Fail("PicoloStart");
    tavro::MessageBoxRecorder boxes;
    f.btnCloseClick();
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, "Can not initialized Picolo card!");
    EXPECT_EQ(boxes.Calls()[0].caption, MessageTable().Caption);
    EXPECT_TRUE(f.isVisible());
    // Both copies of the pointer must be null, or the live loop could still use a grabber that
    // failed to start.
    EXPECT_EQ(host.grabber, nullptr);
    EXPECT_EQ(host.context.FrameGrabber, nullptr);
    // One key stands for the whole section: a failed start must end before anything is saved.
    EXPECT_FALSE(Saved("SynType").has_value());
}

TEST_F(CameraWindow, OkSavesCameraTwosControlsUnderSwappedKeys) {
    TAcquisitionDeviceForm& f = Form();
    // Image type and sync type get different values, 1 and 0; with equal ones the swapped keys
    // checked below could not be told apart.
    f.rgCamera2ImageType->SetItemIndex(1);
    f.rgSyncTypeCamera2->SetItemIndex(0);
    f.tbGain2->setValue(321);
    f.show();
    f.btnCloseClick();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(Saved("SynType"), 1);
    EXPECT_EQ(Saved("ImgType"), 0);
    EXPECT_EQ(Saved("Gain"), 321);
    // Camera 1 is the ticked one: its bars went to the new grabber.
    f.tbGain->setValue(700);
    f.btnCloseClick();
    // The gain bar is scaled by 0.00236, so position 700 must arrive as about 1.652. Camera 2's
    // 321 was saved but must not reach this camera.
    EXPECT_FLOAT_EQ(static_cast<const KzFrameGrabber*>(host.grabber)->CurrentCamera()->ColourGain,
                    700 * 0.00236f);
}

TEST_F(CameraWindow, TheEngineTakesTheCalibratedLensCentreOrTheImageCentre) {
    struct Case {
        bool lensCentre, motorized;
        std::pair<std::int32_t, std::int32_t> expected;
    };
    // The fractions are chosen to tell truncation from rounding: 401.7 must become 401, not 402.
    calibrate.LenCenter.PixelX = 401.7;
    calibrate.LenCenter.PixelY = 255.2;
    // Either flag alone is enough to use the calibrated centre. With neither, the engine gets the
    // middle of the PAL picture, 768 / 2 = 384 and 576 / 2 = 288.
    for (const Case& c :
         {Case{true, false, {401, 255}}, Case{false, true, {401, 255}}, Case{false, false, {384, 288}}}) {
        calibrate.bLenCenter = c.lensCentre;
        calibrate.bMotorized = c.motorized;
        Form().rgSyncTypeCamera1->SetItemIndex(1); // PAL: PlotImage 768 x 576
        Form().btnCloseClick();
        EXPECT_EQ(engine.GetLensCentre(), c.expected);
    }
}

TEST_F(CameraWindow, ALiveTickDuringARebuildFindsNoGrabberOrAWorkingOne) {
    TAcquisitionDeviceForm& f = Form();
    // A working grabber has to exist first, so that the rebuilds below have an old one to let go
    // of.
    f.btnCloseClick();
    ASSERT_NE(host.grabber, nullptr);
    int ticks = 0, grabs = 0;
    // Every message box runs the live loop once, as its own message loop would.
    tavro::MessageBoxHandler previousHandler =
        tavro::SetMessageBoxHandler([&](const std::string&, const std::string&, tavro::MsgButtons) {
            ++ticks;
            // A null grabber is allowed here; one that is present must be initialized and deliver
            // a picture.
            if (TTAVROFrameGrabber* live = host.grabber) {
                EXPECT_TRUE(live->IsInitialized());
                EXPECT_NE(live->GrabColour(), nullptr);
                ++grabs;
            }
            return tavro::MsgResult::Ok;
        });
    for (int round = 0; round < 4; ++round) {
        // Alternately a camera set-up that complains and a board that does not open at all.
        picolo::Log().Fail(round % 2 ? "PicoloStart" : "PicoloGetImageSize", {}, 1);
        // Each round rebuilds twice, through OK and through the default button, as both paths can
        // raise a box.
        f.btnCloseClick();
        f.btnDefaultClick();
    }
    // The handler captures locals by reference, so it must be taken out before they go out of
    // scope.
    tavro::SetMessageBoxHandler(previousHandler);
    // Without this the next check would also pass if no box had ever come up.
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(grabs, 0); // every box came while the main window had let go
    ASSERT_NE(host.grabber, nullptr);
    // After the last failure the window must still have ended up with a grabber that delivers
    // pictures.
    EXPECT_NE(host.grabber->GrabColour(), nullptr);
}

// Start-up as the main window runs it: the about box over the real camera settings window.
class StartUp : public CameraWindow {
protected:
    class MainWindow final : public TAboutBoxHost {
    public:
        explicit MainWindow(StartUp& test) : test_(test) {}
        int LanguageIndex() const override { return 0; }
        void ChangeLanguage(int) override {}
        bool PartInInches() const override { return false; }
        void BuildDroFormat(bool) override {}
        // Goes through Form(), so the camera window is built at the moment the about box asks for
        // it, as part of the start-up under test.
        void PrepareCameraWindow() override { test_.Form().PrepareForCardType(); }
        // Stores what was true at the moment of the call, so a grabber that arrives later cannot
        // hide a wrong order.
        void EnableLiveTimer() override { timerOnWithGrabber = test_.host.grabber != nullptr ? 1 : 0; }
        void SetCaption(const std::string&) override {}
        void HideEngineeringItems() override {}
        void ShowEngineeringItems() override {}
        void ShowAllEngineeringItems() override {}
        tavro::TIniFile* ApplicationIni() override { return nullptr; }
        // -1 while the timer is off; else whether a grabber existed when it started.
        int timerOnWithGrabber = -1;

    private:
        StartUp& test_;
    };

    void RunFormCreate() {
        TAboutBox about(mainWindow);
        // Points into the test's own folder, so no password file from elsewhere plays a part.
        about.PasswordFile = folder / "Engineer.pwd";
        about.FormCreate();
    }

    MainWindow mainWindow{*this};
};

TEST_F(StartUp, BothCardTypesGiveAGrabberBeforeTheLiveTimerStarts) {
    for (int cardType : {0, 1}) {
        SCOPED_TRACE(cardType);
        // Drops the window of the previous card type, so that the next start-up builds a new one
        // that sees the changed type.
        form.reset();
        host.cardType = cardType;
        // Both recorded values are put back, or the second pass could succeed on what the first
        // one left.
        host.timerInterval = 80;
        mainWindow.timerOnWithGrabber = -1;
        RunFormCreate();
        EXPECT_EQ(mainWindow.timerOnWithGrabber, 1);
        // Card type 0 changes the interval to 150, while type 1 leaves the 80 set above.
        EXPECT_EQ(host.timerInterval, cardType == 0 ? 150 : 80);
        // The edit shows the camera counted from 1, while the host is told the same camera counted
        // from 0.
        EXPECT_EQ(form->edit2DCameraIndex->text(), cardType == 0 ? "1" : "2");
        EXPECT_EQ(host.selected, cardType == 0 ? 0 : 1);
    }
}

TEST_F(StartUp, AFailingGrabberStillEndsWithTheTimerOn) {
    picolo::Log().Fail("PicoloStart");
    tavro::MessageBoxRecorder boxes;
    RunFormCreate();
    EXPECT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(host.grabber, nullptr);
    // 0 rather than -1: the timer was started although there was no grabber, so the live loop has
    // to cope with a null one.
    EXPECT_EQ(mainWindow.timerOnWithGrabber, 0);
}

// The window's captions come from the caption rows in every language: every row finds its
// control, a second run changes nothing, the chosen image type stays and every caption fits.
TEST_F(CameraWindow, CaptionsInEveryLanguage) {
    TAcquisitionDeviceForm& form = Form();
    form.rgCamera2ImageType->SetItemIndex(1);
    for (int language : {0, 1, 2}) {
        std::vector<std::string> misses;
        const int rows = static_cast<int>(CaptionRowsOf("TAcquisitionDeviceForm").size());
        // The returned count must equal the number of caption rows, and misses names the rows that
        // found no control.
        EXPECT_EQ(ApplyCaptions(&form, "TAcquisitionDeviceForm", language, &misses), rows);
        EXPECT_TRUE(misses.empty());
        // Taken after the first pass, so that the second pass through Relabel can be compared with
        // it.
        const QString title = form.windowTitle(), reset = form.btnDefault->text();
        form.Relabel(language);
        EXPECT_EQ(form.windowTitle(), title);
        EXPECT_EQ(form.btnDefault->text(), reset);
        EXPECT_EQ(form.rgCamera2ImageType->ItemIndex(), 1);
        EXPECT_EQ(CaptionsThatDoNotFit(&form), std::vector<std::string>{}) << language;
        // Nothing is checked on the picture; it is saved under a relative name, one for each
        // language, to be looked at by eye.
        WindowShot(&form).save(QString("captions_camera_%1.png").arg(language));
    }
    // The loop ended with language 2, so the window now has to show the simplified Chinese
    // captions.
    EXPECT_EQ(form.gbAcqDeviceSetting->title(), QString::fromUtf8("CCD 设定值"));
    // Looks the controls up by object name, so this also checks that the box sits inside its group
    // under that name.
    EXPECT_EQ(form.findChild<QGroupBox*>("gbCamera2")->findChild<QCheckBox*>("cbEnableCamera2")->text(),
              QString::fromUtf8("启用 CCD"));
}

} // namespace
