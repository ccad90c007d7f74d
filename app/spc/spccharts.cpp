// The SPC window's charts: the four control charts with their control lines, the chart-type
// switches and menu, the histogram and the chart bitmap.
#include "spcform.h"

#include "files.h"
#include "kdmessage.h"
#include "numbertext.h"
#include "spcchartview.h"
#include "spctext.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QTabWidget>
#include <QToolButton>
#include <QValueAxis>
#include <algorithm>
#include <tuple>

namespace {

// The values index kTitles and the table of series pairs in ShowChartType, so all three must keep
// the same order.
enum ChartType { XR, XmR, XS, XRm };

struct TypeTitles {
    const char* location;
    const char* dispersion;
};
constexpr TypeTitles kTitles[] = {{"X_R Chart: X Chart", "X_R Chart: R Chart"},
                                  {"Xm_R Chart: X Chart", "Xm_R Chart: R Chart"},
                                  {"X_S Chart: X Chart", "X_S Chart: R Chart"},
                                  {"X_Rm Chart: X Chart", "X_Rm Chart: R Chart"}};

// Windows colour values as the charts were designed.
const QColor kFuchsia(255, 0, 255), kLime(0, 255, 0), kNavyBlue(0, 64, 128), kOrange(255, 128, 0),
    kTeal(64, 128, 128), kGreen(0, 255, 64);

QPen LinePen(const QColor& colour, Qt::PenStyle style) {
    QPen pen(colour, 1, style);
    // Cosmetic keeps the line one pixel wide under any painter scaling.
    pen.setCosmetic(true);
    return pen;
}

} // namespace

// Counts the values strictly between the limits into six equal classes, from the complete
// subgroups and the open values alike. A value on an inner class edge belongs to the lower class:
// with limits 0 and 6 the width is 1, and 2.0 passes the edge at 1 but not the one at 2, so it
// lands in Counts[1].
TSpcHistogram SpcHistogram(const TSpcStatistic& item) {
    TSpcHistogram h;
    const double L = item.LowerLimit, U = item.UpperLimit;
    h.Start = L;
    h.Width = (U - L) / 6;
    // A billionth of a class width, so that rounding in L + (k + 1) * Width cannot push a value
    // lying on an edge into the next class.
    const double tolerance = 1e-9 * h.Width;
    auto take = [&](double v) {
        // Written as a negation so that NaN is dropped too. Equal or reversed limits let nothing
        // through, so a zero or negative width never reaches the class search.
        if (!(v > L && v < U)) return;
        int k = 0;
        while (k < 5 && v > L + (k + 1) * h.Width + tolerance)
            ++k;
        ++h.Counts[k];
    };
    // The clamp keeps the index below SpcMaxSize whatever size the item carries; a negative size
    // counts nothing.
    const int size = std::clamp(item.SubgroupSize, 0, SpcMaxSize);
    for (const TSpcBasicStatistic& record : item.Subgroups)
        for (int i = 0; i < size; ++i)
            take(record.Values[i]);
    for (int i = 0; i < std::clamp(item.OpenCount, 0, SpcMaxSize); ++i)
        take(item.Values[i]);
    return h;
}

