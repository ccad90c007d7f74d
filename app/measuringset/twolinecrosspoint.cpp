/*
 * Crosses two lines, measures one of the four angles between them and draws that angle as a
 * pie-shaped mark. Intersect stores copies of the lines and sets the point; Update then shortens
 * those copies towards the crossing, sizes the mark, places four angle points on its circle and
 * derives the angle. Drawing, unit changes and moves work on that stored state, so Intersect and
 * Update must come first, in that order. The text form holds the point, mark and angle but not the
 * lines, and reading it replaces the element's values only once everything has been read.
 */
#include "twolinecrosspoint.h"

#include "constructed.h"
#include "crossings.h"
#include "geometry.h"
#include "kdmessage.h"
#include "textio.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>
#include <utility>
#include <vector>

namespace {

// The mark's colour.
constexpr TColor kMarkColor = 0xFFFF00;
// "Two Lines Intersection " in the tree and the result caption; the angle and position labels.
constexpr int kCrossText = 2004;
constexpr int kAngleText = 2005;
constexpr int kPositionText = 2080;
constexpr int kTreeImage = 1;

// Each angle mode's sector: from the radial through one angle point counter-clockwise to the
// radial through another, its box inset by a share of the mark's pixel radius so that the four
// sectors stay apart.
struct TSector {
    int From, To;
    double Inset;
};
// The row order is tied to ComputeAngle: for each mode the angle there is the direction of To
// minus that of From. P3 bounds no sector. At a radius of 50 pixels the insets are 0, 10, 20 and
// 30, leaving radii of 50, 40, 30 and 20.
constexpr std::array<TSector, 4> kSectors{{{0, 1, 0.0}, {1, 0, 0.2}, {1, 2, 0.4}, {2, 1, 0.6}}};

double Extent(const TLine& line) {
    return std::hypot(line.EndPoint.GlobalX - line.StartPoint.GlobalX,
                      line.EndPoint.GlobalY - line.StartPoint.GlobalY);
}

} // namespace

// The angle points

void TPointAngle::Write(std::ostream& out) const {
    TPoint2D::Write(out);
    tavro::WriteLine(out, Angle);
}

void TPointAngle::Read(std::istream& in) {
    TextForm text;
    double angle = 0.0;
    if (!ReadText(in, text) || !tavro::ReadNumber(in, angle)) {
        in.setstate(std::ios::failbit);
        return;
    }
    ApplyText(text);
    Angle = angle;
}

// Construction and copies

TTwoLineCrossPoint::TTwoLineCrossPoint() = default;

// Starts from a default element, so what Assign leaves out, ShowAllAngles and the tool's pick
// flags, has its default value in a copy.
TTwoLineCrossPoint::TTwoLineCrossPoint(const TTwoLineCrossPoint& other) : TTwoLineCrossPoint() {
    Assign(other);
}

TTwoLineCrossPoint& TTwoLineCrossPoint::operator=(const TTwoLineCrossPoint& other) {
    Assign(other);
    return *this;
}

TTwoLineCrossPoint::~TTwoLineCrossPoint() = default;

TTwoLineCrossPoint::TCrossedLines& TTwoLineCrossPoint::Lines() {
    if (!CrossedLines) CrossedLines = std::make_unique<TCrossedLines>();
    return *CrossedLines;
}

const TTwoLineCrossPoint::TCrossedLines& TTwoLineCrossPoint::LinesOrEmpty() const {
    // One empty pair is shared by all elements without lines, which lets const readers get a
    // reference without allocating anything.
    static const TCrossedLines empty;
    return CrossedLines ? *CrossedLines : empty;
}

void TTwoLineCrossPoint::Assign(const TTwoLineCrossPoint& other) {
    if (this == &other) return;
    TPoint2D::Assign(other);
    LinesBox = other.LinesBox;
    // Kept when the other has none, so that references to this crossing's lines stay valid.
    if (other.CrossedLines)
        Lines() = *other.CrossedLines;
    else if (CrossedLines)
        *CrossedLines = TCrossedLines{};
    Angle = other.Angle;
    AnglePoints = other.AnglePoints;
    MarkRadius = other.MarkRadius;
    MarkCornerA = other.MarkCornerA;
    MarkCornerB = other.MarkCornerB;
    AngleMode = other.AngleMode;
    AssignTolerances(other);
    Checked = other.Checked;
}

