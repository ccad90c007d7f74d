/*
 * Keeps a segment's end points in pixel, global and local coordinates, along with the values
 * derived from them. Two picks pass through InputPoint, which maps them to global positions and
 * measures the line; later conversions work on the points and refresh only some of the derived
 * values. Length, extents, middle point and boxes are stored, not computed on demand, so code that
 * changes the ends must call the matching update methods. Result rows read local coordinates and
 * therefore need GlobalToLocal first. Text is read into a separate TextForm and applied only when
 * complete.
 */
#include "line.h"

#include "geometricset.h"
#include "imagerecords.h"
#include "kdmessage.h"
#include "stringgrid.h"
#include "textio.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>

namespace {

// Colour the picked end point is made with.
constexpr TColor kPickColor = 0x0000FF;

// Result-table labels of the eleven quantities, by record.
constexpr std::array<int, TLine::RecordCount> kLabelTexts{2002, 2041, 2042, 2043, 2044, 2061,
                                                          2062, 2076, 2077, 2078, 2079};
// "Line " in the element tree and the result caption.
constexpr int kLineText = 2001;

} // namespace

TLine::TLine() {
    Color = 0xFF0000;
    EndPoint.HitPart = 1;
}

// Starts from the defaults, so whatever Assign does not copy, such as the middle point, holds its
// default value rather than the source's. Call UpdateMiddlePoint before using it.
TLine::TLine(const TLine& other) : TLine() {
    Assign(other);
}

// Fills only the global ends, length and extents; pixels, middle point and boxes are left for the
// caller to update. From (0, 0) to (3, 4) the length is 5 and the extents are 3 and 4.
TLine TLine::Between(double startX, double startY, double endX, double endY) {
    TLine line;
    line.StartPoint.GlobalX = startX;
    line.StartPoint.GlobalY = startY;
    line.EndPoint.GlobalX = endX;
    line.EndPoint.GlobalY = endY;
    line.UpdateLengthAndDeltas();
    return line;
}

TLine& TLine::operator=(const TLine& other) {
    Assign(other);
    return *this;
}

TLine::~TLine() = default;

void TLine::Assign(const TLine& other) {
    // Assigning a line to itself returns here, so its name and pen width are not reset either.
    if (this == &other) return;
    Name = "Line";
    StartPoint = other.StartPoint;
    EndPoint = other.EndPoint;
    Color = other.Color;
    Length = other.Length;
    DeltaX = other.DeltaX;
    DeltaY = other.DeltaY;
    PixelBox = other.PixelBox;
    RealBox = other.RealBox;
    ClippedStart = other.ClippedStart;
    ClippedEnd = other.ClippedEnd;
    Reserved = other.Reserved;
    Checked = other.Checked;
    AssignTolerances(other);
    PenWidth = 1;
}

void TLine::AssignTolerances(const TLine& other) {
    Tolerances = other.Tolerances;
}

// Works from global coordinates and overwrites local extents that GlobalToLocal may have stored.
// The extents carry no sign, so swapping the ends gives the same result.
void TLine::UpdateLengthAndDeltas() {
    const double dx = EndPoint.GlobalX - StartPoint.GlobalX;
    const double dy = EndPoint.GlobalY - StartPoint.GlobalY;
    Length = std::hypot(dx, dy);
    DeltaX = std::abs(dx);
    DeltaY = std::abs(dy);
}

void TLine::UpdateMiddlePoint() {
    const TPoint2D sum = StartPoint + EndPoint;
    // Integer division drops the half: a sum of -7 gives -3, not -4.
    MiddlePoint.PixelX = sum.PixelX / 2; // toward zero, as the pixel grid always halved
    MiddlePoint.PixelY = sum.PixelY / 2;
    MiddlePoint.GlobalX = sum.GlobalX * 0.5;
    MiddlePoint.GlobalY = sum.GlobalY * 0.5;
}

