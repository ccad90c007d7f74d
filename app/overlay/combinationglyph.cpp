// The glyph of an element held for combination on the live image and in the pick image, and the
// crosses of the points merged so far.

#include "measureui.h"

#include "calibrate.h"
#include "combineimageelement.h"
#include "geometricset.h"
#include "image.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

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
    live->Font.Orientation = 0;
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
