#pragma once
// The tolerance record kept for every output quantity of an element: the operator's nominal and
// tolerances, the limits, deviation and verdict of the last evaluation, and the datum, angle and
// working reference element of the geometric tolerances measured against another element.

#include "units.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>

class TElement;

class TStandardValue_Tolerance {
public:
    // The fields are laid out by size, the flags together at the end, so a record takes no padding.
    // The datum in the part's element list (not owned); resolved from DatumIndex before use.
    TElement* Datum = nullptr;
    // Working reference element built from the datum; owned. ReferencePresent can be set while
    // this is null (after reading or assigning), so every use tests the pointer.
    std::unique_ptr<TElement> Reference;
    double Nominal = 0.0;
    double UpperTol = 0.0;
    double LowerTol = 0.0;
    double UpperLimit = 0.0;
    double LowerLimit = 0.0;
    double Deviation = 0.0;
    double Excess = 0.0;
    double Angle = 0.0;
    int DatumIndex = -1;
    bool HasDatum = false;
    bool NominalSet = false;
    // Switches the evaluation on.
    bool UpperSet = false;
    bool LowerSet = false;
    bool OutOfTolerance = false;
    bool AngleSet = false;
    bool ReferencePresent = false;

    TStandardValue_Tolerance();
    ~TStandardValue_Tolerance();
    // A copy has no datum pointer and no reference element of its own.
    TStandardValue_Tolerance(const TStandardValue_Tolerance& other);
    // Copies every field but the two pointers, which keep this record's own values.
    TStandardValue_Tolerance& operator=(const TStandardValue_Tolerance& other);

    // A nominal never entered follows the value: Follow keeps the value as the nominal, NominalFor
    // gives the nominal a value is judged against (what a judged record holds in Nominal; an
    // unwritten record holds none).
    void Follow(double value) {
        if (!NominalSet) Nominal = value;
    }
    double NominalFor(double value) const { return NominalSet ? Nominal : value; }

    // Back to the empty record; the reference element is deleted.
    void Clear();
    // Whether the record is as a new one: nothing entered, judged, read or pointed at.
    bool IsEmpty() const;

    // A unit switch of a length (or area) quantity: nominal, tolerances, limits, deviation and
    // excess switched by scale. The datum, the flags and the angle stay.
    void ScaleLengths(TUnitScale scale);

    // Two-sided evaluation of an ordinary quantity, by the one rule of shownvalue.h: the value and
    // the limits are compared as the display shows them, so a value shown equal to a limit is in
    // tolerance. A nominal never entered follows the value (as the default nominals do), and
    // without a tolerance there is no verdict. A value that is not finite changes nothing.
    void Evaluate(double actual);

    // One-sided evaluation of a geometric tolerance whose value the element computed: the value
    // becomes the nominal and is judged as a zone from 0 (JudgeZone).
    void SetGeometricValue(double value, bool setNominalFlag);
    // Judges the geometric value held in the nominal against the zone in the upper tolerance:
    // within while it does not exceed it (excess 0, flag clear), beyond with the excess; without a
    // tolerance there is no verdict.
    void JudgeZone();

    // Text form: each item on its own line, flags as 0 or 1, bracketed values only when their
    // flag is set: HasDatum [DatumIndex], NominalSet [Nominal], UpperSet [UpperTol],
    // LowerSet [LowerTol], Deviation, OutOfTolerance [Excess], AngleSet [Angle], ReferencePresent.
    void Write(std::ostream& out) const;
    // Reads the text form; on a fault the stream fails and the record is left as it was.
    void Read(std::istream& in);
};

// True position of a measured position against the nominals of its X and Y records: the two
// deviations go into those records (their nominals are used whether entered or defaulted), and
// twice the distance becomes the position record's geometric value with its nominal flag set.
void EvaluateTruePosition(double x, double y, TStandardValue_Tolerance& xRecord,
                          TStandardValue_Tolerance& yRecord, TStandardValue_Tolerance& position);

