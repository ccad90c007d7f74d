/*
 * Lets the user pick a smoothing percentage on a slider and returns it if confirmed.
 * RunSmoothDialog sets the slider from the caller's degree, shows the dialog, and reads the slider
 * back afterwards. The label beside the slider follows it through tbSmoothChange.
 */
#include "bssmoothfm.h"

#include "captionapply.h"
#include "captions.h"
#include "dialogparts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

TBSSmoothFm::TBSSmoothFm(QWidget* parent) : TConfirmDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("TBSSmoothFm");
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    tbSmooth = new QSlider(Qt::Horizontal, this);
    tbSmooth->setObjectName("tbSmooth");
    tbSmooth->setRange(0, 100);
    tbSmooth->setTickInterval(5);
    tbSmooth->setTickPosition(QSlider::TicksBelow);
    // Set before the signal is connected, which is why the label below is given its matching 100
    // by hand.
    tbSmooth->setValue(100);
    lblDegree = new QLabel("100", this);
    lblDegree->setObjectName("lblDegree");
    row->addWidget(tbSmooth);
    row->addWidget(lblDegree);
    row->addWidget(new QLabel("%", this));
    OK = NamedButton(this, "OK");
    OK->setDefault(true); // the active control
    Cancel = NamedButton(this, "Cancel");
    layout->addLayout(row);
    layout->addLayout(ButtonRow({OK, Cancel}));
    connect(tbSmooth, &QSlider::valueChanged, this, &TBSSmoothFm::tbSmoothChange);
    connect(OK, &QPushButton::clicked, this, &TBSSmoothFm::Confirm);
    connect(Cancel, &QPushButton::clicked, this, &TBSSmoothFm::Refuse);
    ApplyCaptions(this, "TBSSmoothFm", DesignCaptions);
}

void TBSSmoothFm::Prepare(int language, int degree) {
    ApplyCaptions(this, "TBSSmoothFm", language);
    tbSmooth->setValue(degree);
    // Called directly because setValue emits nothing when the value stays the same, as with a
    // degree of 100 on a new dialog.
    tbSmoothChange();
}

int TBSSmoothFm::ExecuteInLanguage(int language, int degree) {
    Prepare(language, degree);
    return exec();
}

void TBSSmoothFm::tbSmoothChange() {
    // Reads the slider, not the requested degree: 150 is limited to 100 by the range and shown as
    // 100.
    lblDegree->setText(QString::number(tbSmooth->value()));
}

bool RunSmoothDialog(int& degree, int language, const TSmoothShow& show) {
    TBSSmoothFm dialog;
    if (show) {
        dialog.Prepare(language, degree);
        show(dialog, language);
    } else {
        dialog.ExecuteInLanguage(language, degree);
    }
    // After a refusal the caller's degree keeps its old value, however far the slider was moved.
    if (dialog.Confirmed) degree = dialog.tbSmooth->value();
    return dialog.Confirmed;
}
