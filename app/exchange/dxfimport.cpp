#include "dxfimport.h"

#include "filechoice.h"
#include "filecommands.h"
#include "geometricset.h"
#include "geometry.h"
#include "hourglass.h"
#include "kdmessage.h"
#include "matrix.h"
#include "services.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace {

constexpr int kMissingFileText = 1501;
constexpr const char* kDxfFilter = "dxf file(*.dxf)|*.dxf";
// The program's stored π: the element values computed from it (areas, arc lengths, angles in
// degrees) agree with those of measured elements.
constexpr double kPi = 3.1415926;

// A drawing point (part frame) in the machine frame: the row vector [x, y, 1] times the frame
// matrix; Z is kept.
TImgPoint Mapped(const Matrix& m, double x, double y, double z) {
    TImgPoint p;
    p.RealX = x * m(0, 0) + y * m(1, 0) + m(2, 0);
    p.RealY = x * m(0, 1) + y * m(1, 1) + m(2, 1);
    p.RealZ = z;
    return p;
}

TImgPoint Mapped(const Matrix& m, const TDxfXYZ& p) {
    return Mapped(m, p.X, p.Y, p.Z);
}

TImgPoint Mapped(const Matrix& m, const TImgPoint& p) {
    return Mapped(m, p.RealX, p.RealY, p.RealZ);
}

// A direction turned by the frame, without its shift.
TImgPoint Turned(const Matrix& m, const TImgPoint& d) {
    TImgPoint p;
    p.RealX = d.RealX * m(0, 0) + d.RealY * m(1, 0);
    p.RealY = d.RealX * m(0, 1) + d.RealY * m(1, 1);
    p.RealZ = d.RealZ;
    return p;
}

bool Finite(const TImgPoint& p) {
    return p.HasFiniteReal() && std::isfinite(p.RealZ);
}

bool AllFinitePoints(const std::vector<TImgPoint>& points) {
    return std::all_of(points.begin(), points.end(), [](const TImgPoint& p) { return Finite(p); });
}

// Direction of (dx, dy) in degrees, 0 to 360, as the arc element measures its ends.
double DirectionDegrees(double dx, double dy) {
    double a = 0.0;
    if (dx == 0.0)
        a = dy >= 0.0 ? 1.5707963 : 4.7123889;
    else if (dx > 0.0)
        a = std::atan(dy / dx) + (dy < 0.0 ? 6.2831852 : 0.0);
    else
        a = std::atan(dy / dx) + kPi;
    return a * 180.0 * (1.0 / kPi);
}

// The side an extrusion points to along the Z axis: 1, -1, or 0 for one off the axis or none.
int ZAxisSide(const TDxfXYZ& n) {
    const double length = std::sqrt(n.X * n.X + n.Y * n.Y + n.Z * n.Z);
    if (!std::isfinite(length) || !(length > 0.0)) return 0;
    if (std::fabs(n.X) > 1e-9 * length || std::fabs(n.Y) > 1e-9 * length) return 0;
    return n.Z > 0.0 ? 1 : -1;
}

// A point of an entity's own coordinates in the drawing's. For the extrusion -Z the
// arbitrary-axis rule gives the object axes X = (-1, 0, 0) and Y = (0, 1, 0): x and z change sign.
TDxfXYZ InDrawing(const TDxfXYZ& p, int side) {
    return side < 0 ? TDxfXYZ{-p.X, p.Y, -p.Z} : p;
}

// The frame's turn of a direction: the angle of the matrix's first row.
double FrameTurn(const Matrix& m) {
    return std::atan2(m(0, 1), m(0, 0));
}

// Sets the set's DXF-import flag for its lifetime, so an inch part takes the drawing's inches.
class TImportingDxf {
public:
    explicit TImportingDxf(TGeometricSet& set) : set_(set), saved_(set.ImportingDxf) {
        set.ImportingDxf = true;
    }
    ~TImportingDxf() { set_.ImportingDxf = saved_; }
    TImportingDxf(const TImportingDxf&) = delete;
    TImportingDxf& operator=(const TImportingDxf&) = delete;

private:
    TGeometricSet& set_;
    bool saved_;
};

} // namespace

// ---- entities to records

bool TdxfPoint::ToImgPoint(TImgPoint& record, const Matrix& frame) const {
    const TImgPoint p = Mapped(frame, Position);
    if (!Finite(p)) return false;
    record.RealX = p.RealX;
    record.RealY = p.RealY;
    record.RealZ = p.RealZ;
    return true;
}

