/*
 * Edits an X, Y and angle record in a dialog and reads angle text as decimal degrees or as
 * degrees, minutes and seconds. The record stays the caller's: Prepare keeps only its pointer,
 * showing the dialog resets it or fills the boxes from it, and OK writes it. Prepare therefore has
 * to run before the dialog shows, and the record must live until it closes. Angles are degrees in
 * the boxes and radians in the record.
 */
#include "coorsetupfm.h"

#include "captionapply.h"
#include "captions.h"
#include "dialogparts.h"
#include "geometry.h"
#include "kdmessage.h"
#include "numberbox.h"
#include "services.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr double kPi = 3.141592653589793;

// Characters first to last (1-based, inclusive); empty when last lies before first.
QString Range(const QString& text, int first, int last) {
    return last < first ? QString() : text.mid(first - 1, last - first + 1);
}

// Adds the piece's value times its scale; an empty piece adds nothing.
bool AddPiece(const QString& piece, double scale, double& sum, QString* badPiece) {
    if (piece.isEmpty()) return true;
    double value = 0.0;
    if (!ParseNumber(piece, value)) {
        if (badPiece) *badPiece = piece;
        return false;
    }
    sum += value * scale;
    return true;
}

QString FormatDegrees(double degrees) {
    return QString::number(degrees, 'g', 12);
}

} // namespace

// Positions are 1-based, with 0 for a mark that is absent. In 12.30'15" the point is at 3, the
// minute mark at 6 and the second mark at 9, so the pieces are 12, 30 and 15 and the sum is 12 +
// 0.5 + 0.00417 = 12.50417.
TAngleText ParseAngleText(const QString& text, double& degrees, QString* badPiece) {
    if (text.isEmpty()) return TAngleText::Empty;
    int q2 = text.indexOf('"') + 1;
    int q1 = text.indexOf('\'') + 1;
    if (q1 > 0 && q2 > 0 && q1 > q2) return TAngleText::BadFormat;
    if (q1 == 0 && q2 == 0) {
        if (!ParseNumber(text, degrees)) {
            if (badPiece) *badPiece = text;
            return TAngleText::BadNumber;
        }
        return TAngleText::Degrees;
    }
    // The sign belongs to the whole angle, not to its degrees alone.
    const bool negative = text.startsWith('-');
    const QString body = negative ? text.mid(1) : text;
    // Dropping the minus moves the marks one place left. An absent mark goes from 0 to -1, which
    // is why the tests below use <= 0.
    if (negative) {
        --q1;
        --q2;
    }
    // Without a point p is 0 and the degrees piece is empty, so 30' reads as half a degree.
    const int p = body.indexOf('.') + 1;
    const int n = static_cast<int>(body.size());
    // A missing minute mark falls back to the point, which empties the minutes piece: 12.15" is 12
    // degrees 15 seconds. A missing second mark falls back to the minute mark, which empties the
    // seconds piece.
    if (q1 <= 0) q1 = p;
    if (q2 <= 0) q2 = q1;
    double sum = 0.0;
    if (!AddPiece(Range(body, 1, p - 1), 1.0, sum, badPiece) ||
        !AddPiece(Range(body, p + 1, q1 - 1), 1.0 / 60.0, sum, badPiece) ||
        !AddPiece(Range(body, q1 + 1, q2 - 1), 1.0 / 3600.0, sum, badPiece))
        return TAngleText::BadNumber;
    // Text after the last mark is refused, so 12.30'15 without its closing mark is a format error.
    // The result is written only after this test.
    if (!Range(body, q2 + 1, n).isEmpty()) return TAngleText::BadFormat;
    degrees = negative ? -sum : sum;
    return TAngleText::Degrees;
}

TCoorSetupFm::TCoorSetupFm(QWidget* parent) : TConfirmDialog(parent) {
    setObjectName("TCoorSetupFm");
    auto* layout = new QVBoxLayout(this);
    auto edit = [](QWidget* parent, const char* name) {
        auto* box = new QLineEdit("0.0", parent);
        box->setObjectName(name);
        return box;
    };
    gbTranslate = new QGroupBox(this);
    gbTranslate->setObjectName("gbTranslate");
    auto* translate = new QFormLayout(gbTranslate);
    Edit1 = edit(gbTranslate, "Edit1");
    Edit2 = edit(gbTranslate, "Edit2");
    translate->addRow("X :", Edit1);
    translate->addRow("Y :", Edit2);
    gbRotate = new QGroupBox(this);
    gbRotate->setObjectName("gbRotate");
    auto* rotate = new QFormLayout(gbRotate);
    Edit3 = edit(gbRotate, "Edit3");
    rotate->addRow("A :", Edit3);
    cbDefault = new QCheckBox(this);
    cbDefault->setObjectName("cbDefault");
    Btn_OK = NamedButton(this, "Btn_OK");
    Btn_Cancel = NamedButton(this, "Btn_Cancel");
    layout->addWidget(gbTranslate);
    layout->addWidget(gbRotate);
    layout->addWidget(cbDefault);
    layout->addLayout(ButtonRow({Btn_OK, Btn_Cancel}));
    FilterNumericKeys(Edit1);
    FilterNumericKeys(Edit2);
    CheckNumberOnChange(Edit1);
    CheckNumberOnChange(Edit2);
    // textEdited fires for typing but not for setText, so filling the box in FormShow does not
    // parse it or raise a message.
    connect(Edit3, &QLineEdit::textEdited, this, &TCoorSetupFm::Edit3Change);
    connect(cbDefault, &QCheckBox::toggled, this, &TCoorSetupFm::cbDefaultClick);
    connect(Btn_OK, &QPushButton::clicked, this, &TCoorSetupFm::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TCoorSetupFm::Btn_CancelClick);
    // Captions find their objects by name, so this has to follow the creation and naming of the
    // controls.
    ApplyCaptions(this, "TCoorSetupFm", DesignCaptions);
}

