/*
 * Turns pedal presses into stage points at the lens centre. A worker thread only keeps the pace:
 * it posts a pass to the manager's own thread and waits until that pass reports back, so passes do
 * not pile up. A pass, or a timer tick, polls a trigger, which reads its input and takes a point
 * when released turns to pressed. The pause, stop and pass flags sit in one block under a mutex.
 * StartPedal leaves the manager paused and the board unarmed; a button click arms the input and
 * starts the polling.
 */
#include "triggermanager.h"

#include "enc7300.h"
#include "inifile.h"
#include "measureui.h"
#include "merrow.h"
#include "ostrel.h"
#include "serialport.h"

#include <QAbstractButton>

namespace {

// Handed out by reference and looked up again at each use, so a set swapped in by SetPedalLibrary
// also serves triggers assigned earlier.
TPedalLibrary& Library() {
    static TPedalLibrary library = DefaultPedalLibrary();
    return library;
}

void DefaultTaker(TMeasureUI& owner, int x, int y, TShiftState shift, TMouseButton button) {
    owner.TakeStagePoint(x, y, shift, button);
}

TStagePointTaker& Taker() {
    static TStagePointTaker taker = DefaultTaker;
    return taker;
}

bool NeedsBoard(std::int8_t type) { return type == 1 || type == 2 || type == 6; }

} // namespace

TPedalLibrary DefaultPedalLibrary() {
    TPedalLibrary l;
    l.ScaleEnable = qmz_EXTERNAL_READ_ENABLE;
    l.ScaleDisable = qmz_EXTERNAL_READ_DISABLE;
    l.ScalePin = qmzEXTERNAL_PIN_VALUE_SCALE;
    l.ScaleReadValue = qmz_EXTERNAL_READ_VALUE;
    l.PciEnable1 = Pci_EXTERNAL_READ_ENABLE1;
    l.PciDisable1 = Pci_EXTERNAL_READ_DISABLE1;
    l.PciPin = Pci_EXTERNAL_PIN_VALUE_SCALE;
    l.PciReadValue = Pci_EXTERNAL_READ_VALUE;
    l.EncSetEZLogic = Enc7400_Set_EZ_Logic;
    l.EncSetTriggerLogic = Enc7400_Set_Triger_Logic;
    l.EncReadEZ = Enc7400_Read_EZ;
    return l;
}

TPedalLibrary SetPedalLibrary(TPedalLibrary library) {
    std::swap(Library(), library);
    return library;
}

TStagePointTaker SetStagePointTaker(TStagePointTaker taker) {
    // An empty function would throw when called, so passing one brings the default back.
    if (!taker) taker = DefaultTaker;
    std::swap(Taker(), taker);
    return taker;
}

// ---- TTrigger ----

void TTrigger::Assign(TMeasureUI* owner, std::int8_t type, TRS232COM* foot, TCounterCard* counterCard) {
    Owner = owner;
    PedalType = type;
    Foot = foot;
    CounterCard = counterCard;
    lastDown_ = false;
    // The lambda keeps this record's address, which stays valid because TTrigger cannot be copied
    // or moved.
    OnTrigger = [this] { Poll(); };
}

bool TTrigger::EnableExternalRead() { return SwitchExternalRead(true); }

bool TTrigger::DisableExternalRead() { return SwitchExternalRead(false); }

bool TTrigger::SwitchExternalRead(bool on) {
    if (!CounterCard || !NeedsBoard(PedalType)) return false;
    TPedalLibrary& l = Library();
    switch (PedalType) {
    case 1:
        return (on ? l.ScaleEnable() : l.ScaleDisable()) != 0;
    case 2:
        return on ? l.PciEnable1() : l.PciDisable1();
    // Only type 6 gets here, as NeedsBoard lets through 1, 2 and 6 alone.
    default:
        l.EncSetEZLogic(3, on ? 1 : 0);
        if (on) l.EncSetTriggerLogic(0, 128);
        return true;
    }
}

