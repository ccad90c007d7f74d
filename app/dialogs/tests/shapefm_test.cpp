#include "shapefm.h"

#include "editablegrid.h"
#include "elementkinds.h"
#include "geometricset.h"
#include "kdmessage.h"
#include "oneofeach.h"
#include "quantityrows.h"
#include "recordingcanvas.h"
#include "services.h"
#include "shapetest.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// Keys and clicks as the operator gives them.
void Key(QWidget* target, Qt::Key key, const QString& text = {}) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &event);
}

void Type(TShapeFm& dialog, const std::string& text) {
    TypeKeys(dialog.StringGrid1->Editor(), text);
}

void Click(TShapeFm& dialog, int col, int row) {
    const QPoint at = dialog.StringGrid1->CellRect(col, row).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, dialog.StringGrid1->viewport()->mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dialog.StringGrid1->viewport(), &press);
}

std::string RecordText(const TStandardValue_Tolerance& record) {
    std::ostringstream out;
    record.Write(out);
    return out.str();
}

// Every record of the element in its text form.
std::string RecordsText(TElement& element) {
    std::string text;
    element.ForEachRecord(
        [&text](TStandardValue_Tolerance& r, TElement::TRecordDimension) { text += RecordText(r); });
    return text;
}

std::unique_ptr<TCircle> MakeCircle(double x, double y, double diameter) {
    auto circle = std::make_unique<TCircle>();
    circle->Center.LocalX = circle->Center.GlobalX = x;
    circle->Center.LocalY = circle->Center.GlobalY = y;
    circle->Diameter = diameter;
    circle->Radius = diameter / 2;
    circle->MaxRadius = circle->MinRadius = diameter / 2;
    circle->Area = 3.1415926535 * diameter * diameter / 4;
    return circle;
}

using ShapeFmTest = ShapeDialogTest;

