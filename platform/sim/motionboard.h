#pragma once
// The simulated four-axis motion board, answering the driver's requests through the device layer
// under the motion board interface class: register writes (0x222000), register reads (0x222004),
// arming the interrupt (0x222008) and handing over the interrupt event (0x22200C). WR0's axis bits
// select the axes of the per-axis registers that follow. Tests read the registers and the
// commands written.
//
// Its X, Y and Z drive the machine's stage through the stage's own movers (pulses per millimetre
// from the settings); U is a mover of its own. Drives run at SV·M, V·M and A·125·M pulses per
// second (M = 8000000 / R) and fixed drives end exactly P pulses on. The logical and real
// positions are offsets from the physical position. All its state is kept under the machine's
// lock, and it steps with the machine, on the machine's clock alone (strobe widths included).
// A decelerating stop of an interpolating axis slows the whole path down, as the board does.
// Inputs the mode registers enable stop a drive at their active level (SetInputs sets the pins).

#include "deviceio.h"
#include "machine.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace tavro::sim {

// {FD79D321-1D48-4C12-9778-8C6D09B6EF2E}
inline constexpr deviceio::GUID kMotionBoardClass{
    0xFD79D321, 0x1D48, 0x4C12, {0x97, 0x78, 0x8C, 0x6D, 0x09, 0xB6, 0xEF, 0x2E}};

struct MotionAxisRegisters {
    std::uint16_t wr1 = 0, wr2 = 0, wr3 = 0;
    std::uint16_t rr1 = 0, rr2 = 0, rr3 = 0;
    // Parameters as the commands 0x00..0x0C took them from WR6/WR7.
    std::int32_t R = 8000000;
    std::uint16_t K = 0, A = 0, D = 0, SV = 0, V = 0;
    std::int32_t P = 0, C = 0, LP = 0, EP = 0, compP = 0, compM = 0;
};

struct MotionBoardRegisters {
    std::uint16_t wr0 = 0, wr4 = 0, wr5 = 0, wr6 = 0, wr7 = 0, ext = 0;
    std::uint16_t rr0 = 0, rr4 = 0xFFFF, rr5 = 0xFFFF, rr6 = 0, rr7 = 0; // inputs: 0xFF an axis, all open
    std::uint8_t selected = 0;                                           // axis bits of the last WR0 write
    std::array<MotionAxisRegisters, 4> axes{};
};

// A command written to WR0 with the data registers at that moment.
struct MotionCommand {
    std::uint16_t word;
    std::uint16_t wr6;
    std::uint16_t wr7;
};

class MotionBoard : public deviceio::Device {
public:
    MotionBoard(Machine& machine, int id);
    ~MotionBoard() override;
    MotionBoard(const MotionBoard&) = delete;
    MotionBoard& operator=(const MotionBoard&) = delete;

    bool Control(const deviceio::Request& request, deviceio::DWORD& returned,
                 deviceio::DWORD& error) override;

    int Id() const { return id_; }
    MotionBoardRegisters Registers() const;
    std::vector<MotionCommand> Commands() const;
    void ClearCommands();
    bool Armed() const;
    std::shared_ptr<deviceio::Event> HandedEvent() const;
    // The input registers (X and Y; Z and U), 0xFF each when nothing is wired.
    void SetInputs(std::uint16_t rr4, std::uint16_t rr5);
    // The widths of the laser strobes seen on Z's outputs 6 and 7 (WR3 bits 10 and 11).
    struct Strobe {
        int bit;
        std::chrono::microseconds width;
    };
    std::vector<Strobe> Strobes() const;
    // How many bit-pattern sets the board has run since it was made.
    int PatternSetsRun() const;
    void Closed(deviceio::HANDLE handle) override;
    // The logical and real positions and the driving state of an axis (0 X .. 3 U).
    std::int32_t LogicalPosition(int axis) const;
    std::int32_t RealPosition(int axis) const;
    bool Driving(int axis) const;

private:
    struct AxisState {
        int pending = 0; // a drive command held until the release, 0 for none
        std::int64_t lpOffset = 0;
        std::int64_t epOffset = 0;
    };
    // A running linear or circular interpolation: a path parameter from 0 to its length in
    // thousandths of a pulse, driven by a mover at axis 1's profile, places the axes each step.
    struct Interpolation {
        bool active = false;
        bool circle = false;
        bool stopping = false; // a decelerating stop: the path slows down short of its end
        int count = 0;
        std::array<int, 3> axes{};
        std::array<std::int64_t, 3> startPulses{};
        std::array<std::int64_t, 3> startUnits{};
        std::array<std::int64_t, 3> finish{}; // line: distances; circle: the end point
        double length = 0;                    // pulses
        double centreU = 0, centreV = 0, radius = 0, startAngle = 0, sweep = 0;
        double deceleration = 0; // of the path, for a stop even without automatic deceleration
        AxisMover path{0, std::int64_t(1) << 50};
    };
    // A bit-pattern drive: the staging words that offsets 8 to 28 fill while the pattern
    // registers are on, the stack of sets, and the run.
    struct PatternRun {
        bool registers = false;
        std::array<std::uint16_t, 6> staging{};
        std::deque<std::array<std::uint16_t, 6>> stack;
        bool running = false;
        int axisCount = 2;
        std::array<int, 3> axes{};
        std::int64_t startUs = 0;
        std::int64_t periodsRun = 0;
        double periodRate = 0;
        bool interrupt = false;
        int setsRun = 0;
    };
    // Interrupt causes: what each axis showed at the last step.
    struct Seen {
        bool geCompM = false, geCompP = false, busy = false;
        double acceleration = 0;
    };

