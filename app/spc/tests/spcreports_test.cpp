/*
 * Exports the SPC form's Excel and Word reports and reads the written files back to compare text,
 * layout and pictures. A test first puts items into the form and sets up whatever else the report
 * draws on, such as the chart picture, the signer's name or the chart button that is down, because
 * the export takes these as it finds them. The opener is replaced by a recorder, which yields the
 * path of the written file instead of showing it. Expected statistics come from the item's last
 * completed subgroup, while values still short of a full subgroup are checked apart.
 */
#include "files.h"
#include "formatfloat.h"
#include "localclock.h"
#include "officepackage.h"
#include "opener.h"
#include "reportfile.h"
#include "services.h"
#include "spcchartview.h"
#include "spcform.h"
#include "spcreporttesting.h"
#include "spcwindowtesting.h"

#include <QGuiApplication>
#include <QImage>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// Seventeen values in subgroups of five make three completed subgroups and leave 16 and 17 open.
// The statistics are those of the third subgroup, 11 to 15: maximum 15, minimum 11, average 13.
// The tolerances are the limits less the nominal: 100 - 3 = 97 and -100 - 3 = -103.
TEST_F(SpcReportTest, ExcelReportOfAnItemWithOpenValues) {
    TSpcStatistic item = Counting(5, 17);
    item.OutCount = 2;
    // Deliberately not 2 / 17, which would show as 11.76%: the 12.50% expected below proves that
    // the sheet prints the stored ratio and does not work it out again.
    item.OutRatio = 0.125;
    Add(item);
    const TSpcBasicStatistic& last = item.Subgroups.back();
    WriteChart(120, 80);
    const ReadSheet s = Excel();

    const std::vector<std::vector<std::string>> rows = {
        {"Name", "", "2026/3/1"},
        {"Control Item", "Length", "Sampling Number", "5"},
        {"Standard Spec", "3.000", "Number of Data Set", "17.000", "Unqualified Number", "2.000",
         "Percentage", "12.50%", ""},
        {"Spec Uppter Limitation", "100.000", "Spec Lower Limitation", "-100.000", "Positive Tolerance",
         "97.000", "Negative Tolerance", "-103.000", ""},
        {"Max Value", "15.000", "Min Value", "11.000", "Average Value", "13.000", "Standard Deviation",
         tavro::FormatFloat("0.000", last.SampleStdDev), ""},
        {"X-R"},
        {"CL X", tavro::FormatFloat("0.000", last.XRLimits.CentreX), "UCL X",
         tavro::FormatFloat("0.000", last.XRLimits.UpperX), "LCL X",
         tavro::FormatFloat("0.000", last.XRLimits.LowerX), ""},
        {"CL R", tavro::FormatFloat("0.000", last.XRLimits.CentreR), "UCL R",
         tavro::FormatFloat("0.000", last.XRLimits.UpperR), "LCL R",
         tavro::FormatFloat("0.000", last.XRLimits.LowerR), ""},
        {"Ca", tavro::FormatFloat("0.000", last.Capability[1]), "Cp",
         tavro::FormatFloat("0.000", last.Capability[2]), "CpK",
         tavro::FormatFloat("0.000", last.Capability[3]), ""},
        {"Degree of Accuracy", form.ShowCaGrade(last.Capability[1])},
        {"Degree of Precision", form.ShowCpGrade(last.Capability[2])},
        {"Manufacture Process Capability Index", form.ShowCpkGrade(last.Capability[3])},
        {"Serial Number", "Sample1", "Sample2", "Sample3", "Sample4", "Sample5", "Sample6", "Average Value X",
         "R Distance", ""},
    };
    // An empty string at the end of a row stands for a cell that has no text but is still centred,
    // so the style is checked one cell beyond the last figure.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const std::string a1 = std::string(1, char('A' + c)) + std::to_string(r + 1);
            EXPECT_EQ(s.Shown(a1), rows[r][c]) << a1;
            // The first cell is taken by address, the rest by Next; a grade text is a paragraph.
            const bool grade = c == 1 && r >= 9 && r <= 11;
            EXPECT_EQ(Centred(s, a1), c > 0 && !grade) << a1;
        }
    }
    // The grade texts read whole: each a paragraph across B to I, wrapped from the top left.
    for (const char* row : {"10", "11", "12"}) {
        const std::string b = std::string("B") + row;
        EXPECT_NE(std::find(s.Merges.begin(), s.Merges.end(), b + ":I" + row), s.Merges.end()) << b;
        EXPECT_TRUE(s.Find(b)->Style.Wrap) << b;
        EXPECT_EQ(s.Find(b)->Style.Vertical, "top") << b;
    }
    EXPECT_EQ(s.Shown("B1"), ""); // no signer set
    EXPECT_FALSE(s.Find("I2"));
    // Rows 14 to 16 hold the completed subgroups. Value k of subgroup g is 5 * g + k + 1, so the
    // last row runs from 11 to 15, with mean 5 * 2 + 3 = 13 and range 15 - 11 = 4.
    for (int g = 0; g < 3; ++g) {
        const std::string row = std::to_string(14 + g);
        EXPECT_EQ(s.Shown("A" + row), std::to_string(g + 1));
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(s.Shown(std::string(1, char('B' + k)) + row),
                      tavro::FormatFloat("0.000", 5 * g + k + 1));
        // With five values the Sample6 column stays empty but takes the centring that follows the
        // last value. The mean in H is then not centred, unlike with six values.
        EXPECT_TRUE(Centred(s, "G" + row) && s.Shown("G" + row).empty());
        EXPECT_EQ(s.Shown("H" + row), tavro::FormatFloat("0.000", 5 * g + 3));
        EXPECT_FALSE(Centred(s, "H" + row));
        EXPECT_EQ(s.Shown("I" + row), "4.000");
        EXPECT_TRUE(Centred(s, "I" + row));
    }
    // The open values get a row and a serial number of their own, but no mean, since their
    // subgroup is not complete.
    EXPECT_EQ(s.Shown("A17"), "4");
    EXPECT_EQ(s.Shown("B17"), "16.000");
    EXPECT_EQ(s.Shown("C17"), "17.000");
    EXPECT_EQ(s.Shown("D17"), "");
    EXPECT_EQ(s.Shown("H17"), "");
    // Widths are stored in characters of about seven pixels, so 1/7 allows for one pixel of
    // rounding.
    EXPECT_NEAR(s.ColumnWidths.at(13), 15, 1.0 / 7);
    // The chart below the last row of values, landscape, one page wide.
    ASSERT_EQ(s.Pictures.size(), 1u);
    // The values end in row 17, and row 18 stays blank between them and the picture.
    EXPECT_EQ(s.Pictures[0].Anchor, "A19");
    EXPECT_TRUE(s.Page.Landscape);
    // 9525 EMU are one pixel at 96 dpi (914400 / 96), so the picture keeps its size of 120 by 80
    // pixels.
    EXPECT_EQ(s.Pictures[0].WidthEmu, 120 * 9525);
    EXPECT_EQ(s.Pictures[0].HeightEmu, 80 * 9525);
    EXPECT_EQ(opener.Opened()[0].filename(), "SPC 2026-03-01 00-30-00.xlsx");
}

