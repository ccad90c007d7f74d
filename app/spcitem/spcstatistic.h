#pragma once
// One SPC item: the values of one quantity grouped into subgroups of 2 to 6, the statistics of
// every completed subgroup, the lines of the X-R, Xm-R, X-S and X-Rm charts and the capability
// indices. A plain value type: the SPC window's list, its working item and every step of the
// measurement program hold items by value.

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

// Control-chart factors for one subgroup size.
struct TSpcConstants {
    double A2 = 0, A3 = 0, B3 = 0, B4 = 0, D3 = 0, D4 = 0, E2 = 0, m3 = 0, InvD2 = 0;
};

// The lines of one chart pair: location chart, then dispersion chart.
struct TSpcLimits {
    double CentreX = 0, UpperX = 0, LowerX = 0, CentreR = 0, UpperR = 0, LowerR = 0;
};

// Smallest and largest subgroup size; a record holds at most SpcMaxSize values.
inline constexpr std::int32_t SpcMinSize = 2;
inline constexpr std::int32_t SpcMaxSize = 6;
// Largest magnitude of a value an item takes, by AddValue and from its file alike, so every item
// that was kept can be saved and read back; every figure of such values stays finite.
inline constexpr double SpcLargestValue = 1e150;
// Whether an item can keep the value: finite and within SpcLargestValue.
inline bool SpcValueAccepted(double value) {
    return value >= -SpcLargestValue && value <= SpcLargestValue;
}

// The factor rows for n = 2 … 6 as the system has always stored them (D4 2.575 and 2.115, m3 1.09
// differ in the last digit from common tables; results must stay comparable with older figures).
extern const TSpcConstants SpcConstantTable[5];

// One subgroup record.
struct TSpcBasicMember {
    TSpcBasicMember();

    std::int32_t Size = 5;
    double Max = 0, Min = 0, Mean = 0, Median = 0;
    double MedianCentre = 0;
    double GrandMean = 0;
    double Range = 0;
    double MeanRange = 0;
    double StdDev = 0;
    double MeanStdDev = 0;
    double MovingRange[6] = {};
    double SampleStdDev = 0;
    TSpcConstants Constants;
    TSpcLimits XRLimits, XmRLimits, XSLimits;
    TSpcLimits PointLimits[6];
    TSpcConstants ConstantTable[5];
    double Capability[5] = {}; // spare, Ca, Cp, Cpk, spare
    double Values[6] = {};
    double LastValue = 0;
};

struct TSpcBasicStatistic : TSpcBasicMember {
    // Set once the X-Rm lines of the item's first completed subgroup were computed.
    bool XRmStarted = false;
};

class TSpcStatistic : public TSpcBasicStatistic {
public:
    std::string ItemName;
    std::string QuantityName;
    std::int32_t SubgroupSize = 5;
    std::int32_t ElementNumber = 0;
    double Nominal = 0;
    double UpperTolerance = 0;
    double LowerTolerance = 0;
    double UpperLimit = 0, LowerLimit = 0;
    std::int32_t OpenCount = 0;
    std::int32_t TotalCount = 0;
    std::int32_t OutCount = 0;
    double OutRatio = 0;
    std::vector<TSpcBasicStatistic> Subgroups;

    // Adds one value: true when it completed a subgroup (a record was appended and every figure
    // refreshed). A value the item cannot keep (SpcValueAccepted), or an item whose size is
    // outside 2..6, takes nothing and answers false; callers that take outside values check
    // SpcValueAccepted first and tell the operator.
    bool AddValue(double value);

    // Whether the value lies outside the limits as the operator sees them (the one rule of
    // shownvalue.h, at the display digits): a value shown equal to a limit is inside. Every
    // verdict on an item's values (its count, the data grid, the inspection forms) is this one.
    bool IsOutside(double value) const;
    // OutCount and OutRatio counted again over every stored value, at the display digits of now.
    void CountOutside();

    // Back to an empty definition; the two names stay.
    void Clear();

    // Recomputes every figure from the stored values (records and open subgroup), keeping the
    // definition and the counts; for code that removed values or records.
    void Rebuild();

    // The item's lines of the SPC file: names, definition, counts and values, reals with 12
    // significant digits.
    void WriteToStream(std::ostream& out) const;
    // Reads those lines into this item and rebuilds it. False on a malformed or truncated item
    // (stream failbit set); the item is then unusable and is to be dropped.
    bool ReadFromStream(std::istream& in);

private:
    // Running sums over all values added so far, in the order they were added; they replace the
    // re-summing of every stored value at each new value with the very same figures.
    struct TRunning {
        double SumValues = 0;      // every value
        double SumMovingRange = 0; // moving ranges from the item's second value on
        double FirstValue = 0;     // shift of the deviation sums
        double SumShifted = 0;     // sum of (x - FirstValue)
        // Sum of ((x - FirstValue) / 2^SquareScale)^2, the scale the power of two above the
        // largest deviation so far: the sum cannot overflow however many values there are, and
        // scaling by powers of two leaves the figures as an unscaled sum would give them.
        double SumShiftedSq = 0;
        int SquareScale = 0;
        double SumMean = 0, SumRange = 0, SumMedian = 0, SumStdDev = 0; // over records
        double OpenValueSums[6] = {}; // SumValues after each value of the open subgroup
        double OpenRangeSums[6] = {}; // SumMovingRange after each value of the open subgroup
        std::int64_t Count = 0;       // values taken
    };

    bool SizeUsable() const;
    void TakeValue(double value);
    void CompleteSubgroup();
    void ComputeSubgroupStatistics();
    void StartXRmLines(TSpcBasicStatistic& first) const;
    void UpdateCumulative();
    void ResetFigures();

    TRunning running_;
};
