/*
 * Runs the two Excel exports of a geometric set, the table and the list, and checks the workbooks
 * they save. A typical test fills bench.set, sets shared state such as the number format, the
 * language or AngleInDegMinSec, then calls Table() or List(), which export and return the single
 * sheet read back. Set-up must come before that call, because the sheet is a snapshot of the saved
 * file. Cells are addressed in A1 style; ParseA1 counts rows and columns from zero, while the
 * helpers take the sheet's own rows, counted from one. The failure tests call the exports directly
 * and examine the message boxes, and one test drives the row writers on a sheet in memory. The
 * last test has openpyxl read the files, found through the path that Report() leaves in file.
 */
#include "circle.h"
#include "files.h"
#include "filetrouble.h"
#include "geometry.h"
#include "hourglass.h"
#include "inifile.h"
#include "kdmessage.h"
#include "officepackage.h"
#include "oneofeach.h"
#include "opener.h"
#include "point2dcollect.h"
#include "rectangle.h"
#include "reportfile.h"
#include "reportrows.h"
#include "reporttest.h"
#include "services.h"
#include "setbench.h"
#include "workbook.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace {

using tavro::office::testing::ReadSheet;
using tavro::office::testing::SheetCell;

// Adds to the element fixture the way from an export to a readable sheet. Table() and List()
// differ only in the member function they hand to Report().
class ExcelReportTest : public ElementReportTest {
protected:
    // Runs a report; the sheet of the workbook it opened, read back.
    ReadSheet Report(bool (TGeometricSet::*report)()) {
        // The recorder has to exist before the export runs, since the workbook's path is known
        // only from what the export opened.
        tavro::OpenerRecorder opener;
        EXPECT_TRUE((bench.set.*report)());
        // Anything but exactly one opened file gives an empty sheet and leaves file as it was, so
        // the caller's own cell checks are what fail.
        if (opener.Opened().size() != 1) return {};
        // Kept beyond the call, so that a test can give the same workbook to another reader.
        file = opener.Opened()[0];
        const tavro::office::testing::Package package(file);
        // The package itself is checked on each report, so a malformed workbook fails even in
        // tests that look at a few cells only.
        EXPECT_TRUE(package.Problems().empty());
        const auto sheets = tavro::office::testing::ReadWorkbook(package);
        EXPECT_EQ(sheets.size(), 1u);
        return sheets.empty() ? ReadSheet{} : sheets[0];
    }
    ReadSheet Table() { return Report(&TGeometricSet::ExportExcelTable); }
    ReadSheet List() { return Report(&TGeometricSet::ExportExcelList); }
};

// The cells holding a value in a row, by column letters.
std::set<std::string> FilledColumns(const ReadSheet& s, int row) {
    // A set, so comparing it with an expected range catches a stray extra column as well as a
    // missing one.
    std::set<std::string> columns;
    for (const auto& [a1, cell] : s.Cells) {
        const auto ref = tavro::office::ParseA1(a1);
        // ParseA1 is zero-based, hence row - 1: for row 3 the cell C3 parses to row 2 and column
        // 2, and gives "C". Cells that carry a style but no value are left out.
        if (ref && ref->Row == row - 1 && cell.HasValue) columns.insert(tavro::office::ColumnLetters(ref->Col));
    }
    return columns;
}

// The columns an element's row should fill: A with the number, B with the label, then its group
// from first to last. Columns("Y", "AB") walks the column indexes 24 to 27 and gives A, B, Y, Z,
// AA and AB, which a walk over letters would not manage past Z.
std::set<std::string> Columns(const std::string& first, const std::string& last) {
    std::set<std::string> columns{"A", "B"};
    for (int c = tavro::office::ParseA1(first + "1")->Col; c <= tavro::office::ParseA1(last + "1")->Col; ++c)
        columns.insert(tavro::office::ColumnLetters(c));
    return columns;
}

// A missing cell or one without a value counts as no number, so callers need no null check of
// their own.
bool IsNumber(const ReadSheet& s, const std::string& a1) {
    const SheetCell* cell = s.Find(a1);
    return cell && cell->HasValue && cell->Number;
}

// Row 2 as the headers read in English; the four DX and DY headers of the pair are texts 2063
// and 2064, which the English set does not list (set empty below).
const std::map<std::string, std::string> kEnglishHeaders{
    {"C2", "X"}, {"D2", "Y"}, {"E2", "Distance "}, {"F2", " Start X "}, {"G2", " Start Y "}, {"H2", " End X "},
    {"I2", " End Y "}, {"J2", "DX"}, {"K2", "DY"}, {"L2", " Center X "}, {"M2", " Center Y "},
    {"N2", " Diameter "}, {"O2", " Radius "}, {"P2", " Large Radius "}, {"Q2", " Small Radius "},
    {"R2", " Roundness "}, {"S2", " Area "}, {"T2", "Center X "}, {"U2", "Center Y "}, {"V2", "Major Axis"},
    {"W2", "Minor Axis"}, {"X2", "Area"}, {"Y2", " Number of Input"}, {"Z2", "X"}, {"AA2", "Y"}, {"AB2", "X"},
    {"AC2", "Y"}, {"AD2", " Angle "}, {"AE2", " First Line Length "}, {"AF2", "    Start X "},
    {"AG2", "    Start Y "}, {"AH2", "    End X "}, {"AI2", "    End Y "}, {"AJ2", ""}, {"AK2", ""},
    {"AL2", " Second Line Length "}, {"AM2", "    Start X "}, {"AN2", "    Start Y "}, {"AO2", "    End X "},
    {"AP2", "    End Y "}, {"AQ2", ""}, {"AR2", ""}, {"AS2", " Average Distance "}, {"AT2", " Max. Distance "},
    {"AU2", " Min. Distance "}, {"AV2", " Angle"}, {"AW2", " Order Number"}, {"AX2", " Smooth Degree"},
    {"AY2", " Center X "}, {"AZ2", " Center Y "}, {"BA2", " Diameter "}, {"BB2", " Radius "},
    {"BC2", " Start Angle "}, {"BD2", " End Angle "}, {"BE2", " Included Angle "}, {"BF2", " Arc Length "},
    {"BG2", " Length "}, {"BH2", "   Start X "}, {"BI2", "   Start Y "}, {"BJ2", "   End X "},
    {"BK2", "   End Y "}, {"BL2", " Average Deviation "}, {"BM2", " Max Deviation "}, {"BN2", " Min Deviation "},
    {"BO2", "DX"}, {"BP2", "DY"}, {"BQ2", " Height"},
};

