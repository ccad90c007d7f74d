#pragma once
// What the circle and the arc share: a fitted centre and radius over the input points they were
// measured from, the conversions that move all those points together, the box of the whole
// circle, and the point-by-point input from the camera image.

#include "curvefits.h"
#include "curvexy.h"
#include "element.h"
#include "point2d.h"
#include "tolerance.h"

#include <initializer_list>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

// Global and pixel positions of input points, for the fits.
std::vector<TCurveXY> GlobalPositions(std::span<const TPoint2D> points);
std::vector<TCurveXY> PixelPositions(std::span<const TPoint2D> points);
// Hit parts of a curve measured from input points about a centre (the ellipse's too): the centre
// part 0, input point i part i + 1. The hit test tries the centre first (hit's part unchanged).
void IndexCentreAndPoints(TPoint2D& centre, std::span<TPoint2D> points);
bool HitCentreOrPoint(const TPoint2D& centre, std::span<const TPoint2D> points, const TPoint2D& probe,
                      TPoint2D& hit);

class TCentredCurve : public TElement {
public:
    // Fitted centre: global, local and pixel position.
    TPoint2D Center;
    // The points the element was measured from; an element made from an image result holds its
    // centre as its single point.
    std::vector<TPoint2D> Points;
    // Millimetres, or inches after ToInch.
    double Radius = 0.0;
    // Radius in drawing pixels, for the drawing and the pixel box.
    double PixelRadius = 0.0;

    TPoint2D& GetCenter() { return Center; }
    const TPoint2D& GetCenter() const { return Center; }
    double GetRadius() const { return Radius; }
    double GetPixelRadius() const { return PixelRadius; }
    std::vector<TPoint2D>& GetPoints() { return Points; }
    const std::vector<TPoint2D>& GetPoints() const { return Points; }
    int GetPointCount() const { return static_cast<int>(Points.size()); }
    // n default points in place of the old ones (none for n <= 0).
    void SetPointCount(int n);

    // Every input point, then the centre; then the pixel box and the pixel radius.
    void GlobalToPixelRaw(TGrid* grid) override;
    // The number sits at the first input point; without input points there is no label.
    void DrawNumber(TCanvas* canvas, int index) override;
    // The centre first (hit's part index unchanged), then input point i (part index i + 1).
    bool HitTest(const TPoint2D& probe, TPoint2D& hit) const override;
    // The box of the whole circle about the centre.
    void UpdateRealBox() override;
    // Pixel radius and the box of the whole circle, while the pixel size allows.
    void UpdatePixelBox() override;
    void GlobalToPixel(TGrid* grid) override;
    void IndexPoints() override;
    // The centre, then every input point; the radius and the derived values stay.
    void LocalToGlobal(TGrid* grid) override;
    void Translate(double dx, double dy) override;
    void Rotate(double angle) override;
    void RotateToGlobal(TGrid* grid, double angle) override;
    // Every point, then the class's lengths (ScaleSizes).
    void ToInch() override;
    void ToMillimetre() override;

protected:
    TCentredCurve() = default;
    // The classes copy field by field (AssignCurve), keeping their own number and pen.
    TCentredCurve(const TCentredCurve&) = delete;
    TCentredCurve& operator=(const TCentredCurve&) = delete;

    // Centre, radius, pixel radius, input points, both boxes and the checked flag; the number,
    // pen and label box stay.
    void AssignCurve(const TCentredCurve& other);
    // The pixel fit's centre pixel and pixel radius, as far as it set them; its message shown.
    bool TakePixelFit(const curvefit::TPixelFitResult& fit);
    // Pixel radius := radius / pixel size; false, changing nothing, below Epsilon or when the
    // quotient is not finite.
    bool UpdatePixelRadius();
    // The box centre +- pixelRadius, truncated toward zero and kept inside the int range.
    TRect CircleBox(double pixelRadius) const;
    // Every input point's PixelToGlobal; the centre's GlobalToLocal then every input point's.
    void PointsToGlobal(TGrid* grid);
    void PointsToLocal(TGrid* grid);
    // The class's lengths and areas switched to the other unit.
    virtual void ScaleSizes(TUnitScale scale) = 0;
    // IndexPoints, the number at the first input point, and the element's node.
    void AddCurveNode(TCanvas* canvas, TTreeView* tree, std::vector<TTreeNode*>& nodes, int index,
                      const std::string& label, int imageIndex);

    // The text form: the name, the centre, the class's values, the input points (count first),
    // the records, the element number and the checked flag, one item per line.
    template <std::size_t N>
    void WriteCurve(std::ostream& out, const std::string& name, std::initializer_list<double> values,
                    const TRecordBlock<N>& records) const {
        WriteCurveHead(out, name, values);
        for (const TStandardValue_Tolerance& record : records)
            record.Write(out);
        WriteCurveEnd(out);
    }
    // WriteCurve's items before the records, and after them.
    void WriteCurveHead(std::ostream& out, const std::string& name,
                        std::initializer_list<double> values) const;
    void WriteCurveEnd(std::ostream& out) const;
    // Reads that form. The count is checked against the text left and the points are read one
    // by one, so a damaged count never sizes anything; fewer than minPoints points is a fault.
    // Nothing changes unless everything was read; on a fault, or a name other than name, the
    // stream fails.
    template <std::size_t N>
    void ReadCurve(std::istream& in, const std::string& name, std::initializer_list<double*> values,
                   TRecordBlock<N>& records, int minPoints = 0) {
        // Read apart: a block never written stays so when the text holds only empty records.
        typename TRecordBlock<N>::Records read = records.Copy();
        if (ReadCurveText(in, name, values, read, minPoints)) records = read;
    }
    // ReadCurve with the records read into records, which hold the current ones at the call: true
    // when everything was read and the rest applied, the records left for the caller to store.
    bool ReadCurveText(std::istream& in, const std::string& name, std::initializer_list<double*> values,
                       std::span<TStandardValue_Tolerance> records, int minPoints);

    // The pen on a clear brush, then, while the pixel box overlaps the drawing, curve(canvas) and
    // the input points, then the centre; the points in their own pens or, colored, in the same.
    template <class Curve>
    void PaintCurve(TCanvas* canvas, TColor color, int width, bool colored, Curve curve) {
        canvas->Brush.Style = bsClear;
        ApplyPen(canvas, color, width);
        if (IsInImage()) {
            curve(canvas);
            for (TPoint2D& p : Points)
                colored ? p.DrawColored(canvas, color, width) : p.Draw(canvas);
        }
        colored ? Center.DrawColored(canvas, color, width) : Center.Draw(canvas);
    }
};
