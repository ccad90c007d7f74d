#include "quantityrows.h"

#include "kdmessage.h"
#include "tolerance.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// The difference of two values as the display shows them, in double.
double Shown(double a, double b) {
    return a - b;
}

struct Flags {
    bool nominal, upper, lower;
};

struct CommitCase {
    const char* name;
    int column;
    Flags before;
    double nominal, upperTol, lowerTol; // before
    const char* text;
    double value;
    // after
    Flags after;
    double expNominal, expUpperTol, expLowerTol, expUpperLimit, expLowerLimit, expDeviation;
    bool out;
    double excess;
};

TEST(CommitQuantityText, WritesAndJudgesLikeTheRecordsOwnEvaluation) {
    MessageTable().NumberFormat = "0.000";
    const double nan = std::numeric_limits<double>::quiet_NaN(); // "not checked"
    // clang-format off
    const CommitCase cases[] = {
        // An upper tolerance alone on a diameter without tolerance becomes symmetric.
        {"upper alone", 3, {true, true, false}, 10.0, 0, 0, "0.05", 10.02,
         {true, true, true}, 10.0, 0.05, 0.05, 10.05, 9.95, nan, false, 0},
        {"lower alone", 4, {true, false, true}, 10.0, 0, 0, "0.02", 9.97,
         {true, true, true}, 10.0, 0.02, 0.02, 10.02, 9.98, nan, true, Shown(9.97, 9.98)},
        // A nominal never entered follows the value: inside, whatever its old number.
        {"nominal not entered", 3, {false, true, false}, 10.0, 0, 0, "0.05", 10.07,
         {false, true, true}, 10.07, 0.05, 0.05, 10.12, 10.02, 0, false, 0},
        // A value shown equal to the upper limit is inside.
        {"shown at upper limit", 3, {true, true, true}, 10.0, 0.05, 0.05, "0.05", 10.0504,
         {true, true, true}, 10.0, 0.05, 0.05, 10.05, 9.95, nan, false, 0},
        {"nominal, shown at upper limit", 2, {true, true, true}, 9.0, 0.05, 0.05, "10", 10.0504,
         {true, true, true}, 10.0, 0.05, 0.05, 10.05, 9.95, 10.0504 - 10.0, false, 0},
        {"nominal above the value", 2, {false, true, true}, 0, 0.05, 0.05, "10.1", 10.0,
         {true, true, true}, 10.1, 0.05, 0.05, 10.15, 10.05, 10.0 - 10.1, true, Shown(10.0, 10.05)},
        {"nominal below the value", 2, {false, true, true}, 0, 0.05, 0.05, "9.9", 10.0,
         {true, true, true}, 9.9, 0.05, 0.05, 9.95, 9.85, 10.0 - 9.9, true, Shown(10.0, 9.95)},
        // The lower side typed with its minus sign, as the grid shows it, or without: below the
        // nominal either way, so an exact hole stays inside.
        {"lower typed with its sign", 4, {true, true, true}, 5.0, 0.1, 0.1, "-0.02", 5.03,
         {true, true, true}, 5.0, 0.1, 0.02, 5.1, 4.98, nan, false, 0},
        {"lower alone with its sign", 4, {true, false, true}, 1.2, 0, 0, "-0.005", 1.2,
         {true, true, true}, 1.2, 0.005, 0.005, 1.205, 1.195, nan, false, 0},
        {"lower alone without a sign", 4, {true, false, true}, 1.2, 0, 0, "0.005", 1.194,
         {true, true, true}, 1.2, 0.005, 0.005, 1.205, 1.195, nan, true, Shown(1.194, 1.195)},
        // The upper side keeps the sign typed.
        {"negative upper kept", 3, {true, true, true}, 5.0, 0.1, 0.1, "-0.02", 4.97,
         {true, true, true}, 5.0, -0.02, 0.1, 4.98, 4.9, nan, false, 0},
        // Texts that are no number unset what the column writes.
        {"lone minus, nominal", 2, {true, true, true}, 3.0, 0.1, 0.1, "-", 2.5,
         {false, true, true}, 2.5, 0.1, 0.1, nan, nan, nan, false, nan},
        {"lone point, upper", 3, {true, true, true}, 3.0, 0.1, 0.1, ".", 2.5,
         {true, false, true}, 3.0, 0.1, 0.1, nan, nan, nan, false, nan},
        // A lower tolerance cleared reads as its empty cell, 0: the nominal is the lower limit.
        {"lone minus, lower", 4, {true, true, true}, 3.0, 0.1, 0.1, "-", 2.5,
         {true, true, false}, 3.0, 0.1, 0.1, 3.1, 3.0, nan, true, Shown(2.5, 3.0)},
        {"letter, nominal", 2, {false, false, false}, 7.0, 0, 0, "a", 6.5,
         {false, false, false}, 6.5, 0, 0, nan, nan, nan, false, nan},
        {"infinity is no number", 2, {true, false, false}, 7.0, 0, 0, "inf", 6.5,
         {false, false, false}, 6.5, 0, 0, nan, nan, nan, false, nan},
        {"empty upper", 3, {true, true, false}, 1.0, 0.2, 0, "", 1.0,
         {true, false, false}, 1.0, 0.2, 0, nan, nan, nan, false, nan},
        // A tolerance typed where none was set is set, and shown on both sides; the read-only
        // columns write nothing.
        {"upper flag clear", 3, {true, false, false}, 1.0, 0, 0, "0.3", 1.0,
         {true, true, true}, 1.0, 0.3, 0.3, 1.3, 0.7, nan, false, nan},
        {"measured column", 1, {true, false, false}, 1.0, 0, 0, "0.3", 1.0,
         {true, false, false}, 1.0, 0, 0, nan, nan, nan, false, nan},
        // Limits that would overflow leave the record as it was.
        {"overflowing limit", 2, {false, true, true}, 1.0, 1e308, 1e308, "1e308", 1.0,
         {false, true, true}, 1.0, 1e308, 1e308, nan, nan, nan, false, nan},
    };
    // clang-format on
    for (const CommitCase& c : cases) {
        SCOPED_TRACE(c.name);
        TStandardValue_Tolerance r;
        r.NominalSet = c.before.nominal;
        r.UpperSet = c.before.upper;
        r.LowerSet = c.before.lower;
        r.Nominal = c.nominal;
        r.UpperTol = c.upperTol;
        r.LowerTol = c.lowerTol;
        CommitQuantityText(c.column, c.text, c.value, r);
        EXPECT_EQ(r.NominalSet, c.after.nominal);
        EXPECT_EQ(r.UpperSet, c.after.upper);
        EXPECT_EQ(r.LowerSet, c.after.lower);
        EXPECT_DOUBLE_EQ(r.Nominal, c.expNominal);
        EXPECT_DOUBLE_EQ(r.UpperTol, c.expUpperTol);
        EXPECT_DOUBLE_EQ(r.LowerTol, c.expLowerTol);
        if (!std::isnan(c.expUpperLimit)) {
            EXPECT_NEAR(r.UpperLimit, c.expUpperLimit, 1e-12);
        }
        if (!std::isnan(c.expLowerLimit)) {
            EXPECT_NEAR(r.LowerLimit, c.expLowerLimit, 1e-12);
        }
        if (!std::isnan(c.expDeviation)) {
            EXPECT_NEAR(r.Deviation, c.expDeviation, 1e-12);
        }
        EXPECT_EQ(r.OutOfTolerance, c.out);
        if (!std::isnan(c.excess)) {
            EXPECT_NEAR(r.Excess, c.excess, 1e-9);
        }
    }
}

