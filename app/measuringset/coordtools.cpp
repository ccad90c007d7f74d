// The part coordinate-system tools: the operator's picks on the element drawing give an origin
// and a direction of the part X axis, which go into the set's grid; every element is then brought
// into the new part coordinates. Also the set's side of the coordinate commands.

#include "geometricset.h"

#include "constructed.h"
#include "geometry.h"

#include <algorithm>
#include <cmath>

namespace {

// Mode 1009 turns the X-axis direction by this, a little less than pi / 2, as it always did.
constexpr double kQuarterTurn = 1.57079632675;

constexpr int kMsgSameInputPoint = 1;
constexpr int kMsgNoIntersection = 8;

// Direction of the line from its start to its end.
double Direction(const TLine& line) {
    return VectorAngle(line.EndPoint.GlobalX - line.StartPoint.GlobalX,
                       line.EndPoint.GlobalY - line.StartPoint.GlobalY);
}

// Pixel and machine position of a pick, leaving the rest of the point as it is.
void TakePosition(TPoint2D& target, const TPoint2D& pick) {
    target.PixelX = pick.PixelX;
    target.PixelY = pick.PixelY;
    target.GlobalX = pick.GlobalX;
    target.GlobalY = pick.GlobalY;
}

} // namespace

bool TGeometricSet::TakeFramePick(int x, int y, int lineEnd, TPoint2D& pick) const {
    const TElement* element = ElementAt(PickedIndex);
    if (!element) return false;
    const std::string name = element->GetName();
    if (name == "Circle") {
        // The centre, wherever the click lies.
        const auto* circle = dynamic_cast<const TCircle*>(element);
        if (!circle) return false;
        pick = circle->Center;
        pick.HitPart = 0;
        return true;
    }
    if (x == -1 && y == -1 && name == "Line") {
        const auto* line = dynamic_cast<const TLine*>(element);
        if (!line) return false;
        pick = lineEnd == 0 ? line->StartPoint : line->EndPoint;
        pick.HitPart = lineEnd == 0 ? 0 : 1;
        return true;
    }
    const TPoint2D probe(x, y, clRed);
    return element->HitTest(probe, pick);
}

void TGeometricSet::TranslateCoordinateTool(int x, int y) {
    const TViewScope scope(*this);
    TPoint2D pick;
    if (!TakeFramePick(x, y, 0, pick)) {
        PointsTaken = 0;
        MeasureMode = IdleMode;
        return;
    }
    TakePosition(Grid.PartOrigin, pick);
    RecordFramePick(1, pick);
    FinishFrame();
    // A translation keeps the machine's axis directions.
    CommitFrameStep(53, 0.0);
}

void TGeometricSet::RotateCoordinateTool(int x, int y) {
    const TViewScope scope(*this);
    ++PointsTaken;
    if (PointsTaken > 2) return;
    TPoint2D pick;
    const bool second = PointsTaken == 2 && !InputPoints.empty();
    if (!TakeFramePick(x, y, second ? 1 : 0, pick)) {
        PointsTaken = second ? 1 : 0;
        return;
    }
    if (!second) {
        // A first pick, also when the input was emptied under a count of 1.
        InputPoints.assign(1, pick);
        InputPointsPicked = true;
        RecordFramePick(1, pick);
        PointsTaken = 1;
        return;
    }
    if (pick.SamePixel(InputPoints.front())) {
        PointsTaken = 1;
        ShowTableMessage(kMsgSameInputPoint);
        return;
    }
    InputPoints.push_back(pick);
    RecordFramePick(2, pick);
    const TPoint2D& p1 = InputPoints[0];
    const TPoint2D& p2 = InputPoints[1];
    const double theta = VectorAngle(p2.GlobalX - p1.GlobalX, p2.GlobalY - p1.GlobalY);
    Grid.RotOrigin.GlobalX = 0.0;
    Grid.RotOrigin.GlobalY = 0.0;
    Grid.RotOrigin.GlobalToPixelRaw(&Grid);
    Grid.RotOrigin.AddAngle(-theta);
    InputPoints.clear();
    PointsTaken = 0;
    FinishFrame();
    CommitFrameStep(54, -theta);
}

void TGeometricSet::PointLineTransform1Tool(int x, int y) {
    const TViewScope scope(*this);
    RunRotatedFrameTool(1004, x, y);
}

void TGeometricSet::TwoPointsMidpointTool(int x, int y) {
    const TViewScope scope(*this);
    RunRotatedFrameTool(1005, x, y);
}

void TGeometricSet::PointLineTransform2Tool(int x, int y) {
    const TViewScope scope(*this);
    RunRotatedFrameTool(1006, x, y);
}

