#pragma once
// The part coordinate system: where the part frame lies in the machine frame (translated, rotated
// about the machine origin, or rotated and translated), where the element drawing's pixel (0, 0)
// lies in the machine frame, and the axis arrows drawn on the drawing. The measuring set's
// coordinate tools decide the mode; the grid only carries it.

#include "canvas.h"
#include "geometry.h"
#include "point2d.h"

#include <iosfwd>

class TImage;

// A point of the coordinate system; a point in every respect but its class and its axes.
class TLocal : public TPoint2D {
public:
    // The part frame's arrows and "o", "x", "y" labels at the point's pixel position, in its pen.
    void DrawAxes(TCanvas* canvas, TGrid* grid) const;
};

class TLocalOrigin : public TLocal {};

class TRotLocalOrigin : public TLocal {
public:
    // Rotation of the part frame: minus the direction of the part's X axis, radians.
    double Angle = 0.0;

    void SetAngle(double angle) { Angle = angle; }
    void AddAngle(double angle) { Angle += angle; }
    double GetAngle() const { return Angle; }

    // The point's text form followed by the angle.
    void Write(std::ostream& out) const override;
    void Read(std::istream& in) override;
};

enum class TGridMode { None, Translated, Rotated, RotatedTranslated };

class TGrid {
public:
    TLocalOrigin PartOrigin;   // origin of the translated part frame
    TLocalOrigin WorldOrigin;  // the machine origin; its pixel marks where the machine axes are drawn
    TRotLocalOrigin RotOrigin; // origin and angle of the rotated part frames
    bool Recompute = false;    // re-express RotOrigin in the rotated axes at the next placement
    bool Translated = false;
    bool Rotated = false; // rotated about the machine origin
    bool RotatedTranslated = false;
    TImage* FirstImage = nullptr;  // the element drawing, on which MoveOriginTo draws
    TImage* SecondImage = nullptr; // kept for the set (its hit map), not drawn on
    // While set, moving the origin draws nothing: a caller that draws the whole view afterwards
    // (loading a project) would only wipe the axes again.
    bool DrawingHeld = false;
    TPoint OriginPixel;            // where the axes are drawn
    TPoint DragStart;
    TPoint DragEnd;
    double ImageOriginX = 0.0; // global position of the drawing's pixel (0, 0)
    double ImageOriginY = 0.0;
    // Extra shift (X, Y) and turn (Angle) of the part frame, set by the measurement program's
    // coordinate steps; the shift is added when the rotated origin is re-expressed.
    TCoordinateSetup Offset;

    // The mode in force; a grid with several flags set (which the tools never leave) answers by
    // the first of translated, rotated, rotated and translated.
    TGridMode Mode() const;
    // Exactly the flag of the mode (none for the machine frame).
    void SetMode(TGridMode mode) {
        Translated = mode == TGridMode::Translated;
        Rotated = mode == TGridMode::Rotated;
        RotatedTranslated = mode == TGridMode::RotatedTranslated;
    }
    bool IsRotatedMode() const {
        const TGridMode mode = Mode();
        return mode == TGridMode::Rotated || mode == TGridMode::RotatedTranslated;
    }

    void SetImages(TImage* first, TImage* second);
    void SetOriginPixel(int x, int y) { OriginPixel = {x, y}; }
    // The origin pixel, and in the translated modes the origins' pixel positions from their
    // global positions; in rotated and translated mode a pending Recompute is done here.
    void PlaceOrigin(int x, int y);
    // Machine axes (green) and part axes (red) for the mode; nothing on a null canvas. The canvas
    // font colour is restored afterwards.
    void Draw(TCanvas* canvas);
    // PlaceOrigin, then Draw on the drawing (skipped while no drawing is set; while the drawing is
    // held only what Draw keeps up to date without a canvas).
    void MoveOriginTo(int x, int y);
    void SetDragStart(int x, int y) { DragStart = {x, y}; }
    void SetDragEnd(int x, int y) { DragEnd = {x, y}; }
    void SetImageOrigin(double x, double y) {
        ImageOriginX = x;
        ImageOriginY = y;
    }
    // Moves the drawn origin by DragEnd - DragStart and keeps the image origin such that the
    // machine origin's pixel still maps to global (0, 0).
    void ApplyDrag();

    TPoint GetOriginPixel() const { return OriginPixel; }
    double GetImageOriginX() const { return ImageOriginX; }
    double GetImageOriginY() const { return ImageOriginY; }
    TPoint GetDragStart() const { return DragStart; }
    TPoint GetDragEnd() const { return DragEnd; }

private:
    // The machine axes about (cx, cy), turned by the rotated origin's angle when turned.
    void DrawMachineAxes(TCanvas* canvas, int cx, int cy, bool turned) const;
};
