#pragma once
// The main window's light and stage panel controls: the five segment button pairs (the visible
// one of a pair tells the segment's state), the brightness track bar, the two "Off" buttons, the
// gate buttons and the pan buttons. The LED controls stay hidden until the window offers them.

#include <QWidget>

#include <array>

class QAbstractButton;
class QSlider;
class QToolButton;
class TCNC;
class TLampManager;

class TLightsPanel : public QWidget {
public:
    // The delay after the device start-up before the light is darkened.
    static constexpr int kStartDarkDelayMs = 200;

    TLightsPanel(TLampManager& lamps, TCNC* cnc, QWidget* parent = nullptr);

    // Segment buttons by segment 0..4: unlit look and lit look.
    std::array<QToolButton*, 5> Unlit{};
    std::array<QToolButton*, 5> Lit{};
    QSlider* tbLEDLight = nullptr;
    QToolButton* LED0123OFF = nullptr;
    QToolButton* LED4OFF = nullptr;
    QToolButton* Btn_OpenGate = nullptr;
    QToolButton* Btn_CloseGate = nullptr;
    QToolButton* Btn_PanXY = nullptr;
    QToolButton* Btn_PanZ = nullptr;
    QWidget* LedControls = nullptr; // hidden

    bool SegmentLit(int segment) const;
    // A click on the unlit (lit) look of a segment: only the look changes, nothing is sent.
    void SegmentClick(int segment, bool lit);
    void tbLEDLightChange();
    void LED0123OFFClick();
    void LED4OFFClick();
    void Btn_OpenGateClick();
    void Btn_CloseGateClick();
    void Btn_PanXYClick();
    void Btn_PanZClick();
    // Darkens the light kStartDarkDelayMs from now (the end of the device start-up).
    void DarkenAfterStartUp();

private:
    void ShowSegment(int segment, bool lit);
    void GateMove(bool open);
    void StopAllAxes();
    TLampManager& lamps_;
    TCNC* cnc_;
};
