/*
 * Converts between the program's geometry elements and the text form of a DXF drawing, a sequence
 * of line pairs holding a group code and its value. For writing, AddElements turns elements into
 * entities with consecutive handles, and SaveToStream puts them between template texts. For
 * reading, ReadFromStream scans for the ENTITIES section, then builds one entity per supported
 * group 0 name; each entity takes its own groups until the next group 0, which is pushed back for
 * the section loop. Damage stops the reading but keeps the entities finished so far. Coordinates
 * stay in the file's units until ScaleUnits is called.
 */
#include "dxfdocument.h"

#include "arc.h"
#include "bspline.h"
#include "bsplinemath.h"
#include "circle.h"
#include "ellipse.h"
#include "geometry.h"
#include "kdmessage.h"
#include "line.h"
#include "point2d.h"
#include "point2dcollect.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <istream>
#include <limits>
#include <ostream>
#include <system_error>

namespace {

using TTake = TdxfEntity::TTake;

// Lines end in a bare line feed, added here, so callers pass text without one.
void Put(std::ostream& out, std::string_view line) {
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    out.put('\n');
}

void PutNumber(std::ostream& out, double value) {
    Put(out, FormatDxfNumber(value));
}

// Code line, then value line.
void PutGroup(std::ostream& out, std::string_view code, double value) {
    Put(out, code);
    PutNumber(out, value);
}

void PutXYZ(std::ostream& out, const char* x, const char* y, const char* z, const TDxfXYZ& p) {
    PutGroup(out, x, p.X);
    PutGroup(out, y, p.Y);
    PutGroup(out, z, p.Z);
}

// Returns a view into the caller's text, which must outlive it. Dropping the carriage return lets
// files with CR LF line ends parse like those with LF alone, and dropping blanks makes a padded
// code such as "  0" readable as a number.
std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A finite double in the classic form; "nan", "inf", overflow and trailing junk fail.
bool ParseDouble(std::string_view text, double& out) {
    // std::from_chars does not accept a leading plus sign, so it is cut off first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

// The whole text must be one decimal integer that fits an int: "12a", an empty text and an
// overflow all fail. As in ParseDouble, the output is written only on success, so a bad value
// leaves the old one standing.
bool ParseInt(std::string_view text, int& out) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
    out = value;
    return true;
}

// Gives Kept or Bad but never Skipped, so the caller must have matched the group code already.
TTake TakeDouble(std::string_view text, double& out) {
    return ParseDouble(text, out) ? TTake::Kept : TTake::Bad;
}

TTake TakeInt(std::string_view text, int& out) {
    return ParseInt(text, out) ? TTake::Kept : TTake::Bad;
}

// Handles are hexadecimal without a prefix: "1F" gives 31.
TTake TakeHandle(std::string_view text, std::uint64_t& out) {
    std::uint64_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
        return TTake::Bad;
    out = value;
    return TTake::Kept;
}

// Groups 10/20/30 (base 10), 11/21/31 (base 11) ... into one point.
TTake TakeCoordinate(int code, int base, std::string_view text, TDxfXYZ& p) {
    if (code == base) return TakeDouble(text, p.X);
    if (code == base + 10) return TakeDouble(text, p.Y);
    if (code == base + 20) return TakeDouble(text, p.Z);
    return TTake::Skipped;
}

// The first result that is not Skipped.
template <class... F> TTake FirstTaken(F&&... takes) {
    // The comma fold runs from left to right and calls a taker only while the result is still
    // Skipped. A Bad value therefore ends the search at once and is not offered to the takers
    // behind it.
    TTake result = TTake::Skipped;
    ((result == TTake::Skipped ? (void)(result = takes()) : (void)0), ...);
    return result;
}

// The drawing's factor is applied first, then the unit: a value of 2 with factor 2.5 and unit code
// 5 becomes 5, then 50.
double Scaled(double value, double factor, std::int8_t unitCode) {
    return ConvertDxfUnits(value * factor, unitCode);
}

void ScaleXYZ(TDxfXYZ& p, double factor, std::int8_t unitCode) {
    p.X = Scaled(p.X, factor, unitCode);
    p.Y = Scaled(p.Y, factor, unitCode);
    p.Z = Scaled(p.Z, factor, unitCode);
}

void ScaleImgPoint(TImgPoint& p, double factor, std::int8_t unitCode) {
    p.RealX = Scaled(p.RealX, factor, unitCode);
    p.RealY = Scaled(p.RealY, factor, unitCode);
    p.RealZ = Scaled(p.RealZ, factor, unitCode);
}

// What a CIRCLE and an ARC share: the colour, the circle's subclass, the centre and the radius.
void PutCircle(std::ostream& out, const TDxfXYZ& centre, double radius) {
    Put(out, "62");
    Put(out, "0");
    Put(out, "100");
    Put(out, "AcDbCircle");
    PutXYZ(out, "10", "20", "30", centre);
    PutGroup(out, "40", radius);
}

void ScaleCircle(TDxfXYZ& centre, double& radius, double factor, std::int8_t unitCode) {
    ScaleXYZ(centre, factor, unitCode);
    radius = Scaled(radius, factor, unitCode);
}

TDxfXYZ FromImg(const TImgPoint& p) {
    return {p.RealX, p.RealY, p.RealZ};
}

// Infinity and NaN must not reach the output, because ParseDouble would refuse them when the file
// is read back.
bool Finite(const TDxfXYZ& p) {
    return std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Z);
}

