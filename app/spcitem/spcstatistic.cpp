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

// Statistics of a subgroup record from its own values: extremes, median, mean, deviations,
// range, the factors of its size and the lines they give; no capability yet.
void ComputeSubgroupStatistics(TSpcBasicMember& r) {
    const int n = std::clamp(r.Size, SpcMinSize, SpcMaxSize);
    double sorted[6] = {};
    std::copy(r.Values, r.Values + n, sorted);
    std::sort(sorted, sorted + n);
    r.Max = sorted[n - 1];
    r.Min = sorted[0];
    // An even subgroup's median is the mean of its two middle values, which the median chart's
    // factors assume.
    r.Median = n % 2 == 1 ? sorted[n / 2] : 0.5 * (sorted[n / 2 - 1] + sorted[n / 2]);

    double sum = 0, shifted = 0, shiftedSq = 0;
    for (int i = 0; i < n; ++i) {
        sum += r.Values[i];
        const double d = r.Values[i] - r.Values[0];
        shifted += d;
        shiftedSq += d * d;
    }
    r.Mean = sum / n;
    r.GrandMean = r.Mean;
    r.MedianCentre = r.Median;
    r.StdDev = ShiftedStdDev(shifted, shiftedSq, n);
    r.MeanStdDev = r.StdDev;
    r.Range = r.Max - r.Min;
    r.MeanRange = r.Range;

    double squares = 0;
    for (int i = 0; i < n; ++i)
        squares += (r.Values[i] - r.Mean) * (r.Values[i] - r.Mean);
    r.SampleStdDev = std::sqrt(squares / (n - 1));

    r.Constants = SpcConstantTable[n - SpcMinSize];
    SetChartLimits(r);
    std::fill(std::begin(r.Capability), std::end(r.Capability), 0.0);
}

// X-Rm lines of the item's first record, position by position from its own values.
void StartXRmLines(TSpcBasicStatistic& first) {
    double sum = first.Values[0], ranges = 0;
    for (int j = 1; j < first.Size; ++j) {
        sum += first.Values[j];
        ranges += first.MovingRange[j];
        first.PointLimits[j] = XRmLines(sum / (j + 1), ranges / j);
    }
}

} // namespace

// Running sums

void TSpcSums::TakeValue(double value, double movingRange) {
    if (Count == 0) FirstValue = value;
    Count += 1;
    SumValues += value;
    if (Count > 1) SumMovingRange += movingRange;
    const double d = value - FirstValue;
    SumShifted += d;
    AddScaledSquare(d, SumShiftedSq, SquareScale);
}

void TSpcSums::TakeRecord(const TSpcBasicMember& record) {
    SumMean += record.Mean;
    SumRange += record.Range;
    SumMedian += record.Median;
    SumStdDev += record.StdDev;
}

// The records

TSpcSubgroups::const_iterator::const_iterator(const TSpcSubgroups* owner, std::size_t index)
    : owner_(owner), index_(index) {}

TSpcSubgroups::const_iterator::reference TSpcSubgroups::const_iterator::operator*() const {
    if (!made_) {
        after_ = sums_;
        record_ = owner_->Make(index_, after_);
        made_ = true;
    }
    return record_;
}

TSpcSubgroups::const_iterator& TSpcSubgroups::const_iterator::operator++() {
    if (made_)
        sums_ = after_;
    else
        owner_->Advance(index_, sums_);
    made_ = false;
    ++index_;
    return *this;
}

void TSpcSubgroups::Define(std::int32_t size, double upperLimit, double lowerLimit) {
    size_ = std::clamp(size, SpcMinSize, SpcMaxSize);
    upperLimit_ = upperLimit;
    lowerLimit_ = lowerLimit;
}

void TSpcSubgroups::Reserve(std::size_t records) {
    values_.reserve(records * static_cast<std::size_t>(size_));
    kept_.reserve(records / kStride + 1);
}

void TSpcSubgroups::Append(const double* values) {
    if (count_ == 0) kept_.assign(1, TSpcSums{});
    values_.insert(values_.end(), values, values + size_);
    ++count_;
    // The sums before the next record, when it starts a stride.
    if (count_ % kStride == 0) {
        TSpcSums sums = kept_.back();
        for (std::size_t i = count_ - kStride; i < count_; ++i)
            Advance(i, sums);
        kept_.push_back(sums);
    }
}

TSpcSums TSpcSubgroups::SumsBefore(std::size_t index) const {
    const std::size_t m = std::min(index / kStride, kept_.size() - 1);
    TSpcSums sums = kept_[m];
    for (std::size_t i = m * kStride; i < index; ++i)
        Advance(i, sums);
    return sums;
}

