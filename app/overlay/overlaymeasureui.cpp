// The measuring interaction object's live overlay: the frame routine of the live loop and the
// layers of the measurement overlay (the active tool, the calibration marks, the elements).

#include "measureui.h"

#include "arc.h"
#include "bspline.h"
#include "calibrate.h"
#include "circle.h"
#include "crossaxis.h"
#include "ellipse.h"
#include "geometricset.h"
#include "image.h"
#include "kzimage.h"
#include "line.h"
#include "measureuiviews.h"
#include "overlaylayers.h"
#include "point2d.h"
#include "point2dcollect.h"
#include "rectangle.h"
#include "regressionline.h"
#include "textraster.h"

#include <algorithm>
#include <cstdint>
#include <string>

bool TMeasureUI::IsElementVisible(TElement*) const {
    return true;
}

bool TMeasureUI::ElementListChanged() const {
    if (LiveElementsStale) return true;
    const std::size_t count = GeometricSet ? GeometricSet->Elements.size() : 0;
    if (count != LastFrameElements.size()) return true;
    for (std::size_t i = 0; i < count; ++i)
        if (GeometricSet->Elements[i].get() != LastFrameElements[i]) return true;
    return false;
}

bool TMeasureUI::DrawLiveFrame(const TImgPoint& stagePosition, TCrossAxis* crossAxis, TColor pickedColour,
                               bool usePickedColour, bool grayCamera,
                               const std::function<void(bool moved)>& beforeMeasurement) {
    // The labels of this frame stay kept for the next, however many the part has.
    const tavro::TTextFrame textFrame;
    const bool moved =
        stagePosition.RealX != LastFramePosition.RealX || stagePosition.RealY != LastFramePosition.RealY;
    // A project opened, a deletion or an undo change the list while the stage stands: the list
    // is taken again then too.
    if (moved || ElementListChanged()) {
        LiveElements.clear();
        LastFrameElements.clear();
        LiveElementsStale = false;
        if (GeometricSet) {
            const std::size_t count = GeometricSet->Elements.size();
            for (std::size_t i = 0; i < count; ++i) {
                TElement* element = GeometricSet->Elements[i].get();
                LastFrameElements.push_back(element);
                if (IsElementVisible(element)) LiveElements.push_back(static_cast<std::uint32_t>(i));
            }
        }
    }
    LastFramePosition = stagePosition;
    if (Calibrate) Calibrate->SetStagePoint(stagePosition);
    const auto [x, y] = Measure.GetLensCentre();
    // A grey grab refreshes only the grey frame: the picture and the cross axis's level come from it.
    if (grayCamera) {
        if (GrayFrame && LiveImage) GrayFrame->Draw(LiveImage->Canvas(), 0, 0, 1.0f, 1.0f);
        if (crossAxis && GrayFrame) DrawCrossAxisAtLensCentre(*crossAxis, *GrayFrame, x, y);
    } else {
        if (ColorFrame && LiveImage) ColorFrame->Draw(LiveImage->Canvas(), 0, 0, 1.0f, 1.0f);
        if (crossAxis && ColorFrame) DrawCrossAxisAtLensCentre(*crossAxis, *ColorFrame, x, y);
    }
    if (beforeMeasurement) beforeMeasurement(moved);
    DrawActiveMeasurement(pickedColour, usePickedColour);
    return moved;
}

void TMeasureUI::DrawActiveMeasurement(TColor pickedColour, bool usePickedColour) {
    if (!ImageToolMode && StagePointMode && overlay::StageModeShowsPoints(StageMeasureMode))
        overlay::DrawStageMarkers(overlay::ViewOf(*this), StagePoints);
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
                Measure.PointTool.Draw();
                break;
            case 26:
                Measure.LineTool.Draw();
                break;
            case 27:
                Measure.CircleTool.Draw();
                break;
            case 28:
                Measure.ArcTool.Draw();
                break;
            case 29:
                Measure.EllipseTool.Draw();
                break;
            case 30:
                Measure.PointGroupTool.Draw();
                break;
            case 31:
                Measure.EdgePointTool.Draw();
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
    if (CullElements) UpdateCulling();
    const std::vector<std::uint32_t>& drawn = CullElements ? DrawnElements : LiveElements;
    const std::size_t m = GeometricSet ? drawn.size() : 0;
    for (std::size_t i = 0; i < m; ++i) {
        const std::uint32_t idx = drawn[i];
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
