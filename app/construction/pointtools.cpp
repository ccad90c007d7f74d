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
    // A missed first point leaves the prompt as it was.
    const auto prompt = [&] {
        if (PointsTaken == 1) pick.Prompt(1, 2, ":0/1");
    };
    TLine* made = nullptr;
    if (pick.TakeLinePoints(prompt, made, true, true) == TPicking::TStep::Complete) pick.Prompt(0, 2, ":0/1");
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
