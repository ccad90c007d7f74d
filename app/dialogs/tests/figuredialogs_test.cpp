/*
 * Clicks through the angle and distance dialogs without an operator. Both keep a hidden picture,
 * BackImg, in which the colour of a pixel is the number of the choice at that place and white
 * means no choice, while GeoImg is the picture shown. The tests take a point from the hidden
 * picture or from a fixed table, pass it to GeoImgMouseDown and check the chosen mode or solution.
 * A callback handed to RunAngleChoice, or set as the distance dialog's Show, acts in place of the
 * operator.
 */
#include "anglesetupfm.h"
#include "crossing.h"
#include "distancemethodfm.h"
#include "geometricset.h"
#include "kdmessage.h"
#include "twolinecrosspoint.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <gtest/gtest.h>
#include <optional>

namespace {

TColor At(TImage& image, int x, int y) {
    return image.Canvas()->GetPixel(x, y);
}

// Looks at every second pixel, row by row, and returns the first match. An area one pixel wide can
// be missed, and no match gives an empty result.
std::optional<QPoint> FindColour(TImage& image, TColor colour) {
    for (int y = 0; y < image.Height(); y += 2)
        for (int x = 0; x < image.Width(); x += 2)
            if (At(image, x, y) == colour) return QPoint(x, y);
    return std::nullopt;
}

// A part with one crossing of two lines at 60 degrees.
struct CrossingPart {
    CrossingPart() {
        auto cross = CrossingAtSixtyDegrees();
        EXPECT_TRUE(cross);
        // The plain pointer is taken before ownership moves into the part, and stays valid while
        // the part keeps the element.
        crossing = cross.get();
        part.Elements.push_back(std::move(cross));
    }
    TGeometricSet part;
    TGeometricSet angles;
    TTwoLineCrossPoint* crossing = nullptr;
};

TEST(AngleChoice, AClickInEachSectorChoosesItsMode) {
    for (int mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        CrossingPart p;
        RunAngleChoice(p.part, 0, p.angles, 0, [&](TAngleSetupFm& dialog, int) {
            // The sector for mode 3, for example, is painted with colour value 3, so the mode
            // itself serves as the colour to look for.
            const auto sector = FindColour(dialog.BackImg, static_cast<TColor>(mode));
            ASSERT_TRUE(sector);
            const auto white = FindColour(dialog.BackImg, clWhite);
            dialog.GeoImgMouseDown(0, white->x(), white->y());
            // The click on white changed nothing: the element held in the working set during the
            // dialog still has its first mode.
            EXPECT_EQ(dynamic_cast<TTwoLineCrossPoint&>(*p.angles.Elements[0]).AngleMode, 1);
            dialog.GeoImgMouseDown(0, sector->x(), sector->y());
        });
        // After the dialog the choice has reached the part's own element, and the working set has
        // been emptied again.
        EXPECT_EQ(p.crossing->AngleMode, mode);
        EXPECT_TRUE(p.angles.Elements.empty());
    }
}

TEST(AngleChoice, TheLastClickAloneIsShownAndNoClickKeepsTheMode) {
    QImage onlyTwo, threeThenTwo;
    // One run clicks sector 2 alone, the other sector 3 and then 2. Equal pictures prove that no
    // trace of the earlier highlight remains. They are copied because they are compared after both
    // dialogs are gone.
    for (bool first : {true, false}) {
        CrossingPart p;
        RunAngleChoice(p.part, 0, p.angles, 0, [&](TAngleSetupFm& dialog, int) {
            if (!first) {
                const auto three = FindColour(dialog.BackImg, 3);
                dialog.GeoImgMouseDown(0, three->x(), three->y());
            }
            const auto two = FindColour(dialog.BackImg, 2);
            dialog.GeoImgMouseDown(1, two->x(), two->y());
            (first ? onlyTwo : threeThenTwo) = dialog.GeoImg.Picture().copy();
        });
        EXPECT_EQ(p.crossing->AngleMode, 2);
    }
    EXPECT_EQ(onlyTwo, threeThenTwo);

    CrossingPart p;
    RunAngleChoice(p.part, 0, p.angles, 2, [](TAngleSetupFm& dialog, int) { dialog.accept(); });
    EXPECT_EQ(p.crossing->AngleMode, 1);
    // The part has one element, so index 1 is out of range: the call must return false and never
    // reach the callback, which would fail the test.
    EXPECT_FALSE(RunAngleChoice(p.part, 1, p.angles, 0, [](TAngleSetupFm&, int) { ADD_FAILURE(); }));
}

class DistanceDialogTest : public ::testing::Test {
protected:
    // The dialog member is built before this body runs, so the tests read its texts after
    // FormShow. The destructor leaves language 1 set for whatever runs next.
    DistanceDialogTest() { MessageTable().SetLanguage(0); }
    ~DistanceDialogTest() override { MessageTable().SetLanguage(1); }
    TDistanceMethodFm dialog;
};

// Candidate k's middle and a point between the candidates, for kind 0 and 1.
const QPoint kMiddles[2][3] = {{{186, 166}, {186, 249}, {186, 83}}, {{186, 180}, {279, 150}, {93, 210}}};
const QPoint kBetween[2] = {{186, 210}, {230, 200}};

TEST_F(DistanceDialogTest, FiguresAndTheirHitMaps) {
    const char* captions[2] = {"Circle-Circle Distance Setup", "Circle-Line Distance Setup"};
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind);
        dialog.DistanceKind = static_cast<std::uint8_t>(kind);
        // The kind has to be set first, since FormShow chooses title, tick box and figure by it.
        dialog.FormShow();
        EXPECT_EQ(dialog.windowTitle(), captions[kind]);
        EXPECT_EQ(dialog.TwoCircleCb->isVisibleTo(&dialog), kind == 0);
        EXPECT_EQ(dialog.CircleLineCb->isVisibleTo(&dialog), kind == 1);
        for (int k = 0; k < 3; ++k) {
            const QPoint m = kMiddles[kind][k];
            // Candidate k carries colour k + 1, so candidate 2 is found as 3.
            EXPECT_EQ(At(dialog.BackImg, m.x(), m.y()), static_cast<TColor>(k + 1)) << k;
            // For two circles the clickable band must reach at least 4 pixels below the middle;
            // for the other kind this repeats the check of the middle.
            EXPECT_EQ(At(dialog.BackImg, m.x(), m.y() + (kind == 0 ? 4 : 0)), static_cast<TColor>(k + 1))
                << k;
            // A fresh dialog starts with candidate 0 highlighted and the other two in white.
            EXPECT_EQ(At(dialog.GeoImg, m.x(), m.y()), k == 0 ? TDistanceMethodFm::HighlightColor : clWhite)
                << k;
        }
        EXPECT_EQ(At(dialog.BackImg, kBetween[kind].x(), kBetween[kind].y()), clWhite);
        EXPECT_EQ(At(dialog.GeoImg, kBetween[kind].x(), kBetween[kind].y()), clBlack);
    }
    // The elements in green: points of the circles off the candidates, and the line.
    dialog.DistanceKind = 0;
    dialog.FormShow();
    EXPECT_EQ(At(dialog.GeoImg, 51, 166), 0x00FF00u);
    EXPECT_EQ(At(dialog.GeoImg, 279, 124), 0x00FF00u);
    dialog.DistanceKind = 1;
    dialog.FormShow();
    EXPECT_EQ(At(dialog.GeoImg, 126, 83), 0x00FF00u);
    EXPECT_EQ(At(dialog.GeoImg, 60, 280), 0x00FF00u);
}

