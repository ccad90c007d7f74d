#pragma once
// The profile page, which traces the X/Y path of the open board, and the laser page, which drives
// the laser light source on the card's general outputs.

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPen>
#include <QPoint>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QWidget>

namespace bandor {

// The drawing area: the path is drawn into an image the widget shows, so it survives a repaint.
class PaintBox : public QWidget {
public:
    explicit PaintBox(QWidget* parent = nullptr);
    QImage& Surface() { return surface_; }
    const QImage& Surface() const { return surface_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage surface_;
};

class TForm6 : public QWidget {
public:
    TForm6();
    PaintBox* PaintBox1 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;
    QTimer* Timer1 = nullptr;
    void Timer1Timer();
    void Button1Click(); // Clear
    void Button2Click(); // Exit
    QPoint PenPosition() const { return penPos_; }
    // The paint-box pixel of a logical position: 4 pixels a pulse about (150, 150), Y up.
    static QPoint PixelOf(std::int32_t x, std::int32_t y);

private:
    void LineTo(QPoint to);
    QPoint penPos_{0, 0};
    QPen pen_{Qt::black};
    QBrush brush_{Qt::white};
};

class TForm10 : public QWidget {
public:
    TForm10();
    QSlider* TrackBar1 = nullptr; // 0 to 255: the intensity itself
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button4 = nullptr, *Button3 = nullptr,
                *Button5 = nullptr;
    QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr;
    QTimer* Timer1 = nullptr;
    void Button1Click(); // Start
    void Button2Click(); // Stop
    void Button4Click(); // Set
    void Button3Click(); // Exit
    void Button5Click(); // Disable Laser1
    void Timer1Timer();

private:
    std::uint8_t Intensity() const;
    void ShowIntensity();
};

} // namespace bandor