void TCoorSetupFm::Prepare(int language, TCoordinateSetup* record) {
    ApplyCaptions(this, "TCoorSetupFm", language);
    CoordinateRecord = record;
}

int TCoorSetupFm::ExecuteInLanguage(int language, TCoordinateSetup* record) {
    Prepare(language, record);
    return exec();
}

// Unticked: a fresh set-up from zero. Ticked: the boxes show the stored record, so OK keeps it.
void TCoorSetupFm::FormShow() {
    // The record is reset as soon as the dialog shows, before any OK, so cancelling leaves it at
    // its default values.
    if (!cbDefault->isChecked()) {
        Edit1->setText("0.0");
        Edit2->setText("0.0");
        Edit3->setText("0.0");
        AngleDegrees = 0.0;
        if (CoordinateRecord) *CoordinateRecord = TCoordinateSetup{};
    } else if (CoordinateRecord) {
        AngleDegrees = CoordinateRecord->Angle * 180.0 / kPi;
        Edit1->setText(QString::number(CoordinateRecord->X, 'g', 12));
        Edit2->setText(QString::number(CoordinateRecord->Y, 'g', 12));
        Edit3->setText(FormatDegrees(AngleDegrees));
    }
}

// Only locks or unlocks the boxes; their texts and the record change in FormShow or on OK.
void TCoorSetupFm::cbDefaultClick() {
    const bool enabled = !cbDefault->isChecked();
    Edit1->setEnabled(enabled);
    Edit2->setEnabled(enabled);
    Edit3->setEnabled(enabled);
}

bool TCoorSetupFm::ReadAngle(double& degrees) const {
    QString bad;
    switch (ParseAngleText(Edit3->text(), degrees, &bad)) {
    case TAngleText::Degrees: return true;
    case TAngleText::Empty: ShowInvalidNumber(Edit3->text()); return false;
    case TAngleText::BadNumber: ShowInvalidNumber(bad); return false;
    case TAngleText::BadFormat:
        tavro::MessageBox(FormatErrorText.toStdString(), "TAVRO", tavro::MsgButtons::Ok);
        return false;
    }
    return false;
}

// An emptied box is passed over here so that clearing it to type a new angle raises no message; OK
// still refuses it.
void TCoorSetupFm::Edit3Change() {
    if (Edit3->text().isEmpty()) return;
    double degrees = 0.0;
    if (ReadAngle(degrees)) AngleDegrees = degrees;
}

void TCoorSetupFm::Btn_OKClick() {
    double x = 0.0, y = 0.0, degrees = 0.0;
    // The tests stop at the first box that does not read, and the record is left as it was.
    if (!ReadBoxNumber(Edit1->text(), x) || !ReadBoxNumber(Edit2->text(), y) || !ReadAngle(degrees)) return;
    AngleDegrees = degrees;
    // The angle goes back to radians: 90 degrees is stored as about 1.5708.
    if (CoordinateRecord) *CoordinateRecord = TCoordinateSetup{x, y, (1.0 / 180.0) * degrees * kPi};
    Confirm();
}

// Filling the boxes here serves both a modal run and a caller that shows the dialog itself.
void TCoorSetupFm::showEvent(QShowEvent* event) {
    FormShow();
    TConfirmDialog::showEvent(event);
}

namespace {
// Confirmed is read as soon as show returns, so show has to bring the dialog to its answer before
// then.
bool Run(TCoorSetupFm& dialog, int language, TCoordinateSetup* record, const TCoorSetupShow& show) {
    if (show) {
        dialog.Prepare(language, record);
        show(dialog, language);
    } else {
        dialog.ExecuteInLanguage(language, record);
    }
    return dialog.Confirmed;
}
} // namespace

bool RunCoordinateSetup(bool& defaultFlag, int language, TCoordinateSetup* record, const TCoorSetupShow& show) {
    TCoorSetupFm dialog;
    // The box must be set before the dialog shows, because FormShow reads it to choose between
    // resetting the record and displaying it.
    dialog.cbDefault->setChecked(defaultFlag);
    const bool confirmed = Run(dialog, language, record, show);
    defaultFlag = dialog.cbDefault->isChecked();
    return confirmed;
}

bool AskCoordinateSetup(bool defaultFlag, int language, TCoordinateSetup* record, const TCoorSetupShow& show) {
    // The record is not touched on this path. Otherwise the dialog starts unticked, so the record
    // is reset on showing, and a tick made there is not passed back.
    if (defaultFlag) return true;
    TCoorSetupFm dialog;
    return Run(dialog, language, record, show);
}
