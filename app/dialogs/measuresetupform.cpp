/*
 * Builds the image-processing settings window from hand-placed controls and passes their changes
 * on to the measuring engine, the interaction object and the cross axis. The constructor creates
 * the controls first, names them next and connects the signals last, so the design positions set
 * while building call no handler. After that a signal runs one member handler, which reads its
 * control, refreshes the read-out beside it where there is one, and stores the setting where it
 * belongs to one of those objects. Sizes chosen in millimetres are turned into pixels through the
 * calibration on the way.
 */
#include "measuresetupform.h"

#include "calibrate.h"
#include "colourchoice.h"
#include "crossaxis.h"
#include "engine.h"
#include "formatfloat.h"
#include "kdmessage.h"
#include "measureui.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>

namespace {

// Fixed layout in pixels: the columns span 8 to 244 and 256 to 492, which leaves a margin of 8 at
// both sides of the 500 wide window. The lowest group ends at 428 + 94 = 522, so anything taller
// needs a larger kHeight.
constexpr int kWidth = 500, kHeight = 530;
constexpr int kLeft = 8, kRight = 256, kColumn = 236;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// The tick step doubles as the page step, so a click in the groove moves the handle by one tick
// interval.
QSlider* TrackBar(QWidget* parent, int min, int max, int position, int tickStep, const QRect& place) {
    auto* bar = new QSlider(Qt::Horizontal, parent);
    // The range has to come before the position, because a slider clamps its value to the range in
    // force, and a new one has Qt's default of 0 to 99.
    bar->setRange(min, max);
    bar->setValue(position);
    bar->setTickPosition(QSlider::TicksBelow);
    bar->setTickInterval(tickStep);
    bar->setPageStep(tickStep);
    bar->setGeometry(place);
    return bar;
}

// The read-only value boxes: yellow text on a dark ground.
QLineEdit* ValueBox(QWidget* parent, const QString& text, const QRect& place) {
    auto* box = new QLineEdit(text, parent);
    box->setReadOnly(true);
    // Without focus the box is skipped by the Tab key and shows no cursor, so it behaves as a
    // display.
    box->setFocusPolicy(Qt::NoFocus);
    box->setStyleSheet(QStringLiteral("QLineEdit { color: yellow; background: #202020; }"));
    box->setGeometry(place);
    return box;
}

QLabel* Label(QWidget* parent, const QString& text, const QRect& place) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(place);
    return label;
}

QGroupBox* Group(QWidget* parent, const QString& caption, const QRect& place) {
    auto* group = new QGroupBox(caption, parent);
    group->setGeometry(place);
    return group;
}

// Radio buttons with the same parent exclude each other, so each set of choices needs a group box
// of its own as parent.
QRadioButton* Radio(QWidget* parent, const QString& caption, bool ticked, const QRect& place) {
    auto* radio = new QRadioButton(caption, parent);
    radio->setChecked(ticked);
    radio->setGeometry(place);
    return radio;
}

// A palette of three colour dots for the colour button.
QIcon PaletteIcon() {
    QPixmap picture(20, 20);
    // A new pixmap has undefined content, so it is cleared before the dots are drawn.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor dots[] = {Qt::red, Qt::yellow, Qt::green};
    // With a radius of 4 the dots reach from 2 to 18 across and from 3 to 18 down, inside the 20
    // by 20 picture.
    const QPoint centres[] = {{6, 7}, {14, 7}, {10, 14}};
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(dots[i]);
        painter.setPen(Qt::black);
        painter.drawEllipse(centres[i], 4, 4);
    }
    return QIcon(picture);
}

// Connects a signal to a member handler without arguments. The lambda drops what the signal
// carries, such as the new slider value, so a handler reads its control itself. The form is the
// context object, so Qt removes the connection when the form is destroyed.
template <class Control, class Signal>
void On(Control* control, Signal signal, TMeasureSetupForm* form, void (TMeasureSetupForm::*handler)()) {
    QObject::connect(control, signal, form, [form, handler] { (form->*handler)(); });
}

