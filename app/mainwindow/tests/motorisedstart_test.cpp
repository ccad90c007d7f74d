// The whole program started as the entry starts it on a motorised folder of the simulated machine,
// with the serial joystick box configured: the stick never moves an axis before the operator has
// answered the start-up questions, and a calibration that does not fit the box keeps it off.
#include "mainform.h"

#include "appwindows.h"
#include "kdmessage.h"
#include "machine.h"
#include "programentry.h"
#include "services.h"

#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "startuptest.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace sim = tavro::sim;

constexpr const char* kSearchHome = " Search Home!!";

// What a silent port gave the calibration tool: limits one unit about a reading of 0, centre 0.
const char* kSilentPortCalibration = "-1\n1\n0\n2\n1\n1\n-1\n1\n0\n2\n1\n1\n-1\n1\n0\n2\n1\n1\n";
// The serial box's whole range, at rest on 128.
const char* kBoxCalibration = "1\n255\n128\n254\n127\n127\n1\n255\n128\n254\n127\n127\n1\n255\n128\n254\n127\n127\n";

struct Seen {
    std::vector<std::string> texts;
    bool polledAtQuestion = true;
    std::array<double, 3> stageAtQuestion{};
};

class MotorisedStart : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* home = std::getenv("TAVRO_HOME")) savedHome_ = home;
        ::setenv("TAVRO_HOME", dir_.path().toUtf8().constData(), 1);
        // The operator answers No to every question; what the window held when "Search Home!!"
        // was asked is noted.
        previous_ = tavro::SetMessageBoxHandler([this](const std::string& text, const std::string&, tavro::MsgButtons) {
            seen.texts.push_back(text);
            if (text == kSearchHome && MainForm) {
                seen.polledAtQuestion = MainForm->JoyStickTimer->isActive();
                seen.stageAtQuestion = Stage();
            }
            return tavro::MsgResult::No;
        });
    }
    void TearDown() override {
        program.reset();
        sim::TheMachine().SetJoystick(0, 0, 0);
        tavro::SetMessageBoxHandler(previous_);
        ::setenv("TAVRO_HOME", savedHome_.c_str(), 1);
    }

    // A motorised machine on the simulated motion board and scales, the joystick box on its port.
    void Configure(const char* calibration) const {
        const std::filesystem::path folder = Folder();
        std::ofstream(folder / "TAVROPAR.ini") << "[KERNEL]\nMotorized=1\nMotionCardType=1\nCounterCardType=0\n"
                                                  "JoyStickType=2\nJoyStickPort="
                                               << sim::TheMachine().Settings().joystickPort << "\nPedalType=-1\n";
        std::ofstream(folder / "JoyStick.sys") << calibration;
    }
    void Start() {
        program = std::make_unique<TProgram>(10);
        ASSERT_TRUE(program->Start());
        ASSERT_NE(MainForm, nullptr);
        // The camera starts on the live loop's fourth event, and the home question follows.
        ASSERT_TRUE(WaitFor([&] { return Asked(kSearchHome); }));
    }
    bool Asked(const std::string& text) const {
        for (const std::string& t : seen.texts)
            if (t == text) return true;
        return false;
    }
    static std::array<double, 3> Stage() {
        sim::Machine& m = sim::TheMachine();
        return {m.Position(sim::Axis::X), m.Position(sim::Axis::Y), m.Position(sim::Axis::Z)};
    }
    // Waits until the live loop has run this many more times.
    static bool LiveTicks(int count) {
        int ticks = 0;
        const QMetaObject::Connection counting =
            QObject::connect(MainForm->timerLive, &QTimer::timeout, [&] { ++ticks; });
        const bool done = WaitFor([&] { return ticks >= count; });
        QObject::disconnect(counting);
        return done;
    }

    std::filesystem::path Folder() const { return dir_.path().toStdString(); }

    Seen seen;
    std::unique_ptr<TProgram> program;

private:
    QTemporaryDir dir_;
    std::string savedHome_;
    tavro::MessageBoxHandler previous_;
};

TEST_F(MotorisedStart, ASilentPortsCalibrationIsRefusedAndTheStageStaysStill) {
    Configure(kSilentPortCalibration);
    const std::array<double, 3> start = Stage();
    Start();
    const std::string file = (Folder() / "JoyStick.sys").string();
    bool refused = false;
    for (const std::string& text : seen.texts)
        refused = refused || text.rfind(file + "\n" + MessageTable().Text(6400), 0) == 0;
    EXPECT_TRUE(refused);
    // Twenty live ticks (three seconds) after the question: the axes stand where they stood.
    ASSERT_TRUE(LiveTicks(20));
    EXPECT_FALSE(MainForm->JoyStickTimer->isActive());
    const std::array<double, 3> now = Stage();
    for (std::size_t a = 0; a < 3; ++a)
        EXPECT_NEAR(now[a], start[a], 0.01) << "XYZ"[a];
}

TEST_F(MotorisedStart, TheStickJogsOnlyOnceTheStartQuestionsAreAnswered) {
    Configure(kBoxCalibration);
    // The stick is held over to the right from the start.
    sim::TheMachine().SetJoystick(1, 0, 0);
    const std::array<double, 3> start = Stage();
    Start();
    EXPECT_FALSE(seen.polledAtQuestion);
    for (std::size_t a = 0; a < 3; ++a)
        EXPECT_NEAR(seen.stageAtQuestion[a], start[a], 0.01) << "XYZ"[a];
    // Answered: the stick now drives X.
    ASSERT_TRUE(WaitFor([&] { return std::abs(Stage()[0] - start[0]) > 0.5; }));
    EXPECT_TRUE(MainForm->JoyStickTimer->isActive());
    sim::TheMachine().SetJoystick(0, 0, 0);
}

} // namespace
