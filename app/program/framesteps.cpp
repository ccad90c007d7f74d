// Re-evaluation of recorded coordinate-system steps: the part frame is built again from the
// current positions of the elements the step's picks name. An entry that names no point ends the
// evaluation in the machine frame; no frame is ever left without its origin.

#include "autoinspection.h"

#include "geometricset.h"
#include "geometry.h"

#include <cstdint>

namespace {

// Kind 60 turns the picked direction onto +Y by this, a little less than pi / 2, as the
// coordinate tool always did.
constexpr double kQuarterTurn = 1.57079632675;

// The angle is taken between machine positions, not pixels, so zoom and view do not affect it.
// Swapping the two points turns the result by half a turn.
double Direction(const TPoint2D& from, const TPoint2D& to) {
    return VectorAngle(to.GlobalX - from.GlobalX, to.GlobalY - from.GlobalY);
}

// A fresh origin point (red) at a pixel of the drawing, its machine position from that pixel.
void PlaceAtPixel(TLocalOrigin& origin, int pixelX, int pixelY, TGrid& grid) {
    // Assigning a new object first drops whatever an earlier evaluation left in the origin. The
    // pixel must be set before PixelToGlobal, which derives the machine position from it.
    origin = TLocalOrigin();
    origin.Color = clRed;
    origin.PixelX = pixelX;
    origin.PixelY = pixelY;
    origin.PixelToGlobal(&grid);
}

// A fresh origin point (red) at a picked point: its pixel and its machine position.
void PlaceAtPoint(TLocalOrigin& origin, const TPoint2D& point) {
    origin = TLocalOrigin();
    origin.Color = clRed;
    origin.PixelX = point.PixelX;
    origin.PixelY = point.PixelY;
    origin.GlobalX = point.GlobalX;
    origin.GlobalY = point.GlobalY;
}

// Callers subtract an offset from the pick's number, so k may arrive negative; that and a number
// past the end both give null. The result points into the container and holds only while that is
// unchanged.
template <class Points> const TPoint2D* PointAt(const Points& points, long long k) {
    return k >= 0 && k < static_cast<long long>(points.size()) ? &points[static_cast<std::size_t>(k)] : nullptr;
}

} // namespace

// The evaluators of kinds 55 to 60, translation and rotation start here, so each builds on an
// unrotated grid and an empty PointTables. The table is emptied even when there is no measuring
// set. Because of that clearing, picks must be loaded after this call, never before it.
void TAutoInspection::ResetToMachineFrame() {
    PointTables.clear();
    if (!MeasuringSet) return;
    TGeometricSet& set = *MeasuringSet;
    const TGeometricSet::TViewScope scope(set);
    set.Grid.SetMode(TGridMode::None);
    set.Grid.RotOrigin.SetAngle(0.0);
    set.ResetCoordinateSystem();
    set.FitView();
    set.ShowSelectedResult();
}

// Evaluators call this while their own view scope is still open, so the scope inside
// ResetToMachineFrame nests in it. The picks already loaded are dropped too.
void TAutoInspection::EndEvaluationEarly() {
    ResetToMachineFrame();
}

// Step picks number elements within one pass of the program, while the set may hold several passes
// of ElementTotal elements each. The shift moves them to the last pass, and a partly filled one
// counts: with 5 per pass and 10 elements the shift is 5, so pick 2 becomes element 7; with 11
// elements the shift is 10. When ElementTotal is 0 nothing is loaded, and the evaluators then find
// no point and end in the machine frame.
void TAutoInspection::LoadStepPoints(const TAutoMethodInspection& step) {
    const long long r = ElementTotal;
    if (r <= 0 || !MeasuringSet) return;
    const long long c = static_cast<long long>(MeasuringSet->Elements.size());
    const long long shift = r * ((c + r - 1) / r - 1);
    for (TObjectPointTable entry : step.PointTable) {
        const long long index = entry.ElementIndex + shift;
        // An index out of range is kept as -1 instead of being skipped, so the later picks keep
        // their positions in the table. An empty set gives a shift of -ElementTotal, which makes
        // the picks of one pass negative.
        entry.ElementIndex = index >= 0 && index <= INT32_MAX ? static_cast<std::int32_t>(index) : -1;
        PointTables.push_back(entry);
    }
}

