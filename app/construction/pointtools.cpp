// The point, line and circle tools (modes 0, 1 and 2): a new element from one, two or N picked
// points.

#include "picking.h"

void TGeometricSet::ConstructPoint(int x, int y) {
    const TViewScope scope(*this);
    const TPicking pick(*this, x, y);
    TPoint2D input;
    if (!pick.TakePoint(input)) return;
    // The pixel is copied, not recomputed: the new point lies exactly where the input was drawn.
    pick.Show(AppendShaped(WorkPoint2D, pick.Canvas(), *this, [&](TPoint2D& point) {
        point.SetX(input.GetX());
        point.SetY(input.GetY());
        point.SetPixelX(input.GetPixelX());
        point.SetPixelY(input.GetPixelY());
        point.UpdateRealBox();
        point.UpdatePixelBox();
        return true;
    }));
}

void TGeometricSet::ConstructLine(int x, int y) {
    const TViewScope scope(*this);
    const TPicking pick(*this, x, y);
    ++PointsTaken;
    // The first point is gone (the list was emptied elsewhere): this pick starts again.
    if (PointsTaken == 2 && InputPoints.empty()) PointsTaken = 1;
    TPoint2D input;
    if (PointsTaken == 1) {
        if (!pick.TakePoint(input, true)) {
            PointsTaken = 0;
            return;
        }
        // Room for both points, so the second does not move the first: a point copy takes the
        // name "Point2D", and the first may carry "TwoLineCrossPoint".
        InputPoints.reserve(2);
        pick.KeepInputPoint(input);
        pick.Prompt(1, 2, ":0/1");
        return;
    }
    if (PointsTaken != 2) return;
    const bool hit = pick.TakePoint(input, true);
    // Two points are told apart by their pixels only.
    const bool samePixel = hit && input.SamePixel(InputPoints.front());
    if (!hit || samePixel) {
        PointsTaken = 1;
        pick.Prompt(1, 2, ":0/1");
        if (samePixel) ShowTableMessage(kMsgSameInputPoint);
        return;
    }
    pick.KeepInputPoint(input);
    const bool appended = AppendShaped(WorkLine, pick.Canvas(), *this, [&](TLine& line) {
        CopyWholePoint(line.StartPoint, InputPoints[0]);
        CopyWholePoint(line.EndPoint, InputPoints[1]);
        line.UpdateMiddlePoint();
        line.UpdateLengthAndDeltas();
        line.GlobalToPixel(&Grid);
        line.UpdateRealBox();
        line.UpdatePixelBox();
        return true;
    });
    pick.EndPoints();
    pick.Show(appended);
    pick.Prompt(0, 2, ":0/1");
}

void TGeometricSet::ConstructCircle(int x, int y) {
    const TViewScope scope(*this);
    const TPicking pick(*this, x, y);
    const auto prompt = [&] { pick.Prompt(PointsTaken, PointsNeeded, ":0/1"); };
    if (pick.TakeCountedPoint(prompt) != TPicking::TStep::Complete) return;
    if (pick.FitCircle() == TPicking::TFit::Fitted) pick.AppendFittedCircle();
    pick.EndPoints();
    prompt();
}
