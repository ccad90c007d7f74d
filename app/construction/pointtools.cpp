// The point, line and circle tools (modes 0, 1 and 2): a new element from one, two or N picked
// points.

#include "picking.h"

void TGeometricSet::ConstructPoint(int x, int y) {
    const TViewScope scope(*this);
    const TPicking pick(*this, x, y);
    TPoint2D input;
    if (!pick.TakePoint(input)) return;
    // The pixel is copied, not recomputed: the new point lies exactly where the input was drawn.
    const bool appended = AppendShaped(WorkPoint2D, pick.Canvas(), *this, [&](TPoint2D& point) {
        point.SetX(input.GetX());
        point.SetY(input.GetY());
        point.SetPixelX(input.GetPixelX());
        point.SetPixelY(input.GetPixelY());
        point.UpdateRealBox();
        point.UpdatePixelBox();
        return true;
    });
    pick.Finish(appended, 32, input.HitPart);
}

void TGeometricSet::ConstructLine(int x, int y) {
    const TViewScope scope(*this);
    const TPicking pick(*this, x, y);
    // A missed first point leaves the prompt as it was.
    const auto prompt = [&] {
        if (PointsTaken == 1) pick.Prompt(1, 2, ":0/1");
    };
    if (pick.TakeLinePoints(prompt, true, true) != TPicking::TStep::Complete) return;
    const int lastPart = InputPoints.back().HitPart;
    const bool appended = AppendShaped(WorkLine, pick.Canvas(), *this, [&](TLine& line) {
        pick.ShapeLineThroughInputPoints(line, true);
        return true;
    });
    pick.EndPoints();
    pick.Finish(appended, 33, lastPart);
    pick.Prompt(0, 2, ":0/1");
}

void TGeometricSet::ConstructCircle(int x, int y) {
    const TViewScope scope(*this);
    const TPicking pick(*this, x, y);
    const auto prompt = [&] { pick.Prompt(PointsTaken, PointsNeeded, ":0/1"); };
    if (pick.TakeCountedPoint(prompt) != TPicking::TStep::Complete) return;
    pick.EndWith(pick.FitCircle() == TPicking::TFit::Fitted && pick.AppendCopy(WorkCircle), 34, prompt);
}
