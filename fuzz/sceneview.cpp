// The scene renderer under any view: the camera's pictures come from a stage, zoom and focus the
// operator and the motion board set, so every centre, scale, rotation and blur must draw within
// the picture or be refused.
#include "entries.h"
#include "support.h"

#include "scene.h"
#include "scenes.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tavro::fuzz {

namespace {

namespace sim = tavro::sim;

// The input's next eight bytes as a double, zeros once it is used up.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    double Double() {
        std::uint8_t bytes[sizeof(double)] = {};
        for (auto& b : bytes)
            b = Byte();
        double value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

void LevelsBetween(const sim::Scene& scene, const std::vector<float>& levels) {
    double darkest = scene.background.Level(), brightest = darkest;
    for (const sim::Shape& shape : scene.shapes) {
        darkest = std::min(darkest, shape.colour.Level());
        brightest = std::max(brightest, shape.colour.Level());
    }
    for (const float level : levels)
        Check(level >= darkest - 0.01 && level <= brightest + 0.01,
              "every level lies between the scene's own");
}

} // namespace

void SceneView(const std::uint8_t* data, std::size_t size) {
    Reader in(data, size);
    const std::uint8_t head = in.Byte();
    const sim::Scene scene = head & 1 ? sim::CalibrationPlateScene() : sim::TestPartScene();
    // Small pictures: the shapes' outlines cost the same at any size, the cells are what is fuzzed.
    const int width = 1 + in.Byte() % 40, height = 1 + in.Byte() % 40;
    sim::View view;
    view.centre = {in.Double(), in.Double()};
    view.mmPerPixel = in.Double();
    view.rotation = in.Double();
    const sim::Effects effects{in.Double(), in.Double(), 1};

    const bool drawable = sim::IsDrawable(scene, view, effects);
    constexpr std::uint8_t kUntouched = 0x5A;
    const std::size_t stride = static_cast<std::size_t>(width) * 3 + 5;
    std::vector<std::uint8_t> pixels(stride * height, kUntouched);
    const bool drawn = head & 2 ? sim::RenderColour(scene, view, effects, pixels.data(), width, height,
                                                    static_cast<std::ptrdiff_t>(stride))
                                : sim::RenderGray(scene, view, effects, pixels.data(), width, height,
                                                  static_cast<std::ptrdiff_t>(stride));
    Check(drawable || !drawn, "an undrawable view is refused");
    const std::size_t written =
        head & 2 ? static_cast<std::size_t>(width) * 3 : static_cast<std::size_t>(width);
    for (int y = 0; y < height; ++y)
        for (std::size_t x = drawn ? written : 0; x < stride; ++x)
            Check(pixels[y * stride + x] == kUntouched,
                  "a refused picture and the row's padding stay untouched");

    const std::vector<float> levels = sim::RenderLevels(scene, view, width, height, 3, effects.blurSigma);
    Check(levels.empty() || levels.size() == static_cast<std::size_t>(width) * height,
          "the levels fill the picture");
    if (effects.noiseSigma >= 0) Check(levels.empty() != drawn, "the levels and the picture refuse alike");
    LevelsBetween(scene, levels);
}

} // namespace tavro::fuzz