void TGeometricSet::TwoLinesIntersectionTool(int x, int y) {
    const TViewScope scope(*this);
    RunRotatedFrameTool(1007, x, y);
}

void TGeometricSet::TwoPointsFormXTool(int x, int y) {
    const TViewScope scope(*this);
    RunRotatedFrameTool(1008, x, y);
}

void TGeometricSet::TwoPointsFormYTool(int x, int y) {
    const TViewScope scope(*this);
    RunRotatedFrameTool(1009, x, y);
}

void TGeometricSet::RunRotatedFrameTool(std::int16_t mode, int x, int y) {
    // Where each pick goes: the working point, or the start or end of work line A or B.
    enum Slot { Point, AStart, AEnd, BStart, BEnd };
    struct Tool {
        int picks;
        Slot targets[4];
        int refusedTo[4]; // the counter after a refused pick
    };
    static constexpr Tool kPointLine{3, {Point, AStart, AEnd}, {0, 1, 2}};
    static constexpr Tool kTwoPoints{2, {AStart, AEnd}, {0, 1}};
    static constexpr Tool kTwoLines{4, {AStart, AEnd, BStart, BEnd}, {0, 1, 0, 0}};
    const Tool& tool = mode == 1004 || mode == 1006 ? kPointLine : mode == 1007 ? kTwoLines : kTwoPoints;

    ++FramePickCount;
    const int n = FramePickCount;
    if (n < 1 || n > tool.picks) return;
    const std::size_t k = static_cast<std::size_t>(n - 1);
    const Slot slot = tool.targets[k];
    TPoint2D pick;
    if (!TakeFramePick(x, y, slot == AEnd || slot == BEnd ? 1 : 0, pick)) {
        FramePickCount = tool.refusedTo[k];
        return;
    }
    switch (slot) {
    case Point:
        WorkPoint2D = pick;
        break;
    case AStart:
        WorkLineA.SetStartPoint(pick);
        break;
    case AEnd:
        WorkLineA.SetEndPoint(pick);
        break;
    case BStart:
        WorkLineB.SetStartPoint(pick);
        break;
    case BEnd:
        WorkLineB.SetEndPoint(pick);
        break;
    }
    RecordFramePick(n, pick);
    if (n < tool.picks) return;

    FramePickCount = 0;
    // A frame that cannot be built records nothing; its picks start again.
    const auto noFrame = [&] { RecordStep.PointTable.clear(); };
    double fx = 0.0, fy = 0.0;
    double turn = -Direction(WorkLineA);
    switch (mode) {
    case 1004:
        if (!WorkPointLineDis.Compute(WorkPoint2D, WorkLineA)) return noFrame();
        fx = WorkPointLineDis.EndPoint.GlobalX, fy = WorkPointLineDis.EndPoint.GlobalY;
        break;
    case 1005:
        WorkLineA.UpdateMiddlePoint();
        fx = WorkLineA.MiddlePoint.GlobalX, fy = WorkLineA.MiddlePoint.GlobalY;
        break;
    case 1006:
        fx = WorkPoint2D.GlobalX, fy = WorkPoint2D.GlobalY;
        break;
    case 1007:
        // The crossing refuses lines of stored length 0, and the picks set only the ends.
        WorkLineA.SetLength(1.0);
        WorkLineB.SetLength(1.0);
        if (!WorkTwoLineCrossPoint.Intersect(WorkLineA, WorkLineB)) {
            // Never a frame at a stale point: the frame stays, the picks start again.
            ShowTableMessage(kMsgNoIntersection);
            return noFrame();
        }
        fx = WorkTwoLineCrossPoint.GlobalX, fy = WorkTwoLineCrossPoint.GlobalY;
        break;
    case 1009:
        turn += kQuarterTurn;
        [[fallthrough]];
    default:
        fx = WorkLineA.StartPoint.GlobalX, fy = WorkLineA.StartPoint.GlobalY;
        break;
    }
    Grid.Recompute = true;
    Grid.RotOrigin.GlobalX = fx;
    Grid.RotOrigin.GlobalY = fy;
    Grid.RotOrigin.AddAngle(turn + Grid.Offset.Angle);
    FinishFrame();
    // Modes 1004 to 1009 record kinds 55 to 60; the axis angle without the offset angle.
    CommitFrameStep(static_cast<std::int16_t>(55 + (mode - 1004)), turn);
}

