/*
 * Draws a small joystick and keeps its state in info_, which device reports, readings pulled from
 * the installed source and mouse drags all write. Moves go out through FireXY and FireZ and
 * buttons through SetButton, each with a repaint, while a pulled reading calls no handler. Device
 * positions need the axis ranges fetched when the stick is switched on, so a source must be
 * installed before that. CalcAreas turns the widget size and the two show flags into the
 * rectangles that painting and mouse hits share.
 */
#include "flightjoystick.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

TJoystickSource*& InstalledSource() {
    static TJoystickSource* source = nullptr;
    return source;
}

// A rectangle from its edges; right and bottom lie just outside it.
QRect Edges(int left, int top, int right, int bottom) {
    return {left, top, right - left, bottom - top};
}
// QRect::right() is x + width - 1, so the outer edge is computed here; Edges and Right then undo
// each other exactly.
int Right(const QRect& r) {
    return r.x() + r.width();
}
int Bottom(const QRect& r) {
    return r.y() + r.height();
}

// A device position 0..maximum as a deflection -1..1 (Z grows upward).
float Deflection(int position, int maximum) {
    // With a maximum of 1000, position 0 gives -1, 500 gives 0 and 750 gives 0.5. A maximum of 0,
    // as before the ranges are fetched, gives the centre instead of a division by zero.
    return maximum > 0 ? float(position) / float(maximum) * 2.0f - 1.0f : 0.0f;
}

QRect ScreenArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the 1 x 1 area keeps the drag's divisions by width and height valid.
    return screen ? screen->geometry() : QRect(0, 0, 1, 1);
}

// Arrows as five lines each, the tip at (x, y).
void DownArrow(QPainter& p, int x, int y) {
    for (int i = 0; i <= 4; ++i)
        p.drawLine(x - i, y - i, x + i, y - i);
}
void RightArrow(QPainter& p, int x, int y) {
    for (int i = 0; i <= 4; ++i)
        p.drawLine(x - i, y - i, x - i, y + i);
}
void LeftArrow(QPainter& p, int x, int y) {
    for (int i = 0; i <= 4; ++i)
        p.drawLine(x + i, y - i, x + i, y + i);
}

} // namespace

TJoystickSource* SetJoystickSource(TJoystickSource* source) {
    // Only the bare pointer is kept and nothing here deletes it: a source must be replaced before
    // it is destroyed.
    return std::exchange(InstalledSource(), source);
}

TFlightJoyStick::TFlightJoyStick(QWidget* parent) : QWidget(parent) {
    resize(120, 80);
    CalcAreas();
}

void TFlightJoyStick::CalcAreas() {
    const int w = width(), h = height();
    const int zShift = showZAxis_ ? 14 : 0;
    // The strip comes first because the Y ruler ends 4 pixels above it. At 120 x 80 with
    // everything shown it runs from x 16 to 116, the gap is (100 - 32) / 3 = 22, and the buttons
    // start at 16, 46, 76 and 106.
    strip_ = showButtons_ ? Edges(Margin + zShift, h - 12, w - 4, h - 2) : Edges(Margin + zShift, h - 2, w - 4, h - 2);
    const int gap = (strip_.width() - 4 * ButtonSize) / 3;
    int left = strip_.x();
    for (QRect& button : buttons_) {
        button = Edges(left, strip_.y(), left + ButtonSize, Bottom(strip_));
        left = Right(button) + gap;
    }
    xRuler_ = Edges(showZAxis_ ? 12 : Margin, Margin, w - Margin, 12);
    const int x0 = xRuler_.x() + xRuler_.width() / 2;
    yRuler_ = Edges(x0 - RulerWidth / 2, Bottom(xRuler_) + 4, x0 + RulerWidth / 2, strip_.y() - 4);
    stickArea_ = Edges(xRuler_.x(), yRuler_.y(), Right(xRuler_), Bottom(yRuler_));
    zArea_ = showZAxis_ ? Edges(Margin, Bottom(xRuler_), 12, h - 6) : QRect();
    enableSwitch_ = Edges(Right(stickArea_) - ButtonSize, Bottom(stickArea_) - ButtonSize, Right(stickArea_),
                          Bottom(stickArea_));
}

int TFlightJoyStick::XPointer() const {
    // A ruler from 12 to 118 puts deflection -1 at 12, 0 at 65 and 1 at 118.
    return int(std::lround(xRuler_.x() + (info_.X + 1.0) * (xRuler_.width() / 2)));
}
int TFlightJoyStick::YPointer() const {
    return int(std::lround(yRuler_.y() + (info_.Y + 1.0) * (yRuler_.height() / 2)));
}
int TFlightJoyStick::ZPointer() const {
    // Measured from the bottom edge, so a growing Z moves the pointer up.
    return int(std::lround(Bottom(zArea_) - (info_.Z + 1.0) * (zArea_.height() / 2)));
}

