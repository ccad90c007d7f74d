#include "spcdefineform.h"

#include "kdmessage.h"
#include "services.h"
#include "spcstatistic.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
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

// What a hand does in a field: a click into it, all of it selected, the text typed.
void TypeInto(QLineEdit* field, const std::string& text) {
    Click(field);
    QKeyEvent all(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, "a");
    QApplication::sendEvent(field, &all);
    for (char c : text) {
        const Qt::Key key = c == '.' ? Qt::Key_Period : c == '-' ? Qt::Key_Minus : Qt::Key(c);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(c)));
        QApplication::sendEvent(field, &press);
    }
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

// The tolerance dialog's rule: the lower deviation is how far below the nominal the limit lies,
// typed with its minus sign as a lower tolerance is shown, or without. The nominal starts at the
// value of the quantity the item is made for.
TEST_F(SpcDefineFormTest, ALowerDeviationTypedWithOrWithoutItsMinusSignLiesBelowTheNominal) {
    for (const char* lower : {"-0.01", "0.01"}) {
        SCOPED_TRACE(lower);
        form.show();
        form.StartNominalAt(3.79936);
        EXPECT_EQ(form.Edit1->text(), "3.799") << "as the display shows the value";
        TypeInto(form.Edit1, "3.8");
        TypeInto(form.Edit2, "0.01");
        TypeInto(form.Edit3, lower);
        EXPECT_EQ(form.Edit3->text().toStdString(), lower);
        EXPECT_EQ(form.LimitsLine->text(), "Limits of the item: 3.790 to 3.810");
        form.SpcOKBbtn->click();
        EXPECT_TRUE(form.Accepted);
        TSpcStatistic item;
        ASSERT_TRUE(form.FillItem(item));
        EXPECT_DOUBLE_EQ(item.UpperLimit, 3.81);
        EXPECT_DOUBLE_EQ(item.LowerLimit, 3.8 - 0.01);
    }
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

// In each language the dialog tells what each field takes, beside the field and in its tool tip,
// and the limits the entries give, while its labels stay Chinese and its computing as it was.
TEST_F(SpcDefineFormTest, EachFieldSaysWhatItTakesInTheLanguageShown) {
    const char* labels[] = {"管制項目", "標準值", "上限", "下限", "每組樣本數"};
    const char* upper[] = {"Deviation above the nominal; the upper limit is the nominal plus this value.",
                           "標準值以上的偏差；上限 = 標準值 + 此值。",
                           "标准值以上的偏差；上限 = 标准值 + 此值。"};
    const char* limits[] = {"Limits of the item: 0.010 to 7.610", "項目的界限：0.010 至 7.610",
                            "项目的界限：0.010 至 7.610"};
    QWidget* fields[] = {form.SpcItemNameEdit, form.Edit1, form.Edit2, form.Edit3, form.cbSampleNum};
    for (int language : {0, 1, 2}) {
        SCOPED_TRACE(language);
        MessageTable().SetLanguage(static_cast<std::uint8_t>(language));
        // The limits typed as deviations, as a new user did: the line shows what they make.
        Enter("3.8", "3.81", "3.79", "5");
        form.show();
        QApplication::processEvents();
        const QLabel* shown[] = {form.Item_Name, form.Standard, form.Upper_Limit, form.Lower_Limit,
                                 form.SamplingNo};
        for (int k = 0; k < 5; ++k) {
            const std::string explanation = MessageTable().Text(6450 + k);
            EXPECT_EQ(shown[k]->text().toStdString(), labels[k]);
            EXPECT_EQ(form.Explanations[k]->text().toStdString(), explanation);
            EXPECT_EQ(fields[k]->toolTip().toStdString(), explanation);
            EXPECT_EQ(shown[k]->toolTip().toStdString(), explanation);
            // Beside its field, whole within the dialog.
            const QRect line = form.Explanations[k]->geometry();
            EXPECT_GE(line.left(), fields[k]->geometry().right());
            EXPECT_TRUE(form.rect().contains(line));
            EXPECT_GE(line.height(), form.Explanations[k]->heightForWidth(line.width()));
        }
        EXPECT_EQ(form.Explanations[2]->text().toStdString(), upper[language]);
        EXPECT_EQ(form.LimitsLine->text().toStdString(), limits[language]);
        EXPECT_TRUE(form.rect().contains(form.LimitsLine->geometry()));
        TSpcStatistic item;
        ASSERT_TRUE(form.FillItem(item));
        EXPECT_DOUBLE_EQ(item.UpperLimit, 3.8 + 3.81);
        EXPECT_DOUBLE_EQ(item.LowerLimit, 3.8 - 3.79);
        form.SpcCancelBBtn->click();
    }
    // An entry that does not hold shows no limits.
    form.Edit2->setText("x");
    EXPECT_TRUE(form.LimitsLine->text().isEmpty());
    MessageTable().SetLanguage(0);
}

} // namespace
