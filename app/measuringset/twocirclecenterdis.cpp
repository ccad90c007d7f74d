/*
 * Turns two circles into one measured segment and appends it to a set as a plain line. AddToSet
 * checks its pointers, has Compute fill this object's own ends, middle point and length, then
 * hands the object over to be copied. With DistanceMode zero the centres are joined; otherwise the
 * line of centres is cut with both circles and the four joining segments are compared.
 */
#include "twocirclecenterdis.h"

#include "constructed.h"
#include "crossings.h"

#include <cmath>

namespace {

struct TCandidate {
    double StartX, StartY, EndX, EndY;
    double Length() const { return std::hypot(EndX - StartX, EndY - StartY); }
};

} // namespace

bool TTwoCircleCenterDis::Compute(const TCircle& circle1, const TCircle& circle2) {
    const TPoint2D &c1 = circle1.GetCenter(), &c2 = circle2.GetCenter();
    if (DistanceMode == 0) {
        StartPoint = c1;
        EndPoint = c2;
    } else {
        TLine centres;
        centres.StartPoint = c1;
        centres.EndPoint = c2;
        TCrossingPair a, b;
        if (!CrossLineWithCircle(centres, c1.GlobalX, c1.GlobalY, circle1.GetRadius(), a) ||
            !CrossLineWithCircle(centres, c2.GlobalX, c2.GlobalY, circle2.GetRadius(), b))
            return false;
        // With circles at (0, 0) radius 2 and (10, 0) radius 3, the cuts lie at x = -2 and 2, and
        // at 7 and 13. The four lengths are 5, 9, 11 and 15, so mode 1 gives 15 and mode 2 gives
        // 5.
        const TCandidate k0{a.FirstX, a.FirstY, b.FirstX, b.FirstY};
        const TCandidate k1{a.FirstX, a.FirstY, b.SecondX, b.SecondY};
        const TCandidate k2{a.SecondX, a.SecondY, b.FirstX, b.FirstY};
        const TCandidate k3{a.SecondX, a.SecondY, b.SecondX, b.SecondY};
        // Strict comparisons: a tie takes the second of each pair.
        const TCandidate& p = k0.Length() > k1.Length() ? k0 : k1;
        const TCandidate& q = k2.Length() > k3.Length() ? k2 : k3;
        const TCandidate& longest = p.Length() > q.Length() ? p : q;
        const TCandidate& r = k0.Length() > k1.Length() ? k1 : k0;
        const TCandidate& t = k2.Length() > k3.Length() ? k3 : k2;
        const TCandidate& shortest = r.Length() < t.Length() ? r : t;
        const TCandidate& chosen = DistanceMode == 1 ? longest : shortest;
        StartPoint = GlobalPoint(chosen.StartX, chosen.StartY);
        EndPoint = GlobalPoint(chosen.EndX, chosen.EndY);
    }
    UpdateMiddlePoint();
    UpdateLengthAndDeltas();
    return true;
}

bool TTwoCircleCenterDis::AddToSet(TCircle* circle1, TCircle* circle2, TCanvas* canvas, TGeometricSet* set) {
    // A segment that cannot be formed is not appended: the last one computed would be stale.
    if (!circle1 || !circle2 || !set || !Compute(*circle1, *circle2)) return false;
    return AppendLineCopy(*this, canvas, set);
}
