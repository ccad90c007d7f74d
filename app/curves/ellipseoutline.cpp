#include "ellipseoutline.h"

#include "geometry.h"

#include <cmath>

std::vector<TCurveXY> EllipseOutline(double MA, double MB, double angle, double xc, double yc) {
    // The stored outlines always used this short 2 pi; keep it so they come out the same.
    constexpr double kStep = 6.283185307 / kEllipseOutlinePoints;
    std::vector<TCurveXY> outline;
    outline.reserve(kEllipseOutlinePoints);
    double t = 0.0;
    for (int k = 0; k < kEllipseOutlinePoints; ++k) {
        const double x = std::cos(t) * MA + xc;
        const double y = std::sin(t) * MB + yc;
        TCurveXY point;
        RotateXY(angle, x, y, point.X, point.Y);
        outline.push_back(point);
        t += kStep;
    }
    return outline;
}
