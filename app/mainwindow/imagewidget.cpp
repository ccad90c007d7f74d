/*
 * Puts a picture on screen unscaled and passes mouse events on to whoever set the handlers.
 * Drawing into the picture's canvas schedules a repaint, and the paint handler then copies the
 * whole picture to the widget. Each mouse event is translated once and offered first to the
 * handler that takes keys and buttons, then to the plain one; an unset handler is skipped.
 */
#include "imagewidget.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

int ButtonOf(Qt::MouseButton button) {
    switch (button) {
    case Qt::RightButton:
        return 1;
    case Qt::MiddleButton:
        return 2;
    default:
        return 0;
    }
}

TShiftState ShiftOf(const QMouseEvent* event) {
    TShiftState shift;
    const Qt::KeyboardModifiers keys = event->modifiers();
    const Qt::MouseButtons held = event->buttons();
    if (keys & Qt::ShiftModifier) shift = shift | ssShift;
    if (keys & Qt::AltModifier) shift = shift | ssAlt;
    if (keys & Qt::ControlModifier) shift = shift | ssCtrl;
    if (held & Qt::LeftButton) shift = shift | ssLeft;
    if (held & Qt::RightButton) shift = shift | ssRight;
    if (held & Qt::MiddleButton) shift = shift | ssMiddle;
    return shift;
}

} // namespace

TImageWidget::TImageWidget(int width, int height, QWidget* parent) : QWidget(parent), Picture(width, height) {
    resize(width, height);
    setMouseTracking(true);
    // The picture covers the widget; nothing behind it needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Whatever draws into the picture, the widget shows it at the next turn of the event loop.
    Picture.Canvas()->SetChangeNotice([this] { update(); });
}

void TImageWidget::paintEvent(QPaintEvent*) {
    Picture.Canvas()->ChangeShown();
    QPainter painter(this);
    // Qt does not erase the background of an opaque widget, so this white covers what a picture
    // smaller than the widget leaves free; without it old pixels would stay there.
    painter.fillRect(rect(), Qt::white);
    painter.drawImage(0, 0, Picture.Picture());
}

void TImageWidget::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (OnPress) OnPress(static_cast<TMouseButton>(ButtonOf(event->button())), ShiftOf(event), at.x(), at.y());
    if (OnMouseDown) OnMouseDown(ButtonOf(event->button()), at.x(), at.y());
}

void TImageWidget::mouseMoveEvent(QMouseEvent* event) {
    // The picture is drawn at 0, 0 without scaling, so a widget position is already a picture
    // pixel.
    const QPoint at = event->position().toPoint();
    if (OnMove) OnMove(ShiftOf(event), at.x(), at.y());
    if (OnMouseMove) OnMouseMove(at.x(), at.y());
}

void TImageWidget::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (OnRelease) OnRelease(static_cast<TMouseButton>(ButtonOf(event->button())), ShiftOf(event), at.x(), at.y());
    if (OnMouseUp) OnMouseUp(ButtonOf(event->button()), at.x(), at.y());
}

void TImageWidget::mouseDoubleClickEvent(QMouseEvent*) {
    if (OnDblClick) OnDblClick();
}
