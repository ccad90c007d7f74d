/*
 * Checks the control chart figures of an item as values are added one at a time: subgroup figures,
 * chart lines, capability and the count outside the limits. Small cases use numbers that can be
 * worked out by hand, while Reference re-sums all values from the start and is compared with the
 * running item over long random series. The last tests remove records and demand the figures that
 * the remaining values alone would give. Many comparisons are exact, so even the order of
 * additions inside an item matters.
 */
#include "spcstatistic.h"

#include "kdmessage.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <gtest/gtest.h>

namespace {

// The upper limit comes before the lower one, here and in Case and Reference.
TSpcStatistic Item(int size, double upper, double lower, double nominal = 0) {
    TSpcStatistic item;
    item.SubgroupSize = size;
    item.UpperLimit = upper;
    item.LowerLimit = lower;
    item.Nominal = nominal;
    return item;
}

// Whether a value was taken or completed a subgroup is not looked at; tests that need it call
// AddValue themselves.
void AddAll(TSpcStatistic& item, const std::vector<double>& values) {
    for (double v : values)
        item.AddValue(v);
}

// The expected six are centre, upper and lower line of the value chart, then the same three of the
// range or deviation chart.
void ExpectLimits(const TSpcLimits& l, const std::array<double, 6>& want, double tol = 1e-9) {
    EXPECT_NEAR(l.CentreX, want[0], tol);
    EXPECT_NEAR(l.UpperX, want[1], tol);
    EXPECT_NEAR(l.LowerX, want[2], tol);
    EXPECT_NEAR(l.CentreR, want[3], tol);
    EXPECT_NEAR(l.UpperR, want[4], tol);
    EXPECT_NEAR(l.LowerR, want[5], tol);
}

TEST(SpcStatistic, FiveValuesCompleteOneSubgroupWithItsFigures) {
    TSpcStatistic item = Item(5, 4.5, 1.5);
    for (int v = 1; v <= 4; ++v)
        EXPECT_FALSE(item.AddValue(v));
    EXPECT_TRUE(item.AddValue(5));
    // 1 and 5 lie beyond 1.5 and 4.5, so 2 of 5 are outside.
    EXPECT_EQ(item.OutCount, 2);
    EXPECT_DOUBLE_EQ(item.OutRatio, 0.4);
    ASSERT_EQ(item.Subgroups.size(), 1u);
    const TSpcBasicStatistic& r = item.Subgroups[0];
    EXPECT_EQ(r.Max, 5);
    EXPECT_EQ(r.Min, 1);
    EXPECT_EQ(r.Mean, 3);
    EXPECT_EQ(r.Median, 3);
    EXPECT_EQ(r.Range, 4);
    EXPECT_DOUBLE_EQ(r.StdDev, std::sqrt(2.5));
    EXPECT_DOUBLE_EQ(r.SampleStdDev, std::sqrt(2.5));
    // With mean 3 and range 4 the lines are 3 ± 0.577 * 4 = 5.308 and 0.692, and the upper range
    // line is 2.115 * 4 = 8.46.
    ExpectLimits(r.XRLimits, {3, 5.308, 0.692, 4, 8.46, 0});
    // The median chart widens the mean chart's half-width by m3 = 1.198.
    ExpectLimits(r.XmRLimits, {3, 3 + 2.764984, 3 - 2.764984, 4, 8.46, 0});
    EXPECT_EQ(r.Capability[1], 0);
    // The mean 3 is midway between the limits, so the offset figure is 0 and the two capability
    // figures agree: (4.5 - 1.5) / (6 * s), where s is the range 4 times the InvD2 factor for size
    // 5.
    EXPECT_NEAR(r.Capability[2], 0.290765, 1e-6);
    EXPECT_NEAR(r.Capability[3], 0.290765, 1e-6);
    EXPECT_EQ(r.Capability[0], 0);
    EXPECT_EQ(r.Capability[4], 0);
    // The nominal is 0 here, so the tolerances equal the limits.
    EXPECT_DOUBLE_EQ(item.UpperTolerance, 4.5);
    EXPECT_DOUBLE_EQ(item.LowerTolerance, 1.5);
    // The factor rows keep their historic last digits.
    EXPECT_EQ(SpcConstantTable[1].D4, 2.575);
    EXPECT_EQ(SpcConstantTable[3].D4, 2.115);
    EXPECT_EQ(SpcConstantTable[2].m3, 1.09);
    EXPECT_EQ(r.Constants.A2, 0.577);
}

// The X-S chart's deviation lines take B3 and B4 (B3 differs from D3 only at n = 6); values 1 to n
// have the standard deviation sqrt(n (n + 1) / 12).
TEST(SpcStatistic, TheDeviationChartTakesItsOwnFactorsAtEverySize) {
    struct Row {
        int n;
        double A3, B3, B4;
    };
    const Row rows[] = {{2, 2.659, 0, 3.267}, {3, 1.954, 0, 2.568}, {4, 1.628, 0, 2.266},
                        {5, 1.427, 0, 2.089}, {6, 1.287, 0.03, 1.97}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.n);
        TSpcStatistic item = Item(row.n, 100, -100);
        for (int v = 1; v <= row.n; ++v)
            item.AddValue(v);
        ASSERT_EQ(item.Subgroups.size(), 1u);
        // For n = 6 the mean is 3.5 and s = sqrt(42 / 12) = 1.8708, which puts the upper line at
        // 3.5 + 1.287 * 1.8708 = 5.908.
        const double mean = (row.n + 1) / 2.0, s = std::sqrt(row.n * (row.n + 1) / 12.0);
        ExpectLimits(item.Subgroups[0].XSLimits,
                     {mean, mean + row.A3 * s, mean - row.A3 * s, s, row.B4 * s, row.B3 * s});
    }
}