// Exports three times: with the texts as loaded, with the two unlisted texts emptied, and with
// inches in another language. Each export has to follow the change it is meant to show.
TEST_F(ExcelReportTest, TheTableHeadHeadersWidthsAndPictureAndNoDate) {
    tavro::TIniFile ini(tavro::MachineFolder() / "TAVRO.INI");
    ini.WriteString("MainForm", "InspectorName", "2024");
    // The name has to reach the file before the export, which shows it in B1.
    ASSERT_TRUE(ini.UpdateFile());
    ReadSheet s = Table();
    EXPECT_EQ(s.Value("A1"), "Name");
    EXPECT_EQ(s.Value("B1"), "2024");
    EXPECT_FALSE(s.Find("B1")->Number); // a name, even one of digits
    EXPECT_EQ(s.Value("C1"), "Unit : mm");
    for (const char* a1 : {"B1", "C1"}) {
        EXPECT_EQ(s.Find(a1)->Style.Horizontal, "center") << a1;
        EXPECT_EQ(s.Find(a1)->Style.Vertical, "center") << a1;
    }
    EXPECT_EQ(s.Find("A1")->Style.Horizontal, "");
    EXPECT_EQ(FilledColumns(s, 1), (std::set<std::string>{"A", "B", "C"}));
    // Compared with the message table while the two texts are still whole; the next loop empties
    // them so that the "" entries of kEnglishHeaders hold in the second export.
    EXPECT_EQ(s.Value("AJ2"), MessageTable().Text(2063));
    EXPECT_EQ(s.Value("AR2"), MessageTable().Text(2064));
    for (const int text : {2063, 2064}) MessageTable().SetText(text, "");
    s = Table();
    for (const auto& [a1, text] : kEnglishHeaders) {
        EXPECT_EQ(s.Value(a1), text) << a1;
        // A header expected to be empty may have no cell at all, so Find is followed only where
        // there is text.
        if (!text.empty()) {
            EXPECT_FALSE(s.Find(a1)->Number) << a1;
        }
    }
    // The headers run from C to BQ, 67 entries; less the four empty ones, 63 columns must be
    // filled.
    EXPECT_EQ(FilledColumns(s, 2).size(), kEnglishHeaders.size() - 4); // A2, B2 and the four DX/DY empty
    EXPECT_EQ(s.Value("A2"), "");
    // A to M 12 wide, wider only where a heading's word needs it.
    for (int c = 1; c <= 13; ++c)
        EXPECT_GE(s.ColumnWidths.at(c), 12 - 1.0 / 7) << c;
    ASSERT_EQ(s.Pictures.size(), 1u);
    EXPECT_EQ(s.Pictures[0].Anchor, "A4"); // one row below the headers
    // Drawing sizes are in EMU, 914400 to the inch; at 96 pixels to the inch a pixel is 9525, so
    // 495 pixels are 4714875.
    EXPECT_EQ(s.Pictures[0].WidthEmu, 495 * 9525);
    EXPECT_EQ(s.Pictures[0].HeightEmu, 414 * 9525);
    EXPECT_TRUE(FilledColumns(s, 3).empty());

    bench.set.InchUnits = true;
    // Switching the language brings that language's own texts back in place of the two emptied
    // above, which is why the DX and DY headers are filled again.
    MessageTable().SetLanguage(1);
    s = Table();
    EXPECT_EQ(s.Value("C1"), MessageTable().Text(13));
    EXPECT_EQ(s.Value("A1"), MessageTable().Text(558));
    for (const char* a1 : {"AJ2", "AQ2"}) EXPECT_EQ(s.Value(a1), "    DX ") << a1;
    for (const char* a1 : {"AK2", "AR2"}) EXPECT_EQ(s.Value(a1), "    DY ") << a1;
    EXPECT_EQ(s.Value("BQ2"), MessageTable().Text(2069));
}

