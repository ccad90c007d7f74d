/*
 * Tests the interrupt service against the simulated board. The first test saves a mask with the
 * drive-end box set, resumes the thread and lets finished drives raise the interrupt, which sets a
 * flag that the page's timer turns into a red lamp. The second calls the service directly, so the
 * refill of the bit pattern stack happens at a moment the test picks.
 */
#include "bandorrig.h"

using namespace bandortest;

namespace {

std::vector<bool> RedLamps(const bandor::TForm9& page) {
    std::vector<bool> out;
    for (const bandor::Lamp* lamp : page.Shapes)
        out.push_back(lamp->Color() == bandor::kRed);
    return out;
}

// Bits 13 and 14 of register 64 hold the number of stacked pattern sets, so the result lies
// between 0 and 3.
std::int32_t PatternStack() {
    std::int32_t rr0 = 0;
    EXPECT_EQ(OrvaneMotRdReg(NUM, 15, 64, &rr0), 0);
    return (rr0 >> 13) & 3;
}

} // namespace

// A drive end on X reaches the page through the thread and the service on this thread.
TEST_F(BandorTest, DriveEndOnXLightsOnlyItsLampUntilCleared) {
    OpenBoard();
    bandor::TForm3& params = *forms->Form3;
    bandor::TForm9& page = *forms->Form9;
    params.Drive_End->setChecked(true);
    params.Button2Click();
    params.ResumeInterruptThread();
    tavro::BeepRecorder sounds;

    const auto driveX = [&] {
        ASSERT_EQ(OrvaneMotPtP(NUM, 1, 0, 200, 0, 0, 0), 0);
        ASSERT_TRUE(Run([&] { return !boards[0]->Driving(0); }));
        // The flag is set through another thread, so the end of the drive alone does not mean it
        // has arrived.
        ASSERT_TRUE(WaitFor([] { return Flag_Int_X != 0; }));
    };
    driveX();
    page.Timer2Timer();
    std::vector<bool> onlyXDriveEnd(32, false);
    onlyXDriveEnd[0] = true;
    EXPECT_EQ(RedLamps(page), onlyXDriveEnd);
    EXPECT_EQ(Flag_Int_X, 0x80);
    EXPECT_EQ(sounds.Sounds().front(), tavro::SystemSound::Asterisk);

    page.Button1Click();
    EXPECT_EQ(RedLamps(page), onlyXDriveEnd); // until the next tick
    page.Timer2Timer();
    EXPECT_EQ(RedLamps(page), std::vector<bool>(32, false));
    driveX();
    page.Timer2Timer();
    EXPECT_EQ(RedLamps(page), onlyXDriveEnd);
}

// The stack holding one set asks for a refill; the refill after the data ran out says so; two or
// three sets ask for nothing.
TEST_F(BandorTest, ServiceRefillsThePatternStackOnlyWhenItHoldsOneSet) {
    OpenBoard();
    bandor::TForm9& page = *forms->Form9;
    ASSERT_EQ(OrvaneMotBPSetting(NUM, 1, 2, 0, 2000), 0);
    std::vector<int32_t> x, y;
    // Eight words per axis make four sets. X has eight plus bits in a set and Y four minus bits,
    // which gives the final positions 4 * 8 = 32 and -4 * 4 = -16.
    for (int n = 0; n < 4; ++n) {
        x.insert(x.end(), {0x00FF, 0x0000});
        y.insert(y.end(), {0x0000, 0x000F});
    }
    ASSERT_EQ(OrvaneMotBPData(NUM, x.data(), y.data(), nullptr, 8), 0);
    ASSERT_EQ(OrvaneMotBPStart(NUM), 0);
    const std::int32_t queued = KestinGlobals.GV[GV_BP_COUNT];
    ASSERT_GT(queued, 0);

    ASSERT_GE(PatternStack(), 2);
    bandor::TInterruptThread::ServiceInterrupt();
    EXPECT_EQ(KestinGlobals.GV[GV_BP_COUNT], queued);
    page.Timer2Timer();
    EXPECT_EQ(page.Shape33->Color(), bandor::kLime);

    ASSERT_TRUE(Run([] { return PatternStack() == 1; }));
    page.Timer2Timer();
    EXPECT_EQ(page.Shape33->Color(), bandor::kRed);
    // This refill empties the queue, so the next time the stack falls to one set the service has
    // nothing left to send.
    bandor::TInterruptThread::ServiceInterrupt();
    EXPECT_EQ(KestinGlobals.GV[GV_BP_COUNT], 0);

    ASSERT_TRUE(Run([] { return PatternStack() == 1; }));
    tavro::MessageBoxRecorder boxes;
    bandor::TInterruptThread::ServiceInterrupt();
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, " There is no data for Bit Interpolation! ");
    ASSERT_TRUE(Run([&] { return boards[0]->PatternSetsRun() == 4; }));
    EXPECT_EQ(boards[0]->LogicalPosition(0), 4 * 8);
    EXPECT_EQ(boards[0]->LogicalPosition(1), -4 * 4);
}
