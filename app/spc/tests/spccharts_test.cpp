/*
 * Checks the histogram classes, the chart series, the limit lines, the axes and the saved chart
 * bitmap of the SPC form. Most tests put an item into a real form with Show, click its buttons or
 * trigger its menu actions, and compare what the charts then hold. Chart1 and Chart3 plot one
 * point per subgroup, Chart2 and Chart4 one per single value. Expected numbers come either from
 * the item's own records or from values small enough to work out by hand.
 */
#include "spcform.h"

#include "formatfloat.h"
#include "kdmessage.h"
#include "spcchartview.h"
#include "spcwindowtesting.h"

#include <QBarSet>
#include <QChartView>
#include <QImage>
#include <QLineSeries>
#include <QTabWidget>
#include <QToolButton>
#include <QValueAxis>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The nominal value is the middle of the limits, 10 for 9.95 to 10.05. The leading :: is needed
// because this function hides the shared helper of the same name, which takes six arguments.
TSpcStatistic Item(int size, double upper, double lower, const std::vector<double>& values) {
    return ::Item("D", size, (upper + lower) / 2, upper, lower, values);
}

// Limits 0 and 0.6 give six classes of width 0.1. A value on an inner bound belongs to the class
// below, so 0.1 counts in the first. Those on the limits, 0.0 and 0.6, and those outside, -0.1 and
// 0.7, are not counted, which leaves 7 of the 11 values. The last value, 0.3000001, is beyond the
// second full subgroup of five and still counts.
TEST(SpcHistogram, ClassesBetweenTheLimitsWithBoundsInTheLowerClass) {
    const TSpcStatistic item =
        Item(5, 0.6, 0, {0.05, 0.1, 0.2, 0.4, 0.5, 0.55, 0.6, 0.0, -0.1, 0.7, 0.3000001});
    const TSpcHistogram h = SpcHistogram(item);
    EXPECT_DOUBLE_EQ(h.Start, 0);
    EXPECT_DOUBLE_EQ(h.Width, 0.1);
    const int want[6] = {2, 1, 0, 2, 1, 1}; // 0.05 0.1 | 0.2 | | 0.3000001 0.4 | 0.5 | 0.55
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(h.Counts[i], want[i]) << "class " << i;
}

// The pairs are upper and lower limit: first equal, then reversed. Values on or between them must
// not be counted either.
TEST(SpcHistogram, LimitsThatEncloseNothingCountNothing) {
    for (const auto& [upper, lower] : {std::pair{1.0, 1.0}, std::pair{0.0, 1.0}}) {
        const TSpcHistogram h = SpcHistogram(Item(2, upper, lower, {0.5, 1.0, 0.0}));
        for (int count : h.Counts)
            EXPECT_EQ(count, 0);
    }
}

// Holds a form with the English interface. The interface member stands before the form, so it is
// set up first and torn down last; the tests compare English titles and labels.
class SpcChartsTest : public ::testing::Test {
protected:
    // Appends the item and then selects the row given by the new item count, so the item just
    // added becomes the current one, also when a test calls this several times.
    void Show(const TSpcStatistic& item) {
        form.Items.push_back(item);
        bool can = true;
        form.SpcObjectStrGdSelectCell(0, form.ItemCount(), can);
    }
    EnglishInterface english;
    TSpcFm form;
};

TEST_F(SpcChartsTest, HistogramButtonShowsTheClassesOfTheCurrentItem) {
    form.Btn_SPChistogram->click(); // no item: nothing
    // The form is never shown here, so isVisible would be false for every widget; isHidden tells
    // whether the chart itself was hidden.
    EXPECT_TRUE(form.Chart5->isHidden());
    Show(Item(5, 0.6, 0, {0.05, 0.1, 0.55, 0.6, 0.3}));
    form.Btn_SPChistogram->setVisible(true);
    form.Btn_SPChistogram->click();
    EXPECT_FALSE(form.Chart5->isHidden());
    // Must hold before the bars are read by index.
    ASSERT_EQ(form.Series1Bars->count(), 6);
    EXPECT_EQ(form.Series1Bars->at(0), 2);
    // Only 0.55 is in the last class, since 0.6 lies on the upper limit and is not counted.
    EXPECT_EQ(form.Series1Bars->at(5), 1);
    EXPECT_EQ(form.Series2->count(), 6);
    // Rows 5 and 6 of the analysis show zeros while the histogram is down.
    form.ShowAnalysis(0);
    EXPECT_EQ(form.SpcAnalysisStrGd.Cell(1, 5), "0.000");
    EXPECT_EQ(form.SpcAnalysisStrGd.Cell(3, 6), "0.000");
    // A chart-type switch hides it again.
    form.SpcXRSBtn->click();
    EXPECT_TRUE(form.Chart5->isHidden());
}

