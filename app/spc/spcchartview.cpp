/*
 * Draws control charts in a Qt chart view, taking data in two steps: SetPoints parks a list in
 * pending_, and Rescale fits the axes to it before handing it to its series. A hidden series keeps
 * its list parked until a Rescale finds it visible, so Points looks there first. Limit lines work
 * alike: callers write the fields of the object returned by AddLine, and Rescale copies them into
 * the line's own series. Rescale also resolves lines that run to the axis end, which
 * drawForeground needs for placing their labels.
 */
#include "spcchartview.h"

#include <QChart>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <limits>

namespace {

// The left axis' label format for a display number format: as many decimals as it has zeros
// after the point.
QString LabelFormat(const std::string& numberFormat) {
    // "0.000" has 5 characters and its point at index 1, so 5 - 1 - 1 = 3 gives "%.3f"; a format
    // without a point gives "%.0f".
    const auto point = numberFormat.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(numberFormat.size() - point - 1);
    return QStringLiteral("%.%1f").arg(decimals);
}

// Starts reversed, from +infinity to -infinity, so the first value taken sets both ends and an
// untouched span reads as empty.
struct Span {
    double minimum = std::numeric_limits<double>::infinity();
    double maximum = -std::numeric_limits<double>::infinity();
    void Take(double v) {
        minimum = std::min(minimum, v);
        maximum = std::max(maximum, v);
    }
    bool Empty() const { return minimum > maximum; }
};

// An axis over a span; one value, or none, still gets a range to draw in.
void SetAxisRange(QValueAxis* axis, Span span) {
    // No values give 0 to 1; a single value of 5 gives 4 to 6.
    if (span.Empty()) span = {0, 1};
    if (span.minimum == span.maximum) span = {span.minimum - 1, span.maximum + 1};
    axis->setRange(span.minimum, span.maximum);
}

// The bottom axis counts subgroups and values: ticks on whole numbers, at most about eight.
void SetWholeTicks(QValueAxis* axis) {
    // Needs the axis range set beforehand. The step climbs 1, 2, 5, 10, 20 and so on until at most
    // 8 intervals fit: a span of 29 stops at 5 (5.8 intervals), one of 149 at 20 (7.45).
    const double span = axis->max() - axis->min();
    double step = 1;
    for (double scale = 1; span / step > 8; scale *= 10)
        for (double factor : {1.0, 2.0, 5.0}) {
            step = factor * scale;
            if (span / step <= 8) break;
        }
    axis->setTickType(QValueAxis::TicksDynamic);
    // Ticks fall on multiples of the step even when the axis starts elsewhere, such as at 1.
    axis->setTickAnchor(0);
    axis->setTickInterval(step);
}

} // namespace

TSpcChartView::TSpcChartView(QWidget* parent) : QChartView(parent) {
    setFrameShape(QFrame::NoFrame);
    setRenderHint(QPainter::Antialiasing, false);
    QChart* c = chart();
    c->legend()->hide();
    c->setBackgroundRoundness(0);
    c->setMargins(QMargins(4, 4, 4, 4));
    c->setPlotAreaBackgroundBrush(Qt::white);
    c->setPlotAreaBackgroundVisible(true);
    c->setAnimationOptions(QChart::NoAnimation);
    BottomAxis = new QValueAxis(c);
    LeftAxis = new QValueAxis(c);
    BottomAxis->setLabelFormat("%.0f");
    for (QValueAxis* axis : {BottomAxis, LeftAxis})
        axis->setGridLineColor(palette().color(QPalette::Button));
    c->addAxis(BottomAxis, Qt::AlignBottom);
    c->addAxis(LeftAxis, Qt::AlignLeft);
    SetValueFormat("0.000");
}

void TSpcChartView::SetView3D(bool on) {
    View3D = on;
    // In depth the view paints the walls; the chart's own backgrounds would hide them.
    chart()->setBackgroundVisible(!on);
    chart()->setPlotAreaBackgroundVisible(!on);
    setBackgroundBrush(on ? QBrush(Qt::white) : QBrush());
    viewport()->update();
}

void TSpcChartView::drawBackground(QPainter* painter, const QRectF& rect) {
    QChartView::drawBackground(painter, rect);
    if (!View3D) return;
    const QRectF plot = chart()->plotArea();
    const QPointF depth(kDepth, -kDepth);
    painter->save();
    painter->fillRect(rect, Qt::white);
    painter->setPen(QColor(150, 150, 150));
    painter->setBrush(QColor(200, 200, 200));
    painter->drawRect(plot.translated(depth));
    painter->setBrush(QColor(225, 225, 225));
    painter->drawPolygon(
        QPolygonF{plot.topLeft(), plot.topLeft() + depth, plot.topRight() + depth, plot.topRight()});
    painter->setBrush(QColor(180, 180, 180));
    painter->drawPolygon(
        QPolygonF{plot.topRight(), plot.topRight() + depth, plot.bottomRight() + depth, plot.bottomRight()});
    painter->setBrush(Qt::white);
    painter->drawRect(plot);
    // Keeps the shifted shadows on the front plane and off the walls.
    painter->setClipRect(plot);
    for (QLineSeries* series : series_) {
        if (!series->isVisible() || series->count() < 2) continue;
        QPolygonF shadow;
        for (const QPointF& value : series->points())
            shadow << chart()->mapToPosition(value, series) + depth;
        painter->setPen(QPen(series->color().lighter(170), 2));
        painter->drawPolyline(shadow);
    }
    painter->restore();
}

