/*
 * Runs the exported functions end to end against simulated boards: opening from the parameter
 * file, saving it, driving and stopping axes, and finding boards by number. Opening reads the file
 * in the test's folder, programs the board and fills the library's tables, which saving then
 * writes back. The moves run on a manual clock, so time passes only when a test advances it, and
 * results are read from the simulated machine and the logged requests. Tests that assert on the
 * log clear it first or start from a new rig, because it collects every request in order.
 */
#include "kestinrig.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace tavro::kestin;
using namespace kestintest;
namespace fs = std::filesystem;

namespace {

// A private machine folder for each test.
class KestinFile : public KestinTest {
protected:
    // The base goes first and the save fault is then switched off, so each test starts with saves
    // that work.
    void SetUp() override {
        KestinTest::SetUp();
        SetSaveFaultForTests(-1);
    }
    // Runs even when an ASSERT ended the test early, so an armed save fault does not reach the
    // next test.
    void TearDown() override {
        SetSaveFaultForTests(-1);
        KestinTest::TearDown();
    }
    fs::path File() const { return folder / "Bandor.sys"; }
    // Binary mode keeps the \r\n line ends as they are in the file, so comparisons cover them too.
    std::string Read() const {
        std::ifstream in(File(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Replaces the whole file; the stream closes on return, so the text is on disk before the
    // board is opened.
    void Write(const std::string& text) const {
        std::ofstream out(File(), std::ios::binary);
        out << text;
    }
    static std::string Lines(std::vector<std::string> values) {
        std::string text;
        for (const std::string& v : values)
            text += v + "\r\n";
        return text;
    }
    // Four equal blocks of 18 lines, X to U, 72 in all. Line n of axis i is at index 18 * i + n -
    // 1, which the tests write out, as in 18 + 15 - 1 for Y's compare +.
    static std::vector<std::string> DefaultValues() {
        const std::vector<std::string> block = {"1",    "8000000", "62",         "0",           "80", "80",
                                                "1000", "3000",    "4000",       "0",           "0",  "0",
                                                "0",    "0",       "2000000000", "-2000000000", "0",  "0"};
        std::vector<std::string> all;
        for (int i = 0; i < 4; ++i)
            all.insert(all.end(), block.begin(), block.end());
        return all;
    }
};

// The commands the board received, NOPs left out, with the per-axis register writes as 0x100 + offset.
std::vector<int> Steps() {
    std::vector<int> steps;
    for (const deviceio::LoggedRequest& r : deviceio::RequestLog()) {
        // A register write carries four bytes, the offset and then the value, each with its low
        // byte first; other requests are skipped.
        if (r.code != W || r.input.size() != 4) continue;
        const int offset = r.input[0] | (r.input[1] << 8);
        const int value = r.input[2] | (r.input[3] << 8);
        // The axis byte is dropped, so a command looks the same for each axis, and a reset word
        // 0x8000 would show as 0 like a range command.
        if (offset == 0 && (value & 0xFF) != 0x0F) steps.push_back(value & 0xFF);
        if (offset >= 4 && offset <= 12) steps.push_back(0x100 + offset);
    }
    return steps;
}

// Repeats each value in place, not the whole list: {1, 2} twice gives 1, 1, 2, 2.
std::vector<int> Repeat(std::initializer_list<int> each, int times) {
    std::vector<int> out;
    for (int v : each)
        for (int i = 0; i < times; ++i)
            out.push_back(v);
    return out;
}

} // namespace

// With no file present, opening writes the defaults and then programs them. The later part checks
// the refusals: 16 is no board number, and board 3 is not installed.
TEST_F(KestinFile, FirstOpeningCreatesTheFileAndProgramsTheBoardInOrder) {
    BoardRig rig;
    EXPECT_EQ(OrvaneMotDevOpen(0), 0);
    EXPECT_EQ(Read(), Lines(DefaultValues()));
    for (int i = 0; i < 4; ++i) {
        const sim::MotionAxisRegisters a = rig.board->Registers().axes[i];
        EXPECT_EQ(a.R, 8000000);
        EXPECT_EQ(a.K, 62);
        EXPECT_EQ(a.A, 80);
        EXPECT_EQ(a.D, 80);
        EXPECT_EQ(a.SV, 1000);
        EXPECT_EQ(a.V, 3000);
        EXPECT_EQ(SD.VMAX[i], 4000);
        EXPECT_EQ(SD.COMPP[i], 2000000000);
    }
    // Each parameter goes to the four axes before the next one starts. The range leads, and both
    // compare registers are set before the positions.
    std::vector<int> expected =
        Repeat({0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x104, 0x108, 0x10C, 0x0B, 0x0C, 0x0A, 0x09}, 4);
    EXPECT_EQ(Steps(), expected);
    EXPECT_EQ(hEvent_T, KESTIN_NO_HANDLE);
    // An empty bit-pattern ring starts at kRingFirst, which is 14.
    EXPECT_EQ(KestinGlobals.GV[GV_BP_READ_INDEX], 14);

    EXPECT_EQ(OrvaneMotDevOpen(16), 1);
    EXPECT_EQ(OrvaneMotDevOpen(3), 2);
}

TEST_F(KestinFile, DamagedFilesTakeTheDefaultsOfTheirLines) {
    struct Case {
        const char* what;
        std::function<std::string()> text;
        KestinStatus status;
        std::function<void()> check;
    };
    // Builds the default file with one line replaced, counting lines from 1 within X's block. The
    // changes to Y's block let a case see whether the lines after a bad one still land in their
    // places.
    const auto with = [](int line, std::string value) {
        std::vector<std::string> v = DefaultValues();
        v[line - 1] = std::move(value);
        v[18 + 1 - 1] = "4000000"; // Y's range line is not used: opening takes the multiplier
        v[18 + 3 - 1] = "70";      // Y's K, to tell the blocks apart
        return Lines(v);
    };
    const Case cases[] = {
        {"empty", [] { return std::string(); }, 0, [] { EXPECT_EQ(SD.K[0], 62); }},
        {"30 numbers",
         [] {
             std::vector<std::string> v = DefaultValues();
             v[2] = "99";
             v.resize(30);
             return Lines(v);
         },
         0,
         [] {
             EXPECT_EQ(SD.K[0], 99);
             EXPECT_EQ(SD.COMPP[1], 2000000000);
         }},
        {"abc on line 5", [&] { return with(5, "abc"); }, 0,
         [] {
             EXPECT_EQ(SD.A[0], 80);
             // Y's 70 shows that the unreadable line was replaced in place and did not shift the
             // lines after it.
             EXPECT_EQ(SD.K[1], 70);
         }},
        {"70000 on a 16-bit line", [&] { return with(3, "70000"); }, 0, [] { EXPECT_EQ(SD.K[0], 62); }},
        {"3e9 on a 32-bit line", [&] { return with(15, "3000000000"); }, 0,
         [] { EXPECT_EQ(SD.COMPP[0], 2000000000); }},
        {"multiplier 0", [&] { return with(1, "0"); }, 8, [] {}},
    };
    // Each case writes its own file and opens a new board; a multiplier of 0 is the one case whose
    // opening is refused, with kMultiplierZero.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoardRig rig;
        Write(c.text());
        EXPECT_EQ(OrvaneMotDevOpen(0), c.status);
        c.check();
    }
}

TEST_F(KestinFile, SavingWritesTheTablesAndAFailedSaveLeavesTheOldFile) {
    BoardRig rig;
    std::vector<std::string> v = DefaultValues();
    v[0] = "600";  // X multiplier: range 13333 is raised to 16000, M 500
    v[4] = "9000"; // X acceleration: clamped to 8000
    Write(Lines(v));
    ASSERT_EQ(OrvaneMotDevOpen(0), 0);
    EXPECT_EQ(OrvaneMotSavePara(0), 0);
    std::vector<std::string> expected = v;
    expected[0] = "500";
    // The file said 8000000, but the saved range comes from the table, where multiplier 600 had
    // led to 16000.
    expected[1] = "16000";
    expected[4] = "8000";
    const std::string saved = Read();
    EXPECT_EQ(saved, Lines(expected));

    // Changed in the table alone, so a save that got through would show up as a different file.
    SD.K[0] = 1234;
    // The save breaks off after 40 of the 72 lines, so a half-written file would be noticed.
    SetSaveFaultForTests(40);
    EXPECT_EQ(OrvaneMotSavePara(0), 3);
    EXPECT_EQ(Read(), saved);
    // One entry in the folder means the failed save left no partial file beside the old one.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    EXPECT_EQ(OrvaneMotSavePara(16), 1);
}

// The positions of the file are saved as they were opened, so the saved file opens the board
// again under the compare limits it switches on.
TEST_F(KestinFile, ASavedFileOpensTheBoardAgain) {
    std::vector<std::string> v = DefaultValues();
    v[18 + 11 - 1] = "3";    // Y: both compare limits on
    v[18 + 15 - 1] = "500";  // Y compare +
    v[18 + 16 - 1] = "100";  // Y compare -
    v[18 + 17 - 1] = "250";  // Y real position
    v[18 + 18 - 1] = "300";  // Y logical position
    Write(Lines(v));
    {
        // The first rig ends with this block, so the second opening programs a new board from the
        // saved file alone.
        BoardRig rig;
        ASSERT_EQ(OrvaneMotDevOpen(0), 0);
        ASSERT_EQ(OrvaneMotSavePara(0), 0);
    }
    const std::string saved = Read();
    EXPECT_NE(saved.find("\r\n250\r\n300\r\n"), std::string::npos);
    BoardRig rig;
    EXPECT_EQ(OrvaneMotDevOpen(0), 0);
}

TEST_F(KestinFile, DrivesRunTheirProfileAndEndExactlyOnTheirPulses) {
    BoardRig rig;
    ASSERT_EQ(OrvaneMotDevOpen(0), 0);
    // Polls and advances the clock 1 ms at a time and returns the milliseconds until the axes are
    // idle. A failed status ends the loop, and the cap of 100000 keeps a drive that does not end
    // from hanging the test.
    const auto busyMs = [&](std::uint8_t axes) {
        int ms = 0;
        std::uint8_t busy = 0xFF;
        while (OrvaneMotBusy(0, axes, &busy) == 0 && busy && ms < 100000) {
            static_cast<sim::ManualClock&>(rig.machine.TheClock()).Advance(1);
            ++ms;
        }
        return ms;
    };
    // Defaults: SV 1000, V 3000, A and D 10000 pulses/s² at multiplier 1; 500 nm a pulse.
    const sim::SpeedProfile nm{1000 * 500.0, 3000 * 500.0, 10000 * 500.0, 10000 * 500.0};
    // The expected time for 1000 pulses of 500 nm, in milliseconds; the drives below may differ
    // from it by one polling step.
    const double oneThousand = sim::AxisMover::TrapezoidSeconds(1000 * 500, nm) * 1000;

    ASSERT_EQ(OrvaneMotPtP(0, 1, 0, 1000, 0, 0, 0), 0);
    std::uint8_t busy = 0;
    ASSERT_EQ(OrvaneMotBusy(0, 15, &busy), 0);
    EXPECT_EQ(busy, 1);
    EXPECT_NEAR(busyMs(1), oneThousand, 1.0);
    // Absolute 1000 against the kept position 0 (never read back): another 1000 pulses.
    ASSERT_EQ(OrvaneMotPtP(0, 1, 1, 1000, 0, 0, 0), 0);
    EXPECT_NEAR(busyMs(1), oneThousand, 1.0);
    EXPECT_EQ(rig.board->RealPosition(0), 2000);
    EXPECT_EQ(rig.board->LogicalPosition(0), 2000);
    EXPECT_EQ(rig.machine.PositionNm(sim::Axis::X), 1000000); // 2000 pulses: 1.000 mm

    // A speed change midway still ends on the pulse.
    ASSERT_EQ(OrvaneMotPtP(0, 2, 0, 0, -5000, 0, 0), 0);
    // The ramp from 1000 to 3000 at 10000 pulses/s² takes 200 ms, so at 300 ms the axis is at its
    // drive speed. The new speed 2000 lies between SV 1000 and VMAX 4000 and is accepted.
    static_cast<sim::ManualClock&>(rig.machine.TheClock()).Advance(300);
    ASSERT_EQ(OrvaneMotChgDV(0, 2, 0, 2000, 0, 0), 0);
    busyMs(2);
    EXPECT_EQ(rig.board->LogicalPosition(1), -5000);
    // -5000 pulses of 500 nm each make -2500000 nm.
    EXPECT_EQ(rig.machine.PositionNm(sim::Axis::Y), -2500000);

    // Continuous drive and a decelerating stop; busy until it has stopped.
    ASSERT_EQ(OrvaneMotCMove(0, 4, 4), 0);
    static_cast<sim::ManualClock&>(rig.machine.TheClock()).Advance(500);
    EXPECT_EQ(OrvaneMotCMove(0, 4, 0), 25);
    ASSERT_EQ(OrvaneMotStop(0, 4, 0), 0);
    EXPECT_GT(busyMs(4), 0);
    // The last argument of the continuous move is a mask of axes that drive minus; bit 4 sends Z
    // below 0.
    EXPECT_LT(rig.machine.PositionNm(sim::Axis::Z), 0);
    // The current speed is latched in chip units.
    std::int32_t speed = -1;
    ASSERT_EQ(OrvaneMotRdReg(0, 4, 261, &speed), 0);
    EXPECT_EQ(speed, 0);
}

TEST_F(KestinFile, MoveCommandsAndTheirRefusals) {
    BoardRig rig;
    deviceio::ClearRequestLog();
    // 268435455 is the longest drive accepted in either direction; one pulse more is refused below
    // with kTooFar.
    EXPECT_EQ(OrvaneMotPtP(0, 1, 0, 268435455, 0, 0, 0), 0);
    EXPECT_EQ(rig.board->Registers().axes[0].P, 268435455);
    EXPECT_EQ(OrvaneMotStop(0, 1, 1), 0);
    EXPECT_EQ(OrvaneMotPtP(0, 2, 0, 0, -268435455, 0, 0), 0);
    EXPECT_EQ(OrvaneMotStop(0, 2, 2), 0);
    deviceio::ClearRequestLog();
    // Y's distance is one pulse too long, and X's valid 5 pulses must not start either: the log
    // checked below stays empty.
    EXPECT_EQ(OrvaneMotPtP(0, 3, 0, 5, 268435456, 0, 0), 24);
    EXPECT_EQ(OrvaneMotPtP(0, 1, 0, -268435456, 0, 0, 0), 24);
    PST_LP[0] = -2000000000; // 2147483647 - (-2000000000) wraps in 32 bits
    EXPECT_EQ(OrvaneMotPtP(0, 1, 1, 2147483647, 0, 0, 0), 24);
    EXPECT_TRUE(deviceio::RequestLog().empty());
    PST_LP[0] = 0;

    EXPECT_EQ(OrvaneMotStop(0, 7, 2), 0);
    // The stop mask 2 picks Y for the sudden stop, 0x27, while X and Z get the decelerating one,
    // 0x26. The words below show it: axes 2 in 0x0227 and axes 5 in 0x0526.
    EXPECT_EQ(Steps(), (std::vector<int>{0x27, 0x26}));
    const auto log = deviceio::RequestLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].input[3] << 8 | log[0].input[2], 0x0227);
    EXPECT_EQ(log[1].input[3] << 8 | log[1].input[2], 0x0526);
    EXPECT_EQ(OrvaneMotStop(16, 1, 0), 1);
    EXPECT_EQ(OrvaneMotStop(0, 0, 0), 6);

