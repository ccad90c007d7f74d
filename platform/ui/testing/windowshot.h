#pragma once
// A window's picture as the operator sees it, title bar included: an offscreen grab has no frame,
// and the title is one of the texts a language changes.

#include <QImage>
#include <QPainter>
#include <QWidget>

inline QImage WindowShot(QWidget* window) {
    const QImage content = window->grab().toImage();
    const int bar = window->fontMetrics().height() + 10;
    QImage shot(content.width(), content.height() + bar, QImage::Format_RGB32);
    shot.fill(window->palette().color(QPalette::Window).darker(125));
    QPainter painter(&shot);
    painter.setFont(window->font());
    painter.setPen(window->palette().color(QPalette::WindowText));
    painter.drawText(QRect(8, 0, content.width() - 16, bar), Qt::AlignVCenter | Qt::AlignLeft,
                     window->windowTitle());
    painter.drawImage(0, bar, content);
    return shot;
}
