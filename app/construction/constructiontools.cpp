// The construction tools of measure modes 0 to 19. Until a tool is built, its picks are taken as
// refused: nothing changes.

#include "geometricset.h"

void TGeometricSet::ConstructRectangle(int, int) {
    const TViewScope scope(*this);
}
void TGeometricSet::ConstructEllipse(int, int) {
    const TViewScope scope(*this);
}
void TGeometricSet::ConstructLineMidPoint(int, int) {
    const TViewScope scope(*this);
}
void TGeometricSet::ConstructTwoLineCrossPoint(int, int) {
    const TViewScope scope(*this);
}
void TGeometricSet::ConstructPointLineDistance(int, int) {
    const TViewScope scope(*this);
}
void TGeometricSet::ConstructCenterToLineDistance(int, int) {
    const TViewScope scope(*this);
}
void TGeometricSet::ConstructCircleAndLineIntersection(int, int) {
    const TViewScope scope(*this);
}
void TGeometricSet::ConstructArc(int, int) {
    const TViewScope scope(*this);
}
void TGeometricSet::ConstructWidth(int, int) {
    const TViewScope scope(*this);
}
