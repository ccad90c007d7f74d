/*
 * Drives the motion card through the OrvaneMot driver calls, nearly all addressed by Board(). Axis
 * numbers become one-bit masks through AxisMask, and where a call takes four values, the mask
 * selects the axes it applies to. The driver answers 0 for success: the bool methods mostly turn
 * that into true, while the int methods hand the raw code on. Failed status reads are recorded in
 * StatusFailed, and position reads go through KeepPosition or LogicalFromRead together with their
 * success flag.
 */
#include "orvanemotioncard.h"

#include "kestin.h"
#include "services.h"

namespace {

constexpr std::uint16_t kWR2 = 8;
constexpr std::uint16_t kRealPosition = 256;
constexpr std::uint16_t kLogicalPosition = 257;
constexpr std::uint16_t kComparePlus = 258;
constexpr std::uint16_t kCompareMinus = 259;
// Used by both SetAxisParameters and SetLineParameters, so a change reaches single-axis and line
// moves alike.
constexpr std::uint8_t kSpeedMultiplier = 50;

std::uint8_t Mask8(std::int32_t mask) {
    return static_cast<std::uint8_t>(mask);
}

} // namespace

TOrvaneMotionCard::~TOrvaneMotionCard() {
    Close();
}

bool TOrvaneMotionCard::Open() {
    std::uint16_t boards = 0;
    OrvaneMotDevAvailable(&boards);
    return OrvaneMotDevOpen(Board()) == 0;
}

bool TOrvaneMotionCard::Close() {
    return OrvaneMotDevClose(Board()) == 0;
}

// Mask 7 is 1 + 2 + 4, the bits of the first three axes.
bool TOrvaneMotionCard::StopAll() {
    return OrvaneMotStop(Board(), 7, 0) == 0;
}

bool TOrvaneMotionCard::StopAxis(int axis) {
    return OrvaneMotStop(Board(), Mask8(AxisMask(axis)), 0) == 0;
}

bool TOrvaneMotionCard::ContinuousMove(int axis, std::uint8_t direction) {
    return OrvaneMotCMove(Board(), Mask8(AxisMask(axis)), ContinuousDirectionMask(axis, direction)) == 0;
}

// A failed read answers true, so a loop waiting for standstill ends instead of hanging. True
// therefore means standstill only while StatusFailed is not set; nothing here resets that flag.
bool TOrvaneMotionCard::IsAllStopped() {
    std::uint8_t busy = 0;
    if (OrvaneMotBusy(Board(), 15, &busy) != 0) {
        tavro::MessageBox("Error", "TAVRO");
        StatusFailed = true;
        return true;
    }
    return busy == 0;
}

// Takes a mask, not an axis number: the third axis is 4, not 2. A failed read ends a wait as in
// IsAllStopped, but without a message.
bool TOrvaneMotionCard::IsAxisStopped(std::uint8_t mask) {
    std::uint8_t busy = 0;
    if (OrvaneMotBusy(Board(), mask, &busy) != 0) {
        StatusFailed = true;
        return true;
    }
    return busy == 0;
}

// A failed read gives 0, which a caller cannot tell from a group with no bit set.
std::uint8_t TOrvaneMotionCard::ReadDigitalInput(std::uint8_t group) {
    std::uint8_t bits = 0;
    if (OrvaneMotDI(Board(), group, &bits) != 0) return 0;
    return bits;
}

bool TOrvaneMotionCard::SelectExternalDriveAxis() {
    // SelectExternalDrive supplies the mask, mode and pulses; the first callback passes them to
    // the card and returns the driver's code.
    return SelectExternalDrive(
        [&](int mask, int mode, std::int32_t pulses) {
            return OrvaneMotExtMode(Board(), Mask8(mask), static_cast<std::uint8_t>(mode), pulses);
        },
        [] { OrvaneMotReset(0); });
}

// The selector is read from input group 8; if that read fails, it is evaluated as 0.
std::int32_t TOrvaneMotionCard::GetExternalPulseCount() {
    return PulseCountOfSelector(ReadDigitalInput(8));
}

void TOrvaneMotionCard::ResetExternalDrive() {
    for (std::uint8_t mask : {1, 2, 4})
        OrvaneMotExtMode(Board(), mask, 8, 1);
}

bool TOrvaneMotionCard::ClearAllAxisErrors() {
    for (int mask : {1, 2, 4, 8})
        ClearAxisError(mask);
    return true;
}

// The card's chip never reports a stalled drive as busy, so there is nothing to recover.
void TOrvaneMotionCard::ClearAxisError(int) {}

// Zeroes the logical counters only. GetPosition reads the real position register, which this does
// not write.
bool TOrvaneMotionCard::ClearAllPositions() {
    return OrvaneMotWrMultiReg(Board(), 15, kLogicalPosition, 0, 0, 0, 0) == 0;
}

bool TOrvaneMotionCard::ClearAxisPosition(int axis) {
    if (!ValidAxis(axis)) return false;
    return OrvaneMotWrMultiReg(Board(), Mask8(AxisMask(axis)), kLogicalPosition, 0, 0, 0, 0) == 0;
}

int TOrvaneMotionCard::ChangeLineArcSpeed(std::int32_t speed) {
    return OrvaneMotChgLineArcDV(Board(), speed);
}

