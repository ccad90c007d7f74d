// The optical calibrations that the object circle tool (code 9) measures: the lens centre from
// two features seen at two magnifications, and the zoom sections from two calibration circles.

#include "calibrate.h"
#include "image.h"
#include "measureui.h"
#include "services.h"
#include "stagereader.h"

#include <cmath>

namespace {

constexpr TColor kYellow = 65535;
// Sightings of one feature closer than this at two magnifications fix no ray through the lens
// centre: noise alone would place it.
constexpr double kLeastSightingSpread = 2.0;

void Tell(const char* text) {
    tavro::MessageBox(text, "TAVRO", tavro::MsgButtons::Ok);
}

bool PositiveFinite(double value) {
    return value > 0 && std::isfinite(value);
}

// Halves go down, as every marker was always placed.
int NearestHalvesDown(double value) {
    const double whole = std::trunc(value);
    return static_cast<int>(value - whole > 0.5 ? whole + 1 : whole);
}

} // namespace

void TMeasureUI::LensCentreRelease() {
    if (!Measure.Circles.empty()) {
        TImgPoint centre = Measure.Circles.front().Center;
        centre.RealX = Calibrate->StagePoint.RealX;
        centre.RealY = Calibrate->StagePoint.RealY;
        Calibrate->LenCenterPoints.push_back(centre);
    }
    const std::size_t taken = Calibrate->LenCenterPoints.size();
    if (taken == 2) Tell("Second,change magnification then calibrate 0.8 mm Radius Of Circle  2 times again! ");
    if (taken < 4) return;
    if (ComputeLensCentre()) {
        Calibrate->bLenCenter = true;
        DrawMarkerCross(10, kYellow, Calibrate->LenCenter);
        ShowLensCentre = true;
        TImgPoint middle;
        if (LiveImage) {
            middle.PixelX = LiveImage->Width() * 0.5;
            middle.PixelY = LiveImage->Height() * 0.5;
        }
        DrawMarkerCross(10, kYellow, middle);
        Tell("Len Center Calibrates Success");
        tavro::Beep(1000, 50);
        Calibrate->bLenCenterCalibrating = false;
        Calibrate->LenCenterPoints.clear();
    } else {
        Tell("Len Center Calibrates failure");
        tavro::Beep(700, 50);
        Calibrate->LenCenterPoints.clear();
        Calibrate->bLenCenterCalibrating = false;
        Calibrate->bLenCenter = false;
    }
}

bool TMeasureUI::ComputeLensCentre() {
    const std::vector<TImgPoint>& p = Calibrate->LenCenterPoints;
    if (p.size() != 4) return false;
    for (int feature = 0; feature < 2; ++feature) {
        const TImgPoint& a = p[feature];
        const TImgPoint& b = p[feature + 2];
        if (!(std::hypot(a.PixelX - b.PixelX, a.PixelY - b.PixelY) >= kLeastSightingSpread)) return false;
    }
    const TImgPoint previous = Calibrate->LenCenter;
    if (!Calibrate->LensCentreFromPoints()) return false;
    const double u = Calibrate->LenCenter.PixelX, v = Calibrate->LenCenter.PixelY;
    const bool inView = LiveImage && u >= 0 && v >= 0 && u < LiveImage->Width() && v < LiveImage->Height();
    if (!inView) Calibrate->LenCenter = previous;
    return inView;
}

void TMeasureUI::ZoomRatioRelease() {
    if (!Measure.Circles.empty() && RatioMeasurementCount >= 0 &&
        RatioMeasurementCount < TCalibrate::ZoomSectionCount) {
        TZoomSection& section = RatioSections[static_cast<std::size_t>(RatioMeasurementCount)];
        section.ZoomPulse = Cnc ? Cnc->ZoomPulses() : 0;
        section.Ratio = Measure.Circles.front().PixelRadius;
        ++RatioMeasurementCount;
    }
    if (RatioMeasurementCount == 6) Tell("Change the second Circle");
    if (RatioMeasurementCount == TCalibrate::ZoomSectionCount) CompleteZoomRatio();
}

void TMeasureUI::CompleteZoomRatio() {
    Calibrate->bRCalibrating = false;
    RatioMeasurementCount = 0;
    // A radius of 0 would make every section of the second circle infinite or leave it unscaled.
    if (!PositiveFinite(Calibrate->FirstCircleRadius) || !PositiveFinite(Calibrate->SecondCircleRadius)) {
        Tell("RatioCalibration calibrates failure");
        tavro::Beep(700, 50);
        return;
    }
    const double ratio = Calibrate->SecondCircleRadius / Calibrate->FirstCircleRadius;
    Calibrate->Zoom = RatioSections;
    Calibrate->Rc = Calibrate->Zoom[0].Ratio;
    // Sections 7 to 12 measured the second circle: as radii of the first.
    Calibrate->ScaleZoomSections(7, 12, ratio);
    Calibrate->NumOfZoom = TCalibrate::ZoomSectionCount;
    if (Calibrate->bLenCenter) Calibrate->bMotorized = true;
    Tell("RatioCalibration calibrates success !");
}

void TMeasureUI::DrawMarkerCross(int halfSize, TColor colour, TImgPoint point) {
    // Also false for a position that is not a number.
    if (!LiveImage || !(point.PixelX >= 0) || !(point.PixelY >= 0)) return;
    if (point.PixelX > 1e9 || point.PixelY > 1e9) return;
    const int x = NearestHalvesDown(point.PixelX), y = NearestHalvesDown(point.PixelY);
    TCanvas& canvas = *LiveImage->Canvas();
    canvas.Pen.Color = colour;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Mode = pmCopy;
    canvas.Brush.Style = bsClear;
    canvas.MoveTo(x - halfSize, y);
    canvas.LineTo(x + halfSize, y);
    canvas.MoveTo(x, y - halfSize);
    canvas.LineTo(x, y + halfSize);
}