void TGeometricSet::RePanTool(int x, int y) {
    const TViewScope scope(*this);
    TPoint2D pick;
    if (!TakeFramePick(x, y, 0, pick)) {
        PointsTaken = 0;
        return;
    }
    const bool translated = Grid.Translated, rotated = Grid.Rotated, both = Grid.RotatedTranslated;
    const double angle = Grid.RotOrigin.GetAngle();
    Grid.SetMode(TGridMode::None);
    Grid.RotOrigin.SetAngle(0.0);
    ResetCoordinateSystem();
    FitView();
    if (translated) {
        Grid.Translated = true;
        TakePosition(Grid.PartOrigin, pick);
    } else if (rotated) {
        Grid.Rotated = true;
        Grid.RotOrigin.GlobalX = 0.0;
        Grid.RotOrigin.GlobalY = 0.0;
        Grid.RotOrigin.GlobalToPixelRaw(&Grid);
        Grid.RotOrigin.SetAngle(angle);
    } else if (both) {
        Grid.RotatedTranslated = true;
        Grid.Recompute = true;
        Grid.RotOrigin.GlobalX = pick.GlobalX;
        Grid.RotOrigin.GlobalY = pick.GlobalY;
        Grid.RotOrigin.SetAngle(angle);
    }
    FinishFrame();
    // Every further pick moves the origin again.
    MeasureMode = 1010;
    if (IsRecording()) {
        RecordStep.PanTranslated = translated;
        RecordStep.PanRotated = rotated;
        RecordStep.PanRotatedTranslated = both;
        RecordFramePick(1, pick);
        CommitFrameStep(61, angle);
    }
}

void TGeometricSet::ConvertPendingOrigin() {
    if (!Grid.Recompute || Grid.Mode() != TGridMode::RotatedTranslated) return;
    const TPoint origin = Grid.GetOriginPixel();
    Grid.PlaceOrigin(origin.x, origin.y);
}

void TGeometricSet::FinishFrame() {
    ConvertPendingOrigin();
    FitView();
    ShowSelectedResult();
    MeasureMode = IdleMode;
    ApplyCoordinateSystem();
}

// The set's side of the coordinate commands

void TGeometricSet::StartCoordinateCommand(std::int16_t mode, const TCoordinateSetup* offset) {
    const TViewScope scope(*this);
    if (mode == 1010) {
        MeasureMode = mode;
        return;
    }
    if (mode < 1002 || mode > 1009) return;
    const bool rotatedFrame = mode >= 1004;
    if (rotatedFrame && offset) Grid.Offset = *offset;
    // The local origin starts at the drawn origin when the command's frame kind is new.
    if ((mode == 1002 && !Grid.Translated) || (rotatedFrame && !Grid.RotatedTranslated)) {
        const TPoint origin = Grid.GetOriginPixel();
        Grid.PartOrigin.PixelX = origin.x;
        Grid.PartOrigin.PixelY = origin.y;
        Grid.PartOrigin.PixelToGlobal(&Grid);
    } else if (mode == 1003 && (Grid.Translated || Grid.RotatedTranslated)) {
        Grid.SetOriginPixel(Grid.PartOrigin.PixelX, Grid.PartOrigin.PixelY);
    }
    MeasureMode = mode;
    if (mode == 1002) {
        Grid.SetMode(TGridMode::Translated);
    } else if (mode == 1003) {
        Grid.Rotated = true;
        Grid.RotatedTranslated = false;
    } else {
        Grid.SetMode(TGridMode::RotatedTranslated);
    }
    InputPoints.clear();
    PointsTaken = 0;
}

void TGeometricSet::ReturnToMachineFrame() {
    const TViewScope scope(*this);
    MeasureMode = IdleMode;
    Grid.SetMode(TGridMode::None);
    Grid.RotOrigin.SetAngle(0.0);
    ResetCoordinateSystem();
    InputPoints.clear();
    PointsTaken = 0;
    FramePickCount = 0;
    if (IsRecording()) {
        RecordStep.PointTable.clear();
        CommitFrameStep(52, 0.0);
    }
}

void TGeometricSet::RecordFramePick(int n, const TPoint2D& pick) {
    if (!IsRecording() || n < 1) return;
    std::vector<TObjectPointTable>& table = RecordStep.PointTable;
    table.resize(std::min(table.size(), static_cast<std::size_t>(n - 1)));
    table.push_back({PickedIndex, pick.HitPart});
}

void TGeometricSet::CommitFrameStep(std::int16_t kind, double axisAngle) {
    if (!IsRecording()) return;
    RecordStep.Kind = kind;
    RecordStep.AxisAngle = axisAngle;
    // The grid holds the shift in the part's unit, the program in machine millimetres.
    RecordStep.CoordinateSetup = InchUnits ? Grid.Offset.Scaled(TUnitScale::ToMillimetre()) : Grid.Offset;
    Document->CommitStep(RecordStep);
}
