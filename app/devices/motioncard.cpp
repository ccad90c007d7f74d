/*
 * Does the arithmetic the motion cards share: converts millimetres to pulses, applies reversed
 * motors, keeps the last good readings and decodes the selector bits. Distances pass through
 * MmToPulses before they reach the card's own PointToPoint or LineMove, so a refused distance
 * sends no command.
 */
#include "motioncard.h"

#include <cmath>
#include <limits>

// 1.2345 mm at 1000 pulses per mm is 1234.5, cut to 1234; -1.2345 mm gives -1234. On false,
// *pulses is left untouched.
bool TMotionCard::MmToPulses(double mm, double pulsesPerMm, std::int32_t* pulses) {
    const double product = std::trunc(mm * pulsesPerMm);
    // Converting a value outside the int range is undefined; such a move is refused whole.
    if (!std::isfinite(product) || product < std::numeric_limits<std::int32_t>::min() ||
        product > std::numeric_limits<std::int32_t>::max())
        return false;
    *pulses = static_cast<std::int32_t>(product);
    return true;
}

void TMotionCard::MoveAxisDistance(int axis, std::uint8_t absolute, float distance) {
    if (!ValidAxis(axis)) return;
    std::int32_t pulses = 0;
    if (!MmToPulses(distance, PulsesPerMm[axis], &pulses)) return;
    PointToPoint(axis, absolute, pulses);
}

void TMotionCard::MoveXYDistance(int, std::uint8_t, float dx, float dy, float, float) {
    std::int32_t px = 0, py = 0;
    if (!MmToPulses(dx, PulsesPerMm[0], &px) || !MmToPulses(dy, PulsesPerMm[1], &py)) return;
    // A reversed motor negates its count; the one count without a negative is refused too.
    constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
    if ((IniMotor[0] && px == kLowest) || (IniMotor[1] && py == kLowest)) return;
    if (IniMotor[0]) px = -px;
    if (IniMotor[1]) py = -py;
    // Mask 3 is X and Y (1 + 2), and flag 0 is relative.
    LineMove(3, 0, px, py, 0, 0);
}

std::uint8_t TMotionCard::ContinuousDirectionMask(int axis, std::uint8_t direction) const {
    // The two tests act as an exclusive or: direction 0 gives 15 on a normal motor and 0 on a
    // reversed one.
    const bool minus = (direction == 0) != (ValidAxis(axis) && IniMotor[axis] != 0);
    return minus ? 15 : 0;
}

std::int32_t TMotionCard::MotorPulses(int axis, std::int32_t pulses) const {
    if (!ValidAxis(axis) || !IniMotor[axis]) return pulses;
    // The one count without a negative stays at the far end rather than overflowing.
    return pulses == std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::max()
                                                              : -pulses;
}

double TMotionCard::KeepPosition(int axis, bool ok, double mm) {
    if (!ValidAxis(axis)) return 0.0;
    if (!ok) {
        StatusFailed = true;
        // Before the first good read this is 0.0.
        return lastPosition_[axis];
    }
    lastPosition_[axis] = mm;
    return lastPosition_[axis];
}

std::int32_t TMotionCard::LogicalFromRead(int axis, bool ok, std::int32_t count) {
    if (!ValidAxis(axis)) return 0;
    if (!ok) {
        StatusFailed = true;
        return lastLogical_[axis];
    }
    lastLogical_[axis] = count;
    return count;
}

std::int32_t TMotionCard::PulseCountOfSelector(std::uint8_t bits) {
    // Only the low four bits count: 0x2B is read as 11 and gives 20.
    switch (bits & 0x0F) {
    case 11:
        return 20;
    case 7:
        return 200;
    default:
        return 2;
    }
}

TMotionCard::ExternalChoice TMotionCard::ExternalChoiceOf(std::uint8_t bits) {
    switch (bits & 0x0F) {
    case 13:
        return {1, 12};
    case 11:
        return {2, 13};
    case 7:
        return {4, 14};
    default:
        // Mask 0 makes SelectExternalDrive reset the external drive and answer false.
        return {};
    }
}
