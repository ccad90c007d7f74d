/*
 * Tests the workbook writer from address parsing to the finished file. Most tests build a workbook
 * in memory, save it to the temporary folder, open the package again and compare what the reader
 * finds with what was set; the address and cursor tests need no file. The sheet calls take
 * zero-based rows and columns, while addresses, Cells and the reader's width, height and break
 * lists count from one, so an expected number is often one higher than the number set. The text
 * measuring is tested through its effect: which texts the reader reports as cut before and after
 * fitting.
 */
#include "officepackage.h"
#include "workbook.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tavro::office {
namespace {

// Builds only the path; the caller removes the file. Tests that may run at the same time need
// different names, since each name stands for one fixed file in the temporary folder.
std::filesystem::path TestFile(const char* name) {
    return std::filesystem::temp_directory_path() / name;
}

// Covers both corners of the sheet and the first address past each edge: XFD1048576 is accepted,
// while XFE1 and A1048577 are not. Row 0, a missing part, swapped parts and a range are refused as
// well.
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
            // The references are compared rather than the texts, because writing gives capitals:
            // "m13" is read as row 12, column 12 and comes back as "M13".
            EXPECT_EQ(ParseA1(A1(*c.ref)), c.ref) << c.text;
        }
    }
    EXPECT_EQ(ColumnLetters(MaxCol), "XFD");
}

TEST(Workbook, TheCursorWalksRightAndWritesNothingPastTheLastColumn) {
    Sheet sheet("S");
    Cursor c = sheet.Range("XFC1");
    // Each call returns the same cursor, so the chain moves c itself: it begins on XFC1, the last
    // column but one, and ends on XFD1.
    c.Value("a").Next().Centre().Value("b");
    EXPECT_EQ(A1(c.Where()), "XFD1");
    // Now the cursor stands one column past the sheet. The write is dropped without an error, and
    // the count of two cells shows that nothing was stored under an outside key either.
    c.Next().Value("lost");
    EXPECT_FALSE(c.Valid());
    EXPECT_EQ(sheet.AllCells().size(), 2u);
    // A malformed address gives a cursor at row -1, column -1, so this write is dropped in the
    // same way.
    sheet.Range("nonsense").Value("lost");
    EXPECT_EQ(sheet.AllCells().size(), 2u);
}

TEST(Workbook, ASavedSheetReadsBackWithItsValuesFormatsMergesSizesAndPicture) {
    Workbook book;
    Sheet& sheet = book.AddSheet("成型首件板測量記錄表");
    // Value keeps a text a text, so "10.000" must come back with its zeros and not as a number;
    // Entry is the call that turns typed digits into numbers.
    sheet.Range("A1").Value("Name").Next().Centre().Value("10.000");
    // Cells counts from one, so this is D2, while the braces below count from zero: {2, 0} is A3.
    sheet.Cells(2, 4).Number(10.05).FontColor(ColorRed);
    sheet.Cells(2, 5).Value("OK").FontColor(ColorBlack).FontSize(10);
    sheet.Borders({{2, 0}, {3, 2}});
    ASSERT_TRUE(sheet.Merge({{2, 0}, {3, 1}}));
    // B4 belongs to the merge A3:B4 already, so the second merge must be refused and the first
    // left as the only one in the file.
    EXPECT_FALSE(sheet.Merge({{3, 1}, {4, 1}})); // overlaps
    sheet.SetText({2, 0}, "merged");
    // The sheet accepts a text for a covered cell; it is dropped when the file is written, which
    // ValuesHiddenInMerges checks further down.
    sheet.SetText({3, 1}, "hidden under the merge");
    sheet.RisingDiagonal({2, 2});
    // At creates the cell, so G1 exists with a style and no value and must still reach the file
    // for its font to be found.
    sheet.At({0, 6})->Style.FontName = "細明體";
    sheet.ColumnWidth(0, 12, 15);
    sheet.RowHeight(2, 3, 20);
    sheet.InsertPicture({0, 0}, testing::TestPng(40, 30), 40, 30);
    const auto file = TestFile("workbook_test.xlsx");
    std::string error;
    ASSERT_TRUE(book.Save(file, &error)) << error;

    testing::Package package(file);
    // The message after the macro is evaluated only when the check fails, so front() is not called
    // on an empty list.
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
    // Colours read back with the opacity byte first: FF, then FF0000 for red.
    EXPECT_EQ(s.Find("D2")->Style.FontColor, "FFFF0000");
    EXPECT_EQ(s.Find("E2")->Style.FontColor, "FF000000");
    EXPECT_EQ(s.Find("E2")->Style.FontSize, 10);
    EXPECT_EQ(s.Find("G1")->Style.FontName, "細明體");
    EXPECT_EQ(s.Merges, std::vector<std::string>{"A3:B4"});
    EXPECT_EQ(s.Value("A3"), "merged");
    EXPECT_TRUE(s.ValuesHiddenInMerges().empty());
    // The covered cells B3, A4 and B4 are in the list on purpose: a frame around a merged block
    // shows whole only if each of its cells carries the border.
    for (const char* a1 : {"A3", "B3", "C3", "A4", "B4", "C4"})
        EXPECT_TRUE(s.Find(a1) && s.Find(a1)->Style.Border) << a1;
    EXPECT_TRUE(s.Find("C3")->Style.Diagonal);
    EXPECT_FALSE(s.Find("C4")->Style.Diagonal);
    EXPECT_EQ(s.ColumnWidths.size(), 13u);
    // The reader counts columns from one, so column index 12 is found at 13. Widths are held to
    // whole pixels of a digit 7 pixels wide, hence the tolerance of a seventh.
    EXPECT_NEAR(s.ColumnWidths.at(13), 15, 1.0 / 7);
    EXPECT_EQ(s.RowHeights.at(3), 20);
    ASSERT_EQ(s.Pictures.size(), 1u);
    EXPECT_EQ(s.Pictures[0].Anchor, "A1");
    // Drawings measure in EMU, 914400 to the inch; at 96 pixels to the inch that is 9525 for each
    // pixel, so 40 pixels make 381000.
    EXPECT_EQ(s.Pictures[0].WidthEmu, 40 * 9525);
    EXPECT_EQ(s.Pictures[0].HeightEmu, 30 * 9525);
    std::filesystem::remove(file);
}