// Table rows begin at 3, below the head and the headers. An element takes one row and a cloud one
// more for each point: the cloud, seventh in the list, is on row 9 with its points on 10 to 12, so
// the spline, eighth, lands on 13.
TEST_F(ExcelReportTest, EveryElementFillsItsOwnGroupOnItsRowAndACloudItsPointsBelow) {
    ASSERT_TRUE(AddOneOfEachKind(bench.set));
    ASSERT_FALSE(bench.set.Elements[0]->Checked); // unticked elements are written all the same
    const ReadSheet s = Table();
    // List order: point, line, circle, rectangle, regression line, arc, cloud of three, spline,
    // crossing, pair, depth, ellipse.
    struct Case {
        int row;
        const char* label;
        const char* first;
        const char* last;
    } cases[] = {
        {3, "Point ", "C", "D"},
        {4, "Line ", "E", "K"},
        {5, "Circle ", "L", "S"},
        {7, "Regression Line", "BG", "BP"},
        {8, "Arc", "AY", "BF"},
        {9, "Point Cloud", "Y", "Y"},
        {13, "BSpline Curve", "AW", "AX"},
        {14, "Two Lines Intersection ", "AB", "AD"},
        {15, " The Avg. Distance of Two Lines", "AE", "AV"},
        {16, " Height", "BQ", "BQ"},
        {17, "Ellipse", "T", "X"},
    };
    for (const Case& c : cases) {
        const std::string row = std::to_string(c.row);
        // Equality of the whole set shows both that the group is complete and that nothing spills
        // into the group of another kind.
        EXPECT_EQ(FilledColumns(s, c.row), Columns(c.first, c.last)) << c.label;
        EXPECT_EQ(s.Value("B" + row), c.label);
        EXPECT_TRUE(IsNumber(s, "A" + row)) << c.label;
    }
    EXPECT_EQ(s.Value("A3"), "1");
    // Column A holds the place in the list, not a count of filled rows: the rectangle leaves row 6
    // blank yet uses up number 4, so row 7 reads 5.
    EXPECT_EQ(s.Value("A7"), "5");
    EXPECT_EQ(s.Value("A13"), "8");
    EXPECT_EQ(s.Value("A17"), "12");
    EXPECT_TRUE(FilledColumns(s, 6).empty()); // the rectangle
    EXPECT_TRUE(FilledColumns(s, 18).empty());

    // The cloud: its count, then its points in machine coordinates, plain numbers.
    EXPECT_EQ(s.Value("Y9"), "3");
    EXPECT_EQ(s.Find("Y9")->Style.NumberFormat, "0");
    // The third point is chosen to show lost digits: under 0.000 the value 1e-7 would read as
    // 0.000, so point cells must carry the full value and no number format.
    const double points[3][2] = {{1, 1}, {2, 4}, {1e-7, 123456.789}};
    for (int j = 0; j < 3; ++j) {
        const std::string row = std::to_string(10 + j);
        EXPECT_EQ(FilledColumns(s, 10 + j), (std::set<std::string>{"Z", "AA"})) << row;
        ASSERT_TRUE(IsNumber(s, "Z" + row) && IsNumber(s, "AA" + row)) << row;
        // Compared as doubles, because the file may write a small value with an exponent.
        EXPECT_DOUBLE_EQ(std::stod(s.Value("Z" + row)), points[j][0]) << row;
        EXPECT_DOUBLE_EQ(std::stod(s.Value("AA" + row)), points[j][1]) << row;
        EXPECT_EQ(s.Find("Z" + row)->Style.NumberFormat, "") << row;
    }

    // Values where the columns say: the point's local X, the circle's roundness, the order.
    EXPECT_EQ(s.Value("C3"), "10.125");
    EXPECT_EQ(s.Find("C3")->Style.NumberFormat, "0.000");
    EXPECT_NEAR(std::stod(s.Value("R5")), 0.02, 1e-9);
    EXPECT_EQ(s.Value("AW13"), "4");
    EXPECT_EQ(s.Value("AX13"), "100");
    // In the table the smooth degree follows the general format, while the order beside it and the
    // smooth degree in the list are shown as whole numbers.
    EXPECT_EQ(s.Find("AX13")->Style.NumberFormat, "0.000");
}

// With an empty cloud, a rectangle and a circle in the set, the rows are 3, 4 and 5: the cloud
// writes its count of 0 and no point rows, the rectangle leaves row 4 blank, and the circle still
// gets number 3.
TEST_F(ExcelReportTest, AnEmptyCloudTakesNoRowsAndAnUnknownKindLeavesItsRowEmpty) {
    bench.set.Elements.push_back(std::make_unique<TPoint2DCollect>());
    bench.set.Elements.push_back(std::make_unique<TRectangle>());
    AddCircle(1, 2, 3);
    const ReadSheet s = Table();
    EXPECT_EQ(s.Value("Y3"), "0");
    // A count of zero is a real number in the cell, not a blank.
    EXPECT_TRUE(IsNumber(s, "Y3"));
    EXPECT_TRUE(FilledColumns(s, 4).empty());
    EXPECT_EQ(s.Value("A5"), "3");
    EXPECT_EQ(s.Value("L5"), "1");
    EXPECT_EQ(s.Find("L5")->Style.NumberFormat, "0.000");
}

