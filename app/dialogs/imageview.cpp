/*
 * Paints the picture unscaled from the widget's corner, so a mouse position is a pixel position.
 * The image is borrowed and must outlive the view.
 */
#include "imageview.h"

#include "image.h"

#include <QMouseEvent>
#include <QPainter>

TImageView::TImageView(TImage* image, QWidget* parent) : QWidget(parent), image_(image) {
    setFixedSize(image->Width(), image->Height());
}

void TImageView::Refresh() {
    update();
}

void TImageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, image_->Picture());
}

void TImageView::mousePressEvent(QMouseEvent* event) {
    // Buttons other than right and middle count as left.
    const int button = event->button() == Qt::RightButton ? 1 : event->button() == Qt::MiddleButton ? 2 : 0;
    const QPoint at = event->position().toPoint();
    if (OnMouseDown) OnMouseDown(button, at.x(), at.y());
    // Repaints after the handler, so what it drew shows.
    update();
}
