#include "spcstatistic.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

#include "shownvalue.h"
#include "textio.h"

const TSpcConstants SpcConstantTable[5] = {
    {1.88, 2.659, 0, 3.267, 0, 3.267, 2.66, 1.0, 0.8865},
    {1.023, 1.954, 0, 2.568, 0, 2.575, 1.772, 1.16, 0.5907},
    {0.729, 1.628, 0, 2.266, 0, 2.282, 1.457, 1.09, 0.4857},
    {0.577, 1.427, 0, 2.089, 0, 2.115, 1.29, 1.198, 0.4299},
    {0.483, 1.287, 0.03, 1.97, 0, 2.004, 1.184, 1.135, 0.3946},
};

namespace {

// A moving range always spans two values, so the X-Rm lines take the n = 2 factors whatever the
// subgroup size; the subgroup's own row would put a stable process far outside its lines.
const TSpcConstants& MovingRangeFactors() {
    return SpcConstantTable[0];
}

TSpcLimits XRmLines(double mean, double movingRange) {
    const TSpcConstants& f = MovingRangeFactors();
    return {mean, mean + f.E2 * movingRange, mean - f.E2 * movingRange,
            movingRange, f.D4 * movingRange, f.D3 * movingRange};
}

// The X-R, Xm-R and X-S lines of a record from its own averages and factors.
void SetChartLimits(TSpcBasicMember& r) {
    const TSpcConstants& f = r.Constants;
    const double rangeSpan = f.A2 * r.MeanRange;
    const double upperRange = f.D4 * r.MeanRange, lowerRange = f.D3 * r.MeanRange;
    r.XRLimits = {r.GrandMean, r.GrandMean + rangeSpan, r.GrandMean - rangeSpan, r.MeanRange, upperRange, lowerRange};
    const double medianSpan = f.m3 * rangeSpan;
    r.XmRLimits = {r.MedianCentre, r.MedianCentre + medianSpan, r.MedianCentre - medianSpan,
                   r.MeanRange, upperRange, lowerRange};
    const double deviationSpan = f.A3 * r.MeanStdDev;
    r.XSLimits = {r.GrandMean, r.GrandMean + deviationSpan, r.GrandMean - deviationSpan,
                  r.MeanStdDev, f.B4 * r.MeanStdDev, f.B3 * r.MeanStdDev};
}

// Standard deviation from a sum of deviations d and of their squares over n values, both taken
// in units of 2^scale. Taking the deviations from a value of the data keeps the difference of the
// two sums free of the cancellation that sum(x^2) - sum(x)^2/n suffers far from zero (equal
// values give exactly 0); the scale keeps the squares finite for every value an item takes.
double ShiftedStdDev(double sum, double sumSq, double n, int scale = 0) {
    const double scaledSum = std::ldexp(sum, -scale);
    const double q = sumSq - scaledSum * scaledSum / n;
    return q > 0 ? std::ldexp(std::sqrt(q / (n - 1)), scale) : 0.0;
}

// Adds d^2 to a sum of squares kept in units of 2^scale, raising the scale to the power of two
// above |d| first, so the sum stays below the count of values.
void AddScaledSquare(double d, double& sumSq, int& scale) {
    int exponent = 0;
    std::frexp(d, &exponent);
    if (d != 0.0 && exponent > scale) {
        sumSq = std::ldexp(sumSq, 2 * (scale - exponent));
        scale = exponent;
    }
    const double scaled = std::ldexp(d, -scale);
    sumSq += scaled * scaled;
}

// Line breaks would split the name over two lines of the file.
std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

// A figure as the SPC file keeps it: twelve significant digits. The tolerances the file holds are
// derived from the limits, so a limit read with more digits would give a saved file whose
// tolerances change at the next save.
double AsFileKeeps(double value) {
    std::ostringstream format;
    format.precision(12);
    std::string text;
    if (!tavro::FormatNumber(format, value, text)) return value;
    double kept = value;
    std::from_chars(text.data(), text.data() + text.size(), kept);
    return kept;
}

bool Refuse(std::istream& in) {
    in.setstate(std::ios::failbit);
    return false;
}

} // namespace

