/*
 * Carries a centre, a radius and the measured input points together through coordinate
 * conversions, moves, unit switches, hit tests and the text form. PixelRadius comes either from a
 * pixel fit or from Radius divided by the pixel size. The conversions to pixels refresh the pixel
 * box as their last step, while Translate and Rotate shift only the points, so both boxes keep
 * their old values until UpdateRealBox and UpdatePixelBox run. Reading gathers the text in
 * temporaries and changes the element only after the last item has been read.
 */
#include "centredcurve.h"

#include "point2dcollect.h"
#include "textio.h"

#include <algorithm>
#include <cmath>

std::vector<TCurveXY> GlobalPositions(std::span<const TPoint2D> points) {
    std::vector<TCurveXY> xy;
    xy.reserve(points.size());
    for (const TPoint2D& p : points)
        xy.push_back({p.GlobalX, p.GlobalY});
    return xy;
}

std::vector<TCurveXY> PixelPositions(std::span<const TPoint2D> points) {
    std::vector<TCurveXY> xy;
    xy.reserve(points.size());
    for (const TPoint2D& p : points)
        xy.push_back({double(p.PixelX), double(p.PixelY)});
    return xy;
}

void IndexCentreAndPoints(TPoint2D& centre, std::span<TPoint2D> points) {
    centre.HitPart = 0;
    IndexPointList(points, 1);
}

bool HitCentreOrPoint(const TPoint2D& centre, std::span<const TPoint2D> points, const TPoint2D& probe,
                      TPoint2D& hit) {
    // The points are tried only when the centre misses, so a point lying on the centre yields the
    // centre. The base of 1 has to match the one in IndexCentreAndPoints, or hits and numbering
    // disagree.
    return centre.HitTest(probe, hit) || HitTestPoints(points, probe, hit, 1);
}

void TCentredCurve::SetPointCount(int n) {
    // A negative n is raised to 0 before the cast, as it would otherwise wrap to a huge unsigned
    // size.
    Points.assign(static_cast<std::size_t>(std::max(n, 0)), TPoint2D());
}

void TCentredCurve::AssignCurve(const TCentredCurve& other) {
    Center = other.Center;
    Radius = other.Radius;
    PixelRadius = other.PixelRadius;
    Points = other.Points;
    PixelBox = other.PixelBox;
    RealBox = other.RealBox;
    Checked = other.Checked;
}

// Each part is taken on its own flag before ok() is asked, so a false return can still leave a new
// centre pixel or pixel radius behind.
bool TCentredCurve::TakePixelFit(const curvefit::TPixelFitResult& fit) {
    if (fit.hasCentre) {
        Center.PixelX = fit.centreX;
        Center.PixelY = fit.centreY;
    }
    if (fit.hasPixelRadius) PixelRadius = fit.pixelRadius;
    if (fit.message != curvefit::kNoMessage) ShowMessageText(fit.message);
    return fit.ok();
}

bool TCentredCurve::UpdatePixelRadius() {
    // Keeps the division away from zero and leaves the last usable PixelRadius in place. With
    // Radius 5 and PixelSize 0.02 the result is 250.
    if (PixelSize < Epsilon) return false;
    const double r = Radius / PixelSize;
    if (!std::isfinite(r)) return false;
    PixelRadius = r;
    return true;
}

TRect TCentredCurve::CircleBox(double pixelRadius) const {
    TRect box;
    // Pixel Y grows downward, so the top edge is centre minus radius. Centre (100, 80) with radius
    // 20.7 gives left 79, top 59, right 120, bottom 100.
    const double px = Center.PixelX, py = Center.PixelY;
    ToPixel(px - pixelRadius, box.Left);
    ToPixel(py - pixelRadius, box.Top);
    ToPixel(px + pixelRadius, box.Right);
    ToPixel(py + pixelRadius, box.Bottom);
    return box;
}

void TCentredCurve::GlobalToPixelRaw(TGrid* grid) {
    for (TPoint2D& p : Points)
        p.GlobalToPixelRaw(grid);
    Center.GlobalToPixelRaw(grid);
    // Comes after the centre's conversion because the box is built around Center's pixel position.
    UpdatePixelBox();
}

void TCentredCurve::GlobalToPixel(TGrid* grid) {
    // Each point's GlobalToPixel starts from its raw pixel position itself.
    for (TPoint2D& p : Points)
        p.GlobalToPixel(grid);
    Center.GlobalToPixel(grid);
    UpdatePixelBox();
}

void TCentredCurve::UpdatePixelBox() {
    // When the radius cannot be converted, the old box stays together with the old PixelRadius, so
    // the two still match.
    if (UpdatePixelRadius()) PixelBox = CircleBox(PixelRadius);
}

