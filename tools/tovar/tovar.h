#pragma once
// Tovar, the counter card test tool: the four counters of the PCI counter card ten times a second,
// reference-mark zeroing and clearing per axis, the library's resolution and factor. Any failure
// of the card itself closes it and ends the program with exit code 1.

#include <QWidget>

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class TForm1 : public QWidget {
public:
    explicit TForm1(QWidget* parent = nullptr);
    // The card is closed if the window goes without "关闭设备".
    ~TForm1() override;

    // The window's creation: the timer, the card and its first reading. False when the program
    // ended (the window is then not shown).
    bool FormCreate();
    void Timer1Timer();
    void Button1Click() { FindCentre(0); }
    void Button2Click() { FindCentre(1); }
    void Button3Click() { FindCentre(2); }
    void Button4Click() { FindCentre(3); }
    void Button5Click() { ClearAxis(0); }
    void Button6Click() { ClearAxis(1); }
    void Button7Click() { ClearAxis(2); }
    void Button8Click() { ClearAxis(3); }
    void Button9Click();
    void Button10Click();
    void Button11Click();

    std::array<QLabel*, 4> Panels;      // Panel1 to Panel4: X, Y, Z, U
    std::array<QLabel*, 4> ShownPanels; // Panel5 to Panel8: shown only
    std::array<QPushButton*, 4> CentreButtons; // Button1 to Button4
    std::array<QPushButton*, 4> ClearButtons;  // Button5 to Button8
    QPushButton* Button9;
    QLineEdit* Edit1;
    QPushButton* Button10;
    QLineEdit* Edit2;
    QPushButton* Button11;
    QGroupBox* GroupBox1;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QTimer* Timer1;

    bool Ended() const { return ended_; }

private:
    void FindCentre(int axis);
    void ClearAxis(int axis);
    // Closes the card and ends the process with exit code 1.
    void EndProgram(bool closeCard);

    bool open_ = false;
    bool ended_ = false;
};
