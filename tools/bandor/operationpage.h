#pragma once
// The operation page: home, continuous, point-to-point, external, line and arc drives of the open
// board, speed changes, stops and the external (hand pulser or jog) mode.

#include "controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace bandor {

class TForm3;

class TForm4 : public QWidget {
public:
    explicit TForm4(TForm3* parameters);

    enum DriveMode { Home, ContinueDrive, PtPDrive, ExternalDrive, LineDrive, ArcDrive };
    std::array<QCheckBox*, 4> CheckBoxes{}; // CheckBox1 .. CheckBox4: X, Y, Z, U
    RadioGroup *Drive_Mode = nullptr, *RadioGroup2 = nullptr, *RadioGroup3 = nullptr, *ACC_MODE = nullptr,
               *A_DIR = nullptr;
    std::array<QLineEdit*, 4> DV{}, PST{};   // X_DV .. U_DV, X_PST .. U_PST
    std::array<QComboBox*, 4> Dir{};         // X_Dir .. U_Dir
    QComboBox* Mode_Select = nullptr;
    QLineEdit* HW_PULSE_SET = nullptr;
    QPushButton* EX_Mode_Set = nullptr;
    QLineEdit *LA_SV = nullptr, *LA_DV = nullptr, *LA_AC = nullptr, *LA_AK = nullptr;
    std::array<QLineEdit*, 4> LineEnd{};     // L_X_END .. L_U_END
    QLineEdit *A_C1 = nullptr, *A_C2 = nullptr, *A_E1 = nullptr, *A_E2 = nullptr;
    QPushButton *Button9 = nullptr, *Button_Start = nullptr, *Button2 = nullptr, *Button_Stop = nullptr,
                *Button4 = nullptr;
    QTimer* Timer1 = nullptr;
    // Shows the bit interpolation page (set by the program).
    std::function<void()> ShowBitInterpolation;

    void Button_StartClick();
    void Button2Click();     // Change DV
    void Button_StopClick();
    void EX_Mode_SetClick();
    void Button9Click();     // Bit Drive
    void Button4Click();     // Exit
    void Timer1Timer();

    std::uint8_t AxisMask() const;
    std::uint8_t DirectionMask() const;
    std::uint8_t AbsoluteMask() const;
    // The library's mode code of an item of Mode_Select.
    static std::uint8_t ExternalModeCode(int item);

private:
    std::vector<std::size_t> TickedAxes() const; // 0 X .. 3 U, ascending
    bool RestoreAxisParameters();
    void StartLine();
    void StartArc();
    TForm3* parameters_;
};

} // namespace bandor
