/*
 * Drives the SPC window as a user would, through grid selections, button clicks, recorded message
 * boxes and recorded file choices, and reads the results back as text from its four grids. Items
 * enter through WorkItem and AppendItem. Their values fill subgroups, and the item, data, analysis
 * and grade grids show what those subgroups give. Many expectations are hand-worked figures, while
 * others compare the window with an item built afresh from the same values. The tests share the
 * display format and language held by MessageTable, so a test that changes them sets them back at
 * its end.
 */
#include "spcform.h"

#include "filechoice.h"
#include "filetrouble.h"
#include "formatfloat.h"
#include "kdmessage.h"
#include "services.h"
#include "spcfile.h"
#include "spchost.h"
#include "spcwindowtesting.h"
#include "stringgridwidget.h"
#include "unreadablefile.h"

#include <QApplication>
#include <QTabWidget>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Each test gets its own form and its own empty folder. The folder name carries the process id, so
// test processes running at the same time do not delete each other's files.
class SpcFormTest : public ::testing::Test {
protected:
    SpcFormTest() { fs::create_directories(folder); }
    ~SpcFormTest() override { fs::remove_all(folder); }

    // An item appended the way the main window defines one.
    void Define(const TSpcStatistic& item) {
        // AppendItem takes its input from WorkItem, so that field must be filled first. A failed
        // ASSERT_TRUE here leaves Define, not the test that called it.
        form.WorkItem = item;
        ASSERT_TRUE(form.AppendItem());
    }
    // Shows the item at index i as the user would pick it in the item grid.
    void Select(int i) {
        bool can = true;
        // Row 0 of the item grid holds the titles, so the item at index i stands in row i + 1.
        form.SpcObjectStrGdSelectCell(0, i + 1, can);
    }
    // The accessors take the column first, then the row. In the analysis grid the tests read
    // figures from columns 1, 3 and 5.
    const std::string& A(int col, int row) const { return form.SpcAnalysisStrGd.Cell(col, row); }
    const std::string& D(int col, int row) const { return form.SpcDataStrGd.Cell(col, row); }
    const std::string& I(int col, int row) const { return form.SpcObjectStrGd.Cell(col, row); }
    // Column 1 of this grid holds the grade texts: row 0 for Ca, row 1 for Cp and row 2 for Cpk.
    const std::string& G(int row) const { return form.SpcDesbribeStrGd.Cell(1, row); }

    // Members are built in the order declared and destroyed in reverse, so english is in place
    // before the form is constructed and stays until the form is gone. Moving it below form would
    // break that.
    EnglishInterface english;
    fs::path folder = fs::temp_directory_path() / ("tavro_spcform_" + std::to_string(::getpid()));
    TSpcFm form;
};

// Seven values at five per subgroup make one full record and an open one of two values. Row 1 ends
// with the mean 10.3 in column 7 and the range 10.5 - 10.1 = 0.4 in column 8. Row 2 leaves both
// empty because its subgroup is not complete. Column 6 has a title but stays blank for a subgroup
// size of five.
TEST_F(SpcFormTest, DataGridShowsRecordsAndTheOpenSubgroupWithOneMoreDecimal) {
    Define(Item("D1", 5, 10, 10.5, 9.5, {10.1, 10.2, 10.3, 10.4, 10.5, 10.6, 10.7}));
    Select(0);
    EXPECT_EQ(D(0, 1), "1");
    EXPECT_EQ(D(1, 1), "10.1000");
    EXPECT_EQ(D(5, 1), "10.5000");
    EXPECT_EQ(D(6, 1), "");
    EXPECT_EQ(D(7, 1), "10.3000");
    EXPECT_EQ(D(8, 1), "0.4000");
    EXPECT_EQ(D(0, 2), "2");
    EXPECT_EQ(D(1, 2), "10.6000");
    EXPECT_EQ(D(2, 2), "10.7000");
    EXPECT_EQ(D(3, 2), "");
    EXPECT_EQ(D(7, 2), "");
    // 10.5 lies on the limit; 10.6 and 10.7 are out.
    EXPECT_FALSE(form.IsOutCell(5, 1));
    EXPECT_TRUE(form.IsOutCell(1, 2));
    EXPECT_TRUE(form.IsOutCell(2, 2));
    EXPECT_EQ(form.SpcDataStrGd.Cell(0, 0), "Serial Number");
    EXPECT_EQ(form.SpcDataStrGd.Cell(6, 0), "Sample6");
}

// The third value completes the first record: (10.0 + 10.01 + 10.2) / 3 = 10.07, with range 0.2.
// The fourth, 9.99, must open row 2. Of the four values only 10.2 lies beyond 10.05, so the item
// row shows 1 outside and 25.00%.
TEST_F(SpcFormTest, PostedValuesGrowTheDataGridRowByRow) {
    Define(Item("D1", 3, 10, 10.05, 9.95, {10.0}));
    EXPECT_EQ(D(1, 1), "10.0000");
    for (double v : {10.01, 10.2, 9.99}) {
        form.AddValue(0, v);
        form.ShowDataGrid();
        form.ShowItemRow(0);
    }
    EXPECT_EQ(D(3, 1), "10.2000");
    EXPECT_EQ(D(7, 1), "10.0700");
    EXPECT_EQ(D(8, 1), "0.2000");
    EXPECT_TRUE(form.IsOutCell(3, 1));
    EXPECT_EQ(D(0, 2), "2");
    EXPECT_EQ(D(1, 2), "9.9900");
    EXPECT_EQ(I(3, 1), "4");
    EXPECT_EQ(I(4, 1), "1");
    EXPECT_EQ(I(5, 1), "25.00%");
}

