#include "units.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// How many doubles lie between a and b (0 when equal).
double UlpsApart(double a, double b) {
    if (a == b) return 0.0;
    const double ulp = std::nextafter(std::fabs(a), INFINITY) - std::fabs(a);
    return std::fabs(a - b) / ulp;
}

TEST(Units, WholeAndHalfInchesAreExact) {
    struct Case {
        double millimetres, inches;
    };
    const Case cases[] = {{25.4, 1.0}, {-25.4, -1.0}, {50.8, 2.0},  {12.7, 0.5},       {254.0, 10.0},
                          {2.54, 0.1}, {0.254, 0.01}, {127.0, 5.0}, {25400.0, 1000.0}, {0.0, 0.0}};
    for (const Case& c : cases) {
        EXPECT_EQ(MillimetresToInches(c.millimetres), c.inches) << c.millimetres;
        EXPECT_EQ(InchesToMillimetres(c.inches), c.millimetres) << c.inches;
        EXPECT_EQ(TUnitScale::ToInch()(c.millimetres), c.inches) << c.millimetres;
        EXPECT_EQ(TUnitScale::ToMillimetre()(c.inches), c.millimetres) << c.inches;
    }
    // One square inch.
    EXPECT_EQ(TUnitScale::ToInch().Squared()(645.16), 1.0);
}

// The values an operator meets, with 0 to 5 decimals over the table's range, switched a hundred
// times each way: each comes back as it was or as its neighbouring double, never further.
TEST(Units, SwitchingThereAndBackDoesNotDrift) {
    int exact = 0, total = 0;
    for (int decimals = 0; decimals <= 5; ++decimals) {
        const double scale = std::pow(10.0, decimals);
        for (int k = -99991; k <= 99991; k += 17) {
            // The double nearest the decimal k * 10^-decimals (both operands are exact).
            const double value = k / scale;
            for (const bool millimetresFirst : {true, false}) {
                const TUnitScale there = TUnitScale::Switch(millimetresFirst);
                const TUnitScale back = TUnitScale::Switch(!millimetresFirst);
                double switched = value;
                for (int n = 0; n < 100; ++n) {
                    switched = back(there(switched));
                    ASSERT_LE(UlpsApart(switched, value), 1.0)
                        << value << (millimetresFirst ? " mm" : " in") << " after " << n + 1 << " switches";
                }
                exact += switched == value;
                ++total;
            }
        }
    }
    // Most come back exactly.
    EXPECT_GT(exact, total * 3 / 4);
}

} // namespace
