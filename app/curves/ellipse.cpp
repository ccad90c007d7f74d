/*
 * Measures, draws, converts and stores an ellipse fitted to picked points. InputPoint gathers
 * picks in the set until enough are held, then checks and fits them, builds the outline and hands
 * the result to the set as an image record. The fit writes global positions and shape values;
 * pixels and local positions come from later conversions, and the boxes are taken from the
 * outline. ForEachPoint is the shared route by which unit, frame and motion changes reach the
 * stored points. Tolerances and result rows read the centre's local position, so GlobalToLocal has
 * to come before them.
 */
#include "ellipse.h"

#include "centredcurve.h"
#include "curvefits.h"
#include "curveinput.h"
#include "ellipseoutline.h"
#include "geometricset.h"
#include "imagerecords.h"
#include "kdmessage.h"
#include "line.h"
#include "point2dcollect.h"
#include "pointbox.h"
#include "textio.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>

namespace {

constexpr int kTreeImage = 4;

void SetGlobal(TPoint2D& point, const TCurveXY& xy) {
    point.GlobalX = xy.X;
    point.GlobalY = xy.Y;
}

} // namespace

TEllipse::TEllipse() = default;

TEllipse::TEllipse(const TEllipse& other) : TEllipse() {
    *this = other;
}

TEllipse::~TEllipse() = default;

TEllipse& TEllipse::operator=(const TEllipse& other) {
    if (this == &other) return *this;
    Name = "Ellipse";
    Center = other.Center;
    Points = other.Points;
    Outline = other.Outline;
    Area = other.Area;
    MA = other.MA;
    MB = other.MB;
    FocalDistance = other.FocalDistance;
    Angle = other.Angle;
    PixelBox = other.PixelBox;
    RealBox = other.RealBox;
    FitCenter = other.FitCenter;
    AxisEnds = other.AxisEnds;
    AssignTolerances(other);
    Checked = other.Checked;
    return *this;
}

void TEllipse::AssignTolerances(const TEllipse& other) {
    Tolerances = other.Tolerances;
}

void TEllipse::SetPointCount(int n) {
    // A negative count is raised to 0 before the cast; as an unsigned size, -1 would ask for an
    // enormous vector.
    Points.assign(static_cast<std::size_t>(std::max(n, 0)), TPoint2D());
}

namespace {

// Whether the drawing position in double is the pixel itself, to the bit (a -0 is not).
bool IsPixel(double exact, int pixel) {
    // Compared with ==, -0.0 would pass for pixel 0 and its sign would be lost when Point rebuilds
    // the vertex.
    return std::bit_cast<std::uint64_t>(exact) == std::bit_cast<std::uint64_t>(static_cast<double>(pixel));
}

} // namespace

TEllipseOutline& TEllipseOutline::operator=(const TEllipseOutline& other) {
    if (this == &other) return *this;
    vertices_ = other.vertices_;
    // The list is owned through a unique_ptr, so a copy needs a list of its own; a null one stays
    // null.
    exact_ = other.exact_ ? std::make_unique<std::vector<TExactPixel>>(*other.exact_) : nullptr;
    return *this;
}

void TEllipseOutline::clear() {
    vertices_.clear();
    exact_.reset();
}

void TEllipseOutline::push_back(const TPoint2D& point) {
    // The blank vertex comes first because Set writes to an existing index. No exact position can
    // be held for the new index yet, since vertices are only removed all together.
    vertices_.emplace_back();
    Set(vertices_.size() - 1, point);
}

// Keeps at most one exact entry per vertex, and no list at all once the last entry goes. With x =
// 3e9 and PixelX clamped to 2147483647 the two differ, so x is held apart; when the vertex later
// returns to its own pixel, the entry is erased.
void TEllipseOutline::Set(std::size_t i, const TPoint2D& point) {
    vertices_[i] = {point.GlobalX, point.GlobalY, point.LocalX, point.LocalY, point.PixelX, point.PixelY};
    const double x = point.ExactPixelX(), y = point.ExactPixelY();
    const bool apart = !IsPixel(x, point.PixelX) || !IsPixel(y, point.PixelY);
    const auto held = Held(i);
    if (held && apart) {
        (*exact_)[*held] = {i, x, y};
    } else if (held) {
        exact_->erase(exact_->begin() + static_cast<std::ptrdiff_t>(*held));
        if (exact_->empty()) exact_.reset();
    } else if (apart) {
        if (!exact_) exact_ = std::make_unique<std::vector<TExactPixel>>();
        exact_->push_back({i, x, y});
    }
}

