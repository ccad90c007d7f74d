// The measuring interaction object's live overlay: the frame routine of the live loop, the
// layers of the measurement overlay, and the shared marks and projections wrapped with the
// object's own live image, calibration, part frame and unit.

#include "measureui.h"

#include "arc.h"
#include "bspline.h"
#include "calibrate.h"
#include "circle.h"
#include "combineimageelement.h"
#include "countercard.h"
#include "crossaxis.h"
#include "elementdrawing.h"
#include "ellipse.h"
#include "geometricset.h"
#include "geometry.h"
#include "image.h"
#include "kzimage.h"
#include "line.h"
#include "overlaylayers.h"
#include "overlaymarks.h"
#include "point2d.h"
#include "point2dcollect.h"
#include "projections.h"
#include "rectangle.h"
#include "regressionline.h"
#include "snapgeometry.h"
#include "textraster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

overlay::TOverlayView ViewOf(const TMeasureUI& ui) {
    return {ui.LiveImage, ui.Calibrate, ui.GeometricSet ? &ui.GeometricSet->Grid : nullptr,
            ui.CounterCard && ui.CounterCard->InchUnits};
}

overlay::TElementView ElementViewOf(const TMeasureUI& ui) {
    overlay::TElementView view;
    static_cast<overlay::TOverlayView&>(view) = ViewOf(ui);
    view.MousePoint = ui.MousePoint;
    view.SnapLength = ui.SnapLength();
    view.CurveStepPixels = ui.VsDist;
    return view;
}

bool InchShown(const TMeasureUI& ui) {
    return ui.CounterCard && ui.CounterCard->InchUnits;
}

// Tools whose outline drawing has not come yet draw nothing.
template <typename Tool> void DrawTool(Tool& tool) {
    if constexpr (requires { tool.Draw(); }) tool.Draw();
}

TCanvas* CanvasOf(TImage* image) {
    return image ? image->Canvas() : nullptr;
}

} // namespace

void TMeasureUI::DrawLiveFrame(const TImgPoint& stagePosition, TCrossAxis* crossAxis, TColor pickedColour,
                               bool usePickedColour) {
    // The labels of this frame stay kept for the next, however many the part has.
    const tavro::TTextFrame textFrame;
    if (stagePosition.RealX != LastFramePosition.RealX || stagePosition.RealY != LastFramePosition.RealY) {
        LiveElements.clear();
        if (GeometricSet) {
            const std::size_t count = GeometricSet->Elements.size();
            for (std::size_t i = 0; i < count; ++i)
                if (IsElementVisible(GeometricSet->Elements[i].get()))
                    LiveElements.push_back(static_cast<std::uint32_t>(i));
        }
    }
    LastFramePosition = stagePosition;
    if (Calibrate) Calibrate->SetStagePoint(stagePosition);
    if (ColorFrame && LiveImage) ColorFrame->Draw(LiveImage->Canvas(), 0, 0, 1.0f, 1.0f);
    if (crossAxis && ColorFrame) {
        const auto [x, y] = Measure.GetLensCentre();
        DrawCrossAxisAtLensCentre(*crossAxis, *ColorFrame, x, y);
    }
    DrawActiveMeasurement(pickedColour, usePickedColour);
}

void TMeasureUI::DrawActiveMeasurement(TColor pickedColour, bool usePickedColour) {
    if (!ImageToolMode && StagePointMode && overlay::StageModeShowsPoints(StageMeasureMode))
        overlay::DrawStageMarkers(ViewOf(*this), StagePoints);
    if (ImageToolMode && !StagePointMode) {
        if (HandleMode == 1)
            TemplateTool.DrawCircleTool();
        else if (HandleMode == 2)
            TemplateTool.DrawRectangleTool();
        if (Measure.BinariseOn) {
            DrawObjectToolLayer();
        } else if (Measure.PickToolOn) {
            DrawPickToolLayer();
        } else if (Measure.JxToolsOn) {
            switch (Measure.ToolCode) {
            case 25:
                DrawTool(Measure.PointTool);
                break;
            case 26:
                DrawTool(Measure.LineTool);
                break;
            case 27:
                DrawTool(Measure.CircleTool);
                break;
            case 28:
                DrawTool(Measure.ArcTool);
                break;
            case 29:
                DrawTool(Measure.EllipseTool);
                break;
            case 30:
                DrawTool(Measure.PointGroupTool);
                break;
            case 31:
                DrawTool(Measure.EdgePointTool);
                break;
            default:
                break;
            }
        }
    }
    DrawCalibrationMarks();
    if (!PlotRealObject) return;
    if (PlotImage) FillCanvasBox(PlotImage, PlotImage->Width(), PlotImage->Height(), clWhite);
    DrawCombineElements(pickedColour, usePickedColour);
    DrawElementLayer(pickedColour, usePickedColour);
}

