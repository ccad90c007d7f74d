#include "formatfloat.h"
#include "services.h"
#include "spcreporttesting.h"
#include "wait.h"
#include "workbook.h"

#include <QToolButton>

namespace {

std::string Column(std::size_t col) {
    return tavro::office::ColumnLetters(static_cast<int>(col));
}

// An item whose values run from 1 by 1.
TSpcStatistic Numbered(const std::string& name, int size, int count, double nominal = 10) {
    std::vector<double> values;
    for (int i = 1; i <= count; ++i)
        values.push_back(i);
    return Item(name, size, nominal, nominal + 0.05, nominal - 0.05, values);
}

TEST_F(SpcReportTest, InspectionSheetRowsHoldEveryValueInMeasuringOrder) {
    Add(Numbered("A", 3, 7));
    Add(Numbered("B", 5, 12));
    Add(Numbered("C", 5, 0));
    WriteChart(50, 40);
    tavro::WaitScript waits;
    const ReadSheet s = Written([this] { form.SpeedButton2Click(); });

    const std::vector<std::vector<std::string>> head = {
        {"Name", "", "2026/3/1"},
        {"某大公司品檢報告Report", ""},
        {"客戶名稱 Customer", "", "", "", "", "", "", "品檢員 Checker", ""},
        {"品名 Part Name", "", "", "", "", "", "", "品號 Part No.", ""},
        {"序號 No.", "標準值 Standard", "上限 Upper Limit", "下限 Lower Limit", "檢驗值 Value", ""},
        {"", "", "", "", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", ""},
    };
    for (std::size_t r = 0; r < head.size(); ++r)
        for (std::size_t c = 0; c < head[r].size(); ++c) {
            const std::string a1 = Column(c) + std::to_string(r + 1);
            EXPECT_EQ(s.Shown(a1), head[r][c]) << a1;
            EXPECT_EQ(Centred(s, a1), c > 0) << a1;
        }
    EXPECT_FALSE(s.Find("C2"));
    EXPECT_EQ(s.Shown("A7"), "1");
    EXPECT_EQ(s.Shown("B7"), "10.000");
    EXPECT_EQ(s.Shown("C7"), "10.050");
    EXPECT_EQ(s.Shown("D7"), "9.950");
    for (int v = 1; v <= 7; ++v)
        EXPECT_EQ(s.Shown(Column(3 + v) + "7"), tavro::FormatFloat("0.000", v));
    EXPECT_TRUE(Centred(s, "L7") && s.Shown("L7").empty());
    EXPECT_EQ(s.Shown("A8"), "2");
    EXPECT_EQ(s.Shown("P8"), "12.000");
    EXPECT_TRUE(Centred(s, "Q8") && s.Shown("Q8").empty());
    EXPECT_EQ(s.Shown("D9"), "9.950");
    EXPECT_EQ(s.Shown("E9"), "");
    for (int c = 1; c <= 13; ++c) // 15 wide, wider where a heading needs it
        EXPECT_GE(s.ColumnWidths.at(c), 15 - 1.0 / 7);
    ASSERT_EQ(s.Pictures.size(), 1u);
    EXPECT_EQ(s.Pictures[0].Anchor, "A11"); // below the items
    EXPECT_TRUE(s.Page.Landscape);
    ASSERT_EQ(waits.Calls().size(), 1u);
    EXPECT_EQ(waits.Calls()[0].texts, (std::vector<std::string>{"1 / 3", "2 / 3", "3 / 3"}));
    // The button stays hidden.
    EXPECT_TRUE(form.SpeedButton2->isHidden());
}

// Three dozen values of an item would print at a third of their size on one page: the sheet
// spreads over the fewest pages across that keep it at 60 %, numbered across first, each with the
// head rows and the item's number and specification.
TEST_F(SpcReportTest, InspectionSheetOfManyValuesSpreadsOverPagesAcrossReadably) {
    Add(Numbered("Diameter", 5, 37));
    const ReadSheet s = Written([this] { form.SpeedButton2Click(); });
    EXPECT_EQ(s.Shown("AO7"), tavro::FormatFloat("0.000", 37));
    // A to AO in pixels, as the office program draws the columns, and A to D on every page.
    const auto px = [&](int first, int last) {
        double width = 0;
        for (int c = first; c <= last; ++c)
            width += (s.ColumnWidths.count(c) ? s.ColumnWidths.at(c) : 8.43) * 7 + 5;
        return width;
    };
    const auto printed = [&](int pages) { return 0.6 * (px(1, 41) + pages * px(1, 4)); };
    const double page = (11.69 - 1.4) * 96;
    EXPECT_GE(s.Page.FitToWidth * page, printed(s.Page.FitToWidth));
    EXPECT_LT((s.Page.FitToWidth - 1) * page, printed(s.Page.FitToWidth - 1));
    EXPECT_GE(s.Page.FitToWidth, 2);
    EXPECT_TRUE(s.Page.Across);
    EXPECT_EQ(s.Page.PrintTitles, "$A:$D,$1:$6");
}

TEST_F(SpcReportTest, InspectionSheetRowsStopAtTheLastColumnAndTheItemsCutAreNamed) {
    Add(Numbered("Long", 2, 16400));
    Add(Numbered("Short", 2, 2));
    tavro::WaitScript waits;
    tavro::MessageBoxRecorder boxes;
    const ReadSheet s = Written([this] { form.ExportInspectionSheet(); });
    EXPECT_EQ(s.Shown("XFD7"), tavro::FormatFloat("0.000", 16380));
    EXPECT_EQ(s.Shown("F8"), "2.000");
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_NE(boxes.Calls()[0].text.find("1 Long"), std::string::npos);
    EXPECT_EQ(boxes.Calls()[0].text.find("Short"), std::string::npos);
}

TEST_F(SpcReportTest, OkNgTableShowsTheLatestValueAndItsVerdict) {
    Add(Numbered("a", 5, 7));                     // 3X: the 7th value
    Add(Numbered("b", 5, 5));                     // 3Y: the 5th, its subgroup just completed
    Add(Numbered("c", 5, 10));                    // 4X: the 10th
    Add(Numbered("d", 5, 0));                     // 4Y: none
    Add(Item("e", 5, 10, 10.05, 9.95, {10.05}));  // 5X: on the limit
    Add(Item("f", 5, 10, 10.05, 9.95, {10.051})); // 5Y: just above
    const ReadSheet s = Written([this] { form.SpeedButton3Click(); });

    const std::vector<std::string> row1 = {"Name", "", "2026/3/1"};
    const std::vector<std::string> row2 = {"NO.", "Standard Value", "Tolerance", "Measured Value", "OK / NG",
                                           ""};
    for (std::size_t c = 0; c < row2.size(); ++c) {
        EXPECT_EQ(s.Shown(Column(c) + "2"), row2[c]);
        EXPECT_TRUE(Centred(s, Column(c) + "2"));
        if (c < row1.size()) {
            EXPECT_EQ(s.Shown(Column(c) + "1"), row1[c]);
        }
    }
    struct Row {
        const char* label;
        const char* measured;
        const char* verdict;
        const char* colour;
    } rows[] = {{"3X", "7.000", "NG", "FFFF0000"},  {"3Y", "5.000", "NG", "FFFF0000"},
                {"4X", "10.000", "OK", "FF000000"}, {"4Y", "", "", ""},
                {"5X", "10.050", "OK", "FF000000"}, {"5Y", "10.051", "NG", "FFFF0000"}};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const std::string r = std::to_string(3 + i);
        EXPECT_EQ(s.Shown("A" + r), rows[i].label);
        EXPECT_EQ(s.Shown("B" + r), "10.000");
        EXPECT_EQ(s.Shown("C" + r), "±0.050");
        EXPECT_EQ(s.Shown("D" + r), rows[i].measured) << r;
        EXPECT_TRUE(Centred(s, "D" + r));
        EXPECT_EQ(s.Shown("E" + r), rows[i].verdict) << r;
        if (*rows[i].verdict) {
            EXPECT_EQ(s.Find("E" + r)->Style.FontColor, rows[i].colour) << r;
        }
    }
    EXPECT_FALSE(s.Page.Landscape); // one portrait page wide, the verdicts on it
    EXPECT_TRUE(form.SpeedButton3->isHidden());
    EXPECT_FALSE(form.SpeedButton3->isEnabled());
}

TEST_F(SpcReportTest, InspectionFormOfAnEmptyListIsTheWholeFramedForm) {
    const ReadSheet s = Written([this] { form.Btn_HollisClick(); });
    EXPECT_EQ(s.Name, "成型首件板測量記錄表");
    std::vector<std::string> merges = s.Merges;
    std::sort(merges.begin(), merges.end());
    std::vector<std::string> expected = {"A1:L1", "A3:D3", "H3:J3", "K3:L3", "A4:A5", "B4:C4",  "D4:E4",
                                         "F4:F5", "G4:G5", "H4:I4", "J4:K4", "L4:L5", "A31:L39"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(merges, expected);
    EXPECT_EQ(s.Shown("A1"), "成型首件板測量記錄表");
    EXPECT_EQ(s.Find("A1")->Style.Horizontal, "center");
    EXPECT_EQ(s.Find("A1")->Style.FontName, "細明體");
    EXPECT_EQ(s.Find("A1")->Style.FontSize, 20);
    const std::vector<std::pair<const char*, const char*>> texts = {
        {"H2", "日期:"},
        {"I2", "2026/3/1"},
        {"K2", "時間:"},
        {"L2", "0:30:0"},
        {"A3", "廠內料號:"},
        {"E3", "外型公差"},
        {"H3", "ROUTER:"},
        {"K3", "MM"},
        {"A4", "NO"},
        {"G4", "NO"},
        {"B4", "規格"},
        {"H4", "規格"},
        {"D4", "檢驗"},
        {"J4", "檢驗"},
        {"F4", "OK     NG"},
        {"L4", "OK     NG"},
        {"B5", "呎寸"},
        {"C5", "Tolerance"},
        {"D5", "呎寸"},
        {"E5", "Tolerance"},
        {"K5", "Tolerance"},
        {"B40", "核准:_______________"},
        {"I40", "檢驗者:_______________"},
        {"A31", "備註:P.S.呎寸超出公差者以紅筆著明呎寸及超出規格之數值."}};
    for (const auto& [a1, text] : texts)
        EXPECT_EQ(s.Shown(a1), text) << a1;
    for (const char* a1 : {"H2", "B4", "J4", "B5", "K5"})
        EXPECT_EQ(s.Find(a1)->Style.Horizontal, "center") << a1;
    EXPECT_EQ(s.Find("A31")->Style.Vertical, "top");
    for (int r = 3; r <= 39; ++r)
        for (int c = 0; c < 12; ++c) {
            const std::string a1 = Column(c) + std::to_string(r);
            const auto* cell = s.Find(a1);
            EXPECT_TRUE(cell && cell->Style.Border) << a1;
            EXPECT_EQ(cell && cell->Style.Diagonal, a1 == "F4" || a1 == "L4") << a1;
        }
    for (int r = 3; r <= 30; ++r)
        EXPECT_EQ(s.RowHeights.count(r) ? s.RowHeights.at(r) : 0, 20) << r;
    EXPECT_FALSE(s.RowHeights.count(31));
    EXPECT_NEAR(s.ColumnWidths.at(1), 3.13, 1.0 / 7);
    EXPECT_NEAR(s.ColumnWidths.at(7), 3.13, 1.0 / 7);
    EXPECT_FALSE(s.ColumnWidths.count(2));
    // The whole form on one portrait page: the title's row as high as its 20 points need, the
    // tolerance columns wide enough for "0.010 / -0.010", the verdicts for "OK     NG".
    EXPECT_GE(s.RowHeights.at(1), 26);
    for (const int c : {3, 9})
        EXPECT_NEAR(s.ColumnWidths.at(c), 14, 1.0 / 7) << c;
    for (const int c : {6, 12})
        EXPECT_NEAR(s.ColumnWidths.at(c), 10, 1.0 / 7) << c;
    EXPECT_FALSE(s.Page.Landscape);
    EXPECT_EQ(s.Page.FitToHeight, 1);
    EXPECT_EQ(opener.Opened()[0].filename(), "Inspection form 2026-03-01 00-30-00.xlsx");
}

TEST_F(SpcReportTest, InspectionFormListsFiftyItemsInTwoHalves) {
    for (int i = 0; i < 51; ++i)
        Add(Item("i", 5, 10, 10.05, 9.95));
    form.Items[0] = Item("first", 5, 10, 10.05, 9.95, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10.05});
    form.Items[0].UpperTolerance = 0.05;
    form.Items[0].LowerTolerance = -0.03;
    form.Items[1] = Item("low", 5, 10, 10.05, 9.95, {9.95});
    form.Items[25] = Item("right", 5, 10, 10.05, 9.95, {10.051});
    const ReadSheet s = Written([this] { form.Btn_HollisClick(); });

    EXPECT_EQ(s.Shown("A6"), "1");
    EXPECT_EQ(s.Shown("A30"), "25");
    EXPECT_EQ(s.Shown("G6"), "26");
    EXPECT_EQ(s.Shown("G30"), "50");
    EXPECT_EQ(s.Shown("B6"), "10.000");
    EXPECT_EQ(s.Shown("C6"), "0.050 / -0.030");
    EXPECT_EQ(s.Find("C6")->Style.FontSize, 10);
    // The tenth value completed a subgroup and is still the latest.
    EXPECT_TRUE(s.Find("D6")->Number);
    EXPECT_DOUBLE_EQ(std::stod(s.Shown("D6")), 10.05);
    EXPECT_EQ(s.Shown("F6"), "OK");
    EXPECT_EQ(s.Find("F6")->Style.FontColor, "FF000000");
    EXPECT_EQ(s.Shown("F7"), "OK"); // on the lower limit
    EXPECT_TRUE(s.Find("J6")->Number);
    EXPECT_EQ(s.Shown("J6"), "10.051");
    EXPECT_EQ(s.Shown("L6"), "NG");
    EXPECT_EQ(s.Find("L6")->Style.FontColor, "FFFF0000");
    EXPECT_EQ(s.Shown("D8"), ""); // no values: no measurement, no verdict
    EXPECT_EQ(s.Shown("F8"), "");
    // Centred under their headings, so that the nominal and the tolerance beside it keep apart;
    // the verdict heading in the middle of its cell, the stroke between its two words.
    for (const char* a1 : {"B6", "C6", "D6", "F6", "H6", "I6", "J6", "L6"})
        EXPECT_EQ(s.Find(a1)->Style.Horizontal, "center") << a1;
    for (const char* a1 : {"F4", "L4"})
        EXPECT_TRUE(Centred(s, a1)) << a1;
    for (const auto& [a1, cell] : s.Cells)
        EXPECT_NE(cell.Value, "51") << a1;
    EXPECT_TRUE(form.Btn_Hollis->isVisibleTo(&form));
}

// Every SPC workbook as another reader (openpyxl) takes it: the figures numbers it can compute
// with, the chart over no figure, and an A4 page the sheet is scaled to fit across.
TEST_F(SpcReportTest, EveryWorkbookReadsInAnotherReaderWithNumbersAndAFreeChart) {
    TSpcStatistic item = Counting(5, 23);
    item.OutCount = 3;
    item.OutRatio = 3.0 / 23;
    Add(item);
    Add(Numbered("B", 3, 8));
    WriteChart(700, 562);
    tavro::WaitScript waits;
    const struct {
        const char* name;
        void (TSpcFm::*report)();
        bool chart;
    } reports[] = {
        {"SPC report", &TSpcFm::ExportExcel, true},
        {"inspection sheet", &TSpcFm::SpeedButton2Click, true},
        {"OK/NG table", &TSpcFm::SpeedButton3Click, false},
        {"customer form", &TSpcFm::Btn_HollisClick, false},
    };
    for (const auto& r : reports) {
        SCOPED_TRACE(r.name);
        tavro::OpenerRecorder opened;
        (form.*r.report)();
        ASSERT_EQ(opened.Opened().size(), 1u);
        const std::vector<std::string> lines = tavro::office::testing::CheckWithOpenpyxl(opened.Opened()[0]);
        ASSERT_GE(lines.size(), 4u) << (lines.empty() ? "" : lines[0]);
        // A4, fitted one page wide (None: the file's default 1), as many pages down as it takes or,
        // for the form, one; the inspection sheet's 23 values two pages wide.
        const std::string pages = r.report == &TSpcFm::Btn_HollisClick     ? " 9 True None None"
                                  : r.report == &TSpcFm::SpeedButton2Click ? " 9 True 2 0"
                                                                           : " 9 True None 0";
        EXPECT_TRUE(lines[1].starts_with("PAGE ") && lines[1].ends_with(pages)) << lines[1];
        EXPECT_GT(std::stoi(lines[2].substr(8)), 0) << lines[2];
        EXPECT_EQ(lines[3], "NUMBERTEXT");
        EXPECT_EQ(lines.size(), r.chart ? 6u : 4u);
        if (r.chart) {
            EXPECT_TRUE(lines[4].starts_with("PICTURE A")) << lines[4];
            EXPECT_EQ(lines[5], "UNDER");
        }
    }
}

// Every SPC report of an item of a few dozen values, in each language: no text or figure cut in
// the workbooks, no word broken in the Word report's table, whose heading is on every page.
TEST_F(SpcReportTest, EveryReportReadsWholeInEachLanguage) {
    TSpcStatistic item = Item("Hole 5 diameter", 5, 8, 8.02, 7.99);
    for (int i = 0; i < 37; ++i)
        item.AddValue(8.0 + 0.001 * ((i * 7) % 23));
    Add(item);
    Add(Numbered("Hole 6 centre X", 5, 11));
    WriteChart(700, 562);
    tavro::WaitScript waits;
    for (const std::uint8_t language : {0, 1, 2}) {
        SCOPED_TRACE(static_cast<int>(language));
        MessageTable().SetLanguage(language);
        for (const auto report : {&TSpcFm::ExportExcel, &TSpcFm::SpeedButton2Click,
                                  &TSpcFm::SpeedButton3Click, &TSpcFm::Btn_HollisClick}) {
            tavro::OpenerRecorder opened;
            (form.*report)();
            ASSERT_EQ(opened.Opened().size(), 1u);
            const auto sheets = tavro::office::testing::ReadWorkbook(Package(opened.Opened()[0]));
            ASSERT_EQ(sheets.size(), 1u);
            const auto cut = sheets[0].CutTexts();
            EXPECT_TRUE(cut.empty()) << cut.front();
        }
        tavro::OpenerRecorder opened;
        form.ExportWord();
        ASSERT_EQ(opened.Opened().size(), 1u);
        const auto doc = tavro::office::testing::ReadWordDocument(Package(opened.Opened()[0]));
        ASSERT_EQ(doc.Tables.size(), 1u);
        for (const std::string& font : {doc.Font, std::string("DejaVu Sans")})
            EXPECT_TRUE(doc.Tables[0].CutWords(font, doc.FontPoints).empty()) << font;
        EXPECT_EQ(doc.Tables[0].HeadingRows, 1);
        EXPECT_TRUE(doc.Tables[0].RowsKeptWhole);
    }
    MessageTable().SetLanguage(0);
}

TEST_F(SpcReportTest, InspectionFormTimeIsLocalWithoutLeadingZeros) {
    clock.Set({2026, 12, 18, 16, 5, 9});
    const ReadSheet s = Written([this] { form.Btn_HollisClick(); });
    EXPECT_EQ(s.Shown("I2"), "2026/12/18");
    EXPECT_EQ(s.Shown("L2"), "16:5:9");
}

} // namespace
