/*
 * Builds the page that starts, changes and stops drives, and turns its fields into motion library
 * calls for the board NUM. The ticked axis boxes become a four-bit mask, bit 0 for X up to bit 3
 * for U. A start reads and checks the fields its drive mode needs before it sends a speed or a
 * move. A line drive also leaves the shared RecPara at 1, which makes a later continuous or
 * point-to-point start call OrvaneMotShiftPara first. A timer enables the fields that suit the
 * chosen mode and sets the Start and Stop buttons from the board's driving bits.
 */
#include "operationpage.h"

#include "forms.h"
#include "kestin.h"
#include "services.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <optional>
#include <vector>

namespace bandor {

namespace {

// The register that takes the drive speed ahead of a continuous, point-to-point or arc drive; a
// line drive passes its speed through OrvaneMotLineParaSet instead.
constexpr std::uint16_t kRegDriveSpeed = 770;

QLineEdit* Field(const char* text, QWidget* parent) {
    return new QLineEdit(text, parent);
}

void Say(const char* text) {
    tavro::MessageBox(text, "Bandor", tavro::MsgButtons::Ok);
}

// An edit and, for a speed, acceleration or rate, its name (UnsignedOf); none for a position.
struct Number {
    const QLineEdit* edit;
    const char* unsignedName = nullptr;
};

// The integers of the edits, or nullopt after the first that holds none (its message shown).
std::optional<std::vector<std::int32_t>> IntsOf(std::initializer_list<Number> fields) {
    std::vector<std::int32_t> out;
    // The values keep the order of the list, and callers pick them by position, so a field added
    // in the middle shifts every index after it.
    for (const Number& f : fields) {
        const auto v = f.unsignedName ? UnsignedOf(f.edit, f.unsignedName) : IntOf(f.edit);
        if (!v) return std::nullopt;
        out.push_back(*v);
    }
    return out;
}

// Speeds in the order X, Y, Z, U. All four fields must hold a number, even those of axes that are
// not ticked, because the library calls take four values at once.
std::optional<std::vector<std::int32_t>> DriveSpeedsOf(const std::array<QLineEdit*, 4>& dv) {
    return IntsOf({{dv[0], "X DV"}, {dv[1], "Y DV"}, {dv[2], "Z DV"}, {dv[3], "U DV"}});
}

} // namespace

// The parameter page is only borrowed: its pointer is kept to resume the interrupt thread on a
// start. The widgets belong to their Qt parents and go with the page.
TForm4::TForm4(TForm3* parameters) : parameters_(parameters) {
    setWindowTitle("Operation");
    setWindowFlags(Qt::Window);
    auto* layout = new QGridLayout(this);

    auto* axes = new QGroupBox("Operation Axis", this);
    auto* axesGrid = new QGridLayout(axes);
    axesGrid->addWidget(new QLabel("Drive Speed ", axes), 0, 1);
    axesGrid->addWidget(new QLabel("End Position", axes), 0, 2);
    axesGrid->addWidget(new QLabel("Continue Drive Dir.", axes), 0, 3);
    const char* names[] = {"X Axis", "Y Axis", "Z Axis", "U Axis"};
    // The index is the axis number everywhere on this page, 0 for X to 3 for U, and also its bit
    // in the masks. Grid row 0 holds the headings, so axis i sits in row i + 1.
    for (int i = 0; i < 4; ++i) {
        const auto k = static_cast<std::size_t>(i);
        CheckBoxes[k] = new QCheckBox(names[i], axes);
        DV[k] = Field("4000", axes);
        PST[k] = Field("0", axes);
        Dir[k] = new QComboBox(axes);
        // DirectionMask compares the shown text with "CW", so rewording this item would turn every
        // axis the other way.
        Dir[k]->addItems({"CW", "CCW"});
        axesGrid->addWidget(CheckBoxes[k], i + 1, 0);
        axesGrid->addWidget(DV[k], i + 1, 1);
        axesGrid->addWidget(PST[k], i + 1, 2);
        axesGrid->addWidget(Dir[k], i + 1, 3);
    }
    layout->addWidget(axes, 0, 0, 1, 2);

    // The items stand in the order of the DriveMode enum. Button_StartClick switches on the item
    // index and Timer1Timer uses it as a row of its table, so all three must change together.
    Drive_Mode = new RadioGroup("Drive Mode ",
                                {"Home", "Continue Drive", "PtP Drive", "External Drive", "Line Profile Drive",
                                 "Arc Profile Drive"},
                                ContinueDrive, this);
    // Item 0 is the absolute one for AbsoluteMask and StartArc; the page opens on item 1,
    // relative.
    RadioGroup2 = new RadioGroup("Movement Mode", {"Absolute Mode", "Relative Mode"}, 1, this);
    RadioGroup3 = new RadioGroup("Stopping Mode", {"Slowdown Stop", "Immediate Stop"}, 0, this);
    auto* modes = new QVBoxLayout;
    modes->addWidget(Drive_Mode);
    modes->addWidget(RadioGroup2);
    modes->addWidget(RadioGroup3);
    layout->addLayout(modes, 0, 2, 2, 1);

    auto* external = new QGroupBox("External Mode", this);
    auto* extForm = new QFormLayout(external);
    Mode_Select = new QComboBox(external);
    // The position of an item is what ExternalModeCode translates, so an item inserted here shifts
    // the codes of those after it.
    Mode_Select->addItems({"Disable", "HWSelfAxis", "HWFrom_X", "HWFrom_Y", "HWFrom_Z", "HWFrom_U", "HWSelect_X",
                           "HWSelect_Y", "JOGSelfAxis", "JOGFrom_X", "JOGFrom_Y", "JOGFrom_Z", "JOGFrom_U",
                           "JOGSelect_X", "JOGSelect_Y "});
    Mode_Select->setEnabled(false);
    HW_PULSE_SET = Field("100", external);
    HW_PULSE_SET->setEnabled(false);
    EX_Mode_Set = new QPushButton("Set", external);
    extForm->addRow("Mode selected :", Mode_Select);
    extForm->addRow("HW Pulses Set :", HW_PULSE_SET);
    extForm->addRow(EX_Mode_Set);
    layout->addWidget(external, 1, 0);

    auto* interp = new QGroupBox("Line and Arc Drive Parameter Setting", this);
    auto* interpForm = new QFormLayout(interp);
    LA_SV = Field("1000", interp);
    LA_DV = Field("3000", interp);
    LA_AC = Field("10000", interp);
    LA_AK = Field("10000", interp);
    interpForm->addRow("SV", LA_SV);
    interpForm->addRow("DV", LA_DV);
    interpForm->addRow("AC", LA_AC);
    interpForm->addRow("AK", LA_AK);
    auto* ends = new QHBoxLayout;
    for (std::size_t i = 0; i < 4; ++i) {
        LineEnd[i] = Field("6000", interp);
        ends->addWidget(LineEnd[i]);
    }
    interpForm->addRow("Line End :", ends);
    A_C1 = Field("3000", interp);
    A_C2 = Field("3000", interp);
    A_E1 = Field("6000", interp);
    A_E2 = Field("6000", interp);
    auto* centre = new QHBoxLayout;
    centre->addWidget(new QLabel("C1 :", interp));
    centre->addWidget(A_C1);
    centre->addWidget(new QLabel("C2 :", interp));
    centre->addWidget(A_C2);
    interpForm->addRow("Arc Center Position :", centre);
    auto* end = new QHBoxLayout;
    end->addWidget(new QLabel("E1 :", interp));
    end->addWidget(A_E1);
    end->addWidget(new QLabel("E2 :", interp));
    end->addWidget(A_E2);
    interpForm->addRow("Arc End Position :", end);
    ACC_MODE = new RadioGroup("Acceleration Mode", {"T Curve Mode", "S Curve Mode"}, 0, interp);
    // Item 2 makes StartArc read A_E1 as an angle instead of an end position.
    A_DIR = new RadioGroup("Arc Direction", {"CW  Direction", "CCW Direction", "Angle"}, 0, interp);
    interpForm->addRow(ACC_MODE);
    interpForm->addRow(A_DIR);
    // The page opens on Continue Drive, whose row in Timer1Timer turns these same fields off, so
    // they already stand as a tick would set them.
    for (QWidget* w : std::initializer_list<QWidget*>{LA_SV, LA_DV, LA_AC, LA_AK, A_C1, A_C2, A_E1, A_E2, ACC_MODE, A_DIR})
        w->setEnabled(false);
    for (QLineEdit* e : {LineEnd[0], LineEnd[1], LineEnd[2], LineEnd[3], A_C1, A_C2, A_E1, A_E2})
        e->setMinimumWidth(64);
    for (QLineEdit* e : LineEnd)
        e->setEnabled(false);
    layout->addWidget(interp, 1, 1);

    auto* buttons = new QHBoxLayout;
    Button9 = new QPushButton("Bit Drive", this);
    Button_Start = new QPushButton("Start", this);
    Button2 = new QPushButton("Change DV", this);
    Button_Stop = new QPushButton("Stop", this);
    Button4 = new QPushButton("Exit", this);
    for (QPushButton* b : {Button9, Button_Start, Button2, Button_Stop, Button4})
        buttons->addWidget(b);
    layout->addLayout(buttons, 2, 0, 1, 3);

    // The interval is set here but the timer is not started; until it runs, neither the fields nor
    // the buttons follow the mode and the board.
    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(Button_Start, &QPushButton::clicked, this, [this] { Button_StartClick(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button_Stop, &QPushButton::clicked, this, [this] { Button_StopClick(); });
    connect(EX_Mode_Set, &QPushButton::clicked, this, [this] { EX_Mode_SetClick(); });
    connect(Button9, &QPushButton::clicked, this, [this] { Button9Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
}

// One bit per ticked axis: X and Z ticked give 1 | 4 = 5. With no box ticked the mask is 0.
std::uint8_t TForm4::AxisMask() const {
    std::uint8_t mask = 0;
    for (std::size_t i : TickedAxes())
        mask = static_cast<std::uint8_t>(mask | (1u << i));
    return mask;
}

// A set bit means "CCW". The ticks play no part here: X and U on "CCW" give 1 | 8 = 9 even when
// only X is ticked, and the axis mask passed beside it names the axes to move.
std::uint8_t TForm4::DirectionMask() const {
    std::uint8_t mask = 0;
    for (std::size_t i = 0; i < 4; ++i)
        if (Dir[i]->currentText() != "CW") mask = static_cast<std::uint8_t>(mask | (1u << i));
    return mask;
}

// With X and Y ticked the axis mask is 3: absolute mode returns 3, relative mode returns the other
// two bits, 12.
std::uint8_t TForm4::AbsoluteMask() const {
    // Relative: no ticked axis is absolute.
    return RadioGroup2->ItemIndex() == 0 ? AxisMask() : static_cast<std::uint8_t>(~AxisMask() & 0x0F);
}

// The code 8 is skipped, so item 7 stays 7 while item 8 becomes 9 and item 14 becomes 15. No
// selection, index -1, counts as 0.
std::uint8_t TForm4::ExternalModeCode(int item) {
    // "Disable" 0, the hand-pulser items 1 to 7, the jog items 9 to 15.
    return static_cast<std::uint8_t>(item <= 7 ? std::max(item, 0) : item + 1);
}

// Gives true when there is nothing to restore or the restore succeeded. RecPara is set by
// StartLine, so this calls the library only on the first continuous or point-to-point start after
// it.
bool TForm4::RestoreAxisParameters() {
    if (RecPara != 1) return true;
    // Cleared first, so a failed restore is not tried again.
    RecPara = 0;
    return !Failed(OrvaneMotShiftPara(NUM, 15));
}

void TForm4::Button_StartClick() {
    // This comes before any field is read, so a start that then stops at a bad field has still
    // resumed the thread. ResumeInterruptThread moves Flag_Thread on from 1, which keeps the next
    // start from resuming again.
    if (Flag_Thread == 1) parameters_->ResumeInterruptThread();
    const std::uint8_t axes = AxisMask();
    switch (Drive_Mode->ItemIndex()) {
    case ContinueDrive: {
        const auto dv = DriveSpeedsOf(DV);
        // The fields are tested first: when one is bad the restore is not tried and RecPara stays
        // 1 for the next start.
        if (!dv || !RestoreAxisParameters()) return;
        std::uint8_t busy = 0;
        // The busy test comes before the speed is written, so a start refused here leaves the
        // drive speed register as it was.
        if (Failed(OrvaneMotBusy(NUM, axes, &busy))) return;
        if (busy) {
            Say(" The axis assigned is busy now ");
            return;
        }
        // The speed has to be in the register before the move begins; if the write fails, no move
        // is sent.
        if (Failed(OrvaneMotWrMultiReg(NUM, axes, kRegDriveSpeed, (*dv)[0], (*dv)[1], (*dv)[2], (*dv)[3]))) return;
        Failed(OrvaneMotCMove(NUM, axes, DirectionMask()));
        return;
    }
    case PtPDrive: {
        const auto dv = DriveSpeedsOf(DV);
        // The positions are read only when the speeds were good, so a single press shows at most
        // one message about a bad field.
        const auto pst = dv ? IntsOf({{PST[0]}, {PST[1]}, {PST[2]}, {PST[3]}}) : std::nullopt;
        if (!pst || !RestoreAxisParameters()) return;
        if (Failed(OrvaneMotWrMultiReg(NUM, axes, kRegDriveSpeed, (*dv)[0], (*dv)[1], (*dv)[2], (*dv)[3]))) return;
        Failed(OrvaneMotPtP(NUM, axes, AbsoluteMask(), (*pst)[0], (*pst)[1], (*pst)[2], (*pst)[3]));
        return;
    }
    case LineDrive:
        StartLine();
        return;
    case ArcDrive:
        StartArc();
        return;
    default: // Home and External Drive only start the interrupt thread.
        return;
    }
}

// The rising order makes chosen[0] the lowest ticked axis, which line and arc drives take as their
// first axis: Y and U ticked give {1, 3}.
std::vector<std::size_t> TForm4::TickedAxes() const {
    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i < 4; ++i)
        if (CheckBoxes[i]->isChecked()) chosen.push_back(i);
    return chosen;
}

void TForm4::StartLine() {
    const std::vector<std::size_t> chosen = TickedAxes();
    if (chosen.size() < 2) {
        Say(" Line drive needs two or three axes ");
        return;
    }
    // Set as soon as two axes are ticked, so the restore is due even if a later check ends this
    // start.
    RecPara = 1;
    if (chosen.size() > 3) {
        Say(" The number of axes for interpolation should not be larger than 3 ");
        return;
    }
    const auto profile = IntsOf({{LA_SV, "SV"}, {LA_DV, "DV"}, {LA_AC, "AC"}, {LA_AK, "AK"}});
    if (!profile) return;
    // With two axes the third place stays 0 in both arrays and is passed on like that. X and Z
    // ticked give axis = {1, 4, 0}.
    std::array<std::uint8_t, 3> axis{};
    std::array<std::int32_t, 3> endPoint{};
    for (std::size_t k = 0; k < chosen.size(); ++k) {
        // The end fields go by axis, not by place in the line: with X and Z ticked the second end
        // comes from LineEnd[2].
        const auto end = IntOf(LineEnd[chosen[k]]);
        if (!end) return;
        axis[k] = static_cast<std::uint8_t>(1u << chosen[k]);
        endPoint[k] = *end;
    }
    // The multiplier is that of the first axis, the same axis that receives the speed profile
    // below.
    const std::uint16_t multiplier = SD.M[chosen[0]];
    if (Failed(OrvaneMotLineParaSet(NUM, axis[0], (*profile)[0], (*profile)[1], (*profile)[2], (*profile)[3],
                                    multiplier)))
        return;
    Failed(OrvaneMotLine(NUM, axis[0], axis[1], axis[2], AbsoluteMask(), endPoint[0], endPoint[1], endPoint[2]));
}

// The lower ticked axis is passed as axis1, so ticking the boxes in another order changes nothing.
// C1, C2, E1 and E2 are passed in that order behind the axes.
void TForm4::StartArc() {
    const std::vector<std::size_t> chosen = TickedAxes();
    if (chosen.size() != 2) {
        Say(" Arc drive needs exactly two axes ");
        return;
    }
    // All five fields must hold a number, A_E2 too when the angle form is chosen and does not use
    // it.
    const auto values = IntsOf({{LA_DV, "DV"}, {A_C1}, {A_C2}, {A_E1}, {A_E2}});
    if (!values) return;
    const auto [dv, c1, c2, e1, e2] = std::array<std::int32_t, 5>{(*values)[0], (*values)[1], (*values)[2],
                                                                   (*values)[3], (*values)[4]};
    const auto axis1 = static_cast<std::uint8_t>(1u << chosen[0]), axis2 = static_cast<std::uint8_t>(1u << chosen[1]);
    // The arc calls get a plain 0 or 1 here, not the per-axis mask of AbsoluteMask.
    const std::uint8_t absolute = RadioGroup2->ItemIndex() == 0 ? 1 : 0;
    // The drive speed goes to the first axis only.
    if (Failed(OrvaneMotWrReg(NUM, axis1, kRegDriveSpeed, dv))) return;
    switch (A_DIR->ItemIndex()) {
    case 2:
        // The sign of the angle picks the direction argument: 90 gives 1, while -90 and 0 give 0.
        // The signed value itself is passed as well.
        Failed(OrvaneMotArcTheta(NUM, axis1, axis2, absolute, e1 > 0 ? 1 : 0, c1, c2, static_cast<double>(e1)));
        return;
    default:
        Failed(OrvaneMotArc(NUM, axis1, axis2, absolute, A_DIR->ItemIndex() == 1 ? 1 : 0, c1, c2, e1, e2));
        return;
    }
}

// Works in two modes only: continuous takes the four axis speeds for the ticked axes, line takes
// the single LA_DV. In any other mode a press does nothing.
void TForm4::Button2Click() {
    if (Drive_Mode->ItemIndex() == ContinueDrive) {
        const auto dv = DriveSpeedsOf(DV);
        if (dv)
            Failed(OrvaneMotChgDV(NUM, AxisMask(), static_cast<std::uint32_t>((*dv)[0]),
                                  static_cast<std::uint32_t>((*dv)[1]), static_cast<std::uint32_t>((*dv)[2]),
                                  static_cast<std::uint32_t>((*dv)[3])));
    } else if (Drive_Mode->ItemIndex() == LineDrive) {
        if (const auto dv = UnsignedOf(LA_DV, "DV")) Failed(OrvaneMotChgLineArcDV(NUM, *dv));
    }
}

void TForm4::Button_StopClick() {
    const std::uint8_t axes = AxisMask();
    // The last argument names the axes to stop at once: the same mask for an immediate stop, 0 for
    // a slowdown. Axes that are not ticked are left out of both.
    Failed(OrvaneMotStop(NUM, axes, RadioGroup3->ItemIndex() == 1 ? axes : 0));
}

void TForm4::EX_Mode_SetClick() {
    if (const auto pulses = IntOf(HW_PULSE_SET))
        Failed(OrvaneMotExtMode(NUM, AxisMask(), ExternalModeCode(Mode_Select->currentIndex()), *pulses));
}

void TForm4::Button9Click() {
    // The callback is set from outside; calling an empty std::function would throw, so without one
    // the press does nothing.
    if (ShowBitInterpolation) ShowBitInterpolation();
}

void TForm4::Button4Click() {
    // The page is hidden, not destroyed, so its fields keep their values for the next time it is
    // shown.
    hide();
}

void TForm4::Timer1Timer() {
    const int mode = Drive_Mode->ItemIndex();
    // Per mode: speeds, directions, ends, external fields, "Set", line fields, LA_DV, arc fields;
    // -1 leaves a group as it is.
    static const int kTable[6][8] = {
        {-1, -1, -1, 0, -1, -1, -1, -1}, {1, 1, 0, 0, 0, 0, 0, 0}, {1, 0, 1, 0, 0, 0, 0, 0},
        {0, 0, 0, 1, 1, 0, 0, 0},        {0, 0, 0, 0, -1, 1, 1, 0}, {0, 0, 0, 0, -1, 0, 1, 1}};
    // A negative index means that no mode is selected, and it must not reach the table; the fields
    // then stay as they are. As an example, the arc row turns on LA_DV and the arc fields, leaves
    // "Set" alone and turns the rest off.
    if (mode >= 0) {
        const int* row = kTable[mode];
        const auto apply = [](int on, std::initializer_list<QWidget*> widgets) {
            if (on < 0) return;
            for (QWidget* w : widgets)
                w->setEnabled(on == 1);
        };
        apply(row[0], {DV[0], DV[1], DV[2], DV[3]});
        apply(row[1], {Dir[0], Dir[1], Dir[2], Dir[3]});
        apply(row[2], {PST[0], PST[1], PST[2], PST[3]});
        apply(row[3], {Mode_Select, HW_PULSE_SET});
        apply(row[4], {EX_Mode_Set});
        apply(row[5], {LA_SV, LA_AC, LA_AK, LineEnd[0], LineEnd[1], LineEnd[2], LineEnd[3], ACC_MODE});
        apply(row[6], {LA_DV});
        apply(row[7], {A_C1, A_C2, A_E1, A_E2, A_DIR});
    }
    std::int32_t rr0 = 0;
    // When the read fails the two buttons keep their last state.
    if (Failed(OrvaneMotRdReg(NUM, 15, kRegRR0, &rr0))) return;
    // The low four bits of RR0 stand for the axes still driving, so one moving axis is enough to
    // block Start and allow Stop.
    const bool driving = rr0 & 0x0F;
    Button_Start->setEnabled(!driving);
    Button_Stop->setEnabled(driving);
}

} // namespace bandor
