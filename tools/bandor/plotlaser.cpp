/*
 * Two windows of a motion-card tool: one plots the board's X/Y position, the other drives a
 * laser's intensity. On the plot window each timer tick reads the position and passes it to Add,
 * which stores it, lets FitScale coarsen the scale if needed and draws one segment into the image
 * that PaintBox shows. The path is kept in pulses, so Redraw can rebuild the image at another
 * scale. On the laser window the slider holds the intensity, and both the timer ramp and the Set
 * button read it from there before writing to the card.
 */
#include "plotlaser.h"

#include "controls.h"
#include "kestin.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace bandor {

PaintBox::PaintBox(QWidget* parent) : QWidget(parent), surface_(300, 300, QImage::Format_RGB32) {
    // A QImage made with only a size holds undefined pixels, so it is filled before it can be
    // shown.
    surface_.fill(Qt::white);
    setFixedSize(surface_.size());
}

void PaintBox::paintEvent(QPaintEvent*) {
    QPainter(this).drawImage(0, 0, surface_);
}

namespace {

constexpr double kStartPulsesPerPixel = 0.25; // four pixels a pulse
constexpr int kCentre = 150;
// With the centre at 150 in a 300-pixel image, this leaves a margin of about 10 pixels on each
// side.
constexpr int kRoom = 140; // pixels from the centre the path may use
// Samples kept at most; beyond, every other one goes (the path's shape stays).
constexpr std::size_t kMaxPoints = 50000;

QString ScaleText(double pulsesPerPixel) {
    if (pulsesPerPixel < 1) return QString("%1 px per pulse").arg(std::lround(1 / pulsesPerPixel));
    // The exact comparison holds because the scale doubles from 0.25 through 0.5 to 1 without
    // rounding; above 1 it is a whole number.
    if (pulsesPerPixel == 1) return "1 px per pulse";
    return QString("1 px per %1 pulses").arg(static_cast<qint64>(pulsesPerPixel));
}

// The scale after this one: 1, 2, 5 times a power of ten.
double NextScale(double pulsesPerPixel) {
    if (pulsesPerPixel < 1) return pulsesPerPixel * 2;
    double decade = 1;
    while (decade * 10 <= pulsesPerPixel)
        decade *= 10;
    // For example, 20 has decade 10 and mantissa 2 and gives 50; 50 has mantissa 5 and gives 100.
    const double mantissa = pulsesPerPixel / decade;
    return decade * (mantissa < 2 ? 2 : mantissa < 5 ? 5 : 10);
}

} // namespace

TForm6::TForm6() : pulsesPerPixel_(kStartPulsesPerPixel) {
    setWindowTitle("Form6");
    setWindowFlags(Qt::Window);
    auto* layout = new QVBoxLayout(this);
    PaintBox1 = new PaintBox(this);
    layout->addWidget(PaintBox1);
    ScaleLabel = new QLabel(ScaleText(pulsesPerPixel_), this);
    layout->addWidget(ScaleLabel);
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
    Redraw();
}

QPoint TForm6::PixelOf(QPoint pulses) const {
    const auto pixel = [&](double v) {
        // Clamped before the cast, since a far position at a fine scale would not fit an int:
        // 2,000,000,000 pulses at 0.25 are 8,000,000,000 pixels.
        return static_cast<int>(std::lround(std::clamp(v / pulsesPerPixel_, -1e6, 1e6)));
    };
    // Image rows grow downwards, so Y is subtracted: at 0.25 the position (10, 10) lands on pixel
    // (190, 110).
    return {kCentre + pixel(pulses.x()), kCentre - pixel(pulses.y())};
}

void TForm6::FitScale(QPoint pulses) {
    const double reach = std::max(std::abs(double(pulses.x())), std::abs(double(pulses.y())));
    double scale = pulsesPerPixel_;
    // A reach of 35 pulses is exactly 140 pixels at 0.25 and stays; 36 would be 144, so the scale
    // goes to 0.5. It is never lowered here, even when the path comes back to the centre.
    while (reach / scale > kRoom)
        scale = NextScale(scale);
    if (scale == pulsesPerPixel_) return;
    pulsesPerPixel_ = scale;
    ScaleLabel->setText(ScaleText(scale));
    Redraw();
}

