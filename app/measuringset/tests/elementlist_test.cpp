// The element list: type texts, selection, deletion, undo with datum references, and the change
// of length unit.

#include "elementkinds.h"
#include "ellipse.h"
#include "formatfloat.h"
#include "kdmessage.h"
#include "oneofeach.h"
#include "setbench.h"
#include "testelement.h"
#include "twolinecrosspoint.h"
#include "typenames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr TColor kMagenta = 0xFF00FF;

// The bound set with the list read back as numbers and labels.
struct ListBench : SetBench {
    // Five points numbered by their X (0, 10, 20, 30, 40); the odd ones lie 10 higher.
    void AddFivePoints() {
        for (int i = 0; i < 5; ++i)
            AddPoint(10.0 * i, i % 2 ? 10.0 : 0.0);
    }
    // The X of every listed element's first point, and the tree labels.
    std::vector<double> Xs() const {
        std::vector<double> xs;
        for (const auto& element : set.Elements) {
            if (const auto* point = dynamic_cast<const TPoint2D*>(element.get()))
                xs.push_back(point->GlobalX);
            if (const auto* line = dynamic_cast<const TLine*>(element.get()))
                xs.push_back(line->StartPoint.GlobalX);
        }
        return xs;
    }
    std::vector<std::string> Labels() const {
        std::vector<std::string> labels;
        for (int i = 0; i < xtree.Count(); ++i)
            labels.push_back(xtree.Item(i)->Text());
        return labels;
    }
    static std::string PointLabel(int number) {
        return "[ " + std::to_string(number) + " ] " + MessageTable().Text(2000);
    }
};

class ListTest : public ::testing::Test, public ListBench {};

// Type texts

TEST(TypeTexts, EveryTypeOfTheListHasItsTreeText) {
    const std::pair<const char*, int> texts[] = {{"Point2D", 2000},
                                                 {"Line", 2001},
                                                 {"TwoLineCrossPoint", 2004},
                                                 {"Circle", 2008},
                                                 {"Arc", 2015},
                                                 {"Point2DCollect", 2022},
                                                 {"BSpline", 2024},
                                                 {"RegressionLine", 2027},
                                                 {"ParallelLine", 2032},
                                                 {"Depth", 2069},
                                                 {"Ellipse", 2070}};
    for (const auto& [name, index] : texts)
        EXPECT_EQ(ElementTypeText(name), MessageTable().Text(index)) << name;
    EXPECT_EQ(ElementTypeText("Rectangle"), " Rectangle");
    EXPECT_EQ(ElementTypeText("Point"), "");
    EXPECT_EQ(ElementTypeText(""), "");
}

// Each row of the kinds table agrees with itself: its working instance creates elements of its
// type name, the image name finds the row again, and a rebuilt tree label reads as the label the
// element gives its own node.
TEST_F(ListTest, EveryKindCreatesItsOwnTypeAndLabelsItsNodeWithItsText) {
    for (const TElementKind& kind : ElementKinds()) {
        SCOPED_TRACE(kind.TypeName);
        EXPECT_EQ(KindOfType(kind.TypeName), &kind);
        EXPECT_EQ(kind.Work(set).GetName(), kind.TypeName);
        std::unique_ptr<TElement> element = kind.Work(set).Create();
        ASSERT_TRUE(element);
        EXPECT_EQ(element->GetName(), kind.TypeName);
        EXPECT_EQ(kind.ImageName == nullptr, kind.FromImage == nullptr);
        if (kind.ImageName) {
            EXPECT_EQ(KindOfImage(kind.ImageName), &kind);
        }
        TTreeView labels;
        std::vector<TTreeNode*> nodes;
        element->AddTreeNode(nullptr, nullptr, &labels, nodes, 0);
        ASSERT_EQ(labels.Count(), 1);
        EXPECT_EQ(labels.Item(0)->Text(), TElement::NodeText(0, ElementTypeText(kind.TypeName)));
    }
    EXPECT_EQ(KindOfType("Point"), nullptr);
    EXPECT_EQ(KindOfImage("Point2D"), nullptr);
}

