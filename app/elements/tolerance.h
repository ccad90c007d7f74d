#pragma once
// The tolerance record kept for every output quantity of an element: the operator's nominal and
// tolerances, the limits, deviation and verdict of the last evaluation, and the datum, angle and
// working reference element of the geometric tolerances measured against another element.

#include "units.h"

#include <array>
#include <cstddef>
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

// The tolerance records of an element, kept apart until one is first written: most records of
// most elements, and those of the points inside other elements, never hold anything, and an
// element should cost what its data needs. A const access to an unwritten block reads the shared
// empty records; a non-const access makes the element's own block once and keeps it for the
// element's life, so references to its records stay valid. Copies and assignments behave as the
// records' own do (no datum pointer or reference element is copied).
template <std::size_t N> class TRecordBlock {
public:
    using Records = std::array<TStandardValue_Tolerance, N>;

    TRecordBlock() = default;
    TRecordBlock(const TRecordBlock& other) {
        if (other.HoldsValues()) block_ = std::make_unique<Records>(*other.block_);
    }
    TRecordBlock& operator=(const TRecordBlock& other) {
        if (this == &other) return *this;
        if (block_)
            *block_ = other.View(); // each record keeps its own pointers
        else if (other.HoldsValues())
            block_ = std::make_unique<Records>(*other.block_);
        return *this;
    }
    // Records read from a text form or built apart: stored only where they hold something.
    TRecordBlock& operator=(const Records& records) {
        if (block_)
            *block_ = records;
        else if (!AllEmpty(records))
            block_ = std::make_unique<Records>(records);
        return *this;
    }

    static constexpr std::size_t size() { return N; }
    const TStandardValue_Tolerance& operator[](std::size_t k) const { return View()[k]; }
    TStandardValue_Tolerance& operator[](std::size_t k) { return Written()[k]; }
    typename Records::const_iterator begin() const { return View().begin(); }
    typename Records::const_iterator end() const { return View().end(); }
    typename Records::iterator begin() { return Written().begin(); }
    typename Records::iterator end() { return Written().end(); }

    // A nominal never entered follows the value: kept in a written block, while an unwritten
    // block keeps none (judging writes the block and gives them).
    void Follow(std::size_t k, double value) {
        if (block_ && !(*block_)[k].NominalSet) (*block_)[k].Nominal = value;
    }
    // Whether the block has been written (it may have been emptied since).
    bool IsWritten() const { return block_ != nullptr; }
    // The records as they read, without writing the block.
    const Records& View() const { return block_ ? *block_ : Empty(); }
    // The block to write into, made on first use.
    Records& Written() {
        if (!block_) block_ = std::make_unique<Records>();
        return *block_;
    }

private:
    static const Records& Empty() {
        static const Records empty{};
        return empty;
    }
    static bool AllEmpty(const Records& records) {
        for (const TStandardValue_Tolerance& record : records)
            if (!record.IsEmpty()) return false;
        return true;
    }
    bool HoldsValues() const { return block_ && !AllEmpty(*block_); }

    std::unique_ptr<Records> block_;
};
