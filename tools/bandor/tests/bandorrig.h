#pragma once
// Bandor's windows on simulated motion boards, with the library's tables reset and a private
// machine folder for "Bandor.sys".

#include "clock.h"
#include "deviceio.h"
#include "forms.h"
#include "kestin.h"
#include "machine.h"
#include "motionboard.h"
#include "services.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace bandortest {

namespace sim = tavro::sim;
namespace deviceio = tavro::deviceio;

inline void ResetLibrary() {
    std::memset(&SD, 0, sizeof SD);
    std::memset(REG, 0, sizeof REG);
    std::memset(&KestinGlobals, 0, sizeof KestinGlobals);
    for (KestinHandle& h : h314)
        h = KESTIN_NO_HANDLE;
    NUM = 0;
    hEvent_T = KESTIN_NO_HANDLE;
    Flag_Thread = 0;
    RecPara = 0;
    Flag_Int_X = Flag_Int_Y = Flag_Int_Z = Flag_Int_U = 0;
}

// Processes window events until the condition holds (a generous deadline).
template <class F> bool WaitFor(F condition, int deadlineMs = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > deadlineMs) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

class BandorTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/bandor-XXXXXX";
        folder = ::mkdtemp(name);
        ::setenv("TAVRO_HOME", folder.c_str(), 1);
        ResetLibrary();
    }
    void TearDown() override {
        forms.reset();
        if (hEvent_T != KESTIN_NO_HANDLE) deviceio::CloseHandle(hEvent_T);
        for (KestinHandle h : h314)
            if (h != KESTIN_NO_HANDLE) deviceio::CloseHandle(h);
        deviceio::ClearFaults();
        for (deviceio::DeviceId id : ids)
            deviceio::Unregister(id);
        ResetLibrary();
        std::filesystem::remove_all(folder);
    }
    // Boards with these ID switches on one manual-clock machine; the windows made.
    void MakeBoards(const std::vector<int>& boardIds) {
        for (int id : boardIds) {
            boards.push_back(std::make_shared<sim::MotionBoard>(machine, id));
            ids.push_back(sim::InstallMotionBoard(boards.back()));
        }
    }
    void MakeForms() { forms = std::make_unique<bandor::Forms>(); }
    // One board (ID 0) opened through the board selection.
    void OpenBoard() {
        MakeBoards({0});
        MakeForms();
        forms->Form1->Button1Click();
        forms->Form2->Button1Click();
        ASSERT_TRUE(forms->Form1->Button2->isEnabled());
    }
    const sim::MotionAxisRegisters& Axis(int i) {
        regs = boards.front()->Registers();
        return regs.axes[static_cast<std::size_t>(i)];
    }
    // Advances the machine until the condition holds (at most limitMs of machine time).
    template <class F> bool Run(F condition, int limitMs = 100000) {
        for (int ms = 0; ms < limitMs; ++ms) {
            if (condition()) return true;
            clock->Advance(1);
        }
        return condition();
    }

    std::filesystem::path folder;
    std::shared_ptr<sim::ManualClock> clock = std::make_shared<sim::ManualClock>();
    sim::Machine machine{sim::MachineSettings{}, clock};
    std::vector<std::shared_ptr<sim::MotionBoard>> boards;
    std::vector<deviceio::DeviceId> ids;
    std::unique_ptr<bandor::Forms> forms;
    sim::MotionBoardRegisters regs;
};

} // namespace bandortest
