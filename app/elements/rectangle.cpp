#include "rectangle.h"

#include "imagerecords.h"
#include "pointbox.h"
#include "textio.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTreeImage = 3;
constexpr double kAxisTolerance = 1e-7;
// Relative size of the determinant below which a·x + b·y = 1 cannot describe the first side (a
// side through the machine origin).
constexpr double kRegularTolerance = 1e-12;

// A side y = k·x + m.
struct Side {
    double K = 0.0;
    double M = 0.0;
};

// The solution of [[a11, a12], [a21, a22]] · (x, y) = (r1, r2).
void Solve2x2(double a11, double a12, double a21, double a22, double r1, double r2, double& x, double& y) {
    const double det = a11 * a22 - a12 * a21;
    x = (r1 * a22 - a12 * r2) / det;
    y = (a11 * r2 - r1 * a21) / det;
}

TRectPoint Cross(const Side& s, const Side& t) {
    TRectPoint p;
    Solve2x2(s.K, -1.0, t.K, -1.0, -s.M, -t.M, p.X, p.Y);
    return p;
}

// Each further side is perpendicular to the previous one and passes through its point.
Side Perpendicular(const Side& previous, const TRectPoint& through) {
    const double k = -1.0 / previous.K;
    return {k, through.Y - k * through.X};
}

std::array<TRectPoint, 4> SlopeCorners(const Side& first, const std::array<TRectPoint, 5>& p) {
    const Side second = Perpendicular(first, p[2]);
    const Side third = Perpendicular(second, p[3]);
    const Side fourth = Perpendicular(third, p[4]);
    return {Cross(first, second), Cross(second, third), Cross(third, fourth), Cross(first, fourth)};
}

std::array<TRectPoint, 4> VerticalCorners(double x1, const std::array<TRectPoint, 5>& p) {
    return {TRectPoint{x1, p[2].Y}, {p[3].X, p[2].Y}, {p[3].X, p[4].Y}, {x1, p[4].Y}};
}

std::array<TRectPoint, 4> HorizontalCorners(double y1, const std::array<TRectPoint, 5>& p) {
    return {TRectPoint{p[2].X, y1}, {p[2].X, p[3].Y}, {p[4].X, p[3].Y}, {p[4].X, y1}};
}

double Distance(const TPoint2D& a, const TPoint2D& b) {
    return std::hypot(b.GlobalX - a.GlobalX, b.GlobalY - a.GlobalY);
}

} // namespace

bool ComputeRectangleCorners(const std::array<TRectPoint, 5>& p, std::array<TRectPoint, 4>& corners) {
    const TRectPoint& p1 = p[0];
    const TRectPoint& p2 = p[1];
    std::array<TRectPoint, 4> c;
    const double det = p1.X * p2.Y - p1.Y * p2.X;
    if (std::fabs(det) > kRegularTolerance * std::hypot(p1.X, p1.Y) * std::hypot(p2.X, p2.Y)) {
        // The first side as a·x + b·y = 1 through points 1 and 2.
        double a = 0.0, b = 0.0;
        Solve2x2(p1.X, p1.Y, p2.X, p2.Y, 1.0, 1.0, a, b);
        if (std::fabs(b) < kAxisTolerance) {
            c = VerticalCorners(1.0 / a, p);
        } else if (std::fabs(a) < kAxisTolerance) {
            c = HorizontalCorners(1.0 / b, p);
        } else {
            Side first;
            Solve2x2(p1.X, 1.0, p2.X, 1.0, p1.Y, p2.Y, first.K, first.M);
            c = SlopeCorners(first, p);
        }
    } else {
        // The first side passes through (or next to) the machine origin: take it from its
        // direction instead.
        const double dx = p2.X - p1.X, dy = p2.Y - p1.Y;
        if (dx == 0.0 && dy == 0.0) return false;
        if (dx == 0.0) {
            c = VerticalCorners(p1.X, p);
        } else if (dy == 0.0) {
            c = HorizontalCorners(p1.Y, p);
        } else {
            const double k = dy / dx;
            c = SlopeCorners({k, p1.Y - k * p1.X}, p);
        }
    }
    for (const TRectPoint& corner : c)
        if (!std::isfinite(corner.X) || !std::isfinite(corner.Y)) return false;
    corners = c;
    return true;
}

TRectangle::TRectangle() = default;

TRectangle::TRectangle(const TRectangle& other) : TRectangle() {
    *this = other;
}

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
    if (!ComputeRectangleCorners(points, corners)) return false;
    for (std::size_t k = 0; k < corners.size(); ++k) {
        Corners[k].GlobalX = corners[k].X;
        Corners[k].GlobalY = corners[k].Y;
    }
    UpdateSizes();
    return true;
}

void TRectangle::UpdateSizes() {
    Width = Distance(Corners[0], Corners[3]);
    Height = Distance(Corners[0], Corners[1]);
}

void TRectangle::SetFromImgRect(const TImgRect& rect) {
    for (std::size_t i = 0; i < InputPoints.size(); ++i)
        InputPoints[i].SetFromImgPoint(rect.InputPoints[i]);
    for (std::size_t k = 0; k < Corners.size(); ++k)
        Corners[k].SetFromImgPoint(rect.Corners[k]);
    Width = rect.Width;
    Height = rect.Height;
}

// Drawing: the corners and the four sides; the input points are never drawn. Callers always pass
// a canvas, so a missing one draws nothing without a message.

void TRectangle::DrawSides(TCanvas* canvas) const {
    for (std::size_t k = 0; k < Corners.size(); ++k) {
        const TPoint2D& from = Corners[k];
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
    canvas->Pen.Color = sideColor;
    DrawSides(canvas);
}

void TRectangle::Draw(TCanvas* canvas) {
    Paint(canvas, clRed, clBlue);
}

void TRectangle::DrawDual(TCanvas* first, TCanvas* second) {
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

void TRectangle::ForEachRecord(const TRecordVisitor& visit) {
    visit(HeightTolerance, rdLength);
    visit(WidthTolerance, rdLength);
}

void TRectangle::ToInch() {
    ForEachPoint([](TPoint2D& p) { p.ToInch(); });
    Height *= MillimetreToInch;
    Width *= MillimetreToInch;
}

void TRectangle::ToMillimetre() {
    ForEachPoint([](TPoint2D& p) { p.ToMillimetre(); });
    Height *= InchToMillimetre;
    Width *= InchToMillimetre;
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

bool TRectangle::HitTest(const TPoint2D& probe, TPoint2D& hit) const {
    return HitTestPoints(Corners, probe, hit);
}

void TRectangle::IndexPoints() {
    IndexPointList(Corners);
}

void TRectangle::DefaultNominals() {
    if (!HeightTolerance.NominalSet) HeightTolerance.Nominal = Height;
    if (!WidthTolerance.NominalSet) WidthTolerance.Nominal = Width;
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
    GlobalToLocal(grid);
    SetResultRows(table, flags, FirstOutputFlag, 2);
    SetResultCaption(caption, index, "Rectangle");
    SetResultRow(table, 1, " Width ", Width, WidthTolerance);
    SetResultRow(table, 2, " Height ", Height, HeightTolerance);
}

// Text form

void TRectangle::Write(std::ostream& out) const {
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
    if (!in || !tavro::ReadNumber(in, number) || !tavro::ReadFlag(in, checked)) return;
    Name = name;
    InputPoints = points;
    Corners = corners;
    HeightTolerance = height;
    WidthTolerance = width;
    Number = number;
    Checked = checked;
    UpdateSizes();
}
