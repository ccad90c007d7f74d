/*
 * Checks the form that asks for the unit of a unitless dxf file. One test reads the captions and
 * the default of a form built directly; the other goes through AskDxfUnitIsMillimetre and answers
 * its modal form from a timer.
 */
#include "checkunitfm.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(CheckUnitFm, ShowsItsCaptionsWithMillimetresChosen) {
    TCheckUnitFm form;
    EXPECT_EQ(form.windowTitle(), "Unit");
    EXPECT_EQ(form.Label1->text(), "The dxf file is unitless.");
    EXPECT_EQ(form.GroupBox1->title(), "Assign Unit");
    EXPECT_EQ(form.RadioButton1->text(), "mm");
    EXPECT_EQ(form.RadioButton2->text(), "inch");
    EXPECT_EQ(form.SpeedButton1->text(), "OK");
    EXPECT_TRUE(form.MillimetreChosen());
    // A look at the form as the operator sees it, when asked for.
    if (const char* png = std::getenv("TAVRO_SHOT_CHECKUNITFM")) {
        form.show();
        form.grab().save(png);
    }
}

// The answer comes from the radio buttons however the form is closed.
TEST(CheckUnitFm, TheRadioButtonsAnswerWhateverClosesTheForm) {
    // Rejecting the form is no cancel: with inch ticked and the form closed, the answer is still
    // inch.
    const struct {
        const char* name;
        bool inch;
        bool byOk;
    } cases[] = {{"OK", false, true}, {"inch, OK", true, true}, {"inch, closed", true, false}, {"closed", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool answer = !c.inch;
        // Queued before the blocking call below, it runs inside the form's event loop, so the
        // captured locals are still alive.
        QTimer::singleShot(0, [&] {
            auto* form = dynamic_cast<TCheckUnitFm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            // Millimetres are ticked from the start, so the other cases need no click.
            if (c.inch) form->RadioButton2->setChecked(true);
            if (c.byOk)
                form->SpeedButton1->click();
            else
                form->reject();
        });
        answer = AskDxfUnitIsMillimetre();
        EXPECT_EQ(answer, !c.inch);
    }
}

} // namespace
