/*
 * Gives the image records their text form, their point arithmetic and their cloning through the
 * base class. Write puts numbers out in a fixed order and Read takes them back in that same order,
 * so the two must change together. Reading goes through temporaries: nested points and trailing
 * numbers are collected first and assigned to the record only once the stream has delivered all of
 * them. Success is reported through the stream's state alone, which the composite records test
 * after reading their points.
 */
#include "imagerecords.h"

#include "textio.h"

#include <cmath>
#include <initializer_list>
#include <istream>
#include <ostream>

namespace {

// Reads all the numbers or none: the targets change only when every one of them was read.
bool ReadAll(std::istream& in, std::initializer_list<double*> targets) {
    // Parsed values wait here, so a failure at the third number leaves the first two targets
    // unchanged as well.
    std::vector<double> values(targets.size());
    for (double& value : values)
        if (!tavro::ReadNumber(in, value)) return false;
    std::size_t n = 0;
    for (double* target : targets)
        *target = values[n++];
    return true;
}

void WriteAll(std::ostream& out, std::initializer_list<double> values) {
    for (double value : values)
        tavro::WriteLine(out, value);
}

// The shortest text form of a point: five one-digit numbers, each on its own line.
constexpr std::size_t kMinPointChars = 10;

} // namespace

// Records that override neither function inherit these, so they leave the stream's position and
// state alone.
void TImageElement::Write(std::ostream&) const {}
void TImageElement::Read(std::istream&) {}
std::string TImageElement::GetName() const {
    return Name;
}

// Point

void TImgPoint::Write(std::ostream& out) const {
    WriteAll(out, {PixelX, PixelY, RealX, RealY, RealZ});
}

void TImgPoint::Read(std::istream& in) {
    // The result is dropped because the failed stream already carries it; line, circle and group
    // check the stream after calling this.
    ReadAll(in, {&PixelX, &PixelY, &RealX, &RealY, &RealZ});
}

std::unique_ptr<TImageElement> TImgPoint::Create() const {
    return std::make_unique<TImgPoint>();
}

// The sum starts from a default point, so the marks of both operands are lost.
TImgPoint TImgPoint::operator+(const TImgPoint& other) const {
    TImgPoint sum;
    sum.PixelX = PixelX + other.PixelX;
    sum.PixelY = PixelY + other.PixelY;
    sum.RealX = RealX + other.RealX;
    sum.RealY = RealY + other.RealY;
    sum.RealZ = RealZ + other.RealZ;
    return sum;
}

TImgPoint TImgPoint::operator/(double divisor) const {
    TImgPoint quotient;
    // Returns the default point, which is also unmarked, whereas an ordinary quotient keeps the
    // mark.
    if (divisor == 0.0 || std::isnan(divisor)) return quotient;
    quotient.PixelX = PixelX / divisor;
    quotient.PixelY = PixelY / divisor;
    quotient.RealX = RealX / divisor;
    quotient.RealY = RealY / divisor;
    quotient.RealZ = RealZ / divisor;
    quotient.Marked = Marked;
    return quotient;
}

bool TImgPoint::operator==(const TImgPoint& other) const {
    // Exact comparison without tolerance: 0.0 equals -0.0, and a NaN coordinate equals nothing,
    // not even itself.
    return RealX == other.RealX && RealY == other.RealY;
}

// Line

void TImgLine::Write(std::ostream& out) const {
    StartPoint.Write(out);
    EndPoint.Write(out);
    WriteAll(out, {Length, MeanDistance, MaxDistance, MinDistance});
}

void TImgLine::Read(std::istream& in) {
    // The temporaries begin as copies of the current ends, so Name and Marked, which the text does
    // not hold, survive the assignment below. MiddlePoint is not in the text either and keeps its
    // value.
    TImgPoint start = StartPoint, end = EndPoint;
    double length = 0, mean = 0, max = 0, min = 0;
    start.Read(in);
    end.Read(in);
    // The stream is tested before the four distances are read, so a bad end point returns with
    // nothing assigned.
    if (!in || !ReadAll(in, {&length, &mean, &max, &min})) return;
    StartPoint = start;
    EndPoint = end;
    Length = length;
    MeanDistance = mean;
    MaxDistance = max;
    MinDistance = min;
}

std::unique_ptr<TImageElement> TImgLine::Create() const {
    return std::make_unique<TImgLine>();
}

// Circle

void TImgCircle::Write(std::ostream& out) const {
    Center.Write(out);
    WriteAll(out, {Radius, Diameter, Area, MaxRadius, MinRadius, Deviation, PixelRadius});
}

void TImgCircle::Read(std::istream& in) {
    TImgPoint center = Center;
    center.Read(in);
    // The slots follow the order in Write, from Radius in v[0] to PixelRadius in v[6]; they are
    // used only after all seven were read.
    double v[7];
    if (!in || !ReadAll(in, {&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]})) return;
    Center = center;
    Radius = v[0];
    Diameter = v[1];
    Area = v[2];
    MaxRadius = v[3];
    MinRadius = v[4];
    Deviation = v[5];
    PixelRadius = v[6];
}

std::unique_ptr<TImageElement> TImgCircle::Create() const {
    return std::make_unique<TImgCircle>();
}

// Point group

void TImgPointGroup::Write(std::ostream& out) const {
    tavro::WriteLine(out, static_cast<int>(Points.size()));
    for (const TImgPoint& point : Points)
        point.Write(out);
}

void TImgPointGroup::Read(std::istream& in) {
    int count = 0;
    if (!tavro::ReadNumber(in, count) || count <= 0) return;
    // A negative count reads as none; a count beyond the data left fails before anything is kept.
    if (!tavro::CountFits(in, count, kMinPointChars)) {
        // Without the fail bit a caller could not tell a refused count from an empty group.
        in.setstate(std::ios::failbit);
        return;
    }
    std::vector<TImgPoint> read;
    // When CharsLeft gives a negative result the count is not used to reserve memory, and the
    // vector grows only as points arrive.
    if (tavro::CharsLeft(in) >= 0) read.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        TImgPoint point;
        point.Read(in);
        if (!in) return;
        read.push_back(point);
    }
    // Reached only after the last point was read, so a bad second point also discards the good
    // first one.
    Points.insert(Points.end(), read.begin(), read.end());
}

std::unique_ptr<TImageElement> TImgPointGroup::Create() const {
    return std::make_unique<TImgPointGroup>();
}

// Records without a text form

std::unique_ptr<TImageElement> TImgArc::Create() const {
    // This record and the four below override Create alone and take the empty Write and Read from
    // the base.
    return std::make_unique<TImgArc>();
}
std::unique_ptr<TImageElement> TImgEllipse::Create() const {
    return std::make_unique<TImgEllipse>();
}
std::unique_ptr<TImageElement> TImgBSpline::Create() const {
    return std::make_unique<TImgBSpline>();
}
std::unique_ptr<TImageElement> TImgRegressionLine::Create() const {
    return std::make_unique<TImgRegressionLine>();
}
std::unique_ptr<TImageElement> TImgRect::Create() const {
    return std::make_unique<TImgRect>();
}