TSpcBasicMember::TSpcBasicMember() {
    std::copy(std::begin(SpcConstantTable), std::end(SpcConstantTable), ConstantTable);
}

bool TSpcStatistic::SizeUsable() const {
    return SubgroupSize >= SpcMinSize && SubgroupSize <= SpcMaxSize && OpenCount >= 0 &&
           OpenCount < SubgroupSize;
}

bool TSpcStatistic::AddValue(double value) {
    if (!SpcValueAccepted(value) || !SizeUsable() || TotalCount == std::numeric_limits<std::int32_t>::max())
        return false;
    if (TotalCount == 0) {
        UpperTolerance = UpperLimit - Nominal;
        LowerTolerance = LowerLimit - Nominal;
    }
    TotalCount += 1;
    if (IsOutside(value)) OutCount += 1;
    OutRatio = static_cast<double>(OutCount) / static_cast<double>(TotalCount);
    const bool completed = OpenCount == SubgroupSize - 1;
    TakeValue(value);
    return completed;
}

// The value joins the open subgroup: its moving range, the running mean at its position, and the
// subgroup's completion when it was the last one.
void TSpcStatistic::TakeValue(double value) {
    const int k = OpenCount;
    const std::size_t c = Subgroups.size();
    Values[k] = value;
    if (k > 0)
        MovingRange[k] = std::fabs(Values[k] - Values[k - 1]);
    else
        MovingRange[0] = c > 0 ? std::fabs(value - Subgroups.back().LastValue) : 0.0;

    TRunning& r = running_;
    if (r.Count == 0) r.FirstValue = value;
    r.Count += 1;
    r.SumValues += value;
    if (r.Count > 1) r.SumMovingRange += MovingRange[k];
    r.OpenValueSums[k] = r.SumValues;
    r.OpenRangeSums[k] = r.SumMovingRange;
    const double d = value - r.FirstValue;
    r.SumShifted += d;
    AddScaledSquare(d, r.SumShiftedSq, r.SquareScale);
    PointLimits[k].CentreX = r.SumValues / static_cast<double>(r.Count);

    if (k < SubgroupSize - 1) {
        OpenCount += 1;
        return;
    }
    CompleteSubgroup();
}

void TSpcStatistic::CompleteSubgroup() {
    OpenCount = 0;
    LastValue = Values[SubgroupSize - 1];
    Size = SubgroupSize;
    ComputeSubgroupStatistics();
    Subgroups.push_back(static_cast<const TSpcBasicStatistic&>(*this));
    UpdateCumulative();
}

void TSpcStatistic::ComputeSubgroupStatistics() {
    const int n = std::clamp(Size, SpcMinSize, SpcMaxSize);
    double sorted[6] = {};
    std::copy(Values, Values + n, sorted);
    std::sort(sorted, sorted + n);
    Max = sorted[n - 1];
    Min = sorted[0];
    // An even subgroup's median is the mean of its two middle values, which the median chart's
    // factors assume.
    Median = n % 2 == 1 ? sorted[n / 2] : 0.5 * (sorted[n / 2 - 1] + sorted[n / 2]);

    double sum = 0, shifted = 0, shiftedSq = 0;
    for (int i = 0; i < n; ++i) {
        sum += Values[i];
        const double d = Values[i] - Values[0];
        shifted += d;
        shiftedSq += d * d;
    }
    Mean = sum / n;
    GrandMean = Mean;
    MedianCentre = Median;
    StdDev = ShiftedStdDev(shifted, shiftedSq, n);
    MeanStdDev = StdDev;
    Range = Max - Min;
    MeanRange = Range;

    double squares = 0;
    for (int i = 0; i < n; ++i)
        squares += (Values[i] - Mean) * (Values[i] - Mean);
    SampleStdDev = std::sqrt(squares / (n - 1));

    Constants = ConstantTable[Size - SpcMinSize];
    SetChartLimits(*this);
    std::fill(std::begin(Capability), std::end(Capability), 0.0);
}

