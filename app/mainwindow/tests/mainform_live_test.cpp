// The main window's live loop and exit, with the timer's events run directly.

#include "mainform.h"

#include "backup.h"
#include "directionicons.h"
#include "element.h"
#include "formatfloat.h"
#include "imagewidget.h"
#include "kdmessage.h"
#include "keystate.h"
#include "localclock.h"
#include "services.h"
#include "tavroframegrabber.h"
#include "testcounter.h"
#include "triggermanager.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using tavro::MsgResult;

// A grabber whose pictures the test paints; it counts its grabs.
class TestGrabber : public TTAVROFrameGrabber {
public:
    TestGrabber() {
        // Both pictures have the size that the tests count on: in a 640 by 480 frame the last
        // pixel is (639, 479).
        Colour.Resize(640, 480);
        Gray.Resize(640, 480);
    }
    // The grab methods hand out the addresses of these two members, so what a test paints between
    // two events is in the next grab without any copying.
    KzImageC24 Colour;
    KzImageBW8 Gray;
    int Grabs = 0;

    bool IsInitialized() override { return true; }
    bool SelectCamera(int) override { return true; }
    // The comma operator counts first and then yields the address. Grey and colour grabs share one
    // counter, so Grabs tells how many pictures were taken but not of which kind.
    KzImageBW8* GrabGray(int) override { return ++Grabs, &Gray; }
    KzImageC24* GrabColour() override { return ++Grabs, &Colour; }
    void SetGain1(int) override {}
    void SetOffset1(int) override {}
    void SetGain2(int) override {}
    void SetOffset2(int) override {}
    void SetHue(int) override {}
    int GetGain1() override { return 0; }
    int GetOffset1() override { return 0; }
    int GetGain2() override { return 0; }
    int GetOffset2() override { return 0; }
    int GetHue() override { return 0; }
};

void FillGray(KzImageBW8& image, unsigned char level) {
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            *image.PixelAddress(x, y) = level;
}

void FillColour(KzImageC24& image, KzC24 colour) {
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            *reinterpret_cast<KzC24*>(image.PixelAddress(x, y)) = colour;
}

// The window on a machine folder of its own, created as the entry creates it.
class LiveWindow : public ::testing::Test {
protected:
    // The folder and its settings file must be in place before the window is created. A test that
    // needs a second window repeats just the last two steps and stays on the same folder.
    void SetUp() override {
        if (const char* home = std::getenv("TAVRO_HOME")) savedHome_ = home;
        ::setenv("TAVRO_HOME", dir_.path().toUtf8().constData(), 1);
        // No pedal thread unless a test asks for one.
        std::ofstream(Folder() / "TAVROPAR.ini") << "[KERNEL]\nPedalType=-1\n";
        form = std::make_unique<TMainForm>();
        form->FormCreate();
    }
    void TearDown() override {
        // The window goes first, while TAVRO_HOME still names the test's folder, so nothing it
        // does on destruction can reach the saved one.
        form.reset();
        ::setenv("TAVRO_HOME", savedHome_.c_str(), 1);
    }
    fs::path Folder() const { return dir_.path().toStdString(); }
    // Calls the timer's handler directly, with no event loop in between. The number of live events
    // is therefore exact, and work that a handler queues stays queued until a test calls
    // processEvents.
    void Ticks(int n) {
        for (int i = 0; i < n; ++i)
            form->timerLiveTimer();
    }
    // Past the camera start, live on the test grabber.
    void GoLive() {
        // The grabber has to be set before the fourth event, the one that starts the camera. A
        // failing ASSERT here leaves this helper and not the calling test, which runs on with the
        // failure recorded.
        form->FrameGrabber = &grabber;
        Ticks(4);
        ASSERT_TRUE(form->P_Camera->isChecked());
    }
    TColor LivePixel(int x, int y) { return form->imageRawImage->Picture.Canvas()->GetPixel(x, y); }

    // Declared before the window, so it is destroyed after it: the window holds a plain pointer to
    // it.
    TestGrabber grabber;
    std::unique_ptr<TMainForm> form;

private:
    // Declared after form, so it would be destroyed before it. TearDown has already reset the
    // window by then, and the folder is removed with no window left on it.
    QTemporaryDir dir_;
    std::string savedHome_;
};