Matrix TLine::SlopeIntercept() const {
    const double sx = StartPoint.GlobalX, sy = StartPoint.GlobalY;
    const double ex = EndPoint.GlobalX, ey = EndPoint.GlobalY;
    Matrix result(2, 1);
    // With the start on the Y axis its Y is the intercept itself, and the matrix below would begin
    // with a zero. From (0, 1) to (4, 9) the slope is 8 / 4 = 2 and the intercept 1.
    if (sx == 0.0) {
        result(0, 0) = (ey - sy) / ex;
        result(1, 0) = sy;
        return result;
    }
    // One row per end, x * a + 1 * b = y. The ends (1, 3) and (3, 7) give a = 2 and b = 1.
    Matrix a(2, 2), b(2, 1);
    a(0, 0) = sx;
    a(0, 1) = 1.0;
    a(1, 0) = ex;
    a(1, 1) = 1.0;
    b(0, 0) = sy;
    b(1, 0) = ey;
    return a.Inverse() * b;
}

// The length is measured again from the ends, not taken from the image line. Middle point and
// boxes keep their old values.
void TLine::SetFromImgLine(const TImgLine& line) {
    StartPoint.SetFromImgPoint(line.StartPoint);
    EndPoint.SetFromImgPoint(line.EndPoint);
    UpdateLengthAndDeltas();
}

// Passes on the stored middle point and length, so both must be up to date before the call.
void TLine::ToImgLine(TImgLine& line, bool local) const {
    StartPoint.ToImgPoint(line.StartPoint, local);
    EndPoint.ToImgPoint(line.EndPoint, local);
    MiddlePoint.ToImgPoint(line.MiddlePoint, local);
    line.Length = Length;
}

// The end coordinates are local ones, valid only after GlobalToLocal. Geometric records and
// unknown numbers give 0.
double TLine::DimensionValue(int record) const {
    switch (record) {
    case LengthRecord:
        return Length;
    case StartXRecord:
        return StartPoint.LocalX;
    case StartYRecord:
        return StartPoint.LocalY;
    case EndXRecord:
        return EndPoint.LocalX;
    case EndYRecord:
        return EndPoint.LocalY;
    case DeltaXRecord:
        return DeltaX;
    case DeltaYRecord:
        return DeltaY;
    default:
        return 0.0;
    }
}

std::unique_ptr<TElement> TLine::Create() const {
    return std::make_unique<TLine>();
}

// PointsTaken must already count the pick being passed in: 1 for the start, 2 for the end. This
// method only ever lowers it. True means that the line is complete; an accepted first pick also
// returns false.
bool TLine::InputPoint(int pixelX, int pixelY, TGeometricSet* set, TCalibrate* calibration) {
    if (PointsTaken == 1) {
        // Converts a copy, so a refused pick leaves StartPoint untouched.
        TPoint2D start = StartPoint;
        start.PixelX = pixelX;
        start.PixelY = pixelY;
        TImgPoint work;
        if (!PixelToGlobalByCalibration(work, start, calibration)) {
            // A pick the calibration cannot place is not taken.
            PointsTaken = 0;
            return false;
        }
        StartPoint.PixelX = pixelX;
        StartPoint.PixelY = pixelY;
        StartPoint.GlobalX = start.GlobalX;
        StartPoint.GlobalY = start.GlobalY;
        if (set) {
            set->WorkImgLine.StartPoint.PixelX = work.PixelX;
            set->WorkImgLine.StartPoint.PixelY = work.PixelY;
            set->WorkImgLine.StartPoint.RealX = work.RealX;
            set->WorkImgLine.StartPoint.RealY = work.RealY;
        }
        return false;
    }
    if (PointsTaken != 2) return false;

    // The start again on the current image.
    TPoint2D start = StartPoint;
    TImgPoint startWork;
    // If the stored start cannot be mapped back to pixels, the count drops to 0 and the line has
    // to begin again with a new start.
    if (!GlobalToPixelByCalibration(startWork, start, calibration)) {
        PointsTaken = 0;
        return false;
    }
    TPoint2D end(pixelX, pixelY, kPickColor);
    TImgPoint endWork;
    // An end the calibration cannot place, or a line too long to measure, is refused; the start
    // stays taken so the next pick is the end again.
    if (!PixelToGlobalByCalibration(endWork, end, calibration) ||
        !std::isfinite(std::hypot(end.GlobalX - start.GlobalX, end.GlobalY - start.GlobalY))) {
        PointsTaken = 1;
        return false;
    }
    // Both points have passed by now, so members may change. The start takes only its new pixels
    // and keeps its global position, while the end is replaced whole, pick colour included.
    StartPoint.PixelX = start.PixelX;
    StartPoint.PixelY = start.PixelY;
    EndPoint = end;
    if (set) {
        set->WorkImgLine.EndPoint.PixelX = endWork.PixelX;
        set->WorkImgLine.EndPoint.PixelY = endWork.PixelY;
        set->WorkImgLine.EndPoint.RealX = endWork.RealX;
        set->WorkImgLine.EndPoint.RealY = endWork.RealY;
        // The work line must have its end filled in before it is added; its start was stored by
        // the first pick.
        set->AddImageElement(set->WorkImgLine);
    }
    UpdateLengthAndDeltas();
    if (set) set->InputPoints.clear();
    PointsTaken = 0;
    return true;
}

