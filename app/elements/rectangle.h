#pragma once
// The measured rectangle: five points picked on its edges (two on the first side, one on each of
// the others), the four corners they fix without assuming an orientation, and the width and
// height with their tolerance records.

#include "element.h"
#include "point2d.h"
#include "tolerance.h"

#include <array>
#include <iosfwd>
#include <memory>
#include <string>

class TImgRect;
class TPointBox;

// A plain position, so the construction serves the element, the rectangle tool and the image
// engine alike (global millimetres or camera pixels).
struct TRectPoint {
    double X = 0.0;
    double Y = 0.0;
};

// The corners of the rectangle through five points: points 1 and 2 on the first side, 3 on the
// second, 4 on the third, 5 on the fourth, each side perpendicular to its neighbours. Corner 1
// joins the first and second sides, corner 2 the second and third, corner 3 the third and
// fourth, corner 4 the fourth and first. False, with corners unchanged, when points 1 and 2
// coincide (no direction) or the corners would not be finite.
bool ComputeRectangleCorners(const std::array<TRectPoint, 5>& points, std::array<TRectPoint, 4>& corners);

inline constexpr char kRectangleTypeName[] = "Rectangle";

class TRectangle : public TElement {
public:
    // First output-quantity flag of the rectangle's result rows (width, then height).
    static constexpr int FirstOutputFlag = 79;

    TTypeName<kRectangleTypeName> Name;
    std::array<TPoint2D, 5> InputPoints;
    std::array<TPoint2D, 4> Corners;
    // Corner 1 to corner 4, along the first side.
    double Width = 0.0;
    // Corner 1 to corner 2, along the second side.
    double Height = 0.0;
    TStandardValue_Tolerance HeightTolerance; // "Rectangle_HEIGHT"
    TStandardValue_Tolerance WidthTolerance;  // "Rectangle_WIDTH"

    TRectangle();
    TRectangle(const TRectangle& other);
    // Points, corners, width and height; the records and the element's own fields stay.
    TRectangle& operator=(const TRectangle& other);
    ~TRectangle() override;

    void AssignTolerances(const TRectangle& other);
    // Corners, width and height from the input points' global positions; false (nothing changed)
    // where ComputeRectangleCorners refuses them.
    bool ComputeCorners();
    // Global positions of the points and corners, width and height, from the record's real values.
    void SetFromImgRect(const TImgRect& rect);
    // Width and height from the corners' global positions.
    void UpdateSizes();

    void Draw(TCanvas* canvas) override;
    void DrawDual(TCanvas* first, TCanvas* second) override;
    void DrawColored(TCanvas* canvas, TColor color, int width) override;
    std::unique_ptr<TElement> Create() const override;
    std::string GetName() const override { return Name; }
    // Rectangles are built from picked point elements, never from picks on the image.
    bool InputPoint(int, int, TGeometricSet*, TCalibrate*) override { return false; }
    void PixelToGlobal(TGrid* grid) override;
    void GlobalToPixelRaw(TGrid* grid) override;
    // Height and width, lengths.
    void ForEachRecord(const TRecordVisitor& visit) override;
    // Width and height by their limits.
    void EvaluateTolerances(const std::vector<std::unique_ptr<TElement>>& elements) override;
    void ToInch() override;
    void ToMillimetre() override;
    void Write(std::ostream& out) const override;
    // Width and height follow from the corners read. On a fault (or another type name) the stream
    // fails and the rectangle is left as it was.
    void Read(std::istream& in) override;
    void DrawNumber(TCanvas* canvas, int index) override;
    void AddTreeNode(TCanvas* canvas, TTreeView* first, TTreeView* second, std::vector<TTreeNode*>& nodes,
                     int index) override;
    void FillResultGrid(TGrid* grid, TStringGrid* table, TControl* caption, int index,
                        const OutputQuantityFlags& flags) override;
    void GlobalToLocal(TGrid* grid) override;
    // The corners only, reported as parts 0 to 3.
    bool HitTest(const TPoint2D& probe, TPoint2D& hit) const override;
    void UpdateRealBox() override;
    void UpdatePixelBox() override;
    void GlobalToPixel(TGrid* grid) override;
    void IndexPoints() override;
    void LocalToGlobal(TGrid* grid) override;
    void Translate(double dx, double dy) override;
    void Rotate(double angle) override;
    void RotateToGlobal(TGrid* grid, double angle) override;
    // Nominals that were never entered follow the measured width and height.
    void FollowNominals() override;

private:
    template <typename F> void ForEachPoint(F&& f) {
        for (TPoint2D& point : InputPoints)
            f(point);
        for (TPoint2D& point : Corners)
            f(point);
    }
    template <typename F> void ForEachPoint(F&& f) const {
        for (const TPoint2D& point : InputPoints)
            f(point);
        for (const TPoint2D& point : Corners)
            f(point);
    }
    void DrawSides(TCanvas* canvas) const;
    // The pen width 1, then (while the rectangle is on the drawing) the corners and the sides
    // with the pen colours given; the corners draw with their own pens.
    void Paint(TCanvas* canvas, TColor cornerColor, TColor sideColor);
    TPointBox Box() const;
};
