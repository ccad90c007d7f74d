/*
 * Plays the operator on the shape dialog and checks both what its boxes show and what lands in the
 * tolerance records. A typical test puts hand-built geometry in set.Elements, calls Open to show
 * one element by index, switches pages, types or picks a reference, then reads edit texts and
 * record fields. The fixture supplies the set and the dialog, which work on the same elements, so
 * tests also alter a record or the list behind the dialog to see what a refresh, a page switch or
 * a pick makes of it. Expected texts have three decimals, while the records keep full precision.
 */
#include "shapefm.h"

#include "editablegrid.h"
#include "filterededit.h"
#include "geometricset.h"
#include "kdmessage.h"
#include "shapetest.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// Typed by the operator: each character through the box's key filter and change handler.
void TypeInto(QLineEdit* edit, const std::string& text, bool replace = true) {
    // Selecting everything makes the first typed character replace the old text. With replace
    // false the characters go in at the cursor instead, which is how a "3" turns "10.00" into
    // "10.003".
    if (replace) edit->selectAll();
    TypeKeys(edit, text);
}

// Empties the box through a Backspace key event on the whole selection, as a user would.
// QLineEdit::clear() would bypass the key handling and emit no textEdited.
void Erase(QLineEdit* edit) {
    edit->selectAll();
    QKeyEvent event(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(edit, &event);
}

// The operator picks item k of a reference box.
void Pick(QComboBox* combo, int item) {
    combo->setCurrentIndex(item);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is emitted by
    // hand. The index is set first so that a handler reading currentIndex() already finds the new
    // item.
    emit combo->activated(item);
}

std::string Text(const QLineEdit* edit) {
    return edit->text().toStdString();
}

// Every field of every record of the element.
std::string Fields(TElement& element) {
    // Yields one text line per record, so two snapshots can be compared with a plain string
    // comparison and a mismatch prints readably.
    std::ostringstream out;
    // Seventeen significant digits tell any two different doubles apart; with the default of six,
    // a change in the seventh digit would go unnoticed.
    out.precision(17);
    element.ForEachRecord([&out](TStandardValue_Tolerance& r, TElement::TRecordDimension) {
        out << r.HasDatum << r.DatumIndex << ' ' << r.Nominal << r.NominalSet << ' ' << r.UpperTol
            << r.UpperSet << ' ' << r.LowerTol << r.LowerSet << ' ' << r.UpperLimit << ' ' << r.LowerLimit
            << ' ' << r.Deviation << r.OutOfTolerance << ' ' << r.Excess << ' ' << r.Angle << r.AngleSet
            << r.ReferencePresent << '\n';
    });
    return out.str();
}

// Local and global coordinates start out alike, so a test can later move just one of them, as the
// first test does with LocalY.
std::unique_ptr<TPoint2D> MakePoint(double x, double y) {
    auto point = std::make_unique<TPoint2D>();
    point->LocalX = point->GlobalX = x;
    point->LocalY = point->GlobalY = y;
    return point;
}

template <class Curve> std::unique_ptr<Curve> MakeCentred(double x, double y, double radius) {
    auto curve = std::make_unique<Curve>();
    curve->Center.LocalX = curve->Center.GlobalX = x;
    curve->Center.LocalY = curve->Center.GlobalY = y;
    // The branch not taken is discarded for each Curve, so the function compiles although the
    // kinds carry their size in different members. An ellipse gets two equal axes and is therefore
    // round.
    if constexpr (std::is_same_v<Curve, TEllipse>) {
        curve->MA = curve->MB = radius;
    } else {
        curve->Radius = radius;
        curve->Diameter = 2 * radius;
    }
    return curve;
}

std::unique_ptr<TLine> MakeLine(double x1, double y1, double x2, double y2) {
    auto line = std::make_unique<TLine>(TLine::Between(x1, y1, x2, y2));
    // The end points get their local coordinates from the global ones, so the line is the same in
    // both systems.
    for (TPoint2D* p : {&line->StartPoint, &line->EndPoint}) {
        p->LocalX = p->GlobalX;
        p->LocalY = p->GlobalY;
    }
    return line;
}

// A regression line through points whose distances from it span 0.004.
std::unique_ptr<TRegressionLine> MakeRegressionLine() {
    // The points are symmetric about x = 5, so a least squares line runs level at y = 0.00133. The
    // outer points lie 0.00133 below it and the middle one 0.00267 above, which gives the span of
    // 0.004 that the straightness test expects.
    auto line = std::make_unique<TRegressionLine>();
    for (auto [x, y] : {std::pair{0.0, 0.0}, std::pair{5.0, 0.004}, std::pair{10.0, 0.0}}) {
        TPoint2D p;
        p.GlobalX = p.LocalX = x;
        p.GlobalY = p.LocalY = y;
        line->InputPoints.push_back(p);
    }
    line->Fit();
    line->UpdateLengthAndDeltas();
    return line;
}

using ShapePagesTest = ShapeDialogTest;

// On the position page Edit1 and Edit4 show the actual X and Y, Edit2 and Edit5 take the nominals,
// Edit3 and Edit6 show the deviations, Edit7 the position value, Edit8 takes its tolerance and
// Edit9 shows the excess.
TEST_F(ShapePagesTest, APositionNominalTypedDigitByDigitIsJudgedAtEachDigit) {
    set.Elements.push_back(MakePoint(10, 5));
    Open(0);
    SwitchTo(dialog.PositionTbs);
    EXPECT_EQ(Text(dialog.Edit1), "10.000");
    // Nothing has been typed yet: the nominal defaults to the actual coordinate, so both boxes
    // agree.
    EXPECT_EQ(Text(dialog.Edit2), "10.000");
    TypeInto(dialog.Edit2, "10.00");
    auto& point = dynamic_cast<TPoint2D&>(*set.Elements[0]);
    EXPECT_TRUE(point.XTolerance().NominalSet);
    TypeInto(dialog.Edit2, "3", false);
    TypeInto(dialog.Edit5, "4.996");
    EXPECT_DOUBLE_EQ(point.XTolerance().Nominal, 10.003);
    // Deviations are actual minus nominal: 10 - 10.003 = -0.003 in X and 5 - 4.996 = 0.004 in Y.
    EXPECT_EQ(Text(dialog.Edit3), "-0.003");
    EXPECT_EQ(Text(dialog.Edit6), "0.004");
    // The position value is a diameter, twice the distance between the nominal and the actual
    // point: 2 * sqrt(0.003² + 0.004²) = 0.010.
    EXPECT_EQ(Text(dialog.Edit7), "0.010");
    EXPECT_EQ(Text(dialog.Edit9), "");
    // Within its zone: no excess; beyond it, the excess.
    TypeInto(dialog.Edit8, "0.020");
    EXPECT_EQ(Text(dialog.Edit9), "");
    EXPECT_TRUE(point.PositionTolerance().UpperSet && !point.PositionTolerance().OutOfTolerance);
    TypeInto(dialog.Edit8, "0.008");
    // The excess is what the value has beyond the tolerance: 0.010 - 0.008 = 0.002.
    EXPECT_EQ(Text(dialog.Edit9), "0.002");
    EXPECT_TRUE(point.PositionTolerance().OutOfTolerance);
    TypeInto(dialog.Edit8, "0.020");

    // An emptied nominal box keeps the nominal, yet evaluates again.
    point.LocalY = 5.001;
    Erase(dialog.Edit5);
    EXPECT_DOUBLE_EQ(point.YTolerance().Nominal, 4.996);
    EXPECT_EQ(Text(dialog.Edit6), "0.005");
    // A letter passes the filter of an empty box; leaving for the content page changes nothing
    // and tells nothing.
    TypeInto(dialog.Edit5, "x");
    SwitchTo(dialog.ContentTbs);
    EXPECT_DOUBLE_EQ(point.YTolerance().Nominal, 4.996);
    EXPECT_DOUBLE_EQ(point.XTolerance().Nominal, 10.003);
}

TEST_F(ShapePagesTest, AVisitToThePositionPageKeepsAGridNominal) {
    set.Elements.push_back(MakePoint(10, 5));
    set.Elements.push_back(MakePoint(1, 2));
    Open(0);
    auto& point = dynamic_cast<TPoint2D&>(*set.Elements[0]);
    // The fourth decimal does not fit the box, which shows 10.003. If leaving the page wrote
    // untouched texts back, the nominal would lose 0.0004, so only boxes the operator typed in may
    // be transferred.
    point.XTolerance().Nominal = 10.0034;
    point.XTolerance().NominalSet = true;
    SwitchTo(dialog.PositionTbs);
    EXPECT_EQ(Text(dialog.Edit2), "10.003");
    SwitchTo(dialog.ContentTbs);
    EXPECT_DOUBLE_EQ(point.XTolerance().Nominal, 10.0034);
    // Texts typed for one element never reach the next one shown.
    SwitchTo(dialog.PositionTbs);
    TypeInto(dialog.Edit2, "9.5");
    EXPECT_DOUBLE_EQ(point.XTolerance().Nominal, 9.5);
    Open(1);
    EXPECT_EQ(Text(dialog.Edit2), "1.000");
    SwitchTo(dialog.ContentTbs);
    auto& other = dynamic_cast<TPoint2D&>(*set.Elements[1]);
    // With NominalSet false, the 1.0 below is the default taken from this point's own X, and not a
    // leftover of the 9.5 typed for the first point.
    EXPECT_FALSE(other.XTolerance().NominalSet);
    EXPECT_DOUBLE_EQ(other.XTolerance().Nominal, 1.0);
}

TEST_F(ShapePagesTest, OnlyTheOperatorsPageSwitchesTransfer) {
    set.Elements.push_back(MakePoint(10, 5));
    Open(0);
    SwitchTo(dialog.PositionTbs);
    TypeInto(dialog.Edit2, "9.5");
    auto& point = dynamic_cast<TPoint2D&>(*set.Elements[0]);
    // Edit2 still holds the typed 9.5, so a transfer on the way to the content page would
    // overwrite this 7 and show up in the last check.
    point.XTolerance().Nominal = 7; // written elsewhere meanwhile
    // Opening again selects the content page itself: no transfer of the typed box.
    dialog.hide();
    dialog.show();
    EXPECT_EQ(dialog.PageControl1->currentWidget(), dialog.ContentTbs);
    EXPECT_DOUBLE_EQ(point.XTolerance().Nominal, 7.0);
}

TEST_F(ShapePagesTest, EveryPositionKindFillsTheSameBoxes) {
    set.Elements.push_back(MakeCentred<TCircle>(3, 4, 2));
    set.Elements.push_back(MakeCentred<TArc>(3, 4, 2));
    set.Elements.push_back(MakeCentred<TEllipse>(3, 4, 2));
    // A cross point carries its coordinates itself and has no Center to fill, so MakeCentred does
    // not serve for it.
    auto cross = std::make_unique<TTwoLineCrossPoint>();
    cross->GlobalX = cross->LocalX = 3;
    cross->GlobalY = cross->LocalY = 4;
    set.Elements.push_back(std::move(cross));
    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        Open(index);
        SwitchTo(dialog.PositionTbs);
        EXPECT_EQ(Text(dialog.Edit1), "3.000");
        EXPECT_EQ(Text(dialog.Edit4), "4.000");
        TypeInto(dialog.Edit2, "3.003");
        // The same 3-4-5 proportions as for the point: deviations of -0.003 and 0.004 give a
        // diameter of 0.010, and a tolerance of 0.008 leaves 0.002.
        TypeInto(dialog.Edit5, "3.996");
        EXPECT_EQ(Text(dialog.Edit3), "-0.003");
        EXPECT_EQ(Text(dialog.Edit6), "0.004");
        EXPECT_EQ(Text(dialog.Edit7), "0.010");
        TypeInto(dialog.Edit8, "0.008");
        EXPECT_EQ(Text(dialog.Edit9), "0.002");
        // Going back to the content page makes the next round enter the position page anew;
        // otherwise Open would keep it active and the page switch would not be exercised for each
        // kind.
        SwitchTo(dialog.ContentTbs);
    }
    // A refresh to another element on the active position page fills it for that element.
    Open(0);
    SwitchTo(dialog.PositionTbs);
    set.Elements.push_back(MakePoint(7, 8));
    Open(4);
    EXPECT_EQ(dialog.PageControl1->currentWidget(), dialog.PositionTbs);
    EXPECT_EQ(Text(dialog.Edit1), "7.000");
    EXPECT_EQ(Text(dialog.Edit2), "7.000");
    // The point has no tolerance of its own, so the 0.008 typed for the circle must be gone.
    EXPECT_EQ(Text(dialog.Edit8), "");
}

