#pragma once
// The simulated camera as the boards' picture source. By default every input sees the camera of
// the process's simulated machine; tests put one over a machine of their own.

#include "camera.h"
#include "picturesource.h"

namespace tavro::vendor {

class SimCameraSource final : public PictureSource {
public:
    explicit SimCameraSource(sim::Machine& machine) : camera_(machine) {}
    int Width() const override { return camera_.Width(); }
    int Height() const override { return camera_.Height(); }
    bool Render(bool colour, std::uint8_t* pixels, std::ptrdiff_t stride) override {
        return colour ? camera_.GrabColour(pixels, stride) : camera_.GrabGray(pixels, stride);
    }
    bool RenderNamed(bool colour, std::uint8_t* pixels, std::ptrdiff_t stride, std::uint64_t& name) override {
        return colour ? camera_.GrabColour(pixels, stride, &name) : camera_.GrabGray(pixels, stride, &name);
    }
    sim::Camera& Camera() { return camera_; }

private:
    sim::Camera camera_;
};

} // namespace tavro::vendor
