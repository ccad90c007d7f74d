#pragma once
// One chart of the SPC window: a Qt chart with value axes, its data series and its control lines.
// A control line is a two-point series with a label at its right end; the chart scales itself to
// its shown points and lines, the bottom axis unless it was fixed.

#include <QChartView>
#include <QLineSeries>
#include <QPen>
#include <QStringList>
#include <QValueAxis>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A horizontal control line and its label: the label's text lines stand centred on the line at
// its right end, so a blank first line puts the text below the line and a blank last line above.
struct TSpcLimitLine {
    QLineSeries* Series = nullptr;
    bool Active = false;
    double X0 = 0, X1 = 0, Y0 = 0, Y1 = 0;
    // The line ends at the bottom axis' maximum, wherever the axis goes.
    bool ToAxisMaximum = false;
    QStringList Text;
};

class TSpcChartView : public QChartView {
public:
    explicit TSpcChartView(QWidget* parent = nullptr);

    QValueAxis* BottomAxis = nullptr;
    QValueAxis* LeftAxis = nullptr;
    bool BottomAutomatic = true;
    bool View3D = false;       // see SetView3D
    bool AnimatedZoom = false; // kept; zooming is off

    // A line series with circle pointers of the given size, marks hidden.
    QLineSeries* AddSeries(const QColor& colour, int pointerSize);
    TSpcLimitLine* AddLine(const QPen& pen);
    const std::vector<QLineSeries*>& Series() const { return series_; }
    const std::vector<std::unique_ptr<TSpcLimitLine>>& Lines() const { return lines_; }

    void SetTitle(const QString& title);
    // The left axis shows values in a display number format ("0.000").
    void SetValueFormat(const std::string& numberFormat);
    // Hides every line.
    void HideLines();
    // New points for a series in bulk. A shown series takes them over at the next Rescale, a
    // hidden one when it is shown: every series a chart holds is mapped and outlined again at each
    // change, and the hidden X-Rm series of a large item would double the cost of every fill.
    void SetPoints(QLineSeries* series, QList<QPointF> points);
    // Removes every point of every series.
    void ClearSeries();
    // A series' points, whether taken over yet or not.
    QList<QPointF> Points(QLineSeries* series) const;
    // Takes over the new points, shows each line as it stands and scales the axes: automatically over the
    // shown points and lines (a single value gets ± 1), the bottom axis to the range set when not automatic.
    void Rescale();
    // Fixes the bottom axis to [minimum, maximum].
    void FixBottomAxis(double minimum, double maximum);
    // Where a value lies in the view's pixels.
    QPointF PixelOf(QPointF value) const;
    // The chart drawn with depth (the chart menu's "3DView"): Qt Charts draws in two dimensions,
    // so a shaded copy of the plot area stands behind it, offset up and right, joined to it by
    // its top and side, and each shown series casts a lighter copy of itself at the same offset.
    void SetView3D(bool on);
    static constexpr double kDepth = 8;

protected:
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    std::vector<QLineSeries*> series_;
    std::vector<std::pair<QLineSeries*, QList<QPointF>>> pending_;
    std::vector<std::unique_ptr<TSpcLimitLine>> lines_;
    double fixedMinimum_ = 0, fixedMaximum_ = 1;
};