void TMeasureUI::DrawObjectToolLayer() {
    if (!LiveImage || !Calibrate) return;
    if (Measure.LockOn && Measure.LockCollecting) {
        TCanvas* canvas = LiveImage->Canvas();
        const std::size_t count = Measure.LockPoints.size();
        for (std::size_t i = 0; i < count; ++i) {
            TImgPoint point = Measure.LockPoints[i];
            Calibrate->StagePointToImage(point);
            int x = 0, y = 0;
            if (overlay::RoundHalfUp(point.PixelX, x) && overlay::RoundHalfUp(point.PixelY, y))
                canvas->SetPixel(x, y, clRed);
        }
    }
    switch (Measure.ToolCode) {
    case 1:
    case 2:
    case 3:
    case 5:
    case 6:
        DrawDragRectangle(LiveImage);
        break;
    case 9:
        if (!Measure.Circles.empty()) DrawImgCircle(1, Measure.Circles.front());
        break;
    default:
        break;
    }
}

void TMeasureUI::DrawPickToolLayer() {
    if (!LiveImage || !Calibrate) return;
    switch (Measure.ToolCode) {
    case 19:
        // The found point's pixels follow the stage; drawn in a 1-px pen.
        Calibrate->StagePointToImage(Measure.PickedPoint);
        LiveImage->Canvas()->Pen.Width = 1;
        DrawPickCross(Measure.PickedPoint);
        break;
    case 20:
    case 21:
    case 23:
    case 24: {
        overlay::SetDrawPen(LiveImage->Canvas(), 1, clRed);
        const std::size_t count = Measure.PickedPoints.size();
        for (std::size_t i = 0; i < count; ++i) {
            TImgPoint point = Measure.PickedPoints[i];
            Calibrate->StagePointToImage(point);
            DrawPickCross(point);
        }
        if (Measure.ToolCode == 20) DrawImgLine(1, Measure.WorkLine);
        break;
    }
    default:
        break;
    }
}

void TMeasureUI::DrawCalibrationMarks() {
    if (!Calibrate) return;
    if (Calibrate->bRCalibrating && !Measure.Circles.empty())
        DrawMarkerCross(10, clRed, Measure.Circles.front().Center);
    if (Calibrate->bLenCenterCalibrating && !Measure.Circles.empty())
        DrawMarkerCross(10, clRed, Measure.Circles.front().Center);
    // Only a calibrated lens centre is shown: drawing never makes a failed calibration valid.
    if (ShowLensCentre && Calibrate->bLenCenter) {
        DrawMarkerCross(10, clYellow, Calibrate->LenCenter);
        for (std::size_t i = 0; i < 4 && i < Calibrate->LenCenterPoints.size(); ++i)
            DrawMarkerCross(3, clRed, Calibrate->LenCenterPoints[i]);
    }
}

namespace {

// The size guard of the curved kinds: a radius beyond this many pixels would take the outline
// far past any view; only that element is left out, so the others stay pickable.
constexpr double kMaxElementPixels = 10000.0;

} // namespace

