#pragma once
// The simulated camera: the scene on the table seen at the stage position through the zoom lens.
// Pixel (u, v) (its centre) sees the stage point S + R(rotation) · (s (u - u0), -s (v - v0)), with S
// the stage X/Y, (u0, v0) the lens centre, s the millimetres per pixel at the zoom (1x at zoom 0,
// 11x at the zoom motor's end). The picture blurs as Z leaves the focus, its brightness follows the
// ring light and the ambient light, and its noise is fixed by (seed, frame number).
//
// The sharp picture is drawn once per stage or zoom position and kept, and the blurred one while
// the focus stays. The noise repeats every NoiseCycle frames, so while nothing moves and the light
// stays, each frame of the cycle is lit, noised and rounded once and then copied.

#include "machine.h"
#include "scene.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace tavro::sim {

struct CameraGeometry {
    int width = 0;
    int height = 0;
    double u0 = 0;
    double v0 = 0;
    double mmPerPixel = 0;
    double rotation = 0;
    Vec2 stage;

    Vec2 PixelToStage(double u, double v) const;
    Vec2 StageToPixel(Vec2 table) const;
    // The renderer's view for this geometry.
    View ToView() const;
};

// The view of the test part's own coordinates that shows it laid at the pose under a view of
// the table.
View PartView(const View& table, const PartPose& pose);

class Camera {
public:
    explicit Camera(Machine& machine);

    int Width() const { return machine_.Settings().width; }
    int Height() const { return machine_.Settings().height; }
    CameraGeometry Geometry();
    static double MmPerPixelAt(const MachineSettings& settings, int zoom);
    double BlurSigma();
    double Illumination(); // the factor the scene's levels are lit with

    // One frame, `stride` bytes per row: 8-bit gray, or 24-bit blue, green, red. False (buffer
    // untouched) when the settings make the picture undrawable. `picture`, when given, names the
    // frame's pixels: two grabs of any cameras of the process named alike gave the same pixels.
    bool GrabGray(std::uint8_t* pixels, std::ptrdiff_t stride, std::uint64_t* picture = nullptr);
    bool GrabColour(std::uint8_t* pixels, std::ptrdiff_t stride, std::uint64_t* picture = nullptr);
    // The number of the next frame; each grab takes one. Frame n has the noise of frame
    // n mod NoiseCycle: at rest the picture comes round again, each frame noised afresh within.
    std::uint64_t NextFrame() const;
    void SetFrame(std::uint64_t frame);
    static constexpr std::uint64_t NoiseCycle = 8;

private:
    struct Look {
        std::int64_t x = 0, y = 0, zoom = 0;
        SceneKind scene = SceneKind::TestPart;
        PartPose part;
        double blur = 0, light = 0;
        bool operator==(const Look&) const = default;
    };
    Look Current(CameraGeometry* geometry);
    bool Prepare(const Look& look, const CameraGeometry& geometry);
    bool Grab(std::uint8_t* pixels, std::ptrdiff_t stride, bool colour, std::uint64_t* picture);
    // The blurred picture lit, with the noise of the cycle's frame, rounded into rows of rowBytes.
    void Develop(const Look& look, bool colour, std::uint64_t cycleFrame, std::uint8_t* pixels,
                 std::size_t rowBytes) const;

    // The developed frames of the cycle for one look, gray and colour apart, in one block taken at
    // the first grab (its pages are touched as frames are made), so later grabs allocate nothing.
    struct Developed {
        bool valid = false;
        Look look;
        // Unique in the process for each look developed, so the frames' names are too.
        std::uint64_t serial = 0;
        std::size_t frameBytes = 0;
        std::unique_ptr<std::uint8_t[]> frames;
        std::array<bool, NoiseCycle> made{};
    };

    Machine& machine_;
    mutable std::mutex mutex_;
    std::uint64_t frame_ = 0;
    bool haveSharp_ = false;
    bool haveBlurred_ = false;
    Look sharpLook_;
    Look blurredLook_;
    std::vector<std::vector<float>> sharp_; // blue, green, red
    std::vector<std::vector<float>> blurred_;
    Developed developed_[2]; // gray, colour
};

} // namespace tavro::sim
