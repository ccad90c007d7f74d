// The measuring interaction object's drawing, projection and snapping members: each hands the
// shared routine of the overlay, the recall or the snapping geometry the object's own live image,
// calibration, part frame, unit and snap distance.

#include "measureui.h"

#include "arc.h"
#include "bspline.h"
#include "calibrate.h"
#include "circle.h"
#include "countercard.h"
#include "elementdrawing.h"
#include "ellipse.h"
#include "geometricset.h"
#include "geometry.h"
#include "image.h"
#include "line.h"
#include "measureuiviews.h"
#include "overlaymarks.h"
#include "point2d.h"
#include "point2dcollect.h"
#include "projections.h"
#include "rectangle.h"
#include "regressionline.h"
#include "snapgeometry.h"

namespace overlay {

// The values are given by position, so their order has to follow TOverlayView's. The grid is a
// pointer into GeometricSet, null when there is no part, so a view must not be kept past the part.
// The members below build a new view on each call, which also picks up a changed unit.
TOverlayView ViewOf(const TMeasureUI& ui) {
    return {ui.LiveImage, ui.Calibrate, ui.GeometricSet ? &ui.GeometricSet->Grid : nullptr, InchShown(ui)};
}

// The cast to the base lets one assignment fill the common part from ViewOf; the fields the curved
// kinds and lines need besides are set after it. The snap distance goes in as a stage length, 0
// without a calibration.
TElementView ElementViewOf(const TMeasureUI& ui) {
    TElementView view;
    static_cast<TOverlayView&>(view) = ViewOf(ui);
    view.MousePoint = ui.MousePoint;
    view.SnapLength = ui.SnapLength();
    view.CurveStepPixels = ui.VsDist;
    return view;
}

// With no counter card the answer is false, so labels and projections take the form that is not
// inch.
bool InchShown(const TMeasureUI& ui) {
    return ui.CounterCard && ui.CounterCard->InchUnits;
}

} // namespace overlay

namespace {

using overlay::InchShown;

// A missing image becomes a null canvas instead of being dereferenced; the null then goes on to
// the shared routine.
TCanvas* CanvasOf(TImage* image) {
    return image ? image->Canvas() : nullptr;
}

} // namespace

void TMeasureUI::DrawPickCross(TImgPoint point) {
    DrawMarkerCross(5, clYellow, point);
}

// The On forms draw on the image they are given, not on the live one. DrawElementLayer passes the
// element's index as the colour, so element 300 is painted in colour 300, and width 10 here where
// the visible mark has 1 or 5.
void TMeasureUI::DrawImgPointOn(TColor colour, TImage* image, TImgPoint point, std::uint8_t width) {
    overlay::DrawImgPointOn(Calibrate, CanvasOf(image), colour, point, width);
}

void TMeasureUI::DrawImgPoint(std::uint8_t width, TImgPoint point) {
    overlay::DrawImgPoint(overlay::ViewOf(*this), width, point);
}

void TMeasureUI::DrawCoordinateLabel(TImgPoint& point) {
    overlay::DrawCoordinateLabel(overlay::ViewOf(*this), point);
}

// DrawObjectToolLayer calls this without looking at Dragging; the flag travels with the two
// corners, so the shared routine learns whether a drag is under way.
void TMeasureUI::DrawDragRectangle(TImage* image) {
    overlay::DrawDragRectangle(CanvasOf(image), Dragging, DragStart, DragEnd);
}

// The group comes by reference, not copied as the other kinds are, and stands before the colour.
// The element layer asks for width 5 on the pick image, half that of the other kinds.
void TMeasureUI::DrawPointGroup(TImgPointGroup& group, TColor colour, TImage* image, std::uint8_t width) {
    overlay::DrawPointGroup(Calibrate, group, colour, CanvasOf(image), width);
}

