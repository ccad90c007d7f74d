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

} // namespace

TImageWidget::TImageWidget(int width, int height, QWidget* parent) : QWidget(parent), Picture(width, height) {
    resize(width, height);
    setMouseTracking(true);
    // The picture covers the widget; nothing behind it needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImageWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.drawImage(0, 0, Picture.Picture());
}

void TImageWidget::mousePressEvent(QMouseEvent* event) {
    if (OnMouseDown)
        OnMouseDown(ButtonOf(event->button()), event->position().toPoint().x(),
                    event->position().toPoint().y());
}

void TImageWidget::mouseMoveEvent(QMouseEvent* event) {
    if (OnMouseMove) OnMouseMove(event->position().toPoint().x(), event->position().toPoint().y());
}

void TImageWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (OnMouseUp)
        OnMouseUp(ButtonOf(event->button()), event->position().toPoint().x(),
                  event->position().toPoint().y());
}

void TImageWidget::mouseDoubleClickEvent(QMouseEvent*) {
    if (OnDblClick) OnDblClick();
}
