/*
 * Fits a straight line to measured points, derives the shifts of those points from it, and carries
 * points and shifts through every conversion, movement, display and text form. A pick goes through
 * InputPoint into the buffer; once enough are there, Fit places the ends, and a copy gets its
 * shifts, units, pixels and boxes before the set takes it over. TLineDistance supplies the
 * distances behind the shifts. Most overrides run the TLine version first and then treat
 * InputPoints or the shifts the same way, so a new per-point or per-shift field has to be added to
 * each of them. Fit and Read work on temporaries and store only once nothing can fail.
 */
#include "regressionline.h"

#include "geometricset.h"
#include "image.h"
#include "imagerecords.h"
#include "kdmessage.h"
#include "point2dcollect.h"
#include "stringgrid.h"
#include "textio.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTreeImage = 2;
constexpr int kRegressionLineText = 2027;
// In result-row order: entries 0 to 6 label the line's dimensions, 7 to 9 the three shifts and 10
// to 13 the geometric records. FillResultGrid relies on the shifts starting at entry 7.
constexpr std::array<int, 14> kLabelTexts{2028, 2053, 2054, 2055, 2056, 2067, 2068,
                                          2029, 2030, 2031, 2076, 2077, 2078, 2079};
// Ends closer than this in X and in Y give a line without direction, as the foot computation
// takes them.
constexpr double kNoExtent = 1e-13;

} // namespace

// Distances

TLineDistance::TLineDistance(const TLine& line)
    : startX_(line.StartPoint.GlobalX), startY_(line.StartPoint.GlobalY) {
    // The early return below leaves the normal at zero, which also avoids dividing by a zero
    // length.
    const double dx = line.EndPoint.GlobalX - startX_, dy = line.EndPoint.GlobalY - startY_;
    if (std::abs(dx) <= kNoExtent && std::abs(dy) <= kNoExtent) return;
    const double length = std::hypot(dx, dy);
    // The normal (dy, -dx) points to larger X when dy > 0; a horizontal line's to larger Y when
    // dx < 0.
    const double orientation = std::abs(dy) <= kNoExtent ? -dx : dy;
    // The sign makes the result independent of which end is the start. From (0,0) to (3,4) the
    // normal is (0.8, -0.6); with the ends swapped, dy is -4, the sign flips and the normal is the
    // same. The point (5,0) then lies at +4 either way.
    const double sign = orientation < 0.0 ? -1.0 : 1.0;
    normalX_ = sign * dy / length;
    normalY_ = -sign * dx / length;
}

double TLineDistance::operator()(const TPoint2D& point) const {
    return (point.GlobalX - startX_) * normalX_ + (point.GlobalY - startY_) * normalY_;
}

// Construction and copies

TRegressionLine::TRegressionLine() {
    Name = "RegressionLine";
}

// Delegates to the default constructor so that the members are in a defined state before the
// assignment copies into them.
TRegressionLine::TRegressionLine(const TRegressionLine& other) : TRegressionLine() {
    *this = other;
}

TRegressionLine& TRegressionLine::operator=(const TRegressionLine& other) {
    if (this == &other) return *this;
    Assign(other);
    // Set again after Assign, so the type name holds whatever the line part brought along.
    Name = "RegressionLine";
    InputPoints = other.InputPoints;
    AverageShift = other.AverageShift;
    MaxShift = other.MaxShift;
    MinShift = other.MinShift;
    AssignTolerances(other);
    Checked = other.Checked;
    return *this;
}

TRegressionLine::~TRegressionLine() = default;

void TRegressionLine::AssignTolerances(const TRegressionLine& other) {
    TLine::AssignTolerances(other);
    ShiftTolerances = other.ShiftTolerances;
}

std::unique_ptr<TElement> TRegressionLine::Create() const {
    return std::make_unique<TRegressionLine>();
}

// Fit and shifts