TEST_F(ShapeFmTest, TheRefreshFollowsTheKindOfTheCurrentElement) {
    ASSERT_TRUE(AddOneOfEachKind(set));
    // Content, position, straightness, parallelism, angularity, perpendicularity, circularity,
    // concentricity.
    using Tabs = std::vector<bool>;
    const Tabs pointTabs{1, 1, 0, 0, 0, 0, 0, 0}, line{1, 0, 1, 1, 1, 1, 0, 0},
        circle{1, 1, 0, 0, 0, 0, 1, 1}, none{1, 0, 0, 0, 0, 0, 0, 0};
    struct Case {
        int index;
        const char* english;
        const char* traditional;
        int rows;
        Tabs tabs;
        bool defaults; // nominals never entered follow the value
    };
    const Case cases[] = {
        {0, "Object1: Point", "物件1: 點", 3, pointTabs, true},
        {1, "Object2: Line", "物件2: 直線", 8, line, true},
        {2, "Object3: Circle", "物件3: 圓", 8, circle, true},
        {3, "Object4Tool of Point Auto Measuring", "物件4自動判別點的資料", 3, none, false},
        {4, "Object5: Regression Line", "物件5: 回歸直線", 11, line, true},
        {5, "Object6: Arc", "物件6: 弧", 9, pointTabs, true},
        {6, "Object7Tool of Point Auto Measuring", "物件7自動判別點的資料", 2, none, false},
        {7, "Object8 : BSpline", "物件8 : BSpline", 3, none, false},
        {8, "Object9: Intersection", "物件9: 兩線交點", 4, pointTabs, true},
        {9, "Object10: Distance of 2Lines", "物件10: 兩線平均距離", 19, none, true},
        {10, "Object11: Depth", "物件11: 高度", 2, none, true},
        {11, "Object12: Ellipse", "物件12: 橢圓", 6, pointTabs, true},
    };
    ASSERT_EQ(std::size(cases), ElementKinds().size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english);
        for (std::uint8_t language : {0, 1}) {
            MessageTable().SetLanguage(language);
            Open(c.index);
            EXPECT_EQ(dialog.windowTitle().toStdString(), language == 0 ? c.english : c.traditional);
        }
        EXPECT_EQ(dialog.Cells.RowCount(), c.rows);
        EXPECT_EQ(VisibleTabs(), c.tabs);
        EXPECT_EQ(dialog.SelectedIndex, c.index);
        EXPECT_EQ(dialog.SelectedElement, set.Elements[static_cast<std::size_t>(c.index)].get());
        // Every data cell is empty; the rows are painted from the element.
        for (int row = 1; row < dialog.Cells.RowCount(); ++row)
            for (int col = 0; col < 6; ++col)
                EXPECT_EQ(dialog.Cells.Cell(col, row), "");
        EXPECT_EQ(dialog.Cells.Cell(1, 0), "量測值");
        const std::vector<TQuantityRow> rows = QuantityRows(*dialog.SelectedElement);
        EXPECT_EQ(static_cast<int>(rows.size()), c.rows - 1);
        for (const TQuantityRow& row : rows) {
            if (c.defaults && !row.Record->NominalSet) {
                EXPECT_DOUBLE_EQ(row.Record->Nominal, row.Value) << row.Label;
            }
        }
    }
    // The point's entered X nominal stays; its Y nominal is defaulted, not set.
    auto& point = dynamic_cast<TPoint2D&>(*set.Elements[0]);
    Open(0);
    EXPECT_TRUE(point.XTolerance().NominalSet);
    EXPECT_DOUBLE_EQ(point.XTolerance().Nominal, 10.1);
    EXPECT_FALSE(point.YTolerance().NominalSet);

    // An unknown kind, and an index that names no element, keep caption and row count, show no
    // tolerance page and paint nothing.
    auto stranger = std::make_unique<TPoint2D>();
    stranger->Name = "Mystery";
    set.Elements.push_back(std::move(stranger));
    Open(11);
    for (int index : {12, 99}) {
        Open(index);
        EXPECT_EQ(dialog.windowTitle().toStdString(), "物件12: 橢圓");
        EXPECT_EQ(dialog.Cells.RowCount(), 6);
        EXPECT_EQ(VisibleTabs(), none);
        TRecordingCanvas canvas(100, 20);
        dialog.StringGrid1DrawCell(canvas, 1, 1, TRect{0, 0, 58, 16});
        EXPECT_TRUE(canvas.Calls().empty());
        char key = '5';
        dialog.CurrentCol = 2, dialog.CurrentRow = 1;
        dialog.StringGrid1KeyPress(key);
        EXPECT_EQ(key, '5');
    }

    // An empty part hides the dialog.
    EXPECT_TRUE(dialog.isVisible());
    set.Elements.clear();
    dialog.ShowSelectedElement();
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ShapeFmTest, ShownOnAnEmptyPartItHidesAgain) {
    dialog.show();
    for (int pass = 0; pass < 1000 && dialog.isVisible(); ++pass)
        QCoreApplication::processEvents();
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ShapeFmTest, ACircleOpensOnTheContentPageWithFourTabs) {
    set.Elements.push_back(MakeCircle(3, 4, 10.02));
    Open(0);
    EXPECT_EQ(dialog.PageControl1->currentWidget(), dialog.ContentTbs);
    EXPECT_EQ(VisibleTabs(), (std::vector<bool>{1, 1, 0, 0, 0, 0, 1, 1}));
    // Looked at once as the operator sees it.
    dialog.grab().save("shapefm_circle.png");
}

