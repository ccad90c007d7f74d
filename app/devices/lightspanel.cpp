/*
 * Builds the light, gate and pan controls and turns clicks into calls on the lamps and the stage
 * controller. Each segment's state is kept only in which button of its pair is hidden; clicks flip
 * it without sending, and the slider handler later reads it to build the mask and levels. The Off
 * buttons change the look and send at once. Lamps and stage controller are both borrowed, and the
 * stage controller may be null.
 */
#include "lightspanel.h"

#include "cnc.h"
#include "lampmanager.h"
#include "motioncard.h"

#include <QButtonGroup>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* MakeButton(QWidget* parent, const QString& text) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    return button;
}

} // namespace

TLightsPanel::TLightsPanel(TLampManager& lamps, TCNC* cnc, QWidget* parent)
    : QWidget(parent), lamps_(lamps), cnc_(cnc) {
    auto* layout = new QVBoxLayout(this);
    LedControls = new QWidget(this);
    auto* ledLayout = new QVBoxLayout(LedControls);
    for (int s = 0; s < 5; ++s) {
        Unlit[s] = MakeButton(LedControls, QString::number(s));
        Lit[s] = MakeButton(LedControls, QString::number(s));
        Lit[s]->setHidden(true);
        ledLayout->addWidget(Unlit[s]);
        ledLayout->addWidget(Lit[s]);
        connect(Unlit[s], &QToolButton::clicked, this, [this, s] { SegmentClick(s, false); });
        connect(Lit[s], &QToolButton::clicked, this, [this, s] { SegmentClick(s, true); });
    }
    tbLEDLight = new QSlider(Qt::Vertical, LedControls);
    tbLEDLight->setRange(50, 254);
    tbLEDLight->setValue(254);
    ledLayout->addWidget(tbLEDLight);
    // Connected after the start value is set, so building the panel sends nothing; 254 lies above
    // 240 and stands for level 0.
    connect(tbLEDLight, &QSlider::valueChanged, this, [this] { tbLEDLightChange(); });
    LED0123OFF = MakeButton(LedControls, "Off");
    LED4OFF = MakeButton(LedControls, "Off");
    ledLayout->addWidget(LED0123OFF);
    ledLayout->addWidget(LED4OFF);
    connect(LED0123OFF, &QToolButton::clicked, this, [this] { LED0123OFFClick(); });
    connect(LED4OFF, &QToolButton::clicked, this, [this] { LED4OFFClick(); });
    LedControls->setHidden(true);
    layout->addWidget(LedControls);

    Btn_OpenGate = MakeButton(this, "O");
    Btn_CloseGate = MakeButton(this, "I");
    Btn_OpenGate->setHidden(true);
    Btn_CloseGate->setHidden(true);
    connect(Btn_OpenGate, &QToolButton::clicked, this, [this] { Btn_OpenGateClick(); });
    connect(Btn_CloseGate, &QToolButton::clicked, this, [this] { Btn_CloseGateClick(); });
    Btn_PanXY = MakeButton(this, "XY");
    Btn_PanZ = MakeButton(this, "Z");
    Btn_PanXY->setToolTip("XY");
    Btn_PanZ->setToolTip("Z");
    auto* pan = new QButtonGroup(this);
    for (QToolButton* b : {Btn_PanXY, Btn_PanZ}) {
        b->setCheckable(true);
        pan->addButton(b);
        layout->addWidget(b);
    }
    pan->setExclusive(true);
    Btn_PanXY->setChecked(true);
    connect(Btn_PanXY, &QToolButton::clicked, this, [this] { Btn_PanXYClick(); });
    connect(Btn_PanZ, &QToolButton::clicked, this, [this] { Btn_PanZClick(); });
    layout->addWidget(Btn_OpenGate);
    layout->addWidget(Btn_CloseGate);
}

// isHidden reads the button's own flag, so the state holds even while the parent LedControls is
// hidden; isVisible would then be false for both looks.
bool TLightsPanel::SegmentLit(int segment) const { return !Lit[segment]->isHidden(); }

void TLightsPanel::ShowSegment(int segment, bool lit) {
    Lit[segment]->setHidden(!lit);
    Unlit[segment]->setHidden(lit);
}

// The flag names the look that was clicked, so the opposite one is shown.
void TLightsPanel::SegmentClick(int segment, bool lit) { ShowSegment(segment, !lit); }

// With segments 0 and 2 lit and the slider at 100, the level is 204, the mask 1 + 4 = 5 and the
// levels 204, 0, 204, 0, 0. Unlit segments keep their old SegmentLevel.
void TLightsPanel::tbLEDLightChange() {
    std::uint8_t mask = 0;
    std::array<std::uint8_t, 5> levels{};
    const std::uint8_t level = LedLevelOf(tbLEDLight->value());
    for (int s = 0; s < 5; ++s) {
        if (!SegmentLit(s)) continue;
        mask = static_cast<std::uint8_t>(mask | (1u << s));
        lamps_.SegmentLevel[s] = level;
        levels[s] = level;
    }
    lamps_.SegmentMask = mask;
    lamps_.SendSegments(mask, levels);
}

void TLightsPanel::LED0123OFFClick() {
    // The bytes of segments outside the mask carry no meaning; they go as 0.
    for (int s = 0; s < 4; ++s)
        ShowSegment(s, false);
    // 15 is bits 0 to 3, so segment 4 is outside the mask.
    lamps_.SendSegments(15, {0, 0, 0, 0, 0});
}

void TLightsPanel::LED4OFFClick() {
    ShowSegment(4, false);
    lamps_.SendSegments(16, {0, 0, 0, 0, 0});
}

// Both buttons are disabled for the length of the gate call and enabled again even when there is
// no stage controller.
void TLightsPanel::GateMove(bool open) {
    Btn_OpenGate->setEnabled(false);
    Btn_CloseGate->setEnabled(false);
    if (cnc_) open ? cnc_->OpenGate() : cnc_->CloseGate();
    Btn_OpenGate->setEnabled(true);
    Btn_CloseGate->setEnabled(true);
}

void TLightsPanel::Btn_OpenGateClick() { GateMove(true); }
void TLightsPanel::Btn_CloseGateClick() { GateMove(false); }

void TLightsPanel::StopAllAxes() {
    if (cnc_ && cnc_->MotionCard) cnc_->MotionCard->StopAll();
}

void TLightsPanel::Btn_PanXYClick() { StopAllAxes(); }
void TLightsPanel::Btn_PanZClick() { StopAllAxes(); }

void TLightsPanel::DarkenAfterStartUp() {
    // Passing this as the context drops the call if the panel is destroyed first.
    QTimer::singleShot(kStartDarkDelayMs, this, [this] { lamps_.DarkenAll(); });
}