TPoint2D TEllipseOutline::Point(std::size_t i) const {
    const TOutlinePoint& vertex = vertices_[i];
    TPoint2D point;
    point.GlobalX = vertex.GlobalX;
    point.GlobalY = vertex.GlobalY;
    point.LocalX = vertex.LocalX;
    point.LocalY = vertex.LocalY;
    point.PixelX = vertex.PixelX;
    point.PixelY = vertex.PixelY;
    // A position held apart clamps to the pixel, so the point gives it back as its exact one.
    const auto held = Held(i);
    point.UnclampedPixelX = held ? (*exact_)[*held].x : vertex.PixelX;
    point.UnclampedPixelY = held ? (*exact_)[*held].y : vertex.PixelY;
    return point;
}

std::optional<std::size_t> TEllipseOutline::Held(std::size_t i) const {
    if (!exact_) return std::nullopt;
    // A linear search will do, as the list holds only the vertices whose position differs from
    // their pixel. The index returned is valid until the next Set or clear, which may erase
    // entries.
    const auto found = std::ranges::find(*exact_, i, &TExactPixel::vertex);
    if (found == exact_->end()) return std::nullopt;
    return static_cast<std::size_t>(found - exact_->begin());
}

// The point handed to f is a temporary that Set writes back. Only the positions an outline vertex
// stores survive; anything else f changes in the point is lost.
template <class F> void TEllipse::ForEachOutlinePoint(F f) {
    // Each vertex goes through the points' own conversions.
    for (std::size_t i = 0; i < Outline.size(); ++i) {
        TPoint2D point = Outline.Point(i);
        f(point);
        Outline.Set(i, point);
    }
}

// Each stored point must be visited exactly once: one visited twice would be scaled or moved twice
// by a conversion, and one left out would stay behind in the old unit or frame.
template <class F> void TEllipse::ForEachPoint(F f) {
    f(FitCenter);
    for (TPoint2D& p : AxisEnds)
        f(p);
    ForEachOutlinePoint(f);
    f(Center);
    for (TPoint2D& p : Points)
        f(p);
}

// Image records

bool TEllipse::SetFromImgEllipse(const TImgEllipse& record) {
    const bool finite = record.Center.HasFiniteReal() && record.FitCenter.HasFiniteReal() &&
                        std::ranges::all_of(record.AxisPoints, &TImgPoint::HasFiniteReal) &&
                        AllFinite({record.Area, record.MA, record.MB, record.FocalDistance, record.Angle});
    if (!finite) return false;
    SetPointCount(1);
    Points[0].SetFromImgPoint(record.Center);
    Center.SetFromImgPoint(record.Center);
    FitCenter.SetFromImgPoint(record.FitCenter);
    for (std::size_t i = 0; i < AxisEnds.size(); ++i)
        AxisEnds[i].SetFromImgPoint(record.AxisPoints[i]);
    // Only the points and shape values are taken over. Outline still holds its former vertices
    // until BuildOutline runs.
    Area = record.Area;
    MA = record.MA;
    MB = record.MB;
    FocalDistance = record.FocalDistance;
    Angle = record.Angle;
    return true;
}

void TEllipse::ToImgEllipse(TImgEllipse& record, bool local) const {
    Center.ToImgPoint(record.Center, local);
    FitCenter.ToImgPoint(record.FitCenter, local);
    for (std::size_t i = 0; i < AxisEnds.size(); ++i)
        AxisEnds[i].ToImgPoint(record.AxisPoints[i], local);
    record.Area = Area;
    record.MA = MA;
    record.MB = MB;
    record.FocalDistance = FocalDistance;
    record.Angle = Angle;
}

