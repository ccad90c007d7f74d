/*
 * Judges values against tolerances and copies, scales and stores the results. Full-precision
 * limits go to the shared display rule, which returns a verdict and an excess; results that are
 * not finite are turned away before they reach a field. Copying leaves the two pointers alone, and
 * Clear, Read and the copy constructor are all built on that assignment.
 */
#include "tolerance.h"

#include "element.h"
#include "shownvalue.h"
#include "textio.h"

#include <cmath>
#include <initializer_list>
#include <istream>
#include <ostream>

// Constructor and destructor are defined here because the header only declares TElement, and
// deleting the owned reference needs its complete type.
TStandardValue_Tolerance::TStandardValue_Tolerance() = default;
TStandardValue_Tolerance::~TStandardValue_Tolerance() = default;

// Both pointers are already null from their member initialisers, and the assignment leaves them
// so.
TStandardValue_Tolerance::TStandardValue_Tolerance(const TStandardValue_Tolerance& other) {
    *this = other;
}

TStandardValue_Tolerance& TStandardValue_Tolerance::operator=(const TStandardValue_Tolerance& other) {
    if (this == &other) return *this;
    HasDatum = other.HasDatum;
    DatumIndex = other.DatumIndex;
    Nominal = other.Nominal;
    NominalSet = other.NominalSet;
    UpperTol = other.UpperTol;
    UpperSet = other.UpperSet;
    LowerTol = other.LowerTol;
    LowerSet = other.LowerSet;
    UpperLimit = other.UpperLimit;
    LowerLimit = other.LowerLimit;
    Deviation = other.Deviation;
    OutOfTolerance = other.OutOfTolerance;
    Excess = other.Excess;
    Angle = other.Angle;
    AngleSet = other.AngleSet;
    ReferencePresent = other.ReferencePresent;
    return *this;
}

// The assignment keeps this record's pointers, so they have to be dropped separately.
void TStandardValue_Tolerance::Clear() {
    Reference.reset();
    Datum = nullptr;
    *this = TStandardValue_Tolerance();
}

bool TStandardValue_Tolerance::IsEmpty() const {
    // A record holds nothing only while every value is the new one's: +0, not -0, which the text
    // form writes apart.
    for (const double value : {Nominal, UpperTol, LowerTol, UpperLimit, LowerLimit, Deviation, Excess, Angle})
        if (value != 0.0 || std::signbit(value)) return false;
    // The empty index is -1, so a DatumIndex of 0 already counts as content.
    return !Datum && !Reference && DatumIndex == -1 && !HasDatum && !NominalSet && !UpperSet && !LowerSet &&
           !OutOfTolerance && !AngleSet && !ReferencePresent;
}

void TStandardValue_Tolerance::ScaleLengths(TUnitScale scale) {
    // A value too large for the new unit keeps its old one rather than become infinite.
    for (double* value : {&Nominal, &UpperTol, &LowerTol, &UpperLimit, &LowerLimit, &Deviation, &Excess})
        if (const double switched = scale(*value); std::isfinite(switched)) *value = switched;
}

void TStandardValue_Tolerance::Evaluate(double actual) {
    if (!std::isfinite(actual)) return;
    // Must come before the subtraction: a nominal not entered takes the value first, which makes
    // the deviation 0.
    Follow(actual);
    // Two finite numbers can still differ by more than a double holds, such as 1e308 and -1e308;
    // the old deviation then stays.
    if (std::isfinite(actual - Nominal)) Deviation = actual - Nominal;
    if (!UpperSet) {
        OutOfTolerance = false;
        return;
    }
    const double upper = Nominal + UpperTol;
    // A lower tolerance not entered (or cleared) reads as the empty cell shows it: 0.
    const double lower = Nominal - (LowerSet ? LowerTol : 0.0);
    // Both limits are tested before either is stored, so they change together or not at all.
    if (!std::isfinite(upper) || !std::isfinite(lower)) return;
    UpperLimit = upper;
    LowerLimit = lower;
    const TShownVerdict verdict = JudgeShown(actual, lower, upper);
    if (!verdict.Judged) return;
    OutOfTolerance = verdict.Out;
    Excess = verdict.Excess;
}

void TStandardValue_Tolerance::SetGeometricValue(double value, bool setNominalFlag) {
    if (!std::isfinite(value)) return;
    Nominal = value;
    // The flag is only ever raised here; passing false leaves an entered nominal marked as
    // entered.
    if (setNominalFlag) NominalSet = true;
    JudgeZone();
}

void TStandardValue_Tolerance::JudgeZone() {
    if (!UpperSet) {
        OutOfTolerance = false;
        return;
    }
    // The leading colons pick the free function; the plain name would find this member, which
    // takes no arguments. A value of 0.05 in a zone of 0.02 is out by 0.03.
    const TShownVerdict verdict = ::JudgeZone(Nominal, UpperTol);
    if (!verdict.Judged) return;
    OutOfTolerance = verdict.Out;
    Excess = verdict.Excess;
}

void EvaluateTruePosition(double x, double y, TStandardValue_Tolerance& xRecord,
                          TStandardValue_Tolerance& yRecord, TStandardValue_Tolerance& position) {
    const double dx = x - xRecord.Nominal, dy = y - yRecord.Nominal;
    if (!std::isfinite(dx) || !std::isfinite(dy)) return;
    xRecord.Deviation = dx;
    yRecord.Deviation = dy;
    // Deviations of 0.03 and 0.04 lie 0.05 from the nominal point and give 0.1. If the squares
    // overflow, SetGeometricValue ignores the result and the position record stays unchanged.
    position.SetGeometricValue(2.0 * std::sqrt(dx * dx + dy * dy), true);
}

void TStandardValue_Tolerance::Write(std::ostream& out) const {
    using tavro::WriteLine;
    WriteLine(out, HasDatum);
    if (HasDatum) WriteLine(out, DatumIndex);
    WriteLine(out, NominalSet);
    if (NominalSet) WriteLine(out, Nominal);
    WriteLine(out, UpperSet);
    if (UpperSet) WriteLine(out, UpperTol);
    WriteLine(out, LowerSet);
    if (LowerSet) WriteLine(out, LowerTol);
    WriteLine(out, Deviation);
    WriteLine(out, OutOfTolerance);
    if (OutOfTolerance) WriteLine(out, Excess);
    WriteLine(out, AngleSet);
    if (AngleSet) WriteLine(out, Angle);
    WriteLine(out, ReferencePresent);
}

void TStandardValue_Tolerance::Read(std::istream& in) {
    using tavro::ReadFlag;
    using tavro::ReadNumber;
    // Starting from this record's values means that a number whose flag reads 0 keeps its old
    // value. Working on a copy keeps a half-read text out of the record.
    TStandardValue_Tolerance r = *this;
    // A flag, then its value only when the flag is set. A failed read fails the stream.
    auto item = [&in](bool& flag, auto& value) {
        return ReadFlag(in, flag) && (!flag || ReadNumber(in, value));
    };
    // The order must match Write item for item, since the text carries no names; the chain stops
    // at the first failure and skips the assignment.
    if (item(r.HasDatum, r.DatumIndex) && item(r.NominalSet, r.Nominal) && item(r.UpperSet, r.UpperTol) &&
        item(r.LowerSet, r.LowerTol) && ReadNumber(in, r.Deviation) && item(r.OutOfTolerance, r.Excess) &&
        item(r.AngleSet, r.Angle) && ReadFlag(in, r.ReferencePresent))
        *this = r;
}