TEST_F(ListTest, TypeTextsComeInTheLanguageOfTheMoment) {
    AddPoint(0, 0);
    set.Elements.push_back(std::make_unique<TTwoLineCrossPoint>());
    set.Elements.push_back(std::make_unique<TTestMark>());
    const std::uint8_t language = MessageTable().Language;
    MessageTable().SetLanguage(0);
    EXPECT_EQ(set.GetElementTypeText(0), "Point ");
    EXPECT_EQ(set.GetElementTypeText(1), "Two Lines Intersection ");
    MessageTable().SetLanguage(2);
    EXPECT_EQ(set.GetElementTypeText(0), MessageTable().Text(2000));
    EXPECT_NE(set.GetElementTypeText(0), "Point ");
    MessageTable().SetLanguage(language);
    // A type without a text, and indices that name no element.
    for (int index : {2, 3, -1})
        EXPECT_EQ(set.GetElementTypeText(index), "") << index;
}

// Deletion and undo

TEST_F(ListTest, DeletingTheCurrentElementRenumbersAndUndoPutsItBackInItsPlace) {
    AddFivePoints();
    set.Current = PickedIndex = 1;
    set.DeleteCurrentElement();
    EXPECT_EQ(Xs(), (std::vector<double>{0, 20, 30, 40}));
    EXPECT_EQ(Labels(),
              (std::vector<std::string>{PointLabel(1), PointLabel(2), PointLabel(3), PointLabel(4)}));
    EXPECT_EQ(set.TreeNodes.size(), 4u);
    EXPECT_EQ(PickedIndex, 0);
    EXPECT_EQ(set.Current, 0);
    EXPECT_EQ(Drawn(Point(0)), kMagenta);
    // The hit map was redrawn with the new indices.
    EXPECT_EQ(set.HitIndexAt(Point(3).PixelX, Point(3).PixelY), 3);
    EXPECT_EQ(set.UndoStack.Count(), 1);

    set.RestoreDeleted();
    EXPECT_EQ(Xs(), (std::vector<double>{0, 10, 20, 30, 40}));
    EXPECT_EQ(Labels().back(), PointLabel(5));
    // The element back is the current one, and the grid shows it.
    EXPECT_EQ(set.Current, 1);
    EXPECT_EQ(caption.Caption(), MessageTable().Text(1510) + "2 : " + MessageTable().Text(2000));
    EXPECT_EQ(set.HitIndexAt(Point(4).PixelX, Point(4).PixelY), 4);
    EXPECT_EQ(set.HitIndexAt(Point(1).PixelX, Point(1).PixelY), 1);
    EXPECT_TRUE(set.UndoStack.Empty());

    // Nothing left to undo: the view only fits.
    set.ZoomState = 1;
    set.RestoreDeleted();
    EXPECT_EQ(set.Elements.size(), 5u);
    EXPECT_EQ(set.ZoomState, 0);

    // A picked index that names no element deletes nothing.
    set.Current = PickedIndex = 5;
    set.DeleteCurrentElement();
    EXPECT_EQ(set.Elements.size(), 5u);
    EXPECT_TRUE(set.UndoStack.Empty());
}

TEST_F(ListTest, TheOnlyElementComesBackAsNumberOneWithItsResult) {
    AddPoint(3, 4);
    set.Current = PickedIndex = 0;
    set.DeleteCurrentElement();
    EXPECT_TRUE(set.Elements.empty());
    EXPECT_EQ(xtree.Count(), 0);
    set.RestoreDeleted();
    ASSERT_EQ(set.Elements.size(), 1u);
    EXPECT_EQ(Labels(), std::vector<std::string>{PointLabel(1)});
    EXPECT_EQ(grid.Cell(1, 1), "3.000");
    // The fit cannot scale a lone point, yet the point is on the drawing and in the hit map.
    EXPECT_EQ(Drawn(Point(0)), clRed);
    EXPECT_EQ(set.HitIndexAt(Point(0).PixelX, Point(0).PixelY), 0);
}