void TTwoLineCrossPoint::AssignTolerances(const TTwoLineCrossPoint& other) {
    TPoint2D::AssignTolerances(other);
    AngleTolerance = other.AngleTolerance;
}

std::unique_ptr<TElement> TTwoLineCrossPoint::Create() const {
    return std::make_unique<TTwoLineCrossPoint>();
}

void TTwoLineCrossPoint::EvaluateTolerances(const std::vector<std::unique_ptr<TElement>>& elements) {
    TPoint2D::EvaluateTolerances(elements);
    // Judges the stored Angle, so ComputeAngle must have run since the crossing last changed.
    AngleTolerance.Evaluate(Angle);
}

void TTwoLineCrossPoint::ForEachRecord(const TRecordVisitor& visit) {
    TPoint2D::ForEachRecord(visit);
    visit(AngleTolerance, rdNone);
}

// The crossing

bool TTwoLineCrossPoint::Intersect(const TLine& first, const TLine& second) {
    // The copies are taken before any test, so after a failed call the members hold the new lines
    // while the crossing's X is still the old one.
    Lines().First = first;
    Lines().Second = second;
    // The extents come from the ends: the stored length may have been overwritten (a coordinate
    // tool keeps another value there).
    const double s1x = first.StartPoint.GlobalX, s1y = first.StartPoint.GlobalY;
    const double s2x = second.StartPoint.GlobalX, s2y = second.StartPoint.GlobalY;
    const double d1x = first.EndPoint.GlobalX - s1x, d1y = first.EndPoint.GlobalY - s1y;
    const double d2x = second.EndPoint.GlobalX - s2x, d2y = second.EndPoint.GlobalY - s2y;
    const double l1 = std::hypot(d1x, d1y), l2 = std::hypot(d2x, d2y);
    // Written as a negated comparison so that a NaN length is refused along with a zero one.
    if (!(l1 > 0.0) || !(l2 > 0.0)) return false;
    // Directions closer than this count as parallel; extents below it as vertical or horizontal.
    constexpr double eps = 1e-12;
    const double u1x = d1x / l1, u1y = d1y / l1, u2x = d2x / l2, u2y = d2y / l2;
    // The cross product of two unit directions is the sine of the angle between them: (1, 0) and
    // (0.6, 0.8) give 0.8. The negated form refuses NaN as well.
    if (!(std::abs(u1x * u2y - u1y * u2x) >= eps)) return false;

    // A line within eps of vertical or horizontal gives its coordinate exactly (the clipping's
    // borders rely on it), the other coordinate read off the other line there.
    const bool vertical1 = std::abs(d1x) < eps, horizontal1 = std::abs(d1y) < eps;
    const bool vertical2 = std::abs(d2x) < eps, horizontal2 = std::abs(d2y) < eps;
    double x = 0.0, y = 0.0;
    if (vertical1 && horizontal2) {
        x = s1x, y = s2y;
    } else if (horizontal1 && vertical2) {
        x = s2x, y = s1y;
    } else if (vertical1) {
        if (d2x == 0.0) return false; // two lines shorter than eps standing upright
        // Reads the second line at the first one's X. For an upright line at x = 4 and a line from
        // (0, 1) to (8, 5), y = 1 + 4 * 4 / 8 = 3.
        x = s1x, y = s2y + (x - s2x) * d2y / d2x;
    } else if (vertical2) {
        if (d1x == 0.0) return false;
        x = s2x, y = s1y + (x - s1x) * d1y / d1x;
    } else if (horizontal1) {
        y = s1y;
        // Reached when the second line is exactly level and the first is short and barely sloped,
        // such as an extent of (0.001, 5e-13). Y is then stored although the call returns false; X
        // is not.
        if (d2y == 0.0) {
            GlobalY = y;
            return false;
        }
        x = s2x + (y - s2y) * d2x / d2y;
    } else if (horizontal2) {
        y = s2y;
        if (d1y == 0.0) {
            GlobalY = y;
            return false;
        }
        x = s1x + (y - s1y) * d1x / d1y;
    } else {
        // S1 + t d1 with t from the cross products: unlike the slope form it stays exact for lines
        // close to vertical far from the origin.
        const double cross = d1x * d2y - d1y * d2x;
        if (cross == 0.0) return false;
        // For (0, 0) to (4, 4) and (0, 6) to (3, 3), cross is -24 and t is -18 / -24 = 0.75, which
        // gives (3, 3). The value of t is not limited to 0..1, so crossings beyond the ends count
        // too.
        const double t = ((s2x - s1x) * d2y - (s2y - s1y) * d2x) / cross;
        x = s1x + t * d1x, y = s1y + t * d1y;
    }
    // Nearly parallel lines can push the result out of range; testing before the assignment keeps
    // the old point in that case.
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    GlobalX = x;
    GlobalY = y;
    return true;
}