bool TRegressionLine::Fit() {
    const std::size_t n = InputPoints.size();
    if (n < 2) return false;
    // Sums relative to the first point and then to the centroid keep positions far out on the
    // table from swamping small lines; a common scale would cancel from the slope, so none is
    // applied.
    const double x0 = InputPoints[0].GlobalX, y0 = InputPoints[0].GlobalY;
    // Centroid as an offset from the first point, not as an absolute position; place adds x0 and
    // y0 back.
    double mx = 0.0, my = 0.0;
    for (const TPoint2D& p : InputPoints) {
        mx += p.GlobalX - x0;
        my += p.GlobalY - y0;
    }
    mx /= static_cast<double>(n);
    my /= static_cast<double>(n);
    double sxx = 0.0, syy = 0.0, sxy = 0.0;
    for (const TPoint2D& p : InputPoints) {
        const double cx = (p.GlobalX - x0) - mx, cy = (p.GlobalY - y0) - my;
        sxx += cx * cx;
        syy += cy * cy;
        sxy += cx * cy;
    }
    // Y on X when the points spread more along X; X on Y otherwise, equal spreads included.
    const bool yOnX = sxx > syy;
    // From here u is the axis with the larger spread and v the one fitted to it, so a vertical
    // line has slope 0 instead of an infinite one. suu is zero only if both sums are.
    const double suu = yOnX ? sxx : syy;
    // Identical points spread along neither axis: the line is the one point.
    const double slope = suu > 0.0 ? sxy / suu : 0.0;
    const double u0 = yOnX ? x0 : y0, v0 = yOnX ? y0 : x0;
    const double mu = yOnX ? mx : my, mv = yOnX ? my : mx;
    auto coordinate = [yOnX](const TPoint2D& p) { return yOnX ? p.GlobalX : p.GlobalY; };
    double uMin = coordinate(InputPoints[0]), uMax = uMin;
    for (const TPoint2D& p : InputPoints) {
        uMin = std::min(uMin, coordinate(p));
        uMax = std::max(uMax, coordinate(p));
    }
    // Worked example: (0,0), (2,2), (4,1) have the centroid (2,1), sxx 8, syy 2 and sxy 2, so Y is
    // fitted on X with slope 0.25. The ends are placed at X 0 and 4, giving (0, 0.5) and (4, 1.5).
    auto place = [&](TPoint2D& point, double u) {
        const double v = v0 + (mv + slope * ((u - u0) - mu));
        point.GlobalX = yOnX ? u : v;
        point.GlobalY = yOnX ? v : u;
    };
    // Copies of the ends, so that a result that is not finite leaves the line untouched while the
    // ends keep their other fields.
    TPoint2D start = StartPoint, end = EndPoint;
    place(start, uMin);
    place(end, uMax);
    if (!std::isfinite(start.GlobalX) || !std::isfinite(start.GlobalY) || !std::isfinite(end.GlobalX) ||
        !std::isfinite(end.GlobalY))
        return false;
    StartPoint = start;
    EndPoint = end;
    // Length and deltas derive from the ends, so they are refreshed only after both are stored.
    UpdateLengthAndDeltas();
    UpdateMiddlePoint();
    return true;
}

// Shifts are distances without sign, taken perpendicular to the line and not along the fitted
// axis. For the ends (0, 0.5) and (4, 1.5) the point (2,2) is 1 above the line in Y but shifts by
// about 0.970.
void TRegressionLine::ComputeShifts() {
    if (InputPoints.empty()) return;
    const TLineDistance distance(*this);
    double sum = 0.0, smallest = 0.0, largest = 0.0;
    for (std::size_t i = 0; i < InputPoints.size(); ++i) {
        const double d = std::abs(distance(InputPoints[i]));
        sum += d;
        // The first point seeds both extremes; starting from 0 would pin the smallest shift at 0.
        smallest = i == 0 ? d : std::min(smallest, d);
        largest = i == 0 ? d : std::max(largest, d);
    }
    const double average = sum / static_cast<double>(InputPoints.size());
    // A distance that is not a number makes the average one too, so these two tests also cover the
    // smallest shift.
    if (!std::isfinite(average) || !std::isfinite(largest)) return;
    AverageShift = average;
    MaxShift = largest;
    MinShift = smallest;
}

// Fit does not run here and the length and deltas are not refreshed, so they keep their earlier
// values until a caller updates them.
void TRegressionLine::SetFromImgRegressionLine(const TImgRegressionLine& line) {
    StartPoint.SetFromImgPoint(line.Line.StartPoint);
    EndPoint.SetFromImgPoint(line.Line.EndPoint);
    AverageShift = line.AverageShift;
    MaxShift = line.MaxShift;
    MinShift = line.MinShift;
    InputPoints.clear();
    InputPoints.reserve(line.InputPoints.size());
    TPoint2D point;
    for (const TImgPoint& image : line.InputPoints) {
        point.SetFromImgPoint(image);
        InputPoints.push_back(point);
    }
}

