/*
 * Implements the counter card's interface in memory, leaving the position arithmetic to the base
 * class. GetPosition passes NextRaw to ChainedPosition as the source of raw values, while
 * ReadLatched passes the Latched array to LatchedPosition. Sessions and the external read calls
 * simply succeed.
 */
#pragma once
// A scale reader for tests: the raw board values are whatever the test sets, a script of values per
// axis is read first (one per raw read), and the reference marks it is asked to arm are recorded.

#include "countercard.h"

#include <deque>
#include <vector>

class TTestCounter : public TCounterCard {
public:
    std::array<float, 3> Raw{};
    // With {1, 2} scripted and Raw at 5, successive reads give 1, 2, 5, 5.
    std::array<std::deque<float>, 3> Script;
    std::array<float, 3> Latched{};
    // Counts scripted and plain reads alike.
    std::array<int, 3> RawReads{};
    std::vector<int> ArmedMarks;
    bool Open = false;

    // Inside a destructor the call resolves to this class's CloseSession, even if a further
    // derived class overrides it.
    ~TTestCounter() override { CloseSession(); }

    bool OpenSession(float resolution) override {
        SetDisplayResolution(resolution);
        SetResolutionMulFactor(1.0f);
        Open = true;
        return true;
    }
    bool CloseSession() override {
        Open = false;
        return true;
    }
    void SetDisplayResolution(float resolution) override { DisplayResolution = resolution; }
    void SetResolutionMulFactor(float factor) override { MulFactor = factor; }
    // Clears the resting value but leaves queued script values, which are still read first.
    void ZeroAxis(int axis) override { Raw[axis] = 0; }
    void RefZeroAxis(int axis) override { ArmedMarks.push_back(axis); }
    // Leaves 0, 1, 2 in ArmedMarks, in that order.
    void RefZeroAll() override {
        for (int axis = 0; axis < 3; ++axis)
            RefZeroAxis(axis);
    }
    double GetPosition(int axis) override {
        return ChainedPosition(axis, [this](int a) { return NextRaw(a); });
    }
    double ReadLatched(int axis) override { return LatchedPosition(axis, Latched); }
    bool SearchRefMarkXY() override { return SearchOwnRefMarkXY(5); }
    bool SearchRefMarkZ() override { return SearchOwnRefMarkZ(5); }
    bool ExternalReadEnable0() override { return true; }
    bool ExternalReadDisable0() override { return true; }
    bool ExternalPinValue0(bool* active) override {
        *active = false;
        return true;
    }
    bool ExternalReadEnable1() override { return true; }
    bool ExternalReadDisable1() override { return true; }
    bool ExternalPinValue1(bool* active) override {
        *active = false;
        return true;
    }

private:
    // The axis indexes the arrays unchecked, so it must be 0 to 2.
    float NextRaw(int axis) {
        ++RawReads[axis];
        if (Script[axis].empty()) return Raw[axis];
        const float value = Script[axis].front();
        Script[axis].pop_front();
        return value;
    }
};