// A hidden dialog leaves its fit to the refresh that shows it: shown, it is as wide as a fresh one.
TEST_F(ShapeFmTest, ADialogRefreshedHiddenIsShownAtTheSizeOfAFreshOne) {
    MessageTable().SetLanguage(0);
    set.Elements.push_back(MakeCircle(3, 4, 10.02));
    Open(0);
    dialog.hide();
    // Figures wider than any column was made for.
    set.Elements.push_back(MakeCircle(-123456789.5, 987654321.25, 4567890.125));
    set.Current = 1;
    dialog.ShowSelectedElement();
    dialog.show();
    TShapeFm fresh(&set);
    fresh.show();
    for (int col = 0; col < 6; ++col)
        EXPECT_EQ(dialog.Cells.ColWidth(col), fresh.Cells.ColWidth(col)) << col;
    EXPECT_GT(dialog.Cells.ColWidth(1), 58);
    EXPECT_EQ(dialog.size(), fresh.size());
    EXPECT_EQ(dialog.StringGrid1->size(), fresh.StringGrid1->size());
}

TEST_F(ShapeFmTest, TheRowsOfACircleArePaintedFromItsRecords) {
    set.Elements.push_back(MakeCircle(3, 4, 10.02));
    Open(0);
    auto& diameter = dynamic_cast<TCircle&>(*set.Elements[0]).Tolerances[TCircle::DiameterRecord];
    diameter.Deviation = 0.0125;
    const auto painted = [this](int col, int row) {
        TRecordingCanvas canvas(100, 20);
        dialog.StringGrid1DrawCell(canvas, col, row, TRect{0, 0, 58, 16});
        const auto texts = canvas.CallsOf("TextOut");
        return texts.empty() ? std::string("<none>") : texts.back().Text;
    };
    const std::string expected[] = {MessageTable().Text(2009), "10.020", "10.020", "", "", "0.013"};
    for (int col = 0; col < 6; ++col)
        EXPECT_EQ(painted(col, 3), expected[col]) << col;
    EXPECT_EQ(painted(2, 0), "標準值");

    // Read-only cells on the tooltip colour, the typed ones on the grid's.
    for (int col = 0; col < 6; ++col) {
        TRecordingCanvas canvas(100, 20);
        dialog.StringGrid1DrawCell(canvas, col, 2, TRect{0, 0, 58, 16});
        const auto fills = canvas.CallsOf("FillRect");
        const bool readOnly = col < 2 || col == 5;
        ASSERT_EQ(fills.size(), readOnly ? 1u : 0u) << col;
        if (readOnly) {
            EXPECT_EQ(fills[0].Brush.Color, TShapeFm::clInfoBk);
        }
    }

    // A tolerance typed in the upper cell and committed with Enter shows on both sides.
    Click(dialog, 3, 3);
    ASSERT_EQ(dialog.StringGrid1->Col(), 3);
    Type(dialog, "0.05");
    EXPECT_EQ(dialog.Cells.Cell(3, 3), "0.05");
    Key(dialog.StringGrid1->Editor(), Qt::Key_Return);
    EXPECT_TRUE(diameter.UpperSet && diameter.LowerSet);
    EXPECT_DOUBLE_EQ(diameter.UpperTol, 0.05);
    EXPECT_DOUBLE_EQ(diameter.LowerTol, 0.05);
    EXPECT_NEAR(diameter.UpperLimit, 10.07, 1e-12);
    EXPECT_NEAR(diameter.LowerLimit, 9.97, 1e-12);
    EXPECT_EQ(painted(3, 3), "0.050");
    EXPECT_EQ(painted(4, 3), "-0.050"); // below the nominal, with its sign
}

TEST_F(ShapeFmTest, AB_SplineShowsItsOrderAndDegree) {
    set.Elements.push_back(std::make_unique<TBSpline>());
    Open(0);
    for (int row : {1, 2}) {
        for (int col = 0; col < 6; ++col) {
            TRecordingCanvas canvas(100, 20);
            dialog.StringGrid1DrawCell(canvas, col, row, TRect{0, 0, 58, 16});
            const auto texts = canvas.CallsOf("TextOut");
            if (col > 1) {
                EXPECT_TRUE(texts.empty());
                continue;
            }
            ASSERT_EQ(texts.size(), 1u);
            const std::string expected[2][2] = {{MessageTable().Text(2025), "4"},
                                                {MessageTable().Text(2026), "100"}};
            EXPECT_EQ(texts[0].Text, expected[row - 1][col]);
        }
    }
}

