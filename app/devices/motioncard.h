#pragma once
// The motion card of a motorised machine: every move, jog and wait of the stage goes through one
// TMotionCard. The base holds the per-axis settings the machine configuration fills; the cards
// implement the operations over their boards' libraries. Axes are 0..3 for X, Y, Z, U; masks
// are X 1, Y 2, Z 4, U 8; distances at the card are pulses, speeds pulses per second.
//
// A card whose board cannot report its state sets StatusFailed (the stage controller clears it
// before a wait and ends the wait with false when it is set), so a lost board never looks like
// a stage that arrived.

#include <array>
#include <cstdint>

class TMotionCard {
public:
    TMotionCard() = default;
    // Each card closes its board in its own destructor: the base cannot reach the card's
    // library once the card part is gone.
    virtual ~TMotionCard() = default;
    TMotionCard(const TMotionCard&) = delete;
    TMotionCard& operator=(const TMotionCard&) = delete;

    std::array<std::uint8_t, 4> JoyStickSign{};
    std::array<std::uint8_t, 4> ShowImgSign{};
    std::array<std::uint8_t, 4> IniMotor{}; // motor direction reversed on that axis
    std::array<double, 4> PulsesPerMm{1000.0, 1000.0, 1000.0, 1000.0};
    std::int32_t ZJoyStickSpeed = 100000;
    std::int32_t XYJoyStickSpeed = 150000;
    std::array<std::int32_t, 4> MaxSpeed{100000, 100000, 100000, 100000};
    std::array<std::int32_t, 4> MaxAcceleration{1000000, 1000000, 1000000, 1000000};
    std::int32_t VectorSpeed = 100000;
    std::int32_t VectorAcceleration = 1000000;
    std::array<std::int32_t, 4> NearHome{1000, 1000, 1000, 1000};
    std::array<std::uint8_t, 4> HomeMotor{};
    std::array<std::int32_t, 4> Route{1000, 1000, 1000, 1000};
    std::array<std::int32_t, 4> SoftLimitForward{10000000, 10000000, 10000000, 10000000};
    std::array<std::int32_t, 4> SoftLimitReverse{-10000000, -10000000, -10000000, -10000000};
    std::array<float, 4> SoftLimitForwardHL{20.0f, 20.0f, 20.0f, 20.0f};
    std::array<float, 4> SoftLimitReverseHL{20.0f, 20.0f, 20.0f, 20.0f};
    std::int32_t BoardNumber = 0;
    std::uint8_t ExternalDriveX = 0, ExternalDriveY = 0, ExternalDriveZ = 0;
    // Set when a status or position read failed; cleared only by the caller.
    bool StatusFailed = false;

    virtual bool Open() = 0;
    virtual bool Close() = 0;
    virtual bool StopAll() = 0;
    virtual bool StopAxis(int axis) = 0;
    virtual bool ContinuousMove(int axis, std::uint8_t direction) = 0;
    virtual bool IsAllStopped() = 0;
    virtual bool IsAxisStopped(std::uint8_t mask) = 0;
    virtual std::uint8_t ReadDigitalInput(std::uint8_t group) = 0;
    virtual bool SelectExternalDriveAxis() = 0;
    virtual std::int32_t GetExternalPulseCount() = 0;
    virtual void ResetExternalDrive() = 0;
    virtual bool ClearAllAxisErrors() = 0;
    virtual void ClearAxisError(int mask) = 0;
    virtual bool ClearAllPositions() = 0;
    virtual bool ClearAxisPosition(int axis) = 0;
    // The operations marked "status" answer the library's status; cards that report none give 0.
    virtual int ChangeLineArcSpeed(std::int32_t speed) = 0;
    virtual int LineMove(int mask, std::uint8_t absolute, std::int32_t d1, std::int32_t d2, std::int32_t d3,
                         std::int32_t d4) = 0;
    virtual void SetAxisParameters(int axis, std::uint8_t sCurve, std::int32_t startSpeed,
                                   std::int32_t driveSpeed, std::int32_t maxSpeed, std::int32_t acceleration,
                                   std::int32_t jerk) = 0;
    virtual void SetLineParameters(std::uint8_t sCurve, std::int32_t startSpeed, std::int32_t driveSpeed,
                                   std::int32_t maxSpeed, std::int32_t acceleration, std::int32_t jerk) = 0;
    virtual void EnableSoftLimits() = 0;
    virtual int DisableSoftLimits() = 0;
    // absolute: 1 absolute, 0 relative; any other value moves nothing and answers false.
    virtual bool PointToPoint(int axis, std::uint8_t absolute, std::int32_t pulses) = 0;
    virtual int ChangeSpeed(int axis, std::int32_t speed) = 0;
    // Millimetres; a failed read answers the axis's last good reading and sets StatusFailed.
    virtual double GetPosition(int axis) = 0;
    virtual std::int32_t ReadLogicalPosition(int axis) = 0;
    virtual bool WriteLogicalPosition(int axis, std::int32_t pulses) = 0;
    virtual void SetSoftLimits(int axis, std::int32_t forward, std::int32_t reverse) = 0;
    virtual std::int32_t AxisMask(int axis) = 0;

