/*
 * Collects picked image points for a curve and refuses sets that cannot define one. Picks gather
 * in the set's InputPoints while PointsTaken counts them; TakeInputPoints then copies the first
 * ones, recomputes their pixels, counts the distinct ones and tests the rest of the way against a
 * line fitted through them. Buffer and counter belong together, so EndInput resets both.
 */
#include "curveinput.h"

#include "geometricset.h"
#include "imagerecords.h"
#include "line.h"
#include "regressionline.h"
#include "sameness.h"

#include <algorithm>
#include <cmath>

namespace {

// Input points closer than this in both X and Y count as one.
constexpr double kSamePointDistance = 1e-10;
constexpr int kMessageSamePoints = 2;
constexpr int kMessageSameLine = 9;

bool SameGlobal(const TPoint2D& a, const TPoint2D& b) {
    return std::fabs(a.GlobalX - b.GlobalX) <= kSamePointDistance &&
           std::fabs(a.GlobalY - b.GlobalY) <= kSamePointDistance;
}

} // namespace

bool TakePick(int pixelX, int pixelY, TGeometricSet* set, TCalibrate* calibration, TPoint2D& picked) {
    if (set) return TakePick(pixelX, pixelY, calibration, picked);
    // The pick is not kept, so it must not stay counted; the floor of 0 keeps the counter from
    // going negative when nothing was taken.
    PointsTaken = std::max(0, PointsTaken - 1);
    return false;
}

void CopyTakenPoints(const std::vector<TPoint2D>& taken, int needed, TCalibrate* calibration,
                     std::vector<TPoint2D>& points) {
    const int count = std::clamp(needed, 0, static_cast<int>(taken.size()));
    points.assign(taken.begin(), taken.begin() + count);
    TImgPoint work;
    for (TPoint2D& p : points)
        GlobalToPixelByCalibration(work, p, calibration);
}

void EndInput(TGeometricSet* set) {
    if (set) set->InputPoints.clear();
    PointsTaken = 0;
}

bool HasDistinctPoints(std::span<const TPoint2D> points, int needed, int atLeast, bool byPixel) {
    const int n = std::clamp(needed, 0, static_cast<int>(points.size()));
    std::vector<const TPoint2D*> rest;
    for (int i = 0; i < n; ++i)
        rest.push_back(&points[static_cast<std::size_t>(i)]);
    int duplicates = 0;
    // Each round keeps the front point and drops its equals from the rest. For A, B, A, C, A the
    // first round removes two, so 5 - 2 = 3 distinct points remain.
    while (!rest.empty()) {
        const TPoint2D& first = *rest.front();
        rest.erase(rest.begin());
        duplicates += static_cast<int>(std::erase_if(
            rest, [&](const TPoint2D* p) { return byPixel ? first.SamePixel(*p) : SameGlobal(first, *p); }));
    }
    return n - duplicates >= atLeast;
}

bool AllPointsOnLine(std::span<const TPoint2D> points, const TLine& line) {
    return std::all_of(points.begin(), points.end(),
                       [&](const TPoint2D& p) { return IsPointOnLine(p, line); });
}

bool OnWorkingRegressionLine(std::span<const TPoint2D> points, TGeometricSet& set) {
    // The fit overwrites the set's own working line, so whatever that line held before the check
    // is gone afterwards.
    TRegressionLine& fitted = set.WorkRegressionLine;
    fitted.InputPoints.assign(points.begin(), points.end());
    fitted.Fit();
    fitted.GlobalToPixel(&set.Grid);
    return AllPointsOnLine(points, TLine(fitted));
}

int TakeInputPoints(TGeometricSet& set, TCalibrate* calibration, int distinct,
                    std::vector<TPoint2D>& points) {
    // Only the points that were taken count, should the list hold fewer than needed.
    CopyTakenPoints(set.InputPoints, PointsNeeded, calibration, points);
    // Coincident points are refused first, so they get their own message and never reach the line
    // fit.
    if (!HasDistinctPoints(points, PointsNeeded, distinct, false)) return kMessageSamePoints;
    if (OnWorkingRegressionLine(points, set)) return kMessageSameLine;
    return kPointsAccepted;
}

