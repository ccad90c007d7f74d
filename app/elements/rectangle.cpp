/*
 * Builds a rectangle from five measured points: two give the direction of the first side, and one
 * more fixes each of the other three sides. The corners and from them the width and height are
 * computed in global coordinates; conversions and movements then carry all nine points along
 * together. Drawing and picking use the corners only, while the boxes span the input points too.
 * Drawing is skipped unless the pixel box lies in the image, so GlobalToPixel has to run after the
 * positions change and before the rectangle is drawn.
 */
#include "rectangle.h"

#include "imagerecords.h"
#include "pointbox.h"
#include "textio.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTreeImage = 3;

// For a first side with constant X: p[2] gives the Y of side 2, p[3] the X of side 3 and p[4] the
// Y of side 4. With x1 = 0, p[2] = (3, 12), p[3] = (8, 5) and p[4] = (4, -1) the corners are (0,
// 12), (8, 12), (8, -1) and (0, -1). The corner order, side 1 with 2, 2 with 3, 3 with 4 and 4
// with 1, is the same in all three cases.
std::array<TRectPoint, 4> VerticalCorners(double x1, const std::array<TRectPoint, 5>& p) {
    return {TRectPoint{x1, p[2].Y}, {p[3].X, p[2].Y}, {p[3].X, p[4].Y}, {x1, p[4].Y}};
}

// The same with X and Y exchanged, for a first side with constant Y.
std::array<TRectPoint, 4> HorizontalCorners(double y1, const std::array<TRectPoint, 5>& p) {
    return {TRectPoint{p[2].X, y1}, {p[2].X, p[3].Y}, {p[4].X, p[3].Y}, {p[4].X, y1}};
}

// The foot of point on the line through from along the unit direction (ux, uy).
TRectPoint Foot(const TRectPoint& from, double ux, double uy, const TRectPoint& point) {
    // t is the signed distance along the line, which holds only for a direction of length 1. From
    // (0, 0) along (0.6, 0.8), the point (5, 0) gives t = 3 and the foot (1.8, 2.4).
    const double t = (point.X - from.X) * ux + (point.Y - from.Y) * uy;
    return {from.X + t * ux, from.Y + t * uy};
}

double Distance(const TPoint2D& a, const TPoint2D& b) {
    return std::hypot(b.GlobalX - a.GlobalX, b.GlobalY - a.GlobalY);
}

} // namespace

bool ComputeRectangleCorners(const std::array<TRectPoint, 5>& p, std::array<TRectPoint, 4>& corners) {
    const double dx = p[1].X - p[0].X, dy = p[1].Y - p[0].Y;
    // Two coinciding points give no direction, and the division by length below would fail.
    if (dx == 0.0 && dy == 0.0) return false;
    std::array<TRectPoint, 4> c;
    if (dx == 0.0) {
        // Exactly axis-parallel sides keep the picked coordinates exactly.
        c = VerticalCorners(p[0].X, p);
    } else if (dy == 0.0) {
        c = HorizontalCorners(p[0].Y, p);
    } else {
        // Sides 1 and 3 run along the first side's direction u, sides 2 and 4 along its normal;
        // each corner is the foot of one side's point on its neighbour, so a side far from the
        // machine origin or nearly parallel to an axis loses no accuracy.
        const double length = std::hypot(dx, dy);
        const double ux = dx / length, uy = dy / length;
        const double nx = -uy, ny = ux;
        // Sides 1 and 3 pass through p[0] and p[3], sides 2 and 4 through p[2] and p[4]. As
        // neighbours are perpendicular, the foot of p[2] on side 1 is where side 2 meets it, and
        // so on around.
        c = {Foot(p[0], ux, uy, p[2]), Foot(p[2], nx, ny, p[3]), Foot(p[3], ux, uy, p[4]),
             Foot(p[0], ux, uy, p[4])};
    }
    // Catches overflow and NaN from the picked positions before the result is handed over, so
    // corners is written only on success.
    for (const TRectPoint& corner : c)
        if (!std::isfinite(corner.X) || !std::isfinite(corner.Y)) return false;
    corners = c;
    return true;
}

TRectangle::TRectangle() = default;

TRectangle::TRectangle(const TRectangle& other) : TRectangle() {
    *this = other;
}

// Tolerances are not copied here, AssignTolerances does that; the boxes, number and checked flag
// also keep their own values.
TRectangle& TRectangle::operator=(const TRectangle& other) {
    if (this == &other) return *this;
    Name = "Rectangle";
    InputPoints = other.InputPoints;
    Corners = other.Corners;
    Height = other.Height;
    Width = other.Width;
    return *this;
}

TRectangle::~TRectangle() = default;

void TRectangle::AssignTolerances(const TRectangle& other) {
    HeightTolerance = other.HeightTolerance;
    WidthTolerance = other.WidthTolerance;
}