// Three events must neither check the item nor grab. The fourth does both, and the start happens
// once: when the item is unchecked afterwards, ten further events leave it so.
TEST_F(LiveWindow, TheCameraStartsOnTheFourthEventOnlyEvenWithABoxOpen) {
    form->FrameGrabber = &grabber;
    Ticks(3);
    EXPECT_FALSE(form->P_Camera->isChecked());
    EXPECT_EQ(grabber.Grabs, 0);
    Ticks(1);
    EXPECT_TRUE(form->P_Camera->isChecked());
    EXPECT_EQ(grabber.Grabs, 1);
    form->P_Camera->setChecked(false);
    Ticks(10);
    EXPECT_FALSE(form->P_Camera->isChecked());

    // Without a grabber the command's box lets events through: they start nothing again.
    form.reset();
    // The new window begins its own count and gets no FrameGrabber, so its fourth event ends in
    // the message box instead of a picture.
    form = std::make_unique<TMainForm>();
    form->FormCreate();
    std::vector<std::string> boxes;
    // The handler runs five live events from inside the fourth one, as a modal box would let the
    // timer do. The lambda refers to local variables, so the previous handler must be put back
    // before they go.
    const auto previous =
        tavro::SetMessageBoxHandler([&](const std::string& text, const std::string&, tavro::MsgButtons) {
            boxes.push_back(text);
            Ticks(5);
            return MsgResult::Ok;
        });
    Ticks(4);
    tavro::SetMessageBoxHandler(previous);
    EXPECT_EQ(boxes, std::vector<std::string>{MessageTable().Text(2542)});
    EXPECT_FALSE(form->P_Camera->isChecked());
    // Nine events have run, four outside and five inside the box, yet the count stands at 4. It
    // must have reached 4 before the box opened, or the nested events would have brought up
    // further boxes.
    EXPECT_EQ(form->CameraStartCount, 4);
}

// Without a grabber the command brings up one message and leaves the item unchecked. With one, the
// same trigger switches the item on and the next switches it off.
TEST_F(LiveWindow, TheCameraItemSwitchesLiveImaging) {
    tavro::MessageBoxRecorder boxes;
    form->P_Camera->trigger();
    EXPECT_FALSE(form->P_Camera->isChecked());
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, MessageTable().Text(2542));
    form->FrameGrabber = &grabber;
    form->P_Camera->trigger();
    EXPECT_TRUE(form->P_Camera->isChecked());
    form->P_Camera->trigger();
    EXPECT_FALSE(form->P_Camera->isChecked());
}

// Each answer gets a window of its own, because the question belongs to the camera start, which a
// window goes through once.
TEST_F(LiveWindow, OnAMotorisedMachineYesToTheHomeQuestionSearchesTheReferenceMarks) {
    for (const MsgResult answer : {MsgResult::Yes, MsgResult::No}) {
        form = std::make_unique<TMainForm>();
        form->FormCreate();
        form->Cnc.Motorized = 1;
        form->FrameGrabber = &grabber;
        TTestCounter scales;
        scales.Raw = {1.0f, 1.0f, 1.0f}; // the marks are found at once
        // The readout panel alone gets the test's counter; ArmedMarks then shows whether a search
        // was begun.
        form->ReadoutPanel.CounterCard = &scales;
        tavro::MessageBoxRecorder boxes;
        boxes.Answer(answer);
        Ticks(4);
        // The search runs after the live event that asked, so the live loop goes on meanwhile.
        EXPECT_TRUE(scales.ArmedMarks.empty());
        // Delivers the queued search. Before this line ArmedMarks is empty for either answer, so
        // the check above proves the delay and not the answer.
        QCoreApplication::processEvents();
        // At least one box: the first must be the question, and a search may bring up more.
        ASSERT_GE(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, " Search Home!!");
        EXPECT_EQ(boxes.Calls()[0].buttons, tavro::MsgButtons::YesNo);
        // For Yes the right side is false, so marks must have been armed; for No it is true, so
        // none may be.
        EXPECT_EQ(scales.ArmedMarks.empty(), answer == MsgResult::No);
        // The window itself is never shown here, which would make isVisible false for every child.
        // isVisibleTo asks whether the panel would appear if the window did.
        EXPECT_TRUE(form->PanelXYAF->isVisibleTo(form.get()));
        // The counter dies at the end of this pass while the window lives on until the next one
        // replaces it, so its pointer has to be taken out first.
        form->ReadoutPanel.CounterCard = nullptr;
        form->Cnc.Motorized = 0;
    }
}

TEST_F(LiveWindow, ALoadedPictureIsRedrawnWithoutGrabbing) {
    form->LoadBmp->setChecked(true);
    form->ColorImage.Resize(640, 480);
    FillColour(form->ColorImage, {10, 20, 30});
    Ticks(2);
    EXPECT_EQ(grabber.Grabs, 0);
    // The first colour member lands in the high byte and the last in the low one: {10, 20, 30}
    // reads back as 0x0A141E.
    EXPECT_EQ(LivePixel(5, 5), static_cast<TColor>(30 | 20 << 8 | 10 << 16));
}