    // Register decoding (motionboard.cpp).
    bool Write(MachineState& s, std::uint16_t offset, std::uint16_t value, deviceio::DWORD& error);
    bool Read(MachineState& s, std::uint16_t offset, std::uint16_t& value, deviceio::DWORD& error);
    void Command(MachineState& s, std::uint16_t word);
    bool BoardCommand(MachineState& s, std::uint8_t code);
    void AxisCommand(MachineState& s, int i, std::uint8_t code);
    void Latch(MachineState& s, std::uint8_t code);
    std::int32_t Data32() const;
    // The lowest selected axis (X when none is).
    int SelectedAxis() const;
    // Drives, limits and status (motiondrives.cpp).
    void StartDrive(MachineState& s, int i, int code);
    void StopAxis(MachineState& s, int i, bool sudden);
    void PowerOn(MachineState& s);
    void Step(MachineState& s);
    void UpdateStatus(MachineState& s);
    void WatchLimits(MachineState& s, int i);
    void WatchInputs(MachineState& s, int i);
    void ClearStopCauses(int i);
    // IN0 to IN3 in bits 0-3, in-position 6, alarm 7.
    std::uint8_t InputPins(int i) const;
    bool Blocked(MachineState& s, int i, int direction);
    AxisMover& Mover(MachineState& s, int i) const;
    double UnitsPerPulse(int i) const;
    std::int64_t Pulses(MachineState& s, int i) const;
    SpeedProfile Profile(int i) const;
    double Multiplier(int i) const;
    // Interpolation (motioninterpolation.cpp).
    void StartInterpolation(MachineState& s, std::uint8_t code);
    void StepInterpolation(MachineState& s);
    void StopInterpolation(MachineState& s, bool sudden);
    bool Interpolates(int axis) const;
    void PlaceInterpolation(MachineState& s, bool finished);
    void PlacePulses(MachineState& s, int k, std::int64_t pulses);
    // Bit patterns (motionpatterns.cpp).
    void StartPattern(MachineState& s, std::uint8_t code);
    void RunPattern(MachineState& s);
    void MovePulse(MachineState& s, int i, int direction);
    // Interrupts and strobes (motionsignals.cpp).
    void WatchInterrupts(MachineState& s, int i);
    void Raise(int axis, int cause);
    void Signal();
    void WatchStrobes(MachineState& s, std::uint16_t value);

    Machine& machine_;
    int id_;
    int hook_ = 0;
    // Guarded by the machine's lock.
    MotionBoardRegisters regs_;
    std::vector<MotionCommand> commands_;
    bool armed_ = false;
    bool hold_ = false;
    std::shared_ptr<deviceio::Event> event_;
    std::array<AxisState, 4> axes_{};
    Interpolation interpolation_;
    bool autoDecelerate_ = true;
    PatternRun pattern_;
    bool signal_ = false;
    std::array<Seen, 4> seen_{};
    // When each strobe line went high, on the machine's clock.
    std::array<std::int64_t, 2> strobeHighUs_{};
    std::vector<Strobe> strobes_;
    mutable AxisMover u_{-(std::int64_t(1) << 40), std::int64_t(1) << 40};
};

// Registers a board in the device layer; returns its device id.
deviceio::DeviceId InstallMotionBoard(const std::shared_ptr<MotionBoard>& board);
// The machine's boards from its settings (one per ID switch), registered in the device layer.
std::vector<std::shared_ptr<MotionBoard>> InstallMotionBoards(Machine& machine);

} // namespace tavro::sim