// Six values fill B to G, so the centred cell after the last value is H, where the mean goes: (1 +
// ... + 6) / 6 = 3.5, with range 6 - 1 = 5.
TEST_F(SpcReportTest, ExcelSizeSixFillsBToGAndTheMeanTakesTheCentredH) {
    Add(Counting(6, 6));
    const ReadSheet s = Excel();
    EXPECT_EQ(s.Shown("G14"), "6.000");
    EXPECT_EQ(s.Shown("H14"), "3.500");
    EXPECT_TRUE(Centred(s, "H14"));
    EXPECT_EQ(s.Shown("I14"), "5.000");
}

TEST_F(SpcReportTest, ExcelChartTypeWordAndLinesFollowTheButtonDown) {
    Add(Counting(5, 10));
    const TSpcBasicStatistic& last = form.Items[0].Subgroups.back();
    form.SpcXmRSBtn->setChecked(true);
    ReadSheet s = Excel();
    EXPECT_EQ(s.Shown("A6"), "Xm-R");
    EXPECT_EQ(s.Shown("A7"), "CL X");
    EXPECT_EQ(s.Shown("B7"), tavro::FormatFloat("0.000", last.XmRLimits.CentreX));
    EXPECT_EQ(s.Shown("F8"), tavro::FormatFloat("0.000", last.XmRLimits.LowerR));

    // Catches the second report apart from the first, which the fixture's recorder already holds.
    tavro::OpenerRecorder second;
    form.Btn_SPChistogram->setChecked(true);
    form.ExportExcel();
    ASSERT_EQ(second.Opened().size(), 1u);
    s = tavro::office::testing::ReadWorkbook(Package(second.Opened()[0]))[0];
    // A histogram has no control limits: the chart type's cell is empty and the limits print as
    // zero, not as those of the chart chosen before.
    EXPECT_EQ(s.Shown("A6"), "");
    EXPECT_EQ(s.Shown("B7"), "0.000");
    EXPECT_EQ(s.Shown("D8"), "0.000");
    // The test clock stands still, so both reports would get the same name; the second is numbered
    // and the first is kept.
    EXPECT_EQ(second.Opened()[0].filename(), "SPC 2026-03-01 00-30-00 (2).xlsx");
}