void TMeasureUI::DrawPointGroupRed(TImgPointGroup& group, std::uint8_t width) {
    overlay::DrawPointGroup(Calibrate, group, clRed, CanvasOf(LiveImage), width);
}

bool TMeasureUI::IsPointInImage(TImgPoint& point) const {
    return overlay::IsPointInImage(LiveImage, point);
}

void TMeasureUI::SetDrawPen(TImage* image, std::uint8_t width, TColor colour) {
    overlay::SetDrawPen(CanvasOf(image), width, colour);
}

// The projections dereference their pointer at once, so it must not be null. The unit is read at
// the call: a record made before a change of unit keeps the old one until the element is projected
// again.
TImgPoint TMeasureUI::ProjectPoint2D(const TPoint2D* point) const {
    return recall::ProjectPoint2D(*point, InchShown(*this));
}

TImgLine TMeasureUI::ProjectLine(const TLine* line) const {
    return recall::ProjectLine(*line, InchShown(*this));
}

// The result is the same record a plain line gives, so the line drawing and snapping members serve
// both.
TImgLine TMeasureUI::ProjectRegressionLine(const TRegressionLine* line) const {
    return recall::ProjectRegressionLine(*line, InchShown(*this));
}

TImgCircle TMeasureUI::ProjectCircle(const TCircle* circle) const {
    return recall::ProjectCircle(*circle, InchShown(*this));
}

TImgRect TMeasureUI::ProjectRectangle(const TRectangle* rectangle) const {
    return recall::ProjectRectangle(*rectangle, InchShown(*this));
}

TImgArc TMeasureUI::ProjectArc(const TArc* arc) const {
    return recall::ProjectArc(*arc, InchShown(*this));
}

TImgEllipse TMeasureUI::ProjectEllipse(const TEllipse* ellipse) const {
    return recall::ProjectEllipse(*ellipse, InchShown(*this));
}

TImgBSpline TMeasureUI::ProjectBSpline(const TBSpline* spline) const {
    return recall::ProjectBSpline(*spline, InchShown(*this));
}

// Not const, unlike the other projections, because the recall is handed WorkPointGroup, which
// calls on the same object therefore share.
TImgPointGroup TMeasureUI::ProjectPoint2DCollect(const TPoint2DCollect* collection) {
    return recall::ProjectPoint2DCollect(*collection, InchShown(*this), WorkPointGroup);
}

// Converted anew on each call, so a changed calibration or snap distance counts from the next
// probe. Without a calibration the length is 0.
double TMeasureUI::SnapLength() const {
    return Calibrate ? Calibrate->LengthToStage(SnapDistance) : 0.0;
}

// The line is taken by value, so the caller's record stays as it was whatever the snapping does to
// its copy. The ellipse is passed the same way, the arc and circle as const references.
bool TMeasureUI::SnapToLine(const TImgPoint& probe, TImgLine line, TImgPoint& out) const {
    return tavro::SnapToLine(probe, line, out, SnapLength());
}

bool TMeasureUI::SnapToArc(const TImgPoint& probe, const TImgArc& arc, TImgPoint& out) const {
    return tavro::SnapToArc(probe, arc, out, SnapLength());
}

bool TMeasureUI::SnapToCircle(const TImgPoint& probe, const TImgCircle& circle, TImgPoint& out) const {
    return tavro::SnapToCircle(probe, circle, out, SnapLength());
}

bool TMeasureUI::SnapToEllipse(const TImgPoint& probe, TImgEllipse ellipse, TImgPoint& out) const {
    return tavro::SnapToEllipse(probe, ellipse, out, SnapLength());
}

double TMeasureUI::PointDistance(const TImgPoint& a, const TImgPoint& b) {
    return ImgPointDistance(a, b);
}

bool TMeasureUI::WeightedPoint(TImgPoint& out, const TImgPoint& p1, const TImgPoint& p2, double a, double b) {
    return tavro::WeightedPoint(out, p1, p2, a, b);
}

