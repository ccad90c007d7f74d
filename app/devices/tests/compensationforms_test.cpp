// The scale compensation windows driven as the operator does: counts, inputs, the grid and the
// pair dialog.

#include "compensationcommands.h"
#include "compensationforms.h"
#include "filechoice.h"
#include "kdmessage.h"
#include "services.h"
#include "testcounter.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

// Runs `script` on the modal dialog the next call opens.
template <class Dialog>
void OnNextDialog(std::function<void(Dialog&)> script) {
    // The zero timer fires in the event loop that the modal dialog runs, so this must be called
    // before the call that opens it. The script is captured by copy because this function has
    // returned by then.
    QTimer::singleShot(0, [script] {
        auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        script(*dialog);
    });
}

// Column comes first here, while the table widget takes row first. A cell that was never filled
// has no item and reads as an empty string.
QString Cell(const TOpticalSetUpFm& window, int column, int row) {
    const auto* item = window.OpticalRealStrGrid->item(row, column);
    return item ? item->text() : QString();
}

class CompensationWindows : public ::testing::Test {
protected:
    CompensationWindows() {
        reader.RulerSign = {false, false, false};
        commands.CounterCard = &reader;
    }
    // Takes one point of an axis as the operator does. The reading and the typed true value must
    // both be in place before the click, which records them as a pair.
    void Take(int axis, float reading, const char* truth) {
        reader.Raw[axis] = reading;
        window.RealEdits[axis]->setText(truth);
        window.Sbtns[axis]->click();
    }

    // Declared before the commands and the window, which are handed its address, so it is
    // destroyed after them.
    TTestCounter reader;
    TCompensationCommands commands;
    TOpticalSetUpFm window;
    tavro::MessageBoxRecorder boxes;
    tavro::FileChoiceRecorder files;
};

TEST_F(CompensationWindows, SectionDialogCountsAndRefusals) {
    TOpticalCalFm dialog;
    dialog.Setup(1, &reader);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("光學尺補償"));
    dialog.Edits[0]->setText("0");
    dialog.Edits[1]->setText("-3");
    dialog.CheckBoxes[2]->setChecked(false);
    // Text that is no number refuses the whole dialog, and it can be corrected and confirmed
    // again. The counts 0 and -3 then both become 1, and the unticked third axis becomes -1.
    dialog.Edits[0]->setText("x");
    dialog.Btn_OK->click();
    EXPECT_FALSE(dialog.Accepted);
    EXPECT_EQ(boxes.Calls().back().text, MessageTable().Text(3));
    dialog.Edits[0]->setText("0");
    dialog.Btn_OK->click();
    EXPECT_TRUE(dialog.Accepted);
    EXPECT_EQ(dialog.SectionCount, (std::array<int, 3>{1, 1, -1}));

    // A table file that cannot be opened reports its name and leaves the dialog unaccepted.
    files.Answer("/nonexistent/tables.ocf");
    TOpticalCalFm second;
    second.Setup(0, &reader);
    second.SpeedButton1Click();
    EXPECT_FALSE(second.Accepted);
    EXPECT_EQ(boxes.Calls().back().text, "/nonexistent/tables.ocf" + MessageTable().Text(1501));
}

TEST_F(CompensationWindows, ProcedureOnALoadedFileShowsItsTables) {
    const std::string name = ::testing::TempDir() + "compensation_windows.ocf";
    reader.Compensation.Table.Readings[0] = {100, 200};
    reader.Compensation.Table.TrueValues[0] = {100.01f, 199.98f};
    ASSERT_TRUE(reader.Compensation.SaveToFile(name));
    // Emptied after saving, so whatever the window shows must have come from the file.
    reader.Compensation.Clear();

    files.Answer(name);
    // Queued first, because the next call does not return until its dialog has closed.
    OnNextDialog<TOpticalCalFm>([](TOpticalCalFm& d) { d.SpeedButton1->click(); });
    commands.OpticalCalibrationClick(window, 0);
    ASSERT_TRUE(window.isVisible());
    // Column 2 is the second point. Each axis has two rows, the reading above the true value: X in
    // rows 1 and 2, Y in rows 3 and 4. Loaded values show four decimals, while readings taken in
    // the window show five.
    EXPECT_EQ(Cell(window, 2, 1), "200.0000");
    EXPECT_EQ(Cell(window, 2, 2), "199.9800");
    EXPECT_EQ(window.Labs[0]->text(), "X : 2/2");
    // With 2 of 2 points present there is nothing left to take for X, and the set can be confirmed
    // at once.
    EXPECT_FALSE(window.Sbtns[0]->isEnabled());
    EXPECT_TRUE(window.Btn_OK->isEnabled());
    window.Btn_Cancel->click();
    EXPECT_FALSE(window.isVisible());
    // The file lies in the shared test directory, which is not cleared by the fixture.
    std::filesystem::remove(name);
}

