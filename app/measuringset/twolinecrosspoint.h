#pragma once
// The crossing point of two lines: a point element carrying the two lines, the crossing angle
// with its tolerance record and the angle mark that shows which of the four angles is reported.
// Its Intersect is the system's crossing of two infinite lines (constructions, coordinate tools,
// the clipping of lines at the drawing's border).

#include "line.h"
#include "point2d.h"
#include "tolerance.h"

#include <array>
#include <memory>
#include <string>

// A point of the angle mark with the direction, radians in [0, 2 pi), from the crossing to it.
class TPointAngle : public TPoint2D {
public:
    double Angle = 0.0;
};

class TTwoLineCrossPoint : public TPoint2D {
public:
    // Union of the two lines' real boxes.
    TRealRect LinesBox;
    TLine FirstLine;
    TLine SecondLine;
    bool ShowAllAngles = false;
    // The crossing angle in degrees, [0, 360) once computed.
    double Angle = 0.0;
    std::string TypeName = "TwoLineCrossPoint";
    std::array<TPointAngle, 4> AnglePoints;
    double MarkRadius = 0.0;
    TPoint2D MarkCornerA;
    TPoint2D MarkCornerB;
    // Which of the four angles is the result, 1 to 4.
    int AngleMode = 1;
    TStandardValue_Tolerance AngleTolerance;

    TTwoLineCrossPoint();

    // The point's records and the crossing angle's, which is no length.
    void ForEachRecord(const TRecordVisitor& visit) override;
    std::unique_ptr<TElement> Create() const override;
    std::string GetName() const override { return TypeName; }

    // Copies the lines into FirstLine and SecondLine and sets the point's global X and Y to the
    // crossing of the two infinite lines. False when either line has length 0, the lines are
    // parallel (unit directions equal or opposite within 1e-12), a nearly horizontal line meets
    // a line of slope exactly 0, or the crossing would not be finite; a line within 1e-12 of
    // vertical or horizontal gives its X or Y exactly.
    bool Intersect(const TLine& first, const TLine& second);
};
