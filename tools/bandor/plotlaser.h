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
#include <vector>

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

// The profile page: the X/Y path of the logical positions since the last Clear, drawn about the
// box's centre with Y up at four pixels a pulse until the path needs more room; then the whole
// path is drawn again at the next scale of 1, 2, 5 times a power of ten pulses a pixel.
class TForm6 : public QWidget {
public:
    TForm6();
    PaintBox* PaintBox1 = nullptr;
    QLabel* ScaleLabel = nullptr; // the scale, in words
    QPushButton *Button1 = nullptr, *Button2 = nullptr;
    QTimer* Timer1 = nullptr;
    void Timer1Timer();
    void Button1Click(); // Clear
    void Button2Click(); // Exit
    // The last point drawn, in paint-box pixels.
    QPoint PenPosition() const { return PixelOf(last_); }
    double PulsesPerPixel() const { return pulsesPerPixel_; }
    // The paint-box pixel of a logical position at the page's scale.
    QPoint PixelOf(QPoint pulses) const;

private:
    void Add(QPoint pulses);
    // The smallest scale at which the point fits the box.
    void FitScale(QPoint pulses);
    void Redraw();
    std::vector<QPoint> path_; // logical positions in pulses, each unlike the one before
    QPoint last_;
    double pulsesPerPixel_;
    QColor colour_{Qt::black};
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
