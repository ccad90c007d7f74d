/*
 * Measures how far apart two nearly parallel lines lie and presents the result as one element.
 * Compute derives the three distances, the middle line between the two midpoints and the angle; it
 * runs when the pair is built from two lines and again after PixelToGlobal. GlobalToLocal then
 * brings the lines into the local frame and lets nominals that were not entered follow, after
 * which one numbering of eighteen quantities serves both the result table and the tolerance check.
 * Moves and frame changes are handed to all three lines in turn.
 */
#include "parallelline.h"

#include "kdmessage.h"
#include "textio.h"
#include "twolinecrosspoint.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>
#include <utility>

namespace {

constexpr TColor kPairColor = 0xFF0000;
constexpr TColor kMiddleLineColor = 0xC0C0C0;
constexpr TColor kEndMarkerColor = 0xFFFFFF;
constexpr int kEndMarkerHalf = 3;
// " The Avg. Distance of Two Lines": tree label and result caption.
constexpr int kPairText = 2032;
constexpr int kTreeImage = 7;
// Result-table labels of the eighteen quantities, in row order.
constexpr std::array<int, TParallelLine::QuantityCount> kLabelTexts{2033, 2045, 2046, 2047, 2048, 2063,
                                                                    2064, 2034, 2049, 2050, 2051, 2052,
                                                                    2065, 2066, 2035, 2036, 2037, 2038};
// The quantities each line gives: its seven dimensional values.
constexpr int kLineQuantities = 7;

// The whole line: assignment leaves the middle point and number of the target.
void CopyLine(TLine& to, const TLine& from) {
    to = from;
    to.MiddlePoint = from.MiddlePoint;
    to.Number = from.Number;
}

// The length of the perpendicular from point to the infinite line; false when not finite.
bool PerpendicularDistance(const TPoint2D& point, const TLine& line, double& distance) {
    if (!line.SignedDistance(point, distance)) return false;
    // Dropping the sign makes the two sides of the line count alike: ends at 2 and -1 give 2 and
    // 1, so their mean is 1.5 and not 0.5.
    distance = std::abs(distance);
    return true;
}

} // namespace

TParallelLine::TParallelLine() {
    Color = kPairColor;
}

TParallelLine::TParallelLine(const TLine& first, const TLine& second) : TParallelLine() {
    CopyLine(FirstLine, first);
    CopyLine(SecondLine, second);
    // The result is dropped on purpose of the rules in Compute: lines that do not cross still make
    // a valid pair, with the angle at 0.
    Compute();
    UpdateRealBox();
    UpdatePixelBox();
}

TParallelLine::TParallelLine(const TParallelLine& other) : TParallelLine() {
    Assign(other);
}

TParallelLine& TParallelLine::operator=(const TParallelLine& other) {
    Assign(other);
    return *this;
}

TParallelLine::~TParallelLine() = default;

// Copies member by member, and both the copy constructor and operator= go through here, so a new
// field of the class is lost in copies until it is added to this list.
void TParallelLine::Assign(const TParallelLine& other) {
    if (this == &other) return;
    TypeName = "ParallelLine";
    // The colour is set back to the pair's own and not taken from other, so a copy of a recoloured
    // pair has the standard colour.
    Color = kPairColor;
    CopyLine(FirstLine, other.FirstLine);
    CopyLine(SecondLine, other.SecondLine);
    CopyLine(MiddleLine, other.MiddleLine);
    Angle = other.Angle;
    MaxLength = other.MaxLength;
    MinLength = other.MinLength;
    AverageLength = other.AverageLength;
    PixelBox = other.PixelBox;
    RealBox = other.RealBox;
    AssignTolerances(other);
    Checked = other.Checked;
}

void TParallelLine::AssignTolerances(const TParallelLine& other) {
    Tolerances = other.Tolerances;
}

// The && chain stops at the first distance that is not finite, which leaves second false and so
// selects the first line. With distances 2 and 1.5 the second line is copied out.
bool TParallelLine::GetNearerLine(const TPoint2D& point, TLine& out) const {
    double d1 = 0.0, d2 = 0.0;
    const bool second = PerpendicularDistance(point, FirstLine, d1) &&
                        PerpendicularDistance(point, SecondLine, d2) && d1 > d2;
    CopyLine(out, second ? SecondLine : FirstLine);
    return true;
}