void TTwoLineCrossPoint::Update(const TLine& first, const TLine& second) {
    // The test reads the given lines, but the work is done on the member copies.
    // ComputeAnglePoints moves their ends, so Intersect has to refill them before each new Update.
    if (!(Extent(first) > 0.0) || !(Extent(second) > 0.0)) return;
    ComputeAnglePoints();
    ComputeAngle();
}

void TTwoLineCrossPoint::ComputeLinesBox() {
    LinesBox = UniteRealBoxes(FirstLine().RealBox, SecondLine().RealBox);
}

int TTwoLineCrossPoint::ClassifyCrossing() const {
    const double x = GlobalX, y = GlobalY;
    const TRealRect& u = LinesBox;
    // The union is tested first, so the later cases know that the crossing lies strictly between
    // the outer borders. Lines (0, 0) to (4, 4) and (10, 0) to (6, 4) cross at (5, 5), above the
    // union's top of 4, and give 3.
    if (x <= u.Left || x >= u.Right || y <= u.Bottom || y >= u.Top) return 3;
    auto strictlyInside = [x, y](const TRealRect& b) {
        return b.Left < x && x < b.Right && b.Bottom < y && y < b.Top;
    };
    if (strictlyInside(FirstLine().RealBox) && strictlyInside(SecondLine().RealBox)) return 0;
    const TRealRect& b1 = FirstLine().RealBox;
    if (x < b1.Left || x > b1.Right || y < b1.Bottom || y > b1.Top) return 1;
    return 2;
}

bool TTwoLineCrossPoint::IsInRealBox(double x, double y, const TElement& element) {
    const TRealRect& b = element.RealBox;
    return b.Left <= x && x <= b.Right && b.Bottom <= y && y <= b.Top;
}