// What the text of a binary DXF begins with.
constexpr std::string_view kBinarySentinel = "AutoCAD Binary DXF";

// An entity kind as a message may show it: printable, and not longer than a CAD name is.
std::string KindForMessage(const std::string& name) {
    // Bytes from 0x80 up become '?' whether char is signed or not: as signed they are negative and
    // fail the first test, as unsigned they fail the second.
    std::string out;
    for (const char c : name.substr(0, 32))
        out += c > ' ' && c < 0x7F ? c : '?';
    return out;
}

// The parts of a polyline or a block reference: entities of their own in the file, but told
// with the entity they belong to.
bool IsPartOfAnother(const std::string& name) {
    // ReadEntitySection uses this to leave such parts out of its count, so a polyline with four
    // vertices is counted once, under its own name.
    return name == "VERTEX" || name == "SEQEND" || name == "ATTRIB";
}

} // namespace

// ---- text forms

std::string FormatDxfNumber(double value) {
    // std::to_chars without a precision gives the shortest text that reads back as the same
    // double, with a point as decimal sign in every locale: 0.1 is written as "0.1". The longest
    // such text has 24 characters, so the buffer cannot be too small.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string FormatDxfHandle(std::uint64_t handle) {
    // A 64-bit handle needs at most 16 hex digits. They come out in lower case, 255 as "ff", and
    // TakeHandle reads them back.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, handle, 16);
    return std::string(buffer, result.ptr);
}

// The metric codes give millimetres, but 2, 3, 8, 9 and 10 give inches: 2 feet become 24, not
// 609.6. Codes 1 and 4, and any code without a case, return the value unchanged, so the caller has
// to know from the code which of the two units the result is in.
double ConvertDxfUnits(double value, std::int8_t unitCode) {
    // Metric units to millimetres by their exact power of ten.
    switch (unitCode) {
    case 2:
        return value * 12.0;
    case 3:
        return value * 63360.0;
    case 5:
        return value * 10.0;
    case 6:
        return value * 1000.0;
    case 7:
        return value * 1e6;
    case 8:
        return value * 1e-6;
    case 9:
        return value * 0.001;
    case 10:
        return value * 36.0;
    case 11:
        return value * 1e-7;
    case 12:
        return value * 1e-6;
    case 13:
        return value * 0.001;
    case 14:
        return value * 100.0;
    case 15:
        return value * 1e4;
    case 16:
        return value * 1e5;
    case 17:
        return value * 1e12;
    default:
        return value;
    }
}

