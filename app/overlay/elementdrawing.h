#pragma once
// The per-kind drawing of image records over the live image: each kind has a plain form (its own
// colours, the hover mark under the mouse, labels and dimensions, on the live image) and an On
// form (one colour and width on any image, no texts) that the pick image is painted with. Records
// hold stage millimetres and are taken by value: the caller's record is never changed.

#include "overlaymarks.h"

namespace overlay {

// The live drawing's state beside the view: where the mouse is, the snap distance in stage
// millimetres, and the outline step of curves in pixels.
struct TElementView : TOverlayView {
    TImgPoint MousePoint;
    double SnapLength = 0.0;
    double CurveStepPixels = 20.0;
};

// The outline step within the settings bar's range of 10 to 200 pixels (20 when not a number): a
// tiny value from the INI would take millions of vertices per frame, 0 would hide every curve.
double OutlineStepPixels(double curveStepPixels);
// An outline stops after this many vertices, more than any element inside the element layer's
// size guard needs.
constexpr int kMaxOutlineVertices = 10000;

// A "Tahoma" font of cell height 20 turned by the escapement (tenths of a degree), as the
// dimension texts use.
TFont DimensionFont(int escapement);
// "D=" / "R=" value text: the value in the display format and unit ("mm", or "in" in inch).
std::string DimensionText(const char* prefix, double millimetres, bool inch);

// Green arrow heads at both ends of the line and the shaft between them; the record is mapped in
// place. Nothing but the mapping when the length is not above 0 or the ends coincide.
void DrawLineArrowHeads(const TOverlayView& view, TImgLine& line, int size);
// One arrow head in the current pen with its tip at the line's end, and the shaft from its start.
void DrawRadiusArrowHeads(const TOverlayView& view, TImgLine& line, int size);

void DrawImgLineOn(const TCalibrate* calibrate, TColor colour, TCanvas* canvas, TImgLine line, int width);
void DrawImgLine(const TElementView& view, int width, TImgLine line);
void DrawImgRectOn(const TCalibrate* calibrate, TColor colour, TCanvas* canvas, TImgRect rect, int width);
void DrawImgRect(const TOverlayView& view, int width, TImgRect rect);
void DrawImgBSplineOn(const TCalibrate* calibrate, TColor colour, TCanvas* canvas, const TImgBSpline& spline,
                      int width);
void DrawImgBSpline(const TOverlayView& view, int width, const TImgBSpline& spline);
void DrawImgArcOn(const TElementView& view, TColor colour, TCanvas* canvas, TImgArc arc, int width);
void DrawImgArc(const TElementView& view, int width, TImgArc arc);
// "120.000''": the arc angle in the display format.
std::string ArcAngleText(double degrees);
void DrawImgEllipseOn(const TElementView& view, TColor colour, TCanvas* canvas, const TImgEllipse& ellipse,
                      int width);
void DrawImgEllipse(const TElementView& view, int width, const TImgEllipse& ellipse);
void DrawImgCircleOn(const TElementView& view, TColor colour, TCanvas* canvas, TImgCircle circle, int width);
void DrawImgCircle(const TElementView& view, int width, TImgCircle circle);

} // namespace overlay
