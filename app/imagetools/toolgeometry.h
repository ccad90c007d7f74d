#pragma once
// Geometry and drawing shared by the seven interactive image tools: the algebraic circle fit, the turned arrow offsets and the four drawing primitives. The primitives
// take the canvas and the calibration as arguments and their points by value: each maps its
// point from stage to pixels first, so a handle stays on the workpiece when the stage moves and
// the caller's copy keeps its pixels.

#include "canvas.h"

#include <span>
#include <vector>

class KzImageBW8;
class KzImageC24;
class TCalibrate;
class TImgCircle;
class TImgPoint;

// The tools' constant for pi.
inline constexpr double kToolPi = 3.1415926;

// Least-squares circle x^2 + y^2 = s0 x + s1 y + s2 through the pixel (stage) positions of the
// points, solved on the points centred at their centroid and scaled to unit RMS distance. False,
// the circle untouched, for fewer than 3 points, for points that fix no circle (a pivot of the
// normal matrix below 1e-12 of its largest diagonal: coinciding or collinear points) or a result
// that is not finite. Writes only the centre's pixel X/Y and PixelRadius (stage X/Y and Radius).
bool FitCircleInPixels(const std::vector<TImgPoint>& points, TImgCircle& circle);
bool FitCircleInStage(const std::vector<TImgPoint>& points, TImgCircle& circle);

// Turns the offset (x, y) by the angle (degrees; counter-clockwise on screen) and adds the
// centre truncated toward zero.
void RotateAroundCentre(double centreX, double centreY, double& x, double& y, double angle);

// A canvas coordinate from a pixel position: truncated toward zero, clamped to the int range.
int CanvasPixel(double value);
// The same, rounded half up.
int RoundedPixel(double value);
// Pen width 1, solid, copy mode, clear brush, in the colour.
void SetOutlinePen(TCanvas& canvas, TColor colour);
// The point's pixels from its stage position; without a calibration they stay.
void MapToImage(const TCalibrate* calibration, TImgPoint& point);

// Hollow square of half size h around the point.
void DrawHandle(TCanvas& canvas, const TCalibrate* calibration, TImgPoint point, TColor colour, int half);
// Red arrow at (x, y): a 10-pixel shaft towards (sin a, cos a) and two 5-pixel barbs; only the pen
// colour is set, the rest of the pen stays as the drawing before left it.
void DrawArrow(TCanvas& canvas, double x, double y, double angle);
void DrawSegment(TCanvas& canvas, const TCalibrate* calibration, TImgPoint from, TImgPoint to, TColor colour);
// A cross of half size 3 at (x, y) in the pen as it stands, truncated: the centre mark of a
// measured circle or ellipse.
void DrawCentreCross(TCanvas& canvas, double x, double y);
// Red cross of half size 3, rounded to the nearest pixel.
void DrawCross(TCanvas& canvas, const TCalibrate* calibration, TImgPoint point);

// Solves the symmetric positive definite system n c = r (n is k x k, row by row) by Cholesky
// decomposition. False when a pivot falls below 1e-12 of the largest diagonal element (the data
// do not fix the unknowns) or the solution is not finite.
bool SolveNormalSystem(std::span<double> n, std::span<const double> r, std::span<double> c);
