#pragma once
// The drawing exchanged with CAD programs: a small DXF document of its own with the six entity
// kinds the part can become (POINT, LINE, CIRCLE, ARC, ELLIPSE, SPLINE). It writes a whole R2000
// file from five templates and two handle values, and reads the header units and the entity
// section of any DXF file, line pair by line pair.

#include "imagerecords.h"
#include "resourcereturnmanager.h"

#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Matrix;

// A value as the file writes it: the shortest text that reads back as the same double, in fixed
// or exponent notation, whichever is shorter, classic locale (150.0003 -> "150.0003", 1e6 ->
// "1e+06"). A drawing written so is the measurement to the last bit.
std::string FormatDxfNumber(double value);
// A handle in lower-case hexadecimal.
std::string FormatDxfHandle(std::uint64_t handle);

// Message text index in the table's language with %1, %2 ... replaced by args.
std::string DxfMessage(int index, std::initializer_list<std::string> args = {});

// value converted by the $INSUNITS code: imperial codes to inches, metric ones to millimetres,
// the others unchanged. In double throughout: a length in a float would move a part of a metre
// by tens of micrometres.
double ConvertDxfUnits(double value, std::int8_t unitCode);

// The group-code/value line pairs of a DXF text. Both lines are trimmed of blanks, tabs and a
// carriage return, so CRLF files and indented codes read alike.
class TDxfPairs {
public:
    enum class TStatus { Pair, End, Malformed };

    explicit TDxfPairs(std::istream& in) : in_(in) {}
    // The next pair; End at the end of the text before a code line, Malformed for a code that is
    // not an integer or a code without its value line.
    TStatus Next();
    // The pair just read is read again by the next call.
    void PushBack() { pushedBack_ = true; }
    int Code() const { return code_; }
    const std::string& Value() const { return value_; }
    // The code line as read (after Malformed, the line that is no code).
    const std::string& CodeText() const { return codeText_; }
    // After Malformed: whether the code line was a code, so only its value line is missing.
    bool CodeRead() const { return codeRead_; }
    // 1-based line of the pair's code (of the fault after Malformed).
    int Line() const { return codeLine_; }

private:
    bool ReadLine(std::string& line);
    std::istream& in_;
    std::string codeText_;
    std::string value_;
    int code_ = 0;
    int line_ = 0;
    int codeLine_ = 0;
    bool codeRead_ = false;
    bool pushedBack_ = false;
};

enum class TDxfFaultKind {
    None,
    CannotOpen,      // the file could not be opened
    Binary,          // a binary DXF, which this reader does not read
    NoEntitySection, // the text ended (or failed) before an ENTITIES section: empty, or no DXF
    MalformedPair,   // a code line that is no integer, or a code without its value line
    BadValue,        // a kept value that is malformed or not finite
    EndsInSection,   // the text ended inside the ENTITIES section (its last whole entity kept)
};

// Why and where a reading stopped early.
struct TDxfFault {
    TDxfFault() = default;
    TDxfFault(int line, TDxfFaultKind kind, int group = 0, std::string entity = {})
        : Line(line), Kind(kind), Group(group), Entity(std::move(entity)) {}
    int Line = 0; // 0 when no line can be named (the file could not be opened)
    TDxfFaultKind Kind = TDxfFaultKind::None;
    int Group = 0;      // BadValue: the group code
    std::string Entity; // BadValue: the entity's kind
    // The reason in the message table's language, without the line.
    std::string Text() const;
};

// Why an entity as read cannot become an element.
enum class TDxfLoss {
    None,
    EllipticalArc, // an ELLIPSE that is only part of one
    Rational,      // a SPLINE with weights other than 1
    OutOfPlane,    // an extrusion other than (0, 0, 1) or (0, 0, -1)
    NoCurve,       // a SPLINE whose curve cannot be drawn from its net or its fit points
    BadValues,     // values no element takes (a zero radius, a length past the number range)
};

struct TDxfXYZ {
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;
};

class TdxfEntity {
public:
    // Group 5.
    std::uint64_t Handle = 0;
    // Group 330: the model space's block record.
    std::uint64_t Owner = 0x1f;

    virtual ~TdxfEntity() = default;
    // The entity's groups up to the next group 0, which is left for the document. False, with the
    // fault, for a malformed pair or a kept value that is malformed or not finite. The end of the
    // text after a whole pair, or a group 0 without its value, ends the entity: true, with the
    // fault (EndsInSection, MalformedPair).
    bool ReadEntity(TDxfPairs& in, TDxfFault& fault);
    virtual void WriteEntity(std::ostream& out) const = 0;
    // Every length times factor, then converted by ConvertDxfUnits.
    virtual void ScaleUnits(double factor, std::int8_t unitCode) = 0;
    // "POINT", "LINE", ...
    virtual std::string_view KindName() const = 0;
    // The rest of the entity after its groups were read (the spline's curve); nothing by default.
    virtual void FinishReading() {}
    // Why the entity cannot become an element as it stands; None when it can (its values may
    // still be refused by the conversion).
    virtual TDxfLoss Loss() const { return TDxfLoss::None; }