void TMeasureUI::DrawElementLayer(TColor pickedColour, bool usePickedColour) {
    if (!Calibrate) return;
    const std::size_t m = GeometricSet ? LiveElements.size() : 0;
    for (std::size_t i = 0; i < m; ++i) {
        const std::uint32_t idx = LiveElements[i];
        // An index beyond int names no element either.
        TElement* element = idx <= INT32_MAX ? GeometricSet->ElementAt(static_cast<int>(idx)) : nullptr;
        if (!element) continue;
        const std::string name = element->GetName();
        const int w = usePickedColour && pickedColour != clWhite && pickedColour == idx ? 5 : 1;
        const TColor colour = idx;
        // A regression line draws as the line through its ends.
        if (name == "Line" || name == "RegressionLine") {
            const auto* line = dynamic_cast<const TLine*>(element);
            if (!line) continue;
            const TImgLine record = ProjectLine(line);
            DrawImgLine(w, record);
            DrawImgLineOn(colour, PlotImage, record, 10);
        } else if (name == "Circle") {
            const auto* circle = dynamic_cast<const TCircle*>(element);
            if (!circle) continue;
            const TImgCircle record = ProjectCircle(circle);
            if (Calibrate->LengthToImage(record.Radius) > kMaxElementPixels) continue;
            DrawImgCircle(w, record);
            DrawImgCircleOn(colour, PlotImage, record, 10);
        } else if (name == "Rectangle") {
            const auto* rectangle = dynamic_cast<const TRectangle*>(element);
            if (!rectangle) continue;
            const TImgRect record = ProjectRectangle(rectangle);
            DrawImgRect(w, record);
            DrawImgRectOn(colour, PlotImage, record, 10);
        } else if (name == "Point2D") {
            const auto* point = dynamic_cast<const TPoint2D*>(element);
            if (!point) continue;
            const TImgPoint record = ProjectPoint2D(point);
            DrawImgPoint(w, record);
            DrawImgPointOn(colour, PlotImage, record, 10);
        } else if (name == "Arc") {
            const auto* arc = dynamic_cast<const TArc*>(element);
            if (!arc) continue;
            const TImgArc record = ProjectArc(arc);
            if (Calibrate->LengthToImage(record.Radius) > kMaxElementPixels) continue;
            DrawImgArc(w, record);
            DrawImgArcOn(colour, PlotImage, record, 10);
        } else if (name == "Ellipse") {
            const auto* ellipse = dynamic_cast<const TEllipse*>(element);
            if (!ellipse) continue;
            const TImgEllipse record = ProjectEllipse(ellipse);
            // The larger semi-axis: the focal distance of a near-circle says nothing of its size.
            if (Calibrate->LengthToImage(std::max(record.MA, record.MB)) > kMaxElementPixels) continue;
            DrawImgEllipse(w, record);
            DrawImgEllipseOn(colour, PlotImage, record, 10);
        } else if (name == "BSpline") {
            const auto* spline = dynamic_cast<const TBSpline*>(element);
            if (!spline) continue;
            const TImgBSpline record = ProjectBSpline(spline);
            DrawImgBSpline(w, record);
            DrawImgBSplineOn(colour, PlotImage, record, 10);
        } else if (name == "Point2DCollect") {
            const auto* collection = dynamic_cast<const TPoint2DCollect*>(element);
            if (!collection) continue;
            TImgPointGroup record = ProjectPoint2DCollect(collection);
            DrawPointGroupRed(record, static_cast<std::uint8_t>(w));
            DrawPointGroup(record, colour, PlotImage, 5);
        }
    }
    DrawCombinationCrosses();
}

namespace {

// The glyphs of an element held for combination, in pixels about (100, 100) of the live image.
constexpr double kGlyphX = 100, kGlyphY = 100;
constexpr double kGlyphRadius = 15;
constexpr double kDegreesToRadians = 3.14159265358979323846 / 180;

TImgPoint PixelPoint(double x, double y) {
    TImgPoint point;
    point.PixelX = x;
    point.PixelY = y;
    return point;
}

// A point at a stage angle and distance from a mapped centre.
TImgPoint StageAround(const TImgPoint& centre, double degrees, double distance) {
    TImgPoint point;
    point.RealX = centre.RealX + distance * std::cos(degrees * kDegreesToRadians);
    point.RealY = centre.RealY + distance * std::sin(degrees * kDegreesToRadians);
    return point;
}

} // namespace

