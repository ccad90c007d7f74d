// Tool routines whose measurements are not built yet: each returns without touching the engine.

#include "engine.h"

void TMeasure::EllipseInRectangle() {}
void TMeasure::EllipseInRectangleLocked() {}
void TMeasure::ObjectOfEllipseMeasuring() {}
void TMeasure::ObjectOfEllipseMeasuringLocked() {}
void TMeasure::PickedPointsToPoint() {}
void TMeasure::PickedPointsToLine() {}
void TMeasure::PickedPointsToCircle() {}
void TMeasure::PickedPointsToRectangle() {}
void TMeasure::PickedPointsToEllipse() {}
void TMeasure::PickedPointsToArc() {}
