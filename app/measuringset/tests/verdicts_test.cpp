// Verdicts follow every change: values, part frame, unit and display digits are judged again
// before the result table, a report or the project file shows them.

#include "kdmessage.h"
#include "setbench.h"

#include <gtest/gtest.h>

#include <filesystem>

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

} // namespace