// Exports the same set twice, with AngleInDegMinSec off and on, and collects the cells that
// differ. A length or a count turned into text would show up as an extra address in changed.
TEST_F(ExcelReportTest, DegreesMinutesSecondsTurnExactlyTheFiveAngleColumnsIntoTexts) {
    ASSERT_TRUE(AddOneOfEachKind(bench.set));
    const ReadSheet decimal = Table();
    AngleInDegMinSec = true;
    const ReadSheet dms = Table();
    std::set<std::string> changed;
    for (const auto& [a1, cell] : dms.Cells) {
        const SheetCell* before = decimal.Find(a1);
        // A cell counts as unchanged only if both its value and its type agree, so a figure turned
        // into a text of the same characters would still be noticed.
        if (before && before->Value == cell.Value && before->Number == cell.Number) continue;
        changed.insert(a1);
        EXPECT_FALSE(cell.Number) << a1;
        EXPECT_NE(cell.Value.find("'' "), std::string::npos) << a1;
    }
    // The angle of the crossing, the angle of the pair, and the start, end and included angle of
    // the arc. Row numbers follow from the list order of AddOneOfEachKind.
    EXPECT_EQ(changed, (std::set<std::string>{"AD14", "AV15", "BC8", "BD8", "BE8"}));
    EXPECT_EQ(dms.Value("BD8"), "180. 0' 0'' ");
}

TEST_F(ExcelReportTest, UnderFormatOneDecimalEveryValueButCountsOrderAndPointsShowsOne) {
    ASSERT_TRUE(AddOneOfEachKind(bench.set));
    MessageTable().NumberFormat = "0.0";
    const ReadSheet s = Table();
    int numbers = 0;
    for (const auto& [a1, cell] : s.Cells) {
        const auto ref = tavro::office::ParseA1(a1);
        // The parsed row is zero-based, so below 2 means sheet rows 1 and 2, the head and the
        // headers.
        if (!cell.Number || ref->Row < 2) continue;
        ++numbers;
        const std::string column = tavro::office::ColumnLetters(ref->Col);
        // Three classes of column: point coordinates without a format, then list number, cloud
        // count and spline order as whole numbers, and the rest in the operator's format.
        const std::string expected = column == "Z" || column == "AA" ? ""
                                     : column == "A" || column == "Y" || column == "AW" ? "0"
                                                                                         : "0.0";
        EXPECT_EQ(cell.Style.NumberFormat, expected) << a1;
    }
    // Guards the loop above, which would pass without checking anything if the sheet came back
    // empty or held only texts.
    EXPECT_GT(numbers, 60);
    EXPECT_EQ(s.Value("L5"), "-4"); // the circle's centre, one decimal shown
    EXPECT_EQ(s.Value("Y9"), "3");
    // The export must leave the shared format as it found it, although it writes some columns
    // under another one.
    EXPECT_EQ(MessageTable().NumberFormat, "0.0");
}

// ---- The list ---------------------------------------------------------------------------------

const std::vector<std::string> kListHeaders{"Object", "Content", "Measuring Value", "Standard Value",
                                            "Positive Tolerance", "Negative Tolerance", "Beyond Tolerance"};

// The seven list columns A to G of one row as texts, with "" for a blank cell, so that a whole row
// can be compared at once. Numbers come back as stored, without the digits their format would add.
std::vector<std::string> RowTexts(const ReadSheet& s, int row) {
    std::vector<std::string> texts;
    for (char c = 'A'; c <= 'G'; ++c) texts.push_back(s.Value(std::string(1, c) + std::to_string(row)));
    return texts;
}

// Unlike the table, the list takes only ticked elements. With none ticked its fixed frame remains:
// head on row 1, a blank row 2, headers on row 3, and the picture on row 5 after one blank row.
TEST_F(ExcelReportTest, AListOfNothingTickedHoldsItsHeadHeadersAndPicture) {
    ASSERT_TRUE(AddOneOfEachKind(bench.set));
    for (auto& element : bench.set.Elements) element->Checked = false;
    const ReadSheet s = List();
    EXPECT_EQ(RowTexts(s, 1), (std::vector<std::string>{"Name", "", "Unit : mm", "", "", "", ""}));
    EXPECT_EQ(s.Find("C1")->Style.Vertical, "center");
    EXPECT_TRUE(FilledColumns(s, 2).empty());
    EXPECT_EQ(RowTexts(s, 3), kListHeaders);
    for (int row = 4; row < 40; ++row) EXPECT_TRUE(FilledColumns(s, row).empty()) << row;
    ASSERT_EQ(s.Pictures.size(), 1u);
    EXPECT_EQ(s.Pictures[0].Anchor, "A5"); // one row below the headers
    // Columns are counted from one here, so 13 is M, the last with a width of its own, and 14 is
    // N, which must have none.
    EXPECT_NEAR(s.ColumnWidths.at(13), 12, 1.0 / 7);
    EXPECT_EQ(s.ColumnWidths.count(14), 0u);
}

// Six elements, of which three give rows. The second is unticked, the fourth has its flags off and
// the fifth, a rectangle, has no rows; titles therefore read 1, 3 and 6 while the rows run on from
// 4 to 7 without a gap.
TEST_F(ExcelReportTest, ListTitlesKeepListNumbersAndSkipElementsWithoutRows) {
    OnlyFlags({16, 35, 36}); // the point, fourth, has every flag off
    AddTitledElements();
    bench.set.Elements.push_back(std::make_unique<TRectangle>());
    bench.set.Elements.back()->Checked = true;
    AddCircle(9, 9, 3);
    bench.set.Elements[1]->Checked = false;
    const ReadSheet s = List();
    EXPECT_EQ(RowTexts(s, 4), (std::vector<std::string>{"1. Circle ", " Diameter ", "2", "2", "", "", ""}));
    EXPECT_EQ(RowTexts(s, 5), (std::vector<std::string>{"3. Ellipse", "Major Axis", "2", "2", "", "", ""}));
    // Only the first row of an element carries its title; the second axis of the ellipse has an
    // empty A cell.
    EXPECT_EQ(RowTexts(s, 6), (std::vector<std::string>{"", "Minor Axis", "1", "1", "", "", ""}));
    EXPECT_EQ(s.Value("A7"), "6. Circle ");
    EXPECT_TRUE(FilledColumns(s, 8).empty());
    // Values are numbers showing the format's digits; titles and labels texts.
    EXPECT_TRUE(IsNumber(s, "C4") && IsNumber(s, "D4"));
    EXPECT_EQ(s.Find("C4")->Style.NumberFormat, "0.000");
    EXPECT_FALSE(s.Find("A4")->Number);
    EXPECT_FALSE(s.Find("B4")->Number);
}

