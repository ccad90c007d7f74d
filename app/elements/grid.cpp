/*
 * Places the origins of the part and machine frames in pixels and draws their axis arrows for the
 * mode in force. A drag enters through ApplyDrag, which shifts the origins and the image origin;
 * MoveOriginTo then runs PlaceOrigin and Draw, in that order. TLocal draws the part arrows
 * unturned, while the grid draws the machine arrows, turned by the rotated origin's angle in the
 * two rotated modes. Placing and drawing share the origins' pixel fields, so Draw relies on an
 * earlier placement, except that in Rotated mode it refreshes RotOrigin itself.
 */
#include "grid.h"

#include "image.h"
#include "textio.h"

#include <cmath>

namespace {

// Each arrow table is one continuous stroke: tail, tip, one barb, the other barb, tip again. The
// last three segments close the arrowhead.
struct Vertex {
    int x, y;
};

// Part frame arrows, relative to the origin's pixel position (Y downward).
constexpr Vertex kPartX[] = {{-5, 0}, {50, 0}, {40, 5}, {40, -5}, {50, 0}};
constexpr Vertex kPartY[] = {{0, 5}, {0, -50}, {5, -40}, {-5, -40}, {0, -50}};
// Machine frame arrows and labels.
constexpr Vertex kMachineX[] = {{-10, 0}, {40, 0}, {30, 5}, {30, -5}, {40, 0}};
constexpr Vertex kMachineY[] = {{0, 5}, {0, -40}, {5, -30}, {-5, -30}, {0, -40}};

// The sum is formed in long long, so an origin near the int limits cannot overflow before
// ClampPixel sees it.
TPoint Place(int cx, int cy, Vertex v) {
    return {ClampPixel(static_cast<long long>(cx) + v.x), ClampPixel(static_cast<long long>(cy) + v.y)};
}

template <std::size_t N> void Polyline(TCanvas* canvas, const Vertex (&vertices)[N], auto place) {
    const TPoint first = place(vertices[0]);
    canvas->MoveTo(first.x, first.y);
    for (std::size_t i = 1; i < N; ++i) {
        const TPoint p = place(vertices[i]);
        canvas->LineTo(p.x, p.y);
    }
}

void SetAxesPen(TCanvas* canvas) {
    canvas->Pen.Style = psSolid;
    canvas->Pen.Color = clGreen;
    canvas->Pen.Width = 1;
    canvas->Brush.Style = bsClear;
}

} // namespace

// Ignores any rotation and leaves its own pen on the canvas, so a caller that draws on must set
// the pen again.
void TLocal::DrawAxes(TCanvas* canvas, TGrid*) const {
    if (!canvas) return;
    canvas->Pen.Style = PenStyle;
    canvas->Pen.Color = Color;
    canvas->Pen.Width = 1;
    canvas->Brush.Style = bsClear;
    const auto place = [this](Vertex v) { return Place(PixelX, PixelY, v); };
    Polyline(canvas, kPartX, place);
    Polyline(canvas, kPartY, place);
    const TPoint o = place({-10, 0}), x = place({35, 1}), y = place({-10, -42});
    canvas->TextOut(o.x, o.y, "o");
    canvas->TextOut(x.x, x.y, "x");
    canvas->TextOut(y.x, y.y, "y");
}

void TRotLocalOrigin::Write(std::ostream& out) const {
    TPoint2D::Write(out);
    tavro::WriteLine(out, Angle);
}

// Reads in the order Write uses. Both parts go into temporaries first, so a bad angle leaves the
// point unchanged too.
void TRotLocalOrigin::Read(std::istream& in) {
    TextForm text;
    double angle = 0.0;
    if (!ReadText(in, text) || !tavro::ReadNumber(in, angle)) return;
    ApplyText(text);
    Angle = angle;
}

TGridMode TGrid::Mode() const {
    if (Translated) return TGridMode::Translated;
    if (Rotated) return TGridMode::Rotated;
    if (RotatedTranslated) return TGridMode::RotatedTranslated;
    return TGridMode::None;
}

void TGrid::SetImages(TImage* first, TImage* second) {
    FirstImage = first;
    SecondImage = second;
}

void TGrid::PlaceOrigin(int x, int y) {
    OriginPixel = {x, y};
    // In the two translated modes x and y are only provisional: the pixel computed from the part
    // origin's global position replaces them. Rotated and None keep them.
    switch (Mode()) {
    case TGridMode::Translated:
        WorldOrigin.GlobalToPixelRaw(this);
        PartOrigin.GlobalToPixelRaw(this);
        OriginPixel = {PartOrigin.PixelX, PartOrigin.PixelY};
        break;
    case TGridMode::RotatedTranslated:
        WorldOrigin.GlobalToPixelRaw(this);
        RotOrigin.GlobalToPixelRaw(this);
        // Clearing the flag makes this a one-time step; otherwise every placement would turn and
        // shift the origin again. The pixel position copied below was computed before the turn and
        // shift.
        if (Recompute) {
            RotOrigin.GlobalToPixel(this);
            RotateXY(RotOrigin.Angle, RotOrigin.GlobalX, RotOrigin.GlobalY, RotOrigin.GlobalX,
                     RotOrigin.GlobalY);
            RotOrigin.GlobalX += Offset.X;
            RotOrigin.GlobalY += Offset.Y;
            Recompute = false;
        }
        OriginPixel = {RotOrigin.PixelX, RotOrigin.PixelY};
        break;
    case TGridMode::Rotated:
    case TGridMode::None:
        break;
    }
}

