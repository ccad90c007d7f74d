#pragma once
// Tangent lines to circles, two at a time: from a point to a circle (each from its tangent point
// to the point) and the two outer common tangents of two circles (each from circle 1 to circle 2).
// AddToSet appends the first; the construction tool appends SecondLine itself.

#include "circle.h"
#include "line.h"
#include "point2d.h"

#include <array>

class TCanvas;
class TGeometricSet;

class TPointCircleTangentLine : public TLine {
public:
    // The second tangent, oriented like this one.
    TLine SecondLine;
    // The construction tool's pick progress; no operation of the class reads them.
    std::array<bool, 4> PickState{};
    // The inputs as the tool filled them.
    TPoint2D SrcPoint;
    TCircle SrcCircle;

    // Both tangents from point to circle: this line from the tangent point that comes first
    // (larger X, or larger Y when the point and the centre lie level within 2e-10) to the point,
    // SecondLine from the other. A point on the circle (within the rounding of its distance) is
    // both tangent points. False, with both lines unchanged, when the point lies inside the circle
    // or at its centre.
    bool Compute(const TPoint2D& point, const TCircle& circle);
    // Computes and appends this line as a new plain line. False, with nothing appended, when an
    // input is missing or the computation fails.
    bool AddToSet(TPoint2D* point, TCircle* circle, TCanvas* canvas, TGeometricSet* set);
};

class TTwoCircleTangentLine : public TLine {
public:
    // The second outer tangent, oriented like this one.
    TLine SecondLine;
    // The construction tool's pick progress; no operation of the class reads them.
    std::array<bool, 4> PickState{};
    // Set once a pair of circles had outer tangents; never cleared.
    bool Valid = false;
    // The inputs, the one with the radius that is not smaller first.
    TCircle SrcCircle1;
    TCircle SrcCircle2;
    double CenterDistance = 0.0;

    // Stores and orders the circles and checks them; for nested, touching-from-inside or
    // concentric circles shows message text 12 and answers false.
    bool SetCircles(const TCircle& circle1, const TCircle& circle2);
    // Swaps the circles when the first has the smaller radius (equal radii keep their order).
    void OrderByRadius();
    // Takes the centre distance; true when no outer tangent exists (the larger circle holds the
    // smaller one, touching included), otherwise sets Valid and answers false.
    bool CheckTangentExists();
    // Both outer tangents of the stored circles, from circle 1 to circle 2 (for equal radii not
    // one above the other, from the circle of larger X). False while not Valid or when the
    // search finds no tangent.
    bool Compute();
    static bool IsPerpendicular(double ax, double ay, double bx, double by);
    // Computes and appends this line as a new plain line. False, with nothing appended, while not
    // Valid or when the computation fails.
    bool AddToSet(TCanvas* canvas, TGeometricSet* set);
};