// Calls the row writers directly, without an export, to set the records by hand. A tolerance
// column stays blank where the record sets no tolerance, and the figures are stored already
// rounded to the format's digits: 3.14159 becomes 3.142.
TEST_F(ExcelReportTest, ValueAndGeometricRowsFillOnlyWhatTheRecordHolds) {
    tavro::office::Workbook book;
    tavro::office::Sheet& sheet = book.AddSheet();
    ReportRecords records;
    // Bound by reference, so the change to parallel.HasDatum below reaches the record itself.
    auto& [out, inside, parallel] = records;
    int row = 1;
    TGeometricSet::WriteExcelValueRow(row, sheet, out, " X ", 9.969, false);
    TGeometricSet::WriteExcelValueRow(row, sheet, inside, " X ", 3.14159, false);
    // Without a datum there is no figure to show, yet the label is written and the row is used up.
    TGeometricSet::WriteExcelGeometricRow(row, sheet, parallel, " Parallelism ", true); // no datum
    parallel.HasDatum = true;
    TGeometricSet::WriteExcelGeometricRow(row, sheet, parallel, " Parallelism ", true);
    // The same record with 45.5 as the value: column G is still expected to give -0.031, so that
    // figure comes from the record and is not worked out from the value passed in.
    TGeometricSet::WriteExcelValueRow(row, sheet, out, " Angle ", 45.5, true);
    // Each of the five calls moves row on by one, from 1 to 6, including the one without a datum.
    EXPECT_EQ(row, 6);
    // G means different things by row. For X it is the whole distance from the nominal, 9.969 - 10
    // = -0.031; for the parallelism it is the part above the tolerance, 0.012 - 0.01 = 0.002.
    const std::vector<std::vector<std::string>> expected{
        {"", " X ", "9.969", "10", "0.05", "0.02", "-0.031"},
        {"", " X ", "3.142", "3.142", "", "", ""},
        {"", " Parallelism ", "", "", "", "", ""},
        {"", " Parallelism ", "0.012", "", "0.01", "", "0.002"},
        {"", " Angle ", FormatDegMinSec(45.5), FormatDegMinSec(10), FormatDegMinSec(0.05), FormatDegMinSec(0.02),
         FormatDegMinSec(-0.031)},
    };
    for (int r = 1; r <= 5; ++r)
        for (int c = 0; c < 7; ++c) {
            const auto* cell = sheet.Find({r - 1, c});
            const std::string& want = expected[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c)];
            const std::string where = tavro::office::A1({r - 1, c});
            // A blank may be a cell that was not made or one of kind Empty; the writers are free
            // to do either.
            if (want.empty()) {
                EXPECT_TRUE(!cell || cell->Type == tavro::office::Cell::Kind::Empty) << where;
                continue;
            }
            ASSERT_TRUE(cell) << where;
            // Numbers begin at column C, after the title and the label. Row 5 is the angle row,
            // whose figures are texts in degrees, minutes and seconds.
            const bool number = r != 5 && c >= 2;
            EXPECT_EQ(cell->Type == tavro::office::Cell::Kind::Number, number) << where;
            if (number) {
                EXPECT_DOUBLE_EQ(cell->Number, std::stod(want)) << where;
                EXPECT_EQ(cell->Style.NumberFormat, "0.000") << where;
            } else {
                EXPECT_EQ(cell->Text, want) << where;
            }
        }
}

TEST_F(ExcelReportTest, ListAngleRowsInDegreesMinutesSecondsAreTextsAndOtherRowsNumbers) {
    ASSERT_TRUE(AddOneOfEachKind(bench.set));
    for (auto& element : bench.set.Elements) element->Checked = true;
    AngleInDegMinSec = true;
    const ReadSheet s = List();
    // Labels are matched with their blanks: " Angle " and " Angle" are two different rows, and
    // dropping either would make its texts count as wrong.
    const std::set<std::string> angleLabels{" Angle ", " Start Angle ", " End Angle ", " Included Angle ", " Angle"};
    // List rows begin at 4 and the count includes a header row: a count of 10 means 9 rows, 4 to
    // 12, and 3 + 10 - 1 = 12. The two checks below pin the end from both sides.
    const int last = 3 + bench.set.CountWordTableRows() - 1;
    EXPECT_TRUE(FilledColumns(s, last).count("C"));
    EXPECT_TRUE(FilledColumns(s, last + 1).empty());
    int angleRows = 0;
    for (int row = 4; row <= last; ++row) {
        const bool angle = angleLabels.count(s.Value("B" + std::to_string(row))) > 0;
        angleRows += angle;
        for (const char c : {'C', 'D', 'E', 'F', 'G'}) {
            const std::string a1 = std::string(1, c) + std::to_string(row);
            const SheetCell* cell = s.Find(a1);
            if (!cell || !cell->HasValue) continue;
            // Holds in both directions: an angle must be a text, and any other figure in C to G
            // must have stayed a number.
            EXPECT_EQ(cell->Number, !angle) << a1 << " " << cell->Value;
        }
    }
    // Without this count the loop would also pass if the angle rows were missing or had other
    // labels.
    EXPECT_EQ(angleRows, 5);
}