// Three values of five complete no subgroup, so there are no statistics to print. The labels stay,
// and only the figures and grades beside them are empty.
TEST_F(SpcReportTest, ExcelWithoutACompletedSubgroupLeavesItsFiguresEmptyAndWithoutChartNoPicture) {
    Add(Counting(5, 3));
    const ReadSheet s = Excel();
    EXPECT_EQ(s.Shown("A5"), "Max Value");
    for (const char* a1 : {"B5", "H5", "B7", "F8", "B9", "D9", "B10", "B11", "B12", "A15"})
        EXPECT_EQ(s.Shown(a1), "") << a1;
    EXPECT_EQ(s.Shown("A14"), "1"); // the open values alone
    EXPECT_EQ(s.Shown("D14"), "3.000");
    EXPECT_TRUE(s.Pictures.empty());
}

// Two equal values have no spread, and Cp and CpK would divide by zero. Ca depends on the mean's
// distance from the nominal, so it and its grade are still shown.
TEST_F(SpcReportTest, ExcelValuesWithoutSpreadLeaveCpCpkAndTheirGradesEmpty) {
    Add(Item("Flat", 2, 10, 10.5, 9.5, {10, 10}));
    const ReadSheet s = Excel();
    EXPECT_NE(s.Shown("B9"), "");
    EXPECT_NE(s.Shown("B10"), "");
    for (const char* a1 : {"D9", "F9", "B11", "B12"})
        EXPECT_EQ(s.Shown(a1), "") << a1;
}

TEST_F(SpcReportTest, ExcelOfAnEmptyListHoldsRowOneAndThePicture) {
    WriteChart(30, 20);
    // The signer's name in B1 comes from this entry, so it has to be in place before the export.
    tavro::WriteFileAtomically(tavro::MachineFolder() / "TAVRO.INI", "[SPC]\nSignerName=Chen\n");
    const ReadSheet s = Excel();
    EXPECT_EQ(s.Shown("A1"), "Name");
    EXPECT_EQ(s.Shown("B1"), "Chen");
    EXPECT_EQ(s.Shown("A2"), "");
    EXPECT_EQ(s.Pictures.size(), 1u);
}