bool TRectangle::ComputeCorners() {
    std::array<TRectPoint, 5> points;
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = {InputPoints[i].GlobalX, InputPoints[i].GlobalY};
    std::array<TRectPoint, 4> corners;
    // On failure the former corners and sizes stay. On success only the corners' global positions
    // are new; their pixel and local positions wait for the next conversion.
    if (!ComputeRectangleCorners(points, corners)) return false;
    for (std::size_t k = 0; k < corners.size(); ++k) {
        Corners[k].GlobalX = corners[k].X;
        Corners[k].GlobalY = corners[k].Y;
    }
    UpdateSizes();
    return true;
}

void TRectangle::UpdateSizes() {
    // Width runs along the first side and Height across it, whichever way the rectangle is turned.
    // For the corners (0, 12), (8, 12), (8, -1), (0, -1) Width is 13 and Height 8.
    Width = Distance(Corners[0], Corners[3]);
    Height = Distance(Corners[0], Corners[1]);
}

void TRectangle::SetFromImgRect(const TImgRect& rect) {
    for (std::size_t i = 0; i < InputPoints.size(); ++i)
        InputPoints[i].SetFromImgPoint(rect.InputPoints[i]);
    for (std::size_t k = 0; k < Corners.size(); ++k)
        Corners[k].SetFromImgPoint(rect.Corners[k]);
    // The lengths are taken from the record as they are, not computed again from the corners.
    Width = rect.Width;
    Height = rect.Height;
}

// Drawing: the corners and the four sides; the input points are never drawn. Callers always pass
// a canvas, so a missing one draws nothing without a message.

void TRectangle::DrawSides(TCanvas* canvas) const {
    for (std::size_t k = 0; k < Corners.size(); ++k) {
        const TPoint2D& from = Corners[k];
        // The modulo closes the outline: after corner 3 comes corner 0.
        const TPoint2D& to = Corners[(k + 1) % Corners.size()];
        DrawSegment(canvas, from, to);
    }
}

void TRectangle::Paint(TCanvas* canvas, TColor cornerColor, TColor sideColor) {
    if (!canvas) return;
    canvas->Pen.Width = 1;
    if (!IsInImage()) return;
    canvas->Pen.Color = cornerColor;
    for (TPoint2D& corner : Corners)
        corner.Draw(canvas);
    // Set only now because the corners draw with pens of their own and may have changed the canvas
    // pen.
    canvas->Pen.Color = sideColor;
    DrawSides(canvas);
}

void TRectangle::Draw(TCanvas* canvas) {
    Paint(canvas, clRed, clBlue);
}

void TRectangle::DrawDual(TCanvas* first, TCanvas* second) {
    // Both canvases go through Paint, not through the corners' DrawDual, so the image test applies
    // to each. A missing second canvas is skipped there.
    Draw(first);
    Paint(second, clBlack, clBlack);
}

void TRectangle::DrawColored(TCanvas* canvas, TColor color, int width) {
    if (!canvas) return;
    canvas->Pen.Color = color;
    canvas->Pen.Width = width;
    if (!IsInImage()) return;
    for (TPoint2D& corner : Corners)
        corner.DrawColored(canvas, color, width);
    DrawSides(canvas);
}

// The rectangle's number sits at corner 0, and its label box is that corner's.
void TRectangle::DrawNumber(TCanvas* canvas, int index) {
    Corners[0].DrawNumber(canvas, index);
    LabelBox = Corners[0].LabelBox;
}

std::unique_ptr<TElement> TRectangle::Create() const {
    return std::make_unique<TRectangle>();
}

// Conversions and movements act on the nine points; the lengths and boxes stay.

void TRectangle::PixelToGlobal(TGrid* grid) {
    ForEachPoint([grid](TPoint2D& p) { p.PixelToGlobal(grid); });
}

void TRectangle::GlobalToPixelRaw(TGrid* grid) {
    ForEachPoint([grid](TPoint2D& p) { p.GlobalToPixelRaw(grid); });
}

void TRectangle::GlobalToPixel(TGrid* grid) {
    ForEachPoint([grid](TPoint2D& p) { p.GlobalToPixel(grid); });
    // The drawing tests the pixel box, so it follows the corners like every other element's.
    UpdatePixelBox();
}

void TRectangle::EvaluateTolerances(const std::vector<std::unique_ptr<TElement>>& /*elements*/) {
    WidthTolerance.Evaluate(Width);
    HeightTolerance.Evaluate(Height);
}

void TRectangle::ForEachRecord(const TRecordVisitor& visit) {
    visit(HeightTolerance, rdLength);
    visit(WidthTolerance, rdLength);
}

