#pragma once
// The crossing point of two lines: a point element carrying the two lines, the crossing angle
// with its tolerance record and the angle mark that shows which of the four angles is reported.
// Its Intersect is the system's crossing of two infinite lines (constructions, coordinate tools,
// the clipping of lines at the drawing's border).

#include "line.h"
#include "point2d.h"
#include "tolerance.h"

#include <array>
#include <iosfwd>
#include <memory>
#include <string>

class TCanvas;
class TGeometricSet;

// A point of the angle mark with the direction, radians in [0, 2 pi), from the crossing to it.
inline constexpr char kTwoLineCrossPointTypeName[] = "TwoLineCrossPoint";

class TPointAngle : public TPoint2D {
public:
    double Angle = 0.0;

    // The point's text form, then the angle.
    void Write(std::ostream& out) const override;
    // On a fault the stream fails and the point is left as it was.
    void Read(std::istream& in) override;
};

class TTwoLineCrossPoint : public TPoint2D {
public:
    // Union of the two lines' real boxes.
    TRealRect LinesBox;
    // Drawing shows both lines and all four sectors (on the angle choice's copy only).
    bool ShowAllAngles = false;
    // The crossing angle in degrees, [0, 360) once computed.
    double Angle = 0.0;
    TTypeName<kTwoLineCrossPointTypeName> TypeName;
    // P0 and P2 on the first line, P1 and P3 on the second, on the mark's circle; P0 and P1 on the
    // sides where the segments lie, ordered so that P0's angle is not above P1's.
    std::array<TPointAngle, 4> AnglePoints;
    double MarkRadius = 0.0;
    // Corners of the square of half-side MarkRadius about the crossing: A top-left, B
    // bottom-right.
    TPoint2D MarkCornerA;
    TPoint2D MarkCornerB;
    // Which of the four angles is the result, 1 to 4.
    int AngleMode = 1;
    TStandardValue_Tolerance AngleTolerance;

    // The crossing tool's state between picks: the first and the second line given by two points
    // (and appended), or picked; and a crossing of two picked lines just appended, whose angle the
    // operator chooses next. Neither copied nor written.
    bool PointsLine1 = false;
    bool PointsLine2 = false;
    bool PickedLine1 = false;
    bool PickedLine2 = false;
    bool NewCrossing = false;

    // First output-quantity flag of the crossing point's result rows.
    static constexpr int FirstOutputFlag = 39;
    // Degrees per radian as the stored angles were always computed.
    static constexpr double DegreesPerRadian = 57.29577951471995;

    TTwoLineCrossPoint();
    TTwoLineCrossPoint(const TTwoLineCrossPoint& other);
    TTwoLineCrossPoint& operator=(const TTwoLineCrossPoint& other);
    ~TTwoLineCrossPoint() override;

    // The point part, lines, box, angle, angle points, mark, mode, records and checked flag;
    // ShowAllAngles and the tool's state stay.
    void Assign(const TTwoLineCrossPoint& other);
    void AssignTolerances(const TTwoLineCrossPoint& other);

    // The point's records and the crossing angle's, which is no length.
    void ForEachRecord(const TRecordVisitor& visit) override;
    // The point's records, then the crossing angle by its limits.
    void EvaluateTolerances(const std::vector<std::unique_ptr<TElement>>& elements) override;

    // Copies the lines into FirstLine and SecondLine and sets the point's global X and Y to the
    // crossing of the two infinite lines. False when either line has no extent, the lines are
    // parallel (|u1 x u2| < 1e-12 for their unit directions), a nearly horizontal line meets a line
    // of slope exactly 0, or the crossing would not be finite; a line within 1e-12 of vertical or
    // horizontal gives its X or Y exactly.
    bool Intersect(const TLine& first, const TLine& second);
    // The mark and the angle, when both lines have extent; called after Intersect with the same
    // lines.
    void Update(const TLine& first, const TLine& second);
    // MarkRadius, the member lines pulled to the crossing as needed, and the angle points.
    void ComputeAnglePoints();
    // Angle from the angle points by AngleMode; another mode leaves it.
    void ComputeAngle();
    // Intersect and Update on this instance, then a copy appended to the set, in pixels through
    // its grid and drawn on canvas (when there is one). False, with nothing appended, when the
    // lines do not cross or an input is missing.
    bool AddToSet(TLine* first, TLine* second, TCanvas* canvas, TGeometricSet* set);

    // LinesBox := the union of the member lines' real boxes.
    void ComputeLinesBox();
    // 3: not strictly inside LinesBox; 0: strictly inside both lines' boxes; 1: outside the first
    // line's box (its border counts as inside); 2: otherwise.
    int ClassifyCrossing() const;
    // Whether (x, y) lies in the element's real box, borders included.
    static bool IsInRealBox(double x, double y, const TElement& element);

    void Draw(TCanvas* canvas) override;
    // The point on both canvases, the chosen sector on the first in the mark's colour and on the
    // second in black.
    void DrawDual(TCanvas* first, TCanvas* second) override;
    void DrawColored(TCanvas* canvas, TColor color, int width) override;
    std::unique_ptr<TElement> Create() const override;
    std::string GetName() const override { return TypeName; }
    void ToInch() override;
    void ToMillimetre() override;
    void Write(std::ostream& out) const override;
    // On a fault (or another type name) the stream fails and the element is left as it was.
    void Read(std::istream& in) override;
    void AddTreeNode(TCanvas* canvas, TTreeView* first, TTreeView* second, std::vector<TTreeNode*>& nodes,
                     int index) override;
    void FillResultGrid(TGrid* grid, TStringGrid* table, TControl* caption, int index,
                        const OutputQuantityFlags& flags) override;
    void GlobalToLocal(TGrid* grid) override;
    void UpdateRealBox() override;
    void UpdatePixelBox() override;
    void GlobalToPixel(TGrid* grid) override;
    // The point part, the lines and the angle points move together; the crossing angle stays.
    void Translate(double dx, double dy) override;
    void Rotate(double angle) override;
    void RotateToGlobal(TGrid* grid, double angle) override;
    void FollowNominals() override;

    // The two lines the crossing was computed from, pulled to it for the mark. A file does not
    // hold them, so a crossing read from one has none until it is computed again: reading through
    // the const form gives empty lines then, and the non-const form makes them.
    TLine& FirstLine() { return Lines().First; }
    TLine& SecondLine() { return Lines().Second; }
    const TLine& FirstLine() const { return LinesOrEmpty().First; }
    const TLine& SecondLine() const { return LinesOrEmpty().Second; }

private:
    struct TCrossedLines {
        TLine First;
        TLine Second;
    };
    // Made once and kept for the element's life, so references to the lines stay valid.
    std::unique_ptr<TCrossedLines> CrossedLines;
    TCrossedLines& Lines();
    const TCrossedLines& LinesOrEmpty() const;
    // Each line the crossing holds; none while it has none (moving an empty line means nothing).
    template <typename F> void ForEachLine(F&& f) {
        if (!CrossedLines) return;
        f(CrossedLines->First);
        f(CrossedLines->Second);
    }
    // The sector of one angle mode in the current pen; nothing for another mode.
    void DrawSector(TCanvas* canvas, int mode) const;
    // The mark after the point: the sector of AngleMode or, with ShowAllAngles, all four (drawn
    // by colour + mode when colored, else after the two lines).
    void PaintMark(TCanvas* canvas, TColor color, int width, bool colored);
    // The mark's radius in whole drawing pixels; false below the smallest pixel size.
    bool ToPixelDistance(double& rpix) const;
    // The angle points' directions from the crossing after their positions changed.
    void UpdatePointAngles();
};