// A radio button's click: only when it becomes the ticked one.
void OnTick(QRadioButton* radio, TMeasureSetupForm* form, void (TMeasureSetupForm::*handler)()) {
    // A change of choice makes two buttons emit toggled, one going off and one coming on. Passing
    // on just the second runs one handler per change, and a setChecked from code counts like a
    // click.
    QObject::connect(radio, &QRadioButton::toggled, form, [form, handler](bool on) {
        if (on) (form->*handler)();
    });
}

} // namespace

TMeasureSetupForm::TMeasureSetupForm(TMeasure& engine, TMeasureUI& interaction, TCrossAxis& crossAxis,
                                     const TCalibrate& calibrate, QWidget* parent)
    : QDialog(parent), engine_(engine), interaction_(interaction), crossAxis_(crossAxis),
      calibrate_(calibrate) {
    setWindowTitle(QStringLiteral("Image Process Configuration"));
    // CustomizeWindowHint switches off the default window decorations, so the title bar and the
    // close button have to be asked for by name.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    setFixedSize(kWidth, kHeight);
    BuildControls();
    // The language switch finds the captioned controls by name.
    setObjectName(QStringLiteral("TMeasureSetupForm"));
    // The rows read the member pointers, which have no initial values in the class, so this table
    // must stay after BuildControls. A control added to the caption rows needs a row here as well.
    const std::pair<QObject*, const char*> named[] = {
        {GroupBox1, "GroupBox1"},       {GroupBox2, "GroupBox2"},
        {RadioButton3, "RadioButton3"}, {RadioButton4, "RadioButton4"},
        {Label19, "Label19"},           {GroupBox3, "GroupBox3"},
        {GroupBox5, "GroupBox5"},       {RadioButton7, "RadioButton7"},
        {RadioButton5, "RadioButton5"}, {Label16, "Label16"},
        {GroupBox6, "GroupBox6"},       {Label15, "Label15"},
        {GroupBox7, "GroupBox7"},       {Label18, "Label18"},
        {GroupBox4, "GroupBox4"},       {DetectSectionShow, "DetectSectionShow"},
        {GroupBox8, "GroupBox8"},       {DelayLabel, "DelayLabel"},
        {GroupBox9, "GroupBox9"},       {RadioButton1, "RadioButton1"},
        {RadioButton2, "RadioButton2"}, {GroupBox10, "GroupBox10"},
        {RadioButton6, "RadioButton6"}, {RadioButton8, "RadioButton8"},
        {RadioButton9, "RadioButton9"}, {GroupBox11, "GroupBox11"},
        {CheckBox1, "CheckBox1"},       {CheckBox2, "CheckBox2"},
        {GroupBox12, "GroupBox12"},     {Label1, "Label1"},
        {GroupBox13, "GroupBox13"},     {Button1, "Button1"},
    };
    for (const auto& [control, name] : named)
        control->setObjectName(QString::fromLatin1(name));
    // Connecting comes last: a handler run during building could reach controls that do not exist
    // yet and would overwrite the engine's settings with the design positions.
    Connect();
}

