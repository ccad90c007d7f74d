// The whole program started as the entry starts it on a motorised folder of the simulated machine,
// with the serial joystick box configured: the stick never moves an axis before the operator has
// answered the start-up questions, and a calibration that does not fit the box keeps it off.
#include "wholeprogram.h"

#include "geometry.h"
#include "kdmessage.h"
#include "services.h"
#include "simulatedmachine.h"

#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace sim = tavro::sim;

constexpr const char* kSearchHome = " Search Home!!";

// What a silent port gave the calibration tool: limits one unit about a reading of 0, centre 0.
const char* kSilentPortCalibration = "-1\n1\n0\n2\n1\n1\n-1\n1\n0\n2\n1\n1\n-1\n1\n0\n2\n1\n1\n";
// The serial box's whole range, at rest on 128.
const char* kBoxCalibration =
    "1\n255\n128\n254\n127\n127\n1\n255\n128\n254\n127\n127\n1\n255\n128\n254\n127\n127\n";

std::array<double, 3> Stage() {
    sim::Machine& m = sim::TheMachine();
    return {m.Position(sim::Axis::X), m.Position(sim::Axis::Y), m.Position(sim::Axis::Z)};
}

// A motorised machine on the simulated motion board and scales, the joystick box on its port with
// this calibration, the stick held at this deflection from the start, the folder set up for this
// card as Utility sets it up (no joystick signs of its own). The operator answers No to every
// question (but homeAnswer to "Search Home!!"); what the window held when it was asked is noted.
class MotorisedStart : public wholeprogram::Program {
protected:
    MotorisedStart(const char* calibration, std::array<double, 3> stick, int cardType = 1)
        : calibration_(calibration), stick_(stick), cardType_(cardType) {
        previous_ = tavro::SetMessageBoxHandler(
            [this](const std::string& text, const std::string&, tavro::MsgButtons) {
                texts.push_back(text);
                if (text == kSearchHome && MainForm) {
                    polledAtQuestion = MainForm->JoyStickTimer->isActive();
                    stageAtQuestion = Stage();
                    return homeAnswer;
                }
                return tavro::MsgResult::No;
            });
    }
    ~MotorisedStart() override { tavro::SetMessageBoxHandler(previous_); }
    void PrepareFolder(const std::filesystem::path& folder) override {
        std::ofstream(folder / "TAVROPAR.ini")
            << "[KERNEL]\nMotorized=1\nMotionCardType=" << cardType_
            << "\nCounterCardType=0\nJoyStickType=2\nJoyStickPort="
            << sim::TheMachine().Settings().joystickPort << "\nPedalType=-1\n";
        std::ofstream(folder / "JoyStick.sys") << calibration_;
        sim::TheMachine().SetJoystick(stick_[0], stick_[1], stick_[2]);
        // The program's start lays the stage over the first hole before any device opens.
        PlaceStageAtFirstSight();
        start = Stage();
    }
    void TearDown() override {
        sim::TheMachine().SetJoystick(0, 0, 0);
        Program::TearDown();
    }
    // The camera starts on the live loop's fourth event, and the home question follows.
    bool Asked() {
        return WaitFor([&] { return std::find(texts.begin(), texts.end(), kSearchHome) != texts.end(); });
    }
    std::vector<std::string> texts;
    tavro::MsgResult homeAnswer = tavro::MsgResult::No;
    bool polledAtQuestion = true;
    std::array<double, 3> stageAtQuestion{};
    std::array<double, 3> start{};

private:
    const char* calibration_;
    std::array<double, 3> stick_;
    int cardType_;
    tavro::MessageBoxHandler previous_;
};

class SilentPortCalibration : public MotorisedStart {
protected:
    SilentPortCalibration() : MotorisedStart(kSilentPortCalibration, {0, 0, 0}) {}
};

class StickHeldOver : public MotorisedStart {
protected:
    StickHeldOver() : MotorisedStart(kBoxCalibration, {1, 0, 0}) {}
};

// The operator answers Yes to the home search, and a hand on a timer from before the start (the
// search's waits run the window's events, and whatever waits within them) does as told: moves
// the stage a millimetre in Y while X is searched, watching TAVRO's readout and live image, then
// pushes the stick across each mark. Never seeing them follow, it cancels the search.
class HomeSearchAtStart : public MotorisedStart {
protected:
    enum class Step { ToldX, Watching, CrossX, CrossY, Done };
    HomeSearchAtStart() : MotorisedStart(kBoxCalibration, {0, 0, 0}) {
        homeAnswer = tavro::MsgResult::Yes;
        QObject::connect(&hand_, &QTimer::timeout, [this] { Hand(); });
        hand_.start(20);
    }
    bool Told(int text) const {
        return std::find(texts.begin(), texts.end(), MessageTable().Text(text)) != texts.end();
    }