// Only 10.1 exceeds the upper limit 10.05, so one value of three is outside: 33.33%. The share
// counts the values of a subgroup that is still open, as all three are here.
TEST_F(SpcFormTest, ItemRowCountsValuesAndTheShareOutside) {
    Define(Item("Circle D", 5, 10, 10.05, 9.95, {10.0, 10.1, 9.99}));
    EXPECT_EQ(I(0, 1), "1");
    EXPECT_EQ(I(1, 1), "Circle D");
    EXPECT_EQ(I(2, 1), "10.000");
    EXPECT_EQ(I(3, 1), "3");
    EXPECT_EQ(I(4, 1), "1");
    EXPECT_EQ(I(5, 1), "33.33%");
}

// Looks at the painted pixels rather than at OutCells. With five values per row, the value at
// index k stands in row k / 5 + 1 and column k % 5 + 1, so index 597 is in row 120, column 3.
TEST_F(SpcFormTest, OutCellsArePaintedRedWhereverTheGridIsScrolled) {
    std::vector<double> values(600, 10.0);
    values[2] = 10.05;    // on the limit: not red
    values[3] = 10.051;   // above: red
    values[597] = 10.051; // far down the grid
    Define(Item("D1", 5, 10, 10.05, 9.95, values));
    Select(0);
    form.show();
    form.PageControl1->setCurrentWidget(form.DataTbSht);
    TStringGridWidget* view = form.SpcDataStrGdView;
    view->Refresh();
    // The cell is scrolled into view and the events processed before its rectangle is read,
    // because visualItemRect depends on the scroll position. The sample is taken two pixels inside
    // the left edge, at half the cell's height.
    auto colour = [view](int col, int row) {
        view->scrollToItem(view->item(row, col));
        QApplication::processEvents();
        const QRect cell = view->visualItemRect(view->item(row, col));
        const QImage picture = view->viewport()->grab().toImage();
        return picture.pixelColor(cell.left() + 2, cell.center().y());
    };
    EXPECT_EQ(colour(3, 1), QColor(255, 255, 255));
    EXPECT_EQ(colour(4, 1), QColor(255, 0, 0));
    EXPECT_EQ(colour(3, 120), QColor(255, 0, 0));
    EXPECT_EQ(colour(4, 120), QColor(255, 255, 255));
}

// RebuildDataGrid writes the count and ratio back into the item it is given, replacing what was
// there. Outside 9.95 to 10.05 lie 10.06, 9.9 and 10.07, so 3 of 7.
TEST_F(SpcFormTest, RebuildRecountsTheValuesOutsideTheLimits) {
    TSpcStatistic item = Item("D1", 5, 10, 10.05, 9.95, {10.0, 10.06, 9.9, 10.0, 10.0, 10.0, 10.07});
    item.OutCount = 0; // as a file may hold it
    item.OutRatio = 0;
    form.RebuildDataGrid(item);
    EXPECT_EQ(item.OutCount, 3);
    EXPECT_DOUBLE_EQ(item.OutRatio, 3.0 / 7);
    EXPECT_EQ(form.OutCells.size(), 3u);
    // A second rebuild counts afresh.
    form.RebuildDataGrid(item);
    // Both the item's count and the list of red cells have to be reset before counting. If they
    // were carried over, the second pass would give 6.
    EXPECT_EQ(item.OutCount, 3);
    EXPECT_EQ(form.OutCells.size(), 3u);
}

// The values an item takes are the values its file holds: another is refused where it enters.
TEST_F(SpcFormTest, AValueNoItemCanKeepIsRefusedWithAMessage) {
    // A refusal returns false, shows one message with the value and the item's name, and leaves
    // the item's count as it was. The ordinary value that follows is taken without another box.
    Define(Item("D1", 5, 10, 10.05, 9.95));
    tavro::MessageBoxRecorder boxes;
    EXPECT_FALSE(form.AddValue(0, -1e200));
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_NE(boxes.Calls()[0].text.find("-1E200"), std::string::npos) << boxes.Calls()[0].text;
    EXPECT_NE(boxes.Calls()[0].text.find("D1"), std::string::npos);
    EXPECT_EQ(form.Items[0].TotalCount, 0);
    form.AddValue(0, 10.0);
    EXPECT_EQ(form.Items[0].TotalCount, 1);
    EXPECT_EQ(boxes.Calls().size(), 1u);
}

// The unqualified count and the red cells follow the display digits, as every verdict does.
TEST_F(SpcFormTest, NewDigitsJudgeEveryItemAgain) {
    // At three decimals 10.0504 is judged as 10.050 and 9.9496 as 9.950, both on a limit and so
    // within it. At four decimals both fall outside. Each item has such a value first, so cell (1,
    // 1) turns red whichever of the two the data grid shows.
    Define(Item("D1", 5, 10, 10.05, 9.95, {10.0504, 10.0}));
    Define(Item("D2", 5, 10, 10.05, 9.95, {9.9496}));
    form.RebuildDataGrid(form.Items[1]);
    EXPECT_EQ(I(4, 1), "0");
    EXPECT_EQ(I(4, 2), "0");
    EXPECT_TRUE(form.OutCells.empty());
    MessageTable().NumberFormat = "0.0000";
    // A changed NumberFormat does not by itself alter counts already stored. RejudgeItems brings
    // them into line with it, for all items and not just the one displayed.
    form.RejudgeItems();
    EXPECT_EQ(I(4, 1), "1");
    EXPECT_EQ(I(4, 2), "1");
    EXPECT_TRUE(form.IsOutCell(1, 1));
    MessageTable().NumberFormat = "0.000";
    form.RejudgeItems();
    EXPECT_EQ(I(4, 1), "0");
}