// No handler runs while the controls are built, so each read-out is given by hand the text that
// its handler would produce for the start position: noise position 1 shows 1 x 0.001 = 0.001, area
// position 1 shows 1E-5. Change a start position and its text together. Places are relative to the
// parent, so a control inside a group counts from the group's corner.
void TMeasureSetupForm::BuildControls() {
    // Left column: the engine's settings.
    GroupBox1 = Group(this, QStringLiteral("Noise Filter Control"), {kLeft, 4, kColumn, 124});
    GroupBox2 = Group(GroupBox1, QStringLiteral("Choice"), {8, 18, kColumn - 16, 44});
    RadioButton3 = Radio(GroupBox2, QStringLiteral("Filter Noise Points"), true, {6, 18, 134, 20});
    RadioButton4 = Radio(GroupBox2, QStringLiteral("Non Filter"), false, {140, 18, 78, 20});
    Label19 = Label(GroupBox1, QStringLiteral("Filter Difference"), {10, 66, 120, 16});
    tbNoiseFilter = TrackBar(GroupBox1, 1, 100, 1, 5, {8, 84, 130, 30});
    ShapeEdit = ValueBox(GroupBox1, QStringLiteral("0.001"), {144, 86, 56, 22});
    Label(GroupBox1, QStringLiteral("mm"), {204, 89, 28, 16});

    GroupBox3 = Group(this, QStringLiteral("Gray Scale Control"), {kLeft, 130, kColumn, 124});
    GroupBox5 = Group(GroupBox3, QStringLiteral("Choice"), {8, 18, kColumn - 16, 44});
    RadioButton7 = Radio(GroupBox5, QStringLiteral("Auto"), true, {6, 18, 100, 20});
    RadioButton5 = Radio(GroupBox5, QStringLiteral("Manual"), false, {140, 18, 78, 20});
    Label16 = Label(GroupBox3, QStringLiteral("Manual Gray Scale"), {10, 66, 120, 16});
    // Auto starts ticked, so the manual caption and slider start disabled, the same state that
    // RadioButton7Click sets.
    Label16->setEnabled(false);
    tbGrayScale = TrackBar(GroupBox3, 1, 100, 50, 5, {8, 84, 130, 30});
    tbGrayScale->setEnabled(false);
    Illuminate = ValueBox(GroupBox3, QStringLiteral("50"), {144, 86, 56, 22});
    Label(GroupBox3, QStringLiteral("%"), {204, 89, 28, 16});

    GroupBox6 = Group(this, QStringLiteral("The Measure of Area Control"), {kLeft, 256, kColumn, 84});
    Label15 = Label(GroupBox6, QStringLiteral("The Measure of Area"), {10, 22, 140, 16});
    // The slider counts in steps of 0.00001 square millimetres, so 1 to 10000 covers 0.00001 to
    // 0.1.
    tbMeasureOfArea = TrackBar(GroupBox6, 1, 10000, 1, 500, {8, 42, 120, 30});
    AreaEdit = ValueBox(GroupBox6, QStringLiteral("1E-5"), {130, 44, 50, 22});
    Label(GroupBox6, QStringLiteral("mm*mm"), {183, 47, 50, 16});

    GroupBox7 = Group(this, QStringLiteral("Sampling Control"), {kLeft, 342, kColumn, 84});
    Label18 = Label(GroupBox7, QStringLiteral("Sampling Rate"), {10, 22, 140, 16});
    tbSamplingRate = TrackBar(GroupBox7, 1, 100, 50, 5, {8, 42, 130, 30});
    SamplingEdit = ValueBox(GroupBox7, QStringLiteral("50"), {144, 44, 56, 22});
    Label(GroupBox7, QStringLiteral("%"), {204, 47, 28, 16});

    GroupBox4 = Group(this, QStringLiteral("Sensitive Area"), {kLeft, 428, kColumn, 94});
    DetectPixel = TrackBar(GroupBox4, 1, 20, 8, 5, {8, 20, 130, 30});
    DetectPixelLabel = Label(GroupBox4, QStringLiteral("8"), {146, 27, 24, 16});
    Label(GroupBox4, QStringLiteral("Pixels"), {172, 27, 56, 16});
    DetectSectionShow = new QCheckBox(QStringLiteral("Show Area"), GroupBox4);
    DetectSectionShow->setGeometry(10, 60, 140, 20);

    // Right column: delay, the cross hair and the curve plot step.
    GroupBox8 = Group(this, QStringLiteral("Delay Time"), {kRight, 4, kColumn, 60});
    DelayBar = TrackBar(GroupBox8, 2, 50, 20, 5, {8, 20, 150, 30});
    DelayLabel = Label(GroupBox8, QStringLiteral("Medium"), {166, 27, 64, 16});

    GroupBox9 = Group(this, QStringLiteral("Cross Line"), {kRight, 66, kColumn, 50});
    RadioButton1 = Radio(GroupBox9, QStringLiteral("Line"), true, {10, 22, 100, 20});
    RadioButton2 = Radio(GroupBox9, QStringLiteral("Dotted Line"), false, {120, 22, 110, 20});

    GroupBox10 = Group(this, QStringLiteral("Cross Line color"), {kRight, 118, kColumn, 72});
    RadioButton6 = Radio(GroupBox10, QStringLiteral("Red"), true, {10, 22, 64, 20});
    RadioButton8 = Radio(GroupBox10, QStringLiteral("Yellow"), false, {76, 22, 70, 20});
    RadioButton9 = Radio(GroupBox10, QStringLiteral("Green"), false, {150, 22, 70, 20});
    Btn_CrossLineColor = new QToolButton(GroupBox10);
    Btn_CrossLineColor->setIcon(PaletteIcon());
    Btn_CrossLineColor->setIconSize({20, 20});
    Btn_CrossLineColor->setGeometry(10, 44, 26, 24);

    GroupBox11 = Group(this, QStringLiteral("Cross Line Function"), {kRight, 192, kColumn, 50});
    CheckBox1 = new QCheckBox(QStringLiteral("Scale Mark"), GroupBox11);
    CheckBox1->setGeometry(10, 22, 100, 20);
    CheckBox2 = new QCheckBox(QStringLiteral("Edge Finder"), GroupBox11);
    CheckBox2->setGeometry(120, 22, 110, 20);

    GroupBox12 = Group(this, QStringLiteral("Degree Limit"), {kRight, 244, kColumn, 50});
    Label1 = Label(GroupBox12, QStringLiteral("Degree"), {10, 24, 100, 16});

    GroupBox13 = Group(this, QStringLiteral("Real Time Plot Resolution"), {kRight, 296, kColumn, 60});
    PlotPixelsBar = TrackBar(GroupBox13, 10, 200, 20, 5, {8, 20, 150, 30});
    PlotPixel = Label(GroupBox13, QStringLiteral("20Pixels"), {164, 27, 70, 16});

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setGeometry(kRight + kColumn - 88, kHeight - 38, 88, 30);
    // The default button is also pressed by the Enter key.
    Button1->setDefault(true);
}

