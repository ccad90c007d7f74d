/*
 * Drives a counter card through the Pci_ calls from one window. The constructor only builds and
 * connects the widgets; FormCreate starts the timer, opens the card and takes the first reading.
 * From then on Timer1Timer polls the four axes into Panels, while the buttons act on one axis or
 * on the library's settings. A failed poll, zeroing or clearing ends in EndProgram, but a failed
 * setting only shows a message. open_ tells whether the card still has to be closed, and ended_
 * stops later polls.
 */
#include "tovar.h"

#include "cnc.h"
#include "formatfloat.h"
#include "numbertext.h"
#include "ostrel.h"
#include "services.h"
#include "settingrange.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <charconv>
#include <string>

namespace {

constexpr const char* kAxisLetters = "XYZU";
constexpr const char* kDeviceError = "Count Deivce error";

// The general format with 7 significant digits.
std::string General7(float value) {
    // Rounds by way of text. 0.001f widened straight to double is about 0.00100000004749745, while
    // its text "0.001" parses back to the double nearest 0.001. A float of 123456.789 becomes
    // 123456.8. Seven digits with sign, point and exponent need at most 13 characters, so the
    // buffer always suffices.
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7).ptr;
    double rounded = 0;
    std::from_chars(buffer, end, rounded);
    return tavro::FloatToStr(rounded);
}

// Takes two grid cells, the caption at column and the value at column + 1, so callers must leave
// the next column free.
QLabel* Panel(QGridLayout* grid, const QString& caption, int row, int column) {
    grid->addWidget(new QLabel(caption), row, column);
    auto* panel = new QLabel("0.000");
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setMinimumWidth(120);
    grid->addWidget(panel, row, column + 1);
    return panel;
}

QPushButton* Button(QGridLayout* grid, const char* caption, int row, int column) {
    auto* button = new QPushButton(QString::fromUtf8(caption));
    grid->addWidget(button, row, column);
    return button;
}

} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setWindowTitle("Form1");
    setBackgroundRole(QPalette::Window);
    // The layout belongs to the form, and widgets added to it become the form's children, so the
    // raw pointers kept in the members are never deleted by hand.
    auto* grid = new QGridLayout(this);
    static const char* centreCaptions[] = {"X轴找尺中", "Y轴找尺中", "Z轴找尺中", "U轴找尺中"};
    static const char* clearCaptions[] = {"X轴清零", "Y轴清零", "Z轴清零", "U轴清零"};
    for (int a = 0; a < 4; ++a) {
        const QString caption = QString(kAxisLetters[a]) + ":";
        Panels[a] = Panel(grid, caption, a, 0);
        CentreButtons[a] = Button(grid, centreCaptions[a], a, 2);
        ClearButtons[a] = Button(grid, clearCaptions[a], a, 3);
        ShownPanels[a] = Panel(grid, caption, a, 5);
    }
    GroupBox1 = new QGroupBox(QString::fromUtf8("触发信号选择"));
    auto* triggers = new QVBoxLayout(GroupBox1);
    CheckBox1 = new QCheckBox(QString::fromUtf8("探针"));
    CheckBox2 = new QCheckBox(QString::fromUtf8("脚踏开关"));
    triggers->addWidget(CheckBox1);
    triggers->addWidget(CheckBox2);
    grid->addWidget(GroupBox1, 4, 5, 3, 2);

    Button9 = Button(grid, "设分辨率", 4, 0);
    Edit1 = new QLineEdit("0.001");
    grid->addWidget(Edit1, 4, 1);
    Button10 = Button(grid, "设分辨率倍数", 5, 0);
    Edit2 = new QLineEdit("1");
    grid->addWidget(Edit2, 5, 1);
    Button11 = Button(grid, "关闭设备", 6, 0);

    // The array index is the axis number, so the order here must match kAxisLetters and the
    // caption arrays.
    void (TForm1::*centre[])() = {&TForm1::Button1Click, &TForm1::Button2Click, &TForm1::Button3Click,
                                  &TForm1::Button4Click};
    void (TForm1::*clear[])() = {&TForm1::Button5Click, &TForm1::Button6Click, &TForm1::Button7Click,
                                 &TForm1::Button8Click};
    for (int a = 0; a < 4; ++a) {
        connect(CentreButtons[a], &QPushButton::clicked, this, [this, h = centre[a]] { (this->*h)(); });
        connect(ClearButtons[a], &QPushButton::clicked, this, [this, h = clear[a]] { (this->*h)(); });
    }
    connect(Button9, &QPushButton::clicked, this, [this] { Button9Click(); });
    connect(Button10, &QPushButton::clicked, this, [this] { Button10Click(); });
    connect(Button11, &QPushButton::clicked, this, [this] { Button11Click(); });

    Timer1 = new QTimer(this);
    // Only the interval is set here; no poll can happen before FormCreate starts the timer.
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