// Always a relative XY interpolation: the card's only linear move.
int TOrvaneMotionCard::LineMove(int, std::uint8_t, std::int32_t d1, std::int32_t d2, std::int32_t,
                                std::int32_t) {
    // Only d1 and d2 reach the driver; the four unnamed arguments have no effect on the move.
    return OrvaneMotLine(Board(), 1, 2, 0, 0, d1, d2, 0);
}

void TOrvaneMotionCard::SetAxisParameters(int axis, std::uint8_t sCurve, std::int32_t startSpeed,
                                          std::int32_t driveSpeed, std::int32_t maxSpeed,
                                          std::int32_t acceleration, std::int32_t jerk) {
    if (!ValidAxis(axis)) return;
    OrvaneMotAxisParaSet(Board(), Mask8(MaskOf(axis)), sCurve, startSpeed, driveSpeed, maxSpeed, acceleration,
                         acceleration, jerk, kSpeedMultiplier);
}

void TOrvaneMotionCard::SetLineParameters(std::uint8_t, std::int32_t startSpeed, std::int32_t driveSpeed,
                                          std::int32_t, std::int32_t acceleration, std::int32_t jerk) {
    OrvaneMotLineParaSet(Board(), 1, startSpeed, driveSpeed, acceleration, jerk, kSpeedMultiplier);
}

void TOrvaneMotionCard::EnableSoftLimits() {
    // Zeroing comes first and moves the origin of ReadLogicalPosition to where the first three
    // axes stand, so positions noted earlier in logical pulses no longer apply.
    OrvaneMotWrMultiReg(Board(), 7, kLogicalPosition, 0, 0, 0, 0);
    std::int32_t wr2[4];
    // Sets the two lowest bits and keeps the others from REG, so 0x0018 becomes 0x001B. REG itself
    // is not updated.
    for (int i = 0; i < 4; ++i)
        wr2[i] = REG[REG_WR2 + i] | 0x0003;
    OrvaneMotWrMultiReg(Board(), 7, kWR2, wr2[0], wr2[1], wr2[2], wr2[3]);
    const KestinSettingTable sd = SD;
    // Mask 7 selects three axes; the fourth pair only fills the driver's argument list.
    OrvaneMotSoftLmtEnable(Board(), 7, sd.COMPP[0], sd.COMPM[0], sd.COMPP[1], sd.COMPM[1], sd.COMPP[2],
                           sd.COMPM[2], sd.COMPP[3], sd.COMPM[3]);
}

int TOrvaneMotionCard::DisableSoftLimits() {
    return OrvaneMotSoftLmtDisable(Board(), 7);
}

// Any absolute value but 0 or 1 is refused. The same converted distance fills all four slots and
// the mask picks the axis. True means the move was handed to the driver; its answer is not part of
// the result.
bool TOrvaneMotionCard::PointToPoint(int axis, std::uint8_t absolute, std::int32_t pulses) {
    if (!ValidAxis(axis) || absolute > 1) return false;
    const std::int32_t p = MotorPulses(axis, pulses);
    OrvaneMotPtP(Board(), Mask8(AxisMask(axis)), absolute == 1 ? 15 : 0, p, p, p, p);
    return true;
}

int TOrvaneMotionCard::ChangeSpeed(int axis, std::int32_t speed) {
    // The cast wraps negative numbers, -1 becoming 4294967295, so the speed must be zero or more.
    const auto s = static_cast<std::uint32_t>(speed);
    return OrvaneMotChgDV(Board(), Mask8(AxisMask(axis)), s, s, s, s);
}

double TOrvaneMotionCard::GetPosition(int axis) {
    std::int32_t count = 0;
    const bool ok =
        ValidAxis(axis) && OrvaneMotRdReg(Board(), Mask8(AxisMask(axis)), kRealPosition, &count) == 0;
    // A count of 1000 at 500 pulses per mm gives 2 mm. The division is skipped after a failure, so
    // an invalid axis never indexes PulsesPerMm.
    return KeepPosition(axis, ok, ok ? count / PulsesPerMm[axis] : 0.0);
}

std::int32_t TOrvaneMotionCard::ReadLogicalPosition(int axis) {
    std::int32_t count = 0;
    const bool ok =
        ValidAxis(axis) && OrvaneMotRdReg(Board(), Mask8(AxisMask(axis)), kLogicalPosition, &count) == 0;
    return LogicalFromRead(axis, ok, count);
}

bool TOrvaneMotionCard::WriteLogicalPosition(int axis, std::int32_t pulses) {
    if (!ValidAxis(axis)) return false;
    // The pulses are written as given, without the MotorPulses conversion that PointToPoint
    // applies.
    return OrvaneMotWrReg(Board(), Mask8(AxisMask(axis)), kLogicalPosition, pulses) == 0;
}

// Writes one axis' compare registers. EnableSoftLimits passes the limits held in SD, not the ones
// given here.
void TOrvaneMotionCard::SetSoftLimits(int axis, std::int32_t forward, std::int32_t reverse) {
    if (!ValidAxis(axis)) return;
    OrvaneMotWrReg(Board(), Mask8(AxisMask(axis)), kComparePlus, forward);
    OrvaneMotWrReg(Board(), Mask8(AxisMask(axis)), kCompareMinus, reverse);
}

std::int32_t TOrvaneMotionCard::AxisMask(int axis) {
    return MaskOf(axis);
}
