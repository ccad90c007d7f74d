/*
 * Paints the splash picture in code, with no image file to load, and shows it in a fixed-size
 * modal dialog with the version label on top. The constructor does all the setup and starts the
 * timer itself, so the interval counts from construction, not from the moment the dialog is shown.
 */
#include "startform.h"

#include <QFont>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

QImage SplashPicture() {
    QImage picture(577, 385, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, picture.height());
    sky.setColorAt(0, QColor(16, 32, 72));
    sky.setColorAt(1, QColor(4, 8, 24));
    // A new QImage holds undefined pixels; this fill covers them all.
    painter.fillRect(picture.rect(), sky);
    // A cross hair over a circle, as the live image shows a measured part.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 200, 255), 3));
    painter.drawEllipse(QPoint(150, 170), 90, 90);
    painter.setPen(QPen(Qt::red, 1));
    painter.drawLine(150, 50, 150, 290);
    painter.drawLine(30, 170, 270, 170);
    QFont title("Sans Serif", 48, QFont::Bold);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(QRect(270, 110, 300, 80), Qt::AlignCenter, "TAVRO");
    QFont subtitle("Sans Serif", 16);
    painter.setFont(subtitle);
    painter.drawText(QRect(270, 190, 300, 40), Qt::AlignCenter, "Zezi");
    return picture;
}

TStartForm::TStartForm(int intervalMs, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog) {
    setObjectName("TStartForm");
    setModal(true);
    setFixedSize(577, 385);
    StartFormImage = new QLabel(this);
    StartFormImage->setObjectName("StartFormImage");
    StartFormImage->setGeometry(0, 0, 577, 385);
    StartFormImage->setPixmap(QPixmap::fromImage(SplashPicture()));
    StartFormImage->setScaledContents(true);
    VersionLabel = new QLabel("Version 2.00.2006.001", this);
    VersionLabel->setObjectName("Label1");
    QFont font("MS Sans Serif");
    // Sized in pixels, not points, so the text keeps its proportion to the fixed window at any
    // screen resolution.
    font.setPixelSize(16);
    font.setBold(true);
    VersionLabel->setFont(font);
    VersionLabel->setStyleSheet("color: #FF00FF; background: transparent;");
    VersionLabel->move(372, 352);
    // Comes after the font and text, which decide the size.
    VersionLabel->adjustSize();
    StartFormTimer.setSingleShot(true);
    StartFormTimer.setInterval(intervalMs);
    connect(&StartFormTimer, &QTimer::timeout, this, [this] { StartFormTimerTimer(); });
    StartFormTimer.start();
}