bool TTrigger::ReadPressed() {
    TPedalLibrary& l = Library();
    switch (PedalType) {
    case 0:
        return Foot && Foot->IsPedalDown();
    case 1: {
        // This input is low when pressed, so pin starts at 1: a call that leaves it unwritten
        // reads as released.
        std::uint8_t pin = 1;
        return l.ScalePin(&pin) != 0 && pin == 0;
    }
    case 2: {
        std::uint8_t input0 = 0, input1 = 0;
        return l.PciPin(&input0, &input1) && input1 != 0;
    }
    case 6:
        // Only bit 3 counts: 0x0A reads as pressed, 0x07 as released.
        return (l.EncReadEZ(0) & 8) != 0;
    default:
        return false;
    }
}

void TTrigger::Poll() {
    if (polling_ || PedalType < 0 || PedalType == 3 || PedalType == 4 || PedalType == 5 || PedalType > 6)
        return;
    polling_ = true;
    const bool down = ReadPressed();
    // Reads of up, down, down, up, down take points at the second and the fifth poll; holding the
    // pedal adds none.
    const bool pressEdge = down && !lastDown_;
    lastDown_ = down;
    if (pressEdge) TakePoint();
    polling_ = false;
}

void TTrigger::TakePoint() {
    // The latched values of the press are read to re-arm the latch; the point comes from the
    // stage reader like every other stage point.
    TPedalLibrary& l = Library();
    float x = 0, y = 0, z = 0, u = 0;
    if (PedalType == 1) l.ScaleReadValue(&x, &y, &z);
    if (PedalType == 2) l.PciReadValue(&x, &y, &z, &u);
    // Tested after the latch reads above, so the latch is re-armed even without an owner.
    if (!Owner) return;
    Owner->PedalBusy = true;
    const auto [cx, cy] = Owner->Measure.GetLensCentre();
    Taker()(*Owner, cx, cy, TShiftState(), mbLeft);
    Owner->PedalBusy = false;
}

// ---- TTriggerManager ----

TTriggerManager::TTriggerManager(bool createSuspended) {
    // Set before start(), so the new thread finds the flag at its first wait and needs no lock
    // here.
    shared_->paused = createSuspended;
    start();
}

TTriggerManager::~TTriggerManager() { Stop(); }

void TTriggerManager::FireTriggers() {
    if (First.OnTrigger) First.OnTrigger();
    if (Second.OnTrigger) Second.OnTrigger();
}

void TTriggerManager::Resume() {
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->stop) return;
        shared_->paused = false;
    }
    shared_->wake.notify_all();
}

// Does not wait for a pass already running; one still queued finds paused set and polls nothing.
void TTriggerManager::Suspend() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->paused = true;
    }
    shared_->wake.notify_all();
}

bool TTriggerManager::Paused() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->paused;
}

void TTriggerManager::Stop() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stop = true;
        shared_->paused = false;
    }
    shared_->wake.notify_all();
    // The thread never waits for this one once stop is set, so joining cannot deadlock.
    if (QThread::currentThread() != this) wait();
}

void TTriggerManager::run() {
    Shared& s = *shared_;
    std::unique_lock lock(s.mutex);
    auto nextPass = std::chrono::steady_clock::now();
    for (;;) {
        s.wake.wait(lock, [&] { return s.stop || !s.paused; });
        if (s.stop) return;
        // Keep the pace; a pause or stop meanwhile goes back to the top.
        if (s.wake.wait_until(lock, nextPass, [&] { return s.stop || s.paused; })) continue;
        // Counted from now, not from the previous deadline, so a slow pass is not followed by a
        // burst: one done after 5 ms leaves 15 ms to wait, one done after 500 ms none.
        nextPass = std::chrono::steady_clock::now() + kPassInterval;
        // Must be cleared before the pass is posted. Cleared later, it could wipe out the report
        // of a pass already finished, and the wait below would not end.
        s.passDone = false;
        lock.unlock();
        // Posted to this object, which lives on the user-interface thread; destroying it drops
        // a pass still queued.
        QMetaObject::invokeMethod(this, [this] { RunQueuedPass(); }, Qt::QueuedConnection);
        lock.lock();
        s.wake.wait(lock, [&] { return s.stop || s.passDone; });
    }
}

