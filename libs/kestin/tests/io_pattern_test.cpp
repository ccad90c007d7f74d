/*
 * Checks the output, input, interrupt and pattern-drive calls against a simulated motion board,
 * comparing the returned status with what ends up in the board's registers and the library's
 * globals. Pattern data passes through one shared buffer: a setting picks the axes, data calls
 * fill the buffer, the start call begins the run, and the continue call refills the board after
 * each signal until it returns 41. Waiter counts those signals on a real thread while the test
 * thread tracks how many it has handled. BoardRig's manual clock makes the timing repeatable; the
 * last test builds its own machine without one.
 */
#include "kestinrig.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace tavro::kestin;
using namespace kestintest;

namespace {

class KestinSignals : public KestinTest {};

// Compares the low byte of the command word only, so one command addressed to several axes counts
// once.
int CountCommands(const sim::MotionBoard& board, int code) {
    int n = 0;
    for (const sim::MotionCommand& c : board.Commands())
        n += (c.word & 0xFF) == code;
    return n;
}

// A thread that waits on an event without time-out, as the test tool's interrupt thread does,
// and counts the signals it sees.
class Waiter {
public:
    explicit Waiter(deviceio::HANDLE event)
        : thread_([this, event] {
              while (!stop_) {
                  // The 20 ms wait is what lets the loop see stop_ again; with an endless wait,
                  // Stop() would hang in join() whenever no further signal came.
                  if (deviceio::WaitForSingleObject(event, 20) == deviceio::WAIT_OBJECT_0) ++signals_;
              }
          }) {}
    ~Waiter() { Stop(); }
    void Stop() {
        // The flag must be set before the join. A second call, such as the destructor's after an
        // explicit Stop(), finds the thread no longer joinable and does nothing.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    int Signals() const { return signals_; }
    // Waits (real time) until more than `seen` signals have arrived.
    bool WaitBeyond(int seen, std::chrono::milliseconds limit = std::chrono::seconds(5)) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        // Comparing with a count the caller has already handled means a signal that arrived before
        // this call still ends the wait at once.
        while (signals_ <= seen && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        return signals_ > seen;
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<int> signals_{0};
    // Declared last because members are initialised in declaration order and the thread starts
    // running at once: stop_ and signals_ must exist before it reads them.
    std::thread thread_;
};

} // namespace

TEST_F(KestinSignals, OutputsLaserExternalModesAndEvents) {
    BoardRig rig;
    REG[REG_WR3 + 0] = 0x0004;
    // The four output bits land inverted in bits 8 to 11: 5 is 0101, stored as 1010, or 0xA00. The
    // 4 already in the cached register survives, giving 0x0A04.
    ASSERT_EQ(OrvaneMotDO(0, 1, 5), 0);
    EXPECT_EQ(rig.board->Registers().axes[0].wr3, 0x0A04); // bits 11..8 = 1, 0, 1, 0
    REG[REG_WR3 + 3] = 0x0080;
    // The 0x80 was put only into the library's cached WR3 for U, so this refusal with 36 is
    // decided from the cache and not from the board.
    EXPECT_EQ(OrvaneMotDO(0, 8, 1), 36);
    EXPECT_EQ(OrvaneMotDO(0, 0, 1), 6);

    // One byte is split over two axes: the low nibble 5 becomes 0xA in X's WR3 and the high nibble
    // 0xA becomes 5 in Y's. Argument 1 then pulses bit 10 and argument 2 bit 11, while 0 succeeds
    // without adding a strobe.
    ASSERT_EQ(OrvaneMotLaserInt(0, 1, 0xA5), 0);
    EXPECT_EQ(rig.board->Registers().axes[1].wr3 & 0x0F00, 0x0500); // 0xA inverted
    EXPECT_EQ(rig.board->Registers().axes[0].wr3 & 0x0F00, 0x0A00); // 0x5 inverted
    auto strobes = rig.board->Strobes();
    ASSERT_EQ(strobes.size(), 1u);
    EXPECT_EQ(strobes[0].bit, 10);
    EXPECT_EQ(strobes[0].width, StrobeTime());
    ASSERT_EQ(OrvaneMotLaserInt(0, 2, 0x00), 0);
    strobes = rig.board->Strobes();
    ASSERT_EQ(strobes.size(), 2u);
    EXPECT_EQ(strobes[1].bit, 11);
    EXPECT_EQ(strobes[1].width, StrobeTime());
    EXPECT_EQ(OrvaneMotLaserInt(0, 0, 0x11), 0);
    EXPECT_EQ(rig.board->Strobes().size(), 2u);
    // Only the low two bits of 7 count: 3 inverted within four bits is 0xC, whereas 7 inverted
    // would have given 8.
    ASSERT_EQ(OrvaneMotLaserEnable(0, 7), 0);
    EXPECT_EQ(rig.board->Registers().axes[2].wr3 & 0x0F00, 0x0C00); // 3 inverted

    // Bit 0 of an event mask is dropped, so 0xFF arrives as 0xFE and 1 as 0. The reset below
    // disarms the board, and a call with all masks zero is enough to arm it again.
    EXPECT_EQ(OrvaneMotEnableEvent(0, 3, 0xFF, 1, 0, 0), 0);
    EXPECT_EQ(rig.board->Registers().axes[0].wr1 >> 8, 0xFE);
    EXPECT_EQ(rig.board->Registers().axes[1].wr1 >> 8, 0);
    EXPECT_TRUE(rig.board->Armed());
    rig.board->ClearCommands();
    ASSERT_EQ(OrvaneMotReset(0), 0);
    EXPECT_FALSE(rig.board->Armed());
    EXPECT_EQ(OrvaneMotEnableEvent(0, 1, 0, 0, 0, 0), 0);
    EXPECT_TRUE(rig.board->Armed());

    rig.board->ClearCommands();
    // Mode 12 is 0xC and fills one nibble for X and one for Y, hence 0xCC. The largest nibble is
    // 15, and mode 16 is refused with 6.
    ASSERT_EQ(OrvaneMotExtMode(0, 3, 12, 77), 0);
    const sim::MotionBoardRegisters r = rig.board->Registers();
    EXPECT_EQ(r.ext, 0x00CC);
    EXPECT_EQ(r.axes[0].wr3 & 0x18, 0x08);
    EXPECT_EQ(r.axes[1].wr3 & 0x18, 0x08);
    EXPECT_EQ(CountCommands(*rig.board, 0x06), 1);
    EXPECT_EQ(r.axes[0].P, 77);
    EXPECT_EQ(OrvaneMotExtMode(0, 1, 16, 1), 6);
    ASSERT_EQ(OrvaneMotExtMode(0, 4, 8, 1), 0);
    EXPECT_EQ(rig.board->Registers().axes[2].wr3 & 0x18, 0x10);
    FailWritesTo(12);
    EXPECT_EQ(OrvaneMotExtMode(0, 1, 3, 1), 0x2003);
    deviceio::ClearFaults();

    rig.board->SetInputs(0x12AB, 0x34CD);
    std::uint8_t in = 0;
    EXPECT_EQ(OrvaneMotDI(0, 3, &in), 6);
    EXPECT_EQ(OrvaneMotDI(0, 2, nullptr), 6);
    // Each group is one bit that picks one byte of the two input words, low byte first; the
    // combined group 3 was refused above.
    const std::pair<int, int> groups[] = {{1, 0xAB}, {2, 0x12}, {4, 0xCD}, {8, 0x34}};
    for (auto [group, value] : groups) {
        ASSERT_EQ(OrvaneMotDI(0, group, &in), 0);
        EXPECT_EQ(in, value) << group;
    }
}

TEST_F(KestinSignals, PatternRingDataAndRefusals) {
    BoardRig rig;
    std::vector<int32_t> a(500, 0x1111), b(500, 0x2222), c(500, 0x3333);
    struct Case {
        std::uint16_t axes; // pBPD
        std::uint16_t count;
        KestinStatus status;
        int words;
    } cases[] = {{2, 500, 0x2019, 996}, {3, 500, 0x2019, 996}, {2, 5, 0, 8}, {0, 4, 0, 12}};
    for (const Case& k : cases) {
        ClearBPBuffer();
        pBPD = k.axes;
        EXPECT_EQ(OrvaneMotBPData(0, a.data(), b.data(), c.data(), k.count), k.status);
        EXPECT_EQ(KestinGlobals.GV[GV_BP_COUNT], k.words);
    }
    pBPD = 2;
    ClearBPBuffer();
    ASSERT_EQ(OrvaneMotBPData(0, a.data(), b.data(), nullptr, 500), 0x2019);
    EXPECT_EQ(KestinGlobals.GV[GV_BP_COUNT], 249 * 4); // whole steps only
    pBPD = 3;
    EXPECT_EQ(OrvaneMotBPData(0, a.data(), b.data(), nullptr, 2), 6);

    ASSERT_EQ(OrvaneMotDevOpen(0), 0);
    // Clearing the log here makes the empty log below prove that neither call reached the board.
    deviceio::ClearRequestLog();
    EXPECT_EQ(OrvaneMotBPConti(0), 41);
    EXPECT_EQ(OrvaneMotBPDisable(0), 0);
    EXPECT_TRUE(deviceio::RequestLog().empty());

    ASSERT_EQ(OrvaneMotBPSetting(0, 2, 8, 0, 2000), 0);
    EXPECT_EQ(pBPD, 2);
    EXPECT_EQ(KestinGlobals.GV[GV_BP_ACTIVE], 1);
    EXPECT_EQ(rig.board->Registers().wr5 & 0x8000, 0x8000);
    // A repeated setting keeps the pattern registers out of its writes and on afterwards.
    rig.board->ClearCommands();
    EXPECT_EQ(OrvaneMotBPSetting(0, 2, 8, 0, 1500), 9);
    const auto commands = rig.board->Commands();
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(commands.front().word & 0xFF, 0x37);
    EXPECT_EQ(commands.back().word & 0xFF, 0x36);
    EXPECT_EQ(OrvaneMotBPSetting(0, 2, 2, 0, 2000), 6);

    ASSERT_EQ(OrvaneMotBPData(0, a.data(), b.data(), nullptr, 4), 0); // two sets
    EXPECT_EQ(OrvaneMotBPStart(0), 38);
    ClearBPBuffer();
    ASSERT_EQ(OrvaneMotBPData(0, a.data(), b.data(), nullptr, 2), 0);
    // A null pointer takes no word from the buffer, so the two reads that follow leave half of the
    // four-word set. The continue call answers 38 to that remainder and leaves the buffer empty.
    ASSERT_TRUE(GetBPWord(nullptr) == false);
    std::uint16_t w;
    ASSERT_TRUE(GetBPWord(&w));
    ASSERT_TRUE(GetBPWord(&w)); // two words left
    EXPECT_EQ(OrvaneMotBPConti(0), 38);
    EXPECT_EQ(KestinGlobals.GV[GV_BP_COUNT], 0);

    ASSERT_EQ(OrvaneMotBPDisable(0), 0);
    EXPECT_EQ(KestinGlobals.GV[GV_BP_ACTIVE], 0);
    EXPECT_EQ(rig.board->Registers().wr5 & 0x8000, 0);
}

TEST_F(KestinSignals, PatternRunsEverySetOnInterruptsOnTheManualClock) {
    BoardRig rig;
    ASSERT_EQ(OrvaneMotDevOpen(0), 0);
    const deviceio::HANDLE event = deviceio::CreateEventA(nullptr, 0, 0, nullptr);
    hEvent_T = event;
    // The board gets the event as the four bytes of hEvent_T, and it must have it before the
    // pattern starts, or the waiter would have nothing to count.
    ASSERT_TRUE(deviceio::DeviceIoControl(h314[0], 0x22200C, &hEvent_T, 4, nullptr, 0, nullptr, nullptr));
    ASSERT_EQ(OrvaneMotEnableEvent(0, 10, 0, 0x80, 0, 0x80), 0); // drive finished on Y and U
    ASSERT_EQ(OrvaneMotBPSetting(0, 2, 8, 0, 2000), 0);          // Y-U, 2000 periods a second
    std::vector<int32_t> y, u;
    for (int n = 0; n < 40; ++n) {
        y.insert(y.end(), {0x00FF, 0x0000});
        u.insert(u.end(), {0x0000, 0x0003 << (n % 8)});
    }
    ASSERT_EQ(OrvaneMotBPData(0, y.data(), u.data(), nullptr, 80), 0);
    Waiter waiter(event);
    ASSERT_EQ(OrvaneMotBPStart(0), 0);

    const int setMs = 8; // 16 periods at 2000 a second
    int handled = 0;
    KestinStatus status = 0;
    for (int guard = 0; guard < 1000 && status != 41; ++guard) {
        // Up to one set's time, until the board asks for more.
        for (int ms = 0; ms < setMs && waiter.Signals() <= handled; ++ms) {
            rig.clock->Advance(1);
            std::int32_t rr0 = 0;
            ASSERT_EQ(OrvaneMotRdReg(0, 1, 64, &rr0), 0);
            // RR0 bits 13 and 14 reading 1 mean the board wants more data. Waiting in real time
            // for the thread to count that signal keeps the manual clock from running on ahead of
            // it.
            if (((rr0 >> 13) & 3) == 1) {
                ASSERT_TRUE(waiter.WaitBeyond(handled));
            }
        }
        if (waiter.Signals() <= handled) continue;
        handled = waiter.Signals();
        std::int32_t rr3[4] = {}, rr0 = 0;
        // Reading RR3 clears its interrupt bits, as the end of this test shows, so it is read on
        // every signal before the refill.
        ASSERT_EQ(OrvaneMotRdMultiReg(0, 15, 76, &rr3[0], &rr3[1], &rr3[2], &rr3[3]), 0);
        ASSERT_EQ(OrvaneMotRdReg(0, 1, 64, &rr0), 0);
        if (((rr0 >> 13) & 3) == 1) status = OrvaneMotBPConti(0);
    }
    ASSERT_EQ(status, 41);
    // The last sets run out; the drive-finished interrupt signals once.
    const int before = waiter.Signals();
    rig.RunWhileBusy(10, 100);
    ASSERT_TRUE(waiter.WaitBeyond(before));
    // Real time for an unwanted second signal to show up; without it the exact count below could
    // pass too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(waiter.Signals(), before + 1);
    EXPECT_EQ(rig.board->PatternSetsRun(), 40);
    // Each set gives Y eight plus pulses (0x00FF) and U two minus pulses (two bits of the second
    // word), so 40 sets end at 320 and -80.
    EXPECT_EQ(rig.board->LogicalPosition(1), 40 * 8);
    EXPECT_EQ(rig.board->LogicalPosition(3), -40 * 2);
    std::int32_t rr3 = 0;
    ASSERT_EQ(OrvaneMotRdReg(0, 2, 76, &rr3), 0);
    EXPECT_EQ(rr3 & 0x80, 0x80);
    ASSERT_EQ(OrvaneMotRdReg(0, 2, 76, &rr3), 0);
    EXPECT_EQ(rr3 & 0x80, 0); // cleared by the read
    EXPECT_EQ(OrvaneMotBPDisable(0), 0);

    // Closing the event while the thread waits, then the thread and the board: nothing is
    // signalled afterwards.
    const std::shared_ptr<deviceio::Event> kept = rig.board->HandedEvent();
    deviceio::CloseHandle(event);
    waiter.Stop();
    ASSERT_EQ(OrvaneMotDevClose(0), 0);
    EXPECT_FALSE(rig.board->HandedEvent());
    // The shared pointer keeps the event object alive after its handle is closed, so its set count
    // can still be compared once the clock has moved on.
    const int sets = kept->SetCount();
    rig.clock->Advance(100);
    EXPECT_EQ(kept->SetCount(), sets);
}

TEST_F(KestinSignals, RealClockPatternRunIsClean) {
    sim::Machine machine;
    auto board = std::make_shared<sim::MotionBoard>(machine, 0);
    const deviceio::DeviceId id = sim::InstallMotionBoard(board);
    ResetTables();
    std::uint16_t mask = 0;
    ASSERT_EQ(OrvaneMotDevAvailable(&mask), 0);
    ASSERT_EQ(OrvaneMotDevOpen(0), 0);
    hEvent_T = deviceio::CreateEventA(nullptr, 0, 0, nullptr);
    ASSERT_TRUE(deviceio::DeviceIoControl(h314[0], 0x22200C, &hEvent_T, 4, nullptr, 0, nullptr, nullptr));
    ASSERT_EQ(OrvaneMotBPSetting(0, 1, 2, 0, 4000), 0);
    std::vector<int32_t> x(40, 0x0101), y(40, 0);
    ASSERT_EQ(OrvaneMotBPData(0, x.data(), y.data(), nullptr, 40), 0);
    {
        Waiter waiter(hEvent_T);
        ASSERT_EQ(OrvaneMotBPStart(0), 0);
        int handled = 0;
        for (int i = 0; i < 40; ++i) {
            if (!waiter.WaitBeyond(handled, std::chrono::milliseconds(100))) break;
            handled = waiter.Signals();
            if (OrvaneMotBPConti(0) == 41) break;
        }
        // Closing comes before the end of this scope, where Waiter's destructor joins the thread,
        // so the handle goes away under a live wait.
        deviceio::CloseHandle(hEvent_T); // while the thread still waits
    }
    OrvaneMotBPDisable(0);
    EXPECT_EQ(OrvaneMotDevClose(0), 0);
    deviceio::Unregister(id);
}