// Sibling widgets created later lie on top, so the order of creation is what makes Chart1 cover
// Chart2 and Chart3 cover Chart4. ShowChartType relies on this: it reaches the point charts by
// hiding the two upper ones. The series and line pointers used by the other chart methods are set
// here, so this has to run before them.
void TSpcFm::BuildCharts() {
    // Chart1 lies on Chart2 and Chart3 on Chart4, in the same cells of the sheet.
    Chart2 = new TSpcChartView(GraphTbSht);
    Chart1 = new TSpcChartView(GraphTbSht);
    Chart4 = new TSpcChartView(GraphTbSht);
    Chart3 = new TSpcChartView(GraphTbSht);

    XSeriesX_R = Chart1->AddSeries(Qt::red, 3);
    XSeriesXm_R = Chart1->AddSeries(kNavyBlue, 3);
    XSeriesX_S = Chart1->AddSeries(kOrange, 3);
    XSeriesX_Rm = Chart2->AddSeries(kFuchsia, 2);
    RSeriesX_R = Chart3->AddSeries(Qt::red, 3);
    RSeriesXm_R = Chart3->AddSeries(kNavyBlue, 3);
    RSeriesX_S = Chart3->AddSeries(kOrange, 3);
    RSeriesX_Rm = Chart4->AddSeries(kFuchsia, 2);
    // Three series share each upper chart and Rescale fits the axes to the visible ones, so only
    // the X-R pair starts visible.
    for (QLineSeries* s : {XSeriesXm_R, XSeriesX_S, RSeriesXm_R, RSeriesX_S})
        s->setVisible(false);

    // There is one trio of lines per chart, not per series. The three subgroup chart types share
    // those on Chart1 and Chart3, which is why a change of type has to place them again.
    CLXChartShape = Chart1->AddLine(LinePen(Qt::red, Qt::DashDotDotLine));
    UCLXChartShape = Chart1->AddLine(LinePen(kLime, Qt::DashDotDotLine));
    LCLXChartShape = Chart1->AddLine(LinePen(kLime, Qt::DashDotDotLine));
    CLRChartShape = Chart3->AddLine(LinePen(kTeal, Qt::DashDotDotLine));
    UCLRChartShape = Chart3->AddLine(LinePen(kLime, Qt::DashDotDotLine));
    LCLRChartShape = Chart3->AddLine(LinePen(kLime, Qt::DashDotDotLine));
    CLXChartShape1 = Chart2->AddLine(LinePen(Qt::black, Qt::DashDotLine));
    UCLXChartShape1 = Chart2->AddLine(LinePen(kGreen, Qt::DashDotLine));
    LCLXChartShape1 = Chart2->AddLine(LinePen(kGreen, Qt::DashDotLine));
    CLRChartShape1 = Chart4->AddLine(LinePen(Qt::black, Qt::DashDotLine));
    UCLRChartShape1 = Chart4->AddLine(LinePen(kGreen, Qt::DashDotLine));
    LCLRChartShape1 = Chart4->AddLine(LinePen(kGreen, Qt::DashDotLine));

    // The histogram: bars and a line over the six classes.
    Chart5 = new QChartView(GraphTbSht);
    Chart5->setFrameShape(QFrame::NoFrame);
    QChart* histogram = Chart5->chart();
    histogram->legend()->hide();
    Series1 = new QBarSeries(histogram);
    Series1Bars = new QBarSet("", Series1);
    Series1->append(Series1Bars);
    Series2 = new QLineSeries(histogram);
    Series2->setPointsVisible(true);
    histogram->addSeries(Series1);
    histogram->addSeries(Series2);
    Chart5Classes = new QBarCategoryAxis(histogram);
    Chart5Counts = new QValueAxis(histogram);
    Chart5Counts->setLabelFormat("%d");
    histogram->addAxis(Chart5Classes, Qt::AlignBottom);
    histogram->addAxis(Chart5Counts, Qt::AlignLeft);
    // Qt attaches an axis only when series and axis both belong to the chart already, so this loop
    // must follow addSeries and addAxis.
    for (QAbstractSeries* s : std::initializer_list<QAbstractSeries*>{Series1, Series2}) {
        s->attachAxis(Chart5Classes);
        s->attachAxis(Chart5Counts);
    }
    Chart5->hide();

    auto* sheet = new QGridLayout(GraphTbSht);
    sheet->setContentsMargins(0, 0, 0, 0);
    sheet->setSpacing(0);
    sheet->addWidget(Chart2, 0, 0);
    sheet->addWidget(Chart1, 0, 0);
    sheet->addWidget(Chart4, 1, 0);
    sheet->addWidget(Chart3, 1, 0);
    // Spans both rows, so that the histogram covers the upper and the lower chart when shown.
    sheet->addWidget(Chart5, 0, 0, 2, 1);

    XPopupMenu = new QMenu(this);
    XFullView1 = XPopupMenu->addAction("FullView", this, [this] { XFullView1Click(); });
    XReturn = XPopupMenu->addAction("Back");
    XReturn->setVisible(false);
    X3DView1 = XPopupMenu->addAction("3DView", this, [this] { X3DView1Click(); });
    X2DView1 = XPopupMenu->addAction("2DView", this, [this] { X2DView1Click(); });
    for (TSpcChartView* view : {Chart1, Chart2, Chart3, Chart4}) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        // The signal reports a position within the view, while popup expects screen coordinates.
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint& at) { XPopupMenu->popup(view->mapToGlobal(at)); });
        for (QLineSeries* s : view->Series())
            connect(s, &QXYSeries::hovered, view, [this, view](const QPointF&, bool on) {
                // The flag is read at each hover, so SetSeriesCursor takes effect although the
                // connections were made earlier.
                if (handCursor_) view->setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
            });
    }
}