TForm1::~TForm1() {
    if (open_) Pci_CloseSession_SCALE();
}

// closeCard is false when the card never opened or was closed just before. Both flags are set
// before ExitProgram, so a late timer event does nothing and the destructor does not close the
// card a second time.
void TForm1::EndProgram(bool closeCard) {
    Timer1->stop();
    if (closeCard && open_) Pci_CloseSession_SCALE();
    open_ = false;
    ended_ = true;
    ExitProgram(1);
}

bool TForm1::FormCreate() {
    Timer1->start();
    if (!Pci_OpenSession_SCALE()) {
        EndProgram(false);
        return false;
    }
    // Set as soon as the session opens, so that the failed first read below closes the card
    // through EndProgram(true).
    open_ = true;
    float counts[4] = {};
    if (!Pci_Read_XYZU_Position(&counts[0], &counts[1], &counts[2], &counts[3])) {
        tavro::MessageBox("Read four Axis error", kDeviceError, tavro::MsgButtons::RetryCancel);
        EndProgram(true);
        return false;
    }
    for (int a = 0; a < 4; ++a)
        Panels[a]->setText(QString::fromStdString(tavro::FloatToStr(counts[a])));
    return true;
}

void TForm1::Timer1Timer() {
    if (ended_) return;
    for (int a = 0; a < 4; ++a) {
        float count = 0;
        // The first axis that cannot be read ends the round; the axes after it are not polled and
        // keep their old text.
        if (!Pci_Read_Position(a, &count)) return EndProgram(true);
        Panels[a]->setText(QString::fromStdString(General7(count)));
    }
}

// axis is 0 to 3, used both as the card's axis number and as the index of the letter in the
// message.
void TForm1::FindCentre(int axis) {
    if (Pci_Ref_Zero(axis)) {
        tavro::MessageBox("move ruler for finding rulecenter", "Count Deivce");
        return;
    }
    tavro::MessageBox(std::string("Could not find ") + kAxisLetters[axis] + "-axis rulercenter.",
                      kDeviceError, tavro::MsgButtons::RetryCancel);
    EndProgram(true);
}

void TForm1::ClearAxis(int axis) {
    if (Pci_Axis_Reset(axis)) return;
    tavro::MessageBox(std::string("Could not reset ") + kAxisLetters[axis] + " axis - retry?", kDeviceError,
                      tavro::MsgButtons::RetryCancel);
    EndProgram(true);
}

namespace {

// The edit's number as the library takes it: a value the main program would refuse to hand the
// library is refused here too, with a message, and nothing is set.
bool EditValue(const QLineEdit* edit, const TSettingRange& range, const char* what, const char* caption,
               float& value) {
    double read = 0;
    const std::string text = edit->text().trimmed().toStdString();
    if (!ParseNumber(text, read)) {
        tavro::MessageBox("'" + text + "' is not a valid floating point value", caption);
        return false;
    }
    // The range is checked on the double, before narrowing to float can round the number. A
    // refusal leaves value untouched and returns false, so the caller stops before any library
    // call.
    if (!range.Holds(read)) {
        tavro::MessageBox("'" + text + "' is not a " + what + " " + RangeText(range), caption);
        return false;
    }
    value = static_cast<float>(read);
    return true;
}

} // namespace

void TForm1::Button9Click() {
    float resolution = 0;
    if (!EditValue(Edit1, kRulerResolutionRange, "resolution", "Count Device", resolution)) return;
    if (!Pci_Set_Display_Resolution(resolution)) tavro::MessageBox("设置分辨率错误1!!!", "Count Device");
    // Reads the setting back even when setting it failed, so after a successful read the edit
    // shows what the library holds and not what was typed.
    if (!Pci_Get_Display_Resolution(&resolution)) tavro::MessageBox("设置分辨率错误2!!!", "Count Device");
    Edit1->setText(QString::fromStdString(General7(resolution)));
}

void TForm1::Button10Click() {
    float factor = 0;
    if (!EditValue(Edit2, kResolutionFactorRange, "factor", "Count Device Error", factor)) return;
    if (!Pci_Set_Resolution_Mul_Factor(factor))
        tavro::MessageBox("设置分辨率倍数错误1!!!", "Count Device Error");
    if (!Pci_Get_Resolution_Mul_Factor(&factor))
        tavro::MessageBox("设置分辨率倍数错误2!!!", "Count Device Error");
    Edit2->setText(QString::fromStdString(tavro::FloatToStr(factor)));
}

void TForm1::Button11Click() {
    Timer1->stop();
    if (Pci_CloseSession_SCALE()) {
        // The session is already closed here, so the flag is cleared and EndProgram gets false;
        // otherwise the card would be closed twice.
        open_ = false;
        EndProgram(false);
        return;
    }
    tavro::MessageBox("计数卡设备不能关闭!!!", "Count Device Error");
}