TEST_F(ListTest, AWindowSelectionIsDeletedAsOneGroupAndUndoneInItsPlaces) {
    AddFivePoints();
    // A band across the higher points 1 and 3 only.
    const int y = Point(1).PixelY;
    set.Grid.SetDragStart(600, y + 2);
    set.Grid.SetDragEnd(-20, y - 2);
    set.NormaliseSelectRect();
    EXPECT_EQ(set.SelectRect, (TRect{0, y - 2, 494, y + 2}));
    set.SelectInWindow();
    EXPECT_EQ(set.Selection, (std::vector<int>{1, 3}));
    EXPECT_EQ(Drawn(Point(1)), clYellow);
    EXPECT_TRUE(set.IsSelected(3));
    EXPECT_FALSE(set.IsSelected(2));

    set.DeleteSelectedElements();
    EXPECT_EQ(Xs(), (std::vector<double>{0, 20, 40}));
    EXPECT_EQ(Labels(), (std::vector<std::string>{PointLabel(1), PointLabel(2), PointLabel(3)}));
    EXPECT_TRUE(set.Selection.empty());
    EXPECT_EQ(set.Current, 2);
    EXPECT_EQ(PickedIndex, 2);
    EXPECT_EQ(set.UndoStack.Count(), 1);

    set.RestoreDeleted();
    EXPECT_EQ(Xs(), (std::vector<double>{0, 10, 20, 30, 40}));
    EXPECT_EQ(Labels().size(), 5u);

    // An empty selection still pushes a group, whose undo restores nothing.
    set.DeleteSelectedElements();
    EXPECT_EQ(set.UndoStack.Count(), 1);
    set.RestoreDeleted();
    EXPECT_EQ(set.Elements.size(), 5u);
}

TEST_F(ListTest, ClearingTheSelectionRemovesItsMarks) {
    AddFivePoints();
    set.Selection = {4, 0};
    set.DeleteSelectedElements(); // sorted before use
    EXPECT_EQ(Xs(), (std::vector<double>{10, 20, 30}));
    set.Grid.SetDragStart(0, 0);
    set.Grid.SetDragEnd(494, 413);
    set.NormaliseSelectRect();
    set.SelectInWindow();
    EXPECT_EQ(set.Selection, (std::vector<int>{0, 1, 2}));
    set.ClearSelection();
    EXPECT_TRUE(set.Selection.empty());
    EXPECT_EQ(Drawn(Point(1)), clRed);
}

TEST_F(ListTest, TheSelectedTreeNodeIsDeletedAndChosen) {
    AddFivePoints();
    xtree.SetSelected(set.TreeNodes[2]);
    xtree.Selected()->SetStateIndex(1);
    set.SelectByTreeNode();
    EXPECT_EQ(set.Current, 2);
    EXPECT_EQ(PickedIndex, 2);
    EXPECT_EQ(set.ShownIndex, 2);
    EXPECT_FALSE(Point(2).Checked);
    EXPECT_EQ(Drawn(Point(2)), kMagenta);
    EXPECT_EQ(caption.Caption(), MessageTable().Text(1510) + "3 : " + MessageTable().Text(2000));

    set.DeleteSelectedNode();
    EXPECT_EQ(Xs(), (std::vector<double>{0, 10, 30, 40}));
    EXPECT_EQ(set.Current, 1);
    EXPECT_EQ(PickedIndex, 1);
    EXPECT_EQ(Labels(),
              (std::vector<std::string>{PointLabel(1), PointLabel(2), PointLabel(3), PointLabel(4)}));
    EXPECT_EQ(caption.Caption(), MessageTable().Text(1510) + "2 : " + MessageTable().Text(2000));

    // No node selected: nothing deleted, the trees rebuilt all the same.
    xtree.SetSelected(nullptr);
    set.DeleteSelectedNode();
    EXPECT_EQ(set.Elements.size(), 4u);
    EXPECT_EQ(set.UndoStack.Count(), 1);
}

