// The key the element layer is kept by: everything the pick image's clearing, the combination
// glyph, the element loop and the combination crosses read, besides the pixels below them and the
// canvases (which the kept layer adds itself). An element enters by its index and the record its
// projection gives, all the drawing reads of it, so any change to an element changes the key,
// whoever made it; the key is written on every frame, so nothing has to tell the layer.

#include "measureui.h"

#include "calibrate.h"
#include "combineimageelement.h"
#include "elementprojection.h"
#include "geometricset.h"
#include "grid.h"
#include "kdmessage.h"
#include "matrix.h"
#include "measureuiviews.h"

#include <array>
#include <variant>
#include <vector>

namespace {

using tavro::TLayerKey;

// Every field of every record, so that a field a drawing comes to read is in the key already. A
// field added to a record changes its size and stops the build here until it is added too.
static_assert(sizeof(TImgPoint) == 88 && sizeof(TImgLine) == 344 && sizeof(TImgCircle) == 192 &&
                  sizeof(TImgRect) == 856 && sizeof(TImgArc) == 456 && sizeof(TImgEllipse) == 640 &&
                  sizeof(TImgBSpline) == 320 && sizeof(TImgPointGroup) == 72,
              "a record's fields changed: add them to the element layer's key");

// The kinds' tags, so that records of two kinds never write the same bytes.
enum class TRecordKind : std::uint8_t { Line, Circle, Rectangle, Point, Arc, Ellipse, BSpline, PointGroup };

// A position the layer draws nothing for.
void Add(TLayerKey&, std::monostate) {}

void AddHead(TLayerKey& key, const TImageElement& record) {
    key.Add(record.Name);
    key.Add(record.Marked);
}

void Add(TLayerKey& key, const TImgPoint& point) {
    AddHead(key, point);
    for (double value : {point.PixelX, point.PixelY, point.RealX, point.RealY, point.RealZ})
        key.Add(value);
}

template <typename Points> void AddAll(TLayerKey& key, const Points& points) {
    key.Add(points.size());
    for (const TImgPoint& point : points)
        Add(key, point);
}

void Add(TLayerKey& key, const TImgLine& line) {
    key.Add(TRecordKind::Line);
    AddHead(key, line);
    for (const TImgPoint* point : {&line.StartPoint, &line.EndPoint, &line.MiddlePoint})
        Add(key, *point);
    for (double value : {line.Length, line.MeanDistance, line.MaxDistance, line.MinDistance})
        key.Add(value);
}

void Add(TLayerKey& key, const TImgCircle& circle) {
    key.Add(TRecordKind::Circle);
    AddHead(key, circle);
    Add(key, circle.Center);
    for (double value : {circle.Radius, circle.Diameter, circle.Area, circle.MaxRadius, circle.MinRadius,
                         circle.Deviation, circle.PixelRadius})
        key.Add(value);
}

void Add(TLayerKey& key, const TImgRect& rectangle) {
    key.Add(TRecordKind::Rectangle);
    AddHead(key, rectangle);
    AddAll(key, rectangle.InputPoints);
    AddAll(key, rectangle.Corners);
    key.Add(rectangle.Height);
    key.Add(rectangle.Width);
}

void Add(TLayerKey& key, const TImgArc& arc) {
    key.Add(TRecordKind::Arc);
    AddHead(key, arc);
    Add(key, arc.Center);
    AddAll(key, arc.ArcPoints);
    for (double value : {arc.Radius, arc.Diameter, arc.ArcLength, arc.PixelRadius, arc.FirstPointAngle,
                         arc.SecondPointAngle, arc.ArcAngle})
        key.Add(value);
}

void Add(TLayerKey& key, const TImgEllipse& ellipse) {
    key.Add(TRecordKind::Ellipse);
    AddHead(key, ellipse);
    Add(key, ellipse.Center);
    Add(key, ellipse.FitCenter);
    AddAll(key, ellipse.AxisPoints);
    for (double value : {ellipse.Area, ellipse.MA, ellipse.MB, ellipse.FocalDistance, ellipse.Angle,
                         ellipse.PixelMA, ellipse.PixelMB, ellipse.PixelFocalDistance})
        key.Add(value);
}

void Add(TLayerKey& key, const TImgBSpline& spline) {
    key.Add(TRecordKind::BSpline);
    AddHead(key, spline);
    AddAll(key, spline.InputPoints);
    AddAll(key, spline.CurvePoints);
    AddAll(key, spline.ControlPoints);
    key.Add(spline.Knots.size());
    for (double knot : spline.Knots)
        key.Add(knot);
    Add(key, spline.StartTangent);
    Add(key, spline.EndTangent);
}

void Add(TLayerKey& key, const TImgPointGroup& group) {
    key.Add(TRecordKind::PointGroup);
    AddHead(key, group);
    AddAll(key, group.Points);
}

void Add(TLayerKey& key, const Matrix& matrix) {
    key.Add(matrix.rows);
    key.Add(matrix.cols);
    for (int i = 0; i < matrix.rows * matrix.cols; ++i)
        key.Add(matrix.data[i]);
}

// What the mappings both ways and the local scale read: the models, the stage travel, the zoom
// correction and the calibrations under way, which draw by pixels.
void Add(TLayerKey& key, const TCalibrate& calibrate) {
    key.Add(calibrate.CalibrateMethod);
    for (const Matrix* matrix :
         {&calibrate.CoeffLinear, &calibrate.CoeffLinearMatrix, &calibrate.InverCoeffLinearMatrix,
          &calibrate.CoeffNonLinear, &calibrate.InverCoeffNonLinear})
        Add(key, *matrix);
    Add(key, calibrate.InitialPoint);
    Add(key, calibrate.StagePoint);
    Add(key, calibrate.LenCenter);
    for (bool flag : {calibrate.bCalibrating, calibrate.bRCalibrating, calibrate.bLenCenterCalibrating,
                      calibrate.bMotorized, calibrate.bZoomSectionSelected})
        key.Add(flag);
    key.Add(calibrate.Rc);
    key.Add(calibrate.CurrentZoom.Ratio);
}

// The part frame the coordinate labels are shown in.
void Add(TLayerKey& key, const TGrid& grid) {
    key.Add(grid.Mode());
    for (double value : {grid.PartOrigin.GlobalX, grid.PartOrigin.GlobalY, grid.RotOrigin.Angle,
                         grid.RotOrigin.GlobalX, grid.RotOrigin.GlobalY})
        key.Add(value);
}

} // namespace