// Sliders report through valueChanged, and so follow the mouse, the keys and setValue alike. Radio
// buttons go through OnTick, so that the button losing its tick stays silent.
void TMeasureSetupForm::Connect() {
    On(Button1, &QPushButton::clicked, this, &TMeasureSetupForm::Button1Click);
    OnTick(RadioButton3, this, &TMeasureSetupForm::RadioButton3Click);
    OnTick(RadioButton4, this, &TMeasureSetupForm::RadioButton4Click);
    On(tbNoiseFilter, &QSlider::valueChanged, this, &TMeasureSetupForm::tbNoiseFilterChange);
    OnTick(RadioButton7, this, &TMeasureSetupForm::RadioButton7Click);
    OnTick(RadioButton5, this, &TMeasureSetupForm::RadioButton5Click);
    On(tbGrayScale, &QSlider::valueChanged, this, &TMeasureSetupForm::tbGrayScaleChange);
    On(tbMeasureOfArea, &QSlider::valueChanged, this, &TMeasureSetupForm::tbMeasureOfAreaChange);
    On(tbSamplingRate, &QSlider::valueChanged, this, &TMeasureSetupForm::tbSamplingRateChange);
    On(DetectPixel, &QSlider::valueChanged, this, &TMeasureSetupForm::DetectPixelChange);
    On(DelayBar, &QSlider::valueChanged, this, &TMeasureSetupForm::DelayBarChange);
    OnTick(RadioButton1, this, &TMeasureSetupForm::RadioButton1Click);
    OnTick(RadioButton2, this, &TMeasureSetupForm::RadioButton2Click);
    OnTick(RadioButton6, this, &TMeasureSetupForm::RadioButton6Click);
    OnTick(RadioButton8, this, &TMeasureSetupForm::RadioButton8Click);
    OnTick(RadioButton9, this, &TMeasureSetupForm::RadioButton9Click);
    On(Btn_CrossLineColor, &QToolButton::clicked, this, &TMeasureSetupForm::Btn_CrossLineColorClick);
    On(CheckBox1, &QCheckBox::toggled, this, &TMeasureSetupForm::CheckBox1Click);
    On(CheckBox2, &QCheckBox::toggled, this, &TMeasureSetupForm::CheckBox2Click);
    On(PlotPixelsBar, &QSlider::valueChanged, this, &TMeasureSetupForm::PlotPixelsBarChange);
}

