/*
 * Drives the tolerance record through two-sided judging, geometric zones, the text form and
 * copying, by setting its public fields, calling an operation and reading the fields back. Judging
 * depends on the number format in the global message table, so each test runs in a fixture that
 * puts the format back. Outputs are often seeded with wrong values first, so that a field left
 * unwritten makes the test fail.
 */
#include "tolerance.h"

#include "kdmessage.h"
#include "testelement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace {

// Sets the display number format for one test.
class Tolerance : public ::testing::Test {
protected:
    ~Tolerance() override { MessageTable().NumberFormat = saved_; }
    std::string saved_ = MessageTable().NumberFormat;
};

// A lower of 0 gives a record whose lower tolerance is not entered, which is how the cases reach
// that path; nominal and upper are marked as set whatever their value.
TStandardValue_Tolerance Record(double nominal, double upper, double lower) {
    TStandardValue_Tolerance r;
    r.Nominal = nominal;
    r.NominalSet = true;
    r.UpperTol = upper;
    r.UpperSet = true;
    r.LowerTol = lower;
    r.LowerSet = lower != 0;
    return r;
}

TEST_F(Tolerance, EvaluateComparesTheDisplayedValues) {
    struct Case {
        const char* format;
        double nominal, upper, lower, actual;
        bool out;
        double excess; // shown value minus shown limit, in double; 0 inside
    };
    // Under 0.000 the upper limit 10 + 0.01 shows as 10.010; 10.0104 shows the same and passes,
    // while 10.0106 shows as 10.011 and is out by 0.001.
    const std::vector<Case> cases{
        {"0.000", 10, 0.01, 0.01, 10.0104, false, 0},              // rounds onto the upper limit
        {"0.000", 10, 0.01, 0.01, 10.0106, true, 10.011 - 10.010}, // rounds above it
        {"0.000", 10, 0.01, 0.01, 10.0105, true, 10.011 - 10.010}, // halves round away from zero
        {"0.000", 10, 0.01, 0.01, 9.9896, false, 0},               // onto the lower limit
        {"0.000", 10, 0.01, 0.01, 9.9894, true, 9.989 - 9.990},
        {"0.000", 10, 0.01, 0.01, 10.003, false, 0},
        {"0.000", 10, 0.01, 0, 9.9996, false, 0}, // lower unset: the nominal is the limit
        {"0.000", 10, 0.01, 0, 9.9994, true, 9.999 - 10.0},
        {"0.0000", 10, 0.01, 0.01, 10.01004, false, 0},
        {"0.0000", 10, 0.01, 0.01, 10.01006, true, 10.0101 - 10.01},
        {"0.", 10, 0.4, 0.4, 10.45, false, 0}, // 10 equals the upper limit shown as 10
        // Far beyond the sizes single precision holds to the last shown digit.
        {"0.000", 70685.784, 0.05, 0.05, 70685.835, true, 70685.835 - 70685.834},
        {"0.00000", 999999.9, 0.09998, 0.09998, 999999.99999, true, 999999.99999 - 999999.99998},
    };
    for (const Case& c : cases) {
        MessageTable().NumberFormat = c.format;
        TStandardValue_Tolerance r = Record(c.nominal, c.upper, c.lower);
        // Neither the 7 nor the inverted verdict is right for its case, so Evaluate has to write
        // both, even when the value is inside and the excess must return to 0.
        r.Excess = 7;
        r.OutOfTolerance = !c.out;
        r.Evaluate(c.actual);
        EXPECT_EQ(r.OutOfTolerance, c.out) << c.format << " " << c.actual;
        EXPECT_DOUBLE_EQ(r.Excess, c.excess) << c.format << " " << c.actual;
        // Deviation and limits keep full precision whatever the format. Exact comparison holds
        // because Evaluate does the same double operations.
        EXPECT_EQ(r.Deviation, c.actual - c.nominal);
        EXPECT_EQ(r.UpperLimit, c.nominal + c.upper);
        EXPECT_EQ(r.LowerLimit, c.nominal - c.lower);
    }
}