TEST_F(ShapeFmTest, ClicksOnReadOnlyCellsMoveNoSelectionAndTheEditorsCellTakesWhatIsTyped) {
    set.Elements.push_back(MakeCircle(3, 4, 10.02));
    Open(0);
    auto& circle = dynamic_cast<TCircle&>(*set.Elements[0]);
    TStandardValue_Tolerance& centreY = circle.Tolerances[TCircle::CYRecord];
    Click(dialog, 2, 2);
    const TStandardValue_Tolerance kept = centreY;
    const std::string before = RecordsText(circle);
    const std::pair<int, int> cells[] = {{0, 1}, {1, 4}, {5, 3}, {2, 0}};
    for (const auto& [col, row] : cells) {
        SCOPED_TRACE(col * 10 + row);
        Click(dialog, col, row);
        EXPECT_EQ(dialog.StringGrid1->Col(), 2);
        EXPECT_EQ(dialog.StringGrid1->Row(), 2);
        EXPECT_EQ(dialog.CurrentCol, col);
        EXPECT_EQ(dialog.CurrentRow, row);
        // Enter with nothing typed keeps every record.
        Key(dialog.StringGrid1->Editor(), Qt::Key_Return);
        EXPECT_EQ(RecordsText(circle), before);
        // What is typed goes into the cell the editor shows, the one still selected.
        Type(dialog, "7");
        Key(dialog.StringGrid1->Editor(), Qt::Key_Return);
        EXPECT_TRUE(centreY.NominalSet);
        EXPECT_DOUBLE_EQ(centreY.Nominal, 7.0);
        EXPECT_EQ(dialog.StringGrid1->Editor()->text(), "7.000");
        centreY = kept;
        dialog.ShowSelectedElement();
    }
}

TEST_F(ShapeFmTest, ArrowsAndClicksCommitTheCellLeft) {
    set.Elements.push_back(MakeCircle(3, 4, 10.02));
    Open(0);
    auto& records = dynamic_cast<TCircle&>(*set.Elements[0]).Tolerances;
    Click(dialog, 2, 1);
    Type(dialog, "3.5");
    Key(dialog.StringGrid1->Editor(), Qt::Key_Down);
    EXPECT_TRUE(records[TCircle::CXRecord].NominalSet);
    EXPECT_DOUBLE_EQ(records[TCircle::CXRecord].Nominal, 3.5);
    EXPECT_DOUBLE_EQ(records[TCircle::CXRecord].Deviation, -0.5);
    EXPECT_EQ(dialog.StringGrid1->Row(), 2);
    // The editor arrives with its text selected, so a left arrow moves on at once.
    Type(dialog, "4.25");
    Key(dialog.StringGrid1->Editor(), Qt::Key_Left); // caret inside the text: stays
    EXPECT_EQ(dialog.StringGrid1->Col(), 2);
    EXPECT_TRUE(records[TCircle::CYRecord].NominalSet);
    EXPECT_DOUBLE_EQ(records[TCircle::CYRecord].Nominal, 4.25);

    // Tab moves on and keeps what was typed, as Enter does: the cell left shows the record.
    Key(dialog.StringGrid1->Editor(), Qt::Key_Tab);
    EXPECT_EQ(dialog.StringGrid1->Col(), 3);
    EXPECT_EQ(dialog.StringGrid1->Row(), 2);
    Type(dialog, "0.02");
    Key(dialog.StringGrid1->Editor(), Qt::Key_Tab);
    EXPECT_EQ(dialog.StringGrid1->Col(), 4);
    EXPECT_TRUE(records[TCircle::CYRecord].UpperSet);
    EXPECT_DOUBLE_EQ(records[TCircle::CYRecord].UpperTol, 0.02);
    Type(dialog, "-0.01");
    Key(dialog.StringGrid1->Editor(), Qt::Key_Backtab);
    EXPECT_DOUBLE_EQ(records[TCircle::CYRecord].LowerTol, 0.01);
    EXPECT_EQ(dialog.QuantityCellText(4, "", 0, records[TCircle::CYRecord]), "-0.010");
    EXPECT_EQ(dialog.StringGrid1->Col(), 3);

    // A click commits the previous cell when it holds text, and only then.
    Click(dialog, 3, 5);
    Type(dialog, "0.1");
    Click(dialog, 4, 6);
    EXPECT_TRUE(records[TCircle::MaxRadiusRecord].UpperSet);
    EXPECT_DOUBLE_EQ(records[TCircle::MaxRadiusRecord].UpperTol, 0.1);
    EXPECT_DOUBLE_EQ(records[TCircle::MaxRadiusRecord].LowerTol, 0.1);
    const std::string before = RecordsText(*set.Elements[0]);
    Click(dialog, 2, 7);
    EXPECT_EQ(RecordsText(*set.Elements[0]), before);
}