void TMeasureUI::DrawCombineElements(TColor pickedColour, bool usePickedColour) {
    if (!Combination || Combination->Count() != 1 || !LiveImage || !Calibrate) return;
    const std::int32_t index = Combination->elements[0].elementIndex;
    TCanvas* live = LiveImage->Canvas();
    live->Font.SetSize(8);
    live->Font.Color = clRed;
    live->TextOut(static_cast<int>(kGlyphX), static_cast<int>(kGlyphY), std::to_string(std::int64_t{index} + 1));
    const TElement* element = GeometricSet ? GeometricSet->ElementAt(index) : nullptr;
    if (!element) return;
    // Colour n is no element's in the pick image, so it names the glyph alone.
    const auto n = static_cast<TColor>(GeometricSet->Elements.size());
    const std::uint8_t w = usePickedColour && pickedColour != clWhite && pickedColour == n ? 5 : 1;
    const std::string name = element->GetName();
    if (name == "Point2D") {
        TImgPoint point = PixelPoint(kGlyphX, kGlyphY);
        Calibrate->PointToStage(point);
        DrawImgPoint(w, point);
        DrawImgPointOn(n, PlotImage, point, 10);
    } else if (name == "Line" || name == "RegressionLine") {
        TImgLine line;
        line.StartPoint = PixelPoint(90, 90);
        line.EndPoint = PixelPoint(110, 110);
        Calibrate->LineToStage(line);
        DrawImgLine(w, line);
        DrawImgLineOn(n, PlotImage, line, 10);
    } else if (name == "Circle") {
        TImgCircle circle;
        circle.Center = PixelPoint(kGlyphX, kGlyphY);
        circle.PixelRadius = kGlyphRadius;
        Calibrate->CircleToStage(circle);
        DrawImgCircle(w, circle);
        DrawImgCircleOn(n, PlotImage, circle, 10);
    } else if (name == "Arc") {
        TImgArc arc;
        arc.Center = PixelPoint(kGlyphX, kGlyphY);
        arc.PixelRadius = kGlyphRadius;
        arc.FirstPointAngle = 0;
        arc.SecondPointAngle = 120;
        arc.ArcAngle = 120;
        Calibrate->ArcToStage(arc);
        // Its start, end and third point on the glyph itself: left at zero, their crosses would
        // mark the stage origin, and in the pick image answer for the glyph there.
        arc.ArcPoints = {StageAround(arc.Center, 0, arc.Radius), StageAround(arc.Center, 120, arc.Radius),
                         StageAround(arc.Center, 60, arc.Radius)};
        DrawImgArc(w, arc);
        DrawImgArcOn(n, PlotImage, arc, 10);
    } else if (name == "Ellipse") {
        TImgEllipse ellipse;
        ellipse.Center = ellipse.FitCenter = PixelPoint(kGlyphX, kGlyphY);
        ellipse.PixelMA = kGlyphRadius;
        ellipse.PixelMB = 10;
        Calibrate->EllipseToStage(ellipse);
        // The axis ends likewise, unrotated.
        ellipse.AxisPoints = {StageAround(ellipse.Center, 0, ellipse.MA), StageAround(ellipse.Center, 180, ellipse.MA),
                              StageAround(ellipse.Center, 90, ellipse.MB),
                              StageAround(ellipse.Center, 270, ellipse.MB)};
        DrawImgEllipse(w, ellipse);
        DrawImgEllipseOn(n, PlotImage, ellipse, 10);
    } else if (name == "Point2DCollect") {
        TImgPointGroup group;
        for (const auto& [x, y] : {std::pair{105.0, 105.0}, {95.0, 105.0}, {95.0, 95.0}, {105.0, 95.0}}) {
            TImgPoint point = PixelPoint(x, y);
            Calibrate->PointToStage(point);
            group.Points.push_back(point);
        }
        DrawPointGroupRed(group, w);
        DrawPointGroup(group, n, PlotImage, 10);
    }
}

void TMeasureUI::DrawCombinationCrosses() {
    if (!Combination) return;
    // Live image only: the crosses are not for picking.
    for (const std::vector<TImgPoint>* list : {&Combination->mergedPoints1, &Combination->mergedPoints2})
        for (const TImgPoint& point : *list)
            DrawImgPoint(1, point);
}

bool TMeasureUI::IsElementVisible(TElement*) const {
    return true;
}

void TMeasureUI::DrawPickCross(TImgPoint point) {
    DrawMarkerCross(5, clYellow, point);
}

void TMeasureUI::DrawImgPointOn(TColor colour, TImage* image, TImgPoint point, std::uint8_t width) {
    overlay::DrawImgPointOn(Calibrate, CanvasOf(image), colour, point, width);
}

