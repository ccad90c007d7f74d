// The SPC window's chart fill for an item of 12,000 values (subgroups of 5): eight series filled
// in bulk and the control lines placed; it runs at every selection, load and delete.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "spcform.h"

#include <QApplication>
#include <QTabWidget>

namespace {

void BM_FillCharts(benchmark::State& state) {
    TSpcStatistic item;
    item.ItemName = "Circle_Diameter";
    item.Nominal = 25.4;
    item.UpperLimit = 25.43;
    item.LowerLimit = 25.37;
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(25.4, 0.01);
    for (int v = 0; v < 12000; ++v)
        item.AddValue(std::round(noise(rng) * 1e4) / 1e4);
    // Shown with the chart page in front, as the operator sees it.
    TSpcFm form;
    form.Items.push_back(item);
    form.show();
    form.PageControl1->setCurrentWidget(form.GraphTbSht);
    QApplication::processEvents();
    for (auto _ : state) {
        form.FillCharts(form.Items[0]);
        benchmark::DoNotOptimize(form.ChartPointCount);
    }
    state.counters["values"] = 12000;
}
BENCHMARK(BM_FillCharts)->Unit(benchmark::kMillisecond);

} // namespace
