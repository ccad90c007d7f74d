#pragma once
// The point collection ("Point Cloud"): measured points kept together as one element, with no fit
// and no tolerance; its one output quantity is the number of points.

#include "element.h"
#include "point2d.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class TImgPointGroup;
class TPointBox;

// A point count and that many points in their text form, as the collection and the regression
// line keep them. The list grows as points parse; a malformed count or point fails the stream and
// leaves points as it was.
void WritePointList(std::ostream& out, const std::vector<TPoint2D>& points);
bool ReadPointList(std::istream& in, std::vector<TPoint2D>& points);

// One pick of a point-by-point input (PointsTaken raised before the call): the pick becomes a
// point (colour 0xFF) with its global position through the calibration, appended to the set's
// input buffer; a PointsTaken above PointsNeeded is lowered to it. True on the last pick, with
// taken := the first PointsNeeded buffer points (fewer when the caller skipped a count). Nothing
// is taken while PointsTaken is below 1; a pick the calibration cannot map is not counted; a
// PointsNeeded below leastNeeded refuses the input, empties the buffer and resets PointsTaken.
bool CollectPick(int pixelX, int pixelY, std::vector<TPoint2D>& buffer, TCalibrate* calibration,
                 int leastNeeded, std::vector<TPoint2D>& taken);

inline constexpr char kPoint2DCollectTypeName[] = "Point2DCollect";

class TPoint2DCollect : public TElement {
public:
    // The output-quantity flag of the number of points.
    static constexpr int OutputFlag = 77;

    TTypeName<kPoint2DCollectTypeName> Name;

    TPoint2DCollect() = default;
    TPoint2DCollect(const TPoint2DCollect& other);
    // Name, points, boxes and checked flag; the pens, number, label box and recall mark stay.
    TPoint2DCollect& operator=(const TPoint2DCollect& other);
    ~TPoint2DCollect() override;

    // Callers read and change the points through it, positions 0 to GetCount() - 1.
    TPoint2D* GetPoints() { return Points.data(); }
    const TPoint2D* GetPoints() const { return Points.data(); }
    int GetCount() const { return static_cast<int>(Points.size()); }
    // Replaces the points by n default points (the old ones are gone). A negative count is
    // refused: false, nothing changed.
    bool SetCount(int n);
    // One point per record point, its global position from the record's real position.
    void SetFromImgPointGroup(const TImgPointGroup& group);
    // The group's points := one "Point" per point with the global (local = false) or local
    // position as its real position.
    void ToImgPointGroup(TImgPointGroup& group, bool local) const;

    void Draw(TCanvas* canvas) override;
    void DrawDual(TCanvas* first, TCanvas* second) override;
    void DrawColored(TCanvas* canvas, TColor color, int width) override;
    std::unique_ptr<TElement> Create() const override;
    std::string GetName() const override { return Name; }
    // Collects the picks in the set's input buffer; the last one (PointsTaken reaching
    // PointsNeeded) fills this collection and has the set add a new one from its working point
    // group. A negative PointsNeeded refuses the input and empties the buffer; a pick the
    // calibration cannot map is not counted.
    bool InputPoint(int pixelX, int pixelY, TGeometricSet* set, TCalibrate* calibration) override;
    void PixelToGlobal(TGrid* grid) override;
    void GlobalToPixelRaw(TGrid* grid) override;
    void ToInch() override;
    void ToMillimetre() override;
    void Write(std::ostream& out) const override;
    // On a fault (a malformed count or point, or another type name) the stream fails and the
    // collection is left as it was.
    void Read(std::istream& in) override;
    void DrawNumber(TCanvas* canvas, int index) override;
    void AddTreeNode(TCanvas* canvas, TTreeView* first, TTreeView* second, std::vector<TTreeNode*>& nodes,
                     int index) override;
    void FillResultGrid(TGrid* grid, TStringGrid* table, TControl* caption, int index,
                        const OutputQuantityFlags& flags) override;
    void GlobalToLocal(TGrid* grid) override;
    // The first point hit, reported by its position.
    bool HitTest(const TPoint2D& probe, TPoint2D& hit) const override;
    // With no points the boxes keep their values.
    void UpdateRealBox() override;
    void UpdatePixelBox() override;
    void GlobalToPixel(TGrid* grid) override;
    void IndexPoints() override;
    // A point cloud reports only its count: no records.
    void ForEachRecord(const TRecordVisitor&) override {}
    void EvaluateTolerances(const std::vector<std::unique_ptr<TElement>>&) override {}
    void LocalToGlobal(TGrid* grid) override;
    void Translate(double dx, double dy) override;
    void Rotate(double angle) override;
    void RotateToGlobal(TGrid* grid, double angle) override;

private:
    TPointBox Box() const;

    std::vector<TPoint2D> Points;
};
