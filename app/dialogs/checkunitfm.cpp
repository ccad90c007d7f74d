/*
 * Asks whether a drawing is in millimetres or inches, in a fixed-size form placed by pixel
 * positions. AskDxfUnitIsMillimetre runs the form until it closes and ignores the result of exec,
 * so Escape answers with whichever button is set at that moment.
 */
#include "checkunitfm.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

TCheckUnitFm::TCheckUnitFm(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Unit");
    setFixedSize(232, 176);
    Label1 = new QLabel("The dxf file is unitless.", this);
    Label1->setGeometry(16, 12, 200, 20);
    Label1->setStyleSheet("color: blue; font-weight: bold;");
    GroupBox1 = new QGroupBox("Assign Unit", this);
    GroupBox1->setGeometry(16, 40, 200, 80);
    // Both radio buttons have the group box as parent, which makes them exclusive, so reading this
    // one alone settles the answer.
    RadioButton1 = new QRadioButton("mm", GroupBox1);
    RadioButton1->setGeometry(24, 24, 80, 20);
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton("inch", GroupBox1);
    RadioButton2->setGeometry(24, 50, 80, 20);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setText("OK");
    SpeedButton1->setGeometry(76, 132, 80, 28);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
}

void TCheckUnitFm::SpeedButton1Click() {
    accept();
}

bool TCheckUnitFm::MillimetreChosen() const {
    return RadioButton1->isChecked();
}

bool AskDxfUnitIsMillimetre(QWidget* parent) {
    TCheckUnitFm form(parent);
    form.exec();
    return form.MillimetreChosen();
}
