#pragma once
// The regression line: a line fitted by least squares to two or more points, which keeps its
// points and reports how far they lie from it (average, largest and smallest shift, each with a
// tolerance record). Its straightness, parallelism, angularity and perpendicularity are judged
// from all its points rather than from its two ends.

#include "line.h"
#include "point2d.h"
#include "tolerance.h"

#include <array>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class TImgRegressionLine;

// Signed perpendicular distances from the infinite line through a line's global ends, in plain
// arithmetic, so evaluations over thousands of points make no element per point. Positive where
// the point lies at a larger X than its foot (at a larger Y for a horizontal line), as
// TLine::SignedDistance counts it; 0 from a line without extent.
class TLineDistance {
public:
    explicit TLineDistance(const TLine& line);
    double operator()(const TPoint2D& point) const;

private:
    double startX_ = 0.0;
    double startY_ = 0.0;
    // Unit normal toward the positive side; zero for a line without extent.
    double normalX_ = 0.0;
    double normalY_ = 0.0;
};

class TRegressionLine : public TLine {
public:
    // The shift records follow the eleven line records.
    enum ShiftRecord { AverageShiftRecord, MaxShiftRecord, MinShiftRecord, ShiftRecordCount };
    // The fourteen quantities in the order of the result rows and of their output flags.
    static constexpr std::array<const char*, 14> QuantityNames{"RegressionLine_Length",
                                                               "RegressionLine_SX",
                                                               "RegressionLine_SY",
                                                               "RegressionLine_EX",
                                                               "RegressionLine_EY",
                                                               "RegressionLine_DeltaX",
                                                               "RegressionLine_DeltaY",
                                                               "RegressionLine_AveragecShift",
                                                               "RegressionLine_MaxShift",
                                                               "RegressionLine_MinShift",
                                                               "RegressionLine_SVT_Straightness",
                                                               "RegressionLine_SVT_Parallelism",
                                                               "RegressionLine_SVT_Angularity",
                                                               "RegressionLine_SVT_Perpendicularity"};
    static constexpr int FirstOutputFlag = 63;

    // The points the line is fitted to, in input order; callers fill it before Fit.
    std::vector<TPoint2D> InputPoints;
    double AverageShift = 0.0;
    double MaxShift = 0.0;
    double MinShift = 0.0;
    TRecordBlock<ShiftRecordCount> ShiftTolerances;

    TRegressionLine();
    TRegressionLine(const TRegressionLine& other);
    // The line part as TLine assigns it, then the points, shifts, all fourteen records and the
    // checked flag.
    TRegressionLine& operator=(const TRegressionLine& other);
    ~TRegressionLine() override;

    // All fourteen records.
    void AssignTolerances(const TRegressionLine& other);
    // Least squares on the input points' global positions, centred on their centroid: Y on X
    // when the points spread more along X, otherwise X on Y. The ends lie on the fitted line at
    // the smallest and largest coordinate along that axis; only global positions are written.
    // Identical points give start = end = that point. False, nothing changed, below two points.
    bool Fit();
    // Average, largest and smallest distance of the input points from the line; nothing changes
    // without input points.
    void ComputeShifts();
    // Ends, shifts and input points (global positions only) from the image result; nothing is
    // recomputed.
    void SetFromImgRegressionLine(const TImgRegressionLine& line);
    // The line's eleven records (the geometric ones through this class's evaluations), then the
    // three shift records. A datum index outside the list skips that record.
    void EvaluateTolerances(const std::vector<std::unique_ptr<TElement>>& elements) override;

    // Draws as a line; the points are not drawn, and not on the second canvas.
    void DrawDual(TCanvas*, TCanvas*) override {}
    std::unique_ptr<TElement> Create() const override;
    // Collects the picks in the set's input buffer; the last one (PointsTaken reaching
    // PointsNeeded) fits this working line and adds a fitted copy to the set. A PointsNeeded
    // below 2 refuses the input and empties the buffer; a pick the calibration cannot map is not
    // counted.
    bool InputPoint(int pixelX, int pixelY, TGeometricSet* set, TCalibrate* calibration) override;
    void GlobalToPixelRaw(TGrid* grid) override;
    // The line's records and the three shifts', all lengths.
    void ForEachRecord(const TRecordVisitor& visit) override;
    void ToInch() override;
    void ToMillimetre() override;
    void Write(std::ostream& out) const override;
    // On a fault (a malformed count or field, or another type name) the stream fails and the
    // line is left as it was.
    void Read(std::istream& in) override;
    void AddTreeNode(TCanvas* canvas, TTreeView* first, TTreeView* second, std::vector<TTreeNode*>& nodes,
                     int index) override;
    void FillResultGrid(TGrid* grid, TStringGrid* table, TControl* caption, int index,
                        const OutputQuantityFlags& flags) override;
    void GlobalToLocal(TGrid* grid) override;
    // The ends as parts 0 and 1, then the input points as parts 2 on.
    bool HitTest(const TPoint2D& probe, TPoint2D& hit) const override;
    // The element's boxes cover the line; each input point keeps its own.
    void UpdateRealBox() override;
    void UpdatePixelBox() override;
    void GlobalToPixel(TGrid* grid) override;
    void IndexPoints() override;
    void LocalToGlobal(TGrid* grid) override;
    void Translate(double dx, double dy) override;
    void Rotate(double angle) override;
    void RotateToGlobal(TGrid* grid, double angle) override;

    void FollowNominals() override;
    // Range of the points' signed distances from this line; without points the value stays.
    void EvaluateStraightness() override;
    // Range of the signed distances of the points and both ends from the datum line.
    void EvaluateParallelism() override;
    // The same from the datum turned by the record's angle.
    void EvaluateAngularity() override;
    // Zone across the normal of the datum through the first point, holding the other points and
    // both ends: max(largest, 0) - min(smallest, 0) of their signed distances from it. Skipped
    // without input points.
    void EvaluatePerpendicularity() override;

private:
    // The range of the signed distances of the input points, then (withEnds) of the start and end,
    // from reference; the first skip points are left out. False when nothing was measured.
    bool DistanceRange(const TLine& reference, bool withEnds, std::size_t skip, double& smallest,
                       double& largest) const;
};
