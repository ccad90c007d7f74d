#pragma once
// The scale compensation windows: the section dialog, the set-up window over TOpticalSetUp and
// the dialog of one pair. They only show the set-up's state and pass the operator's input on.

#include "opticalsetup.h"

#include <QDialog>
#include <QWidget>

#include <array>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TCounterCard;

// "Optical Ruler Compensation": the section count of each axis, or an existing ".ocf" file.
class TOpticalCalFm : public QDialog {
public:
    explicit TOpticalCalFm(QWidget* parent = nullptr);
    // Captions of the language and the counter card, without showing the dialog.
    void Setup(int language, TCounterCard* counterCard);
    void Execute(int language, TCounterCard* counterCard);
    // Counts are taken only when all three are numbers; otherwise the dialog stays open.
    void Btn_OKClick();
    void Btn_CancelClick();
    void SpeedButton1Click();

    std::string MissingFileText;
    TCounterCard* CounterCard = nullptr; // not owned
    bool Accepted = false;
    std::array<int, 3> SectionCount{};
    bool LoadedFromFile = false;

    std::array<QCheckBox*, 3> CheckBoxes;  // XCheckBox, YCheckBox, ZCheckBox
    std::array<QLineEdit*, 3> Edits;       // Edit1, Edit2, Edit3
    QLabel* Label7;
    std::array<QLabel*, 3> SectionLabels;  // Label4, Label1, Label2
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
    QPushButton* SpeedButton1;
};

// "Calibration Setup": the read-out and calibrated value of one section of one axis.
class TOpUnitSegSetupFm : public QDialog {
public:
    // `setUp` converts a read-out to the unit its grid shows.
    explicit TOpUnitSegSetupFm(const TOpticalSetUp& setUp, QWidget* parent = nullptr);
    void Setup(int language, TCounterCard* counterCard);
    bool Execute(int language, TCounterCard* counterCard);
    void FormShow();
    void btnRefreshClick();

    TCounterCard* CounterCard = nullptr; // not owned
    int EditAxis = 0;
    int SectionNumber = 0;
    bool Accepted = false;

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QPushButton* btnRefresh;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    const TOpticalSetUp& setUp_;
};

// "Compensation Setup": created once, reused by every procedure, stays on top.
class TOpticalSetUpFm : public QWidget {
public:
    explicit TOpticalSetUpFm(QWidget* parent = nullptr);
    void Prepare(bool loaded, int language, bool compensationWasOn, TCounterCard* counterCard);
    // Shows the set-up's state: labels, buttons and the grid.
    void ShowState();
    void Relabel(int language);
    void InputClick(int axis); // XSbtnClick, YSbtnClick, ZSbtnClick
    void Btn_OKClick();
    void Btn_CancelClick();
    void SpeedButton1Click();
    void OpticalRealStrGridSelectCell(int column, int row);
    void OpticalRealStrGridDblClick();

    TOpticalSetUp SetUp;
    int SelectedCol = 0;
    int SelectedRow = 0;
    int EditAxis = 0;
    static inline bool GridShown = true; // lives for the program's run

    QLabel* Label1;
    std::array<QLineEdit*, 3> RealEdits;  // XRealEdit, YRealEdit, ZRealEdit
    std::array<QLabel*, 3> Labs;          // XLab, YLab, ZLab
    std::array<QLabel*, 3> UnitLabels;    // Label3, Label6, Label7
    std::array<QPushButton*, 3> Sbtns;    // XSbtn, YSbtn, ZSbtn
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
    QPushButton* SpeedButton1;
    QWidget* Panel2;
    QTableWidget* OpticalRealStrGrid;

private:
    void ShowGridState();
};
