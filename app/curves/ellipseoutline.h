#pragma once
// The drawn outline of an ellipse, kept apart from the element so it can be checked on its own.

#include "curvexy.h"

#include <vector>

// Number of points on an ellipse's outline.
constexpr int kEllipseOutlinePoints = 30;

// The outline's points in machine coordinates: the parameter starts at 0 and grows by
// 6.283185307 / 30 per point; each point is (cos t * MA + xc, sin t * MB + yc) in the fit frame,
// turned by the rotation angle (radians) into the machine frame. (xc, yc) is the centre in the
// fit frame.
std::vector<TCurveXY> EllipseOutline(double MA, double MB, double angle, double xc, double yc);