// i is the position of the pick in the table, not an element number. The pointer leads into the
// live element, so the evaluators see its current position, and it must not be kept once the set
// changes.
const TPoint2D* TAutoInspection::GetTablePoint(int i) const {
    if (!MeasuringSet || i < 0 || i >= static_cast<int>(PointTables.size())) return nullptr;
    const TObjectPointTable& entry = PointTables[static_cast<std::size_t>(i)];
    const TElement* element = MeasuringSet->ElementAt(entry.ElementIndex);
    return element ? ElementPoint(*element, entry.PointIndex) : nullptr;
}

const TPoint2D* TAutoInspection::ElementPoint(const TElement& elementRef, long long k) {
    const TElement* element = &elementRef;
    const std::string name = element->GetName();
    // These elements are themselves the point, so k is not looked at.
    if (name == "Point2D" || name == "TwoLineCrossPoint") return dynamic_cast<const TPoint2D*>(element);
    if (name == "Line" || name == "RegressionLine") {
        const auto* line = dynamic_cast<const TLine*>(element);
        if (!line) return nullptr;
        if (k == 0) return &line->StartPoint;
        if (k == 1) return &line->EndPoint;
        const auto* regression = dynamic_cast<const TRegressionLine*>(element);
        // A plain line has no points beyond its ends: 2 or more gives null there.
        return name == "RegressionLine" && regression ? PointAt(regression->InputPoints, k - 2) : nullptr;
    }
    if (name == "Circle" || name == "Arc") {
        const auto* curve = dynamic_cast<const TCentredCurve*>(element);
        if (!curve) return nullptr;
        return k == 0 ? &curve->Center : PointAt(curve->Points, k - 1);
    }
    if (name == "Ellipse") {
        const auto* ellipse = dynamic_cast<const TEllipse*>(element);
        if (!ellipse) return nullptr;
        return k == 0 ? &ellipse->Center : PointAt(ellipse->GetPoints(), k - 1);
    }
    if (name == "Point2DCollect") {
        const auto* group = dynamic_cast<const TPoint2DCollect*>(element);
        return group && k >= 0 && k < group->GetCount() ? group->GetPoints() + k : nullptr;
    }
    // A spline has no centre, so its numbers start directly at its first point.
    if (name == "BSpline") {
        const auto* spline = dynamic_cast<const TBSpline*>(element);
        return spline ? PointAt(spline->GetPoints(), k) : nullptr;
    }
    if (name == "ParallelLine") {
        const auto* pair = dynamic_cast<const TParallelLine*>(element);
        if (!pair) return nullptr;
        switch (k) {
        case 0: return &pair->FirstLine.StartPoint;
        case 1: return &pair->FirstLine.EndPoint;
        case 2: return &pair->SecondLine.StartPoint;
        case 3: return &pair->SecondLine.EndPoint;
        default: return nullptr;
        }
    }
    return nullptr;
}

void TAutoInspection::EvaluateTranslateStep(TAutoMethodInspection& step) {
    ResetToMachineFrame();
    if (!MeasuringSet) return;
    TGeometricSet& set = *MeasuringSet;
    const TGeometricSet::TViewScope scope(set);
    LoadStepPoints(step);
    // The world origin is anchored at the grid's current origin pixel before the part origin is
    // set, so both origins are placed afresh.
    const TPoint pixel = set.Grid.GetOriginPixel();
    PlaceAtPixel(set.Grid.WorldOrigin, pixel.x, pixel.y, set.Grid);
    set.MeasureMode = 1002;
    const TPoint2D* p0 = GetTablePoint(0);
    if (!p0) return EndEvaluationEarly();
    // The mode changes only once the pick is known to exist, so a failed pick never leaves a
    // translated grid without a part origin.
    set.Grid.SetMode(TGridMode::Translated);
    PlaceAtPoint(set.Grid.PartOrigin, *p0);
    set.FitView();
    set.ShowSelectedResult();
    PointTables.clear();
}

void TAutoInspection::EvaluateRotateStep(TAutoMethodInspection& step) {
    ResetToMachineFrame();
    if (!MeasuringSet) return;
    TGeometricSet& set = *MeasuringSet;
    const TGeometricSet::TViewScope scope(set);
    LoadStepPoints(step);
    set.Grid.SetOriginPixel(set.Grid.WorldOrigin.PixelX, set.Grid.WorldOrigin.PixelY);
    set.MeasureMode = 1003;
    const TPoint2D* p0 = GetTablePoint(0);
    const TPoint2D* p1 = GetTablePoint(1);
    if (!p0 || !p1) return EndEvaluationEarly();
    // The negated direction turns the picked axis onto +X: points running at 30 degrees give -30.
    // The order of the picks matters, as swapping them reverses the axis.
    const double a = -Direction(*p0, *p1);
    // Kept in the step because a later pan step copies it from here.
    step.AxisAngle = a;
    set.Grid.SetMode(TGridMode::Rotated);
    // The rotation is about machine zero; neither picked point becomes the origin. The pixel is
    // derived from these coordinates, so they are set first.
    set.Grid.RotOrigin.GlobalX = 0.0;
    set.Grid.RotOrigin.GlobalY = 0.0;
    set.Grid.RotOrigin.GlobalToPixelRaw(&set.Grid);
    set.Grid.RotOrigin.SetAngle(a);
    set.FitView();
    set.ShowSelectedResult();
    PointTables.clear();
}

