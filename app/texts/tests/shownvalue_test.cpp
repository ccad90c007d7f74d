#include "droformat.h"
#include "kdmessage.h"
#include "shownvalue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class ShownRule : public ::testing::Test {
protected:
    void TearDown() override { MessageTable().NumberFormat = "0.000"; }
};

// At every display size a value one unit of the last shown digit beyond a limit is out, by that
// unit; one unit inside, or equal to the limit once shown, is in. Single precision failed these
// from 16384 at 3 digits, 1024 at 4 and 128 at 5.
TEST_F(ShownRule, LastDigitDecidesAtEverySize) {
    for (int digits : {3, 4, 5}) {
        MessageTable().NumberFormat = DroFormat(digits);
        const double unit = std::pow(10.0, -digits);
        for (double limit : {1.0, 128.5, 1024.25, 16384.75, 70685.834, 524288.125, 999999.0}) {
            SCOPED_TRACE(::testing::Message() << digits << " digits, limit " << limit);
            const TShownVerdict above = JudgeShown(limit + unit, limit - 1.0, limit);
            ASSERT_TRUE(above.Judged);
            EXPECT_TRUE(above.Out);
            EXPECT_NEAR(above.Excess, unit, unit * 1e-3);
            EXPECT_FALSE(JudgeShown(limit, limit - 1.0, limit).Out);
            EXPECT_FALSE(JudgeShown(limit - unit, limit - 1.0, limit).Out);
            // Rounded to the limit when shown: inside.
            EXPECT_FALSE(JudgeShown(limit + 0.4 * unit, limit - 1.0, limit).Out);

            const TShownVerdict below = JudgeShown(-limit - unit, -limit, -limit + 1.0);
            EXPECT_TRUE(below.Out);
            EXPECT_NEAR(below.Excess, -unit, unit * 1e-3);
            EXPECT_FALSE(JudgeShown(-limit, -limit, -limit + 1.0).Out);
        }
    }
}

TEST_F(ShownRule, ExampleOfTheAreaAndOfTheTwoWindows) {
    EXPECT_TRUE(JudgeShown(70685.835, std::nullopt, 70685.834).Out);
    // 10.0504 is shown as 10.050: on the limit, inside.
    EXPECT_FALSE(JudgeShown(10.0504, 9.95, 10.05).Out);
    EXPECT_TRUE(JudgeShown(10.0506, 9.95, 10.05).Out);
    // The display's own rounding of the double 2.0005 (2.000499...) is 2.001.
    EXPECT_EQ(ShownValue(2.0005), 2.001);
}

TEST_F(ShownRule, ZoneFromZero) {
    const TShownVerdict met = JudgeZone(0.004, 0.010);
    EXPECT_TRUE(met.Judged);
    EXPECT_FALSE(met.Out);
    EXPECT_EQ(met.Excess, 0.0);
    EXPECT_FALSE(JudgeZone(0.010, 0.010).Out);
    const TShownVerdict beyond = JudgeZone(0.012, 0.010);
    EXPECT_TRUE(beyond.Out);
    EXPECT_NEAR(beyond.Excess, 0.002, 1e-12);
}

TEST_F(ShownRule, NothingJudgedWithoutAShownNumber) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(JudgeShown(std::nan(""), 0.0, 1.0).Judged);
    EXPECT_FALSE(JudgeShown(0.5, -inf, 1.0).Judged);
    EXPECT_FALSE(ShownValue(inf).has_value());
    EXPECT_TRUE(JudgeShown(0.5, std::nullopt, std::nullopt).Judged);
}

} // namespace
