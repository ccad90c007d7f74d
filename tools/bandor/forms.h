#pragma once
// Bandor's windows: the main window, the board selection, the axis parameter page, the interrupt
// thread and the interrupt status page. All card access goes through the motion library's
// exports; the board in use is the library's NUM.

#include "bitpatternpage.h"
#include "controls.h"
#include "inputpage.h"
#include "operationpage.h"
#include "plotlaser.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QLabel;
class QTabWidget;

namespace bandor {

class TForm1;
class TForm3;

// Waits on the interrupt event in hEvent_T and runs the service on the user-interface thread,
// waiting until it has run. Made not yet started; Resume starts it.
class TInterruptThread : public QThread {
public:
    explicit TInterruptThread(std::function<void()> service);
    ~TInterruptThread() override; // ends and joins
    void Resume();
    // Asks the thread to end, wakes its wait and joins it.
    void End();
    // The service on the user-interface thread (called there by the thread, or by tests).
    static void ServiceInterrupt();

protected:
    void run() override; // Execute

private:
    bool Stopping() const { return stop_.load(); }
    void RunServiceAndWait();
    std::function<void()> service_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable woken_;
    std::uint64_t served_ = 0, asked_ = 0;
};

class TForm2 : public QWidget {
public:
    explicit TForm2(TForm1* main);
    std::array<QRadioButton*, 16> RadioButtons{};
    QPushButton* Button1 = nullptr; // OK
    QPushButton* Button2 = nullptr; // Exit
    void Button1Click();
    void Button2Click();

private:
    TForm1* main_;
};

class TForm3 : public QWidget {
public:
    TForm3();
    ~TForm3() override;

    RadioGroup* LoadFrom = nullptr; // X_Load .. U_Load
    QRadioButton *X_Load = nullptr, *Y_Load = nullptr, *Z_Load = nullptr, *U_Load = nullptr;
    QCheckBox *X_Save = nullptr, *Y_Save = nullptr, *Z_Save = nullptr, *U_Save = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr, *Button4 = nullptr;
    QTabWidget* Tabs = nullptr;
    RadioGroup *Pulse_Out_Mode = nullptr, *Pulse_Out_Type = nullptr, *Dir_Out_Level = nullptr,
               *Acc_Mode = nullptr, *Acc_Dec = nullptr, *LMT_Mode = nullptr, *LMTP_Level = nullptr,
               *LMTM_Level = nullptr, *ALARM_Level = nullptr, *INPOS_Level = nullptr, *OUT4_7 = nullptr,
               *CPM_CMP_Mode = nullptr, *ECD_IN = nullptr, *ECD_M = nullptr;
    std::array<RadioGroup*, 4> IN_Level{};
    std::array<QCheckBox*, 4> IN_EN{};
    QLineEdit *M_Edit = nullptr, *DV_Range = nullptr, *AC_Range = nullptr, *AK_Range = nullptr,
              *SV_Edit = nullptr, *DV_Edit = nullptr, *MDV_Edit = nullptr, *AC_Edit = nullptr,
              *AK_Edit = nullptr, *DC_Edit = nullptr, *CW_End = nullptr, *CCW_End = nullptr;
    QCheckBox *ALARM_EN = nullptr, *INPOS_EN = nullptr, *CP_EN = nullptr, *CM_EN = nullptr;
    QCheckBox *PC_L_Than_CM = nullptr, *PC_S_Than_CM = nullptr, *PC_L_Than_CP = nullptr,
              *PC_S_Than_CP = nullptr, *Rise_Edge = nullptr, *Start_Dec = nullptr, *End_Acc = nullptr,
              *Drive_End = nullptr, *CheckBox1 = nullptr;
    QTimer* Timer1 = nullptr;

    void Button1Click(); // Load
    void Button2Click(); // Save
    void Button3Click(); // Reset
    void Button4Click(); // Exit
    // The 50 ms tick: the range hints for the multiplier, and DC enabled only with "Acc !=  Dec".
    void Timer1Timer();
    // The speed fields in order: MDV not above 8000 x M, DV below MDV, SV not above DV. Run when a
    // value is committed (the field left or Enter, Load, Save), never on text half typed.
    void CommitSpeeds();