TEST(LowerToleranceText, ShowsTheSideOfTheNominal) {
    MessageTable().NumberFormat = "0.000";
    const std::pair<double, const char*> cases[] = {
        {0.005, "-0.005"},  {0.0, "0.000"},     {0.0001, "0.000"},
        {-0.0001, "0.000"}, {-0.002, "+0.002"}, {1.5, "-1.500"},
    };
    for (const auto& [tolerance, shown] : cases)
        EXPECT_EQ(LowerToleranceText(tolerance), shown) << tolerance;
}

// The grid's verdict and the record's own evaluation (the result table's) agree on values near
// the limits, where rounding decides.
TEST(CommitQuantityText, AgreesWithTheRecordsEvaluationOnTheVerdict) {
    MessageTable().NumberFormat = "0.000";
    for (double value : {9.9495, 9.9496, 9.9504, 9.95, 10.0, 10.0496, 10.0504, 10.0505, 10.06}) {
        SCOPED_TRACE(value);
        TStandardValue_Tolerance grid;
        grid.UpperSet = true;
        CommitQuantityText(UpperColumn, "0.05", value, grid);
        CommitQuantityText(NominalColumn, "10", value, grid);
        TStandardValue_Tolerance table = grid;
        table.OutOfTolerance = !grid.OutOfTolerance;
        table.Evaluate(value);
        EXPECT_EQ(grid.OutOfTolerance, table.OutOfTolerance);
    }
}

} // namespace
