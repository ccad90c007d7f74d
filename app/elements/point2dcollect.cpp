/*
 * Keeps a list of measured points as one element and passes most operations on to them: drawing,
 * unit and coordinate conversion, movement and text form. Points arrive by picks, from an image
 * point group or from a stream; picks gather in a buffer outside the collection until the last one
 * is taken. The collection itself adds the boxes over its points, a label taken from the first
 * point and a result row with the count. The boxes are derived data, refreshed by the pixel and
 * global conversions or by their own update methods.
 */
#include "point2dcollect.h"

#include "formatfloat.h"
#include "geometricset.h"
#include "imagerecords.h"
#include "kdmessage.h"
#include "pointbox.h"
#include "stringgrid.h"
#include "textio.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int kTreeImage = 1;

} // namespace

// ReadPointList relies on this layout: the count first, then each point's own text form, with no
// end mark after the last.
void WritePointList(std::ostream& out, const std::vector<TPoint2D>& points) {
    tavro::WriteLine(out, static_cast<int>(points.size()));
    for (const TPoint2D& point : points)
        point.Write(out);
}

bool ReadPointList(std::istream& in, std::vector<TPoint2D>& points) {
    int count = 0;
    if (!tavro::ReadCount(in, count, TPoint2D::MinTextChars)) return false;
    // Points parse into a separate list that replaces the caller's only after the last one is
    // read, so a fault at point 3 of 5 leaves the old list whole.
    std::vector<TPoint2D> read;
    read.reserve(static_cast<std::size_t>(count)); // the count fits the characters left
    for (int i = 0; i < count; ++i) {
        TPoint2D point;
        point.Read(in);
        if (!in) return false;
        read.push_back(point);
    }
    points = std::move(read);
    return true;
}

// Starts from a default collection, so what the assignment leaves out, such as the number, has its
// default and not the other's value.
TPoint2DCollect::TPoint2DCollect(const TPoint2DCollect& other) : TPoint2DCollect() {
    *this = other;
}

TPoint2DCollect& TPoint2DCollect::operator=(const TPoint2DCollect& other) {
    if (this == &other) return *this;
    Name = "Point2DCollect";
    Points = other.Points;
    PixelBox = other.PixelBox;
    RealBox = other.RealBox;
    Checked = other.Checked;
    return *this;
}

TPoint2DCollect::~TPoint2DCollect() = default;

bool TPoint2DCollect::SetCount(int n) {
    if (n < 0) return false;
    // Unlike resize, assign also overwrites the points already there: going from 5 to 3 leaves
    // three default points, not the first three old ones.
    Points.assign(static_cast<std::size_t>(n), TPoint2D());
    return true;
}

void TPoint2DCollect::SetFromImgPointGroup(const TImgPointGroup& group) {
    // Keeps the cast to int in range; a larger group leaves the collection as it was.
    if (group.Points.size() > static_cast<std::size_t>(INT_MAX)) return;
    SetCount(static_cast<int>(group.Points.size()));
    for (std::size_t i = 0; i < Points.size(); ++i)
        Points[i].SetFromImgPoint(group.Points[i]);
}

void TPoint2DCollect::ToImgPointGroup(TImgPointGroup& group, bool local) const {
    group.Points.clear();
    for (const TPoint2D& point : Points) {
        TImgPoint image;
        point.ToImgPoint(image, local);
        group.Points.push_back(image);
    }
}

// Drawing: the points draw themselves, each with its own pen.

void TPoint2DCollect::Draw(TCanvas* canvas) {
    if (!CheckCanvas(canvas)) return;
    ApplyPen(canvas, clNavy, PenWidth);
    canvas->Brush.Style = bsClear;
    for (TPoint2D& point : Points)
        point.Draw(canvas);
}

