#pragma once
// The measured ellipse: its input points, the fitted centre, the semi-axes along the axes of the
// fit frame (the machine frame turned by the rotation angle), the four axis ends, a 30-point
// outline from which it is drawn and boxed, and the tolerance records of its six quantities.

#include "element.h"
#include "point2d.h"
#include "tolerance.h"

#include <array>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class TImgEllipse;
class TLine;

// A vertex of the ellipse's drawn outline: the positions of a point that the drawing, the boxes
// and the conversions use, and nothing else, so thirty of them cost what their coordinates need.
struct TOutlinePoint {
    double GlobalX = 0.0;
    double GlobalY = 0.0;
    double LocalX = 0.0;
    double LocalY = 0.0;
    int PixelX = 0;
    int PixelY = 0;
};

// The drawn outline of an ellipse, its vertices going through the points' own conversions. A
// vertex's drawing position in double (a point's ExactPixelX and ExactPixelY) is its pixel but
// where the pixel was clamped into the int range, which only an outline reaching far off the
// drawing has: those few are held apart rather than two doubles more in every vertex.
class TEllipseOutline {
public:
    TEllipseOutline() = default;
    TEllipseOutline(const TEllipseOutline& other) { *this = other; }
    TEllipseOutline& operator=(const TEllipseOutline& other);
    TEllipseOutline(TEllipseOutline&&) noexcept = default;
    TEllipseOutline& operator=(TEllipseOutline&&) noexcept = default;
    ~TEllipseOutline() = default;

    std::size_t size() const { return vertices_.size(); }
    bool empty() const { return vertices_.empty(); }
    const TOutlinePoint& operator[](std::size_t i) const { return vertices_[i]; }
    auto begin() const { return vertices_.begin(); }
    auto end() const { return vertices_.end(); }
    void clear();
    void reserve(std::size_t n) { vertices_.reserve(n); }
    // A last vertex, or vertex i, at the positions of point.
    void push_back(const TPoint2D& point);
    void Set(std::size_t i, const TPoint2D& point);
    // Vertex i as a point: its positions, and its drawing position in double as the unclamped one.
    TPoint2D Point(std::size_t i) const;

private:
    struct TExactPixel {
        std::size_t vertex = 0;
        double x = 0.0, y = 0.0;
    };
    std::vector<TOutlinePoint> vertices_;
    // The vertices whose drawing position is not their pixel itself, by vertex; none mostly.
    std::unique_ptr<std::vector<TExactPixel>> exact_;

    // Where among the positions held apart vertex i's is, if it is.
    std::optional<std::size_t> Held(std::size_t i) const;
};

inline constexpr char kEllipseTypeName[] = "Ellipse";

class TEllipse : public TElement {
public:
    // The tolerance records, in the order of the quantity names.
    enum Record { CXRecord, CYRecord, MARecord, MBRecord, AreaRecord, PositionRecord, RecordCount };
    static constexpr std::array<const char*, RecordCount> QuantityNames{
        "Ellipse_CX", "Ellipse_CY", "Ellipse_MA", "Ellipse_MB", "Ellipse_Area", "Ellipse_SVT_PositionRFS"};
    // First output-quantity flag of the ellipse's result rows.
    static constexpr int FirstOutputFlag = 33;

    // MA * MB * 3.1415926535.
    double Area = 0.0;
    // Semi-axis along the fit frame's x' axis: not necessarily the larger one.
    double MA = 0.0;
    // Semi-axis along y'.
    double MB = 0.0;
    double FocalDistance = 0.0;
    // Radians from the machine X axis to x', within +-45 degrees; never converted to inches.
    double Angle = 0.0;
    // The centre expressed in the fit frame (its global X/Y hold x'c, y'c).
    TPoint2D FitCenter;
    // Centre + MA along x', centre - MA along x', centre + MB along y', centre - MB along y'.
    std::array<TPoint2D, 4> AxisEnds;
    // The drawn curve; not stored, rebuilt by BuildOutline.
    TEllipseOutline Outline;
    TTypeName<kEllipseTypeName> Name;
    TPoint2D Center;
    // Whether the fit run by PixelToGlobal succeeded; neither copied nor stored.
    bool FitValid = false;
    TRecordBlock<RecordCount> Tolerances;

