#include "serialport.h"

#include "machine.h"
#include "serialboxes.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

using namespace tavro::serial;
using namespace tavro::sim;

namespace {

// A pseudo-terminal hands bytes over with a short delay.
std::size_t QueuedAfterDelivery(const SerialPort& port, std::size_t expected) {
    for (int i = 0; i < 200 && port.BytesQueued().value_or(0) < expected; ++i)
        ::usleep(1000);
    return port.BytesQueued().value_or(0);
}

struct FaultGuard {
    std::string name;
    ~FaultGuard() { InjectFault(name, Fault::None); }
};

} // namespace

TEST(SerialPort, SimulatedBoxReadsPurgesAndLinesFollowTheMachine) {
    auto clock = std::make_shared<ManualClock>();
    Machine machine({}, clock);
    SerialBoxes boxes(machine);

    SerialPort joystick;
    ASSERT_EQ(joystick.Open("com3"), OpenResult::Ok);
    joystick.Purge();
    clock->Advance(100); // 96 bytes at 9600 baud
    boxes.Pump();
    ASSERT_EQ(QueuedAfterDelivery(joystick, 96), 96u);
    std::uint8_t bytes[200];
    ASSERT_EQ(joystick.Read(bytes, 10), 10u);
    EXPECT_TRUE(bytes[0] == 0xF0 || bytes[0] == 0x0F);
    EXPECT_EQ(joystick.BytesQueued(), 86u);
    EXPECT_TRUE(joystick.Purge());
    EXPECT_EQ(joystick.BytesQueued(), 0u);
    EXPECT_EQ(joystick.Read(bytes, sizeof bytes), 0u); // nothing waiting is no failure

    // The name is held until closed, by any spelling.
    SerialPort second;
    EXPECT_EQ(second.Open("COM3"), OpenResult::InUse);
    joystick.Close();
    EXPECT_EQ(second.Open("COM3"), OpenResult::Ok);

    SerialPort pedal;
    ASSERT_EQ(pedal.Open("COM2"), OpenResult::Ok);
    machine.SetPedal(true);
    boxes.Pump();
    EXPECT_TRUE(pedal.Lines()->dsr);
    machine.SetPedal(false);
    boxes.Pump();
    EXPECT_FALSE(pedal.Lines()->dsr);
    pedal.Close();
    EXPECT_FALSE(pedal.Lines());
}

TEST(SerialPort, InjectedFaultsAndMissingDevicesFailAndFreeTheName) {
    auto clock = std::make_shared<ManualClock>();
    Machine machine({}, clock);
    SerialBoxes boxes(machine);
    FaultGuard guard{"COM2"};
    SerialPort port;

    InjectFault("COM2", Fault::Settings);
    EXPECT_EQ(port.Open("COM2"), OpenResult::SettingsFailed);
    EXPECT_FALSE(port.IsOpen());
    InjectFault("COM2", Fault::Open);
    EXPECT_EQ(port.Open("COM2"), OpenResult::NotFound);
    InjectFault("COM2", Fault::None);
    EXPECT_EQ(port.Open("COM2"), OpenResult::Ok);
    port.Close();

    SetDevicePath("COM41", "/nonexistent/tty");
    EXPECT_EQ(port.Open("COM41"), OpenResult::NotFound);
    SetDevicePath("COM41", "");
    EXPECT_EQ(DevicePathOf("COM41"), "/dev/ttyS40");
    EXPECT_EQ(port.Open(""), OpenResult::NotFound);
    EXPECT_EQ(port.Open("LPT1"), OpenResult::NotFound);
    EXPECT_FALSE(port.BytesQueued());
    EXPECT_FALSE(port.Read(nullptr, 1));
}

TEST(SerialPort, TableNamedDeviceOpensAtNineSixHundredEightNOne) {
    int master = -1, slave = -1;
    char name[256] = {};
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    SetDevicePath("COM42", name);
    SerialPort port;
    ASSERT_EQ(port.Open("COM42"), OpenResult::Ok);

    termios tio{};
    ASSERT_EQ(::tcgetattr(slave, &tio), 0);
    EXPECT_EQ(::cfgetospeed(&tio), B9600);
    EXPECT_EQ(tio.c_cflag & (CSIZE | PARENB | CSTOPB), static_cast<tcflag_t>(CS8));

    const std::uint8_t sent[3] = {1, 2, 3};
    ASSERT_EQ(::write(master, sent, 3), 3);
    EXPECT_EQ(QueuedAfterDelivery(port, 3), 3u);
    std::uint8_t got[3] = {};
    EXPECT_EQ(port.Read(got, 3), 3u);
    EXPECT_EQ(got[2], 3);
    EXPECT_TRUE(port.Write(sent, 3));

    port.Close();
    SetDevicePath("COM42", "");
    ::close(slave);
    ::close(master);
}
