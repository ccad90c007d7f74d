/*
 * Builds word-processing documents through Document, saves them to the temp folder and reads them
 * back, so the assertions look at what the saved package holds, not at the writer's own state.
 * Package opens the zip and lists faults that would make an office program repair it;
 * ReadWordDocument then turns it into paragraphs, pictures and tables. Expected sizes come from
 * the document's text area in pixels, converted to the file's units: 9525 EMU or 15 twips to a
 * pixel at 96 dpi.
 */
#include "document.h"
#include "officepackage.h"

#include <gtest/gtest.h>

#include <numeric>
#include <stdexcept>

namespace tavro::office {
namespace {

TEST(Document, TypedTextKeepsBlanksAndTabsAndALineFeedEndsTheParagraph) {
    Document doc;
    doc.SetLandscape(true);
    doc.TypeText("Name  signer  2026/3/1");
    doc.TypeText("\n");
    // The byte \xB6 alone is not valid UTF-8, so it must come back as U+FFFD; the ampersand and
    // angle brackets need escaping in the XML and must return unchanged.
    doc.TypeText("Serial Number\tSample1\t\tR & <x>\xB6");
    doc.TypeText("\n");
    doc.TypeText("  1   1.000   ");
    doc.AddPicture(testing::TestPng(2000, 1000), 2000, 1000); // wider than the text
    doc.AddPicture(testing::TestPng(100, 50), 100, 50);
    doc.AddPicture(testing::TestPng(300, 1200), 300, 1200); // taller than the page
    const auto file = std::filesystem::temp_directory_path() / "document_test.docx";
    std::string error;
    ASSERT_TRUE(doc.Save(file, &error)) << error;

    testing::Package package(file);
    const auto problems = package.Problems();
    // GoogleTest evaluates the streamed message only when the check fails, so front() is not
    // called on an empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    const testing::ReadDocument read = testing::ReadWordDocument(package);
    EXPECT_TRUE(read.Landscape);
    EXPECT_EQ(read.Paragraphs,
              (std::vector<std::string>{"Name  signer  2026/3/1", "Serial Number\tSample1\t\tR & <x>\uFFFD",
                                        "  1   1.000   "}));
    ASSERT_EQ(read.Pictures.size(), 3u);
    const long long textWidth = doc.TextWidthPx() * 9525LL;
    EXPECT_EQ(read.Pictures[0].WidthEmu, textWidth);
    // The picture is 2000 by 1000, so once its width is cut to the text width its height must be
    // half of that.
    EXPECT_EQ(read.Pictures[0].HeightEmu, doc.TextWidthPx() / 2 * 9525LL);
    EXPECT_EQ(read.Pictures[1].WidthEmu, 100 * 9525);
    // Paragraph counts from 0: the pictures were added after the third text without a line feed,
    // so they share its paragraph, index 2.
    EXPECT_EQ(read.Pictures[1].Paragraph, 2u);
    EXPECT_EQ(read.Pictures[2].HeightEmu, doc.TextHeightPx() * 9525LL);
    // Here the height is the limit: 300 by 1200 keeps its shape at a quarter of the text height.
    EXPECT_EQ(read.Pictures[2].WidthEmu, doc.TextHeightPx() / 4 * 9525LL);
    EXPECT_TRUE(package.Part("word/media/image2.png").has_value());
    std::filesystem::remove(file);
}

TEST(Document, AnEmptyDocumentIsAPortraitPageThatOpensAndAnUnwritableFileFails) {
    Document doc;
    const auto file = std::filesystem::temp_directory_path() / "document_empty.docx";
    ASSERT_TRUE(doc.Save(file));
    testing::Package package(file);
    EXPECT_TRUE(package.Problems().empty());
    EXPECT_FALSE(testing::ReadWordDocument(package).Landscape);
    std::filesystem::remove(file);
    std::string error;
    EXPECT_FALSE(doc.Save("/nonexistent-folder/x.docx", &error));
    EXPECT_FALSE(error.empty());
}

TEST(Document, ATableFollowsThePictureWithBorderedColumnsAndSizedCells) {
    Document doc;
    doc.TypeText("Unit : mm\n");
    doc.AddPicture(testing::TestPng(40, 30), 40, 30);
    Table& table = doc.AddTable(3, 7);
    table.SetText(1, 1, "Object");
    table.SetText(3, 7, "A&B <x>");
    // The size is set before the text here, so the later SetText must not reset it.
    table.SetFontSize(1, 6, 11);
    table.SetText(1, 6, "Negative Tolerance");
    table.SetFontSize(2, 2, 11); // sized but empty
    // Rows and columns count from 1, so these four addresses lie just outside each edge of the 3
    // by 7 table.
    for (const auto& [row, column] : std::vector<std::pair<int, int>>{{0, 1}, {4, 1}, {1, 0}, {1, 8}})
        EXPECT_THROW(table.SetText(row, column, "x"), std::out_of_range) << row << "," << column;
    EXPECT_THROW(doc.AddTable(0, 7), std::invalid_argument);
    const auto file = std::filesystem::temp_directory_path() / "document_table.docx";
    ASSERT_TRUE(doc.Save(file));

    testing::Package package(file);
    EXPECT_TRUE(package.Problems().empty());
    const testing::ReadDocument read = testing::ReadWordDocument(package);
    // Still one table: the rejected AddTable(0, 7) must leave nothing behind in the document.
    ASSERT_EQ(read.Tables.size(), 1u);
    const auto& t = read.Tables[0];
    EXPECT_EQ(t.AfterParagraph, 2u); // the unit line and the picture's paragraph
    EXPECT_EQ(read.Pictures[0].Paragraph, 1u);
    EXPECT_TRUE(t.SingleBorders);
    ASSERT_EQ(t.ColumnWidths.size(), 7u);
    EXPECT_EQ(std::accumulate(t.ColumnWidths.begin(), t.ColumnWidths.end(), 0), doc.TextWidthPx() * 15);
    ASSERT_EQ(t.Rows.size(), 3u);
    // The reader's rows and cells count from 0, so SetText(3, 7) is found at Rows[2][6].
    EXPECT_EQ(t.Rows[0][0].Text, "Object");
    EXPECT_EQ(t.Rows[2][6].Text, "A&B <x>");
    EXPECT_EQ(t.Rows[0][5].FontSize, 11);
    EXPECT_EQ(t.Rows[0][5].Text, "Negative Tolerance");
    // A neighbour in the same row that was never given a size, showing that SetFontSize touches
    // one cell only.
    EXPECT_EQ(t.Rows[0][4].FontSize, 0);
    std::filesystem::remove(file);
}

// The report tables: each column as wide as its texts need, so no word is broken (as the
// document's font draws it, or a wider one), the heading again on every page and no row split;
// with more words than the page holds, the columns still share the text width.
TEST(Document, TableColumnsKeepEveryWordWholeAndTheHeadingOnEveryPage) {
    struct Case {
        const char* name;
        int columns;
        bool fits;
    } cases[] = {{"a report's seven columns", 7, true}, {"more words than the width holds", 14, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document doc;
        doc.SetLandscape(true);
        Table& table = doc.AddTable(40, c.columns);
        const char* headings[] = {"Object",
                                  "Content",
                                  "Measuring Value",
                                  "Standard Value",
                                  "Positive Tolerance",
                                  "Negative Tolerance",
                                  "Beyond Tolerance"};
        // The headings repeat past the seventh column: column 8 is "Object" again and column 14
        // "Beyond Tolerance".
        for (int col = 1; col <= c.columns; ++col)
            table.SetText(1, col, headings[(col - 1) % 7]);
        for (int row = 2; row <= 40; ++row) {
            table.SetText(row, 1, row == 2 ? "16.  The Avg. Distance of Two Lines" : "");
            table.SetText(row, 2, row % 2 ? " Perpendicularity " : "    第二線長度 ");
            // With 14 columns, columns 8 to 14 get the long word as well as column 2, which is
            // more than the text width can hold whole.
            for (int col = 3; col <= c.columns; ++col)
                table.SetText(row, col, col > 7 ? "Perpendicularity" : "-1234.567");
        }
        const auto file = std::filesystem::temp_directory_path() / "document_words.docx";
        ASSERT_TRUE(doc.Save(file));
        const testing::ReadDocument read = testing::ReadWordDocument(testing::Package(file));
        // The reader's result holds its own strings and numbers, so the file can go before the
        // assertions, and a failing ASSERT does not leave it behind.
        std::filesystem::remove(file);
        ASSERT_EQ(read.Tables.size(), 1u);
        const auto& t = read.Tables[0];
        EXPECT_EQ(read.Font, "Arial");
        EXPECT_EQ(read.FontPoints, DocumentPoints);
        // Checked both ways: seven columns must cut no word, while fourteen must cut at least one,
        // which also shows that CutWords does detect them.
        EXPECT_EQ(t.CutWords(read.Font, read.FontPoints).empty(), c.fits);
        EXPECT_EQ(t.CutWords("DejaVu Sans", read.FontPoints).empty(), c.fits);
        EXPECT_EQ(std::accumulate(t.ColumnWidths.begin(), t.ColumnWidths.end(), 0), doc.TextWidthPx() * 15);
        EXPECT_EQ(t.HeadingRows, 1);
        EXPECT_TRUE(t.RowsKeptWhole);
        if (c.fits) {
            // Index 2 is the third column, with "-1234.567" under its heading; index 1 is the
            // second, which must hold "Perpendicularity".
            EXPECT_LT(t.ColumnWidths[2], t.ColumnWidths[1]); // figures take less than labels
        }
    }
}

} // namespace
} // namespace tavro::office
