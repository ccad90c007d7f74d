/*
 * Asks for one of two options and hands the choice back as 0 or 1. Choose builds a fresh dialog,
 * captions it in the caller's language and shows it; showing resets the choice through FormShow,
 * and Choose then reads the checked button and Confirmed.
 */
#include "recoorsetupform.h"

#include "captionapply.h"
#include "captions.h"
#include "dialogparts.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TReCoorSetupForm::TReCoorSetupForm(QWidget* parent) : TConfirmDialog(parent) {
    setObjectName("TReCoorSetupForm");
    auto* layout = new QVBoxLayout(this);
    RadioGroup1 = new QGroupBox(this);
    RadioGroup1->setObjectName("RadioGroup1");
    auto* items = new QVBoxLayout(RadioGroup1);
    Item0 = new QRadioButton(RadioGroup1);
    Item1 = new QRadioButton(RadioGroup1);
    items->addWidget(Item0);
    items->addWidget(Item1);
    Btn_OK = NamedButton(this, "Btn_OK");
    Btn_Cancel = NamedButton(this, "Btn_Cancel");
    layout->addWidget(RadioGroup1);
    layout->addLayout(ButtonRow({Btn_OK, Btn_Cancel}));
    connect(Btn_OK, &QPushButton::clicked, this, &TReCoorSetupForm::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TReCoorSetupForm::Btn_CancelClick);
    ApplyCaptions(this, "TReCoorSetupForm", DesignCaptions);
}

int TReCoorSetupForm::ExecuteInLanguage(int language) {
    ApplyCaptions(this, "TReCoorSetupForm", language);
    return exec();
}

// Gives -1 while neither button is checked, as in a dialog that was never shown.
int TReCoorSetupForm::ItemIndex() const {
    return Item1->isChecked() ? 1 : Item0->isChecked() ? 0 : -1;
}

void TReCoorSetupForm::FormShow() {
    Confirmed = false;
    // Radio buttons under one parent exclude each other, so this also unchecks Item1.
    Item0->setChecked(true);
}

void TReCoorSetupForm::showEvent(QShowEvent* event) {
    FormShow();
    TConfirmDialog::showEvent(event);
}

bool TReCoorSetupForm::Choose(int language, int* item) {
    TReCoorSetupForm dialog;
    // A set Show runs in place of exec(), so the captions ExecuteInLanguage would apply are
    // applied here.
    if (Show) {
        ApplyCaptions(&dialog, "TReCoorSetupForm", language);
        Show(dialog, language);
    } else {
        dialog.ExecuteInLanguage(language);
    }
    // Written on a cancel too: Item1 checked, then cancelled, stores 1 and returns false.
    if (item) *item = dialog.ItemIndex();
    return dialog.Confirmed && dialog.ItemIndex() >= 0;
}