TEST_F(SpcChartsTest, ChartBitmapIsTheChartPairOneAboveTheOther) {
    // The process number keeps test runs at the same time from writing to one file.
    form.ChartBitmapPath =
        std::filesystem::temp_directory_path() / ("tavro_chart_" + std::to_string(::getpid()) + ".bmp");
    Show(Item(5, 10.05, 9.95, {10.0, 10.01, 9.99, 10.02, 9.98, 10.0, 10.03, 9.97, 10.0, 10.01}));
    form.show();
    ASSERT_TRUE(form.SaveChartBitmap());
    QImage bitmap;
    ASSERT_TRUE(bitmap.load(QString::fromStdString(form.ChartBitmapPath.string())));
    EXPECT_EQ(bitmap.width(), form.Chart1->width());
    EXPECT_EQ(bitmap.height(), 2 * form.Chart1->height());
    // Rules out a collapsed layout, where the comparisons of size above would prove little.
    EXPECT_GT(form.Chart1->height(), 50);
    std::filesystem::remove(form.ChartBitmapPath);
}

} // namespace

namespace {

// A series' points as its chart holds them, shown or not.
std::vector<QPointF> Points(const TSpcChartView* chart, QLineSeries* series) {
    const QList<QPointF> points = chart->Points(series);
    return {points.begin(), points.end()};
}

std::vector<double> Xs(const TSpcChartView* chart, QLineSeries* series) {
    std::vector<double> xs;
    for (const QPointF& p : chart->Points(series))
        xs.push_back(p.x());
    return xs;
}

// Both ends are included: Range(1, 11) has eleven values.
std::vector<double> Range(double from, double to) {
    std::vector<double> r;
    for (double x = from; x <= to; ++x)
        r.push_back(x);
    return r;
}

// Skewed subgroups, whose means and medians differ, within base ± 0.05.
std::vector<double> Values(int count, double base = 10) {
    std::vector<double> v;
    for (int i = 0; i < count; ++i) {
        // Over five steps k runs 0, 2, 4, 1, 3, which gives offsets of -0.02, -0.004, 0.044,
        // -0.016 and 0.016. With base 10 the mean is 10.004 and the median 9.996.
        const int k = (i * 7) % 5;
        v.push_back(base + 0.004 * k * k - 0.02);
    }
    return v;
}

// Twelve values in subgroups of five make two records and two open values. The subgroup charts
// therefore get two points each and the value chart twelve. The moving range needs a predecessor,
// so its eleven points start at position 1.
TEST_F(SpcChartsTest, FillPlotsRecordsAndEveryValueAtItsPosition) {
    const std::vector<double> values = Values(12);
    Show(Item(5, 10.05, 9.95, values));
    const TSpcStatistic& item = form.Items[0];
    EXPECT_EQ(form.ChartPointCount, 12);
    EXPECT_EQ(form.ChartLastSubgroup, 1);
    EXPECT_EQ(Points(form.Chart1, form.XSeriesX_R),
              (std::vector<QPointF>{{0, item.Subgroups[0].Mean}, {1, item.Subgroups[1].Mean}}));
    EXPECT_EQ(Points(form.Chart1, form.XSeriesXm_R),
              (std::vector<QPointF>{{0, item.Subgroups[0].Median}, {1, item.Subgroups[1].Median}}));
    ASSERT_NE(item.Subgroups[0].Median, item.Subgroups[0].Mean); // the location series tell them apart
    EXPECT_EQ(Points(form.Chart3, form.RSeriesX_S),
              (std::vector<QPointF>{{0, item.Subgroups[0].StdDev}, {1, item.Subgroups[1].StdDev}}));
    EXPECT_EQ(Points(form.Chart3, form.RSeriesX_R),
              (std::vector<QPointF>{{0, item.Subgroups[0].Range}, {1, item.Subgroups[1].Range}}));
    ASSERT_EQ(form.Chart2->Points(form.XSeriesX_Rm).size(), 12);
    for (int p = 0; p < 12; ++p)
        EXPECT_EQ(form.Chart2->Points(form.XSeriesX_Rm).at(p), QPointF(p, values[p])) << p;
    EXPECT_EQ(Xs(form.Chart4, form.RSeriesX_Rm), Range(1, 11));
    // The series has no point for position 0, so position p is found at index p - 1.
    for (int p = 1; p < 12; ++p)
        EXPECT_DOUBLE_EQ(form.Chart4->Points(form.RSeriesX_Rm).at(p - 1).y(),
                         std::fabs(values[p] - values[p - 1]))
            << p;
    EXPECT_TRUE(form.CLXChartShape->Active);
    EXPECT_TRUE(form.LCLRChartShape->Active);

    // Three values, no subgroup: the values and their ranges, nothing else.
    Show(Item(5, 10.05, 9.95, {10.0, 10.02, 9.99}));
    EXPECT_EQ(form.Chart1->Points(form.XSeriesX_R).size(), 0);
    EXPECT_EQ(form.Chart3->Points(form.RSeriesX_S).size(), 0);
    EXPECT_EQ(Xs(form.Chart2, form.XSeriesX_Rm), Range(0, 2));
    EXPECT_EQ(Xs(form.Chart4, form.RSeriesX_Rm), Range(1, 2));
    EXPECT_EQ(form.ChartPointCount, 3);
    // The last subgroup reads 0 although there is none, so this number alone does not tell whether
    // a record exists.
    EXPECT_EQ(form.ChartLastSubgroup, 0);
    for (TSpcChartView* view : {form.Chart1, form.Chart2, form.Chart3, form.Chart4})
        for (const auto& line : view->Lines())
            EXPECT_FALSE(line->Active);
}

// The two values average 0.12345, which the display format "0.000" shows as 0.123. The line must
// be drawn at the shown value, not at the exact one. Their range of 0.0001 likewise shows as
// 0.000.
TEST_F(SpcChartsTest, LinesSitAtTheShownValueWithTheirLabels) {
    Show(Item(2, 1, 0, {0.1234, 0.1235}));
    const TSpcLimits& lines = form.Items[0].Subgroups[0].XRLimits;
    ASSERT_NEAR(lines.CentreX, 0.12345, 1e-12);
    const TSpcLimitLine* centre = form.CLXChartShape;
    EXPECT_TRUE(centre->Active);
    EXPECT_DOUBLE_EQ(centre->Y0, 0.123);
    EXPECT_DOUBLE_EQ(centre->Y1, 0.123);
    // Centre and upper labels below their lines, the lower one above.
    EXPECT_EQ(centre->Text, (QStringList{"  ", "CLX:0.123"}));
    EXPECT_EQ(
        form.UCLXChartShape->Text,
        (QStringList{"  ", "UCLX:" + QString::fromStdString(tavro::FormatFloat("0.000", lines.UpperX))}));
    EXPECT_EQ(
        form.LCLXChartShape->Text,
        (QStringList{"LCLX:" + QString::fromStdString(tavro::FormatFloat("0.000", lines.LowerX)), "  "}));
    EXPECT_EQ(form.CLRChartShape->Text, (QStringList{"  ", "CLR:0.000"}));
    EXPECT_EQ(form.Chart1->LeftAxis->labelFormat(), "%.3f");
    // The left axis spans the points and the three lines.
    EXPECT_LE(form.Chart1->LeftAxis->min(), lines.LowerX);
    EXPECT_GE(form.Chart1->LeftAxis->max(), lines.UpperX);

    EXPECT_DOUBLE_EQ(form.RoundToDisplay(0.12345), 0.123);
    // No decimals: the results show rounding to the nearest whole number, as cutting off would
    // turn -0.6 into 0. The format is changed in the message table itself, so it is put back at
    // the end.
    MessageTable().NumberFormat = "0.";
    EXPECT_DOUBLE_EQ(form.RoundToDisplay(12.345), 12);
    EXPECT_DOUBLE_EQ(form.RoundToDisplay(-0.6), -1);
    MessageTable().NumberFormat = "0.000";
}

TEST_F(SpcChartsTest, XRmLinesComeFromTheLastPositionOfTheRecord) {
    Show(Item(3, 10.05, 9.95, {10.00, 10.02, 9.99}));
    // Two values: mean 10.01 and moving range 0.02, so 10.01 + 2.66 * 0.02 = 10.0632.
    EXPECT_NEAR(form.Items[0].Subgroups[0].PointLimits[1].UpperX, 10.0632, 1e-9);
    // Three values: mean 10.003333 and mean moving range (0.02 + 0.03) / 2 = 0.025, so the upper
    // line is 10.003333 + 0.0665 = 10.069833.
    EXPECT_NEAR(form.Items[0].Subgroups[0].PointLimits[2].UpperX, 10.069833, 1e-6);
    EXPECT_EQ(form.XSeriesX_Rm->count(), 0); // hidden: held back until shown
    form.SpcXRmSBtn->click();
    // The window is not open, so the question is whether the chart would be visible if its tab
    // were.
    EXPECT_FALSE(form.Chart1->isVisibleTo(form.GraphTbSht));
    EXPECT_TRUE(form.XSeriesX_Rm->isVisible());
    EXPECT_EQ(form.XSeriesX_Rm->count(), 3);
    EXPECT_EQ(form.RSeriesX_Rm->count(), 2);
    EXPECT_FALSE(form.XSeriesX_R->isVisible());
    EXPECT_EQ(form.Chart2->chart()->title(), "X_Rm Chart: X Chart");
    EXPECT_EQ(form.Chart4->chart()->title(), "X_Rm Chart: R Chart");
    EXPECT_TRUE(form.UCLXChartShape1->Active);
    // The limit of the last position, 10.069833, rounded for display; the one before it would give
    // 10.063.
    EXPECT_DOUBLE_EQ(form.UCLXChartShape1->Y0, 10.070);
    EXPECT_EQ(form.UCLXChartShape1->Text.last(), "UCLX:10.070");
    EXPECT_EQ(form.CLRChartShape1->Text.last(), "CLR:0.025");
    EXPECT_EQ(form.SpcAnalysisStrGd.Cell(3, 5), "10.070");
    // Back to X-R.
    form.SpcXRSBtn->click();
    EXPECT_TRUE(form.Chart1->isVisibleTo(form.GraphTbSht));
    EXPECT_EQ(form.Chart1->chart()->title(), "X_R Chart: X Chart");
}

// With 21 records and one open value the positions run from 0 to 42, and the X-Rm lines reach the
// axis end at 42. With 22 records the axis runs to 44, but the lines stop at 43, the last position
// of the last record. The X-R lines end at the last subgroup in both cases.
TEST_F(SpcChartsTest, LinesRunToTheAxisEndWhileTheChartIsShort) {
    struct Case {
        int records;
        double xrEnd, xrmEnd; // with one open value after the records (size 2)
    };
    const Case cases[] = {{21, 20, 42}, {22, 21, 43}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records);
        Show(Item(2, 10.05, 9.95, Values(2 * c.records + 1)));
        EXPECT_EQ(form.ChartLastSubgroup, c.records - 1);
        EXPECT_DOUBLE_EQ(form.CLXChartShape->X0, 0);
        EXPECT_DOUBLE_EQ(form.CLXChartShape->X1, c.xrEnd);
        EXPECT_DOUBLE_EQ(form.LCLRChartShape->X1, c.xrEnd);
        form.SpcXRmSBtn->click();
        EXPECT_DOUBLE_EQ(form.CLXChartShape1->X0, 0);
        EXPECT_DOUBLE_EQ(form.CLXChartShape1->X1, c.xrmEnd);
        EXPECT_DOUBLE_EQ(form.UCLRChartShape1->X1, c.xrmEnd);
        EXPECT_DOUBLE_EQ(form.Chart2->BottomAxis->max(), 2 * c.records);
    }
}