void TEllipse::BuildOutline(TGeometricSet* set) {
    Outline.clear();
    // The curve comes from the shape values and FitCenter, not from the input points, so these
    // must be set before the call.
    const auto outline = EllipseOutline(MA, MB, Angle, FitCenter.GlobalX, FitCenter.GlobalY);
    Outline.reserve(outline.size());
    for (const TCurveXY& xy : outline) {
        TPoint2D point;
        SetGlobal(point, xy);
        if (set) point.GlobalToPixel(&set->Grid);
        Outline.push_back(point);
    }
}

// Fit and input checks

bool TEllipse::FitLeastSquares() {
    const curvefit::TEllipseFitResult r = curvefit::FitEllipse(GlobalPositions(Points));
    // The result arrives in stages, each with its own flag, and a member is written only when its
    // stage was reached. SetGlobal touches global X and Y alone, so the pixels of the centre and
    // axis ends are out of date until the caller converts them.
    if (r.hasFrame) {
        Angle = r.angle;
        SetGlobal(Center, r.centre);
        SetGlobal(FitCenter, r.fitCentre);
        for (std::size_t i = 0; i < AxisEnds.size(); ++i)
            SetGlobal(AxisEnds[i], r.axisEnds[i]);
    }
    if (r.hasAxes) {
        MA = r.MA;
        MB = r.MB;
        FocalDistance = r.focalDistance;
    }
    if (r.hasArea) Area = r.area;
    if (r.message != curvefit::kNoMessage) ShowMessageText(r.message);
    return r.ok();
}

bool TEllipse::HasFiveDistinctPoints() const {
    // Five, because a conic has five free coefficients and fewer distinct points do not settle it.
    // If PointsNeeded is below 5, the answer is false whatever the points are.
    return HasDistinctPoints(Points, PointsNeeded, 5, false);
}

bool TEllipse::HasFiveDistinctPixelPoints() const {
    return HasDistinctPoints(Points, PointsNeeded, 5, true);
}

bool TEllipse::PointsOnLine(const TLine& line) const {
    return AllPointsOnLine(Points, line);
}

// Point input

bool TEllipse::InputPoint(int pixelX, int pixelY, TGeometricSet* set, TCalibrate* calibration) {
    TPoint2D point;
    // TakePick also returns false without a set, so set can be dereferenced from here on.
    if (!TakePick(pixelX, pixelY, set, calibration, point)) return false;
    set->InputPoints.push_back(point);
    // False is returned while more picks are awaited as well as after a refusal; true comes only
    // from the last pick, when the set accepted the record.
    if (PointsTaken < PointsNeeded) return false;

    // Ends a refused input: a negative message shows nothing, which the failed fit uses because
    // FitLeastSquares reports its own message.
    const auto discard = [&](int message) {
        if (message >= 0) ShowMessageText(message);
        EndInput(set);
        return false;
    };
    if (const int refusal = TakeInputPoints(*set, calibration, 5, Points); refusal != kPointsAccepted)
        return discard(refusal);
    if (!FitLeastSquares()) {
        FitValid = false;
        return discard(-1);
    }

    TImgPoint work;
    GlobalToPixelByCalibration(work, Center, calibration);
    // BuildOutline gives the vertices pixels from the set's grid, and the pass after it replaces
    // them with pixels from the calibration. The order matters, since BuildOutline starts the
    // outline afresh.
    BuildOutline(set);
    ForEachOutlinePoint([&](TPoint2D& p) { GlobalToPixelByCalibration(work, p, calibration); });
    for (TPoint2D& p : AxisEnds)
        GlobalToPixelByCalibration(work, p, calibration);
    // Points already holds its own copies of the picks, so emptying the buffer loses nothing.
    set->InputPoints.clear();

    TImgEllipse record;
    ToImgEllipse(record, false);
    const bool added = set->AddImageElement(record);
    PointsTaken = 0;
    // FitValid speaks of the fit made by PixelToGlobal, so a fit made during input does not leave
    // it set.
    FitValid = false;
    return added;
}

// Tolerances

void TEllipse::EvaluateTolerances(const std::vector<std::unique_ptr<TElement>>& /*elements*/) {
    // The centre is judged in local coordinates, so GlobalToLocal must have run since the ellipse
    // last moved.
    Tolerances.Evaluate(CXRecord, Center.LocalX);
    Tolerances.Evaluate(CYRecord, Center.LocalY);
    Tolerances.Evaluate(MARecord, MA);
    Tolerances.Evaluate(MBRecord, MB);
    Tolerances.Evaluate(AreaRecord, Area);
    EvaluatePosition();
}