// Column 0, row 0, column 640 and row 480 count as outside, while (639, 479) is still inside.
TEST_F(LiveWindow, TheCrossAxisStandsOnlyInsideTheFrame) {
    GoLive();
    form->CrossAxis.bCrossAxisShow = true;
    const struct {
        int x, y;
        bool drawn;
    } cases[] = {{100, 120, true},  {0, 120, false},   {100, 0, false},
                 {640, 120, false}, {100, 480, false}, {639, 479, true}};
    for (const auto& c : cases) {
        // Drawing the axis writes its centre to CentreX. -7 is no centre used in the cases, so
        // finding it afterwards means that nothing was drawn.
        form->CrossAxis.CentreX = -7;
        form->MeasureUI.Measure.SetLensCentre(c.x, c.y);
        Ticks(1);
        EXPECT_EQ(form->CrossAxis.CentreX, c.drawn ? c.x : -7) << c.x << ", " << c.y;
    }
}

// A key held over three events must give three points, one for each frame. In plane calibration
// Space blocks the points even with Execute held as well, so Execute has to be down alone.
TEST_F(LiveWindow, RulerPointsComeFromTheKeysOfTheActiveWindow) {
    GoLive();
    struct Case {
        const char* name;
        bool ruler, plane, active;
        std::initializer_list<int> keys;
        std::size_t points;
    } cases[] = {
        {"Space: one point a frame", true, false, true, {tavro::VK_SPACE}, 3},
        {"the Execute key", true, false, true, {tavro::VK_EXECUTE}, 3},
        {"plane calibration: Space adds nothing", true, true, true, {tavro::VK_SPACE}, 0},
        {"plane calibration: Space and Execute", true, true, true, {tavro::VK_SPACE, tavro::VK_EXECUTE}, 0},
        {"plane calibration: the Execute key", true, true, true, {tavro::VK_EXECUTE}, 3},
        {"ruler hidden", false, false, true, {tavro::VK_SPACE, tavro::VK_EXECUTE}, 0},
        {"another window active", true, false, false, {tavro::VK_SPACE}, 0},
        {"no key", true, false, true, {}, 0},
    };
    for (const Case& c : cases) {
        form->GeometricSet.Clear();
        form->bRulerShow = c.ruler;
        form->CalibrationCommands.PlaneCalibrationChecked = c.plane;
        // Both overrides last until the end of the pass, so the keys and the active window of one
        // case do not reach the next.
        tavro::KeyStateOverride keys(c.keys);
        tavro::ActiveWindowOverride active(c.active);
        Ticks(3);
        EXPECT_EQ(form->GeometricSet.Elements.size(), c.points) << c.name;
    }
}

// The expected picture is built from the same two icons on a flat ground and compared with the
// middle of the live picture pixel by pixel.
TEST_F(LiveWindow, TenCalibrationPointsShowPicturesTwentyOneAndEight) {
    GoLive();
    FillColour(grabber.Colour, {200, 200, 200});
    form->Calibrate.bCalibrating = true;
    form->Calibrate.CalibratePoints.resize(10);
    Ticks(1);

    TImage& live = form->imageRawImage->Picture;
    // The icon's top left corner when 32 by 32 pixels are centred: (304, 224) on a 640 by 480
    // picture.
    const int x = live.Width() / 2 - 16, y = live.Height() / 2 - 16;
    ASSERT_GT(form->ImageList3.Count(), LastCalibrationIcon);
    TCanvas expected(32, 32);
    // 0xC8 is 200, the grey of the camera frame, so the places that an icon leaves transparent
    // match too.
    expected.Brush.Color = 0xC8C8C8;
    expected.FillRect({0, 0, 32, 32});
    form->ImageList3.Draw(expected, 0, 0, LastCalibrationIcon);
    // The order counts: where the two icons overlap, the second covers the first.
    form->ImageList3.Draw(expected, 0, 0, ReplayMarkerIcon);
    int differing = 0, painted = 0;
    for (int j = 0; j < 32; ++j)
        for (int i = 0; i < 32; ++i) {
            differing += live.Canvas()->GetPixel(x + i, y + j) != expected.GetPixel(i, j);
            painted += expected.GetPixel(i, j) != 0xC8C8C8;
        }
    EXPECT_EQ(differing, 0);
    // Two blank areas would also agree, so the icons must have changed more than 100 of the 1024
    // pixels.
    EXPECT_GT(painted, 100);
}

