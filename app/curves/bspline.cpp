/*
 * Runs a smooth curve through a list of input points and keeps it as a list of sampled points.
 * Compute turns the input points into control points and knots and samples the curve from them in
 * global coordinates; UpdateCurvePixels then gives the samples the pixel positions that drawing
 * needs. Conversions and transforms move input points and samples together, while the boxes, the
 * hit test and the drawn number go by the input points alone. Changing the input points does not
 * recompute the curve, so Compute has to be called again afterwards.
 */
#include "bspline.h"

#include "bsplinemath.h"
#include "formatfloat.h"
#include "kdmessage.h"
#include "point2dcollect.h"
#include "pointbox.h"
#include "services.h"
#include "stringgrid.h"
#include "textio.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>

namespace {

constexpr int kTreeImage = 6;
// The fewest characters each stored item takes, every value with its separator: an image point's
// 5 values, a knot.
constexpr std::size_t kImgPointTextChars = 10;
constexpr std::size_t kKnotTextChars = 2;

// Reads count items with read, growing the list as they come.
template <class T, class ReadItem>
bool ReadList(std::istream& in, std::vector<T>& list, std::size_t minChars, ReadItem read) {
    int count = 0;
    // The list is emptied only after a valid count has been read. If an item fails later, the list
    // holds those read before it, so callers should read into a temporary, as Read does.
    if (!tavro::ReadCount(in, count, minChars)) return false;
    list.clear();
    for (int i = 0; i < count; ++i) {
        // For knots this is a plain double without a starting value; it is stored only after read
        // has succeeded in filling it.
        T item;
        if (!read(item)) return false;
        list.push_back(item);
    }
    return true;
}

} // namespace

TBSpline::TBSpline() = default;

TBSpline::TBSpline(const TBSpline& other) : TBSpline() {
    *this = other;
}

TBSpline::~TBSpline() = default;

TBSpline& TBSpline::operator=(const TBSpline& other) {
    if (this == &other) return *this;
    Name = "BSpline";
    Points = other.Points;
    // Samples, control points and knots are copied together, so the copy can be drawn or written
    // without a new Compute. The element number is not copied.
    CurvePoints = other.CurvePoints;
    ControlPoints = other.ControlPoints;
    Knots = other.Knots;
    PixelBox = other.PixelBox;
    RealBox = other.RealBox;
    SmoothDegree = other.SmoothDegree;
    Checked = other.Checked;
    return *this;
}

void TBSpline::SetPointCount(int n) {
    // A negative count gives an empty list. Existing points are replaced by default ones even when
    // the count stays the same.
    Points.assign(static_cast<std::size_t>(std::max(n, 0)), TPoint2D());
}

// Visits samples and input points alike, so a transform cannot pull the curve away from its
// points. Control points and knots are not visited; Compute rebuilds them.
template <class F> void TBSpline::ForEachPoint(F f) {
    for (TPoint2D& p : CurvePoints)
        f(p);
    for (TPoint2D& p : Points)
        f(p);
}

// Image records

bool TBSpline::SetFromImgBSpline(const TImgBSpline& record) {
    // Both lists are checked before anything is changed, so a refused record leaves the B-spline
    // as it was.
    if (!std::ranges::all_of(record.InputPoints, &TImgPoint::HasFiniteReal) ||
        !std::ranges::all_of(record.CurvePoints, &TImgPoint::HasFiniteReal))
        return false;
    SetPointCount(static_cast<int>(record.InputPoints.size()));
    for (std::size_t i = 0; i < Points.size(); ++i)
        Points[i].SetFromImgPoint(record.InputPoints[i]);
    // The samples come ready from the record and no Compute is run. Control points and knots are
    // not part of what is taken and stay as they were.
    CurvePoints.clear();
    for (const TImgPoint& entry : record.CurvePoints) {
        TPoint2D point;
        point.SetFromImgPoint(entry);
        CurvePoints.push_back(point);
    }
    return true;
}

void TBSpline::ToImgBSpline(TImgBSpline& record, bool local) const {
    // Serves both lists. The target is emptied first, so a record that is used again does not keep
    // old entries.
    const auto fill = [local](const std::vector<TPoint2D>& from, std::vector<TImgPoint>& to) {
        to.clear();
        for (const TPoint2D& p : from) {
            TImgPoint entry;
            p.ToImgPoint(entry, local);
            to.push_back(entry);
        }
    };
    fill(Points, record.InputPoints);
    fill(CurvePoints, record.CurvePoints);
}

