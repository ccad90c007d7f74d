#pragma once
// Stand-in for the Brisko library of the LED ring-light controllers. On the port the simulated
// machine publishes for its LED controller the calls reach the machine's ring (its protocol is
// the box's); on any other port they do nothing, as the real controller's protocol is not ours.

#include <cstdint>
#include <string>

class TLedController {
public:
    TLedController() = default;
    ~TLedController();
    TLedController(const TLedController&) = delete;
    TLedController& operator=(const TLedController&) = delete;

    // The result tells whether the controller was reached; callers do not rely on it.
    bool OpenLedController(const char* port);
    // The segments in the mask (bit value 1 segment 0 ... 16 segment 4) take the brightness of
    // their byte; levels holds five bytes.
    bool LedSegmentControl(std::uint8_t mask, const std::uint8_t* levels);
    // Every segment goes dark.
    bool CloseControllerAllLedSegment();
    bool CloseLedController();

private:
    void Release();
    int fd_ = -1;
    std::string port_;
};
