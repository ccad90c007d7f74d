#pragma once
// Frames for the engine's tests: shapes placed in continuous pixel coordinates (pixel (i, j)
// covers [i, i + 1) x [j, j + 1)), rendered by the simulated camera's scene, and linear
// calibrations that agree with the rendering view.

#include "calibrate.h"
#include "engine.h"
#include "kzimage.h"
#include "scene.h"

#include <utility>
#include <vector>

namespace enginetest {

using tavro::sim::Colour;
using tavro::sim::Scene;
using tavro::sim::Shape;
using tavro::sim::Vec2;
using tavro::sim::View;

// A view of `mmPerPixel` whose picture centre looks at `centre` on the table.
inline View ViewOf(double mmPerPixel = 1.0, Vec2 centre = {0, 0}) {
    return View{centre, mmPerPixel, 0.0};
}

// The table position of a continuous pixel position of a width x height picture.
inline Vec2 At(const View& view, int width, int height, double px, double py) {
    return tavro::sim::ToTable(view, width, height, {px, py});
}

// A gray scene of shapes on a background level.
inline Scene GrayScene(double background, std::vector<Shape> shapes) {
    return Scene{Colour::Gray(background), std::move(shapes)};
}

inline void RenderInto(const Scene& scene, const View& view, KzImageC24& frame, int width, int height,
                       const tavro::sim::Effects& effects = {}) {
    frame.Resize(width, height);
    tavro::sim::RenderColour(scene, view, effects, frame.PixelAddress(0, 0), width, height, frame.GetPitch());
}

inline void RenderInto(const Scene& scene, const View& view, KzImageBW8& frame, int width, int height,
                       const tavro::sim::Effects& effects = {}) {
    frame.Resize(width, height);
    tavro::sim::RenderGray(scene, view, effects, frame.PixelAddress(0, 0), width, height, frame.GetPitch());
}

// A width x height frame (one pixel per millimetre) of the background level with the pixels
// [x0, x1) x [y0, y1) at `level`.
template <class Image>
void RenderBlock(Image& frame, int width, int height, double background, double x0, double y0, double x1,
                 double y1, double level) {
    const View view = ViewOf();
    const Vec2 centre = At(view, width, height, (x0 + x1) / 2, (y0 + y1) / 2);
    RenderInto(GrayScene(background, {Shape::Rectangle(centre, x1 - x0, y1 - y0, 0, Colour::Gray(level))}),
               view, frame, width, height);
}

// The linear calibration of the view: pixel index i maps to the scene's continuous i + 0.5.
inline TCalibrate CalibrationOf(const View& view, int width, int height) {
    TCalibrate calibration;
    const double s = view.mmPerPixel;
    const double a[6] = {s,   0.0, view.centre.x + (0.5 - width / 2.0) * s,
                         0.0, -s,  view.centre.y - (0.5 - height / 2.0) * s};
    for (int i = 0; i < 6; ++i)
        calibration.CoeffLinear(i, 0) = a[i];
    return calibration;
}

// Pixels map to themselves (Y kept downward): raw indices in every real position.
inline TCalibrate IdentityCalibration() {
    TCalibrate calibration;
    const double a[6] = {1.0, 0.0, 0.0, 0.0, 1.0, 0.0};
    for (int i = 0; i < 6; ++i)
        calibration.CoeffLinear(i, 0) = a[i];
    return calibration;
}

// The rectangle tools' preparation: tool selected, region dragged, frame binarised.
inline void Prepare(TMeasure& engine, std::int8_t toolCode, const KzImageC24& frame, int x1, int y1, int x2,
                    int y2, bool invert = false) {
    engine.ToolCode = toolCode;
    engine.BinariseOn = true;
    engine.SetRoi(x1, y1, x2, y2);
    engine.BinariseColourFrame(frame, invert);
}

} // namespace enginetest