    // A move of one axis by (or to) a distance in millimetres. A distance whose pulse count does
    // not fit 32 bits (or is not a number) moves nothing.
    void MoveAxisDistance(int axis, std::uint8_t absolute, float distance);
    // A relative XY linear move by dx, dy millimetres, whatever mask and flag are given.
    void MoveXYDistance(int mask, std::uint8_t absolute, float dx, float dy, float, float);

    // Millimetres to whole pulses, truncated toward zero; false when the count does not fit
    // 32 bits or the value is not finite.
    static bool MmToPulses(double mm, double pulsesPerMm, std::int32_t* pulses);

protected:
    static bool ValidAxis(int axis) { return axis >= 0 && axis < 4; }
    // The usual mask of an axis: 1, 2, 4, 8; 0 for any other axis.
    static std::int32_t MaskOf(int axis) { return ValidAxis(axis) ? 1 << axis : 0; }
    // The jog direction mask: all minus for direction 0, none for 1, swapped on a reversed motor.
    std::uint8_t ContinuousDirectionMask(int axis, std::uint8_t direction) const;
    // The pulses of a move negated on a reversed motor.
    std::int32_t MotorPulses(int axis, std::int32_t pulses) const;
    // The position read in millimetres, kept as the axis's last good reading; when the read
    // failed, the last good one with StatusFailed set.
    double KeepPosition(int axis, bool ok, double mm);
    std::int32_t LogicalFromRead(int axis, bool ok, std::int32_t count);
    // The pulse count 2, 20 or 200 of the step selector's low four bits.
    static std::int32_t PulseCountOfSelector(std::uint8_t bits);

    // The selector's choice for SelectExternalDriveAxis: mask and mode, or mask 0 for none.
    struct ExternalChoice {
        int mask = 0;
        int mode = 0;
    };
    static ExternalChoice ExternalChoiceOf(std::uint8_t bits);
    // The shared steps of SelectExternalDriveAxis, with the card's external-mode call and reset.
    template <class SetMode, class ResetBoard>
    bool SelectExternalDrive(SetMode setMode, ResetBoard resetBoard);

private:
    std::array<double, 4> lastPosition_{};
    std::array<std::int32_t, 4> lastLogical_{};
};

template <class SetMode, class ResetBoard>
bool TMotionCard::SelectExternalDrive(SetMode setMode, ResetBoard resetBoard) {
    const ExternalChoice choice = ExternalChoiceOf(ReadDigitalInput(4));
    if (choice.mask == 0) {
        ResetExternalDrive();
        return false;
    }
    std::uint8_t* flags[3] = {&ExternalDriveX, &ExternalDriveY, &ExternalDriveZ};
    const int chosen = choice.mask == 1 ? 0 : choice.mask == 2 ? 1 : 2;
    bool othersOn = false;
    for (int i = 0; i < 3; ++i)
        if (i != chosen && *flags[i]) othersOn = true;
    if (othersOn) {
        setMode(1, 8, 1);
        setMode(2, 8, 1);
        setMode(4, 8, 1);
        for (int i = 0; i < 3; ++i)
            if (i != chosen) *flags[i] = 0;
    }
    *flags[chosen] = 1;
    if (setMode(choice.mask, choice.mode, GetExternalPulseCount()) != 0) {
        StopAll();
        resetBoard();
    }
    return true;
}

// The joystick signs a card takes on the simulated machine, as a machine builder sets them so the
// stage follows the stick: a card jogs a positive deflection in its direction 0, the minus drive of
// the PCI-1240 and Orvane cards (negated) and the plus drive of the Galil controller.
inline bool DefaultJoystickSign(int motionCardType) {
    return motionCardType != 2;
}
// Which card the joystick signs of "TAVROPAR.ini" were set for ("KERNEL"): a card changed without
// new signs would drive every axis against the stick.
inline constexpr const char* kJoystickSignCardKey = "JoyStickSignCard";