// The numbers lie on both sides of position 2: 1 is before it and stays, while 3 and 5 come after
// it and move up by one to 4 and 6.
TEST_F(SpcFormTest, ShiftStepIndicesFollowsTheInsertedElement) {
    for (int number : {1, 3, 5}) {
        TSpcStatistic item = Item("D", 5, 0, 1, -1);
        item.ElementNumber = number;
        Define(item);
    }
    form.ShiftStepIndices(2);
    EXPECT_EQ(form.Items[0].ElementNumber, 1);
    EXPECT_EQ(form.Items[1].ElementNumber, 4);
    EXPECT_EQ(form.Items[2].ElementNumber, 6);
}

// SetGridTitles has to be called after the language is changed for the new titles to appear. It
// must rewrite title cells only, so the item's name, its values and its computed figures are
// compared before and after.
TEST_F(SpcFormTest, LanguageSwitchChangesTitlesOnly) {
    Define(Item("D1", 5, 10, 10.5, 9.5, {10, 10.1, 10.2, 10.3, 10.4}));
    Select(0);
    const std::string englishTitle = form.SpcAnalysisStrGd.Cell(0, 0);
    const std::string value = A(1, 3);
    MessageTable().SetLanguage(1);
    form.SetGridTitles();
    EXPECT_NE(form.SpcAnalysisStrGd.Cell(0, 0), englishTitle);
    EXPECT_EQ(form.SpcAnalysisStrGd.Cell(0, 0), MessageTable().Text(500));
    EXPECT_EQ(form.SpcObjectStrGd.Cell(1, 0), MessageTable().Text(527));
    EXPECT_EQ(A(1, 3), value);
    EXPECT_EQ(I(1, 1), "D1");
    EXPECT_EQ(D(1, 1), "10.0000");
    MessageTable().SetLanguage(0);
}

// The list is filled to the limit directly, without AppendItem. The refused item carries one value
// so that the last check means something: WorkItem's count drops from 1 to 0, which shows that the
// refused item is discarded and not left waiting for the next append.
TEST_F(SpcFormTest, AppendRefusesAnItemBeyondWhatAFileHolds) {
    form.Items.resize(SpfMaxItems);
    form.WorkItem = Item("one too many", 5, 0, 1, -1, {0.5});
    tavro::MessageBoxRecorder boxes;
    EXPECT_FALSE(form.AppendItem());
    EXPECT_EQ(form.ItemCount(), SpfMaxItems);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, MessageTable().Text(3));
    EXPECT_EQ(form.WorkItem.TotalCount, 0);
}

// ---- Analysis ------------------------------------------------------------------------------

TEST_F(SpcFormTest, AnalysisShowsSpecificationRecordAndTheButtonsLines) {
    // Six values at three per subgroup make two records, and the analysis shows the last one:
    // 10.01, 10.03, 10.00. Its largest value, 10.030, stands in column 1 of row 3. Row 2 gives the
    // limits as deviations from the nominal, so the lower one carries a minus sign.
    Define(Item("D1", 3, 10, 10.05, 9.95, {10.00, 10.02, 9.99, 10.01, 10.03, 10.00}));
    Select(0);
    EXPECT_EQ(A(1, 0), "D1");
    EXPECT_EQ(A(3, 0), "3");
    EXPECT_EQ(A(1, 1), "10.000");
    EXPECT_EQ(A(3, 1), "10.050");
    EXPECT_EQ(A(5, 1), "9.950");
    EXPECT_EQ(A(1, 2), "0.050");
    EXPECT_EQ(A(3, 2), "-0.050");
    const TSpcBasicStatistic& last = form.Items[0].Subgroups.back();
    EXPECT_EQ(A(1, 3), "10.030");
    EXPECT_EQ(A(1, 5), tavro::FormatFloat("0.000", last.XRLimits.CentreX));

    struct Case {
        QToolButton* button;
        TSpcLimits lines;
    };
    // Each button selects the set of control lines written into rows 5 and 6, and ShowAnalysis
    // must run after the button is checked. PointLimits is indexed by position within the
    // subgroup, so 2 is the last position for size 3. The histogram has no control lines and is
    // expected to show those of a default TSpcLimits.
    const Case cases[] = {
        {form.SpcXmRSBtn, last.XmRLimits},
        {form.SpcXSSBtn, last.XSLimits},
        {form.SpcXRmSBtn, last.PointLimits[2]},
        {form.Btn_SPChistogram, TSpcLimits()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button->text().toStdString());
        c.button->setChecked(true);
        form.ShowAnalysis(0);
        EXPECT_EQ(A(1, 5), tavro::FormatFloat("0.000", c.lines.CentreX));
        EXPECT_EQ(A(3, 5), tavro::FormatFloat("0.000", c.lines.UpperX));
        EXPECT_EQ(A(5, 5), tavro::FormatFloat("0.000", c.lines.LowerX));
        EXPECT_EQ(A(1, 6), tavro::FormatFloat("0.000", c.lines.CentreR));
        EXPECT_EQ(A(3, 6), tavro::FormatFloat("0.000", c.lines.UpperR));
        EXPECT_EQ(A(5, 6), tavro::FormatFloat("0.000", c.lines.LowerR));
    }
    // X-Rm down: the lines at the last position of the last record.
    form.SpcXRmSBtn->setChecked(true);
    form.ShowAnalysis(0);
    // Worked by hand over all six values: the mean is 60.05 / 6 = 10.008 and the five moving
    // ranges average 0.12 / 5 = 0.024. The usual factors for individual values then give 10.008 ±
    // 2.66 × 0.024, that is 10.072 and 9.944, and 3.267 × 0.024 = 0.078 for the upper range line.
    // The lower range line is zero.
    EXPECT_EQ(A(1, 5), "10.008");
    EXPECT_EQ(A(3, 5), "10.072");
    EXPECT_EQ(A(5, 5), "9.944");
    EXPECT_EQ(A(1, 6), "0.024");
    EXPECT_EQ(A(3, 6), "0.078");
    EXPECT_EQ(A(5, 6), "0.000");
}