    TEllipse();
    // As assignment does, onto a default ellipse.
    TEllipse(const TEllipse& other);
    // Everything but the element number, the pen and the label box.
    TEllipse& operator=(const TEllipse& other);
    ~TEllipse() override;

    void AssignTolerances(const TEllipse& other);
    TPoint2D& GetCenter() { return Center; }
    std::span<TPoint2D> GetPoints() { return Points; }
    std::span<const TPoint2D> GetPoints() const { return Points; }
    int GetPointCount() const { return static_cast<int>(Points.size()); }
    // n default points in place of the old ones (none for n below 1).
    void SetPointCount(int n);

    // One input point, the centre, from the record's point 0; the rest from the record. False,
    // changing nothing, when the record holds a value that is not finite.
    bool SetFromImgEllipse(const TImgEllipse& record);
    // The six points (global, or local when local is true) and the shape values.
    void ToImgEllipse(TImgEllipse& record, bool local) const;
    // The 30 outline points from the fit frame, their drawing pixels from the set's grid (none
    // without a set).
    void BuildOutline(TGeometricSet* set);

    // Fits the ellipse to the input points' global positions (centred and scaled), with the
    // circle case; shows message text 3 when the points give no ellipse. A failed fit leaves
    // written what it had computed before failing.
    bool FitLeastSquares();
    // At least five distinct points among the first PointsNeeded input points: global positions
    // within 1e-10, or equal drawing pixels.
    bool HasFiveDistinctPoints() const;
    bool HasFiveDistinctPixelPoints() const;
    // Whether every input point lies within 0.00005 of the infinite line (true without input
    // points).
    bool PointsOnLine(const TLine& line) const;

    // Plain records 0 to 4 against their limits, then the true position. The element list is
    // that of the other elements' evaluations; the ellipse has no datum.
    void EvaluateTolerances(const std::vector<std::unique_ptr<TElement>>& elements) override;
    // Twice the distance of the centre from its nominal, as the position record's value.
    void EvaluatePosition();
    // Nominals of records 0 to 4 that were never entered follow the measured values
    // (TRecordBlock::Follow).
    void FollowNominals() override;

    void Draw(TCanvas* canvas) override;
    void DrawDual(TCanvas* first, TCanvas* second) override;
    void DrawColored(TCanvas* canvas, TColor color, int width) override;
    std::unique_ptr<TElement> Create() const override;
    std::string GetName() const override { return Name; }
    // Collects PointsNeeded camera points in the set's InputPoints; on the last it checks and fits
    // them and adds the ellipse to the set. Same points, points on a line or a failed fit discard
    // the points taken (PointsTaken back to 0). A pixel the calibration cannot place is not taken.
    bool InputPoint(int pixelX, int pixelY, TGeometricSet* set, TCalibrate* calibration) override;
    void PixelToGlobal(TGrid* grid) override;
    void GlobalToPixelRaw(TGrid* grid) override;
    // Centre, semi-axes and true position are lengths, the area an area.
    void ForEachRecord(const TRecordVisitor& visit) override;
    void ToInch() override;
    void ToMillimetre() override;
    void Write(std::ostream& out) const override;
    // On a fault (or a type name other than "Ellipse") the stream fails and the ellipse is left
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
    void LocalToGlobal(TGrid* grid) override;
    void Translate(double dx, double dy) override;
    void Rotate(double angle) override;
    void RotateToGlobal(TGrid* grid, double angle) override;

private:
    std::vector<TPoint2D> Points;

    // The outline from the first point back to it; nothing for an empty outline.
    void DrawOutline(TCanvas* canvas) const;
    // Lengths and area switched to the other unit; the points are converted by the caller.
    void ScaleShape(TUnitScale scale);
    // f on the fit-frame centre, the axis ends, the outline, the centre and the input points.
    template <class F> void ForEachPoint(F f);
    template <class F> void ForEachOutlinePoint(F f);
};
