// The whole program started as the entry starts it on a motorised folder of the simulated machine,
// with the serial joystick box configured: the stick never moves an axis before the operator has
// answered the start-up questions, and a calibration that does not fit the box keeps it off.
#include "wholeprogram.h"

#include "kdmessage.h"
#include "services.h"
#include "simulatedmachine.h"

#include <QTimer>

#include <algorithm>
#include <array>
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
// question; what the window held when "Search Home!!" was asked is noted.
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

class StickOnANewMotorisedMachine : public MotorisedStart, public testing::WithParamInterface<int> {
protected:
    StickOnANewMotorisedMachine() : MotorisedStart(kBoxCalibration, {0, 0, 0}, GetParam()) {}
};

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

TEST_F(StickHeldOver, JogsOnlyOnceTheStartQuestionsAreAnswered) {
    ASSERT_TRUE(Asked());
    EXPECT_FALSE(polledAtQuestion);
    for (std::size_t a = 0; a < 3; ++a)
        EXPECT_NEAR(stageAtQuestion[a], start[a], 0.01) << "XYZ"[a];
    // Answered: the stick now drives X.
    ASSERT_TRUE(WaitFor([&] { return std::abs(Stage()[0] - start[0]) > 0.5; }));
    EXPECT_TRUE(MainForm->JoyStickTimer->isActive());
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
