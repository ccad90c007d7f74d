/*
 * Paints a round lamp from a few stored values. The setters end in Store, which ignores an
 * unchanged value and otherwise schedules a repaint and then calls OnChange.
 */
#include "bsled.h"

#include <QPainter>

TBSLed::TBSLed(QWidget* parent) : QWidget(parent) {
    // Qt does not erase the background of an opaque widget, so paintEvent must cover the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(15, 15);
}

template <class T> void TBSLed::Store(T& member, T value) {
    if (member == value) return;
    member = value;
    update();
    Change();
}

void TBSLed::SetBackColor(QColor color) {
    Store(backColor_, color);
}

void TBSLed::SetColor(QColor color) {
    Store(color_, color);
}

void TBSLed::SetBorderWidth(int width) {
    Store(borderWidth_, width);
}

void TBSLed::SetBorderStyle(TLedBorderStyle style) {
    if (style == borderStyle_) return;
    // The width is assigned directly so that OnChange fires once, with both values final. A width
    // such as 3 is left as it is.
    if (style == TLedBorderStyle::bsStatusControl && borderWidth_ == 0)
        borderWidth_ = 2;
    else if (style != TLedBorderStyle::bsStatusControl && borderWidth_ == 2)
        borderWidth_ = 0;
    Store(borderStyle_, style);
}

void TBSLed::SetCtl3D(bool on) {
    Store(borderStyle_, on ? TLedBorderStyle::bsCtl3D : TLedBorderStyle::bsFlat);
}

void TBSLed::SetLight(bool on) {
    Store(lightOn_, on);
}

void TBSLed::Change() {
    if (OnChange) OnChange(this);
}

void TBSLed::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Opaque: the corners outside the lamp show the parent's background colour.
    painter.fillRect(rect(), palette().color(QPalette::Window));
    // An outline reaches one pixel past its rectangle on the right and bottom, hence the smaller
    // area.
    const QRect area = rect().adjusted(0, 0, -1, -1);
    // A pen of width 0 still draws one pixel, so widths 0 and 1 both give an inset of 2, and width
    // 2 gives 3.
    const int inset = (borderWidth_ != 0 ? borderWidth_ : 1) + 1;
    if (borderStyle_ == TLedBorderStyle::bsCtl3D) {
        // Shadow on the upper left, light on the lower right: a lamp set into the panel.
        painter.setPen(QPen(palette().color(QPalette::Dark), borderWidth_));
        // Angles are in sixteenths of a degree, counter-clockwise from three o'clock: this arc
        // runs from 45 to 225 degrees.
        painter.drawArc(area, 45 * 16, 180 * 16);
        painter.setPen(QPen(palette().color(QPalette::Light), borderWidth_));
        painter.drawArc(area, 225 * 16, 180 * 16);
    } else {
        painter.setPen(QPen(Qt::black, borderWidth_));
        painter.drawEllipse(area);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(lightOn_ ? color_ : backColor_);
    painter.drawEllipse(rect().adjusted(inset, inset, -inset, -inset));
}