TEST_F(DistanceDialogTest, AClickOnACandidateChoosesIt) {
    for (int kind = 0; kind < 2; ++kind) {
        dialog.DistanceKind = static_cast<std::uint8_t>(kind);
        dialog.FormShow();
        // In this order each click changes the choice, also at the start of the second kind, and
        // the round ends at 1, the value the misses below must preserve.
        for (int k : {2, 0, 1}) {
            SCOPED_TRACE(k);
            const QPoint m = kMiddles[kind][k];
            dialog.GeoImgMouseDown(0, m.x(), m.y() + 3);
            EXPECT_EQ(dialog.Solution, k);
            for (int other = 0; other < 3; ++other)
                EXPECT_EQ(At(dialog.GeoImg, kMiddles[kind][other].x(), kMiddles[kind][other].y()),
                          other == k ? TDistanceMethodFm::HighlightColor : clWhite);
        }
        const QImage before = dialog.GeoImg.Picture().copy();
        dialog.GeoImgMouseDown(0, kBetween[kind].x(), kBetween[kind].y());
        // A point outside the picture is ignored just like one between the candidates.
        dialog.GeoImgMouseDown(0, -5, 10);
        EXPECT_EQ(dialog.Solution, 1);
        EXPECT_EQ(dialog.GeoImg.Picture(), before);
    }
}