TEST_F(CompensationWindows, ProcedureFromTheMenuToSortedTables) {
    // Switched on first, to see that the procedure turns the correction off while points are taken
    // and on again at the end.
    commands.StartOpticalCompFun();
    OnNextDialog<TOpticalCalFm>([](TOpticalCalFm& d) {
        d.Edits[0]->setText("3");
        d.Edits[1]->setText("5");
        d.CheckBoxes[2]->setChecked(false);
        d.Btn_OK->click();
    });
    commands.OpticalCalibrationClick(window, 0);
    ASSERT_TRUE(window.isVisible());
    EXPECT_FALSE(reader.Compensation.Active[0]);
    EXPECT_EQ(window.OpticalRealStrGrid->columnCount(), 6);
    EXPECT_EQ(window.Labs[2]->text(), "Z : 0");
    EXPECT_FALSE(window.Sbtns[2]->isEnabled());
    EXPECT_EQ(Cell(window, 0, 1), QString::fromStdString(MessageTable().Text(2570)));

    // X is taken from high to low on purpose: confirming must sort the readings upwards and keep
    // each true value with its own reading, so 300.02 stays with 300.
    Take(0, 300, "300.02");
    Take(0, 200, "200.01");
    Take(1, 7, "1.2.3"); // refused: nothing moves
    EXPECT_EQ(window.Labs[1]->text(), "Y : 0/5");
    EXPECT_EQ(Cell(window, 1, 3), "");
    Take(0, 100, "99.99");
    EXPECT_EQ(window.Labs[0]->text(), "X : 3/3");
    EXPECT_FALSE(window.Sbtns[0]->isEnabled());
    // X is complete, but Y still stands at 0 of 5, and confirming needs every ticked axis filled.
    EXPECT_FALSE(window.Btn_OK->isEnabled());
    EXPECT_EQ(Cell(window, 2, 1), "200.00000");
    // X has three points, so its cells in the columns that exist for Y's five stay empty.
    EXPECT_EQ(Cell(window, 4, 1), "");
    for (int k = 1; k <= 5; ++k)
        Take(1, 10.0f * k, "1");
    EXPECT_EQ(Cell(window, 5, 4), "1.0000");
    ASSERT_TRUE(window.Btn_OK->isEnabled());

    // Answering No to the closing question still closes the window and keeps the new tables in the
    // reader.
    boxes.Answer(tavro::MsgResult::No);
    window.Btn_OK->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(reader.Compensation.Table.Readings[0], (std::vector<float>{100, 200, 300}));
    EXPECT_EQ(reader.Compensation.Table.TrueValues[0], (std::vector<float>{99.99f, 200.01f, 300.02f}));
    EXPECT_TRUE(reader.Compensation.TablePresent[1]);
    EXPECT_FALSE(reader.Compensation.TablePresent[2]);
    EXPECT_TRUE(reader.Compensation.Active[0]);
    EXPECT_EQ(boxes.Calls().back().text, MessageTable().Text(2556));
}

TEST_F(CompensationWindows, GridDoubleClickEditsAPairInTheGridsUnit) {
    reader.InchUnits = true;
    // The counts are set directly and the window prepared without the section dialog: two points
    // for X, one for Y, none for Z.
    window.SetUp.SectionCount = {2, 1, -1};
    window.Prepare(false, 0, false, &reader);
    EXPECT_EQ(window.UnitLabels[0]->text(), "Inch");

    // Outside the axis' count nothing opens.
    window.OpticalRealStrGridSelectCell(2, 3);
    window.OpticalRealStrGridDblClick();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // The raw reading is in millimetres: 25.4 is one inch, so refreshing must show 1.00000.
    reader.Raw[0] = 25.4f;
    OnNextDialog<TOpUnitSegSetupFm>([](TOpUnitSegSetupFm& d) {
        EXPECT_EQ(d.Label1->text(), "X Axis");
        EXPECT_EQ(d.Label5->text(), "2");
        d.btnRefresh->click();
        EXPECT_EQ(d.Edit1->text(), "1.00000");
        d.Edit2->setText("1.0001");
        d.btnOK->click();
    });
    // Row 2 holds X's true values and column 2 its second point, hence the axis name and the
    // number 2 that the dialog shows. Either row of the pair stands for both values.
    window.OpticalRealStrGridSelectCell(2, 2);
    window.OpticalRealStrGridDblClick();
    EXPECT_EQ(window.EditAxis, 0);
    EXPECT_EQ(Cell(window, 2, 1), "1.00000");
    EXPECT_EQ(Cell(window, 2, 2), "1.0001");

    // Cancelled: the cells stay.
    OnNextDialog<TOpUnitSegSetupFm>([](TOpUnitSegSetupFm& d) {
        d.Edit1->setText("9");
        d.btnCancel->click();
    });
    // The selection is still the cell chosen above, so this opens the same pair again.
    window.OpticalRealStrGridDblClick();
    EXPECT_EQ(Cell(window, 2, 1), "1.00000");
}

TEST_F(CompensationWindows, PairEditsFilterKeysAndTheGridFolds) {
    TOpUnitSegSetupFm dialog(window.SetUp);
    dialog.Edit1->clear();
    // Keys are sent one at a time because setting the text directly would bypass the key filter.
    // The letter and the second decimal point are dropped, so 1.2a.5 becomes 1.25.
    for (QChar c : QString("1.2a.5")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(dialog.Edit1, &press);
    }
    EXPECT_EQ(dialog.Edit1->text(), "1.25");

    // The shown state is static and outlives this window, so the test works from either state, and
    // the second click puts it back for later tests.
    const bool shown = TOpticalSetUpFm::GridShown;
    window.SpeedButton1->click();
    EXPECT_EQ(window.SpeedButton1->text(), shown ? ">>" : "<<");
    EXPECT_EQ(window.Panel2->maximumWidth(), shown ? 0 : 500);
    window.SpeedButton1->click();
    EXPECT_EQ(TOpticalSetUpFm::GridShown, shown);
}

} // namespace
