#include "falbrin.h"

#include "formatfloat.h"
#include "services.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kCaption = "Harvick Joystick";

// A reading placed on a scale of extent units over the axis's limits; 0 without a span.
int Scaled(int extent, double minimum, double maximum, double raw) {
    const double span = maximum - minimum;
    if (!(span > 0)) return 0;
    const double position = extent / span * (raw - minimum);
    return static_cast<int>(std::lround(std::clamp(position, -1e6, 1e6)));
}

QString Whole(double raw) { return QString::number(std::lround(std::clamp(raw, -1e9, 1e9))); }

QPushButton* SpeedButton(const char* caption, bool toggle, QGridLayout* grid, int row, int column) {
    auto* button = new QPushButton(caption);
    button->setCheckable(toggle);
    grid->addWidget(button, row, column);
    return button;
}

QLabel* Value(QGridLayout* grid, const char* caption, int row, int column) {
    grid->addWidget(new QLabel(caption), row, column);
    auto* label = new QLabel("0.0000");
    grid->addWidget(label, row, column + 1);
    return label;
}

// The decoration: the joystick box, drawn rather than shipped.
QPixmap BoxPicture() {
    QPixmap picture(132, 125);
    picture.fill(QColor(228, 232, 238));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(50, 50, 60), 2));
    painter.setBrush(QColor(90, 100, 115));
    painter.drawRoundedRect(16, 70, 100, 40, 8, 8);
    painter.drawLine(66, 70, 66, 25);
    painter.setBrush(QColor(200, 40, 40));
    painter.drawEllipse(QPointF(66, 22), 11, 11);
    return picture;
}

} // namespace