// A refresh keeps the operator's page where the new element's kind has it, else opens the content.
TEST_F(ShapePagesTest, TheActivePageStaysWhereTheNewKindHasIt) {
    set.Elements.push_back(MakeCentred<TCircle>(3, 4, 2));
    set.Elements.push_back(MakeLine(0, 0, 10, 0));
    set.Elements.push_back(MakePoint(1, 2));
    set.Elements.push_back(MakeRegressionLine());
    // Each row opens element from, goes to page, opens element to and names the page expected
    // then. A line has no circularity page and a circle no straightness page, so those rows fall
    // back to the content; the last row reopens the same element.
    const struct {
        int from;
        QWidget* page;
        int to;
        QWidget* active;
    } cases[] = {
        {0, dialog.CircularityTbs, 1, dialog.ContentTbs},
        {0, dialog.PositionTbs, 2, dialog.PositionTbs},
        {1, dialog.ParallelismTbs, 3, dialog.ParallelismTbs},
        {1, dialog.StraightnessTbs, 0, dialog.ContentTbs},
        {0, dialog.ConcentricityTbs, 0, dialog.ConcentricityTbs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page->objectName().toStdString() + " to " + std::to_string(c.to));
        Open(c.from);
        SwitchTo(c.page);
        // Makes sure the starting page was really reached; without it, a row expecting the content
        // page could pass without leaving any other page.
        ASSERT_EQ(dialog.PageControl1->currentWidget(), c.page);
        Open(c.to);
        EXPECT_EQ(dialog.PageControl1->currentWidget(), c.active);
    }
}