std::int32_t TMeasureSetupForm::ThresholdOf(int position) {
    // position x 0.01 x 255 in extended precision lands just below every whole value it should
    // reach, except at 100; in integers that is (255 p - 1) / 100.
    if (position >= 100) return 255;
    // Taking 1 off before the division lowers just the results that would be whole: position 20
    // gives 5099 / 100 = 50 instead of 51, while position 50 gives 12749 / 100 = 127, the same as
    // 127.5 cut off. Position 100 is handled above, as it would come out as 254 here.
    return (255 * position - 1) / 100;
}

double TMeasureSetupForm::PixelSize() const {
    // The calibration is asked on each call, so a conversion uses the one in force when the slider
    // moves. Callers must be ready for 0, since they divide by the result.
    return calibrate_.LengthToStage(1.0);
}

void TMeasureSetupForm::Button1Click() {
    // Nothing is left to apply here, because the handlers have stored the settings as they
    // changed.
    close();
}

// Ticking the filter sets the mode and enables the slider but leaves FitTolerance alone; that
// value is written when the slider moves.
void TMeasureSetupForm::RadioButton3Click() {
    Label19->setEnabled(true);
    tbNoiseFilter->setEnabled(true);
    engine_.NoiseFilterMode = 1;
}

void TMeasureSetupForm::RadioButton4Click() {
    Label19->setEnabled(false);
    tbNoiseFilter->setEnabled(false);
    engine_.NoiseFilterMode = 3;
}

void TMeasureSetupForm::tbNoiseFilterChange() {
    const double millimetres = tbNoiseFilter->value() * 0.001;
    ShapeEdit->setText(Text(tavro::FloatToStr(millimetres)));
    const double s = PixelSize();
    // A pixel size of 0 cannot be divided by, so the tolerance then becomes a fixed 5 pixels
    // whatever the slider says. The read-out still shows the chosen millimetres.
    engine_.FitTolerance = s != 0 ? millimetres / s : 5.0;
}

void TMeasureSetupForm::RadioButton7Click() {
    Label16->setEnabled(false);
    tbGrayScale->setEnabled(false);
    // The value -1 stands apart from the manual thresholds, which ThresholdOf keeps within 2 to
    // 255 for the slider's range.
    interaction_.ThresholdMode = -1;
}

void TMeasureSetupForm::RadioButton5Click() {
    Label16->setEnabled(true);
    tbGrayScale->setEnabled(true);
    // The interaction hands its mode to the engine before every binarising tool, so the manual
    // threshold has to live here; a fixed 125 would override the slider on every run.
    interaction_.ThresholdMode = ThresholdOf(tbGrayScale->value());
}

