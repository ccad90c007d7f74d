/*
 * Tests SerialPort on simulated boxes, under injected faults and over pseudo-terminals that the
 * device table lists under COM names. With the boxes, a manual clock decides how many bytes are
 * due and Pump passes them and the line states on. With a pseudo-terminal the test holds the
 * master end and plays the device. The device table, the injected faults and XDG_RUNTIME_DIR
 * outlive a single port, so the helpers and tests undo their changes. Opening also takes a lock
 * file, which the last test examines.
 */
#include "serialport.h"

#include "machine.h"
#include "serialboxes.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <thread>
#include <unistd.h>

using namespace tavro::serial;
using namespace tavro::sim;

namespace {

// A pseudo-terminal hands bytes over with a short delay, longer on a busy machine.
std::size_t QueuedAfterDelivery(const SerialPort& port, std::size_t expected) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // An unreadable queue counts as 0. After ten seconds the count is returned as it stands, so
    // lost bytes show as a wrong number and not as a hang.
    while (port.BytesQueued().value_or(0) < expected && std::chrono::steady_clock::now() < deadline)
        ::usleep(1000);
    return port.BytesQueued().value_or(0);
}

// A pseudo-terminal under a "COMn" name of the device table; the test holds its line end.
struct TablePty {
    std::string port;
    int master = -1, slave = -1;
    char name[256] = {};
    explicit TablePty(std::string comName) : port(std::move(comName)) {
        // openpty fills in the path of the slave end, which the table then gives out for the COM
        // name. If it fails, master stays -1 and Ok tells the test.
        if (::openpty(&master, &slave, name, nullptr, nullptr) == 0) SetDevicePath(port, name);
    }
    ~TablePty() {
        SetDevicePath(port, "");
        ::close(slave);
        ::close(master);
    }
    bool Ok() const { return master >= 0; }
};

struct FaultGuard {
    std::string name;
    // Clears the fault even when an ASSERT leaves the test early, so later tests can open the
    // port.
    ~FaultGuard() { InjectFault(name, Fault::None); }
};

} // namespace

TEST(SerialPort, SimulatedBoxReadsPurgesAndLinesFollowTheMachine) {
    auto clock = std::make_shared<ManualClock>();
    Machine machine({}, clock);
    SerialBoxes boxes(machine);

    SerialPort joystick;
    ASSERT_EQ(joystick.Open("com3"), OpenResult::Ok);
    // Bytes already waiting would spoil the exact count checked below.
    joystick.Purge();
    // A byte takes ten bits on the line with its start and stop bits: 960 bytes a second, 96 in
    // 100 ms.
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
    // The pedal state reaches the DSR line through Pump, so each change needs one before the line
    // is read.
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
    // Success here also shows that the two failed opens let go of the name; a lock left behind
    // would give InUse.
    EXPECT_EQ(port.Open("COM2"), OpenResult::Ok);
    port.Close();

    SetDevicePath("COM41", "/nonexistent/tty");
    EXPECT_EQ(port.Open("COM41"), OpenResult::NotFound);
    SetDevicePath("COM41", "");
    // COM numbers start at 1 and ttyS numbers at 0, hence 40 for COM41.
    EXPECT_EQ(DevicePathOf("COM41"), "/dev/ttyS40");
    // Names that name no port at all, one too long for any number among them.
    for (const char* name :
         {"", "LPT1", "COM", "COM0", "COM01", "COM257", "COM99999999999", "COM-1", "COM1x", "COM 1"}) {
        EXPECT_EQ(port.Open(name), OpenResult::BadName) << name;
        EXPECT_FALSE(IsUsablePortName(name)) << name;
    }
    // 256 is the highest number accepted, as COM257 is refused above, and lower case is fine.
    EXPECT_TRUE(IsUsablePortName("com256"));
    // A closed port gives no value at all, which callers can tell from a queue of 0 bytes.
    EXPECT_FALSE(port.BytesQueued());
    EXPECT_FALSE(port.Read(nullptr, 1));
}

TEST(SerialPort, TableNamedDeviceOpensAtNineSixHundredEightNOne) {
    TablePty pty("COM42");
    ASSERT_TRUE(pty.Ok());
    const int master = pty.master, slave = pty.slave;
    SerialPort port;
    ASSERT_EQ(port.Open("COM42"), OpenResult::Ok);

    termios tio{};
    // Both descriptors refer to the same terminal, so the slave end shows the settings that Open
    // made.
    ASSERT_EQ(::tcgetattr(slave, &tio), 0);
    EXPECT_EQ(::cfgetospeed(&tio), B9600);
    // CS8 alone under this mask means eight data bits, no parity and one stop bit.
    EXPECT_EQ(tio.c_cflag & (CSIZE | PARENB | CSTOPB), static_cast<tcflag_t>(CS8));

    const std::uint8_t sent[3] = {1, 2, 3};
    ASSERT_EQ(::write(master, sent, 3), 3);
    EXPECT_EQ(QueuedAfterDelivery(port, 3), 3u);
    std::uint8_t got[3] = {};
    EXPECT_EQ(port.Read(got, 3), 3u);
    EXPECT_EQ(got[2], 3);
    EXPECT_TRUE(port.Write(sent, 3));
}