void TGrid::DrawMachineAxes(TCanvas* canvas, int cx, int cy, bool turned) const {
    const double a = turned ? RotOrigin.Angle : 0.0, c = std::cos(a), s = std::sin(a);
    const auto place = [&](Vertex v) -> TPoint {
        if (!turned) return Place(cx, cy, v);
        int dx = 0, dy = 0;
        // Pixel Y points down, so a positive angle turns the arrows counterclockwise on screen: at
        // a quarter turn (c about 0, s = 1) the tip {40, 0} lands at {0, -40}, straight up. Label
        // positions turn as well, the letters do not.
        ToPixel(v.x * c + v.y * s, dx);
        ToPixel(-v.x * s + v.y * c, dy);
        return Place(cx, cy, {dx, dy});
    };
    Polyline(canvas, kMachineX, place);
    Polyline(canvas, kMachineY, place);
    const TPoint o = place({-16, 0}), x = place({35, 1}), y = place({-16, -46});
    canvas->TextOut(o.x, o.y, "wo");
    canvas->TextOut(x.x, x.y, "wx");
    canvas->TextOut(y.x, y.y, "wy");
}

void TGrid::Draw(TCanvas* canvas) {
    const TGridMode mode = Mode();
    // The rotated frame's origin follows the view even while the axes are hidden.
    if (mode == TGridMode::Rotated) RotOrigin.GlobalToPixelRaw(this);
    if (!canvas) return;
    SetAxesPen(canvas);
    const TColor fontColor = canvas->Font.Color;
    canvas->Font.Color = clWhite;
    if (ShowCoordinateSystem) {
        switch (mode) {
        case TGridMode::Rotated:
            RotOrigin.DrawAxes(canvas, this);
            // DrawAxes left the part origin's pen and colour behind; without this the machine axes
            // would take them over.
            SetAxesPen(canvas);
            DrawMachineAxes(canvas, OriginPixel.x, OriginPixel.y, true);
            break;
        case TGridMode::RotatedTranslated:
            RotOrigin.DrawAxes(canvas, this);
            SetAxesPen(canvas);
            DrawMachineAxes(canvas, WorldOrigin.PixelX, WorldOrigin.PixelY, true);
            break;
        case TGridMode::None:
            DrawMachineAxes(canvas, OriginPixel.x, OriginPixel.y, false);
            break;
        case TGridMode::Translated:
            PartOrigin.DrawAxes(canvas, this);
            SetAxesPen(canvas);
            DrawMachineAxes(canvas, WorldOrigin.PixelX, WorldOrigin.PixelY, false);
            break;
        }
    }
    canvas->Font.Color = fontColor;
}

void TGrid::MoveOriginTo(int x, int y) {
    PlaceOrigin(x, y);
    // The null canvas makes Draw return early, but only after it has refreshed RotOrigin in
    // Rotated mode.
    if (FirstImage) Draw(DrawingHeld ? nullptr : FirstImage->Canvas());
}

// DragStart and DragEnd are left as they are, so a second call with the same values moves
// everything again. Dragging from (10, 10) to (25, 4) gives dx = 15 and dy = -6.
void TGrid::ApplyDrag() {
    const long long dx = static_cast<long long>(DragEnd.x) - DragStart.x;
    const long long dy = static_cast<long long>(DragEnd.y) - DragStart.y;
    const auto move = [&](TPoint2D& p) {
        p.PixelX = ClampPixel(p.PixelX + dx);
        p.PixelY = ClampPixel(p.PixelY + dy);
        p.UpdatePixelBox();
    };
    OriginPixel = {ClampPixel(OriginPixel.x + dx), ClampPixel(OriginPixel.y + dy)};
    switch (Mode()) {
    case TGridMode::Translated:
        move(PartOrigin);
        move(WorldOrigin);
        // Must come before MoveOriginTo, which places the origins again from their global
        // positions. With the machine origin at pixel (100, 200) the image origin becomes (-100,
        // 200) times PixelSize: X cancels going right, Y cancels going down.
        SetImageOrigin(-double(WorldOrigin.PixelX) * PixelSize, WorldOrigin.PixelY * PixelSize);
        MoveOriginTo(PartOrigin.PixelX, PartOrigin.PixelY);
        break;
    case TGridMode::RotatedTranslated:
        move(RotOrigin);
        move(WorldOrigin);
        SetImageOrigin(-double(WorldOrigin.PixelX) * PixelSize, WorldOrigin.PixelY * PixelSize);
        MoveOriginTo(RotOrigin.PixelX, RotOrigin.PixelY);
        break;
    default:
        // Neither mode shifts the part origin away from the machine origin, so OriginPixel stands
        // for both here.
        SetImageOrigin(-double(OriginPixel.x) * PixelSize, OriginPixel.y * PixelSize);
        MoveOriginTo(OriginPixel.x, OriginPixel.y);
        break;
    }
}
