/*
 * Runs the calibration window of a three-axis joystick box, from opening the device to writing its
 * calibration file. Open Device comes first and clears the record of what has been measured;
 * Calibration then widens the axis limits, Center reads the rest position, and OK checks both
 * before writing. Calibration and Test are loops inside their click handlers that pump the event
 * queue between readings, and a flag cleared by a second click or by closing the window ends them.
 * Both loops show each reading through ShowReadings, which moves an inverting cross over an
 * in-memory picture and then copies that picture to a label.
 */
#include "falbrin.h"

#include "formatfloat.h"
#include "inifile.h"
#include "serialport.h"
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
#include <QSlider>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kCaption = "Harvick Joystick";

// The port the machine configuration gives the joystick box, when the machine offers it; else the
// default, when offered; else the first port offered.
QString StartPort(const std::filesystem::path& folder, const std::string& defaultPort,
                  const QComboBox* ports) {
    // Names are raised to upper case because findText compares case by default: "com3" in the file
    // matches an offered "COM3". An empty or unoffered name falls through to the next candidate,
    // and with no ports at all the result is an empty string.
    const tavro::TIniFile config(folder / "TAVROPAR.ini");
    for (const std::string& name : {config.ReadString("KERNEL", "JoyStickPort", ""), defaultPort}) {
        const QString port = QString::fromStdString(name).toUpper();
        if (!port.isEmpty() && ports->findText(port) >= 0) return port;
    }
    return ports->count() > 0 ? ports->itemText(0) : QString();
}

// A reading placed on a scale of extent units over the axis's limits; 0 without a span.
int Scaled(int extent, double minimum, double maximum, double raw) {
    // With extent 250 and limits 1000 to 3000, a raw 1500 gives 250 / 2000 * 500 = 62.5, rounded
    // to 63. A raw value outside the limits lands outside 0 to extent.
    const double span = maximum - minimum;
    // Written as a negation so that a NaN span also returns 0 instead of reaching the division.
    if (!(span > 0)) return 0;
    const double position = extent / span * (raw - minimum);
    // The clamp comes before the rounding so that a tiny span cannot give a number too large for
    // int.
    return static_cast<int>(std::lround(std::clamp(position, -1e6, 1e6)));
}

// The bound of 1e9 keeps lround's result within a 32-bit long.
QString Whole(double raw) {
    return QString::number(std::lround(std::clamp(raw, -1e9, 1e9)));
}

QPushButton* SpeedButton(const char* caption, bool toggle, QGridLayout* grid, int row, int column) {
    auto* button = new QPushButton(caption);
    button->setCheckable(toggle);
    grid->addWidget(button, row, column);
    return button;
}

// Takes two grid cells, the caption in the given column and the value in the next; only the value
// label is returned, for later updates.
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

