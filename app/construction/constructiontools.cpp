// The construction tools of measure modes 0 to 19. Until a tool is built, its picks are taken as
// refused: nothing changes.

#include "geometricset.h"

void TGeometricSet::ConstructPoint(int, int) {}
void TGeometricSet::ConstructLine(int, int) {}
void TGeometricSet::ConstructCircle(int, int) {}
void TGeometricSet::ConstructRectangle(int, int) {}
void TGeometricSet::ConstructEllipse(int, int) {}
void TGeometricSet::ConstructLineMidPoint(int, int) {}
void TGeometricSet::ConstructCenterToCenterDistance(int, int) {}
void TGeometricSet::ConstructTwoLineCrossPoint(int, int) {}
void TGeometricSet::ConstructPointLineDistance(int, int) {}
void TGeometricSet::ConstructCenterToLineDistance(int, int) {}
void TGeometricSet::ConstructCircleAndLineIntersection(int, int) {}
void TGeometricSet::ConstructCirclesIntersection(int, int) {}
void TGeometricSet::ConstructCentralLine(int, int) {}
void TGeometricSet::ConstructPointCircleTangentLines(int, int) {}
void TGeometricSet::ConstructRegressionLine(int, int) {}
void TGeometricSet::ConstructArc(int, int) {}
void TGeometricSet::ConstructBSpline(int, int) {}
void TGeometricSet::ConstructPointGroup(int, int) {}
void TGeometricSet::ConstructWidth(int, int) {}
void TGeometricSet::ConstructTwoCircleTangentLine(int, int) {}