void TTriggerManager::RunQueuedPass() {
    // Keeps the mutex and flags alive if the manager is destroyed while a trigger runs; past
    // FireTriggers use keep, not shared_.
    const std::shared_ptr<Shared> keep = shared_;
    bool run = false;
    {
        std::lock_guard lock(keep->mutex);
        run = !keep->stop && !keep->paused;
    }
    // Called without the lock, because a trigger may end up in Stop or Suspend, which take the
    // same mutex.
    if (run) FireTriggers();
    {
        std::lock_guard lock(keep->mutex);
        // Set for a skipped pass too, or the thread would go on waiting for it.
        keep->passDone = true;
    }
    keep->wake.notify_all();
}

// ---- Start-up ----

TPedalStart StartPedal(const tavro::TIniFile& config, bool motorized, TMeasureUI* owner, TCounterCard* counterCard) {
    TPedalStart start;
    const int type = config.ReadInteger("KERNEL", "PedalType", 0);
    if (type == -1 || motorized) return start;
    constexpr int kWithoutPedalText = 6201;
    const std::string port = config.ReadString("KERNEL", "PedalPort", "COM2");
    // A name that names no port leaves the pedal out; one that names a missing port is told below.
    if (type == 0 && tavro::serial::RefuseUnusablePort(port, kWithoutPedalText)) return start;
    start.Manager = std::make_unique<TTriggerManager>(true);
    if (type == 0) {
        start.ButtonVisible = true;
        start.Foot = std::make_unique<TRS232COM>();
        start.Foot->Open(port);
        start.Manager->First.Assign(owner, 0, start.Foot.get(), nullptr);
    } else if (NeedsBoard(static_cast<std::int8_t>(type))) {
        start.ButtonVisible = true;
        start.Manager->First.Assign(owner, static_cast<std::int8_t>(type), nullptr, counterCard);
    }
    return start;
}

// ---- Controls ----

TPedalControls::TPedalControls(TTriggerManager* manager, QAbstractButton* threadButton, QAbstractButton* timerButton)
    : manager_(manager), threadButton_(threadButton), timerButton_(timerButton) {
    PedalTm.setInterval(kTimerIntervalMs);
    connect(&PedalTm, &QTimer::timeout, this, [this] { PedalTmTimer(); });
}

void TPedalControls::Btn_RS232FootInputClick() {
    if (!manager_) return;
    threadOn_ = !threadOn_;
    if (threadOn_) {
        manager_->First.EnableExternalRead();
        // With the timer already polling, rearming would make a pedal still held down count as a
        // second press.
        if (!timerOn_) manager_->First.Rearm();
        manager_->Resume();
    } else {
        manager_->First.DisableExternalRead();
        manager_->Suspend();
    }
    if (threadButton_) threadButton_->setChecked(threadOn_);
}

void TPedalControls::Btn_PCIFootClick() {
    if (!manager_) return;
    timerOn_ = !timerOn_;
    if (timerOn_) {
        manager_->First.EnableExternalRead();
        if (!threadOn_) manager_->First.Rearm();
        PedalTm.start();
    } else {
        manager_->First.DisableExternalRead();
        PedalTm.stop();
    }
    if (timerButton_) timerButton_->setChecked(timerOn_);
}

void TPedalControls::PedalTmTimer() {
    // Polls the same record as the thread's pass, so with both running they share the last state
    // and one press still takes one point.
    if (manager_) manager_->First.Poll();
}
