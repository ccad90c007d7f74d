/*
 * Exercises SerialBoxes from the program's side of the wire: each port name is resolved to a
 * terminal path, opened and read or written like a serial device. State flows from the Machine to
 * the port only when Pump runs, so the tests change the model, advance the manual clock, pump,
 * then look at the bytes or lines.
 */
#include "serialboxes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

using namespace tavro::sim;

namespace {

std::vector<std::uint8_t> ReadAll(int fd) {
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[512];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // On a non-blocking descriptor an empty queue makes read return -1, which ends the loop; a
        // blocking one would hang here.
        if (n <= 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

} // namespace

TEST(SerialBoxes, JoystickStreamsFramesAtBaudPaceAndLinesFollowTheModel) {
    auto clock = std::make_shared<ManualClock>();
    Machine machine({}, clock);
    SerialBoxes boxes(machine);
    // Lower case here and "COM3" below: the lookup must ignore case.
    const std::optional<std::string> path = ports::PathOf("com3");
    ASSERT_TRUE(path);
    const int fd = ::open(path->c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    // TIOCMGET has nothing to say on a pseudo-terminal: the registry holds the lines.
    int modem = 0;
    EXPECT_NE(ioctl(fd, TIOCMGET, &modem), 0);
    // Drops anything already queued, so the count below covers one Pump alone.
    ReadAll(fd);

    machine.SetJoystick(1, -1, 0.5);
    clock->Advance(100); // 96 bytes at 9600 baud
    boxes.Pump();
    const std::vector<std::uint8_t> bytes = ReadAll(fd);
    ASSERT_EQ(bytes.size(), 96u);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        EXPECT_TRUE(bytes[i] == 0xF0 || bytes[i] == 0x0F);
        if (i) {
            EXPECT_NE(bytes[i], bytes[i - 4]); // headers alternate
        }
        // The expected bytes fit 128 + 127 * v, rounded: 1 gives 255, -1 gives 1, 0.5 gives 191.5
        // and so 192.
        EXPECT_EQ(bytes[i + 1], 255);
        EXPECT_EQ(bytes[i + 2], 1);
        EXPECT_EQ(bytes[i + 3], 192);
    }
    EXPECT_TRUE(ports::Lines("COM3")->cts);

    // Without power: CTS and DSR off, nothing sent.
    machine.SetJoystickPower(false);
    // Time passes again, so silence comes from the missing power and not from no frame being due.
    clock->Advance(100);
    boxes.Pump();
    EXPECT_TRUE(ReadAll(fd).empty());
    EXPECT_FALSE(ports::Lines("COM3")->cts);
    EXPECT_FALSE(ports::Lines("COM3")->dsr);

    // The pedal closes DSR on its port.
    EXPECT_FALSE(ports::Lines("COM2")->dsr);
    machine.SetPedal(true);
    boxes.Pump();
    EXPECT_TRUE(ports::Lines("COM2")->dsr);
    ::close(fd);
}

TEST(SerialBoxes, LedControllerPortHandsOnWhatTheProgramSends) {
    Machine machine({}, std::make_shared<ManualClock>());
    SerialBoxes boxes(machine);
    std::vector<std::uint8_t> received;
    boxes.SetLedReceiver(
        [&](const std::uint8_t* p, std::size_t n) { received.insert(received.end(), p, p + n); });
    const int fd = ::open(ports::PathOf("COM1")->c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    const std::uint8_t command[] = {0x55, 0x01, 0xFF, 0x0D};
    ASSERT_EQ(::write(fd, command, sizeof command), 4);
    // The bytes may arrive late or in pieces, so pumping repeats until all four are in, at most
    // 200 times.
    for (int i = 0; i < 200 && received.size() < 4; ++i) {
        boxes.Pump();
        usleep(1000);
    }
    EXPECT_EQ(received, std::vector<std::uint8_t>(command, command + 4));
    ::close(fd);
}

TEST(SerialBoxes, PortsDisappearWithTheirBoxes) {
    {
        Machine machine({}, std::make_shared<ManualClock>());
        SerialBoxes boxes(machine);
        EXPECT_TRUE(ports::PathOf("COM2"));
    }
    // The block's end has destroyed the boxes, then the machine.
    EXPECT_FALSE(ports::PathOf("COM2"));
}