// Points given to SetPoints and line ends written by PlaceLines reach the drawn series only in
// Rescale, so changes to either need this call afterwards.
void TSpcFm::RescaleCharts() {
    for (TSpcChartView* view : {Chart1, Chart2, Chart3, Chart4})
        view->Rescale();
}

// ---- Filling -------------------------------------------------------------------------------

void TSpcFm::FillCharts(TSpcStatistic& item) {
    // ChartPointCount runs over single values, ChartLastSubgroup over records. The latter is 0
    // both for one record and for none, so ChartsHoldRecords also asks whether points were
    // plotted.
    ChartPointCount = 0;
    ChartLastSubgroup = 0;
    const int S = item.SubgroupSize;
    // S bounds the reads from each record below, so a size outside the range empties the charts
    // instead of being clamped.
    if (S < SpcMinSize || S > SpcMaxSize) {
        ClearAllSeries();
        RescaleCharts();
        return;
    }
    const int c = static_cast<int>(item.Subgroups.size());
    QList<QPointF> xr, xmr, xs, rr, rmr, rs, values, ranges;
    for (QList<QPointF>* list : {&xr, &xmr, &xs, &rr, &rmr, &rs})
        list->reserve(c);
    // Room for c full subgroups and one open one.
    values.reserve(c * S + S);
    ranges.reserve(c * S + S);
    // Every value at its position; the item's first value has no moving range.
    auto walk = [&](const double* v, const double* movingRange, int count) {
        for (int i = 0; i < count; ++i) {
            // The position carries on across records: with S = 5 the third record starts at x =
            // 10, and after three records the open values follow from x = 15. The moving ranges
            // use the same positions but start at x = 1.
            values.append({double(ChartPointCount), v[i]});
            if (ChartPointCount > 0) ranges.append({double(ChartPointCount), movingRange[i]});
            ++ChartPointCount;
        }
    };
    for (int j = 0; j < c; ++j) {
        const TSpcBasicStatistic& record = item.Subgroups[j];
        walk(record.Values, record.MovingRange, S);
        ChartLastSubgroup = j;
        xr.append({double(j), record.Mean});
        xmr.append({double(j), record.Median});
        xs.append({double(j), record.Mean});
        rr.append({double(j), record.Range});
        rmr.append({double(j), record.Range});
        rs.append({double(j), record.StdDev});
    }
    // The cap of S - 1 keeps the open values short of a full subgroup, whatever OpenCount says.
    walk(item.Values, item.MovingRange, std::clamp(item.OpenCount, 0, S - 1));
    // Each series in bulk, taken over by the charts' rescale below.
    Chart1->SetPoints(XSeriesX_R, std::move(xr));
    Chart1->SetPoints(XSeriesXm_R, std::move(xmr));
    Chart1->SetPoints(XSeriesX_S, std::move(xs));
    Chart3->SetPoints(RSeriesX_R, std::move(rr));
    Chart3->SetPoints(RSeriesXm_R, std::move(rmr));
    Chart3->SetPoints(RSeriesX_S, std::move(rs));
    Chart2->SetPoints(XSeriesX_Rm, std::move(values));
    Chart4->SetPoints(RSeriesX_Rm, std::move(ranges));

    // The axes are scaled once, at the end: every rescale maps all points again.
    if (c > 0) {
        // Both branches end a range fixed by XFullView1Click. With up to 21 records (last index
        // 20) ResetAxes also switches all limit lines off, so it must run before PlaceLines. The
        // bound matches the one in PlaceLines that lets lines run to the end of the axis.
        if (ChartLastSubgroup <= 20)
            ResetAxes();
        else
            for (TSpcChartView* view : {Chart2, Chart4, Chart1, Chart3})
                view->BottomAutomatic = true;
        // PlaceLines reads the record from CurrentItem, not from the item passed in, so the lines
        // belong to the plotted points only when both are the same item.
        PlaceLines(true, ChartLastSubgroup);
        PlaceLines(false, ChartLastSubgroup);
    }
    RescaleCharts();
}

// ---- Control lines -------------------------------------------------------------------------