// Reads the Length of both lines as it stands, so their lengths must be current before the call.
// The return value is that of ComputeAngle alone; when ComputeLengths fails, the three distances
// keep their earlier values.
bool TParallelLine::Compute() {
    ComputeLengths();
    FirstLine.UpdateMiddlePoint();
    SecondLine.UpdateMiddlePoint();
    // Both midpoints must have been updated by now, because the middle line takes copies of them
    // and would otherwise join old positions.
    MiddleLine.StartPoint = FirstLine.MiddlePoint;
    MiddleLine.EndPoint = SecondLine.MiddlePoint;
    MiddleLine.UpdateLengthAndDeltas();
    MiddleLine.UpdateMiddlePoint();
    return ComputeAngle();
}

// Example: with a reference from (0, 0) to (10, 0) and a shorter line from (1, 2) to (9, 2.4), the
// end distances are 2 and 2.4, so MaxLength is 2.4, MinLength 2 and AverageLength 2.2.
bool TParallelLine::ComputeLengths() {
    // The longer line is the reference; the other one's ends are measured against it.
    const bool firstLonger = FirstLine.Length > SecondLine.Length;
    const TLine& reference = firstLonger ? FirstLine : SecondLine;
    const TLine& measured = firstLonger ? SecondLine : FirstLine;
    double ds = 0.0, de = 0.0;
    if (!PerpendicularDistance(measured.StartPoint, reference, ds) ||
        !PerpendicularDistance(measured.EndPoint, reference, de))
        return false;
    // The members are written after both distances have succeeded, so the three values belong to
    // the same pair of lines.
    MaxLength = std::max(ds, de);
    MinLength = std::min(ds, de);
    AverageLength = (MaxLength + MinLength) * 0.5;
    return true;
}

bool TParallelLine::ComputeAngle() {
    TTwoLineCrossPoint cross;
    if (!cross.Intersect(FirstLine, SecondLine)) {
        Angle = 0.0;
        return false;
    }
    // The angle is read after Update has run on the lines the crossing point itself holds;
    // Intersect has to succeed first.
    cross.Update(cross.FirstLine(), cross.SecondLine());
    const double a = cross.Angle;
    // Folds a full-turn angle so that a small tilt reads the same either way round: 359.2 becomes
    // 0.8, while 90 and 180 stay.
    Angle = a > 180.0 ? 360.0 - a : a;
    return true;
}

void TParallelLine::FollowNominals() {
    FirstLine.FollowNominals();
    SecondLine.FollowNominals();
    // The order must match the Record enum, since r indexes both this array and the record block.
    // A swapped entry would still compile and let a nominal follow the wrong value.
    const std::array<double, RecordCount> values{AverageLength, MaxLength, MinLength, Angle};
    for (std::size_t r = 0; r < Tolerances.size(); ++r)
        Tolerances.Follow(r, values[r]);
}

void TParallelLine::DrawEndMarkers(TCanvas* canvas, TColor color) {
    if (!canvas) return;
    canvas->Brush.Style = bsSolid;
    canvas->Brush.Color = color;
    for (const TPoint2D* end : {&MiddleLine.StartPoint, &MiddleLine.EndPoint}) {
        // Held in 64 bits so that adding or subtracting the marker's half size cannot overflow for
        // a pixel position near the limits of int.
        const long long x = end->PixelX, y = end->PixelY;
        // A marker wholly off the drawing paints nothing; skipping it keeps far positions away
        // from the canvas arithmetic.
        if (x + kEndMarkerHalf < 0 || y + kEndMarkerHalf < 0 || x - kEndMarkerHalf > ImageWidth ||
            y - kEndMarkerHalf > ImageHeight)
            continue;
        // The test above bounds x and y to the drawing plus 3 pixels, so the casts lose nothing.
        // An end at (40, 40) gives corners (37, 37) and (43, 43).
        canvas->Rectangle(static_cast<int>(x - kEndMarkerHalf), static_cast<int>(y - kEndMarkerHalf),
                          static_cast<int>(x + kEndMarkerHalf), static_cast<int>(y + kEndMarkerHalf));
    }
}