    // A command write failing inside the hold: a sudden stop and the release follow, status 3.
    deviceio::ClearRequestLog();
    // Matches just the write of drive command 0x20 to WR0, so the hold and the pulse count before
    // it and the stop after it go through.
    const int fault = deviceio::AddFault([](deviceio::DeviceId, DWORD code, const std::uint8_t* in, DWORD n) {
        return code == W && n == 4 && in[0] == 0 && in[2] == 0x20;
    });
    EXPECT_EQ(OrvaneMotPtP(0, 1, 0, 100, 0, 0, 0), 3);
    deviceio::RemoveFault(fault);
    // The failed 0x20 is logged too: hold, pulse count, drive, sudden stop, release.
    EXPECT_EQ(Steps(), (std::vector<int>{0x24, 0x06, 0x20, 0x27, 0x25}));
    EXPECT_FALSE(rig.board->Driving(0));

    std::uint8_t busy = 0xFF;
    EXPECT_EQ(OrvaneMotBusy(0, 15, &busy), 0);
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(OrvaneMotBusy(0, 15, nullptr), 6);
    EXPECT_EQ(OrvaneMotStepServo(0, 0, 0), 0);
    EXPECT_EQ(OrvaneMotStepServo(0, 5, 1), 0);
    // Axes 5 are X and Z, and the last argument 1 sets bit 0x40 for X alone, so Z's bit must be
    // clear.
    EXPECT_EQ(REG[REG_WR2 + 0] & 0x40, 0x40);
    EXPECT_EQ(REG[REG_WR2 + 2] & 0x40, 0);
    EXPECT_EQ(OrvaneMotReset(0), 0);
    EXPECT_EQ(rig.board->Commands().back().word, 0x8000);
}

