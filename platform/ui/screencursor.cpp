/*
 * Turns the signed cursor ids into Qt cursors and keeps the shared cell that holds the current id.
 * LoadArrowCursors draws the arrow ids through ArrowCursorImage and stores them in a table;
 * CursorOf looks there first and falls back to CursorShapeOf. The busy cursor is separate: it goes
 * through Qt's override cursor and leaves the cell alone.
 */
#include "screencursor.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <map>

namespace tavro {

TCursor& ScreenCursor() {
    static TCursor cell = crDefault;
    return cell;
}

Qt::CursorShape CursorShapeOf(TCursor id) {
    switch (id) {
    case crCross:
        return Qt::CrossCursor;
    case crSizeNESW:
        // Qt's BDiag runs from bottom left to top right, which is the NESW direction; FDiag is the
        // other diagonal.
        return Qt::SizeBDiagCursor;
    case crSizeNS:
        return Qt::SizeVerCursor;
    case crSizeNWSE:
        return Qt::SizeFDiagCursor;
    case crSizeWE:
        return Qt::SizeHorCursor;
    case crHourGlass:
        return Qt::WaitCursor;
    default:
        return Qt::ArrowCursor;
    }
}

namespace {

constexpr int kCursorSize = 32;

// The loaded cursors by id.
std::map<TCursor, QCursor>& CursorTable() {
    static std::map<TCursor, QCursor> table;
    return table;
}

// The upward arrow about the cell's centre: its tip 15 px above, a head 20 px wide, a shaft 6 px
// wide; the others are this one turned in steps of 45 degrees.
QPainterPath UpwardArrow() {
    QPainterPath arrow;
    arrow.moveTo(0, -15);
    arrow.lineTo(10, -5);
    arrow.lineTo(3, -5);
    arrow.lineTo(3, 14);
    arrow.lineTo(-3, 14);
    arrow.lineTo(-3, -5);
    arrow.lineTo(-10, -5);
    arrow.closeSubpath();
    return arrow;
}

} // namespace

QImage ArrowCursorImage(TCursor id, QPoint* hotSpot) {
    // This return leaves hotSpot untouched.
    if (id < crArrowFirst || id > crArrowLast) return {};
    QTransform turn;
    // A point goes through these steps in reverse: scaled, turned about the origin, then moved to
    // the cell's centre. With y growing downwards a positive angle turns clockwise, so id 3 turns
    // by 90 degrees and points right.
    turn.translate(kCursorSize / 2.0, kCursorSize / 2.0);
    turn.rotate(45.0 * (id - crArrowFirst));
    // The diagonal arrows are shortened so their tips and heads stay inside the cell.
    if (id % 2 == 0) turn.scale(0.8, 0.8);

    QImage image(kCursorSize, kCursorSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(Qt::black);
    painter.drawPath(turn.map(UpwardArrow()));
    painter.end();

    if (hotSpot) {
        // The tip takes the same transform as the outline, so the two stay together. Id 3 maps (0,
        // -15) to (31, 16); id 2, scaled to 0.8, gives about (24.5, 7.5), rounded to (24, 8).
        const QPointF tip = turn.map(QPointF(0, -15));
        *hotSpot = QPoint(std::clamp(static_cast<int>(std::lround(tip.x())), 0, kCursorSize - 1),
                          std::clamp(static_cast<int>(std::lround(tip.y())), 0, kCursorSize - 1));
    }
    return image;
}

void LoadArrowCursors() {
    for (TCursor id = crArrowFirst; id <= crArrowLast; ++id) {
        QPoint hotSpot;
        const QImage image = ArrowCursorImage(id, &hotSpot);
        // QPixmap needs a QGuiApplication, so the application object must exist before this runs.
        CursorTable().insert_or_assign(id, QCursor(QPixmap::fromImage(image), hotSpot.x(), hotSpot.y()));
    }
}

void ShowBusyCursor(bool busy) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    // Qt stacks override cursors, so each true needs its own false: after two true and one false
    // the busy cursor still shows.
    if (busy)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

QCursor CursorOf(TCursor id) {
    const auto found = CursorTable().find(id);
    if (found != CursorTable().end()) return found->second;
    return QCursor(CursorShapeOf(id));
}

} // namespace tavro
