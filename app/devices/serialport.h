#pragma once
// The serial port layer under the pedal, the joystick box and the LED controllers: a port is
// opened by its "COMn" name, exclusively, at 9600 baud 8N1. A name the simulated machine
// published maps to its pseudo-terminal, whose modem lines come from the machine's port registry
// (a pseudo-terminal carries none); any other name maps through a device table (by default the
// system's n-th serial port). A lock file per device, in this user's runtime folder (else the
// machine folder), keeps other processes off a port. Every failure is a result, never an
// exception.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavro::serial {

// BadName: the name names no port this program can use (not a published simulated port, not a
// name given a device path, not "COM1" to "COM256"); NotFound: it names one that is not there.
enum class OpenResult { Ok, BadName, NotFound, InUse, SettingsFailed };

// How long a write waits for a full output buffer to drain before it gives up.
inline constexpr std::chrono::milliseconds kWriteTimeout{2000};

struct ModemLines {
    bool dsr = false;
    bool cts = false;
};

class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens the named port for reading and writing, exclusively, and sets 9600 baud, 8 data bits,
    // no parity, one stop bit. A port already open (here or in another process) is InUse; when
    // the settings fail the port is closed again.
    OpenResult Open(const std::string& name);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    const std::string& Name() const { return name_; }

    // Drops whatever was received and not yet read, and whatever waits to be sent.
    bool Purge();
    // Bytes received and not yet read; nullopt when the port cannot be asked.
    std::optional<std::size_t> BytesQueued() const;
    // Reads up to size bytes without waiting; the count read, or nullopt on failure.
    std::optional<std::size_t> Read(std::uint8_t* data, std::size_t size);
    // Writes all the bytes, waiting while the output buffer is full; false when not all went out
    // (the line stayed blocked for kWriteTimeout).
    bool Write(const std::uint8_t* data, std::size_t size);
    // The modem lines; nullopt when they cannot be read (the port is not open).
    std::optional<ModemLines> Lines() const;

private:
    bool WaitWritable() const;

    int fd_ = -1;
    int lockFd_ = -1;
    std::string name_;
    bool simulated_ = false;
};

// The device path a "COMn" name maps to when the simulated machine did not publish it. An
// empty path restores the default, "/dev/ttyS<n-1>".
void SetDevicePath(const std::string& name, const std::string& path);
std::string DevicePathOf(const std::string& name);
// Whether Open would find a device path for the name (the port itself may still be missing).
bool IsUsablePortName(const std::string& name);
// For a configured port name that is not usable: tells the operator the name and what the
// program starts without (a message-table text), and answers true; the device is to be left out.
bool RefuseUnusablePort(const std::string& name, int withoutText);

// A device of the machine and the port it is set on.
struct PortUse {
    std::string Device;
    std::string Port;
};
// The first port that two of the devices name, with the devices that share it ("COM2: the joystick
// and the foot pedal"); empty when each has a port of its own. Names compare without case.
std::string SharedPort(const std::vector<PortUse>& uses);

// The port names this machine offers: those the simulated machine published, those given a device
// path, and "COMn" for each of the system's serial ports with a UART behind it; ordered by number.
std::vector<std::string> PortNames();

// Test hooks: the next opens of a name fail at this step (a pseudo-terminal cannot fail its
// settings). Clearing with Fault::None.
enum class Fault { None, Open, Settings };
void InjectFault(const std::string& name, Fault fault);

} // namespace tavro::serial
