#include "document.h"
#include "officepackage.h"

#include <gtest/gtest.h>

namespace tavro::office {
namespace {

TEST(Document, TypedTextKeepsBlanksAndTabsAndALineFeedEndsTheParagraph) {
    Document doc;
    doc.SetLandscape(true);
    doc.TypeText("Name  signer  2026/3/1");
    doc.TypeText("\n");
    doc.TypeText("Serial Number\tSample1\t\tR & <x>\xB6");
    doc.TypeText("\n");
    doc.TypeText("  1   1.000   ");
    doc.AddPicture(testing::TestPng(2000, 1000), 2000, 1000); // wider than the text
    doc.AddPicture(testing::TestPng(100, 50), 100, 50);
    const auto file = std::filesystem::temp_directory_path() / "document_test.docx";
    std::string error;
    ASSERT_TRUE(doc.Save(file, &error)) << error;

    testing::Package package(file);
    const auto problems = package.Problems();
    EXPECT_TRUE(problems.empty()) << problems.front();
    const testing::ReadDocument read = testing::ReadWordDocument(package);
    EXPECT_TRUE(read.Landscape);
    EXPECT_EQ(read.Paragraphs,
              (std::vector<std::string>{"Name  signer  2026/3/1", "Serial Number\tSample1\t\tR & <x>\uFFFD",
                                        "  1   1.000   "}));
    ASSERT_EQ(read.Pictures.size(), 2u);
    const long long textWidth = doc.TextWidthPx() * 9525LL;
    EXPECT_EQ(read.Pictures[0].WidthEmu, textWidth);
    EXPECT_EQ(read.Pictures[0].HeightEmu, doc.TextWidthPx() / 2 * 9525LL);
    EXPECT_EQ(read.Pictures[1].WidthEmu, 100 * 9525);
    EXPECT_EQ(read.Pictures[1].Paragraph, 2u);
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

} // namespace
} // namespace tavro::office