// Ca is graded by its absolute value and smaller is better: a bound such as 0.125 still belongs to
// the better band, and -0.1 is graded like 0.1. For Cp and Cpk larger is better, and a bound such
// as 1.33 belongs to the band above it. One number is fed to all three functions, so each row of
// the table tests three scales.
TEST_F(SpcFormTest, GradesFollowTheBands) {
    struct Case {
        double value;
        int ca, cp, cpk; // texts
    };
    const Case cases[] = {
        {0.0625, 542, 551, 557},
        {0.125, 543, 551, 557},
        {0.25, 544, 551, 557},
        {0.5, 545, 551, 557},
        {0.51, 546, 551, 557},
        {-0.0625, 542, 551, 557},
        {1.67, 546, 547, 553},
        {1.33, 546, 548, 554},
        {1.0, 546, 549, 555},
        {0.67, 546, 550, 556},
        {0, 542, 551, 557},
        {-0.1, 543, 551, 557},
        // One step past each bound falls in the next band.
        {0.0626, 543, 551, 557},
        {0.1251, 544, 551, 557},
        {0.2501, 545, 551, 557},
        {0.5001, 546, 551, 557},
        {1.6699, 546, 548, 554},
        {1.3299, 546, 549, 555},
        {0.9999, 546, 550, 556},
        {0.6699, 546, 551, 557},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Each function both returns its grade text and writes it into its own row of the grade
        // grid, so both results are checked.
        EXPECT_EQ(form.ShowCaGrade(c.value), MessageTable().Text(c.ca));
        EXPECT_EQ(G(0), MessageTable().Text(c.ca));
        EXPECT_EQ(form.ShowCpGrade(c.value), MessageTable().Text(c.cp));
        EXPECT_EQ(G(1), MessageTable().Text(c.cp));
        EXPECT_EQ(form.ShowCpkGrade(c.value), MessageTable().Text(c.cpk));
        EXPECT_EQ(G(2), MessageTable().Text(c.cpk));
    }
}

// Five equal values have no spread, so Cp and Cpk cannot be computed and their cells and grades
// stay blank. Ca needs only the mean: (10.01 - 10) / 0.05 = 0.2, which falls in the band up to
// 0.25.
TEST_F(SpcFormTest, AnalysisLeavesEmptyWhatTheItemCannotTell) {
    // Another item's grades are on screen first.
    Define(Item("spread", 5, 10, 10.05, 9.95, {10.0, 10.01, 9.99, 10.02, 9.98}));
    Define(Item("no subgroup", 5, 10, 10.05, 9.95, {10.0, 10.01}));
    Define(Item("no spread", 5, 10, 10.05, 9.95, {10.01, 10.01, 10.01, 10.01, 10.01}));
    form.ShowAnalysis(0);
    ASSERT_FALSE(G(1).empty());

    form.ShowAnalysis(1);
    EXPECT_EQ(A(1, 0), "no subgroup");
    EXPECT_EQ(A(1, 1), "10.000");
    // Rows 3 to 7 depend on a completed subgroup and must be emptied, or figures of the item shown
    // before would remain beside the new name. The specification in the rows above is known
    // without one.
    for (int row = 3; row <= 7; ++row)
        for (int col : {1, 3, 5}) {
            SCOPED_TRACE(row * 10 + col);
            EXPECT_EQ(A(col, row), "");
        }
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(G(row), "");
    EXPECT_EQ(form.SpcAnalysisStrGd.Cell(0, 7), "Ca"); // titles stay

    form.ShowAnalysis(2);
    EXPECT_EQ(A(1, 3), "10.010");
    EXPECT_EQ(A(1, 7), "0.200");
    EXPECT_EQ(A(3, 7), "");
    EXPECT_EQ(A(5, 7), "");
    EXPECT_EQ(G(0), MessageTable().Text(544));
    EXPECT_EQ(G(1), "");
    EXPECT_EQ(G(2), "");
}