// Input

bool TRegressionLine::InputPoint(int pixelX, int pixelY, TGeometricSet* set, TCalibrate* calibration) {
    // False until the last pick needed has arrived; the 2 is the fewest points a line can be
    // fitted to.
    if (!set || !CollectPick(pixelX, pixelY, set->InputPoints, calibration, 2, InputPoints)) return false;
    // Too few points wait in the buffer for the next pick.
    if (!Fit()) return false;
    TImgPoint work;
    GlobalToPixelByCalibration(work, StartPoint, calibration);
    GlobalToPixelByCalibration(work, EndPoint, calibration);

    auto made = Create();
    // The cast relies on Create making a TRegressionLine.
    auto* line = static_cast<TRegressionLine*>(made.get());
    *line = *this; // with the length and extents of the fit
    // Computed on the copy before any change to inches, since ToInch converts the shifts together
    // with the points.
    line->ComputeShifts();
    line->UpdateMiddlePoint();
    if (set->InchUnits) line->ToInch();
    line->GlobalToPixel(&set->Grid);
    line->UpdateRealBox();
    // Ownership passes to the set here, so the copy has to be complete before this call.
    set->AppendNewElement(std::move(made), set->DrawingImage ? set->DrawingImage->Canvas() : nullptr);
    // Emptying the set's buffer, the count and the working points together lets the next pick
    // start a new line.
    set->InputPoints.clear();
    set->ShowNewElement();
    PointsTaken = 0;
    InputPoints.clear();
    return true;
}

// Conversions and movements: the line's, then each input point's. Converting pixels to global
// positions leaves the points where they were measured.

void TRegressionLine::GlobalToPixelRaw(TGrid* grid) {
    TLine::GlobalToPixelRaw(grid);
    for (TPoint2D& p : InputPoints)
        p.GlobalToPixelRaw(grid);
}

void TRegressionLine::GlobalToPixel(TGrid* grid) {
    // TLine's conversion runs this class's GlobalToPixelRaw first.
    TLine::GlobalToPixel(grid);
    for (TPoint2D& p : InputPoints)
        p.GlobalToPixel(grid);
    // Comes after the loop so that the points' boxes follow from their new pixel positions.
    UpdatePixelBox();
}

void TRegressionLine::ForEachRecord(const TRecordVisitor& visit) {
    TLine::ForEachRecord(visit);
    visit.Records(ShiftTolerances, rdLength);
}

void TRegressionLine::ToInch() {
    TLine::ToInch();
    for (TPoint2D& p : InputPoints)
        p.ToInch();
    // Each call scales the shifts again, so it must run once per change of unit, paired with
    // ToMillimetre.
    AverageShift = MillimetresToInches(AverageShift);
    MaxShift = MillimetresToInches(MaxShift);
    MinShift = MillimetresToInches(MinShift);
}

void TRegressionLine::ToMillimetre() {
    TLine::ToMillimetre();
    for (TPoint2D& p : InputPoints)
        p.ToMillimetre();
    AverageShift = InchesToMillimetres(AverageShift);
    MaxShift = InchesToMillimetres(MaxShift);
    MinShift = InchesToMillimetres(MinShift);
}

void TRegressionLine::GlobalToLocal(TGrid* grid) {
    TLine::GlobalToLocal(grid);
    for (TPoint2D& p : InputPoints)
        p.GlobalToLocal(grid);
    // Runs last, when the ends and points have their local values.
    FollowNominals();
}

void TRegressionLine::LocalToGlobal(TGrid* grid) {
    TLine::LocalToGlobal(grid);
    for (TPoint2D& p : InputPoints)
        p.LocalToGlobal(grid);
}

void TRegressionLine::Translate(double dx, double dy) {
    TLine::Translate(dx, dy);
    for (TPoint2D& p : InputPoints)
        p.Translate(dx, dy);
}

void TRegressionLine::Rotate(double angle) {
    TLine::Rotate(angle);
    for (TPoint2D& p : InputPoints)
        p.Rotate(angle);
}