// Quantities 0 to 6 come from the first line, 7 to 13 from the second and 14 to 17 from the pair.
// For k = 9 the second line gives its value 2; for k = 15 the index into own is 1, which is
// MaxLength.
double TParallelLine::QuantityValue(int k) const {
    if (k < 0 || k >= QuantityCount) return 0.0;
    if (k < kLineQuantities) return FirstLine.DimensionValue(k);
    if (k < 2 * kLineQuantities) return SecondLine.DimensionValue(k - kLineQuantities);
    const std::array<double, RecordCount> own{AverageLength, MaxLength, MinLength, Angle};
    return own[static_cast<std::size_t>(k - 2 * kLineQuantities)];
}

// Splits k in the same way as QuantityValue, and the two must stay in step or a value meets
// another quantity's record. The deduced return type requires f to return one type for all three
// blocks, and it also requires this definition to stand above its callers.
template <class Pair, class F> auto TParallelLine::OnRecordBlock(Pair& pair, int k, F f) {
    using std::size_t;
    if (k < kLineQuantities) return f(pair.FirstLine.Tolerances, static_cast<size_t>(k));
    if (k < 2 * kLineQuantities)
        return f(pair.SecondLine.Tolerances, static_cast<size_t>(k - kLineQuantities));
    return f(pair.Tolerances, static_cast<size_t>(k - 2 * kLineQuantities));
}

// Record k of the pair, const or not: a non-const access writes the record, a const one reads the
// shared empty record where it is unwritten (never to be written through).
template <class Pair> auto* TParallelLine::RecordOf(Pair& pair, int k) {
    // The cast gives both returns the same pointer type, const or not, as auto* demands. The
    // expression inside decltype is not evaluated, so asking for its type touches no record.
    if (k < 0 || k >= QuantityCount) return static_cast<decltype(&pair.Tolerances[0])>(nullptr);
    return OnRecordBlock(pair, k, [](auto& block, std::size_t index) { return &block[index]; });
}

const TStandardValue_Tolerance* TParallelLine::QuantityRecord(int k) const {
    return RecordOf(*this, k);
}

TStandardValue_Tolerance* TParallelLine::QuantityRecord(int k) {
    return RecordOf(*this, k);
}

void TParallelLine::Paint(TCanvas* canvas, TColor color, int width, bool colored) {
    if (!CheckCanvas(canvas)) return;
    const TColor middleColor = MiddleLine.Color;
    const bool crossMarks = ShowCrossMarks;
    // The middle line's colour and the cross-mark switch are changed just for this drawing and put
    // back by plain statements at the end; a return added in between would leave the marks
    // switched off.
    MiddleLine.Color = kMiddleLineColor;
    ShowCrossMarks = false;
    if (colored)
        MiddleLine.DrawColored(canvas, color, width);
    else
        MiddleLine.Draw(canvas);
    DrawEndMarkers(canvas, colored ? color : kEndMarkerColor);
    MiddleLine.Color = middleColor;
    ShowCrossMarks = crossMarks;
}

void TParallelLine::Draw(TCanvas* canvas) {
    // With colored false, Paint does not use the colour and width passed here: the middle line
    // draws with its own Draw and the markers take kEndMarkerColor.
    Paint(canvas, kMiddleLineColor, PenWidth, false);
}

void TParallelLine::DrawDual(TCanvas* first, TCanvas* second) {
    Draw(first);
    // The second canvas is drawn on when both are present, so a missing first canvas leaves the
    // second untouched.
    if (first && second) DrawColored(second, clBlack, PenWidth);
}

void TParallelLine::DrawColored(TCanvas* canvas, TColor color, int width) {
    Paint(canvas, color, width, true);
}

std::unique_ptr<TElement> TParallelLine::Create() const {
    return std::make_unique<TParallelLine>();
}

bool TParallelLine::InputPoint(int, int, TGeometricSet*, TCalibrate*) {
    PointsTaken = 0;
    return false;
}

void TParallelLine::PixelToGlobal(TGrid* grid) {
    ForEachLine([grid](TLine& line) { line.PixelToGlobal(grid); });
    // New end positions make the old distances, angle and middle line stale. Compute replaces the
    // converted middle line with one through the new midpoints.
    Compute();
    UpdateRealBox();
}

