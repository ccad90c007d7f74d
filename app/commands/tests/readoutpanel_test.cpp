// The readout panel's commands.

#include "readoutpanel.h"

#include "calibrate.h"
#include "engine.h"
#include "imagerecords.h"
#include "kdmessage.h"
#include "services.h"
#include "testcounter.h"
#include "wait.h"

#include <gtest/gtest.h>

namespace {

// ---- Readout commands ---------------------------------------------------------------------

class ScriptedChooser : public TReCoorChooser {
public:
    bool Ok = true;
    int Item = 0;
    // Item is handed over even when Ok is false, so a caller has to check the result to treat the
    // choice as cancelled.
    bool Choose(int, int* item) override {
        *item = Item;
        return Ok;
    }
};

struct Panel {
    Panel() {
        reader.RulerSign = {false, false, false};
        reader.Raw = {10.0f, 20.0f, 3.0f};
        panel.CounterCard = &reader;
        panel.Calibrate = &calibrate;
        panel.Engine = &engine;
        panel.Chooser = &chooser;
    }
    TTestCounter reader;
    TCalibrate calibrate;
    TMeasure engine;
    ScriptedChooser chooser;
    TReadoutPanel panel;
};

// LocalOrigin holds two values per axis, millimetres at the even index and inches at the odd one:
// 0 and 1 for X, 2 and 3 for Y, 4 and 5 for Z.
TEST(ReadoutCommands, LocalOriginsOfOneAxis) {
    Panel p;
    p.reader.LocalOrigin[0] = 0;
    // Item 1 puts the origin halfway between the old origin and the reading: 0 + (10 - 0) / 2 = 5,
    // and the next time 5 + (10 - 5) / 2 = 7.5.
    p.chooser.Item = 1;
    p.panel.Panel_XDblClick();
    EXPECT_FLOAT_EQ(p.reader.LocalOrigin[0], 5.0f);
    EXPECT_TRUE(p.reader.LocalOriginSet[0]);
    EXPECT_TRUE(p.panel.LocalMachineSwitch.Enabled && p.panel.LocalMachineSwitch.Down &&
                p.panel.Reset.Enabled);
    EXPECT_EQ(p.calibrate.StagePoint.RealX, 10.0);

    // Halving sets the other unit's origin too, and a second halving halves again.
    EXPECT_FLOAT_EQ(p.reader.LocalOrigin[1], 5.0f * 0.0393700787401574f);
    p.panel.Panel_XDblClick();
    EXPECT_FLOAT_EQ(p.reader.LocalOrigin[0], 7.5f);
    EXPECT_FLOAT_EQ(p.reader.LocalOrigin[1], 7.5f * 0.0393700787401574f);

    // Item 0 in inches sets both origins: the reading is 0 in either unit.
    p.reader.InchUnits = true;
    p.chooser.Item = 0;
    p.panel.Panel_XDblClick();
    EXPECT_FLOAT_EQ(p.reader.LocalOrigin[1], 10.0f * 0.0393700787401574f);
    EXPECT_FLOAT_EQ(p.reader.LocalOrigin[0], 10.0f);
    EXPECT_NEAR(p.reader.GetPositionInch(0) - p.reader.LocalOrigin[1], 0.0, 5e-5);

    // Y sets its origin and leaves the buttons as they were.
    Panel q;
    q.panel.Panel_YDblClick();
    EXPECT_FLOAT_EQ(q.reader.LocalOrigin[2], 20.0f);
    EXPECT_FALSE(q.panel.LocalMachineSwitch.Enabled || q.panel.Reset.Enabled);
    // Cancelled: nothing changes.
    q.chooser.Ok = false;
    // The reading moves off 20 first; otherwise an origin set in spite of the cancel would look
    // the same.
    q.reader.Raw[1] = 30;
    q.panel.Panel_YDblClick();
    EXPECT_FLOAT_EQ(q.reader.LocalOrigin[2], 20.0f);
}

TEST(ReadoutCommands, SwitchAndResetKeepTheZFlag) {
    Panel p;
    tavro::MessageBoxRecorder boxes; // answers Yes
    p.panel.Panel_ZDblClick();
    EXPECT_TRUE(p.reader.LocalOriginSet[2]);
    EXPECT_FLOAT_EQ(p.reader.LocalOrigin[4], 3.0f);
    EXPECT_FLOAT_EQ(p.reader.LocalOrigin[5], 3.0f * 0.0393700787401574f);
    p.panel.Panel_XDblClick();

    // The new button state has to be in place before the handler runs, as it decides which way the
    // flags go.
    p.panel.LocalMachineSwitch.Down = false;
    p.panel.Btn_LocalMachineSwitchClick();
    EXPECT_FALSE(p.reader.LocalOriginSet[0]);
    EXPECT_FALSE(p.reader.LocalOriginSet[1]);
    EXPECT_TRUE(p.reader.LocalOriginSet[2]);
    p.panel.LocalMachineSwitch.Down = true;
    p.panel.Btn_LocalMachineSwitchClick();
    // Pressing the switch brings back the flags from before its release: X had an origin, Y did
    // not.
    EXPECT_TRUE(p.reader.LocalOriginSet[0]);
    EXPECT_FALSE(p.reader.LocalOriginSet[1]);

    p.panel.Btn_ResetClick();
    EXPECT_FALSE(p.reader.LocalOriginSet[0]);
    EXPECT_TRUE(p.reader.LocalOriginSet[2]);
    // All six values go to zero, Z's two included, though Z's flag stays set.
    EXPECT_EQ(p.reader.LocalOrigin, (std::array<float, 6>{}));
    EXPECT_FALSE(p.panel.LocalMachineSwitch.Enabled || p.panel.LocalMachineSwitch.Down ||
                 p.panel.Reset.Enabled);
}

TEST(ReadoutCommands, ClearXYSetsBothUnits) {
    Panel p;
    tavro::MessageBoxRecorder boxes;
    boxes.Answer(tavro::MsgResult::No);
    p.panel.Btn_ClearXYClick();
    EXPECT_FALSE(p.reader.LocalOriginSet[0]);
    p.panel.Btn_ClearXYClick();
    ASSERT_EQ(boxes.Calls().size(), 2u);
    EXPECT_EQ(boxes.Calls()[0].text, MessageTable().Text(2545));
    EXPECT_FLOAT_EQ(p.reader.LocalOrigin[0], 10.0f);
    EXPECT_FLOAT_EQ(p.reader.LocalOrigin[1], 10.0f * 0.0393700787401574f);
    EXPECT_FLOAT_EQ(p.reader.LocalOrigin[2], 20.0f);
    EXPECT_FLOAT_EQ(p.reader.LocalOrigin[3], 20.0f * 0.0393700787401574f);
    // X and Y are noted as set, which is the state the switch can bring back; Z was not touched by
    // this command.
    EXPECT_EQ(p.panel.SavedOriginSet, (std::array<std::uint8_t, 3>{1, 1, 0}));
}

TEST(ReadoutCommands, HomeSearchesAndAnchors) {
    Panel p;
    tavro::MessageBoxRecorder boxes;
    tavro::WaitScript script;
    std::uint8_t refresh = 0;
    bool shown = false;
    p.panel.ReadoutRefresh = &refresh;
    p.panel.ShowImagePage = [&] { shown = true; };
    p.reader.Raw = {1, 1, 1}; // past the marks at once
    p.calibrate.bLenCenter = true;
    p.calibrate.LenCenter.PixelX = 300;
    p.calibrate.LenCenter.PixelY = 200;
    p.panel.PlotWidth = 640;
    p.panel.PlotHeight = 480;
    p.panel.Btn_HomeClick();
    EXPECT_TRUE(shown);
    EXPECT_EQ(refresh, 1);
    // Home looks for the X mark and then the Y mark; Z is left to its own command below.
    EXPECT_EQ(p.reader.ArmedMarks, (std::vector<int>{0, 1}));
    EXPECT_EQ(script.Calls().size(), 2u);
    // The anchor is the model's stage point of the lens centre, else of the half-size point.
    const auto anchorOf = [](double u, double v) {
        TCalibrate reference;
        TImgPoint point;
        point.PixelX = u;
        point.PixelY = v;
        reference.PointToStageAsReference(point);
        return std::pair{reference.InitialPoint.RealX, reference.InitialPoint.RealY};
    };
    EXPECT_EQ(std::pair(p.calibrate.InitialPoint.RealX, p.calibrate.InitialPoint.RealY), anchorOf(300, 200));
    // Without a lens centre the middle of the plot is used: 640 / 2 = 320 and 480 / 2 = 240.
    p.calibrate.bLenCenter = false;
    p.panel.Btn_HomeClick();
    EXPECT_EQ(std::pair(p.calibrate.InitialPoint.RealX, p.calibrate.InitialPoint.RealY), anchorOf(320, 240));
    // Guards the two checks above: if both points gave one anchor, they would pass whichever point
    // was used.
    EXPECT_NE(anchorOf(300, 200), anchorOf(320, 240));
    p.panel.C_ZHomeClick();
    EXPECT_EQ(p.reader.ArmedMarks.back(), 2);
}

} // namespace
