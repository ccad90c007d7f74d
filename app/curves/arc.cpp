/*
 * Measures a circular arc from three picked points, the two ends first and then a point between
 * them. InputPoint gathers the picks in the set's InputPoints, and the last one runs
 * FitLeastSquares and FitPixelArc and hands a copy of the arc to the set. The fit stores the end
 * angles in the machine frame, and GlobalToLocal turns them into the shown angles of the part
 * frame. ShownValues then feeds the tolerances, the nominals and the result table, so
 * GlobalToLocal has to run before these for their values to be current.
 */
#include "arc.h"

#include "curvefits.h"
#include "curveinput.h"
#include "geometricset.h"
#include "grid.h"
#include "image.h"
#include "imagerecords.h"
#include "kdmessage.h"
#include "line.h"
#include "sameness.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

constexpr int kTreeImage = 5;
constexpr int kMessageSamePoint = 1;
constexpr int kMessageSameLine = 9;
// Ends closer than this in both pixel X and Y give no arc to draw.
constexpr int kShortestChord = 5;

TCurveXY At(const TPoint2D& p) {
    return {p.GlobalX, p.GlobalY};
}

bool OnChord(const TPoint2D& p, const TPoint2D& end0, const TPoint2D& end1) {
    TLine chord;
    chord.SetStartPoint(end0);
    chord.SetEndPoint(end1);
    return IsPointOnLine(p, chord);
}

// A shown angle in (-180, 180] after turning by theta degrees.
double Turned(double angle, double theta) {
    // One full turn at most is added or removed: 170 turned by 30 gives 200 and is shown as -160,
    // and -170 turned by -30 gives -200 and is shown as 160. The sum must therefore lie within 540
    // degrees of zero.
    double shown = angle + theta;
    if (shown < -180.0) shown += 360.0;
    if (shown > 180.0) shown -= 360.0;
    return shown;
}

} // namespace

TArc::TArc() = default;

// Starts from the defaults because the assignment leaves some members alone: a copied arc has
// shown angles of 0 until its own GlobalToLocal runs.
TArc::TArc(const TArc& other) : TArc() {
    *this = other;
}

TArc& TArc::operator=(const TArc& other) {
    if (this == &other) return *this;
    Name = "Arc";
    AssignCurve(other);
    Diameter = other.Diameter;
    StartAngle = other.StartAngle;
    EndAngle = other.EndAngle;
    ArcAngle = other.ArcAngle;
    ArcLength = other.ArcLength;
    AssignTolerances(other);
    return *this;
}

TArc::~TArc() = default;

void TArc::AssignTolerances(const TArc& other) {
    Tolerances = other.Tolerances;
}

bool TArc::SetFromImgArc(const TImgArc& record) {
    // The whole record is checked before the first member is written, which is what lets a refused
    // record leave the arc unchanged.
    if (!record.Center.HasFiniteReal() || !std::ranges::all_of(record.ArcPoints, &TImgPoint::HasFiniteReal) ||
        !AllFinite({record.Radius, record.Diameter, record.ArcLength, record.PixelRadius,
                    record.FirstPointAngle, record.SecondPointAngle, record.ArcAngle}))
        return false;
    // The three points must exist before the loop below indexes them.
    SetPointCount(3);
    for (int i = 0; i < 3; ++i)
        Points[i].SetFromImgPoint(record.ArcPoints[i]);
    Center.SetFromImgPoint(record.Center);
    Radius = record.Radius;
    Diameter = record.Diameter;
    ArcLength = record.ArcLength;
    PixelRadius = record.PixelRadius;
    ArcAngle = record.ArcAngle;
    StartAngle = record.FirstPointAngle;
    EndAngle = record.SecondPointAngle;
    return true;
}

void TArc::ToImgArc(TImgArc& record, bool local) const {
    Center.ToImgPoint(record.Center, local);
    // An arc may hold more or fewer than three points. Extra points are left out, and with fewer
    // the remaining entries of the record keep what they held.
    for (std::size_t i = 0; i < std::min<std::size_t>(3, Points.size()); ++i)
        Points[i].ToImgPoint(record.ArcPoints[i], local);
    record.Radius = Radius;
    record.Diameter = Diameter;
    record.ArcLength = ArcLength;
    record.PixelRadius = PixelRadius;
    record.ArcAngle = ArcAngle;
    record.FirstPointAngle = StartAngle;
    record.SecondPointAngle = EndAngle;
}

// InputPoint casts the result to TArc, so this must go on returning a TArc or a class derived from
// it.
std::unique_ptr<TElement> TArc::Create() const {
    return std::make_unique<TArc>();
}