TEST_F(ShapeFmTest, TypingFollowsTheKindsRows) {
    // A rectangle filters as the others do.
    auto rect = std::make_unique<TRectangle>();
    rect->Width = 4;
    set.Elements.push_back(std::move(rect));
    Open(0);
    Click(dialog, 2, 1);
    Type(dialog, "4.5.2");
    EXPECT_EQ(dialog.Cells.Cell(2, 1), "4.52");
    // The nominal cell shows the nominal; a letter typed over it changes the record only when the
    // cell is left, and then as no number: the flag is cleared and the nominal follows the value.
    auto& height = dynamic_cast<TRectangle&>(*set.Elements[0]).HeightTolerance;
    height.NominalSet = true;
    height.Nominal = 9;
    Click(dialog, 2, 2);
    EXPECT_EQ(dialog.StringGrid1->Editor()->text(), "9.000");
    Type(dialog, "x");
    EXPECT_TRUE(height.NominalSet);
    EXPECT_DOUBLE_EQ(height.Nominal, 9.0);
    Key(dialog.StringGrid1->Editor(), Qt::Key_Return);
    EXPECT_FALSE(height.NominalSet);
    EXPECT_DOUBLE_EQ(height.Nominal, 0.0);
    EXPECT_EQ(dialog.StringGrid1->Editor()->text(), "0.000");
    // A cell emptied and left does the same.
    height.NominalSet = true;
    height.Nominal = 9;
    dialog.ShowSelectedElement();
    Key(dialog.StringGrid1->Editor(), Qt::Key_Backspace);
    EXPECT_EQ(dialog.StringGrid1->Editor()->text(), "");
    EXPECT_TRUE(height.NominalSet);
    Key(dialog.StringGrid1->Editor(), Qt::Key_Tab);
    EXPECT_FALSE(height.NominalSet);

    // B-spline and point-cloud grids take no typing.
    set.Elements.push_back(std::make_unique<TBSpline>());
    set.Elements.push_back(std::make_unique<TPoint2DCollect>());
    for (int index : {1, 2}) {
        Open(index);
        Click(dialog, 2, 1);
        Type(dialog, "12");
        EXPECT_EQ(dialog.Cells.Cell(2, 1), "") << index;
    }
}

