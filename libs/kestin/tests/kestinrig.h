#pragma once
// A simulated motion board opened through the enumeration, with the library's tables reset and
// the board's handle in h314[0].

#include "devinterface.h"
#include "kestin.h"
#include "motionboard.h"
#include "registers.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <tuple>
#include <vector>

namespace kestintest {

using tavro::deviceio::DWORD;
namespace sim = tavro::sim;
namespace deviceio = tavro::deviceio;
namespace devinterface = tavro::devinterface;

inline void ResetTables() {
    tavro::kestin::ResetTablesForTests();
}

// One simulated board on a manual-clock machine, opened through the enumeration.
struct BoardRig {
    explicit BoardRig(sim::MachineSettings settings = {})
        : clock(std::make_shared<sim::ManualClock>()), machine(std::move(settings), clock) {
        board = std::make_shared<sim::MotionBoard>(machine, 0);
        id = sim::InstallMotionBoard(board);
        DWORD error = 0;
        handle = devinterface::OpenDevice(&sim::kMotionBoardClass, 0, &error);
        ResetTables();
        h314[0] = handle;
        deviceio::ClearRequestLog();
        // A strobe is held on the machine's own time, so its width is exact.
        previousHold = tavro::kestin::SetStrobeHoldForTests([c = clock](std::chrono::microseconds t) { c->AdvanceMicroseconds(t.count()); });
    }
    ~BoardRig() {
        tavro::kestin::SetStrobeHoldForTests(previousHold);
        deviceio::ClearFaults();
        deviceio::CloseHandle(handle);
        deviceio::Unregister(id);
    }
    // The requests since the last clear: (code, offset, value).
    static std::vector<std::tuple<DWORD, int, int>> Requests() {
        std::vector<std::tuple<DWORD, int, int>> out;
        for (const deviceio::LoggedRequest& r : deviceio::RequestLog()) {
            std::uint16_t words[2] = {0, 0};
            std::memcpy(words, r.input.data(), std::min<std::size_t>(r.input.size(), 4));
            out.emplace_back(r.code, words[0], r.code == 0x222000 ? words[1] : 0);
        }
        return out;
    }
    // Advances the machine 1 ms at a time while any of the axes drives (at most the limit).
    int RunWhileBusy(std::uint8_t axes, int limitMs = 100000) {
        int ms = 0;
        std::uint8_t busy = 0xFF;
        while (OrvaneMotBusy(0, axes, &busy) == 0 && busy && ms < limitMs) {
            clock->Advance(1);
            ++ms;
        }
        return ms;
    }
    std::shared_ptr<sim::ManualClock> clock;
    sim::Machine machine;
    std::shared_ptr<sim::MotionBoard> board;
    deviceio::DeviceId id = 0;
    deviceio::HANDLE handle = 0;
    tavro::kestin::StrobeHold previousHold;
};

inline constexpr DWORD W = 0x222000, R = 0x222004;

// Fails every register write to the offset.
inline int FailWritesTo(int offset) {
    return deviceio::AddFault([offset](deviceio::DeviceId, DWORD code, const std::uint8_t* in, DWORD size) {
        std::uint16_t o = 0;
        if (size >= 2) std::memcpy(&o, in, 2);
        return code == W && o == offset;
    });
}

// A private machine folder for each test, so "Bandor.sys" never touches the user's.
class KestinTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/kestin-XXXXXX";
        folder = ::mkdtemp(name);
        ::setenv("TAVRO_HOME", folder.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
};

} // namespace kestintest
