#pragma once
// The one owner of "stop every motion". However the program or a run ends, pauses or is
// interrupted (a close and its questions, Esc, a system close, the X server gone, a failed step, a
// modal window over a jog), the stage stops through StopEveryMotion: every axis gets a decelerating
// stop, every jog source lets go, the waits in progress give up (the stage controller's stop
// latch) and a new motion generation begins, so a call that returns late can tell that what it
// served was stopped meanwhile.
//
// The devices are shut down only once no wait loop uses them (TDeviceUses): a close that comes in
// the middle of a settling move leaves the devices to the move's own return.

#include <cstdint>
#include <functional>
#include <vector>

class TCNC;

// The wait loops and moves that use the devices hold a use while they run; a shutdown asked for
// meanwhile runs when the last use ends, and the waits give up at their next pass.
class TDeviceUses {
public:
    class TUse {
    public:
        explicit TUse(TDeviceUses& uses) : uses_(&uses) { ++uses_->count_; }
        ~TUse() { uses_->Release(); }
        TUse(const TUse&) = delete;
        TUse& operator=(const TUse&) = delete;

    private:
        TDeviceUses* uses_;
    };

    TDeviceUses() = default;
    TDeviceUses(const TDeviceUses&) = delete;
    TDeviceUses& operator=(const TDeviceUses&) = delete;

    [[nodiscard]] TUse Use() { return TUse(*this); }
    bool InUse() const { return count_ > 0; }
    // Runs the shutdown now when nothing uses the devices, else when the last use ends.
    void ShutDownWhenUnused(std::function<void()> shutdown);
    // A shutdown waits for the uses to end: they should give up.
    bool ShutdownPending() const { return static_cast<bool>(pending_); }

private:
    void Release();

    int count_ = 0;
    std::function<void()> pending_;
};

class TMotionOwner {
public:
    explicit TMotionOwner(TCNC& cnc) : cnc_(cnc) {}
    TMotionOwner(const TMotionOwner&) = delete;
    TMotionOwner& operator=(const TMotionOwner&) = delete;

    // A source of jogs (the stick's polling, the mouse drag, the simulator's hand) says how it
    // lets go; the id removes it again.
    int AddJogEnder(std::function<void()> end);
    void RemoveJogEnder(int id);

    // Every axis stopped, every jog ended, the waits in progress told to give up, a new
    // generation begun. Safe to call at any time, also without devices.
    void StopEveryMotion();
    // Grows with every stop: what began in an older generation was stopped.
    std::uint64_t Generation() const { return generation_; }

    TCNC& Cnc() { return cnc_; }

private:
    struct TJogEnder {
        int Id;
        std::function<void()> End;
    };
    TCNC& cnc_;
    std::vector<TJogEnder> jogEnders_;
    int nextId_ = 1;
    std::uint64_t generation_ = 0;
    bool stopping_ = false;
};