TEST_F(ShapeFmTest, ARowWritesTheRecordItShows) {
    for (const auto& [ma, mb] : {std::pair{3.0, 2.0}, std::pair{2.0, 3.0}}) {
        auto ellipse = std::make_unique<TEllipse>();
        ellipse->MA = ma;
        ellipse->MB = mb;
        set.Elements.push_back(std::move(ellipse));
    }
    auto pair = std::make_unique<TParallelLine>(TLine::Between(0, 0, 10, 0), TLine::Between(2, 3, 8, 3.2));
    pair->SecondLine.StartPoint.LocalX = 2;
    set.Elements.push_back(std::move(pair));
    for (int index : {0, 1}) {
        Open(index);
        Click(dialog, 2, 3);
        Type(dialog, "3.01");
        Key(dialog.StringGrid1->Editor(), Qt::Key_Return);
        auto& ellipse = dynamic_cast<TEllipse&>(*set.Elements[static_cast<std::size_t>(index)]);
        const auto& major = ellipse.Tolerances[index == 0 ? TEllipse::MARecord : TEllipse::MBRecord];
        const auto& minor = ellipse.Tolerances[index == 0 ? TEllipse::MBRecord : TEllipse::MARecord];
        EXPECT_TRUE(major.NominalSet) << index;
        EXPECT_DOUBLE_EQ(major.Nominal, 3.01);
        EXPECT_NEAR(major.Deviation, -0.01, 1e-12);
        EXPECT_FALSE(minor.NominalSet);
    }
    Open(2);
    Click(dialog, 2, 9);
    Type(dialog, "2.5");
    Key(dialog.StringGrid1->Editor(), Qt::Key_Return);
    auto& second = dynamic_cast<TParallelLine&>(*set.Elements[2]).SecondLine.Tolerances[TLine::StartXRecord];
    EXPECT_TRUE(second.NominalSet);
    EXPECT_DOUBLE_EQ(second.Nominal, 2.5);
    EXPECT_DOUBLE_EQ(second.Deviation, -0.5);
}

TEST_F(ShapeFmTest, AnElementDeletedBehindTheDialogIsNeverWritten) {
    set.Elements.push_back(MakeCircle(1, 1, 2));
    set.Elements.push_back(MakeCircle(5, 5, 4));
    Open(0);
    Click(dialog, 2, 3);
    Type(dialog, "1");
    set.Elements.erase(set.Elements.begin()); // the shown circle is freed
    set.Current = 0;
    // What the refresh the handlers run evaluates anyway.
    auto& next = dynamic_cast<TCircle&>(*set.Elements[0]);
    next.DefaultNominals();
    next.EvaluatePosition();
    const std::string before = RecordsText(*set.Elements[0]);
    Type(dialog, "2");
    Key(dialog.StringGrid1->Editor(), Qt::Key_Return);
    Click(dialog, 3, 3);
    EXPECT_EQ(RecordsText(*set.Elements[0]), before);
    // The dialog has moved on to the element now current.
    EXPECT_EQ(dialog.SelectedElement, set.Elements[0].get());
    // Painting reads no freed element.
    set.Elements.clear();
    TRecordingCanvas canvas(100, 20);
    dialog.StringGrid1DrawCell(canvas, 1, 3, TRect{0, 0, 58, 16});
    EXPECT_TRUE(canvas.Calls().empty());
}