double TSpcFm::RoundToDisplay(double v) const {
    // Formats the value as displayed and reads it back, so that a line lies at the number its
    // label states. With three decimals shown, 1.23456 is drawn at 1.235. Text that cannot be
    // parsed leaves the value unrounded.
    double shown = v;
    return ParseNumber(spc::Shown(v), shown) ? shown : v;
}

// The three lines of one chart of the chart type whose button is down, from record last.
void TSpcFm::PlaceLines(bool location, int last) {
    // Only writes the fields of the lines; the caller must rescale to draw them. Without an item,
    // or with last outside its records, the lines keep their former state.
    const TSpcStatistic* item = ItemRecord(CurrentItem);
    if (!item || last < 0 || last >= static_cast<int>(item->Subgroups.size())) return;
    const TSpcBasicStatistic& record = item->Subgroups[last];
    const int S = std::clamp(item->SubgroupSize, SpcMinSize, SpcMaxSize);
    const bool pointChart = SpcXRmSBtn->isChecked();
    TSpcLimitLine* centre;
    TSpcLimitLine* upper;
    TSpcLimitLine* lower;
    // std::tie refers to the member pointers, and the assignment copies the chosen three into the
    // locals.
    if (pointChart)
        std::tie(centre, upper, lower) = location
                                             ? std::tie(CLXChartShape1, UCLXChartShape1, LCLXChartShape1)
                                             : std::tie(CLRChartShape1, UCLRChartShape1, LCLRChartShape1);
    else
        std::tie(centre, upper, lower) = location ? std::tie(CLXChartShape, UCLXChartShape, LCLXChartShape)
                                                  : std::tie(CLRChartShape, UCLRChartShape, LCLRChartShape);

    // Follows the checked button, not the visible series, so the button has to be down before the
    // lines are placed.
    const TSpcLimits* set = nullptr;
    if (pointChart)
        set = &record.PointLimits[S - 1];
    else if (SpcXRSBtn->isChecked())
        set = &record.XRLimits;
    else if (SpcXmRSBtn->isChecked())
        set = &record.XmRLimits;
    else if (SpcXSSBtn->isChecked())
        set = &record.XSLimits;

    // From the first point (every fill starts at 0) to the axis' end while the chart is short,
    // else to the point of record last (of its last value on the X-Rm charts).
    const double x0 = 0;
    const bool toAxis = last <= 20;
    // For a short chart this is a placeholder that Rescale replaces with the axis end. Otherwise,
    // with last = 24 and S = 5, the line ends at 25 * 5 - 1 = 124 on the point charts and at 24 on
    // the subgroup charts.
    const double x1 = toAxis ? x0 : pointChart ? double((last + 1) * S - 1) : double(last);
    const char* suffix = location ? "X:" : "R:";
    auto place = [&](TSpcLimitLine* line, const char* prefix, double value, bool labelAbove) {
        line->Active = true;
        line->X0 = x0;
        line->X1 = x1;
        line->ToAxisMaximum = toAxis;
        line->Text.clear();
        // The label is two rows centred on the line's end, so the blank row decides the side:
        // blank first puts the caption below the line, blank last above it. CL and UCL are
        // captioned below, LCL above, which keeps the captions of both limits between the two
        // lines.
        if (!labelAbove) line->Text << "  ";
        if (set) {
            line->Y0 = line->Y1 = RoundToDisplay(value);
            line->Text << QString::fromStdString(std::string(prefix) + suffix + spc::Shown(value));
        }
        if (labelAbove) line->Text << "  ";
    };
    // Lets the calls below evaluate their arguments when no set was chosen; place then ignores the
    // value.
    const TSpcLimits none;
    const TSpcLimits& l = set ? *set : none;
    place(centre, "CL", location ? l.CentreX : l.CentreR, false);
    place(upper, "UCL", location ? l.UpperX : l.UpperR, false);
    place(lower, "LCL", location ? l.LowerX : l.LowerR, true);
}

void TSpcFm::ShowXLimitLines(int last) {
    PlaceLines(true, last);
    RescaleCharts();
}

void TSpcFm::ShowRLimitLines(int last) {
    PlaceLines(false, last);
    RescaleCharts();
}

// ---- Chart view state ----------------------------------------------------------------------

