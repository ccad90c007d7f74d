#pragma once
// An on-screen joystick: shows the X, Y and Z deflections (-1 to 1) and four buttons of joystick 1,
// and lets the mouse drive them. The device itself comes through a joystick source; none is
// installed, so the stick cannot be switched on until one is.

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <array>
#include <functional>

struct TJoyStickInfo {
    float X = 0, Y = 0, Z = 0;
    std::array<bool, 4> Buttons{};
};

// Joystick 1 of the platform: its capabilities and its current reading.
class TJoystickSource {
public:
    struct Reading {
        int X = 0, Y = 0, Z = 0;
        unsigned Buttons = 0; // bits 1, 2, 4, 8
    };
    virtual ~TJoystickSource() = default;
    // The largest position of each axis; false when there is no joystick.
    virtual bool Capabilities(int& maxX, int& maxY, int& maxZ) = 0;
    virtual Reading Read() = 0;
};
// The installed source (none by default); returns the one it replaces.
TJoystickSource* SetJoystickSource(TJoystickSource* source);

class TFlightJoyStick : public QWidget {
public:
    static constexpr int RulerWidth = 6;
    static constexpr int Margin = 2;
    static constexpr int ButtonSize = 8;

    explicit TFlightJoyStick(QWidget* parent = nullptr);

    bool StickEnabled() const { return stickEnabled_; }
    bool Stickybuttons = false;
    float GetXAxis();
    float GetYAxis();
    float GetZAxis();
    bool GetButton(int k); // 1 to 4
    TJoyStickInfo GetJoyStickInfo();
    bool ShowZAxis() const { return showZAxis_; }
    bool ShowButtons() const { return showButtons_; }
    int Spacing() const { return spacing_; }
    bool AutoPolling() const { return autoPolling_; }
    int PollingInterval() const { return pollingInterval_; }

    void SetStickEnabled(bool on);
    void SetShowZAxis(bool on);
    void SetShowButtons(bool on);
    void SetSpacing(int pixels); // below 2 becomes 2
    void SetAutoPolling(bool on);
    void SetPollingInterval(int ms);

    QColor Color{Qt::black};
    QColor ZRulerColor{0xC0, 0xC0, 0xC0};
    QColor RulerColor{Qt::white};
    QColor EnabledColor{0, 0x80, 0};
    QColor ButtonColor{Qt::red};
    QColor ButtonEdgeColor{Qt::white};
    QColor ZPointerColor{Qt::white};
    QColor PointerColor{Qt::white};

    std::function<void(TFlightJoyStick*, const TJoyStickInfo&)> OnXYChange, OnZChange;
    std::array<std::function<void(TFlightJoyStick*)>, 4> OnButtonDown, OnButtonUp;

    // The device's reports (joystick 1 messages): positions in device units, button masks.
    void JoyMove(int x, int y);
    void JoyZMove(int z);
    void JoyButtonDown(unsigned pressed);
    void JoyButtonUp(unsigned changed);
    void ReadJoyStick();

    // The layout, recomputed on every resize.
    void CalcAreas();
    QRect ButtonRect(int k) const { return buttons_[k - 1]; }
    QRect XRuler() const { return xRuler_; }
    QRect YRuler() const { return yRuler_; }
    QRect StickArea() const { return stickArea_; }
    QRect ZArea() const { return zArea_; }
    QRect EnableSwitch() const { return enableSwitch_; }
    // Where the pointers stand for the current deflections.
    int XPointer() const;
    int YPointer() const;
    int ZPointer() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum Drag { None = 0, Stick = 1, ZDrag = 2, HeldButton1 = 3, StickyClick = 7 };
    void SetButton(int k, bool on);
    void ButtonEvent(int k, bool state);
    void FireXY();
    void FireZ();

    bool stickEnabled_ = false;
    bool showZAxis_ = true;
    bool showButtons_ = true;
    int spacing_ = 4;
    bool autoPolling_ = true;
    int pollingInterval_ = 50;
    int maxX_ = 0, maxY_ = 0, maxZ_ = 0;
    TJoyStickInfo info_;
    int drag_ = None;
    QPoint pressScreen_;
    std::array<QRect, 4> buttons_{};
    QRect xRuler_, yRuler_, stickArea_, zArea_, enableSwitch_, strip_;
};