// The curve

bool TBSpline::Compute() {
    // Cleared before any check, so a failed Compute leaves no curve to draw instead of one that
    // belongs to earlier points.
    CurvePoints.clear();
    std::vector<TImgPoint> Q;
    Q.reserve(Points.size());
    for (const TPoint2D& p : Points) {
        TImgPoint q;
        q.PixelX = p.PixelX;
        q.PixelY = p.PixelY;
        q.RealX = p.GlobalX;
        q.RealY = p.GlobalY;
        Q.push_back(q);
    }
    ControlPoints.clear();
    const bspline::TInterpolationCheck check = bspline::CheckInterpolationPoints(Q);
    if (check != bspline::TInterpolationCheck::Ok) {
        // The control points are already empty here; dropping the knots too keeps the two from
        // disagreeing.
        Knots.clear();
        // Values that are not finite give message text 3, as a failed solution does below; any
        // other refusal of the points gives text 2.
        ShowMessageText(check == bspline::TInterpolationCheck::NotFinite ? 3 : 2);
        return false;
    }
    if (!ComputeControlPoints(Q, ControlPoints, bspline::kDegree)) {
        ShowMessageText(3);
        return false;
    }
    // Has to follow ComputeControlPoints, which also fills the Knots that the sampling reads.
    SampleCurve(ControlPoints, bspline::kDegree);
    return true;
}

void TBSpline::ChordLengthParameters(std::vector<double>& u, const std::vector<TImgPoint>& Q) const {
    bspline::ChordLengthParameters(u, Q);
}

void TBSpline::BuildKnots(std::vector<double>& knots, const std::vector<double>& u, int p) const {
    bspline::BuildKnots(knots, u, p);
}

void TBSpline::BasisFunctions(int L, int p, double t, const std::vector<double>& knots,
                              std::vector<double>& N) const {
    bspline::BasisFunctions(L, p, t, knots, N);
}

bool TBSpline::ComputeControlPoints(const std::vector<TImgPoint>& Q, std::vector<TImgPoint>& controls,
                                    int p) {
    // Knots is filled along with controls, which is why this method is not const although the
    // other helpers that forward to bspline are.
    return bspline::ComputeControlPoints(Q, controls, Knots, p);
}

void TBSpline::SampleCurve(const std::vector<TImgPoint>& controls, int p) {
    std::vector<TCurveXY> samples;
    bspline::SampleCurve(controls, Knots, p, SmoothDegree, samples);
    // Samples are appended without clearing CurvePoints; Compute has emptied it beforehand. The
    // new points get global coordinates only, so UpdateCurvePixels or GlobalToPixel must run
    // before they are drawn.
    for (const TCurveXY& xy : samples) {
        TPoint2D point;
        point.GlobalX = xy.X;
        point.GlobalY = xy.Y;
        CurvePoints.push_back(point);
    }
}

void TBSpline::UpdateCurvePixels(TGrid* grid) {
    // GlobalToPixel starts from the raw pixel position itself.
    for (TPoint2D& p : CurvePoints)
        p.GlobalToPixel(grid);
    UpdateRealBox();
}

// Drawing

void TBSpline::DrawCurve(TCanvas* canvas) const {
    // Joins neighbouring samples by straight segments, so 5 samples give 4 segments and fewer than
    // two give nothing.
    if (CurvePoints.size() < 2) return;
    for (std::size_t i = 1; i < CurvePoints.size(); ++i)
        DrawSegment(canvas, CurvePoints[i - 1], CurvePoints[i]);
}

void TBSpline::Draw(TCanvas* canvas) {
    if (!CheckCanvas(canvas)) return;
    ApplyPen(canvas, clNavy, PenWidth);
    canvas->Brush.Style = bsClear;
    for (TPoint2D& p : Points)
        p.Draw(canvas);
    // The input points are drawn in either case; this test holds back just the curve.
    if (!IsInImage()) return;
    // Only the colour changes: the curve keeps the last input point's pen style and width.
    canvas->Pen.Color = clAqua;
    DrawCurve(canvas);
}

