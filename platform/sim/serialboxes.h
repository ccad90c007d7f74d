#pragma once
// The machine's serial boxes on pseudo-terminals: the foot pedal, the joystick box and the LED
// controller, each under its port name from the settings ("COM2", "COM3", "COM1"). The joystick
// box streams its four-byte frames at the pace of 9600 baud while it has power. Pseudo-terminals
// carry no modem lines, so each endpoint's DSR and CTS are published in the port registry, where
// the serial layer reads them along with the terminal's path.

#include "machine.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavro::sim {

struct PortLines {
    bool dsr = false;
    bool cts = false;
};

// The process's serial endpoints by port name (case-insensitive).
namespace ports {
void Publish(const std::string& name, const std::string& path);
void Unpublish(const std::string& name);
std::optional<std::string> PathOf(const std::string& name);
void SetLines(const std::string& name, PortLines lines);
std::optional<PortLines> Lines(const std::string& name);
// The names published, in upper case.
std::vector<std::string> Names();
// Whether the named port is the LED controller's (published by the boxes).
bool IsLedController(const std::string& name);
void MarkLedController(const std::string& name);
} // namespace ports

// The LED controller's byte protocol: a packet of 0xA5, the segment mask, the five segment levels
// and a checksum (the low byte of the sum of the seven bytes before it). The segments in the mask
// take their level; the others keep theirs.
inline constexpr std::uint8_t kLedPacketStart = 0xA5;
using LedPacket = std::array<std::uint8_t, 8>;
LedPacket MakeLedPacket(std::uint8_t mask, const std::array<std::uint8_t, 5>& levels);

// The byte a deflection -1..1 is sent as (128 at rest).
std::uint8_t JoystickByte(double deflection);

class SerialBoxes {
public:
    // Opens the terminals, publishes them and starts the box thread. A terminal that cannot be
    // opened is left out (its port is not published).
    explicit SerialBoxes(Machine& machine);
    ~SerialBoxes();
    SerialBoxes(const SerialBoxes&) = delete;
    SerialBoxes& operator=(const SerialBoxes&) = delete;

    // Bytes the program sends to the LED controller port reach this receiver (on the box thread).
    void SetLedReceiver(std::function<void(const std::uint8_t*, std::size_t)> receiver);
    // One pass of the boxes (the thread runs it every millisecond); tests may call it directly.
    void Pump();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tavro::sim
