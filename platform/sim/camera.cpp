/*
 * Produces the simulated camera's pictures from the machine's current state. Each grab takes a
 * snapshot of stage, zoom, focus, part and light, renders the scene sharp, blurs it, and then
 * applies light and noise to get bytes. Each stage keeps its last result, so a change redoes only
 * the work that depends on it: new light leaves the rendered and blurred planes alone, new focus
 * leaves the sharp ones. The caches and the frame counter are shared between callers and guarded
 * by mutex_.
 */
#include "camera.h"

#include "scenes.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>

namespace tavro::sim {

// Pixel rows grow downwards while stage y grows upwards, hence the minus on v. The offset from the
// lens centre is scaled to millimetres, turned by the camera's rotation and added to the stage
// position. At 0.01 mm per pixel and no rotation, a pixel 100 right of and 50 below the centre
// lies at stage +1.0, -0.5 mm.
Vec2 CameraGeometry::PixelToStage(double u, double v) const {
    const double qx = mmPerPixel * (u - u0);
    const double qy = -mmPerPixel * (v - v0);
    const double c = std::cos(rotation), s = std::sin(rotation);
    return {stage.x + c * qx - s * qy, stage.y + s * qx + c * qy};
}

// The exact inverse of PixelToStage: the opposite turn first, then the scaling, so the two must be
// changed together. mmPerPixel must not be zero.
Vec2 CameraGeometry::StageToPixel(Vec2 table) const {
    const double dx = table.x - stage.x, dy = table.y - stage.y;
    const double c = std::cos(rotation), s = std::sin(rotation);
    const double qx = c * dx + s * dy;
    const double qy = -s * dx + c * dy;
    return {u0 + qx / mmPerPixel, v0 - qy / mmPerPixel};
}

View CameraGeometry::ToView() const {
    // The renderer puts its view centre at the picture's middle (between pixels for even sizes):
    // that is the pixel index (width / 2 - 0.5, height / 2 - 0.5).
    return {PixelToStage(width / 2.0 - 0.5, height / 2.0 - 0.5), mmPerPixel, rotation};
}

// Applies the inverse of the pose to the view: subtract the part's offset, then turn back by its
// angle. With the part at (10, 0) turned 90 degrees, a view centred at (10, 5) becomes one centred
// at (5, 0), turned by -90 degrees.
View PartView(const View& table, const PartPose& pose) {
    const double c = std::cos(pose.angle), s = std::sin(pose.angle);
    const double dx = table.centre.x - pose.x, dy = table.centre.y - pose.y;
    View part = table;
    part.centre = {c * dx + s * dy, -s * dx + c * dy};
    part.rotation = table.rotation - pose.angle;
    return part;
}

Camera::Camera(Machine& machine) : machine_(machine) {}

// Magnification grows linearly from 1 at zoom 0 to 11 at the maximum, and the pixel size shrinks
// by that factor. With a maximum of 1000, zoom 500 divides it by 6. The floor of 1 on top avoids
// dividing by zero when the maximum is 0.
double Camera::MmPerPixelAt(const MachineSettings& settings, int zoom) {
    const double top = std::max(1, settings.zoomMaximum);
    return settings.mmPerPixel / (1.0 + 10.0 * std::clamp(zoom, 0, settings.zoomMaximum) / top);
}

// All machine values are read in one Access call, and both the look and the geometry are derived
// from that single reading, so a picture and its geometry describe the same moment.
Camera::Look Camera::Current(CameraGeometry* geometry) {
    const MachineSettings& set = machine_.Settings();
    Look look;
    double meanLed = 0;
    std::int64_t z = 0;
    machine_.Access([&](MachineState& s) {
        look.x = s.stage[0].Position();
        look.y = s.stage[1].Position();
        z = s.stage[2].Position();
        look.zoom = s.zoom.Position();
        look.scene = s.scene;
        look.part = s.part;
        for (double level : s.led)
            meanLed += level / 5;
        // Light is a plain factor on the planes, not limited to 1; brighter results saturate in
        // Quantise. Ambient 51 with a ring share of 0.8 and all levels at 255 gives 0.2 + 0.8 =
        // 1.0.
        look.light = s.ambient / 255.0 + set.ringShare * meanLed / 255.0;
    });
    // Blur grows equally above and below the focus height. With a sharp blur of 0.5 and 2 per mm,
    // 0.25 mm off focus gives 1.0.
    look.blur = set.sharpBlur + set.blurPerMm * std::abs(ToMillimetres(z) - set.focusZ);
    geometry->width = set.width;
    geometry->height = set.height;
    geometry->u0 = set.lensU;
    geometry->v0 = set.lensV;
    geometry->mmPerPixel = MmPerPixelAt(set, static_cast<int>(look.zoom));
    geometry->rotation = set.rotation;
    geometry->stage = {ToMillimetres(look.x), ToMillimetres(look.y)};
    return look;
}

CameraGeometry Camera::Geometry() {
    CameraGeometry g;
    Current(&g);
    return g;
}

double Camera::BlurSigma() {
    CameraGeometry g;
    return Current(&g).blur;
}

double Camera::Illumination() {
    CameraGeometry g;
    return Current(&g).light;
}

std::uint64_t Camera::NextFrame() const {
    std::lock_guard lock(mutex_);
    return frame_;
}

// The noise depends on the counter only through its place in the cycle, so setting it back replays
// the same noise.
void Camera::SetFrame(std::uint64_t frame) {
    std::lock_guard lock(mutex_);
    frame_ = frame;
}

// Keeps the sharp picture while the stage, zoom and scene stay, and the blurred one while the
// focus stays too.
bool Camera::Prepare(const Look& look, const CameraGeometry& geometry) {
    Look place = look;
    // Cleared so that the comparison with sharpLook_ ignores focus and light, which do not affect
    // the sharp planes.
    place.blur = place.light = 0;
    if (!haveSharp_ || !(sharpLook_ == place)) {
        const bool plate = look.scene == SceneKind::CalibrationPlate;
        const Scene scene = plate ? CalibrationPlateScene() : TestPartScene();
        // The part laid at its pose is the unmoved part seen from the pose's inverse.
        View view = geometry.ToView();
        if (!plate) view = PartView(view, look.part);
        sharp_ = RenderPlanes(scene, view, geometry.width, geometry.height, {2, 1, 0});
        haveSharp_ = !sharp_.empty();
        // The blurred planes were made from the old sharp ones, so they must be remade even if the
        // focus is unchanged.
        haveBlurred_ = false;
        sharpLook_ = place;
        if (!haveSharp_) return false;
    }
    Look focus = place;
    focus.blur = look.blur;
    if (!haveBlurred_ || !(blurredLook_ == focus)) {
        // Blurs a copy, as sharp_ is needed again for the next focus position.
        blurred_ = sharp_;
        for (auto& plane : blurred_)
            BlurPlane(plane, geometry.width, geometry.height, look.blur);
        haveBlurred_ = true;
        blurredLook_ = focus;
    }
    return true;
}

namespace {

// Standard normal quantiles at the midpoints of 65536 equal steps of probability: a sample is one
// 16-bit draw, four to a 64-bit word. The table's spread is 1 to within 1e-3.
const std::array<float, 65536>& NormalTable() {
    static const std::array<float, 65536> table = [] {
        std::array<float, 65536> t{};
        for (int i = 0; i < 65536; ++i) {
            // The half step keeps p strictly between 0 and 1, so both logarithms below stay
            // finite; the first entry uses p = 0.5 / 65536.
            const double p = (i + 0.5) / 65536.0;
            // Acklam's rational approximation, refined by one Halley step on erfc.
            const double a[] = {-3.969683028665376e+01, 2.209460984245205e+02,  -2.759285104469687e+02,
                                1.383577518672690e+02,  -3.066479806614716e+01, 2.506628277459239e+00};
            const double b[] = {-5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02,
                                6.680131188771972e+01, -1.328068155288572e+01};
            const double c[] = {-7.784894002430293e-03, -3.223964580411365e-01, -2.400758277161838e+00,
                                -2.549732539343734e+00, 4.374664141464968e+00,  2.938163982698783e+00};
            const double d[] = {7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
                                3.754408661907416e+00};
            double x;
            if (p < 0.02425) {
                const double q = std::sqrt(-2 * std::log(p));
                x = (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
                    ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
            } else if (p > 1 - 0.02425) {
                const double q = std::sqrt(-2 * std::log(1 - p));
                x = -(((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
                    ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
            } else {
                const double q = p - 0.5, r = q * q;
                x = (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
                    (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
            }
            // e is the error in probability at x, and u is that error divided by the normal
            // density, which makes it a correction in x.
            const double e = 0.5 * std::erfc(-x / std::sqrt(2.0)) - p;
            const double u = e * std::sqrt(2 * 3.141592653589793) * std::exp(x * x / 2);
            t[i] = static_cast<float>(x - u / (1 + x * u / 2));
        }
        return t;
    }();
    return table;
}

// splitmix64: a fast generator whose whole sequence follows from its seed.
struct SplitMix {
    std::uint64_t state;
    std::uint64_t Next() {
        // The increment is odd, so the state passes through all 64-bit values before it repeats.
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
};

// Adding 0.5 makes the truncating cast round to nearest. The clamp has to come before the cast,
// because converting an out-of-range float to a byte is undefined. 127.6 becomes 128, -3 becomes 0
// and 300 becomes 255.
inline std::uint8_t Quantise(float v) {
    return static_cast<std::uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f));
}

} // namespace

// Reads the planes Prepare left in blurred_, so Prepare must have succeeded for this look and
// mutex_ must still be held. The noise follows from the seed and cycleFrame alone: the same pair
// gives the same samples whatever the look.
void Camera::Develop(const Look& look, bool colour, std::uint64_t cycleFrame, std::uint8_t* pixels,
                     std::size_t rowBytes) const {
    const MachineSettings& set = machine_.Settings();
    const int w = set.width, h = set.height;
    const float light = static_cast<float>(look.light);
    // A negative or non-finite noise setting counts as none.
    const float noise = std::isfinite(set.noise) ? static_cast<float>(std::max(0.0, set.noise)) : 0.0f;
    const std::array<float, 65536>& normal = NormalTable();
    // The + 1 lets frame 0 also contribute to the starting state, which would otherwise be the
    // seed's term alone.
    SplitMix random{set.seed * 0xD1342543DE82EF95ull ^ (cycleFrame + 1) * 0x9E3779B97F4A7C15ull};
    std::uint64_t bits = 0;
    int left = 0;
    // Samples come from one running sequence, so the order of the pixel loops is part of the
    // result: reordering or splitting them changes the pictures.
    const auto sample = [&] {
        if (left == 0) {
            bits = random.Next();
            left = 4;
        }
        const float n = normal[bits & 0xFFFF];
        bits >>= 16;
        --left;
        return n;
    };
    // Planes 0, 1 and 2 are taken as blue, green and red, and colour pixels are written in that
    // byte order.
    const float* b = blurred_[0].data();
    const float* g = blurred_[1].data();
    const float* r = blurred_[2].data();
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = pixels + static_cast<std::size_t>(y) * rowBytes;
        const std::size_t base = static_cast<std::size_t>(y) * w;
        if (colour) {
            for (int x = 0; x < w; ++x) {
                const std::size_t i = base + x;
                row[3 * x + 0] = Quantise(b[i] * light + noise * sample());
                row[3 * x + 1] = Quantise(g[i] * light + noise * sample());
                row[3 * x + 2] = Quantise(r[i] * light + noise * sample());
            }
        } else {
            // Grey is the plain mean of the three planes, with a single noise sample per pixel
            // where colour takes three.
            const float third = light / 3.0f;
            for (int x = 0; x < w; ++x) {
                const std::size_t i = base + x;
                row[x] = Quantise((b[i] + g[i] + r[i]) * third + noise * sample());
            }
        }
    }
}

namespace {

// Shared by all cameras in the process, so their picture numbers do not collide. Each camera locks
// only its own mutex, so the counter has to be atomic.
std::atomic<std::uint64_t> developedLooks{0};

} // namespace

bool Camera::Grab(std::uint8_t* pixels, std::ptrdiff_t stride, bool colour, std::uint64_t* picture) {
    if (!pixels) return false;
    CameraGeometry geometry;
    // Read before the lock is taken, so mutex_ is not held during the machine's Access.
    const Look look = Current(&geometry);
    std::lock_guard lock(mutex_);
    if (!std::isfinite(look.blur) || !std::isfinite(look.light) || !Prepare(look, geometry)) return false;
    const MachineSettings& set = machine_.Settings();
    // Without noise every frame of the cycle is the same picture.
    const bool noisy = std::isfinite(set.noise) && set.noise > 0;
    const std::uint64_t cycleFrame = noisy ? frame_ % NoiseCycle : 0;
    // Reached only once the planes are ready, so a failed grab does not use up a frame number.
    ++frame_;
    const std::size_t rowBytes = static_cast<std::size_t>(geometry.width) * (colour ? 3 : 1);
    const std::size_t frameBytes = rowBytes * static_cast<std::size_t>(geometry.height);
    Developed& developed = developed_[colour ? 1 : 0];
    if (developed.frameBytes != frameBytes) {
        // Room for a whole cycle of frames, left uninitialised; made records which of them hold a
        // picture.
        developed.frames.reset(new std::uint8_t[frameBytes * NoiseCycle]);
        developed.frameBytes = frameBytes;
        developed.valid = false;
    }
    // Any change of look, light included, discards the whole cycle and takes a new serial, which
    // gives the new pictures new numbers.
    if (!developed.valid || !(developed.look == look)) {
        developed.made.fill(false);
        developed.valid = true;
        developed.look = look;
        developed.serial = ++developedLooks;
    }
    // Equal numbers mean equal pictures, so a caller can recognise a repeat. The lowest bit tells
    // colour from grey, and cycleFrame stays below NoiseCycle, so the parts cannot overlap. If
    // NoiseCycle were 8, serial 3 and cycle frame 5 in colour would give (24 + 5) * 2 + 1 = 59.
    if (picture) *picture = (developed.serial * NoiseCycle + cycleFrame) * 2 + (colour ? 1 : 0);
    std::uint8_t* frame = developed.frames.get() + cycleFrame * frameBytes;
    // Frames are developed on first use; once an unchanged look has gone through its cycle, a grab
    // is only a copy.
    if (!developed.made[cycleFrame]) {
        Develop(look, colour, cycleFrame, frame, rowBytes);
        developed.made[cycleFrame] = true;
    }
    // Copied row by row because the caller's stride may differ from rowBytes. It may also be
    // negative, with pixels pointing at the top row of a bottom-up image.
    for (int y = 0; y < geometry.height; ++y)
        std::memcpy(pixels + y * stride, frame + static_cast<std::size_t>(y) * rowBytes, rowBytes);
    return true;
}

bool Camera::GrabGray(std::uint8_t* pixels, std::ptrdiff_t stride, std::uint64_t* picture) {
    return Grab(pixels, stride, false, picture);
}

bool Camera::GrabColour(std::uint8_t* pixels, std::ptrdiff_t stride, std::uint64_t* picture) {
    return Grab(pixels, stride, true, picture);
}

} // namespace tavro::sim
