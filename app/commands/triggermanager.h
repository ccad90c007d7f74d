#pragma once
// The foot pedal: one trigger record per pedal source, polled by a worker thread that hands every
// poll to the user-interface thread, or by the main window's 250 ms timer. A press takes one
// stage point at the lens centre, as a left-button press on the live image would. Every device
// call and every point runs on the user-interface thread, and polls never overlap.

#include "rs232foot.h"
#include "shiftstate.h"

#include <QObject>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class QAbstractButton;
class TCounterCard;
class TMeasureUI;

namespace tavro {
class TIniFile;
}

// The board calls the pedal reads and arms; tests replace them with fakes.
struct TPedalLibrary {
    // Scale box (type 1).
    std::function<std::int32_t()> ScaleEnable, ScaleDisable;
    std::function<std::int32_t(std::uint8_t* pin)> ScalePin;
    std::function<std::int32_t(float*, float*, float*)> ScaleReadValue;
    // PCI counter card (type 2).
    std::function<bool()> PciEnable1, PciDisable1;
    std::function<bool(std::uint8_t* input0, std::uint8_t* input1)> PciPin;
    std::function<bool(float*, float*, float*, float*)> PciReadValue;
    // Encoder card (type 6).
    std::function<std::uint16_t(std::int32_t, std::int32_t)> EncSetEZLogic, EncSetTriggerLogic;
    std::function<std::uint16_t(std::int32_t)> EncReadEZ;
};
// The libraries themselves.
TPedalLibrary DefaultPedalLibrary();
// Installs the calls the triggers use; returns the previous set.
TPedalLibrary SetPedalLibrary(TPedalLibrary library);

// How a pedal press reaches the measurement; tests record it instead.
using TStagePointTaker = std::function<void(TMeasureUI& owner, int x, int y, TShiftState shift, TMouseButton button)>;
TStagePointTaker SetStagePointTaker(TStagePointTaker taker);

class TTrigger {
public:
    TTrigger() = default;
    TTrigger(const TTrigger&) = delete;
    TTrigger& operator=(const TTrigger&) = delete;

    TMeasureUI* Owner = nullptr;         // not owned
    std::function<void()> OnTrigger;     // empty: not assigned
    std::int8_t PedalType = -1;
    TRS232COM* Foot = nullptr;           // type 0; not owned
    TCounterCard* CounterCard = nullptr; // types 1, 2, 6; only tested for presence

    // Arms (disarms) the pedal input of the board of types 1, 2 and 6 with a counter card; false
    // for every other case, where nothing is called.
    bool EnableExternalRead();
    bool DisableExternalRead();
    // One poll: a point on the press edge only. A poll raised while one runs (a timer tick inside
    // a message box of the point input) does nothing.
    void Poll();
    // Polling starts: the pedal counts as released, so a pedal already held takes one point.
    void Rearm() { lastDown_ = false; }
    // Assigns the record to a pedal source, with Poll as its OnTrigger.
    void Assign(TMeasureUI* owner, std::int8_t type, TRS232COM* foot, TCounterCard* counterCard);

private:
    bool SwitchExternalRead(bool on);
    bool ReadPressed();
    void TakePoint();
    bool lastDown_ = false;
    bool polling_ = false;
};

class TTriggerManager : public QThread {
public:
    // The pace of the thread: at most one pass per this time.
    static constexpr std::chrono::milliseconds kPassInterval{20};

    // Builds the thread paused (createSuspended) or running.
    explicit TTriggerManager(bool createSuspended = true);
    // Stops the thread first.
    ~TTriggerManager() override;

    TTrigger First;
    TTrigger Second;

    // Runs the assigned triggers; on the user-interface thread.
    void FireTriggers();
    void Resume();
    void Suspend();
    bool Paused() const;
    // Ends the thread for good: a queued pass is dropped, the thread is joined, no poll runs
    // afterwards. Safe from inside a poll (a message box of the point input).
    void Stop();

protected:
    void run() override;

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable wake;
        bool paused = true;
        bool stop = false;
        bool passDone = true;
    };
    void RunQueuedPass();
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

// What the device start-up sets up for the pedal. Destroying it stops the thread before the port
// closes.
struct TPedalStart {
    std::unique_ptr<TRS232COM> Foot;
    std::unique_ptr<TTriggerManager> Manager;
    bool ButtonVisible = false; // Btn_RS232FootInput is shown
};

// From section "KERNEL": "PedalType" (default 0, the serial pedal) and "PedalPort" (default
// "COM2"). No thread for -1 or a motorised machine; types 3 to 5 get a thread without trigger.
TPedalStart StartPedal(const tavro::TIniFile& config, bool motorized, TMeasureUI* owner, TCounterCard* counterCard);

// The main window's pedal controls: the thread button, the timer button and the 250 ms timer.
class TPedalControls : public QObject {
public:
    static constexpr int kTimerIntervalMs = 250;

    // manager may be null (no pedal): the buttons then do nothing. Buttons may be null.
    TPedalControls(TTriggerManager* manager, QAbstractButton* threadButton, QAbstractButton* timerButton);

    void Btn_RS232FootInputClick();
    void Btn_PCIFootClick();
    void PedalTmTimer();

    bool ThreadOn() const { return threadOn_; }
    bool TimerOn() const { return timerOn_; }
    QTimer PedalTm;

private:
    TTriggerManager* manager_;
    QAbstractButton* threadButton_;
    QAbstractButton* timerButton_;
    bool threadOn_ = false;
    bool timerOn_ = false;
};
