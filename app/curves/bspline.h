#pragma once
// The free-form curve of the part: an interpolating cubic B-spline through the picked points,
// kept with its control points, knots and a polyline of samples from which it is drawn. The
// spline mathematics lives in bsplinemath; this is the element around it.

#include "element.h"
#include "imagerecords.h"
#include "point2d.h"

#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <vector>

inline constexpr char kBSplineTypeName[] = "BSpline";

class TBSpline : public TElement {
public:
    // First output-quantity flag of the B-spline's result rows.
    static constexpr int FirstOutputFlag = 61;

    // Samples of the curve in parameter order.
    std::vector<TPoint2D> CurvePoints;
    // Real X/Y hold the coordinates (millimetres, as computed: never converted or moved).
    std::vector<TImgPoint> ControlPoints;
    // Chord-length knots belonging to ControlPoints.
    std::vector<double> Knots;
    // Sampling steps over the parameter range, shown as a percentage; used only when a curve is
    // computed.
    int SmoothDegree = 100;
    TTypeName<kBSplineTypeName> Name;

    TBSpline();
    // As assignment does, onto a default B-spline.
    TBSpline(const TBSpline& other);
    // Everything but the element number, the pen and the label box.
    TBSpline& operator=(const TBSpline& other);
    ~TBSpline() override;

    std::span<TPoint2D> GetPoints() { return Points; }
    std::span<const TPoint2D> GetPoints() const { return Points; }
    int GetPointCount() const { return static_cast<int>(Points.size()); }
    // n default points in place of the old ones (none for n below 1).
    void SetPointCount(int n);

    // Input points from the record's first list, curve points from its second; the control points
    // and knots stay. Any count is taken (image results carry no knots). False, changing nothing,
    // when a position is not finite.
    bool SetFromImgBSpline(const TImgBSpline& record);
    // Input and curve points with their global (or, local true, local) positions.
    void ToImgBSpline(TImgBSpline& record, bool local) const;

    // Knots, control points and samples from the input points. Refused with message text 2 for
    // fewer than three points or consecutive points 1e-6 mm apart or closer, with message text 3
    // for a position that is not finite; a refused curve is left empty.
    bool Compute();
    void ChordLengthParameters(std::vector<double>& u, const std::vector<TImgPoint>& Q) const;
    void BuildKnots(std::vector<double>& knots, const std::vector<double>& u, int p) const;
    void BasisFunctions(int L, int p, double t, const std::vector<double>& knots,
                        std::vector<double>& N) const;
    // Also fills Knots; false, with both lists empty, for points that cannot be interpolated.
    bool ComputeControlPoints(const std::vector<TImgPoint>& Q, std::vector<TImgPoint>& controls, int p);
    // Appends the samples of the spline over Knots with SmoothDegree steps (at least one); nothing
    // unless Knots holds exactly controls + p + 1 non-decreasing finite knots.
    void SampleCurve(const std::vector<TImgPoint>& controls, int p);
    // Drawing pixels of the curve points, then the real box.
    void UpdateCurvePixels(TGrid* grid);

    void Draw(TCanvas* canvas) override;
    // The first canvas only.
    void DrawDual(TCanvas* first, TCanvas* second) override;
    void DrawColored(TCanvas* canvas, TColor color, int width) override;
    std::unique_ptr<TElement> Create() const override;
    std::string GetName() const override { return Name; }
    // The construction tool builds the curve from the picked points itself; picks are not taken
    // here (false, nothing changes).
    bool InputPoint(int pixelX, int pixelY, TGeometricSet* set, TCalibrate* calibration) override;
    void PixelToGlobal(TGrid* grid) override;
    void GlobalToPixelRaw(TGrid* grid) override;
    void ToInch() override;
    void ToMillimetre() override;
    // The knots on one line, each followed by a blank, with the element number after them.
    void Write(std::ostream& out) const override;
    // On a fault (or a type name other than "BSpline") the stream fails and the B-spline is left
    // as it was.
    void Read(std::istream& in) override;
    void DrawNumber(TCanvas* canvas, int index) override;
    void AddTreeNode(TCanvas* canvas, TTreeView* first, TTreeView* second, std::vector<TTreeNode*>& nodes,
                     int index) override;
    void FillResultGrid(TGrid* grid, TStringGrid* table, TControl* caption, int index,
                        const OutputQuantityFlags& flags) override;
    void GlobalToLocal(TGrid* grid) override;
    bool HitTest(const TPoint2D& probe, TPoint2D& hit) const override;
    void UpdateRealBox() override;
    void UpdatePixelBox() override;
    void GlobalToPixel(TGrid* grid) override;
    void IndexPoints() override;
    // A B-spline reports only its degree and smoothing: no records.
    void ForEachRecord(const TRecordVisitor&) override {}
    void EvaluateTolerances(const std::vector<std::unique_ptr<TElement>>&) override {}
    void LocalToGlobal(TGrid* grid) override;
    void Translate(double dx, double dy) override;
    void Rotate(double angle) override;
    void RotateToGlobal(TGrid* grid, double angle) override;

private:
    std::vector<TPoint2D> Points;

    // The polyline through the curve points; nothing for fewer than two.
    void DrawCurve(TCanvas* canvas) const;
    // f on every curve point, then every input point.
    template <class F> void ForEachPoint(F f);
};
