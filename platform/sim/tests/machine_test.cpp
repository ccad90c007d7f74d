/*
 * Checks the machine model's motion on two levels. The machine tests command moves and jogs in
 * millimetres, let time pass and compare the exact nanometre position, the scale count and the
 * limit and reference states. The axis test drives one mover directly, passing it the time with
 * each call. Most machine tests share a hand-advanced clock, so their durations are repeatable;
 * the last one runs on real time and therefore polls with a bound.
 */
#include "machine.h"

#include <cmath>
#include <gtest/gtest.h>
#include <thread>

using namespace tavro::sim;

namespace {

// A machine whose time passes only when the test advances the clock, so nothing moves between two
// statements.
struct ManualMachine {
    explicit ManualMachine(MachineSettings settings = {})
        : clock(std::make_shared<ManualClock>()), machine(std::move(settings), clock) {}
    // Advances 1 ms at a time until the axis is idle; returns the milliseconds it was busy.
    int RunUntilIdle(Axis axis) {
        int ms = 0;
        // The cap of 100000 ms keeps an axis that does not come to rest, such as a jog without a
        // limit in reach, from hanging the test.
        while (machine.Busy(axis) && ms < 100000) {
            clock->Advance(1);
            ++ms;
        }
        return ms;
    }
    // Declared before the machine because members are initialised in this order and the machine's
    // initialiser takes the clock.
    std::shared_ptr<ManualClock> clock;
    Machine machine;
};

} // namespace

TEST(Machine, MovesTakeTheProfilesTimeAndScalesCountExactDecimals) {
    struct Case {
        double resolution;
        // Counts are whole steps rounded down: 12.3456 mm at 0.001 is 12345.6, so 12345, and after
        // going back 7.0001 mm, 5.3455 mm gives 5345. At 0.0001 both positions are whole counts,
        // so a floating-point error just below 53455 would show.
        std::int64_t afterFirst, afterBoth;
    } cases[] = {{0.001, 12345, 5345}, {0.0005, 24691, 10691}, {0.0001, 123456, 53455}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resolution);
        MachineSettings settings;
        settings.resolution[0] = c.resolution;
        ManualMachine m(settings);
        const SpeedProfile profile = m.machine.JogProfile();
        m.machine.MoveBy(Axis::X, 12.3456);
        EXPECT_TRUE(m.machine.Busy(Axis::X));
        const double first = AxisMover::TrapezoidSeconds(12345600, profile) * 1000;
        // Time is stepped in whole milliseconds, so the measured duration may exceed the computed
        // one by up to one step.
        EXPECT_NEAR(m.RunUntilIdle(Axis::X), first, 1.0);
        EXPECT_EQ(m.machine.PositionNm(Axis::X), 12345600);
        EXPECT_EQ(m.machine.Count(Axis::X), c.afterFirst);
        m.machine.MoveBy(Axis::X, -7.0001);
        const double second = AxisMover::TrapezoidSeconds(7000100, profile) * 1000;
        EXPECT_NEAR(m.RunUntilIdle(Axis::X), second, 1.0);
        EXPECT_EQ(m.machine.PositionNm(Axis::X), 5345500);
        EXPECT_EQ(m.machine.Count(Axis::X), c.afterBoth);
        // The second move ends at 5.3455 mm without coming back to the mark, so the flag must have
        // been kept from the first.
        EXPECT_TRUE(m.machine.ReferenceSeen(Axis::X)); // the mark at 0.5 mm was crossed
        EXPECT_FALSE(m.machine.ReferenceSeen(Axis::Y));
    }
    // Below zero the count floors: -0.0005 mm at 0.001 is count -1.
    ManualMachine m;
    m.machine.PlaceAt(Axis::Y, -0.0005);
    // Cutting off the fraction of -0.5 would give 0 instead.
    EXPECT_EQ(m.machine.Count(Axis::Y), -1);
}

