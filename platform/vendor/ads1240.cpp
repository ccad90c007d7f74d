/*
 * Answers the P1240 calls of a four-axis motion card by driving a simulated machine. A call locks
 * the card, is logged, may be failed by a fault rule, and is refused unless board 0 is open; then
 * it checks its arguments and works on the card's state or, inside Machine::Access, on the axis
 * movers. Callers count in pulses and the movers in finer units, so positions, distances and
 * speeds are converted on the way. The functions at the end let a test set up and inspect the same
 * card.
 */
#include "ads1240.h"

#include "ads1240control.h"
#include "machine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <vector>

using tavro::sim::AxisMover;
using tavro::sim::Machine;
using tavro::sim::MachineState;
using tavro::sim::SpeedProfile;
using tavro::vendor::ads1240::AxisState;

namespace {

enum Status : std::int32_t {
    kOk = 0,
    kNoBoard = 1,
    kBadArgument = 2,
    kDefaultFault = 5,
};

// These three ids are handled apart by ReadRegister and WriteRegister; other ids are plain
// storage.
constexpr std::uint16_t kRealPosition = 256;
constexpr std::uint16_t kLogicalPosition = 257;
constexpr std::uint16_t kSoftLimitSwitch = 532;
// Only this value turns the limits on; with any other value in the switch register, targets pass
// unclamped.
constexpr std::int32_t kSoftLimitsOn = 3;

struct AxisData {
    AxisState state;
    std::int64_t realOffset = 0; // count = pulses from the machine + offset
    std::int64_t logicalOffset = 0;
    std::map<std::uint16_t, std::int32_t> registers;
    // Stays set after the move has ended, so a reader must also ask whether the axis is busy.
    double lineShare = 0; // share of the vector speed while in a linear move
};

AxisState InitialAxis() {
    AxisState a;
    a.startSpeed = 1000;
    a.driveSpeed = 10000;
    a.acceleration = 100000;
    a.compPlus = 0x7FFFFFFF;
    // The lowest 32-bit value, built by subtraction because the literal 0x80000000 would be
    // unsigned. With both limits at their extremes, no 32-bit target is clamped.
    a.compMinus = -0x7FFFFFFF - 1;
    return a;
}

struct Card {
    bool open = false;
    std::array<AxisData, 4> axes;
    std::array<std::uint8_t, 4> inputs{};
    // The vector profile of linear moves, kept apart from the axes' own speeds and set by
    // P1240MotAxisParaSet with an axis mask of 0.
    std::int32_t lineStart = 1000, lineDrive = 10000, lineAcceleration = 100000;
    std::map<std::string, std::int32_t, std::less<>> faultStatus;
    Machine* machine = nullptr;
    // The fourth axis is no part of the machine's stage, so the card owns its mover, with a range
    // of 2^40 units either way.
    AxisMover u{-(std::int64_t{1} << 40), std::int64_t{1} << 40};

