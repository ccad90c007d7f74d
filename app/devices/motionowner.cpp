#include "motionowner.h"

#include "cnc.h"

#include <algorithm>
#include <utility>

void TDeviceUses::ShutDownWhenUnused(std::function<void()> shutdown) {
    if (!shutdown) return;
    if (count_ == 0) {
        shutdown();
        return;
    }
    // The first shutdown asked for is the one that runs; a later close finds it pending.
    if (!pending_) pending_ = std::move(shutdown);
}

void TDeviceUses::Release() {
    if (--count_ > 0 || !pending_) return;
    std::exchange(pending_, nullptr)();
}

int TMotionOwner::AddJogEnder(std::function<void()> end) {
    jogEnders_.push_back({nextId_, std::move(end)});
    return nextId_++;
}

void TMotionOwner::RemoveJogEnder(int id) {
    std::erase_if(jogEnders_, [id](const TJogEnder& e) { return e.Id == id; });
}

void TMotionOwner::StopEveryMotion() {
    ++generation_;
    // A jog ender that reaches the stage again (a stick released) must not recurse into here.
    if (stopping_) return;
    stopping_ = true;
    cnc_.Stop();
    // A copy: an ender may remove itself.
    const std::vector<TJogEnder> enders = jogEnders_;
    for (const TJogEnder& e : enders)
        if (e.End) e.End();
    // The enders may have commanded a last stop of their own; the jog state is at rest.
    TCNC::MouseJog = {};
    TCNC::StickJog = {};
    stopping_ = false;
}
