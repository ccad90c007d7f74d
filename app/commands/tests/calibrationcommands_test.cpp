// The calibration menu's commands over a scripted operator: file choices, questions, the zoom and
// the plane calibration.

#include "calibrate.h"
#include "calibrationcommands.h"
#include "calibrationforms.h"
#include "captionapply.h"
#include "cnc.h"
#include "filechoice.h"
#include "image.h"
#include "kdmessage.h"
#include "measureui.h"
#include "recordingmotioncard.h"
#include "services.h"
#include "stagepoint.h"
#include "testcounter.h"
#include "windowshot.h"

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using tavro::MsgResult;

// Wires the commands to in-memory partners. Boxes, beeps and file choices go to recorders: an
// answer queued with Answer is used up by one question. A question without a queued answer gets
// Yes, and a file choice without one counts as cancelled.
class Commands : public ::testing::Test {
protected:
    Commands() {
        ui.Calibrate = &calibration;
        ui.LiveImage = &live;
        card.PulsesPerMm = {2000, 2000, 2000, 1000};
        cnc.MotionCard = &card;
        cnc.WaitPass = [] {};
        commands.Calibrate = &calibration;
        commands.MeasureUI = &ui;
        commands.Cnc = &cnc;
        commands.CounterCard = &reader;
        commands.StagePosition = [this] { return At(5, 6, 7); };
        // The pick number t is the count of points already held, so the picks run (0, 0, 0), (1,
        // 1, 0.01), (2, 4, 0.02), (3, 9, 0.03). They lie on a parabola in X and Y, so no three are
        // on a line, and z = 0.01 x holds for each, so a plane fits them.
        commands.MakeStagePoint = [this] {
            const double t = static_cast<double>(reader.PlaneTransform.Points.size());
            return At(t, t * t, 0.01 * t);
        };
        commands.ShowRuler = [this] { ++rulers; };
        commands.ShowPlaneWindow = [this](bool show) { windowShown = show; };
    }
    std::string Name(const char* file) const { return dir.filePath(file).toStdString(); }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& call : boxes.Calls())
            texts.push_back(call.text);
        return texts;
    }
    static std::string Text(int index) { return MessageTable().Text(index); }

    QTemporaryDir dir;
    // The objects point at each other, so their order counts: cnc needs card, and commands needs
    // calibration, ui, cnc and reader. Members are destroyed in reverse, so commands goes before
    // what it points to.
    TCalibrate calibration;
    TImage live{640, 480};
    TMeasureUI ui;
    TTestCounter reader;
    TRecordingCard card;
    TCNC cnc;
    TCalibrationCommands commands;
    tavro::MessageBoxRecorder boxes;
    tavro::BeepRecorder beeps;
    tavro::FileChoiceRecorder files;
    int rulers = 0;
    bool windowShown = false;
};

TEST_F(Commands, StageCalibrationStartsOnlyOnYes) {
    boxes.Answer(MsgResult::No);
    commands.MatrixCalibration();
    EXPECT_FALSE(calibration.bCalibrating);
    EXPECT_EQ(Texts(), std::vector<std::string>{Text(1004)});
    EXPECT_EQ(boxes.Calls()[0].buttons, tavro::MsgButtons::YesNoCancel);

    // Set to the other method first, so the check for MethodLinear can pass only if the command
    // sets it.
    calibration.CalibrateMethod = TCalibrate::MethodNonLinear;
    commands.LinearCalibration();
    EXPECT_TRUE(calibration.bCalibrating);
    EXPECT_EQ(calibration.CalibrateMethod, TCalibrate::MethodLinear);
    EXPECT_EQ(ui.Measure.ToolCode, 9);
    // No lens centre is stored yet, so the tool gets the middle of the 640 x 480 image: 640 / 2 =
    // 320 and 480 / 2 = 240.
    EXPECT_EQ(ui.Measure.GetLensCentre(), std::make_pair(320, 240));
    calibration.bLenCenter = true;
    calibration.LenCenter.PixelX = 300;
    calibration.LenCenter.PixelY = 200;
    commands.NonlinearCalibration();
    EXPECT_EQ(calibration.CalibrateMethod, TCalibrate::MethodNonLinear);
    EXPECT_EQ(ui.Measure.GetLensCentre(), std::make_pair(300, 200));
}

