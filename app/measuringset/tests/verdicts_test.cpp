// Verdicts follow every change: values, part frame, unit and display digits are judged again
// before the result table, a report or the project file shows them.

#include "kdmessage.h"
#include "oneofeach.h"
#include "projectfile.h"
#include "reportrows.h"
#include "setbench.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

void Tolerate(TStandardValue_Tolerance& record, double nominal, double tolerance) {
    record.Nominal = nominal;
    record.NominalSet = true;
    record.UpperTol = record.LowerTol = tolerance;
    record.UpperSet = record.LowerSet = true;
}

class VerdictTest : public ::testing::Test, public SetBench {
protected:
    ~VerdictTest() override { MessageTable().NumberFormat = "0.000"; }
    // The result table's excess cell of the point's X row.
    std::string ShownExcessOfX() const { return grid.Cell(3, 1); }
};

TEST_F(VerdictTest, TheFrameTheUnitAndTheDigitsJudgeTheShownElementAgain) {
    AddPoint(10.020, 5.0);
    Tolerate(Point(0).XTolerance(), 10.0, 0.05);
    set.ShowSelectedResult();
    EXPECT_EQ(grid.Cell(1, 1), "10.020");
    EXPECT_EQ(ShownExcessOfX(), "");

    // A new part frame moves the point to X 12.020: beyond the upper limit by 1.970.
    set.SetPartOrigin(-2.0, 0.0, 0.0);
    EXPECT_EQ(grid.Cell(1, 1), "12.020");
    EXPECT_EQ(ShownExcessOfX(), "1.970");
    EXPECT_TRUE(Point(0).XTolerance().OutOfTolerance);

    // In inches (4 digits) the same point is judged in its new unit.
    MessageTable().NumberFormat = "0.0000";
    set.ToggleInchUnits();
    EXPECT_EQ(grid.Cell(1, 1), "0.4732");
    EXPECT_EQ(ShownExcessOfX(), "0.0775"); // 0.4732 - 0.3957
    set.ToggleInchUnits();
    set.ReturnToMachineFrame();
    set.ApplyCoordinateSystem();

    // 10.0504 is on the limit at three digits and beyond it at four.
    Point(0).GlobalX = 10.0504;
    MessageTable().NumberFormat = "0.000";
    set.ShowSelectedResult();
    EXPECT_EQ(ShownExcessOfX(), "");
    MessageTable().NumberFormat = "0.0000";
    set.ShowSelectedResult();
    EXPECT_EQ(ShownExcessOfX(), "0.0004");
}

TEST_F(VerdictTest, AnElementUndoneIsShownAsJudgedNow) {
    AddPoint(10.0504, 5.0);
    Tolerate(Point(0).XTolerance(), 10.0, 0.05);
    set.ShowSelectedResult();
    EXPECT_EQ(ShownExcessOfX(), "");
    set.DeleteCurrentElement();
    MessageTable().NumberFormat = "0.0000";
    set.RestoreDeleted();
    EXPECT_EQ(ShownExcessOfX(), "0.0004");
}

TEST_F(VerdictTest, AReferenceThatMovesJudgesItsDependantAgain) {
    AddLine(0, 0, 10, 0);
    AddLine(0, 1, 10, 1.03);
    auto& parallelism = Line(1).Tolerances[TLine::ParallelismRecord];
    parallelism.HasDatum = true;
    parallelism.DatumIndex = 0;
    parallelism.UpperTol = 0.02;
    parallelism.UpperSet = true;
    set.ShowSelectedResult();
    EXPECT_TRUE(parallelism.OutOfTolerance);
    // The datum re-measured parallel to the line: the zone is met.
    Line(0).EndPoint.GlobalY = 0.03;
    Line(0).UpdateLengthAndDeltas();
    set.ShowSelectedResult();
    EXPECT_FALSE(parallelism.OutOfTolerance);
    EXPECT_EQ(grid.Cell(3, 9), "");
}

