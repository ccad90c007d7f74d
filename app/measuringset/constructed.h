#pragma once
// What the constructed points share: positions as the crossings give them, and the last steps of
// the add-to-set sequence for a crossing point (segments: AppendLineCopy).

#include "point2d.h"

class TCanvas;
class TGeometricSet;

// A default point at a global position, as the crossings give their points.
TPoint2D GlobalPoint(double x, double y);

// A new point of point's class carrying only its global X and Y. False, with nothing appended,
// when Create gives no point.
bool AppendCrossingPoint(const TPoint2D& point, TCanvas* canvas, TGeometricSet& set);