// With two items, row 0 is the title row and rows 3 and 100 lie past the list. Selecting one of
// them is allowed, so can comes back true, yet the current item and both grids stay as they were.
TEST_F(SpcFormTest, SelectingAnItemMakesItCurrentAndOtherRowsSelectNothing) {
    Define(Item("first", 5, 10, 10.05, 9.95, {10.0, 10.01, 9.99, 10.02, 9.98}));
    Define(Item("second", 2, 5, 5.1, 4.9, {5.0, 5.2}));
    Select(1);
    EXPECT_EQ(form.CurrentItem, 1);
    EXPECT_EQ(A(1, 0), "second");
    EXPECT_EQ(D(2, 1), "5.2000");
    EXPECT_TRUE(form.IsOutCell(2, 1));
    EXPECT_TRUE(form.SpcXRSBtn->isChecked());
    for (int row : {0, 3, 100}) {
        bool can = false;
        form.SpcObjectStrGdSelectCell(1, row, can);
        EXPECT_TRUE(can);
        EXPECT_EQ(form.CurrentItem, 1);
        EXPECT_EQ(A(1, 0), "second");
        EXPECT_EQ(D(2, 1), "5.2000");
    }
}

// ---- Commands ------------------------------------------------------------------------------

class SpcCommandTest : public SpcFormTest {
protected:
    // D1 holds one full record, whose 10.07 is outside the limits, and one open value. D2 also has
    // one record and one open value. The command tests below rely on these counts.
    SpcCommandTest() {
        Define(Item("D1", 3, 10, 10.05, 9.95, {10.01, 9.98, 10.07, 10.0}));
        Define(Item("D2", 2, 1, 1.1, 0.9, {1.0, 1.05, 0.95}));
    }
    std::string Path(const std::string& name) const { return (folder / name).string(); }
    // Reads the raw bytes, so that two states of a saved file can be compared exactly.
    static std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// NewProject returns true only when the list may be dropped. Cancel at the question, a cancelled
// file choice and a failed write each return false and keep both items. Each block has its own
// recorders, so the numbering of the calls starts again at zero.
TEST_F(SpcCommandTest, NewAsksFirstAndGoesOnOnlyWhenTheListIsSafe) {
    {
        tavro::MessageBoxRecorder boxes;
        boxes.Answer(tavro::MsgResult::Cancel);
        EXPECT_FALSE(form.NewProject());
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, "Save File?");
        EXPECT_EQ(boxes.Calls()[0].caption, "SPC");
        EXPECT_EQ(boxes.Calls()[0].buttons, tavro::MsgButtons::YesNoCancel);
        EXPECT_EQ(form.ItemCount(), 2);
        EXPECT_EQ(I(1, 2), "D2");
    }
    {
        // Yes, and the save is cancelled, or fails: nothing is lost.
        tavro::MessageBoxRecorder boxes;
        tavro::FileChoiceRecorder files;
        boxes.Answer(tavro::MsgResult::Yes);
        files.Cancel();
        EXPECT_FALSE(form.NewProject());
        boxes.Answer(tavro::MsgResult::Yes);
        // The folder in this path does not exist, so the write fails after the user has said Yes.
        // The three boxes are the two questions and this error.
        files.Answer(Path("missing/folder/list.spf"));
        EXPECT_FALSE(form.NewProject());
        EXPECT_EQ(boxes.Calls().size(), 3u);
        // The file chosen and the system's reason, not a damaged structure.
        EXPECT_EQ(boxes.Calls()[2].text, "cannot write " + Path("missing/folder/list.spf") +
                                             ": No such file or directory\n" + MessageTable().Text(6349));
        EXPECT_EQ(form.ItemCount(), 2);
    }
    {
        tavro::MessageBoxRecorder boxes;
        tavro::FileChoiceRecorder files;
        boxes.Answer(tavro::MsgResult::Yes);
        files.Answer(Path("kept.spf"));
        EXPECT_TRUE(form.NewProject());
        EXPECT_TRUE(fs::exists(folder / "kept.spf"));
        // After a successful save the items and their cells are cleared, while the titles remain.
        EXPECT_EQ(form.ItemCount(), 0);
        EXPECT_EQ(I(1, 1), "");
        EXPECT_EQ(A(1, 0), "");
        EXPECT_EQ(form.SpcAnalysisStrGd.Cell(0, 0), "Control Item");
    }
    // An empty list asks nothing.
    EXPECT_TRUE(form.NewProject());
}

TEST_F(SpcCommandTest, NewWithNoDropsTheList) {
    tavro::MessageBoxRecorder boxes;
    boxes.Answer(tavro::MsgResult::No);
    form.SpcClearSBtn->click();
    EXPECT_EQ(form.ItemCount(), 0);
}

// Stands in for the main window: it answers the form's question whether work is going on and
// counts how often it is told that the SPC window closed.
struct BusyHost : TSpcHost {
    bool busy = true;
    int closed = 0;
    bool Busy() const override { return busy; }
    void SpcWindowClosed() override { ++closed; }
};

TEST_F(SpcCommandTest, BusyMainWindowHoldsNewAndOpenAndClosingTellsIt) {
    BusyHost host;
    form.Host = &host;
    // While the host reports that it is busy, both commands leave the list as it is.
    form.SpcClearSBtn->click();
    form.SpcOpenFileSBtn->click();
    EXPECT_EQ(form.ItemCount(), 2);
    form.show();
    form.close();
    EXPECT_EQ(host.closed, 1);
    // The host is a local of this test while the form belongs to the fixture and lives longer, so
    // the pointer is cleared before the host goes out of scope.
    form.Host = nullptr;
}