void TRegressionLine::RotateToGlobal(TGrid* grid, double angle) {
    TLine::RotateToGlobal(grid, angle);
    for (TPoint2D& p : InputPoints)
        p.RotateToGlobal(grid, angle);
}

void TRegressionLine::UpdateRealBox() {
    TLine::UpdateRealBox();
    for (TPoint2D& p : InputPoints)
        p.UpdateRealBox();
}

void TRegressionLine::UpdatePixelBox() {
    TLine::UpdatePixelBox();
    for (TPoint2D& p : InputPoints)
        p.UpdatePixelBox();
}

bool TRegressionLine::HitTest(const TPoint2D& probe, TPoint2D& hit) const {
    // The ends are tried first, so an end wins over an input point at the same place. The offset 2
    // must match the one in IndexPoints.
    return TLine::HitTest(probe, hit) || HitTestPoints(InputPoints, probe, hit, 2);
}

void TRegressionLine::IndexPoints() {
    TLine::IndexPoints();
    IndexPointList(InputPoints, 2);
}

// Tree and result table

void TRegressionLine::AddTreeNode(TCanvas* canvas, TTreeView* /*first*/, TTreeView* second,
                                  std::vector<TTreeNode*>& nodes, int index) {
    IndexPoints();
    DrawNumber(canvas, index);
    AddElementNode(second, nodes, index, MessageTable().Text(kRegressionLineText), kTreeImage);
}

void TRegressionLine::FillResultGrid(TGrid* grid, TStringGrid* table, TControl* caption, int index,
                                     const OutputQuantityFlags& flags) {
    WriteRecords();
    // Local positions are refreshed before the rows are filled; the caption is set even when there
    // is no table.
    GlobalToLocal(grid);
    // Fourteen flags starting at 63, so 63 to 76.
    SetResultRows(table, flags, FirstOutputFlag, static_cast<int>(QuantityNames.size()));
    SetResultCaption(caption, index, MessageTable().Text(kRegressionLineText));
    if (!table) return;
    // The shift rows sit between the line's dimensional and geometric rows.
    SetLineResultRows(*table, StraightnessRecord + 1 + ShiftRecordCount, kLabelTexts);
    // Must keep the order of the ShiftRecord enumerators, which index the values, the records and
    // the labels alike. The shifts land in rows 8 to 10.
    const double shifts[ShiftRecordCount] = {AverageShift, MaxShift, MinShift};
    for (int s = AverageShiftRecord; s < ShiftRecordCount; ++s)
        SetResultRow(table, 8 + s, MessageTable().Text(kLabelTexts[static_cast<std::size_t>(7 + s)]),
                     shifts[s], ShiftTolerances[static_cast<std::size_t>(s)]);
}

// Text form: the line's, then the points, shifts, shift records and the number once more.

void TRegressionLine::Write(std::ostream& out) const {
    // Read takes the fields in exactly this order, so a change here needs the same change there.
    TLine::Write(out);
    WritePointList(out, InputPoints);
    tavro::WriteLine(out, AverageShift);
    tavro::WriteLine(out, MaxShift);
    tavro::WriteLine(out, MinShift);
    for (const auto& record : ShiftTolerances)
        record.Write(out);
    tavro::WriteLine(out, Number);
}

void TRegressionLine::Read(std::istream& in) {
    TextForm text;
    if (!ReadText(in, text)) return;
    std::vector<TPoint2D> points;
    double average = 0.0, largest = 0.0, smallest = 0.0;
    if (!ReadPointList(in, points) || !tavro::ReadNumber(in, average) || !tavro::ReadNumber(in, largest) ||
        !tavro::ReadNumber(in, smallest))
        return;
    // The records are read into a copy, so a fault halfway through leaves the present ones intact.
    auto records = ShiftTolerances.Copy();
    for (auto& record : records)
        record.Read(in);
    int number = 0;
    // Testing the stream here catches a failure in any of the three records above.
    if (!in || !tavro::ReadNumber(in, number)) return;
    // Everything has been read by now; the members change only from this point on.
    ApplyText(text);
    InputPoints = std::move(points);
    AverageShift = average;
    MaxShift = largest;
    MinShift = smallest;
    ShiftTolerances = records;
    // Assigned after ApplyText, so the trailing number is the one that stands.
    Number = number;
}