TEST(SerialPort, AFullOutputBufferDelaysAPacketInsteadOfCuttingIt) {
    TablePty pty("COM45");
    ASSERT_TRUE(pty.Ok());
    const int master = pty.master;
    SerialPort port;
    ASSERT_EQ(port.Open("COM45"), OpenResult::Ok);
    // Far more than the terminal holds: the writer meets a full buffer while the line drains.
    std::vector<std::uint8_t> packet(256 * 1024);
    // As 7 is odd, the pattern passes through 256 different bytes before it repeats. A lost byte
    // shifts what follows, and a lost whole period shows in the length.
    for (std::size_t i = 0; i < packet.size(); ++i)
        packet[i] = static_cast<std::uint8_t>(i * 7 + 1);
    std::vector<std::uint8_t> received;
    // The line has to be drained while Write runs, or the full buffer would hold the writer up.
    // The deadline lets the thread end even if part of the packet does not arrive.
    std::thread line([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::uint8_t chunk[512];
        while (received.size() < packet.size() && std::chrono::steady_clock::now() < deadline) {
            pollfd p{master, POLLIN, 0};
            // The 100 ms limit brings the loop back to its deadline when no data comes.
            if (::poll(&p, 1, 100) <= 0) continue;
            const ssize_t n = ::read(master, chunk, sizeof chunk);
            if (n > 0) received.insert(received.end(), chunk, chunk + n);
        }
    });
    EXPECT_TRUE(port.Write(packet.data(), packet.size()));
    // The thread fills received, so it is compared after the join.
    line.join();
    EXPECT_EQ(received, packet);
}

TEST(SerialPort, LockFilesArePrivateAndForeignOnesAreRefused) {
    const std::filesystem::path runtime =
        std::filesystem::temp_directory_path() / ("tavro-runtime-" + std::to_string(::getpid()));
    std::filesystem::remove_all(runtime);
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const char* before = std::getenv("XDG_RUNTIME_DIR");
    // Copied at once, because setenv may invalidate the pointer that getenv returned.
    const std::string previous = before ? before : "";
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);

    TablePty pty("COM46");
    ASSERT_TRUE(pty.Ok());
    std::string device = pty.name;
    // A device such as /dev/pts/5 gives the lock name tavro-serial_dev_pts_5.lock.
    std::replace(device.begin(), device.end(), '/', '_');
    const std::filesystem::path lock = runtime / ("tavro-serial" + device + ".lock");
    const std::filesystem::path bait = runtime / "bait";
    // Both links lead to this file, so an Open that wrote through one of them would change its
    // text.
    std::ofstream(bait) << "keep";

    struct Case {
        const char* what;
        std::function<void()> plant;
        OpenResult result;
    };
    const std::vector<Case> cases{
        {"a link in its place", [&] { std::filesystem::create_symlink(bait, lock); }, OpenResult::InUse},
        {"writable by others",
         [&] {
             std::ofstream(lock) << "";
             // Set explicitly, since the umask would normally hold back write access for others
             // when the file is created.
             std::filesystem::permissions(lock, std::filesystem::perms::all);
         },
         OpenResult::InUse},
        {"a second name for another file", [&] { std::filesystem::create_hard_link(bait, lock); },
         OpenResult::InUse},
        {"none yet", [] {}, OpenResult::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Takes away what the previous case planted; removing a symbolic or hard link leaves the
        // bait itself in place.
        std::filesystem::remove(lock);
        c.plant();
        SerialPort port;
        EXPECT_EQ(port.Open("COM46"), c.result);
        std::ifstream in(bait);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "keep");
    }
    // The lock made here is this user's alone.
    {
        SerialPort port;
        ASSERT_EQ(port.Open("COM46"), OpenResult::Ok);
        const auto perms = std::filesystem::status(lock).permissions();
        EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
                  std::filesystem::perms::none);
    }
    if (previous.empty())
        ::unsetenv("XDG_RUNTIME_DIR");
    else
        ::setenv("XDG_RUNTIME_DIR", previous.c_str(), 1);
    std::filesystem::remove_all(runtime);
}