// The ends come first, since middle point, length, extents and box are all derived from their new
// global positions.
void TLine::PixelToGlobal(TGrid* grid) {
    StartPoint.PixelToGlobal(grid);
    EndPoint.PixelToGlobal(grid);
    UpdateMiddlePoint();
    UpdateLengthAndDeltas();
    UpdateRealBox();
}

void TLine::GlobalToPixelRaw(TGrid* grid) {
    StartPoint.GlobalToPixelRaw(grid);
    EndPoint.GlobalToPixelRaw(grid);
    UpdateMiddlePoint();
    UpdatePixelBox();
}

void TLine::ForEachRecord(const TRecordVisitor& visit) {
    visit.Records(Tolerances, rdLength);
}

// Length and extents are scaled rather than measured again, because the extents may be local ones
// that the global ends would not reproduce. No unit is recorded here, so a second call converts
// twice. Boxes and tolerance records are not converted.
void TLine::ToInch() {
    StartPoint.ToInch();
    EndPoint.ToInch();
    MiddlePoint.ToInch();
    Length = MillimetresToInches(Length);
    DeltaX = MillimetresToInches(DeltaX);
    DeltaY = MillimetresToInches(DeltaY);
}

void TLine::ToMillimetre() {
    StartPoint.ToMillimetre();
    EndPoint.ToMillimetre();
    MiddlePoint.ToMillimetre();
    Length = InchesToMillimetres(Length);
    DeltaX = InchesToMillimetres(DeltaX);
    DeltaY = InchesToMillimetres(DeltaY);
}

// The order is the file format and must match ReadText. The number of tolerance records is not
// written, so changing RecordCount makes existing text unreadable.
void TLine::Write(std::ostream& out) const {
    using tavro::WriteLine;
    WriteLine(out, Name);
    WriteLine(out, Length);
    WriteLine(out, DeltaX);
    WriteLine(out, DeltaY);
    StartPoint.Write(out);
    EndPoint.Write(out);
    MiddlePoint.Write(out);
    for (const auto& record : Tolerances)
        record.Write(out);
    WriteLine(out, Number);
    WriteLine(out, Checked);
}

