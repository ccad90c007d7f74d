#pragma once
// The part coordinate set-up dialog: the X and Y translation and the rotation angle that the part
// coordinate-system tools give the frame they build. The angle reads as decimal degrees or as
// degrees, minutes and seconds (12.30'15").

#include "confirmdialog.h"

#include <QString>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
struct TCoordinateSetup;

// The angle text in degrees.
enum class TAngleText {
    Empty,     // nothing typed: the angle is left as it was
    Degrees,   // read
    BadFormat, // marks in the wrong order or something after the seconds mark
    BadNumber, // a piece that is no number (named by the piece)
};
// A leading minus applies to the whole angle.
TAngleText ParseAngleText(const QString& text, double& degrees, QString* badPiece = nullptr);

class TCoorSetupFm : public TConfirmDialog {
public:
    explicit TCoorSetupFm(QWidget* parent = nullptr);

    int ExecuteInLanguage(int language, TCoordinateSetup* record);
    // ExecuteInLanguage before showing.
    void Prepare(int language, TCoordinateSetup* record);

    const QString FormatErrorText = "not correct format!";
    double AngleDegrees = 0.0;
    TCoordinateSetup* CoordinateRecord = nullptr;

    QGroupBox* gbTranslate = nullptr;
    QGroupBox* gbRotate = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QCheckBox* cbDefault = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;

    void FormShow();
    void cbDefaultClick();
    void Edit3Change();
    // Stores X, Y and the angle only when all three read; otherwise the dialog stays open.
    void Btn_OKClick();
    void Btn_CancelClick() { Refuse(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Reports a refused angle text; true when it read.
    bool ReadAngle(double& degrees) const;
};

// Shows the dialog; the main window's runs it modally, tests drive it.
using TCoorSetupShow = std::function<void(TCoorSetupFm&, int language)>;

// The set-up command: the box starts as the default flag says and sets it however the dialog
// closes. True when confirmed.
bool RunCoordinateSetup(bool& defaultFlag, int language, TCoordinateSetup* record, const TCoorSetupShow& show = {});
// A coordinate-system tool: with the default flag on the stored record is used without asking;
// otherwise the tool starts only when the dialog is confirmed.
bool AskCoordinateSetup(bool defaultFlag, int language, TCoordinateSetup* record, const TCoorSetupShow& show = {});
