/*
 * Holds the measured circle: picked points go in, a least-squares fit turns them into centre and
 * sizes, and the results are drawn, judged and tabulated. InputPoint gathers picks in the set, and
 * the last one runs FitLeastSquares and hands the circle over as an image record. Later,
 * PixelToGlobal refits, and GlobalToLocal must run before anything that reads the centre's local
 * coordinates, such as position, concentricity or the result table. The Record enum ties values,
 * table rows and tolerance records together by index, so their orders must change together.
 */
#include "circle.h"

#include "curvefits.h"
#include "curveinput.h"
#include "ellipse.h"
#include "geometricset.h"
#include "imagerecords.h"
#include "kdmessage.h"
#include "stringgrid.h"

#include <cmath>
#include <utility>

namespace {

constexpr int kTreeImage = 4;

} // namespace

TCircle::TCircle() = default;

// Default construction comes first, so a copy starts with FitValid false: the assignment leaves
// that flag out.
TCircle::TCircle(const TCircle& other) : TCircle() {
    *this = other;
}

// The copy constructor relies on this too, so a new member that should be copied must be added
// here or both kinds of copy will miss it.
TCircle& TCircle::operator=(const TCircle& other) {
    if (this == &other) return *this;
    Name = "Circle";
    AssignCurve(other);
    Diameter = other.Diameter;
    Area = other.Area;
    MaxRadius = other.MaxRadius;
    MinRadius = other.MinRadius;
    Roundness = other.Roundness;
    AssignTolerances(other);
    return *this;
}

TCircle::~TCircle() = default;

void TCircle::AssignTolerances(const TCircle& other) {
    Tolerances = other.Tolerances;
}

bool TCircle::SetFromImgCircle(const TImgCircle& record) {
    // Every value is tested before the first write, which is what keeps the circle unchanged on a
    // refusal.
    if (!record.Center.HasFiniteReal() ||
        !AllFinite({record.Radius, record.Diameter, record.Area, record.MaxRadius, record.MinRadius}))
        return false;
    SetPointCount(1);
    Points[0].SetFromImgPoint(record.Center);
    Center.SetFromImgPoint(record.Center);
    Radius = record.Radius;
    Diameter = record.Diameter;
    Area = record.Area;
    MaxRadius = record.MaxRadius;
    MinRadius = record.MinRadius;
    // The record's own deviation is not read; the roundness is recomputed, so radii of 10.02 and
    // 9.97 give 0.05.
    Roundness = MaxRadius - MinRadius;
    return true;
}

void TCircle::ToImgCircle(TImgCircle& record, bool local) const {
    Center.ToImgPoint(record.Center, local);
    record.Radius = Radius;
    record.Diameter = Diameter;
    record.Area = Area;
    record.MaxRadius = MaxRadius;
    record.MinRadius = MinRadius;
    record.Deviation = Roundness;
}

std::unique_ptr<TElement> TCircle::Create() const {
    return std::make_unique<TCircle>();
}

// Fits

bool TCircle::FitLeastSquares() {
    // The fit reports its values in groups, and only groups whose flag is set are copied. Without
    // a pixel size, for example, centre, radius and diameter are new while the pixel radius, area
    // and extreme radii keep their earlier values. Callers must therefore test the return value
    // before treating the sizes as belonging together.
    const curvefit::TCircleFitResult r = curvefit::FitCircle(GlobalPositions(Points), PixelSize);
    if (r.hasCentre) {
        Center.GlobalX = r.centre.X;
        Center.GlobalY = r.centre.Y;
        Radius = r.radius;
        Diameter = r.diameter;
    }
    if (r.hasPixelRadius) PixelRadius = r.pixelRadius;
    if (r.hasForm) {
        MaxRadius = r.maxRadius;
        MinRadius = r.minRadius;
        Roundness = r.roundness;
        Area = r.area;
    }
    // No points and no pixel size carry kNoMessage, so those two failures return false without
    // telling the operator.
    if (r.message != curvefit::kNoMessage) ShowMessageText(r.message);
    return r.ok();
}

bool TCircle::FitPixelCircle() {
    return TakePixelFit(curvefit::FitPixelCircle(PixelPositions(Points)));
}

// This check and the next differ only in the last argument: false compares global positions, true
// pixel positions.
bool TCircle::HasThreeDistinctPoints() const {
    return HasDistinctPoints(Points, PointsNeeded, 3, false);
}

bool TCircle::HasThreeDistinctPixelPoints() const {
    return HasDistinctPoints(Points, PointsNeeded, 3, true);
}

bool TCircle::PointsOnLine(const TLine& line) const {
    return AllPointsOnLine(Points, line);
}

// Point input

