#pragma once
// Snapping a probe position to an image record's characteristic point, and the small plane
// geometry around it. Live drawing, recall and combination all snap through these, each passing
// the snap distance (a stage length) it works with; every distance is on real X and real Y.

#include "imagerecords.h"

namespace tavro {

// A line's midpoint as the overlay and the recall compare it: (start + end) / 2 of the whole
// points, named "Point" and unmarked.
TImgPoint LineMidpoint(const TImgLine& line);

// Each snap tries its record's candidates in a fixed order and copies the first one strictly
// nearer the probe than snapDistance whole into out; the order decides, not the nearness. False,
// with out untouched, when none is that near (always for a snap distance of 0 or below).
//   line: start, end, midpoint;  arc: centre, first and second defining point (never the third);
//   circle: centre;  ellipse: centre, the MA ends, the MB ends (never the fit-frame centre).
bool SnapToLine(const TImgPoint& probe, const TImgLine& line, TImgPoint& out, double snapDistance);
bool SnapToArc(const TImgPoint& probe, const TImgArc& arc, TImgPoint& out, double snapDistance);
bool SnapToCircle(const TImgPoint& probe, const TImgCircle& circle, TImgPoint& out, double snapDistance);
bool SnapToEllipse(const TImgPoint& probe, const TImgEllipse& ellipse, TImgPoint& out, double snapDistance);

// The point dividing p1-p2 so that its distance from p1 is a / (a + b) of the segment; only out's
// real X and Y are written. False, out untouched, when a + b is 0 or the point is not finite.
bool WeightedPoint(TImgPoint& out, const TImgPoint& p1, const TImgPoint& p2, double a, double b);

// The segment of length 2|d| across line, centred on p, its start on the left of the line's
// direction; only out's ends' real X and Y and its length are written. False, out untouched, for a
// line whose ends share one real position or a result that is not finite.
bool NormalSegment(const TImgPoint& p, const TImgLine& line, TImgLine& out, double d);

} // namespace tavro