void TRectangle::ToInch() {
    ForEachPoint([](TPoint2D& p) { p.ToInch(); });
    // The stored lengths are converted beside the points, so they stay in the same unit without
    // being measured again: 50.8 mm becomes 2 inches.
    Height = MillimetresToInches(Height);
    Width = MillimetresToInches(Width);
}

void TRectangle::ToMillimetre() {
    ForEachPoint([](TPoint2D& p) { p.ToMillimetre(); });
    Height = InchesToMillimetres(Height);
    Width = InchesToMillimetres(Width);
}

void TRectangle::GlobalToLocal(TGrid* grid) {
    ForEachPoint([grid](TPoint2D& p) { p.GlobalToLocal(grid); });
}

void TRectangle::LocalToGlobal(TGrid* grid) {
    ForEachPoint([grid](TPoint2D& p) { p.LocalToGlobal(grid); });
}

void TRectangle::Translate(double dx, double dy) {
    ForEachPoint([dx, dy](TPoint2D& p) { p.Translate(dx, dy); });
}

void TRectangle::Rotate(double angle) {
    ForEachPoint([angle](TPoint2D& p) { p.Rotate(angle); });
}

void TRectangle::RotateToGlobal(TGrid* grid, double angle) {
    ForEachPoint([grid, angle](TPoint2D& p) { p.RotateToGlobal(grid, angle); });
}

// There are always nine points, so the box is never empty and its users need no test. An input
// point beyond a corner on the line of its side widens the box past the outline.
TPointBox TRectangle::Box() const {
    TPointBox box;
    ForEachPoint([&box](const TPoint2D& p) { box.Add(p); });
    return box;
}

void TRectangle::UpdateRealBox() {
    RealBox = Box().Real;
}

void TRectangle::UpdatePixelBox() {
    PixelBox = Box().Pixel;
}

// The input points cannot be picked; HitPart in hit is the corner's index, 0 to 3, matching
// IndexPoints.
bool TRectangle::HitTest(const TPoint2D& probe, TPoint2D& hit) const {
    return HitTestPoints(Corners, probe, hit);
}

void TRectangle::IndexPoints() {
    IndexPointList(Corners);
}

void TRectangle::FollowNominals() {
    HeightTolerance.Follow(Height);
    WidthTolerance.Follow(Width);
}

// Tree and result table

void TRectangle::AddTreeNode(TCanvas* canvas, TTreeView* /*first*/, TTreeView* second,
                             std::vector<TTreeNode*>& nodes, int index) {
    IndexPoints();
    DrawNumber(canvas, index);
    AddElementNode(second, nodes, index, " Rectangle", kTreeImage);
}

void TRectangle::FillResultGrid(TGrid* grid, TStringGrid* table, TControl* caption, int index,
                                const OutputQuantityFlags& flags) {
    // Brings the points' local positions up to date. The two rows show the stored lengths, which
    // this conversion does not change.
    GlobalToLocal(grid);
    SetResultRows(table, flags, FirstOutputFlag, 2);
    SetResultCaption(caption, index, "Rectangle");
    SetResultRow(table, 1, " Width ", Width, WidthTolerance);
    SetResultRow(table, 2, " Height ", Height, HeightTolerance);
}

// Text form

void TRectangle::Write(std::ostream& out) const {
    // Read depends on this order: name, the nine points, the height record before the width
    // record, number, checked flag. The lengths themselves are not written.
    tavro::WriteLine(out, Name);
    ForEachPoint([&out](const TPoint2D& p) { p.Write(out); });
    HeightTolerance.Write(out);
    WidthTolerance.Write(out);
    tavro::WriteLine(out, Number);
    tavro::WriteLine(out, Checked);
}

void TRectangle::Read(std::istream& in) {
    std::string name;
    if (!tavro::ReadWord(in, name)) return;
    if (name != "Rectangle") {
        in.setstate(std::ios::failbit);
        return;
    }
    // Reading works on copies of the current points and records, so a fault halfway changes no
    // member, and whatever the text does not carry keeps its present value.
    std::array<TPoint2D, 5> points = InputPoints;
    std::array<TPoint2D, 4> corners = Corners;
    for (TPoint2D& p : points)
        p.Read(in);
    for (TPoint2D& p : corners)
        p.Read(in);
    TStandardValue_Tolerance height = HeightTolerance, width = WidthTolerance;
    height.Read(in);
    width.Read(in);
    int number = 0;
    bool checked = false;
    // One test covers all the reads above, since a failed stream stays failed through the later
    // ones.
    if (!in || !tavro::ReadNumber(in, number) || !tavro::ReadFlag(in, checked)) return;
    Name = name;
    InputPoints = points;
    Corners = corners;
    HeightTolerance = height;
    WidthTolerance = width;
    Number = number;
    Checked = checked;
    // The text holds no lengths, so they are derived from the corners just read.
    UpdateSizes();
}
