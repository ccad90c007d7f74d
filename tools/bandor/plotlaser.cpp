#include "plotlaser.h"

#include "controls.h"
#include "kestin.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace bandor {

PaintBox::PaintBox(QWidget* parent) : QWidget(parent), surface_(300, 300, QImage::Format_RGB32) {
    surface_.fill(Qt::white);
    setFixedSize(surface_.size());
}

void PaintBox::paintEvent(QPaintEvent*) {
    QPainter(this).drawImage(0, 0, surface_);
}

TForm6::TForm6() {
    setWindowTitle("Form6");
    setWindowFlags(Qt::Window);
    auto* layout = new QVBoxLayout(this);
    PaintBox1 = new PaintBox(this);
    layout->addWidget(PaintBox1);
    auto* row = new QHBoxLayout;
    Button1 = new QPushButton("Clear", this);
    Button2 = new QPushButton("Exit", this);
    row->addWidget(Button1);
    row->addWidget(Button2);
    layout->addLayout(row);
    Timer1 = new QTimer(this);
    Timer1->setInterval(2);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

QPoint TForm6::PixelOf(std::int32_t x, std::int32_t y) {
    const auto clampInt = [](std::int64_t v) {
        return static_cast<int>(std::clamp<std::int64_t>(v, -1000000, 1000000)); // far outside, still drawable
    };
    return {clampInt(150 + 4 * std::int64_t(x)), clampInt(150 - 4 * std::int64_t(y))};
}

void TForm6::LineTo(QPoint to) {
    QPainter p(&PaintBox1->Surface());
    p.setPen(pen_);
    p.drawLine(penPos_, to);
    penPos_ = to;
    PaintBox1->update();
}

void TForm6::Timer1Timer() {
    std::int32_t x = 0, y = 0, z = 0, u = 0;
    if (Failed(OrvaneMotRdMultiReg(NUM, 15, 257, &x, &y, &z, &u))) return;
    LineTo(PixelOf(x, y));
}

void TForm6::Button1Click() {
    QPainter p(&PaintBox1->Surface());
    p.setPen(pen_);
    p.setBrush(brush_);
    p.drawRect(QRect(QPoint(0, 0), PaintBox1->Surface().size()).adjusted(0, 0, -1, -1));
    pen_.setColor(Qt::red);
    brush_.setColor(Qt::white);
    PaintBox1->update();
}

void TForm6::Button2Click() {
    hide();
}

TForm10::TForm10() {
    setWindowTitle("Laser");
    setWindowFlags(Qt::Window);
    auto* layout = new QVBoxLayout(this);
    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar1->setRange(0, 255);
    TrackBar1->setValue(0);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    TrackBar1->setTickInterval(1);
    TrackBar1->setMinimumWidth(300);
    auto* bar = new QHBoxLayout;
    Label1 = new QLabel("0", this);
    Label2 = new QLabel("255", this);
    bar->addWidget(Label1);
    bar->addWidget(TrackBar1);
    bar->addWidget(Label2);
    layout->addLayout(bar);
    Label3 = new QLabel("0", this);
    Label3->setAlignment(Qt::AlignCenter);
    layout->addWidget(Label3);
    auto* group = new QGroupBox("Laser", this);
    auto* groupRow = new QHBoxLayout(group);
    CheckBox1 = new QCheckBox("1", group);
    CheckBox2 = new QCheckBox("2", group);
    groupRow->addWidget(CheckBox1);
    groupRow->addWidget(CheckBox2);
    layout->addWidget(group);
    auto* row = new QHBoxLayout;
    Button1 = new QPushButton("Start", this);
    Button2 = new QPushButton("Stop", this);
    Button4 = new QPushButton("Set", this);
    Button5 = new QPushButton("Disable Laser1", this);
    Button3 = new QPushButton("Exit", this);
    for (QPushButton* b : {Button1, Button2, Button4, Button5, Button3})
        row->addWidget(b);
    layout->addLayout(row);
    Timer1 = new QTimer(this);
    Timer1->setInterval(20);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
}

std::uint8_t TForm10::Intensity() const {
    return static_cast<std::uint8_t>(TrackBar1->value());
}

void TForm10::ShowIntensity() {
    Label3->setText(QString::number(Intensity()));
}

void TForm10::Button1Click() {
    Timer1->start();
}

void TForm10::Button2Click() {
    Timer1->stop();
}

void TForm10::Button3Click() {
    hide();
}

void TForm10::Timer1Timer() {
    // One step up, staying at the top; the value shown is the value sent.
    TrackBar1->setValue(std::min(TrackBar1->value() + 1, TrackBar1->maximum()));
    if (Failed(OrvaneMotLaserEnable(NUM, 1))) return;
    if (Failed(OrvaneMotLaserInt(NUM, 1, Intensity()))) return;
    ShowIntensity();
}

void TForm10::Button4Click() {
    const std::uint8_t value = Intensity();
    if (Failed(OrvaneMotDO(NUM, 2, static_cast<std::uint8_t>(value >> 4)))) return;
    if (Failed(OrvaneMotDO(NUM, 1, static_cast<std::uint8_t>(value & 0x0F)))) return;
    ShowIntensity();
    if (CheckBox1->isChecked() && Failed(OrvaneMotPtP(NUM, 1, 0, -2, 0, 0, 0))) return;
    if (CheckBox2->isChecked()) Failed(OrvaneMotPtP(NUM, 1, 0, 2, 0, 0, 0));
}

void TForm10::Button5Click() {
    Failed(OrvaneMotLaserEnable(NUM, 0));
}

} // namespace bandor
