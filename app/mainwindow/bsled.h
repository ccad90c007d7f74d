#pragma once
// A round indicator lamp: Color while lit, BackColor while off, in a flat, sunken or status-bar
// border. Every setter that changes a value repaints and reports OnChange.

#include <QColor>
#include <QWidget>

#include <functional>

enum class TLedBorderStyle { bsFlat, bsCtl3D, bsStatusControl };

class TBSLed : public QWidget {
public:
    explicit TBSLed(QWidget* parent = nullptr);

    QColor BackColor() const { return backColor_; }
    QColor Color() const { return color_; }
    TLedBorderStyle BorderStyle() const { return borderStyle_; }
    int BorderWidth() const { return borderWidth_; }
    bool LightOn() const { return lightOn_; }
    bool GetCtl3D() const { return borderStyle_ == TLedBorderStyle::bsCtl3D; }

    void SetBackColor(QColor color);
    void SetColor(QColor color);
    void SetBorderWidth(int width);
    // A status-bar border needs a width of 2 where none was set; leaving it gives the 2 back.
    void SetBorderStyle(TLedBorderStyle style);
    void SetCtl3D(bool on);
    void SetLight(bool on);

    std::function<void(TBSLed* sender)> OnChange;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    template <class T> void Store(T& member, T value);
    void Change();

    QColor backColor_{Qt::white};
    QColor color_{Qt::red};
    TLedBorderStyle borderStyle_ = TLedBorderStyle::bsCtl3D;
    int borderWidth_ = 0;
    bool lightOn_ = false;
};
