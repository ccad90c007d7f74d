// Tool routines whose measurements are not built yet: each returns without touching the engine.

#include "engine.h"

void TMeasure::LineInRectangleLocked() {}
void TMeasure::CircleInRectangle() {}
void TMeasure::CircleInRectangleLocked() {}
void TMeasure::EllipseInRectangle() {}
void TMeasure::EllipseInRectangleLocked() {}
void TMeasure::ObjectOfPointMeasuring() {}
void TMeasure::ObjectOfLineMeasuring() {}
void TMeasure::ObjectOfLineMeasuringLocked() {}
void TMeasure::ObjectOfCircleMeasuring() {}
void TMeasure::ObjectOfCircleLocked() {}
void TMeasure::ObjectOfEllipseMeasuring() {}
void TMeasure::ObjectOfEllipseMeasuringLocked() {}
void TMeasure::ObjectOfCentroidMeasuring() {}
void TMeasure::PickedPointsToPoint() {}
void TMeasure::PickedPointsToLine() {}
void TMeasure::PickedPointsToCircle() {}
void TMeasure::PickedPointsToRectangle() {}
void TMeasure::PickedPointsToEllipse() {}
void TMeasure::PickedPointsToArc() {}
