#pragma once
// Shows a picture (TImage) on the main window: the live image, its hidden plot and binary
// images, the element drawing and the pictures behind it. The widget owns its picture, which the
// measuring objects draw into without a window; every change of the picture asks the widget to
// repaint, so it shows the picture as it is, and it reports the mouse in the picture's pixels.

#include "image.h"
#include "shiftstate.h"

#include <QWidget>
#include <functional>

class TImageWidget : public QWidget {
public:
    // The picture starts at width x height, white.
    TImageWidget(int width, int height, QWidget* parent = nullptr);

    TImage Picture;

    // Button 0 left, 1 right, 2 middle; x, y in the picture's pixels.
    std::function<void(int button, int x, int y)> OnMouseDown;
    std::function<void(int x, int y)> OnMouseMove;
    std::function<void(int button, int x, int y)> OnMouseUp;
    std::function<void()> OnDblClick;
    // The same events with the keys and buttons held, as the mouse handlers of the views take them
    // (a press and a move hold the pressed button; a release no longer holds it).
    std::function<void(TMouseButton button, TShiftState shift, int x, int y)> OnPress;
    std::function<void(TShiftState shift, int x, int y)> OnMove;
    std::function<void(TMouseButton button, TShiftState shift, int x, int y)> OnRelease;

    // Shows the picture as it is now.
    void Refresh() { update(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
