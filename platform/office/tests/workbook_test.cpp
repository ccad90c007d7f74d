#include "officepackage.h"
#include "workbook.h"

#include <gtest/gtest.h>

namespace tavro::office {
namespace {

std::filesystem::path TestFile(const char* name) {
    return std::filesystem::temp_directory_path() / name;
}

TEST(Workbook, AddressesReadAndWriteTheSheetsWholeRange) {
    struct Case {
        const char* text;
        std::optional<CellRef> ref;
    } cases[] = {
        {"A1", CellRef{0, 0}},   {"m13", CellRef{12, 12}},
        {"AA2", CellRef{1, 26}}, {"XFD1048576", CellRef{MaxRow, MaxCol}},
        {"XFE1", std::nullopt},  {"A1048577", std::nullopt},
        {"A0", std::nullopt},    {"1A", std::nullopt},
        {"A", std::nullopt},     {"", std::nullopt},
        {"A1:B2", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseA1(c.text), c.ref) << c.text;
        if (c.ref) {
            EXPECT_EQ(ParseA1(A1(*c.ref)), c.ref) << c.text;
        }
    }
    EXPECT_EQ(ColumnLetters(MaxCol), "XFD");
}

TEST(Workbook, TheCursorWalksRightAndWritesNothingPastTheLastColumn) {
    Sheet sheet("S");
    Cursor c = sheet.Range("XFC1");
    c.Value("a").Next().Centre().Value("b");
    EXPECT_EQ(A1(c.Where()), "XFD1");
    c.Next().Value("lost");
    EXPECT_FALSE(c.Valid());
    EXPECT_EQ(sheet.AllCells().size(), 2u);
    sheet.Range("nonsense").Value("lost");
    EXPECT_EQ(sheet.AllCells().size(), 2u);
}

TEST(Workbook, ASavedSheetReadsBackWithItsValuesFormatsMergesSizesAndPicture) {
    Workbook book;
    Sheet& sheet = book.AddSheet("成型首件板測量記錄表");
    sheet.Range("A1").Value("Name").Next().Centre().Value("10.000");
    sheet.Cells(2, 4).Number(10.05).FontColor(ColorRed);
    sheet.Cells(2, 5).Value("OK").FontColor(ColorBlack).FontSize(10);
    sheet.Borders({{2, 0}, {3, 2}});
    ASSERT_TRUE(sheet.Merge({{2, 0}, {3, 1}}));
    EXPECT_FALSE(sheet.Merge({{3, 1}, {4, 1}})); // overlaps
    sheet.SetText({2, 0}, "merged");
    sheet.SetText({3, 1}, "hidden under the merge");
    sheet.RisingDiagonal({2, 2});
    sheet.At({0, 6})->Style.FontName = "細明體";
    sheet.ColumnWidth(0, 12, 15);
    sheet.RowHeight(2, 3, 20);
    sheet.InsertPicture({0, 0}, testing::TestPng(40, 30), 40, 30);
    const auto file = TestFile("workbook_test.xlsx");
    std::string error;
    ASSERT_TRUE(book.Save(file, &error)) << error;

    testing::Package package(file);
    EXPECT_TRUE(package.Problems().empty()) << package.Problems().front();
    const auto sheets = testing::ReadWorkbook(package);
    ASSERT_EQ(sheets.size(), 1u);
    const testing::ReadSheet& s = sheets[0];
    EXPECT_EQ(s.Name, "成型首件板測量記錄表");
    EXPECT_EQ(s.Value("A1"), "Name");
    EXPECT_EQ(s.Find("A1")->Style.Horizontal, "");
    EXPECT_EQ(s.Value("B1"), "10.000");
    EXPECT_FALSE(s.Find("B1")->Number);
    EXPECT_EQ(s.Find("B1")->Style.Horizontal, "center");
    EXPECT_EQ(s.Find("B1")->Style.Vertical, "center");
    EXPECT_TRUE(s.Find("D2")->Number);
    EXPECT_DOUBLE_EQ(std::stod(s.Value("D2")), 10.05);
    EXPECT_EQ(s.Find("D2")->Style.FontColor, "FFFF0000");
    EXPECT_EQ(s.Find("E2")->Style.FontColor, "FF000000");
    EXPECT_EQ(s.Find("E2")->Style.FontSize, 10);
    EXPECT_EQ(s.Find("G1")->Style.FontName, "細明體");
    EXPECT_EQ(s.Merges, std::vector<std::string>{"A3:B4"});
    EXPECT_EQ(s.Value("A3"), "merged");
    EXPECT_TRUE(s.ValuesHiddenInMerges().empty());
    for (const char* a1 : {"A3", "B3", "C3", "A4", "B4", "C4"})
        EXPECT_TRUE(s.Find(a1) && s.Find(a1)->Style.Border) << a1;
    EXPECT_TRUE(s.Find("C3")->Style.Diagonal);
    EXPECT_FALSE(s.Find("C4")->Style.Diagonal);
    EXPECT_EQ(s.ColumnWidths.size(), 13u);
    EXPECT_NEAR(s.ColumnWidths.at(13), 15, 1.0 / 7);
    EXPECT_EQ(s.RowHeights.at(3), 20);
    ASSERT_EQ(s.Pictures.size(), 1u);
    EXPECT_EQ(s.Pictures[0].Anchor, "A1");
    EXPECT_EQ(s.Pictures[0].WidthEmu, 40 * 9525);
    EXPECT_EQ(s.Pictures[0].HeightEmu, 30 * 9525);
    std::filesystem::remove(file);
}

TEST(Workbook, TypedTextsBecomeNumbersShowingTheSameDigitsAndOtherTextsStayText) {
    struct Case {
        const char* text;
        std::optional<double> value;
        const char* format;
    } cases[] = {
        {"12.500", 12.5, "0.000"},
        {"-0.031", -0.031, "0.000"},
        {"7", 7, "0"},
        {"0.0", 0, "0.0"},
        {"007", 7, "000"},
        {".50", 0.5, "#.00"},
        {"123456789012345", 123456789012345.0, "0"},
        {"1234567890123456", std::nullopt, ""}, // more digits than a number keeps
        {"45. 30' 0'' ", std::nullopt, ""},
        {"  X ", std::nullopt, ""},
        {"", std::nullopt, ""},
        {"-", std::nullopt, ""},
        {".", std::nullopt, ""},
        {"1e5", std::nullopt, ""},
        {"+1", std::nullopt, ""},
        {" 1", std::nullopt, ""},
        {"1,5", std::nullopt, ""},
        {"1.2.3", std::nullopt, ""},
        {"inf", std::nullopt, ""},
        {"1. Circle ", std::nullopt, ""},
        {"12.50%", 0.125, "0.00%"},
        {"100%", 1, "0%"},
        {"%", std::nullopt, ""},
        {"12.5%%", std::nullopt, ""},
    };
    Workbook book;
    Sheet& sheet = book.AddSheet();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const auto entry = ReadsAsNumber(c.text);
        ASSERT_EQ(entry.has_value(), c.value.has_value()) << c.text;
        if (entry) {
            EXPECT_DOUBLE_EQ(entry->Value, *c.value) << c.text;
            EXPECT_EQ(entry->Format, c.format) << c.text;
        }
        sheet.Cells(static_cast<int>(i) + 1, 1).Entry(c.text);
    }
    sheet.Cells(1, 2).Number(1e-7); // a plain number keeps the General format
    const auto file = TestFile("workbook_test_entries.xlsx");
    ASSERT_TRUE(book.Save(file));
    testing::Package package(file);
    EXPECT_TRUE(package.Problems().empty()) << package.Problems().front();
    const testing::ReadSheet s = testing::ReadWorkbook(package)[0];
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string a1 = "A" + std::to_string(i + 1);
        const Case& c = cases[i];
        const testing::SheetCell* cell = s.Find(a1);
        if (!*c.text) {
            EXPECT_TRUE(!cell || !cell->HasValue);
            continue;
        }
        ASSERT_TRUE(cell) << c.text;
        EXPECT_EQ(cell->Number, c.value.has_value()) << c.text;
        EXPECT_EQ(cell->Style.NumberFormat, c.format) << c.text;
        if (c.value)
            EXPECT_DOUBLE_EQ(std::stod(cell->Value), *c.value) << c.text;
        else
            EXPECT_EQ(cell->Value, c.text);
    }
    EXPECT_EQ(s.Find("B1")->Style.NumberFormat, "");
    std::filesystem::remove(file);
}