void TTwoLineCrossPoint::ComputeAnglePoints() {
    const double cx = GlobalX, cy = GlobalY;
    auto distance = [cx, cy](const TPoint2D& p) { return std::hypot(p.GlobalX - cx, p.GlobalY - cy); };
    // Measured before pull moves any end, since the mark's radius depends on the original
    // distances. Index 0 is the start, 1 the end.
    const double first[2] = {distance(FirstLine().StartPoint), distance(FirstLine().EndPoint)};
    const double second[2] = {distance(SecondLine().StartPoint), distance(SecondLine().EndPoint)};
    // The boxes follow the ends, whatever boxes the given lines carried.
    ForEachLine([&](TLine& line) { line.UpdateRealBox(); });
    // ClassifyCrossing reads LinesBox as well as the single boxes, so the union has to be rebuilt
    // from the refreshed boxes first.
    ComputeLinesBox();
    const int kind = ClassifyCrossing();

    // The end nearer to the crossing moves onto it (the end on a tie); the far distance is that of
    // the end kept.
    const TPoint2D& crossing = *this;
    auto pull = [&crossing](TLine& line, const double d[2]) {
        const bool moveStart = d[1] > d[0];
        (moveStart ? line.StartPoint : line.EndPoint) = crossing;
        // Case 3 reads Length straight after the pull, so it must already match the moved end.
        line.UpdateLengthAndDeltas();
        return moveStart ? d[1] : d[0];
    };
    // With 0.9 of the second smallest distance as radius, at most one listed end lies inside the
    // circle. A line with both ends listed therefore still reaches the circle on at least one
    // side.
    auto secondSmallest = [](std::vector<double> d) {
        std::sort(d.begin(), d.end());
        return d[1];
    };
    switch (kind) {
    case 3:
        // Both lines now start or end at the crossing, so 0.9 of the shorter keeps the circle
        // within reach of both: lengths 10 and 5 give a radius of 4.5.
        pull(FirstLine(), first);
        pull(SecondLine(), second);
        MarkRadius =
            0.9 * (FirstLine().Length < SecondLine().Length ? FirstLine().Length : SecondLine().Length);
        break;
    case 1:
        // Only the first line misses the crossing, so it alone is pulled and adds one distance. If
        // its ends are 10 and 5 away, pull returns 10; with the second line's 10 and 5 the list
        // sorts to 5, 10, 10 and the radius is 9.
        MarkRadius = 0.9 * secondSmallest({pull(FirstLine(), first), second[0], second[1]});
        break;
    case 2:
        MarkRadius = 0.9 * secondSmallest({pull(SecondLine(), second), first[0], first[1]});
        break;
    default:
        MarkRadius = 0.9 * secondSmallest({first[0], first[1], second[0], second[1]});
        break;
    }
    // The pulled ends changed the boxes, and place decides by them which side the segment is on.
    // LinesBox is not rebuilt and keeps the union from before the pull.
    ForEachLine([&](TLine& line) { line.UpdateRealBox(); });

    // Each line crosses the mark's circle on both sides of the crossing; the point on the side
    // of the line's segment comes first.
    auto place = [&](const TLine& line, TPointAngle& near, TPointAngle& far) {
        // Both points start on the crossing, so they stay there if the circle call writes nothing;
        // its result is not tested.
        TCrossingPair pair{cx, cy, cx, cy};
        CrossLineWithCircle(line, cx, cy, MarkRadius, pair);
        // The first point wins when both lie in the line's box, and the second is taken as near
        // when the first does not.
        const bool firstOnSegment = IsInRealBox(pair.FirstX, pair.FirstY, line);
        near.GlobalX = firstOnSegment ? pair.FirstX : pair.SecondX;
        near.GlobalY = firstOnSegment ? pair.FirstY : pair.SecondY;
        far.GlobalX = firstOnSegment ? pair.SecondX : pair.FirstX;
        far.GlobalY = firstOnSegment ? pair.SecondY : pair.FirstY;
    };
    place(FirstLine(), AnglePoints[0], AnglePoints[2]);
    place(SecondLine(), AnglePoints[1], AnglePoints[3]);
    UpdatePointAngles();
    // Both pairs are swapped together so that P0 stays opposite P2 and P1 opposite P3; after a
    // swap P0 and P2 belong to the second line. Directions 4.0 and 1.0 become 1.0 and 4.0, so mode
    // 1 reports 3.0 radians, about 171.9 degrees.
    if (AnglePoints[0].Angle > AnglePoints[1].Angle) {
        std::swap(AnglePoints[0], AnglePoints[1]);
        std::swap(AnglePoints[2], AnglePoints[3]);
    }
}

void TTwoLineCrossPoint::UpdatePointAngles() {
    for (TPointAngle& p : AnglePoints)
        p.Angle = VectorAngle(p.GlobalX - GlobalX, p.GlobalY - GlobalY);
}

void TTwoLineCrossPoint::ComputeAngle() {
    const double a0 = AnglePoints[0].Angle, a1 = AnglePoints[1].Angle, a2 = AnglePoints[2].Angle;
    // With P0 at 0, P1 at 60 and P2 at 180 degrees, modes 1 to 4 give 60, -60, 120 and -120, which
    // end as 60, 300, 120 and 240.
    switch (AngleMode) {
    case 1:
        Angle = (a1 - a0) * DegreesPerRadian;
        break;
    case 2:
        Angle = (a0 - a1) * DegreesPerRadian;
        break;
    case 3:
        Angle = (a2 - a1) * DegreesPerRadian;
        break;
    case 4:
        Angle = (a1 - a2) * DegreesPerRadian;
        break;
    default:
        break;
    }
    // One turn is enough, because the difference of two directions in [0, 2 pi) is above -360
    // degrees.
    if (Angle < 0.0) Angle += 360.0;
}