// Each text is tried twice: directly through ReadsAsNumber, and through Entry, a saved file and
// the reader. A text that is no number must come back character for character, blanks included.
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
        // Must stop the test on a mismatch, because the checks below read the expected value
        // whenever an entry was found.
        ASSERT_EQ(entry.has_value(), c.value.has_value()) << c.text;
        if (entry) {
            EXPECT_DOUBLE_EQ(entry->Value, *c.value) << c.text;
            EXPECT_EQ(entry->Format, c.format) << c.text;
        }
        // Case i goes to row i + 1 of column A, and the loop after saving finds it by the same
        // rule: case 0 is A1.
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
        // An empty text stores a cell without content or style, and the writer puts no such cell
        // in the file, so finding none is as good as finding an empty one.
        if (!*c.text) {
            EXPECT_TRUE(!cell || !cell->HasValue);
            continue;
        }
        ASSERT_TRUE(cell) << c.text;
        EXPECT_EQ(cell->Number, c.value.has_value()) << c.text;
        // For a text the expected format is empty: Entry sets a number format only together with a
        // number.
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
    // The third scale follows from an upright page with 978 printable pixels of height, 3 of them
    // taken by the offset and 2 % kept free: 0.98 * 975 / 3000 is about 0.3185. The width would
    // allow slightly more, 659 / 2000 against 975 / 3000, so the height decides.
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
        {"larger than the page", 1, 2000, 3000, {false, 1, 1, 0, 0}, 0.98 * (978 - 3) / 3000, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workbook book;
        Sheet& sheet = book.AddSheet();
        sheet.SetPageSetup(c.page);
        for (int r = 1; r <= c.rows; ++r)
            sheet.Cells(r, 1).Number(r).Next().Value("text").Next().Number(r * 0.5);
        // The merge ends at zero-based row c.rows, one below the last figure. The picture has to
        // clear the merge and not just the figures.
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
        // With 3 rows of figures the merge ends at zero-based row 3; two further on is row 5,
        // which is A6.
        EXPECT_EQ(s.Pictures[0].Anchor, "A" + std::to_string(c.rows + 3));
        // A few pixels into its row: on a page break its edge would show at the foot of the page before.
        EXPECT_EQ(s.Pictures[0].OffsetYEmu, 3 * 9525);
        // By its corner and size: drawn in another font, wider columns would stretch it.
        EXPECT_TRUE(s.Pictures[0].ByOneCell);
        EXPECT_TRUE(s.ValuesUnderPictures().empty());
        // One pixel of tolerance in EMU, since a scaled size is rounded on its way into the file.
        EXPECT_NEAR(static_cast<double>(s.Pictures[0].WidthEmu), c.width * c.scale * 9525, 9525);
        EXPECT_NEAR(static_cast<double>(s.Pictures[0].HeightEmu), c.height * c.scale * 9525, 9525);
        EXPECT_EQ(s.Page.Landscape, c.page.Landscape);
        EXPECT_EQ(s.Page.PaperSize, 9);
        EXPECT_TRUE(s.Page.FitToPage);
        EXPECT_EQ(s.Page.FitToWidth, c.page.FitWide);
        EXPECT_EQ(s.Page.FitToHeight, c.page.FitTall);
        EXPECT_EQ(s.Page.LeftMargin, 0.7);
        EXPECT_EQ(s.Page.TopMargin, 0.75);
        // For 40 rows the picture starts at zero-based row 42. The 42 rows above take 20 pixels
        // each, and 840 is more than the 649 that fit on a landscape page, so the break follows
        // row 42.
        EXPECT_EQ(s.Page.RowBreaks, c.breaks);
        std::filesystem::remove(file);
    }
}