TEST_F(Tolerance, WithoutAToleranceThereIsNoVerdict) {
    TStandardValue_Tolerance r;
    r.Nominal = 5;
    r.OutOfTolerance = true;
    r.Excess = 1;
    r.Deviation = 3;
    // A nominal never entered follows the value, as the default nominals do.
    r.Evaluate(6);
    EXPECT_EQ(r.Nominal, 6);
    EXPECT_EQ(r.Deviation, 0);
    EXPECT_FALSE(r.OutOfTolerance);
    // From here the nominal stays at the 6 it took from the first value, so 6.5 deviates by 0.5.
    // UpperLimit stays 0 because Evaluate returns before storing limits when no upper tolerance is
    // set.
    r.NominalSet = true;
    r.OutOfTolerance = true;
    r.Evaluate(6.5);
    EXPECT_EQ(r.Deviation, 0.5);
    EXPECT_FALSE(r.OutOfTolerance);
    EXPECT_EQ(r.UpperLimit, 0);

    // Values that are not finite never enter the record.
    r.UpperSet = true;
    // With this tolerance a finite value would store an upper limit of 6.1, so the 0 expected
    // below shows that the record was left before that step.
    r.UpperTol = 0.1;
    r.Evaluate(std::numeric_limits<double>::quiet_NaN());
    r.Evaluate(std::numeric_limits<double>::infinity());
    EXPECT_EQ(r.Deviation, 0.5);
    EXPECT_EQ(r.UpperLimit, 0);
    r.SetGeometricValue(std::numeric_limits<double>::quiet_NaN(), true);
    EXPECT_EQ(r.Nominal, 6);
}

// A geometric tolerance is a zone from 0: within while the value does not exceed it, the excess
// only beyond.
TEST_F(Tolerance, GeometricValuesAreZonesFromZero) {
    struct Case {
        bool upperSet;
        double tolerance, value;
        bool setNominal, out;
        double excess;
    };
    // No format is set here, so the cases rely on the one already in the table: 0.0104 equals the
    // zone 0.010 only with at most three decimals, and the excess of 0.03 needs at least two.
    for (const Case& c :
         {Case{true, 0.05, 0.03, true, false, 0}, Case{true, 0.010, 0.004, false, false, 0},
          Case{true, 0.010, 0.0104, true, false, 0}, // shown equal to the zone
          Case{true, 0.02, 0.05, false, true, 0.05 - 0.02}, Case{false, 0.05, 0.03, true, false, 0}}) {
        TStandardValue_Tolerance r;
        r.UpperSet = c.upperSet;
        r.UpperTol = c.tolerance;
        r.UpperLimit = 9;
        r.OutOfTolerance = !c.out;
        r.SetGeometricValue(c.value, c.setNominal);
        EXPECT_EQ(r.Nominal, c.value);
        EXPECT_EQ(r.NominalSet, c.setNominal);
        EXPECT_EQ(r.OutOfTolerance, c.out) << c.value;
        EXPECT_DOUBLE_EQ(r.Excess, c.excess) << c.value;
        EXPECT_EQ(r.UpperLimit, 9); // limits and deviation are not this path's
        EXPECT_EQ(r.Deviation, 0);
    }
}

