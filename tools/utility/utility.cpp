/*
 * Builds the selection window and the two modal pages it opens, and moves their choices between
 * widgets and section "KERNEL" of the configuration file. Showing a page runs FormShow, which
 * loads the file into the widgets; because handlers follow state changes and not clicks, loading
 * fires the same rules as the operator does, and the order of the loads matters. OK first collects
 * the ports in use and checks them for clashes, then checks the numbers, then the port names, and
 * returns at the first failure. Only then does it open the file for writing, fill in the keys and
 * hand it to Save, which closes the page on success. On the automatic page the motion card also
 * drives the counters, pitches and joystick signs, and the lights can move the joystick's port.
 */
#include "utility.h"

#include "formatfloat.h"
#include "inifile.h"
#include "motioncard.h"
#include "services.h"
#include "settingrange.h"
#include "windowplacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <initializer_list>

namespace utility {

std::filesystem::path ConfigFile(const std::filesystem::path& folder) {
    return folder / "TAVROPAR.ini";
}

} // namespace utility

namespace {

constexpr const char* kSection = "KERNEL";

// Both overloads trim, so a stray blank around a typed port or number reaches neither the checks
// nor the file.
std::string Text(const QLineEdit* edit) {
    return edit->text().trimmed().toStdString();
}
std::string Text(const QComboBox* combo) {
    return combo->currentText().trimmed().toStdString();
}

// Adding the button to the layout makes it a child of that layout's group box. Qt keeps radio
// buttons exclusive among siblings, so each group box is a separate set of choices.
QRadioButton* Radio(const char* caption, QLayout* layout, bool checked = false) {
    auto* button = new QRadioButton(QString::fromUtf8(caption));
    button->setChecked(checked);
    layout->addWidget(button);
    return button;
}

QCheckBox* Check(const char* caption, QLayout* layout, bool checked) {
    auto* box = new QCheckBox(QString::fromUtf8(caption));
    box->setChecked(checked);
    layout->addWidget(box);
    return box;
}

// An editable port list: the file may name a port the list lacks, which the checks then refuse.
QComboBox* PortCombo(std::initializer_list<const char*> ports, const char* text, bool enabled,
                     QLayout* layout) {
    auto* combo = new QComboBox;
    combo->setEditable(true);
    for (const char* port : ports)
        combo->addItem(port);
    // The combo is editable, so this text shows even when it is not in the list; a combo that is
    // not editable would ignore such a text.
    combo->setCurrentText(text);
    combo->setEnabled(enabled);
    layout->addWidget(combo);
    return combo;
}

// The layout parameter is an output: it is pointed at the new group's own layout. The page
// constructors reuse one variable for it, so widgets land in whichever group was made last.
QGroupBox* Group(const char* caption, QBoxLayout::Direction direction, QBoxLayout*& layout) {
    auto* group = new QGroupBox(QString::fromUtf8(caption));
    layout = new QBoxLayout(direction, group);
    return group;
}

// Checks the button standing for a code read from the file; a code without a button changes nothing.
void CheckCode(int code, std::initializer_list<std::pair<int, QRadioButton*>> buttons) {
    // Several codes may name the same button, as the pedal codes 1, 2 and 6 do. Checking a button
    // that is already checked emits no signal, so its handler does not run then.
    for (const auto& [value, button] : buttons)
        if (value == code) button->setChecked(true);
}

// A check box or radio button handler runs when its state changes, from the operator or the
// program, as the original controls do.
template <class Button, class Handler> void OnToggle(Button* button, Handler handler) {
    // In an exclusive set both the button gaining the check and the one losing it emit toggled.
    // Handlers for radio buttons therefore test isChecked() before they act.
    QObject::connect(button, &QAbstractButton::toggled, button, [handler](bool) { handler(); });
}

QLineEdit* Edit(const char* text, QLayout* layout) {
    auto* edit = new QLineEdit(QString::fromUtf8(text));
    layout->addWidget(edit);
    return edit;
}

// The picture beside the choices: a stage under a camera, drawn rather than shipped.
QPixmap Picture() {
    // The shapes share the vertical axis x = 60, the middle of the 120-pixel width: the column
    // spans 45 to 75, the stage 20 to 100.
    QPixmap picture(120, 150);
    picture.fill(QColor(236, 240, 246));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 60, 90), 2));
    painter.setBrush(QColor(170, 185, 205));
    painter.drawRect(45, 15, 30, 55);  // camera column
    painter.drawRect(20, 100, 80, 14); // stage
    painter.drawRect(50, 114, 20, 24); // base
    painter.setBrush(QColor(255, 220, 120));
    painter.drawEllipse(QPointF(60, 78), 10, 5); // ring light
    return picture;
}