void TPoint2DCollect::DrawDual(TCanvas* first, TCanvas* second) {
    if (!CheckCanvas(first)) return;
    ApplyPen(first, clGreen, PenWidth);
    first->Brush.Style = bsClear;
    for (TPoint2D& point : Points)
        point.DrawDual(first, second);
    if (!second) return;
    ApplyPen(second, clBlack, PenWidth);
    second->Brush.Style = bsClear;
    for (TPoint2D& point : Points)
        point.DrawDual(first, second);
}

void TPoint2DCollect::DrawColored(TCanvas* canvas, TColor color, int width) {
    if (!CheckCanvas(canvas)) return;
    ApplyPen(canvas, color, width);
    canvas->Brush.Style = bsClear;
    for (TPoint2D& point : Points)
        point.DrawColored(canvas, color, width);
}

// The whole collection carries one number, drawn at its first point, whose label box it takes
// over. Without points nothing is drawn and the old label box stays.
void TPoint2DCollect::DrawNumber(TCanvas* canvas, int index) {
    if (Points.empty()) return;
    Points.front().DrawNumber(canvas, index);
    LabelBox = Points.front().LabelBox;
}

std::unique_ptr<TElement> TPoint2DCollect::Create() const {
    return std::make_unique<TPoint2DCollect>();
}

// Input

bool CollectPick(int pixelX, int pixelY, std::vector<TPoint2D>& buffer, TCalibrate* calibration,
                 int leastNeeded, std::vector<TPoint2D>& taken) {
    if (PointsNeeded < leastNeeded) {
        // A count that can never be reached would keep the buffer growing.
        buffer.clear();
        PointsTaken = 0;
        return false;
    }
    TPoint2D picked;
    // On an unmappable pixel TakePick has already stepped the counter back, so leaving the buffer
    // alone here keeps the two in step.
    if (!TakePick(pixelX, pixelY, calibration, picked)) return false;
    buffer.push_back(picked);
    // TakePick has lowered an overshooting counter, so equality is enough to find the last pick.
    // If PointsNeeded drops from 5 to 3 with four points buffered, the next pick takes the counter
    // from 5 to 3, the buffer holds five points and the first three are taken.
    if (PointsTaken != PointsNeeded) return false;
    const std::size_t count = std::min(buffer.size(), static_cast<std::size_t>(PointsNeeded));
    taken.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
    // The buffer still holds the picks; the caller empties it, as InputPoint does, or the next
    // input would begin with old points.
    return true;
}

bool TPoint2DCollect::InputPoint(int pixelX, int pixelY, TGeometricSet* set, TCalibrate* calibration) {
    // The set is tested first because the buffer belongs to it. Points changes only on the last
    // pick.
    if (!set || !CollectPick(pixelX, pixelY, set->InputPoints, calibration, 0, Points)) return false;
    TImgPointGroup& group = set->WorkImgPointGroup;
    for (TPoint2D& point : Points) {
        TImgPoint image;
        image.PixelX = point.PixelX;
        image.PixelY = point.PixelY;
        // The result can be ignored: the picked pixel was stored just before and stands when the
        // calibration cannot map the position back.
        GlobalToPixelByCalibration(image, point, calibration);
        group.Points.push_back(image);
    }
    set->InputPoints.clear();
    set->AddImageElement(group);
    PointsTaken = 0;
    // The group is shared working storage of the set, so it is emptied only after the new element
    // has been made from it, ready for the next input.
    group.Points.clear();
    return true;
}

// Conversions and movements act on every point.

void TPoint2DCollect::PixelToGlobal(TGrid* grid) {
    for (TPoint2D& point : Points)
        point.PixelToGlobal(grid);
    // The global positions have just changed, so the real box must follow them.
    UpdateRealBox();
}

void TPoint2DCollect::GlobalToPixelRaw(TGrid* grid) {
    for (TPoint2D& point : Points)
        point.GlobalToPixelRaw(grid);
    UpdatePixelBox();
}

void TPoint2DCollect::GlobalToPixel(TGrid* grid) {
    // Each point's own conversion starts with its raw one, so the collection's raw pass would be
    // done twice.
    for (TPoint2D& point : Points)
        point.GlobalToPixel(grid);
    UpdatePixelBox();
}