void TParallelLine::GlobalToPixelRaw(TGrid* grid) {
    ForEachLine([grid](TLine& line) { line.GlobalToPixelRaw(grid); });
    UpdatePixelBox();
}

void TParallelLine::ScaleDistances(TUnitScale scale) {
    // The distances are switched, not recomputed; the angle has no unit.
    for (double* length : {&MaxLength, &MinLength, &AverageLength})
        *length = scale(*length);
}

// Nothing here checks which unit the pair is in, so a second call in a row would scale the
// distances again.
void TParallelLine::ToInch() {
    ForEachLine([](TLine& line) { line.ToInch(); });
    ScaleDistances(TUnitScale::ToInch());
}

void TParallelLine::ToMillimetre() {
    ForEachLine([](TLine& line) { line.ToMillimetre(); });
    ScaleDistances(TUnitScale::ToMillimetre());
}

// Read expects exactly this order. The values go out as angle, largest, smallest, average, which
// differs from the order of the records that follow them.
void TParallelLine::Write(std::ostream& out) const {
    using tavro::WriteLine;
    WriteLine(out, TypeName);
    FirstLine.Write(out);
    SecondLine.Write(out);
    MiddleLine.Write(out);
    WriteLine(out, Angle);
    WriteLine(out, MaxLength);
    WriteLine(out, MinLength);
    WriteLine(out, AverageLength);
    for (const auto& record : Tolerances)
        record.Write(out);
    WriteLine(out, Number);
    WriteLine(out, Checked);
}

void TParallelLine::Read(std::istream& in) {
    std::string name;
    if (!tavro::ReadWord(in, name)) return;
    if (name != TypeName) {
        // Marks the stream as failed so that the caller can tell a foreign element from a pair
        // that was read.
        in.setstate(std::ios::failbit);
        return;
    }
    // Read apart, so a fault leaves the pair as it was.
    std::array<TLine, 3> lines;
    for (TLine& line : lines)
        line.Read(in);
    double angle = 0.0, maxLength = 0.0, minLength = 0.0, averageLength = 0.0;
    if (!in || !tavro::ReadNumber(in, angle) || !tavro::ReadNumber(in, maxLength) ||
        !tavro::ReadNumber(in, minLength) || !tavro::ReadNumber(in, averageLength))
        return;
    // The records are read into a copy for the same reason as the lines: a fault in the third
    // record must not leave two new ones behind.
    auto records = Tolerances.Copy();
    for (auto& record : records)
        record.Read(in);
    int number = -1;
    bool checked = true;
    if (!in || !tavro::ReadNumber(in, number) || !tavro::ReadFlag(in, checked)) return;
    // From here on everything has been read, and the rest is plain assignment. The boxes are not
    // part of the text, so they still describe the earlier lines until they are updated.
    CopyLine(FirstLine, lines[0]);
    CopyLine(SecondLine, lines[1]);
    CopyLine(MiddleLine, lines[2]);
    Angle = angle;
    MaxLength = maxLength;
    MinLength = minLength;
    AverageLength = averageLength;
    Tolerances = records;
    Number = number;
    Checked = checked;
}

void TParallelLine::DrawNumber(TCanvas* canvas, int index) {
    FirstLine.DrawNumber(canvas, index);
    // The number is drawn at the first line's midpoint, so its label area is taken from there
    // after the drawing.
    LabelBox = FirstLine.MiddlePoint.LabelBox;
}

void TParallelLine::AddTreeNode(TCanvas* canvas, TTreeView*, TTreeView* second,
                                std::vector<TTreeNode*>& nodes, int index) {
    IndexPoints();
    // Each line's index in its pair.
    FirstLine.Reserved = 0;
    SecondLine.Reserved = 1;
    DrawNumber(canvas, index);
    AddElementNode(second, nodes, index, MessageTable().Text(kPairText), kTreeImage);
}

