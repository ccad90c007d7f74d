#pragma once
// Point-by-point input of the curved elements from the camera image, and the checks that refuse
// degenerate input before a curve is fitted. The circle, arc and ellipse inputs share them.

#include "point2d.h"

#include <span>
#include <vector>

class TCalibrate;
class TGeometricSet;
class TLine;

// TakePick (point2d.h) for an input into the set's buffer: false, the counter stepped back,
// without a set.
bool TakePick(int pixelX, int pixelY, TGeometricSet* set, TCalibrate* calibration, TPoint2D& picked);

// The first needed taken points (fewer when fewer were taken) as the element's input points,
// their pixel positions recomputed from their stage positions through the calibration.
void CopyTakenPoints(const std::vector<TPoint2D>& taken, int needed, TCalibrate* calibration,
                     std::vector<TPoint2D>& points);

// The input is over: the taken points are discarded and the counter starts again.
void EndInput(TGeometricSet* set);

// Whether the first needed points hold at least atLeast distinct ones: each point in turn removes
// the later points equal to it, and what is left counts. Global positions are equal within 1e-10
// in X and in Y, pixel positions (byPixel) when both coordinates agree.
bool HasDistinctPoints(std::span<const TPoint2D> points, int needed, int atLeast, bool byPixel);

// Whether every point lies on the line (IsPointOnLine); true without points.
bool AllPointsOnLine(std::span<const TPoint2D> points, const TLine& line);

// The first PointsNeeded taken points as the element's input points (CopyTakenPoints), checked
// as the circle and ellipse inputs check them: the message text that refuses them (2 when fewer
// than distinct of them differ, 9 when they lie on the set's working regression line), or
// kPointsAccepted.
constexpr int kPointsAccepted = -1;
int TakeInputPoints(TGeometricSet& set, TCalibrate* calibration, int distinct, std::vector<TPoint2D>& points);

// Whether the points lie on the set's working regression line, fitted through them and placed
// on the drawing, as the inputs test collinear picks.
bool OnWorkingRegressionLine(std::span<const TPoint2D> points, TGeometricSet& set);