// Counts keep the format "0" even when the operator has chosen one decimal, while the diameter
// after them, 2.5, takes "0.0". That last row shows that the whole-number format does not carry
// over to the rows that follow.
TEST_F(ExcelReportTest, ListCountRowsAreWholeNumbersAndLeaveTheFormatAlone) {
    OnlyFlags({61, 62, 77, 16});
    AddCountedElements();
    MessageTable().NumberFormat = "0.0";
    const ReadSheet s = List();
    EXPECT_EQ(RowTexts(s, 4), (std::vector<std::string>{"1. Point Cloud", " Number of Input", "25", "25", "", "", ""}));
    EXPECT_EQ(RowTexts(s, 5), (std::vector<std::string>{"2. BSpline Curve", " Order Number", "4", "4", "", "", ""}));
    EXPECT_EQ(RowTexts(s, 6), (std::vector<std::string>{"", " Smooth Degree", "100", "100", "", "", ""}));
    for (const char* a1 : {"C4", "D4", "C5", "C6"}) EXPECT_EQ(s.Find(a1)->Style.NumberFormat, "0") << a1;
    EXPECT_EQ(s.Value("C7"), "2.5");
    EXPECT_EQ(s.Find("C7")->Style.NumberFormat, "0.0");
    EXPECT_EQ(MessageTable().NumberFormat, "0.0");
}

TEST_F(ExcelReportTest, ChineseListsTakeTheirTextsAndKeepTheFixedOnes) {
    OnlyFlags({0, 1, 68});
    bench.AddPoint(1, 2);
    TImgRegressionLine regression;
    regression.Line.StartPoint = RealPoint(0, 1);
    regression.Line.EndPoint = RealPoint(6, 4);
    // The line rises from 1 to 4 over a length of 6, so at x = 2 and x = 4 it passes through 2 and
    // 3; the inputs 2.1 and 2.9 lie to either side of it, which gives the regression real
    // deviations.
    regression.InputPoints = {RealPoint(0, 1), RealPoint(2, 2.1), RealPoint(4, 2.9), RealPoint(6, 4)};
    ASSERT_TRUE(bench.set.AddImageElement(regression));
    ReadSheet s;
    // The set stays the same and is exported again after each switch, so the texts must be looked
    // up at export time and not when an element is added.
    for (const std::uint8_t language : {1, 2}) {
        MessageTable().SetLanguage(language);
        s = List();
        for (int c = 0; c < 7; ++c) {
            // Message numbers in column order, A to G.
            static const int headers[] = {2583, 1506, 2578, 2579, 2580, 2581, 1509};
            EXPECT_EQ(RowTexts(s, 3)[static_cast<std::size_t>(c)], MessageTable().Text(headers[c])) << int{language};
        }
        EXPECT_EQ(s.Value("A4"), "1. " + MessageTable().Text(2000));
        // The coordinate labels read the same in both languages, unlike the titles and the
        // regression's label.
        EXPECT_EQ(s.Value("B4"), "  X ");
        EXPECT_EQ(s.Value("B5"), "  Y ");
        EXPECT_EQ(s.Value("A6"), "2. " + MessageTable().Text(2027));
        EXPECT_EQ(s.Value("B6"), MessageTable().Text(2067));
        EXPECT_EQ(s.Value("A1"), "姓名 :");
    }
}

// ---- Both --------------------------------------------------------------------------------------

TEST_F(ExcelReportTest, AnUnwritablePictureOrReportFolderMakesNoWorkbookAndRestoresTheCursor) {
    AddCircle(0, 0, 1);
    // A known starting value, against which the cursor is compared after each failed export.
    tavro::ScreenCursor() = 0;
    const auto picture = tavro::MachineFolder() / "Insp.bmp";
    std::filesystem::create_directory(picture); // a folder in the picture's place
    for (const auto report : {&TGeometricSet::ExportExcelTable, &TGeometricSet::ExportExcelList}) {
        tavro::MessageBoxRecorder boxes;
        tavro::OpenerRecorder opener;
        EXPECT_FALSE((bench.set.*report)());
        EXPECT_TRUE(opener.Opened().empty());
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_NE(boxes.Calls()[0].text.find("Insp.bmp"), std::string::npos);
        EXPECT_NE(boxes.Calls()[0].text.find(MessageTable().Text(3)), std::string::npos);
        EXPECT_EQ(tavro::ScreenCursor(), 0);
    }
    std::error_code ec;
    // A folder that does not exist sets ec and passes too: what matters is that no workbook, whole
    // or partial, was left in it.
    EXPECT_TRUE(std::filesystem::is_empty(tavro::office::ReportFolder(), ec) || ec);
    // With the picture's path free again, the failures that follow can come only from the report
    // folder.
    std::filesystem::remove(picture);
    // A file where the reports folder belongs.
    std::filesystem::remove_all(tavro::office::ReportFolder());
    { std::ofstream(tavro::office::ReportFolder()) << "x"; }
    for (const auto report : {&TGeometricSet::ExportExcelTable, &TGeometricSet::ExportExcelList}) {
        tavro::MessageBoxRecorder boxes;
        EXPECT_FALSE((bench.set.*report)());
        ASSERT_EQ(boxes.Calls().size(), 1u);
        // The report's own name, the failure and the system's reason; no temporary's name.
        EXPECT_NE(boxes.Calls()[0].text.find(".xlsx\n" + MessageTable().Text(3) + "\n("), std::string::npos)
            << "and why: " << boxes.Calls()[0].text;
        EXPECT_EQ(boxes.Calls()[0].text.find(".tmp"), std::string::npos) << boxes.Calls()[0].text;
        EXPECT_EQ(tavro::ScreenCursor(), 0);
    }
    // Takes the file away again, so that a later report can make its folder there.
    std::filesystem::remove(tavro::office::ReportFolder());
}