// Only the points are converted; the collection's boxes keep their values until an update method
// runs. The same holds for ToMillimetre, LocalToGlobal and the movements below.
void TPoint2DCollect::ToInch() {
    for (TPoint2D& point : Points)
        point.ToInch();
}

void TPoint2DCollect::ToMillimetre() {
    for (TPoint2D& point : Points)
        point.ToMillimetre();
}

void TPoint2DCollect::GlobalToLocal(TGrid* grid) {
    for (TPoint2D& point : Points)
        point.GlobalToLocal(grid);
}

void TPoint2DCollect::LocalToGlobal(TGrid* grid) {
    for (TPoint2D& point : Points)
        point.LocalToGlobal(grid);
}

void TPoint2DCollect::Translate(double dx, double dy) {
    for (TPoint2D& point : Points)
        point.Translate(dx, dy);
}

void TPoint2DCollect::Rotate(double angle) {
    for (TPoint2D& point : Points)
        point.Rotate(angle);
}

void TPoint2DCollect::RotateToGlobal(TGrid* grid, double angle) {
    for (TPoint2D& point : Points)
        point.RotateToGlobal(grid, angle);
}

// Global Y grows upward and pixel Y downward: points at global (2, 5) and (7, 1) give a real box
// with Left 2, Top 5, Right 7, Bottom 1, while in the pixel box Top is the smallest Y.
TPointBox TPoint2DCollect::Box() const {
    TPointBox box;
    for (const TPoint2D& p : Points)
        box.Add(p);
    return box;
}

void TPoint2DCollect::UpdateRealBox() {
    // Without points the box was never started, and storing it would wipe the last extent.
    if (!Points.empty()) RealBox = Box().Real;
}

void TPoint2DCollect::UpdatePixelBox() {
    if (!Points.empty()) PixelBox = Box().Pixel;
}

bool TPoint2DCollect::HitTest(const TPoint2D& probe, TPoint2D& hit) const {
    return HitTestPoints(Points, probe, hit);
}

void TPoint2DCollect::IndexPoints() {
    IndexPointList(Points);
}

// Tree and result table

void TPoint2DCollect::AddTreeNode(TCanvas* canvas, TTreeView* /*first*/, TTreeView* second,
                                  std::vector<TTreeNode*>& nodes, int index) {
    IndexPoints();
    DrawNumber(canvas, index);
    AddElementNode(second, nodes, index, MessageTable().Text(2022), kTreeImage);
}

void TPoint2DCollect::FillResultGrid(TGrid* grid, TStringGrid* table, TControl* caption, int index,
                                     const OutputQuantityFlags& flags) {
    // Runs before the table is looked at, so the local positions are brought up to date even when
    // there is no table to fill.
    GlobalToLocal(grid);
    SetResultRows(table, flags, OutputFlag, 1);
    SetResultCaption(caption, index, MessageTable().Text(2022));
    if (!table) return;
    table->SetCell(0, 1, MessageTable().Text(2023));
    table->SetCell(1, 1, tavro::FormatFloat("0", GetCount()));
}

// Text form

void TPoint2DCollect::Write(std::ostream& out) const {
    tavro::WriteLine(out, Name);
    WritePointList(out, Points);
    tavro::WriteLine(out, Number);
    tavro::WriteLine(out, Checked);
}

void TPoint2DCollect::Read(std::istream& in) {
    std::string name;
    if (!tavro::ReadWord(in, name)) return;
    if (name != "Point2DCollect") {
        in.setstate(std::ios::failbit);
        return;
    }
    std::vector<TPoint2D> points;
    int number = 0;
    bool checked = false;
    // The fields come in the order Write puts them out, and the chain stops at the first fault,
    // before a member has been touched.
    if (!ReadPointList(in, points) || !tavro::ReadNumber(in, number) || !tavro::ReadFlag(in, checked)) return;
    Name = name;
    Points = std::move(points);
    Number = number;
    Checked = checked;
}