// A name without an extension gets .clf added. A foreign extension is accepted only when the file
// is there already and the operator agrees to overwrite it; the mixed-case .Clf is refused just
// like .txt.
TEST_F(Commands, FileLoadAndSaveByExtension) {
    calibration.CoeffLinear(0, 0) = 0.5;
    // name chosen, file there before, Yes/No answer, file written
    struct Case {
        const char* chosen;
        bool exists;
        const char* written;
    };
    for (const Case& k : {Case{"plain", false, "plain.clf"}, Case{"new.txt", false, nullptr},
                          Case{"old.txt", true, "old.txt"}, Case{"new.Clf", false, nullptr},
                          Case{"new.CLF", false, "new.CLF"}}) {
        SCOPED_TRACE(k.chosen);
        const std::string chosen = Name(k.chosen);
        if (k.exists) std::ofstream(chosen) << "old";
        files.Answer(chosen);
        commands.SaveCalibratedFile();
        if (k.written) {
            std::ifstream in(Name(k.written));
            std::string first;
            in >> first >> first;
            EXPECT_EQ(first, "0.5");
        }
        if (!k.written) {
            EXPECT_FALSE(std::filesystem::exists(chosen));
        }
    }
    // Five cases give one box, the question for old.txt; the refused names pass without a message.
    EXPECT_EQ(Texts(), std::vector<std::string>{Name("old.txt") + Text(1502)});
    EXPECT_EQ(files.Calls().at(0).kind, tavro::FileChoiceKind::Save);
    EXPECT_EQ(files.Calls().at(0).filter, "校正檔(*.clf)|*.clf");

    // Loading: only .clf and .CLF; a missing name is reported.
    TCalibrate saved = calibration;
    calibration.CoeffLinear(0, 0) = 9;
    // The copy has valid content, so only its name can be the reason for the refusal.
    std::filesystem::copy_file(Name("plain.clf"), Name("copy.Clf"));
    files.Answer(Name("copy.Clf"));
    commands.LoadCalibratedFile();
    EXPECT_EQ(calibration.CoeffLinear(0, 0), 9);
    files.Answer(Name("plain.clf"));
    commands.LoadCalibratedFile();
    EXPECT_EQ(calibration.CoeffLinear(0, 0), 0.5);
    files.Answer(Name("gone.clf"));
    commands.LoadCalibratedFile();
    EXPECT_EQ(Texts().back(), Name("gone.clf") + Text(1501));
    // Cancelled choices do nothing.
    commands.LoadCalibratedFile();
    commands.SaveCalibratedFile();
    EXPECT_EQ(boxes.Calls().size(), 2u);
}

// Slots are numbered from 1 and list items from 0, so item 1 loads what is saved here as slot 2.
TEST_F(Commands, QuickSlots) {
    calibration.CoeffLinear(0, 0) = 0.25;
    commands.SaveCalibratedSlot(2);
    calibration.CalibrateMethod = TCalibrate::MethodLinearMatrix;
    calibration.CoeffLinear(0, 0) = 3;

    boxes.Answer(MsgResult::No);
    commands.LoadCalibratedSlot(2);
    EXPECT_EQ(calibration.CalibrateMethod, TCalibrate::MethodLinearMatrix);
    EXPECT_EQ(calibration.StagePoint.RealX, 0);

    commands.CalibrateFileChange(1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{Text(2601), Text(2601)}));
    EXPECT_EQ(calibration.CalibrateMethod, TCalibrate::MethodLinear);
    EXPECT_EQ(calibration.CoeffLinear(0, 0), 0.25);
    // A load also sets the stage point, here to the 5 that StagePosition reports for X.
    EXPECT_EQ(calibration.StagePoint.RealX, 5);
    commands.CalibrateFileChange(-1);
    EXPECT_EQ(boxes.Calls().size(), 2u);
}

// A slot never saved holds zeros, which would map every pixel onto one point: it is refused with
// a message before the question, and nothing changes. Every load tells the box's item taken.
TEST_F(Commands, AnEmptySlotIsRefusedAndEveryLoadTellsItsItem) {
    std::vector<int> taken;
    commands.CalibrationTaken = [&](int item) { taken.push_back(item); };
    calibration.CoeffLinear(0, 0) = 0.5;
    commands.CalibrateFileChange(2);
    EXPECT_EQ(Texts(), (std::vector<std::string>{FillText(Text(6480), {"3"})}));
    EXPECT_EQ(calibration.CoeffLinear(0, 0), 0.5);
    EXPECT_TRUE(taken.empty());

    // SaveCoefficientSet counts from 0, so set 2 is what LoadCalibratedSlot(3) reads and what the
    // callback reports as item 2.
    calibration.SaveCoefficientSet(2);
    boxes.Answer(MsgResult::No);
    EXPECT_FALSE(commands.LoadCalibratedSlot(3));
    boxes.Answer(MsgResult::Yes);
    EXPECT_TRUE(commands.LoadCalibratedSlot(3));
    EXPECT_EQ(taken, (std::vector<int>{2}));

    // A zoom calibration file: its item.
    calibration.CalibrateMethod = TCalibrate::MethodLinear;
    ASSERT_TRUE(calibration.SaveCalibrationFile(Name("Zoom 400.clf")));
    commands.ZoomCalibrationFiles = {Name("Zoom 200.clf"), Name("Zoom 400.clf")};
    // Items 4 and 5 lead to entries 0 and 1 of ZoomCalibrationFiles, so 5 reaches the file just
    // saved.
    commands.CalibrateFileChange(5);
    EXPECT_EQ(taken, (std::vector<int>{2, 5}));
    commands.CalibrateFileChange(4); // a file not there: nothing taken
    EXPECT_EQ(taken, (std::vector<int>{2, 5}));
}

