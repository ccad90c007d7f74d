/*
 * Drives the LED panel and the stage buttons against a simulated machine and compares what reaches
 * the board library with exact expected calls. A click or slider change goes from the panel to the
 * lamp manager and on to the library, whose calls land in the log behind Log(). Fixtures alive at
 * the same time share that log, so each one clears it when it starts and when it ends. Some steps
 * wait in real time for events, while stage moves advance just as far as a test advances the
 * machine's clock.
 */
#include "lampmanager.h"
#include "lightspanel.h"

#include "briskocontrol.h"
#include "camera.h"
#include "inifile.h"
#include "runevents.h"
#include "services.h"
#include "serialboxes.h"
#include "simulatedstage.h"

#include <QCoreApplication>
#include <QSlider>
#include <QThread>
#include <QToolButton>

#include <gtest/gtest.h>

namespace sim = tavro::sim;
using tavro::vendor::brisko::Log;

namespace {

// Defaulted equality lets one EXPECT_EQ on a vector check the number, order, names and exact
// arguments of the calls.
struct Sent {
    std::string name;
    std::vector<double> args;
    bool operator==(const Sent&) const = default;
};

std::vector<Sent> Calls() {
    std::vector<Sent> calls;
    for (const auto& c : Log().Calls())
        calls.push_back({c.name, c.args});
    return calls;
}

// The panel is built on lamps and m.cnc, so it is declared after them and destroyed first. The
// destructor body runs before the members go, so calls made while they are torn down are not
// logged.
struct Lights {
    // The simulated machine has one LED controller: a second one configured is reported.
    tavro::MessageBoxRecorder messages;
    SimulatedMachine m;
    sim::SerialBoxes boxes{m.machine};
    TLampManager lamps;
    std::unique_ptr<TLightsPanel> panel;
    explicit Lights(bool enable1 = true, bool enable2 = false) {
        tavro::TIniFile config(m.folder.path().toStdString() + "/lights.ini");
        config.WriteBool("KERNEL", "QLEnable1", enable1);
        config.WriteBool("KERNEL", "QLEnable2", enable2);
        StartLamps(config, lamps, m.cnc);
        panel = std::make_unique<TLightsPanel>(lamps, &m.cnc);
        // Clearing comes after StartLamps because logging may still be on from another living
        // fixture, and the opening calls would then head the list.
        Log().Clear();
        Log().SetLogging(true);
    }
    ~Lights() {
        Log().SetLogging(false);
        Log().Clear();
    }
    void Light(std::initializer_list<int> segments) {
        for (int s : segments)
            panel->Unlit[s]->click();
    }
    void Slide(int position) {
        // The track bar's own change event sends; the log keeps only this change.
        Log().Clear();
        // Qt emits no valueChanged when the value stays the same, so a slide to the present
        // position has to call the handler itself or nothing would be sent.
        if (panel->tbLEDLight->value() == position)
            panel->tbLEDLightChange();
        else
            panel->tbLEDLight->setValue(position);
    }
};

} // namespace

// The arguments are the segment mask followed by five levels, with 0 for unlit segments. The
// levels fit 304 - position: 50 gives 254, 200 gives 104 and 240 gives 64, while 241 and 254
// switch off.
TEST(LedLights, BrightnessAndOffCommands) {
    struct Case {
        int position;
        double level;
    };
    for (const Case c : {Case{50, 254}, Case{240, 64}, Case{241, 0}, Case{254, 0}}) {
        SCOPED_TRACE(c.position);
        Lights l;
        l.Light({0});
        l.Slide(c.position);
        EXPECT_EQ(Calls(), (std::vector<Sent>{{"Segments:COM1", {1, c.level, 0, 0, 0, 0}}}));
    }

    Lights l;
    l.Light({1, 4});
    EXPECT_TRUE(Log().Calls().empty()); // a segment click sends nothing
    l.Slide(200);
    // Segments 1 and 4 give the mask 2 + 16 = 18. SegmentLevel changes for these two alone; the
    // others stay at 65.
    EXPECT_EQ(Calls(), (std::vector<Sent>{{"Segments:COM1", {18, 0, 104, 0, 0, 104}}}));
    EXPECT_EQ(l.lamps.SegmentMask, 18);
    EXPECT_EQ(l.lamps.SegmentLevel, (std::array<std::int32_t, 5>{65, 104, 65, 65, 104}));

    Log().Clear();
    l.panel->LED0123OFF->click();
    // The mask 15 = 1 + 2 + 4 + 8 names segments 0 to 3, so segment 4 stays lit on the panel.
    EXPECT_EQ(Calls(), (std::vector<Sent>{{"Segments:COM1", {15, 0, 0, 0, 0, 0}}}));
    EXPECT_TRUE(l.panel->SegmentLit(4));
    EXPECT_FALSE(l.panel->SegmentLit(1));
    EXPECT_EQ(l.lamps.SegmentMask, 18); // kept by the "Off" buttons

    l.panel->LED4OFF->click();
    l.Slide(100); // nothing lit: mask 0, levels kept
    EXPECT_EQ(Calls(), (std::vector<Sent>{{"Segments:COM1", {0, 0, 0, 0, 0, 0}}}));
    EXPECT_EQ(l.lamps.SegmentLevel, (std::array<std::int32_t, 5>{65, 104, 65, 65, 104}));

    // A lit segment clicked again is unlit at the next change.
    l.Light({2});
    l.panel->Lit[2]->click();
    l.Slide(100);
    EXPECT_EQ(l.lamps.SegmentMask, 0);
}