TEST_F(Tolerance, TextFormRoundTrips) {
    std::ostringstream empty;
    TStandardValue_Tolerance().Write(empty);
    EXPECT_EQ(empty.str(), "0\n0\n0\n0\n0\n0\n0\n0\n");

    TStandardValue_Tolerance r = Record(10, 0.01, 0.02);
    r.HasDatum = true;
    r.DatumIndex = 4;
    // The verdict of 1 in the expected text needs at least three decimals: 10.0106 then shows
    // above the limit 10.01, while with two both show as 10.01.
    r.Evaluate(10.0106);
    r.AngleSet = true;
    r.Angle = 0.5;
    r.ReferencePresent = true;
    std::stringstream text;
    text.precision(12);
    r.Write(text);
    EXPECT_EQ(
        text.str(), "1\n4\n1\n10\n1\n0.01\n1\n0.02\n" + [&] {
            std::ostringstream d;
            d.precision(12);
            d << r.Deviation << "\n1\n" << r.Excess << "\n1\n0.5\n1\n";
            return d.str();
        }());
    TStandardValue_Tolerance back;
    back.Read(text);
    ASSERT_TRUE(text);
    EXPECT_TRUE(back.HasDatum);
    EXPECT_EQ(back.DatumIndex, 4);
    EXPECT_EQ(back.Nominal, 10);
    EXPECT_EQ(back.UpperTol, 0.01);
    EXPECT_EQ(back.LowerTol, 0.02);
    EXPECT_TRUE(back.LowerSet);
    EXPECT_NEAR(back.Deviation, 0.0106, 1e-12);
    EXPECT_TRUE(back.OutOfTolerance);
    EXPECT_NEAR(back.Excess, r.Excess, 1e-12);
    EXPECT_EQ(back.Angle, 0.5);
    EXPECT_TRUE(back.ReferencePresent);
    EXPECT_EQ(back.Reference, nullptr); // rebuilt by the element's next evaluation
    EXPECT_EQ(back.UpperLimit, 0);
    EXPECT_EQ(back.LowerLimit, 0);

    // Flags are integers, any non-zero value meaning set.
    std::istringstream fives("5\n2\n0\n-1\n0.5\n0\n0\n0\n0\n0\n");
    TStandardValue_Tolerance flags;
    flags.Read(fives);
    ASSERT_TRUE(fives);
    EXPECT_TRUE(flags.HasDatum);
    EXPECT_EQ(flags.DatumIndex, 2);
    EXPECT_TRUE(flags.UpperSet);
    EXPECT_EQ(flags.UpperTol, 0.5);
}

TEST_F(Tolerance, AFaultyTextLeavesTheRecordAsItWas) {
    // The faults come at different depths: a nan after the nominal 10 has been read, a text that
    // ends early, a first flag that is no number, and a deviation too large for a double. The
    // nominal must still be 3 each time, so nothing read before the fault may leak through.
    for (const char* text :
         {"0\n1\n10\n1\nnan\n0\n0\n0\n0\n0\n", "0\n1\n10\n", "x\n", "0\n0\n0\n0\n1e999\n0\n0\n0\n"}) {
        TStandardValue_Tolerance r = Record(3, 0.5, 0.25);
        r.Deviation = 0.125;
        std::istringstream in(text);
        r.Read(in);
        EXPECT_TRUE(in.fail()) << text;
        EXPECT_EQ(r.Nominal, 3);
        EXPECT_EQ(r.UpperTol, 0.5);
        EXPECT_TRUE(r.LowerSet);
        EXPECT_EQ(r.Deviation, 0.125);
    }
}

TEST_F(Tolerance, AssignmentKeepsTheDestinationsOwnPointers) {
    // Lives on the stack and is declared before the record that points at it, so clearing the
    // record must drop the pointer without deleting the element.
    TTestMark datum;
    TStandardValue_Tolerance source = Record(1, 2, 3);
    source.Datum = &datum;
    source.Reference = std::make_unique<TTestMark>();
    source.ReferencePresent = true;

    TStandardValue_Tolerance plain;
    plain = source;
    EXPECT_EQ(plain.Nominal, 1);
    EXPECT_EQ(plain.Datum, nullptr);
    EXPECT_EQ(plain.Reference, nullptr);
    EXPECT_TRUE(plain.ReferencePresent); // present flag without an element: never dereferenced

    TStandardValue_Tolerance withOwn;
    withOwn.Reference = std::make_unique<TTestMark>();
    TElement* own = withOwn.Reference.get();
    // plain has no reference element, and the assignment must neither delete withOwn's nor replace
    // it.
    withOwn = plain;
    EXPECT_EQ(withOwn.Reference.get(), own);
    EXPECT_TRUE(withOwn.ReferencePresent);

    const TStandardValue_Tolerance copy(source);
    EXPECT_EQ(copy.Reference, nullptr);
    EXPECT_EQ(copy.UpperTol, 2);

    source.Clear();
    EXPECT_EQ(source.Reference, nullptr);
    EXPECT_EQ(source.Datum, nullptr);
    EXPECT_EQ(source.DatumIndex, -1);
    EXPECT_FALSE(source.ReferencePresent);
    EXPECT_FALSE(source.NominalSet);
    EXPECT_EQ(source.Nominal, 0);
}

} // namespace