TEST_F(KestinFile, EachMoveConcernsTheAxesItNamesAndNoOther) {
    BoardRig rig;
    ASSERT_EQ(OrvaneMotDevOpen(0), 0);
    // An absolute target equal to the kept position is a minus drive of 0 pulses: nothing moves.
    PST_LP[0] = 1500;
    rig.board->ClearCommands();
    ASSERT_EQ(OrvaneMotPtP(0, 1, 1, 1500, 0, 0, 0), 0);
    const auto commands = rig.board->Commands();
    // The drive command is looked up one before the last, which needs at least two entries; the
    // last is the release of the hold.
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(commands[commands.size() - 2].word, 0x0121);
    EXPECT_EQ(rig.board->Registers().axes[0].P, 0);
    rig.RunWhileBusy(1);
    EXPECT_EQ(rig.machine.PositionNm(sim::Axis::X), 0);
    PST_LP[0] = 0;

    // U already driving refuses a second continuous drive of U, not one of X.
    ASSERT_EQ(OrvaneMotCMove(0, 8, 0), 0);
    EXPECT_EQ(OrvaneMotCMove(0, 8, 1), 25);
    // X and Y are idle, so this drive starts although U is still running.
    EXPECT_EQ(OrvaneMotCMove(0, 3, 2), 0);
    rig.clock->Advance(200);
    // A sudden stop of X alone leaves Y and U running.
    ASSERT_EQ(OrvaneMotStop(0, 1, 1), 0);
    EXPECT_FALSE(rig.board->Driving(0));
    EXPECT_TRUE(rig.board->Driving(1));
    EXPECT_TRUE(rig.board->Driving(3));
    ASSERT_EQ(OrvaneMotStop(0, 15, 15), 0);
    EXPECT_EQ(rig.RunWhileBusy(15), 0);
}

