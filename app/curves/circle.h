#pragma once
// The measured circle: the least-squares circle through its input points with the diameter,
// area, largest and smallest radius and roundness derived from them, and one tolerance record
// per output quantity.

#include "centredcurve.h"
#include "tolerance.h"

#include <array>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class TImgCircle;
class TLine;

inline constexpr char kCircleTypeName[] = "Circle";

class TCircle : public TCentredCurve {
public:
    // The tolerance records, in the order of the output quantities.
    enum Record {
        CXRecord,            // "Circle_CX", centre local X
        CYRecord,            // "Circle_CY", centre local Y
        DiameterRecord,      // "Circle_Diameter"
        RadiusRecord,        // "Circle_Radius"
        MaxRadiusRecord,     // "Circle_MaxRadius"
        MinRadiusRecord,     // "Circle_MinRadius"
        AreaRecord,          // "Circle_Area"
        PositionRecord,      // "Circle_SVT_PositionRFS"; the value is its nominal
        RoundnessRecord,     // "Circle_SVT_TrueCircle"; the value is its nominal
        ConcentricityRecord, // "Circle_SVT_Concentricity" to the datum; the value is its nominal
        RecordCount
    };

    // radius^2 * 3.1415926535 (mm^2, or in^2 after ToInch)
    double Area = 0.0;
    // Largest and smallest distance of an input point from the centre, and their difference.
    double MaxRadius = 0.0;
    double MinRadius = 0.0;
    double Roundness = 0.0;
    double Diameter = 0.0;
    TTypeName<kCircleTypeName> Name;
    // Whether the last refit by PixelToGlobal succeeded.
    bool FitValid = false;
    TRecordBlock<RecordCount> Tolerances;

    // First output-quantity flag of the circle's result rows.
    static constexpr int FirstOutputFlag = 14;

    TCircle();
    TCircle(const TCircle& other);
    // Geometry, input points, derived values, boxes, records and checked flag; the element
    // number, pen, label box and FitValid stay.
    TCircle& operator=(const TCircle& other);
    ~TCircle() override;

    void AssignTolerances(const TCircle& other);
    // Only the radius; nothing derived follows.
    void SetRadius(double radius) { Radius = radius; }
    // One input point, the centre; roundness from the record's largest and smallest radius.
    // False, changing nothing, when a value taken is not finite.
    bool SetFromImgCircle(const TImgCircle& record);
    // Centre (global, or local when local is set) and sizes; the roundness goes into the
    // record's deviation; the pixel radius is not written.
    void ToImgCircle(TImgCircle& record, bool local) const;

    // Least-squares circle through the input points' global positions: centre, radius,
    // diameter, pixel radius, largest and smallest radius, roundness and area. A failure shows
    // message text 3 (silent without points or pixel size) and keeps what was written before it.
    bool FitLeastSquares();
    // The same through the pixel positions: only the centre's pixel position and the pixel radius.
    bool FitPixelCircle();
    // Whether the first PointsNeeded input points hold three that differ by more than 1e-10 in
    // X or Y (global positions), or that differ in pixel position.
    bool HasThreeDistinctPoints() const;
    bool HasThreeDistinctPixelPoints() const;
    // Whether every input point lies on the line (IsPointOnLine); true without input points.
    bool PointsOnLine(const TLine& line) const;

    // Records 0 to 6 by their limits, then position, roundness and, with a datum in the list,
    // concentricity. A datum index outside the list leaves the concentricity record as it was.
    void EvaluateTolerances(const std::vector<std::unique_ptr<TElement>>& elements) override;
    void EvaluatePosition();
    void EvaluateRoundness();
    // Twice the distance of the centre from the datum's point (a point's position, or the centre
    // of a circle, arc or ellipse); a datum of another kind leaves the record as it was.
    void EvaluateConcentricity();
    // Nominals that were never entered follow the measured values (records 0 to 6;
    // TRecordBlock::Follow).
    void FollowNominals() override;

    void Draw(TCanvas* canvas) override;
    void DrawDual(TCanvas* first, TCanvas* second) override;
    void DrawColored(TCanvas* canvas, TColor color, int width) override;
    std::unique_ptr<TElement> Create() const override;
    std::string GetName() const override { return Name; }
    // One picked camera point; the last one fits the circle and adds it to the set through its
    // image-circle record. Repeated or collinear points and a failed fit end the input.
    bool InputPoint(int pixelX, int pixelY, TGeometricSet* set, TCalibrate* calibration) override;
    // Input points to global positions, then the refit (FitValid).
    void PixelToGlobal(TGrid* grid) override;
    // Centre, sizes, position, roundness and concentricity are lengths, the area an area.
    void ForEachRecord(const TRecordVisitor& visit) override;
    void Write(std::ostream& out) const override;
    // On a fault the stream fails and the circle is left as it was.
    void Read(std::istream& in) override;
    void AddTreeNode(TCanvas* canvas, TTreeView* first, TTreeView* second, std::vector<TTreeNode*>& nodes,
                     int index) override;
    void FillResultGrid(TGrid* grid, TStringGrid* table, TControl* caption, int index,
                        const OutputQuantityFlags& flags) override;
    // The centre and input points to part coordinates, default nominals, roundness.
    void GlobalToLocal(TGrid* grid) override;

    // The values of records 0 to 6, the centre in part coordinates.
    std::array<double, AreaRecord + 1> PlainValues() const;

private:
    // The circle in the given pen; points and centre in theirs or, colored, in the same one.
    void Paint(TCanvas* canvas, TColor color, int width, bool colored);
    void ScaleSizes(TUnitScale scale) override;
};
