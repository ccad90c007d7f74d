#pragma once
// An element of the measuring set as an image record: its defining points and sizes in stage
// millimetres, pixel positions left 0 for whoever draws it to map at that moment. Nothing goes
// through the calibration, so a record does not depend on the stage position. When the set holds
// its elements in inch (the position reader shows inch), lengths are multiplied by 25.4 and areas
// by 25.4 twice; angles, counts and flags are taken as they are. The element's label flag, and
// that of each point, is carried as the record's (and the point's) mark.
//
// The measuring interaction object's projections wrap these with its position reader's unit.

#include "imagerecords.h"

class TArc;
class TBSpline;
class TCircle;
class TEllipse;
class TLine;
class TPoint2D;
class TPoint2DCollect;
class TRectangle;
class TRegressionLine;

namespace recall {

TImgPoint ProjectPoint2D(const TPoint2D& point, bool inch);
TImgLine ProjectLine(const TLine& line, bool inch);
// The same record as a line through its ends: named "Line", no input points or shifts.
TImgLine ProjectRegressionLine(const TRegressionLine& line, bool inch);
TImgCircle ProjectCircle(const TCircle& circle, bool inch);
// The rectangle's own mark is not carried.
TImgRect ProjectRectangle(const TRectangle& rectangle, bool inch);
// An arc without its three input points leaves the record's arc points 0.
TImgArc ProjectArc(const TArc& arc, bool inch);
TImgEllipse ProjectEllipse(const TEllipse& ellipse, bool inch);
// Input and curve points only; the spline's own mark is not carried.
TImgBSpline ProjectBSpline(const TBSpline& spline, bool inch);
// Refills the work group with the collection's points and returns a copy of it.
TImgPointGroup ProjectPoint2DCollect(const TPoint2DCollect& collection, bool inch, TImgPointGroup& work);

} // namespace recall
