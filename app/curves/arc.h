#pragma once
// The measured circular arc: the circle through its input points (end, end, a point between)
// with the directions of its ends from the centre, its included angle and its length. The side
// of the chord on which the point between lies decides which way the arc runs.

#include "centredcurve.h"
#include "tolerance.h"

#include <array>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class TImgArc;

inline constexpr char kArcTypeName[] = "Arc";

class TArc : public TCentredCurve {
public:
    // The tolerance records, in the order of the output quantities.
    enum Record {
        PositionRecord,   // "Arc_SVT_PositionRFS"; the value is its nominal
        CXRecord,         // "Arc_CX", centre local X
        CYRecord,         // "Arc_CY", centre local Y
        DiameterRecord,   // "Arc_Diameter"
        RadiusRecord,     // "Arc_Radius"
        StartAngleRecord, // "Arc_StartAngle", shown start angle
        EndAngleRecord,   // "Arc_EndAngle", shown end angle
        ArcAngleRecord,   // "Arc_ArcAngle"
        ArcLengthRecord,  // "Arc_ArcLength"
        RecordCount
    };

    double Diameter = 0.0;
    // Directions of the arc's ends from the centre, degrees, machine frame; the arc runs
    // counterclockwise from the start to the end.
    double StartAngle = 0.0;
    double EndAngle = 0.0;
    // The same in the part frame, set by GlobalToLocal.
    double ShownStartAngle = 0.0;
    double ShownEndAngle = 0.0;
    // Included angle, degrees.
    double ArcAngle = 0.0;
    double ArcLength = 0.0;
    TTypeName<kArcTypeName> Name;
    TRecordBlock<RecordCount> Tolerances;

    // First output-quantity flag of the arc's result rows.
    static constexpr int FirstOutputFlag = 24;

    TArc();
    TArc(const TArc& other);
    // Geometry, angles, input points, boxes, records and checked flag; the shown angles, element
    // number, pen and label box stay.
    TArc& operator=(const TArc& other);
    ~TArc() override;

    void AssignTolerances(const TArc& other);
    // Three input points and the centre from the record, with its sizes and angles. False,
    // changing nothing, when a value taken is not finite.
    bool SetFromImgArc(const TImgArc& record);
    // Centre and the first three input points (global, or local when local is set), sizes and
    // angles.
    void ToImgArc(TImgArc& record, bool local) const;

    // Least-squares circle through the input points' global positions, then the angles. Fails
    // with message text 3 before reading any point while fewer than three are held; a failure
    // keeps what was written before it (silent while the pixel size is below Epsilon).
    bool FitLeastSquares();
    // The same through the pixel positions: only the centre's pixel position and pixel radius.
    bool FitPixelArc();
    // Start, end and included angle and the length from the centre and input points 0 to 2;
    // input points 0 and 1 change places when the start then lies above the end. Fails with
    // message text 3 while fewer than three points are held.
    bool ComputeAngles();
    // End angle, then start angle: above 180 degrees loses 360.
    void NormaliseAngles();
    // Exchanges the start and end angle, then NormaliseAngles.
    void SwapAngles();
    // 6.283185307 * radius * included angle / 360, stored and returned.
    double ComputeArcLength();

    // Records 1 to 8 by their limits, then the true position.
    void EvaluateTolerances(const std::vector<std::unique_ptr<TElement>>& elements) override;
    void EvaluatePosition();
    // Nominals that were never entered follow the values the result rows show (records 1 to 8;
    // the angles in the part frame; TRecordBlock::Follow).
    void FollowNominals() override;

    // The arc in cyan between its ends, while the pixel size allows.
    void Draw(TCanvas* canvas) override;
    // The arc with the stored pixel radius wherever it lies; nothing on the second canvas.
    void DrawDual(TCanvas* first, TCanvas* second) override;
    void DrawColored(TCanvas* canvas, TColor color, int width) override;
    // The part of the circle in box that runs counterclockwise on screen from one end to the
    // other through the side of input point 2; nothing with fewer than three input points or
    // with ends closer than 5 pixels in both X and Y.
    void DrawArcCurve(TCanvas* canvas, const TRect& box) const;
    std::unique_ptr<TElement> Create() const override;
    std::string GetName() const override { return Name; }
    // One picked camera point; the last one fits the arc and appends it to the set. A second
    // point on the first and a third on the line through the first two are refused one by one;
    // a failed fit ends the input.
    bool InputPoint(int pixelX, int pixelY, TGeometricSet* set, TCalibrate* calibration) override;
    // Input points to global positions, the refit, the centre's pixel position and real box.
    void PixelToGlobal(TGrid* grid) override;
    // The three angles are degrees; the other records lengths.
    void ForEachRecord(const TRecordVisitor& visit) override;
    void Write(std::ostream& out) const override;
    // On a fault the stream fails and the arc is left as it was.
    void Read(std::istream& in) override;
    void AddTreeNode(TCanvas* canvas, TTreeView* first, TTreeView* second, std::vector<TTreeNode*>& nodes,
                     int index) override;
    void FillResultGrid(TGrid* grid, TStringGrid* table, TControl* caption, int index,
                        const OutputQuantityFlags& flags) override;
    // The centre and input points to part coordinates, the shown angles turned with a rotated
    // part frame, default nominals.
    void GlobalToLocal(TGrid* grid) override;

    static bool IsAngleRecord(int record);
    // The values of records 0 to 8 as the result table and the reports show them (the position
    // record has none): the centre and the end angles in the part frame.
    std::array<double, RecordCount> ShownValues() const;

private:
    void Paint(TCanvas* canvas, TColor color, int width, bool colored);
    void ScaleSizes(TUnitScale scale) override;
    // False, after message text 3, while fewer than three input points are held.
    bool HasArcPoints() const;
};