// X-Rm lines of the item's first record, position by position from its own values.
void TSpcStatistic::StartXRmLines(TSpcBasicStatistic& first) const {
    double sum = first.Values[0], ranges = 0;
    for (int j = 1; j < SubgroupSize; ++j) {
        sum += first.Values[j];
        ranges += first.MovingRange[j];
        first.PointLimits[j] = XRmLines(sum / (j + 1), ranges / j);
    }
}

// Figures over all records, into the newest one, from the running sums.
void TSpcStatistic::UpdateCumulative() {
    TSpcBasicStatistic& last = Subgroups.back();
    const double c = static_cast<double>(Subgroups.size());
    const double S = SubgroupSize;
    TRunning& r = running_;

    if (!XRmStarted) {
        StartXRmLines(Subgroups.front());
        XRmStarted = true;
    }
    const double grandMean = r.SumValues / (S * c);
    r.SumMean += last.Mean;
    r.SumRange += last.Range;
    r.SumMedian += last.Median;
    r.SumStdDev += last.StdDev;

    if (Subgroups.size() > 1) {
        last.GrandMean = r.SumMean / c;
        last.MeanRange = r.SumRange / c;
        last.MedianCentre = r.SumMedian / c;
        last.MeanStdDev = r.SumStdDev / c;
        for (int j = 0; j < SubgroupSize; ++j) {
            const double g = (c - 1) * S + j;
            last.PointLimits[j] = XRmLines(r.OpenValueSums[j] / (g + 1), r.OpenRangeSums[j] / g);
        }
        last.SampleStdDev = ShiftedStdDev(r.SumShifted, r.SumShiftedSq, S * c, r.SquareScale);
        SetChartLimits(last);
        std::fill(std::begin(last.Capability), std::end(last.Capability), 0.0);
    }

    const double U = UpperLimit, L = LowerLimit;
    const double sigma = last.MeanRange * Constants.InvD2;
    last.Capability[1] = U - L == 0 ? 1.0 : (grandMean - (U + L) * 0.5) / ((U - L) * 0.5);
    last.Capability[2] = last.MeanRange == 0 ? 0.0 : (U - L) / (6 * sigma);
    last.Capability[3] = sigma == 0 ? 0.0 : std::min((U - grandMean) / (3 * sigma), (grandMean - L) / (3 * sigma));
}

bool TSpcStatistic::IsOutside(double value) const {
    return JudgeShown(value, LowerLimit, UpperLimit).Out;
}

void TSpcStatistic::CountOutside() {
    OutCount = 0;
    for (const TSpcBasicStatistic& record : Subgroups)
        for (int i = 0; i < std::clamp(record.Size, 0, SpcMaxSize); ++i)
            if (IsOutside(record.Values[i])) ++OutCount;
    for (int i = 0; i < std::clamp(OpenCount, 0, SpcMaxSize); ++i)
        if (IsOutside(Values[i])) ++OutCount;
    OutRatio = TotalCount > 0 ? static_cast<double>(OutCount) / TotalCount : 0.0;
}

void TSpcStatistic::ResetFigures() {
    static_cast<TSpcBasicStatistic&>(*this) = TSpcBasicStatistic();
    Subgroups.clear();
    OpenCount = 0;
    running_ = TRunning();
}

void TSpcStatistic::Clear() {
    ResetFigures();
    SubgroupSize = 5;
    ElementNumber = 1;
    Nominal = UpperTolerance = LowerTolerance = UpperLimit = LowerLimit = 0;
    TotalCount = OutCount = 0;
}

void TSpcStatistic::Rebuild() {
    if (!SizeUsable()) return;
    std::vector<double> values;
    values.reserve(Subgroups.size() * SubgroupSize + OpenCount);
    for (const TSpcBasicStatistic& record : Subgroups)
        values.insert(values.end(), record.Values, record.Values + std::clamp(record.Size, 0, SpcMaxSize));
    values.insert(values.end(), Values, Values + OpenCount);
    ResetFigures();
    Constants = ConstantTable[SubgroupSize - SpcMinSize];
    for (double value : values)
        TakeValue(value);
}

