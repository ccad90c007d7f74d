/*
 * Declares a motion card driver that fills in the virtual operations of TMotionCard and adds no
 * data members of its own. Callers work through the base interface: open the board, set speeds and
 * limits, start moves, then poll the stopped state. Some calls name an axis by index and others by
 * bit mask, so the two must not be mixed.
 */
#pragma once
// The maker's own four-axis card through the Kestin library. Its busy read is the one place a
// card shows a failure itself: an "Error" box, then the answer "stopped" with StatusFailed set.

#include "motioncard.h"

class TOrvaneMotionCard final : public TMotionCard {
public:
    ~TOrvaneMotionCard() override;

    bool Open() override;
    bool Close() override;
    bool StopAll() override;
    bool StopAxis(int axis) override;
    bool ContinuousMove(int axis, std::uint8_t direction) override;
    bool IsAllStopped() override;
    bool IsAxisStopped(std::uint8_t mask) override;
    std::uint8_t ReadDigitalInput(std::uint8_t group) override;
    bool SelectExternalDriveAxis() override;
    std::int32_t GetExternalPulseCount() override;
    void ResetExternalDrive() override;
    bool ClearAllAxisErrors() override;
    // Takes a mask, unlike ClearAxisPosition, which takes an axis index; AxisMask converts an
    // index to the mask form.
    void ClearAxisError(int mask) override;
    bool ClearAllPositions() override;
    bool ClearAxisPosition(int axis) override;
    int ChangeLineArcSpeed(std::int32_t speed) override;
    int LineMove(int mask, std::uint8_t absolute, std::int32_t d1, std::int32_t d2, std::int32_t d3,
                 std::int32_t d4) override;
    void SetAxisParameters(int axis, std::uint8_t sCurve, std::int32_t startSpeed, std::int32_t driveSpeed,
                           std::int32_t maxSpeed, std::int32_t acceleration, std::int32_t jerk) override;
    void SetLineParameters(std::uint8_t sCurve, std::int32_t startSpeed, std::int32_t driveSpeed,
                           std::int32_t maxSpeed, std::int32_t acceleration, std::int32_t jerk) override;
    void EnableSoftLimits() override;
    int DisableSoftLimits() override;
    bool PointToPoint(int axis, std::uint8_t absolute, std::int32_t pulses) override;
    int ChangeSpeed(int axis, std::int32_t speed) override;
    double GetPosition(int axis) override;
    std::int32_t ReadLogicalPosition(int axis) override;
    bool WriteLogicalPosition(int axis, std::int32_t pulses) override;
    void SetSoftLimits(int axis, std::int32_t forward, std::int32_t reverse) override;
    std::int32_t AxisMask(int axis) override;

private:
    // Keeps the low eight bits of BoardNumber, so 3 stays 3 while 257 becomes 1; board numbers
    // must stay within 0 to 255 to remain distinct.
    std::uint8_t Board() const { return static_cast<std::uint8_t>(BoardNumber & 0xFF); }
};