// The read-out shows the position in percent, while the engine receives the grey level: position
// 50 shows 50 and stores 127.
void TMeasureSetupForm::tbGrayScaleChange() {
    const std::int32_t t = ThresholdOf(tbGrayScale->value());
    Illuminate->setText(QString::number(tbGrayScale->value()));
    engine_.ThresholdMode = t;
    engine_.FixedThreshold = t;
    // The interaction's mode follows the slider just while Manual is ticked. Without this test a
    // setValue during Auto would replace the -1 and end the automatic choice.
    if (RadioButton5->isChecked()) interaction_.ThresholdMode = t;
}

// Converts an area, so the pixel size enters squared. Position 100 is 0.001 square millimetres;
// with pixels of 0.01 mm one pixel covers 0.0001, and MinBlobArea becomes 10 pixels.
void TMeasureSetupForm::tbMeasureOfAreaChange() {
    const double squareMillimetres = tbMeasureOfArea->value() * 0.00001;
    AreaEdit->setText(Text(tavro::FloatToStr(squareMillimetres)));
    const double s = PixelSize();
    const double pixelArea = s * s;
    // The quotient is taken just for a pixel area above 0 and below 0.1 square millimetres.
    // Outside that range, as with a pixel size of 0, the limit is a fixed 30 pixels and does not
    // depend on the slider.
    engine_.MinBlobArea =
        pixelArea > 0 && pixelArea < 0.1 ? static_cast<float>(squareMillimetres / pixelArea) : 30.0f;
}

void TMeasureSetupForm::tbSamplingRateChange() {
    SamplingEdit->setText(QString::number(tbSamplingRate->value()));
}

void TMeasureSetupForm::DetectPixelChange() {
    DetectPixelLabel->setText(QString::number(DetectPixel->value()));
    // The range is already in image pixels, so it goes to the engine as it stands, without the
    // calibration.
    engine_.DetectPixel = DetectPixel->value();
}

void TMeasureSetupForm::DelayBarChange() {
    const int position = DelayBar->value();
    // The bar's 2 to 50 falls into three bands, 2 to 18, 19 to 34 and 35 to 50, each with its own
    // message text. The start position 20 lies in the middle band.
    const int text = position <= 18 ? 2565 : position <= 34 ? 2566 : 2567;
    DelayLabel->setText(Text(MessageTable().Text(text)));
}

void TMeasureSetupForm::RadioButton1Click() {
    crossAxis_.bVirtual = false;
}

void TMeasureSetupForm::RadioButton2Click() {
    crossAxis_.bVirtual = true;
}

// The three colour buttons and the colour dialog all set the cross hair's colour through here.
void TMeasureSetupForm::SetCrossColour(std::uint32_t colour) {
    crossAxis_.BaseColour = colour;
}

void TMeasureSetupForm::RadioButton6Click() {
    SetCrossColour(clRed);
}

void TMeasureSetupForm::RadioButton8Click() {
    SetCrossColour(clYellow);
}

void TMeasureSetupForm::RadioButton9Click() {
    SetCrossColour(clGreen);
}

void TMeasureSetupForm::Btn_CrossLineColorClick() {
    // The dialog is given the present colour. An empty result means that none was chosen, and the
    // cross hair then keeps the colour it has.
    if (const auto chosen = tavro::ChooseColour(crossAxis_.BaseColour)) SetCrossColour(*chosen);
}

void TMeasureSetupForm::CheckBox1Click() {
    // The state is read from the box rather than flipped, so the flag cannot drift away from the
    // tick.
    crossAxis_.bScaleShow = CheckBox1->isChecked();
}

void TMeasureSetupForm::CheckBox2Click() {
    crossAxis_.bAutoDetective = CheckBox2->isChecked();
}

void TMeasureSetupForm::PlotPixelsBarChange() {
    PlotPixel->setText(QString::number(PlotPixelsBar->value()) + QStringLiteral("Pixels"));
    // The step is handed over in whole pixels, 10 to 200, the same number that the label shows.
    interaction_.VsDist = PlotPixelsBar->value();
}
