#include "camera.h"
#include "scenes.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <numeric>

using namespace tavro::sim;

namespace {

struct Rig {
    explicit Rig(MachineSettings s = Quiet())
        : clock(std::make_shared<ManualClock>()), machine(s, clock), camera(machine) {
        machine.SetScene(SceneKind::CalibrationPlate);
    }
    static MachineSettings Quiet() {
        MachineSettings s;
        s.noise = 0;
        return s;
    }
    void Place(double x, double y, int zoom) {
        machine.PlaceAt(Axis::X, x);
        machine.PlaceAt(Axis::Y, y);
        machine.Access([&](MachineState& st) { st.zoom.SetPosition(zoom); });
    }
    std::vector<std::uint8_t> Gray() {
        std::vector<std::uint8_t> p(static_cast<std::size_t>(camera.Width()) * camera.Height());
        EXPECT_TRUE(camera.GrabGray(p.data(), camera.Width()));
        return p;
    }
    std::shared_ptr<ManualClock> clock;
    Machine machine;
    Camera camera;
};

// The centroid of the darkness (background level minus pixel) within a radius of a point.
Vec2 DarkCentroid(const std::vector<std::uint8_t>& p, int w, int h, Vec2 around, double radius) {
    const double background = p[0];
    double s = 0, su = 0, sv = 0;
    for (int v = 0; v < h; ++v)
        for (int u = 0; u < w; ++u) {
            if (std::hypot(u - around.x, v - around.y) > radius) continue;
            const double weight = background - p[static_cast<std::size_t>(v) * w + u];
            s += weight, su += weight * u, sv += weight * v;
        }
    return {su / s, sv / s};
}

double Mean(const std::vector<std::uint8_t>& p) {
    return std::accumulate(p.begin(), p.end(), 0.0) / p.size();
}

} // namespace

TEST(Camera, SeesThePlateWhereItsGeometrySaysAtEveryZoom) {
    Rig rig;
    const int w = rig.camera.Width(), h = rig.camera.Height();
    const Vec2 centre = CalibrationPlateLayout::circle10;
    for (int zoom : {0, 1000}) {
        SCOPED_TRACE(zoom);
        rig.Place(centre.x, centre.y, zoom);
        const CameraGeometry g = rig.camera.Geometry();
        const double s = g.mmPerPixel;
        EXPECT_DOUBLE_EQ(s, 0.03 / (1 + 10 * zoom / 2000.0));
        const Vec2 seen = DarkCentroid(rig.Gray(), w, h, {g.u0, g.v0}, 1.25 / s);
        // The lens centre sees the stage position at any zoom.
        EXPECT_NEAR(seen.x, g.u0, 0.05);
        EXPECT_NEAR(seen.y, g.v0, 0.05);
        const Vec2 mapped = g.PixelToStage(seen.x, seen.y);
        EXPECT_NEAR(mapped.x, centre.x, 0.05 * s);
        EXPECT_NEAR(mapped.y, centre.y, 0.05 * s);

        // A millimetre of stage moves the picture 1/s pixels, against the stage (at 6x a fifth of
        // one, so the circle stays in the picture).
        const double step = zoom ? 0.2 : 1.0;
        rig.Place(centre.x + step, centre.y, zoom);
        const CameraGeometry moved = rig.camera.Geometry();
        const Vec2 expected = moved.StageToPixel(centre);
        const Vec2 now = DarkCentroid(rig.Gray(), w, h, expected, 1.25 / s);
        EXPECT_NEAR(std::hypot(now.x - seen.x, now.y - seen.y), step / s, 0.05);
        EXPECT_LT(now.x, seen.x);
        const Vec2 back = moved.PixelToStage(now.x, now.y);
        EXPECT_NEAR(back.x, centre.x, 0.05 * s);
        EXPECT_NEAR(back.y, centre.y, 0.05 * s);
    }
}

