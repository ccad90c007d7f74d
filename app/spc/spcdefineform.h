#pragma once
// The SPC item dialog: name, nominal, upper and lower deviation and subgroup size of a new SPC
// item. Its entries stay from one use to the next; the main window presets the name, shows it
// modally and reads Accepted and the entries. Its labels are Chinese in every language; beside
// each field (and in its tool tip) a line in the language shown tells what the field takes, and a
// last line the limits the entries give.

#include <QDialog>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TSpcStatistic;

class TSpcDefineForm : public QDialog {
public:
    explicit TSpcDefineForm(QWidget* parent = nullptr);

    // True after OK, false after Cancel; the main window clears it once it used the answer.
    bool Accepted = false;
    // Set by the first click on the lower-deviation field, which copies the upper one there once.
    bool LowerCopied = false;

    QLabel* Item_Name = nullptr;
    QLabel* Standard = nullptr;
    QLabel* Upper_Limit = nullptr;
    QLabel* Lower_Limit = nullptr;
    QLabel* SamplingNo = nullptr;
    QLineEdit* SpcItemNameEdit = nullptr;
    QLineEdit* Edit1 = nullptr; // nominal
    QLineEdit* Edit2 = nullptr; // upper deviation
    QLineEdit* Edit3 = nullptr; // lower deviation below the nominal, with or without its minus sign
    QComboBox* cbSampleNum = nullptr;
    QPushButton* SpcOKBbtn = nullptr;
    QPushButton* SpcCancelBBtn = nullptr;
    // What each field takes, in the order of the fields (name, nominal, upper, lower, size).
    QLabel* Explanations[5] = {};
    // The limits of the item as the entries stand; empty while an entry does not hold.
    QLabel* LimitsLine = nullptr;

    // The nominal field at the value of the quantity the item is made for, as the display shows
    // it; the deviations stay as they were typed last.
    void StartNominalAt(double value);
    // The explanations and tool tips in the language of the message table; every opening.
    void ExplainFields();
    void ShowLimits();

    // Closes with Accepted set when every entry holds (finite numbers, a size of 2 to 6, the
    // upper limit not below the lower); otherwise shows text 3 and stays open.
    void SpcOKBbtnClick();
    void SpcCancelBBtnClick();
    void Edit3Click();

    // The entries as an item's definition: name, nominal, limits and size. False (item
    // untouched) when an entry does not hold.
    bool FillItem(TSpcStatistic& item) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;
};