// The extension is appended, not exchanged: noext becomes noext.spf and list.txt becomes
// list.txt.spf. New names are written without a question.
TEST_F(SpcCommandTest, SaveWritesAnSpcFileAndAsksBeforeReplacing) {
    tavro::FileChoiceRecorder files;
    files.Answer(Path("noext"));
    EXPECT_TRUE(form.SpcSaveFileSBtnClick());
    EXPECT_TRUE(fs::exists(folder / "noext.spf"));
    EXPECT_FALSE(fs::exists(folder / "noext"));
    files.Answer(Path("list.txt"));
    EXPECT_TRUE(form.SpcSaveFileSBtnClick());
    EXPECT_TRUE(fs::exists(folder / "list.txt.spf"));
    ASSERT_EQ(files.Calls().size(), 2u);
    EXPECT_EQ(files.Calls()[0].kind, tavro::FileChoiceKind::Save);
    EXPECT_EQ(files.Calls()[0].filter, "Spc Files(*.spf)|*.spf|All Files(*.*)|*.*");

    // An existing file is replaced only on Yes, whatever its extension.
    const std::string before = Read(folder / "noext.spf");
    // The extra value makes the list differ from the saved file. Without it the bytes would be the
    // same after No and after Yes, and the comparisons could not tell whether the file had been
    // written.
    form.Items[0].AddValue(10.02);
    tavro::MessageBoxRecorder boxes;
    boxes.Answer(tavro::MsgResult::No);
    files.Answer(Path("noext.spf"));
    EXPECT_FALSE(form.SpcSaveFileSBtnClick());
    EXPECT_EQ(Read(folder / "noext.spf"), before);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, Path("noext.spf") + "\n File Already Exist. \n Replace This File?\n");
    EXPECT_EQ(boxes.Calls()[0].buttons, tavro::MsgButtons::YesNo);
    boxes.Answer(tavro::MsgResult::Yes);
    files.Answer(Path("noext.spf"));
    EXPECT_TRUE(form.SpcSaveFileSBtnClick());
    EXPECT_NE(Read(folder / "noext.spf"), before);
    // Appending ".spf" to a new name does not overwrite an existing file unasked.
    boxes.Answer(tavro::MsgResult::No);
    files.Answer(Path("noext"));
    // The check for an existing file must use the name after .spf is added. The file chosen is
    // noext, which does not exist, but noext.spf does, so the question comes and No stops the
    // save.
    EXPECT_FALSE(form.SpcSaveFileSBtnClick());
    EXPECT_EQ(boxes.Calls().size(), 3u);

    std::vector<TSpcStatistic> read;
    ASSERT_TRUE(LoadSpfFile(folder / "noext.spf", read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].TotalCount, 5);
}

// Each attempt first asks about saving the present list, which adds one box, and a failure that is
// reported adds another. The totals therefore run 1 after the cancelled choice, 3 after the
// missing file, 4 after good.txt, which is passed over without a message, and 6 after bad.spf.
TEST_F(SpcCommandTest, OpenReplacesTheListOnlyWithAFileThatLoaded) {
    const std::vector<TSpcStatistic> before = form.Items;
    std::vector<TSpcStatistic> other{Item("A", 5, 1, 2, 0, {1, 1.5, 0.5, 1, 1.2, 3}),
                                     Item("B", 3, 1, 2, 0, {1, 1.5, 0.5, 1, 1.2, 0.9, 1.4})};
    ASSERT_TRUE(SaveSpfFile(folder / "good.spf", other));
    ASSERT_TRUE(SaveSpfFile(folder / "good.txt", other));
    {
        std::ofstream bad(folder / "bad.spf");
        bad << "1\nX\nQ\n9\n";
    }
    auto unchanged = [&] {
        ASSERT_EQ(form.ItemCount(), 2);
        EXPECT_EQ(form.Items[0].ItemName, "D1");
        EXPECT_EQ(I(1, 2), "D2");
    };
    tavro::MessageBoxRecorder boxes;
    tavro::FileChoiceRecorder files;

    boxes.Answer(tavro::MsgResult::No); // not saved first
    files.Cancel();
    form.SpcOpenFileSBtn->click();
    unchanged();

    boxes.Answer(tavro::MsgResult::No);
    files.Answer(Path("missing.spf"));
    form.SpcOpenFileSBtn->click();
    unchanged();
    ASSERT_EQ(boxes.Calls().size(), 3u);
    EXPECT_EQ(boxes.Calls()[2].text,
              Path("missing.spf") + "\n File Doesn't Exsit. \n Please Check File Name. \n");
    EXPECT_EQ(boxes.Calls()[2].caption, "SPC");

    boxes.Answer(tavro::MsgResult::No);
    files.Answer(Path("good.txt"));
    form.SpcOpenFileSBtn->click();
    unchanged();
    EXPECT_EQ(boxes.Calls().size(), 4u);

    boxes.Answer(tavro::MsgResult::No);
    files.Answer(Path("bad.spf"));
    form.SpcOpenFileSBtn->click();
    unchanged();
    ASSERT_EQ(boxes.Calls().size(), 6u);
    EXPECT_EQ(boxes.Calls()[5].text, Path("bad.spf") + ":4\n" + MessageTable().Text(3));

    // A file that cannot be read is no damaged structure: the system's reason is given.
    {
        UnreadableFile locked(Path("good.spf"));
        // These checks run only where Set returns true, so the number of boxes after this block
        // can differ and is not tested again. The lock ends with the block, since good.spf has to
        // be readable for the successful opening below.
        if (locked.Set()) {
            boxes.Answer(tavro::MsgResult::No);
            files.Answer(Path("good.spf"));
            form.SpcOpenFileSBtn->click();
            unchanged();
            ASSERT_EQ(boxes.Calls().size(), 8u);
            EXPECT_EQ(boxes.Calls()[7].text,
                      Path("good.spf") + "\n" + UnreadableProblem("Permission denied"));
        }
    }

    boxes.Answer(tavro::MsgResult::No);
    files.Answer(Path("good.spf"));
    form.SpcOpenFileSBtn->click();
    ASSERT_EQ(form.ItemCount(), 2);
    EXPECT_EQ(form.Items[1].ItemName, "B");
    // After loading, the last item of the file becomes current. B has seven values at three per
    // subgroup, so its seventh, 1.4, stands alone in row 3.
    EXPECT_EQ(form.CurrentItem, 1);
    EXPECT_EQ(I(1, 1), "A");
    EXPECT_EQ(I(1, 2), "B");
    EXPECT_EQ(A(1, 0), "B");
    EXPECT_EQ(D(1, 3), "1.4000");
    EXPECT_EQ(form.PageControl1->currentWidget(), form.AnalysisTbSht);
}

