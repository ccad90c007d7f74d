#include "bandorrig.h"

#include <QMouseEvent>

using namespace bandortest;
using bandor::kBlue;
using bandor::kLime;
using bandor::kRed;
using bandor::TForm5;

namespace {

constexpr deviceio::DWORD kWriteRequest = 0x222000;

class InputStatus : public BandorTest {
protected:
    void SetUp() override {
        BandorTest::SetUp();
        OpenBoard();
        page = forms->Form5.get();
    }
    TForm5::AxisRow& Row(int axis) { return page->Rows[static_cast<std::size_t>(axis)]; }
    // The mode register of one axis through the library (so its shadow follows).
    void SetMode(int axis, std::uint16_t id, std::uint16_t value) {
        ASSERT_EQ(OrvaneMotWrReg(NUM, static_cast<std::uint8_t>(1u << axis), id, value), 0);
    }
    // The codes of the counter and compare writes the board took, in order.
    std::vector<int> CounterWrites() {
        std::vector<int> codes;
        for (const sim::MotionCommand& c : boards[0]->Commands())
            if ((c.word & 0xFF) >= 0x09 && (c.word & 0xFF) <= 0x0C) codes.push_back(c.word & 0xFF);
        return codes;
    }
    static std::vector<int> Four(std::initializer_list<int> codes) {
        std::vector<int> out;
        for (int code : codes)
            out.insert(out.end(), 4, code);
        return out;
    }
    void Click(bandor::OutputPanel* panel) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel, &press);
    }
    TForm5* page = nullptr;
};

} // namespace

// Each input lamp lights while its pin is at the level the mode registers make active.
TEST_F(InputStatus, InputLampsLightAtTheirActiveLevels) {
    struct Input {
        const char* name;
        bandor::Lamp* TForm5::AxisRow::*lamp;
        std::uint16_t id; // WR1 or WR2
        int levelBit;
        int pin;
    };
    const Input inputs[] = {
        {"IN0", &TForm5::AxisRow::IN0, 4, 0, 0},      {"IN1", &TForm5::AxisRow::IN1, 4, 2, 1},
        {"IN2", &TForm5::AxisRow::IN2, 4, 4, 2},      {"IN3", &TForm5::AxisRow::IN3, 4, 6, 3},
        {"INPOS", &TForm5::AxisRow::INPOS, 8, 14, 6}, {"ALM", &TForm5::AxisRow::ALM, 8, 12, 7},
    };
    for (const Input& in : inputs)
        for (int high = 0; high <= 1; ++high)
            for (int pin = 0; pin <= 1; ++pin) {
                SCOPED_TRACE(testing::Message()
                             << in.name << " active " << (high ? "high" : "low") << ", pin " << pin);
                SetMode(1, in.id, static_cast<std::uint16_t>(high << in.levelBit));
                // Y's pins in the high byte of the first input register.
                const auto pins = static_cast<std::uint16_t>((0xFF & ~(1u << in.pin)) | (pin << in.pin));
                boards[0]->SetInputs(static_cast<std::uint16_t>(0x00FF | (pins << 8)), 0xFFFF);
                page->Timer1Timer();
                EXPECT_EQ((Row(1).*in.lamp)->Color(), pin == high ? kRed : kLime);
                EXPECT_EQ((Row(0).*in.lamp)->Color(), kLime); // X all open, active low
            }
}

