/*
 * Shows the motion parameters on five tabs and carries them between controls, file and board. Load
 * fills the controls from one axis block of the parameter file; Save reads the controls, composes
 * the register words and writes them to the ticked axes. Both directions use the same tables of
 * control and bit, so a bit moved in a table moves for Load and Save alike. CommitSpeeds keeps the
 * speeds in order on the way. Save also starts or ends the interrupt service, whose thread, event
 * and Flag_Thread must change together; the operation page resumes the thread on its first start.
 */
#include "forms.h"

#include "deviceio.h"
#include "files.h"
#include "kestin.h"
#include "parameterfile.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <vector>

namespace bandor {

namespace deviceio = tavro::deviceio;

namespace {

// The control code with which StartInterruptService hands its event handle to the board's device.
constexpr deviceio::DWORD kHandOverEvent = 0x22200C;
// The block of an axis starts at its number times this: X at 0, Y at 18, Z at 36, U at 54.
constexpr int kEntriesPerAxis = kParameterEntries;

// Item 1 is "Active High", and item 1 is what sets a level bit when the registers are composed.
const QStringList kLowHigh{"Active Low", "Active High"};

// A bit of a register as a control shows it.
struct RadioBit {
    // A pointer to member lets one constant table serve whichever page object the code runs on.
    RadioGroup* TForm3::*control;
    int bit;
};

// A value outside 32 bits stops at the nearer bound instead of wrapping: 3000000000 becomes
// 2147483647.
std::int32_t Clamp32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

QLineEdit* Edit(const QString& text, QWidget* parent, bool readOnly = false) {
    auto* e = new QLineEdit(text, parent);
    e->setReadOnly(readOnly);
    return e;
}

} // namespace

// Control order matters throughout: the register code reads item indexes, not texts, so swapping
// two items of a group swaps the meaning of its bit.
TForm3::TForm3() {
    setWindowTitle("Motion Parameters Setting");
    setWindowFlags(Qt::Window);
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    // It opens with no axis selected (-1); a Load in that state shows a block of zeros.
    LoadFrom = new RadioGroup("Load parameters from", {"Axis X", "Axis Y", "Axis Z", "Axis U"}, -1, this);
    X_Load = LoadFrom->Item(0);
    Y_Load = LoadFrom->Item(1);
    Z_Load = LoadFrom->Item(2);
    U_Load = LoadFrom->Item(3);
    top->addWidget(LoadFrom);
    auto* saveTo = new QGroupBox("Save parameters to", this);
    auto* saveLayout = new QVBoxLayout(saveTo);
    // The loop runs over the addresses of the members, so each box it creates is stored in the
    // member itself.
    for (QCheckBox** box : {&X_Save, &Y_Save, &Z_Save, &U_Save}) {
        // The number of boxes already in the layout picks the name: 0 gives "Axis X", and each box
        // added moves on to the next.
        static const char* names[] = {"Axis X", "Axis Y", "Axis Z", "Axis U"};
        *box = new QCheckBox(names[saveLayout->count()], saveTo);
        (*box)->setChecked(true);
        saveLayout->addWidget(*box);
    }
    top->addWidget(saveTo);
    auto* buttons = new QVBoxLayout;
    Button1 = new QPushButton("Load", this);
    Button2 = new QPushButton("Save", this);
    Button3 = new QPushButton("Reset", this);
    Button4 = new QPushButton("Exit", this);
    for (QPushButton* b : {Button1, Button2, Button3, Button4})
        buttons->addWidget(b);
    top->addLayout(buttons);
    layout->addLayout(top);

    Tabs = new QTabWidget(this);
    layout->addWidget(Tabs);

    // Group1: pulse output, acceleration, speeds.
    auto* tab1 = new QWidget;
    auto* g1 = new QGridLayout(tab1);
    Pulse_Out_Mode = new RadioGroup("Pulse Output Mode",
                                    {"CW/CCW pulse output mode", "Pulse/Direction output mode"}, 0, tab1);
    Pulse_Out_Type =
        new RadioGroup(" Pulse Output Type", {"Positive output level", "Negative output level"}, 0, tab1);
    Dir_Out_Level = new RadioGroup("Direction Output Level",
                                   {"Low for positive ( + )", "Low for negative ( - )"}, 0, tab1);
    Acc_Mode = new RadioGroup("Acceleration Mode", {"T curve mode", "S curve mode "}, 0, tab1);
    g1->addWidget(Pulse_Out_Mode, 0, 0);
    g1->addWidget(Pulse_Out_Type, 1, 0);
    g1->addWidget(Dir_Out_Level, 2, 0);
    g1->addWidget(Acc_Mode, 3, 0);
    auto* range = new QGroupBox("Drive Speed Parameters Range Reference", tab1);
    auto* rangeForm = new QFormLayout(range);
    // The three ranges below are those for this starting value of 1; Timer1Timer works them out
    // again whenever it ticks.
    M_Edit = Edit("1", range);
    DV_Range = Edit("1~8000", range, true);
    AC_Range = Edit("125~1000000", range, true);
    AK_Range = Edit("954~62500000", range, true);
    rangeForm->addRow("Range Setting(1 ~ 500)", M_Edit);
    rangeForm->addRow("Drive Speed Range(DV) ", DV_Range);
    rangeForm->addRow("Acceleraation Range(AC)", AC_Range);
    rangeForm->addRow("Rate of Acc Range(AK)", AK_Range);
    g1->addWidget(range, 0, 1, 2, 1);
    auto* speeds = new QGroupBox("Drive Speed Parameters Setting", tab1);
    auto* speedForm = new QFormLayout(speeds);
    SV_Edit = Edit("3000", speeds);
    DV_Edit = Edit("6000", speeds);
    MDV_Edit = Edit("8000", speeds);
    AC_Edit = Edit("10000", speeds);
    AK_Edit = Edit("1000000", speeds);
    DC_Edit = Edit("10000", speeds);
    speedForm->addRow("Initial Speed(SV) ", SV_Edit);
    speedForm->addRow("Drive Speed(DV)", DV_Edit);
    speedForm->addRow("Max drive speed(MDV)", MDV_Edit);
    speedForm->addRow("Acc(AC)", AC_Edit);
    speedForm->addRow("Rate of Acc (AK)", AK_Edit);
    speedForm->addRow("Dec(DC)", DC_Edit);
    g1->addWidget(speeds, 2, 1, 2, 1);
    // On item 0 Save sends the acceleration as the deceleration too, and the timer keeps DC_Edit
    // disabled.
    Acc_Dec = new RadioGroup("Acc and Dec ", {"Acc  =  Dec", "Acc !=  Dec"}, 0, tab1);
    g1->addWidget(Acc_Dec, 4, 1);
    Tabs->addTab(tab1, "        Group1         ");

    // Group2: limit switches, alarm and in-position inputs.
    auto* tab2 = new QWidget;
    auto* g2 = new QGridLayout(tab2);
    LMT_Mode = new RadioGroup("LMT+/LMT-HW Limited Switch Mode", {"Stop immediately", "Slow down then stop"},
                              0, tab2);
    LMTP_Level = new RadioGroup("LMT+ Input Active Level", kLowHigh, 0, tab2);
    LMTM_Level = new RadioGroup("LMT- Input Active Level", kLowHigh, 0, tab2);
    g2->addWidget(LMT_Mode, 0, 0);
    g2->addWidget(LMTP_Level, 1, 0);
    g2->addWidget(LMTM_Level, 2, 0);
    auto* motor = new QGroupBox("Motor Alarm and In Position Input Setting", tab2);
    auto* motorLayout = new QVBoxLayout(motor);
    ALARM_Level = new RadioGroup("Motor Alarm Input Level Setting", kLowHigh, 0, motor);
    INPOS_Level = new RadioGroup("Motor In position Input Level Setting", kLowHigh, 0, motor);
    ALARM_EN = new QCheckBox("Enable motor alarm input", motor);
    INPOS_EN = new QCheckBox("Enable motor in position input", motor);
    for (QWidget* w : std::initializer_list<QWidget*>{ALARM_Level, INPOS_Level, ALARM_EN, INPOS_EN})
        motorLayout->addWidget(w);
    g2->addWidget(motor, 0, 1, 3, 1);
    Tabs->addTab(tab2, "      Group2          ");

    // Group3: IN0 to IN3 and OUT4 to OUT7.
    auto* tab3 = new QWidget;
    auto* g3 = new QGridLayout(tab3);
    auto* ins = new QGroupBox("IN0~IN3 Limited Switch Dsiable/Enable", tab3);
    auto* insLayout = new QVBoxLayout(ins);
    const char* inNames[] = {"IN0(index) limited switch", "IN1 limited switch", "IN2 limited switch",
                             "IN3 limited switch"};
    // The index is the input number, which ComposeWR1 turns into a pair of bits. The level groups
    // fill two columns beside the boxes: IN0 lands in row 0, column 1, and IN3 in row 1, column 2.
    for (std::size_t i = 0; i < 4; ++i) {
        IN_EN[i] = new QCheckBox(inNames[i], ins);
        insLayout->addWidget(IN_EN[i]);
        const QStringList levels = i == 1 ? QStringList{"Active Low", "Active high"} : kLowHigh;
        IN_Level[i] = new RadioGroup(QString("IN%1 Active Level").arg(i), levels, 0, tab3);
        g3->addWidget(IN_Level[i], static_cast<int>(i) / 2, 1 + static_cast<int>(i) % 2);
    }
    g3->addWidget(ins, 0, 0, 2, 1);
    OUT4_7 =
        new RadioGroup("OUT4~7 Operation", {"General purpose output", "Drive status indicator"}, 0, tab3);
    g3->addWidget(OUT4_7, 2, 0);
    Tabs->addTab(tab3, "        Group3           ");

    // Group4: software limits, encoder, interrupts.
    auto* tab4 = new QWidget;
    auto* g4 = new QGridLayout(tab4);
    auto* soft = new QGroupBox("Enable/Disable SW Limited Switch", tab4);
    auto* softLayout = new QVBoxLayout(soft);
    CP_EN = new QCheckBox("Enable COMP+ Register as SW limited switch", soft);
    CM_EN = new QCheckBox("Enable COMP-  Register as SW limited switch", soft);
    softLayout->addWidget(CP_EN);
    softLayout->addWidget(CM_EN);
    g4->addWidget(soft, 0, 0);
    CPM_CMP_Mode = new RadioGroup(
        "COMP+/- Register Comparing Mode",
        {"Compare with logical position counter", "Compare with real position counter"}, 0, tab4);
    g4->addWidget(CPM_CMP_Mode, 1, 0);
    // Unlike the other groups of WR2, this one sets its bit with item 0, so ComposeWR2 and Load
    // treat it on their own.
    ECD_IN = new RadioGroup("Encoder Input mode ", {"CW/CCW pulse mode", "AB Phase mode"}, 1, tab4);
    // The item index itself, 0 to 2, goes into a two-bit field of WR2.
    ECD_M = new RadioGroup("Multiple", {"X1", "X2", "X4"}, 0, tab4);
    g4->addWidget(ECD_IN, 2, 0);
    g4->addWidget(ECD_M, 3, 0);
    auto* interrupts = new QGroupBox("Enable/Disable Interrupt", tab4);
    auto* intLayout = new QVBoxLayout(interrupts);
    const auto box = [&](const char* text) {
        auto* b = new QCheckBox(text, interrupts);
        intLayout->addWidget(b);
        return b;
    };
    PC_L_Than_CM = box(" P Counter >= Comp- Register");
    PC_S_Than_CM = box(" P Counter  < Comp-  Register ");
    PC_L_Than_CP = box("P Counter >= Comp+ Register");
    PC_S_Than_CP = box("P Counter  < Comp+ Register");
    Rise_Edge = box("The rising edge of every output pulse");
    // This box stays disabled and has no row in kInterruptBoxes, so bit 0 of the interrupt mask
    // stays 0.
    Rise_Edge->setEnabled(false);
    Start_Dec = box("At the start of deceleration");
    End_Acc = box("At the end of acceleration");
    Drive_End = box("Drive finished");
    // Not part of the interrupt mask: Save reads it on its own to switch the bit drive and, when
    // ticked, to have the interrupt service running.
    CheckBox1 = box("BP");
    intLayout->addWidget(new QLabel("P Counter : Real or Logical position counter", interrupts));
    g4->addWidget(interrupts, 0, 1, 4, 1);
    Tabs->addTab(tab4, "          Group4            ");

    // Group5: the end positions and the travel diagram.
    auto* tab5 = new QWidget;
    auto* g5 = new QFormLayout(tab5);
    CW_End = Edit("2000000000", tab5);
    CCW_End = Edit("-2000000000", tab5);
    g5->addRow("CW End", CW_End);
    g5->addRow("CCW End ", CCW_End);
    auto* diagram =
        new QLabel("CCW End |---- HW home (IN0) --offset-- logical home ---- [object] ---->| CW End", tab5);
    diagram->setFrameStyle(QFrame::Box);
    g5->addRow(diagram);
    g5->addRow("Offset", Edit("0", tab5));
    Tabs->addTab(tab5, "         Group5             ");
    Tabs->setCurrentIndex(3);
    // The tab row as wide as its five tabs: none hides behind scroll buttons.
    Tabs->setUsesScrollButtons(false);
    Tabs->tabBar()->setElideMode(Qt::ElideNone);

    // Created with its interval but not started here; while it runs it refreshes the range texts
    // and the state of DC_Edit.
    Timer1 = new QTimer(this);
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    // The speeds are put in order when a value is committed, never while it is being typed.
    for (QLineEdit* edit : {M_Edit, SV_Edit, DV_Edit, MDV_Edit})
        connect(edit, &QLineEdit::editingFinished, this, [this] { CommitSpeeds(); });
}

TForm3::~TForm3() {
    EndInterruptThread();
}

// ---- Registers -------------------------------------------------------------------------------

namespace {

// WR2's radio groups: the bit set by their second item (ECD_IN and ECD_M are set apart).
const RadioBit kWR2Radios[] = {
    {&TForm3::LMT_Mode, 2},      {&TForm3::LMTP_Level, 3},     {&TForm3::LMTM_Level, 4},
    {&TForm3::CPM_CMP_Mode, 5},  {&TForm3::Pulse_Out_Mode, 6}, {&TForm3::Pulse_Out_Type, 7},
    {&TForm3::Dir_Out_Level, 8}, {&TForm3::ALARM_Level, 12},   {&TForm3::INPOS_Level, 14},
};
// The counterpart of RadioBit for check boxes: a ticked box sets the bit.
struct BoxBit {
    QCheckBox* TForm3::*control;
    int bit;
};
// Together with kWR2Radios, bit 9 for ECD_IN and bits 10 and 11 for ECD_M, this fills the 16 bits
// of WR2 with no bit used twice. A new entry must not take one of them.
const BoxBit kWR2Boxes[] = {
    {&TForm3::CP_EN, 0}, {&TForm3::CM_EN, 1}, {&TForm3::ALARM_EN, 13}, {&TForm3::INPOS_EN, 15}};
// Item 1 sets the bit: "Acc != Dec" with the S curve gives 2 + 4 = 6.
const RadioBit kWR3Radios[] = {{&TForm3::Acc_Dec, 1}, {&TForm3::Acc_Mode, 2}, {&TForm3::OUT4_7, 7}};
// The interrupt mask; WR1 carries it eight bits up.
const BoxBit kInterruptBoxes[] = {{&TForm3::PC_L_Than_CM, 1}, {&TForm3::PC_S_Than_CM, 2},
                                  {&TForm3::PC_S_Than_CP, 3}, {&TForm3::PC_L_Than_CP, 4},
                                  {&TForm3::Start_Dec, 5},    {&TForm3::End_Acc, 6},
                                  {&TForm3::Drive_End, 7}};

// Bit(true, 3) is 8; a false condition gives 0, so results can be joined with | without a test.
std::uint16_t Bit(bool on, int bit) {
    return on ? static_cast<std::uint16_t>(1u << bit) : 0;
}

} // namespace

// Each input n takes two bits, its level at 2n and its enable at 2n + 1. IN1 enabled and active
// high gives 4 + 8 = 12. The upper eight bits stay 0, since the interrupt mask is sent by a
// separate call.
std::uint16_t TForm3::ComposeWR1() const {
    std::uint16_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v |= Bit(IN_Level[i]->ItemIndex() == 1, 2 * static_cast<int>(i)) |
             Bit(IN_EN[i]->isChecked(), 2 * static_cast<int>(i) + 1);
    return v;
}

// With the controls as the page opens the word is 0: each group of the table is on item 0, no box
// is ticked, the encoder is on AB phase and the multiple is X1.
std::uint16_t TForm3::ComposeWR2() const {
    std::uint16_t v = 0;
    for (const RadioBit& r : kWR2Radios)
        v |= Bit((this->*r.control)->ItemIndex() == 1, r.bit);
    for (const BoxBit& b : kWR2Boxes)
        v |= Bit((this->*b.control)->isChecked(), b.bit);
    v |= Bit(ECD_IN->ItemIndex() == 0, 9);
    // A group without a selection gives -1, which max turns into 0 before the shift. X4 is index 2
    // and gives 2 << 10 = 2048.
    v |= static_cast<std::uint16_t>(std::max(0, ECD_M->ItemIndex()) << 10);
    return v;
}

std::uint16_t TForm3::ComposeWR3() const {
    std::uint16_t v = 0;
    for (const RadioBit& r : kWR3Radios)
        v |= Bit((this->*r.control)->ItemIndex() == 1, r.bit);
    return v;
}

// The mask is in the low eight bits here: "At the start of deceleration" and "Drive finished" give
// 32 + 128 = 160.
std::uint8_t TForm3::ComposeInterruptMask() const {
    std::uint16_t v = 0;
    for (const BoxBit& b : kInterruptBoxes)
        v |= Bit((this->*b.control)->isChecked(), b.bit);
    return static_cast<std::uint8_t>(v);
}

// ---- Save, Load, Reset ---------------------------------------------------------------------

void TForm3::Button2Click() {
    // An edit reports a finished change on Enter or loss of focus; calling this here puts the
    // speeds in order even if Save is reached without either.
    CommitSpeeds();
    const std::uint8_t axes =
        static_cast<std::uint8_t>((X_Save->isChecked() ? kAxisX : 0) | (Y_Save->isChecked() ? kAxisY : 0) |
                                  (Z_Save->isChecked() ? kAxisZ : 0) | (U_Save->isChecked() ? kAxisU : 0));
    // Every number is read before the first call, so a bad field sends nothing.
    const auto sv = UnsignedOf(SV_Edit, "SV"), dv = sv ? UnsignedOf(DV_Edit, "DV") : std::nullopt,
               mdv = dv ? UnsignedOf(MDV_Edit, "MDV") : std::nullopt,
               ac = mdv ? UnsignedOf(AC_Edit, "AC") : std::nullopt;
    // Anything but item 1 counts as equal, a group without a selection included.
    const bool accEqualsDec = Acc_Dec->ItemIndex() != 1;
    // With equal rates DC_Edit is not read at all, so what stands in that disabled field cannot
    // stop a Save.
    const auto dc = !ac ? std::nullopt : accEqualsDec ? ac : UnsignedOf(DC_Edit, "DC");
    const auto ak = dc ? UnsignedOf(AK_Edit, "AK") : std::nullopt, m = ak ? IntOf(M_Edit) : std::nullopt;
    const auto cw = m ? IntOf(CW_End) : std::nullopt, ccw = cw ? IntOf(CCW_End) : std::nullopt;
    // Each value above is read only if the one before it was good, so a missing one empties all
    // that follow. Testing the last therefore tests the whole chain, and at most one message
    // appears.
    if (!ccw) return;

    // From here on the calls go to the board one after another and the first failure ends the
    // Save. What was written before it stays written, and neither the interrupts nor
    // OrvaneMotSavePara are reached if one of the register writes fails.
    if (Failed(OrvaneMotAxisParaSet(NUM, axes, 0, *sv, *dv, *mdv, *ac, *dc, *ak,
                                    static_cast<std::uint16_t>(*m))))
        return;
    if (Failed(OrvaneMotWrReg(NUM, axes, kRegCompPlus, *cw))) return;
    if (Failed(OrvaneMotWrReg(NUM, axes, kRegCompMinus, *ccw))) return;
    if (Failed(OrvaneMotWrReg(NUM, axes, kRegWR1, ComposeWR1()))) return;
    if (Failed(OrvaneMotWrReg(NUM, axes, kRegWR2, ComposeWR2()))) return;
    if (Failed(OrvaneMotWrReg(NUM, axes, kRegWR3, ComposeWR3()))) return;
    const std::uint8_t mask = ComposeInterruptMask();
    const bool bitPatterns = CheckBox1->isChecked();
    // Called with false as well, so unticking BP and saving switches the bit drive off.
    if (EnableBitDrive) EnableBitDrive(bitPatterns);
    // Flag_Thread is 0 only while no service exists. StartInterruptService sets it to 1, so the
    // same test further down does not start a second one when both BP and an interrupt box are
    // ticked.
    if (bitPatterns && Flag_Thread == 0) StartInterruptService();
    if (mask) {
        // One mask goes in all four places, so the chosen axes share the same set of interrupts.
        if (Failed(OrvaneMotEnableEvent(NUM, axes, mask, mask, mask, mask))) return;
        if (Flag_Thread == 0) StartInterruptService();
    }
    if (!mask && !bitPatterns) {
        // No interrupt wanted: the service ends before its event goes, so a later Save that wants
        // interrupts starts a new one.
        EndInterruptThread();
        CloseInterruptEvent();
        Flag_Thread = 0;
    }
    // Comes last, after every register has been written and the interrupt service is settled.
    Failed(OrvaneMotSavePara(NUM));
}

void TForm3::Button1Click() {
    // The file is read anew at each press. Load only fills the controls; nothing reaches the board
    // until Save.
    const ParameterFile entries = ReadParameterFile();
    const int axis = LoadFrom->ItemIndex();
    std::vector<std::int64_t> e(kEntriesPerAxis, 0);
    // Y, axis 1, copies entries 18 to 35. Without a selection the block keeps its zeros.
    if (axis >= 0) std::copy_n(entries.begin() + axis * kEntriesPerAxis, kEntriesPerAxis, e.begin());
    // The range multiplier: the file holds speeds and accelerations in units of it. With m = 2, a
    // drive speed entry of 3000 shows as 6000 and an acceleration entry of 40 as 40 × 2 × 125 =
    // 10000. For AK the division comes first and drops its remainder: an entry of 625 gives 100000
    // × 2 = 200000.
    const std::int64_t m = e[0];
    const auto show = [](QLineEdit* edit, std::int64_t value) {
        edit->setText(QString::number(Clamp32(value)));
    };
    show(M_Edit, m);
    // A jerk entry of 0 has no rate of acceleration to show.
    show(AK_Edit, e[2] == 0 ? 0 : (62500000 / e[2]) * m);
    show(AC_Edit, e[4] * m * 125);
    show(DC_Edit, e[5] * m * 125);
    show(SV_Edit, e[6] * m);
    show(DV_Edit, e[7] * m);
    show(MDV_Edit, e[8] * m);

    // The reverse of ComposeWR1: the word 12 switches IN1 on and sets it active high, and clears
    // the other three inputs.
    const auto wr1 = static_cast<std::uint16_t>(e[9]);
    for (std::size_t i = 0; i < 4; ++i) {
        IN_Level[i]->SetItemIndex((wr1 >> (2 * i)) & 1);
        IN_EN[i]->setChecked((wr1 >> (2 * i + 1)) & 1);
    }
    // The table counts bits within the mask, so 8 is added to reach the upper half of WR1: "Drive
    // finished", bit 7 there, is bit 15 here.
    for (const BoxBit& b : kInterruptBoxes)
        (this->*b.control)->setChecked((wr1 >> (b.bit + 8)) & 1);

    const auto wr2 = static_cast<std::uint16_t>(e[10]);
    for (const RadioBit& r : kWR2Radios)
        (this->*r.control)->SetItemIndex((wr2 >> r.bit) & 1);
    for (const BoxBit& b : kWR2Boxes)
        (this->*b.control)->setChecked((wr2 >> b.bit) & 1);
    // Turned round as in ComposeWR2: a set bit selects item 0, a clear one item 1.
    ECD_IN->SetItemIndex((wr2 >> 9) & 1 ? 0 : 1);
    const int multiple = (wr2 >> 10) & 3;
    // The two-bit field can hold 3, but the group has three items, 0 to 2; for 3 the former
    // selection stays.
    if (multiple != 3) ECD_M->SetItemIndex(multiple);

    const auto wr3 = static_cast<std::uint16_t>(e[11]);
    for (const RadioBit& r : kWR3Radios)
        (this->*r.control)->SetItemIndex((wr3 >> r.bit) & 1);
    show(CW_End, e[14]);
    show(CCW_End, e[15]);
    // Setting a text from code does not report a finished edit, so the order has to be applied by
    // hand after loading.
    CommitSpeeds();
}

void TForm3::Button3Click() {
    // Any status other than 0 is shown as an error.
    if (const KestinStatus status = OrvaneMotReset(NUM)) ShowError(status);
}

void TForm3::Button4Click() {
    hide();
}

void TForm3::Timer1Timer() {
    if (!M_Edit->text().isEmpty()) {
        // The quiet form is used because this runs at every tick; while the field holds no number
        // the old ranges stay.
        if (const auto m = QuietIntOf(M_Edit)) {
            // Widened to 64 bits before the products below, which can pass the 32-bit limit. With
            // M = 2 the ranges read 1908~125000000, 250~2000000 and 2~16000.
            const std::int64_t mm = *m;
            // The upper jerk bound is written as text: 625 × M followed by five zeros.
            AK_Range->setText(QString("%1~%2").arg(954 * mm).arg(625 * mm) + "00000 ");
            AC_Range->setText(QString("%1~%2").arg(125 * mm).arg(1000000 * mm));
            DV_Range->setText(QString("%1~%2").arg(mm).arg(8000 * mm));
        }
    }
    // DC can be edited only while deceleration differs from acceleration, the case in which Save
    // reads it.
    DC_Edit->setEnabled(Acc_Dec->ItemIndex() == 1);
}

// Keeps SV ≤ DV ≤ MDV ≤ 8000 × M by lowering values, never raising them. With M = 1, MDV = 9000,
// DV = 9500 and SV = 10000, all three become 8000.
void TForm3::CommitSpeeds() {
    // From the top down, so one pass leaves them in order; a field without a number stays as it
    // is (Save names it).
    const auto m = QuietIntOf(M_Edit);
    // These two are not const because a lowered value must be the bound for the next comparison.
    auto mdv = QuietIntOf(MDV_Edit);
    auto dv = QuietIntOf(DV_Edit);
    const auto sv = QuietIntOf(SV_Edit);
    // The product is taken in 64 bits: an M of 500000 gives 4000000000, past the 32-bit limit, so
    // the new value is clamped as well.
    if (m && mdv && *mdv > 8000 * std::int64_t(*m)) {
        mdv = Clamp32(8000 * std::int64_t(*m));
        MDV_Edit->setText(QString::number(*mdv));
    }
    if (dv && mdv && *dv >= *mdv) {
        dv = mdv;
        DV_Edit->setText(MDV_Edit->text());
    }
    // If DV holds no number, SV is not compared with anything. Writing the text here does not
    // report a finished edit, so the method does not call itself again.
    if (sv && dv && *sv > *dv) SV_Edit->setText(DV_Edit->text());
}

// ---- Interrupt service ---------------------------------------------------------------------

void TForm3::StartInterruptService() {
    // An earlier thread is ended before its event is closed further down.
    EndInterruptThread();
    thread_ = std::make_unique<TInterruptThread>(&TInterruptThread::ServiceInterrupt);
    // The value 1 marks a thread still to be resumed; ResumeInterruptThread turns it into 3.
    Flag_Thread = 1;
    CloseInterruptEvent();
    // In the Win32 order of arguments this is an unnamed event that starts unsignalled and resets
    // itself once a wait is released.
    hEvent_T = deviceio::CreateEventA(nullptr, 0, 0, nullptr);
    // The device call takes the address of a buffer, so the handle is passed in a local copy.
    deviceio::HANDLE event = hEvent_T;
    deviceio::DWORD returned = 0;
    // The mask keeps the index between 0 and 15.
    const KestinHandle device = h314[NUM & 0x0F];
    // A failure here comes from the device call and not from the motion library, so there is no
    // status to give and the error is shown without one.
    if (!deviceio::DeviceIoControl(device, kHandOverEvent, &event, sizeof event, nullptr, 0, &returned,
                                   nullptr))
        ShowError(std::nullopt);
}

void TForm3::CloseInterruptEvent() {
    if (hEvent_T != KESTIN_NO_HANDLE) deviceio::CloseHandle(hEvent_T);
    // Forgetting the handle makes a second call do nothing instead of closing it twice.
    hEvent_T = KESTIN_NO_HANDLE;
}

void TForm3::ResumeInterruptThread() {
    // Acts once per started service: after the first call the flag is 3, and later starts pass by.
    if (Flag_Thread == 1 && thread_) {
        thread_->Resume();
        Flag_Thread = 3;
    }
}

void TForm3::EndInterruptThread() {
    // Harmless to call when no thread exists. Flag_Thread is left alone, so the caller must set
    // it: Save puts it to 0, StartInterruptService to 1.
    if (thread_) thread_->End();
    thread_.reset();
}

} // namespace bandor