TEST(Machine, StopsAtTheTravelLimitTheSameHoweverTimeIsStepped) {
    MachineSettings settings;
    settings.maximum[0] = 5;
    settings.minimum[1] = -3;
    ManualMachine fine(settings), coarse(settings);
    for (ManualMachine* m : {&fine, &coarse}) {
        m->machine.MoveTo(Axis::X, 8);
        m->machine.Jog(Axis::Y, -1);
    }
    // The same 500 ms in small steps and in one: the single step has to find the limit inside it,
    // not run past it.
    for (int i = 0; i < 500; ++i)
        fine.clock->Advance(1);
    coarse.clock->Advance(500);
    for (Axis axis : {Axis::X, Axis::Y}) {
        EXPECT_EQ(fine.machine.PositionNm(axis), coarse.machine.PositionNm(axis));
        EXPECT_FALSE(fine.machine.Busy(axis));
        EXPECT_FALSE(coarse.machine.Busy(axis));
    }
    EXPECT_EQ(fine.machine.PositionNm(Axis::X), 5000000);
    EXPECT_EQ(fine.machine.LimitState(Axis::X), AxisMover::Limit::Plus);
    EXPECT_EQ(fine.machine.PositionNm(Axis::Y), -3000000);
    EXPECT_EQ(fine.machine.LimitState(Axis::Y), AxisMover::Limit::Minus);
    // A drive away from the limit leaves it.
    fine.machine.MoveBy(Axis::X, -1);
    fine.RunUntilIdle(Axis::X);
    // The relative move counts from where the axis stopped, 5 mm, not from the unreached target of
    // 8 mm.
    EXPECT_EQ(fine.machine.PositionNm(Axis::X), 4000000);
    EXPECT_EQ(fine.machine.LimitState(Axis::X), AxisMover::Limit::None);
}

TEST(AxisMover, DrivesStopsAndSpeedChangesEndWhereTheyShould) {
    const SpeedProfile profile{1000, 10000, 100000, 50000};
    // Takes the time by reference, so later calls on the same mover continue from where this run
    // ended. One step is 1000 time units, a millisecond.
    const auto run = [](AxisMover& m, std::int64_t& now, int maxMs) {
        for (int i = 0; i < maxMs && m.Busy(); ++i)
            m.Advance(now += 1000);
    };
    {
        // A trapezoid: 10000 units; the time is the sum of its phases.
        AxisMover m(-1000000, 1000000);
        std::int64_t now = 0;
        m.MoveTo(10000, profile, now);
        const double expected =
            (10000.0 - 1000) / 100000 + (10000.0 - 1000) / 50000 +
            (10000 - (10000.0 * 10000 - 1000 * 1000) / 200000 - (10000.0 * 10000 - 1000 * 1000) / 100000) /
                10000;
        // With this profile: 0.09 s speeding up over 495 units, 0.18 s slowing down over 990, and
        // the remaining 8515 at full speed in 0.8515 s, 1.1215 s in all.
        EXPECT_NEAR(AxisMover::TrapezoidSeconds(10000, profile), expected, 1e-12);
        m.Advance(now += 5000);
        EXPECT_GT(m.Position(), 0);
        EXPECT_LT(m.Position(), 10000);
        m.ChangeDriveSpeed(4000, now); // slower midway: still lands on the target
        run(m, now, 10000);
        EXPECT_EQ(m.Position(), 10000);
        EXPECT_EQ(m.Speed(), 0);
    }
    {
        // A short move never reaches the drive speed (triangle), and ends on target.
        AxisMover m(-1000000, 1000000);
        std::int64_t now = 0;
        m.MoveTo(-37, profile, now);
        run(m, now, 1000);
        EXPECT_EQ(m.Position(), -37);
    }
    {
        // Continuous drive, then a decelerating stop: still after the deceleration's distance.
        AxisMover m(-1000000, 1000000);
        std::int64_t now = 0;
        m.Drive(1, profile, now);
        // The 0.2 s outlast the 0.09 s of acceleration, so the full drive speed is reached before
        // the stop.
        m.Advance(now += 200000);
        EXPECT_DOUBLE_EQ(m.Speed(), 10000);
        const std::int64_t at = m.Position();
        m.Stop(false, now);
        EXPECT_TRUE(m.Busy());
        run(m, now, 1000);
        EXPECT_FALSE(m.Busy());
        // Slowing from 10000 to 1000 at 50000 takes 990 units; the tolerance allows for whole-unit
        // positions.
        EXPECT_NEAR(m.Position() - at, (10000.0 * 10000 - 1000 * 1000) / 100000, 1.0);
        // A sudden stop stands still at once.
        m.Drive(-1, profile, now);
        m.Advance(now += 50000);
        const std::int64_t here = m.Position();
        m.Stop(true, now);
        m.Advance(now += 50000);
        EXPECT_EQ(m.Position(), here);
        EXPECT_FALSE(m.Busy());
    }
}

TEST(Machine, RealClockModelsComeAndGoCleanly) {
    // Each machine is destroyed while its jog may still be running; the loop passes if that
    // neither crashes nor hangs.
    for (int i = 0; i < 20; ++i) {
        Machine machine;
        machine.Jog(Axis::X, 1);
        machine.SetPedal(i % 2 == 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Machine machine;
    machine.MoveBy(Axis::Z, 0.01);
    // Waits at least 5 s before giving up; the position check then fails if the move has not
    // finished.
    for (int i = 0; i < 2500 && machine.Busy(Axis::Z); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(machine.PositionNm(Axis::Z), 10000);
}