void TSpcStatistic::WriteToStream(std::ostream& out) const {
    using tavro::WriteLine;
    const auto flags = out.flags();
    const auto precision = out.precision();
    // Twelve digits keep a subgroup 150.0000 … 150.0004 apart; the general notation keeps short
    // values as they were always written.
    out.setf(std::ios::fmtflags(0), std::ios::floatfield);
    out.precision(12);
    WriteLine(out, OneLine(ItemName));
    WriteLine(out, OneLine(QuantityName));
    WriteLine(out, SubgroupSize);
    WriteLine(out, ElementNumber);
    WriteLine(out, Nominal);
    // An item without values has not derived its tolerances yet; the reader derives them.
    WriteLine(out, TotalCount > 0 ? UpperTolerance : UpperLimit - Nominal);
    WriteLine(out, TotalCount > 0 ? LowerTolerance : LowerLimit - Nominal);
    WriteLine(out, UpperLimit);
    WriteLine(out, LowerLimit);
    WriteLine(out, TotalCount);
    WriteLine(out, OutCount);
    WriteLine(out, static_cast<int>(Subgroups.size()));
    for (const TSpcBasicStatistic& record : Subgroups)
        for (int i = 0; i < std::clamp(record.Size, 0, SpcMaxSize); ++i)
            WriteLine(out, record.Values[i]);
    for (int i = 0; i < std::clamp(OpenCount, 0, SpcMaxSize); ++i)
        WriteLine(out, Values[i]);
    out.flags(flags);
    out.precision(precision);
}

bool TSpcStatistic::ReadFromStream(std::istream& in) {
    using tavro::ReadNumber;
    std::string rest;
    if (!tavro::ReadTextLine(in, rest) || !tavro::ReadTextLine(in, ItemName) ||
        !tavro::ReadTextLine(in, QuantityName))
        return Refuse(in);
    std::int32_t size = 0, total = 0, out = 0, records = 0;
    double upperTolerance = 0, lowerTolerance = 0;
    if (!ReadNumber(in, size)) return false;
    if (size < SpcMinSize || size > SpcMaxSize) return Refuse(in);
    if (!ReadNumber(in, ElementNumber) || !ReadNumber(in, Nominal) || !ReadNumber(in, upperTolerance) ||
        !ReadNumber(in, lowerTolerance) || !ReadNumber(in, UpperLimit) || !ReadNumber(in, LowerLimit))
        return false;
    if (!ReadNumber(in, total)) return false;
    if (total < 0) return Refuse(in);
    if (!ReadNumber(in, out)) return false;
    if (out < 0 || out > total) return Refuse(in);
    if (!ReadNumber(in, records)) return false;
    // Every value takes a line end and a digit at least; checked before anything is reserved.
    if (records != total / size || !tavro::CountFits(in, total, 2)) return Refuse(in);

    SubgroupSize = size;
    Nominal = AsFileKeeps(Nominal);
    UpperLimit = AsFileKeeps(UpperLimit);
    LowerLimit = AsFileKeeps(LowerLimit);
    ResetFigures();
    Constants = ConstantTable[size - SpcMinSize];
    UpperTolerance = UpperLimit - Nominal;
    LowerTolerance = LowerLimit - Nominal;
    Subgroups.reserve(records);
    for (std::int32_t i = 0; i < total; ++i) {
        double value = 0;
        if (!ReadNumber(in, value)) return false;
        // The values an item takes and no others, so a file read is one an item could write.
        if (!SpcValueAccepted(value)) return Refuse(in);
        TakeValue(value);
    }
    TotalCount = total;
    OutCount = out;
    OutRatio = total > 0 ? static_cast<double>(out) / total : 0.0;
    return true;
}
