#pragma once
// The input status page: ten times a second the drive and error flags, limit switches, inputs,
// drive-end causes, counters, compare registers and speed of the open board's four axes; the
// counters and compare registers can be overwritten, and the general outputs OUT4 to OUT7 of
// each axis switched by clicking their panels.

#include "controls.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

namespace bandor {

// A small panel the operator clicks: raised with the button-face colour when off, lowered and
// red when on.
class OutputPanel : public QLabel {
public:
    OutputPanel(const QString& caption, QWidget* parent);
    bool Lowered() const { return lowered_; }
    void SetLowered(bool lowered);
    std::function<void()> Clicked;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool lowered_ = false;
};

class TForm5 : public QWidget {
public:
    TForm5();

    // One axis's row in every group (X, Y, Z, U).
    struct AxisRow {
        Lamp *LMTP = nullptr, *SLMTP = nullptr, *IN1 = nullptr, *IN2 = nullptr, *IN3 = nullptr,
             *SLMTM = nullptr, *LMTM = nullptr, *IN0 = nullptr, *ALM = nullptr, *INPOS = nullptr,
             *DRV = nullptr, *ERR = nullptr, *CNST = nullptr;
        QLineEdit *RC = nullptr, *LC = nullptr, *CMPP = nullptr, *CMPM = nullptr;
        QLabel *Error = nullptr, *DV = nullptr; // Panel1 .. Panel4; X_DV .. U_DV
        Lamp *END_IN = nullptr, *END_LMTP = nullptr, *END_LMTM = nullptr, *END_ALM = nullptr,
             *END_EMG = nullptr;
        std::array<Lamp*, 4> OUT{};           // XOUT4 .. XOUT7: drive status
        std::array<OutputPanel*, 4> OUT_B{};  // XOUT4_B .. XOUT7_B
    };
    std::array<AxisRow, 4> Rows{};
    Lamp* EMG = nullptr;
    QPushButton *Button18 = nullptr, *Button1 = nullptr; // Edit / Update, Exit
    QTimer* Timer1 = nullptr;

    void Timer1Timer();
    void Button18Click();
    void Button1Click(); // Exit
    // The click on output panel OUT(4 + output) of an axis (0 X .. 3 U).
    void OutputClick(int axis, int output);

private:
    void ShowStatus(int i, std::int32_t rr0, std::int32_t rr1, std::int32_t rr2);
    void ShowInputs(int i, std::uint8_t pins);
    void UpdateRegisters();
    void SetEditing(bool editing);
};

} // namespace bandor