bool TTwoLineCrossPoint::AddToSet(TLine* first, TLine* second, TCanvas* canvas, TGeometricSet* set) {
    if (!first || !second || !set || !Intersect(*first, *second)) return false;
    Update(*first, *second);
    // The new element is filled from this one, so Update must be finished by now. Pixels are
    // worked out on the copy, which leaves this instance's own pixel coordinates alone.
    return AppendShaped(*this, canvas, *set, [this, set](TTwoLineCrossPoint& cross) {
        cross.Assign(*this);
        cross.GlobalToPixel(&set->Grid);
        cross.UpdateRealBox();
        return true;
    });
}

// Drawing

void TTwoLineCrossPoint::DrawSector(TCanvas* canvas, int mode) const {
    if (mode < 1 || mode > 4) return;
    const TSector& sector = kSectors[static_cast<std::size_t>(mode - 1)];
    double rpix = 0.0;
    if (!ToPixelDistance(rpix)) return;
    const long long inset = static_cast<long long>(std::trunc(rpix * sector.Inset));
    const TPointAngle& from = AnglePoints[static_cast<std::size_t>(sector.From)];
    const TPointAngle& to = AnglePoints[static_cast<std::size_t>(sector.To)];
    // The box shrinks equally on all four sides, so its centre and the radials through the angle
    // points stay put and only the sector's radius changes.
    canvas->Pie(ClampPixel(MarkCornerA.PixelX + inset), ClampPixel(MarkCornerA.PixelY + inset),
                ClampPixel(MarkCornerB.PixelX - inset), ClampPixel(MarkCornerB.PixelY - inset), from.PixelX,
                from.PixelY, to.PixelX, to.PixelY);
}

void TTwoLineCrossPoint::PaintMark(TCanvas* canvas, TColor color, int width, bool colored) {
    ApplyPen(canvas, color, width);
    canvas->Brush.Style = bsClear;
    if (!IsInImage() || PixelSize < Epsilon) return;
    // Outside the angle choice the colour is used unchanged, even when colored is set, so the
    // sector then carries no mode.
    if (!ShowAllAngles) {
        DrawSector(canvas, AngleMode);
        return;
    }
    if (colored) {
        // The angle choice reads the mode back off the hit map: colour + mode on each sector.
        for (int mode = 1; mode <= 4; ++mode) {
            // A base colour of 100 puts mode 3 on the map as 103, so the four values after the
            // given colour must not stand for anything else.
            canvas->Pen.Color = color + static_cast<TColor>(mode);
            DrawSector(canvas, mode);
        }
        return;
    }
    ForEachLine([&](TLine& line) { line.Draw(canvas); });
    // Drawing the lines may leave another pen colour and brush on the canvas, so both are set
    // again for the sectors.
    canvas->Pen.Color = color;
    canvas->Brush.Style = bsClear;
    for (int mode = 1; mode <= 4; ++mode)
        DrawSector(canvas, mode);
}

void TTwoLineCrossPoint::Draw(TCanvas* canvas) {
    if (!CheckCanvas(canvas)) return;
    TPoint2D::Draw(canvas);
    PaintMark(canvas, kMarkColor, PenWidth, false);
}

void TTwoLineCrossPoint::DrawColored(TCanvas* canvas, TColor color, int width) {
    if (!CheckCanvas(canvas)) return;
    TPoint2D::DrawColored(canvas, color, width);
    PaintMark(canvas, color, width, true);
}

void TTwoLineCrossPoint::DrawDual(TCanvas* first, TCanvas* second) {
    if (!CheckCanvas(first)) return;
    TPoint2D::DrawDual(first, second);
    if (PixelSize < Epsilon) return;
    ApplyPen(first, kMarkColor, PenWidth);
    first->Brush.Style = bsClear;
    // Shows the chosen sector alone, whatever ShowAllAngles says.
    DrawSector(first, AngleMode);
    if (!second) return;
    ApplyPen(second, clBlack, PenWidth);
    second->Brush.Style = bsClear;
    DrawSector(second, AngleMode);
}

// Conversions and boxes

void TTwoLineCrossPoint::ToInch() {
    TPoint2D::ToInch();
    ForEachLine([&](TLine& line) { line.ToInch(); });
    for (TPointAngle& p : AnglePoints)
        p.ToInch();
    // The radius is a bare length that the point and line conversions do not reach, so it has to
    // be scaled with them. The angles have no length unit and stay.
    MarkRadius = MillimetresToInches(MarkRadius);
}