void TMeasureUI::DrawImgPoint(std::uint8_t width, TImgPoint point) {
    overlay::DrawImgPoint(ViewOf(*this), width, point);
}

void TMeasureUI::DrawCoordinateLabel(TImgPoint& point) {
    overlay::DrawCoordinateLabel(ViewOf(*this), point);
}

void TMeasureUI::DrawDragRectangle(TImage* image) {
    overlay::DrawDragRectangle(CanvasOf(image), Dragging, DragStart, DragEnd);
}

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

TImgPoint TMeasureUI::ProjectPoint2D(const TPoint2D* point) const {
    return recall::ProjectPoint2D(*point, InchShown(*this));
}

TImgLine TMeasureUI::ProjectLine(const TLine* line) const {
    return recall::ProjectLine(*line, InchShown(*this));
}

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

TImgPointGroup TMeasureUI::ProjectPoint2DCollect(const TPoint2DCollect* collection) {
    return recall::ProjectPoint2DCollect(*collection, InchShown(*this), WorkPointGroup);
}

double TMeasureUI::SnapLength() const {
    return Calibrate ? Calibrate->LengthToStage(SnapDistance) : 0.0;
}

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

bool TMeasureUI::NormalSegment(const TImgPoint& p, const TImgLine& line, TImgLine& out, double d) {
    return tavro::NormalSegment(p, line, out, d);
}

// The arrows always draw on the live image, whatever image is passed.
void TMeasureUI::DrawLineArrowHeads(TImage*, TImgLine& line, int size) {
    overlay::DrawLineArrowHeads(ViewOf(*this), line, size);
}

void TMeasureUI::DrawRadiusArrowHeads(TImage*, TImgLine& line, int size) {
    overlay::DrawRadiusArrowHeads(ViewOf(*this), line, size);
}

void TMeasureUI::DrawImgLine(std::uint8_t width, TImgLine line) {
    overlay::DrawImgLine(ElementViewOf(*this), width, line);
}

void TMeasureUI::DrawImgLineOn(TColor colour, TImage* image, TImgLine line, std::uint8_t width) {
    overlay::DrawImgLineOn(Calibrate, colour, CanvasOf(image), line, width);
}

void TMeasureUI::DrawImgRect(std::uint8_t width, TImgRect rect) {
    overlay::DrawImgRect(ViewOf(*this), width, rect);
}

void TMeasureUI::DrawImgRectOn(TColor colour, TImage* image, TImgRect rect, std::uint8_t width) {
    overlay::DrawImgRectOn(Calibrate, colour, CanvasOf(image), rect, width);
}

void TMeasureUI::DrawImgBSpline(std::uint8_t width, TImgBSpline spline) {
    overlay::DrawImgBSpline(ViewOf(*this), width, spline);
}

void TMeasureUI::DrawImgBSplineOn(TColor colour, TImage* image, TImgBSpline spline, std::uint8_t width) {
    overlay::DrawImgBSplineOn(Calibrate, colour, CanvasOf(image), spline, width);
}

void TMeasureUI::DrawImgCircle(std::uint8_t width, TImgCircle circle) {
    overlay::DrawImgCircle(ElementViewOf(*this), width, circle);
}

void TMeasureUI::DrawImgCircleOn(TColor colour, TImage* image, TImgCircle circle, std::uint8_t width) {
    overlay::DrawImgCircleOn(ElementViewOf(*this), colour, CanvasOf(image), circle, width);
}

void TMeasureUI::DrawImgArc(std::uint8_t width, TImgArc arc) {
    overlay::DrawImgArc(ElementViewOf(*this), width, arc);
}

void TMeasureUI::DrawImgArcOn(TColor colour, TImage* image, TImgArc arc, std::uint8_t width) {
    overlay::DrawImgArcOn(ElementViewOf(*this), colour, CanvasOf(image), arc, width);
}

void TMeasureUI::DrawImgEllipse(std::uint8_t width, TImgEllipse ellipse) {
    overlay::DrawImgEllipse(ElementViewOf(*this), width, ellipse);
}

void TMeasureUI::DrawImgEllipseOn(TColor colour, TImage* image, TImgEllipse ellipse, std::uint8_t width) {
    overlay::DrawImgEllipseOn(ElementViewOf(*this), colour, CanvasOf(image), ellipse, width);
}
