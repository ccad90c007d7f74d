// The regression line's tolerance records: the line's eleven, the three shifts, and the form and
// orientation judged from the spread of all input points about a reference line.

#include "regressionline.h"

#include <algorithm>
#include <cmath>
#include <utility>

void TRegressionLine::EvaluateTolerances(const std::vector<std::unique_ptr<TElement>>& elements) {
    TLine::EvaluateTolerances(elements);
    ShiftTolerances.Evaluate(AverageShiftRecord, AverageShift);
    ShiftTolerances.Evaluate(MaxShiftRecord, MaxShift);
    ShiftTolerances.Evaluate(MinShiftRecord, MinShift);
}

void TRegressionLine::FollowNominals() {
    TLine::FollowNominals();
    const double shifts[ShiftRecordCount] = {AverageShift, MaxShift, MinShift};
    for (std::size_t s = 0; s < ShiftTolerances.size(); ++s)
        ShiftTolerances.Follow(s, shifts[s]);
}

bool TRegressionLine::DistanceRange(const TLine& reference, bool withEnds, std::size_t skip, double& smallest,
                                    double& largest) const {
    const TLineDistance distance(reference);
    bool any = false;
    auto take = [&](const TPoint2D& point) {
        const double d = distance(point);
        smallest = any ? std::min(smallest, d) : d;
        largest = any ? std::max(largest, d) : d;
        any = true;
    };
    for (std::size_t i = skip; i < InputPoints.size(); ++i)
        take(InputPoints[i]);
    if (withEnds) {
        take(StartPoint);
        take(EndPoint);
    }
    return any && std::isfinite(smallest) && std::isfinite(largest);
}

void TRegressionLine::EvaluateStraightness() {
    double smallest = 0.0, largest = 0.0;
    const double value = DistanceRange(*this, false, 0, smallest, largest)
                             ? largest - smallest
                             : std::as_const(Tolerances)[StraightnessRecord].Nominal;
    Tolerances.SetGeometricValue(StraightnessRecord, value, false);
}

void TRegressionLine::EvaluateParallelism() {
    const TLine* datum = DatumLine(ParallelismRecord);
    double smallest = 0.0, largest = 0.0;
    if (!datum || !DistanceRange(*datum, true, 0, smallest, largest)) return;
    Tolerances[ParallelismRecord].SetGeometricValue(largest - smallest, false);
}

void TRegressionLine::EvaluateAngularity() {
    auto& record = Tolerances[AngularityRecord];
    const TLine* reference = BuildAngularReference(record.Datum);
    double smallest = 0.0, largest = 0.0;
    if (!reference || !DistanceRange(*reference, true, 0, smallest, largest)) return;
    record.SetGeometricValue(largest - smallest, false);
}

void TRegressionLine::EvaluatePerpendicularity() {
    auto& record = Tolerances[PerpendicularityRecord];
    const TLine* datum = DatumLine(PerpendicularityRecord);
    // Without input points there is no point to build the reference through.
    if (!datum || InputPoints.empty()) return;
    const TPoint2D& first = InputPoints.front();
    const double dx = datum->EndPoint.GlobalX - datum->StartPoint.GlobalX;
    const double dy = datum->EndPoint.GlobalY - datum->StartPoint.GlobalY;
    // The reference runs along the datum's normal through the first point, so it keeps its
    // direction when that point lies on the datum or next to it. A datum without extent gives no
    // direction: every distance is 0, as from a collapsed foot.
    const TLine reference =
        TLine::Between(first.GlobalX, first.GlobalY, first.GlobalX - dy, first.GlobalY + dx);
    double smallest = 0.0, largest = 0.0;
    if (!DistanceRange(reference, true, 1, smallest, largest)) return;
    // The zone from the reference to the farthest point on either side, so a line leaning either
    // way scores the same.
    record.SetGeometricValue(std::max(largest, 0.0) - std::min(smallest, 0.0), true);
}