TEST_F(ListTest, ArrowKeysMoveTheCurrentElementWithinTheList) {
    AddFivePoints();
    struct Case {
        int from;
        std::uint16_t key;
        int to;
    };
    for (const Case c : {Case{0, 38, 0}, Case{4, 40, 4}, Case{2, 38, 1}, Case{2, 40, 3}, Case{2, 13, 2}}) {
        set.Current = c.from;
        PickedIndex = c.from;
        grid.SetCell(1, 1, "stale");
        std::uint16_t key = c.key;
        set.MoveSelectionByKey(key);
        EXPECT_EQ(set.Current, c.to) << c.from << " " << c.key;
        EXPECT_EQ(PickedIndex, c.to);
        EXPECT_EQ(grid.Cell(1, 1), tavro::FormatFloat("0.000", 10.0 * c.to));
        EXPECT_EQ(Drawn(Point(c.to)), kMagenta);
    }
}

// Datum references

// Elements 0 and 1 points, 2 a line whose parallelism datum is the line at 3, then two points.
struct DatumBench : ListBench {
    DatumBench() {
        AddPoint(0, 0);
        AddPoint(1, 0);
        AddLine(0, 0, 10, 1);
        AddLine(0, 5, 10, 5);
        AddPoint(4, 0);
        AddPoint(5, 0);
        Parallelism(2).HasDatum = true;
        Parallelism(2).DatumIndex = 3;
    }
    TStandardValue_Tolerance& Parallelism(int index) {
        return Line(index).Tolerances[TLine::ParallelismRecord];
    }
};

class DatumTest : public ::testing::Test, public DatumBench {};

TEST(DatumTable, DeletionReindexesDatumsBeforeAtAndAfterTheDeletedIndex) {
    struct Case {
        int deleted;
        int lineAt;   // where the line is afterwards
        int datum;    // its datum index afterwards; -1 cleared
        double value; // its parallelism, evaluated again when the datum moved
    };
    for (const Case c : {Case{1, 1, 2, 1.0}, Case{3, 2, -1, 0.0}, Case{5, 2, 3, 0.0}}) {
        SCOPED_TRACE(c.deleted);
        DatumBench fresh;
        fresh.set.Current = PickedIndex = c.deleted;
        fresh.set.DeleteCurrentElement();
        const TStandardValue_Tolerance& record = fresh.Parallelism(c.lineAt);
        EXPECT_EQ(record.DatumIndex, c.datum);
        EXPECT_EQ(record.HasDatum, c.datum >= 0);
        EXPECT_NEAR(record.Nominal, c.value, 1e-12);
        EXPECT_EQ(record.NominalSet, c.value != 0.0);
    }
    // Perpendicularity to a datum that moves is judged again too: the end lies 10 from the
    // perpendicular to the datum through the start.
    DatumBench fresh;
    TStandardValue_Tolerance& perpendicularity = fresh.Line(2).Tolerances[TLine::PerpendicularityRecord];
    perpendicularity.HasDatum = true;
    perpendicularity.DatumIndex = 3;
    fresh.set.Current = PickedIndex = 1;
    fresh.set.DeleteCurrentElement();
    EXPECT_EQ(perpendicularity.DatumIndex, 2);
    EXPECT_NEAR(perpendicularity.Nominal, 10.0, 1e-12);
    EXPECT_TRUE(perpendicularity.NominalSet);
}

TEST_F(DatumTest, AnUndoneElementFindsItsDatumWhereverItIsNow) {
    set.Current = PickedIndex = 2;
    set.DeleteCurrentElement(); // the line
    set.Current = PickedIndex = 0;
    set.DeleteCurrentElement(); // a point before the datum, which moves to 1
    set.RestoreDeleted();
    // The point back at 0 moved the datum up again.
    EXPECT_EQ(set.Elements.size(), 5u);
    set.RestoreDeleted();
    ASSERT_EQ(set.Elements.size(), 6u);
    EXPECT_EQ(Parallelism(2).DatumIndex, 3);
    EXPECT_EQ(Parallelism(2).Datum, set.Elements[3].get());
}

