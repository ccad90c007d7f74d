/*
 * Paints the replay and calibration icons in code and appends them to an image list in a fixed
 * order, which is what gives each icon its number. Arrow, Marker and Count each start from a
 * Transparent square and return a finished image. AddDirectionIcons relies on the list being empty
 * when it is called, since other code picks the icons by index.
 */
#include "directionicons.h"

#include "imagelist.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

constexpr int kSize = 32;
const QColor kArrowColour(0, 160, 0);

QImage Transparent() {
    // A new QImage holds undefined pixels, so the fill is needed before painting.
    QImage icon(kSize, kSize, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    return icon;
}

// An arrow through the icon's centre pointing at sector k (screen Y down).
QImage Arrow(int sector) {
    QImage icon = Transparent();
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    const double a = sector * M_PI / 4;
    // u points along the arrow and n across it: sector 0 gives u = (0, -1), up on the screen, and
    // sector 2 gives (1, 0), right.
    const QPointF centre(kSize / 2.0, kSize / 2.0), u(std::sin(a), -std::cos(a)), n(-u.y(), u.x());
    p.setPen(QPen(kArrowColour, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre - 10 * u, centre + 6 * u);
    QPainterPath head;
    head.moveTo(centre + 14 * u);
    // The head's base lies at 4 while the shaft runs to 6, so the two overlap and leave no gap.
    head.lineTo(centre + 4 * u + 7 * n);
    head.lineTo(centre + 4 * u - 7 * n);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kArrowColour);
    p.drawPath(head);
    return icon;
}

QImage Marker() {
    QImage icon = Transparent();
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::red, 3));
    p.drawEllipse(QPointF(kSize / 2.0, kSize / 2.0), 11, 11);
    p.drawLine(QPointF(kSize / 2.0, 2), QPointF(kSize / 2.0, kSize - 2));
    p.drawLine(QPointF(2, kSize / 2.0), QPointF(kSize - 2, kSize / 2.0));
    return icon;
}

QImage Count(int n) {
    QImage icon = Transparent();
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kArrowColour);
    p.drawEllipse(QPointF(kSize / 2.0, kSize / 2.0), 14, 14);
    QFont font = p.font();
    font.setPixelSize(18);
    font.setBold(true);
    p.setFont(font);
    // The disc was drawn without a pen; text needs one to be visible.
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, kSize, kSize), Qt::AlignCenter, QString::number(n));
    return icon;
}

} // namespace

void AddDirectionIcons(TImageList& icons) {
    for (int sector = 0; sector < 8; ++sector)
        icons.Add(Arrow(sector));
    // The eight arrows took 0 to 7, so the marker lands on ReplayMarkerIcon. The counts follow in
    // pairs: 9 and 10 show 4, 19 and 20 show 9, and 21 shows 10.
    icons.Add(Marker());
    for (int k = ReplayMarkerIcon + 1; k <= LastCalibrationIcon; ++k)
        icons.Add(Count((k - 1) / 2));
}
