#pragma once
// One SPC item: the values of one quantity grouped into subgroups of 2 to 6, the statistics of
// every completed subgroup, the lines of the X-R, Xm-R, X-S and X-Rm charts and the capability
// indices. A plain value type: the SPC window's list, its working item and every step of the
// measurement program hold items by value.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

// Control-chart factors for one subgroup size.
struct TSpcConstants {
    double A2 = 0, A3 = 0, B3 = 0, B4 = 0, D3 = 0, D4 = 0, E2 = 0, m3 = 0, InvD2 = 0;
    friend bool operator==(const TSpcConstants&, const TSpcConstants&) = default;
};

// The lines of one chart pair: location chart, then dispersion chart.
struct TSpcLimits {
    double CentreX = 0, UpperX = 0, LowerX = 0, CentreR = 0, UpperR = 0, LowerR = 0;
    friend bool operator==(const TSpcLimits&, const TSpcLimits&) = default;
};

// Smallest and largest subgroup size; a record holds at most SpcMaxSize values.
inline constexpr std::int32_t SpcMinSize = 2;
inline constexpr std::int32_t SpcMaxSize = 6;
inline bool SpcSizeAccepted(std::int32_t size) {
    return size >= SpcMinSize && size <= SpcMaxSize;
}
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
    double Capability[5] = {}; // spare, Ca, Cp, Cpk, spare
    double Values[6] = {};
    double LastValue = 0;
    friend bool operator==(const TSpcBasicMember&, const TSpcBasicMember&) = default;
};

struct TSpcBasicStatistic : TSpcBasicMember {
    // Set once the X-Rm lines of the item's first completed subgroup were computed.
    bool XRmStarted = false;
    friend bool operator==(const TSpcBasicStatistic&, const TSpcBasicStatistic&) = default;
};

// Running sums over an item's values in the order they were added. Every figure that spans
// records comes from them, so a record made again from its values and the sums before it has the
// very figures it had when it was the newest.
struct TSpcSums {
    double SumValues = 0;      // every value
    double SumMovingRange = 0; // moving ranges from the item's second value on
    double FirstValue = 0;     // shift of the deviation sums
    double SumShifted = 0;     // sum of (x - FirstValue)
    // Sum of ((x - FirstValue) / 2^SquareScale)^2, the scale the power of two above the largest
    // deviation so far: the sum cannot overflow however many values there are, and scaling by
    // powers of two leaves the figures as an unscaled sum would give them.
    double SumShiftedSq = 0;
    int SquareScale = 0;
    double SumMean = 0, SumRange = 0, SumMedian = 0, SumStdDev = 0; // over records
    std::int64_t Count = 0;                                         // values taken

    void TakeValue(double value, double movingRange);
    void TakeRecord(const TSpcBasicMember& record);
};

// The completed subgroup records of one item, oldest first, kept as what they hold: their values,
// and the running sums at every sixteenth record. A record read is made again from them, so a
// long item costs little more than its values; walking the records in order costs one record's
// work a step. Reading gives records by value.
class TSpcSubgroups {
public:
    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = TSpcBasicStatistic;
        using difference_type = std::ptrdiff_t;
        using pointer = const TSpcBasicStatistic*;
        using reference = const TSpcBasicStatistic&;

        const_iterator() = default;
        reference operator*() const;
        pointer operator->() const { return &**this; }
        const_iterator& operator++();
        void operator++(int) { ++*this; }
        bool operator==(const const_iterator& other) const { return index_ == other.index_; }

    private:
        friend class TSpcSubgroups;
        const_iterator(const TSpcSubgroups* owner, std::size_t index);
        const TSpcSubgroups* owner_ = nullptr;
        std::size_t index_ = 0;
        TSpcSums sums_; // before the record at index_
        mutable TSpcSums after_;
        mutable TSpcBasicStatistic record_;
        mutable bool made_ = false;
    };

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // The record at index (below size()), with the figures it had when it was the newest.
    TSpcBasicStatistic operator[](std::size_t index) const;
    TSpcBasicStatistic front() const { return (*this)[0]; }
    TSpcBasicStatistic back() const { return (*this)[count_ - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, count_}; }
    // The values of the record at index: its Size values in the order they were added.
    const double* ValuesOf(std::size_t index) const {
        return values_.data() + index * static_cast<std::size_t>(size_);
    }
    std::int32_t RecordSize() const { return size_; }

    // Removing records; those after a removed one are read from the values left (the item's
    // Rebuild brings the item's own figures in line).
    void pop_back();
    const_iterator erase(const_iterator at);
    void clear();

private:
    friend class TSpcStatistic;
    static constexpr std::size_t kStride = 16; // records between kept sums

    // The item's definition, fixed before its first record.
    void Define(std::int32_t size, double upperLimit, double lowerLimit);
    void Reserve(std::size_t records);
    void Append(const double* values);
    // The record at index from the sums before it, which become the sums after it.
    TSpcBasicStatistic Make(std::size_t index, TSpcSums& sums) const;
    // Only the sums of the record at index.
    void Advance(std::size_t index, TSpcSums& sums) const;
    TSpcSums SumsBefore(std::size_t index) const;
    // The value taken just before the record at index; null for the first record.
    const double* ValueBefore(std::size_t index) const { return index > 0 ? ValuesOf(index) - 1 : nullptr; }
    void KeepSumsFrom(std::size_t checkpoint);

    std::int32_t size_ = 0;
    double upperLimit_ = 0, lowerLimit_ = 0;
    std::size_t count_ = 0;
    std::vector<double> values_;
    std::vector<TSpcSums> kept_; // kept_[m]: the sums before record m * kStride
    // The sums after the record read last, so reading by ascending index costs one record a step.
    mutable std::size_t readNext_ = 0;
    mutable TSpcSums readSums_;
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
    TSpcSubgroups Subgroups;
    // The unit of the item's lengths and areas (nominal, limits and values): the unit of the part
    // when it was made, millimetres when a program made it. A value measured in the other unit is
    // converted before it is posted; angles and counts have no unit and are posted as they are.
    bool InchUnits = false;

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

    // Whether the definition is one the SPC file holds: a subgroup size of 2 to 6, nominal and
    // limits values an item keeps (SpcValueAccepted), names on one line. The SPC file's reader,
    // the SPC window's new items and the part program's SPC steps judge by it alike.
    bool DefinitionAccepted() const;

    // Back to an empty definition, in millimetres; the two names stay.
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
    bool SizeUsable() const;
    void TakeValue(double value);
    void CompleteSubgroup();
    void ResetFigures();

    // Over all values added so far, in the order they were added: each value costs the same
    // whatever the item's length, with the figures a re-summing of every value gives.
    TSpcSums running_;
};