// The tolerance records of an element, each kept apart until it is first written: most records
// of most elements, and those of the points inside other elements, never hold anything, and an
// element should cost what its data needs. A const access to an unwritten record reads the shared
// empty record; a non-const access makes the element's own record once and keeps it for the
// element's life, so references to its records stay valid. Copies and assignments behave as the
// records' own do (no datum pointer or reference element is copied), and write only the records
// that take something.
template <std::size_t N> class TRecordBlock {
public:
    using Records = std::array<TStandardValue_Tolerance, N>;

    TRecordBlock() = default;
    ~TRecordBlock() {
        const auto count = static_cast<std::size_t>(std::popcount(Mask()));
        for (std::size_t i = 0; i < count; ++i)
            delete table_[1 + i].record;
    }
    TRecordBlock(const TRecordBlock& other) { *this = other; }
    TRecordBlock& operator=(const TRecordBlock& other) {
        if (this != &other)
            for (std::size_t k = 0; k < N; ++k)
                Store(k, other[k]);
        return *this;
    }
    // Records read from a text form or built apart.
    TRecordBlock& operator=(const Records& records) {
        for (std::size_t k = 0; k < N; ++k)
            Store(k, records[k]);
        return *this;
    }

    static constexpr std::size_t size() { return N; }
    const TStandardValue_Tolerance& operator[](std::size_t k) const { return IsWritten(k) ? Slot(k) : Empty(); }
    TStandardValue_Tolerance& operator[](std::size_t k) { return IsWritten(k) ? Slot(k) : Write(k); }

    // Record by record; a non-const pass writes each record it reaches.
    template <class Block, class Record> class Iterator {
    public:
        Iterator(Block* block, std::size_t k) : block_(block), k_(k) {}
        Record& operator*() const { return (*block_)[k_]; }
        Iterator& operator++() {
            ++k_;
            return *this;
        }
        bool operator==(const Iterator& other) const { return k_ == other.k_; }

    private:
        Block* block_;
        std::size_t k_;
    };
    auto begin() const { return Iterator<const TRecordBlock, const TStandardValue_Tolerance>(this, 0); }
    auto end() const { return Iterator<const TRecordBlock, const TStandardValue_Tolerance>(this, N); }
    auto begin() { return Iterator<TRecordBlock, TStandardValue_Tolerance>(this, 0); }
    auto end() { return Iterator<TRecordBlock, TStandardValue_Tolerance>(this, N); }

    // Whether record k has been written (it may have been emptied since).
    bool IsWritten(std::size_t k) const { return (Mask() >> k & 1) != 0; }
    // Whether any record has been.
    bool IsWritten() const { return table_ != nullptr; }
    // The records as they read, copied, without writing any.
    Records Copy() const {
        Records records;
        for (std::size_t k = 0; k < N; ++k)
            records[k] = (*this)[k];
        return records;
    }
    // A nominal never entered follows the value: kept in a written record, while an unwritten
    // one keeps none (NominalFor gives it).
    void Follow(std::size_t k, double value) {
        if (IsWritten(k)) Slot(k).Follow(value);
    }

    // Judging, as the records' own rules judge, without writing a record the judgement would
    // leave as an unwritten one reads (apart from a nominal that follows the value): a judged
    // part holds the records that hold something, not every record of every element.
    //
    // Record k's plain quantity. An unwritten record has no tolerance and its nominal follows the
    // value, so there is nothing to judge in it.
    void Evaluate(std::size_t k, double actual) {
        if (IsWritten(k)) Slot(k).Evaluate(actual);
    }
    // A geometric value into record k; an unwritten record is written only when the value leaves
    // something in it (a straightness of +0 without a tolerance leaves nothing).
    void SetGeometricValue(std::size_t k, double value, bool setNominalFlag) {
        if (IsWritten(k)) {
            Slot(k).SetGeometricValue(value, setNominalFlag);
            return;
        }
        TStandardValue_Tolerance judged;
        judged.SetGeometricValue(value, setNominalFlag);
        Store(k, judged);
    }
    // True position of (x, y) into record positionK against the coordinate records xK and yK. An
    // unwritten coordinate record's nominal follows its value, so its deviation is the +0 it reads.
    void EvaluateTruePosition(double x, double y, std::size_t xK, std::size_t yK, std::size_t positionK) {
        TStandardValue_Tolerance followingX, followingY;
        followingX.Nominal = x;
        followingY.Nominal = y;
        ::EvaluateTruePosition(x, y, IsWritten(xK) ? (*this)[xK] : followingX,
                               IsWritten(yK) ? (*this)[yK] : followingY, (*this)[positionK]);
    }

private:
    static_assert(N <= 64, "a block tells its written records by one 64-bit mask");
    // The written records in one block of the heap: a mask of which are written, then a pointer
    // to each, in the order of their numbers. Most elements write few records of a block, so a
    // table of every record's place would cost more than the records.
    union Entry {
        std::uint64_t mask;
        TStandardValue_Tolerance* record;
    };
    std::uint64_t Mask() const { return table_ ? table_[0].mask : 0; }
    // Record k's place in the table: the written records numbered below it come first.
    static std::size_t Rank(std::uint64_t mask, std::size_t k) {
        return static_cast<std::size_t>(std::popcount(mask & ((std::uint64_t{1} << k) - 1)));
    }
    TStandardValue_Tolerance& Slot(std::size_t k) const { return *table_[1 + Rank(Mask(), k)].record; }
    // Record k made (empty) and placed in a table grown by one; the others stay where they are.
    TStandardValue_Tolerance& Write(std::size_t k) {
        const std::uint64_t mask = Mask();
        const auto count = static_cast<std::size_t>(std::popcount(mask));
        const std::size_t at = Rank(mask, k);
        auto record = std::make_unique<TStandardValue_Tolerance>();
        auto grown = std::make_unique<Entry[]>(2 + count);
        grown[0].mask = mask | (std::uint64_t{1} << k);
        for (std::size_t i = 0; i < count; ++i)
            grown[1 + i + (i < at ? 0 : 1)].record = table_[1 + i].record;
        grown[1 + at].record = record.get();
        table_ = std::move(grown);
        return *record.release();
    }

    static const TStandardValue_Tolerance& Empty() {
        static const TStandardValue_Tolerance empty;
        return empty;
    }
    // A written record takes the value, keeping its own pointers; an unwritten one is written
    // only for a value that holds something.
    void Store(std::size_t k, const TStandardValue_Tolerance& value) {
        if (IsWritten(k))
            Slot(k) = value;
        else if (!value.IsEmpty())
            (*this)[k] = value;
    }

    std::unique_ptr<Entry[]> table_;
};