void TSpcFm::ResetAxes() {
    for (TSpcChartView* view : {Chart1, Chart2, Chart3, Chart4}) {
        view->BottomAutomatic = true;
        view->SetValueFormat(MessageTable().NumberFormat);
        // Clears the flags only. The lines leave the screen at the next Rescale, so PlaceLines can
        // switch some on again before that.
        view->HideLines();
    }
}

void TSpcFm::ResetChartAxes() {
    ResetAxes();
    RescaleCharts();
}

void TSpcFm::HideAllSeries() {
    for (QLineSeries* s :
         {XSeriesX_R, XSeriesXm_R, XSeriesX_S, XSeriesX_Rm, RSeriesX_R, RSeriesXm_R, RSeriesX_S, RSeriesX_Rm})
        s->setVisible(false);
}

// Lists still waiting in the views go too, so ChartsHoldRecords is false until the next fill.
void TSpcFm::ClearAllSeries() {
    for (TSpcChartView* view : {Chart1, Chart2, Chart3, Chart4})
        view->ClearSeries();
}

void TSpcFm::SetSeriesCursor() {
    handCursor_ = true;
}

// The button is checked first because PlaceLines reads it, and its handler is called directly
// because setChecked emits no click. That handler returns at once when there are no items, so
// series, charts and titles are set again here. The charts end up empty, ready for a fill.
void TSpcFm::SelectDefaultChart() {
    SpcXRSBtn->setChecked(true);
    SpcXRSBtnClick();
    ClearAllSeries();
    ResetAxes();
    SetSeriesCursor();
    HideAllSeries();
    XSeriesX_R->setVisible(true);
    RSeriesX_R->setVisible(true);
    Chart1->show();
    Chart3->show();
    Chart5->hide();
    Chart1->SetTitle(kTitles[XR].location);
    Chart3->SetTitle(kTitles[XR].dispersion);
    for (TSpcChartView* view : {Chart1, Chart2, Chart3, Chart4}) {
        view->AnimatedZoom = true;
        view->View3D = false;
    }
    RescaleCharts();
}

// Whether the last fill plotted a record of the current item that the lines can read.
bool TSpcFm::ChartsHoldRecords() const {
    // XSeriesX_R gets one point per record, whichever chart type is shown, so it tells whether
    // records were plotted. The index check covers an item that has fewer records now than at the
    // fill.
    const TSpcStatistic* item = ItemRecord(CurrentItem);
    return item && !Chart1->Points(XSeriesX_R).isEmpty() &&
           ChartLastSubgroup < static_cast<int>(item->Subgroups.size());
}

// Expects the button of this type to be down already, since PlaceLines goes by the buttons and not
// by type. With no items nothing changes, not even the titles.
void TSpcFm::ShowChartType(int type) {
    if (Items.empty()) return;
    try {
        const bool pointChart = type == XRm;
        (pointChart ? Chart2 : Chart1)->SetTitle(kTitles[type].location);
        (pointChart ? Chart4 : Chart3)->SetTitle(kTitles[type].dispersion);
        // Chart2 and Chart4 are never hidden here; they come into view when the charts above them
        // go.
        Chart1->setVisible(!pointChart);
        Chart3->setVisible(!pointChart);
        Chart5->hide();
        HideAllSeries();
        QLineSeries* shown[][2] = {{XSeriesX_R, RSeriesX_R},
                                   {XSeriesXm_R, RSeriesXm_R},
                                   {XSeriesX_S, RSeriesX_S},
                                   {XSeriesX_Rm, RSeriesX_Rm}};
        shown[type][0]->setVisible(true);
        shown[type][1]->setVisible(true);
        ShowAnalysis(CurrentItem);
        // The subgroup types share their lines but have different limits, so without this the
        // previous type's lines would stay.
        if (ChartsHoldRecords()) {
            PlaceLines(true, ChartLastSubgroup);
            PlaceLines(false, ChartLastSubgroup);
        }
        // Also hands the newly visible series the points that were held back while it was hidden.
        RescaleCharts();
    } catch (...) {
        // A switch leaves the window as far as it got.
    }
}

void TSpcFm::SpcXRSBtnClick() {
    ShowChartType(XR);
}
void TSpcFm::SpcXmRSBtnClick() {
    ShowChartType(XmR);
}
void TSpcFm::SpcXSSBtnClick() {
    ShowChartType(XS);
}
void TSpcFm::SpcXRmSBtnClick() {
    ShowChartType(XRm);
}

