/*
 * Holds a point in three coordinate pairs, pixels, global and local, and converts between them
 * through a grid's frame or a calibration. Global is the middle stage: pixels are turned into
 * global coordinates, and local coordinates and new pixels are both derived from those. Pixels are
 * clamped ints with the unclamped value kept beside them, so that segments to far points hold
 * their direction. No conversion refreshes all the other pairs, so after a change the caller has
 * to run the ones it needs. Picking, drawing, tolerances and the text form build on these
 * coordinates, and the input functions share the counter PointsTaken.
 */
#include "point2d.h"

#include "calibrate.h"
#include "geometricset.h"
#include "geometry.h"
#include "grid.h"
#include "imagerecords.h"
#include "kdmessage.h"
#include "textio.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>

// Truncates toward zero, so -2.7 gives -2, and pins values outside the int range to its ends, so
// 3e9 gives INT_MAX. NaN returns false and leaves pixel as it was.
bool ToPixel(double value, int& pixel) {
    if (std::isnan(value)) return false;
    // The clamp has to come before the cast, since casting a double outside the int range is
    // undefined. Both int limits are exact as doubles.
    pixel = static_cast<int>(std::clamp(std::trunc(value), double(INT_MIN), double(INT_MAX)));
    return true;
}

int ClampPixel(long long value) {
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

namespace {

// Whole pixels toward zero, unclamped, and the clamped pixel; false, changing nothing, for NaN.
bool ToPixels(double value, double& unclamped, int& pixel) {
    if (!ToPixel(value, pixel)) return false;
    unclamped = std::trunc(value);
    return true;
}

// The unclamped value counts only while it still clamps to the current pixel; otherwise the pixel
// was set by other means and wins. With 3e9 stored and INT_MAX as the pixel the result is 3e9, but
// once the pixel has been set to 40 the result is 40.
double ExactPixel(double unclamped, int pixel) {
    int clamped = 0;
    return ToPixel(unclamped, clamped) && clamped == pixel ? unclamped : pixel;
}

} // namespace

namespace {

// Pixels beyond the canvas that a clipped segment keeps, so wide pens and round caps at the
// border look as they would unclipped.
constexpr double kSegmentReach = 1024.0;

// Liang-Barsky: the part of the segment inside [left, right] x [top, bottom]; false when none.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double left, double top, double right,
                 double bottom) {
    const double dx = x1 - x0, dy = y1 - y0;
    double t0 = 0.0, t1 = 1.0;
    // One border as p, the rate at which the segment crosses it outward, and q, the distance of
    // the start inside it. Crossing inward (p < 0) raises t0, crossing outward lowers t1. For x
    // from -10 to 30 against left 0, p is -40 and q is -10, so t0 becomes 0.25; against right 20,
    // p is 40 and q is 30, so t1 becomes 0.75.
    const auto edge = [&](double p, double q) {
        // A segment parallel to the border never crosses it: it stays if it starts inside or on
        // the border and is dropped otherwise. This also keeps the division below from a zero p,
        // so a segment of no length is handled too.
        if (p == 0) return q >= 0;
        const double t = q / p;
        if (p < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        return t0 <= t1;
    };
    if (!edge(-dx, x0 - left) || !edge(dx, right - x0) || !edge(-dy, y0 - top) || !edge(dy, bottom - y0))
        return false;
    // The new start waits in ax and ay because the new end is computed from the old x0 and y0 as
    // well.
    const double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
    x1 = x0 + t1 * dx, y1 = y0 + t1 * dy;
    x0 = ax, y0 = ay;
    return true;
}

} // namespace

// Uses canvas without checking it, so callers test it first, as the DrawDual of the line does with
// CheckCanvas.
void DrawSegment(TCanvas* canvas, const TPoint2D& from, const TPoint2D& to) {
    double x0 = from.ExactPixelX(), y0 = from.ExactPixelY(), x1 = to.ExactPixelX(), y1 = to.ExactPixelY();
    // When no end was clamped, the int pixels are exact and go to the canvas as they are.
    // Otherwise the segment is cut in doubles first, because joining the clamped ends would change
    // its slope.
    if (x0 == from.PixelX && y0 == from.PixelY && x1 == to.PixelX && y1 == to.PixelY) {
        canvas->MoveTo(from.PixelX, from.PixelY);
        canvas->LineTo(to.PixelX, to.PixelY);
        return;
    }
    const double r = kSegmentReach;
    // The cut leaves coordinates near the canvas, so the casts below stay in the int range. On a
    // canvas 800 wide, x runs from -1024 to 1824 at most.
    if (!ClipSegment(x0, y0, x1, y1, -r, -r, canvas->Width() + r, canvas->Height() + r)) return;
    canvas->MoveTo(static_cast<int>(std::trunc(x0)), static_cast<int>(std::trunc(y0)));
    canvas->LineTo(static_cast<int>(std::trunc(x1)), static_cast<int>(std::trunc(y1)));
}

double TPoint2D::ExactPixelX() const {
    return ExactPixel(UnclampedPixelX, PixelX);
}

double TPoint2D::ExactPixelY() const {
    return ExactPixel(UnclampedPixelY, PixelY);
}

namespace {

constexpr TColor kWorkPointColor = 255;
// In pixels, and exclusive: a probe at exactly this distance misses.
constexpr double kPickDistance = 5.0;
constexpr int kTreeImage = 1;

} // namespace

TPoint2D::TPoint2D() {
    Color = clRed;
}

TPoint2D::TPoint2D(int pixelX, int pixelY, const TColor& color) : PixelX(pixelX), PixelY(pixelY) {
    Color = color;
}

// The default constructor runs first, so whatever Assign does not copy starts from its default.
TPoint2D::TPoint2D(const TPoint2D& other) : TPoint2D() {
    Assign(other);
}

TPoint2D& TPoint2D::operator=(const TPoint2D& other) {
    Assign(other);
    return *this;
}

TPoint2D::~TPoint2D() = default;

// Not a plain member copy: Name and PenWidth get fixed values whatever the source holds. A member
// added to the class has to be added here too, or copies will lose it.
void TPoint2D::Assign(const TPoint2D& other) {
    if (this == &other) return;
    Name = "Point2D";
    PixelX = other.PixelX;
    PixelY = other.PixelY;
    UnclampedPixelX = other.UnclampedPixelX;
    UnclampedPixelY = other.UnclampedPixelY;
    GlobalX = other.GlobalX;
    GlobalY = other.GlobalY;
    LocalX = other.LocalX;
    LocalY = other.LocalY;
    PixelBox = other.PixelBox;
    RealBox = other.RealBox;
    Color = other.Color;
    HitPart = other.HitPart;
    AssignTolerances(other);
    Number = other.Number;
    Checked = other.Checked;
    PenWidth = 1;
}

void TPoint2D::AssignTolerances(const TPoint2D& other) {
    records_ = other.records_;
}

TPoint2D operator+(const TPoint2D& a, const TPoint2D& b) {
    TPoint2D sum;
    // Summed as long long and then clamped, so INT_MAX + 1 stays INT_MAX instead of overflowing.
    // Only pixels and global coordinates are added; the other members of the sum keep their
    // defaults.
    sum.PixelX = ClampPixel(static_cast<long long>(a.PixelX) + b.PixelX);
    sum.PixelY = ClampPixel(static_cast<long long>(a.PixelY) + b.PixelY);
    sum.GlobalX = a.GlobalX + b.GlobalX;
    sum.GlobalY = a.GlobalY + b.GlobalY;
    return sum;
}

void TPoint2D::SetFromImgPoint(const TImgPoint& point) {
    GlobalX = point.RealX;
    GlobalY = point.RealY;
}

void TPoint2D::ToImgPoint(TImgPoint& point, bool local) const {
    point.RealX = local ? LocalX : GlobalX;
    point.RealY = local ? LocalY : GlobalY;
}

void TPoint2D::EvaluateTolerances(const std::vector<std::unique_ptr<TElement>>& /*elements*/) {
    // The coordinates first: a nominal never entered follows its value before the position is
    // taken against it.
    records_.Evaluate(XRecord, LocalX);
    records_.Evaluate(YRecord, LocalY);
    ComputeTruePosition();
}

void TPoint2D::ComputeTruePosition() {
    records_.EvaluateTruePosition(LocalX, LocalY, XRecord, YRecord, PositionRecord);
}

// Drawing

void TPoint2D::DrawCross(TCanvas* canvas) const {
    // Widened so that the arms of a cross near the ends of the int range cannot overflow before
    // ClampPixel cuts them back.
    const long long x = PixelX, y = PixelY;
    canvas->MoveTo(ClampPixel(x - 4), PixelY);
    canvas->LineTo(ClampPixel(x + 4), PixelY);
    canvas->MoveTo(PixelX, ClampPixel(y - 4));
    canvas->LineTo(PixelX, ClampPixel(y + 4));
}

// The pen is applied even when the point turns out to lie off the drawing. pixelColor matters only
// without cross marks, when the point is a single pixel set directly: Draw passes clAqua there,
// DrawColored its own colour.
void TPoint2D::Paint(TCanvas* canvas, TColor color, int width, TColor pixelColor) const {
    if (!CheckCanvas(canvas)) return;
    ApplyPen(canvas, color, width);
    if (!IsInImage()) return;
    if (ShowCrossMarks)
        DrawCross(canvas);
    else
        canvas->SetPixel(PixelX, PixelY, pixelColor);
}

void TPoint2D::Draw(TCanvas* canvas) {
    Paint(canvas, Color, PenWidth, clAqua);
}

// Draws the cross regardless of ShowCrossMarks and without testing whether the point is on the
// drawing. second may be null; if first fails its check, neither canvas is drawn on.
void TPoint2D::DrawDual(TCanvas* first, TCanvas* second) {
    if (!CheckCanvas(first)) return;
    ApplyPen(first);
    DrawCross(first);
    if (!second) return;
    ApplyPen(second, clBlack, PenWidth);
    DrawCross(second);
}

void TPoint2D::DrawColored(TCanvas* canvas, TColor color, int width) {
    Paint(canvas, color, width, color);
}

void TPoint2D::DrawNumber(TCanvas* canvas, int index) {
    DrawNumberAt(canvas, PixelX, PixelY, index);
}

std::unique_ptr<TElement> TPoint2D::Create() const {
    return std::make_unique<TPoint2D>();
}

// Input

bool TPoint2D::InputPoint(int pixelX, int pixelY, TGeometricSet* set, TCalibrate* calibration) {
    TPoint2D work(pixelX, pixelY, kWorkPointColor);
    TImgPoint image;
    if (!PixelToGlobalByCalibration(image, work, calibration)) {
        // A pixel the calibration cannot place is not taken at all, rather than as a point at the
        // machine origin.
        PointsTaken = 0;
        return false;
    }
    // Reached only after a successful mapping, so the set never receives an unplaced pixel from
    // here. A null set is allowed.
    if (set) set->AddImageElement(image);
    GlobalX = image.RealX;
    GlobalY = image.RealY;
    PointsTaken = 0;
    return true;
}

namespace {

// work's (x, y) := the calibration's mapping of work. A mapping that cannot be evaluated leaves
// them untouched (false): a NaN left in place tells.
bool MapByCalibration(TImgPoint& work, const TCalibrate& calibration,
                      void (TCalibrate::*map)(TImgPoint&) const, double TImgPoint::*x, double TImgPoint::*y) {
    // The mapping works on a copy, and both results must be finite before either is taken over, so
    // work never ends up with one new and one old coordinate. The member pointers let the same
    // check serve both directions.
    TImgPoint mapped = work;
    mapped.*x = mapped.*y = std::nan("");
    (calibration.*map)(mapped);
    if (!std::isfinite(mapped.*x) || !std::isfinite(mapped.*y)) return false;
    work.*x = mapped.*x;
    work.*y = mapped.*y;
    return true;
}

} // namespace

// On failure work already carries the pixel, but the global coordinates of point are untouched. A
// null calibration counts as failure.
bool PixelToGlobalByCalibration(TImgPoint& work, TPoint2D& point, TCalibrate* calibration) {
    work.PixelX = point.PixelX;
    work.PixelY = point.PixelY;
    if (!calibration || !MapByCalibration(work, *calibration, &TCalibrate::PointToStage, &TImgPoint::RealX,
                                          &TImgPoint::RealY))
        return false;
    point.GlobalX = work.RealX;
    point.GlobalY = work.RealY;
    return true;
}

bool TakePick(int pixelX, int pixelY, TCalibrate* calibration, TPoint2D& picked) {
    // The count is capped first: 3 taken with 2 needed becomes 2. With nothing taken the pick is
    // refused, unless nothing is needed either.
    PointsTaken = std::min(PointsTaken, PointsNeeded);
    if (PointsTaken < 1 && PointsTaken != PointsNeeded) return false;
    picked = TPoint2D(pixelX, pixelY, kWorkPointColor);
    TImgPoint work;
    if (PixelToGlobalByCalibration(work, picked, calibration)) return true;
    // Takes the unplaced pick back out of the count, so 2 becomes 1, without going below 0. picked
    // has by then been overwritten with the new pixel.
    PointsTaken = std::max(0, PointsTaken - 1);
    return false;
}

bool GlobalToPixelByCalibration(TImgPoint& work, TPoint2D& point, TCalibrate* calibration) {
    work.RealX = point.GlobalX;
    work.RealY = point.GlobalY;
    if (!calibration || !MapByCalibration(work, *calibration, &TCalibrate::StagePointToImage,
                                          &TImgPoint::PixelX, &TImgPoint::PixelY))
        return false;
    // The results can be ignored, as MapByCalibration has already ruled out NaN. The unclamped
    // pixels are not updated here; ExactPixel falls back to the new pixel where they no longer
    // match.
    ToPixel(work.PixelX, point.PixelX);
    ToPixel(work.PixelY, point.PixelY);
    return true;
}

// Coordinate conversions

void TPoint2D::PixelToGlobal(TGrid* grid) {
    if (!grid) return;
    const double ox = grid->ImageOriginX, oy = grid->ImageOriginY;
    double u = ox + PixelX * PixelSize;
    // Pixel Y grows downward and global Y upward, hence the minus. With PixelSize 0.5 and the
    // image origin at (10, 20), pixel (4, 6) gives (12, 17).
    double v = oy - PixelY * PixelSize;
    switch (grid->Mode()) {
    case TGridMode::None:
    case TGridMode::Translated:
        GlobalX = u;
        GlobalY = v;
        break;
    case TGridMode::RotatedTranslated: {
        const TRotLocalOrigin& r = grid->RotOrigin;
        // Replaces the u and v taken from the image origin: this frame measures from the pixel of
        // its own origin, then shares the turn of the Rotated case.
        u = (double(PixelX) - r.PixelX) * PixelSize + r.GlobalX;
        v = -(double(PixelY) - r.PixelY) * PixelSize + r.GlobalY;
        [[fallthrough]];
    }
    case TGridMode::Rotated: {
        const double a = grid->RotOrigin.Angle, c = std::cos(a), s = std::sin(a);
        GlobalX = u * c + v * s;
        GlobalY = -u * s + v * c;
        break;
    }
    }
    UpdateRealBox();
}

void TPoint2D::GlobalToPixelRaw(TGrid* grid) {
    // Guards the divisions below; with too small a PixelSize the pixels stay as they were.
    if (!grid || PixelSize < Epsilon) return;
    ToPixels((GlobalX - grid->ImageOriginX) / PixelSize, UnclampedPixelX, PixelX);
    ToPixels(-((GlobalY - grid->ImageOriginY) / PixelSize), UnclampedPixelY, PixelY);
    UpdatePixelBox();
}

void TPoint2D::GlobalToPixel(TGrid* grid) {
    GlobalToPixelRaw(grid);
    if (!grid) return;
    // Only the rotated frames turn the drawing; an angle left over from an earlier rotated frame
    // must not turn a translated or machine-frame drawing.
    TPoint centre;
    switch (grid->Mode()) {
    case TGridMode::Rotated:
        centre = grid->OriginPixel;
        break;
    case TGridMode::RotatedTranslated:
        centre = {grid->WorldOrigin.PixelX, grid->WorldOrigin.PixelY};
        break;
    default:
        UpdatePixelBox();
        return;
    }
    const double a = grid->RotOrigin.Angle, c = std::cos(a), s = std::sin(a);
    // Both offsets are taken before PixelX changes, so the Y result does not mix in the turned X.
    // The exact pixels keep the direction of a point whose pixel was clamped.
    const double dx = ExactPixelX() - centre.x, dy = ExactPixelY() - centre.y;
    // Only the turned offset is truncated, so rounding goes toward the centre. With centre (100,
    // 100), pixel (110, 100) and a quarter turn, the offset (10, 0) becomes (0, -10) and the pixel
    // (100, 90).
    ToPixels(centre.x + std::trunc(dx * c + dy * s), UnclampedPixelX, PixelX);
    ToPixels(centre.y + std::trunc(-dx * s + dy * c), UnclampedPixelY, PixelY);
    UpdatePixelBox();
}

// Only the rotated frames need the angle's cosine and sine; points of large collections pass here
// one by one.

void TPoint2D::GlobalToLocal(TGrid* grid) {
    if (!grid) return;
    switch (grid->Mode()) {
    case TGridMode::None:
        LocalX = GlobalX;
        LocalY = GlobalY;
        break;
    case TGridMode::Translated:
        LocalX = GlobalX - grid->PartOrigin.GlobalX;
        LocalY = GlobalY - grid->PartOrigin.GlobalY;
        break;
    case TGridMode::Rotated:
        RotateXY(grid->RotOrigin.Angle, GlobalX, GlobalY, LocalX, LocalY);
        break;
    case TGridMode::RotatedTranslated:
        RotateXY(grid->RotOrigin.Angle, GlobalX, GlobalY, LocalX, LocalY);
        // Subtracted after the turn, so the origin is expressed in the turned axes. LocalToGlobal
        // therefore adds it before turning back.
        LocalX -= grid->RotOrigin.GlobalX;
        LocalY -= grid->RotOrigin.GlobalY;
        break;
    }
    // Run last because the nominals follow the local coordinates just computed.
    FollowNominals();
}

void TPoint2D::LocalToGlobal(TGrid* grid) {
    if (!grid) return;
    double u = LocalX, v = LocalY;
    switch (grid->Mode()) {
    case TGridMode::None:
        GlobalX = LocalX;
        GlobalY = LocalY;
        return;
    case TGridMode::Translated:
        GlobalX = LocalX + grid->PartOrigin.GlobalX;
        GlobalY = LocalY + grid->PartOrigin.GlobalY;
        return;
    case TGridMode::RotatedTranslated:
        // With origin (5, 0), a quarter turn and local (2, 3), u and v become (7, 3), and the
        // shared turn below gives global (3, -7).
        u += grid->RotOrigin.GlobalX;
        v += grid->RotOrigin.GlobalY;
        [[fallthrough]];
    case TGridMode::Rotated: {
        const double a = grid->RotOrigin.Angle, c = std::cos(a), s = std::sin(a);
        GlobalX = u * c + v * s;
        GlobalY = -u * s + v * c;
        return;
    }
    }
}

void TPoint2D::ForEachRecord(const TRecordVisitor& visit) {
    visit.Records(records_, rdLength);
}

// Converts the global pair alone; the local pair keeps its old unit until GlobalToLocal runs
// again.
void TPoint2D::ToInch() {
    GlobalX = MillimetresToInches(GlobalX);
    GlobalY = MillimetresToInches(GlobalY);
}

void TPoint2D::ToMillimetre() {
    GlobalX = InchesToMillimetres(GlobalX);
    GlobalY = InchesToMillimetres(GlobalY);
}

void TPoint2D::UpdateRealBox() {
    RealBox = {GlobalX, GlobalY, GlobalX, GlobalY};
}

void TPoint2D::UpdatePixelBox() {
    PixelBox = {PixelX, PixelY, PixelX, PixelY};
}

void TPoint2D::Translate(double dx, double dy) {
    GlobalX += dx;
    GlobalY += dy;
    LocalX += dx;
    LocalY += dy;
}

void TPoint2D::Rotate(double angle) {
    RotateXY(angle, LocalX, LocalY, LocalX, LocalY);
}

// Rotate turns only the local pair, so the global pair has to be derived from it afterwards.
void TPoint2D::RotateToGlobal(TGrid* grid, double angle) {
    Rotate(angle);
    LocalToGlobal(grid);
}

void TPoint2D::FollowNominals() {
    records_.Follow(XRecord, LocalX);
    records_.Follow(YRecord, LocalY);
}

bool TPoint2D::HitTest(const TPoint2D& probe, TPoint2D& hit) const {
    // Subtracted as doubles, so pixels at opposite ends of the int range cannot overflow. An
    // offset of (3, 3) is about 4.24 and hits; (3, 4) is exactly 5 and misses.
    const double dx = double(probe.PixelX) - PixelX, dy = double(probe.PixelY) - PixelY;
    if (!(std::sqrt(dx * dx + dy * dy) < kPickDistance)) return false;
    hit.PixelX = PixelX;
    hit.PixelY = PixelY;
    hit.GlobalX = GlobalX;
    hit.GlobalY = GlobalY;
    return true;
}

// The first point in list order within reach wins, even if a later one is nearer. The part number
// is firstPart plus the position, so with firstPart 3 the third point reports 5; IndexPointList
// numbers the same way, and the two must agree.
bool HitTestPoints(std::span<const TPoint2D> points, const TPoint2D& probe, TPoint2D& hit, int firstPart) {
    for (std::size_t i = 0; i < points.size(); ++i)
        if (points[i].HitTest(probe, hit)) {
            hit.HitPart = firstPart + static_cast<int>(i);
            return true;
        }
    return false;
}

void IndexPointList(std::span<TPoint2D> points, int firstPart) {
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i].HitPart = firstPart + static_cast<int>(i);
}

