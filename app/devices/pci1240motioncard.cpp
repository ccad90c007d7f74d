/*
 * Turns motion requests into ADS1240 library calls that name a board and, where needed, a bit mask
 * of axes. A library status of 0 counts as success, and the bool methods that pass a status on
 * compare against it. Position reads hand their value and a success flag to the base class
 * helpers, which settle what the caller gets. Clearing an axis error is the one operation that
 * combines several calls: it checks for busy, compares two position reads across a pause and may
 * reset the board.
 */
#include "pci1240motioncard.h"

#include "ads1240.h"
#include "pause.h"

namespace {

// GetPosition reads this register, while clearing, writing and the stall check work on the logical
// one, so zeroing the logical count does not write to this register.
constexpr std::uint16_t kRealPosition = 256;
constexpr std::uint16_t kLogicalPosition = 257;
constexpr std::uint16_t kSoftLimitSwitch = 532;
// The stop-mode argument of every stop: decelerate all axes to rest.
constexpr std::uint8_t kStopMode = 15;

} // namespace

TPCI1240MotionCard::~TPCI1240MotionCard() {
    // Runs even if Open failed or Close was called before; the result is dropped because a
    // destructor has no one to report to.
    Close();
}

bool TPCI1240MotionCard::Open() {
    return P1240MotDevOpen(Board()) == 0;
}

bool TPCI1240MotionCard::Close() {
    return P1240MotDevClose(Board()) == 0;
}

bool TPCI1240MotionCard::StopAll() {
    return P1240MotStop(Board(), 7, kStopMode) == 0;
}

bool TPCI1240MotionCard::StopAxis(int axis) {
    return P1240MotStop(Board(), static_cast<std::uint8_t>(AxisMask(axis)), kStopMode) == 0;
}

bool TPCI1240MotionCard::ContinuousMove(int axis, std::uint8_t direction) {
    return P1240MotCmove(Board(), static_cast<std::uint8_t>(AxisMask(axis)),
                         ContinuousDirectionMask(axis, direction)) == 0;
}

bool TPCI1240MotionCard::IsAllStopped() {
    // 15 is 1 + 2 + 4 + 8, the bits of all four axes, so one busy axis is enough to answer false.
    return IsAxisStopped(15);
}

// Any status but busy answers stopped; one that is not success also marks the state unknown.
bool TPCI1240MotionCard::IsAxisStopped(std::uint8_t mask) {
    const std::int32_t status = P1240MotAxisBusy(Board(), mask);
    if (status == kP1240Busy) return false;
    if (status != 0) StatusFailed = true;
    return true;
}

std::uint8_t TPCI1240MotionCard::ReadDigitalInput(std::uint8_t group) {
    std::uint8_t bits = 0;
    // A failed read gives 0, which callers cannot tell from a group with no input bits set.
    if (P1240MotDI(Board(), group, &bits) != 0) return 0;
    return bits;
}

bool TPCI1240MotionCard::SelectExternalDriveAxis() {
    return SelectExternalDrive(
        [&](int mask, int mode, std::int32_t pulses) {
            return P1240MotExtMode(Board(), static_cast<std::uint8_t>(mask), static_cast<std::uint8_t>(mode),
                                   pulses);
        },
        [] { P1240MotReset(0); });
}

std::int32_t TPCI1240MotionCard::GetExternalPulseCount() {
    // The selector is read from input group 8; if that read fails, the helper is given 0.
    return PulseCountOfSelector(ReadDigitalInput(8));
}

void TPCI1240MotionCard::ResetExternalDrive() {
    for (std::uint8_t mask : {1, 2, 4})
        P1240MotExtMode(Board(), mask, 8, 1);
}

bool TPCI1240MotionCard::ClearAllAxisErrors() {
    for (int mask : {1, 2, 4, 8})
        ClearAxisError(mask);
    return true;
}

// Detects a stall by reading the logical position twice, kStallCheckMs apart, and resets only if
// the axis claims to be busy without having moved. The call blocks for that pause, so it should
// not be made where a 100 ms delay matters.
void TPCI1240MotionCard::ClearAxisError(int mask) {
    const auto m = static_cast<std::uint8_t>(mask);
    // An axis at rest naturally keeps its position, so without this test every idle axis would
    // look stalled.
    if (P1240MotAxisBusy(Board(), m) != kP1240Busy) return;
    std::int32_t before[4] = {}, after[4] = {};
    const bool first =
        P1240MotRdMutiReg(Board(), m, kLogicalPosition, &before[0], &before[1], &before[2], &before[3]) == 0;
    tavro::DevicePause(kStallCheckMs);
    const bool second =
        P1240MotRdMutiReg(Board(), m, kLogicalPosition, &after[0], &after[1], &after[2], &after[3]) == 0;
    // A failed read proves nothing about a stall, so it never resets the board.
    if (!first || !second) return;
    int axis = -1;
    // Turns a single-bit mask into the index of its slot in the two arrays. A combined mask such
    // as 3 has no single slot and leaves without a reset.
    switch (mask) {
    case 1:
        axis = 0;
        break;
    case 2:
        axis = 1;
        break;
    case 4:
        axis = 2;
        break;
    case 8:
        axis = 3;
        break;
    default:
        return;
    }
    // Reads of 5000 and 5000 reset the board, while 5000 and 5001 count as movement. The reset
    // call names only the board, not the axis, so it is not limited to the stalled one.
    if (before[axis] == after[axis]) P1240MotReset(Board());
}