void TFlightJoyStick::SetStickEnabled(bool on) {
    if (on == stickEnabled_) return;
    // Only a joystick that tells its range can be switched on.
    TJoystickSource* source = InstalledSource();
    // Capabilities fills the three maxima as it answers. They are fetched nowhere else, so a
    // source installed while the stick is on needs it switched off and on again.
    if (on && !(source && source->Capabilities(maxX_, maxY_, maxZ_))) return;
    stickEnabled_ = on;
    update();
}

void TFlightJoyStick::SetShowZAxis(bool on) {
    showZAxis_ = on;
    CalcAreas();
    update();
}

void TFlightJoyStick::SetShowButtons(bool on) {
    showButtons_ = on;
    CalcAreas();
    update();
}

void TFlightJoyStick::SetSpacing(int pixels) {
    // The paint loops advance by this value; zero would never let them end.
    spacing_ = std::max(2, pixels);
    update();
}

void TFlightJoyStick::SetAutoPolling(bool on) {
    autoPolling_ = on;
}

void TFlightJoyStick::SetPollingInterval(int ms) {
    pollingInterval_ = ms;
}

void TFlightJoyStick::ReadJoyStick() {
    TJoystickSource* source = InstalledSource();
    if (!stickEnabled_ || !source) return;
    const TJoystickSource::Reading r = source->Read();
    info_.X = Deflection(r.X, maxX_);
    info_.Y = Deflection(r.Y, maxY_);
    // Negated like JoyZMove does: device position 0 reads as +1, the maximum as -1.
    info_.Z = -Deflection(r.Z, maxZ_);
    for (int k = 0; k < 4; ++k)
        info_.Buttons[std::size_t(k)] = (r.Buttons & (1u << k)) != 0;
}

float TFlightJoyStick::GetXAxis() {
    // With auto polling on, the stored value is returned as it is. With it off, each getter reads
    // the whole device anew, so GetJoyStickInfo is the way to get axes that belong together.
    if (!autoPolling_) ReadJoyStick();
    return info_.X;
}
float TFlightJoyStick::GetYAxis() {
    if (!autoPolling_) ReadJoyStick();
    return info_.Y;
}
float TFlightJoyStick::GetZAxis() {
    if (!autoPolling_) ReadJoyStick();
    return info_.Z;
}
bool TFlightJoyStick::GetButton(int k) {
    if (!autoPolling_) ReadJoyStick();
    return info_.Buttons[std::size_t(k - 1)];
}
TJoyStickInfo TFlightJoyStick::GetJoyStickInfo() {
    if (!autoPolling_) ReadJoyStick();
    update();
    return info_;
}

void TFlightJoyStick::FireXY() {
    update();
    if (OnXYChange) OnXYChange(this, info_);
}

void TFlightJoyStick::FireZ() {
    update();
    if (OnZChange) OnZChange(this, info_);
}

void TFlightJoyStick::JoyMove(int x, int y) {
    // A running mouse drag or held button takes precedence; device moves are dropped until the
    // release.
    if (drag_ != None || !stickEnabled_) return;
    info_.Y = Deflection(y, maxY_);
    info_.X = Deflection(x, maxX_);
    FireXY();
}

void TFlightJoyStick::JoyZMove(int z) {
    if (drag_ != None || !stickEnabled_) return;
    info_.Z = -Deflection(z, maxZ_);
    FireZ();
}

void TFlightJoyStick::JoyButtonDown(unsigned pressed) {
    for (int k = 1; k <= 4; ++k)
        if (pressed & (1u << (k - 1))) SetButton(k, Stickybuttons ? !info_.Buttons[std::size_t(k - 1)] : true);
}

void TFlightJoyStick::JoyButtonUp(unsigned changed) {
    // The change bits stand eight places above the pressed bits: 0x100 is button 1, 0x800 button
    // 4. A sticky button keeps its state on release.
    for (int k = 1; k <= 4; ++k)
        if (changed & (0x100u << (k - 1))) SetButton(k, Stickybuttons ? info_.Buttons[std::size_t(k - 1)] : false);
}

void TFlightJoyStick::SetButton(int k, bool on) {
    // Stored before the event, so a handler that asks for the state sees the new one.
    info_.Buttons[std::size_t(k - 1)] = on;
    update();
    ButtonEvent(k, on);
}

void TFlightJoyStick::ButtonEvent(int k, bool state) {
    const auto& event = state ? OnButtonDown[std::size_t(k - 1)] : OnButtonUp[std::size_t(k - 1)];
    if (event) event(this);
}