// The check runs once, after all values have been added.
struct Case {
    const char* name;
    int size;
    double upper, lower;
    std::vector<double> values;
    std::function<void(const TSpcStatistic&)> check;
};

TEST(SpcStatistic, CasesOfTheItem) {
    // The cases with equal values or equal limits are those where a plain formula would divide by
    // zero; the item gives a fixed 0 or 1 there.
    const std::vector<Case> cases = {
        {"even median is the mean of the middle values", 4, 10, 0, {1, 2, 3, 4},
         [](const TSpcStatistic& s) { EXPECT_EQ(s.Subgroups.back().Median, 2.5); }},
        {"median of two", 2, 10, 0, {7, 5},
         [](const TSpcStatistic& s) { EXPECT_EQ(s.Subgroups.back().Median, 6); }},
        {"limit values are inside", 3, 2, 1, {1, 2, 1.5},
         [](const TSpcStatistic& s) { EXPECT_EQ(s.OutCount, 0); }},
        {"equal values 10.01", 5, 11, 9, std::vector<double>(5, 10.01),
         [](const TSpcStatistic& s) {
             const auto& r = s.Subgroups.back();
             EXPECT_EQ(r.Range, 0);
             EXPECT_EQ(r.StdDev, 0);
             EXPECT_EQ(r.Capability[2], 0);
             EXPECT_EQ(r.Capability[3], 0);
         }},
        {"equal values 0.1 over two subgroups", 5, 1, 0, std::vector<double>(10, 0.1),
         [](const TSpcStatistic& s) {
             // 0.1 has no exact binary form, and ten of them add up to slightly less than 1. A
             // deviation taken from that rounded mean would be tiny but not 0, and the capability
             // enormous, so exact zeros are demanded.
             const auto& r = s.Subgroups.back();
             EXPECT_EQ(r.StdDev, 0);
             EXPECT_EQ(r.MeanStdDev, 0);
             EXPECT_EQ(r.SampleStdDev, 0);
             EXPECT_EQ(r.Capability[2], 0);
             EXPECT_EQ(r.Capability[3], 0);
         }},
        {"upper equal to lower", 2, 5, 5, {4, 6},
         [](const TSpcStatistic& s) { EXPECT_EQ(s.Subgroups.back().Capability[1], 1.0); }},
        {"moving ranges across subgroups", 2, 10, 0, {1, 4, 6},
         [](const TSpcStatistic& s) {
             // The very first value has no predecessor and gets 0. The 6 opens the second
             // subgroup, yet its moving range is |6 - 4| = 2, and the open mean (1 + 4 + 6) / 3
             // also covers the full subgroup.
             EXPECT_EQ(s.Subgroups[0].MovingRange[0], 0);
             EXPECT_EQ(s.Subgroups[0].MovingRange[1], 3);
             EXPECT_EQ(s.MovingRange[0], 2);
             EXPECT_EQ(s.OpenCount, 1);
             EXPECT_DOUBLE_EQ(s.PointLimits[0].CentreX, 11.0 / 3);
         }},
        {"first-record X-Rm lines", 3, 10, 0, {1, 3, 2},
         [](const TSpcStatistic& s) {
             const auto& r = s.Subgroups[0];
             ExpectLimits(r.PointLimits[0], {1, 0, 0, 0, 0, 0});
             ExpectLimits(r.PointLimits[1], {2, 2 + 2.66 * 2, 2 - 2.66 * 2, 2, 3.267 * 2, 0});
             ExpectLimits(r.PointLimits[2], {2, 2 + 2.66 * 1.5, 2 - 2.66 * 1.5, 1.5, 3.267 * 1.5, 0});
             EXPECT_TRUE(s.XRmStarted);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSpcStatistic item = Item(c.size, c.upper, c.lower);
        AddAll(item, c.values);
        c.check(item);
    }
}

TEST(SpcStatistic, ClearStartsAnEmptyDefinitionThatComputesItsFirstLinesAgain) {
    TSpcStatistic item = Item(3, 10, 0, 5);
    item.ItemName = "D1";
    AddAll(item, {1, 3, 2, 4});
    item.Clear();
    EXPECT_TRUE(item.Subgroups.empty());
    EXPECT_EQ(item.TotalCount, 0);
    EXPECT_EQ(item.OpenCount, 0);
    EXPECT_EQ(item.OutCount, 0);
    EXPECT_EQ(item.SubgroupSize, 5);
    EXPECT_EQ(item.ElementNumber, 1);
    EXPECT_EQ(item.UpperLimit, 0);
    EXPECT_EQ(item.Nominal, 0);
    EXPECT_EQ(item.ItemName, "D1");
    EXPECT_EQ(item.Values[0], 0);
    EXPECT_EQ(item.MovingRange[1], 0);
    EXPECT_FALSE(item.XRmStarted);

    // Clear has put the size back to 5, so without this line three values would complete no
    // subgroup and Subgroups[0] would not exist.
    item.SubgroupSize = 3;
    item.UpperLimit = 10;
    AddAll(item, {1, 3, 2});
    EXPECT_EQ(item.Subgroups[0].PointLimits[1].CentreR, 2);
    // 0 and not |1 - 4| = 3: the last value before Clear must not count as the predecessor.
    EXPECT_EQ(item.Subgroups[0].MovingRange[0], 0);
}

TEST(SpcStatistic, XRmLinesOfTheLastRecordUseTheMovingRangeFactors) {
    TSpcStatistic item = Item(3, 11, 9);
    // The moving ranges 0.02, 0.03, 0.02, 0.02 and 0.03 average 0.12 / 5 = 0.024, and the mean is
    // 60.05 / 6 = 10.008333. The upper line is 10.008333 + 2.66 * 0.024 = 10.072173.
    AddAll(item, {10.00, 10.02, 9.99, 10.01, 10.03, 10.00});
    ASSERT_EQ(item.Subgroups.size(), 2u);
    ExpectLimits(item.Subgroups[1].PointLimits[2], {10.008333, 10.072173, 9.944493, 0.024, 0.078408, 0}, 1e-6);
}

TEST(SpcStatistic, ValuesAnItemCannotKeepOrAnUnusableSizeAreNotTaken) {
    TSpcStatistic item = Item(2, 1, 0);
    EXPECT_FALSE(item.AddValue(std::nan("")));
    EXPECT_FALSE(item.AddValue(std::numeric_limits<double>::infinity()));
    // Beyond what its file can hold: refused as the reader refuses it.
    EXPECT_FALSE(item.AddValue(1e200));
    // The bound of 1e150 is itself accepted, in either sign; anything larger in size is not.
    EXPECT_FALSE(item.AddValue(-1.0000001e150));
    EXPECT_FALSE(SpcValueAccepted(-1e200));
    EXPECT_TRUE(SpcValueAccepted(-1e150));
    EXPECT_EQ(item.TotalCount, 0);
    EXPECT_EQ(item.OpenCount, 0);
    item.SubgroupSize = 7;
    EXPECT_FALSE(item.AddValue(0.5));
    EXPECT_EQ(item.TotalCount, 0);
    item.SubgroupSize = 2;
    EXPECT_FALSE(item.AddValue(0.5));
    EXPECT_TRUE(item.AddValue(0.6));
    // A NaN or infinity that had entered a running sum would still be in it and spoil this mean.
    EXPECT_TRUE(std::isfinite(item.Subgroups[0].GrandMean));
}

// One rule with the element records: values and limits compared as shown at the display digits,
// so a value shown equal to a limit is inside.
TEST(SpcStatistic, TheUnqualifiedCountJudgesValuesAsShown) {
    TSpcStatistic item = Item(5, 10.05, 9.95, 10);
    // At three decimals 10.0504 shows as 10.050 and 9.9496 as 9.950, both equal to a limit and so
    // inside. 10.0506 shows as 10.051 and 9.9494 as 9.949, which with 70685.835 makes three
    // outside.
    for (double v : {10.0504, 10.0506, 9.9496, 9.9494, 70685.835})
        item.AddValue(v);
    EXPECT_EQ(item.OutCount, 3);
    EXPECT_FALSE(item.IsOutside(10.0504));
    EXPECT_TRUE(item.IsOutside(10.0506));
    TKdMessage& texts = MessageTable();
    texts.NumberFormat = "0.0000";
    // The count is stored in the item, so a changed format takes effect only once the values are
    // counted again.
    item.CountOutside();
    EXPECT_EQ(item.OutCount, 5); // 10.0504 and 9.9496 show beyond their limits now
    EXPECT_DOUBLE_EQ(item.OutRatio, 1.0);
    // The table is shared by the whole program, so the format is put back for the tests that
    // follow.
    texts.NumberFormat = "0.000";
    item.CountOutside();
    EXPECT_EQ(item.OutCount, 3);
}

// The squares of values at the edge of the range are summed scaled: the standard deviations come
// out right, and as an unscaled sum gives them wherever that sum stays finite.
TEST(SpcStatistic, StandardDeviationsAtTheEdgeOfTheRange) {
    TSpcStatistic edge = Item(2, 1e150, -1e150);
    for (int i = 0; i < 20; ++i)
        edge.AddValue(i % 2 ? -1e150 : 1e150);
    ASSERT_EQ(edge.Subgroups.size(), 10u);
    EXPECT_NEAR(edge.Subgroups.back().StdDev / 1e150, std::sqrt(2.0), 1e-12);
    // The mean is 0 and each of the 20 squares is 1e300, so the variance is 20 / 19 * 1e300.
    EXPECT_NEAR(edge.Subgroups.back().SampleStdDev / 1e150, std::sqrt(20.0 / 19.0), 1e-12);

    const std::vector<double> values{3.25, -1.5, 7.0, 0.125, 2.0, 9.5, -4.0, 1.0, 6.5, 0.0};
    TSpcStatistic plain = Item(5, 100, -100), scaled = Item(5, 100, -100);
    for (double v : values) {
        plain.AddValue(v);
        // Multiplying by a power of two changes only the exponent, so the scaled result must match
        // to the last bit. The largest value, 9.5 * 2^490, is about 3e148 and still within the
        // accepted range.
        scaled.AddValue(std::ldexp(v, 490));
    }
    EXPECT_EQ(scaled.Subgroups.back().SampleStdDev, std::ldexp(plain.Subgroups.back().SampleStdDev, 490));
}

// The figures as the item defines them, re-summing every stored value in the order added.
struct Reference {
    int S;
    double U, L;
    std::vector<double> x, mr;
    std::vector<TSpcBasicStatistic> records; // Mean, Range, Median, StdDev of each record

    // A failed ASSERT leaves only this function, not the test that called it. With S = 5 and 13
    // values it expects 2 records and 3 open values.
    void Check(const TSpcStatistic& item) const {
        const std::size_t c = records.size();
        ASSERT_EQ(item.Subgroups.size(), c);
        ASSERT_EQ(item.OpenCount, static_cast<int>(x.size() % S));
        ASSERT_EQ(item.TotalCount, static_cast<int>(x.size()));
        // Running mean at every open position.
        for (int k = 0; k < item.OpenCount; ++k) {
            double sum = 0;
            for (std::size_t i = 0; i <= c * S + k; ++i)
                sum += x[i];
            EXPECT_EQ(item.PointLimits[k].CentreX, sum / (c * S + k + 1));
        }
        // With one record the first point has g = 0, and the mean moving range below would divide
        // by zero.
        if (c < 2) return;
        const TSpcBasicStatistic& last = item.Subgroups.back();
        double means = 0, ranges = 0, medians = 0, devs = 0;
        for (const auto& r : records) {
            means += r.Mean;
            ranges += r.Range;
            medians += r.Median;
            devs += r.StdDev;
        }
        EXPECT_EQ(last.GrandMean, means / c);
        EXPECT_EQ(last.MeanRange, ranges / c);
        EXPECT_EQ(last.MedianCentre, medians / c);
        EXPECT_EQ(last.MeanStdDev, devs / c);
        for (int j = 0; j < S; ++j) {
            // g is the index of point j of the last record in the whole series. The g + 1 values
            // up to it have g moving ranges between them, so that sum starts at 1 and skips the
            // placeholder mr[0].
            const std::size_t g = (c - 1) * S + j;
            double m = 0, r = 0;
            for (std::size_t i = 0; i <= g; ++i)
                m += x[i];
            for (std::size_t i = 1; i <= g; ++i)
                r += mr[i];
            m /= g + 1;
            r /= g;
            EXPECT_EQ(last.PointLimits[j].CentreX, m);
            EXPECT_EQ(last.PointLimits[j].UpperX, m + 2.66 * r);
            EXPECT_EQ(last.PointLimits[j].CentreR, r);
        }
        const std::size_t n = c * S;
        double G = 0;
        for (std::size_t i = 0; i < n; ++i)
            G += x[i];
        G /= n;
        double squares = 0;
        for (std::size_t i = 0; i < n; ++i)
            squares += (x[i] - G) * (x[i] - G);
        const double sample = std::sqrt(squares / (n - 1));
        // Only this figure is compared with a relative tolerance, as the item need not sum the
        // squares the way this loop does.
        EXPECT_NEAR(last.SampleStdDev, sample, 1e-12 * sample);
        const double s = last.MeanRange * SpcConstantTable[S - 2].InvD2;
        EXPECT_EQ(last.Capability[1], (G - (U + L) * 0.5) / ((U - L) * 0.5));
        EXPECT_EQ(last.Capability[2], (U - L) / (6 * s));
        // The capability towards the nearer limit, so it falls below the one above once the mean
        // is off centre.
        EXPECT_EQ(last.Capability[3], std::min((U - G) / (3 * s), (G - L) / (3 * s)));
    }
};

TEST(SpcStatistic, RandomRunsMatchARe_summingReference) {
    std::mt19937 rng(20261218);
    for (int S = 2; S <= 6; ++S) {
        SCOPED_TRACE(S);
        std::normal_distribution<double> noise(150.0003, 0.002);
        TSpcStatistic item = Item(S, 150.005, 149.996, 150);
        Reference ref{S, 150.005, 149.996, {}, {}, {}};
        // Sizes 3 to 6 end with open values, 203 values at size 5 making 40 records and 3 open;
        // size 2 ends on a full record, 82 values making 41.
        const int count = 40 * S + S / 2 + 1;
        for (int i = 0; i < count; ++i) {
            const double v = std::round(noise(rng) * 1e5) / 1e5;
            const bool done = item.AddValue(v);
            ref.mr.push_back(ref.x.empty() ? 0.0 : std::fabs(v - ref.x.back()));
            ref.x.push_back(v);
            EXPECT_EQ(done, ref.x.size() % S == 0);
            if (done) {
                // The subgroup's own figures, from its values.
                std::vector<double> g(ref.x.end() - S, ref.x.end());
                const auto& r = item.Subgroups.back();
                // Summed before the sort, in the order added, because another order could round
                // differently and the mean is compared exactly.
                double sum = 0;
                for (double value : g)
                    sum += value;
                std::sort(g.begin(), g.end());
                EXPECT_EQ(r.Mean, sum / S);
                EXPECT_EQ(r.Range, g.back() - g.front());
                EXPECT_EQ(r.Median, S % 2 ? g[S / 2] : 0.5 * (g[S / 2 - 1] + g[S / 2]));
                double squares = 0;
                for (double value : g)
                    squares += (value - r.Mean) * (value - r.Mean);
                EXPECT_NEAR(r.StdDev, std::sqrt(squares / (S - 1)), 1e-12);
                // The record must be stored before Check runs below, which expects as many records
                // here as in the item. Its figures have just been verified against the values.
                ref.records.push_back(r);
            }
            if (i % 7 == 0 || done) ref.Check(item);
        }
        ref.Check(item);
    }
}

} // namespace

namespace {

TEST(SpcStatistic, RebuildAfterRemovingARecordEqualsFeedingTheValuesLeft) {
    const std::vector<double> values = {5.1, 5.3, 4.9, 5.0, 5.2, 5.4, 4.8, 5.05};
    TSpcStatistic item = Item(3, 5.3, 4.9, 5.1);
    AddAll(item, values);
    item.Subgroups.erase(item.Subgroups.begin());
    // Erasing a record does not settle the total here: it is lowered by the three values removed
    // before Rebuild works out the rest.
    item.TotalCount -= 3;
    item.Rebuild();

    TSpcStatistic fed = Item(3, 5.3, 4.9, 5.1);
    AddAll(fed, std::vector<double>(values.begin() + 3, values.end()));
    ASSERT_EQ(item.Subgroups.size(), 1u);
    EXPECT_EQ(item.OpenCount, 2);
    EXPECT_EQ(item.TotalCount, 5);
    const auto& a = item.Subgroups[0];
    const auto& b = fed.Subgroups[0];
    // 5.0 now has no predecessor; before the removal its moving range was |5.0 - 4.9| = 0.1.
    EXPECT_EQ(a.MovingRange[0], 0); // the first record again
    EXPECT_EQ(a.PointLimits[2].UpperX, b.PointLimits[2].UpperX);
    EXPECT_EQ(a.Capability[3], b.Capability[3]);
    EXPECT_EQ(item.PointLimits[1].CentreX, fed.PointLimits[1].CentreX);
    EXPECT_EQ(item.MovingRange[1], fed.MovingRange[1]);
}

// The records are kept as their values: read in any order, after removals too, each has the
// figures it had when it was the newest.
TEST(SpcStatistic, RecordsReadInAnyOrderAreTheRecordsTheyWereWhenNewest) {
    for (int size : {2, 5, 6}) {
        SCOPED_TRACE(size);
        TSpcStatistic item = Item(size, 10.2, 9.8, 10);
        std::mt19937 random(size);
        std::normal_distribution<double> value(10, 0.1);
        std::vector<TSpcBasicStatistic> newest;
        // 41 * size - 1 values make 40 records and leave the open subgroup one value short.
        for (int i = 0; i < 41 * size - 1; ++i)
            if (item.AddValue(value(random))) newest.push_back(item.Subgroups.back());
        ASSERT_EQ(item.Subgroups.size(), 40u);
        // The order jumps back and forth so that a record cannot owe its figures to the one read
        // before it.
        for (std::size_t j : {39u, 0u, 17u, 16u, 15u, 32u, 31u, 33u, 1u})
            EXPECT_TRUE(item.Subgroups[j] == newest[j]) << j;
        std::size_t j = 0;
        for (const TSpcBasicStatistic& record : item.Subgroups)
            EXPECT_TRUE(record == newest[j++]) << j;
        EXPECT_EQ(j, 40u);

        // The last records taken off (as the window's delete does), the rest as they were.
        item.Subgroups.pop_back();
        item.Subgroups.pop_back();
        ASSERT_EQ(item.Subgroups.size(), 38u);
        EXPECT_TRUE(item.Subgroups.back() == newest[37]);
        EXPECT_TRUE(item.Subgroups[16] == newest[16]);
        // The first taken off: what follows is read as if fed from the second record on.
        TSpcStatistic fed = Item(size, 10.2, 9.8, 10);
        // The values are copied before the first record is erased, since erasing shifts the
        // indexes by one: fed's record 0 is item's record 1 here. Rebuild is not called, so the
        // erase alone must give the right figures.
        for (std::size_t r = 1; r < 38; ++r)
            for (int k = 0; k < size; ++k)
                fed.AddValue(item.Subgroups.ValuesOf(r)[k]);
        item.Subgroups.erase(item.Subgroups.begin());
        ASSERT_EQ(item.Subgroups.size(), 37u);
        for (std::size_t r : {36u, 0u, 16u, 20u})
            EXPECT_TRUE(item.Subgroups[r] == fed.Subgroups[r]) << r;
    }
}

} // namespace