bool TPCI1240MotionCard::ClearAllPositions() {
    return P1240MotWrMutiReg(Board(), 15, kLogicalPosition, 0, 0, 0, 0) == 0;
}

bool TPCI1240MotionCard::ClearAxisPosition(int axis) {
    if (!ValidAxis(axis)) return false;
    return P1240MotWrMutiReg(Board(), static_cast<std::uint8_t>(AxisMask(axis)), kLogicalPosition, 0, 0, 0,
                             0) == 0;
}

int TPCI1240MotionCard::ChangeLineArcSpeed(std::int32_t speed) {
    return P1240MotChgLineArcDV(Board(), speed);
}

int TPCI1240MotionCard::LineMove(int mask, std::uint8_t absolute, std::int32_t d1, std::int32_t d2,
                                 std::int32_t d3, std::int32_t d4) {
    return P1240MotLine(Board(), static_cast<std::uint8_t>(mask), absolute, d1, d2, d3, d4);
}

void TPCI1240MotionCard::SetAxisParameters(int axis, std::uint8_t sCurve, std::int32_t startSpeed,
                                           std::int32_t driveSpeed, std::int32_t maxSpeed,
                                           std::int32_t acceleration, std::int32_t jerk) {
    if (!ValidAxis(axis)) return;
    P1240MotAxisParaSet(Board(), static_cast<std::uint8_t>(MaskOf(axis)), sCurve, startSpeed, driveSpeed,
                        maxSpeed, acceleration, jerk);
}

void TPCI1240MotionCard::SetLineParameters(std::uint8_t sCurve, std::int32_t startSpeed,
                                           std::int32_t driveSpeed, std::int32_t maxSpeed,
                                           std::int32_t acceleration, std::int32_t jerk) {
    P1240MotAxisParaSet(Board(), 0, sCurve, startSpeed, driveSpeed, maxSpeed, acceleration, jerk);
}

void TPCI1240MotionCard::EnableSoftLimits() {
    // The logical counts of the axes in mask 7 are zeroed before the limit switch is written, so
    // any position reference held in them is lost on enabling.
    P1240MotWrMutiReg(Board(), 7, kLogicalPosition, 0, 0, 0, 0);
    P1240MotWrMutiReg(Board(), 7, kSoftLimitSwitch, 3, 3, 3, 3);
}

int TPCI1240MotionCard::DisableSoftLimits() {
    P1240MotWrMutiReg(Board(), 7, kSoftLimitSwitch, 0, 0, 0, 0);
    return 0;
}

bool TPCI1240MotionCard::PointToPoint(int axis, std::uint8_t absolute, std::int32_t pulses) {
    if (!ValidAxis(axis) || absolute > 1) return false;
    // The count is converted for this axis once, then placed in all four slots, so the masked axis
    // finds it whichever slot belongs to it.
    const std::int32_t p = MotorPulses(axis, pulses);
    // The library takes the absolute choice as a mask too: 1 becomes 15, marking all four axes,
    // and 0 stays relative.
    P1240MotPtp(Board(), static_cast<std::uint8_t>(AxisMask(axis)), absolute == 1 ? 15 : 0, p, p, p, p);
    return true;
}

int TPCI1240MotionCard::ChangeSpeed(int axis, std::int32_t speed) {
    return P1240MotChgDV(Board(), static_cast<std::uint8_t>(AxisMask(axis)), speed);
}

double TPCI1240MotionCard::GetPosition(int axis) {
    std::int32_t count = 0;
    // The axis test comes first so that a bad index never reaches the library, and ok then also
    // guards the PulsesPerMm lookup below.
    const bool ok = ValidAxis(axis) && P1240MotRdReg(Board(), static_cast<std::uint8_t>(AxisMask(axis)),
                                                     kRealPosition, &count) == 0;
    // With 1000 pulses per millimetre a count of 5000 gives 5.0; a failed read passes 0.0 along
    // with ok false.
    return KeepPosition(axis, ok, ok ? count / PulsesPerMm[axis] : 0.0);
}

std::int32_t TPCI1240MotionCard::ReadLogicalPosition(int axis) {
    std::int32_t count = 0;
    const bool ok = ValidAxis(axis) && P1240MotRdReg(Board(), static_cast<std::uint8_t>(AxisMask(axis)),
                                                     kLogicalPosition, &count) == 0;
    return LogicalFromRead(axis, ok, count);
}

bool TPCI1240MotionCard::WriteLogicalPosition(int axis, std::int32_t pulses) {
    if (!ValidAxis(axis)) return false;
    return P1240MotWrReg(Board(), static_cast<std::uint8_t>(AxisMask(axis)), kLogicalPosition, pulses) == 0;
}

void TPCI1240MotionCard::SetSoftLimits(int axis, std::int32_t forward, std::int32_t reverse) {
    if (!ValidAxis(axis)) return;
    P1240SetCompPLimit(Board(), static_cast<std::uint8_t>(AxisMask(axis)), forward);
    P1240SetCompNLimit(Board(), static_cast<std::uint8_t>(AxisMask(axis)), reverse);
}

std::int32_t TPCI1240MotionCard::AxisMask(int axis) {
    return MaskOf(axis);
}