    Step step = Step::ToldX;
    bool followed = false;

private:
    void Hand() {
        sim::Machine& machine = sim::TheMachine();
        const std::array<double, 3> mark = machine.Settings().referenceMark;
        switch (step) {
        case Step::ToldX:
            if (!Told(2548) || !MainForm) return;
            shownY_ = MainForm->StageY;
            shownFrames_ = MainForm->LiveFramesShown;
            since_ = std::chrono::steady_clock::now();
            machine.PlaceAt(sim::Axis::Y, machine.Position(sim::Axis::Y) + 1);
            step = Step::Watching;
            return;
        case Step::Watching:
            followed = std::abs(std::abs(MainForm->StageY - shownY_) - 1) < 0.01 &&
                       MainForm->LiveFramesShown > shownFrames_ + 3;
            if (followed) {
                step = Step::CrossX;
            } else if (std::chrono::steady_clock::now() - since_ > std::chrono::seconds(10)) {
                if (QWidget* box = QApplication::activeModalWidget()) box->close();
                step = Step::Done;
            }
            return;
        case Step::CrossX:
            machine.SetJoystick(machine.Position(sim::Axis::X) < mark[0] + 0.5 ? 0.6 : 0, 0, 0);
            if (Told(2550)) step = Step::CrossY;
            return;
        case Step::CrossY:
            machine.SetJoystick(0, machine.Position(sim::Axis::Y) < mark[1] + 0.5 ? 0.6 : 0, 0);
            if (Told(2551)) step = Step::Done;
            return;
        case Step::Done:
            machine.SetJoystick(0, 0, 0);
            return;
        }
    }

    QTimer hand_;
    double shownY_ = 0;
    decltype(TMainForm::LiveFramesShown) shownFrames_{};
    std::chrono::steady_clock::time_point since_;
};

class GalilMachine : public MotorisedStart {
protected:
    GalilMachine() : MotorisedStart(kBoxCalibration, {0, 0, 0}, 2) {}
};

class StickOnANewMotorisedMachine : public MotorisedStart, public testing::WithParamInterface<int> {
protected:
    StickOnANewMotorisedMachine() : MotorisedStart(kBoxCalibration, {0, 0, 0}, GetParam()) {}
};

// Calibrations that would drive the stage with nobody's hand on it: made while the stick never
// moved (limits a count about its rest), and made on another box that rests at 100.
struct TRefusedCalibration {
    const char* name;
    const char* calibration;
    int text;
    const char* detail;
};
const TRefusedCalibration kRefused[] = {
    {"NeverMoved", "127\n129\n128\n2\n1\n1\n127\n129\n128\n2\n1\n1\n127\n129\n128\n2\n1\n1\n", 6410,
     "X: 1 below and 1 above the centre, at least 40 each side"},
    {"AnotherBox", "0\n200\n100\n200\n100\n100\n0\n200\n100\n200\n100\n100\n0\n200\n100\n200\n100\n100\n",
     6411, "X: the box reads 128 at rest, the calibration's centre is 100"},
};

class RefusedCalibration : public MotorisedStart, public testing::WithParamInterface<TRefusedCalibration> {
protected:
    RefusedCalibration() : MotorisedStart(GetParam().calibration, {0, 0, 0}) {}
};