    Card() {
        for (AxisData& a : axes)
            a.state = InitialAxis();
    }
};

// Guards card. The helpers below expect it held and must not lock it themselves, since std::mutex
// is not recursive.
std::mutex cardMutex;
Card card;

tavro::vendor::CallLog& TheLog() {
    static tavro::vendor::CallLog log;
    return log;
}

Machine& TheModel() {
    return card.machine ? *card.machine : tavro::sim::TheMachine();
}

// Logs the call; a fault rule's status when one makes it fail, else 0.
std::int32_t Enter(std::string_view name, std::initializer_list<double> args) {
    if (!TheLog().Enter(name, args)) return kOk;
    // A rule without a status of its own fails the call with 5. A status set to 0 lets the call go
    // on, since callers stop only on a nonzero one.
    const auto it = card.faultStatus.find(name);
    return it == card.faultStatus.end() ? kDefaultFault : it->second;
}

bool Usable(std::uint8_t board) {
    return board == 0 && card.open;
}

AxisMover& Mover(MachineState& s, int i) {
    if (i < 3) return s.stage[i];
    // Nothing else moves this axis on in time, so it is brought up to the machine's clock before
    // each use.
    card.u.Advance(s.nowUs);
    return card.u;
}

// Mover units in one pulse: 1000 pulses per mm give 1e6 / 1000 = 1000 units. A setting of 0 or
// less falls back to 500, and the fourth axis counts one to one.
double UnitsPerPulse(int i) {
    if (i >= 3) return 1.0;
    const double perMm = TheModel().Settings().pulsesPerMm[i];
    return perMm > 0 ? 1e6 / perMm : 500.0;
}

// Rounds down on both sides of zero, so each pulse is equally wide: at 500 units per pulse, 1500
// is pulse 3 and -1 is pulse -1. The small addend keeps a quotient that lands just under a whole
// number from losing a pulse.
std::int64_t Pulses(MachineState& s, int i) {
    return static_cast<std::int64_t>(std::floor(Mover(s, i).Position() / UnitsPerPulse(i) + 1e-9));
}

// The count that move targets and software limits refer to; the real position has its own offset
// and plays no part in moves.
std::int64_t Logical(MachineState& s, int i) {
    return Pulses(s, i) + card.axes[i].logicalOffset;
}

// Scales the axis's speeds from pulses to mover units: a drive speed of 10000 at 500 units per
// pulse becomes 5000000. The one acceleration fills both of the last two fields.
SpeedProfile Profile(int i, double share = 1.0) {
    const AxisState& a = card.axes[i].state;
    const double unit = UnitsPerPulse(i) * share;
    return {a.startSpeed * unit, a.driveSpeed * unit, a.acceleration * unit, a.acceleration * unit};
}

// A logical target kept inside the software limits while they are on.
std::int64_t Limited(int i, std::int64_t target) {
    const AxisState& a = card.axes[i].state;
    if (a.softLimitSwitch != kSoftLimitsOn) return target;
    return std::clamp<std::int64_t>(target, a.compMinus, a.compPlus);
}

void DriveTo(MachineState& s, int i, std::int64_t logicalTarget, const SpeedProfile& profile) {
    AxisMover& mover = Mover(s, i);
    const std::int64_t delta = Limited(i, logicalTarget) - Logical(s, i);
    // Already at the target, or clamped back to the present count: the mover gets no command.
    if (delta == 0) return;
    // The distance is added to the mover's exact position, not to the rounded pulse count, so a
    // fraction of a pulse is carried along. From count 100 to 150 at 500 units per pulse moves it
    // by 25000.
    mover.MoveTo(mover.Position() + static_cast<std::int64_t>(std::llround(delta * UnitsPerPulse(i))),
                 profile, s.nowUs);
}

std::int32_t ReadRegister(MachineState& s, int i, std::uint16_t id) {
    AxisData& a = card.axes[i];
    switch (id) {
    case kRealPosition:
        return static_cast<std::int32_t>(Pulses(s, i) + a.realOffset);
    case kLogicalPosition:
        return static_cast<std::int32_t>(Logical(s, i));
    case kSoftLimitSwitch:
        return a.state.softLimitSwitch;
    default:
        // A register never written is created here and reads 0.
        return a.registers[id];
    }
}

// Writing a position moves nothing; it shifts the offset so the axis reads the value where it
// stands. At 700 pulses, writing 100 stores -600. A new logical position also shifts where
// absolute targets and software limits lie on the machine.
void WriteRegister(MachineState& s, int i, std::uint16_t id, std::int32_t value) {
    AxisData& a = card.axes[i];
    switch (id) {
    case kRealPosition:
        a.realOffset = value - Pulses(s, i);
        break;
    case kLogicalPosition:
        a.logicalOffset = value - Pulses(s, i);
        break;
    case kSoftLimitSwitch:
        a.state.softLimitSwitch = value;
        break;
    default:
        a.registers[id] = value;
    }
}

// Bit 0 is the first axis: a mask of 5 visits axes 0 and 2. Bits above the fourth are ignored.
template <class F> void ForMasked(std::uint8_t axes, F f) {
    for (int i = 0; i < 4; ++i)
        if (axes & (1 << i)) f(i);
}

// A group is named by a single bit; 0 or a combination such as 3 gives -1.
int GroupIndex(std::uint8_t group) {
    switch (group) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 4:
        return 2;
    case 8:
        return 3;
    default:
        return -1;
    }
}

} // namespace

