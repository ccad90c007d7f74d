// The measuring interaction object's live overlay: the frame routine of the live loop and the
// layers of the measurement overlay (the active tool, the calibration marks, the elements).

#include "measureui.h"

#include "calibrate.h"
#include "crossaxis.h"
#include "elementprojection.h"
#include "fitcapacity.h"
#include "geometricset.h"
#include "image.h"
#include "kzimage.h"
#include "measureuiviews.h"
#include "overlaylayers.h"
#include "textraster.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>

bool TMeasureUI::IsElementVisible(TElement*) const {
    return true;
}

bool TMeasureUI::ElementListChanged() const {
    if (LiveElementsStale) return true;
    return GeometricSet ? !GeometricSet->Elements.UnchangedSince(LastFrameList) : LastFrameList.List != nullptr;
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
        LiveElementsStale = false;
        LastFrameList = GeometricSet ? GeometricSet->Elements.Mark() : TElementList::TMark{};
        if (GeometricSet) {
            const std::size_t count = GeometricSet->Elements.size();
            // Sized to the part, with room for the elements the interaction adds between frames.
            overlay::FitCapacity(LiveElements, count);
            for (std::size_t i = 0; i < count; ++i) {
                TElement* element = GeometricSet->Elements[i].get();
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
    DrawElementPlane(pickedColour, usePickedColour);
}

void TMeasureUI::DrawElementPlane(TColor pickedColour, bool usePickedColour) {
    if (CullElements && Calibrate) UpdateCulling();
    ProjectDrawnElements();
    const auto draw = [&] {
        if (PlotImage) FillCanvasBox(PlotImage, PlotImage->Width(), PlotImage->Height(), clWhite);
        DrawCombineElements(pickedColour, usePickedColour);
        DrawElementLayer(pickedColour, usePickedColour);
    };
    if (!KeepElementLayer) {
        draw();
        return;
    }
    ElementKey.Clear();
    WriteElementLayerKey(ElementKey, pickedColour, usePickedColour);
    TImage* const images[] = {LiveImage, PlotImage};
    ElementLayer.Draw(ElementKey, images, draw);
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

// One element on both images: the plain form on the live image in width w, the On form into the
// pick image in the colour of its index.
struct TElementDrawing {
    TMeasureUI& ui;
    std::uint8_t w;
    TColor colour;

    bool TooLarge(double length) const { return ui.Calibrate->LengthToImage(length) > kMaxElementPixels; }
    void operator()(TImgLine& line) const {
        ui.DrawImgLine(w, line);
        ui.DrawImgLineOn(colour, ui.PlotImage, line, 10);
    }
    void operator()(TImgCircle& circle) const {
        if (TooLarge(circle.Radius)) return;
        ui.DrawImgCircle(w, circle);
        ui.DrawImgCircleOn(colour, ui.PlotImage, circle, 10);
    }
    void operator()(TImgRect& rectangle) const {
        ui.DrawImgRect(w, rectangle);
        ui.DrawImgRectOn(colour, ui.PlotImage, rectangle, 10);
    }
    void operator()(TImgPoint& point) const {
        ui.DrawImgPoint(w, point);
        ui.DrawImgPointOn(colour, ui.PlotImage, point, 10);
    }
    void operator()(TImgArc& arc) const {
        if (TooLarge(arc.Radius)) return;
        ui.DrawImgArc(w, arc);
        ui.DrawImgArcOn(colour, ui.PlotImage, arc, 10);
    }
    void operator()(TImgEllipse& ellipse) const {
        // The larger semi-axis: the focal distance of a near-circle says nothing of its size.
        if (TooLarge(std::max(ellipse.MA, ellipse.MB))) return;
        ui.DrawImgEllipse(w, ellipse);
        ui.DrawImgEllipseOn(colour, ui.PlotImage, ellipse, 10);
    }
    void operator()(TImgBSpline& spline) const {
        ui.DrawImgBSpline(w, spline);
        ui.DrawImgBSplineOn(colour, ui.PlotImage, spline, 10);
    }
    void operator()(TImgPointGroup& group) const {
        ui.DrawPointGroupRed(group, w);
        ui.DrawPointGroup(group, colour, ui.PlotImage, 5);
    }
};

} // namespace

void TMeasureUI::ProjectDrawnElements() {
    DrawnRecords.clear();
    if (!Calibrate || !GeometricSet) return;
    const std::vector<std::uint32_t>& drawn = CullElements ? DrawnElements : LiveElements;
    DrawnRecords.resize(drawn.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const std::uint32_t idx = drawn[i];
        // An index beyond int names no element either.
        const TElement* element = idx <= INT32_MAX ? GeometricSet->ElementAt(static_cast<int>(idx)) : nullptr;
        if (element)
            overlay::VisitElementRecord(*this, *element,
                                        [&](auto& record) { DrawnRecords[i] = std::move(record); });
    }
}

void TMeasureUI::DrawElementLayer(TColor pickedColour, bool usePickedColour) {
    if (!Calibrate) return;
    const std::vector<std::uint32_t>& drawn = CullElements ? DrawnElements : LiveElements;
    const std::size_t m = std::min(drawn.size(), DrawnRecords.size());
    for (std::size_t i = 0; i < m; ++i) {
        const std::uint32_t idx = drawn[i];
        const std::uint8_t w = usePickedColour && pickedColour != clWhite && pickedColour == idx ? 5 : 1;
        const TElementDrawing drawing{*this, w, idx};
        std::visit(
            [&](auto& record) {
                if constexpr (!std::is_same_v<std::decay_t<decltype(record)>, std::monostate>)
                    drawing(record);
            },
            DrawnRecords[i]);
    }
    DrawCombinationCrosses();
}