// Works without BoardRig: it installs boards 2 and 5 itself and must unregister them at the end,
// or later tests would find them.
TEST_F(KestinFile, DiscoveryFindsBoardsByTheirNumbersAndClosesWhatItHeld) {
    sim::Machine machine({}, std::make_shared<sim::ManualClock>());
    std::vector<deviceio::DeviceId> ids;
    for (int id : {2, 5})
        ids.push_back(sim::InstallMotionBoard(std::make_shared<sim::MotionBoard>(machine, id)));
    ResetTables();
    std::uint16_t mask = 0;
    EXPECT_EQ(OrvaneMotDevAvailable(&mask), 0);
    // Bits 2 and 5 are set, one for each board number found.
    EXPECT_EQ(mask, 0x24);
    EXPECT_EQ(NUM, 5);
    EXPECT_NE(h314[2], KESTIN_NO_HANDLE);
    EXPECT_EQ(h314[0], KESTIN_NO_HANDLE);
    // Taken after the first search, so repeating the search must close the old handles for this
    // count to hold.
    const int handles = deviceio::OpenHandleCount();
    EXPECT_EQ(OrvaneMotDevAvailable(&mask), 0);
    EXPECT_EQ(deviceio::OpenHandleCount(), handles);
    EXPECT_EQ(OrvaneMotDevAvailable(nullptr), 6);

    // Two boards on one number: the later wins and the other is closed.
    ids.push_back(sim::InstallMotionBoard(std::make_shared<sim::MotionBoard>(machine, 5)));
    EXPECT_EQ(OrvaneMotDevAvailable(&mask), 0);
    EXPECT_EQ(deviceio::OpenHandleCount(), handles);
    EXPECT_EQ(OrvaneMotDevClose(5), 0);
    // The first close cleared the entry, so a second one reports kNoHandle.
    EXPECT_EQ(OrvaneMotDevClose(5), 40);
    EXPECT_EQ(OrvaneMotDevClose(2), 0);
    EXPECT_EQ(deviceio::OpenHandleCount(), handles - 2);
    for (deviceio::DeviceId id : ids)
        deviceio::Unregister(id);
    // With no board left the search returns kDeviceFailed and still writes the mask, as 0.
    EXPECT_EQ(OrvaneMotDevAvailable(&mask), 3);
    EXPECT_EQ(mask, 0);
}