    // What an entity made of one of its groups.
    enum class TTake { Kept, Skipped, Bad };

protected:
    explicit TdxfEntity(std::uint64_t handle) : Handle(handle) {}
    // One group of the entity's own; the handle is taken by ReadEntity.
    virtual TTake TakeGroup(int code, std::string_view value) = 0;
    // "  0"/"0", the kind, the handle, the owner, the subclass "AcDbEntity" and layer "0".
    void WriteCommon(std::ostream& out, const char* zeroLine) const;
};

class TdxfPoint : public TdxfEntity {
public:
    TDxfXYZ Position;

    TdxfPoint() : TdxfEntity(43) {}
    bool SetFromImgPoint(const TImgPoint& record, std::uint64_t handle);
    // The mapped position; false when it is not finite.
    bool ToImgPoint(TImgPoint& record, const Matrix& frame) const;
    void WriteEntity(std::ostream& out) const override;
    void ScaleUnits(double factor, std::int8_t unitCode) override;
    std::string_view KindName() const override { return "POINT"; }

protected:
    TTake TakeGroup(int code, std::string_view value) override;
};

class TdxfLine : public TdxfEntity {
public:
    TDxfXYZ Start;
    TDxfXYZ End;

    TdxfLine() : TdxfEntity(44) {}
    bool SetFromImgLine(const TImgLine& record, std::uint64_t handle);
    bool ToImgLine(TImgLine& record, const Matrix& frame) const;
    void WriteEntity(std::ostream& out) const override;
    void ScaleUnits(double factor, std::int8_t unitCode) override;
    std::string_view KindName() const override { return "LINE"; }

protected:
    TTake TakeGroup(int code, std::string_view value) override;
};

class TdxfCircle : public TdxfEntity {
public:
    TDxfXYZ Centre;
    double Radius = 0.0;
    TDxfXYZ Extrusion{0.0, 0.0, 1.0};

    TdxfCircle() : TdxfEntity(45) {}
    bool SetFromImgCircle(const TImgCircle& record, std::uint64_t handle);
    // The centre is in the entity's own coordinates; a mirrored one (extrusion -Z) lies at
    // (-x, y) in the drawing. False for a radius not above 0, a value not finite or an extrusion
    // off the Z axis.
    bool ToImgCircle(TImgCircle& record, const Matrix& frame) const;
    TDxfLoss Loss() const override;
    void WriteEntity(std::ostream& out) const override;
    void ScaleUnits(double factor, std::int8_t unitCode) override;
    std::string_view KindName() const override { return "CIRCLE"; }

protected:
    TTake TakeGroup(int code, std::string_view value) override;
};

class TdxfArc : public TdxfEntity {
public:
    TDxfXYZ Centre;
    double Radius = 0.0;
    double StartAngle = 0.0; // degrees, counterclockwise to EndAngle
    double EndAngle = 360.0;
    TDxfXYZ Extrusion{0.0, 0.0, 1.0};

    TdxfArc() : TdxfEntity(45) {}
    // The record's angles: machine-frame ones, or those of the part frame when the record was
    // taken in part coordinates (the caller replaces them).
    bool SetFromImgArc(const TImgArc& record, std::uint64_t handle);
    // In the entity's own coordinates, as the circle's; a mirrored arc runs clockwise in the
    // drawing, from 180 - EndAngle to 180 - StartAngle counterclockwise.
    bool ToImgArc(TImgArc& record, const Matrix& frame) const;
    TDxfLoss Loss() const override;
    void WriteEntity(std::ostream& out) const override;
    void ScaleUnits(double factor, std::int8_t unitCode) override;
    std::string_view KindName() const override { return "ARC"; }

protected:
    TTake TakeGroup(int code, std::string_view value) override;
};

class TdxfEllipse : public TdxfEntity {
public:
    TDxfXYZ Centre;
    // The major axis's end relative to the centre.
    TDxfXYZ MajorAxis;
    TDxfXYZ Extrusion{0.0, 0.0, 1.0};
    // Minor to major axis.
    double Ratio = 0.0;
    double StartParameter = 0.0;
    double EndParameter = 6.283185307179586;

