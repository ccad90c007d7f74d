/*
 * Turns numbers typed into two dialogs into circle radii in the shared calibration, and passes a
 * tool window's clicks on to the calibration commands. Each dialog checks all its fields before it
 * stores anything, so a refused entry shows a message, leaves the window open and changes nothing.
 * The tool window keeps no count of its own and copies the commands' count after each click. The
 * calibration and the commands are held by reference and must outlive the windows.
 */
#include "calibrationforms.h"

#include "calibrate.h"
#include "calibrationcommands.h"
#include "captionapply.h"
#include "kdmessage.h"
#include "services.h"
#include "numbertext.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The parent widget owns the label and deletes it.
QLabel* Caption(const char* text, QWidget* parent) {
    return new QLabel(QString::fromUtf8(text), parent);
}

void RefuseNumber() {
    tavro::MessageBox(MessageTable().Text(3), MessageTable().Caption, tavro::MsgButtons::Ok);
}

} // namespace

bool ReadPositiveNumber(const QString& text, double& value) {
    double read = 0;
    // Written as !(read > 0) so that NaN is refused too; read <= 0 would let it through. On
    // failure value keeps what the caller put there.
    if (!ParseNumber(text.trimmed().toStdString(), read) || !(read > 0)) return false;
    value = read;
    return true;
}

TCalibrateCircleForm::TCalibrateCircleForm(TCalibrate& calibrate, QWidget* parent)
    : QDialog(parent, Qt::WindowStaysOnTopHint), calibrate_(calibrate) {
    setWindowTitle(QString::fromUtf8("校正圓輸入"));
    setFixedSize(262, 130);
    auto* grid = new QGridLayout(this);
    grid->addWidget(Caption("請輸入二階段校正圓之半俓 ", this), 0, 0, 1, 3);
    grid->addWidget(Caption("第一校正圓", this), 1, 0);
    // Only a starting text: the calibration gets no radius until OK is clicked.
    Edit1 = new QLineEdit("1", this);
    grid->addWidget(Edit1, 1, 1);
    grid->addWidget(Caption("mm", this), 1, 2);
    grid->addWidget(Caption("第二校正圓", this), 2, 0);
    Edit2 = new QLineEdit("2.5", this);
    grid->addWidget(Edit2, 2, 1);
    grid->addWidget(Caption("mm", this), 2, 2);
    BitBtn1 = new QPushButton("OK", this);
    grid->addWidget(BitBtn1, 3, 1);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
}

void TCalibrateCircleForm::BitBtn1Click() {
    double first = 0, second = 0;
    // Both fields are read into locals first, so a good first radius with a bad second one stores
    // neither.
    if (!ReadPositiveNumber(Edit1->text(), first) || !ReadPositiveNumber(Edit2->text(), second)) {
        RefuseNumber();
        return;
    }
    calibrate_.FirstCircleRadius = first;
    calibrate_.SecondCircleRadius = second;
    close();
}

TRatioForm::TRatioForm(TCalibrate& calibrate, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowContextHelpButtonHint),
      calibrate_(calibrate) {
    setWindowTitle(QString::fromUtf8("比例校正"));
    auto* row = new QHBoxLayout(this);
    row->addWidget(Caption("輸入校正圓直徑     ", this));
    Edit1 = new QLineEdit("2.54", this);
    row->addWidget(Edit1);
    row->addWidget(Caption("mm", this));
    BitBtn1 = new QPushButton("OK", this);
    row->addWidget(BitBtn1);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
}

void TRatioForm::BitBtn1Click() {
    double diameter = 0;
    if (!ReadPositiveNumber(Edit1->text(), diameter)) {
        RefuseNumber();
        return;
    }
    // The operator types a diameter but the calibration keeps a radius: 2.54 is stored as 1.27.
    calibrate_.RatioRadius = diameter * 0.5;
    close();
}

TPlaneCabForm::TPlaneCabForm(TCalibrationCommands& commands, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), commands_(commands) {
    setObjectName("PlaneCabForm");
    auto* row = new QHBoxLayout(this);
    Label1 = new QLabel("Numbers", this);
    Label2 = new QLabel("0", this);
    SpeedButton1 = new QPushButton("Input", this);
    SpeedButton2 = new QPushButton("Ok", this);
    // The casts give the braced list one element type; labels and buttons mixed would not compile.
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2),
                       static_cast<QWidget*>(SpeedButton1), static_cast<QWidget*>(SpeedButton2)})
        row->addWidget(w);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    // Comes last because the captions are applied to controls that must already exist.
    Relabel(0);
}

void TPlaneCabForm::Relabel(int language) {
    ApplyCaptions(this, "TPlaneCabForm", language);
}

void TPlaneCabForm::SpeedButton1Click() {
    commands_.PlaneInput();
    // Read after the command has run, so the label shows the count that the click left behind.
    ShowCount();
}

void TPlaneCabForm::SpeedButton2Click() {
    commands_.PlaneOk();
    ShowCount();
}

void TPlaneCabForm::ShowCount() {
    Label2->setText(QString::number(commands_.PickedPoints));
}
