/*
 * Drives the dialog by its method buttons and reads back what it left in the document. Confirming
 * must store the kind and flags of the chosen method in the input step and, for the methods that
 * append, add a step to the document and its list box. Cancelling must leave the steps and the
 * picked points alone and call both enabling callbacks.
 */
#include "fundamentalfm.h"

#include "autoinspection.h"
#include "listbox.h"

#include <QCheckBox>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class FundamentalFmTest : public ::testing::Test {
protected:
    // The dialog is declared last, so the document, points and counters it is handed are built
    // before it and outlive it.
    FundamentalFmTest()
        : dialog(&doc, &picked, [this] { ++toolBarEnabled; }, [this] { ++inputEnabled; }) {
        doc.StepList = &list;
    }

    TAutoInspection doc;
    TListBox list;
    std::vector<TImgPoint> picked{TImgPoint(), TImgPoint()};
    int toolBarEnabled = 0, inputEnabled = 0;
    TFundamentalFm dialog;
};

TEST_F(FundamentalFmTest, EachMethodAppendsItsStepAndArmsTheDocument) {
    struct Case {
        QToolButton* button;
        int kind;
        bool appended, stepFromPoints, inputFromPoints;
    };
    // The two point flags differ in the 1012 row: its appended step is marked as taken from point
    // sets, the input step is not.
    const Case cases[] = {
        {dialog.NoneSbt, 1000, false, false, false},
        {dialog.CrossLineSbt, 1001, true, false, false},
        {dialog.ObjctCircleSbt, 1003, true, false, false},
        {dialog.PointCircleSbt, 1003, true, true, true},
        {dialog.PointCirclePointLineSbt, 1006, true, true, true},
        {dialog.PointCircleManualLineSbt, 1012, true, true, false},
        {dialog.PointLineSbt, 1009, true, true, true},
    };
    bool box = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        dialog.show();
        EXPECT_TRUE(dialog.NoneSbt->isChecked());
        EXPECT_FALSE(dialog.ObjectFundamentalCbx->isChecked());
        c.button->setChecked(true);
        // Starts at true and alternates, so the frame flag is seen both set and clear.
        box = !box;
        dialog.ObjectFundamentalCbx->setChecked(box);
        // The previous pass left the points empty; filling them again makes the later emptiness
        // check mean something.
        picked.resize(3);
        const std::size_t steps = doc.Steps.size();
        dialog.Btn_OK->click();

        EXPECT_FALSE(dialog.isVisible());
        EXPECT_TRUE(dialog.Confirmed);
        EXPECT_EQ(dialog.Method, c.kind);
        // Nothing here clears FrameArmed between rows, so the row that expects 0 has to come
        // first.
        EXPECT_EQ(doc.FrameArmed, c.appended ? 1 : 0);
        EXPECT_TRUE(picked.empty());
        EXPECT_EQ(doc.InputStep.Kind, c.kind);
        EXPECT_EQ(doc.InputStep.FromPointSets, c.inputFromPoints ? 1 : 0);
        EXPECT_EQ(doc.InputStep.PartFrame, box ? 1 : 0);
        ASSERT_EQ(doc.Steps.size(), steps + (c.appended ? 1 : 0));
        EXPECT_EQ(list.Count(), static_cast<int>(doc.Steps.size()));
        if (c.appended) {
            const TAutoMethodInspection& step = doc.Steps.back();
            EXPECT_EQ(step.Kind, c.kind);
            EXPECT_EQ(step.FromPointSets, c.stepFromPoints ? 1 : 0);
            EXPECT_EQ(step.PartFrame, box ? 1 : 0);
        }
    }
    // Both counters only go up, so a sum of zero proves that neither callback ran.
    EXPECT_EQ(toolBarEnabled + inputEnabled, 0);
}


TEST_F(FundamentalFmTest, CancelKeepsThePointsAndEnablesTheMainWindowsControls) {
    dialog.show();
    dialog.PointLineSbt->setChecked(true);
    // Armed beforehand, so a cancel that cleared the flag would show.
    doc.FrameArmed = 1;
    dialog.Btn_CancelClick();
    EXPECT_FALSE(dialog.Confirmed);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(picked.size(), 2u);
    EXPECT_EQ(toolBarEnabled, 1);
    EXPECT_EQ(inputEnabled, 1);
    EXPECT_TRUE(doc.Steps.empty());
    EXPECT_EQ(doc.FrameArmed, 1);
    EXPECT_EQ(dialog.Method, 0);
}

} // namespace