TEST_F(DatumTest, ADatumDeletedWithItsLineIsFoundAfterTheWholeGroupIsBack) {
    set.Selection = {2, 3};
    set.DeleteSelectedElements();
    set.RestoreDeleted();
    // Back in their places: the line at 2, its datum at 3.
    EXPECT_EQ(Parallelism(2).DatumIndex, 3);
    EXPECT_TRUE(Parallelism(2).HasDatum);
}

TEST_F(DatumTest, ADatumIndexThatNamedNoElementLeavesTheRecordClearedOnUndo) {
    Parallelism(2).DatumIndex = 99;
    Parallelism(2).UpperSet = true;
    set.Current = PickedIndex = 2;
    set.DeleteCurrentElement();
    set.RestoreDeleted();
    const TStandardValue_Tolerance& record = Parallelism(2);
    EXPECT_FALSE(record.HasDatum);
    EXPECT_EQ(record.DatumIndex, -1);
    EXPECT_FALSE(record.UpperSet);
}

TEST_F(ListTest, ACircleJudgesItsConcentricityAgainWhenItsDatumMoves) {
    AddPoint(9, 9);
    TImgCircle record;
    record.Radius = 2, record.Diameter = 4;
    ASSERT_TRUE(set.AddImageElement(record)); // centred on the machine origin
    AddPoint(3, 4);
    TStandardValue_Tolerance& concentricity =
        dynamic_cast<TCircle&>(*set.Elements[1]).Tolerances[TCircle::ConcentricityRecord];
    concentricity.HasDatum = true;
    concentricity.DatumIndex = 2;
    set.Current = PickedIndex = 0;
    set.DeleteCurrentElement();
    EXPECT_EQ(concentricity.DatumIndex, 1);
    EXPECT_NEAR(concentricity.Nominal, 10.0, 1e-12); // twice the centre's distance from (3, 4)
}

// Units

TEST_F(ListTest, AUnitSwitchConvertsEveryElementItsLengthRecordsAndTheFrame) {
    AddPoint(25.4, 50.8);
    set.Elements.push_back(std::make_unique<TTwoLineCrossPoint>());
    set.ShowNewElement();
    auto& cross = dynamic_cast<TTwoLineCrossPoint&>(*set.Elements[1]);
    cross.GlobalX = 254;
    cross.AngleTolerance.Nominal = 30;      // degrees stay degrees
    cross.AngleTolerance.NominalSet = true; // entered, so it does not follow the angle
    cross.AngleTolerance.UpperTol = 0.5;
    TStandardValue_Tolerance& x = Point(0).XTolerance();
    x.Nominal = 22.86, x.NominalSet = true, x.UpperTol = 0.254, x.UpperSet = true, x.Deviation = 2.54;
    AddPoint(127, 0);
    set.Current = PickedIndex = 2;
    set.DeleteCurrentElement(); // converted while deleted
    // Stage points of an input under way stay in machine millimetres.
    set.InputPoints.emplace_back();
    set.InputPoints.back().GlobalX = 2.54;
    set.Grid.Offset = {2.54, -5.08, 0.25};
    set.Grid.PartOrigin.GlobalX = 254;
    set.Grid.RotOrigin.GlobalY = -25.4;
    set.Grid.RotOrigin.SetAngle(0.5);

    set.ToggleInchUnits();
    EXPECT_TRUE(set.InchUnits);
    EXPECT_NEAR(Point(0).GlobalX, 1.0, 1e-12);
    EXPECT_NEAR(Point(0).GlobalY, 2.0, 1e-12);
    EXPECT_NEAR(x.Nominal, 0.9, 1e-12);
    EXPECT_NEAR(x.UpperTol, 0.01, 1e-12);
    EXPECT_NEAR(x.Deviation, 0.1, 1e-12);
    EXPECT_TRUE(x.NominalSet);
    EXPECT_NEAR(cross.GlobalX, 10.0, 1e-12);
    EXPECT_EQ(cross.AngleTolerance.Nominal, 30);
    EXPECT_EQ(cross.AngleTolerance.UpperTol, 0.5);
    EXPECT_EQ(set.InputPoints[0].GlobalX, 2.54);
    EXPECT_NEAR(set.Grid.Offset.X, 0.1, 1e-12);
    EXPECT_NEAR(set.Grid.Offset.Y, -0.2, 1e-12);
    EXPECT_EQ(set.Grid.Offset.Angle, 0.25);
    EXPECT_NEAR(set.Grid.PartOrigin.GlobalX, 10.0, 1e-12);
    EXPECT_NEAR(set.Grid.RotOrigin.GlobalY, -1.0, 1e-12);
    EXPECT_EQ(set.Grid.RotOrigin.GetAngle(), 0.5);

    set.RestoreDeleted();
    EXPECT_NEAR(Point(2).GlobalX, 5.0, 1e-12);

    set.ToggleInchUnits();
    EXPECT_FALSE(set.InchUnits);
    EXPECT_NEAR(Point(0).GlobalX, 25.4, 1e-12);
    EXPECT_NEAR(x.UpperTol, 0.254, 1e-12);
    EXPECT_NEAR(Point(2).GlobalX, 127, 1e-12);
    EXPECT_NEAR(set.Grid.PartOrigin.GlobalX, 254, 1e-12);
    EXPECT_NEAR(set.Grid.Offset.X, 2.54, 1e-12);
}

