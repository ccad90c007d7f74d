/*
 * Checks the captions that ApplyCaptions and Prepare put on two dialogs in the supported
 * languages. Expected texts are literals, except the position tolerance item, whose Chinese forms
 * are looked up by number. The count ApplyCaptions returns is held against the number of table
 * rows for the window, which exposes a row that names no existing object.
 */
#include "captionapply.h"
#include "captions.h"
#include "methodsetupfm.h"
#include "outputformatfm.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// A page that is not found gives index -1 and thus an empty caption, so a renamed page shows up as
// a failed comparison and not as a crash.
QString PageCaption(QTabWidget* tabs, const char* page) {
    return tabs->tabText(tabs->indexOf(tabs->findChild<QWidget*>(page)));
}

TEST(Captions, OutputFormatInEachLanguage) {
    struct Case {
        int language;
        const char *title, *selectAll, *removeAll, *line, *smallRadius;
        std::string positionItem;
    };
    const Case cases[] = {
        {0, "Output ", "Select all", "Remove all", "Line", "small Radius", " Position tolerance "},
        {1, "輸出格式", "全選", "全不選", "直線", "小半徑", TextInLanguage(1, 2080)},
        {2, "输出格式", "全选", "全不选", "线", "小半径", TextInLanguage(2, 2080)},
        // Any other language keeps the layout: Traditional, except the page buttons.
        {7, "輸出格式", "Select All", "Remove All", "直線", "小半徑", TextInLanguage(1, 2080)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        TExportDataFormatFm dialog;
        // No quantity flags are handed over; the captions must come out right without them.
        OutputQuantityFlags* none = nullptr;
        dialog.Prepare(c.language, none);
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(dialog.findChild<QPushButton*>("btnSAPointClb")->text(), QString::fromUtf8(c.selectAll));
        EXPECT_EQ(dialog.findChild<QPushButton*>("btnRADepthClb")->text(), QString::fromUtf8(c.removeAll));
        EXPECT_EQ(PageCaption(dialog.ExportPCtr, "TabSheet2"), QString::fromUtf8(c.line));
        EXPECT_EQ(dialog.List("CircleClb")->item(5)->text(), QString::fromUtf8(c.smallRadius));
        EXPECT_EQ(dialog.List("PointClb")->item(2)->text().toStdString(), c.positionItem);
    }
    EXPECT_EQ(TextInLanguage(0, 2080), " Position tolerance ");
    EXPECT_FALSE(TextInLanguage(1, 2080).empty());
}

TEST(Captions, EveryRowFindsItsObjectAndEveryItemIsNamed) {
    TExportDataFormatFm format;
    TMethodSetUpFm digits;
    // A row whose object cannot be found would make the returned count smaller than the table.
    EXPECT_EQ(ApplyCaptions(&format, "TExportDataFormatFm", 0),
              static_cast<int>(CaptionRowsOf("TExportDataFormatFm").size()));
    EXPECT_EQ(ApplyCaptions(&digits, "TMethodSetUpFm", 2), static_cast<int>(CaptionRowsOf("TMethodSetUpFm").size()));
    for (const QListWidget* list : format.Lists)
        for (int i = 0; i < list->count(); ++i) EXPECT_FALSE(list->item(i)->text().isEmpty());
    // Languages outside the three change nothing.
    EXPECT_EQ(ApplyCaptions(&format, "TExportDataFormatFm", 3), 0);
    // The title checked next is still the English one from the first call, so the refused
    // languages left it alone.
    EXPECT_EQ(ApplyCaptions(&format, "TExportDataFormatFm", -2), 0);
    EXPECT_EQ(format.windowTitle(), "Output ");
    // A window name without rows is no error and simply applies nothing.
    EXPECT_EQ(ApplyCaptions(&format, "NoSuchWindow", 0), 0);
}

TEST(Captions, DigitsDialogKeepsItsUnitLabels) {
    TMethodSetUpFm dialog;
    EXPECT_EQ(dialog.windowTitle(), "Digit after Dot");
    struct Case {
        int language;
        const char *title, *label, *ok;
    };
    // English comes last on purpose of the check: the dialog already starts in English, so the row
    // proves something once Chinese captions have to be replaced.
    const Case cases[] = {{1, "小數點後位數設定", "小數點後位數", "確定"},
                          {2, "小数点后位数设定", "小数点后位数", "确定"},
                          {0, "Digit after Dot", "Digit after Dot", "OK"}};
    for (const Case& c : cases) {
        ApplyCaptions(&dialog, "TMethodSetUpFm", c.language);
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(dialog.lbNoDRO->text(), QString::fromUtf8(c.label));
        EXPECT_EQ(dialog.btnOK->text(), QString::fromUtf8(c.ok));
        // This title must read the same after every switch of language.
        EXPECT_EQ(dialog.GroupBox1->title(), "DRO");
    }
}

} // namespace