void TMeasureUI::WriteElementLayerKey(TLayerKey& key, TColor pickedColour, bool usePickedColour) {
    key.Add(pickedColour);
    key.Add(usePickedColour);
    key.Add(Calibrate != nullptr);
    if (Calibrate) Add(key, *Calibrate);
    key.Add(overlay::InchShown(*this));
    key.Add(MessageTable().NumberFormat);
    Add(key, MousePoint);
    key.Add(SnapDistance);
    key.Add(VsDist);
    key.Add(GeometricSet != nullptr);
    if (!GeometricSet) return;
    Add(key, GeometricSet->Grid);
    key.Add(GeometricSet->Elements.size());
    // The glyph of a single held pick names its element's number and kind.
    key.Add(Combination != nullptr);
    if (Combination) {
        key.Add(Combination->Count());
        if (Combination->Count() == 1) {
            const std::int32_t index = Combination->elements[0].elementIndex;
            key.Add(index);
            const TElement* held = GeometricSet->ElementAt(index);
            key.Add(held ? held->GetName() : std::string());
        }
        AddAll(key, Combination->mergedPoints1);
        AddAll(key, Combination->mergedPoints2);
    }
    const std::vector<std::uint32_t>& drawn = CullElements ? DrawnElements : LiveElements;
    key.Add(drawn.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        key.Add(drawn[i]);
        const TLayerRecord* record = i < DrawnRecords.size() ? &DrawnRecords[i] : nullptr;
        if (record) std::visit([&](const auto& r) { Add(key, r); }, *record);
        key.Add(record && !std::holds_alternative<std::monostate>(*record));
    }
}