void TAutoInspection::EvaluatePointLineTransform1Step(TAutoMethodInspection& step) {
    EvaluateRotatedFrameStep(step, 55);
}
void TAutoInspection::EvaluateTwoPointsMidpointStep(TAutoMethodInspection& step) {
    EvaluateRotatedFrameStep(step, 56);
}
void TAutoInspection::EvaluatePointLineTransform2Step(TAutoMethodInspection& step) {
    EvaluateRotatedFrameStep(step, 57);
}
void TAutoInspection::EvaluateTwoLinesIntersectionStep(TAutoMethodInspection& step) {
    EvaluateRotatedFrameStep(step, 58);
}
void TAutoInspection::Evaluate2PointsFormXStep(TAutoMethodInspection& step) {
    EvaluateRotatedFrameStep(step, 59);
}
void TAutoInspection::Evaluate2PointsFormYStep(TAutoMethodInspection& step) {
    EvaluateRotatedFrameStep(step, 60);
}

void TAutoInspection::EvaluateRotatedFrameStep(TAutoMethodInspection& step, int kind) {
    ResetToMachineFrame();
    if (!MeasuringSet || kind < 55 || kind > 60) return;
    TGeometricSet& set = *MeasuringSet;
    const TGeometricSet::TViewScope scope(set);
    TGrid& grid = set.Grid;
    LoadStepPoints(step);
    const TPoint pixel = grid.GetOriginPixel();
    PlaceAtPixel(grid.WorldOrigin, pixel.x, pixel.y, grid);
    // The mode follows the kind: 55 gives 1004 and 60 gives 1009, in one series with the 1002 of
    // the translation and the 1003 of the rotation.
    set.MeasureMode = static_cast<std::int16_t>(1002 + kind - 53);

    // Two lines need four points, a point with a line needs three, and the remaining kinds need
    // two. All are looked up before the grid is touched, so a missing one ends the evaluation with
    // no half-built frame.
    const int needed = kind == 58 ? 4 : kind == 55 || kind == 57 ? 3 : 2;
    const TPoint2D* p[4] = {};
    for (int i = 0; i < needed; ++i)
        if (!(p[i] = GetTablePoint(i))) return EndEvaluationEarly();

    // The axis runs along work line A: from p1 to p2 for the point-and-line kinds, else from p0.
    TLine& lineA = set.WorkLineA;
    // For these kinds p0 is the separate point, and the line follows as p1 and p2.
    const bool pointAndLine = kind == 55 || kind == 57;
    lineA.SetStartPoint(*p[pointAndLine ? 1 : 0]);
    lineA.SetEndPoint(*p[pointAndLine ? 2 : 1]);
    double a = -Direction(lineA.StartPoint, lineA.EndPoint);
    double ox = 0.0, oy = 0.0;
    switch (kind) {
    case 55:
        if (!set.WorkPointLineDis.Compute(*p[0], lineA)) return EndEvaluationEarly();
        ox = set.WorkPointLineDis.EndPoint.GlobalX, oy = set.WorkPointLineDis.EndPoint.GlobalY;
        break;
    case 56:
        // Only the ends were set, so the middle point has to be brought up to date before it is
        // read.
        lineA.UpdateMiddlePoint();
        ox = lineA.MiddlePoint.GlobalX, oy = lineA.MiddlePoint.GlobalY;
        break;
    case 57:
        // The separate point itself is the origin here; the line gives only the direction.
        ox = p[0]->GlobalX, oy = p[0]->GlobalY;
        break;
    case 58: {
        // The second line serves only to find the crossing; the axis stays that of line A.
        TLine& lineB = set.WorkLineB;
        lineB.SetStartPoint(*p[2]);
        lineB.SetEndPoint(*p[3]);
        // The crossing refuses lines of stored length 0, and only the ends were set.
        lineA.SetLength(1.0);
        lineB.SetLength(1.0);
        // Lines that do not cross give no origin: never a frame at a stale crossing point.
        if (!set.WorkTwoLineCrossPoint.Intersect(lineA, lineB)) return EndEvaluationEarly();
        ox = set.WorkTwoLineCrossPoint.GlobalX, oy = set.WorkTwoLineCrossPoint.GlobalY;
        break;
    }
    case 60:
        // With the points running straight up, a is about -90 degrees and this brings it to about
        // 0, so the frame is not turned. The origin is then the start point, as for kind 59.
        a += kQuarterTurn;
        [[fallthrough]];
    default:
        ox = lineA.StartPoint.GlobalX, oy = lineA.StartPoint.GlobalY;
        break;
    }
    // The angle stored is that of the picks alone. The step's extra setup angle is added only for
    // the grid, so a pan step that copies AxisAngle does not receive it.
    step.AxisAngle = a;
    grid.SetMode(TGridMode::RotatedTranslated);
    grid.Recompute = true;
    grid.RotOrigin.GlobalX = ox;
    grid.RotOrigin.GlobalY = oy;
    grid.RotOrigin.SetAngle(a + step.CoordinateSetup.Angle);
    // The step's shift in machine millimetres, the grid's in the part's unit.
    grid.Offset = set.InchUnits ? step.CoordinateSetup.Scaled(TUnitScale::ToInch()) : step.CoordinateSetup;
    set.ConvertPendingOrigin();
    set.FitView();
    set.ApplyCoordinateSystem();
    // The shift belongs to this step alone and must stay set until the coordinate system has been
    // applied; clearing it afterwards keeps it out of the next evaluation.
    grid.Offset = TCoordinateSetup();
    set.ShowSelectedResult();
    PointTables.clear();
}

