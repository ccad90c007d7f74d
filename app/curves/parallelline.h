#pragma once
// A pair of (nearly) parallel lines: the width of a slot or a web. It keeps both measured lines
// with their own records, the largest, smallest and average distance of the shorter line's ends
// from the longer line, and the angle between the two lines, and it draws itself as the middle
// line joining their midpoints.

#include "element.h"
#include "line.h"
#include "tolerance.h"

#include <array>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

inline constexpr char kParallelLineTypeName[] = "ParallelLine";

class TParallelLine : public TElement {
public:
    // The pair's own tolerance records, in their stored order.
    enum Record { AverageLengthRecord, MaxLengthRecord, MinLengthRecord, AngleRecord, RecordCount };
    // The output quantities in result-row order (row k + 1 shows quantity k).
    static constexpr int QuantityCount = 18;
    static constexpr std::array<const char*, QuantityCount> QuantityNames{
        "ParallelLine_FLLength",  "ParallelLine_FLSX",      "ParallelLine_FLSY",
        "ParallelLine_FLEX",      "ParallelLine_FLEY",      "ParallelLine_FLDeltaX",
        "ParallelLine_FLDeltaY",  "ParallelLine_SLLength",  "ParallelLine_SLSX",
        "ParallelLine_SLSY",      "ParallelLine_SLEX",      "ParallelLine_SLEY",
        "ParallelLine_SLDeltaX",  "ParallelLine_SLDeltaY",  "ParallelLine_AverageLength",
        "ParallelLine_MaxLength", "ParallelLine_MinLength", "ParallelLine_Angle"};
    // First output-quantity flag of the pair's result rows.
    static constexpr int FirstOutputFlag = 43;

    TTypeName<kParallelLineTypeName> TypeName;
    TLine FirstLine;
    TLine SecondLine;
    // From FirstLine's midpoint to SecondLine's: the only line the pair draws.
    TLine MiddleLine;
    // Degrees between the two lines, 0 to 180.
    double Angle = 0.0;
    // The larger and the smaller end distance, and their mean.
    double MaxLength = 0.0;
    double MinLength = 0.0;
    double AverageLength = 0.0;
    TRecordBlock<RecordCount> Tolerances;
    // The width tool's pick progress; neither copied nor written.
    std::array<bool, 4> PickState{};

    TParallelLine();
    // The pair of two measured lines, computed and boxed.
    TParallelLine(const TLine& first, const TLine& second);
    // As assignment does, onto a default pair.
    TParallelLine(const TParallelLine& other);
    // Lines, values, boxes, records and checked flag; the number, pen width and pen style stay.
    TParallelLine& operator=(const TParallelLine& other);
    ~TParallelLine() override;

    void Assign(const TParallelLine& other);
    // The pair's four own records.
    void AssignTolerances(const TParallelLine& other);

    // The line nearer to point (global position); the first on a tie. Always true.
    bool GetNearerLine(const TPoint2D& point, TLine& out) const;
    // The distances, the middle line and the angle; false when the lines do not cross (the angle
    // is then 0, everything else is still computed).
    bool Compute();
    // The end distances of the shorter line (the first on equal lengths) from the longer one;
    // false, with the distances unchanged, when one would not be finite.
    bool ComputeLengths();
    // The crossing point's first angle between the lines folded into [0, 180]; 0 and false for
    // lines that do not cross.
    bool ComputeAngle();
    // Nominals never entered follow the current values, the lines' included
    // (TRecordBlock::Follow).
    void FollowNominals() override;
    // Solid squares of 6 pixels about both ends of the middle line.
    void DrawEndMarkers(TCanvas* canvas, TColor color);

    // The value row k + 1 of the result table shows (local positions after GlobalToLocal), and its
    // tolerance record; k outside 0 to 17 gives 0 and null.
    double QuantityValue(int k) const;
    const TStandardValue_Tolerance* QuantityRecord(int k) const;
    TStandardValue_Tolerance* QuantityRecord(int k);

    void Draw(TCanvas* canvas) override;
    // The pair on the first canvas, in black on the second.
    void DrawDual(TCanvas* first, TCanvas* second) override;
    void DrawColored(TCanvas* canvas, TColor color, int width) override;
    std::unique_ptr<TElement> Create() const override;
    std::string GetName() const override { return TypeName; }
    // A pair is built from two lines, never from picked points: refused.
    bool InputPoint(int pixelX, int pixelY, TGeometricSet* set, TCalibrate* calibration) override;
    void PixelToGlobal(TGrid* grid) override;
    void GlobalToPixelRaw(TGrid* grid) override;
    void ToInch() override;
    void ToMillimetre() override;
    void Write(std::ostream& out) const override;
    // On a fault (or another type name) the stream fails and the pair is left as it was.
    void Read(std::istream& in) override;
    void DrawNumber(TCanvas* canvas, int index) override;
    void AddTreeNode(TCanvas* canvas, TTreeView* first, TTreeView* second, std::vector<TTreeNode*>& nodes,
                     int index) override;
    void FillResultGrid(TGrid* grid, TStringGrid* table, TControl* caption, int index,
                        const OutputQuantityFlags& flags) override;
    void GlobalToLocal(TGrid* grid) override;
    // The first line's ends (parts 0 and 1), then the second's (parts 2 and 3).
    bool HitTest(const TPoint2D& probe, TPoint2D& hit) const override;
    void UpdateRealBox() override;
    void UpdatePixelBox() override;
    void GlobalToPixel(TGrid* grid) override;
    void IndexPoints() override;
    // The three lines' records (the first and second line's show in the result rows), then the
    // pair's own: the distances are lengths, the angle is not.
    void ForEachRecord(const TRecordVisitor& visit) override;
    // The eighteen quantities of the result rows by their limits: both lines' dimensions, then
    // the element's own.
    void EvaluateTolerances(const std::vector<std::unique_ptr<TElement>>& elements) override;
    void LocalToGlobal(TGrid* grid) override;
    void Translate(double dx, double dy) override;
    void Rotate(double angle) override;
    void RotateToGlobal(TGrid* grid, double angle) override;

private:
    // f(block, index) for the block holding quantity k (0 <= k < QuantityCount) and its place there.
    template <class Pair, class F> static auto OnRecordBlock(Pair& pair, int k, F f);
    template <class Pair> static auto* RecordOf(Pair& pair, int k);

    // MiddleLine in silver with the cross marks off, or in the given colour and width, then the
    // end markers; the middle line's colour and the cross-mark switch get their values back.
    void Paint(TCanvas* canvas, TColor color, int width, bool colored);
    // The three distances switched to the other unit.
    void ScaleDistances(TUnitScale scale);
    // The three lines, one after the other.
    template <typename F> void ForEachLine(F f) {
        f(FirstLine);
        f(SecondLine);
        f(MiddleLine);
    }
};