bool TCircle::InputPoint(int pixelX, int pixelY, TGeometricSet* set, TCalibrate* calibration) {
    // False has several meanings here: the pick was not taken, more picks are needed, or the input
    // ended in a refusal or failed fit. With PointsNeeded at 3, the first two picks return false
    // in the normal course.
    TPoint2D picked;
    if (!TakePick(pixelX, pixelY, set, calibration, picked)) return false;
    set->InputPoints.push_back(picked);
    if (PointsTaken < PointsNeeded) return false;

    // A result other than kPointsAccepted is itself the message number, so it is shown directly
    // before the input ends.
    if (const int refusal = TakeInputPoints(*set, calibration, 3, Points); refusal != kPointsAccepted) {
        ShowMessageText(refusal);
        EndInput(set);
        return false;
    }
    // The fit has told the operator; a circle that could not be fitted is not added.
    if (!FitLeastSquares()) {
        EndInput(set);
        return false;
    }
    // The camera-pixel centre only serves the drawing of the working circle.
    FitPixelCircle();
    TImgPoint work;
    GlobalToPixelByCalibration(work, Center, calibration);
    set->InputPoints.clear();

    ToImgCircle(set->WorkImgCircle, false);
    // Resetting the count lets this same working object start collecting the next circle.
    PointsTaken = 0;
    return set->AddImageElement(set->WorkImgCircle);
}

// Conversions

void TCircle::PixelToGlobal(TGrid* grid) {
    // The order matters: the fit reads global positions, so the points are converted first, and
    // the centre's pixel position can only follow from the fitted centre. After a failed fit, that
    // pixel position and the box are not refreshed here.
    PointsToGlobal(grid);
    FitValid = FitLeastSquares();
    if (!FitValid) return;
    Center.GlobalToPixel(grid);
    UpdateRealBox();
}

void TCircle::ScaleSizes(TUnitScale scale) {
    // The area needs the squared scale: doubling the lengths takes radius 3 to 6 but the area from
    // about 28.27 to 113.1. PixelRadius is left out because it counts pixels, not length units.
    Area = scale.Squared()(Area);
    for (double* length : {&MaxRadius, &MinRadius, &Roundness, &Diameter, &Radius})
        *length = scale(*length);
}

void TCircle::ForEachRecord(const TRecordVisitor& visit) {
    visit.Records(Tolerances, [](std::size_t r) { return r == AreaRecord ? rdArea : rdLength; });
}

void TCircle::GlobalToLocal(TGrid* grid) {
    // The local centre must be up to date before FollowNominals, which reads it through
    // PlainValues.
    PointsToLocal(grid);
    FollowNominals();
    EvaluateRoundness();
}

// Drawing

void TCircle::Paint(TCanvas* canvas, TColor color, int width, bool colored) {
    if (!CheckCanvas(canvas)) return;
    // The lambda below captures this box by reference, so it must not be kept beyond this call.
    const TRect box = CircleBox(PixelRadius);
    PaintCurve(canvas, color, width, colored,
               [&](TCanvas* c) { c->Ellipse(box.Left, box.Top, box.Right, box.Bottom); });
}

void TCircle::Draw(TCanvas* canvas) {
    Paint(canvas, clLime, PenWidth, false);
}

void TCircle::DrawColored(TCanvas* canvas, TColor color, int width) {
    Paint(canvas, color, width, true);
}

void TCircle::DrawDual(TCanvas* first, TCanvas* second) {
    if (!CheckCanvas(first)) return;
    const TRect box = CircleBox(PixelRadius);
    // A clear brush leaves only the outline, so the ellipse does not cover what is already on the
    // canvas.
    first->Brush.Style = bsClear;
    ApplyPen(first, clGreen, PenWidth);
    first->Ellipse(box.Left, box.Top, box.Right, box.Bottom);
    for (TPoint2D& p : Points)
        p.DrawDual(first, second);
    Center.Draw(first);
    if (!second) return;
    second->Brush.Style = bsClear;
    ApplyPen(second, clBlack, PenWidth);
    second->Ellipse(box.Left, box.Top, box.Right, box.Bottom);
}

// Tree, quantities and result table

void TCircle::AddTreeNode(TCanvas* canvas, TTreeView* /*first*/, TTreeView* second,
                          std::vector<TTreeNode*>& nodes, int index) {
    AddCurveNode(canvas, second, nodes, index, MessageTable().Text(2008), kTreeImage);
}

std::array<double, TCircle::AreaRecord + 1> TCircle::PlainValues() const {
    // The order must match CXRecord to AreaRecord, because callers use the record number as the
    // index: diameter is 2 and radius 3.
    return {Center.LocalX, Center.LocalY, Diameter, Radius, MaxRadius, MinRadius, Area};
}