TEST_F(Commands, LensCentreAndRatioCommands) {
    calibration.LenCenterPoints.resize(2);
    commands.OpticalCenterCalibration();
    EXPECT_TRUE(calibration.LenCenterPoints.empty());
    EXPECT_TRUE(calibration.bLenCenterCalibrating);
    EXPECT_EQ(ui.Measure.ToolCode, 9);

    ui.RatioMeasurementCount = 4;
    commands.RCalibration();
    EXPECT_TRUE(calibration.bRCalibrating);
    EXPECT_EQ(ui.RatioMeasurementCount, 4);
    EXPECT_EQ(Texts().back(), "Calibrate 1 mm Radius Of Circle");
    EXPECT_EQ(boxes.Calls().back().caption, "TAVRO");
}

TEST_F(Commands, ZoomSnapsMovesFromAboveAndSelectsTheSection) {
    // Positions round to the nearest 200, halves upward, and stop at 2000: 99 / 200 is 0.495 and
    // gives 0, 100 / 200 is 0.5 and gives 200, 1901 / 200 is 9.505 and gives 2000, as does 2500.
    for (auto [in, out] : {std::pair{99, 0}, {100, 200}, {101, 200}, {1899, 1800}, {1901, 2000}, {2500, 2000}}) {
        commands.FocusSectionChange(in);
        EXPECT_EQ(commands.FocusPosition, out) << in;
    }
    EXPECT_EQ(TCalibrationCommands::ZoomCaption(0), "1X");
    // One step of 200 adds 1X to the starting 1X: 2000 / 200 + 1 = 11.
    EXPECT_EQ(TCalibrationCommands::ZoomCaption(2000), "11X");

    // Two sections share position 600; the check on Ratio below shows that the later entry wins,
    // 70 and not 50.
    calibration.Zoom[2] = {600, 50};
    calibration.Zoom[5] = {600, 70};
    commands.ZoomChange(3);
    // Step 3 lies at 3 * 200 = 600. The move overshoots to 650 and comes back by 50, so the axis
    // ends its travel in the same direction even when it started from below.
    EXPECT_EQ(card.Log, (Calls{"PointToPoint(3,0,650)", "PointToPoint(3,0,-50)"}));
    EXPECT_EQ(commands.FocusCaption, "4X");
    EXPECT_EQ(calibration.CurrentZoom.Ratio, 70);
    EXPECT_TRUE(calibration.bZoomSectionSelected);
    card.Log.clear();
    commands.ZoomChange(11); // "12X" keeps the position
    // The axis already stands at 600 and still goes up 50 and back, so the final approach is the
    // same without any travel.
    EXPECT_EQ(card.Log, (Calls{"PointToPoint(3,0,50)", "PointToPoint(3,0,-50)"}));
    EXPECT_EQ(cnc.ZoomPosition, 600);
}

TEST_F(Commands, AZoomStoppedOnItsWayGoesNoFurtherAndItsSectionIsWhereItStands) {
    calibration.Zoom[2] = {600, 50};
    calibration.Zoom[3] = {640, 60};
    // The first move, to 650, is stopped 10 pulses short.
    card.ZoomShort = 10;
    commands.ZoomChange(3);
    // The return move is relative: -50 from 640 would end at 590, where no section lies, so it
    // must be left out.
    EXPECT_EQ(card.Log, (Calls{"PointToPoint(3,0,650)"}));
    EXPECT_EQ(cnc.ZoomPosition, 640);
    EXPECT_EQ(calibration.CurrentZoom.Ratio, 60);
}

TEST_F(Commands, RatioCalibrationSwitchesOnTheCorrectionAtOnce) {
    cnc.ZoomPosition = 400;
    commands.RCalibration();
    // What the measuring interaction leaves after the twelfth circle.
    calibration.bRCalibrating = false;
    calibration.bLenCenter = true;
    calibration.bMotorized = true;
    calibration.LenCenter.PixelX = 320;
    calibration.LenCenter.PixelY = 240;
    calibration.Rc = 40;
    calibration.Zoom[1] = {400, 80};
    commands.AfterImageRelease();
    TImgPoint p;
    p.PixelX = 330;
    p.PixelY = 240;
    // The offset from the lens centre is scaled by Rc / Ratio = 40 / 80 = 0.5: 330 - 320 = 10
    // becomes 5, giving 325. Y sits on the centre, so it has no offset to scale.
    calibration.ToCalibrationZoom(p);
    EXPECT_DOUBLE_EQ(p.PixelX, 325);
    EXPECT_DOUBLE_EQ(p.PixelY, 240);
}