// The first click removes the open 10.0. The second removes 10.07, which had completed the record,
// so the record must go too and its other two values return to the open positions. The
// moving-range state is reset as well, because no record is left to continue from.
TEST_F(SpcCommandTest, DeletingTheLastValueUndoesItsCompletion) {
    TSpcStatistic& item = form.Items[0]; // size 3: one record, one open value
    Select(0);
    form.SpeedButton5->click(); // the open value
    EXPECT_EQ(item.TotalCount, 3);
    EXPECT_EQ(item.OpenCount, 0);
    form.SpeedButton5->click(); // the value that completed the record
    EXPECT_EQ(item.TotalCount, 2);
    EXPECT_EQ(item.OpenCount, 2);
    EXPECT_TRUE(item.Subgroups.empty());
    EXPECT_FALSE(item.XRmStarted);
    EXPECT_EQ(item.Values[0], 10.01);
    EXPECT_EQ(item.Values[1], 9.98);
    EXPECT_EQ(item.OutCount, 0); // the deleted 10.07 was the one outside
    EXPECT_EQ(D(0, 1), "1");
    EXPECT_EQ(D(3, 1), "");
    EXPECT_EQ(D(7, 1), "");
    EXPECT_EQ(I(3, 1), "2");
    EXPECT_EQ(A(1, 3), "");
    EXPECT_TRUE(form.OutCells.empty());

    // Completing it anew gives the figures of values added from scratch.
    item.AddValue(10.03);
    // An item rebuilt from the same three values serves as the reference: anything left over from
    // the deleted record would make the figures differ.
    const TSpcStatistic fresh = Item("D1", 3, 10, 10.05, 9.95, {10.01, 9.98, 10.03});
    ASSERT_EQ(item.Subgroups.size(), 1u);
    EXPECT_DOUBLE_EQ(item.Subgroups[0].Mean, fresh.Subgroups[0].Mean);
    EXPECT_DOUBLE_EQ(item.Subgroups[0].PointLimits[2].UpperX, fresh.Subgroups[0].PointLimits[2].UpperX);
}

// Removing the twelfth value reopens the third record, leaving two records and three open values.
// Running averages and point limits must then equal those of an item that was given only the first
// eleven values.
TEST_F(SpcCommandTest, DeletingTheLastValueOfManyEqualsTheItemReFed) {
    std::vector<double> values;
    // The term (i * 7) % 5 runs 0, 2, 4, 1, 3 and repeats, giving 9.98, 10.00, 10.02, 9.99 and
    // 10.01. The values thus vary within a subgroup and between subgroups.
    for (int i = 0; i < 12; ++i)
        values.push_back(10 + 0.01 * ((i * 7) % 5) - 0.02);
    Define(Item("D3", 4, 10, 10.02, 9.98, values)); // three records, no open value
    Select(2);
    form.SpeedButton5->click();
    values.pop_back();
    const TSpcStatistic fed = Item("D3", 4, 10, 10.02, 9.98, values);
    const TSpcStatistic& item = form.Items[2];
    EXPECT_EQ(item.TotalCount, 11);
    EXPECT_EQ(item.OpenCount, 3);
    EXPECT_EQ(item.OutCount, fed.OutCount);
    ASSERT_EQ(item.Subgroups.size(), 2u);
    const TSpcBasicStatistic &a = item.Subgroups.back(), &b = fed.Subgroups.back();
    EXPECT_DOUBLE_EQ(a.GrandMean, b.GrandMean);
    EXPECT_DOUBLE_EQ(a.MeanRange, b.MeanRange);
    EXPECT_DOUBLE_EQ(a.SampleStdDev, b.SampleStdDev);
    EXPECT_DOUBLE_EQ(a.Capability[3], b.Capability[3]);
    EXPECT_DOUBLE_EQ(a.PointLimits[3].UpperX, b.PointLimits[3].UpperX);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(item.Values[k], fed.Values[k]);
        EXPECT_DOUBLE_EQ(item.PointLimits[k].CentreX, fed.PointLimits[k].CentreX);
    }
    EXPECT_EQ(A(1, 5), tavro::FormatFloat("0.000", b.XRLimits.CentreX));
}

