/*
 * Lets the operator choose how many decimals the readout shows for millimetres and inch.
 * RunDigitDialog puts the current counts into the two lists, shows the dialog and, once it is
 * confirmed, writes the choices back and rebuilds the number format. Both directions rely on a
 * list's index being equal to its digit count.
 */
#include "methodsetupfm.h"

#include "captionapply.h"
#include "captions.h"
#include "dialogparts.h"
#include "droformat.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The last count is included, so 4 gives the five entries 0 to 4. Entries must stay in this order
// without gaps, because the index is used as the count.
QComboBox* DigitList(QWidget* parent, const char* name, int last, const char* design) {
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    for (int i = 0; i <= last; ++i) list->addItem(QString::number(i));
    list->setCurrentText(design);
    return list;
}

// A count outside the list selects nothing.
void SelectCount(QComboBox* list, int count) {
    // Index -1 clears the selection, which RunDigitDialog later takes as a sign to leave that
    // count unchanged.
    list->setCurrentIndex(count >= 0 && count < list->count() ? count : -1);
}
} // namespace

TMethodSetUpFm::TMethodSetUpFm(QWidget* parent) : TConfirmDialog(parent) {
    setObjectName("TMethodSetUpFm");
    auto* layout = new QVBoxLayout(this);
    GroupBox1 = new QGroupBox("DRO", this);
    GroupBox1->setObjectName("GroupBox1");
    auto* grid = new QGridLayout(GroupBox1);
    lbNoDRO = new QLabel(GroupBox1);
    lbNoDRO->setObjectName("lbNoDRO");
    cbmmNoDRO = DigitList(GroupBox1, "cbmmNoDRO", 4, "3");
    cbInNoDRO = DigitList(GroupBox1, "cbInNoDRO", 5, "4");
    grid->addWidget(lbNoDRO, 0, 0, 1, 2);
    grid->addWidget(new QLabel("mm", GroupBox1), 1, 0);
    grid->addWidget(cbmmNoDRO, 1, 1);
    grid->addWidget(new QLabel("inch", GroupBox1), 2, 0);
    grid->addWidget(cbInNoDRO, 2, 1);
    layout->addWidget(GroupBox1);
    btnOK = NamedButton(this, "btnOK");
    btnCancel = NamedButton(this, "btnCancel");
    layout->addLayout(ButtonRow({btnOK, btnCancel}));
    connect(btnOK, &QPushButton::clicked, this, &TMethodSetUpFm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TMethodSetUpFm::btnCancelClick);
    // Captions are applied by object name, so this follows the naming of the controls.
    ApplyCaptions(this, "TMethodSetUpFm", DesignCaptions);
}

int TMethodSetUpFm::ExecuteInLanguage(int language) {
    ApplyCaptions(this, "TMethodSetUpFm", language);
    return exec();
}

bool RunDigitDialog(TDroDigits& digits, int language, bool inch, const TDigitDialogShow& show) {
    TMethodSetUpFm dialog;
    SelectCount(dialog.cbmmNoDRO, digits.Millimetre);
    SelectCount(dialog.cbInNoDRO, digits.Inch);
    if (show)
        show(dialog, language);
    else
        dialog.ExecuteInLanguage(language);
    // The Confirmed flag decides, not the result of exec, so a replaced show function has to
    // confirm through the dialog too.
    if (!dialog.Confirmed) return false;
    if (dialog.cbmmNoDRO->currentIndex() >= 0) digits.Millimetre = dialog.cbmmNoDRO->currentIndex();
    if (dialog.cbInNoDRO->currentIndex() >= 0) digits.Inch = dialog.cbInNoDRO->currentIndex();
    // Both counts must be final before the format is rebuilt from them.
    BuildDroFormat(digits.Millimetre, digits.Inch, inch);
    return true;
}