void TEllipse::EvaluatePosition() {
    Tolerances.EvaluateTruePosition(Center.LocalX, Center.LocalY, CXRecord, CYRecord, PositionRecord);
}

void TEllipse::FollowNominals() {
    // The order must match the Record enum, because r indexes both this array and the tolerance
    // records: values[2] is MA and MARecord is 2. PositionRecord follows AreaRecord and is left
    // out, having no value here.
    const double values[] = {Center.LocalX, Center.LocalY, MA, MB, Area};
    for (int r = CXRecord; r <= AreaRecord; ++r)
        Tolerances.Follow(static_cast<std::size_t>(r), values[r]);
}

// Drawing

void TEllipse::DrawOutline(TCanvas* canvas) const {
    if (Outline.empty()) return;
    // The modulo closes the curve: with 30 vertices, the segment from vertex 29 ends at vertex (29
    // + 1) % 30 = 0.
    for (std::size_t i = 0; i < Outline.size(); ++i)
        DrawSegment(canvas, Outline.Point(i), Outline.Point((i + 1) % Outline.size()));
}

void TEllipse::Draw(TCanvas* canvas) {
    if (!CheckCanvas(canvas)) return;
    ApplyPen(canvas, clLime, PenWidth);
    canvas->Brush.Style = bsClear;
    // The outline and input points appear only for an element in the image; the centre and axis
    // ends are drawn either way.
    if (IsInImage()) {
        DrawOutline(canvas);
        for (TPoint2D& p : Points)
            p.Draw(canvas);
    }
    Center.Draw(canvas);
    for (TPoint2D& p : AxisEnds)
        p.Draw(canvas);
}

void TEllipse::DrawDual(TCanvas* first, TCanvas* second) {
    if (!CheckCanvas(first)) return;
    ApplyPen(first, clGreen, PenWidth);
    first->Brush.Style = bsClear;
    // Here the outline does not depend on IsInImage, and the input points are left out.
    DrawOutline(first);
    Center.Draw(first);
    for (TPoint2D& p : AxisEnds)
        p.Draw(first);
    // The second canvas is optional and gets the outline alone.
    if (!second) return;
    ApplyPen(second, clBlack, PenWidth);
    second->Brush.Style = bsClear;
    DrawOutline(second);
}

void TEllipse::DrawColored(TCanvas* canvas, TColor color, int width) {
    if (!CheckCanvas(canvas)) return;
    ApplyPen(canvas, color, width);
    canvas->Brush.Style = bsClear;
    // An ellipse set from an image record has a single input point, so for it the loop below draws
    // nothing.
    if (IsInImage()) {
        DrawOutline(canvas);
        // The first input point is where the number sits; it is not drawn here.
        for (std::size_t i = 1; i < Points.size(); ++i)
            Points[i].DrawColored(canvas, color, width);
    }
    Center.DrawColored(canvas, color, width);
    for (TPoint2D& p : AxisEnds)
        p.DrawColored(canvas, color, width);
}

void TEllipse::DrawNumber(TCanvas* canvas, int index) {
    // The number sits at the first input point, which is the centre for an ellipse set from an
    // image record. Without input points no number is drawn.
    if (!Points.empty()) DrawNumberAt(canvas, Points.front().PixelX, Points.front().PixelY, index);
}

std::unique_ptr<TElement> TEllipse::Create() const {
    // A default ellipse, not a copy of this one; the caller owns it.
    return std::make_unique<TEllipse>();
}

// Conversions and transforms

void TEllipse::PixelToGlobal(TGrid* grid) {
    for (TPoint2D& p : Points)
        p.PixelToGlobal(grid);
    // Only the input points are converted from pixels. The centre, axis ends and shape values are
    // fitted anew from them, then the fitted points get their pixels from the same grid.
    FitValid = FitLeastSquares();
    // On failure the pixels of the centre and axis ends stay as they were, although the fit may
    // have rewritten global positions. Nothing is returned, so FitValid is how a caller learns of
    // it.
    if (!FitValid) return;
    Center.GlobalToPixel(grid);
    FitCenter.GlobalToPixel(grid);
    UpdateRealBox();
    for (TPoint2D& p : AxisEnds)
        p.GlobalToPixel(grid);
}