namespace {

// What one subgroup adds to the sums, and its own figures: values, moving ranges against the
// value before each (the item's first value has none), the running mean at each position and the
// subgroup's statistics. The sums after each value go to valueSums and rangeSums.
void TakeSubgroup(const double* values, const double* previous, std::int32_t size, TSpcSums& sums,
                  TSpcBasicStatistic& r, double* valueSums, double* rangeSums) {
    r.Size = size;
    std::copy(values, values + size, r.Values);
    for (int k = 0; k < size; ++k) {
        r.MovingRange[k] = k > 0      ? std::fabs(values[k] - values[k - 1])
                           : previous ? std::fabs(values[0] - *previous)
                                      : 0.0;
        sums.TakeValue(values[k], r.MovingRange[k]);
        valueSums[k] = sums.SumValues;
        rangeSums[k] = sums.SumMovingRange;
        r.PointLimits[k].CentreX = sums.SumValues / static_cast<double>(sums.Count);
    }
    r.LastValue = values[size - 1];
    ComputeSubgroupStatistics(r);
    sums.TakeRecord(r);
}

} // namespace

void TSpcSubgroups::Advance(std::size_t index, TSpcSums& sums) const {
    TSpcBasicStatistic r;
    double valueSums[6], rangeSums[6];
    TakeSubgroup(ValuesOf(index), ValueBefore(index), size_, sums, r, valueSums, rangeSums);
}

TSpcBasicStatistic TSpcSubgroups::Make(std::size_t index, TSpcSums& sums) const {
    TSpcBasicStatistic last;
    double valueSums[6] = {}, rangeSums[6] = {};
    TakeSubgroup(ValuesOf(index), ValueBefore(index), size_, sums, last, valueSums, rangeSums);
    last.XRmStarted = index > 0;
    // Figures over all records up to this one, from the running sums.
    const double c = static_cast<double>(index + 1);
    const double S = size_;
    if (index == 0) StartXRmLines(last);
    const double grandMean = sums.SumValues / (S * c);
    if (index > 0) {
        last.GrandMean = sums.SumMean / c;
        last.MeanRange = sums.SumRange / c;
        last.MedianCentre = sums.SumMedian / c;
        last.MeanStdDev = sums.SumStdDev / c;
        for (int j = 0; j < size_; ++j) {
            const double g = (c - 1) * S + j;
            last.PointLimits[j] = XRmLines(valueSums[j] / (g + 1), rangeSums[j] / g);
        }
        last.SampleStdDev = ShiftedStdDev(sums.SumShifted, sums.SumShiftedSq, S * c, sums.SquareScale);
        SetChartLimits(last);
        std::fill(std::begin(last.Capability), std::end(last.Capability), 0.0);
    }

    const double U = upperLimit_, L = lowerLimit_;
    const double sigma = last.MeanRange * last.Constants.InvD2;
    last.Capability[1] = U - L == 0 ? 1.0 : (grandMean - (U + L) * 0.5) / ((U - L) * 0.5);
    last.Capability[2] = last.MeanRange == 0 ? 0.0 : (U - L) / (6 * sigma);
    last.Capability[3] =
        sigma == 0 ? 0.0 : std::min((U - grandMean) / (3 * sigma), (grandMean - L) / (3 * sigma));
    return last;
}

TSpcBasicStatistic TSpcSubgroups::operator[](std::size_t index) const {
    TSpcSums sums = index > 0 && index == readNext_ ? readSums_ : SumsBefore(index);
    TSpcBasicStatistic record = Make(index, sums);
    readNext_ = index + 1;
    readSums_ = sums;
    return record;
}

void TSpcSubgroups::pop_back() {
    if (count_ == 0) return;
    readNext_ = 0;
    --count_;
    values_.resize(count_ * static_cast<std::size_t>(size_));
    kept_.resize(count_ == 0 ? 0 : count_ / kStride + 1);
}

TSpcSubgroups::const_iterator TSpcSubgroups::erase(const_iterator at) {
    const std::size_t index = at.index_;
    if (index >= count_) return end();
    readNext_ = 0;
    const auto first = values_.begin() + static_cast<std::ptrdiff_t>(index * static_cast<std::size_t>(size_));
    values_.erase(first, first + size_);
    --count_;
    KeepSumsFrom(index / kStride);
    return {this, index};
}

// The kept sums from the checkpoint on, after the records behind it changed.
void TSpcSubgroups::KeepSumsFrom(std::size_t checkpoint) {
    if (count_ == 0) {
        kept_.clear();
        return;
    }
    kept_.resize(std::min(checkpoint + 1, kept_.size()));
    TSpcSums sums = kept_.back();
    for (std::size_t i = (kept_.size() - 1) * kStride; i < count_; ++i) {
        Advance(i, sums);
        if ((i + 1) % kStride == 0) kept_.push_back(sums);
    }
}

