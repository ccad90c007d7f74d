/*
 * Takes the place of a real card in tests: motion commands are written to Log, and the moves take
 * effect within the call itself. Distances in pulses are converted to millimetres and added to the
 * raw values of the attached counter, so code that reads the scale sees the stage move. Busy time
 * is played separately, by IsAllStopped counting BusyAsks down. The fourth axis, the zoom, has no
 * scale and is kept as a count in Logical. Tests set the public fields beforehand to shape
 * shortfalls and failures.
 */
#pragma once
// A motion card for tests that records its calls as text.

#include "motioncard.h"
#include "testcounter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using Calls = std::vector<std::string>;

// A motion card that records its calls as text and moves a test reader's raw values: each
// move stops `Short` millimetres before its end.
class TRecordingCard final : public TMotionCard {
public:
    Calls Log;
    // Not owned. While it is null, moves are logged but shift nothing.
    TTestCounter* Reader = nullptr;
    double Short = 0.0;
    int BusyAsks = 0;        // IsAllStopped answers false this many times
    bool FailStatus = false; // IsAllStopped cannot read the state
    // Runs before the answer is worked out, so it can still change BusyAsks or FailStatus for that
    // same ask.
    std::function<void()> OnAsk;
    // The logical counts the point-to-point moves leave; a zoom (U) move stops ZoomShort pulses
    // before its end, as a stop during it would leave it.
    std::array<std::int32_t, 4> Logical{};
    std::int32_t ZoomShort = 0;

    // Builds entries such as "PointToPoint(0,0,500)": the separator is empty before the first
    // argument and a comma afterwards. Callers turn std::uint8_t into int, since a stream would
    // print it as a character.
    template <class... A> void Note(const char* name, A... args) {
        std::ostringstream out;
        out << name << "(";
        [[maybe_unused]] const char* sep = "";
        ((out << sep << args, sep = ","), ...);
        out << ")";
        Log.push_back(out.str());
    }
    void Move(int axis, double mm) {
        // A zero distance has to leave here, as copysign would otherwise turn it into a shift by
        // Short.
        if (!Reader || mm == 0) return;
        // Short takes the sign of the move: -2 mm with Short 0.1 adds -1.9.
        Reader->Raw[axis] += static_cast<float>(mm - std::copysign(Short, mm));
    }

    bool Open() override { return true; }
    bool Close() override { return true; }
    bool StopAll() override {
        Note("StopAll");
        return true;
    }
    bool StopAxis(int a) override {
        Note("StopAxis", a);
        return true;
    }
    bool ContinuousMove(int a, std::uint8_t d) override {
        Note("ContinuousMove", a, int(d));
        return true;
    }
    bool IsAllStopped() override {
        if (OnAsk) OnAsk();
        if (FailStatus) StatusFailed = true;
        // With BusyAsks at 2 the answers are false, false, then true. A failed status does not
        // alter the answer, so callers must look at StatusFailed.
        return BusyAsks-- <= 0;
    }
    // Uses up the same countdown as IsAllStopped, whichever axis is asked for.
    bool IsAxisStopped(std::uint8_t) override { return IsAllStopped(); }
    std::uint8_t ReadDigitalInput(std::uint8_t) override { return 0; }
    bool SelectExternalDriveAxis() override { return false; }
    std::int32_t GetExternalPulseCount() override { return 2; }
    void ResetExternalDrive() override {}
    bool ClearAllAxisErrors() override { return true; }
    void ClearAxisError(int) override {}
    bool ClearAllPositions() override { return true; }
    bool ClearAxisPosition(int) override { return true; }
    int ChangeLineArcSpeed(std::int32_t) override { return 0; }
    int LineMove(int mask, std::uint8_t absolute, std::int32_t d1, std::int32_t d2, std::int32_t,
                 std::int32_t) override {
        Note("LineMove", mask, int(absolute), d1, d2);
        Move(0, d1 / PulsesPerMm[0]);
        Move(1, d2 / PulsesPerMm[1]);
        return 0;
    }
    void SetAxisParameters(int a, std::uint8_t s, std::int32_t sv, std::int32_t dv, std::int32_t mv,
                           std::int32_t ac, std::int32_t j) override {
        Note("SetAxisParameters", a, int(s), sv, dv, mv, ac, j);
    }
    void SetLineParameters(std::uint8_t s, std::int32_t sv, std::int32_t dv, std::int32_t mv, std::int32_t ac,
                           std::int32_t j) override {
        Note("SetLineParameters", int(s), sv, dv, mv, ac, j);
    }
    void EnableSoftLimits() override {}
    int DisableSoftLimits() override { return 0; }
    bool PointToPoint(int a, std::uint8_t absolute, std::int32_t p) override {
        Note("PointToPoint", a, int(absolute), p);
        // Move adds a distance, so an absolute target on the first three axes is logged without
        // shifting the counter.
        if (a < 3 && absolute == 0) Move(a, p / PulsesPerMm[a]);
        if (a == 3) {
            const std::int32_t from = Logical[3], end = absolute ? p : from + p;
            // The shortfall is capped at the length of the move, so the zoom cannot end behind its
            // start. From 100 by 500 with ZoomShort 20 it stops at 580; by -500 it stops at -380.
            const std::int32_t shortBy = std::min(ZoomShort, std::abs(end - from));
            Logical[3] = end > from ? end - shortBy : end + shortBy;
        }
        return true;
    }
    int ChangeSpeed(int a, std::int32_t s) override {
        Note("ChangeSpeed", a, s);
        return 0;
    }
    double GetPosition(int) override { return 0; }
    std::int32_t ReadLogicalPosition(int a) override {
        if (FailStatus) StatusFailed = true;
        // The mask keeps the index within the four counts.
        return Logical[static_cast<std::size_t>(a & 3)];
    }
    bool WriteLogicalPosition(int, std::int32_t) override { return true; }
    void SetSoftLimits(int, std::int32_t, std::int32_t) override {}
    std::int32_t AxisMask(int a) override { return 1 << a; }
};