TEST(Camera, FocusLightAndNoiseFollowTheMachine) {
    MachineSettings settings;
    settings.noise = 0;
    Rig rig(settings);
    const int w = rig.camera.Width();
    const Vec2 centre = CalibrationPlateLayout::circle10;
    rig.Place(centre.x, centre.y, 1000);
    // The 25 %–75 % width of the circle's right edge along the lens centre's row.
    const auto edgeWidth = [&] {
        const std::vector<std::uint8_t> p = rig.Gray();
        const CameraGeometry g = rig.camera.Geometry();
        const int v = static_cast<int>(g.v0);
        const double dark = p[static_cast<std::size_t>(v) * w + static_cast<int>(g.u0)];
        const double bright = p[static_cast<std::size_t>(v) * w + w - 1];
        const auto crossing = [&](double f) {
            const double level = dark + f * (bright - dark);
            for (int u = static_cast<int>(g.u0); u + 1 < w; ++u) {
                const double a = p[static_cast<std::size_t>(v) * w + u],
                             b = p[static_cast<std::size_t>(v) * w + u + 1];
                if (a < level && b >= level) return u + (level - a) / (b - a);
            }
            return 0.0;
        };
        return crossing(0.75) - crossing(0.25);
    };
    const double sharp = edgeWidth();
    rig.machine.PlaceAt(Axis::Z, 0.5); // 3 px more blur
    EXPECT_DOUBLE_EQ(rig.camera.BlurSigma(), 0.6 + 6 * 0.5);
    const double soft = edgeWidth();
    EXPECT_LT(sharp, 2.0);
    EXPECT_NEAR(soft, 2 * 0.6745 * 3.6, 0.5); // the quartiles of the blur
    rig.machine.PlaceAt(Axis::Z, 0);

    // A dark ring leaves the ambient light alone; the ring adds its share.
    rig.machine.SetAmbient(255);
    const double full = Mean(rig.Gray());
    rig.machine.SetAmbient(100);
    EXPECT_NEAR(Mean(rig.Gray()), full * 100 / 255, 0.5);
    for (int i = 0; i < 5; ++i)
        rig.machine.SetLed(i, 255);
    EXPECT_NEAR(Mean(rig.Gray()), full * (100.0 / 255 + 0.3), 0.5);
}

TEST(Camera, NoiseIsFixedBySeedAndFrame) {
    MachineSettings settings;
    settings.noise = 2;
    Rig rig(settings);
    rig.camera.SetFrame(5);
    const std::vector<std::uint8_t> a = rig.Gray();
    rig.camera.SetFrame(5);
    const std::vector<std::uint8_t> b = rig.Gray();
    const std::vector<std::uint8_t> next = rig.Gray();
    EXPECT_EQ(a, b);
    EXPECT_NE(a, next);
    // The noise has its spread on the flat glass (top-left block): frame minus frame is √2 σ.
    double s2 = 0;
    int n = 0;
    for (int v = 0; v < 40; ++v)
        for (int u = 0; u < 40; ++u, ++n) {
            const double d = double(a[v * rig.camera.Width() + u]) - next[v * rig.camera.Width() + u];
            s2 += d * d;
        }
    EXPECT_NEAR(std::sqrt(s2 / n), 2 * std::sqrt(2.0), 0.3);

    // Colour frames: blue, green, red of the glass.
    std::vector<std::uint8_t> colour(3 * rig.camera.Width() * rig.camera.Height());
    rig.machine.SetAmbient(255);
    MachineSettings quiet;
    quiet.noise = 0;
    Rig still(quiet);
    still.machine.SetAmbient(255);
    ASSERT_TRUE(still.camera.GrabColour(colour.data(), 3 * still.camera.Width()));
    EXPECT_EQ(colour[0], 220);
    EXPECT_EQ(colour[1], 224);
    EXPECT_EQ(colour[2], 222);
}

// At rest the camera copies the frames of its noise cycle; whatever changes the picture (the
// stage, the light, the focus) gives the picture drawn afresh, and the cycle's frames after it.
TEST(Camera, AtRestTheNoiseComesRoundAndEveryChangeIsSeenAtOnce) {
    MachineSettings settings;
    settings.noise = 2;
    Rig kept(settings), fresh(settings);
    const auto grab = [](Rig& rig, std::uint64_t frame) {
        rig.camera.SetFrame(frame);
        return rig.Gray();
    };
    // A camera that has seen nothing before draws every frame anew.
    const auto drawnAnew = [&](std::uint64_t frame) {
        Rig other(settings);
        other.machine.PlaceAt(Axis::X, kept.machine.Position(Axis::X));
        other.machine.PlaceAt(Axis::Z, kept.machine.Position(Axis::Z));
        other.machine.SetAmbient(kept.machine.Ambient());
        return grab(other, frame);
    };
    std::vector<std::vector<std::uint8_t>> cycle;
    for (std::uint64_t frame = 0; frame < Camera::NoiseCycle; ++frame)
        cycle.push_back(grab(kept, frame));
    for (std::uint64_t frame = 1; frame < Camera::NoiseCycle; ++frame)
        EXPECT_NE(cycle[frame], cycle[frame - 1]);
    EXPECT_EQ(grab(kept, Camera::NoiseCycle + 3), cycle[3]);
    EXPECT_EQ(grab(kept, 3), drawnAnew(3));
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"stage moved by a micrometre",
         [&] { kept.machine.PlaceAt(Axis::X, kept.machine.Position(Axis::X) + 0.001); }},
        {"ambient light", [&] { kept.machine.SetAmbient(180); }},
        {"focus", [&] { kept.machine.PlaceAt(Axis::Z, 0.3); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> before = grab(kept, 3);
        c.change();
        const std::vector<std::uint8_t> after = grab(kept, 3);
        EXPECT_NE(after, before);
        EXPECT_EQ(after, drawnAnew(3));
        EXPECT_EQ(grab(kept, Camera::NoiseCycle + 3), after);
    }
}
