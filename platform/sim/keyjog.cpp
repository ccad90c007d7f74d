#include "keyjog.h"

#include "camera.h"

#include <algorithm>

namespace tavro::sim {

namespace {
// A tap is this share of the field; a held key reaches a field a second in this time.
constexpr double kTapShare = 1.0 / 50;
constexpr double kRampSeconds = 0.25;
constexpr double kFastFields = 5;
} // namespace

double FieldOfViewMm(const MachineSettings& settings, int zoom, Axis axis) {
    const int pixels = axis == Axis::Y ? settings.height : settings.width;
    return Camera::MmPerPixelAt(settings, zoom) * pixels;
}

KeyJog KeyJogFor(const MachineSettings& settings, int zoom, Axis axis, bool fast) {
    const double field = FieldOfViewMm(settings, zoom, axis);
    KeyJog jog;
    if (fast) {
        const double speed = std::max(settings.jogSpeed, kFastFields * field);
        jog.profile = {settings.jogStartSpeed * 1e6, speed * 1e6, settings.jogAcceleration * 1e6,
                       settings.jogAcceleration * 1e6};
        jog.tapMm = field;
        return jog;
    }
    const double start = field / 20;
    const double acceleration = (field - start) / kRampSeconds;
    // A stop four times as sharp as the start: the stage halts about where the key let go.
    jog.profile = {start * 1e6, field * 1e6, acceleration * 1e6, 4 * acceleration * 1e6};
    jog.tapMm = kTapShare * field;
    return jog;
}

} // namespace tavro::sim
