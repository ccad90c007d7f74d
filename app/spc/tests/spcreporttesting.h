#pragma once
// Shared by the SPC report tests.

#include "localclock.h"
#include "officepackage.h"
#include "opener.h"
#include "spcform.h"
#include "spcwindowtesting.h"

#include <QImage>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using tavro::office::testing::Package;
using tavro::office::testing::ReadSheet;

// A report fixture: a private machine folder, English texts, a clock at 00:30 local on 1 March
// 2026 (23:30 universal time on 28 February) and the desktop's opener recorded.
class SpcReportTest : public ::testing::Test {
protected:
    void Add(const TSpcStatistic& item) {
        form.Items.push_back(item);
        form.CurrentItem = static_cast<int>(form.Items.size()) - 1;
    }
    void WriteChart(int w, int h) {
        QImage chart(w, h, QImage::Format_RGB32);
        chart.fill(Qt::white);
        ASSERT_TRUE(chart.save(QString::fromStdString(form.ChartBitmapPath.string()), "BMP"));
    }
    // The one report written, checked to open without repair.
    Package Opened() {
        EXPECT_EQ(opener.Opened().size(), 1u);
        Package package(opener.Opened().empty() ? fs::path() : opener.Opened().back());
        const auto problems = package.Problems();
        EXPECT_TRUE(problems.empty()) << problems.front();
        return package;
    }
    ReadSheet Excel() {
        return Written([this] { form.ExportExcel(); });
    }
    // The one sheet of the workbook a report wrote.
    template <typename Report> ReadSheet Written(Report report) {
        report();
        const auto sheets = tavro::office::testing::ReadWorkbook(Opened());
        EXPECT_EQ(sheets.size(), 1u);
        if (sheets.empty()) return {};
        const ReadSheet& sheet = sheets[0];
        EXPECT_TRUE(sheet.ValuesHiddenInMerges().empty());
        // Every figure a number, no picture over one, nothing cut, and an A4 page the sheet fits
        // across (a wide inspection sheet: pages across).
        EXPECT_TRUE(sheet.NumbersAsText().empty()) << sheet.NumbersAsText().front();
        EXPECT_TRUE(sheet.ValuesUnderPictures().empty()) << sheet.ValuesUnderPictures().front();
        EXPECT_TRUE(sheet.CutTexts().empty()) << sheet.CutTexts().front();
        EXPECT_EQ(sheet.Page.PaperSize, 9);
        EXPECT_TRUE(sheet.Page.FitToPage);
        EXPECT_GE(sheet.Page.FitToWidth, 1);
        return sheet;
    }
    tavro::office::testing::ReadDocument Word() {
        form.ExportWord();
        return tavro::office::testing::ReadWordDocument(Opened());
    }
    static bool Centred(const ReadSheet& s, const std::string& a1) {
        const auto* c = s.Find(a1);
        return c && c->Style.Horizontal == "center" && c->Style.Vertical == "center";
    }
    // Values 1, 2, 3, … of an item of size n with limits wide around them.
    static TSpcStatistic Counting(int size, int count) {
        std::vector<double> values;
        for (int i = 1; i <= count; ++i)
            values.push_back(i);
        return Item("Length", size, 3, 100, -100, values);
    }

    tavro::office::testing::ScopedMachineFolder home; // before the window, which takes its chart path
    EnglishInterface english;
    tavro::SetClock clock{1772321400, 3600};
    tavro::OpenerRecorder opener;
    TSpcFm form;
};
