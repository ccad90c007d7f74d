#pragma once
// A camera over a rendered scene for the tool tests: the colour frame, the live view, the screen
// cursor cell and a linear calibration equal to the scene's view. The renderer's pixel (i, j)
// covers [i, i + 1), so a table point that the scene puts at continuous pixel p lies at p - 0.5
// in tool pixels. The calibration's reference position is the origin and the stage position is
// the table point at the picture's centre, so moving the stage moves the view.

#include "calibrate.h"
#include "canvas.h"
#include "image.h"
#include "kzimage.h"
#include "recordingcanvas.h"
#include "scene.h"
#include "screencursor.h"

#include <string>
#include <vector>

namespace tooltest {

namespace sim = tavro::sim;

class Camera {
    int width_;
    int height_;

public:
    Camera(int width, int height, double mmPerPixel, sim::Vec2 centre = {})
        : width_(width), height_(height), view(width, height) {
        scene.centre = centre;
        scene.mmPerPixel = mmPerPixel;
        const double s = mmPerPixel;
        const double a[6] = {s, 0, s * (0.5 - width / 2.0), 0, -s, s * (height / 2.0 - 0.5)};
        for (int i = 0; i < 6; ++i)
            calibration.CoeffLinear(i, 0) = a[i];
        MoveStage(centre);
        frame.Resize(width, height);
    }

    // The camera now looks at this table point; the next Render shows it.
    void MoveStage(sim::Vec2 centre) {
        scene.centre = centre;
        TImgPoint stage;
        stage.RealX = centre.x;
        stage.RealY = centre.y;
        calibration.SetStagePoint(stage);
    }

    void Render(const sim::Scene& shapes, const sim::Effects& effects = {}) {
        sim::RenderColour(shapes, scene, effects, reinterpret_cast<std::uint8_t*>(frame.PixelAddress(0, 0)),
                          width_, height_, frame.GetPitch());
    }

    // The tool pixel of a table point, and back.
    sim::Vec2 Pixel(sim::Vec2 table) const {
        const sim::Vec2 p = sim::ToPixel(scene, width_, height_, table);
        return {p.x - 0.5, p.y - 0.5};
    }
    sim::Vec2 Table(double x, double y) const {
        return sim::ToTable(scene, width_, height_, {x + 0.5, y + 0.5});
    }
    // The table position of a tool pixel position, as a point carrying both.
    TImgPoint Point(double x, double y) const {
        TImgPoint p;
        p.PixelX = x;
        p.PixelY = y;
        calibration.PointToStage(p);
        return p;
    }

    sim::View scene;
    KzImageC24 frame;
    TCalibrate calibration;
    TImage view;
    TCursor cursor = 1234; // no id: a test sees whether a tool wrote it
};

// Points at stage positions (pixels 0).
inline std::vector<TImgPoint> StagePoints(std::initializer_list<std::pair<double, double>> xy) {
    std::vector<TImgPoint> points;
    for (auto [x, y] : xy) {
        points.emplace_back();
        points.back().RealX = x;
        points.back().RealY = y;
    }
    return points;
}

// A press and release of one button at one place; the release's answer.
template <class Tool> bool Click(Tool& tool, int x, int y, int button = 0) {
    tool.MouseDown(x, y, button);
    return tool.MouseUp(x, y, button);
}

// The calls of a recording as text, "Rectangle 96 96 104 104 pen 65535", for exact comparisons.
inline std::vector<std::string> Calls(const TRecordingCanvas& canvas) {
    std::vector<std::string> out;
    for (const TCanvasCall& call : canvas.Calls()) {
        std::string line = call.Operation;
        for (int v : call.Args)
            line += " " + std::to_string(v);
        if (call.Operation != "MoveTo") line += " pen " + std::to_string(call.Pen.Color);
        out.push_back(line);
    }
    return out;
}

} // namespace tooltest