// A picture placed below the figures covers none of them, fits one printed page, and starts a
// page of its own only when it would not end on the first one.
TEST(Workbook, APictureBelowTheFiguresFitsItsPageAndTheSheetPrintsAsSetUp) {
    struct Case {
        const char* name;
        int rows;
        int width, height;
        PageSetup page;
        double scale;
        std::vector<int> breaks; // 1-based rows a break follows
    } cases[] = {
        {"short, at full size", 3, 495, 414, {false, 1, 0, 0, 0}, 1.0, {}},
        {"long: a page of its own", 40, 495, 414, {true, 1, 0, 2, 1}, 1.0, {42}},
        {"larger than the page", 1, 2000, 3000, {false, 1, 1, 0, 0}, 0.98 * 978 / 3000, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workbook book;
        Sheet& sheet = book.AddSheet();
        sheet.SetPageSetup(c.page);
        for (int r = 1; r <= c.rows; ++r)
            sheet.Cells(r, 1).Number(r).Next().Value("text").Next().Number(r * 0.5);
        sheet.Merge({{c.rows - 1, 4}, {c.rows, 6}}); // a block reaching one row further
        sheet.SetText({c.rows - 1, 4}, "block");
        sheet.PlacePictureBelow(testing::TestPng(c.width, c.height), c.width, c.height);
        const auto file = TestFile("workbook_picture.xlsx");
        std::string error;
        ASSERT_TRUE(book.Save(file, &error)) << error;
        testing::Package package(file);
        EXPECT_TRUE(package.Problems().empty()) << package.Problems().front();
        const testing::ReadSheet s = testing::ReadWorkbook(package)[0];
        ASSERT_EQ(s.Pictures.size(), 1u);
        EXPECT_EQ(s.Pictures[0].Anchor, "A" + std::to_string(c.rows + 3));
        EXPECT_TRUE(s.ValuesUnderPictures().empty());
        EXPECT_NEAR(static_cast<double>(s.Pictures[0].WidthEmu), c.width * c.scale * 9525, 9525);
        EXPECT_NEAR(static_cast<double>(s.Pictures[0].HeightEmu), c.height * c.scale * 9525, 9525);
        EXPECT_EQ(s.Page.Landscape, c.page.Landscape);
        EXPECT_EQ(s.Page.PaperSize, 9);
        EXPECT_TRUE(s.Page.FitToPage);
        EXPECT_EQ(s.Page.FitToWidth, c.page.FitWide);
        EXPECT_EQ(s.Page.FitToHeight, c.page.FitTall);
        EXPECT_EQ(s.Page.LeftMargin, 0.7);
        EXPECT_EQ(s.Page.TopMargin, 0.75);
        EXPECT_EQ(s.Page.RowBreaks, c.breaks);
        std::filesystem::remove(file);
    }
}

TEST(Workbook, TextThatIsNotUtf8StillGivesAReadableFile) {
    Workbook book;
    Sheet& sheet = book.AddSheet();
    sheet.SetText({0, 0}, "\xB6\xEA\xA4\xDF X"); // Big5 bytes of an old name
    sheet.SetText({1, 0}, std::string("a\x01"
                                      "b\0c",
                                      5)); // control bytes and a NUL
    const auto file = TestFile("workbook_test_bytes.xlsx");
    ASSERT_TRUE(book.Save(file));
    testing::Package package(file);
    EXPECT_TRUE(package.Problems().empty()) << package.Problems().front();
    EXPECT_EQ(testing::ReadWorkbook(package)[0].Value("A1"), "\uFFFD\uFFFD\uFFFD\uFFFD X");
    std::filesystem::remove(file);
}

TEST(Workbook, AnUnwritableFileOrAForbiddenSheetNameFailsWithAReasonAndLeavesNoFile) {
    Workbook book;
    book.AddSheet("a/b");
    const auto file = TestFile("workbook_test_bad.xlsx");
    std::string error;
    EXPECT_FALSE(book.Save(file, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(file));
    Workbook plain;
    EXPECT_FALSE(plain.Save("/nonexistent-folder/x.xlsx", &error));
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace tavro::office