bool TLine::ReadText(std::istream& in, TextForm& text) const {
    // The temporaries start from the current points and records, so anything their Read methods do
    // not set keeps its present value when ApplyText copies it back.
    text.Start = StartPoint;
    text.End = EndPoint;
    text.Middle = MiddlePoint;
    text.Tolerances = Tolerances.Copy();
    bool ok = tavro::ReadWord(in, text.Name) && text.Name == Name && tavro::ReadNumber(in, text.Length) &&
              tavro::ReadNumber(in, text.DeltaX) && tavro::ReadNumber(in, text.DeltaY);
    if (ok) {
        text.Start.Read(in);
        text.End.Read(in);
        text.Middle.Read(in);
        for (auto& record : text.Tolerances)
            record.Read(in);
        // The point and record reads above report no result, so the stream state is checked here
        // before going on.
        ok = in && tavro::ReadNumber(in, text.Number) && tavro::ReadFlag(in, text.Checked);
    }
    // A wrong type name is a successful read as far as the stream is concerned, so the failure has
    // to be set by hand.
    if (!ok) in.setstate(std::ios::failbit);
    return ok;
}

// Takes length, extents and middle point as they were written, without measuring again. The boxes
// are not part of the text and need their own update.
void TLine::ApplyText(const TextForm& text) {
    Name = text.Name;
    Length = text.Length;
    DeltaX = text.DeltaX;
    DeltaY = text.DeltaY;
    StartPoint = text.Start;
    EndPoint = text.End;
    MiddlePoint = text.Middle;
    Tolerances = text.Tolerances;
    Number = text.Number;
    Checked = text.Checked;
}

void TLine::Read(std::istream& in) {
    TextForm text;
    if (ReadText(in, text)) ApplyText(text);
}

// The number is drawn at the middle point, whose pixel position must therefore be current.
void TLine::DrawNumber(TCanvas* canvas, int index) {
    MiddlePoint.DrawNumber(canvas, index);
}

void TLine::AddTreeNode(TCanvas* canvas, TTreeView*, TTreeView* second, std::vector<TTreeNode*>& nodes,
                        int index) {
    IndexPoints();
    DrawNumber(canvas, index);
    AddElementNode(second, nodes, index, MessageTable().Text(kLineText), 2);
}

void TLine::FillResultGrid(TGrid* grid, TStringGrid* table, TControl* caption, int index,
                           const OutputQuantityFlags& flags) {
    WriteRecords();
    // Must run before the rows are filled: it supplies the local coordinates and extents they
    // show, and lets nominals follow them.
    GlobalToLocal(grid);
    SetResultRows(table, flags, FirstOutputFlag, RecordCount);
    SetResultCaption(caption, index, MessageTable().Text(kLineText));
    // StraightnessRecord + 1 is row 8, so the geometric rows follow directly after the seven
    // dimensional ones.
    if (table) SetLineResultRows(*table, StraightnessRecord + 1, kLabelTexts);
}

// Rows count from 1 and labels from 0, and the index is not checked: labels needs at least
// firstGeometricRow + 3 entries. With firstGeometricRow = 8, parallelism (record 8) goes to row 8
// + (8 - 7) = 9 and takes labels[8].
void TLine::SetLineResultRows(TStringGrid& table, int firstGeometricRow, std::span<const int> labels) const {
    auto label = [labels](int row) { return MessageTable().Text(labels[static_cast<std::size_t>(row - 1)]); };
    for (int r = LengthRecord; r <= DeltaYRecord; ++r)
        SetResultRow(&table, r + 1, label(r + 1), DimensionValue(r), Tolerances[static_cast<std::size_t>(r)]);
    // The geometric values are kept in the records' nominals, and shown only once measured
    // against a datum (angularity also needs its angle).
    for (int r = StraightnessRecord; r <= PerpendicularityRecord; ++r) {
        const auto& record = Tolerances[static_cast<std::size_t>(r)];
        const int row = firstGeometricRow + (r - StraightnessRecord);
        // Straightness needs no datum, so its row shows a value in every case. For a record not
        // yet measured only the label cell is written.
        const bool measured =
            r == StraightnessRecord || (record.HasDatum && (r != AngularityRecord || record.AngleSet));
        if (measured)
            SetResultRow(&table, row, label(row), record.Nominal, record, false);
        else
            table.SetCell(0, row, label(row));
    }
}

