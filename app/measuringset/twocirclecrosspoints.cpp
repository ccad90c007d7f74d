/*
 * Finds where two circles meet and keeps the first crossing in the object itself, the second in
 * SecondPoint. AddToSet checks its inputs, runs Compute and appends the first crossing alone; the
 * second stays here for the caller.
 */
#include "twocirclecrosspoints.h"

#include "constructed.h"

bool TTwoCircleCrossPoints::Compute(const TCircle& circle1, const TCircle& circle2) {
    TCrossingPair pair;
    const TPoint2D &c1 = circle1.GetCenter(), &c2 = circle2.GetCenter();
    if (!CrossCircles(c1.GlobalX, c1.GlobalY, circle1.GetRadius(), c2.GlobalX, c2.GlobalY,
                      circle2.GetRadius(), pair))
        return false;
    TakeCrossings(pair, *this, SecondPoint);
    return true;
}

bool TTwoCircleCrossPoints::AddToSet(TCircle* circle1, TCircle* circle2, TCanvas* canvas,
                                     TGeometricSet* set) {
    if (!circle1 || !circle2 || !set || !Compute(*circle1, *circle2)) return false;
    return AppendCrossingPoint(*this, canvas, *set);
}
