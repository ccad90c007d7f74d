#pragma once
// The tolerance record kept for every output quantity of an element: the operator's nominal and
// tolerances, the limits, deviation and verdict of the last evaluation, and the datum, angle and
// working reference element of the geometric tolerances measured against another element.

#include <iosfwd>
#include <memory>
#include <optional>

class TElement;

class TStandardValue_Tolerance {
public:
    bool HasDatum = false;
    // The datum in the part's element list (not owned); resolved from DatumIndex before use.
    TElement* Datum = nullptr;
    int DatumIndex = -1;
    double Nominal = 0.0;
    bool NominalSet = false;
    double UpperTol = 0.0;
    // Switches the evaluation on.
    bool UpperSet = false;
    double LowerTol = 0.0;
    bool LowerSet = false;
    double UpperLimit = 0.0;
    double LowerLimit = 0.0;
    double Deviation = 0.0;
    bool OutOfTolerance = false;
    double Excess = 0.0;
    double Angle = 0.0;
    bool AngleSet = false;
    // Working reference element built from the datum; owned. ReferencePresent can be set while
    // this is null (after reading or assigning), so every use tests the pointer.
    std::unique_ptr<TElement> Reference;
    bool ReferencePresent = false;

    TStandardValue_Tolerance();
    ~TStandardValue_Tolerance();
    // A copy has no datum pointer and no reference element of its own.
    TStandardValue_Tolerance(const TStandardValue_Tolerance& other);
    // Copies every field but the two pointers, which keep this record's own values.
    TStandardValue_Tolerance& operator=(const TStandardValue_Tolerance& other);

    // Back to the empty record; the reference element is deleted.
    void Clear();

    // A unit switch of a length quantity: nominal, tolerances, limits, deviation and excess times
    // factor. The datum, the flags and the angle stay.
    void ScaleLengths(double factor);

    // Two-sided evaluation of an ordinary quantity: the value and the limits are compared as the
    // display shows them (rounded by the message table's number format, in single precision), so
    // a value equal to a limit after rounding is in tolerance. A value that is not finite changes
    // nothing.
    void Evaluate(double actual);

    // One-sided evaluation of a geometric tolerance whose value the element computed: the value
    // becomes the nominal and, with a tolerance set, the record is always marked with the excess
    // value - tolerance (negative inside the zone). A value that is not finite changes nothing.
    void SetGeometricValue(double value, bool setNominalFlag);

    // Text form: each item on its own line, flags as 0 or 1, bracketed values only when their
    // flag is set: HasDatum [DatumIndex], NominalSet [Nominal], UpperSet [UpperTol],
    // LowerSet [LowerTol], Deviation, OutOfTolerance [Excess], AngleSet [Angle], ReferencePresent.
    void Write(std::ostream& out) const;
    // Reads the text form; on a fault the stream fails and the record is left as it was.
    void Read(std::istream& in);
};

// A value as the display shows it (the message table's number format), read back in single
// precision: every tolerance verdict compares these, so a value shown equal to a limit is inside
// it. Empty when the shown text is not a finite single-precision number.
std::optional<float> DisplayedValue(double value);

// True position of a measured position against the nominals of its X and Y records: the two
// deviations go into those records (their nominals are used whether entered or defaulted), and
// twice the distance becomes the position record's geometric value with its nominal flag set.
void EvaluateTruePosition(double x, double y, TStandardValue_Tolerance& xRecord,
                          TStandardValue_Tolerance& yRecord, TStandardValue_Tolerance& position);