TForm1::TForm1(std::filesystem::path folder, QWidget* parent) : QWidget(parent), folder_(std::move(folder)) {
    setWindowTitle("Harvick Joystick ");
    setGeometry(421, 231, 476, 387);
    auto* grid = new QGridLayout(this);

    Picture.Canvas()->Pen.Mode = pmNot;
    Image1 = new QLabel;
    Image1->setFixedSize(250, 215);
    grid->addWidget(Image1, 0, 0, 1, 4);
    TrackBar1 = new QSlider(Qt::Vertical);
    TrackBar1->setRange(0, 250);
    TrackBar1->setValue(1);
    TrackBar1->setTickPosition(QSlider::NoTicks);
    TrackBar1->setFixedSize(45, 226);
    grid->addWidget(TrackBar1, 0, 4);
    Image2 = new QLabel;
    Image2->setPixmap(BoxPicture());
    grid->addWidget(Image2, 0, 5, 1, 2);

    XLab = Value(grid, "X", 1, 0);
    YLab = Value(grid, "Y", 2, 0);
    ZLab = Value(grid, "Z", 3, 0);
    JXLab = Value(grid, "JoystickX", 1, 2);
    JYLab = Value(grid, "JoystickY", 2, 2);
    JZLab = Value(grid, "JoystickZ", 3, 2);

    SelectDevice = new QComboBox;
    SelectDevice->setEditable(true);
    SelectDevice->addItems({"ADDA", "RS232"});
    SelectDevice->setCurrentText("RS232");
    grid->addWidget(SelectDevice, 1, 5, 1, 2);
    COM1Rb = new QRadioButton("COM1");
    COM2Rb = new QRadioButton("COM2");
    COM2Rb->setChecked(true);
    grid->addWidget(COM1Rb, 2, 5);
    grid->addWidget(COM2Rb, 2, 6);

    SpeedButton5 = SpeedButton("Open Device", false, grid, 4, 0);
    SpeedButton2 = SpeedButton("Calibration", true, grid, 4, 1);
    SpeedButton4 = SpeedButton("Center", false, grid, 4, 2);
    SpeedButton3 = SpeedButton("Test", true, grid, 4, 3);
    SpeedButton1 = SpeedButton("OK", false, grid, 4, 5);

    connect(SpeedButton5, &QPushButton::clicked, this, [this] { SpeedButton5Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton4, &QPushButton::clicked, this, [this] { SpeedButton4Click(); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { SpeedButton3Click(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    ShowPicture();
}

void TForm1::ShowPicture() { Image1->setPixmap(QPixmap::fromImage(Picture.Picture())); }

void TForm1::DrawCross() {
    TCanvas* canvas = Picture.Canvas();
    canvas->MoveTo(CrossX - 4, CrossY);
    canvas->LineTo(CrossX + 4, CrossY);
    canvas->MoveTo(CrossX, CrossY - 4);
    canvas->LineTo(CrossX, CrossY + 4);
}

void TForm1::ShowRaw() {
    XLab->setText(Whole(Joystick.Raw[0]));
    YLab->setText(Whole(Joystick.Raw[1]));
    ZLab->setText(Whole(Joystick.Raw[2]));
}

void TForm1::ShowReadings() {
    DrawCross();
    ShowRaw();
    const auto& c = Joystick.AxisCalibration;
    CrossX = Scaled(imageWidth_, c[0].Min, c[0].Max, Joystick.Raw[0]);
    CrossY = Scaled(imageHeight_, c[1].Min, c[1].Max, Joystick.Raw[1]);
    ZPosition = Scaled(TrackBar1->maximum(), c[2].Min, c[2].Max, Joystick.Raw[2]);
    TrackBar1->setValue(ZPosition);
    DrawCross();
    ShowPicture();
    JXLab->setText(QString::fromStdString(tavro::FormatFloat("0.000", Joystick.Normalised[0])));
    JYLab->setText(QString::fromStdString(tavro::FormatFloat("0.000", Joystick.Normalised[1])));
    JZLab->setText(QString::fromStdString(tavro::FormatFloat("0.000", Joystick.Normalised[2])));
}

void TForm1::SpeedButton5Click() {
    const QString kind = SelectDevice->currentText();
    if (kind == "ADDA") Joystick.DeviceType = 1;
    if (kind == "RS232") Joystick.DeviceType = 2;
    // A port left open would refuse this open: the box's port is exclusive.
    Joystick.Close();
    Joystick.Open(COM1Rb->isChecked() ? "COM1" : "COM2");
    imageWidth_ = Picture.Width();
    imageHeight_ = Picture.Height();
    CrossX = CrossY = 10;
    ZPosition = 10;
    Joystick.InitLimits();
    ShowRaw();
}

void TForm1::SpeedButton2Click() {
    Calibrating = !Calibrating;
    if (!Calibrating) return; // the running loop ends
    SpeedButton2->setChecked(true);
    for (;;) {
        QCoreApplication::processEvents();
        if (!Calibrating) break;
        Joystick.WidenLimits();
        ShowReadings();
    }
    SpeedButton2->setChecked(false);
}

void TForm1::SpeedButton4Click() { Joystick.Centre(); }

void TForm1::SpeedButton3Click() {
    Testing = !Testing;
    if (!Testing) return;
    SpeedButton3->setChecked(true);
    Joystick.Test = true;
    do {
        QCoreApplication::processEvents();
        Joystick.Normalise();
        ShowReadings();
    } while (Testing);
    SpeedButton3->setChecked(false);
    Joystick.Test = false;
}

void TForm1::SpeedButton1Click() {
    // Limits without a centre between them make a joystick that never moves, or one that runs
    // at full speed at rest: refuse them.
    for (const TJoyAxisCalibration& c : Joystick.AxisCalibration)
        if (!c.Usable()) {
            tavro::MessageBox("Calibrate the stick over its range and press Center with it at rest first: "
                              "every axis needs its minimum below the centre and the centre below its maximum.",
                              kCaption);
            return;
        }
    std::string error;
    if (!Joystick.WriteCalibrationFile(folder_, &error)) {
        tavro::MessageBox("JoyStick.sys could not be written: " + error, kCaption);
        return;
    }
    close();
}

void TForm1::FormClose() {
    Calibrating = false;
    Testing = false;
    QThread::msleep(10);
}

void TForm1::closeEvent(QCloseEvent* event) {
    FormClose();
    QWidget::closeEvent(event);
}