// The lock is declared in the calling function's own scope and lasts until it returns, so this
// belongs once at the top, not inside a block. Logging comes before the argument checks, so
// refused calls are logged too.
#define ADS_ENTER(name, ...)                                                                                 \
    std::lock_guard lock(cardMutex);                                                                         \
    if (const std::int32_t fault = Enter(name, {__VA_ARGS__}); fault != kOk) return fault;

extern "C" {

std::int32_t P1240MotDevOpen(std::uint8_t board) {
    std::lock_guard lock(cardMutex);
    if (const std::int32_t fault = Enter("P1240MotDevOpen", {}); fault != kOk) return fault;
    if (board != 0) return kNoBoard;
    card.open = true;
    TheModel().Access([&](MachineState& s) {
        // The counters start at 0 wherever the axes stand.
        for (int i = 0; i < 4; ++i) {
            // An axis at 700 pulses gets offset -700. Opening a card that is already open zeroes
            // the counters again; speeds, limits and stored registers stay.
            card.axes[i].realOffset = card.axes[i].logicalOffset = -Pulses(s, i);
            card.axes[i].lineShare = 0;
        }
    });
    return kOk;
}

std::int32_t P1240MotDevClose(std::uint8_t board) {
    ADS_ENTER("P1240MotDevClose")
    if (!Usable(board)) return kNoBoard;
    // Running axes are not stopped; later calls are refused until the card is opened again.
    card.open = false;
    return kOk;
}

std::int32_t P1240MotStop(std::uint8_t board, std::uint8_t axes, std::uint8_t slowDownAxes) {
    ADS_ENTER("P1240MotStop", double(axes), double(slowDownAxes))
    if (!Usable(board)) return kNoBoard;
    TheModel().Access([&](MachineState& s) {
        // A bit in slowDownAxes turns Stop's first argument to false: axes 3 with slowDownAxes 1
        // passes false for axis 0 and true for axis 1. Bits outside axes have no effect.
        ForMasked(axes, [&](int i) { Mover(s, i).Stop(!(slowDownAxes & (1 << i)), s.nowUs); });
    });
    return kOk;
}

std::int32_t P1240MotAxisBusy(std::uint8_t board, std::uint8_t axes) {
    ADS_ENTER("P1240MotAxisBusy", double(axes))
    if (!Usable(board)) return kNoBoard;
    // One busy axis among those selected is enough; an empty mask reports not busy.
    bool busy = false;
    TheModel().Access(
        [&](MachineState& s) { ForMasked(axes, [&](int i) { busy = busy || Mover(s, i).Busy(); }); });
    return busy ? kP1240Busy : kOk;
}

std::int32_t P1240MotCmove(std::uint8_t board, std::uint8_t axes, std::uint8_t minusAxes) {
    ADS_ENTER("P1240MotCmove", double(axes), double(minusAxes))
    if (!Usable(board)) return kNoBoard;
    TheModel().Access([&](MachineState& s) {
        ForMasked(axes, [&](int i) {
            const int direction = (minusAxes & (1 << i)) ? -1 : 1;
            // Takes the axis out of any linear move, so a later change of the vector speed leaves
            // it alone.
            card.axes[i].lineShare = 0;
            if (card.axes[i].state.softLimitSwitch == kSoftLimitsOn) {
                // With the limits on, a jog is a drive to the limit ahead.
                const AxisState& a = card.axes[i].state;
                DriveTo(s, i, direction > 0 ? a.compPlus : a.compMinus, Profile(i));
            } else {
                Mover(s, i).Drive(direction, Profile(i), s.nowUs);
            }
        });
    });
    return kOk;
}

std::int32_t P1240MotDI(std::uint8_t board, std::uint8_t group, std::uint8_t* bits) {
    ADS_ENTER("P1240MotDI", double(group))
    if (!Usable(board)) return kNoBoard;
    const int index = GroupIndex(group);
    if (index < 0 || !bits) return kBadArgument;
    *bits = card.inputs[index];
    return kOk;
}

std::int32_t P1240MotExtMode(std::uint8_t board, std::uint8_t axes, std::uint8_t mode, std::int32_t pulses) {
    ADS_ENTER("P1240MotExtMode", double(axes), double(mode), double(pulses))
    if (!Usable(board)) return kNoBoard;
    // The mode is only recorded, for Axis() to report; no axis moves.
    ForMasked(axes, [&](int i) {
        card.axes[i].state.externalMode = mode;
        card.axes[i].state.externalPulses = pulses;
    });
    return kOk;
}

// Stops all axes and clears the external mode; counters, speeds, limits and registers are kept.
std::int32_t P1240MotReset(std::uint8_t board) {
    ADS_ENTER("P1240MotReset")
    if (!Usable(board)) return kNoBoard;
    TheModel().Access([&](MachineState& s) {
        for (int i = 0; i < 4; ++i) {
            Mover(s, i).Stop(true, s.nowUs);
            card.axes[i].state.externalMode = 0;
            card.axes[i].state.externalPulses = 0;
        }
    });
    return kOk;
}

std::int32_t P1240MotRdMutiReg(std::uint8_t board, std::uint8_t axes, std::uint16_t id, std::int32_t* x,
                               std::int32_t* y, std::int32_t* z, std::int32_t* u) {
    ADS_ENTER("P1240MotRdMutiReg", double(axes), double(id))
    if (!Usable(board)) return kNoBoard;
    std::int32_t* out[4] = {x, y, z, u};
    // Every pointer needed is checked before any is written, so a refused call changes no output.
    // Pointers of unselected axes may be null.
    for (int i = 0; i < 4; ++i)
        if ((axes & (1 << i)) && !out[i]) return kBadArgument;
    TheModel().Access(
        [&](MachineState& s) { ForMasked(axes, [&](int i) { *out[i] = ReadRegister(s, i, id); }); });
    return kOk;
}

std::int32_t P1240MotWrMutiReg(std::uint8_t board, std::uint8_t axes, std::uint16_t id, std::int32_t x,
                               std::int32_t y, std::int32_t z, std::int32_t u) {
    ADS_ENTER("P1240MotWrMutiReg", double(axes), double(id), double(x), double(y), double(z), double(u))
    if (!Usable(board)) return kNoBoard;
    const std::int32_t values[4] = {x, y, z, u};
    TheModel().Access(
        [&](MachineState& s) { ForMasked(axes, [&](int i) { WriteRegister(s, i, id, values[i]); }); });
    return kOk;
}

std::int32_t P1240MotChgLineArcDV(std::uint8_t board, std::int32_t speed) {
    ADS_ENTER("P1240MotChgLineArcDV", double(speed))
    if (!Usable(board)) return kNoBoard;
    if (speed <= 0) return kBadArgument;
    // Kept for later linear moves as well as applied to the running one.
    card.lineDrive = speed;
    TheModel().Access([&](MachineState& s) {
        // A speed of 5000 with shares 0.6 and 0.8 gives the two axes 3000 and 4000 pulses. Axes at
        // rest or on moves of their own are passed over.
        for (int i = 0; i < 4; ++i)
            if (card.axes[i].lineShare > 0 && Mover(s, i).Busy())
                Mover(s, i).ChangeDriveSpeed(speed * card.axes[i].lineShare * UnitsPerPulse(i), s.nowUs);
    });
    return kOk;
}

std::int32_t P1240MotLine(std::uint8_t board, std::uint8_t axes, std::uint8_t absolute, std::int32_t d1,
                          std::int32_t d2, std::int32_t d3, std::int32_t d4) {
    ADS_ENTER("P1240MotLine", double(axes), double(absolute), double(d1), double(d2), double(d3), double(d4))
    if (!Usable(board)) return kNoBoard;
    std::vector<int> list;
    ForMasked(axes, [&](int i) { list.push_back(i); });
    if (list.size() < 2) return kBadArgument;
    const std::int32_t given[4] = {d1, d2, d3, d4};
    TheModel().Access([&](MachineState& s) {
        std::array<double, 4> delta{};
        double length = 0;
        for (std::size_t k = 0; k < list.size(); ++k) {
            const int i = list[k];
            // Distances are packed in the order of the selected axes: with mask 5, axis 0 takes d1
            // and axis 2 takes d2. Here absolute is one flag for the whole move, and only 1 counts
            // as set.
            const std::int64_t target = absolute == 1 ? given[k] : Logical(s, i) + given[k];
            // Limits are applied before the length is taken, so the shares follow the distances
            // really travelled.
            delta[i] = static_cast<double>(Limited(i, target) - Logical(s, i));
            length += delta[i] * delta[i];
        }
        length = std::sqrt(length);
        // No axis has anywhere to go; returning here also avoids dividing by zero below.
        if (length == 0) return;
        // Each axis takes its share of the vector profile, so all arrive together.
        for (int i : list) {
            // Distances of 300 and 400 give length 500 and shares 0.6 and 0.8; at a vector speed
            // of 10000 the axes run at 6000 and 8000.
            const double share = std::abs(delta[i]) / length;
            card.axes[i].lineShare = share;
            if (share == 0) continue;
            const double unit = UnitsPerPulse(i) * share;
            const SpeedProfile profile{card.lineStart * unit, card.lineDrive * unit,
                                       card.lineAcceleration * unit, card.lineAcceleration * unit};
            DriveTo(s, i, Logical(s, i) + static_cast<std::int64_t>(delta[i]), profile);
        }
    });
    return kOk;
}

std::int32_t P1240MotAxisParaSet(std::uint8_t board, std::uint8_t axes, std::uint8_t sCurve,
                                 std::int32_t startSpeed, std::int32_t driveSpeed, std::int32_t maxSpeed,
                                 std::int32_t acceleration, std::int32_t jerk) {
    ADS_ENTER("P1240MotAxisParaSet", double(axes), double(sCurve), double(startSpeed), double(driveSpeed),
              double(maxSpeed), double(acceleration), double(jerk))
    if (!Usable(board)) return kNoBoard;
    if (startSpeed <= 0 || driveSpeed < startSpeed || acceleration <= 0) return kBadArgument;
    // An empty mask selects the vector profile of linear moves instead of no axis.
    if (axes == 0) {
        card.lineStart = startSpeed;
        card.lineDrive = driveSpeed;
        card.lineAcceleration = acceleration;
        return kOk;
    }
    // Used from the next move on; a running one keeps its profile. The S-curve, maximum speed and
    // jerk values are logged but not used.
    ForMasked(axes, [&](int i) {
        AxisState& a = card.axes[i].state;
        a.startSpeed = startSpeed;
        a.driveSpeed = driveSpeed;
        a.acceleration = acceleration;
    });
    return kOk;
}

std::int32_t P1240MotPtp(std::uint8_t board, std::uint8_t axes, std::uint8_t absoluteAxes, std::int32_t x,
                         std::int32_t y, std::int32_t z, std::int32_t u) {
    ADS_ENTER("P1240MotPtp", double(axes), double(absoluteAxes), double(x), double(y), double(z), double(u))
    if (!Usable(board)) return kNoBoard;
    const std::int32_t values[4] = {x, y, z, u};
    TheModel().Access([&](MachineState& s) {
        ForMasked(axes, [&](int i) {
            card.axes[i].lineShare = 0;
            // Absolute or relative is chosen axis by axis: with axes 3, absoluteAxes 1 and 500 for
            // both, axis 0 goes to 500 and axis 1 goes 500 further. Values belong to fixed axes
            // here, unlike in P1240MotLine.
            const std::int64_t target = (absoluteAxes & (1 << i)) ? values[i] : Logical(s, i) + values[i];
            DriveTo(s, i, target, Profile(i));
        });
    });
    return kOk;
}

std::int32_t P1240MotChgDV(std::uint8_t board, std::uint8_t axes, std::int32_t speed) {
    ADS_ENTER("P1240MotChgDV", double(axes), double(speed))
    if (!Usable(board)) return kNoBoard;
    if (speed <= 0) return kBadArgument;
    TheModel().Access([&](MachineState& s) {
        ForMasked(axes, [&](int i) {
            // Stored for the axis's later moves; the mover is told as well, so a running move
            // changes speed.
            card.axes[i].state.driveSpeed = speed;
            Mover(s, i).ChangeDriveSpeed(speed * UnitsPerPulse(i), s.nowUs);
        });
    });
    return kOk;
}

std::int32_t P1240MotRdReg(std::uint8_t board, std::uint8_t axis, std::uint16_t id, std::int32_t* value) {
    ADS_ENTER("P1240MotRdReg", double(axis), double(id))
    if (!Usable(board)) return kNoBoard;
    // The lowest set bit chooses the axis: a mask of 6 reads axis 1.
    int i = 0;
    while (i < 4 && !(axis & (1 << i)))
        ++i;
    if (i == 4 || !value) return kBadArgument;
    TheModel().Access([&](MachineState& s) { *value = ReadRegister(s, i, id); });
    return kOk;
}

std::int32_t P1240MotWrReg(std::uint8_t board, std::uint8_t axes, std::uint16_t id, std::int32_t value) {
    ADS_ENTER("P1240MotWrReg", double(axes), double(id), double(value))
    if (!Usable(board)) return kNoBoard;
    TheModel().Access(
        [&](MachineState& s) { ForMasked(axes, [&](int i) { WriteRegister(s, i, id, value); }); });
    return kOk;
}

std::int32_t P1240SetCompPLimit(std::uint8_t board, std::uint8_t axes, std::int32_t value) {
    ADS_ENTER("P1240SetCompPLimit", double(axes), double(value))
    if (!Usable(board)) return kNoBoard;
    // Counts only while the soft limit switch is on, and from the next move; a running one keeps
    // its target.
    ForMasked(axes, [&](int i) { card.axes[i].state.compPlus = value; });
    return kOk;
}

std::int32_t P1240SetCompNLimit(std::uint8_t board, std::uint8_t axes, std::int32_t value) {
    ADS_ENTER("P1240SetCompNLimit", double(axes), double(value))
    if (!Usable(board)) return kNoBoard;
    ForMasked(axes, [&](int i) { card.axes[i].state.compMinus = value; });
    return kOk;
}

} // extern "C"