// Saves the workbook, reads its first sheet and removes the file. The save is checked with EXPECT
// because ASSERT cannot be used in a function that returns a value; a file without sheets gives an
// empty ReadSheet, and the caller's checks then fail.
testing::ReadSheet SavedAndRead(const Workbook& book, const char* name) {
    const auto file = TestFile(name);
    std::string error;
    EXPECT_TRUE(book.Save(file, &error)) << error;
    const auto sheets = testing::ReadWorkbook(testing::Package(file));
    std::filesystem::remove(file);
    return sheets.empty() ? testing::ReadSheet{} : sheets[0];
}

// Labels, headings and figures wider than their columns, in letters and in Chinese: fitted, the
// columns widen to the texts up to the limit and to every word and figure, the rest wraps in a row
// tall enough, and nothing is cut as the sheet is drawn in another font.
TEST(Workbook, FittedColumnsShowEveryTextAndFigureWhole) {
    // The same content goes into two workbooks, one saved as it is and one fitted. The first shows
    // that the texts really are cut without fitting, so that the second check means something.
    const auto fill = [](Sheet& sheet) {
        sheet.ColumnWidth(0, 4, 12);
        sheet.Range("A1").Value("Spec Uppter Limitation").Next().Entry("8.020");
        sheet.Range("F1").Entry("-123456.789"); // in a column of the default width
        sheet.Range("A2").Value("Manufacture Process Capability Index").Next().Value("x");
        sheet.Range("A3")
            .Value("第二條線長度及角度")
            .Next()
            .Value("y")
            .Next()
            .Value("Number of Data Set")
            .Next()
            .Entry("37");
        sheet.Range("B5").Value("Positive Tolerance").Next().Value("Perpendicularity").Next().Value("DX");
        sheet.Range("B6").Entry("0.050").Next().Entry("0.012").Next().Entry("80.002");
        sheet.Merge({{7, 0}, {7, 1}});
        sheet.SetText({7, 0}, "a merged block keeps its own width");
        sheet.Range("C8").Value("z");
    };
    Workbook before;
    fill(before.AddSheet());
    const testing::ReadSheet unfitted = SavedAndRead(before, "workbook_unfitted.xlsx");
    const auto cut = unfitted.CutTexts();
    // The blank after the address keeps "A1" from matching an entry for A10 or A12.
    for (const std::string a1 : {"A1", "A2", "A3", "F1", "C3", "B5", "C5"})
        EXPECT_TRUE(std::any_of(cut.begin(), cut.end(),
                                [&](const std::string& c) { return c.starts_with(a1 + " "); }))
            << a1 << " is cut before fitting";

    Workbook book;
    Sheet& sheet = book.AddSheet();
    fill(sheet);
    sheet.FitColumns({{0, 0}, {3, 5}}, 24);
    // With a limit of 0 only the longest word or figure of the row can widen a column; a heading
    // of several words wraps instead.
    sheet.FitColumns({{4, 0}, {4, 5}}, 0); // headings wrap within the figures' widths
    sheet.FitColumns({{5, 0}, {7, 5}}, 24);
    const testing::ReadSheet s = SavedAndRead(book, "workbook_fitted.xlsx");
    // No text may be left cut, including those in F, which starts at the default width, and the
    // merged block, which fitting skips.
    EXPECT_EQ(s.CutTexts(), std::vector<std::string>{});
    for (int c = 1; c <= 5; ++c)
        EXPECT_GE(s.ColumnWidths.at(c), 12 - 1.0 / 7) << c; // never narrower
    EXPECT_LE(s.ColumnWidths.at(1), 24 + 1.0);
    EXPECT_TRUE(s.Find("A2")->Style.Wrap);  // longer than the limit
    EXPECT_GT(s.RowHeights.at(2), 15.0);    // and its row holds both lines
    EXPECT_FALSE(s.Find("A1")->Style.Wrap); // within it: one line
    EXPECT_TRUE(s.Find("B5")->Style.Wrap);  // a heading wraps rather than widen its column
    EXPECT_FALSE(s.Find("A8")->Style.Wrap); // a merged block is left alone
}