void TFlightJoyStick::resizeEvent(QResizeEvent*) {
    CalcAreas();
}

void TFlightJoyStick::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Color);
    p.setPen(RulerColor);
    p.setBrush(stickEnabled_ ? EnabledColor : Color);
    // The outline is drawn one pixel beyond the given width and height; the -1 keeps it inside the
    // area.
    p.drawRect(enableSwitch_.adjusted(0, 0, -1, -1));
    if (showZAxis_) {
        p.setPen(ZRulerColor);
        for (int y = zArea_.y(); y < Bottom(zArea_); y += spacing_)
            p.drawLine(zArea_.x() + 4, y, Right(zArea_), y);
    }
    p.setPen(RulerColor);
    for (int x = xRuler_.x(); x < Right(xRuler_); x += spacing_)
        p.drawLine(x, xRuler_.y() + 4, x, Bottom(xRuler_));
    for (int y = yRuler_.y(); y < Bottom(yRuler_); y += spacing_)
        p.drawLine(yRuler_.x(), y, Right(yRuler_), y);
    if (showButtons_)
        for (int k = 0; k < 4; ++k) {
            p.setPen(ButtonEdgeColor);
            p.setBrush(info_.Buttons[std::size_t(k)] ? ButtonColor : Color);
            p.drawEllipse(buttons_[std::size_t(k)].adjusted(0, 0, -1, -1));
        }
    p.setPen(PointerColor);
    DownArrow(p, XPointer(), 5);
    RightArrow(p, yRuler_.x() - 1, YPointer());
    LeftArrow(p, Right(yRuler_), YPointer());
    if (showZAxis_) {
        p.setPen(ZPointerColor);
        RightArrow(p, zArea_.x() + 3, ZPointer());
    }
}

void TFlightJoyStick::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    const QRect screen = ScreenArea();
    // Tested first because the switch lies in the lower right corner of the stick area.
    if (enableSwitch_.contains(at)) {
        SetStickEnabled(!stickEnabled_);
        return;
    }
    if (stickArea_.contains(at) || (showZAxis_ && zArea_.contains(at))) {
        // The cursor stands for the stick over the whole screen while the drag runs.
        const bool stick = stickArea_.contains(at);
        pressScreen_ = QCursor::pos();
        const double y = stick ? info_.Y + 1.0 : 2.0 - (info_.Z + 1.0);
        // The cursor starts where the current deflection lies, so the first move causes no jump:
        // on a 1920 x 1080 screen, X 0.5 and Y 0 put it at 1440, 540.
        QCursor::setPos(screen.x() + int(screen.width() / 2 * (info_.X + 1.0)), screen.y() + int(screen.height() / 2 * y));
        drag_ = stick ? Stick : ZDrag;
        setCursor(Qt::BlankCursor);
        grabMouse();
        return;
    }
    if (!showButtons_) return;
    for (int k = 1; k <= 4; ++k)
        if (buttons_[std::size_t(k - 1)].contains(at)) {
            const bool on = Stickybuttons ? !info_.Buttons[std::size_t(k - 1)] : true;
            // A held button is coded in the drag state, button 3 as 5, and the release decodes it;
            // StickyClick lies outside that range, so the release leaves a sticky button alone.
            drag_ = Stickybuttons ? StickyClick : HeldButton1 + k - 1;
            SetButton(k, on);
            return;
        }
}

void TFlightJoyStick::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QRect screen = ScreenArea();
    const QPointF at = event->globalPosition() - QPointF(screen.topLeft());
    if (drag_ == Stick) {
        // The inverse of the placing on press: 1440 of 1920 gives 0.5 again. The clamp covers a
        // cursor that leaves the primary screen.
        info_.X = float(at.x() / screen.width() * 2 - 1);
        info_.Y = float(at.y() / screen.height() * 2 - 1);
        info_.X = std::clamp(info_.X, -1.0f, 1.0f);
        info_.Y = std::clamp(info_.Y, -1.0f, 1.0f);
        FireXY();
    } else if (drag_ == ZDrag) {
        info_.Z = std::clamp(float(at.y() / screen.height() * -2 + 1), -1.0f, 1.0f);
        FireZ();
    }
}

void TFlightJoyStick::mouseReleaseEvent(QMouseEvent*) {
    // The deflection stays where the drag left it; only the cursor returns to the point of the
    // press.
    if (drag_ == Stick || drag_ == ZDrag) {
        releaseMouse();
        QCursor::setPos(pressScreen_);
        unsetCursor();
    } else if (drag_ >= HeldButton1 && drag_ < HeldButton1 + 4) {
        SetButton(drag_ - HeldButton1 + 1, false);
    }
    drag_ = None;
}