void TEllipse::GlobalToPixelRaw(TGrid* grid) {
    ForEachPoint([grid](TPoint2D& p) { p.GlobalToPixelRaw(grid); });
    // The box is taken from the outline's pixels, so it has to follow their conversion.
    UpdatePixelBox();
}

void TEllipse::GlobalToPixel(TGrid* grid) {
    // Each point's GlobalToPixel starts from its raw pixel position itself.
    ForEachPoint([grid](TPoint2D& p) { p.GlobalToPixel(grid); });
    UpdatePixelBox();
}

void TEllipse::ScaleShape(TUnitScale scale) {
    // An area scales by the square of the length factor: going to inches, a length of 25.4 mm
    // becomes 1, and an area of 645.16 square mm becomes 1. Angle has no length unit and is left
    // alone.
    Area = scale.Squared()(Area);
    for (double* length : {&MA, &MB, &FocalDistance})
        *length = scale(*length);
}

void TEllipse::ForEachRecord(const TRecordVisitor& visit) {
    visit.Records(Tolerances, [](std::size_t r) { return r == AreaRecord ? rdArea : rdLength; });
}

void TEllipse::ToInch() {
    // Points and shape values must change unit together, or the outline and the semi-axes would
    // disagree. The tolerance records are not converted here; ForEachRecord hands them out with
    // their kind.
    ForEachPoint([](TPoint2D& p) { p.ToInch(); });
    ScaleShape(TUnitScale::ToInch());
}

void TEllipse::ToMillimetre() {
    ForEachPoint([](TPoint2D& p) { p.ToMillimetre(); });
    ScaleShape(TUnitScale::ToMillimetre());
}

void TEllipse::GlobalToLocal(TGrid* grid) {
    ForEachPoint([grid](TPoint2D& p) { p.GlobalToLocal(grid); });
    // Runs after the conversion because the nominals that follow take the centre's new local
    // position.
    FollowNominals();
}

void TEllipse::LocalToGlobal(TGrid* grid) {
    ForEachPoint([grid](TPoint2D& p) { p.LocalToGlobal(grid); });
}

void TEllipse::Translate(double dx, double dy) {
    ForEachPoint([dx, dy](TPoint2D& p) { p.Translate(dx, dy); });
}

void TEllipse::Rotate(double angle) {
    ForEachPoint([angle](TPoint2D& p) { p.Rotate(angle); });
}

void TEllipse::RotateToGlobal(TGrid* grid, double angle) {
    ForEachPoint([grid, angle](TPoint2D& p) { p.RotateToGlobal(grid, angle); });
}

void TEllipse::UpdateRealBox() {
    RealBoxOf(Outline, RealBox);
}

void TEllipse::UpdatePixelBox() {
    PixelBoxOf(Outline, PixelBox);
}

void TEllipse::IndexPoints() {
    IndexCentreAndPoints(Center, Points);
}

bool TEllipse::HitTest(const TPoint2D& probe, TPoint2D& hit) const {
    // The centre and input points are tried first, so they win where an axis end lies equally
    // close to the probe. With 5 input points the axis ends get the offset 6, the number of points
    // that come before them.
    return HitCentreOrPoint(Center, Points, probe, hit) ||
           HitTestPoints(AxisEnds, probe, hit, GetPointCount() + 1);
}

// Tree and result table

void TEllipse::AddTreeNode(TCanvas* canvas, TTreeView* /*first*/, TTreeView* second,
                           std::vector<TTreeNode*>& nodes, int index) {
    IndexPoints();
    DrawNumber(canvas, index);
    AddElementNode(second, nodes, index, MessageTable().Text(2070), kTreeImage);
}