TForm1::TForm1(std::filesystem::path folder, const std::string& defaultPort, QWidget* parent)
    : QWidget(parent), folder_(std::move(folder)) {
    // From here on only folder_ holds the path, since the parameter has been moved from.
    setWindowTitle("Harvick Joystick ");
    setGeometry(421, 231, 476, 387);
    auto* grid = new QGridLayout(this);

    // The pen inverts what it passes over, so drawing the same cross twice restores the picture;
    // DrawCross and ShowReadings rest on this.
    Picture.Canvas()->Pen.Mode = pmNot;
    Image1 = new QLabel;
    Image1->setFixedSize(250, 215);
    grid->addWidget(Image1, 0, 0, 1, 4);
    TrackBar1 = new QSlider(Qt::Vertical);
    // ShowReadings scales the Z axis to this maximum, so the range can change here alone.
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
    // Being editable, the box can hold text other than the two items; SpeedButton5Click then
    // leaves the device type as it was.
    SelectDevice->setEditable(true);
    SelectDevice->addItems({"ADDA", "RS232"});
    SelectDevice->setCurrentText("RS232");
    grid->addWidget(SelectDevice, 1, 5, 1, 2);
    grid->addWidget(new QLabel("Port"), 2, 5);
    PortCombo = new QComboBox;
    for (const std::string& port : tavro::serial::PortNames())
        PortCombo->addItem(QString::fromStdString(port));
    // The ports must be in the combo box by now, because StartPort picks only among its items.
    PortCombo->setCurrentText(StartPort(folder_, defaultPort, PortCombo));
    grid->addWidget(PortCombo, 2, 6);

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

// The label holds a copy, so drawing on the canvas stays unseen until this runs.
void TForm1::ShowPicture() {
    Image1->setPixmap(QPixmap::fromImage(Picture.Picture()));
}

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

// Between consecutive readings the first DrawCross takes away the cross the last call drew, so it
// must run before CrossX and CrossY change.
void TForm1::ShowReadings() {
    DrawCross();
    ShowRaw();
    const auto& c = Joystick.AxisCalibration;
    CrossX = Scaled(imageWidth_, c[0].Min, c[0].Max, Joystick.Raw[0]);
    // The picture's rows run down: the stick pushed up draws the cross up.
    CrossY = imageHeight_ - Scaled(imageHeight_, c[1].Min, c[1].Max, Joystick.Raw[1]);
    ZPosition = Scaled(TrackBar1->maximum(), c[2].Min, c[2].Max, Joystick.Raw[2]);
    TrackBar1->setValue(ZPosition);
    DrawCross();
    ShowPicture();
    JXLab->setText(QString::fromStdString(tavro::FormatFloat("0.000", Joystick.Normalised[0])));
    JYLab->setText(QString::fromStdString(tavro::FormatFloat("0.000", Joystick.Normalised[1])));
    JZLab->setText(QString::fromStdString(tavro::FormatFloat("0.000", Joystick.Normalised[2])));
}

void TForm1::ShowNoReading() {
    const std::string from = Joystick.DeviceType == 1
                                 ? std::string("the analogue joystick box")
                                 : "the joystick box on " + PortCombo->currentText().toStdString();
    tavro::MessageBox("No reading from " + from + ": check the port, the cable and the box's power.",
                      kCaption);
}

void TForm1::SpeedButton5Click() {
    const QString kind = SelectDevice->currentText();
    if (kind == "ADDA") Joystick.DeviceType = 1;
    if (kind == "RS232") Joystick.DeviceType = 2;
    // A port left open would refuse this open: the box's port is exclusive.
    Joystick.Close();
    // Limits and centre measured before this open no longer count, so OK refuses until both have
    // been read again.
    LimitsRead = CentreRead = false;
    Joystick.Open(PortCombo->currentText().toStdString());
    imageWidth_ = Picture.Width();
    imageHeight_ = Picture.Height();
    CrossX = CrossY = 10;
    ZPosition = 10;
    // A box that failed to open has said so itself.
    if (!Joystick.InitLimits() && Joystick.IsOpen) ShowNoReading();
    ShowRaw();
}

// A second click arrives through processEvents while the first call is still looping: the nested
// call clears Calibrating and returns, and the outer loop then breaks before taking another
// reading.
void TForm1::SpeedButton2Click() {
    Calibrating = !Calibrating;
    if (!Calibrating) return; // the running loop ends
    // Keeps the button in step with the flag even when the handler is called without a click.
    SpeedButton2->setChecked(true);
    for (;;) {
        QCoreApplication::processEvents();
        if (!Calibrating) break;
        if (!Joystick.WidenLimits()) {
            Calibrating = false;
            SpeedButton2->setChecked(false);
            ShowNoReading();
            break;
        }
        // Set only after a reading succeeded, so a run that fails at once does not count as a
        // calibration.
        LimitsRead = true;
        ShowReadings();
    }
    SpeedButton2->setChecked(false);
}

void TForm1::SpeedButton4Click() {
    if (Joystick.Centre())
        CentreRead = true;
    else
        ShowNoReading();
}

// Started and stopped like Calibration, but the flag is checked at the bottom, so one more reading
// is taken after a click clears it. Joystick.Test stays set for the whole loop, and both ways out
// pass the line that resets it.
void TForm1::SpeedButton3Click() {
    Testing = !Testing;
    if (!Testing) return;
    SpeedButton3->setChecked(true);
    Joystick.Test = true;
    do {
        QCoreApplication::processEvents();
        if (!Joystick.Normalise()) {
            Testing = false;
            SpeedButton3->setChecked(false);
            ShowNoReading();
            break;
        }
        ShowReadings();
    } while (Testing);
    SpeedButton3->setChecked(false);
    Joystick.Test = false;
}

// The checks run from whether anything was measured, through the order of each axis's values, to
// their fit and travel. The first that fails shows its message and returns, leaving the window
// open and the file unwritten.
void TForm1::SpeedButton1Click() {
    // A calibration the box never gave, or one outside its readings, would run the main program's
    // stage at rest: refuse it.
    if (!LimitsRead || !CentreRead) {
        tavro::MessageBox("Run Calibration while moving the stick and the Z knob to their limits, then press "
                          "Center with the stick at rest, before OK.",
                          kCaption);
        return;
    }
    for (const TJoyAxisCalibration& c : Joystick.AxisCalibration)
        if (!c.Usable()) {
            tavro::MessageBox(
                "Calibrate the stick over its range and press Center with it at rest first: "
                "every axis needs its minimum below the centre and the centre below its maximum.",
                kCaption);
            return;
        }
    // An empty string means the calibration passed; otherwise the text completes the message. The
    // travel check works the same way.
    if (const std::string misfit = CalibrationMisfit(Joystick.AxisCalibration, Joystick.DeviceType);
        !misfit.empty()) {
        tavro::MessageBox("The calibration does not fit the box's readings, " + misfit + ".", kCaption);
        return;
    }
    // A stick that never moved during Calibration would make every nudge a full deflection.
    if (const std::string travel = CalibrationTravelShort(Joystick.AxisCalibration, Joystick.DeviceType);
        !travel.empty()) {
        tavro::MessageBox("Too little travel, " + travel +
                              ": move the stick and the Z knob to their ends during "
                              "Calibration, then press Center with the stick at rest.",
                          kCaption);
        return;
    }
    std::string error;
    if (!Joystick.WriteCalibrationFile(folder_, &error)) {
        tavro::MessageBox("JoyStick.sys could not be written: " + error, kCaption);
        return;
    }
    // Reached only once the file is written, so a failed write keeps the window and its
    // calibration for another try.
    close();
}

// A close during Calibration or Test is handled inside that loop's processEvents, on the same
// thread, so the loop sees its cleared flag only after this returns, not during the sleep.
void TForm1::FormClose() {
    Calibrating = false;
    Testing = false;
    QThread::msleep(10);
}

void TForm1::closeEvent(QCloseEvent* event) {
    FormClose();
    QWidget::closeEvent(event);
}