TEST_F(LiveWindow, AGreyCameraShowsItsGreyFrameAndTheCrossAxisFollowsItsPixel) {
    // Set before the camera starts, so that the first frame is already taken as a grey one.
    form->bCameraGray[0] = true;
    GoLive();
    form->CrossAxis.bCrossAxisShow = true;
    form->CrossAxis.bAutoDetective = true;
    form->MeasureUI.Measure.SetLensCentre(100, 120);
    for (const unsigned char level : {50, 200}) {
        FillGray(grabber.Gray, level);
        Ticks(1);
        EXPECT_TRUE(form->bGrayCamera);
        // Multiplying by 0x010101 puts the level into all three bytes: 50 becomes 0x323232.
        EXPECT_EQ(LivePixel(600, 20), static_cast<TColor>(level * 0x010101)) << int(level);
        // On the dark frame, 50, the axis keeps its base colour; on the bright one, 200, it must
        // take another. The switching level itself is not tested.
        EXPECT_EQ(form->CrossAxis.CurrentColour == form->CrossAxis.BaseColour, level < 125) << int(level);
    }
    // A grey camera leaves the colour image unsized: nothing was ever copied into it.
    EXPECT_EQ(form->ColorImage.GetWidth(), 0);
}

TEST_F(LiveWindow, AGrabberTakenAwayEndsLiveImagingWithOneMessage) {
    GoLive();
    form->FrameGrabber = nullptr;
    int boxes = 0;
    const auto previous =
        tavro::SetMessageBoxHandler([&](const std::string& text, const std::string&, tavro::MsgButtons) {
            EXPECT_EQ(text, MessageTable().Text(2542));
            ++boxes;
            // These events arrive while the message is open. Live imaging must already be off by
            // then, or each of them would open another box.
            Ticks(3);
            return MsgResult::Ok;
        });
    Ticks(2);
    tavro::SetMessageBoxHandler(previous);
    EXPECT_EQ(boxes, 1);
    EXPECT_FALSE(form->P_Camera->isChecked());
    // The program goes on: readouts refresh, a new grabber is taken up by the camera command.
    form->FrameGrabber = &grabber;
    form->P_CameraClick();
    Ticks(1);
    // GoLive accounts for the first grab, so a higher count can come only from the new start.
    EXPECT_GT(grabber.Grabs, 1);
}

// From 0 to 5 the format has as many zeros after the point as the unit has digits, so 4 gives
// 0.0000. Outside that range, as with 7 or -1, it falls back to three. The inch digits stay at 2
// to show that each unit uses its own count.
TEST_F(LiveWindow, TheNumberFormatFollowsTheDigitsOfTheUnit) {
    const std::pair<int, const char*> cases[] = {{0, "0."},     {1, "0.0"},     {2, "0.00"},  {3, "0.000"},
                                                 {4, "0.0000"}, {5, "0.00000"}, {7, "0.000"}, {-1, "0.000"}};
    // The message table does not belong to the window, so its format would carry over into later
    // tests.
    const std::string saved = MessageTable().NumberFormat;
    for (const auto& [digits, format] : cases) {
        form->InimmDROdigit = digits;
        form->IniInDROdigit = 2;
        form->BuildDroFormat(false);
        EXPECT_EQ(MessageTable().NumberFormat, format) << digits;
        form->BuildDroFormat(true);
        EXPECT_EQ(MessageTable().NumberFormat, "0.00");
    }
    MessageTable().NumberFormat = saved;
}

TEST_F(LiveWindow, TheReadoutsShowTheAngleStyleInItsFontSize) {
    form->UpdateDro();
    EXPECT_EQ(form->Adimension->font().pointSize(), 26);
    AngleInDegMinSec = true;
    form->UpdateDro();
    // A global flag, put back right after the refresh that needs it.
    AngleInDegMinSec = false;
    EXPECT_EQ(form->Adimension->font().pointSize(), 24);
    EXPECT_EQ(form->Xdimension->text().trimmed().toStdString(),
              tavro::FormatFloat(MessageTable().NumberFormat, form->StageX));
}

// ---- Exit ----

class ExitWindow : public LiveWindow {
protected:
    void AddPoint() {
        TImgPoint point;
        point.RealX = 1;
        point.RealY = 2;
        ASSERT_TRUE(form->GeometricSet.AddImageElement(point));
    }
    // The parts of the time are written without leading zeros: minute 5 stays 5 and not 05.
    fs::path Backup() const { return Folder() / "TAVROTEMP" / "TAVRO2026_12_16_14_5_30.kdp"; }

