#pragma once
// A measuring interaction wired as the main window wires it, without windows: a 641 x 480 live
// view, colour and grey frames, a fake stage, a measuring set without controls and a linear
// calibration of 0.01 mm per pixel whose view centre (320, 240) sits at the stage position.

#include "calibrate.h"
#include "geometricset.h"
#include "image.h"
#include "kzimage.h"
#include "point2dcollect.h"
#include "scene.h"
#include "measureui.h"
#include "screencursor.h"
#include "services.h"
#include "shiftstate.h"
#include "stagereader.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace interactiontest {

class FakeStage : public TStageReader {
public:
    std::array<double, 3> position{};
    std::int32_t zoom = 0;
    double StagePosition(int axis) override { return axis >= 0 && axis < 3 ? position[axis] : 0.0; }
    std::int32_t ZoomPulses() const override { return zoom; }
};

constexpr double kMmPerPixel = 0.01;
// Grey levels of the rendered scenes: dark parts on a bright table.
constexpr double kBright = 210, kDark = 40;

using tavro::sim::Colour;
using tavro::sim::Scene;
using tavro::sim::Shape;

inline void SetLinearCalibration(TCalibrate& calibration, double s, double cx, double cy) {
    const double a[6] = {s, 0, -s * cx, 0, -s, s * cy};
    for (int i = 0; i < 6; ++i)
        calibration.CoeffLinear(i, 0) = a[i];
    calibration.CalibrateMethod = TCalibrate::MethodLinear;
}

class Interaction : public ::testing::Test {
protected:
    Interaction() : view(641, 480) {
        SetLinearCalibration(calibration, kMmPerPixel, 320, 240);
        colour.Resize(641, 480);
        grey.Resize(641, 480);
        ui.SetLiveImage(&view);
        ui.SetImages(&colour, &grey);
        ui.AttachTools(&calibration, &cursor);
        ui.SetGeometricSet(&set);
        ui.SetStage(&stage);
    }

    // The element buttons' writes.
    void StageMode(std::uint16_t mode) {
        ui.ImageToolMode = false;
        ui.StagePointMode = true;
        ui.StageMeasureMode = mode;
    }
    void MoveStage(double x, double y, double z = 0) { stage.position = {x, y, z}; }
    void LeftPress(int x, int y) { ui.TakeStagePoint(x, y, TShiftState(ssLeft), mbLeft); }
    void RightPress(int x, int y = 0) { ui.TakeStagePoint(x, y, TShiftState(ssRight), mbRight); }
    void PedalStep() {
        const auto [x, y] = ui.Measure.GetLensCentre();
        ui.PedalBusy = true;
        ui.TakeStagePoint(x, y, TShiftState(), mbLeft);
        ui.PedalBusy = false;
    }
    // The camera's picture of the scene at the stage position (0.01 mm per pixel; the renderer's
    // continuous pixel p is the calibration's p - 0.5).
    void Render(const tavro::sim::Scene& scene, const tavro::sim::Effects& effects = {}) {
        const tavro::sim::View camera{{stage.position[0], stage.position[1] + kMmPerPixel / 2}, kMmPerPixel, 0.0};
        tavro::sim::RenderColour(scene, camera, effects, colour.PixelAddress(0, 0), 641, 480, colour.GetPitch());
    }
    // The table position of a calibration pixel at the current stage position.
    tavro::sim::Vec2 At(double x, double y) const {
        return {stage.position[0] + kMmPerPixel * (x - 320), stage.position[1] - kMmPerPixel * (y - 240)};
    }
    // A dark disc of radius r pixels centred at calibration pixel (x, y).
    Scene DiscAt(double x, double y, double r) const {
        return Scene{Colour::Gray(kBright), {Shape::Disc(At(x, y), r * kMmPerPixel, Colour::Gray(kDark))}};
    }
    void Click(int x, int y) { Drag(x, y, x, y); }
    // A drag on the live image: press, move, release.
    void Drag(int x1, int y1, int x2, int y2) {
        LeftPress(x1, y1);
        ui.ImageMouseMove(x2, y2, TShiftState(ssLeft));
        ui.FinishImageTool(x2, y2, TShiftState(), mbLeft);
    }
    std::size_t Count() const { return set.Elements.size(); }
    std::string TypeOf(std::size_t i) const { return set.Elements.at(i)->GetName(); }
    // The points of the group element at i; -1 when it is no group.
    int GroupSize(std::size_t i) const {
        const auto* group = dynamic_cast<const TPoint2DCollect*>(set.Elements.at(i).get());
        return group ? group->GetCount() : -1;
    }

    tavro::ShiftKeyOverride shiftKey{false};
    tavro::BeepRecorder beeps;
    TImage view;
    KzImageC24 colour;
    KzImageBW8 grey;
    TCursor cursor = crDefault;
    TCalibrate calibration;
    TGeometricSet set;
    FakeStage stage;
    TMeasureUI ui;
};

// Stage positions as points (pixels 0).
inline std::vector<TImgPoint> Real(std::initializer_list<std::pair<double, double>> xy) {
    std::vector<TImgPoint> points;
    for (auto [x, y] : xy) {
        points.emplace_back();
        points.back().RealX = x;
        points.back().RealY = y;
    }
    return points;
}

// n points on an ellipse of semi-axes a (turned by `angle` radians from X) and b about (cx, cy).
inline std::vector<TImgPoint> OnEllipse(double cx, double cy, double a, double b, double angle, int n) {
    std::vector<TImgPoint> points(n);
    for (int i = 0; i < n; ++i) {
        const double t = 2 * M_PI * i / n + 0.1;
        const double u = a * std::cos(t), v = b * std::sin(t);
        points[i].RealX = cx + u * std::cos(angle) - v * std::sin(angle);
        points[i].RealY = cy + u * std::sin(angle) + v * std::cos(angle);
    }
    return points;
}

} // namespace interactiontest