// The operator's sequence on a row of a 1.2 mm hole of radius 0.6: the nominal typed, the upper
// tolerance typed, Tab over the lower cell and Tab again, a double-click back on it, the lower
// tolerance typed with its sign, Tab and OK. What was typed is stored, the hole is in tolerance,
// and the dialog opened again shows every kept value.
TEST_F(ShapeFmTest, WhatIsTypedIsKeptHoweverTheFocusMoved) {
    struct Row {
        int row;
        std::size_t record;
        const char* nominal;
        bool onEditor; // the double-click lands on the editor over the cell, as on a real screen
    };
    const Row rows[] = {{3, TCircle::DiameterRecord, "1.203", false},
                        {4, TCircle::RadiusRecord, "0.603", false},
                        {6, TCircle::MinRadiusRecord, "0.603", false},
                        {4, TCircle::RadiusRecord, "0.603", true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.row << (r.onEditor ? " on the editor" : " on the grid"));
        set.Elements.clear();
        set.Elements.push_back(MakeCircle(0, 0, 1.2));
        Open(0);
        TEditableGrid& grid = *dialog.StringGrid1;
        QLineEdit* editor = grid.Editor();
        const auto at = [&grid](int col, int row) { return grid.CellRect(col, row).center(); };
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at(NominalColumn, r.row));
        QTest::keyClicks(editor, r.nominal);
        QTest::keyClick(editor, Qt::Key_Tab);
        QTest::keyClicks(editor, "0.005");
        QTest::keyClick(editor, Qt::Key_Tab);
        // The lower side the upper tolerance gave is shown in the cell the editor is on.
        ASSERT_EQ(grid.Col(), LowerColumn);
        EXPECT_EQ(editor->text(), "-0.005");
        QTest::keyClick(editor, Qt::Key_Tab);
        if (r.onEditor)
            QTest::mouseDClick(editor, Qt::LeftButton, {}, editor->rect().center());
        else
            QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at(LowerColumn, r.row));
        QTest::keyClicks(editor, "-0.005");
        QTest::keyClick(editor, Qt::Key_Tab);
        QTest::mouseClick(dialog.Btn_OK, Qt::LeftButton, {}, dialog.Btn_OK->rect().center());
        EXPECT_FALSE(dialog.isVisible());

        const auto& record = dynamic_cast<TCircle&>(*set.Elements[0]).Tolerances[r.record];
        EXPECT_TRUE(record.NominalSet && record.UpperSet && record.LowerSet);
        EXPECT_DOUBLE_EQ(record.UpperTol, 0.005);
        EXPECT_DOUBLE_EQ(record.LowerTol, 0.005);
        EXPECT_FALSE(record.OutOfTolerance);

        // Opened again: the editor stands on the cell edited last and shows its value, as the
        // grid shows the others.
        Open(0);
        ASSERT_EQ(grid.Col(), LowerColumn);
        EXPECT_EQ(editor->text(), "-0.005");
        EXPECT_EQ(dialog.Cells.Cell(LowerColumn, r.row), "");
        EXPECT_EQ(TShapeFm::QuantityCellText(NominalColumn, "", 0, record), r.nominal);
        EXPECT_EQ(TShapeFm::QuantityCellText(UpperColumn, "", 0, record), "0.005");
        dialog.hide();
    }
}

// A value typed and not yet left is kept by OK, and a lower tolerance alone shows the upper side
// it gives as soon as it is taken in.
TEST_F(ShapeFmTest, OkKeepsTheCellBeingTypedAndACopyIsShown) {
    set.Elements.push_back(MakeCircle(0, 0, 1.2));
    Open(0);
    TEditableGrid& grid = *dialog.StringGrid1;
    QLineEdit* editor = grid.Editor();
    auto& radius = dynamic_cast<TCircle&>(*set.Elements[0]).Tolerances[TCircle::RadiusRecord];
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(UpperColumn, 4).center());
    EXPECT_EQ(editor->text(), "");
    // The lower cell clicked: the upper one left untyped is not committed, and stays empty.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(LowerColumn, 4).center());
    EXPECT_FALSE(radius.UpperSet || radius.LowerSet);
    QTest::keyClicks(editor, "0.01");
    // Back on the upper cell: the lower tolerance is taken in and the editor shows its copy.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(UpperColumn, 4).center());
    EXPECT_TRUE(radius.LowerSet && radius.UpperSet);
    EXPECT_EQ(editor->text(), "0.010");
    QTest::keyClicks(editor, "0.02");
    QTest::mouseClick(dialog.Btn_OK, Qt::LeftButton, {}, dialog.Btn_OK->rect().center());
    EXPECT_DOUBLE_EQ(radius.UpperTol, 0.02);
    EXPECT_DOUBLE_EQ(radius.LowerTol, 0.01);
}

TEST_F(ShapeFmTest, OkRebuildsTheResultTableAndHides) {
    TStringGrid results(6, 2);
    set.ResultGrid = &results;
    set.Elements.push_back(MakeCircle(3, 4, 10.02));
    Open(0);
    dialog.Btn_OKClick();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_GT(results.RowCount(), 2);
    EXPECT_FALSE(results.Cell(1, 1).empty());
}

} // namespace