TEST_F(ShapePagesTest, WithALineAPageSwitchChangesNothing) {
    set.Elements.push_back(MakeLine(0, 0, 10, 0));
    Open(0);
    // The snapshot is taken after Open, because showing an element may itself fill default
    // nominals and evaluate. Only the page switches are under test here.
    const std::string before = Fields(*set.Elements[0]);
    for (QWidget* page :
         {dialog.StraightnessTbs, dialog.PositionTbs, dialog.ContentTbs, dialog.ParallelismTbs})
        SwitchTo(page);
    EXPECT_EQ(Fields(*set.Elements[0]), before);
}

TEST_F(ShapePagesTest, FormTolerancesFollowTheirBox) {
    set.Elements.push_back(MakeRegressionLine());
    auto circle = MakeCentred<TCircle>(0, 0, 5);
    // The radii are chosen to match the roundness set below: 5.004 - 4.996 = 0.008.
    circle->MaxRadius = 5.004;
    circle->MinRadius = 4.996;
    circle->Roundness = 0.008;
    set.Elements.push_back(std::move(circle));
    auto& straightness = dynamic_cast<TLine&>(*set.Elements[0]).Tolerances[TLine::StraightnessRecord];
    auto& roundness = dynamic_cast<TCircle&>(*set.Elements[1]).Tolerances[TCircle::RoundnessRecord];
    // One form page: value, tolerance and excess are its three boxes and record is the tolerance
    // record behind them. typed goes into the tolerance box, and excessText is what the excess box
    // must show afterwards.
    struct Case {
        int index;
        TFilteredEdit* value;
        TFilteredEdit* tolerance;
        TFilteredEdit* excess;
        TStandardValue_Tolerance* record;
        const char* shown;
        const char* typed;
        const char* excessText;
        bool upperSet;
    };
    // The excess is value minus tolerance: 0.004 - 0.002 = 0.002 for straightness and 0.008 -
    // 0.005 = 0.003 for roundness. Where the tolerance is at least the value, the text stays
    // empty.
    const Case cases[] = {
        // A form tolerance met shows no excess.
        {0, dialog.Edit10, dialog.Edit11, dialog.Edit12, &straightness, "0.004", "0.01", "", true},
        {0, dialog.Edit10, dialog.Edit11, dialog.Edit12, &straightness, "0.004", "0.002", "0.002", true},
        {1, dialog.Edit23, dialog.Edit24, dialog.Edit25, &roundness, "0.008", "0.005", "0.003", true},
        {1, dialog.Edit23, dialog.Edit24, dialog.Edit25, &roundness, "0.008", "0.010", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Open(c.index);
        EXPECT_EQ(Text(c.value), c.shown);
        TypeInto(c.tolerance, c.typed);
        EXPECT_EQ(Text(c.excess), c.excessText);
        EXPECT_EQ(c.record->UpperSet, c.upperSet);
        // The flag and the box must agree: an excess text is present exactly when the record is
        // out of tolerance.
        EXPECT_EQ(c.record->OutOfTolerance, *c.excessText != '\0');
        // A lone minus clears the tolerance until a number converts, and leaves both boxes.
        TypeInto(c.tolerance, "-");
        EXPECT_FALSE(c.record->UpperSet);
        EXPECT_FALSE(c.record->OutOfTolerance);
        EXPECT_EQ(Text(c.tolerance), "-");
        EXPECT_EQ(Text(c.excess), c.excessText);
        // An emptied box clears the tolerance and the excess box.
        TypeInto(c.tolerance, c.typed);
        Erase(c.tolerance);
        EXPECT_FALSE(c.record->UpperSet);
        EXPECT_EQ(Text(c.excess), "");
        // A refresh shows the tolerance the record holds.
        TypeInto(c.tolerance, c.typed);
        // The set holds two elements, so 1 - index is the other one. Showing it in between forces
        // the boxes to be refilled from the record on return.
        Open(1 - c.index);
        Open(c.index);
        // Boxes are refilled with three decimals, so the four-character "0.01" comes back as
        // "0.010", while the five-character texts return as typed.
        EXPECT_EQ(Text(c.tolerance), std::string(c.typed).size() == 4 ? std::string(c.typed) + "0" : c.typed);
        EXPECT_EQ(Text(c.excess), c.excessText);
    }
}

TEST_F(ShapePagesTest, LineReferencesAndTheirPicks) {
    // The expected item names are those of language 0. It is set here and not taken for granted,
    // as other tests switch the table to 1.
    MessageTable().SetLanguage(0);
    set.Elements.push_back(MakeLine(0, 0, 10, 0));
    set.Elements.push_back(MakeCentred<TCircle>(0, 0, 1));
    set.Elements.push_back(MakeRegressionLine());
    set.Elements.push_back(MakeLine(0, 1, 10, 1.03));
    Open(3);
    for (QComboBox* combo : {dialog.ParallelismCbx, dialog.AngularityCbx, dialog.PerpendicularityCbx}) {
        // Of the four elements, the circle is no reference for a line and the shown line cannot
        // refer to itself, which leaves two items. The number in an item name is the element's
        // index plus one.
        ASSERT_EQ(combo->count(), 2);
        EXPECT_EQ(combo->itemText(0).toStdString(), "Line 1");
        EXPECT_EQ(combo->itemText(1).toStdString(), "Regression Line3");
        EXPECT_EQ(combo->currentIndex(), -1);
    }
    // Maps item numbers to element indices: item 1 stands for element 2. A record stores the
    // element index, so a pick has to go through this list.
    EXPECT_EQ(dialog.ReferenceCandidates, (std::vector<int>{0, 2}));
    // SpeedButton2 to SpeedButton5 clear parallelism, angularity, perpendicularity and
    // concentricity in that order. Before any pick just the perpendicularity button is enabled.
    EXPECT_FALSE(dialog.SpeedButton2->isEnabled());
    EXPECT_FALSE(dialog.SpeedButton3->isEnabled());
    EXPECT_TRUE(dialog.SpeedButton4->isEnabled());
    EXPECT_FALSE(dialog.SpeedButton5->isEnabled());

    auto& line = dynamic_cast<TLine&>(*set.Elements[3]);
    auto& parallelism = line.Tolerances[TLine::ParallelismRecord];
    // A tolerance typed before the pick is kept without an excess.
    TypeInto(dialog.Edit14, "0.02");
    EXPECT_TRUE(parallelism.UpperSet);
    EXPECT_EQ(Text(dialog.Edit15), "");
    Pick(dialog.ParallelismCbx, 0);
    EXPECT_EQ(parallelism.DatumIndex, 0);
    // Measured from the line y = 0, the ends lie at 1 and 1.03, so the value is 0.030 and the
    // excess over the typed 0.02 is 0.010.
    EXPECT_EQ(Text(dialog.Edit13), "0.030");
    EXPECT_EQ(Text(dialog.Edit15), "0.010");
    EXPECT_TRUE(dialog.SpeedButton2->isEnabled());
    // Another reference that gives 0.001, within the zone: the excess box empties.
    auto nearlyParallel = MakeLine(0, 0.5, 10, 0.529);
    nearlyParallel->Name = "RegressionLine";
    set.Elements.Replace(2, std::move(nearlyParallel));
    dialog.ShowSelectedElement();
    // The refresh leaves the pick on element 0, which was not replaced, so its excess of 0.010
    // still stands until the other item is picked.
    EXPECT_EQ(Text(dialog.Edit15), "0.010");
    Pick(dialog.ParallelismCbx, 1);
    EXPECT_EQ(parallelism.DatumIndex, 2);
    EXPECT_EQ(Text(dialog.Edit13), "0.001");
    EXPECT_EQ(Text(dialog.Edit15), "");
    EXPECT_FALSE(parallelism.OutOfTolerance);

    // Angularity: an angle before the pick stores nothing; after it, degrees become radians.
    auto& angularity = line.Tolerances[TLine::AngularityRecord];
    TypeInto(dialog.Edit22, "90");
    EXPECT_FALSE(angularity.AngleSet);
    Pick(dialog.AngularityCbx, 0);
    EXPECT_FALSE(angularity.AngleSet);
    EXPECT_EQ(Text(dialog.Edit16), "");
    // The pick does not take over an angle already standing in the box, so it has to be typed
    // again once a reference exists.
    TypeInto(dialog.Edit22, "90");
    EXPECT_TRUE(angularity.AngleSet);
    // This is 90 * 3.1415926535 / 180, with pi cut to ten decimals. EXPECT_DOUBLE_EQ allows four
    // units in the last place, so a conversion with a more exact pi, giving 1.5707963267949, would
    // fail here.
    EXPECT_DOUBLE_EQ(angularity.Angle, 1.57079632675);
    EXPECT_FALSE(Text(dialog.Edit16).empty());
    dialog.ShowSelectedElement();
    EXPECT_EQ(Text(dialog.Edit22), "90.000");
    EXPECT_EQ(dialog.AngularityCbx->currentIndex(), 0);

    // The clear buttons reset the record, tolerance included, empty the page and disable
    // themselves.
    dialog.SpeedButton2Click();
    EXPECT_FALSE(parallelism.HasDatum || parallelism.UpperSet || parallelism.NominalSet);
    EXPECT_EQ(parallelism.DatumIndex, -1);
    EXPECT_EQ(dialog.ParallelismCbx->currentIndex(), -1);
    for (const QLineEdit* box : {dialog.Edit13, dialog.Edit14, dialog.Edit15})
        EXPECT_EQ(Text(box), "");
    EXPECT_FALSE(dialog.SpeedButton2->isEnabled());
    dialog.SpeedButton3Click();
    EXPECT_FALSE(angularity.AngleSet || angularity.HasDatum);
    EXPECT_EQ(Text(dialog.Edit22), "");
    // Perpendicularity can be cleared before any pick.
    auto& perpendicularity = line.Tolerances[TLine::PerpendicularityRecord];
    TypeInto(dialog.Edit20, "0.1");
    // click() does nothing on a disabled button, so this also proves that the button is usable
    // before a pick and is connected to its handler.
    dialog.SpeedButton4->click();
    EXPECT_FALSE(perpendicularity.UpperSet);
    EXPECT_FALSE(dialog.SpeedButton4->isEnabled());

    // A reference deleted from the part shows as none.
    Pick(dialog.PerpendicularityCbx, 0);
    EXPECT_TRUE(perpendicularity.HasDatum);
    PickedIndex = 0;
    set.DeleteCurrentElement();
    // With the first element gone, the line under test has moved from index 3 to index 2.
    set.Current = 2;
    dialog.ShowSelectedElement();
    EXPECT_EQ(dialog.PerpendicularityCbx->currentIndex(), -1);
    EXPECT_EQ(Text(dialog.Edit19), "");
}

TEST_F(ShapePagesTest, APickAfterTheListChangedTakesNothing) {
    set.Elements.push_back(MakeLine(0, 0, 10, 0));
    set.Elements.push_back(MakeLine(0, 1, 10, 1.03));
    set.Elements.push_back(MakeLine(0, 2, 10, 2));
    Open(0);
    ASSERT_EQ(dialog.ParallelismCbx->count(), 2);
    // The last line is replaced by a circle behind the dialog.
    set.Elements.Replace(2, MakeCentred<TCircle>(0, 0, 1));
    // Without a refresh the box still offers two items, the second standing for element 2, now a
    // circle. The pick has to check the element as it is now, store nothing and rebuild the box,
    // which leaves one item.
    Pick(dialog.ParallelismCbx, 1);
    const auto& parallelism = dynamic_cast<TLine&>(*set.Elements[0]).Tolerances[TLine::ParallelismRecord];
    EXPECT_FALSE(parallelism.HasDatum);
    EXPECT_EQ(parallelism.DatumIndex, -1);
    EXPECT_EQ(dialog.ParallelismCbx->count(), 1);
}

// A hidden dialog leaves its reference boxes for the refresh that shows it, yet its pages show what
// a shown dialog's would, and the boxes shown are those of the list as it is then.
TEST_F(ShapePagesTest, AHiddenDialogsPagesAndTheBoxesItShowsFollowTheList) {
    MessageTable().SetLanguage(0);
    set.Elements.push_back(MakeLine(0, 0, 10, 0));
    set.Elements.push_back(MakeLine(0, 1, 10, 1.03));
    set.Elements.push_back(MakeLine(0, 2, 10, 2));
    auto& parallelism = dynamic_cast<TLine&>(*set.Elements[1]).Tolerances[TLine::ParallelismRecord];
    // The record is filled directly, with no typing or picking, so what the pages show can come
    // only from the record and the list.
    parallelism.HasDatum = true;
    parallelism.DatumIndex = 0;
    parallelism.UpperSet = true;
    parallelism.UpperTol = 0.02;
    const auto pageTexts = [this] {
        std::vector<std::string> texts;
        for (const QLineEdit* box : {dialog.Edit13, dialog.Edit14, dialog.Edit15})
            texts.push_back(Text(box));
        return texts;
    };
    const auto boxItems = [this] {
        std::vector<std::string> items;
        for (int k = 0; k < dialog.ParallelismCbx->count(); ++k)
            items.push_back(dialog.ParallelismCbx->itemText(k).toStdString());
        return items;
    };
    Open(1);
    const struct {
        const char* change;
        std::function<void()> make;
        std::vector<std::string> items;
        int current;
    } cases[] = {
        {"unchanged", [] {}, {"Line 1", "Line 3"}, 0},
        {"the datum replaced by a circle",
         [this] { set.Elements.Replace(0, MakeCentred<TCircle>(0, 0, 1)); },
         {"Line 3"},
         -1},
        {"a line added", [this] { set.Elements.push_back(MakeLine(0, 3, 10, 3)); }, {"Line 3", "Line 4"}, -1},
        {"the datum a line again",
         [this] { set.Elements.Replace(0, MakeLine(0, 0, 10, 0)); },
         {"Line 1", "Line 3", "Line 4"},
         0},
    };
    for (const auto& c : cases) {
        dialog.hide();
        c.make();
        dialog.ShowSelectedElement();
        // Taken while the dialog is still hidden, to prove that the page texts are up to date
        // before show() fills the reference boxes.
        const std::vector<std::string> hidden = pageTexts();
        dialog.show();
        EXPECT_EQ(pageTexts(), hidden) << c.change;
        EXPECT_EQ(boxItems(), c.items) << c.change;
        EXPECT_EQ(dialog.ParallelismCbx->currentIndex(), c.current) << c.change;
        // A refresh of the shown dialog on the same list keeps what it shows.
        dialog.ShowSelectedElement();
        EXPECT_EQ(boxItems(), c.items) << c.change;
        EXPECT_EQ(pageTexts(), hidden) << c.change;
    }
}

// A shown dialog changes only the items that changed as the part grows and the shown element
// moves; its boxes are always those a dialog opened afresh shows.
TEST_F(ShapePagesTest, AShownDialogsBoxesAreThoseOfAFreshDialog) {
    MessageTable().SetLanguage(0);
    set.Elements.push_back(MakeLine(0, 0, 10, 0));
    set.Elements.push_back(MakeCentred<TCircle>(0, 0, 1));
    set.Elements.push_back(MakeLine(0, 1, 10, 1.03));
    // The boxes of the pages shown.
    const auto boxes = [](const TShapeFm& d) {
        std::vector<std::string> items;
        const std::pair<QWidget*, QComboBox*> pages[] = {{d.ParallelismTbs, d.ParallelismCbx},
                                                         {d.AngularityTbs, d.AngularityCbx},
                                                         {d.PerpendicularityTbs, d.PerpendicularityCbx},
                                                         {d.ConcentricityTbs, d.ConcentricityCbx}};
        for (const auto& [page, combo] : pages) {
            if (!d.PageControl1->isTabVisible(d.PageControl1->indexOf(page))) continue;
            // The separator marks where each visible page begins, so items of one box cannot be
            // mistaken for those of the next, and a page without items still counts.
            items.push_back("|");
            for (int k = 0; k < combo->count(); ++k)
                items.push_back(combo->itemText(k).toStdString());
        }
        return items;
    };
    Open(2);
    // The changes add up over one long-lived dialog, so each case starts from the boxes the one
    // before left. That is what puts the item-by-item update to the test.
    const struct {
        const char* change;
        std::function<void()> make;
    } cases[] = {
        {"a line added and shown", [this] { set.Elements.push_back(MakeLine(0, 2, 10, 2)); }},
        {"a regression line added and shown", [this] { set.Elements.push_back(MakeRegressionLine()); }},
        {"the first line shown", [this] { set.Current = 0; }},
        {"two lines added, the last shown",
         [this] {
             set.Elements.push_back(MakeLine(0, 3, 10, 3));
             set.Elements.push_back(MakeLine(0, 4, 10, 4));
         }},
        {"a circle shown", [this] { set.Current = 1; }},
        {"a line shown again", [this] { set.Current = 2; }},
        {"a line replaced by a circle", [this] { set.Elements.Replace(3, MakeCentred<TCircle>(0, 0, 1)); }},
        {"another language", [] { MessageTable().SetLanguage(1); }},
    };
    for (const auto& c : cases) {
        set.Current = static_cast<int>(set.Elements.size()) - 1;
        c.make();
        dialog.ShowSelectedElement();
        TShapeFm fresh(&set);
        // Reference boxes are filled when a dialog is shown, so the new dialog has to be visible
        // before its boxes can be compared.
        fresh.show();
        EXPECT_EQ(boxes(dialog), boxes(fresh)) << c.change;
        EXPECT_EQ(dialog.ReferenceCandidates, fresh.ReferenceCandidates) << c.change;
        EXPECT_EQ(dialog.ParallelismCbx->width(), fresh.ParallelismCbx->width()) << c.change;
    }
}

TEST_F(ShapePagesTest, CircleReferencesAndConcentricity) {
    MessageTable().SetLanguage(0);
    set.Elements.push_back(MakePoint(0, 0));
    set.Elements.push_back(MakeLine(0, 0, 1, 0));
    set.Elements.push_back(MakeCentred<TCircle>(3, 4, 2));
    set.Elements.push_back(MakeCentred<TArc>(3, 4, 1));
    set.Elements.push_back(MakeCentred<TCircle>(3.006, 4, 1));
    Open(2);
    // A point, an arc and another circle can serve as the reference; the line and the shown circle
    // itself are left out, so the items stand for elements 0, 3 and 4.
    ASSERT_EQ(dialog.ConcentricityCbx->count(), 3);
    EXPECT_EQ(dialog.ConcentricityCbx->itemText(0).toStdString(), "Point 1");
    EXPECT_EQ(dialog.ConcentricityCbx->itemText(1).toStdString(), "Arc4");
    EXPECT_EQ(dialog.ConcentricityCbx->itemText(2).toStdString(), "Circle 5");
    EXPECT_EQ(dialog.ReferenceCandidates, (std::vector<int>{0, 3, 4}));
    auto& record = dynamic_cast<TCircle&>(*set.Elements[2]).Tolerances[TCircle::ConcentricityRecord];
    TypeInto(dialog.Edit27, "0.01");
    EXPECT_EQ(Text(dialog.Edit28), "");
    Pick(dialog.ConcentricityCbx, 2);
    // Concentricity is a diameter as well: the centres are 0.006 apart, which gives 0.012, and
    // 0.002 beyond the tolerance of 0.01.
    EXPECT_EQ(Text(dialog.Edit26), "0.012");
    EXPECT_EQ(Text(dialog.Edit28), "0.002");
    EXPECT_TRUE(dialog.SpeedButton5->isEnabled());
    // A refresh after another circle without tolerance shows this one's.
    Open(4);
    EXPECT_EQ(Text(dialog.Edit27), "");
    Open(2);
    EXPECT_EQ(dialog.ConcentricityCbx->currentIndex(), 2);
    EXPECT_EQ(Text(dialog.Edit27), "0.010");
    dialog.SpeedButton5Click();
    EXPECT_FALSE(record.HasDatum || record.UpperSet);
    EXPECT_FALSE(dialog.SpeedButton5->isEnabled());
}

TEST_F(ShapePagesTest, ARefreshChangesOnlyDefaultsAndItsEvaluations) {
    set.Elements.push_back(MakeLine(0, 0, 10, 0));
    set.Elements.push_back(MakeCentred<TCircle>(3, 4, 2));
    set.Elements.push_back(MakePoint(1, 2));
    auto& line = dynamic_cast<TLine&>(*set.Elements[0]);
    // A reference no pick could produce: element 1 is a circle and the record belongs to a line. A
    // refresh must leave it alone, along with the nominal of 0.25 and the tolerances below that
    // have no reference.
    line.Tolerances[TLine::ParallelismRecord].HasDatum = true;
    line.Tolerances[TLine::ParallelismRecord].DatumIndex = 1;
    line.Tolerances[TLine::ParallelismRecord].Nominal = 0.25;
    line.Tolerances[TLine::AngularityRecord].UpperSet = true;
    line.Tolerances[TLine::AngularityRecord].UpperTol = 0.5;
    dynamic_cast<TCircle&>(*set.Elements[1]).Tolerances[TCircle::ConcentricityRecord].UpperSet = true;
    // What the refresh may do, done on copies.
    TLine lineCopy = line;
    lineCopy.DefaultNominals();
    lineCopy.EvaluateStraightness();
    TCircle circleCopy = dynamic_cast<TCircle&>(*set.Elements[1]);
    circleCopy.DefaultNominals();
    circleCopy.EvaluatePosition();
    circleCopy.EvaluateRoundness();
    TPoint2D pointCopy = dynamic_cast<TPoint2D&>(*set.Elements[2]);
    pointCopy.DefaultNominals();
    pointCopy.ComputeTruePosition();
    TElement* copies[] = {&lineCopy, &circleCopy, &pointCopy};
    // The line comes round a second time after the circle and the point, so a text left over from
    // either would show in its records.
    for (int index : {0, 1, 2, 0}) {
        Open(index);
        SwitchTo(dialog.PositionTbs);
        SwitchTo(dialog.ContentTbs);
    }
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(Fields(*set.Elements[static_cast<std::size_t>(index)]), Fields(*copies[index])) << index;
}

TEST_F(ShapePagesTest, ApplyFinishesTheShownElement) {
    TStringGrid results(6, 2);
    set.ResultGrid = &results;
    // With no element in the set there is nothing to apply, and the result grid keeps its two
    // rows.
    dialog.ApplyToElement();
    EXPECT_EQ(results.RowCount(), 2);
    set.Elements.push_back(MakeLine(0, 0, 10, 0));
    Open(0);
    const std::string before = Fields(*set.Elements[0]);
    dialog.ApplyToElement();
    EXPECT_EQ(Fields(*set.Elements[0]), before);
    EXPECT_GT(results.RowCount(), 2);
    // The position of a point is evaluated again.
    set.Elements.push_back(MakePoint(10, 5));
    Open(1);
    auto& point = dynamic_cast<TPoint2D&>(*set.Elements[1]);
    // The nominals are written after Open and past the boxes, so the page has not evaluated them.
    // The 0.010 below can therefore come only from the apply itself.
    point.XTolerance().Nominal = 10.003;
    point.YTolerance().Nominal = 4.996;
    point.XTolerance().NominalSet = point.YTolerance().NominalSet = true;
    dialog.ApplyToElement();
    // A tolerance is needed because 10 - 10.003 and 5 - 4.996 are not exact in binary, so the
    // result is 0.010 only up to rounding.
    EXPECT_NEAR(point.PositionTolerance().Nominal, 0.010, 1e-9);
    EXPECT_EQ(Text(dialog.Edit7), "0.010");
}

TEST_F(ShapePagesTest, ThePagesAsTheOperatorSeesThem) {
    MessageTable().SetLanguage(0);
    // The message table and the dialog's labels are switched by separate calls; the second half of
    // the test does the same for language 1.
    dialog.ApplyLanguage(0);
    set.Elements.push_back(MakeLine(0, 0, 10, 0));
    set.Elements.push_back(MakeLine(0, 1, 10, 1.03));
    Open(1);
    SwitchTo(dialog.ParallelismTbs);
    Pick(dialog.ParallelismCbx, 0);
    TypeInto(dialog.Edit14, "0.02");
    // The pictures go to the working directory for viewing by eye. The result of save() is not
    // checked, so a failed save does not fail the test.
    dialog.grab().save("shapefm_parallelism.png");
    set.Elements.push_back(MakePoint(10, 5));
    Open(2);
    SwitchTo(dialog.PositionTbs);
    TypeInto(dialog.Edit2, "10.003");
    dialog.grab().save("shapefm_position.png");
    EXPECT_EQ(dialog.Label8->text().toStdString(), "Tolerance");
    EXPECT_EQ(dialog.Label6->text().toStdString(), "Diameter Band");
    // The design texts.
    MessageTable().SetLanguage(1);
    dialog.ApplyLanguage(1);
    set.Elements.push_back(MakeCentred<TCircle>(3, 4, 2));
    Open(3);
    SwitchTo(dialog.ConcentricityTbs);
    dialog.grab().save("shapefm_concentricity.png");
    // toStdString() returns UTF-8, so this comparison needs the source literal to be compiled as
    // UTF-8 too.
    EXPECT_EQ(dialog.Label29->text().toStdString(), "參考物件");
}

} // namespace
