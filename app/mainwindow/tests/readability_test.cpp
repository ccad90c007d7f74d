// The main window as a new user reads it, through the whole program and the user's own controls:
// every tool button shows a glyph of its own with its caption as the tool tip in the language
// chosen from the Language menu.
#include "mainform.h"

#include "captions.h"
#include "imagewidget.h"
#include "kdmessage.h"
#include "toolglyphs.h"

#include <QAction>
#include <QScrollArea>
#include <QTabWidget>
#include <QCryptographicHash>
#include <QImage>
#include <QToolButton>
#include <gtest/gtest.h>

#include "wholeprogram.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The tool bars and the panel of view buttons above the drawing.
const char* const kToolStrips[] = {"ToolBar1", "ToolBar2", "ToolBar5", "tbGeoBasic",
                                   "tbGeo",    "tbImage",  "Panel6"};

std::vector<QToolButton*> ToolButtons() {
    std::vector<QToolButton*> buttons;
    for (const char* strip : kToolStrips) {
        auto* holder = MainForm->findChild<QWidget*>(strip);
        EXPECT_NE(holder, nullptr) << strip;
        if (!holder) continue;
        for (QToolButton* button : holder->findChildren<QToolButton*>())
            buttons.push_back(button);
    }
    return buttons;
}

QAction* LanguageItem(int language) {
    QAction* items[] = {MainForm->L_English, MainForm->L_TriditionalChinese, MainForm->L_SimplifiedChinese};
    return items[language];
}

// The button's caption as the caption rows give it in the language: its hint, or the caption of
// the control it takes its tip from.
QString HintOf(const QString& button, int language) {
    const std::string source(ToolTipSource(button.toStdString()));
    for (const TCaptionRow& row : CaptionRowsOf("TMainForm")) {
        const std::string property = row.Property;
        if (source != row.Object ||
            (property != "Hint" && (source == button.toStdString() || property != "Caption")))
            continue;
        if (row.Texts[language]) return QString::fromUtf8(row.Texts[language]);
        if (row.MessageText >= 0) return QString::fromStdString(MessageTable().Text(row.MessageText));
    }
    return {};
}

QImage GlyphOf(const QToolButton* button) {
    return button->icon().pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
}

int InkedPixels(const QImage& image) {
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += qAlpha(image.pixel(x, y)) > 128;
    return inked;
}

using Readability = wholeprogram::Program;

TEST_F(Readability, EveryToolButtonShowsItsOwnGlyphAndItsCaptionAsTipInEachLanguage) {
    const std::vector<QToolButton*> buttons = ToolButtons();
    ASSERT_GT(buttons.size(), 70u);
    std::set<std::string> shown;
    for (QToolButton* button : buttons)
        shown.insert(button->objectName().toStdString());
    for (std::string_view drawn : ToolGlyphButtons())
        EXPECT_TRUE(shown.count(std::string(drawn)))
            << "the glyph table names " << drawn << ", which the window lacks";

    // One glyph per command: buttons that share a handler may share it.
    const std::set<std::set<std::string>> sharing = {
        {"Btn_ShowCrossMark", "SpeedButton47"},
        {"Btn_ObjectOfPointMeasuring", "Btn_ObjectOfPointMeasuring2"}};
    std::map<QByteArray, std::set<std::string>> byGlyph;
    for (QToolButton* button : buttons) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        const QImage glyph = GlyphOf(button);
        EXPECT_GT(InkedPixels(glyph), 12);
        const QByteArray key = QCryptographicHash::hash(
            QByteArray(reinterpret_cast<const char*>(glyph.constBits()), glyph.sizeInBytes()),
            QCryptographicHash::Md5);
        byGlyph[key].insert(button->objectName().toStdString());
    }
    for (const auto& [key, names] : byGlyph) {
        if (names.size() > 1) {
            EXPECT_TRUE(sharing.count(names)) << "one glyph for " << *names.begin() << " and others";
        }
    }

    for (int language : {1, 2, 0}) {
        SCOPED_TRACE(language);
        LanguageItem(language)->trigger();
        for (QToolButton* button : buttons) {
            // The design's placeholder that clears a pending selection is never shown.
            if (button->objectName() == "temp1SBtn") continue;
            const QString expected = HintOf(button->objectName(), language);
            EXPECT_FALSE(expected.isEmpty()) << button->objectName().toStdString() << " has no caption";
            EXPECT_EQ(button->toolTip().toStdString(), expected.toStdString())
                << button->objectName().toStdString();
        }
    }
}

// File, "Show ImageBox": the live image in a window of its own, the main window as it was; the
// second time, or its close button, puts it back, and the window is as at the start.
TEST_F(Readability, ShowImageBoxGivesTheLiveImageItsOwnWindowAndTwiceReturnsToTheStart) {
    QWidget* image = MainForm->imageRawImage;
    const QRect window = MainForm->geometry();
    const QSize pages = MainForm->PageControl1->size();
    QWidget* page = MainForm->ScrollBox1->parentWidget();
    const QRect place = MainForm->ScrollBox1->geometry();
    ASSERT_TRUE(WaitFor([&] { return image->isVisible(); }));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        MainForm->ShowImageBox1->trigger();
        EXPECT_TRUE(MainForm->ShowImageBox1->isChecked());
        ASSERT_TRUE(WaitFor([&] { return image->isVisible() && image->window() != MainForm; }));
        QWidget* box = image->window();
        EXPECT_TRUE(box->isVisible());
        // The whole picture in view, and the main window untouched.
        EXPECT_GE(MainForm->ScrollBox1->viewport()->width(), 640);
        EXPECT_GE(MainForm->ScrollBox1->viewport()->height(), 480);
        EXPECT_EQ(MainForm->geometry(), window);
        EXPECT_EQ(MainForm->PageControl1->size(), pages);
        if (round == 0)
            MainForm->ShowImageBox1->trigger();
        else
            box->close();
        EXPECT_FALSE(MainForm->ShowImageBox1->isChecked());
        ASSERT_TRUE(WaitFor([&] { return image->isVisible() && image->window() == MainForm; }));
        EXPECT_FALSE(box->isVisible());
        EXPECT_EQ(MainForm->ScrollBox1->parentWidget(), page);
        EXPECT_TRUE(WaitFor([&] { return MainForm->ScrollBox1->geometry() == place; }));
        EXPECT_EQ(MainForm->geometry(), window);
        EXPECT_EQ(MainForm->PageControl1->size(), pages);
    }
}

} // namespace