TEST_F(SpcChartsTest, SwitchesDrawTheNewTypesLinesWhenThereIsARecord) {
    // The button is pressed in, but the title stays empty and the X-R series stays visible.
    form.SpcXmRSBtn->click(); // no item: the button alone
    EXPECT_TRUE(form.SpcXmRSBtn->isChecked());
    EXPECT_EQ(form.Chart1->chart()->title(), "");
    EXPECT_TRUE(form.XSeriesX_R->isVisible());

    Show(Item(4, 10.05, 9.95, {10.0, 10.02, 9.99, 10.04}));
    // Selecting an item returns to the X-R chart, whichever button was pressed before.
    EXPECT_TRUE(form.SpcXRSBtn->isChecked());
    const TSpcBasicStatistic& record = form.Items[0].Subgroups[0];
    EXPECT_DOUBLE_EQ(form.CLXChartShape->Y0, form.RoundToDisplay(record.XRLimits.CentreX));
    form.SpcXmRSBtn->click();
    EXPECT_EQ(form.Chart1->chart()->title(), "Xm_R Chart: X Chart");
    EXPECT_TRUE(form.XSeriesXm_R->isVisible());
    EXPECT_FALSE(form.XSeriesX_R->isVisible());
    // The expected value comes from the limits the record keeps for this chart type, so lines left
    // over from X-R would fail wherever the two differ.
    EXPECT_DOUBLE_EQ(form.CLXChartShape->Y0, form.RoundToDisplay(record.XmRLimits.CentreX));
    EXPECT_DOUBLE_EQ(form.UCLXChartShape->Y0, form.RoundToDisplay(record.XmRLimits.UpperX));
    form.SpcXSSBtn->click();
    EXPECT_DOUBLE_EQ(form.CLRChartShape->Y0, form.RoundToDisplay(record.XSLimits.CentreR));
    // The lower chart's centre line keeps the label "CLR" for X-S too.
    EXPECT_EQ(form.CLRChartShape->Text.last().left(4), "CLR:");

    // Values only: X-Rm shows them and draws no lines.
    Show(Item(5, 10.05, 9.95, {10.0, 10.02, 9.99}));
    form.SpcXRmSBtn->click();
    EXPECT_EQ(form.Chart2->Points(form.XSeriesX_Rm).size(), 3);
    for (const auto& line : form.Chart2->Lines())
        EXPECT_FALSE(line->Active);
}