bool TdxfLine::ToImgLine(TImgLine& record, const Matrix& frame) const {
    const TImgPoint start = Mapped(frame, Start), end = Mapped(frame, End);
    if (!Finite(start) || !Finite(end)) return false;
    // The middle point and the length are the element's to compute.
    record.StartPoint = start;
    record.EndPoint = end;
    return true;
}

TDxfLoss TdxfCircle::Loss() const {
    return ZAxisSide(Extrusion) == 0 ? TDxfLoss::OutOfPlane : TDxfLoss::None;
}

bool TdxfCircle::ToImgCircle(TImgCircle& record, const Matrix& frame) const {
    const int side = ZAxisSide(Extrusion);
    const TImgPoint centre = Mapped(frame, InDrawing(Centre, side));
    const double r = Radius;
    if (side == 0 || !Finite(centre) || !std::isfinite(r) || !(r > 0.0)) return false;
    record.Center = centre;
    record.Radius = r;
    record.Diameter = 2.0 * r;
    record.Area = kPi * r * r;
    record.MaxRadius = r;
    record.MinRadius = r;
    record.Deviation = 0.0;
    return AllFinite({record.Diameter, record.Area});
}

TDxfLoss TdxfArc::Loss() const {
    return ZAxisSide(Extrusion) == 0 ? TDxfLoss::OutOfPlane : TDxfLoss::None;
}

bool TdxfArc::ToImgArc(TImgArc& record, const Matrix& frame) const {
    const double r = Radius;
    const int side = ZAxisSide(Extrusion);
    if (side == 0 || !std::isfinite(r) || !(r > 0.0) || !AllFinite({StartAngle, EndAngle})) return false;
    // Seen from +Z a mirrored arc runs the other way: the angle a becomes 180 - a.
    const TDxfXYZ c = InDrawing(Centre, side);
    const double first = side > 0 ? StartAngle : 180.0 - EndAngle;
    const double last = side > 0 ? EndAngle : 180.0 - StartAngle;
    // Counterclockwise from start to end; equal angles are the whole circle. Angles a turn or
    // more apart keep their sweep within one turn.
    double sweep = std::fmod(last - first, 360.0);
    if (sweep <= 0.0) sweep += 360.0;
    double middle = first + sweep / 2.0;
    if (middle > 360.0) middle -= 360.0;
    const auto at = [&](double degrees) {
        const double a = degrees * kPi / 180.0;
        return Mapped(frame, c.X + r * std::cos(a), c.Y + r * std::sin(a), c.Z);
    };
    const TImgPoint centre = Mapped(frame, c);
    const TImgPoint start = at(first), end = at(last), mid = at(middle);
    if (!Finite(centre) || !Finite(start) || !Finite(end) || !Finite(mid)) return false;
    record.Center = centre;
    record.ArcPoints = {start, end, mid};
    record.Radius = r;
    record.Diameter = 2.0 * r;
    record.ArcAngle = sweep;
    record.ArcLength = sweep * kPi * r / 180.0;
    record.FirstPointAngle = DirectionDegrees(start.RealX - centre.RealX, start.RealY - centre.RealY);
    record.SecondPointAngle = record.FirstPointAngle + sweep;
    if (record.SecondPointAngle >= 360.0) record.SecondPointAngle -= 360.0;
    return AllFinite({record.Diameter, record.ArcLength, record.FirstPointAngle, record.SecondPointAngle});
}

bool TdxfEllipse::IsWhole() const {
    // Within the digits of the stored 2π (6.2831852) of older files.
    return std::fabs(std::remainder(EndParameter - StartParameter, 2.0 * std::numbers::pi)) <= 1e-6;
}

TDxfLoss TdxfEllipse::Loss() const {
    if (ZAxisSide(Extrusion) == 0) return TDxfLoss::OutOfPlane;
    return IsWhole() ? TDxfLoss::None : TDxfLoss::EllipticalArc;
}