    TdxfEllipse() : TdxfEntity(45) {}
    // The longer semi-axis becomes the major one, so the ratio never exceeds 1. False, filling
    // nothing, for a zero axis or a value not finite.
    bool SetFromImgEllipse(const TImgEllipse& record, std::uint64_t handle);
    // False for a zero axis, a ratio not above 0 or a value not finite.
    bool ToImgEllipse(TImgEllipse& record, const Matrix& frame) const;
    // An elliptical arc (parameters that do not span a whole turn) or an extrusion off the Z axis.
    TDxfLoss Loss() const override;
    bool IsWhole() const;
    void WriteEntity(std::ostream& out) const override;
    void ScaleUnits(double factor, std::int8_t unitCode) override;
    std::string_view KindName() const override { return "ELLIPSE"; }

protected:
    TTake TakeGroup(int code, std::string_view value) override;
};

class TdxfSpline : public TdxfEntity {
public:
    // Fit points (InputPoints), the sampled curve (CurvePoints), control points, knots and the two
    // end tangents; real X, Y and Z carry the coordinates.
    TImgBSpline Record;
    int Flags = 8;
    int Degree = 3;
    // Group 41, one per control point when the file gives them.
    std::vector<double> Weights;
    TDxfXYZ Normal{0.0, 0.0, 1.0};

    TdxfSpline() : TdxfEntity(138) {}
    // Fit points from the record's input points (or, when those cannot be interpolated, its curve
    // points), with the control points and knots that interpolate them as they are written. False,
    // filling nothing, when neither list can be interpolated.
    bool SetFromImgBSpline(const TImgBSpline& record, std::uint64_t handle);
    // The record with every point mapped and the tangents turned; false without a curve or with a
    // value not finite.
    bool ToImgBSpline(TImgBSpline& record, const Matrix& frame) const;
    void WriteEntity(std::ostream& out) const override;
    void ScaleUnits(double factor, std::int8_t unitCode) override;
    std::string_view KindName() const override { return "SPLINE"; }
    // The curve points, through a B-spline element: sampled from the control net when it is a
    // plain cubic one, else rebuilt through three or more fit points, else none; a rational
    // spline gets none.
    void FinishReading() override;
    // Whether the control net can be sampled as it is: degree 3, at least four control points and
    // exactly controls + 4 finite non-decreasing knots.
    bool HasSampleableNet() const;
    // A weight other than 1.
    bool IsRational() const;
    TDxfLoss Loss() const override;

protected:
    TTake TakeGroup(int code, std::string_view value) override;
};

// The five template texts of a written file.
struct TDxfTemplates {
    std::string Header;   // ends where $HANDSEED's value follows
    std::string Header1;  // millimetre units; ends where a record's handle follows
    std::string Header1I; // inch units, the same
    std::string Header2;  // ends inside the open ENTITIES section
    std::string End;      // closes it, the objects, EOF
};

class TDxfObj {
public:
    // In file order; owned.
    std::vector<std::unique_ptr<TdxfEntity>> Entities;
    std::uint64_t HandleCounter = 43;
    std::uint64_t EndHandle = 0;
    std::uint64_t HandleSeed = 0;
    // $DIMLFAC.
    double LinearScale = 1.0;
    // $INSUNITS; 4 millimetres, 1 inches when writing.
    std::int8_t UnitCode = 0;
    // Set when reading stopped early; the entities before the fault stay.
    bool Damaged = false;
    TDxfFault Fault;
    // Whether the reading reached the ENTITIES section; a file that does not cannot be read.
    bool EntitySectionFound = false;
    // Entities of the section of kinds this document does not read (LWPOLYLINE, INSERT, TEXT...),
    // counted by kind; the parts of a polyline or a block reference (VERTEX, ATTRIB, SEQEND)
    // count with it.
    std::map<std::string, int> OtherKinds;

    void ResetHandleCounter() { HandleCounter = 43; }
    // The entities of the supported elements in list order, each with the next handle; elements
    // of other kinds, or whose values cannot be written, take none.
    void AddElements(const TResourceVector& elements, bool local);
    // The whole file; false when the stream failed.
    bool SaveToStream(std::ostream& out, const TDxfTemplates& templates);
    // Empties the document and reads the file; see ReadFromStream.
    void ReadEntities(const std::string& fileName);
    // $DIMLFAC and $INSUNITS, then the entities of the six kinds inside the ENTITIES section;
    // other entities are counted in OtherKinds. A fault (malformed pair, bad kept value) ends the
    // reading: the entity being read is dropped, the earlier ones stay, and Damaged and Fault
    // tell where. A text that ends inside the section keeps its last entity read to a whole
    // pair, and is told as damaged too.
    void ReadFromStream(std::istream& in);

private:
    void WriteHeaderTemplates(std::ostream& out, const TDxfTemplates& templates) const;
    void WriteEnd(std::ostream& out, const TDxfTemplates& templates) const;
    // False when the text ended (or failed) before the ENTITIES section.
    bool ReadHeader(TDxfPairs& in);
    void ReadEntitySection(TDxfPairs& in);
    void Fail(TDxfFault fault);
    template <class T> void Append(std::unique_ptr<T> entity);
};