void TAutoInspection::EvaluatePanAfterRotateStep(TAutoMethodInspection& step) {
    PointTables.clear();
    // The angle of the nearest earlier frame of kinds 53 to 60 (step 0 is never one).
    const auto* first = Steps.data();
    // The search needs the step's place in the program, so it runs only for a record that lies
    // inside Steps. A separate copy keeps the AxisAngle it came with.
    if (&step >= first && &step < first + Steps.size()) {
        // The nearest frame wins: for a pan at index 7 with frames at 3 and 5, the angle of 5 is
        // taken. If none is found the angle stays as it was.
        for (std::ptrdiff_t j = &step - first - 1; j >= 1; --j)
            if (Steps[static_cast<std::size_t>(j)].Kind >= 53 && Steps[static_cast<std::size_t>(j)].Kind <= 60) {
                step.AxisAngle = Steps[static_cast<std::size_t>(j)].AxisAngle;
                break;
            }
    }
    if (!MeasuringSet) return;
    TGeometricSet& set = *MeasuringSet;
    const TGeometricSet::TViewScope scope(set);
    TGrid& grid = set.Grid;
    LoadStepPoints(step);
    set.MeasureMode = 1010;
    // The grid is reset here line by line because ResetToMachineFrame would also empty the picks
    // just loaded.
    grid.SetMode(TGridMode::None);
    grid.RotOrigin.SetAngle(0.0);
    set.ResetCoordinateSystem();
    set.FitView();
    const TPoint2D* p0 = GetTablePoint(0);
    if (!p0) return EndEvaluationEarly();
    // The first flag set decides which kind of frame is rebuilt at the new point; with none set
    // the machine frame stays.
    if (step.PanTranslated) {
        grid.Translated = true;
        PlaceAtPoint(grid.PartOrigin, *p0);
    } else if (step.PanRotated) {
        grid.Rotated = true;
        // As in the rotation step, the turn is about machine zero; the pick has to exist but does
        // not move the origin.
        grid.RotOrigin.GlobalX = 0.0;
        grid.RotOrigin.GlobalY = 0.0;
        grid.RotOrigin.GlobalToPixelRaw(&grid);
        grid.RotOrigin.SetAngle(step.AxisAngle);
    } else if (step.PanRotatedTranslated) {
        grid.RotatedTranslated = true;
        grid.Recompute = true;
        grid.RotOrigin.GlobalX = p0->GlobalX;
        grid.RotOrigin.GlobalY = p0->GlobalY;
        grid.RotOrigin.PixelX = p0->PixelX;
        grid.RotOrigin.PixelY = p0->PixelY;
        grid.RotOrigin.SetAngle(step.AxisAngle);
        // Called after the position, pixel and angle are all in place, since it works on the
        // pending origin they describe.
        set.ConvertPendingOrigin();
    }
    set.FitView();
    set.ShowSelectedResult();
    PointTables.clear();
}