void TTwoLineCrossPoint::ToMillimetre() {
    TPoint2D::ToMillimetre();
    ForEachLine([&](TLine& line) { line.ToMillimetre(); });
    for (TPointAngle& p : AnglePoints)
        p.ToMillimetre();
    MarkRadius = InchesToMillimetres(MarkRadius);
}

void TTwoLineCrossPoint::GlobalToLocal(TGrid* grid) {
    TPoint2D::GlobalToLocal(grid);
    ForEachLine([&](TLine& line) { line.GlobalToLocal(grid); });
    for (TPointAngle& p : AnglePoints)
        p.GlobalToLocal(grid);
    // Comes last so that the nominals are updated after the local coordinates.
    FollowNominals();
}

void TTwoLineCrossPoint::FollowNominals() {
    TPoint2D::FollowNominals();
    AngleTolerance.Follow(Angle);
}

void TTwoLineCrossPoint::UpdateRealBox() {
    // Global Y grows upwards, so the top-left corner adds the radius to Y: a crossing at (10, 20)
    // with radius 5 gives A (5, 25) and B (15, 15). The element's box is that of the mark, not of
    // its lines.
    MarkCornerA.GlobalX = GlobalX - MarkRadius;
    MarkCornerA.GlobalY = GlobalY + MarkRadius;
    MarkCornerB.GlobalX = GlobalX + MarkRadius;
    MarkCornerB.GlobalY = GlobalY - MarkRadius;
    RealBox = {MarkCornerA.GlobalX, MarkCornerA.GlobalY, MarkCornerB.GlobalX, MarkCornerB.GlobalY};
}

bool TTwoLineCrossPoint::ToPixelDistance(double& rpix) const {
    if (PixelSize < Epsilon) return false;
    // Whole pixels, rounded down: a radius of 5 at 0.3 per pixel is 16.67 and becomes 16.
    rpix = std::trunc(MarkRadius / PixelSize);
    return std::isfinite(rpix);
}

void TTwoLineCrossPoint::UpdatePixelBox() {
    if (PixelSize < Epsilon) return;
    // Built on the crossing's pixel position, so GlobalToPixel must have set that first. Pixel Y
    // grows downwards, hence A subtracts the radius on both axes: (100, 80) with 16 gives A (84,
    // 64) and B (116, 96).
    const double rp = MarkRadius / PixelSize;
    ToPixel(PixelX - rp, MarkCornerA.PixelX);
    ToPixel(PixelY - rp, MarkCornerA.PixelY);
    ToPixel(PixelX + rp, MarkCornerB.PixelX);
    ToPixel(PixelY + rp, MarkCornerB.PixelY);
    PixelBox = {MarkCornerA.PixelX, MarkCornerA.PixelY, MarkCornerB.PixelX, MarkCornerB.PixelY};
}

void TTwoLineCrossPoint::GlobalToPixel(TGrid* grid) {
    TPoint2D::GlobalToPixel(grid);
    // The mark's corners are not converted here; UpdatePixelBox derives them from the crossing's
    // pixels and the radius.
    ForEachLine([&](TLine& line) { line.GlobalToPixel(grid); });
    for (TPointAngle& p : AnglePoints)
        p.GlobalToPixel(grid);
}

void TTwoLineCrossPoint::Translate(double dx, double dy) {
    // Shifting everything by the same amount keeps each direction from the crossing, so the
    // points' angles need no update.
    TPoint2D::Translate(dx, dy);
    ForEachLine([&](TLine& line) { line.Translate(dx, dy); });
    for (TPointAngle& p : AnglePoints)
        p.Translate(dx, dy);
}

void TTwoLineCrossPoint::Rotate(double angle) {
    TPoint2D::Rotate(angle);
    ForEachLine([&](TLine& line) { line.Rotate(angle); });
    for (TPointAngle& p : AnglePoints)
        p.Rotate(angle);
}