// Every record of every kind follows a unit switch as the value its result row shows does:
// lengths by the factor, areas by its square, angles and counts not at all. Each record the
// element lists is marked with an excess of its own; a result row that shows a nominal without
// such a mark belongs to a record the element never listed, which the switch would skip.
TEST_F(ListTest, EveryRecordOfEveryKindFollowsAUnitSwitchAsItsValueDoes) {
    AddOneOfEach(set);
    std::set<std::string> kinds, listed;
    for (const auto& element : set.Elements)
        kinds.insert(element->GetName());
    for (const TElementKind& kind : ElementKinds())
        listed.insert(kind.TypeName);
    EXPECT_EQ(kinds, listed);

    constexpr double kMark = 2000;
    constexpr int kFields = 7;
    using Fields = std::array<double, kFields>;
    const auto fieldsOf = [](const TStandardValue_Tolerance& r) {
        return Fields{r.Nominal, r.UpperTol, r.LowerTol, r.UpperLimit, r.LowerLimit, r.Deviation, r.Excess};
    };
    const auto recordsOf = [](TElement& element) {
        std::vector<TStandardValue_Tolerance*> records;
        element.ForEachRecord(
            [&](TStandardValue_Tolerance& r, TElement::TRecordDimension) { records.push_back(&r); });
        return records;
    };
    const auto number = [](const std::string& text) { return text.empty() ? std::nan("") : std::stod(text); };
    struct Row {
        int record = -1;
        double millimetres = 0;
    };
    std::vector<std::map<int, Row>> rows(set.Elements.size());
    std::vector<std::vector<Fields>> before(set.Elements.size());

    const TGeometricSet::TViewScope scope(set);
    // No element is current, so the switch shows (and judges) none: every field shows its scaling
    // alone, marks included.
    set.Current = -1;
    for (std::size_t e = 0; e < set.Elements.size(); ++e) {
        TElement& element = *set.Elements[e];
        SCOPED_TRACE(element.GetName());
        const auto records = recordsOf(element);
        for (std::size_t i = 0; i < records.size(); ++i) {
            TStandardValue_Tolerance& r = *records[i];
            const double k = static_cast<double>(i);
            r.HasDatum = false, r.DatumIndex = -1;
            r.Nominal = 1000 + k, r.NominalSet = true, r.UpperSet = r.LowerSet = false;
            r.UpperTol = 1 + k, r.LowerTol = 2 + k, r.UpperLimit = 3 + k, r.LowerLimit = 4 + k;
            r.Deviation = 5 + k, r.OutOfTolerance = true, r.Excess = kMark + k;
        }
        TStringGrid table(4, 1);
        element.FillResultGrid(&set.Grid, &table, nullptr, static_cast<int>(e), set.OutputFlags);
        for (int row = 1; row < table.RowCount(); ++row) {
            const double excess = number(table.Cell(3, row));
            if (excess >= kMark) {
                rows[e][row] = {static_cast<int>(excess - kMark), number(table.Cell(1, row))};
                continue;
            }
            EXPECT_TRUE(table.Cell(2, row).empty()) << "row " << row << " (" << table.Cell(0, row)
                                                    << ") shows a record the element does not list";
        }
        for (TStandardValue_Tolerance* r : records)
            before[e].push_back(fieldsOf(*r));
    }

    for (bool toInch : {true, false}) {
        set.ToggleInchUnits();
        ASSERT_EQ(set.InchUnits, toInch);
        for (std::size_t e = 0; e < set.Elements.size(); ++e) {
            TElement& element = *set.Elements[e];
            SCOPED_TRACE(element.GetName());
            TStringGrid table(4, 1);
            element.FillResultGrid(&set.Grid, &table, nullptr, static_cast<int>(e), set.OutputFlags);
            const auto records = recordsOf(element);
            ASSERT_EQ(records.size(), before[e].size());
            for (const auto& [row, shown] : rows[e]) {
                SCOPED_TRACE(table.Cell(0, row));
                const double value = number(table.Cell(1, row));
                // The power of the unit the row's value has, from how it changed; rows too small to
                // tell are only required to list their record.
                int power = 0;
                if (toInch) {
                    if (!(std::fabs(shown.millimetres) >= 0.5 && std::fabs(value) >= 0.005)) continue;
                    const double p = std::log(value / shown.millimetres) / -std::log(InchToMillimetre);
                    ASSERT_NEAR(p, std::round(p), 0.05) << value << " from " << shown.millimetres;
                    power = static_cast<int>(std::round(p));
                }
                const double factor = std::pow(InchToMillimetre, -power);
                const Fields now = fieldsOf(*records[static_cast<std::size_t>(shown.record)]);
                const Fields& was = before[e][static_cast<std::size_t>(shown.record)];
                for (int f = 0; f < kFields; ++f)
                    EXPECT_NEAR(now[f], was[f] * factor, 1e-9 * std::fabs(was[f]) + 1e-12)
                        << "field " << f << " of record " << shown.record;
            }
        }
    }
}