bool TdxfEllipse::ToImgEllipse(TImgEllipse& record, const Matrix& frame) const {
    const double ma =
        std::sqrt(MajorAxis.X * MajorAxis.X + MajorAxis.Y * MajorAxis.Y + MajorAxis.Z * MajorAxis.Z);
    const double mb = ma * Ratio;
    if (!std::isfinite(ma) || !std::isfinite(mb) || !(ma > 0.0) || !(mb > 0.0)) return false;
    // The axis turns with the frame as every direction does: by the angle of the matrix's first
    // row, whatever its sign.
    const double theta = std::atan2(MajorAxis.Y, MajorAxis.X) + FrameTurn(frame);
    const TImgPoint centre = Mapped(frame, Centre);
    if (!Finite(centre)) return false;
    // The centre in the axis frame, and the axis ends from it turned back.
    double fx = 0.0, fy = 0.0;
    RotateXY(-theta, centre.RealX, centre.RealY, fx, fy);
    record.Center = centre;
    record.FitCenter.RealX = fx;
    record.FitCenter.RealY = fy;
    const double ends[4][2] = {{ma, 0.0}, {-ma, 0.0}, {0.0, mb}, {0.0, -mb}};
    for (int i = 0; i < 4; ++i) {
        TImgPoint& end = record.AxisPoints[static_cast<std::size_t>(i)];
        RotateXY(theta, fx + ends[i][0], fy + ends[i][1], end.RealX, end.RealY);
    }
    record.MA = ma;
    record.MB = mb;
    // The distance of the foci from the centre, as a measured ellipse holds it.
    record.FocalDistance = std::sqrt(std::fabs(ma * ma - mb * mb));
    record.Area = kPi * ma * mb;
    record.Angle = theta;
    return Finite(record.FitCenter) &&
           std::all_of(record.AxisPoints.begin(), record.AxisPoints.end(),
                       [](const TImgPoint& p) { return Finite(p); }) &&
           AllFinite({record.FocalDistance, record.Area, theta});
}

bool TdxfSpline::ToImgBSpline(TImgBSpline& record, const Matrix& frame) const {
    if (Record.CurvePoints.empty()) return false;
    const auto map = [&frame](const std::vector<TImgPoint>& from, std::vector<TImgPoint>& to) {
        to.clear();
        to.reserve(from.size());
        for (const TImgPoint& p : from)
            to.push_back(Mapped(frame, p));
        return AllFinitePoints(to);
    };
    if (!map(Record.InputPoints, record.InputPoints) || !map(Record.CurvePoints, record.CurvePoints) ||
        !map(Record.ControlPoints, record.ControlPoints))
        return false;
    record.Knots = Record.Knots;
    record.StartTangent = Turned(frame, Record.StartTangent);
    record.EndTangent = Turned(frame, Record.EndTangent);
    return Finite(record.StartTangent) && Finite(record.EndTangent) &&
           std::all_of(record.Knots.begin(), record.Knots.end(), [](double k) { return std::isfinite(k); });
}

// ---- the command

TDxfUnitChoice DxfUnitChoice(std::int8_t unitCode) {
    switch (unitCode) {
    case 0:
        return TDxfUnitChoice::Ask;
    case 1:
    case 2:
    case 3:
    case 8:
    case 9:
    case 10:
        return TDxfUnitChoice::Inch;
    case 4:
    case 5:
    case 6:
    case 7:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
        return TDxfUnitChoice::Millimetre;
    default:
        return TDxfUnitChoice::Unchanged;
    }
}

bool TDxfImportCommand::AddEntity(TdxfEntity& entity, const Matrix& frame) {
    const auto add = [this, &frame]<class Record, class Entity>(
                         const Entity& e, bool (Entity::*convert)(Record&, const Matrix&) const) {
        Record record;
        return (e.*convert)(record, frame) && set_.AddImageElement(record);
    };
    if (auto* p = dynamic_cast<TdxfPoint*>(&entity)) return add(*p, &TdxfPoint::ToImgPoint);
    if (auto* l = dynamic_cast<TdxfLine*>(&entity)) return add(*l, &TdxfLine::ToImgLine);
    if (auto* c = dynamic_cast<TdxfCircle*>(&entity)) return add(*c, &TdxfCircle::ToImgCircle);
    if (auto* a = dynamic_cast<TdxfArc*>(&entity)) return add(*a, &TdxfArc::ToImgArc);
    if (auto* e = dynamic_cast<TdxfEllipse*>(&entity)) return add(*e, &TdxfEllipse::ToImgEllipse);
    if (auto* s = dynamic_cast<TdxfSpline*>(&entity)) return add(*s, &TdxfSpline::ToImgBSpline);
    return false;
}

TDxfLoss TDxfImportCommand::ImportEntity(TdxfEntity& entity, const Matrix& frame) {
    const TDxfLoss loss = entity.Loss();
    if (loss != TDxfLoss::None) return loss;
    return AddEntity(entity, frame) ? TDxfLoss::None : TDxfLoss::BadValues;
}

