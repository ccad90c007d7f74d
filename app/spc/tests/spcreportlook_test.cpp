// Not a check: writes every SPC report of a plate's items, in every language, into the folder
// $TAVRO_REPORT_LOOK for a developer to open or print (scripts/look-at-reports runs it).
#include "kdmessage.h"
#include "opener.h"
#include "spcreporttesting.h"

#include <QTabWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>

namespace {

// Makes an item whose values scatter normally around mean, rounded to three decimals. Both upper
// and lower come in as positive distances from nominal, and lower is negated for LowerTolerance.
// The fixed seed gives the same values on every run, so the reports of two runs can be compared.
TSpcStatistic Measured(const std::string& name, double nominal, double upper, double lower, double mean,
                       double spread, int count, unsigned seed) {
    TSpcStatistic item = Item(name, 5, nominal, nominal + upper, nominal - lower);
    item.UpperTolerance = upper;
    item.LowerTolerance = -lower;
    std::mt19937 random(seed);
    std::normal_distribution<double> scatter(mean, spread);
    for (int i = 0; i < count; ++i)
        item.AddValue(std::round(scatter(random) * 1000) / 1000);
    return item;
}

// The DISABLED_ prefix makes GoogleTest pass over this one unless disabled tests are asked for.
TEST_F(SpcReportTest, DISABLED_WritesThePlatesSpcReports) {
    const char* out = std::getenv("TAVRO_REPORT_LOOK");
    if (!out) GTEST_SKIP() << "TAVRO_REPORT_LOOK names no folder";
    // Hole 5's diameter first, then the holes' centres as X and Y, as the OK/NG table reads them.
    form.Items.push_back(Measured("Hole 5 diameter", 8, 0.02, 0.01, 8.012, 0.006, 37, 1));
    // Each mean sits 0.01 * (h - 2) off its nominal, from -0.02 to 0.02 within limits of 0.05, and
    // the counts run from 7 to 20, so full and partly filled subgroups both occur.
    const double centres[][2] = {{12, 12}, {68, 12}, {68, 38}, {12, 38}, {40, 25}};
    for (int h = 0; h < 5; ++h)
        for (int axis = 0; axis < 2; ++axis)
            form.Items.push_back(Measured("Hole " + std::to_string(h + 5) + (axis ? " CY" : " CX"),
                                          centres[h][axis], 0.05, 0.05, centres[h][axis] + 0.01 * (h - 2),
                                          0.015, 7 + 3 * h + axis, 10 + 2 * h + axis));
    // Index 3 is "Hole 6 CX", after the diameter and hole 5's two axes. Its upper limit is 68.05,
    // so 68.061 makes the latest value NG.
    form.Items[3].AddValue(68.061); // hole 6's centre measured out of its limits last
    form.show();
    bool can = true;
    form.SpcObjectStrGdSelectCell(0, 1, can);
    form.PageControl1->setCurrentWidget(form.GraphTbSht);
    ASSERT_TRUE(form.SaveChartBitmap());

    const struct {
        const char* name;
        void (*report)(TSpcFm&);
    } reports[] = {{"excel", [](TSpcFm& f) { f.ExportExcel(); }},
                   {"word", [](TSpcFm& f) { f.ExportWord(); }},
                   {"inspection-sheet", [](TSpcFm& f) { f.ExportInspectionSheet(); }},
                   {"ok-ng", [](TSpcFm& f) { f.SpeedButton3Click(); }},
                   {"form", [](TSpcFm& f) { f.Btn_HollisClick(); }}};
    const char* languages[] = {"en", "tc", "sc"};
    std::filesystem::create_directories(out);
    for (int language = 0; language < 3; ++language) {
        MessageTable().SetLanguage(language);
        for (const auto& r : reports) {
            // A new recorder for each report, so that Opened() holds that one file alone.
            tavro::OpenerRecorder recorder;
            r.report(form);
            ASSERT_EQ(recorder.Opened().size(), 1u) << r.name;
            const auto& written = recorder.Opened()[0];
            // The name carries report and language, as in spc-excel-en.xlsx. Overwriting lets a
            // second run use the same folder.
            std::filesystem::copy_file(
                written,
                std::filesystem::path(out) /
                    (std::string("spc-") + r.name + "-" + languages[language] + written.extension().string()),
                std::filesystem::copy_options::overwrite_existing);
        }
    }
    MessageTable().SetLanguage(0);
}

} // namespace