void TSpcSubgroups::clear() {
    readNext_ = 0;
    count_ = 0;
    values_.clear();
    kept_.clear();
}

// The item

bool TSpcStatistic::DefinitionAccepted() const {
    const auto oneLine = [](const std::string& name) {
        return name.find_first_of("\r\n") == std::string::npos;
    };
    return SpcSizeAccepted(SubgroupSize) && SpcValueAccepted(Nominal) && SpcValueAccepted(UpperLimit) &&
           SpcValueAccepted(LowerLimit) && oneLine(ItemName) && oneLine(QuantityName);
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
        MovingRange[0] =
            c > 0 ? std::fabs(value - Subgroups.ValuesOf(c - 1)[Subgroups.RecordSize() - 1]) : 0.0;
    running_.TakeValue(value, MovingRange[k]);
    PointLimits[k].CentreX = running_.SumValues / static_cast<double>(running_.Count);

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
    ComputeSubgroupStatistics(*this);
    if (Subgroups.empty()) Subgroups.Define(SubgroupSize, UpperLimit, LowerLimit);
    Subgroups.Append(Values);
    running_.TakeRecord(*this);
    XRmStarted = true;
}

bool TSpcStatistic::IsOutside(double value) const {
    return JudgeShown(value, LowerLimit, UpperLimit).Out;
}

void TSpcStatistic::CountOutside() {
    OutCount = 0;
    const std::size_t stored = Subgroups.size() * static_cast<std::size_t>(Subgroups.RecordSize());
    for (std::size_t i = 0; i < stored; ++i)
        if (IsOutside(Subgroups.ValuesOf(0)[i])) ++OutCount;
    for (int i = 0; i < std::clamp(OpenCount, 0, SpcMaxSize); ++i)
        if (IsOutside(Values[i])) ++OutCount;
    OutRatio = TotalCount > 0 ? static_cast<double>(OutCount) / TotalCount : 0.0;
}

void TSpcStatistic::ResetFigures() {
    static_cast<TSpcBasicStatistic&>(*this) = TSpcBasicStatistic();
    Subgroups.clear();
    OpenCount = 0;
    running_ = TSpcSums();
}

void TSpcStatistic::Clear() {
    ResetFigures();
    SubgroupSize = 5;
    ElementNumber = 1;
    Nominal = UpperTolerance = LowerTolerance = UpperLimit = LowerLimit = 0;
    TotalCount = OutCount = 0;
    InchUnits = false;
}

void TSpcStatistic::Rebuild() {
    if (!SizeUsable()) return;
    std::vector<double> values;
    const std::size_t stored = Subgroups.size() * static_cast<std::size_t>(Subgroups.RecordSize());
    values.reserve(stored + static_cast<std::size_t>(OpenCount));
    values.insert(values.end(), Subgroups.ValuesOf(0), Subgroups.ValuesOf(0) + stored);
    values.insert(values.end(), Values, Values + OpenCount);
    ResetFigures();
    Constants = SpcConstantTable[SubgroupSize - SpcMinSize];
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
    for (std::size_t j = 0; j < Subgroups.size(); ++j)
        for (int i = 0; i < Subgroups.RecordSize(); ++i)
            WriteLine(out, Subgroups.ValuesOf(j)[i]);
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
    // Refused on its own line, before it divides.
    if (!SpcSizeAccepted(size)) return Refuse(in);
    if (!ReadNumber(in, ElementNumber) || !ReadNumber(in, Nominal) || !ReadNumber(in, upperTolerance) ||
        !ReadNumber(in, lowerTolerance) || !ReadNumber(in, UpperLimit) || !ReadNumber(in, LowerLimit))
        return false;
    SubgroupSize = size;
    if (!DefinitionAccepted()) return Refuse(in);
    if (!ReadNumber(in, total)) return false;
    if (total < 0) return Refuse(in);
    if (!ReadNumber(in, out)) return false;
    if (out < 0 || out > total) return Refuse(in);
    if (!ReadNumber(in, records)) return false;
    // Every value takes a line end and a digit at least; checked before anything is reserved.
    if (records != total / size || !tavro::CountFits(in, total, 2)) return Refuse(in);

    Nominal = AsFileKeeps(Nominal);
    UpperLimit = AsFileKeeps(UpperLimit);
    LowerLimit = AsFileKeeps(LowerLimit);
    ResetFigures();
    Constants = SpcConstantTable[size - SpcMinSize];
    UpperTolerance = UpperLimit - Nominal;
    LowerTolerance = LowerLimit - Nominal;
    Subgroups.Define(size, UpperLimit, LowerLimit);
    Subgroups.Reserve(static_cast<std::size_t>(records));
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