TEST_P(RefusedCalibration, IsToldAndTheStickStaysOff) {
    ASSERT_TRUE(Asked());
    const std::string told = (Folder() / "JoyStick.sys").string() + "\n" +
                             MessageTable().Text(GetParam().text) + "\n" + GetParam().detail;
    EXPECT_NE(std::find(texts.begin(), texts.end(), told), texts.end());
    // A nudge of the stick moves nothing.
    sim::TheMachine().SetJoystick(0.1, 0.1, 0.1);
    ASSERT_TRUE(wholeprogram::LiveTicks(10));
    EXPECT_FALSE(MainForm->JoyStickTimer->isActive());
    const std::array<double, 3> now = Stage();
    for (std::size_t a = 0; a < 3; ++a)
        EXPECT_NEAR(now[a], start[a], 0.01) << "XYZ"[a];
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedCalibration, testing::ValuesIn(kRefused),
                         [](const testing::TestParamInfo<TRefusedCalibration>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SilentPortCalibration, IsRefusedAndTheStageStaysStill) {
    ASSERT_TRUE(Asked());
    const std::string file = (Folder() / "JoyStick.sys").string();
    const bool refused = std::any_of(texts.begin(), texts.end(), [&](const std::string& text) {
        return text.rfind(file + "\n" + MessageTable().Text(6400), 0) == 0;
    });
    EXPECT_TRUE(refused);
    // Twenty live ticks (three seconds) after the question: the axes stand where they stood.
    ASSERT_TRUE(wholeprogram::LiveTicks(20));
    EXPECT_FALSE(MainForm->JoyStickTimer->isActive());
    const std::array<double, 3> now = Stage();
    for (std::size_t a = 0; a < 3; ++a)
        EXPECT_NEAR(now[a], start[a], 0.01) << "XYZ"[a];
}

// A stick held over while the program starts does not rest on its centre: it is told, and it
// never drives the stage, neither before the start's questions nor after.
TEST_F(StickHeldOver, IsToldAndNeverDrivesTheStage) {
    ASSERT_TRUE(Asked());
    EXPECT_FALSE(polledAtQuestion);
    for (std::size_t a = 0; a < 3; ++a)
        EXPECT_NEAR(stageAtQuestion[a], start[a], 0.01) << "XYZ"[a];
    const std::string file = (Folder() / "JoyStick.sys").string();
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        file + "\n" + MessageTable().Text(6411) +
                            "\nX: the box reads 255 at rest, the calibration's centre is 128"),
              texts.end());
    ASSERT_TRUE(wholeprogram::LiveTicks(10));
    EXPECT_FALSE(MainForm->JoyStickTimer->isActive());
    for (std::size_t a = 0; a < 3; ++a)
        EXPECT_NEAR(Stage()[a], start[a], 0.01) << "XYZ"[a];
}

// While the guided search waits for the operator's hands, TAVRO's readouts and live image follow
// the stage.
TEST_F(HomeSearchAtStart, KeepsTheReadoutsAndTheLiveImageRunning) {
    ASSERT_TRUE(Asked());
    EXPECT_TRUE(WaitFor([&] { return step == Step::Done; }));
    EXPECT_TRUE(followed);
    EXPECT_TRUE(Told(2551));
}

// The Galil controller's dead band keeps unchanged captions, but never the designed one: Z, which
// reads 0 from the start, is a readout padded as X and Y are.
TEST_F(GalilMachine, ZReadsAsXAndYDo) {
    ASSERT_TRUE(Asked());
    ASSERT_TRUE(wholeprogram::LiveTicks(5));
    for (const auto& [label, value] : {std::pair{MainForm->Xdimension, MainForm->StageX},
                                       std::pair{MainForm->Ydimension, MainForm->StageY},
                                       std::pair{MainForm->Zdimension, MainForm->StageZ}})
        EXPECT_EQ(label->text().toStdString(), FormatPaddedNumber(value, MessageTable().NumberFormat));
}

// The stick pushed right, away from the operator or up moves the stage +X, +Y or +Z, as the
// simulator's arrow and Page keys do, on each card.
TEST_P(StickOnANewMotorisedMachine, MovesTheStageTheWayItIsPushed) {
    ASSERT_TRUE(Asked());
    ASSERT_TRUE(WaitFor([] { return MainForm->JoyStickTimer->isActive(); }));
    const sim::Axis axes[] = {sim::Axis::X, sim::Axis::Y, sim::Axis::Z};
    for (std::size_t a = 0; a < 3; ++a) {
        SCOPED_TRACE("XYZ"[a]);
        std::array<double, 3> stick{};
        stick[a] = 0.6;
        const double before = Stage()[a];
        sim::TheMachine().SetJoystick(stick[0], stick[1], stick[2]);
        ASSERT_TRUE(WaitFor([&] { return std::abs(Stage()[a] - before) > 0.3; }));
        EXPECT_GT(Stage()[a], before);
        sim::TheMachine().SetJoystick(0, 0, 0);
        ASSERT_TRUE(WaitFor([&] { return !sim::TheMachine().Busy(axes[a]); }));
    }
}

std::string CardName(const testing::TestParamInfo<int>& card) {
    const char* names[] = {"PCI1240", "Orvane", "Galil"};
    return names[card.param];
}

INSTANTIATE_TEST_SUITE_P(Cards, StickOnANewMotorisedMachine, testing::Values(0, 1, 2), CardName);

} // namespace
