#pragma once
// Free geometry helpers shared by the elements, the part coordinate system and the tools.

#include <initializer_list>
#include <span>
#include <string>

#include "units.h"

class TImgPoint;

// Three doubles (X, Y and an angle in radians) used as the part frame's extra shift and turn and
// as the coordinate set-up kept with the coordinate-system steps.
struct TCoordinateSetup {
    double X = 0.0;
    double Y = 0.0;
    double Angle = 0.0;

    // The shift is a length and follows a unit switch; the turn does not.
    constexpr TCoordinateSetup Scaled(TUnitScale scale) const { return {scale(X), scale(Y), Angle}; }
};

// Direction of (x, y) in radians in [0, 2*pi), with pi taken as 3.1415927 as the stored angles
// always were; 0 for the zero vector or a vector that is not finite.
double VectorAngle(double x, double y);

// Distance of the real (machine) positions of two image points.
double ImgPointDistance(const TImgPoint& a, const TImgPoint& b);

// "d. m' s'' " with whole degrees, minutes and seconds, each truncated toward zero and carrying
// the sign of the value; empty for a value that is not finite.
std::string FormatDegMinSec(double degrees);

// The value by FormatFloat's pattern, preceded by two blanks for every character it falls short
// of ten, so columns of values line up in proportional fonts. The double itself is formatted, so
// a label or readout shows the digits the result table shows for the same value.
std::string FormatPaddedNumber(double value, const std::string& format);

// Counter-clockwise rotation about the origin (Y upward); the outputs may alias the inputs.
void RotateXY(double angle, const double& x, const double& y, double& outX, double& outY);

// out := a x b normalised; false (out left unnormalised) when its length is at most 1e-8.
bool CrossProduct3(double out[3], const double a[3], const double b[3]);

// True when x >= 0; false for NaN.
bool IsNonNegative(double x);

// Whether every value is finite: no NaN or infinity may enter a record, an element or a file.
bool AllFinite(std::span<const double> values);
inline bool AllFinite(std::initializer_list<double> values) {
    return AllFinite(std::span(values.begin(), values.size()));
}