// The command works as a switch: an accepted call opens the mode and a call while it is on leaves
// it. A No at the question leaves the check mark and the window as they were.
TEST_F(Commands, PlaneCalibration) {
    boxes.Answer(MsgResult::No);
    commands.PlaneCalibration();
    EXPECT_FALSE(commands.PlaneCalibrationChecked);
    EXPECT_FALSE(windowShown);
    commands.PlaneCalibration();
    EXPECT_TRUE(commands.PlaneCalibrationChecked);
    EXPECT_TRUE(windowShown);
    EXPECT_EQ(rulers, 1);

    TPlaneCabForm form(commands);
    EXPECT_EQ(form.windowTitle(), "Plane Calibration");
    for (int language : {0, 1, 2}) {
        std::vector<std::string> misses;
        EXPECT_EQ(ApplyCaptions(&form, "TPlaneCabForm", language, &misses), 1);
        EXPECT_TRUE(misses.empty());
        // Polishing settles the fonts and style first; otherwise the captions could be measured
        // with ones that are not final.
        form.ensurePolished();
        EXPECT_EQ(CaptionsThatDoNotFit(&form), std::vector<std::string>{}) << language;
        WindowShot(&form).save(QString("captions_plane_%1.png").arg(language));
    }
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("平面校正"));
    for (int i = 0; i < 4; ++i)
        form.SpeedButton1Click();
    EXPECT_EQ(form.Label2->text(), "4");
    EXPECT_EQ(beeps.Beeps(), (std::vector<std::pair<int, int>>(4, {1000, 50})));
    // A successful fit also ends the mode: the window closes, the check mark goes and the label
    // returns to 0.
    form.SpeedButton2Click();
    EXPECT_TRUE(reader.PlaneTransform.Fitted);
    EXPECT_FALSE(commands.PlaneCalibrationChecked);
    EXPECT_FALSE(windowShown);
    EXPECT_EQ(form.Label2->text(), "0");
    commands.PlaneTransform();
    EXPECT_TRUE(commands.PlaneTransformChecked);
    commands.PlaneTransform();
    EXPECT_FALSE(commands.PlaneTransformChecked);

    const std::size_t before = boxes.Calls().size();
    // No point has been picked since the last fit, so this one fails with two messages and a lower
    // beep, 700 in place of 1000.
    form.SpeedButton2Click();
    const std::vector<std::string> texts = Texts();
    EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<long>(before), texts.end()),
              (std::vector<std::string>{Text(2607), Text(2611)}));
    EXPECT_EQ(beeps.Beeps().back(), std::make_pair(700, 50));

    // Abandoning the mode from the menu drops the points picked so far.
    commands.PlaneCalibration();
    commands.PlaneInput();
    commands.PlaneCalibration();
    EXPECT_TRUE(reader.PlaneTransform.Points.empty());
    EXPECT_EQ(commands.PickedPoints, 0);

    TTestCounter fresh;
    commands.CounterCard = &fresh;
    commands.PlaneTransform();
    EXPECT_EQ(Texts().back(), Text(2609));
}

TEST(CalibrationForms, RadiiAreStoredOnlyWhenPositiveNumbers) {
    tavro::MessageBoxRecorder boxes;
    TCalibrate c;
    TCalibrateCircleForm circles(c);
    circles.Edit2->setText("abc");
    circles.BitBtn1Click();
    EXPECT_EQ(c.FirstCircleRadius, 1.0);
    circles.Edit1->setText("1.5");
    circles.Edit2->setText("3");
    circles.BitBtn1Click();
    EXPECT_EQ(c.FirstCircleRadius, 1.5);
    EXPECT_EQ(c.SecondCircleRadius, 3.0);

    TRatioForm ratio(c);
    for (const char* bad : {"-2", "0", "1.2.3", ""}) {
        ratio.Edit1->setText(bad);
        ratio.BitBtn1Click();
    }
    EXPECT_EQ(c.RatioRadius, 0.0);
    // One box from the circle form and four from the bad ratio entries make 5.
    EXPECT_EQ(boxes.Calls().size(), 5u);
    ratio.Edit1->setText("2.54");
    ratio.BitBtn1Click();
    // Half the entered value is stored: 2.54 / 2 = 1.27.
    EXPECT_DOUBLE_EQ(c.RatioRadius, 1.27);
}

} // namespace
