#include "spcdefineform.h"

#include "kdmessage.h"
#include "services.h"
#include "spcstatistic.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

void Click(QWidget* widget) {
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

class SpcDefineFormTest : public ::testing::Test {
protected:
    SpcDefineFormTest() { MessageTable().SetLanguage(0); }

    void Enter(const char* nominal, const char* upper, const char* lower, const char* size) {
        form.Edit1->setText(nominal);
        form.Edit2->setText(upper);
        form.Edit3->setText(lower);
        form.cbSampleNum->setCurrentText(size);
    }

    TSpcDefineForm form;
};

TEST_F(SpcDefineFormTest, OkGivesTheLimitsAroundTheNominal) {
    form.show();
    form.SpcItemNameEdit->setText("D1");
    Enter("10", "0.05", "0.05", "3");
    form.SpcOKBbtn->click();
    EXPECT_TRUE(form.Accepted);
    EXPECT_FALSE(form.isVisible());
    TSpcStatistic item;
    ASSERT_TRUE(form.FillItem(item));
    EXPECT_EQ(item.ItemName, "D1");
    EXPECT_DOUBLE_EQ(item.Nominal, 10);
    EXPECT_DOUBLE_EQ(item.UpperLimit, 10.05);
    EXPECT_DOUBLE_EQ(item.LowerLimit, 9.95);
    EXPECT_EQ(item.SubgroupSize, 3);
}

TEST_F(SpcDefineFormTest, FirstClickOnTheLowerFieldCopiesTheUpperDeviationOnce) {
    form.show();
    form.Edit2->setText("0.02");
    Click(form.Edit3);
    EXPECT_EQ(form.Edit3->text(), "0.02");
    EXPECT_TRUE(form.LowerCopied);
    form.Edit2->setText("0.07");
    form.Edit3->setText("0.01");
    Click(form.Edit3);
    EXPECT_EQ(form.Edit3->text(), "0.01");
}

TEST_F(SpcDefineFormTest, CancelKeepsTheEntriesForTheNextOpening) {
    form.show();
    Enter("4", "0.1", "0.2", "6");
    form.SpcCancelBBtn->click();
    EXPECT_FALSE(form.Accepted);
    form.show();
    EXPECT_EQ(form.Edit1->text(), "4");
    EXPECT_EQ(form.Edit3->text(), "0.2");
    EXPECT_EQ(form.cbSampleNum->currentText(), "6");
}

TEST_F(SpcDefineFormTest, OkRefusesEntriesThatMakeNoItem) {
    struct Case {
        const char *nominal, *upper, *lower, *size;
    };
    const Case refused[] = {
        {"abc", "0.05", "0.05", "5"}, {"10", "", "0.05", "5"},      {"10", "0.05", "nan", "5"},
        {"10", "0.05", "0.05", "7"},  {"10", "0.05", "0.05", "1"},  {"10", "0.05", "0.05", "2.5"},
        {"10", "-0.05", "0.01", "5"}, {"1e308", "1e308", "0", "5"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(std::string(c.nominal) + " " + c.upper + " " + c.lower + " " + c.size);
        form.Accepted = false;
        form.show();
        Enter(c.nominal, c.upper, c.lower, c.size);
        tavro::MessageBoxRecorder boxes;
        form.SpcOKBbtn->click();
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, MessageTable().Text(3));
        EXPECT_FALSE(form.Accepted);
        EXPECT_TRUE(form.isVisible());
        TSpcStatistic item;
        EXPECT_FALSE(form.FillItem(item));
    }
    // Equal limits are a definition (the dialog opens with zero deviations).
    Enter("10", "0", "0", "5");
    form.SpcOKBbtn->click();
    EXPECT_TRUE(form.Accepted);
}

} // namespace