// A report that cannot be written (a file where the reports folder belongs): the box names the
// report the operator was to get and says the system's reason in the operator's language.
TEST_F(ExcelReportTest, AReportThatCannotBeWrittenNamesItAndTheSystemsReasonInEachLanguage) {
    AddCircle(0, 0, 1);
    std::filesystem::remove_all(tavro::office::ReportFolder());
    { std::ofstream(tavro::office::ReportFolder()) << "x"; }
    std::error_code why;
    // Provokes the same failure by hand to learn the system's error code; the expected reason is
    // built from it, so the test does not depend on one platform's number.
    std::filesystem::create_directories(tavro::office::ReportFolder(), why);
    ASSERT_TRUE(why);
    // Installs the program's own wording for system errors and keeps the previous source, which is
    // put back at the end along with the language.
    const auto reasons = tavro::SetSystemReasons(&SystemReasonText);
    const std::uint8_t language = MessageTable().Language;
    for (const std::uint8_t shown : {0, 1, 2}) {
        MessageTable().SetLanguage(shown);
        tavro::MessageBoxRecorder boxes;
        EXPECT_FALSE(bench.set.ExportExcelTable());
        ASSERT_EQ(boxes.Calls().size(), 1u);
        const std::string& text = boxes.Calls()[0].text;
        // rfind with position 0 tests for a prefix: the box must open with the full path of the
        // report, up to the part of the name that varies.
        EXPECT_EQ(text.rfind((tavro::office::ReportFolder() / "Inspection table ").string(), 0), 0u) << text;
        // Asked for after the language switch, inside the loop, so that the expected wording
        // belongs to the language being shown.
        const std::string reason = SystemReasonText(why.value());
        EXPECT_FALSE(reason.empty());
        EXPECT_NE(text.find(".xlsx\n" + MessageTable().Text(3) + "\n(" + reason + ")"), std::string::npos)
            << text;
    }
    MessageTable().SetLanguage(language);
    tavro::SetSystemReasons(reasons);
    std::filesystem::remove(tavro::office::ReportFolder());
}

// A part with figures out of tolerance: the picture lies below them, covering none, at a size
// that fits the printed page; the table prints landscape pages with its labels on each, the list
// one page wide.
TEST_F(ExcelReportTest, ThePictureCoversNoFigureAndThePagesPrintWhole) {
    ASSERT_TRUE(AddOneOfEachKind(bench.set));
    for (auto& element : bench.set.Elements)
        element->Checked = true;
    for (auto& element : bench.set.Elements)
        if (auto* circle = dynamic_cast<TCircle*>(element.get())) {
            auto& diameter = circle->Tolerances[TCircle::DiameterRecord];
            // Puts the nominal 0.5 above the measured diameter and switches both limits on, so
            // that the tolerance columns are filled as well and the picture has more figures to
            // keep clear of.
            diameter.Nominal = circle->Diameter + 0.5;
            diameter.UpperSet = diameter.LowerSet = true;
        }
    for (const auto report : {&TGeometricSet::ExportExcelTable, &TGeometricSet::ExportExcelList}) {
        const bool table = report == &TGeometricSet::ExportExcelTable;
        SCOPED_TRACE(table ? "table" : "list");
        const ReadSheet s = Report(report);
        ASSERT_EQ(s.Pictures.size(), 1u);
        // The message after << is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(s.ValuesUnderPictures().empty()) << s.ValuesUnderPictures().front();
        int last = 0;
        // Finds the last row with a value by looking at the cells, independent of the layout the
        // export worked out; the + 1 turns the zero-based row into a sheet row.
        for (const auto& [a1, cell] : s.Cells)
            if (cell.HasValue) last = std::max(last, tavro::office::ParseA1(a1)->Row + 1);
        // One blank row between figures and picture: with the last value on row 17 the picture is
        // anchored at A19.
        EXPECT_EQ(s.Pictures[0].Anchor, "A" + std::to_string(last + 2));
        EXPECT_EQ(s.Page.PaperSize, 9);
        EXPECT_EQ(s.Page.Landscape, table);
        EXPECT_EQ(s.Page.FitToPage, !table);
        if (!table) {
            EXPECT_EQ(s.Page.FitToWidth, 1);
            // A height of 0 sets no limit on the pages down, so a long list is fitted in width
            // only.
            EXPECT_EQ(s.Page.FitToHeight, 0);
        }
    }
}