TEST_F(SpcReportTest, AReportThatCannotBeWrittenIsNamedWithTextThreeAndLeavesNoFile) {
    Add(Counting(5, 5));
    // A file where the reports folder should be: nothing can be written there, even as root.
    tavro::WriteFileAtomically(tavro::office::ReportFolder(), "in the way");
    tavro::MessageBoxRecorder boxes;
    form.ExportExcel();
    form.ExportWord();
    // One box for each failed report, naming the file that could not be written.
    ASSERT_EQ(boxes.Calls().size(), 2u);
    EXPECT_NE(boxes.Calls()[0].text.find("SPC 2026-03-01 00-30-00.xlsx"), std::string::npos);
    EXPECT_NE(boxes.Calls()[1].text.find("SPC 2026-03-01 00-30-00.docx"), std::string::npos);
    EXPECT_NE(boxes.Calls()[0].text.find(MessageTable().Text(3)), std::string::npos);
    EXPECT_TRUE(opener.Opened().empty());
    // The file in the way is still there: a failed export does not replace it with a folder.
    EXPECT_TRUE(fs::is_regular_file(tavro::office::ReportFolder()));
}

// Seven values make one completed subgroup and leave 6 and 7 open. These two count in "Number of
// Data Set 7.000" but get no table row, whereas the Excel report lists them.
TEST_F(SpcReportTest, WordReportTypesTheLinesAndListsOnlyCompletedSubgroups) {
    Add(Counting(5, 7));
    const TSpcBasicStatistic& last = form.Items[0].Subgroups.back();
    WriteChart(2000, 500);
    tavro::WriteFileAtomically(tavro::MachineFolder() / "TAVRO.INI", "[SPC]\nSignerName=Chen\n");
    const auto doc = Word();
    EXPECT_TRUE(doc.Landscape);
    const auto shown = [](double v) { return tavro::FormatFloat("0.000", v); };
    const std::vector<std::string> expected = {
        "Name  Chen 2026/3/1",
        "Control Item Length",
        "Sampling Number 5",
        "Standard Spec 3.000",
        "Number of Data Set 7.000",
        "Unqualified Number 0.000",
        "Percentage 0.00%",
        "Spec Uppter Limitation 100.000",
        "Spec Lower Limitation -100.000",
        "Positive Tolerance 97.000",
        "Negative Tolerance -103.000",
        "Max Value 5.000",
        "Min Value 1.000",
        "Average Value 3.000",
        "Standard Deviation " + shown(last.SampleStdDev),
        "X-R",
        "CL X " + shown(last.XRLimits.CentreX),
        "UCL X " + shown(last.XRLimits.UpperX),
        "LCL X " + shown(last.XRLimits.LowerX),
        "CL R " + shown(last.XRLimits.CentreR),
        "UCL R " + shown(last.XRLimits.UpperR),
        "LCL R " + shown(last.XRLimits.LowerR),
        "Ca " + shown(last.Capability[1]),
        "Cp " + shown(last.Capability[2]),
        "CpK " + shown(last.Capability[3]),
        "Degree of Accuracy " + form.ShowCaGrade(last.Capability[1]),
        "Degree of Precision " + form.ShowCpGrade(last.Capability[2]),
        "Manufacture Process Capability Index " + form.ShowCpkGrade(last.Capability[3]),
        "", // the table's
        "", // the picture's paragraph
    };
    EXPECT_EQ(doc.Paragraphs, expected);
    // The completed subgroups in a table, each figure in its heading's column.
    ASSERT_EQ(doc.Tables.size(), 1u);
    EXPECT_EQ(doc.Tables[0].AfterParagraph, expected.size() - 1);
    std::vector<std::vector<std::string>> rows;
    for (const auto& row : doc.Tables[0].Rows) {
        rows.emplace_back();
        for (const auto& cell : row)
            rows.back().push_back(cell.Text);
    }
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                        {"Serial Number", "Sample1", "Sample2", "Sample3", "Sample4", "Sample5",
                         "Average Value X", "R Distance"},
                        {"1", "1.000", "2.000", "3.000", "4.000", "5.000", "3.000", "4.000"}}));
    EXPECT_TRUE(doc.Tables[0].SingleBorders);
    ASSERT_EQ(doc.Pictures.size(), 1u);
    EXPECT_EQ(doc.Pictures[0].Paragraph, expected.size() - 1);
    // The 2000 by 500 picture is four times as wide as high and must stay so after shrinking, to
    // within one pixel (9525 EMU).
    EXPECT_NEAR(doc.Pictures[0].HeightEmu, doc.Pictures[0].WidthEmu / 4, 9525); // shrunk in proportion
    EXPECT_EQ(opener.Opened()[0].extension(), ".docx");
    // python-docx, another reader, finds the same table.
    const std::string script = "import docx,sys\n"
                               "t=docx.Document(sys.argv[1]).tables\n"
                               "print(len(t), len(t[0].rows), [c.text for c in t[0].rows[1].cells])\n";
    const fs::path out = tavro::MachineFolder() / "docx.txt";
    // The script stands between single quotes for the shell, so it must contain none itself.
    // Errors go to the same output file, and an exception in Python gives a non-zero exit status.
    const std::string command = "/usr/bin/python3 -c '" + script + "' '" + opener.Opened()[0].string() +
                                "' > '" + out.string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);
    // One table of two rows, the heading and the single completed subgroup, whose cells Python
    // prints as a list.
    EXPECT_EQ(line, "1 2 ['1', '1.000', '2.000', '3.000', '4.000', '5.000', '3.000', '4.000']");
}