// A text too long for the cells beside it becomes a paragraph across them, whole in its row.
TEST(Workbook, AParagraphAcrossCellsWrapsWithinThemInARowTallEnough) {
    const std::string grade =
        "Degree E: Inspect All Products To Understand Problems. Analyze All Inspection "
        "Data And Feeback Analyzed Results To Relative Departments To Improve the Situation.";
    Workbook book;
    Sheet& sheet = book.AddSheet();
    sheet.ColumnWidth(0, 8, 15);
    sheet.Range("A12").Value("Cpk").Next().Centre().Value(grade);
    sheet.Range("A13").Value("Serial Number").Next().Centre().Value("Sample1");
    // Zero-based row 11, columns 1 to 4, is B12:E12: four columns of 15 give a line of 60 digits,
    // far less than the sentence needs.
    sheet.WrapAcross({{11, 1}, {11, 4}});
    // F13 holds nothing, so the call returns before it merges; the list of merges below would
    // otherwise have a second entry.
    sheet.WrapAcross({{12, 5}, {12, 8}}); // nothing to wrap there: no merge
    const testing::ReadSheet s = SavedAndRead(book, "workbook_paragraph.xlsx");
    EXPECT_EQ(s.Merges, std::vector<std::string>{"B12:E12"});
    // The cell was centred before; wrapping across resets that, as a paragraph reads from the left
    // and from the top.
    EXPECT_EQ(s.Find("B12")->Style.Horizontal, "");
    EXPECT_EQ(s.Find("B12")->Style.Vertical, "top");
    EXPECT_TRUE(s.Find("B12")->Style.Wrap);
    EXPECT_GE(s.RowHeights.at(12), 2 * 15.0);
    EXPECT_EQ(s.CutTexts(), std::vector<std::string>{});
}

// A sheet too wide for one page at a readable size is fitted to more pages across, numbered
// across first, with its heading columns and rows on each.
TEST(Workbook, AWideSheetSpreadsOverPagesAcrossWhileOneThatFitsStaysOnOne) {
    // Columns 0 to 12 are 110 pixels wide and the others 64. Ten columns make 1100 pixels, which
    // at 60 % fit the 987 of a landscape page; 41 make 3222 and need three pages.
    for (const int columns : {10, 41}) {
        SCOPED_TRACE(columns);
        Workbook book;
        Sheet& sheet = book.AddSheet();
        PageSetup page{true, 1, 0, 6, 4, 60, true};
        sheet.SetPageSetup(page);
        sheet.ColumnWidth(0, 12, 15);
        for (int c = 0; c < columns; ++c)
            sheet.SetNumber({6, c}, c);
        long long width = 0, repeated = 0;
        for (int c = 0; c < columns; ++c)
            width += sheet.ColumnWidthPx(c);
        for (int c = 0; c < 4; ++c)
            repeated += sheet.ColumnWidthPx(c);
        const testing::ReadSheet s = SavedAndRead(book, "workbook_wide.xlsx");
        EXPECT_TRUE(s.Page.FitToPage);
        // The fewest pages across that print at least 60 %, the four heading columns on each.
        const int pages = s.Page.FitToWidth;
        // Every page carries the 440 pixels of heading columns again, so the total grows with the
        // page count. For 41 columns, three pages offer 2961 against 2725 needed, while two offer
        // 1974 against 2461.
        const auto printed = [&](int n) { return (width + n * repeated) * 0.6; };
        EXPECT_GE(pages * PrintableWidthPx(page), printed(pages));
        // Together with the line above this pins the count from both sides: enough pages, and one
        // fewer would not do.
        EXPECT_TRUE(pages == 1 || (pages - 1) * PrintableWidthPx(page) < printed(pages - 1));
        EXPECT_EQ(pages > 1, columns == 41);
        EXPECT_TRUE(s.Page.Across);
        EXPECT_EQ(s.Page.PrintTitles, "$A:$D,$1:$6");
    }
}

TEST(Workbook, TextThatIsNotUtf8StillGivesAReadableFile) {
    Workbook book;
    Sheet& sheet = book.AddSheet();
    // None of the four bytes begins a valid UTF-8 sequence where it stands, so each becomes a
    // replacement sign of its own, and the blank and X after them survive.
    sheet.SetText({0, 0}, "\xB6\xEA\xA4\xDF X"); // Big5 bytes of an old name
    // The literal is split because \x01b would be read as one escape, and the length is given
    // because the NUL would end the string early.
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
    // A slash is not allowed in a sheet name. AddSheet takes it all the same; the refusal comes
    // only when the workbook is saved.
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