TEST(LedLights, EachEnabledControllerAlone) {
    Lights both(true, true);
    ASSERT_EQ(both.messages.Calls().size(), 1u); // no controller answers on COM2
    EXPECT_EQ(both.messages.Calls()[0].text, "The LED controller on COM2 cannot be opened");
    both.panel->LED0123OFF->click();
    // The segment call is logged for COM2 as well, although that controller did not open.
    EXPECT_EQ(Calls(), (std::vector<Sent>{{"Segments:COM1", {15, 0, 0, 0, 0, 0}},
                                          {"Segments:COM2", {15, 0, 0, 0, 0, 0}}}));
    // Built while the first fixture is still alive; its constructor empties the shared log, so the
    // calls of the first do not show up below.
    Lights second(false, true);
    second.Light({3});
    second.Slide(60);
    second.panel->LED4OFF->click();
    second.lamps.Shutdown();
    // Segment 3 is mask 8, and position 60 gives 304 - 60 = 244. Shutdown darkens the controller
    // before closing it.
    EXPECT_EQ(Calls(), (std::vector<Sent>{{"Segments:COM2", {8, 0, 0, 0, 244, 0}},
                                          {"Segments:COM2", {16, 0, 0, 0, 0, 0}},
                                          {"AllOff:COM2", {}},
                                          {"Close:COM2", {}}}));
    Lights none(false, false);
    none.Light({0});
    none.Slide(60);
    none.panel->DarkenAfterStartUp();
    // Longer than the start-up delay is expected to be, so a darkening sent without a controller
    // would be seen.
    RunEventsFor(250);
    none.lamps.Shutdown();
    EXPECT_TRUE(Log().Calls().empty());
}

TEST(LedLights, StartUpDarkensAfterTheDelayAndTheRingLightsTheSimulatedPicture) {
    Lights l;
    sim::Camera camera(l.m.machine);
    const auto mean = [&] {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(camera.Width()) * camera.Height());
        EXPECT_TRUE(camera.GrabGray(pixels.data(), camera.Width()));
        double sum = 0;
        for (std::uint8_t p : pixels)
            sum += p;
        return sum / static_cast<double>(pixels.size());
    };
    // Pumps the simulated serial boxes after a short real wait, so that the LED values and the
    // picture are read after the command has been handled.
    const auto settle = [&] {
        QThread::msleep(5);
        l.boxes.Pump();
    };
    l.Light({0, 1, 2, 3, 4});
    l.Slide(50);
    settle();
    EXPECT_EQ(l.m.machine.Led(4), 254);
    const double bright = mean();
    l.Slide(200);
    settle();
    EXPECT_EQ(l.m.machine.Led(0), 104);
    EXPECT_LT(mean(), bright - 1.0);

    Log().Clear();
    l.panel->DarkenAfterStartUp();
    // The two waits bracket the delay: nothing may be sent after 100 ms, and exactly one AllOff by
    // about 300 ms.
    RunEventsFor(100);
    EXPECT_TRUE(Log().Calls().empty());
    RunEventsFor(200);
    EXPECT_EQ(Calls(), (std::vector<Sent>{{"AllOff:COM1", {}}}));
    settle();
    for (int s = 0; s < 5; ++s)
        EXPECT_EQ(l.m.machine.Led(s), 0);
}

TEST(StagePanel, GateButtonsWaitForTheMoveAndPanButtonsStopTheAxes) {
    Lights l;
    ASSERT_TRUE(l.m.cnc.OpenDevices());
    std::vector<bool> enabledDuring;
    // Runs on each pass of the wait for a move. It must advance the manual clock, or the simulated
    // axis would stand still and the wait would not end.
    l.m.cnc.WaitPass = [&] {
        enabledDuring.push_back(l.panel->Btn_OpenGate->isEnabled() || l.panel->Btn_CloseGate->isEnabled());
        l.m.clock->Advance(5);
    };
    l.panel->Btn_OpenGateClick();
    // Without a recorded pass the count of enabled buttons below would be 0 and prove nothing.
    ASSERT_FALSE(enabledDuring.empty());
    EXPECT_EQ(std::count(enabledDuring.begin(), enabledDuring.end(), true), 0);
    EXPECT_TRUE(l.panel->Btn_OpenGate->isEnabled());
    EXPECT_TRUE(l.panel->Btn_CloseGate->isEnabled());
    EXPECT_GT(l.m.machine.Position(sim::Axis::Y), 50.0);
    enabledDuring.clear();
    l.panel->Btn_CloseGateClick();
    EXPECT_FALSE(enabledDuring.empty());
    EXPECT_NEAR(l.m.machine.Position(sim::Axis::Y), 0.0, 0.01);

    EXPECT_TRUE(l.panel->Btn_PanXY->isChecked());
    l.m.cnc.JoystickJog(1.0f, 0.0f, 0.0f);
    l.m.clock->Advance(100);
    // X has to be moving here, otherwise the later check that it stopped would pass without the
    // click doing anything.
    ASSERT_TRUE(l.m.machine.Busy(sim::Axis::X));
    l.panel->Btn_PanZ->click();
    EXPECT_TRUE(l.panel->Btn_PanZ->isChecked());
    EXPECT_FALSE(l.panel->Btn_PanXY->isChecked());
    // Leaves the axis two simulated seconds to come to rest.
    l.m.clock->Advance(2000);
    EXPECT_FALSE(l.m.machine.Busy(sim::Axis::X));

    // Without a motion card the pan buttons do nothing.
    TLampManager lamps;
    TCNC manual;
    TLightsPanel panel(lamps, &manual);
    panel.Btn_PanXY->click();
    EXPECT_TRUE(panel.Btn_PanXY->isChecked());
}
