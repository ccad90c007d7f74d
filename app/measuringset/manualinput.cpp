// Manual element input: a typed point, line or circle becomes the image result a measuring tool
// would deliver and enters the part through AddImageElement like a measured one.

#include "geometricset.h"

#include <cmath>

namespace {

constexpr double kManualPi = 3.1415926535;

// The typed part position (in the set's unit) as machine millimetres in the record's point.
// The grid is held in the set's unit too, so the conversion to millimetres comes after the
// frame. False when the result is not finite.
bool TypedToMachine(TGrid& grid, bool inchUnits, double x, double y, TImgPoint& point) {
    TPoint2D work;
    work.LocalX = x;
    work.LocalY = y;
    work.LocalToGlobal(&grid);
    const double scale = inchUnits ? InchToMillimetre : 1.0;
    const double machineX = work.GetX() * scale, machineY = work.GetY() * scale;
    if (!std::isfinite(machineX) || !std::isfinite(machineY)) return false;
    point.RealX = machineX;
    point.RealY = machineY;
    return true;
}

} // namespace

bool TGeometricSet::AddManualPoint(double x, double y, double z) {
    const TViewScope scope(*this);
    if (!AllFinite({x, y, z})) return false;
    TImgPoint record;
    if (!TypedToMachine(Grid, InchUnits, x, y, record)) return false;
    return AddImageElement(record);
}

bool TGeometricSet::AddManualLine(double x1, double y1, double z1, double x2, double y2, double z2) {
    const TViewScope scope(*this);
    if (!AllFinite({x1, y1, z1, x2, y2, z2})) return false;
    TImgLine record;
    if (!TypedToMachine(Grid, InchUnits, x1, y1, record.StartPoint) ||
        !TypedToMachine(Grid, InchUnits, x2, y2, record.EndPoint))
        return false;
    return AddImageElement(record);
}

bool TGeometricSet::AddManualCircle(double x, double y, double z, double radius) {
    const TViewScope scope(*this);
    if (!AllFinite({x, y, z, radius}) || radius < 0.0) return false;
    TImgCircle record;
    if (!TypedToMachine(Grid, InchUnits, x, y, record.Center)) return false;
    const double r = InchUnits ? radius * InchToMillimetre : radius;
    const double area = kManualPi * r * r;
    if (!std::isfinite(area)) return false;
    record.Radius = r;
    record.Diameter = 2 * r;
    record.Area = area;
    record.MaxRadius = r;
    record.MinRadius = r;
    return AddImageElement(record);
}