TEST_F(SpcReportTest, WordOfAnEmptyListIsTheLandscapePageWithThePicture) {
    WriteChart(100, 60);
    const auto doc = Word();
    EXPECT_TRUE(doc.Landscape);
    // Without items not even the name line is typed, unlike row one of the Excel sheet; the one
    // empty paragraph is the picture's.
    EXPECT_EQ(doc.Paragraphs, std::vector<std::string>{""});
    ASSERT_EQ(doc.Pictures.size(), 1u);
    EXPECT_EQ(doc.Pictures[0].WidthEmu, 100 * 9525);
}

TEST_F(SpcReportTest, TheButtonsWriteTheChartPictureFirst) {
    Add(Counting(5, 10));
    form.show();
    // No chart picture was written beforehand, so the file and its width, equal to the chart's on
    // screen, can only come from the click.
    form.SpcOutToExcelSBtn->click();
    EXPECT_TRUE(fs::exists(form.ChartBitmapPath));
    const auto sheets = tavro::office::testing::ReadWorkbook(Opened());
    ASSERT_EQ(sheets.size(), 1u);
    ASSERT_EQ(sheets[0].Pictures.size(), 1u);
    EXPECT_EQ(sheets[0].Pictures[0].WidthEmu, form.Chart1->width() * 9525LL);
}

TEST_F(SpcReportTest, EveryReportIsWrittenUnderTheBusyCursorAndGivesTheArrowBack) {
    Add(Counting(5, 10));
    std::vector<bool> busyWhenWritten;
    // The handler is called once a report is written but before its export returns, so the cursor
    // seen here is the one shown during the work.
    const tavro::OpenerHandler previous = tavro::SetOpenerHandler([&](const fs::path&) {
        const QCursor* shown = QGuiApplication::overrideCursor();
        busyWhenWritten.push_back(shown && shown->shape() == Qt::WaitCursor);
        return true;
    });
    form.ExportExcel();
    form.ExportWord();
    form.ExportInspectionSheet();
    // The handler refers to the local vector, so it must not stay installed after the test.
    tavro::SetOpenerHandler(previous);
    EXPECT_EQ(busyWhenWritten, std::vector<bool>(3, true));
    // Qt stacks override cursors; a null pointer means that each one set was also taken off again.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