void TParallelLine::FillResultGrid(TGrid* grid, TStringGrid* table, TControl* caption, int index,
                                   const OutputQuantityFlags& flags) {
    // Records have to be written before GlobalToLocal, because its FollowNominals step stores the
    // default nominals in them.
    WriteRecords();
    GlobalToLocal(grid);
    SetResultRows(table, flags, FirstOutputFlag, QuantityCount);
    SetResultCaption(caption, index, MessageTable().Text(kPairText));
    // Tested after the caption has been set, so a call without a table still updates the caption.
    if (!table) return;
    for (int k = 0; k < QuantityCount; ++k) {
        const std::string& label = MessageTable().Text(kLabelTexts[static_cast<std::size_t>(k)]);
        // The last quantity, k = 17 in row 18, is the angle and goes through the call for angle
        // rows; the other seventeen are plain numbers.
        if (k == QuantityCount - 1)
            SetAngleResultRow(table, k + 1, label, Angle, Tolerances[AngleRecord]);
        else
            SetResultRow(table, k + 1, label, QuantityValue(k), *QuantityRecord(k));
    }
}

void TParallelLine::GlobalToLocal(TGrid* grid) {
    ForEachLine([grid](TLine& line) { line.GlobalToLocal(grid); });
    // Comes after the lines are local, so that nominals which were not entered follow the
    // positions shown in this frame.
    FollowNominals();
}

bool TParallelLine::HitTest(const TPoint2D& probe, TPoint2D& hit) const {
    if (FirstLine.HitTest(probe, hit)) return true;
    if (!SecondLine.HitTest(probe, hit)) return false;
    // Keeps the second line's ends apart from the first's: part 1 of the second line is reported
    // as 3. Where both lines are within reach, the first one has already answered.
    hit.HitPart += 2;
    return true;
}

// The middle line needs no share in the box: its ends are midpoints of the two lines, so it lies
// within the box around both.
void TParallelLine::UpdateRealBox() {
    FirstLine.UpdateRealBox();
    SecondLine.UpdateRealBox();
    RealBox = UniteRealBoxes(FirstLine.RealBox, SecondLine.RealBox);
}

void TParallelLine::UpdatePixelBox() {
    FirstLine.UpdatePixelBox();
    SecondLine.UpdatePixelBox();
    const TRect& a = FirstLine.PixelBox;
    const TRect& b = SecondLine.PixelBox;
    PixelBox = {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                std::max(a.Bottom, b.Bottom)};
}

void TParallelLine::GlobalToPixel(TGrid* grid) {
    // Each line's GlobalToPixel starts from its raw pixel positions itself.
    ForEachLine([grid](TLine& line) { line.GlobalToPixel(grid); });
    UpdatePixelBox();
}

void TParallelLine::IndexPoints() {
    FirstLine.StartPoint.HitPart = 0;
    FirstLine.EndPoint.HitPart = 1;
    SecondLine.StartPoint.HitPart = 2;
    SecondLine.EndPoint.HitPart = 3;
}

void TParallelLine::EvaluateTolerances(const std::vector<std::unique_ptr<TElement>>& /*elements*/) {
    // Value and record are picked by the same k, so the line positions judged are the ones
    // GlobalToLocal last left; run that first for limits given in the local frame.
    for (int k = 0; k < QuantityCount; ++k)
        OnRecordBlock(*this, k, [value = QuantityValue(k)](auto& block, std::size_t index) {
            block.Evaluate(index, value);
        });
}

void TParallelLine::ForEachRecord(const TRecordVisitor& visit) {
    ForEachLine([&visit](TLine& line) { line.ForEachRecord(visit); });
    visit.Records(Tolerances, [](std::size_t r) { return r == AngleRecord ? rdNone : rdLength; });
}

void TParallelLine::LocalToGlobal(TGrid* grid) {
    ForEachLine([grid](TLine& line) { line.LocalToGlobal(grid); });
}

// All three lines shift alike, which leaves the distances and the angle valid. The boxes are not
// updated here, nor in Rotate.
void TParallelLine::Translate(double dx, double dy) {
    ForEachLine([dx, dy](TLine& line) { line.Translate(dx, dy); });
}

void TParallelLine::Rotate(double angle) {
    ForEachLine([angle](TLine& line) { line.Rotate(angle); });
}

void TParallelLine::RotateToGlobal(TGrid* grid, double angle) {
    ForEachLine([grid, angle](TLine& line) { line.RotateToGlobal(grid, angle); });
}