TEST_F(ListTest, AreasConvertByTheSquareOfTheLengthFactor) {
    set.Elements.push_back(std::make_unique<TEllipse>());
    auto& ellipse = dynamic_cast<TEllipse&>(*set.Elements[0]);
    ellipse.Tolerances[TEllipse::AreaRecord].Nominal = 645.16; // one square inch
    ellipse.Tolerances[TEllipse::AreaRecord].UpperLimit = 1290.32;
    ellipse.Tolerances[TEllipse::MARecord].Nominal = 25.4;
    set.ConvertAllToInch();
    // Whole square inches and inches to the last digit, and back.
    EXPECT_EQ(ellipse.Tolerances[TEllipse::AreaRecord].Nominal, 1.0);
    EXPECT_EQ(ellipse.Tolerances[TEllipse::AreaRecord].UpperLimit, 2.0);
    EXPECT_EQ(ellipse.Tolerances[TEllipse::MARecord].Nominal, 1.0);
    set.ConvertAllToMillimetre();
    EXPECT_EQ(ellipse.Tolerances[TEllipse::AreaRecord].Nominal, 645.16);
    EXPECT_EQ(ellipse.Tolerances[TEllipse::MARecord].Nominal, 25.4);
}

TEST_F(ListTest, AUnitSwitchKeepsALonePointWhereItIsDrawn) {
    AddPoint(3.5, 4.5);
    const int x = Point(0).PixelX, y = Point(0).PixelY;
    set.ToggleInchUnits();
    EXPECT_EQ(Point(0).PixelX, x);
    EXPECT_EQ(Point(0).PixelY, y);
    EXPECT_NEAR(set.View.PixelSize, MillimetresToInches(1.0), 1e-15);
}

} // namespace