TEST_F(SpcChartsTest, FullViewFitsTheBottomAxesToTheirSeries) {
    Show(Item(5, 10.05, 9.95, {10.0, 10.02, 9.99}));
    form.XFullView1->trigger(); // no subgroup: nothing
    EXPECT_TRUE(form.Chart2->BottomAutomatic);

    Show(Item(5, 10.05, 9.95, Values(7)));
    // Seven values make one record and two open values: the value chart spans 0 to 6, and the
    // moving ranges start at 1.
    form.XFullView1->trigger();
    for (TSpcChartView* view : {form.Chart1, form.Chart2, form.Chart3, form.Chart4})
        EXPECT_FALSE(view->BottomAutomatic);
    // One record: a single point gets room on both sides.
    EXPECT_DOUBLE_EQ(form.Chart1->BottomAxis->min(), -1);
    EXPECT_DOUBLE_EQ(form.Chart1->BottomAxis->max(), 1);
    EXPECT_DOUBLE_EQ(form.Chart2->BottomAxis->min(), 0);
    EXPECT_DOUBLE_EQ(form.Chart2->BottomAxis->max(), 6);
    EXPECT_DOUBLE_EQ(form.Chart4->BottomAxis->min(), 1);

    // A subgroup posted after the fill: its points are not there, the axes stay as they were.
    Show(Item(5, 10.05, 9.95, {10.0, 10.02, 9.99, 10.01}));
    // The fifth value completes the subgroup behind the form's back, so the item has a record that
    // the charts have not been filled with.
    form.Items.back().AddValue(10.0);
    form.XFullView1->trigger();
    EXPECT_TRUE(form.Chart1->BottomAutomatic);

    // "3DView" draws the charts with depth: a shaded wall stands above and right of the plot
    // area, and each series casts a lighter copy; "2DView" gives the flat picture back.
    Show(Item(5, 10.05, 9.95, Values(15)));
    TSpcChartView* view = form.Chart1;
    // A fixed size makes the three pictures comparable pixel by pixel.
    view->resize(500, 300);
    const QImage flat = view->grab().toImage();
    form.X3DView1->trigger();
    EXPECT_TRUE(form.Chart3->View3D);
    const QImage deep = view->grab().toImage();
    const QRectF plot = view->chart()->plotArea();
    // A point above the middle of the plot area's top edge, half the depth up and to the right, so
    // it lies inside the strip of wall the 3D view adds.
    const QPoint wall = (plot.topRight() + QPointF(TSpcChartView::kDepth / 2, -TSpcChartView::kDepth / 2 + 0.5) +
                         QPointF(-plot.width() / 2, 0)).toPoint();
    EXPECT_NE(deep.pixelColor(wall), flat.pixelColor(wall));
    EXPECT_LT(deep.pixelColor(wall).lightness(), 240);
    EXPECT_NE(deep, flat);
    form.X2DView1->trigger();
    EXPECT_FALSE(form.Chart3->View3D);
    // Going back must leave no trace of the depth, so the pictures have to be identical.
    EXPECT_EQ(view->grab().toImage(), flat);
}