QLineSeries* TSpcChartView::AddSeries(const QColor& colour, int pointerSize) {
    auto* s = new QLineSeries(chart());
    s->setColor(colour);
    s->setPointsVisible(true);
    s->setMarkerSize(2.0 * pointerSize);
    s->setPointLabelsVisible(false);
    chart()->addSeries(s);
    s->attachAxis(BottomAxis);
    s->attachAxis(LeftAxis);
    series_.push_back(s);
    return s;
}

// The view owns the line. Each one is allocated separately, so the returned pointer stays valid as
// lines_ grows. It is kept out of series_, so ClearSeries leaves it alone.
TSpcLimitLine* TSpcChartView::AddLine(const QPen& pen) {
    auto line = std::make_unique<TSpcLimitLine>();
    line->Series = new QLineSeries(chart());
    line->Series->setPen(pen);
    chart()->addSeries(line->Series);
    line->Series->attachAxis(BottomAxis);
    line->Series->attachAxis(LeftAxis);
    line->Series->setVisible(false);
    lines_.push_back(std::move(line));
    return lines_.back().get();
}

void TSpcChartView::SetTitle(const QString& title) {
    chart()->setTitle(title);
}

void TSpcChartView::SetValueFormat(const std::string& numberFormat) {
    LeftAxis->setLabelFormat(LabelFormat(numberFormat));
}

void TSpcChartView::HideLines() {
    for (auto& line : lines_)
        line->Active = false;
}

void TSpcChartView::FixBottomAxis(double minimum, double maximum) {
    BottomAutomatic = false;
    fixedMinimum_ = minimum;
    fixedMaximum_ = maximum;
}

void TSpcChartView::SetPoints(QLineSeries* series, QList<QPointF> points) {
    // At most one list waits per series; a newer one replaces it.
    for (auto& [s, p] : pending_)
        if (s == series) {
            p = std::move(points);
            return;
        }
    pending_.emplace_back(series, std::move(points));
}

void TSpcChartView::ClearSeries() {
    // Otherwise the next Rescale would bring the cleared points back.
    pending_.clear();
    for (QLineSeries* s : series_)
        s->clear();
}

QList<QPointF> TSpcChartView::Points(QLineSeries* series) const {
    for (const auto& [s, points] : pending_)
        if (s == series) return points;
    return series->points();
}

void TSpcChartView::Rescale() {
    Span x, y;
    for (QLineSeries* s : series_) {
        if (!s->isVisible()) continue;
        const auto pending =
            std::find_if(pending_.begin(), pending_.end(), [s](const auto& p) { return p.first == s; });
        // Parked points count already, so the axes fit before the series receives them.
        for (const QPointF& p : pending != pending_.end() ? pending->second : s->points()) {
            x.Take(p.x());
            y.Take(p.y());
        }
    }
    for (auto& line : lines_) {
        if (!line->Active) continue;
        x.Take(line->X0);
        // Such a line's X1 still holds the previous axis end; counting it would keep the axis from
        // ever shrinking.
        if (!line->ToAxisMaximum) x.Take(line->X1);
        y.Take(line->Y0);
        y.Take(line->Y1);
    }
    if (BottomAutomatic)
        SetAxisRange(BottomAxis, x);
    else
        SetAxisRange(BottomAxis, {fixedMinimum_, fixedMaximum_});
    SetWholeTicks(BottomAxis);
    SetAxisRange(LeftAxis, y);
    // Runs after the axes are set, so that the new points are mapped to the final scale at once.
    for (auto p = pending_.begin(); p != pending_.end();)
        if (p->first->isVisible()) {
            p->first->replace(p->second);
            p = pending_.erase(p);
        } else {
            ++p;
        }
    for (auto& line : lines_) {
        // Must follow the axis update, as the end is taken from the new range.
        if (line->Active && line->ToAxisMaximum) line->X1 = BottomAxis->max();
        line->Series->replace(QList<QPointF>{{line->X0, line->Y0}, {line->X1, line->Y1}});
        line->Series->setVisible(line->Active);
    }
    viewport()->update();
}

// Any series will do for the mapping, since all share the same two axes, but at least one line or
// series must exist.
QPointF TSpcChartView::PixelOf(QPointF value) const {
    QChart* c = chart();
    return mapFromScene(
        c->mapToScene(c->mapToPosition(value, lines_.empty() ? series_.front() : lines_.front()->Series)));
}

void TSpcChartView::drawForeground(QPainter* painter, const QRectF& rect) {
    QChartView::drawForeground(painter, rect);
    QFont font("Arial");
    font.setPixelSize(11);
    font.setBold(true);
    const QFontMetrics metrics(font);
    painter->save();
    painter->setFont(font);
    for (const auto& line : lines_) {
        if (!line->Active || line->Text.isEmpty()) continue;
        const QPointF end = chart()->mapToScene(chart()->mapToPosition({line->X1, line->Y1}, line->Series));
        const double height = metrics.height();
        // With two rows of height 14 the block starts 14 above the line's end, so the first row
        // lies above the line and the second below.
        double top = end.y() - height * line->Text.size() / 2;
        for (const QString& text : line->Text) {
            // A blank row paints nothing and only moves the next one down.
            if (!text.trimmed().isEmpty()) {
                const double width = metrics.horizontalAdvance(text);
                const QRectF box(end.x() - width - 2, top, width + 2, height);
                painter->fillRect(box, Qt::white);
                painter->setPen(Qt::blue);
                painter->drawText(box, Qt::AlignRight | Qt::AlignVCenter, text);
            }
            top += height;
        }
    }
    painter->restore();
}