    // As a member it is in force before SetUp creates the window and until after TearDown has
    // destroyed it, so the backup's name is known in advance.
    tavro::SetClock clock{tavro::LocalTime{2026, 12, 16, 14, 5, 30}};
};

TEST_F(ExitWindow, YesWritesTheBackupThatLoadsBack) {
    AddPoint();
    // Started by hand so that the check after closing can show that the exit stopped it.
    form->timerLive->start();
    tavro::MessageBoxRecorder boxes;
    boxes.Answer(MsgResult::Yes);
    EXPECT_TRUE(form->close());
    TGeometricSet loaded;
    // Reading the file back proves its contents and not merely that it exists.
    ASSERT_TRUE(loaded.LoadFromFile(Backup().string()));
    EXPECT_EQ(loaded.Elements.size(), 1u);
    EXPECT_FALSE(form->timerLive->isActive());
    EXPECT_EQ(form->CounterCard, nullptr);
    EXPECT_TRUE(fs::exists(Folder() / "TAVRO.INI"));
}

TEST_F(ExitWindow, AnEmptyPartMakesTheFolderOnlyAndNoChangesNothing) {
    form->timerLive->start();
    {
        // The inner block ends this recorder before the next one is set up, so the No cannot
        // answer the second closing.
        tavro::MessageBoxRecorder boxes;
        boxes.Answer(MsgResult::No);
        EXPECT_FALSE(form->close());
        EXPECT_TRUE(form->timerLive->isActive());
        EXPECT_FALSE(fs::exists(Backup().parent_path()));
        EXPECT_NE(form->CounterCard, nullptr);
    }
    tavro::MessageBoxRecorder boxes;
    boxes.Answer(MsgResult::Yes);
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(fs::is_directory(Backup().parent_path()));
    EXPECT_TRUE(fs::is_empty(Backup().parent_path()));
}

TEST_F(ExitWindow, AnUnwritableBackupIsAskedAndNoKeepsTheWindow) {
    AddPoint();
    // A plain file takes the name of the backup folder, so the folder cannot be made, whatever
    // rights the test runs with.
    std::ofstream(Backup().parent_path()) << "in the way";
    form->timerLive->start();
    tavro::MessageBoxRecorder boxes;
    boxes.Answer(MsgResult::Yes); // exit
    boxes.Answer(MsgResult::No);  // the backup could not be written: close anyway?
    EXPECT_FALSE(form->close());
    ASSERT_EQ(boxes.Calls().size(), 2u);
    EXPECT_NE(boxes.Calls()[1].text.find(Backup().string()), std::string::npos);
    // Refusing the second question must leave the window working: the live timer runs and the part
    // still has its point.
    EXPECT_TRUE(form->timerLive->isActive());
    EXPECT_EQ(form->GeometricSet.Elements.size(), 1u);
}

// Not on the fixture, whose settings file turns the pedal thread off. This folder starts empty,
// and the window then has a TriggerManager.
TEST(ExitWithPedal, ClosingWhileThePedalThreadPollsAndTheTimersRun) {
    QTemporaryDir dir;
    // Copied into a string at once, since the pointer from getenv may not survive the setenv that
    // follows.
    const std::string savedHome = std::getenv("TAVRO_HOME") ? std::getenv("TAVRO_HOME") : "";
    ::setenv("TAVRO_HOME", dir.path().toUtf8().constData(), 1);
    {
        TMainForm form;
        form.FormCreate();
        ASSERT_NE(form.TriggerManager, nullptr);
        form.PedalControls->Btn_RS232FootInputClick();
        form.PedalControls->Btn_PCIFootClick();
        form.JoyStickTimer->start();
        form.timerLive->start();
        ASSERT_FALSE(form.TriggerManager->Paused());
        // Let the thread and the timers run a few passes.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        // The loop is bounded by the clock and not by a number of events, and a single call
        // handles events for at most 20 ms.
        while (std::chrono::steady_clock::now() < until)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        tavro::MessageBoxRecorder boxes;
        boxes.Answer(MsgResult::Yes);
        EXPECT_TRUE(form.close());
        // Closing has to wait for the thread: it must have finished by the time close returns,
        // with the object still there to ask.
        EXPECT_TRUE(form.TriggerManager->isFinished());
        EXPECT_FALSE(form.PedalTm->isActive() || form.JoyStickTimer->isActive() ||
                     form.timerLive->isActive());
        EXPECT_EQ(form.CounterCard, nullptr);
        // Events still queued find nothing to reach.
        QApplication::processEvents();
    }
    ::setenv("TAVRO_HOME", savedHome.c_str(), 1);
}

} // namespace
