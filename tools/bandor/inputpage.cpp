/*
 * Builds a page of lamps, edits and panels for four axes and refreshes it by polling. Each tick of
 * Timer1 reads the registers of the four axes in blocks, writes the numbers into Rows and passes
 * each axis's words to ShowStatus and ShowInputs, which only colour lamps. Rows is indexed X, Y,
 * Z, U, the order in which the library calls return their values. REG supplies what a reading
 * alone can't tell: the active level of the pins and what OUT4 to OUT7 serve as. Polling and
 * editing exclude each other: Button18Click stops the timer before the edits open, and
 * UpdateRegisters starts it again.
 */
#include "inputpage.h"

#include "forms.h"
#include "kestin.h"
#include "services.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <optional>

namespace bandor {

namespace {

// The two counter ids serve both ways: Timer1Timer reads through them and UpdateRegisters writes
// through them. The others are only read here.
constexpr std::uint16_t kRegRR1 = 68, kRegRR2 = 72, kRegRealCounter = 256, kRegLogicalCounter = 257,
                        kRegSpeed = 261;
const char* const kAxisNames[4] = {"X", "Y", "Z", "U"};

// Off is green, not dark, and NewLamp starts with the same green, so a lamp that no tick has
// reached yet looks the same as one that is off.
QColor Lit(bool on, const QColor& colour) {
    return on ? colour : kLime;
}

bool Bit(std::int32_t word, int bit) {
    return (word >> bit) & 1;
}

// One register of the four axes; false (the error box shown) when the read fails.
bool ReadAll(std::uint16_t id, std::array<std::int32_t, 4>& out) {
    // The four results land in out in the order X, Y, Z, U, which is also the order of Rows, so
    // one index serves both.
    return !Failed(OrvaneMotRdMultiReg(NUM, kAllAxes, id, &out[0], &out[1], &out[2], &out[3]));
}

Lamp* NewLamp(QWidget* parent) {
    auto* lamp = new Lamp(Lamp::Shape::Circle, parent);
    lamp->SetColor(kLime);
    return lamp;
}

QLabel* NewPanel(QWidget* parent) {
    auto* panel = new QLabel("0", parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    panel->setMinimumWidth(90);
    return panel;
}

// A group with a header row of captions and a label for each axis row.
QGridLayout* AxisGrid(QGroupBox* group, std::initializer_list<const char*> captions) {
    // Row 0 and column 0 are taken by the captions and axis names, so callers place axis r in row
    // r + 1 and count their columns from 1.
    auto* grid = new QGridLayout(group);
    int column = 1;
    for (const char* caption : captions)
        grid->addWidget(new QLabel(caption, group), 0, column++, Qt::AlignCenter);
    for (int r = 0; r < 4; ++r)
        grid->addWidget(new QLabel(kAxisNames[r], group), r + 1, 0);
    return grid;
}

} // namespace

OutputPanel::OutputPanel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
    setAlignment(Qt::AlignCenter);
    // The on and off colours are set through the palette's Window role, which a child widget
    // paints only when it fills its own background.
    setAutoFillBackground(true);
    setMinimumSize(48, 22);
    // Sets frame, line width and colour through the same path as a later change, so the first look
    // agrees with lowered_.
    SetLowered(false);
}

void OutputPanel::SetLowered(bool lowered) {
    lowered_ = lowered;
    setFrameStyle(QFrame::Panel | (lowered ? QFrame::Sunken : QFrame::Raised));
    setLineWidth(2);
    QPalette p = palette();
    // Only the Window role is overwritten. The Button role keeps its colour, which is how a red
    // panel finds its way back when raised.
    p.setColor(QPalette::Window, lowered ? kRed : p.color(QPalette::Button));
    setPalette(p);
}

void OutputPanel::mousePressEvent(QMouseEvent* event) {
    // The panel doesn't change its own state, it only reports the click. An empty Clicked must be
    // skipped, since calling an empty std::function throws.
    if (event->button() == Qt::LeftButton && Clicked) Clicked();
}

TForm5::TForm5() {
    setWindowTitle("Input Status");
    setWindowFlags(Qt::Window);
    auto* layout = new QGridLayout(this);

    auto* inputs = new QGroupBox(" Input Status ", this);
    QGridLayout* inputGrid = AxisGrid(inputs, {"LMT+", "SLMT+", "IN1", "IN2", "IN3", "SLMT-", "LMT-", "IN0", "ALM",
                                               "INPOS", "DRV", "ERR", "CNST"});
    for (int r = 0; r < 4; ++r) {
        AxisRow& row = Rows[static_cast<std::size_t>(r)];
        int column = 1;
        // The lamps must stand in the order of the captions above, because the column comes from
        // the position in this list alone. The loop takes the addresses of the fields so that it
        // can fill them.
        for (Lamp** lamp : {&row.LMTP, &row.SLMTP, &row.IN1, &row.IN2, &row.IN3, &row.SLMTM, &row.LMTM, &row.IN0,
                            &row.ALM, &row.INPOS, &row.DRV, &row.ERR, &row.CNST}) {
            *lamp = NewLamp(inputs);
            inputGrid->addWidget(*lamp, r + 1, column++, Qt::AlignCenter);
        }
    }
    layout->addWidget(inputs, 0, 0);
    auto* emergency = new QVBoxLayout;
    emergency->addStretch();
    emergency->addWidget(new QLabel("EMG IN", this), 0, Qt::AlignCenter);
    EMG = NewLamp(this);
    emergency->addWidget(EMG, 0, Qt::AlignCenter);
    emergency->addStretch();
    layout->addLayout(emergency, 0, 1);

    auto* counters = new QGroupBox("Position Counter  and Compare Register Status", this);
    QGridLayout* counterGrid = AxisGrid(
        counters, {"Real Counter ", "Logical Counter", "Error", "COMP+ Reg.", "COMP- Reg.", "Drive Speed"});
    for (int r = 0; r < 4; ++r) {
        AxisRow& row = Rows[static_cast<std::size_t>(r)];
        row.RC = new QLineEdit("0", counters);
        row.LC = new QLineEdit("0", counters);
        row.Error = NewPanel(counters);
        // The starting texts of this row last until the first tick that reads the registers. On
        // this page they reach the board only through UpdateRegisters.
        row.CMPP = new QLineEdit("1000000000", counters);
        row.CMPM = new QLineEdit("-1000000000", counters);
        row.DV = NewPanel(counters);
        int column = 1;
        for (QWidget* w : std::initializer_list<QWidget*>{row.RC, row.LC, row.Error, row.CMPP, row.CMPM, row.DV})
            counterGrid->addWidget(w, r + 1, column++);
    }
    layout->addWidget(counters, 1, 0, 1, 2);

    auto* ends = new QGroupBox(" Drive End Status ", this);
    QGridLayout* endGrid = AxisGrid(ends, {"IN", "LMT+", "LMT-", "ALM", "EMG"});
    auto* outputs = new QGroupBox(" OUT4~7 Control and Status ", this);
    QGridLayout* outputGrid =
        AxisGrid(outputs, {"04/>=", "05/<= ", "06/AC ", "07/DC ", "OUT4", "OUT5", "OUT6", "OUT7"});
    for (int r = 0; r < 4; ++r) {
        AxisRow& row = Rows[static_cast<std::size_t>(r)];
        int column = 1;
        for (Lamp** lamp : {&row.END_IN, &row.END_LMTP, &row.END_LMTM, &row.END_ALM, &row.END_EMG}) {
            *lamp = NewLamp(ends);
            endGrid->addWidget(*lamp, r + 1, column++, Qt::AlignCenter);
        }
        for (int k = 0; k < 4; ++k) {
            const auto o = static_cast<std::size_t>(k);
            // The lamp goes to columns 1 to 4 and its panel to columns 5 to 8. For k = 2 that is
            // the lamp under "06/AC" in column 3 and the panel OUT6 in column 7.
            row.OUT[o] = NewLamp(outputs);
            outputGrid->addWidget(row.OUT[o], r + 1, k + 1, Qt::AlignCenter);
            row.OUT_B[o] = new OutputPanel(QString("OUT%1").arg(4 + k), outputs);
            // r and k are captured by value, since the click comes long after the loop has ended.
            row.OUT_B[o]->Clicked = [this, r, k] { OutputClick(r, k); };
            outputGrid->addWidget(row.OUT_B[o], r + 1, k + 5);
        }
    }
    auto* lower = new QHBoxLayout;
    lower->addWidget(ends);
    lower->addWidget(outputs);
    layout->addLayout(lower, 2, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Button18 = new QPushButton("Edit", this);
    Button1 = new QPushButton("Exit", this);
    buttons->addWidget(Button18);
    buttons->addWidget(Button1);
    layout->addLayout(buttons, 3, 0, 1, 2);
    // Must follow the creation of Button18 and the edits, as SetEditing uses them all.
    SetEditing(false);

    Timer1 = new QTimer(this);
    // Sets only the interval. The timer is not started here, so no board call is made by building
    // the page.
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(Button18, &QPushButton::clicked, this, [this] { Button18Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

// A full tick makes twelve library calls: seven block reads, one of RR0 and one pin read for each
// axis.
void TForm5::Timer1Timer() {
    // The first failing read ends the tick; what was not reached keeps its last state.
    std::array<std::int32_t, 4> compP{}, compM{}, logical{}, real{}, speed{}, rr1{}, rr2{};
    if (!ReadAll(kRegCompPlus, compP) || !ReadAll(kRegCompMinus, compM)) return;
    // The compare registers are shown before the remaining reads, so they are fresh even when a
    // later read fails. The counters and speeds wait until their whole group of reads has
    // succeeded.
    for (std::size_t i = 0; i < 4; ++i) {
        Rows[i].CMPP->setText(QString::number(compP[i]));
        Rows[i].CMPM->setText(QString::number(compM[i]));
    }
    std::int32_t rr0 = 0;
    if (Failed(OrvaneMotRdReg(NUM, kAllAxes, kRegRR0, &rr0))) return;
    if (!ReadAll(kRegLogicalCounter, logical) || !ReadAll(kRegRealCounter, real) || !ReadAll(kRegSpeed, speed) ||
        !ReadAll(kRegRR1, rr1) || !ReadAll(kRegRR2, rr2))
        return;
    for (std::size_t i = 0; i < 4; ++i) {
        AxisRow& row = Rows[i];
        row.DV->setText(QString::number(speed[i]));
        // Wide, so counters at opposite ends of their range give their true difference.
        row.Error->setText(QString::number(std::int64_t{logical[i]} - real[i]));
        row.RC->setText(QString::number(real[i]));
        row.LC->setText(QString::number(logical[i]));
    }
    for (int i = 0; i < 4; ++i) {
        const auto k = static_cast<std::size_t>(i);
        ShowStatus(i, rr0, rr1[k], rr2[k]);
        std::uint8_t pins = 0;
        // The axis goes in as a mask, so Z (i = 2) is 4. When the read fails, earlier axes are
        // already updated and later ones are not.
        if (Failed(OrvaneMotDI(NUM, static_cast<std::uint8_t>(1u << i), &pins))) return;
        ShowInputs(i, pins);
    }
}

void TForm5::ShowStatus(int i, std::int32_t rr0, std::int32_t rr1, std::int32_t rr2) {
    AxisRow& row = Rows[static_cast<std::size_t>(i)];
    // RR0 is one word for all axes: drive flags in bits 0 to 3, error flags in bits 4 to 7. With
    // rr0 = 0x44 only Z shows DRV and ERR.
    row.DRV->SetColor(Lit(Bit(rr0, i), kRed));
    row.ERR->SetColor(Lit(Bit(rr0, 4 + i), kRed));
    row.CNST->SetColor(Lit(Bit(rr1, 3), kBlue));
    // OUT4 to OUT7 show >= COMP+, <= COMP-, accelerating and decelerating while they serve as
    // drive status; otherwise these lamps stay as they are.
    const std::uint16_t wr3 = REG[REG_WR3 + i];
    if (wr3 & 0x80) {
        // Bit 3 is left out because CNST shows it. With rr1 = 0x11 the first and last lamps, k = 0
        // and k = 3, turn blue.
        const int bits[4] = {0, 1, 2, 4};
        for (std::size_t k = 0; k < 4; ++k)
            row.OUT[k]->SetColor(Lit(Bit(rr1, bits[k]), kBlue));
    }
    // Bits 8 to 11 share this lamp, so any one of them lights it; 0x0200 is enough.
    row.END_IN->SetColor(Lit((rr1 & 0x0F00) != 0, kRed));
    row.END_ALM->SetColor(Lit(Bit(rr1, 14), kRed));
    // The page has one EMG lamp, so only the RR2 word of axis X drives it.
    if (i == 0) EMG->SetColor(Lit(Bit(rr2, 5), kRed));
    row.SLMTP->SetColor(Lit(Bit(rr2, 0), kRed));
    row.SLMTM->SetColor(Lit(Bit(rr2, 1), kRed));
    row.LMTP->SetColor(Lit(Bit(rr2, 2), kRed));
    row.LMTM->SetColor(Lit(Bit(rr2, 3), kRed));
    // One lamp covers both the software and the hardware limit of a direction: rr2 = 0x01 and rr2
    // = 0x04 each light it.
    row.END_LMTP->SetColor(Lit(Bit(rr2, 0) || Bit(rr2, 2), kRed));
    row.END_LMTM->SetColor(Lit(Bit(rr2, 1) || Bit(rr2, 3), kRed));
}

void TForm5::ShowInputs(int i, std::uint8_t pins) {
    AxisRow& row = Rows[static_cast<std::size_t>(i)];
    // A pin lights at its active level: the level bit set is active high, clear active low.
    const std::uint16_t wr1 = REG[REG_WR1 + i], wr2 = REG[REG_WR2 + i];
    // Comparing the two bits covers both polarities. With pins = 0x05 and wr1 = 0x04, IN0 and IN2
    // are high but active low, IN1 is low but active high, and so only IN3, low and active low,
    // lights.
    const auto input = [&](Lamp* lamp, int pin, std::uint16_t levels, int levelBit) {
        lamp->SetColor(Lit(Bit(pins, pin) == Bit(levels, levelBit), kRed));
    };
    input(row.IN0, 0, wr1, 0);
    input(row.IN1, 1, wr1, 2);
    input(row.IN2, 2, wr1, 4);
    input(row.IN3, 3, wr1, 6);
    input(row.INPOS, 6, wr2, 14);
    input(row.ALM, 7, wr2, 12);
}

void TForm5::SetEditing(bool editing) {
    // The caption is also the page's state: Button18Click compares it with "Edit" to choose its
    // branch, so the two texts must change together. Timer1 is left to the callers.
    Button18->setText(editing ? "Update" : "Edit");
    for (AxisRow& row : Rows)
        for (QLineEdit* e : {row.RC, row.LC, row.CMPP, row.CMPM})
            e->setEnabled(editing);
}

void TForm5::Button18Click() {
    if (Button18->text() == "Edit") {
        std::int32_t rr0 = 0;
        if (Failed(OrvaneMotRdReg(NUM, kAllAxes, kRegRR0, &rr0))) return;
        // Only the drive flags block editing. An error flag such as 0x20 does not.
        if (rr0 & 0x0F) {
            tavro::MessageBox(" At least one axis is busy now ", "Bandor", tavro::MsgButtons::Ok);
            return;
        }
        // A tick during editing would replace the text being typed.
        Timer1->stop();
        SetEditing(true);
        return;
    }
    UpdateRegisters();
}

void TForm5::UpdateRegisters() {
    // Every edit is read before the page leaves editing, so a typing slip loses nothing.
    struct Write {
        std::uint16_t id;
        QLineEdit* AxisRow::*edit;
    };
    static constexpr Write kWrites[] = {{kRegCompPlus, &AxisRow::CMPP},
                                        {kRegCompMinus, &AxisRow::CMPM},
                                        {kRegRealCounter, &AxisRow::RC},
                                        {kRegLogicalCounter, &AxisRow::LC}};
    std::array<std::array<std::int32_t, 4>, 4> values{};
    for (std::size_t w = 0; w < 4; ++w)
        for (std::size_t i = 0; i < 4; ++i) {
            // IntOf has already shown its message. Returning here leaves the page in editing, the
            // timer stopped and the board unwritten.
            const std::optional<std::int32_t> v = IntOf(Rows[i].*kWrites[w].edit);
            if (!v) return;
            values[w][i] = *v;
        }
    // Editing ends before the writes, so after a failed write polling resumes and the fields go
    // back to what the board reports.
    Timer1->start();
    SetEditing(false);
    for (std::size_t w = 0; w < 4; ++w) {
        const std::array<std::int32_t, 4>& v = values[w];
        // Earlier writes are not undone: a failure at the third leaves both compare registers
        // written and the logical counter untried.
        if (Failed(OrvaneMotWrMultiReg(NUM, kAllAxes, kWrites[w].id, v[0], v[1], v[2], v[3]))) return;
    }
}

void TForm5::Button1Click() {
    // Timer1, the texts and the editing state stay as they are; a running timer goes on polling
    // while the page is hidden.
    hide();
}

void TForm5::OutputClick(int axis, int output) {
    const std::uint16_t wr3 = REG[REG_WR3 + axis];
    if (wr3 & 0x80) return; // the outputs show drive status
    OutputPanel* panel = Rows[static_cast<std::size_t>(axis)].OUT_B[static_cast<std::size_t>(output)];
    // The library keeps the outputs last set inverted in WR3 bits 8 to 11.
    const auto current = static_cast<std::uint8_t>(~(wr3 >> 8) & 0x0F);
    const auto bit = static_cast<std::uint8_t>(1u << output);
    const bool on = !panel->Lowered();
    panel->SetLowered(on);
    // The call sets all four outputs at once, so the other three are passed on as they were. With
    // wr3 = 0x0E00 current is 1 (OUT4 on), and switching OUT6 on sends 1 | 4 = 5.
    const auto value = static_cast<std::uint8_t>(on ? current | bit : current & ~bit);
    Failed(OrvaneMotDO(NUM, static_cast<std::uint8_t>(1u << axis), value));
}

} // namespace bandor
