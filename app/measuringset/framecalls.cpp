// The part frame read and set directly: element recall installs a part origin computed from a
// recalled element, and DXF import maps the drawing's part coordinates onto the machine.

#include "geometricset.h"

#include "geometry.h"

#include <cmath>

void TGeometricSet::GetRotatedOrigin(TImgPoint& origin, double& angle) const {
    const double a = Grid.RotOrigin.GetAngle(), c = std::cos(a), s = std::sin(a);
    const double x = Grid.RotOrigin.GlobalX, y = Grid.RotOrigin.GlobalY;
    origin.RealX = x * c + y * s;
    origin.RealY = -x * s + y * c;
    angle = a;
}

void TGeometricSet::SetPartOrigin(double x, double y, double angle) {
    const TViewScope scope(*this);
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(angle)) return;
    Grid.SetMode(TGridMode::RotatedTranslated);
    Grid.Recompute = true;
    Grid.RotOrigin.GlobalX = x;
    Grid.RotOrigin.GlobalY = y;
    // Replaced, not added to: a coordinate command chosen afterwards adds its turn to it.
    Grid.RotOrigin.SetAngle(angle);
    FinishFrame();
}

void TGeometricSet::SetPartOriginFromLine(double x, double y, double x1, double y1, double x2, double y2) {
    const TViewScope scope(*this);
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
    SetPartOrigin(x, y, -VectorAngle(x2 - x1, y2 - y1));
}

Matrix TGeometricSet::GetFrameMatrix() const {
    // By the frame kind that the elements' local coordinates follow, so the matrix inverts them
    // also while a rotate command left the translated flag set.
    double a = 0.0, x = 0.0, y = 0.0;
    if (Grid.IsRotatedMode()) {
        a = Grid.RotOrigin.GetAngle();
        x = Grid.RotOrigin.GlobalX;
        y = Grid.RotOrigin.GlobalY;
    } else if (Grid.Mode() == TGridMode::Translated) {
        x = Grid.PartOrigin.GlobalX;
        y = Grid.PartOrigin.GlobalY;
    }
    const double c = std::cos(a), s = std::sin(a);
    Matrix m(3, 3);
    m(0, 0) = c, m(0, 1) = -s, m(0, 2) = 0.0;
    m(1, 0) = s, m(1, 1) = c, m(1, 2) = 0.0;
    m(2, 0) = x * c + y * s, m(2, 1) = -x * s + y * c, m(2, 2) = 1.0;
    return m;
}