namespace {

// What a kind's count is told with, after its name.
int LossText(TDxfLoss loss) {
    switch (loss) {
    case TDxfLoss::None:
        return 0; // a kind the drawing reader does not read
    case TDxfLoss::EllipticalArc:
        return 6156;
    case TDxfLoss::Rational:
        return 6157;
    case TDxfLoss::OutOfPlane:
        return 6158;
    case TDxfLoss::NoCurve:
        return 6159;
    case TDxfLoss::BadValues:
        return 6160;
    }
    return 0;
}

// Kinds listed one a line, so a drawing of many foreign kinds still fits the message box.
constexpr std::size_t kListedKinds = 20;

} // namespace

std::string TDxfImportCommand::LossReport(const TDxfObj& document) const {
    const TKdMessage& texts = MessageTable();
    std::vector<std::pair<std::string, int>> lines;
    for (const auto& [kind, count] : document.OtherKinds)
        lines.emplace_back(kind, count);
    for (const auto& [what, count] : losses_) {
        const int text = LossText(what.second);
        lines.emplace_back(what.first + (text ? texts.Text(text) : std::string()), count);
    }
    if (lines.empty() && !document.Damaged) return {};
    std::string report = DxfMessage(6154, {fileName_, std::to_string(added_)});
    if (!lines.empty()) report += "\n" + texts.Text(6155);
    int furtherEntities = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i < kListedKinds)
            report += "\n  " + lines[i].first + ": " + std::to_string(lines[i].second);
        else
            furtherEntities += lines[i].second;
    }
    if (lines.size() > kListedKinds)
        report += "\n  " + DxfMessage(6161, {std::to_string(furtherEntities),
                                             std::to_string(lines.size() - kListedKinds)});
    if (document.Damaged)
        report += "\n" + DxfMessage(6162, {std::to_string(document.Fault.Line), document.Fault.Text()});
    return report;
}

bool TDxfImportCommand::Execute() {
    added_ = notAdded_ = 0;
    losses_.clear();
    const auto chosen = tavro::ChooseFile(tavro::FileChoiceKind::Open, kDxfFilter);
    if (!chosen) return false;
    const THourglass hourglass;
    fileName_ = *chosen;
    if (!FileExists(fileName_)) {
        tavro::MessageBox(fileName_ + MessageTable().Text(kMissingFileText), MessageTable().Caption,
                          tavro::MsgButtons::Ok);
        return false;
    }
    const std::string extension = ExtensionOf(fileName_);
    if (extension != ".dxf" && extension != ".DXF") return false;

    TDxfObj document;
    document.ReadEntities(fileName_);
    // A file that holds no drawing (empty, binary, no DXF) is told so before any unit is asked
    // for, and changes nothing.
    if (!document.EntitySectionFound) {
        std::string reason = document.Fault.Text();
        if (document.Fault.Kind == TDxfFaultKind::MalformedPair)
            reason += DxfMessage(6166, {std::to_string(document.Fault.Line)});
        tavro::MessageBox(DxfMessage(6150, {fileName_, reason}), MessageTable().Caption,
                          tavro::MsgButtons::Ok);
        return false;
    }
    TDxfUnitChoice unit = DxfUnitChoice(document.UnitCode);
    if (unit == TDxfUnitChoice::Ask)
        unit = host_.AskDxfUnitIsMillimetre() ? TDxfUnitChoice::Millimetre : TDxfUnitChoice::Inch;
    if (unit == TDxfUnitChoice::Millimetre) host_.Btn_mmClick();
    if (unit == TDxfUnitChoice::Inch) host_.Btn_inchClick();
    // Taken after the unit switch, which converts the frame's origin to the new unit too.
    const Matrix frame = set_.GetFrameMatrix();
    const double scale =
        std::isfinite(document.LinearScale) && document.LinearScale > 0.0 ? document.LinearScale : 1.0;
    {
        const TImportingDxf importing(set_);
        // One fit and one drawing for the whole drawing, when the batch ends.
        const TGeometricSet::TDrawingBatch batch(set_);
        for (const auto& entity : document.Entities) {
            entity->ScaleUnits(scale, document.UnitCode);
            const TDxfLoss loss = ImportEntity(*entity, frame);
            if (loss == TDxfLoss::None) {
                ++added_;
            } else {
                ++notAdded_;
                ++losses_[{std::string(entity->KindName()), loss}];
            }
        }
    }
    // Nothing is left out without a word.
    if (const std::string report = LossReport(document); !report.empty())
        tavro::MessageBox(report, MessageTable().Caption, tavro::MsgButtons::Ok);
    return true;
}
