#pragma once
// The display digits dialog and the flow of the main window's digits command.

#include "confirmdialog.h"

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

class TMethodSetUpFm : public TConfirmDialog {
public:
    explicit TMethodSetUpFm(QWidget* parent = nullptr);

    // Sets the captions (0 to 2; other values keep the layout's) and shows the dialog modally.
    int ExecuteInLanguage(int language);

    QGroupBox* GroupBox1 = nullptr;
    QLabel* lbNoDRO = nullptr;
    QComboBox* cbmmNoDRO = nullptr;
    QComboBox* cbInNoDRO = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void btnOKClick() { Confirm(); }
    void btnCancelClick() { Refuse(); }
};

// The two digit counts the main window keeps (0 to 4 for millimetres, 0 to 5 for inch).
struct TDroDigits {
    int Millimetre = 3;
    int Inch = 4;
};

// Shows the dialog; the main window's runs it modally, tests drive it.
using TDigitDialogShow = std::function<void(TMethodSetUpFm&, int language)>;

// The digits command: the lists start at the counts; OK takes them and rebuilds the number format
// for the unit shown. A list without a selection (a count from the settings outside it) keeps
// its count. True when confirmed.
bool RunDigitDialog(TDroDigits& digits, int language, bool inch, const TDigitDialogShow& show = {});
