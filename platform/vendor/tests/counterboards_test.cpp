/*
 * Checks that the simulated counter boards can be opened by device path and found by interface
 * class while their holder object lives, and that the path stops opening once the holder is
 * destroyed. The inner block sets that lifetime, so the same probe runs once inside it and once
 * after it.
 */
#include "counterboards.h"

#include "deviceio.h"
#include "machine.h"

#include <gtest/gtest.h>
#include <memory>

namespace dio = tavro::deviceio;
namespace sim = tavro::sim;

namespace {

// The scale boards come and go with their holder.
TEST(SimulatedScaleBoards, RegisterWhileAlive) {
    sim::Machine machine({}, std::make_shared<sim::ManualClock>());
    const auto open = [] {
        const dio::HANDLE h = dio::CreateFileA("\\\\.\\ezusb-0", dio::GENERIC_WRITE, dio::FILE_SHARE_WRITE,
                                               nullptr, dio::OPEN_EXISTING, 0, 0);
        // The handle is closed at once, so the second probe starts with nothing left open by the
        // first.
        if (h != dio::INVALID_HANDLE_VALUE) dio::CloseHandle(h);
        return h != dio::INVALID_HANDLE_VALUE;
    };
    {
        tavro::vendor::SimulatedScaleBoards boards(machine);
        EXPECT_TRUE(open());
        const dio::HDEVINFO set =
            dio::SetupDiGetClassDevsA(&tavro::vendor::kPciCounterClass, nullptr, nullptr,
                                      dio::DIGCF_PRESENT | dio::DIGCF_DEVICEINTERFACE);
        dio::SP_DEVICE_INTERFACE_DATA data{};
        // As in the Windows set-up API, the caller states the structure's size before the call.
        data.cbSize = sizeof data;
        EXPECT_TRUE(
            dio::SetupDiEnumDeviceInterfaces(set, nullptr, &tavro::vendor::kPciCounterClass, 0, &data));
        dio::SetupDiDestroyDeviceInfoList(set);
    }
    EXPECT_FALSE(open());
}

} // namespace