// Drive, constant speed, a stop by IN2, a software limit and the counters, as the board shows them.
TEST_F(InputStatus, StatusLampsAndCountersFollowTheBoard) {
    SetMode(0, 4, 0x0020); // IN2 stops X's drives, active low
    ASSERT_EQ(OrvaneMotCMove(NUM, 1, 0), 0);
    clock->Advance(1000);
    page->Timer1Timer();
    EXPECT_EQ(Row(0).DRV->Color(), kRed);
    EXPECT_EQ(Row(0).CNST->Color(), kBlue);
    EXPECT_EQ(Row(1).DRV->Color(), kLime);
    EXPECT_EQ(Row(0).END_IN->Color(), kLime);
    EXPECT_NE(Row(0).DV->text(), "0");

    boards[0]->SetInputs(0xFFFB, 0xFFFF); // X's IN2 pin low
    ASSERT_TRUE(Run([&] { return !boards[0]->Driving(0); }));
    page->Timer1Timer();
    EXPECT_EQ(Row(0).DRV->Color(), kLime);
    EXPECT_EQ(Row(0).CNST->Color(), kLime);
    EXPECT_EQ(Row(0).END_IN->Color(), kRed);
    EXPECT_EQ(Row(0).IN2->Color(), kRed);
    EXPECT_EQ(Row(1).END_IN->Color(), kLime);

    // Y against its switched-on COMP+ limit.
    SetMode(1, 8, 0x0001);
    ASSERT_EQ(OrvaneMotWrReg(NUM, 2, 258, 100), 0);
    ASSERT_EQ(OrvaneMotPtP(NUM, 2, 0, 0, 500, 0, 0), 0);
    ASSERT_TRUE(Run([&] { return !boards[0]->Driving(1); }));
    page->Timer1Timer();
    EXPECT_EQ(Row(1).SLMTP->Color(), kRed);
    EXPECT_EQ(Row(1).END_LMTP->Color(), kRed);
    EXPECT_EQ(Row(1).SLMTM->Color(), kLime);
    EXPECT_EQ(Row(1).CMPP->text(), "100");
    EXPECT_EQ(Row(1).LC->text(), "100");

    ASSERT_EQ(OrvaneMotWrReg(NUM, 4, 257, 50), 0);
    ASSERT_EQ(OrvaneMotWrReg(NUM, 4, 256, -20), 0);
    page->Timer1Timer();
    EXPECT_EQ(Row(2).LC->text(), "50");
    EXPECT_EQ(Row(2).RC->text(), "-20");
    EXPECT_EQ(Row(2).Error->text(), "70");
}

// With OUT4 to OUT7 as drive status the lamps follow RR1 and the panels ignore clicks.
TEST_F(InputStatus, DriveStatusOutputsFollowTheDriveAndIgnoreClicks) {
    SetMode(0, 12, static_cast<std::uint16_t>(REG[REG_WR3] | 0x80));
    const std::uint16_t wr3 = Axis(0).wr3;
    Click(Row(0).OUT_B[1]);
    EXPECT_FALSE(Row(0).OUT_B[1]->Lowered());
    EXPECT_EQ(Axis(0).wr3, wr3);

    const auto lamps = [&](int axis) {
        std::vector<bool> on;
        for (bandor::Lamp* lamp : Row(axis).OUT)
            on.push_back(lamp->Color() == kBlue);
        return on;
    };
    ASSERT_EQ(OrvaneMotCMove(NUM, 3, 0), 0);
    clock->Advance(20);
    page->Timer1Timer();
    EXPECT_EQ(lamps(0), (std::vector<bool>{false, false, true, false})); // accelerating
    clock->Advance(1000);
    page->Timer1Timer();
    EXPECT_EQ(lamps(0), (std::vector<bool>{false, false, false, false}));
    ASSERT_EQ(OrvaneMotStop(NUM, 3, 0), 0);
    clock->Advance(20);
    page->Timer1Timer();
    EXPECT_EQ(lamps(0), (std::vector<bool>{false, false, false, true})); // decelerating
    ASSERT_TRUE(Run([&] { return !boards[0]->Driving(0); }));
    ASSERT_EQ(OrvaneMotWrReg(NUM, 1, 258, -5), 0);
    clock->Advance(1);
    page->Timer1Timer();
    EXPECT_EQ(lamps(0), (std::vector<bool>{true, false, false, false})); // at or beyond COMP+
    // Y's outputs are its own: its lamps are left alone.
    EXPECT_EQ(lamps(1), (std::vector<bool>{false, false, false, false}));
}

