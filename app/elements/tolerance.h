#pragma once
// The tolerance record kept for every output quantity of an element: the operator's nominal and
// tolerances, the limits, deviation and verdict of the last evaluation, and the datum, angle and
// working reference element of the geometric tolerances measured against another element.

#include "units.h"

#include <iosfwd>
#include <memory>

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
