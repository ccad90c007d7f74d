#include "autoinspection.h"

#include "canvas.h"
#include "geometry.h"
#include "image.h"
#include "imagelist.h"

namespace {

bool HasStep(const std::vector<TAutoMethodInspection>& steps, std::size_t index) {
    return index < steps.size();
}

// The direction of a recorded line, from its start to its end point.
void LineDirection(const TImgLine& line, double& dx, double& dy) {
    dx = line.EndPoint.RealX - line.StartPoint.RealX;
    dy = line.EndPoint.RealY - line.StartPoint.RealY;
}

} // namespace

void TAutoInspection::ComputeLineStepAngle() {
    if (Steps.empty()) return;
    double dx = 0, dy = 0;
    switch (Steps[0].Kind) {
    case 1003:
        if (!HasStep(Steps, 2)) return;
        dx = Steps[2].RefX - Steps[1].RefX;
        dy = Steps[2].RefY - Steps[1].RefY;
        break;
    case 1006:
    case 1012:
        if (!HasStep(Steps, 2)) return;
        LineDirection(Steps[2].ImageLine, dx, dy);
        break;
    case 1009:
        if (!HasStep(Steps, 1)) return;
        LineDirection(Steps[1].ImageLine, dx, dy);
        break;
    default:
        return;
    }
    Steps[1].FrameAngle = VectorAngle(dx, dy);
}

int TAutoInspection::DirectionIcon(double x, double y) {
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