namespace tavro::vendor::ads1240 {

CallLog& Log() {
    return TheLog();
}

// Sets only what a failing call returns; whether it fails is decided by the log's rules.
void SetFaultStatus(std::string_view name, std::int32_t status) {
    std::lock_guard lock(cardMutex);
    card.faultStatus[std::string(name)] = status;
}

// Null goes back to the shared machine. The caller keeps ownership, and the counter offsets stay
// as they were until the card is opened again.
void UseMachine(sim::Machine* machine) {
    std::lock_guard lock(cardMutex);
    card.machine = machine;
}

void SetInput(std::uint8_t group, std::uint8_t bits) {
    std::lock_guard lock(cardMutex);
    if (const int index = GroupIndex(group); index >= 0) card.inputs[index] = bits;
}

AxisState Axis(int axis) {
    std::lock_guard lock(cardMutex);
    // A copy taken under the lock; an axis out of range gives a default AxisState, without the
    // starting values of InitialAxis.
    return axis >= 0 && axis < 4 ? card.axes[axis].state : AxisState{};
}

bool Open() {
    std::lock_guard lock(cardMutex);
    return card.open;
}

void Reset() {
    std::lock_guard lock(cardMutex);
    // Closes the card and drops its offsets, registers, inputs, fault statuses and chosen machine.
    // The machine's own axes stay where they are.
    card = Card{};
    // Cleared in place, so a reference obtained from Log() stays valid.
    TheLog().Reset();
}

} // namespace tavro::vendor::ads1240