void TCircle::EvaluateTolerances(const std::vector<std::unique_ptr<TElement>>& elements) {
    const auto values = PlainValues();
    for (int i = CXRecord; i <= AreaRecord; ++i)
        Tolerances.Evaluate(static_cast<std::size_t>(i), values[i]);
    EvaluatePosition();
    EvaluateRoundness();
    // Without a datum there is nothing to judge: read, not written.
    if (!std::as_const(Tolerances)[ConcentricityRecord].HasDatum) return;
    TStandardValue_Tolerance& concentricity = Tolerances[ConcentricityRecord];
    const int index = concentricity.DatumIndex;
    if (index < 0 || index >= static_cast<int>(elements.size()) || !elements[index]) return;
    // The record only borrows this pointer, the list keeps ownership. It is looked up again from
    // the index on each evaluation, because the list may have changed since.
    concentricity.Datum = elements[index].get();
    EvaluateConcentricity();
}

void TCircle::EvaluatePosition() {
    Tolerances.EvaluateTruePosition(Center.LocalX, Center.LocalY, CXRecord, CYRecord, PositionRecord);
}

void TCircle::EvaluateRoundness() {
    Tolerances.SetGeometricValue(RoundnessRecord, Roundness, false);
}

void TCircle::EvaluateConcentricity() {
    TStandardValue_Tolerance& record = Tolerances[ConcentricityRecord];
    const TElement* datum = record.Datum;
    if (!datum) return;
    const std::string name = datum->GetName();
    const TPoint2D* reference = nullptr;
    // The name picks the kind of datum and the cast confirms it; if either fails, reference stays
    // null and the record is not touched.
    if (name == "Point2D" || name == "TwoLineCrossPoint") {
        reference = dynamic_cast<const TPoint2D*>(datum);
    } else if (name == "Circle" || name == "Arc") {
        if (const auto* curve = dynamic_cast<const TCentredCurve*>(datum)) reference = &curve->GetCenter();
    } else if (name == "Ellipse") {
        if (const auto* ellipse = dynamic_cast<const TEllipse*>(datum)) reference = &ellipse->Center;
    }
    if (!reference) return;
    const double dx = std::fabs(reference->LocalX - Center.LocalX);
    const double dy = std::fabs(reference->LocalY - Center.LocalY);
    // The deviation is given as a diameter: offsets of 0.03 and 0.04 are 0.05 apart and yield
    // 0.10. Both centres must already be in the same part coordinates.
    record.SetGeometricValue(2.0 * std::sqrt(dx * dx + dy * dy), true);
}

void TCircle::FollowNominals() {
    const auto values = PlainValues();
    for (int i = CXRecord; i <= AreaRecord; ++i)
        Tolerances.Follow(static_cast<std::size_t>(i), values[i]);
}

void TCircle::FillResultGrid(TGrid* grid, TStringGrid* table, TControl* caption, int index,
                             const OutputQuantityFlags& flags) {
    WriteRecords();
    // This must precede PlainValues below. Of the three geometric values, it re-evaluates only
    // roundness through EvaluateRoundness; this method itself does not evaluate position or
    // concentricity.
    GlobalToLocal(grid);
    SetResultRows(table, flags, FirstOutputFlag, RecordCount);
    SetResultCaption(caption, index, MessageTable().Text(2008));
    const TKdMessage& texts = MessageTable();
    const auto values = PlainValues();
    // One label per plain value, in record order; records 0 to 6 fill rows 1 to 7, and the
    // geometric ones follow in rows 8 to 10.
    const int labels[] = {2057, 2058, 2009, 2010, 2011, 2012, 2014};
    for (int i = CXRecord; i <= AreaRecord; ++i)
        SetResultRow(table, i + 1, texts.Text(labels[i]), values[i], Tolerances[i]);
    const TStandardValue_Tolerance& position = Tolerances[PositionRecord];
    const TStandardValue_Tolerance& roundness = Tolerances[RoundnessRecord];
    const TStandardValue_Tolerance& concentricity = Tolerances[ConcentricityRecord];
    SetResultRow(table, 8, texts.Text(2080), position.Nominal, position, false);
    SetResultRow(table, 9, texts.Text(2013), roundness.Nominal, roundness, false);
    if (concentricity.HasDatum)
        SetResultRow(table, 10, texts.Text(2081), concentricity.Nominal, concentricity, false);
    else if (table)
        table->SetCell(0, 10, texts.Text(2081));
}

// Text form

void TCircle::Write(std::ostream& out) const {
    // Read must list the same members in this same order, which is not the order of PlainValues;
    // changing one without the other would put values into the wrong members.
    WriteCurve(out, Name, {Radius, Area, MaxRadius, MinRadius, Roundness, Diameter}, Tolerances);
}

void TCircle::Read(std::istream& in) {
    ReadCurve(in, Name, {&Radius, &Area, &MaxRadius, &MinRadius, &Roundness, &Diameter}, Tolerances);
}