// Fit and angles

bool TArc::HasArcPoints() const {
    // Guards the fits and ComputeAngles, which use input points 0 to 2 by index.
    if (Points.size() >= 3) return true;
    ShowMessageText(curvefit::kFitFailedMessage);
    return false;
}

bool TArc::FitLeastSquares() {
    if (!HasArcPoints()) return false;
    // The result carries a separate flag for centre, radius, pixel radius and angles, and each
    // part is stored only when its flag is set. A fit that fails late can thus leave a new centre
    // beside old angles, so callers must go by the return value.
    const curvefit::TArcFitResult r = curvefit::FitArc(GlobalPositions(Points), PixelSize);
    if (r.hasCentre) {
        Center.GlobalX = r.centre.X;
        Center.GlobalY = r.centre.Y;
    }
    if (r.hasRadius) {
        Radius = r.radius;
        Diameter = r.diameter;
    }
    if (r.hasPixelRadius) PixelRadius = r.pixelRadius;
    if (r.hasAngles) {
        StartAngle = r.angles.startAngle;
        EndAngle = r.angles.endAngle;
        ArcAngle = r.angles.arcAngle;
        ArcLength = r.angles.arcLength;
        // Only the two ends change places. Point 2 stays the point between, which the side rule in
        // DrawArcCurve depends on.
        if (r.angles.swapEnds) std::swap(Points[0], Points[1]);
    }
    if (r.message != curvefit::kNoMessage) ShowMessageText(r.message);
    return r.ok();
}

bool TArc::FitPixelArc() {
    if (!HasArcPoints()) return false;
    return TakePixelFit(curvefit::FitPixelArc(PixelPositions(Points)));
}

bool TArc::ComputeAngles() {
    if (!HasArcPoints()) return false;
    // Uses the stored centre and radius without fitting again, so both must already belong to the
    // current input points.
    const curvefit::TArcAngles a =
        curvefit::ComputeArcAngles(At(Points[0]), At(Points[1]), At(Points[2]), At(Center), Radius);
    StartAngle = a.startAngle;
    EndAngle = a.endAngle;
    ArcAngle = a.arcAngle;
    ArcLength = a.arcLength;
    if (a.swapEnds) std::swap(Points[0], Points[1]);
    return true;
}

void TArc::NormaliseAngles() {
    // The temporary carries just the two end angles, so the included angle and the arc length are
    // not touched. A start of 200 becomes -160.
    curvefit::TArcAngles a;
    a.startAngle = StartAngle;
    a.endAngle = EndAngle;
    curvefit::NormaliseAngles(a);
    StartAngle = a.startAngle;
    EndAngle = a.endAngle;
}

void TArc::SwapAngles() {
    // With a start of 200 and an end of 30 the exchange gives 30 and 200, and normalising then
    // makes the end -160. ArcAngle and ArcLength keep their values.
    std::swap(StartAngle, EndAngle);
    NormaliseAngles();
}

double TArc::ComputeArcLength() {
    // Works from the current Radius and ArcAngle, so it belongs after a change to either. Radius
    // 10 and 90 degrees give about 15.708.
    ArcLength = curvefit::ArcLength(Radius, ArcAngle);
    return ArcLength;
}

// Point input

bool TArc::InputPoint(int pixelX, int pixelY, TGeometricSet* set, TCalibrate* calibration) {
    TPoint2D picked;
    // From here on PointsTaken already counts this pick, while the set's list receives it only at
    // push_back: on the third pick PointsTaken is 3 and the list holds two points. True is
    // returned only once an arc has been appended; refused picks, unfinished input and a failed
    // fit return false.
    if (!TakePick(pixelX, pixelY, set, calibration, picked)) return false;
    std::vector<TPoint2D>& taken = set->InputPoints;
    if (PointsTaken == 3 && taken.size() >= 2 && OnChord(picked, taken[0], taken[1])) {
        ShowMessageText(kMessageSameLine);
        // Takes the refused pick out of the count, so the next one is again tested as the third
        // point. The list needs no change, as the pick was not added yet.
        PointsTaken = 2;
        return false;
    }
    // The comparison is exact: a second point that differs in the last digit of either coordinate
    // is accepted.
    if (PointsTaken == 2 && !taken.empty() && picked.GlobalX == taken[0].GlobalX &&
        picked.GlobalY == taken[0].GlobalY) {
        ShowMessageText(kMessageSamePoint);
        PointsTaken = 1;
        return false;
    }
    taken.push_back(picked);
    if (PointsTaken < PointsNeeded) return false;

    CopyTakenPoints(taken, PointsNeeded, calibration, Points);
    // The fit has told the operator; an arc that could not be fitted is not added.
    if (!FitLeastSquares()) {
        // Unlike a refused point, which can be picked again, a failed fit gives up the whole
        // input.
        EndInput(set);
        return false;
    }
    // The result is not used: the global fit alone decides whether the arc is added.
    FitPixelArc();
    TImgPoint work;
    GlobalToPixelByCalibration(work, Center, calibration);
    for (TPoint2D& p : Points)
        p.GlobalToPixel(&set->Grid);
    Center.GlobalToPixel(&set->Grid);
    UpdateRealBox();

    std::unique_ptr<TElement> element = Create();
    TArc& arc = static_cast<TArc&>(*element);
    // The set gets a copy, so converting it to inches below leaves this arc in its own unit.
    arc = *this;
    if (set->InchUnits) arc.ToInch();
    arc.GlobalToPixel(&set->Grid);
    arc.UpdateRealBox();
    // Ownership passes to the set here, and the reference arc is not used afterwards. The canvas
    // is null when the set has no drawing image.
    set->AppendNewElement(std::move(element), set->DrawingImage ? set->DrawingImage->Canvas() : nullptr);
    set->InputPoints.clear();
    set->ShowNewElement();
    PointsTaken = 0;
    return true;
}

