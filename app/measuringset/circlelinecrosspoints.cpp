/*
 * Solves the crossing into a local pair first, so a miss leaves this point and SecondPoint
 * untouched.
 */
#include "circlelinecrosspoints.h"

#include "constructed.h"

bool TCircleLineCrossPoints::Compute(const TLine& line, const TCircle& circle) {
    TCrossingPair pair;
    const TPoint2D& centre = circle.GetCenter();
    if (!CrossLineWithCircle(line, centre.GlobalX, centre.GlobalY, circle.GetRadius(), pair)) return false;
    TakeCrossings(pair, *this, SecondPoint);
    return true;
}

// Compute stands last in the test because it dereferences line and circle.
bool TCircleLineCrossPoints::AddToSet(TLine* line, TCircle* circle, TCanvas* canvas, TGeometricSet* set) {
    if (!line || !circle || !set || !Compute(*line, *circle)) return false;
    return AppendCrossingPoint(*this, canvas, *set);
}