// What is written is judged as of the writing, not as the element was last shown.
TEST_F(VerdictTest, TheProjectFileKeepsVerdictsJudgedWhenWritten) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "tavro_verdicts_test.kdp";
    AddPoint(10.020, 5.0);
    AddPoint(1.0, 1.0); // current: the first point is not shown again
    Tolerate(Point(0).XTolerance(), 10.0, 0.05);
    Point(0).XTolerance().OutOfTolerance = false;
    Point(0).GlobalX = 10.2;
    ASSERT_TRUE(set.SaveToFile(file.string()));
    TGeometricSet read;
    ASSERT_TRUE(read.LoadFromFile(file.string()));
    std::filesystem::remove(file);
    const auto& x = dynamic_cast<TPoint2D&>(*read.Elements.at(0)).XTolerance();
    EXPECT_TRUE(x.OutOfTolerance);
    EXPECT_NEAR(x.Excess, 0.15, 1e-12);
}

// What a judged part shows, writes and tells, whether its records were written before or not.
struct JudgedPart {
    std::string file, reports, verdicts;
};

JudgedPart Judged(SetBench& bench) {
    bench.set.JudgeAllTolerances();
    JudgedPart part;
    std::ostringstream file;
    {
        const TGeometricSet::TViewScope scope(bench.set);
        EXPECT_TRUE(WriteProject(file, false, bench.set.Elements));
    }
    part.file = file.str();
    const OutputQuantityFlags every; // every row
    for (const auto& element : bench.set.Elements) {
        element->Checked = true;
        for (const TReportRow& row : ReportedRows(*element, every))
            WriteReportRow(
                [&](int column, const std::string& text) {
                    part.reports += std::to_string(column) + ":" + text + " ";
                },
                row);
        part.reports += "\n";
        element->ForEachRecord([&](TStandardValue_Tolerance& record, TElement::TRecordDimension) {
            part.verdicts += record.OutOfTolerance ? '1' : '0';
        });
    }
    return part;
}

int WrittenRecords(TGeometricSet& set) {
    int written = 0;
    for (const auto& element : set.Elements)
        element->ForEachWrittenRecord(
            [&](TStandardValue_Tolerance&, TElement::TRecordDimension) { ++written; });
    return written;
}

// Judging leaves unwritten a record that would hold no more than a nominal following its value:
// a part read from its file shows, writes and judges exactly as one whose every record was
// written first.
TEST(JudgedRecords, APartJudgedWritesOnlyTheRecordsThatHoldSomething) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / "tavro_judged_records_test.kdp";
    {
        SetBench made;
        AddOneOfEach(made.set);
        ASSERT_TRUE(made.set.SaveToFile(file.string()));
    }
    SetBench lazy, written;
    for (SetBench* bench : {&lazy, &written}) {
        ASSERT_TRUE(bench->set.LoadFromFile(file.string()));
        // A part frame, so the values judged are the part's, not the machine's.
        bench->set.SetPartOrigin(-2.5, 1.25, 0.1);
    }
    std::filesystem::remove(file);
    for (const auto& element : written.set.Elements)
        element->WriteRecords();
    const int writtenBefore = WrittenRecords(lazy.set);
    lazy.set.JudgeAllTolerances();
    EXPECT_GT(WrittenRecords(lazy.set), writtenBefore) << "the true positions take a value of their own";
    EXPECT_LT(WrittenRecords(lazy.set), WrittenRecords(written.set) / 2);
    // Nor does it write a record it finds empty (a datum record without a datum).
    for (const auto& element : lazy.set.Elements)
        element->ForEachWrittenRecord([&](TStandardValue_Tolerance& record, TElement::TRecordDimension) {
            EXPECT_FALSE(record.IsEmpty()) << element->GetName();
        });

    const JudgedPart fromLazy = Judged(lazy), fromWritten = Judged(written);
    EXPECT_EQ(fromLazy.file, fromWritten.file);
    EXPECT_EQ(fromLazy.reports, fromWritten.reports);
    EXPECT_EQ(fromLazy.verdicts, fromWritten.verdicts);
    EXPECT_NE(fromLazy.verdicts.find('1'), std::string::npos) << "the part has a record out of tolerance";
}

} // namespace
