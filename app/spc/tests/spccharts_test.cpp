#include "spcform.h"

#include "kdmessage.h"
#include "spcchartview.h"
#include "spcwindowtesting.h"

#include <QBarSet>
#include <QChartView>
#include <QToolButton>
#include <unistd.h>
#include <QImage>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

TSpcStatistic Item(int size, double upper, double lower, const std::vector<double>& values) {
    return ::Item("D", size, (upper + lower) / 2, upper, lower, values);
}

TEST(SpcHistogram, ClassesBetweenTheLimitsWithBoundsInTheLowerClass) {
    const TSpcStatistic item = Item(5, 0.6, 0, {0.05, 0.1, 0.2, 0.4, 0.5, 0.55, 0.6, 0.0, -0.1, 0.7, 0.3000001});
    const TSpcHistogram h = SpcHistogram(item);
    EXPECT_DOUBLE_EQ(h.Start, 0);
    EXPECT_DOUBLE_EQ(h.Width, 0.1);
    const int want[6] = {2, 1, 0, 2, 1, 1}; // 0.05 0.1 | 0.2 | | 0.3000001 0.4 | 0.5 | 0.55
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(h.Counts[i], want[i]) << "class " << i;
}

TEST(SpcHistogram, LimitsThatEncloseNothingCountNothing) {
    for (const auto& [upper, lower] : {std::pair{1.0, 1.0}, std::pair{0.0, 1.0}}) {
        const TSpcHistogram h = SpcHistogram(Item(2, upper, lower, {0.5, 1.0, 0.0}));
        for (int count : h.Counts)
            EXPECT_EQ(count, 0);
    }
}

class SpcChartsTest : public ::testing::Test {
protected:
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
    EXPECT_TRUE(form.Chart5->isHidden());
    Show(Item(5, 0.6, 0, {0.05, 0.1, 0.55, 0.6, 0.3}));
    form.Btn_SPChistogram->setVisible(true);
    form.Btn_SPChistogram->click();
    EXPECT_FALSE(form.Chart5->isHidden());
    ASSERT_EQ(form.Series1Bars->count(), 6);
    EXPECT_EQ(form.Series1Bars->at(0), 2);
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
    form.ChartBitmapPath = std::filesystem::temp_directory_path() / ("tavro_chart_" + std::to_string(::getpid()) + ".bmp");
    Show(Item(5, 10.05, 9.95, {10.0, 10.01, 9.99, 10.02, 9.98, 10.0, 10.03, 9.97, 10.0, 10.01}));
    form.show();
    ASSERT_TRUE(form.SaveChartBitmap());
    QImage bitmap;
    ASSERT_TRUE(bitmap.load(QString::fromStdString(form.ChartBitmapPath.string())));
    EXPECT_EQ(bitmap.width(), form.Chart1->width());
    EXPECT_EQ(bitmap.height(), 2 * form.Chart1->height());
    EXPECT_GT(form.Chart1->height(), 50);
    std::filesystem::remove(form.ChartBitmapPath);
}

} // namespace