std::string DxfMessage(int index, std::initializer_list<std::string> args) {
    // Replaces %1 to %9 by the arguments in order: "group %1 in %2" with "40" and "ARC" becomes
    // "group 40 in ARC". Inserted text is not searched for further marks.
    const std::string& text = MessageTable().Text(index);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A character below '1' wraps to a huge index, and a percent sign at the very end gets
        // args.size(). Both fail the range test below, so the sign is copied as plain text, as is
        // a number with no argument to match.
        const std::size_t n = i + 1 < text.size() ? static_cast<std::size_t>(text[i + 1] - '1') : args.size();
        if (text[i] == '%' && n < args.size() && n < 9) {
            out += *(args.begin() + n);
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Only a bad value carries details: the group code becomes %1 and the entity kind %2. The kind
// goes through KindForMessage so that it is short and printable.
std::string TDxfFault::Text() const {
    const TKdMessage& texts = MessageTable();
    switch (Kind) {
    case TDxfFaultKind::None:
        return {};
    case TDxfFaultKind::CannotOpen:
        return texts.Text(6151);
    case TDxfFaultKind::Binary:
        return texts.Text(6152);
    case TDxfFaultKind::NoEntitySection:
        return texts.Text(6153);
    case TDxfFaultKind::MalformedPair:
        return texts.Text(6163);
    case TDxfFaultKind::BadValue:
        return DxfMessage(6164, {std::to_string(Group), KindForMessage(Entity)});
    case TDxfFaultKind::EndsInSection:
        return texts.Text(6165);
    }
    return {};
}

// ---- line pairs

bool TDxfPairs::ReadLine(std::string& line) {
    // The line counter moves only when a line was really read, so at the end of the file it stays
    // on the last line.
    if (!std::getline(in_, line)) return false;
    ++line_;
    const std::string_view trimmed = Trimmed(line);
    if (trimmed.size() != line.size()) line = std::string(trimmed);
    return true;
}

// Reads one code line and its value line. After a push-back the same pair is handed out again
// without touching the stream, and the code, value and line number are still those of that pair.
TDxfPairs::TStatus TDxfPairs::Next() {
    if (pushedBack_) {
        pushedBack_ = false;
        return TStatus::Pair;
    }
    if (!ReadLine(codeText_)) {
        // Nothing was read, so the position reported is the line where the next code would have
        // stood.
        codeLine_ = line_ + 1;
        return TStatus::End;
    }
    codeLine_ = line_;
    // Recorded separately because a pair can be malformed in two ways: the code is no integer, or
    // the code is good but its value line is missing. ReadEntity and ReadHeader need to tell these
    // apart or look at the code text.
    codeRead_ = ParseInt(codeText_, code_);
    if (!codeRead_) return TStatus::Malformed;
    if (!ReadLine(value_)) return TStatus::Malformed;
    return TStatus::Pair;
}

// ---- entities

bool TdxfEntity::ReadEntity(TDxfPairs& in, TDxfFault& fault) {
    // Returning true means the entity is to be kept, even when a fault was set as well; false
    // means it must be dropped. The caller has to look at both results.
    for (;;) {
        const TDxfPairs::TStatus status = in.Next();
        if (status == TDxfPairs::TStatus::End) {
            // Every pair read was whole: the entity is what the file holds of it.
            fault = {in.Line(), TDxfFaultKind::EndsInSection};
            return true;
        }
        if (status == TDxfPairs::TStatus::Malformed) {
            fault = {in.Line(), TDxfFaultKind::MalformedPair};
            // A group 0 ends the entity, whether or not the next one's name follows.
            return in.CodeRead() && in.Code() == 0;
        }
        if (in.Code() == 0) {
            // This pair names the next entity or ends the section, so it goes back for
            // ReadEntitySection to read.
            in.PushBack();
            return true;
        }
        // The handle is taken here for all kinds, so TakeGroup is not asked about group 5. Groups
        // it answers with Skipped are passed over without a fault.
        const TTake take = in.Code() == 5 ? TakeHandle(in.Value(), Handle) : TakeGroup(in.Code(), in.Value());
        if (take == TTake::Bad) {
            // The value stands on the line after its code, hence the + 1.
            fault = {in.Line() + 1, TDxfFaultKind::BadValue, in.Code(), std::string(KindName())};
            return false;
        }
    }
}

// Must come first in each WriteEntity, because the group 0 it writes is what starts a new entity.
// The caller chooses the padding of that 0, which Trimmed removes again on reading.
void TdxfEntity::WriteCommon(std::ostream& out, const char* zeroLine) const {
    Put(out, zeroLine);
    Put(out, KindName());
    Put(out, "5");
    Put(out, FormatDxfHandle(Handle));
    Put(out, "330");
    Put(out, FormatDxfHandle(Owner));
    Put(out, "100");
    Put(out, "AcDbEntity");
    Put(out, "8");
    Put(out, "0");
}

// POINT

bool TdxfPoint::SetFromImgPoint(const TImgPoint& record, std::uint64_t handle) {
    // Like the other SetFrom functions, this one tests its input before it changes a member. On
    // false the entity is as it was, and AddElements drops it without using up a handle.
    const TDxfXYZ position = FromImg(record);
    if (!Finite(position)) return false;
    Position = position;
    Handle = handle;
    return true;
}

void TdxfPoint::WriteEntity(std::ostream& out) const {
    WriteCommon(out, "  0");
    Put(out, "100");
    Put(out, "AcDbPoint");
    PutXYZ(out, "10", "20", "30", Position);
}

void TdxfPoint::ScaleUnits(double factor, std::int8_t unitCode) {
    ScaleXYZ(Position, factor, unitCode);
}

TTake TdxfPoint::TakeGroup(int code, std::string_view value) {
    return TakeCoordinate(code, 10, value, Position);
}

// LINE

bool TdxfLine::SetFromImgLine(const TImgLine& record, std::uint64_t handle) {
    const TDxfXYZ start = FromImg(record.StartPoint), end = FromImg(record.EndPoint);
    if (!Finite(start) || !Finite(end)) return false;
    Start = start;
    End = end;
    Handle = handle;
    return true;
}

void TdxfLine::WriteEntity(std::ostream& out) const {
    WriteCommon(out, "  0");
    Put(out, "62");
    Put(out, "0");
    Put(out, "100");
    Put(out, "AcDbLine");
    PutXYZ(out, "10", "20", "30", Start);
    PutXYZ(out, "11", "21", "31", End);
}

void TdxfLine::ScaleUnits(double factor, std::int8_t unitCode) {
    ScaleXYZ(Start, factor, unitCode);
    ScaleXYZ(End, factor, unitCode);
}

TTake TdxfLine::TakeGroup(int code, std::string_view value) {
    // Bases 10 and 11 do not collide: the start takes 10, 20 and 30, the end 11, 21 and 31.
    return FirstTaken([&] { return TakeCoordinate(code, 10, value, Start); },
                      [&] { return TakeCoordinate(code, 11, value, End); });
}

// CIRCLE

bool TdxfCircle::SetFromImgCircle(const TImgCircle& record, std::uint64_t handle) {
    const TDxfXYZ centre = FromImg(record.Center);
    if (!Finite(centre) || !std::isfinite(record.Radius)) return false;
    Centre = centre;
    Radius = record.Radius;
    Handle = handle;
    return true;
}

void TdxfCircle::WriteEntity(std::ostream& out) const {
    WriteCommon(out, "  0");
    PutCircle(out, Centre, Radius);
    PutXYZ(out, "210", "220", "230", Extrusion);
}

void TdxfCircle::ScaleUnits(double factor, std::int8_t unitCode) {
    ScaleCircle(Centre, Radius, factor, unitCode);
}

TTake TdxfCircle::TakeGroup(int code, std::string_view value) {
    if (code == 40) return TakeDouble(value, Radius);
    return FirstTaken([&] { return TakeCoordinate(code, 10, value, Centre); },
                      [&] { return TakeCoordinate(code, 210, value, Extrusion); });
}

// ARC

bool TdxfArc::SetFromImgArc(const TImgArc& record, std::uint64_t handle) {
    // The angles are stored as given, with no change of frame; AddElements has already put in the
    // ones that fit the chosen coordinates.
    const TDxfXYZ centre = FromImg(record.Center);
    if (!Finite(centre) || !AllFinite({record.Radius, record.FirstPointAngle, record.SecondPointAngle}))
        return false;
    Centre = centre;
    Radius = record.Radius;
    StartAngle = record.FirstPointAngle;
    EndAngle = record.SecondPointAngle;
    Handle = handle;
    return true;
}

void TdxfArc::WriteEntity(std::ostream& out) const {
    WriteCommon(out, "  0");
    PutCircle(out, Centre, Radius);
    Put(out, "100");
    Put(out, "AcDbArc");
    PutGroup(out, "50", StartAngle);
    PutGroup(out, "51", EndAngle);
}

void TdxfArc::ScaleUnits(double factor, std::int8_t unitCode) {
    // The angles are left alone, since scaling the centre and radius by the same amount does not
    // turn the arc.
    ScaleCircle(Centre, Radius, factor, unitCode);
}

TTake TdxfArc::TakeGroup(int code, std::string_view value) {
    switch (code) {
    case 40:
        return TakeDouble(value, Radius);
    case 50:
        return TakeDouble(value, StartAngle);
    case 51:
        return TakeDouble(value, EndAngle);
    default:
        return FirstTaken([&] { return TakeCoordinate(code, 10, value, Centre); },
                          [&] { return TakeCoordinate(code, 210, value, Extrusion); });
    }
}

// ELLIPSE

bool TdxfEllipse::SetFromImgEllipse(const TImgEllipse& record, std::uint64_t handle) {
    // A ratio above 1 is invalid in the format: the longer semi-axis must be the major one.
    const bool aIsMajor = record.MA >= record.MB;
    // The end point must belong to the axis chosen as major. With MA = 3 and MB = 5 that is
    // AxisPoints[2], and the ratio becomes 3 / 5 = 0.6.
    const TImgPoint& end = record.AxisPoints[aIsMajor ? 0 : 2];
    const TDxfXYZ centre = FromImg(record.Center);
    // Group 11 holds the major axis as a vector from the centre, not as a point: a centre at (10,
    // 10) and an end at (10, 15) give (0, 5).
    const TDxfXYZ axis{end.RealX - centre.X, end.RealY - centre.Y, 0.0};
    const double major = aIsMajor ? record.MA : record.MB, minor = aIsMajor ? record.MB : record.MA;
    // Two zero semi-axes give 0 / 0, which is NaN; the finite test below rejects it, together with
    // any NaN among the inputs. A zero minor axis fails the test for a positive ratio.
    const double ratio = minor / major;
    if (!Finite(centre) || !Finite(axis) || !std::isfinite(ratio) || !(ratio > 0.0) ||
        (axis.X == 0.0 && axis.Y == 0.0))
        return false;
    Centre = centre;
    MajorAxis = axis;
    Extrusion = {0.0, 0.0, 1.0};
    Ratio = ratio;
    Handle = handle;
    return true;
}

void TdxfEllipse::WriteEntity(std::ostream& out) const {
    WriteCommon(out, "0");
    Put(out, "100");
    Put(out, "AcDbEllipse");
    PutXYZ(out, "10", "20", "30", Centre);
    PutXYZ(out, "11", "21", "31", MajorAxis);
    PutXYZ(out, "210", "220", "230", Extrusion);
    PutGroup(out, "40", Ratio);
    PutGroup(out, "41", StartParameter);
    PutGroup(out, "42", EndParameter);
}

void TdxfEllipse::ScaleUnits(double factor, std::int8_t unitCode) {
    // Only lengths are scaled. The ratio and the two parameters have no unit, and scaling them
    // would change the shape.
    ScaleXYZ(Centre, factor, unitCode);
    ScaleXYZ(MajorAxis, factor, unitCode);
}

TTake TdxfEllipse::TakeGroup(int code, std::string_view value) {
    switch (code) {
    // Group 40 is the axis ratio here, whereas a circle or an arc keeps its radius in it.
    case 40:
        return TakeDouble(value, Ratio);
    case 41:
        return TakeDouble(value, StartParameter);
    case 42:
        return TakeDouble(value, EndParameter);
    default:
        return FirstTaken([&] { return TakeCoordinate(code, 10, value, Centre); },
                          [&] { return TakeCoordinate(code, 11, value, MajorAxis); },
                          [&] { return TakeCoordinate(code, 210, value, Extrusion); });
    }
}

// SPLINE

namespace {

// The control net through the points as given, or false when they cannot be interpolated.
bool InterpolatedNet(const std::vector<TImgPoint>& points, std::vector<TImgPoint>& controls,
                     std::vector<double>& knots) {
    // The points are checked first, so ComputeControlPoints is called only with a list that
    // passed.
    if (bspline::CheckInterpolationPoints(points) != bspline::TInterpolationCheck::Ok) return false;
    return bspline::ComputeControlPoints(points, controls, knots, bspline::kDegree);
}

// Group 10/20/30 (base 10) or 11/21/31 (base 11) of a point list: the X starts a new point, Y
// and Z complete the last one, so no count in the file sizes anything.
TTake TakeListPoint(int code, int base, std::string_view text, std::vector<TImgPoint>& points) {
    if (code != base && code != base + 10 && code != base + 20) return TTake::Skipped;
    double value = 0.0;
    if (!ParseDouble(text, value)) return TTake::Bad;
    // Codes 10, 20, 10, 20 thus build two points, and a Z that is left out keeps its initial
    // value. A Y or Z before the first X has no point to go to: it must still be a valid number,
    // but is then dropped and counts as Kept.
    if (code == base) {
        points.emplace_back().RealX = value;
    } else if (!points.empty()) {
        (code == base + 10 ? points.back().RealY : points.back().RealZ) = value;
    }
    return TTake::Kept;
}

TTake TakeImgCoordinate(int code, int base, std::string_view text, TImgPoint& p) {
    // Works on a copy so that TakeCoordinate can serve both point types; the record's point
    // changes only when a coordinate was taken.
    TDxfXYZ xyz = FromImg(p);
    const TTake take = TakeCoordinate(code, base, text, xyz);
    if (take == TTake::Kept) {
        p.RealX = xyz.X;
        p.RealY = xyz.Y;
        p.RealZ = xyz.Z;
    }
    return take;
}

bool IsZero(const TImgPoint& p) {
    return p.RealX == 0.0 && p.RealY == 0.0 && p.RealZ == 0.0;
}

} // namespace

bool TdxfSpline::SetFromImgBSpline(const TImgBSpline& record, std::uint64_t handle) {
    std::vector<TImgPoint> controls;
    std::vector<double> knots;
    // The input points are preferred. Only when they cannot be interpolated are the curve points
    // tried, and if those fail too, the entity stays unchanged.
    const std::vector<TImgPoint>* fit = &record.InputPoints;
    if (!InterpolatedNet(*fit, controls, knots)) {
        fit = &record.CurvePoints;
        if (!InterpolatedNet(*fit, controls, knots)) return false;
    }
    // Starts from an empty record so that nothing of an earlier curve remains, including its
    // sampled points. The argument must not be this member itself, as it would be emptied before
    // its points are copied.
    Record = TImgBSpline();
    Record.InputPoints = *fit;
    Record.ControlPoints = std::move(controls);
    Record.Knots = std::move(knots);
    Record.StartTangent = record.StartTangent;
    Record.EndTangent = record.EndTangent;
    // In group 70, 8 is the bit for a planar spline. It agrees with the normal along Z set below
    // and with WriteEntity, which writes each control and fit point with Z = 0.
    Flags = 8;
    Degree = bspline::kDegree;
    Weights.clear();
    Normal = {0.0, 0.0, 1.0};
    Handle = handle;
    return true;
}

void TdxfSpline::WriteEntity(std::ostream& out) const {
    WriteCommon(out, "0");
    Put(out, "100");
    Put(out, "AcDbSpline");
    PutXYZ(out, "210", "220", "230", Normal);
    Put(out, "70");
    Put(out, std::to_string(Flags));
    Put(out, "71");
    Put(out, std::to_string(Degree));
    // The three counts come from the lists at the moment of writing, so they match the knots,
    // control points and fit points written further down.
    Put(out, "72");
    Put(out, std::to_string(Record.Knots.size()));
    Put(out, "73");
    Put(out, std::to_string(Record.ControlPoints.size()));
    Put(out, "74");
    Put(out, std::to_string(Record.InputPoints.size()));
    for (const char* code : {" 42", " 43", " 44"}) {
        Put(out, code);
        Put(out, "0.0000000001");
    }
    // A zero tangent is no tangent: written, it would be an invalid direction.
    if (!IsZero(Record.StartTangent)) PutXYZ(out, "12", "22", "32", FromImg(Record.StartTangent));
    if (!IsZero(Record.EndTangent)) PutXYZ(out, "13", "23", "33", FromImg(Record.EndTangent));
    for (const double knot : Record.Knots)
        PutGroup(out, "40", knot);
    for (const TImgPoint& p : Record.ControlPoints)
        PutXYZ(out, " 10", " 20", " 30", {p.RealX, p.RealY, 0.0});
    for (const TImgPoint& p : Record.InputPoints)
        PutXYZ(out, " 11", " 21", " 31", {p.RealX, p.RealY, 0.0});
}

// Net, fit points and sampled points are scaled together, so the curve need not be sampled again.
// Multiplying all knots by one positive number does not change the curve, because the basis
// functions depend only on ratios of knot differences.
void TdxfSpline::ScaleUnits(double factor, std::int8_t unitCode) {
    for (auto* list : {&Record.InputPoints, &Record.CurvePoints, &Record.ControlPoints})
        for (TImgPoint& p : *list)
            ScaleImgPoint(p, factor, unitCode);
    ScaleImgPoint(Record.StartTangent, factor, unitCode);
    ScaleImgPoint(Record.EndTangent, factor, unitCode);
    for (double& knot : Record.Knots)
        knot = Scaled(knot, factor, unitCode);
}

TTake TdxfSpline::TakeGroup(int code, std::string_view value) {
    // Knots and weights are appended in file order. The file's own counts in groups 72, 73 and 74
    // are not taken; the lists are as long as the values that came.
    switch (code) {
    case 330:
        return TakeHandle(value, Owner);
    case 70:
        return TakeInt(value, Flags);
    case 71:
        return TakeInt(value, Degree);
    case 40: {
        double knot = 0.0;
        if (!ParseDouble(value, knot)) return TTake::Bad;
        Record.Knots.push_back(knot);
        return TTake::Kept;
    }
    case 41: {
        double weight = 0.0;
        if (!ParseDouble(value, weight)) return TTake::Bad;
        Weights.push_back(weight);
        return TTake::Kept;
    }
    default:
        return FirstTaken([&] { return TakeListPoint(code, 10, value, Record.ControlPoints); },
                          [&] { return TakeListPoint(code, 11, value, Record.InputPoints); },
                          [&] { return TakeImgCoordinate(code, 12, value, Record.StartTangent); },
                          [&] { return TakeImgCoordinate(code, 13, value, Record.EndTangent); },
                          [&] { return TakeCoordinate(code, 210, value, Normal); });
    }
}

// Four control points are the least a cubic can have. The degree and size are tested before the
// net and knots are examined as a whole.
bool TdxfSpline::HasSampleableNet() const {
    return Degree == bspline::kDegree && Record.ControlPoints.size() >= 4 &&
           bspline::IsSampleable(Record.ControlPoints, Record.Knots, bspline::kDegree);
}

bool TdxfSpline::IsRational() const {
    // No weights, or weights that are all exactly 1, describe an ordinary B-spline.
    return std::any_of(Weights.begin(), Weights.end(), [](double w) { return w != 1.0; });
}

TDxfLoss TdxfSpline::Loss() const {
    // Asked first because FinishReading leaves a rational spline without curve points too, and it
    // would otherwise be reported as NoCurve. The answer holds only after FinishReading has run.
    if (IsRational()) return TDxfLoss::Rational;
    return Record.CurvePoints.empty() ? TDxfLoss::NoCurve : TDxfLoss::None;
}

void TdxfSpline::FinishReading() {
    Record.CurvePoints.clear();
    // A weighted curve is no B-spline element: neither its net nor a cubic through its fit
    // points is the curve the drawing holds.
    if (IsRational()) return;
    // A temporary element does the computing; only its results are copied into the record.
    TBSpline element;
    if (HasSampleableNet()) {
        element.ControlPoints = Record.ControlPoints;
        element.Knots = Record.Knots;
    } else {
        // A spline given by fit points alone (or with a net this program cannot sample): the
        // cubic through them, which then becomes its net.
        if (Record.InputPoints.size() < 3) return;
        if (bspline::CheckInterpolationPoints(Record.InputPoints) != bspline::TInterpolationCheck::Ok) return;
        if (!element.ComputeControlPoints(Record.InputPoints, element.ControlPoints, bspline::kDegree))
            return;
        // The computed net replaces the one read, so degree and weights must follow it: the
        // weights, all 1 at this stage, belonged to the old control points.
        Record.ControlPoints = element.ControlPoints;
        Record.Knots = element.Knots;
        Degree = bspline::kDegree;
        Weights.clear();
    }
    // Needs the element's control points and knots in place, which both branches above have seen
    // to. Where one of them returned early, the curve stays empty and Loss reports NoCurve.
    element.SampleCurve(element.ControlPoints, bspline::kDegree);
    for (const TPoint2D& p : element.CurvePoints) {
        TImgPoint sample;
        p.ToImgPoint(sample, false);
        Record.CurvePoints.push_back(sample);
    }
}

// ---- the document

template <class T> void TDxfObj::Append(std::unique_ptr<T> entity) {
    // The counter moves on only for an entity that is kept, so the handles have no gaps.
    Entities.push_back(std::move(entity));
    ++HandleCounter;
}

void TDxfObj::AddElements(const TResourceVector& elements, bool local) {
    // Entities is not emptied here; new entities are added behind those it already holds.
    ResetHandleCounter();
    // Fills the entity with the current handle and appends it only on success. If the second of
    // three points is not finite, the first gets handle h and the third h + 1.
    const auto add = [this]<class T, class R>(std::unique_ptr<T> entity, const R& record, auto fill) {
        if ((entity.get()->*fill)(record, HandleCounter)) Append(std::move(entity));
    };
    for (const auto& owned : elements) {
        const TElement* element = owned.get();
        if (!element) continue;
        // Derived classes count as their base, in this order.
        if (const auto* point = dynamic_cast<const TPoint2D*>(element)) {
            TImgPoint record;
            point->ToImgPoint(record, local);
            add(std::make_unique<TdxfPoint>(), record, &TdxfPoint::SetFromImgPoint);
        } else if (const auto* line = dynamic_cast<const TLine*>(element)) {
            TImgLine record;
            line->ToImgLine(record, local);
            add(std::make_unique<TdxfLine>(), record, &TdxfLine::SetFromImgLine);
        } else if (const auto* circle = dynamic_cast<const TCircle*>(element)) {
            TImgCircle record;
            circle->ToImgCircle(record, local);
            add(std::make_unique<TdxfCircle>(), record, &TdxfCircle::SetFromImgCircle);
        } else if (const auto* arc = dynamic_cast<const TArc*>(element)) {
            TImgArc record;
            arc->ToImgArc(record, local);
            // The record's angles are the machine frame's; in part coordinates the arc's ends
            // lie at the angles the part frame shows.
            if (local) {
                record.FirstPointAngle = arc->ShownStartAngle;
                record.SecondPointAngle = arc->ShownEndAngle;
            }
            add(std::make_unique<TdxfArc>(), record, &TdxfArc::SetFromImgArc);
        } else if (const auto* ellipse = dynamic_cast<const TEllipse*>(element)) {
            TImgEllipse record;
            ellipse->ToImgEllipse(record, local);
            add(std::make_unique<TdxfEllipse>(), record, &TdxfEllipse::SetFromImgEllipse);
        } else if (const auto* spline = dynamic_cast<const TBSpline*>(element)) {
            TImgBSpline record;
            spline->ToImgBSpline(record, local);
            add(std::make_unique<TdxfSpline>(), record, &TdxfSpline::SetFromImgBSpline);
        } else if (const auto* group = dynamic_cast<const TPoint2DCollect*>(element)) {
            TImgPointGroup record;
            group->ToImgPointGroup(record, local);
            // Each point of a group becomes a POINT of its own with its own handle.
            for (const TImgPoint& p : record.Points)
                add(std::make_unique<TdxfPoint>(), p, &TdxfPoint::SetFromImgPoint);
        }
    }
    // The counter already stands one past the last handle used: three entities from h on take h to
    // h + 2, so EndHandle is h + 3 and the seed h + 4. Both must stay above every entity handle.
    EndHandle = HandleCounter;
    HandleSeed = HandleCounter + 1;
}

// The handles are set in between the template pieces. Put adds a line break only after a handle,
// so the text before it must end with its own. Only unit codes 4 and 1 have a piece of their own.
void TDxfObj::WriteHeaderTemplates(std::ostream& out, const TDxfTemplates& templates) const {
    out << templates.Header;
    Put(out, FormatDxfHandle(HandleSeed));
    if (UnitCode == 4) out << templates.Header1;
    if (UnitCode == 1) out << templates.Header1I;
    Put(out, FormatDxfHandle(EndHandle));
    out << templates.Header2;
}

void TDxfObj::WriteEnd(std::ostream& out, const TDxfTemplates& templates) const {
    out << templates.End;
}

bool TDxfObj::SaveToStream(std::ostream& out, const TDxfTemplates& templates) {
    // HandleSeed and EndHandle must already be set, by AddElements or by reading, because the
    // header is written before the entities. The entities write the handles they store, so
    // resetting the counter does not renumber them.
    if (!out) return false;
    WriteHeaderTemplates(out, templates);
    ResetHandleCounter();
    for (const auto& entity : Entities)
        entity->WriteEntity(out);
    WriteEnd(out, templates);
    // A failed write leaves its mark in the stream state, so one test at the end covers all of
    // them. Data may still be in the stream's buffer.
    return static_cast<bool>(out);
}

void TDxfObj::Fail(TDxfFault fault) {
    // Leaves Entities alone, so a damaged drawing still offers what was read before the fault.
    Damaged = true;
    Fault = std::move(fault);
}

void TDxfObj::ReadEntities(const std::string& fileName) {
    // Binary mode passes line ends through unchanged; ReadLine strips the carriage returns.
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        Entities.clear();
        OtherKinds.clear();
        EntitySectionFound = false;
        Fail({0, TDxfFaultKind::CannotOpen});
        return;
    }
    ReadFromStream(in);
}

void TDxfObj::ReadFromStream(std::istream& in) {
    Entities.clear();
    OtherKinds.clear();
    Damaged = false;
    Fault = {};
    TDxfPairs pairs(in);
    EntitySectionFound = ReadHeader(pairs);
    if (EntitySectionFound) ReadEntitySection(pairs);
    // Unlike in AddElements, the counter here is the handle of the last entity kept, not the next
    // free one, so both values lie one higher.
    EndHandle = HandleCounter + 1;
    HandleSeed = HandleCounter + 2;
}

bool TDxfObj::ReadHeader(TDxfPairs& in) {
    // ENTITIES counts as the section's name only in the pair right after 0 / SECTION. The same
    // text in a group 2 elsewhere is ignored.
    bool afterSection = false;
    // The pair after a header variable's name, when it is its value.
    const auto value = [&in]() -> const std::string* {
        if (in.Next() != TDxfPairs::TStatus::Pair) return nullptr;
        // A 0 or 9 here means the variable has no value. The pair goes back so that the main loop
        // sees it as a new section or variable.
        if (in.Code() == 0 || in.Code() == 9) {
            in.PushBack();
            return nullptr;
        }
        return &in.Value();
    };
    for (;;) {
        const TDxfPairs::TStatus status = in.Next();
        if (status == TDxfPairs::TStatus::End) {
            Fail({in.Line(), TDxfFaultKind::NoEntitySection});
            return false;
        }
        if (status == TDxfPairs::TStatus::Malformed) {
            // A binary drawing starts with this text where a code is expected, so it shows up as a
            // malformed first line; checking for it gives a clearer message.
            const bool binary = in.Line() == 1 && in.CodeText().starts_with(kBinarySentinel);
            Fail({in.Line(), binary ? TDxfFaultKind::Binary : TDxfFaultKind::MalformedPair});
            return false;
        }
        const int code = in.Code();
        if (code == 2 && afterSection && in.Value() == "ENTITIES") return true;
        // Has to follow the test above, which needs the flag left by the previous pair.
        afterSection = code == 0 && in.Value() == "SECTION";
        if (code != 9) continue;
        if (in.Value() == "$DIMLFAC") {
            // A missing or unreadable value is no fault; LinearScale, like UnitCode below, then
            // keeps what it held.
            double scale = 0.0;
            if (const std::string* text = value(); text && ParseDouble(*text, scale)) LinearScale = scale;
        } else if (in.Value() == "$INSUNITS") {
            // A unit outside -1 to 127 becomes -1, which ConvertDxfUnits leaves unscaled. A plain
            // cast would wrap 261 to 5 and multiply everything by 10.
            int unit = 0;
            if (const std::string* text = value(); text && ParseInt(*text, unit))
                UnitCode = static_cast<std::int8_t>(std::clamp(unit, -1, 127) == unit ? unit : -1);
        }
    }
}

void TDxfObj::ReadEntitySection(TDxfPairs& in) {
    for (;;) {
        const TDxfPairs::TStatus status = in.Next();
        if (status == TDxfPairs::TStatus::End) {
            Fail({in.Line(), TDxfFaultKind::EndsInSection});
            return;
        }
        if (status == TDxfPairs::TStatus::Malformed) {
            Fail({in.Line(), TDxfFaultKind::MalformedPair});
            return;
        }
        // Groups of an entity of another kind are passed over up to the next group 0.
        if (in.Code() != 0) continue;
        // Refers to the reader's own buffer, which ReadEntity overwrites, so the name must not be
        // used after that call.
        const std::string& name = in.Value();
        if (name == "ENDSEC") return;
        std::unique_ptr<TdxfEntity> entity;
        if (name == "POINT")
            entity = std::make_unique<TdxfPoint>();
        else if (name == "LINE")
            entity = std::make_unique<TdxfLine>();
        else if (name == "CIRCLE")
            entity = std::make_unique<TdxfCircle>();
        else if (name == "ARC")
            entity = std::make_unique<TdxfArc>();
        else if (name == "ELLIPSE")
            entity = std::make_unique<TdxfEllipse>();
        else if (name == "SPLINE")
            entity = std::make_unique<TdxfSpline>();
        if (!entity) {
            // Only the name is counted; the groups that follow are skipped by the test for code 0
            // above.
            if (!IsPartOfAnother(name)) ++OtherKinds[KindForMessage(name)];
            continue;
        }
        TDxfFault fault;
        if (!entity->ReadEntity(in, fault)) {
            Fail(std::move(fault));
            return;
        }
        // Has to wait until all groups are in, because a spline's curve depends on its complete
        // net, knots, weights and fit points.
        entity->FinishReading();
        // ReadFromStream derives the end handle and the seed from this value after the loop.
        HandleCounter = entity->Handle;
        Entities.push_back(std::move(entity));
        // The entity was usable although the file broke off behind it, for example at the end of
        // the file without ENDSEC. It is stored first, then the fault is reported and reading
        // stops.
        if (fault.Kind != TDxfFaultKind::None) {
            Fail(std::move(fault));
            return;
        }
    }
}
