/*
 * Derives counts from the stage position, floor-divided by the scale's resolution, plus a stored
 * offset, so loading or zeroing changes the offset and never the stage. Watch has to run as the
 * stage moves: it compares the state with what arming recorded to detect passed marks and new
 * presses. Count and the latches then read the offsets it leaves.
 */
#include "scalecounters.h"

#include <algorithm>

namespace tavro::vendor {

namespace {

// Rounds towards minus infinity, so counts stay evenly spaced through zero: -5 / 2 gives -3, where
// plain division gives -2.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

std::int32_t Wrap(std::int64_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

} // namespace

std::int64_t ScaleCounters::Raw(const sim::MachineState& s, int axis) const {
    if (axis >= 3) return 0;
    const std::int64_t resolution = std::max<std::int64_t>(1, sim::ToNanometres(settings_.resolution[axis]));
    return FloorDiv(s.stage[axis].Position(), resolution);
}

std::int64_t ScaleCounters::MarkRaw(int axis) const {
    const std::int64_t resolution = std::max<std::int64_t>(1, sim::ToNanometres(settings_.resolution[axis]));
    return FloorDiv(sim::ToNanometres(settings_.referenceMark[axis]), resolution);
}

int ScaleCounters::Presses(const sim::MachineState& s, Input input) {
    switch (input) {
    case Input::Probe:
        return s.probe.presses;
    case Input::Pedal:
        return s.pedal.presses;
    default:
        return s.probe.presses + s.pedal.presses;
    }
}

bool ScaleCounters::InputDown(const sim::MachineState& s, Input input) {
    switch (input) {
    case Input::Probe:
        return s.probe.down;
    case Input::Pedal:
        return s.pedal.down;
    default:
        return s.probe.down || s.pedal.down;
    }
}

void ScaleCounters::Watch(const sim::MachineState& s) {
    for (int i = 0; i < 3; ++i) {
        Mark& m = marks_[i];
        if (!m.armed) continue;
        const std::int64_t now = s.stage[i].Position();
        const std::int64_t mark = sim::ToNanometres(settings_.referenceMark[i]);
        // One step may jump over the mark, so a change of side counts as well as an exact hit.
        if ((m.lastNm < mark) != (now < mark) || now == mark) {
            m.armed = false;
            // Taken from the mark, not the present position: mark at 1000, stage seen at 1003,
            // count 3.
            offset_[i] = -MarkRaw(i);
        }
        m.lastNm = now;
    }
    // Runs after the marks, so a latch taken in the same call stores counts already zeroed.
    for (Latch& l : latches_) {
        if (!l.armed || Presses(s, l.input) == l.presses) continue;
        l.armed = false;
        l.taken = true;
        for (int i = 0; i < 4; ++i)
            l.counts[i] = Count(s, i);
    }
}

std::int32_t ScaleCounters::Count(const sim::MachineState& s, int axis) const {
    if (axis < 0 || axis > 3) return 0;
    if (axis < 3 && marks_[axis].armed && marks_[axis].mode == MarkMode::HoldAtZero) return 0;
    return Wrap(Raw(s, axis) + offset_[axis]);
}

void ScaleCounters::Load(const sim::MachineState& s, int axis, std::int32_t value) {
    if (axis < 0 || axis > 3) return;
    // A load ends a hold at zero, which would hide the value; a KeepCounting mark stays armed and
    // later replaces it.
    if (axis < 3) marks_[axis].armed = marks_[axis].armed && marks_[axis].mode == MarkMode::KeepCounting;
    offset_[axis] = value - Raw(s, axis);
}

void ScaleCounters::ArmMark(const sim::MachineState& s, int axis, MarkMode mode) {
    if (axis < 0 || axis > 2) {
        if (axis == 3) offset_[3] = 0; // no scale: the mark restarts it at once
        return;
    }
    marks_[axis] = {true, mode, s.stage[axis].Position()};
}

void ScaleCounters::ArmLatch(const sim::MachineState& s, int latch, Input input) {
    Latch& l = latches_[latch];
    l.armed = true;
    l.input = input;
    // An unchanged press total does not fire the latch, so a press made before arming is ignored.
    l.presses = Presses(s, input);
    l.taken = false;
}

void ScaleCounters::Reset() {
    offset_ = {};
    marks_ = {};
    latches_ = {};
}

} // namespace tavro::vendor