// Every title, label, heading and figure of a part of every kind shows whole in both workbooks,
// in each language; the table's pages run across before they run down, so its picture comes last.
TEST_F(ExcelReportTest, EveryTextAndFigureShowsWholeInEachLanguage) {
    ASSERT_TRUE(AddOneOfEachKind(bench.set));
    for (auto& element : bench.set.Elements)
        element->Checked = true;
    // Set before the exports because the column widths must be judged against the longest angle
    // texts.
    AngleInDegMinSec = true; // the widest angles
    for (const std::uint8_t language : {0, 1, 2}) {
        MessageTable().SetLanguage(language);
        for (const auto report : {&TGeometricSet::ExportExcelTable, &TGeometricSet::ExportExcelList}) {
            const bool table = report == &TGeometricSet::ExportExcelTable;
            SCOPED_TRACE(std::string(table ? "table" : "list") + " in language " + std::to_string(language));
            const ReadSheet s = Report(report);
            // Texts wider than the room they have; the list must be empty for both workbooks in
            // each of the three languages.
            const auto cut = s.CutTexts();
            EXPECT_TRUE(cut.empty()) << cut.size() << " cut, first " << cut.front();
            const std::string heading = table ? "E2" : "C3";
            EXPECT_EQ(s.Find(heading)->Style.Horizontal, "center");
            EXPECT_EQ(s.Page.Across, table);
            // Rows and columns repeated on each printed page: for the table the number and label
            // columns with rows 1 and 2, for the list the three rows down to its headers.
            EXPECT_EQ(s.Page.PrintTitles, table ? "$A:$B,$1:$2" : "$1:$3");
        }
    }
}

// The other tests read workbooks with the project's own reader, which could share a mistake with
// the writer; openpyxl is a second opinion on values, types, formats, widths and page set-up.
TEST_F(ExcelReportTest, BothWorkbooksOpenInAnIndependentReaderWithTheirCellTypes) {
    ASSERT_TRUE(std::filesystem::exists("/usr/bin/python3")) << "scripts/setup installs python3";
    ASSERT_TRUE(AddOneOfEachKind(bench.set));
    for (auto& element : bench.set.Elements) element->Checked = true;
    AngleInDegMinSec = true;
    // openpyxl reads a sheet's pictures only when PIL is there, and without it reads none: the
    // script imports PIL first so that its absence fails here instead of reading as "pictures 0".
    const std::string script =
        "import PIL,openpyxl,sys\n"
        "s=openpyxl.load_workbook(sys.argv[1]).active\n"
        "for a in sys.argv[2:]:\n"
        "  c=s[a]\n"
        "  print(a, type(c.value).__name__, repr(c.value), c.number_format, c.alignment.horizontal)\n"
        "print('width', s.column_dimensions['M'].width, 'pictures', len(s._images))\n"
        "a=s._images[0].anchor._from\n"
        "p=s.page_setup\n"
        "print('picture at', a.col, a.row, 'page', p.orientation, p.paperSize, "
        "s.sheet_properties.pageSetUpPr.fitToPage, "
        "p.fitToWidth, p.fitToHeight)\n";
    // Captures file by reference, so a call reads the workbook of the latest Table() or List();
    // the export has to be run just before it.
    const auto run = [&](const std::string& cells) {
        const auto out = tavro::MachineFolder() / "cells.txt";
        // The script stands between double quotes in the shell, so it may use single quotes only.
        // Errors go into the same output, where they appear in the failed comparison.
        const std::string command = "/usr/bin/python3 -c \"" + script + "\" '" + file.string() + "' " + cells +
                                    " > '" + out.string() + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
        std::ifstream in(out);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    };
    // The file holds a width of 12 characters with the cell padding, as the office program does.
    Table();
    // The width is 12 digits of 7 pixels plus 5 of padding: 89 / 7 = 12.714, cut to 256ths gives
    // 12.7109375. openpyxl counts anchors from zero, so row 18 is A19, two below the ellipse on
    // row 17.
    EXPECT_EQ(run("C3 BD8 B3 A3 Z12 C1"),
              (std::vector<std::string>{"C3 float 10.125 0.000 None", "BD8 str \"180. 0' 0'' \" General None",
                                        "B3 str 'Point ' General None", "A3 int 1 0 None",
                                        "Z12 float 1e-07 General None", "C1 str 'Unit : mm' General center",
                                        "width 12.7109375 pictures 1",
                                        "picture at 0 18 page landscape 9 None None None"}));
    // Below the last row; one page wide (a width of None is the file's default 1), pages down.
    List();
    // Row 83 counted from zero is A84, which puts the last row of the list at 82.
    EXPECT_EQ(run("C4 B4 A4 G3"),
              (std::vector<std::string>{
                  "C4 float 10.125 0.000 None", "B4 str '  X ' General None",
                  "A4 str '1. Point ' General None", "G3 str 'Beyond Tolerance' General center",
                  "width 12.7109375 pictures 1", "picture at 0 83 page portrait 9 True None 0"}));
    // Nothing under either picture, no figure as text.
    for (const auto report : {&TGeometricSet::ExportExcelTable, &TGeometricSet::ExportExcelList}) {
        // Called for its effect on file, which the check on the next line reads; the returned
        // sheet is not needed.
        Report(report);
        const auto lines = tavro::office::testing::CheckWithOpenpyxl(file);
        ASSERT_EQ(lines.size(), 6u) << (lines.empty() ? "" : lines[0]);
        EXPECT_EQ(lines[3], "NUMBERTEXT");
        EXPECT_EQ(lines[5], "UNDER");
    }
}

} // namespace
