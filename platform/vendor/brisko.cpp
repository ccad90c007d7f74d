/*
 * Turns calls on an LED controller into packets written to the serial device behind a port name.
 * Opening resolves the name to a path and keeps the descriptor, the two lighting calls build a
 * packet and write it there, and closing drops the descriptor. Calls are logged whether or not a
 * device is open, so the log also shows those that reach nothing.
 */
#include "brisko.h"

#include "briskocontrol.h"
#include "serialboxes.h"

#include <fcntl.h>
#include <unistd.h>

namespace tavro::vendor::brisko {

CallLog& Log() {
    static CallLog log;
    return log;
}

} // namespace tavro::vendor::brisko

namespace {

using tavro::vendor::brisko::Log;

bool Send(int fd, std::uint8_t mask, const std::array<std::uint8_t, 5>& levels) {
    if (fd < 0) return false;
    const tavro::sim::LedPacket packet = tavro::sim::MakeLedPacket(mask, levels);
    // A write that takes only part of the packet counts as a failure.
    return ::write(fd, packet.data(), packet.size()) == static_cast<ssize_t>(packet.size());
}

} // namespace

TLedController::~TLedController() { Release(); }

void TLedController::Release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool TLedController::OpenLedController(const char* port) {
    // Dropping the old descriptor first keeps a reopen from leaking it, and a failed open then
    // leaves -1, which Send refuses.
    Release();
    port_ = port ? port : "";
    Log().Enter("Open:" + port_, {});
    if (!tavro::sim::ports::IsLedController(port_)) return false;
    const auto path = tavro::sim::ports::PathOf(port_);
    if (!path) return false;
    fd_ = ::open(path->c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    return fd_ >= 0;
}

bool TLedController::LedSegmentControl(std::uint8_t mask, const std::uint8_t* levels) {
    const std::array<std::uint8_t, 5> bytes{levels[0], levels[1], levels[2], levels[3], levels[4]};
    Log().Enter("Segments:" + port_, {double(mask), double(bytes[0]), double(bytes[1]), double(bytes[2]),
                                      double(bytes[3]), double(bytes[4])});
    return Send(fd_, mask, bytes);
}

bool TLedController::CloseControllerAllLedSegment() {
    Log().Enter("AllOff:" + port_, {});
    return Send(fd_, 0x1F, {0, 0, 0, 0, 0});
}

bool TLedController::CloseLedController() {
    Log().Enter("Close:" + port_, {});
    // Taken before Release, which sets the descriptor to -1.
    const bool open = fd_ >= 0;
    Release();
    return open;
}
