#pragma once
// The PCI-1240 pulse card through its ADS1240 library. Busy is the library's status 21; every
// other status of a busy read counts as stopped (it never signals a failure there).

#include "motioncard.h"

class TPCI1240MotionCard final : public TMotionCard {
public:
    ~TPCI1240MotionCard() override;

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
    // Resets the board when the masked axis reports busy while its position stands still.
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

    // The time ClearAxisError waits between its two position reads.
    static constexpr int kStallCheckMs = 100;

private:
    std::uint8_t Board() const { return static_cast<std::uint8_t>(BoardNumber & 0xFF); }
};