// Fixes each bottom axis to the first and last plotted position. FillCharts appends in rising x,
// so front and back are the extremes: 30 records of 5 with no open values give 0 to 29 on Chart1
// and Chart3, 0 to 149 on Chart2 and 1 to 149 on Chart4. The X-R series serve for all subgroup
// types, whose positions are the same.
void TSpcFm::XFullView1Click() {
    const TSpcStatistic* item = ItemRecord(CurrentItem);
    if (!item || item->Subgroups.empty()) return;
    const std::pair<TSpcChartView*, QLineSeries*> pairs[] = {
        {Chart1, XSeriesX_R}, {Chart2, XSeriesX_Rm}, {Chart3, RSeriesX_R}, {Chart4, RSeriesX_Rm}};
    for (const auto& [view, series] : pairs) {
        // A series the last fill left empty has no points to set its axis from.
        const QList<QPointF> points = view->Points(series);
        if (points.isEmpty()) continue;
        view->FixBottomAxis(points.front().x(), points.back().x());
    }
    RescaleCharts();
}

void TSpcFm::X3DView1Click() {
    for (TSpcChartView* view : {Chart1, Chart2, Chart3, Chart4})
        view->SetView3D(true);
}

void TSpcFm::X2DView1Click() {
    for (TSpcChartView* view : {Chart1, Chart2, Chart3, Chart4})
        view->SetView3D(false);
}

// ---- Histogram, bitmap, reports ------------------------------------------------------------

void TSpcFm::Btn_SPChistogramClick() {
    const TSpcStatistic* item = ItemRecord(CurrentItem);
    if (!item) return;
    const TSpcHistogram h = SpcHistogram(*item);
    Series1Bars->remove(0, Series1Bars->count());
    QStringList classes;
    QList<QPointF> line;
    int highest = 0;
    for (int i = 0; i < 6; ++i) {
        Series1Bars->append(h.Counts[i]);
        // A category axis centres class i at x = i, so the line's points sit in the middle of the
        // bars.
        line.append({double(i), double(h.Counts[i])});
        // Each class is labelled with its lower edge.
        classes << QString::fromStdString(spc::Shown(h.Start + i * h.Width));
        highest = std::max(highest, h.Counts[i]);
    }
    Series2->replace(line);
    Chart5Classes->setCategories(classes);
    // At least 1, so that a histogram without counts still has a range.
    Chart5Counts->setRange(0, std::max(1, highest));
    Chart5Counts->applyNiceNumbers(); // whole counts on the ticks
    Chart5->chart()->setTitle("Histogram");
    Chart5->show();
    Chart5->raise();
}

// Stacks the two charts of the checked type into one image, and returns false when encoding or
// writing it fails.
bool TSpcFm::SaveChartBitmap() {
    // The chart sheet may lie behind another page: give it the page's size first.
    if (!GraphTbSht->isVisible()) {
        // A page that is not shown may not have been laid out yet, so the layout is forced here,
        // before the chart sizes are read below.
        GraphTbSht->setGeometry(PageControl1->currentWidget()->geometry());
        GraphTbSht->layout()->invalidate();
        GraphTbSht->layout()->activate();
    }
    const int w = Chart1->width(), h = Chart1->height();
    QImage bitmap(w, 2 * h, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&bitmap);
        const bool pointChart = SpcXRmSBtn->isChecked();
        const QWidget::RenderFlags flags = QWidget::DrawWindowBackground | QWidget::DrawChildren;
        QWidget* upper = pointChart ? Chart2 : Chart1;
        QWidget* lower = pointChart ? Chart4 : Chart3;
        upper->render(&painter, QPoint(0, 0), QRegion(0, 0, w, h), flags);
        // Starting at h + 1 and one row shorter, the lower chart leaves row h white as a divider
        // and still ends at the last row, 2h - 1.
        lower->render(&painter, QPoint(0, h + 1), QRegion(0, 0, w, h - 1), flags);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!bitmap.save(&buffer, "BMP")) return false;
    return tavro::WriteFileAtomically(ChartBitmapPath, bytes.toStdString());
}

void TSpcFm::SpcOutToWordSBtnClick() {
    // The result is not checked, so the export goes ahead even when the bitmap could not be saved.
    SaveChartBitmap();
    ExportWord();
}

void TSpcFm::SpcOutToExcelSBtnClick() {
    SaveChartBitmap();
    ExportExcel();
}