// Pixels of one colour on a row of a picture.
int CountOnRow(const QImage& picture, int y, const QColor& colour) {
    // Counts exact matches only; a pixel blended with its neighbours does not count.
    int count = 0;
    for (int x = 0; x < picture.width(); ++x)
        count += picture.pixelColor(x, y) == colour;
    return count;
}

TEST_F(SpcChartsTest, ChartBitmapShowsTheLinesWhereTheChartMapsThem) {
    form.ChartBitmapPath =
        std::filesystem::temp_directory_path() / ("tavro_lines_" + std::to_string(::getpid()) + ".bmp");
    Show(Item(5, 10.05, 9.95, Values(20)));
    form.show();
    form.PageControl1->setCurrentWidget(form.GraphTbSht);
    ASSERT_TRUE(form.SaveChartBitmap());
    QImage picture(QString::fromStdString(form.ChartBitmapPath.string()));
    picture = picture.convertToFormat(QImage::Format_RGB32);
    const TSpcLimitLine* lines[] = {form.CLXChartShape, form.UCLXChartShape, form.LCLXChartShape};
    // Red for the centre line, green for the upper and lower limits, in the order of the array
    // above.
    const QColor colours[] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 255, 0)};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Takes the middle of the line. Chart1 is the upper half of the bitmap, so its pixel rows
        // serve for the picture without an offset.
        const QPointF at = form.Chart1->PixelOf({0.5 * (lines[i]->X0 + lines[i]->X1), lines[i]->Y0});
        const int row = static_cast<int>(std::lround(at.y()));
        int best = 0;
        // One row of tolerance on either side, as rounding may move a thin line.
        for (int y = row - 1; y <= row + 1; ++y)
            best = std::max(best, CountOnRow(picture, y, colours[i]));
        // A quarter of the width is more than stray pixels of the same colour would fill.
        EXPECT_GT(best, picture.width() / 4);
    }

    form.SpcXRmSBtn->click();
    ASSERT_TRUE(form.SaveChartBitmap());
    picture =
        QImage(QString::fromStdString(form.ChartBitmapPath.string())).convertToFormat(QImage::Format_RGB32);
    // Each half holds one chart of the X-Rm pair. Enough magenta in both shows that the bitmap
    // follows the switch and that neither chart is missing.
    const int half = picture.height() / 2;
    int upper = 0, lower = 0;
    for (int y = 0; y < picture.height(); ++y)
        (y < half ? upper : lower) += CountOnRow(picture, y, QColor(255, 0, 255));
    EXPECT_GT(upper, 50);
    EXPECT_GT(lower, 50);
    std::filesystem::remove(form.ChartBitmapPath);
}

} // namespace