void TForm6::Redraw() {
    QImage& surface = PaintBox1->Surface();
    surface.fill(Qt::white);
    QPainter p(&surface);
    p.setPen(QColor(220, 220, 220));
    p.drawLine(0, kCentre, surface.width() - 1, kCentre);
    p.drawLine(kCentre, 0, kCentre, surface.height() - 1);
    p.setPen(colour_);
    if (path_.size() == 1) p.drawPoint(PixelOf(path_.front()));
    for (std::size_t i = 1; i < path_.size(); ++i)
        p.drawLine(PixelOf(path_[i - 1]), PixelOf(path_[i]));
    PaintBox1->update();
}

void TForm6::Add(QPoint pulses) {
    // A stage at rest gives the same position tick after tick, which would only fill the path.
    if (!path_.empty() && path_.back() == pulses) return;
    if (path_.size() >= kMaxPoints) {
        std::vector<QPoint> kept;
        // 50,000 samples become the 25,000 with an even index. The image is not touched; the
        // thinned path shows at the next Redraw.
        for (std::size_t i = 0; i < path_.size(); i += 2)
            kept.push_back(path_[i]);
        path_ = std::move(kept);
    }
    // Read after the thinning and before the push, so the segment starts at the last sample still
    // stored.
    const QPoint from = path_.empty() ? pulses : path_.back();
    // Stored before FitScale runs, because a change of scale redraws from path_ and must include
    // this sample.
    path_.push_back(pulses);
    last_ = pulses;
    const double before = pulsesPerPixel_;
    FitScale(pulses);
    if (pulsesPerPixel_ != before) return; // drawn again whole
    QPainter p(&PaintBox1->Surface());
    p.setPen(colour_);
    p.drawLine(PixelOf(from), PixelOf(pulses));
    PaintBox1->update();
}

void TForm6::Timer1Timer() {
    std::int32_t x = 0, y = 0, z = 0, u = 0;
    // A failed read adds nothing and the next tick tries again. Z and U come with the call but are
    // not plotted.
    if (Failed(OrvaneMotRdMultiReg(NUM, 15, 257, &x, &y, &z, &u))) return;
    Add({x, y});
}

void TForm6::Button1Click() {
    // The path starts again where the stage stood, in red, at the first scale.
    const bool sampled = !path_.empty();
    path_.clear();
    colour_ = Qt::red;
    pulsesPerPixel_ = kStartPulsesPerPixel;
    ScaleLabel->setText(ScaleText(pulsesPerPixel_));
    Redraw();
    // Without an earlier sample last_ is no measured position, so the path stays empty. Add may
    // coarsen the scale again at once if the stage is far out.
    if (sampled) Add(last_);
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
    // The slider's range of 0 to 255 fits the byte exactly.
    return static_cast<std::uint8_t>(TrackBar1->value());
}

void TForm10::ShowIntensity() {
    Label3->setText(QString::number(Intensity()));
}

void TForm10::Button1Click() {
    Timer1->start();
}

void TForm10::Button2Click() {
    // Only the ramp stops; the slider keeps its value and the next Start goes on from there.
    Timer1->stop();
}

void TForm10::Button3Click() {
    hide();
}

void TForm10::Timer1Timer() {
    // One step up, staying at the top; the value shown is the value sent.
    TrackBar1->setValue(std::min(TrackBar1->value() + 1, TrackBar1->maximum()));
    // Enabled on each tick before the intensity is sent; if either call fails, the label stays as
    // it was.
    if (Failed(OrvaneMotLaserEnable(NUM, 1))) return;
    if (Failed(OrvaneMotLaserInt(NUM, 1, Intensity()))) return;
    ShowIntensity();
}

void TForm10::Button4Click() {
    const std::uint8_t value = Intensity();
    // The value goes out in two halves, the upper four bits first: 200 is 0xC8, so output 2 gets
    // 12 and output 1 gets 8.
    if (Failed(OrvaneMotDO(NUM, 2, static_cast<std::uint8_t>(value >> 4)))) return;
    if (Failed(OrvaneMotDO(NUM, 1, static_cast<std::uint8_t>(value & 0x0F)))) return;
    ShowIntensity();
    // With both boxes ticked the calls are made in this order, and a failure of the first skips
    // the second.
    if (CheckBox1->isChecked() && Failed(OrvaneMotPtP(NUM, 1, 0, -2, 0, 0, 0))) return;
    if (CheckBox2->isChecked()) Failed(OrvaneMotPtP(NUM, 1, 0, 2, 0, 0, 0));
}

void TForm10::Button5Click() {
    Failed(OrvaneMotLaserEnable(NUM, 0));
}

} // namespace bandor