void TTwoLineCrossPoint::RotateToGlobal(TGrid* grid, double angle) {
    TPoint2D::RotateToGlobal(grid, angle);
    ForEachLine([&](TLine& line) { line.RotateToGlobal(grid, angle); });
    for (TPointAngle& p : AnglePoints)
        p.RotateToGlobal(grid, angle);
    // Turning changes the points' directions, so they are taken afresh from the new positions. The
    // crossing angle is a difference of two directions and holds.
    UpdatePointAngles();
}

// Tree node and result table

void TTwoLineCrossPoint::AddTreeNode(TCanvas* canvas, TTreeView* /*first*/, TTreeView* second,
                                     std::vector<TTreeNode*>& nodes, int index) {
    IndexPoints();
    DrawNumber(canvas, index);
    AddElementNode(second, nodes, index, MessageTable().Text(kCrossText), kTreeImage);
}

void TTwoLineCrossPoint::FillResultGrid(TGrid* grid, TStringGrid* table, TControl* caption, int index,
                                        const OutputQuantityFlags& flags) {
    WriteRecords();
    // Rows 1 and 2 show the local coordinates, so these must be brought up to date with this grid
    // before the table is filled.
    GlobalToLocal(grid);
    SetResultRows(table, flags, FirstOutputFlag, 4);
    SetResultCaption(caption, index, MessageTable().Text(kCrossText));
    SetResultRow(table, 1, " X ", LocalX, XTolerance());
    SetResultRow(table, 2, " Y ", LocalY, YTolerance());
    SetAngleResultRow(table, 3, MessageTable().Text(kAngleText), Angle, AngleTolerance);
    SetResultRow(table, 4, MessageTable().Text(kPositionText), PositionTolerance().Nominal,
                 PositionTolerance(), false);
}

// Text form

void TTwoLineCrossPoint::Write(std::ostream& out) const {
    using tavro::WriteLine;
    // The order of these lines is the file format, and Read takes them back in exactly this
    // sequence.
    WriteLine(out, TypeName);
    TPoint2D::Write(out);
    WriteLine(out, MarkRadius);
    WriteLine(out, AngleMode);
    for (const TPointAngle& p : AnglePoints)
        p.Write(out);
    WriteLine(out, Angle);
    AngleTolerance.Write(out);
    WriteLine(out, Number);
}

void TTwoLineCrossPoint::Read(std::istream& in) {
    std::string type;
    TextForm point;
    double radius = 0.0, angle = 0.0;
    int mode = 0, number = 0;
    // Everything is read into locals first, so a fault halfway through leaves the element
    // untouched.
    std::array<TPointAngle, 4> points = AnglePoints;
    TStandardValue_Tolerance record = AngleTolerance;
    // The embedded point's type name is checked as soon as it is read, so a fault is reported
    // on its own line, not after the point's other lines.
    bool ok = tavro::ReadWord(in, type) && type == TypeName;
    // The position is remembered so that the point can be read whole after the peek at its name. A
    // stream that cannot report its position skips the peek and relies on the name check after
    // ReadText.
    const std::streampos pointStart = ok ? in.tellg() : std::streampos(-1);
    if (ok && pointStart != std::streampos(-1)) {
        std::string pointType;
        ok = tavro::ReadWord(in, pointType) && pointType == "Point2D";
        if (ok) in.seekg(pointStart);
    }
    // A mode outside 1 to 4 is refused because it would have neither a sector nor an angle
    // formula.
    ok = ok && ReadText(in, point) && point.Name == "Point2D" && tavro::ReadNumber(in, radius) &&
         tavro::ReadNumber(in, mode) && mode >= 1 && mode <= 4;
    // A point reports a fault through the stream's state, and once ok is false the remaining
    // points are not read.
    for (TPointAngle& p : points)
        if (ok) {
            p.Read(in);
            ok = static_cast<bool>(in);
        }
    if (ok) {
        ok = tavro::ReadNumber(in, angle);
        if (ok) record.Read(in);
        ok = ok && in && tavro::ReadNumber(in, number);
    }
    if (!ok) {
        in.setstate(std::ios::failbit);
        return;
    }
    // From here on nothing can fail. Lines the element already holds are not touched, as the text
    // form has none to replace them.
    ApplyText(point);
    MarkRadius = radius;
    AngleMode = mode;
    AnglePoints = points;
    Angle = angle;
    AngleTolerance = record;
    // The number is written twice; the last one read stands.
    Number = number;
}