QPushButton* Button(const char* caption, QLayout* layout) {
    auto* button = new QPushButton(QString::fromUtf8(caption));
    layout->addWidget(button);
    return button;
}

} // namespace

// ---- Shared ----

TUtilityPage::TUtilityPage(std::filesystem::path folder, QWidget* parent)
    : QDialog(parent), folder_(std::move(folder)) {}

// The result is false in every case, so a check can report and fail in one return statement.
bool TUtilityPage::Refuse(const std::string& text) {
    tavro::MessageBox(text, utility::kCaption);
    return false;
}

// findText compares the whole text with case by default: " COM1 " passes once trimmed, while
// "com1" is refused, as is "COM3" on a light that lists only COM1 and COM2.
bool TUtilityPage::PortFromList(const QComboBox* combo, const char* what) {
    if (combo->findText(combo->currentText().trimmed()) >= 0) return true;
    return Refuse(std::string("\"") + Text(combo) + "\" is not a port for the " + what + ".");
}

// An empty answer from SharedPort means no clash; otherwise its text becomes the second line of
// the message. Callers pass only devices that are switched on, so the port of an unused one cannot
// clash.
bool TUtilityPage::PortsApart(const std::vector<tavro::serial::PortUse>& uses) {
    const std::string shared = tavro::serial::SharedPort(uses);
    if (shared.empty()) return true;
    tavro::MessageBox(std::string(utility::kSamePort) + "\n" + shared, utility::kCaption);
    return false;
}

// The caller must have finished its checks and writes, since this is the last step of OK. On
// failure accept() is not reached, so the page stays open with the operator's entries.
bool TUtilityPage::Save(tavro::TIniFile& config) {
    std::string error;
    if (!config.UpdateFile(&error)) return Refuse("The configuration could not be saved: " + error);
    tavro::MessageBox(utility::kDone, utility::kCaption);
    accept();
    return true;
}

// Each exec() shows the page anew, so the file is read again each time. The fields are filled
// before the size is adjusted, and the size is settled before centring, which depends on it.
void TUtilityPage::showEvent(QShowEvent* event) {
    FormShow();
    // Centred on the screen, as the selection window is.
    adjustSize();
    tavro::CentreOnScreen(*this);
    QDialog::showEvent(event);
}

namespace {

// In the order of the check boxes in RulerSignCb: index 0 is X, 1 is Y, 2 is Z.
constexpr const char* kSignKeys[3] = {"RulerSignX", "RulerSignY", "RulerSignZ"};

// The main program refuses a resolution outside its range at start: so does the page.
bool ResolutionChecked(const QLineEdit* edit) {
    // The parsed number serves only the check and is then dropped: OK writes the text as typed, so
    // the file keeps the operator's digits.
    double resolution = 0;
    if (ParseWithin(Text(edit), kRulerResolutionRange, resolution)) return true;
    tavro::MessageBox("The ruler resolution must be a number " + RangeText(kRulerResolutionRange) + ".",
                      utility::kCaption);
    return false;
}

} // namespace

// Must run in the page's constructor, before anything shows, writes or greys the signs. The group
// has no parent yet; the caller places it in its grid, which hands it to the page.
QGroupBox* TUtilityPage::MakeRulerSigns() {
    QBoxLayout* l = nullptr;
    RulerSignGB = Group("Ruler Sign", QBoxLayout::LeftToRight, l);
    const char* captions[3] = {"Negate X", "Negate Y", "Negate Z"};
    for (std::size_t a = 0; a < 3; ++a)
        RulerSignCb[a] = Check(captions[a], l, false);
    return RulerSignGB;
}

// Any value other than 0 ticks the box, but WriteRulerSigns writes back only 0 or 1.
void TUtilityPage::ShowRulerSigns(const tavro::TIniFile& config) {
    for (std::size_t a = 0; a < 3; ++a)
        RulerSignCb[a]->setChecked(config.ReadInteger(kSection, kSignKeys[a], 0) != 0);
}

void TUtilityPage::WriteRulerSigns(tavro::TIniFile& config) const {
    // Greyed for a reader that takes no sign: the file keeps what it had.
    if (!RulerSignGB->isEnabled()) return;
    for (std::size_t a = 0; a < 3; ++a)
        config.WriteInteger(kSection, kSignKeys[a], RulerSignCb[a]->isChecked() ? 1 : 0);
}