void TBSpline::DrawDual(TCanvas* first, TCanvas* /*second*/) {
    if (!CheckCanvas(first)) return;
    ApplyPen(first, clNavy, PenWidth);
    first->Brush.Style = bsClear;
    // Replaces the navy set by ApplyPen but keeps its width. Neither the input points nor an image
    // test come into this view, unlike in Draw.
    first->Pen.Color = clAqua;
    DrawCurve(first);
}

void TBSpline::DrawColored(TCanvas* canvas, TColor color, int width) {
    if (!CheckCanvas(canvas)) return;
    ApplyPen(canvas, color, width);
    canvas->Brush.Style = bsClear;
    for (TPoint2D& p : Points)
        p.DrawColored(canvas, color, width);
    if (!IsInImage()) return;
    // Set again in case drawing the input points has left the pen in another colour.
    canvas->Pen.Color = color;
    DrawCurve(canvas);
}

void TBSpline::DrawNumber(TCanvas* canvas, int index) {
    // The number stands at the first input point, and a B-spline with fewer than two points gets
    // none.
    if (Points.size() > 1) DrawNumberAt(canvas, Points.front().PixelX, Points.front().PixelY, index);
}

std::unique_ptr<TElement> TBSpline::Create() const {
    return std::make_unique<TBSpline>();
}

bool TBSpline::InputPoint(int /*pixelX*/, int /*pixelY*/, TGeometricSet* /*set*/,
                          TCalibrate* /*calibration*/) {
    // The pick is ignored, so clicking neither adds an input point nor completes an element.
    return false;
}

// Conversions and transforms

void TBSpline::PixelToGlobal(TGrid* grid) {
    // Input points go from pixel to global, but the samples go the other way, from their own
    // global positions. The curve is not recomputed as TArc::PixelToGlobal refits its arc, so a
    // caller whose input points have moved needs Compute first.
    for (TPoint2D& p : Points)
        p.PixelToGlobal(grid);
    UpdateCurvePixels(grid);
}

void TBSpline::GlobalToPixelRaw(TGrid* grid) {
    ForEachPoint([grid](TPoint2D& p) { p.GlobalToPixelRaw(grid); });
    // The box is taken from the pixel positions of the input points, so it follows their
    // conversion.
    UpdatePixelBox();
}

void TBSpline::GlobalToPixel(TGrid* grid) {
    // Each point's GlobalToPixel starts from its raw pixel position itself.
    ForEachPoint([grid](TPoint2D& p) { p.GlobalToPixel(grid); });
    UpdatePixelBox();
}

void TBSpline::ToInch() {
    ForEachPoint([](TPoint2D& p) { p.ToInch(); });
}

void TBSpline::ToMillimetre() {
    ForEachPoint([](TPoint2D& p) { p.ToMillimetre(); });
}

void TBSpline::GlobalToLocal(TGrid* grid) {
    ForEachPoint([grid](TPoint2D& p) { p.GlobalToLocal(grid); });
}

void TBSpline::LocalToGlobal(TGrid* grid) {
    ForEachPoint([grid](TPoint2D& p) { p.LocalToGlobal(grid); });
}

void TBSpline::Translate(double dx, double dy) {
    // Moves the points without refreshing RealBox, which is the task of UpdateRealBox.
    ForEachPoint([dx, dy](TPoint2D& p) { p.Translate(dx, dy); });
}

void TBSpline::Rotate(double angle) {
    ForEachPoint([angle](TPoint2D& p) { p.Rotate(angle); });
}

void TBSpline::RotateToGlobal(TGrid* grid, double angle) {
    ForEachPoint([grid, angle](TPoint2D& p) { p.RotateToGlobal(grid, angle); });
}

void TBSpline::UpdateRealBox() {
    // Covers the input points, not the samples, so the curve can bulge beyond the box between two
    // points.
    RealBoxOf(Points, RealBox);
}

void TBSpline::UpdatePixelBox() {
    PixelBoxOf(Points, PixelBox);
}

void TBSpline::IndexPoints() {
    IndexPointList(Points);
}

bool TBSpline::HitTest(const TPoint2D& probe, TPoint2D& hit) const {
    // Only input points can be hit; a probe on the curve between them finds nothing.
    return HitTestPoints(Points, probe, hit);
}

// Tree and result table

