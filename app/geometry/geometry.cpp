/*
 * Works out directions, distances, rotations and normals on plain doubles, and turns angles and
 * values into display text. The functions share no state, and refused input comes back as a value
 * such as 0, an empty string or false. Angle text is made by reducing the angle to whole seconds
 * first and splitting that one total, so degrees, minutes and seconds agree with each other.
 */
#include "geometry.h"

#include "formatfloat.h"
#include "imagerecords.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace {

constexpr double kPi = 3.1415927;

// Angles within this fraction of a second of a whole second count as that second, so decimal
// angles held as binary fractions (45.3 is 45.29999...) do not lose a second on truncation.
constexpr double kSecondTolerance = 1e-9;

// A zero part gets no sign, so -0.5 degrees reads 0. -30' 0'' and the minus stands at the first
// part that is not zero.
std::string SignedPart(bool negative, std::int64_t part) {
    return (negative && part != 0 ? "-" : "") + std::to_string(part);
}

} // namespace

// acos covers only half a turn, so the signs of x and y choose the quadrant: (1, -1) gives t =
// 0.785 and 2 * kPi - t = 5.498.
double VectorAngle(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.0;
    if (x == 0.0 && y == 0.0) return 0.0;
    const double t = std::acos(x / std::hypot(x, y));
    if (x > 0 && y > 0) return t > kPi / 2 ? kPi - t : t;
    if (x < 0 && y > 0) return t < kPi / 2 ? kPi - t : t;
    if (x < 0 && y < 0) return t >= kPi / 2 ? 2 * kPi - t : kPi + t;
    if (x > 0 && y < 0) return t >= kPi / 2 ? kPi + t : 2 * kPi - t;
    // At least one coordinate is zero here, so the axes return exact multiples of kPi instead of
    // an acos result.
    if (x == 0) return y > 0 ? kPi / 2 : 3 * kPi / 2;
    return x > 0 ? 0.0 : kPi;
}

double ImgPointDistance(const TImgPoint& a, const TImgPoint& b) {
    const double dx = a.RealX - b.RealX;
    const double dy = a.RealY - b.RealY;
    return std::sqrt(dx * dx + dy * dy);
}

std::string FormatDegMinSec(double degrees) {
    if (!std::isfinite(degrees)) return {};
    const bool negative = degrees < 0;
    double seconds = std::fabs(degrees) * 3600.0;
    const double whole = std::round(seconds);
    if (std::fabs(seconds - whole) <= kSecondTolerance) seconds = whole;
    std::int64_t d = 0, m = 0, s = 0;
    // Keeps the cast within 64 bits; a finite angle whose seconds overflow to infinity also takes
    // the other branch.
    if (seconds < 0x1p62) {
        const auto total = static_cast<std::int64_t>(seconds);
        d = total / 3600;
        m = total / 60 % 60;
        s = total % 60;
    } else {
        // Beyond any angle a machine produces; only the degrees still mean something.
        const double wholeDegrees = std::trunc(std::fabs(degrees));
        d = wholeDegrees < 0x1p63 ? static_cast<std::int64_t>(wholeDegrees) : INT64_MAX;
    }
    return SignedPart(negative, d) + ". " + SignedPart(negative, m) + "' " + SignedPart(negative, s) + "'' ";
}

std::string FormatPaddedNumber(double value, const std::string& format) {
    const std::string text = tavro::FormatFloat(format, value);
    const std::size_t length = text.size();
    // The length is unsigned, so without the test 10 - 11 would wrap to a huge count.
    return length >= 10 ? text : std::string(2 * (10 - length), ' ') + text;
}

void RotateXY(double angle, const double& x, const double& y, double& outX, double& outY) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // Both results are complete before either is stored, because outX may be x itself.
    const double rx = x * c - y * s;
    const double ry = x * s + y * c;
    outX = rx;
    outY = ry;
}

// out must not overlap a or b, since out[0] is stored before a[0] is read.
bool CrossProduct3(double out[3], const double a[3], const double b[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = -(a[0] * b[2] - a[2] * b[0]);
    out[2] = a[0] * b[1] - a[1] * b[0];
    const double length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    // Written as a negation so that a NaN length is refused too.
    if (!(length > 1e-8)) return false;
    for (int i = 0; i < 3; ++i)
        out[i] /= length;
    return true;
}

bool IsNonNegative(double x) {
    return x >= 0;
}

bool AllFinite(std::span<const double> values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}