    // The registers and the interrupt mask the controls stand for.
    std::uint16_t ComposeWR1() const;
    std::uint16_t ComposeWR2() const;
    std::uint16_t ComposeWR3() const;
    std::uint8_t ComposeInterruptMask() const;

    // The interrupt thread: started by the first drive or bit-pattern start, ended at exit.
    TInterruptThread* InterruptThread() const { return thread_.get(); }
    void ResumeInterruptThread();
    void EndInterruptThread();
    // Switches the operation page's "Bit Drive" button (set by that page).
    std::function<void(bool)> EnableBitDrive;

private:
    void StartInterruptService();
    void CloseInterruptEvent();
    std::unique_ptr<TInterruptThread> thread_;
};

class TForm9 : public QWidget {
public:
    TForm9();
    std::array<Lamp*, 32> Shapes{}; // Shape1 .. Shape32: rows X, Y, Z, U; columns RR3 bit 7 down to 0
    Lamp* Shape33 = nullptr;        // the bit-pattern stack
    QPushButton *Button1 = nullptr, *Button2 = nullptr;
    QTimer *Timer1 = nullptr, *Timer2 = nullptr;
    void Button1Click(); // Clear
    void Button2Click(); // Exit
    void Timer2Timer();
};

// The main window. Every other window of the program is one of its pages: the main window
// places each on the screen when it first shows it, and ending the program stops every page's
// timer (no tick may reach a closed board) and closes every page.
class TForm1 : public QWidget {
public:
    TForm1();
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr, *Button4 = nullptr,
                *Button5 = nullptr, *Button6 = nullptr, *Button7 = nullptr, *Button8 = nullptr,
                *Button9 = nullptr;
    TForm2* Form2 = nullptr;
    TForm3* Form3 = nullptr;
    TForm9* Form9 = nullptr;
    void SetForms(TForm2* form2, TForm3* form3, TForm9* form9);
    // A page shown by a button of this window, with the timer that button starts (null for none)
    // and its further timers.
    void SetPage(QPushButton* button, QWidget* page, QTimer* timer, std::vector<QTimer*> timers = {});
    // A page shown from elsewhere (the board selection, the bit interpolation page).
    void AddPage(QWidget* page, std::vector<QTimer*> timers);
    // Shows a page and brings it up; the first time beside this window, within the screen, and
    // where the screen has room, clear of this window and of the windows named here (the machine
    // simulator standing beside it).
    void ShowPage(QWidget* page);
    void KeepPagesClearOf(const QWidget* window);

    void Button1Click(); // Board Selection
    void Button6Click(); // Exit
    // The five board pages, after a board was opened.
    void EnableBoardPages();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Page {
        QWidget* window;
        std::vector<QTimer*> timers;
        bool placed = false;
    };
    // Stops every page's timer; the ones that ran.
    std::vector<QTimer*> StopPageTimers();
    // This window's frame and the visible frames of the windows to keep clear, each with a gap.
    std::vector<QRect> FramesToKeepClear() const;
    std::vector<Page> pages_;
    std::vector<const QWidget*> keepClear_;
};

// The program's windows, made in the program's order.
struct Forms {
    Forms();
    ~Forms();
    std::unique_ptr<TForm1> Form1;
    std::unique_ptr<TForm2> Form2;
    std::unique_ptr<TForm3> Form3;
    std::unique_ptr<TForm4> Form4;
    std::unique_ptr<TForm5> Form5;
    std::unique_ptr<TForm6> Form6;
    std::unique_ptr<TForm8> Form8;
    std::unique_ptr<TForm9> Form9;
    std::unique_ptr<TForm10> Form10;
};

// Bit masks of the axes.
inline constexpr std::uint8_t kAxisX = 1, kAxisY = 2, kAxisZ = 4, kAxisU = 8, kAllAxes = 15;
inline constexpr std::uint16_t kRegWR1 = 4, kRegWR2 = 8, kRegWR3 = 12, kRegRR0 = 64, kRegRR3 = 76,
                               kRegCompPlus = 258, kRegCompMinus = 259;
// The card's bit-pattern stack can take the next set (RR0 bits 13-14 holding 1).
inline bool PatternStackWantsSet(std::int32_t rr0) {
    return ((rr0 >> 13) & 3) == 1;
}

} // namespace bandor
