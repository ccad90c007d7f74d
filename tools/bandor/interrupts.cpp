/*
 * Carries a board interrupt from its event to the user-interface thread and on to the lamps. The
 * thread's run waits on hEvent_T, and RunServiceAndWait queues the service and blocks until it is
 * done, so interrupts are serviced one at a time. ServiceInterrupt keeps the RR3 words in the
 * Flag_Int globals and feeds the bit-pattern stack; TForm9 polls those globals on Timer2 and never
 * talks to the thread. stop_, set by End, breaks each of the thread's waits.
 */
#include "forms.h"

#include "deviceio.h"
#include "kestin.h"
#include "services.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QVBoxLayout>
#include <chrono>

namespace bandor {

namespace deviceio = tavro::deviceio;

TInterruptThread::TInterruptThread(std::function<void()> service) : service_(std::move(service)) {}

TInterruptThread::~TInterruptThread() {
    // Destroying a QThread that still runs is fatal, and run uses the members until it returns.
    End();
}

void TInterruptThread::Resume() {
    // Calling this again while the thread runs does nothing. After End stop_ stays set, so the
    // object can't be restarted and a new one is needed.
    if (!isRunning() && !Stopping()) start();
}

void TInterruptThread::End() {
    {
        // The flag is atomic, yet the lock is needed: without it the flag and the notify could
        // fall between a waiter's test and its sleep, and the wait in RunServiceAndWait has no
        // timeout.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    woken_.notify_all();
    // The event wait ends by a signal; the thread reads the flag before waiting again.
    if (isRunning() && hEvent_T != KESTIN_NO_HANDLE) deviceio::SetEvent(hEvent_T);
    // Returns at once when the thread was never started.
    wait();
}

// The service runs on the user-interface thread; the thread waits for it, or for an end request
// (so ending from the user-interface thread never waits on a call that thread would have to run).
void TInterruptThread::RunServiceAndWait() {
    // Only this thread touches asked_, so it needs no lock; served_ is shared and changes under
    // the mutex.
    const std::uint64_t ticket = ++asked_;
    QMetaObject::invokeMethod(
        this,
        [this, ticket] {
            // The call runs in the thread this object belongs to, perhaps after End was called;
            // the service is then skipped.
            if (!Stopping()) service_();
            {
                std::lock_guard lock(mutex_);
                served_ = ticket;
            }
            woken_.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(mutex_);
    woken_.wait(lock, [&] { return served_ >= ticket || stop_.load(); });
}

void TInterruptThread::run() {
    while (!Stopping()) {
        // Read anew on each turn, so an event made later is picked up.
        const deviceio::HANDLE event = hEvent_T;
        const deviceio::DWORD result = deviceio::WaitForSingleObject(event, deviceio::INFINITE);
        // Tested before the result, because End's signal looks just like an interrupt.
        if (Stopping()) break;
        if (result != deviceio::WAIT_OBJECT_0) {
            // No event (closed or not yet made): look again shortly for a new one.
            std::unique_lock lock(mutex_);
            // Without this pause a wait that fails at once would spin; End cuts it short.
            woken_.wait_for(lock, std::chrono::milliseconds(50), [&] { return stop_.load(); });
            continue;
        }
        RunServiceAndWait();
    }
}

void TInterruptThread::ServiceInterrupt() {
    tavro::PlaySystemSound(tavro::SystemSound::Asterisk);
    std::int32_t x = 0, y = 0, z = 0, u = 0;
    if (const KestinStatus status = OrvaneMotRdMultiReg(NUM, kAllAxes, kRegRR3, &x, &y, &z, &u)) {
        ShowError(status);
        return;
    }
    // Stored before RR0 is read, so the lamps get this interrupt even if that read fails. Each
    // interrupt replaces the previous words.
    Flag_Int_X = x;
    Flag_Int_Y = y;
    Flag_Int_Z = z;
    Flag_Int_U = u;
    std::int32_t rr0 = 0;
    if (const KestinStatus status = OrvaneMotRdReg(NUM, kAllAxes, kRegRR0, &rr0)) {
        ShowError(status);
        return;
    }
    // For example, rr0 = 0x2000 gives 1 and goes on; 0x4000 gives 2 and returns.
    if (!PatternStackWantsSet(rr0)) return;
    const KestinStatus status = OrvaneMotBPConti(NUM);
    if (status == 41)
        tavro::MessageBox(" There is no data for Bit Interpolation! ", "Bandor", tavro::MsgButtons::Ok);
    else if (status)
        ShowError(status);
}

TForm9::TForm9() {
    setWindowTitle("Interrupt Status");
    setWindowFlags(Qt::Window);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    const char* columns[] = {"D-END", "C-STA", "C-END", "P >= C+", "P < C+", "P < C-", "P >= C-", "PULSE"};
    const char* rows[] = {"X", "Y", "Z", "U"};
    for (int c = 0; c < 8; ++c)
        grid->addWidget(new QLabel(columns[c], this), 0, c + 1, Qt::AlignCenter);
    for (int r = 0; r < 4; ++r) {
        grid->addWidget(new QLabel(rows[r], this), r + 1, 0);
        for (int c = 0; c < 8; ++c) {
            auto* lamp = new Lamp(Lamp::Shape::Circle, this);
            lamp->SetColor(kLime);
            Shapes[static_cast<std::size_t>(r * 8 + c)] = lamp;
            grid->addWidget(lamp, r + 1, c + 1, Qt::AlignCenter);
        }
    }
    layout->addLayout(grid);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("BP", this));
    Shape33 = new Lamp(Lamp::Shape::RoundRect, this);
    Shape33->SetColor(kLime);
    row->addWidget(Shape33);
    row->addStretch();
    Button1 = new QPushButton("Clear", this);
    Button2 = new QPushButton("Exit", this);
    row->addWidget(Button1);
    row->addWidget(Button2);
    layout->addLayout(row);
    Timer1 = new QTimer(this);
    Timer2 = new QTimer(this);
    Timer2->setInterval(50);
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TForm9::Button1Click() {
    // The axis lamps turn green at the next Timer2 tick. The BP lamp follows the board and is not
    // cleared.
    Flag_Int_X = Flag_Int_Y = Flag_Int_Z = Flag_Int_U = 0;
}

void TForm9::Button2Click() {
    hide();
}

void TForm9::Timer2Timer() {
    std::int32_t rr0 = 0;
    if (const KestinStatus status = OrvaneMotRdReg(NUM, kAllAxes, kRegRR0, &rr0)) {
        ShowError(status);
        return;
    }
    Shape33->SetColor(PatternStackWantsSet(rr0) ? kRed : kLime);
    const std::int32_t flags[4] = {Flag_Int_X, Flag_Int_Y, Flag_Int_Z, Flag_Int_U};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 8; ++c) {
            // Column 0 is bit 7, so a word of 0x81 lights D-END and PULSE.
            const bool set = flags[r] & (1 << (7 - c));
            Shapes[static_cast<std::size_t>(r * 8 + c)]->SetColor(set ? kRed : kLime);
        }
}

} // namespace bandor