// Conversions

void TArc::PixelToGlobal(TGrid* grid) {
    // The order matters: the fit reads the global positions made here. The centre comes out of the
    // fit in global coordinates, so its pixel position is derived the other way round.
    PointsToGlobal(grid);
    FitLeastSquares();
    Center.GlobalToPixel(grid);
    UpdateRealBox();
}

void TArc::ScaleSizes(TUnitScale scale) {
    // The angles do not depend on the unit and PixelRadius counts pixels, so neither is scaled.
    for (double* length : {&Radius, &Diameter, &ArcLength})
        *length = scale(*length);
}

void TArc::ForEachRecord(const TRecordVisitor& visit) {
    // Angle records are marked rdNone because their values are degrees and must not be converted
    // as lengths.
    visit.Records(Tolerances,
                  [](std::size_t r) { return IsAngleRecord(static_cast<int>(r)) ? rdNone : rdLength; });
}

void TArc::GlobalToLocal(TGrid* grid) {
    PointsToLocal(grid);
    if (grid && grid->IsRotatedMode()) {
        // The frame's angle is converted from radians to degrees, the unit of the stored angles.
        // About 0.5236 radians gives 30 degrees, so a start angle of 170 is shown as -160.
        const double theta = grid->RotOrigin.GetAngle() * 180.0 / 3.1415926535;
        ShownStartAngle = Turned(StartAngle, theta);
        ShownEndAngle = Turned(EndAngle, theta);
    } else {
        ShownStartAngle = StartAngle;
        ShownEndAngle = EndAngle;
    }
    // Must come last, as it reads the local centre and the shown angles set above.
    FollowNominals();
}

// Drawing

void TArc::DrawArcCurve(TCanvas* canvas, const TRect& box) const {
    if (!canvas || Points.size() < 3) return;
    const TPoint2D &p0 = Points[0], &p1 = Points[1], &p2 = Points[2];
    // The widening to long long keeps the difference of two extreme int positions from
    // overflowing. Ends at (100, 100) and (104, 97) differ by 4 and 3 and draw nothing; with the
    // second end at (105, 100) the arc is drawn.
    if (std::abs(static_cast<long long>(p0.PixelX) - p1.PixelX) < kShortestChord &&
        std::abs(static_cast<long long>(p0.PixelY) - p1.PixelY) < kShortestChord)
        return;
    // The same side rule as the angles, so the curve drawn is the arc measured.
    const bool startsAtP0 = curvefit::RunsFromFirstEnd(At(p0), At(p1), At(p2));
    // The side is judged in global coordinates, but the ends go to the canvas as pixels, so both
    // positions of the points must be up to date.
    const TPoint2D& start = startsAtP0 ? p0 : p1;
    const TPoint2D& end = startsAtP0 ? p1 : p0;
    canvas->Arc(box.Left, box.Top, box.Right, box.Bottom, start.PixelX, start.PixelY, end.PixelX, end.PixelY);
}

void TArc::Paint(TCanvas* canvas, TColor color, int width, bool colored) {
    // The pixel size divides the radius on the next line, so one near zero has to be stopped here.
    // A radius of 5 at a pixel size of 0.01 gives 500 pixels.
    if (!CheckCanvas(canvas) || PixelSize < Epsilon) return;
    const TRect box = CircleBox(Radius / PixelSize);
    PaintCurve(canvas, color, width, colored, [&](TCanvas* c) { DrawArcCurve(c, box); });
}