// Tree and result table

void TPoint2D::AddTreeNode(TCanvas* canvas, TTreeView* /*first*/, TTreeView* second,
                           std::vector<TTreeNode*>& nodes, int index) {
    IndexPoints();
    DrawNumber(canvas, index);
    AddElementNode(second, nodes, index, MessageTable().Text(2000), kTreeImage);
}

void TPoint2D::FillResultGrid(TGrid* grid, TStringGrid* table, TControl* caption, int index,
                              const OutputQuantityFlags& flags) {
    WriteRecords();
    // Brings the local coordinates up to the grid's present frame before rows 1 and 2 show them.
    GlobalToLocal(grid);
    SetResultRows(table, flags, FirstOutputFlag, 3);
    SetResultCaption(caption, index, MessageTable().Text(2000));
    SetResultRow(table, 1, " X ", LocalX, XTolerance());
    SetResultRow(table, 2, " Y ", LocalY, YTolerance());
    SetResultRow(table, 3, MessageTable().Text(2080), PositionTolerance().Nominal, PositionTolerance(),
                 false);
}

// Text form

void TPoint2D::Write(std::ostream& out) const {
    using tavro::WriteLine;
    // ReadText expects exactly this order. Pixels, local coordinates and colour are not written,
    // so they have to be derived or set again after reading.
    WriteLine(out, Name);
    WriteLine(out, GlobalX);
    WriteLine(out, GlobalY);
    for (const TStandardValue_Tolerance& record : records_)
        record.Write(out);
    WriteLine(out, Number);
    WriteLine(out, Checked);
}

bool TPoint2D::ReadText(std::istream& in, TextForm& text) const {
    // Everything is read into text, not into the point, so input that breaks off halfway changes
    // nothing. The copy also gives the loop below as many records as Write puts out.
    text.Records = records_.Copy();
    if (!tavro::ReadWord(in, text.Name) || !tavro::ReadNumber(in, text.GlobalX) ||
        !tavro::ReadNumber(in, text.GlobalY))
        return false;
    for (TStandardValue_Tolerance& record : text.Records)
        record.Read(in);
    // Testing the stream here catches a failure left by the record loop, which does not check
    // after each record.
    return in && tavro::ReadNumber(in, text.Number) && tavro::ReadFlag(in, text.Checked);
}

void TPoint2D::ApplyText(const TextForm& text) {
    Name = text.Name;
    GlobalX = text.GlobalX;
    GlobalY = text.GlobalY;
    records_ = text.Records;
    Number = text.Number;
    Checked = text.Checked;
}

// Input that cannot be read in full leaves the point as it was, and the caller gets no return
// value; only the stream can show it.
void TPoint2D::Read(std::istream& in) {
    TextForm text;
    if (ReadText(in, text)) ApplyText(text);
}
