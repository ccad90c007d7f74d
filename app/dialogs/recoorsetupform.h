#pragma once
// The relative-coordinate dialog: the double-clicked readout's current coordinate becomes 0, or
// half of its present relative value. It is what the readout panel asks (TReCoorChooser).

#include "confirmdialog.h"
#include "recoorchooser.h"

#include <functional>

class QGroupBox;
class QPushButton;
class QRadioButton;

class TReCoorSetupForm : public TConfirmDialog, public TReCoorChooser {
public:
    explicit TReCoorSetupForm(QWidget* parent = nullptr);

    int ExecuteInLanguage(int language);

    QGroupBox* RadioGroup1 = nullptr;
    QRadioButton* Item0 = nullptr;
    QRadioButton* Item1 = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;

    int ItemIndex() const;
    void FormShow();
    void Btn_OKClick() { Confirm(); }
    void Btn_CancelClick() { Refuse(); }

    // A new dialog for each call (shown by Show, modally when empty): false when cancelled.
    bool Choose(int language, int* item) override;
    std::function<void(TReCoorSetupForm&, int language)> Show;

protected:
    void showEvent(QShowEvent* event) override;
};