TEST_F(InputStatus, OutputPanelsSwitchOneOutputEach) {
    ASSERT_EQ(OrvaneMotDO(NUM, 2, 0), 0);
    const auto outputs = [&] { return ~(Axis(1).wr3 >> 8) & 0x0F; };
    Click(Row(1).OUT_B[0]);
    EXPECT_EQ(outputs(), 1);
    Click(Row(1).OUT_B[2]);
    EXPECT_EQ(outputs(), 5);
    Click(Row(1).OUT_B[0]);
    EXPECT_EQ(outputs(), 4);
    EXPECT_FALSE(Row(1).OUT_B[0]->Lowered());
    EXPECT_TRUE(Row(1).OUT_B[2]->Lowered());
}

TEST_F(InputStatus, EditIsRefusedWhileAnAxisDrives) {
    forms->Form1->Button4->click(); // "Input Status" shows the page and starts its refresh
    EXPECT_TRUE(page->isVisible());
    ASSERT_EQ(OrvaneMotCMove(NUM, 4, 0), 0);
    clock->Advance(10);
    tavro::MessageBoxRecorder boxes;
    page->Button18Click();
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, " At least one axis is busy now ");
    EXPECT_EQ(page->Button18->text(), "Edit");
    EXPECT_TRUE(page->Timer1->isActive());
    EXPECT_FALSE(Row(2).LC->isEnabled());
    clock->Advance(500);
    ASSERT_TRUE(WaitFor([&] { return Row(2).LC->text() != "0"; }));
}

// Update writes COMP+, COMP-, the real and the logical counters in this order and stops at the
// first failure; text that is no number keeps the page editing with nothing written.
TEST_F(InputStatus, UpdateWritesInOrderAndStopsAtTheFirstFailure) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::vector<int> writes;
        const char* message; // nullptr: none
    };
    int fault = 0;
    const std::vector<Case> cases = {
        {"all written", [] {}, Four({0x0B, 0x0C, 0x0A, 0x09}), nullptr},
        {"COMP- write fails",
         [&] {
             fault = deviceio::AddFault(
                 [](deviceio::DeviceId, deviceio::DWORD code, const std::uint8_t* in, deviceio::DWORD n) {
                     return code == kWriteRequest && n == 4 && in[0] == 0 && in[2] == 0x0C;
                 });
         },
         Four({0x0B}), "Error 3\nA request to the board failed (looking for boards: none was found)."},
        {"logical counter beyond COMP+",
         [&] {
             SetMode(0, 8, 0x0001);
             Row(0).LC->setText("600");
         },
         Four({0x0B, 0x0C, 0x0A}), "Error 20\nThe position lies above the COMP+ register of its axis."},
        {"no number", [&] { Row(3).RC->setText("7x"); }, {}, "'7x' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page->Button18Click();
        ASSERT_EQ(page->Button18->text(), "Update");
        EXPECT_FALSE(page->Timer1->isActive());
        ASSERT_TRUE(Row(0).LC->isEnabled());
        Row(0).CMPP->setText("500");
        Row(0).CMPM->setText("-500");
        Row(0).RC->setText("7");
        Row(0).LC->setText("9");
        c.prepare();
        boards[0]->ClearCommands();
        tavro::MessageBoxRecorder boxes;
        page->Button18Click();
        deviceio::ClearFaults();
        EXPECT_EQ(CounterWrites(), c.writes);
        ASSERT_EQ(boxes.Calls().size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(boxes.Calls()[0].text, c.message);
        }
        const bool written = !c.writes.empty();
        EXPECT_EQ(page->Button18->text(), written ? "Edit" : "Update");
        EXPECT_EQ(page->Timer1->isActive(), written);
        EXPECT_EQ(Row(0).LC->isEnabled(), !written);
        if (c.writes.size() >= 12) {
            EXPECT_EQ(Axis(0).EP, 7);
        }
        if (c.writes.size() == 16) {
            EXPECT_EQ(Axis(0).compP, 500);
            EXPECT_EQ(Axis(0).compM, -500);
            EXPECT_EQ(Axis(0).LP, 9);
        }
        Row(3).RC->setText("0");
        if (!written) page->Button18Click(); // leaves editing once the text is mended
        page->Timer1->stop();
        SetMode(0, 8, 0);
    }
}