void TLine::GlobalToLocal(TGrid* grid) {
    StartPoint.GlobalToLocal(grid);
    EndPoint.GlobalToLocal(grid);
    MiddlePoint.GlobalToLocal(grid);
    // Extents depend on the direction of the axes, the length does not. A line of length 10 along
    // global X has local extents 0 and 10 in a frame turned by a quarter.
    DeltaX = std::abs(EndPoint.LocalX - StartPoint.LocalX);
    DeltaY = std::abs(EndPoint.LocalY - StartPoint.LocalY);
    // Comes last so that the nominals pick up the new local values.
    FollowNominals();
}

// Only the two ends can be hit, not the stretch between them. Where both are in reach the start
// wins.
bool TLine::HitTest(const TPoint2D& probe, TPoint2D& hit) const {
    if (StartPoint.HitTest(probe, hit)) {
        hit.HitPart = 0;
        return true;
    }
    if (EndPoint.HitTest(probe, hit)) {
        hit.HitPart = 1;
        return true;
    }
    return false;
}

// The second value is the larger Y, because global Y points up; UpdatePixelBox puts the smaller
// one there. Ends (1, 2) and (5, -3) give {1, 2, 5, -3}.
void TLine::UpdateRealBox() {
    RealBox = {std::min(StartPoint.GlobalX, EndPoint.GlobalX), std::max(StartPoint.GlobalY, EndPoint.GlobalY),
               std::max(StartPoint.GlobalX, EndPoint.GlobalX),
               std::min(StartPoint.GlobalY, EndPoint.GlobalY)};
}

void TLine::UpdatePixelBox() {
    PixelBox = {std::min(StartPoint.PixelX, EndPoint.PixelX), std::min(StartPoint.PixelY, EndPoint.PixelY),
                std::max(StartPoint.PixelX, EndPoint.PixelX), std::max(StartPoint.PixelY, EndPoint.PixelY)};
}

void TLine::GlobalToPixel(TGrid* grid) {
    GlobalToPixelRaw(grid);
    StartPoint.GlobalToPixel(grid);
    EndPoint.GlobalToPixel(grid);
    MiddlePoint.GlobalToPixel(grid);
    // GlobalToPixelRaw has already set the box, but the point conversions after it may change the
    // pixels, so it is taken again.
    UpdatePixelBox();
}

// The same numbers HitTest reports: 0 for the start, 1 for the end.
void TLine::IndexPoints() {
    StartPoint.HitPart = 0;
    EndPoint.HitPart = 1;
}

// Moves the three points only; length, extents and boxes keep their values until the caller
// updates them.
void TLine::LocalToGlobal(TGrid* grid) {
    StartPoint.LocalToGlobal(grid);
    EndPoint.LocalToGlobal(grid);
    MiddlePoint.LocalToGlobal(grid);
}

// A shift changes neither length nor extents, but the stored boxes are not moved along.
void TLine::Translate(double dx, double dy) {
    StartPoint.Translate(dx, dy);
    EndPoint.Translate(dx, dy);
    MiddlePoint.Translate(dx, dy);
}

// The length survives a turn, the extents do not: after a quarter turn a line with extents 10 and
// 0 still stores those until UpdateLengthAndDeltas or GlobalToLocal runs.
void TLine::Rotate(double angle) {
    StartPoint.Rotate(angle);
    EndPoint.Rotate(angle);
    MiddlePoint.Rotate(angle);
}

void TLine::RotateToGlobal(TGrid* grid, double angle) {
    StartPoint.RotateToGlobal(grid, angle);
    EndPoint.RotateToGlobal(grid, angle);
    MiddlePoint.RotateToGlobal(grid, angle);
}