void TArc::Draw(TCanvas* canvas) {
    Paint(canvas, clAqua, PenWidth, false);
}

void TArc::DrawColored(TCanvas* canvas, TColor color, int width) {
    Paint(canvas, color, width, true);
}

void TArc::DrawDual(TCanvas* first, TCanvas* /*second*/) {
    if (!CheckCanvas(first)) return;
    first->Brush.Style = bsClear;
    ApplyPen(first, clAqua, PenWidth);
    // Takes the radius of the pixel fit directly, so unlike Paint it needs no valid pixel size.
    DrawArcCurve(first, CircleBox(PixelRadius));
    for (std::size_t i = 0; i < std::min<std::size_t>(3, Points.size()); ++i)
        Points[i].Draw(first);
    Center.Draw(first);
}

// Tree, quantities and result table

void TArc::AddTreeNode(TCanvas* canvas, TTreeView* /*first*/, TTreeView* second,
                       std::vector<TTreeNode*>& nodes, int index) {
    AddCurveNode(canvas, second, nodes, index, MessageTable().Text(2015), kTreeImage);
}

bool TArc::IsAngleRecord(int record) {
    return record == StartAngleRecord || record == EndAngleRecord || record == ArcAngleRecord;
}

std::array<double, TArc::RecordCount> TArc::ShownValues() const {
    // The order must match the Record enum, because callers index the array by record. A value
    // left out at the end would compile and silently read as 0.
    return {0.0,           Center.LocalX, Center.LocalY, Diameter, Radius, ShownStartAngle,
            ShownEndAngle, ArcAngle,      ArcLength};
}

void TArc::EvaluateTolerances(const std::vector<std::unique_ptr<TElement>>& /*elements*/) {
    const auto values = ShownValues();
    // Starts at 1 because the position record has no measured value of its own; EvaluatePosition
    // handles it from the centre and the CX and CY records.
    for (int i = CXRecord; i < RecordCount; ++i)
        Tolerances.Evaluate(static_cast<std::size_t>(i), values[i]);
    EvaluatePosition();
}

void TArc::EvaluatePosition() {
    Tolerances.EvaluateTruePosition(Center.LocalX, Center.LocalY, CXRecord, CYRecord, PositionRecord);
}

void TArc::FollowNominals() {
    // The shown angles, so value, nominal and limits are judged in one frame: in a rotated part
    // frame the machine-frame angles would put every end angle out by the frame's turn.
    const auto values = ShownValues();
    for (int i = CXRecord; i < RecordCount; ++i)
        Tolerances.Follow(static_cast<std::size_t>(i), values[i]);
}

void TArc::FillResultGrid(TGrid* grid, TStringGrid* table, TControl* caption, int index,
                          const OutputQuantityFlags& flags) {
    WriteRecords();
    // Brings the local centre, the shown angles and the nominals up to date before ShownValues
    // reads them.
    GlobalToLocal(grid);
    SetResultRows(table, flags, FirstOutputFlag, RecordCount);
    SetResultCaption(caption, index, MessageTable().Text(2015));
    const TKdMessage& texts = MessageTable();
    const auto values = ShownValues();
    // Message numbers indexed by record, so a new record needs an entry here as well as in
    // ShownValues.
    const int labels[] = {2080, 2059, 2060, 2016, 2017, 2018, 2019, 2020, 2021};
    for (int i = CXRecord; i < RecordCount; ++i) {
        if (IsAngleRecord(i))
            SetAngleResultRow(table, i, texts.Text(labels[i]), values[i], Tolerances[i]);
        else
            SetResultRow(table, i, texts.Text(labels[i]), values[i], Tolerances[i]);
    }
    // Position is record 0 but goes in row 9, after rows 1 to 8, whose numbers equal their
    // records. The figure shown is the record's Nominal, where the true position is kept.
    const TStandardValue_Tolerance& position = Tolerances[PositionRecord];
    SetResultRow(table, 9, texts.Text(labels[PositionRecord]), position.Nominal, position, false);
}

// Text form

void TArc::Write(std::ostream& out) const {
    // The sizes must stay in the same order as in Read. The shown angles are not passed, since
    // GlobalToLocal derives them again.
    WriteCurve(out, Name, {Radius, Diameter, StartAngle, EndAngle, ArcAngle, ArcLength}, Tolerances);
}

void TArc::Read(std::istream& in) {
    // An arc is defined by at least three points.
    ReadCurve(in, Name, {&Radius, &Diameter, &StartAngle, &EndAngle, &ArcAngle, &ArcLength}, Tolerances, 3);
}
