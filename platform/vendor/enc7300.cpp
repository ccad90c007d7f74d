/*
 * Answers the encoder card's C calls from counters that follow the simulated machine.
 * Enc7400_Board_Init opens the one card, whose step hook keeps feeding machine states to the
 * counters. The calls take cardMutex, log themselves and reach the counters through OnCard, which
 * enters the machine's lock second. Board_Init returns 1 on success, while the setting calls
 * return 0 on success and 1 on failure. The reading calls return 0 when refused or without a card,
 * which a caller can't tell from a true count of 0.
 */
#include "enc7300.h"

#include "enc7300control.h"
#include "scalecounters.h"

#include <memory>
#include <mutex>

using tavro::sim::Machine;
using tavro::sim::MachineState;
using tavro::vendor::ScaleCounters;

namespace {

// The open card: counters under the machine's lock, watched on every model step.
struct Card {
    // Hooks in last, once the counters exist. The hook must not take cardMutex: the calls hold it
    // before they ask for the machine's lock, and the reverse order could deadlock.
    explicit Card(Machine& m) : machine(m), counters(m) {
        hook = machine.AddStepHook([this](MachineState& s) { counters.Watch(s); });
    }
    ~Card() { machine.RemoveStepHook(hook); }
    // Held by reference, so the machine must outlive the card: the destructor still calls it to
    // remove the hook.
    Machine& machine;
    ScaleCounters counters;
    int hook = 0;
    bool latchArmed = false;
};

std::mutex cardMutex;
std::unique_ptr<Card> card;
Machine* chosen = nullptr;
bool present = true;

tavro::vendor::CallLog& TheLog() {
    static tavro::vendor::CallLog log;
    return log;
}

bool ValidAxis(std::int32_t axis) {
    return axis >= 0 && axis <= 3;
}

// Runs f on the open card's counters under the machine's lock; false without a card.
template <class F> bool OnCard(F f) {
    if (!card) return false;
    card->machine.Access([&](MachineState& s) {
        // Shows the counters the present state first, so f doesn't work on what they saw at an
        // earlier step.
        card->counters.Watch(s);
        f(s, card->counters);
    });
    return true;
}

} // namespace

extern "C" {

std::uint16_t Enc7400_Board_Init() {
    std::lock_guard lock(cardMutex);
    if (TheLog().Enter("Enc7400_Board_Init", {}) || !present) return 0;
    // A new card replaces an open one, so the latch arming starts again from off; a refused call
    // above leaves the open card as it was.
    card = std::make_unique<Card>(chosen ? *chosen : tavro::sim::TheMachine());
    return 1;
}

std::uint16_t Enc7400_Close() {
    std::lock_guard lock(cardMutex);
    TheLog().Enter("Enc7400_Close", {});
    card.reset();
    return 0;
}

std::uint16_t Enc7400_Count_Config(std::int32_t axis, std::int32_t mode) {
    std::lock_guard lock(cardMutex);
    TheLog().Enter("Enc7400_Count_Config", {double(axis), double(mode)});
    return card && ValidAxis(axis) ? 0 : 1;
}

std::int32_t Enc7400_Get_Encoder(std::int32_t axis) {
    std::lock_guard lock(cardMutex);
    std::int32_t count = 0;
    if (TheLog().Enter("Enc7400_Get_Encoder", {double(axis)}) || !ValidAxis(axis)) return 0;
    OnCard([&](MachineState& s, ScaleCounters& c) { count = c.Count(s, axis); });
    return count;
}

std::int32_t Enc7400_Get_LatchValue(std::int32_t axis) {
    std::lock_guard lock(cardMutex);
    std::int32_t count = 0;
    if (TheLog().Enter("Enc7400_Get_LatchValue", {double(axis)}) || !ValidAxis(axis)) return 0;
    // The axes share latch 0, and the axis only picks one count out of the same press.
    OnCard([&](MachineState&, ScaleCounters& c) { count = c.LatchedCounts(0)[axis]; });
    return count;
}

std::uint16_t Enc7400_Read_EZ(std::int32_t group) {
    std::lock_guard lock(cardMutex);
    std::uint16_t status = 0;
    if (TheLog().Enter("Enc7400_Read_EZ", {double(group)})) return 0;
    OnCard([&](MachineState& s, ScaleCounters&) {
        if (ScaleCounters::InputDown(s, ScaleCounters::Input::Probe)) status |= 8;
    });
    return status;
}

std::uint16_t Enc7400_Set_EZ_Logic(std::int32_t axis, std::int32_t logic) {
    std::lock_guard lock(cardMutex);
    if (TheLog().Enter("Enc7400_Set_EZ_Logic", {double(axis), double(logic)}) || !ValidAxis(axis)) return 1;
    const bool done = OnCard([&](MachineState& s, ScaleCounters& c) {
        if (axis == 3) {
            // Remembered because Enc7400_Triger_Reset may re-arm the latch only while this input
            // is on.
            card->latchArmed = logic != 0;
            if (card->latchArmed)
                c.ArmLatch(s, 0, ScaleCounters::Input::Probe);
            else
                c.DisarmLatch(0);
        } else if (logic) {
            c.ArmMark(s, axis, ScaleCounters::MarkMode::KeepCounting);
        } else {
            c.DisarmMark(axis);
        }
    });
    return done ? 0 : 1;
}

std::uint16_t Enc7400_Set_Encoder(std::int32_t axis, std::int32_t count) {
    std::lock_guard lock(cardMutex);
    if (TheLog().Enter("Enc7400_Set_Encoder", {double(axis), double(count)}) || !ValidAxis(axis)) return 1;
    return OnCard([&](MachineState& s, ScaleCounters& c) { c.Load(s, axis, count); }) ? 0 : 1;
}

std::uint16_t Enc7400_Set_Triger_Logic(std::int32_t group, std::int32_t logic) {
    std::lock_guard lock(cardMutex);
    TheLog().Enter("Enc7400_Set_Triger_Logic", {double(group), double(logic)});
    return card ? 0 : 1;
}

// Re-arms the latch for the next press while the latch input is armed.
std::uint16_t Enc7400_Triger_Reset(std::int32_t axis) {
    std::lock_guard lock(cardMutex);
    if (TheLog().Enter("Enc7400_Triger_Reset", {double(axis)}) || !ValidAxis(axis)) return 1;
    return OnCard([&](MachineState& s, ScaleCounters& c) {
        // One re-arm serves all axes, so read the latched values of every axis needed before
        // resetting any of them. A latch still waiting for its press is left alone, and the call
        // reports success all the same.
        if (card->latchArmed && c.Latched(0)) c.ArmLatch(s, 0, ScaleCounters::Input::Probe);
    })
               ? 0
               : 1;
}

} // extern "C"

namespace tavro::vendor::enc7300 {

CallLog& Log() {
    return TheLog();
}

void UseMachine(sim::Machine* machine) {
    std::lock_guard lock(cardMutex);
    chosen = machine;
}

void SetPresent(bool on) {
    std::lock_guard lock(cardMutex);
    present = on;
}

bool Open() {
    std::lock_guard lock(cardMutex);
    return card != nullptr;
}

void Reset() {
    std::lock_guard lock(cardMutex);
    card.reset();
    chosen = nullptr;
    present = true;
    TheLog().Reset();
}

} // namespace tavro::vendor::enc7300