TEST_F(DistanceDialogTest, TheToolsAndTheMenuStartAtTheLastChoice) {
    dialog.Show = [](TDistanceMethodFm& shown) {
        const QPoint m = kMiddles[0][2];
        shown.GeoImgMouseDown(0, m.x(), m.y());
        shown.accept();
    };
    TGeometricSet set;
    set.DistanceDialog = &dialog;
    EXPECT_EQ(ChooseDistanceMethod(set, 0, 0), 2);

    // Stays at -1 if no candidate is highlighted when the dialog opens, so a missing highlight
    // cannot pass for candidate 0.
    int highlighted = -1;
    dialog.Show = [&](TDistanceMethodFm& shown) {
        for (int k = 0; k < 3; ++k)
            if (At(shown.GeoImg, kMiddles[0][k].x(), kMiddles[0][k].y()) == TDistanceMethodFm::HighlightColor)
                highlighted = k;
        shown.accept();
    };
    dialog.ShowFromMenu();
    EXPECT_EQ(highlighted, 2);
    EXPECT_EQ(dialog.Solution, 2);
    // The next pick offers the distance taken last, and closing at once takes it again.
    highlighted = -1;
    // The callback accepts without a click, so the result can come only from the remembered
    // choice.
    EXPECT_EQ(ChooseDistanceMethod(set, 0, 0), 2);
    EXPECT_EQ(highlighted, 2);

    // A ticked default answers without showing, and only for its own kind.
    dialog.Solution = 2;
    dialog.TwoCircleCb->setChecked(true);
    // Counts how often the dialog really opens. The tick covers two circles, so kind 0 is answered
    // with 2 at once; the box for kind 1 is not ticked, so that call opens the dialog once.
    int shown = 0;
    dialog.Show = [&](TDistanceMethodFm& d) {
        ++shown;
        d.accept();
    };
    EXPECT_EQ(ChooseDistanceMethod(set, 0, 0), 2);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(ChooseDistanceMethod(set, 1, 0), 2);
    EXPECT_EQ(shown, 1);
}

// The box names itself whole and says what a click chooses, in each language and for each kind.
TEST_F(DistanceDialogTest, ItsTitleAndItsLineSayWhatItChooses) {
    for (int language : {0, 1, 2}) {
        MessageTable().SetLanguage(static_cast<std::uint8_t>(language));
        for (int kind = 0; kind < 2; ++kind) {
            SCOPED_TRACE(language * 10 + kind);
            dialog.DistanceKind = static_cast<std::uint8_t>(kind);
            dialog.FormShow();
            // Visibility and the laid-out sizes checked below need the dialog to be really shown.
            dialog.show();
            // The texts of the two kinds have neighbouring numbers: kind 1 takes title 2577 and
            // explanation 6461.
            EXPECT_EQ(dialog.windowTitle().toStdString(), MessageTable().Text(2576 + kind));
            EXPECT_EQ(dialog.Explanation->text().toStdString(), MessageTable().Text(6460 + kind));
            EXPECT_TRUE(dialog.Explanation->isVisible());
            const QFontMetrics metrics(dialog.font());
            // The title is measured in the dialog's font, and the box must be at least 100 pixels
            // wider than that.
            EXPECT_GE(dialog.width(), metrics.horizontalAdvance(dialog.windowTitle()) + 100);
            // The line wraps within the box.
            EXPECT_LE(dialog.Explanation->geometry().right(), dialog.width());
            EXPECT_GE(dialog.Explanation->height(), metrics.height());
        }
    }
}

} // namespace
