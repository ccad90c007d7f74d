#pragma once
// The unit question of a DXF drawing that names no unit: millimetres (chosen when the form is
// made) or inches. The captions are the same in every language. OK closes the form; however it
// is closed, the radio buttons give the answer.

#include <QDialog>

class QGroupBox;
class QLabel;
class QRadioButton;
class QToolButton;

class TCheckUnitFm : public QDialog {
public:
    explicit TCheckUnitFm(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* RadioButton1 = nullptr; // "mm"
    QRadioButton* RadioButton2 = nullptr; // "inch"
    QToolButton* SpeedButton1 = nullptr;  // "OK"

    void SpeedButton1Click();
    bool MillimetreChosen() const;
};

// Shows a new unit question modally in the middle of the screen; true for millimetres.
bool AskDxfUnitIsMillimetre(QWidget* parent = nullptr);