// ---- Manual page ----

TManualFm::TManualFm(std::filesystem::path folder, QWidget* parent)
    : TUtilityPage(std::move(folder), parent) {
    setWindowTitle("Manual Device Tool");
    auto* grid = new QGridLayout(this);
    QBoxLayout* l = nullptr;

    grid->addWidget(Group("Framegrabber", QBoxLayout::TopToBottom, l), 0, 0);
    PicoloRb = Radio("Picolo", l);
    SorvikImgCardRb = Radio("Harvick", l, true);

    grid->addWidget(Group("Counter Card ", QBoxLayout::TopToBottom, l), 0, 1);
    CounterUsb = Radio("USB ", l, true);
    CounterPci = Radio("PCI", l);
    Laisei = Radio("Laisei", l);

    grid->addWidget(Group("Quadrant Light", QBoxLayout::TopToBottom, l), 1, 0);
    QLEnable = Check("Enable", l, false);
    QLCombo = PortCombo({"COM1", "COM2"}, "COM1", false, l);

    grid->addWidget(Group("Pedal Port ", QBoxLayout::TopToBottom, l), 1, 1);
    PPNone = Radio("NONE", l, true);
    PPRs232 = Radio("RS232", l);
    PPCombo = PortCombo({"COM1", "COM2"}, "COM2", false, l);
    PPCounter = Radio("Counter Card", l);

    RulerResolutionGB = Group("Ruler Resolution", QBoxLayout::LeftToRight, l);
    grid->addWidget(RulerResolutionGB, 2, 0, 1, 2);
    RulerResolutionEdt = Edit("0.001", l);
    grid->addWidget(MakeRulerSigns(), 3, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    grid->addLayout(buttons, 4, 0, 1, 2);
    SpeedButton1 = Button("OK", buttons);
    Button1 = Button("Close", buttons);

    // Connected last, so setting the initial states above runs no handler. The greyed port combos
    // therefore have to match the unticked light and the NONE pedal by hand.
    OnToggle(QLEnable, [this] { QLEnableClick(); });
    OnToggle(PPRs232, [this] { PPRs232Click(); });
    OnToggle(PPNone, [this] { PPNoneClick(); });
    OnToggle(PPCounter, [this] { PPCounterClick(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    // Close leaves through reject(), which writes nothing.
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
}

// Greying keeps the port's text, so ticking the light again brings back the port it had.
void TManualFm::QLEnableClick() {
    QLCombo->setEnabled(QLEnable->isChecked());
}

// Acts only on gaining the check. When the operator moves from RS232 to NONE this handler also
// runs, does nothing, and leaves the greying to PPNoneClick, so the order of the two signals does
// not matter.
void TManualFm::PPRs232Click() {
    if (PPRs232->isChecked()) PPCombo->setEnabled(true);
}

void TManualFm::PPNoneClick() {
    if (PPNone->isChecked()) PPCombo->setEnabled(false);
}

void TManualFm::PPCounterClick() {
    if (PPCounter->isChecked()) PPCombo->setEnabled(false);
}

void TManualFm::FormShow() {
    const tavro::TIniFile config(utility::ConfigFile(Folder()));
    RulerResolutionEdt->setText(
        QString::fromStdString(tavro::FloatToStr(config.ReadFloat(kSection, "RulerResolution", 0.001))));
    ShowRulerSigns(config);
    CheckCode(config.ReadInteger(kSection, "ImageCardType", 1), {{0, PicoloRb}, {1, SorvikImgCardRb}});
    // Codes 2 to 4 are counters that only the automatic page offers. With one of them in the file
    // no button here is touched, so a freshly built page stays on USB.
    CheckCode(config.ReadInteger(kSection, "CounterCardType", 0),
              {{0, CounterUsb}, {1, CounterPci}, {5, Laisei}});
    // A change of state here runs QLEnableClick. On a new page the box starts unticked with its
    // combo greyed, so a missing key, read as true, ticks it and enables the combo.
    QLEnable->setChecked(config.ReadBool(kSection, "QLEnable1", true));
    QLCombo->setCurrentText(QString::fromStdString(config.ReadString(kSection, "QLPort1", "COM1")));
    // 6: the pedal on the Leadshine card, which OK writes.
    const int pedal = config.ReadInteger(kSection, "PedalType", -1);
    // Three codes lead to PPCounter because the button does not tell which card carries the pedal.
    // OK derives the code again from the counter chosen, so a file with pedal 1 and the PCI
    // counter is saved with pedal 2.
    CheckCode(pedal, {{-1, PPNone}, {0, PPRs232}, {1, PPCounter}, {2, PPCounter}, {6, PPCounter}});
    if (pedal == 0)
        PPCombo->setCurrentText(QString::fromStdString(config.ReadString(kSection, "PedalPort", "COM2")));
}

void TManualFm::SpeedButton1Click() {
    const bool lamp = QLEnable->isChecked();
    const bool serialPedal = PPRs232->isChecked();
    // Holds only the devices in use: with the light off and the pedal on COM1 there is a single
    // entry and no clash, whatever the light's combo shows.
    std::vector<tavro::serial::PortUse> uses;
    if (lamp) uses.push_back({"the light", Text(QLCombo)});
    if (serialPedal) uses.push_back({"the foot pedal", Text(PPCombo)});
    if (!PortsApart(uses)) return;
    if (!ResolutionChecked(RulerResolutionEdt)) return;
    if (lamp && !PortFromList(QLCombo, "light")) return;
    if (serialPedal && !PortFromList(PPCombo, "pedal")) return;

    // Opened only after the last check has passed, so the returns above leave the file untouched.
    tavro::TIniFile config(utility::ConfigFile(Folder()));
    // The automatic page writes 1 to the same key, so the page saved last decides it.
    config.WriteInteger(kSection, "Motorized", 0);
    config.WriteString(kSection, "RulerResolution", Text(RulerResolutionEdt));
    WriteRulerSigns(config);
    config.WriteInteger(kSection, "ImageCardType", PicoloRb->isChecked() ? 0 : 1);
    if (CounterUsb->isChecked())
        config.WriteInteger(kSection, "CounterCardType", 0);
    else if (CounterPci->isChecked())
        config.WriteInteger(kSection, "CounterCardType", 1);
    else if (Laisei->isChecked())
        config.WriteInteger(kSection, "CounterCardType", 5);
    config.WriteBool(kSection, "QLEnable1", lamp);
    // Written only for a light that is on: switching it off keeps its last port in the file for
    // the next time.
    if (lamp) config.WriteString(kSection, "QLPort1", Text(QLCombo));
    if (PPNone->isChecked()) {
        // The same -1 that FormShow assumes when the key is missing, so no key and no pedal show
        // alike.
        config.WriteInteger(kSection, "PedalType", -1);
    } else if (serialPedal) {
        config.WriteInteger(kSection, "PedalType", 0);
        config.WriteString(kSection, "PedalPort", Text(PPCombo));
    } else if (PPCounter->isChecked()) {
        // The pedal on the scale reader's input: the code the main program gives that reader.
        if (CounterUsb->isChecked())
            config.WriteInteger(kSection, "PedalType", 1);
        else if (CounterPci->isChecked())
            config.WriteInteger(kSection, "PedalType", 2);
        else if (Laisei->isChecked())
            config.WriteInteger(kSection, "PedalType", 6);
    }
    // The result can be ignored: Save has either closed the page or told the operator why not.
    Save(config);
}

// ---- Automatic page ----

TAutoFm::TAutoFm(std::filesystem::path folder, QWidget* parent) : TUtilityPage(std::move(folder), parent) {
    setWindowTitle("Automatic Device Tool ");
    auto* grid = new QGridLayout(this);
    QBoxLayout* l = nullptr;

    MCGb = Group("Motion Controller", QBoxLayout::TopToBottom, l);
    grid->addWidget(MCGb, 0, 0);
    PCI1240Rb = Radio("PCI1240", l);
    OrvaneRb = Radio("Orvane", l, true);
    GalilRb = Radio("Galil", l);

    // Spans two rows, to stand beside both the motion controller and the pitch boxes.
    grid->addWidget(Group("Counter Card ", QBoxLayout::TopToBottom, l), 0, 1, 2, 1);
    CounterUsb = Radio("USB ", l, true);
    CounterPci = Radio("PCI", l);
    CounterPCI1240 = Radio("PCI1240", l);
    // These starting states repeat by hand what OrvaneRbClick sets. Orvane starts checked, so
    // loading card code 1 into a new page changes nothing, emits no signal and never runs that
    // rule. Change the two together.
    CounterPCI1240->setEnabled(false);
    CounterOrvane = Radio("Orvane", l);
    CounterGalil = Radio("Galil", l);
    CounterGalil->setEnabled(false);
    Laisei = Radio("Laisei", l);

    PitchGB = new QGroupBox("Pitch");
    auto* pitches = new QGridLayout(PitchGB);
    // Addresses of the members, so that the loop can create each edit and store it in XEdit, YEdit
    // or ZEdit.
    std::array<QLineEdit**, 3> edits{&XEdit, &YEdit, &ZEdit};
    for (int a = 0; a < 3; ++a) {
        pitches->addWidget(new QLabel(QString("XYZ").mid(a, 1)), a, 0);
        *edits[a] = new QLineEdit("5.000");
        pitches->addWidget(*edits[a], a, 1);
    }
    grid->addWidget(PitchGB, 1, 0);

    grid->addWidget(Group("Quadrant Light 1", QBoxLayout::TopToBottom, l), 2, 0);
    QLEnable1 = Check("Enable", l, true);
    QLCombo1 = PortCombo({"COM1", "COM2"}, "COM1", true, l);

    grid->addWidget(Group("Quadrant Light 2", QBoxLayout::TopToBottom, l), 2, 1);
    QLEnable2 = Check("Enable", l, false);
    QLCombo2 = PortCombo({"COM1", "COM2"}, "COM2", false, l);

    grid->addWidget(Group("Joystick", QBoxLayout::TopToBottom, l), 3, 0);
    JoyNoneRb = Radio("NONE", l);
    HIDRb = Radio("HID", l);
    // Greyed for the operator, yet code 0 in the file still checks it, and OK then writes 0 back,
    // so that choice survives a save.
    HIDRb->setEnabled(false);
    JoyHarvickRb = Radio("Harvick", l, true);
    // One port more than the lights list: with the lights on COM1 and COM2 the joystick can still
    // take COM3.
    JoyCombo = PortCombo({"COM1", "COM2", "COM3"}, "COM2", true, l);

    grid->addWidget(Group("Framegrabber", QBoxLayout::TopToBottom, l), 3, 1);
    PicoloRb = Radio("Picolo", l);
    SorvikImgCardRb = Radio("Harvick", l, true);

    grid->addWidget(Group("Ruler Resolution", QBoxLayout::LeftToRight, l), 4, 0, 1, 2);
    RulerResolutionEdt = Edit("0.001", l);
    grid->addWidget(MakeRulerSigns(), 5, 0, 1, 2);
    JoystickSignGB = Group("Joystick Sign", QBoxLayout::LeftToRight, l);
    // Code 1 is Orvane, the card checked above, so the ticks start with that card's defaults.
    for (std::size_t a = 0; a < 3; ++a)
        JoystickSignCb[a] = Check((std::string("Negate ") + "XYZ"[a]).c_str(), l, DefaultJoystickSign(1));
    grid->addWidget(JoystickSignGB, 6, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    grid->addLayout(buttons, 7, 0, 1, 2);
    SpeedButton1 = Button("OK", buttons);
    Button1 = Button("Close", buttons);

    // The PCI1240 and Orvane readers return the motion card's count as it is.
    for (QRadioButton* counter : {CounterPCI1240, CounterOrvane})
        OnToggle(counter, [this] {
            // Reads both buttons and not just the one that fired, so the result holds whether a
            // counter was gained, lost, or swapped for the other of the pair.
            RulerSignGB->setEnabled(!CounterPCI1240->isChecked() && !CounterOrvane->isChecked());
        });
    RulerSignGB->setToolTip("The PCI1240 and Orvane counters read the motion card's count with no sign of "
                            "their own: the signs apply to the other counters.");
    OnToggle(PCI1240Rb, [this] { PCI1240RbClick(); });
    OnToggle(OrvaneRb, [this] { OrvaneRbClick(); });
    OnToggle(GalilRb, [this] { GalilRbClick(); });
    OnToggle(QLEnable1, [this] { QLEnable1Click(); });
    OnToggle(QLEnable2, [this] { QLEnable2Click(); });
    OnToggle(JoyNoneRb, [this] { JoyNoneRbClick(); });
    OnToggle(HIDRb, [this] { HIDRbClick(); });
    OnToggle(JoyHarvickRb, [this] { JoyHarvickRbClick(); });
    // A changed light port may land on the joystick's, so the joystick's is looked at again on
    // each change, including those made by FormShow.
    for (QComboBox* light : {QLCombo1, QLCombo2})
        connect(light, &QComboBox::currentTextChanged, this, [this] { ProposeJoystickPort(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
}

// The flags name the counters that stay selectable. The counter choice is reset to the given
// button on each change of card, so that it does not rest on a counter this card greys. OK later
// reads the pitch group's enabled state to decide whether pitches are checked and written.
void TAutoFm::ApplyMotionRule(bool pitches, QRadioButton* checked, bool usb, bool pci, bool pci1240,
                              bool orvane, bool galil, bool laisei) {
    PitchGB->setEnabled(pitches);
    for (QLineEdit* edit : {XEdit, YEdit, ZEdit})
        edit->setEnabled(pitches);
    checked->setChecked(true);
    CounterUsb->setEnabled(usb);
    CounterPci->setEnabled(pci);
    CounterPCI1240->setEnabled(pci1240);
    CounterOrvane->setEnabled(orvane);
    CounterGalil->setEnabled(galil);
    Laisei->setEnabled(laisei);
}

// Yields the codes FormShow reads for "MotionCardType": 0 for PCI1240, 1 for Orvane, and 2, Galil,
// when neither is checked.
int TAutoFm::MotionCardCode() const {
    return PCI1240Rb->isChecked() ? 0 : OrvaneRb->isChecked() ? 1 : 2;
}

// Overwrites whatever ticks are there, so signs read from the file must be set after the card.
void TAutoFm::ShowCardJoystickSigns() {
    for (QCheckBox* sign : JoystickSignCb)
        sign->setChecked(DefaultJoystickSign(MotionCardCode()));
}

void TAutoFm::PCI1240RbClick() {
    // The card losing its check fires too; without this return its rule would be applied as well
    // as the new card's.
    if (!PCI1240Rb->isChecked()) return;
    ApplyMotionRule(true, CounterUsb, true, true, true, false, false, true);
    ShowCardJoystickSigns();
}

void TAutoFm::OrvaneRbClick() {
    if (!OrvaneRb->isChecked()) return;
    ApplyMotionRule(true, CounterUsb, true, true, false, true, false, true);
    ShowCardJoystickSigns();
}

void TAutoFm::GalilRbClick() {
    if (!GalilRb->isChecked()) return;
    // The Galil counter is the only one left enabled, and the pitches are greyed.
    ApplyMotionRule(false, CounterGalil, false, false, false, false, true, false);
    ShowCardJoystickSigns();
}

// The joystick is left out on purpose: OK adds the port chosen, while ProposeJoystickPort adds one
// candidate after another. The pedal counts only when the file gives it type 0, the serial one,
// and it is read from the file on each call.
std::vector<tavro::serial::PortUse> TAutoFm::PortUses() const {
    std::vector<tavro::serial::PortUse> uses;
    if (QLEnable1->isChecked()) uses.push_back({"the first light", Text(QLCombo1)});
    if (QLEnable2->isChecked()) uses.push_back({"the second light", Text(QLCombo2)});
    // The pedal is the manual page's; its port stays the pedal box's.
    const tavro::TIniFile config(utility::ConfigFile(Folder()));
    if (config.ReadInteger(kSection, "PedalType", -1) == 0)
        uses.push_back({"the foot pedal", config.ReadString(kSection, "PedalPort", "COM2")});
    return uses;
}

void TAutoFm::ProposeJoystickPort() {
    if (!JoyHarvickRb->isChecked()) return;
    const std::vector<tavro::serial::PortUse> others = PortUses();
    // Tries a port by adding the joystick on it to the other devices. If those already clash among
    // themselves, every port counts as taken, the joystick stays where it is, and OK reports the
    // clash.
    const auto taken = [&](const std::string& port) {
        std::vector<tavro::serial::PortUse> with = others;
        with.push_back({"the joystick", port});
        return !tavro::serial::SharedPort(with).empty();
    };
    // A port that is free is kept, even when an earlier one in the list is free too.
    if (!taken(Text(JoyCombo))) return;
    // With the joystick on COM2, the first light on COM1 and the second just enabled on COM2, COM1
    // and COM2 are taken and COM3 is chosen if no pedal uses it. When none is free the text stays
    // and OK refuses it.
    for (int i = 0; i < JoyCombo->count(); ++i)
        if (!taken(JoyCombo->itemText(i).toStdString())) return JoyCombo->setCurrentIndex(i);
}

void TAutoFm::QLEnable1Click() {
    QLCombo1->setEnabled(QLEnable1->isChecked());
    ProposeJoystickPort();
}

void TAutoFm::QLEnable2Click() {
    QLCombo2->setEnabled(QLEnable2->isChecked());
    ProposeJoystickPort();
}

void TAutoFm::JoyNoneRbClick() {
    if (JoyNoneRb->isChecked()) JoyCombo->setEnabled(false);
}

void TAutoFm::HIDRbClick() {
    if (HIDRb->isChecked()) JoyCombo->setEnabled(false);
}

// While another choice was checked no port was proposed, so a light may have taken the joystick's
// in the meantime; hence the check on coming back.
void TAutoFm::JoyHarvickRbClick() {
    if (!JoyHarvickRb->isChecked()) return;
    JoyCombo->setEnabled(true);
    ProposeJoystickPort();
}

void TAutoFm::FormShow() {
    const tavro::TIniFile config(utility::ConfigFile(Folder()));
    const auto real = [&](const char* key, double def) {
        return QString::fromStdString(tavro::FloatToStr(config.ReadFloat(kSection, key, def)));
    };
    RulerResolutionEdt->setText(real("RulerResolution", 0.001));
    ShowRulerSigns(config);
    // Must come before the counter and the joystick signs. A change of card resets the counter to
    // that card's default and the signs to its defaults, which would wipe out values already
    // loaded.
    CheckCode(config.ReadInteger(kSection, "MotionCardType", 1),
              {{0, PCI1240Rb}, {1, OrvaneRb}, {2, GalilRb}});
    XEdit->setText(real("PitchX", 5.0));
    YEdit->setText(real("PitchY", 5.0));
    ZEdit->setText(real("PitchZ", 5.0));
    CheckCode(config.ReadInteger(kSection, "CounterCardType", 0), {{0, CounterUsb},
                                                                   {1, CounterPci},
                                                                   {2, CounterPCI1240},
                                                                   {3, CounterOrvane},
                                                                   {4, CounterGalil},
                                                                   {5, Laisei}});
    CheckCode(config.ReadInteger(kSection, "ImageCardType", 1), {{0, PicoloRb}, {1, SorvikImgCardRb}});
    // Each light loaded may move the joystick's port while the page is only half filled. The port
    // from the file is therefore set after both lights and replaces any such proposal.
    QLEnable1->setChecked(config.ReadBool(kSection, "QLEnable1", true));
    QLCombo1->setCurrentText(QString::fromStdString(config.ReadString(kSection, "QLPort1", "COM1")));
    QLEnable2->setChecked(config.ReadBool(kSection, "QLEnable2", false));
    QLCombo2->setCurrentText(QString::fromStdString(config.ReadString(kSection, "QLPort2", "COM2")));
    const int joystick = config.ReadInteger(kSection, "JoyStickType", -1);
    // A missing key reads as -1 and checks NONE, although a new page starts on Harvick. A code
    // without a button, such as 1, leaves the earlier choice, and only then can the proposal at
    // the end find Harvick checked.
    CheckCode(joystick, {{-1, JoyNoneRb}, {0, HIDRb}, {2, JoyHarvickRb}});
    if (joystick == 2)
        JoyCombo->setCurrentText(QString::fromStdString(config.ReadString(kSection, "JoyStickPort", "COM2")));
    // After the card, whose choice sets the card's defaults.
    for (std::size_t a = 0; a < 3; ++a)
        JoystickSignCb[a]->setChecked(config.ReadBool(kSection,
                                                      (std::string("JoyStickSign") + "XYZ"[a]).c_str(),
                                                      DefaultJoystickSign(MotionCardCode())));
    // A file that names no port of its own, or one another device uses: the first free one.
    if (joystick != 2) ProposeJoystickPort();
}

void TAutoFm::SpeedButton1Click() {
    const bool light1 = QLEnable1->isChecked();
    const bool light2 = QLEnable2->isChecked();
    const bool joystick = JoyHarvickRb->isChecked();
    // Lights and serial pedal come from the same list the proposals use, so a port proposed as
    // free also passes here while nothing else changes.
    std::vector<tavro::serial::PortUse> uses = PortUses();
    if (joystick) uses.push_back({"the joystick", Text(JoyCombo)});
    if (!PortsApart(uses)) return;
    if (!ResolutionChecked(RulerResolutionEdt)) return;
    // The Galil controller keeps its own screw settings: its greyed pitches are neither checked nor
    // written, and the file keeps what it had.
    const bool pitches = PitchGB->isEnabled();
    std::array<double, 3> pitch{};
    const std::array<QLineEdit*, 3> edits{XEdit, YEdit, ZEdit};
    // The loop does not run at all when the pitches are greyed. The array then stays at zero,
    // which is harmless because it is written only under the same condition.
    for (std::size_t a = 0; pitches && a < 3; ++a)
        if (!ParseWithin(Text(edits[a]), kPitchRange, pitch[a]))
            return void(Refuse(std::string("The ") + "XYZ"[a] + " pitch must be a number " +
                               RangeText(kPitchRange) + "."));
    if (light1 && !PortFromList(QLCombo1, "first light")) return;
    if (light2 && !PortFromList(QLCombo2, "second light")) return;
    if (joystick && !PortFromList(JoyCombo, "joystick")) return;

    tavro::TIniFile config(utility::ConfigFile(Folder()));
    config.WriteInteger(kSection, "Motorized", 1);
    config.WriteString(kSection, "RulerResolution", Text(RulerResolutionEdt));
    WriteRulerSigns(config);
    config.WriteInteger(kSection, "MotionCardType", MotionCardCode());
    // The signs go with the card they were set for (the main program's start checks it).
    for (std::size_t a = 0; a < 3; ++a)
        config.WriteBool(kSection, (std::string("JoyStickSign") + "XYZ"[a]).c_str(),
                         JoystickSignCb[a]->isChecked());
    config.WriteInteger(kSection, kJoystickSignCardKey, MotionCardCode());
    if (pitches) {
        // The parsed number is written here, unlike the ruler resolution, which goes in as typed.
        config.WriteFloat(kSection, "PitchX", pitch[0]);
        config.WriteFloat(kSection, "PitchY", pitch[1]);
        config.WriteFloat(kSection, "PitchZ", pitch[2]);
    }
    // The position is the code written to the file: CounterUsb is 0 and Laisei 5. The order must
    // agree with the codes in FormShow, and with the 0, 1 and 5 the manual page uses.
    const std::array<QRadioButton*, 6> counters{CounterUsb,    CounterPci,   CounterPCI1240,
                                                CounterOrvane, CounterGalil, Laisei};
    for (int code = 0; code < 6; ++code)
        if (counters[code]->isChecked()) {
            config.WriteInteger(kSection, "CounterCardType", code);
            break;
        }
    config.WriteInteger(kSection, "ImageCardType", PicoloRb->isChecked() ? 0 : 1);
    config.WriteBool(kSection, "QLEnable1", light1);
    if (light1) config.WriteString(kSection, "QLPort1", Text(QLCombo1));
    config.WriteBool(kSection, "QLEnable2", light2);
    if (light2) config.WriteString(kSection, "QLPort2", Text(QLCombo2));
    if (JoyNoneRb->isChecked()) {
        config.WriteInteger(kSection, "JoyStickType", -1);
    } else if (HIDRb->isChecked()) {
        config.WriteInteger(kSection, "JoyStickType", 0);
    } else if (joystick) {
        config.WriteInteger(kSection, "JoyStickType", 2);
        // Only the serial joystick writes its port; with NONE or HID the file keeps the earlier
        // one.
        config.WriteString(kSection, "JoyStickPort", Text(JoyCombo));
    }
    Save(config);
}

// ---- Selection window ----

TSeletcFm::TSeletcFm(TManualFm* manual, TAutoFm* automatic, QWidget* parent)
    : QWidget(parent), manual_(manual), auto_(automatic) {
    // The pages are only pointed to, not owned: whoever creates them must keep them alive as long
    // as this window can open them.
    setWindowTitle("TAVRO Utility");
    auto* row = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    row->addLayout(left);
    QBoxLayout* l = nullptr;
    GroupBox1 = Group("Device", QBoxLayout::TopToBottom, l);
    left->addWidget(GroupBox1);
    ManualRb = Radio("Manual", l, true);
    AutoRb = Radio("Automatic", l);
    auto* buttons = new QHBoxLayout;
    left->addLayout(buttons);
    SpeedButton1 = Button("Next", buttons);
    Button1 = Button("Close", buttons);
    Image1 = new QLabel;
    Image1->setPixmap(Picture());
    row->addWidget(Image1);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

// exec() blocks until the page closes, and this window stays open afterwards, so the other page
// can be opened next.
void TSeletcFm::SpeedButton1Click() {
    if (ManualRb->isChecked())
        manual_->exec();
    else if (AutoRb->isChecked())
        auto_->exec();
}

void TSeletcFm::Button1Click() {
    close();
}