// The result goes into the third argument here, but into the first in WeightedPoint; neither uses
// the object's state.
bool TMeasureUI::NormalSegment(const TImgPoint& p, const TImgLine& line, TImgLine& out, double d) {
    return tavro::NormalSegment(p, line, out, d);
}

// The arrows always draw on the live image, whatever image is passed.
void TMeasureUI::DrawLineArrowHeads(TImage*, TImgLine& line, int size) {
    overlay::DrawLineArrowHeads(overlay::ViewOf(*this), line, size);
}

// As with the line arrows, the image argument is ignored and the live image of ViewOf is the
// target.
void TMeasureUI::DrawRadiusArrowHeads(TImage*, TImgLine& line, int size) {
    overlay::DrawRadiusArrowHeads(overlay::ViewOf(*this), line, size);
}

// DrawElementLayer passes its stored record, and the copy made here keeps drawing from altering
// it. The element view adds the mouse point and snap length, which rectangles and splines do not
// receive.
void TMeasureUI::DrawImgLine(std::uint8_t width, TImgLine line) {
    overlay::DrawImgLine(overlay::ElementViewOf(*this), width, line);
}

void TMeasureUI::DrawImgLineOn(TColor colour, TImage* image, TImgLine line, std::uint8_t width) {
    overlay::DrawImgLineOn(Calibrate, colour, CanvasOf(image), line, width);
}

void TMeasureUI::DrawImgRect(std::uint8_t width, TImgRect rect) {
    overlay::DrawImgRect(overlay::ViewOf(*this), width, rect);
}

void TMeasureUI::DrawImgRectOn(TColor colour, TImage* image, TImgRect rect, std::uint8_t width) {
    overlay::DrawImgRectOn(Calibrate, colour, CanvasOf(image), rect, width);
}

void TMeasureUI::DrawImgBSpline(std::uint8_t width, TImgBSpline spline) {
    overlay::DrawImgBSpline(overlay::ViewOf(*this), width, spline);
}

void TMeasureUI::DrawImgBSplineOn(TColor colour, TImage* image, TImgBSpline spline, std::uint8_t width) {
    overlay::DrawImgBSplineOn(Calibrate, colour, CanvasOf(image), spline, width);
}

// The limit of 10000 pixels is tested in TElementDrawing before this call, not here: at 100 pixels
// per millimetre a radius of 100 mm is still drawn, one of 101 mm is left out.
void TMeasureUI::DrawImgCircle(std::uint8_t width, TImgCircle circle) {
    overlay::DrawImgCircle(overlay::ElementViewOf(*this), width, circle);
}

// The curved On forms take the whole element view, where the line form takes the calibration
// alone, so the curve step reaches them too. The canvas is passed apart because the view names the
// live image.
void TMeasureUI::DrawImgCircleOn(TColor colour, TImage* image, TImgCircle circle, std::uint8_t width) {
    overlay::DrawImgCircleOn(overlay::ElementViewOf(*this), colour, CanvasOf(image), circle, width);
}

void TMeasureUI::DrawImgArc(std::uint8_t width, TImgArc arc) {
    overlay::DrawImgArc(overlay::ElementViewOf(*this), width, arc);
}

void TMeasureUI::DrawImgArcOn(TColor colour, TImage* image, TImgArc arc, std::uint8_t width) {
    overlay::DrawImgArcOn(overlay::ElementViewOf(*this), colour, CanvasOf(image), arc, width);
}

void TMeasureUI::DrawImgEllipse(std::uint8_t width, TImgEllipse ellipse) {
    overlay::DrawImgEllipse(overlay::ElementViewOf(*this), width, ellipse);
}

void TMeasureUI::DrawImgEllipseOn(TColor colour, TImage* image, TImgEllipse ellipse, std::uint8_t width) {
    overlay::DrawImgEllipseOn(overlay::ElementViewOf(*this), colour, CanvasOf(image), ellipse, width);
}
