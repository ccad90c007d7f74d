#pragma once
// Shows a picture (TImage) at its size and reports mouse presses on it in its pixels.

#include <QWidget>
#include <functional>

class TImage;

class TImageView : public QWidget {
public:
    TImageView(TImage* image, QWidget* parent = nullptr);

    // Called with the button (0 left, 1 right, 2 middle) and the pixel.
    std::function<void(int button, int x, int y)> OnMouseDown;
    // Shows the picture as it is now.
    void Refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TImage* image_;
};
