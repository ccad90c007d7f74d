/*
 * Checks the dialog that edits the output flags through one tick list per page. The fixture saves
 * a patterned record in a test folder, hands it to the dialog and shows it; the tests press page
 * buttons and leave by OK, Cancel or the close box. Ticks reach the record and UI.sys only on OK,
 * so lists, record and file are compared separately.
 */
#include "element.h"
#include "machinefolder.h"
#include "outputflags.h"
#include "outputformatfm.h"

#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

class OutputFormatTest : public ::testing::Test {
protected:
    OutputFormatTest() {
        for (int i = 0; i < OutputQuantityFlags::Count; ++i) flags.Flags[static_cast<std::size_t>(i)] = i % 4 != 1;
        // Flags 79 and 80 belong to no list; their opposite values show whether OK carries them
        // through unchanged.
        flags.Flags[79] = false;
        flags.Flags[80] = true;
        EXPECT_TRUE(SaveOutputQuantityFlags(flags));
        saved = folder.Read("UI.sys");
        dialog.Prepare(0, &flags);
        dialog.show();
    }
    // A button is named by the prefix plus its list, such as btnRAPointClb. Every page needs one,
    // since findChild gives null for a missing name.
    void PressAll(const char* prefix) {
        for (const TOutputFormatPage& page : OutputFormatPages())
            dialog.findChild<QPushButton*>(QString(prefix) + page.List)->click();
    }

    // Declared before the dialog, as the record is, so both outlive the dialog that uses them.
    TestMachineFolder folder;
    OutputQuantityFlags flags;
    std::string saved;
    TExportDataFormatFm dialog;
};

TEST_F(OutputFormatTest, ShowsTheRecordAndOkWithoutChangeRewritesTheSameFile) {
    EXPECT_EQ(dialog.ExportPCtr->currentWidget()->objectName(), "TabSheet5"); // "Ellipse"
    for (const TOutputFormatPage& page : OutputFormatPages())
        for (int i = 0; i < page.Items; ++i)
            EXPECT_EQ(dialog.List(page.List)->item(i)->checkState() == Qt::Checked, flags[page.FirstFlag + i]);
    const OutputQuantityFlags before = flags;
    // With the file gone, finding it again proves that OK writes even when no tick changed.
    std::filesystem::remove(folder.path / "UI.sys");
    dialog.btnOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(flags.Flags, before.Flags);
    EXPECT_EQ(folder.Read("UI.sys"), saved); // flags 79 and 80 included
}

TEST_F(OutputFormatTest, CancelAndTheCloseBoxStoreNothing) {
    PressAll("btnRA");
    const OutputQuantityFlags before = flags;
    dialog.btnCancel->click();
    EXPECT_EQ(flags.Flags, before.Flags);
    EXPECT_EQ(folder.Read("UI.sys"), saved);
    dialog.show(); // the next showing has the old ticks
    // Flag 0 starts on and btnRA cleared its tick, so the tick seen here was loaded again from the
    // record.
    EXPECT_EQ(dialog.List("PointClb")->item(0)->checkState(), Qt::Checked);

    PressAll("btnRA");
    dialog.close();
    EXPECT_EQ(flags.Flags, before.Flags);
    EXPECT_EQ(folder.Read("UI.sys"), saved);
}

TEST_F(OutputFormatTest, PageButtonsTouchTheirPageOnly) {
    const OutputQuantityFlags before = flags;
    dialog.findChild<QPushButton*>("btnSAPointClb")->click();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(dialog.List("PointClb")->item(i)->checkState(), Qt::Checked);
    dialog.findChild<QPushButton*>("btnRALineClb")->click();
    EXPECT_EQ(flags.Flags, before.Flags); // the record waits for OK
    dialog.btnOK->click();
    for (int i = 0; i < OutputQuantityFlags::Count; ++i) {
        // Flags 0 to 2 were set and 3 to 13 cleared; from 14 on the old values stay.
        const bool expected = i < 3 ? true : i <= 13 ? false : before[i];
        EXPECT_EQ(flags[i], expected) << i;
    }
    OutputQuantityFlags reread;
    LoadOutputQuantityFlags(reread);
    EXPECT_EQ(reread.Flags, flags.Flags);
}

// Each list's ticks against the flag numbers the result tables and reports read, written out
// here rather than taken from the dialog's own table.
TEST_F(OutputFormatTest, EachListTicksItsOwnFlags) {
    const std::pair<const char*, std::pair<int, int>> lists[] = {
        {"PointClb", {0, 2}},
        {"LineClb", {3, 13}},
        {"CircleClb", {14, 23}},
        {"ArcClb", {24, 32}},
        {"EllipseClb", {33, 38}},
        {"TwoLineCrossPointClb", {39, 42}},
        {"TwoLineDistanceClb", {43, 60}},
        {"BSplineClb", {61, 62}},
        {"RegressionLineClb", {63, 76}},
        {"PointGroupClb", {77, 77}},
        {"DepthClb", {78, 78}},
    };
    for (const auto& [list, range] : lists) {
        SCOPED_TRACE(list);
        PressAll("btnRA");
        dialog.findChild<QPushButton*>(QString("btnSA") + list)->click();
        dialog.btnOK->click();
        for (int i = 0; i < 79; ++i)
            EXPECT_EQ(flags[i], i >= range.first && i <= range.second) << i;
        dialog.show();
    }
}

// Prepare is not called, so the dialog has no record and OK must not create the file.
TEST(OutputFormatWithoutRecord, LoadsAndStoresNothing) {
    TestMachineFolder folder;
    TExportDataFormatFm dialog;
    dialog.show();
    dialog.findChild<QPushButton*>("btnSALineClb")->click();
    dialog.btnOK->click();
    EXPECT_FALSE(std::filesystem::exists(folder.path / "UI.sys"));
}

} // namespace
