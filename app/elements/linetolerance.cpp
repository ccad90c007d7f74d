// The line's tolerance records: the seven dimensional quantities, their default nominals, and the
// straightness, parallelism, angularity and perpendicularity the line computes itself.

#include "geometry.h"
#include "line.h"
#include "pointlinedis.h"

#include <cmath>
#include <utility>

namespace {

// Ends of a line closer than this in Y count as horizontal (as the foot computation takes them).
constexpr double kFlat = 1e-13;

} // namespace

const TLine* TLine::DatumLine(Record record) const {
    return dynamic_cast<const TLine*>(Tolerances[record].Datum);
}

bool TLine::IsForward() const {
    if (std::abs(StartPoint.GlobalX - EndPoint.GlobalX) < 1e-10) return StartPoint.GlobalY > EndPoint.GlobalY;
    return StartPoint.GlobalX > EndPoint.GlobalX;
}

bool TLine::IsForward(const TLine& reference) const {
    const double rx = reference.EndPoint.GlobalX - reference.StartPoint.GlobalX;
    const double ry = reference.EndPoint.GlobalY - reference.StartPoint.GlobalY;
    const double sx = StartPoint.GlobalX - EndPoint.GlobalX;
    const double sy = StartPoint.GlobalY - EndPoint.GlobalY;
    // The segment is a multiple k of the reference's normal (-ry, rx), and the cross product is k
    // times the squared length. Larger X (the normal's X is -ry) is forward, or larger Y for a
    // horizontal reference, whose feet lie straight below or above their points.
    const double cross = rx * sy - ry * sx;
    const double orientation = std::abs(ry) <= kFlat ? rx : -ry;
    return (orientation > 0.0 && cross > 0.0) || (orientation < 0.0 && cross < 0.0);
}

bool TLine::SignedDistance(const TPoint2D& point, double& distance) const {
    TPointLineDis segment;
    if (!segment.Compute(point, *this)) return false;
    segment.UpdateLengthAndDeltas();
    if (!std::isfinite(segment.Length)) return false;
    distance = segment.IsForward(*this) ? segment.Length : -segment.Length;
    return true;
}

bool TLine::EndDistances(const TLine& reference, double& start, double& end) const {
    return reference.SignedDistance(StartPoint, start) && reference.SignedDistance(EndPoint, end);
}

void TLine::FollowNominals() {
    for (int r = LengthRecord; r <= DeltaYRecord; ++r)
        Tolerances.Follow(static_cast<std::size_t>(r), DimensionValue(r));
}

void TLine::EvaluateTolerances(const std::vector<std::unique_ptr<TElement>>& elements) {
    for (int r = LengthRecord; r <= DeltaYRecord; ++r)
        Tolerances.Evaluate(static_cast<std::size_t>(r), DimensionValue(r));
    EvaluateStraightness();
    for (int r = ParallelismRecord; r <= PerpendicularityRecord; ++r) {
        // A record without a datum has nothing to judge: read, not written.
        if (!std::as_const(Tolerances)[static_cast<std::size_t>(r)].HasDatum) continue;
        auto& record = Tolerances[static_cast<std::size_t>(r)];
        // An index that no longer names an element (elements deleted since) is skipped, and the
        // stale pointer dropped.
        if (record.DatumIndex < 0 || static_cast<std::size_t>(record.DatumIndex) >= elements.size()) {
            record.Datum = nullptr;
            continue;
        }
        record.Datum = elements[static_cast<std::size_t>(record.DatumIndex)].get();
        if (r == ParallelismRecord)
            EvaluateParallelism();
        else if (r == AngularityRecord)
            EvaluateAngularity();
        else
            EvaluatePerpendicularity();
    }
}

void TLine::EvaluateStraightness() {
    // A line through two points is straight.
    if (Tolerances.IsWritten(StraightnessRecord)) Tolerances[StraightnessRecord].Excess = 0.0;
    Tolerances.SetGeometricValue(StraightnessRecord, 0.0, false);
}

void TLine::EvaluateParallelism() {
    const TLine* datum = DatumLine(ParallelismRecord);
    double start = 0.0, end = 0.0;
    if (!datum || !EndDistances(*datum, start, end)) return;
    Tolerances[ParallelismRecord].SetGeometricValue(std::abs(start - end), true);
}

const TLine* TLine::BuildAngularReference(const TElement* datum) {
    const auto* line = dynamic_cast<const TLine*>(datum);
    if (!line) return nullptr;
    auto& record = Tolerances[AngularityRecord];
    record.Reference.reset();
    record.ReferencePresent = false;
    std::unique_ptr<TElement> made = Create();
    auto* reference = dynamic_cast<TLine*>(made.get());
    if (!reference) return nullptr;
    record.Reference = std::move(made);
    record.ReferencePresent = true;
    // The reference runs toward larger X.
    const bool reversed = line->StartPoint.GlobalX > line->EndPoint.GlobalX;
    reference->StartPoint = reversed ? line->EndPoint : line->StartPoint;
    reference->EndPoint = reversed ? line->StartPoint : line->EndPoint;
    reference->UpdateLengthAndDeltas();
    const double dx = reference->EndPoint.GlobalX - reference->StartPoint.GlobalX;
    const double dy = reference->EndPoint.GlobalY - reference->StartPoint.GlobalY;
    double rx = 0.0, ry = 0.0;
    RotateXY(record.Angle, dx, dy, rx, ry);
    reference->EndPoint.GlobalX = reference->StartPoint.GlobalX + rx;
    reference->EndPoint.GlobalY = reference->StartPoint.GlobalY + ry;
    return reference;
}

void TLine::EvaluateAngularity() {
    auto& record = Tolerances[AngularityRecord];
    const TLine* reference = BuildAngularReference(record.Datum);
    double start = 0.0, end = 0.0;
    if (!reference || !EndDistances(*reference, start, end)) return;
    record.SetGeometricValue(std::abs(start - end), true);
}

void TLine::EvaluatePerpendicularity() {
    auto& record = Tolerances[PerpendicularityRecord];
    const TLine* datum = DatumLine(PerpendicularityRecord);
    if (!datum) return;
    TPointLineDis toDatum;
    if (!toDatum.Compute(StartPoint, *datum)) return;
    double value = 0.0;
    // A start on the datum leaves no perpendicular to measure from: the value is 0.
    if (std::abs(toDatum.StartPoint.GlobalX - toDatum.EndPoint.GlobalX) > 1e-13 ||
        std::abs(toDatum.StartPoint.GlobalY - toDatum.EndPoint.GlobalY) > 1e-13) {
        // The perpendicular to the datum through the start, taken along the datum's normal rather
        // than toward the computed foot, whose direction is rounding noise for starts close to
        // the datum.
        const double dx = datum->EndPoint.GlobalX - datum->StartPoint.GlobalX;
        const double dy = datum->EndPoint.GlobalY - datum->StartPoint.GlobalY;
        const double norm = std::hypot(dx, dy);
        const TLine perpendicular = Between(StartPoint.GlobalX, StartPoint.GlobalY,
                                            StartPoint.GlobalX - dy / norm, StartPoint.GlobalY + dx / norm);
        TPointLineDis toPerpendicular;
        if (!toPerpendicular.Compute(EndPoint, perpendicular)) return;
        toPerpendicular.UpdateLengthAndDeltas();
        value = toPerpendicular.Length;
    }
    record.SetGeometricValue(value, true);
}