void TCentredCurve::UpdateRealBox() {
    // Real Y grows upward, so the top is centre plus radius, the reverse of CircleBox. Centre (10,
    // 5) with radius 2 gives 8, 7, 12, 3.
    RealBox = {Center.GlobalX - Radius, Center.GlobalY + Radius, Center.GlobalX + Radius,
               Center.GlobalY - Radius};
}

void TCentredCurve::DrawNumber(TCanvas* canvas, int index) {
    if (!Points.empty()) Points.front().DrawNumber(canvas, index);
}

bool TCentredCurve::HitTest(const TPoint2D& probe, TPoint2D& hit) const {
    return HitCentreOrPoint(Center, Points, probe, hit);
}

void TCentredCurve::IndexPoints() {
    IndexCentreAndPoints(Center, Points);
}

void TCentredCurve::PointsToGlobal(TGrid* grid) {
    for (TPoint2D& p : Points)
        p.PixelToGlobal(grid);
}

void TCentredCurve::PointsToLocal(TGrid* grid) {
    Center.GlobalToLocal(grid);
    for (TPoint2D& p : Points)
        p.GlobalToLocal(grid);
}

void TCentredCurve::LocalToGlobal(TGrid* grid) {
    Center.LocalToGlobal(grid);
    for (TPoint2D& p : Points)
        p.LocalToGlobal(grid);
}

void TCentredCurve::Translate(double dx, double dy) {
    Center.Translate(dx, dy);
    for (TPoint2D& p : Points)
        p.Translate(dx, dy);
}

void TCentredCurve::Rotate(double angle) {
    Center.Rotate(angle);
    for (TPoint2D& p : Points)
        p.Rotate(angle);
}

void TCentredCurve::RotateToGlobal(TGrid* grid, double angle) {
    Center.RotateToGlobal(grid, angle);
    for (TPoint2D& p : Points)
        p.RotateToGlobal(grid, angle);
}

void TCentredCurve::ToInch() {
    Center.ToInch();
    for (TPoint2D& p : Points)
        p.ToInch();
    // The points convert themselves, but Radius is a bare number that the derived class must scale
    // here; otherwise it would stay in the old unit beside a converted centre.
    ScaleSizes(TUnitScale::ToInch());
}

void TCentredCurve::ToMillimetre() {
    Center.ToMillimetre();
    for (TPoint2D& p : Points)
        p.ToMillimetre();
    ScaleSizes(TUnitScale::ToMillimetre());
}

void TCentredCurve::AddCurveNode(TCanvas* canvas, TTreeView* tree, std::vector<TTreeNode*>& nodes, int index,
                                 const std::string& label, int imageIndex) {
    IndexPoints();
    DrawNumber(canvas, index);
    AddElementNode(tree, nodes, index, label, imageIndex);
}

void TCentredCurve::WriteCurveHead(std::ostream& out, const std::string& name,
                                   std::initializer_list<double> values) const {
    using tavro::WriteLine;
    WriteLine(out, name);
    Center.Write(out);
    // The values carry no labels, so their order here must be the order of the pointers given to
    // ReadCurveText.
    for (double value : values)
        WriteLine(out, value);
    WritePointList(out, Points);
}

void TCentredCurve::WriteCurveEnd(std::ostream& out) const {
    tavro::WriteLine(out, Number);
    tavro::WriteLine(out, Checked);
}

bool TCentredCurve::ReadCurveText(std::istream& in, const std::string& name,
                                  std::initializer_list<double*> values,
                                  std::span<TStandardValue_Tolerance> records, int minPoints) {
    std::string word;
    if (!tavro::ReadWord(in, word)) return false;
    if (word != name) {
        in.setstate(std::ios::failbit);
        return false;
    }
    // Read into a copy, so a fault further on leaves Center untouched.
    TPoint2D centre = Center;
    centre.Read(in);
    std::vector<double> read(values.size());
    for (double& value : read)
        if (!in || !tavro::ReadNumber(in, value)) return false;
    std::vector<TPoint2D> points;
    if (!in || !ReadPointList(in, points)) return false;
    if (static_cast<int>(points.size()) < minPoints) {
        in.setstate(std::ios::failbit);
        return false;
    }
    // A record reads only the values its flags announce; the others keep the record's own.
    for (TStandardValue_Tolerance& record : records)
        record.Read(in);
    int number = -1;
    bool checked = true;
    // Testing the stream first also catches a fault left by the records, whose reads are not
    // checked one by one.
    if (!in || !tavro::ReadNumber(in, number) || !tavro::ReadFlag(in, checked)) return false;

    // Everything has been read by now, so the element changes as a whole.
    Center = centre;
    std::size_t i = 0;
    for (double* value : values)
        *value = read[i++];
    Points = std::move(points);
    Number = number;
    Checked = checked;
    return true;
}