// One click takes a whole row. The first removes both open values, 5 to 3, and leaves the record
// untouched; the second, with nothing open, removes the record and its three values. The share
// outside then reads 0.00% although there is nothing to divide by.
TEST_F(SpcCommandTest, DeletingTheLastRowTakesTheOpenValuesOrTheLastRecord) {
    TSpcStatistic& item = form.Items[0]; // size 3: one record, now two open values
    item.AddValue(10.02);
    Select(0);
    // A copy, not a reference, since the comparison after the click needs the figures as they were
    // before it.
    const TSpcBasicStatistic record = item.Subgroups[0];
    form.SpeedButton4->click();
    EXPECT_EQ(item.TotalCount, 3);
    EXPECT_EQ(item.OpenCount, 0);
    ASSERT_EQ(item.Subgroups.size(), 1u);
    EXPECT_DOUBLE_EQ(item.Subgroups[0].Mean, record.Mean);
    EXPECT_DOUBLE_EQ(item.Subgroups[0].Capability[1], record.Capability[1]);
    EXPECT_EQ(D(0, 2), "");
    form.SpeedButton4->click();
    EXPECT_EQ(item.TotalCount, 0);
    EXPECT_TRUE(item.Subgroups.empty());
    EXPECT_FALSE(item.XRmStarted);
    EXPECT_EQ(item.OutCount, 0);
    EXPECT_EQ(I(3, 1), "0");
    EXPECT_EQ(I(5, 1), "0.00%");
    EXPECT_EQ(D(1, 1), "");
    form.SpeedButton4->click(); // nothing left: nothing happens
    form.SpeedButton5->click();
    EXPECT_EQ(item.TotalCount, 0);
}

TEST_F(SpcCommandTest, DeletesDoNothingOnAnEmptyList) {
    // The list is emptied behind the form's back, so CurrentItem is not adjusted and no longer
    // stands for an item. The delete commands must check the list before they use it.
    form.Items.clear();
    form.SpeedButton4->click();
    form.SpeedButton5->click();
    EXPECT_EQ(form.ItemCount(), 0);
}

} // namespace

namespace {

// Selecting row 1 of the data grid replaces the figures of the last record with those of the
// first, 10.0 and 10.02: the largest, 10.020, in column 1 and the mean, 10.010, in column 5. The
// X-Rm button is down to show that it does not affect this view. Row 3 holds only the open value
// 10.01.
TEST_F(SpcFormTest, SelectingADataRowShowsThatSubgroupsFigures) {
    Define(Item("D1", 2, 10, 10.05, 9.95, {10.0, 10.02, 9.98, 10.04, 10.01}));
    Select(0);
    form.SpcXRmSBtn->setChecked(true);
    const TSpcBasicStatistic& first = form.Items[0].Subgroups[0];
    bool can = false;
    form.SpcDataStrGdSelectCell(3, 1, can);
    EXPECT_TRUE(can);
    EXPECT_EQ(A(1, 3), "10.020");
    EXPECT_EQ(A(5, 3), "10.010");
    EXPECT_EQ(A(1, 5), tavro::FormatFloat("0.000", first.XRLimits.CentreX)); // always the X-R lines
    EXPECT_EQ(A(3, 6), tavro::FormatFloat("0.000", first.XRLimits.UpperR));
    // The open subgroup's row and rows past it show nothing new.
    for (int row : {0, 3, 40}) {
        form.SpcDataStrGdSelectCell(1, row, can);
        EXPECT_EQ(A(1, 3), "10.020");
    }
}

// Answering No keeps all three items. After Yes, C moves from index 2 to index 1, which is now the
// last and becomes current. The item row it left must be blanked, and the other grids must change
// to C, whose open value 0.9 stands in row 2.
TEST_F(SpcFormTest, DeletingTheCurrentItemAsksAndMakesTheLastOneCurrent) {
    Define(Item("A", 2, 1, 2, 0, {1, 1.5}));
    Define(Item("B", 2, 1, 2, 0, {1.2}));
    Define(Item("C", 2, 1, 2, 0, {0.5, 0.7, 0.9}));
    Select(1);
    tavro::MessageBoxRecorder boxes;
    boxes.Answer(tavro::MsgResult::No);
    form.SpeedButton1Click();
    EXPECT_EQ(form.ItemCount(), 3);
    boxes.Answer(tavro::MsgResult::Yes);
    form.SpeedButton1Click();
    ASSERT_EQ(boxes.Calls().size(), 2u);
    EXPECT_EQ(boxes.Calls()[1].text, "Delete this object?");
    ASSERT_EQ(form.ItemCount(), 2);
    EXPECT_EQ(form.Items[1].ItemName, "C");
    EXPECT_EQ(form.CurrentItem, 1);
    EXPECT_EQ(I(1, 2), "C");
    EXPECT_EQ(I(1, 3), "");
    EXPECT_EQ(A(1, 0), "C");
    EXPECT_EQ(D(1, 2), "0.9000");
}

} // namespace
