// The point-set tools (modes 14, 16 and 17): N picked points become a regression line, a
// B-spline or a point group. One routine collects the points; each tool supplies its builder.

#include "picking.h"

#include <algorithm>
#include <span>

namespace {

// Collects one click's point; with the N-th, build loads the first N points into work and
// computes it (false: nothing can be built), and a copy of work, finished by finish, is appended
// and shown, or recorded as a step of kind. Every completion starts the collection again.
template <class T, class Build, class Finish>
void CollectAndBuild(const TPicking& pick, std::int16_t kind, T& work, Build build, Finish finish) {
    TGeometricSet& set = pick.Set();
    const auto prompt = [&] { pick.Prompt(PointsTaken, PointsNeeded, ":0/1"); };
    if (pick.TakeCountedPoint(prompt) != TPicking::TStep::Complete) return;
    const std::span<const TPoint2D> points(set.InputPoints.data(), static_cast<std::size_t>(PointsNeeded));
    pick.EndWith(build(work, points) && pick.AppendCopy(work, finish), kind, prompt);
}

void NoFinish(TElement&) {}

} // namespace

void TGeometricSet::ConstructRegressionLine(int x, int y) {
    const TViewScope scope(*this);
    CollectAndBuild(
        TPicking(*this, x, y), 46, WorkRegressionLine,
        [&](TRegressionLine& work, std::span<const TPoint2D> points) {
            work.InputPoints.assign(points.begin(), points.end());
            if (!work.Fit()) return false;
            work.GlobalToPixel(&Grid);
            return true;
        },
        [](TRegressionLine& made) { made.ComputeShifts(); });
}

void TGeometricSet::ConstructBSpline(int x, int y) {
    const TViewScope scope(*this);
    // The smooth degree is the working curve's own, as the smoothing dialog left it.
    CollectAndBuild(
        TPicking(*this, x, y), 48, WorkBSpline,
        [&](TBSpline& work, std::span<const TPoint2D> points) {
            work.SetPointCount(static_cast<int>(points.size()));
            std::copy(points.begin(), points.end(), work.GetPoints().begin());
            // Compute refuses (with its own message) points it cannot interpolate.
            if (!work.Compute()) return false;
            work.UpdateCurvePixels(&Grid);
            return true;
        },
        NoFinish);
}

void TGeometricSet::ConstructPointGroup(int x, int y) {
    const TViewScope scope(*this);
    CollectAndBuild(
        TPicking(*this, x, y), 49, WorkPoint2DCollect,
        [](TPoint2DCollect& work, std::span<const TPoint2D> points) {
            if (!work.SetCount(static_cast<int>(points.size()))) return false;
            std::copy(points.begin(), points.end(), work.GetPoints());
            return true;
        },
        NoFinish);
}