void TBSpline::AddTreeNode(TCanvas* canvas, TTreeView* /*first*/, TTreeView* second,
                           std::vector<TTreeNode*>& nodes, int index) {
    // Numbers the input points first, then draws the element's number on the canvas as well as
    // adding the tree node.
    IndexPoints();
    DrawNumber(canvas, index);
    AddElementNode(second, nodes, index, MessageTable().Text(2024), kTreeImage);
}

void TBSpline::FillResultGrid(TGrid* grid, TStringGrid* table, TControl* caption, int index,
                              const OutputQuantityFlags& flags) {
    // Local coordinates are refreshed even when there is no table, because the null test comes
    // further down.
    GlobalToLocal(grid);
    SetResultRows(table, flags, FirstOutputFlag, 2);
    SetResultCaption(caption, index, MessageTable().Text(2024));
    if (!table) return;
    table->SetCell(0, 1, MessageTable().Text(2025));
    // Shows the order of the curve, which is its degree plus one: degree 3 would appear as 4.
    table->SetCell(1, 1, tavro::FormatFloat("0", bspline::kDegree + 1));
    table->SetCell(0, 2, MessageTable().Text(2026));
    table->SetCell(1, 2, tavro::FormatFloat("0", SmoothDegree) + "%");
}

// Text form

void TBSpline::Write(std::ostream& out) const {
    using tavro::WriteLine;
    // Read takes the fields back in exactly this order, so the two must be changed together. The
    // point count and the smoothness come before the points because Read needs the count to know
    // how many follow.
    WriteLine(out, Name);
    WriteLine(out, GetPointCount());
    WriteLine(out, SmoothDegree);
    for (const TPoint2D& p : Points)
        p.Write(out);
    WritePointList(out, CurvePoints);
    WriteLine(out, static_cast<int>(ControlPoints.size()));
    for (const TImgPoint& p : ControlPoints)
        p.Write(out);
    WriteLine(out, static_cast<int>(Knots.size()));
    for (const double knot : Knots) {
        std::string text;
        if (!tavro::FormatNumber(out, knot, text)) {
            // A knot that cannot be formatted marks the stream as failed and ends the writing, so
            // the caller has to check the stream and drop the partial text.
            out.setstate(std::ios::failbit);
            return;
        }
        out << text << ' ';
    }
    // The element number follows the last knot on its line.
    WriteLine(out, Number);
    WriteLine(out, Checked);
}

void TBSpline::Read(std::istream& in) {
    // Everything is read into a fresh B-spline first, so a fault changes nothing here.
    TBSpline text;
    std::string name;
    const auto fail = [&in] { in.setstate(std::ios::failbit); };
    // An image point's Read reports a fault through the stream, so the stream's state is turned
    // into the bool that ReadList expects.
    const auto readImgPoint = [&in](TImgPoint& p) {
        p.Read(in);
        return !in.fail();
    };
    const auto readKnot = [&in](double& knot) { return tavro::ReadNumber(in, knot); };
    int count = 0;
    // The tests run from left to right and stop at the first failure, so their order is the order
    // of the fields in the text.
    if (!tavro::ReadWord(in, name) || name != "BSpline" ||
        !tavro::ReadCount(in, count, TPoint2D::MinTextChars) || !tavro::ReadNumber(in, text.SmoothDegree))
        return fail();
    for (int i = 0; i < count; ++i) {
        TPoint2D point;
        point.Read(in);
        if (!in) return fail();
        text.Points.push_back(point);
    }
    if (!ReadPointList(in, text.CurvePoints) ||
        !ReadList(in, text.ControlPoints, kImgPointTextChars, readImgPoint) ||
        !ReadList(in, text.Knots, kKnotTextChars, readKnot) || !tavro::ReadNumber(in, text.Number) ||
        !tavro::ReadFlag(in, text.Checked))
        return fail();

    // Nothing below reads the stream, so the B-spline changes only once the whole text was good.
    // The fields are taken one by one because operator= would leave out the number and overwrite
    // both boxes with those of the temporary. The boxes are not in the text and need their own
    // update.
    Points = std::move(text.Points);
    SmoothDegree = text.SmoothDegree;
    CurvePoints = std::move(text.CurvePoints);
    ControlPoints = std::move(text.ControlPoints);
    Knots = std::move(text.Knots);
    Number = text.Number;
    Checked = text.Checked;
}
