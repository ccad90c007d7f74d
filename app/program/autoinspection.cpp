/*
 * Works out the axis angle of the latest reference-frame definition taken from two elements, and
 * draws the replay aids on the live image. The angle is read from the steps that follow the
 * definition in Steps and is stored in the first of them. For replay, DrawReplayOverlay draws the
 * arrow through DirectionSector and then a blinking target, counting its calls in BlinkCounter, so
 * it has to be called once per live frame for the blink and the target count to hold.
 */
#include "autoinspection.h"

#include "canvas.h"
#include "geometry.h"
#include "image.h"
#include "imagelist.h"

namespace {

bool HasStep(const std::vector<TAutoMethodInspection>& steps, std::size_t index) {
    return index < steps.size();
}

// The reference-frame definitions whose two captured elements give an axis.
bool IsTwoElementDefinition(int kind) {
    return kind == 1003 || kind == 1006 || kind == 1009 || kind == 1012;
}

// The direction of a recorded line, from its start to its end point.
void LineDirection(const TImgLine& line, double& dx, double& dy) {
    dx = line.EndPoint.RealX - line.StartPoint.RealX;
    dy = line.EndPoint.RealY - line.StartPoint.RealY;
}

} // namespace

void TAutoInspection::ComputeLineStepAngle() {
    // The definition just completed is the last one: a program may define its frame again.
    std::size_t d = Steps.size();
    while (d > 0 && !IsTwoElementDefinition(Steps[d - 1].Kind))
        --d;
    if (d == 0) return;
    // d is one past the definition, so it already names the first capture: a definition at index 4
    // gives first 5 and second 6.
    const std::size_t first = d, second = d + 1;
    double dx = 0, dy = 0;
    switch (Steps[d - 1].Kind) {
    case 1003:
        if (!HasStep(Steps, second)) return;
        dx = Steps[second].RefX - Steps[first].RefX;
        dy = Steps[second].RefY - Steps[first].RefY;
        break;
    case 1006:
    case 1012:
        if (!HasStep(Steps, second)) return;
        LineDirection(Steps[second].ImageLine, dx, dy);
        break;
    default: // 1009
        if (!HasStep(Steps, first)) return;
        LineDirection(Steps[first].ImageLine, dx, dy);
        break;
    }
    // The angle goes to the first capture even when the second one's line gave the direction.
    Steps[first].FrameAngle = VectorAngle(dx, dy);
}

int TAutoInspection::DirectionIcon(double x, double y) {
    // Radians to degrees: (1, 1) gives 45 and so icon 1, (1, 0) gives 0 and icon 2. Straight up,
    // 67.5 to 112.5, matches no test and falls through to icon 0.
    const double a = VectorAngle(x, y) * 0.31830988619288864 * 180.0;
    if ((a >= 337.5 && a < 360.0) || (a >= 0.0 && a < 22.5)) return 2;
    if (a >= 22.5 && a < 67.5) return 1;
    if (a >= 112.5 && a < 157.5) return 7;
    if (a >= 157.5 && a < 202.5) return 6;
    if (a >= 202.5 && a < 247.5) return 5;
    if (a >= 247.5 && a < 292.5) return 4;
    if (a >= 292.5 && a < 337.5) return 3;
    return 0;
}

void TAutoInspection::DirectionSector() {
    if (!LiveImage || !ArrowIcons) return;
    const int x = static_cast<int>(LiveImage->Width() * 0.5 - 16);
    const int y = static_cast<int>(LiveImage->Height() * 0.5 - 16);
    ArrowIcons->Draw(*LiveImage->Canvas(), x, y, DirectionIcon(DirectionX, DirectionY));
}

void TAutoInspection::DrawReplayOverlay(int targetCount) {
    if (!LiveImage || !ArrowIcons) return;
    if (ReplayOverlay) DirectionSector();
    if (!ReplayBlink) return;
    ++BlinkCounter;
    TCanvas& canvas = *LiveImage->Canvas();
    const int x = static_cast<int>(LiveImage->Width() * 0.5);
    const int y = static_cast<int>(LiveImage->Height() * 0.5);
    canvas.Pen.Mode = pmCopy;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Width = 3;
    // Counts 1 to 3 are lime, 4 to 6 blue, and 7 is lime again.
    canvas.Pen.Color = (BlinkCounter - 1) % 6 < 3 ? clLime : clBlue;
    canvas.Brush.Style = bsClear;
    canvas.Ellipse(x - 20, y - 20, x + 20, y + 20);
    canvas.Pen.Width = 1;
    ArrowIcons->Draw(canvas, x - 16, y - 16, 8);
    if (ReplayBlinkStop && BlinkCounter == targetCount) ReplayTargetReached = 1;
}