void TEllipse::FillResultGrid(TGrid* grid, TStringGrid* table, TControl* caption, int index,
                              const OutputQuantityFlags& flags) {
    WriteRecords();
    // Has to precede the rows: it refreshes the centre's local position and, through
    // FollowNominals, the nominals that the rows show. Filling the table therefore changes the
    // ellipse.
    GlobalToLocal(grid);
    SetResultRows(table, flags, FirstOutputFlag, RecordCount);
    SetResultCaption(caption, index, MessageTable().Text(2070));
    SetResultRow(table, 1, MessageTable().Text(2071), Center.LocalX, Tolerances[CXRecord]);
    SetResultRow(table, 2, MessageTable().Text(2072), Center.LocalY, Tolerances[CYRecord]);
    // The major row shows the larger semi-axis with its own record, whichever axis it lies on.
    const bool aIsMajor = MA > MB;
    // With MA = 3 and MB = 5 the major row shows 5 with MBRecord, and the minor row shows 3 with
    // MARecord. Equal axes count as MB major, so the values agree but each row still has its own
    // record.
    const Record major = aIsMajor ? MARecord : MBRecord;
    const Record minor = aIsMajor ? MBRecord : MARecord;
    SetResultRow(table, 3, MessageTable().Text(2073), aIsMajor ? MA : MB, Tolerances[major]);
    SetResultRow(table, 4, MessageTable().Text(2074), aIsMajor ? MB : MA, Tolerances[minor]);
    SetResultRow(table, 5, MessageTable().Text(2075), Area, Tolerances[AreaRecord]);
    // The ellipse has no member for the true position, so the row takes its value from the
    // record's Nominal.
    const TStandardValue_Tolerance& position = Tolerances[PositionRecord];
    SetResultRow(table, 6, MessageTable().Text(2080), position.Nominal, position, false);
}

// Text form

void TEllipse::Write(std::ostream& out) const {
    using tavro::WriteLine;
    // The text form is positional, so the order here must match Read exactly. The outline, the
    // boxes and FitValid are not written.
    WriteLine(out, Name);
    Center.Write(out);
    FitCenter.Write(out);
    WriteLine(out, MA);
    WriteLine(out, MB);
    WriteLine(out, FocalDistance);
    WriteLine(out, Angle);
    WriteLine(out, Area);
    WritePointList(out, Points);
    for (const TPoint2D& p : AxisEnds)
        p.Write(out);
    for (const TStandardValue_Tolerance& record : Tolerances)
        record.Write(out);
    WriteLine(out, Number);
    WriteLine(out, Checked);
}

void TEllipse::Read(std::istream& in) {
    // Everything is read into a fresh ellipse first, so a fault changes nothing here.
    TEllipse text;
    std::string name;
    const auto fail = [&in] { in.setstate(std::ios::failbit); };
    if (!tavro::ReadWord(in, name) || name != "Ellipse") return fail();
    text.Center.Read(in);
    text.FitCenter.Read(in);
    // The point reads return no status, so the stream itself is tested before the numbers are
    // read.
    if (!in || !tavro::ReadNumber(in, text.MA) || !tavro::ReadNumber(in, text.MB) ||
        !tavro::ReadNumber(in, text.FocalDistance) || !tavro::ReadNumber(in, text.Angle) ||
        !tavro::ReadNumber(in, text.Area) || !ReadPointList(in, text.Points))
        return fail();
    for (TPoint2D& p : text.AxisEnds)
        p.Read(in);
    for (TStandardValue_Tolerance& record : text.Tolerances)
        record.Read(in);
    // A stream stays failed once a read fails, so this one test also covers the axis ends and
    // tolerance records read above.
    if (!in || !tavro::ReadNumber(in, text.Number) || !tavro::ReadFlag(in, text.Checked)) return fail();

    // Copied member by member because assigning the whole ellipse would also replace the outline
    // and boxes with the empty ones of text, and would leave out Number. The outline is not
    // rebuilt here; BuildOutline must run for it to match the values read.
    Center = text.Center;
    FitCenter = text.FitCenter;
    MA = text.MA;
    MB = text.MB;
    FocalDistance = text.FocalDistance;
    Angle = text.Angle;
    Area = text.Area;
    Points = std::move(text.Points);
    AxisEnds = text.AxisEnds;
    Tolerances = text.Tolerances;
    Number = text.Number;
    Checked = text.Checked;
}
