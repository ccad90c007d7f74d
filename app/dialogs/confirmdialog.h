#pragma once
// A dialog whose caller reads whether it was closed with OK.

#include <QDialog>

class TConfirmDialog : public QDialog {
public:
    using QDialog::QDialog;

    // True after OK; false after construction and after Cancel.
    bool Confirmed = false;

    void Confirm() {
        Confirmed = true;
        accept();
    }
    void Refuse() {
        Confirmed = false;
        reject();
    }
};
