#pragma once
// Counters on the simulated machine's linear scales, as the counter boards keep them: the scale
// count plus a loaded offset, reference-mark zeroing (the count restarts at 0 at the mark), and
// latches that take all counts on an input's press. Kept under the machine's lock: every member
// takes the state that Machine::Access or a step hook hands over.

#include "machine.h"

#include <array>
#include <cstdint>

namespace tavro::vendor {

class ScaleCounters {
public:
    enum class MarkMode {
        HoldAtZero,   // the count reads 0 from the arming until the mark
        KeepCounting, // the count runs on until the mark clears it
    };
    enum class Input { Probe, Pedal, Either };

    explicit ScaleCounters(const sim::Machine& machine) : settings_(machine.Settings()) {}

    // Follows the stage: marks passed by armed axes, presses seen by armed latches.
    void Watch(const sim::MachineState& s);
    // Axis 0..2 the stage's scales; 3 a counter without a scale (only loads change it).
    std::int32_t Count(const sim::MachineState& s, int axis) const;
    void Load(const sim::MachineState& s, int axis, std::int32_t value);
    void ArmMark(const sim::MachineState& s, int axis, MarkMode mode);
    void DisarmMark(int axis) { marks_[axis].armed = false; }
    bool MarkArmed(int axis) const { return marks_[axis].armed; }

    // Latch `latch` (0 or 1) takes the four counts at the next press of its input.
    void ArmLatch(const sim::MachineState& s, int latch, Input input);
    void DisarmLatch(int latch) { latches_[latch].armed = false; }
    bool Latched(int latch) const { return latches_[latch].taken; }
    std::array<std::int32_t, 4> LatchedCounts(int latch) const { return latches_[latch].counts; }
    static bool InputDown(const sim::MachineState& s, Input input);
    void Reset();

private:
    std::int64_t Raw(const sim::MachineState& s, int axis) const;
    std::int64_t MarkRaw(int axis) const;
    static int Presses(const sim::MachineState& s, Input input);

    struct Mark {
        bool armed = false;
        MarkMode mode = MarkMode::HoldAtZero;
        std::int64_t lastNm = 0;
    };
    struct Latch {
        bool armed = false;
        Input input = Input::Probe;
        int presses = 0;
        bool taken = false;
        std::array<std::int32_t, 4> counts{};
    };
    sim::MachineSettings settings_;
    std::array<std::int64_t, 4> offset_{};
    std::array<Mark, 3> marks_{};
    std::array<Latch, 2> latches_{};
};

} // namespace tavro::vendor
