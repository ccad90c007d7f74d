#include "scene.h"
#include "scenes.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <numeric>
#include <vector>

using namespace tavro::sim;

namespace {

// One table millimetre per pixel, table origin at the picture's centre.
View UnitView() {
    return View{{0, 0}, 1.0, 0.0};
}

double Sum(const std::vector<float>& v) {
    return std::accumulate(v.begin(), v.end(), 0.0);
}

} // namespace

TEST(Scene, DiscCoversItsAreaAndSitsWhereTheViewPutsIt) {
    // Off the pixel grid, in a rotated, scaled and shifted view.
    const View view{{3.2, -1.7}, 0.01, 0.4};
    const Vec2 centre{3.3137, -1.6512};
    const double radius = 0.2345; // 23.45 px
    Scene scene{Colour::Gray(0), {Shape::Disc(centre, radius, Colour::Gray(1))}};
    const int w = 80, h = 70;
    const std::vector<float> level = RenderLevels(scene, view, w, h, 3);
    const double area = std::numbers::pi * std::pow(radius / view.mmPerPixel, 2);
    EXPECT_NEAR(Sum(level), area, 1e-5 * area);

    double sx = 0, sy = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            sx += (x + 0.5) * level[y * w + x];
            sy += (y + 0.5) * level[y * w + x];
        }
    // Pixel centres weighted by coverage: the disc's centre to a thousandth of a pixel.
    const Vec2 expected = ToPixel(view, w, h, centre);
    EXPECT_NEAR(sx / Sum(level), expected.x, 1e-3);
    EXPECT_NEAR(sy / Sum(level), expected.y, 1e-3);
    const Vec2 back = ToTable(view, w, h, expected);
    EXPECT_NEAR(back.x, centre.x, 1e-12);
    EXPECT_NEAR(back.y, centre.y, 1e-12);

    // The 8-bit picture keeps the area to rounding.
    scene.shapes[0].colour = Colour::Gray(255);
    std::vector<std::uint8_t> gray(w * h);
    RenderGray(scene, view, {}, gray.data(), w, h, w);
    const double graySum = std::accumulate(gray.begin(), gray.end(), 0.0) / 255.0;
    EXPECT_NEAR(graySum, area, 1e-3 * area);
}

TEST(Scene, AreaCoverageIsExactForStraightEdges) {
    const int w = 20, h = 10;
    // Filled on the left of a downward (table -y) edge, i.e. to the right of pixel x = 10.3.
    Scene edge{Colour::Gray(0), {Shape::HalfPlane({0.3, 0}, -std::numbers::pi / 2, Colour::Gray(1))}};
    const std::vector<float> e = RenderLevels(edge, UnitView(), w, h, 3);
    for (int y = 0; y < h; ++y) {
        EXPECT_FLOAT_EQ(e[y * w + 9], 0.0f);
        EXPECT_NEAR(e[y * w + 10], 0.7f, 1e-6);
        EXPECT_FLOAT_EQ(e[y * w + 11], 1.0f);
    }

    // A triangle, and a rotated rectangle half outside the picture: their covered areas (to float
    // rounding).
    Scene triangle{Colour::Gray(0),
                   {Shape::Polygon({{-7.3, 2.1}, {5.55, 4.05}, {-1.2, -3.9}}, Colour::Gray(1))}};
    EXPECT_NEAR(Sum(RenderLevels(triangle, UnitView(), w, h, 3)), 0.5 * std::abs(12.85 * -6.0 - 1.95 * 6.1),
                1e-5);
    Scene rect{Colour::Gray(0), {Shape::Rectangle({10.0, 0.0}, 4.0, 3.0, 0.3, Colour::Gray(1))}};
    // Its centre lies on the right border: half of it is inside.
    EXPECT_NEAR(Sum(RenderLevels(rect, UnitView(), w, h, 3)), 6.0, 1e-5);
}

TEST(Scene, BlurKeepsTheLevelsAndNoiseFollowsTheSeed) {
    const int w = 60, h = 60;
    Scene scene{Colour::Gray(50), {Shape::Ellipse({0, 0}, 12, 7, 0.5, Colour::Gray(150))}};
    const std::vector<float> sharp = RenderLevels(scene, UnitView(), w, h, 3);
    const std::vector<float> blurred = RenderLevels(scene, UnitView(), w, h, 3, 1.0);
    EXPECT_NEAR(Sum(blurred), Sum(sharp), 1e-3 * Sum(sharp));
    EXPECT_NEAR(Sum(sharp), 50.0 * w * h + 100.0 * std::numbers::pi * 12 * 7, 1e-2);

    const auto render = [&](std::uint64_t seed) {
        std::vector<std::uint8_t> pixels(w * h);
        RenderGray(scene, UnitView(), {1.0, 2.0, seed}, pixels.data(), w, h, w);
        return pixels;
    };
    EXPECT_EQ(render(7), render(7));
    EXPECT_NE(render(7), render(8));
    // Noise on the flat background (corner block) has the asked-for spread.
    const std::vector<std::uint8_t> noisy = render(7);
    double s = 0, s2 = 0;
    int n = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x, ++n) {
            s += noisy[y * w + x];
            s2 += noisy[y * w + x] * noisy[y * w + x];
        }
    const double sd = std::sqrt(s2 / n - (s / n) * (s / n));
    EXPECT_NEAR(s / n, 50.0, 0.5);
    EXPECT_NEAR(sd, 2.0, 0.4);
}

TEST(Scene, ColourPicturesAreBlueGreenRedWithStride) {
    const int w = 4, h = 2, stride = 16;
    Scene scene{Colour{10, 20, 30}, {}};
    std::vector<std::uint8_t> pixels(stride * h, 99);
    RenderColour(scene, UnitView(), {}, pixels.data(), w, h, stride);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            EXPECT_EQ(pixels[y * stride + 3 * x + 0], 30);
            EXPECT_EQ(pixels[y * stride + 3 * x + 1], 20);
            EXPECT_EQ(pixels[y * stride + 3 * x + 2], 10);
        }
        EXPECT_EQ(pixels[y * stride + 12], 99); // padding untouched
    }
}

TEST(Scene, RefusesNonFiniteGeometryAndNonPositiveScales) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Scene good{Colour::Gray(10), {Shape::Disc({0, 0}, 2, Colour::Gray(200))}};
    struct Case {
        const char* what;
        Scene scene;
        View view;
        Effects effects;
    } cases[] = {
        {"NaN vertex",
         {Colour::Gray(10), {Shape::Polygon({{0, 0}, {nan, 1}, {1, 0}}, Colour::Gray(1))}},
         UnitView(),
         {}},
        {"infinite radius", {Colour::Gray(10), {Shape::Disc({0, 0}, inf, Colour::Gray(1))}}, UnitView(), {}},
        {"NaN angle",
         {Colour::Gray(10), {Shape::Rectangle({0, 0}, 1, 1, nan, Colour::Gray(1))}},
         UnitView(),
         {}},
        {"NaN colour", {Colour::Gray(nan), {}}, UnitView(), {}},
        {"scale 0", good, View{{0, 0}, 0.0, 0}, {}},
        {"negative scale", good, View{{0, 0}, -1.0, 0}, {}},
        {"NaN scale", good, View{{0, 0}, nan, 0}, {}},
        {"scale so small pixels overflow", good, View{{0, 0}, 1e-320, 0}, {}},
        {"infinite centre", good, View{{inf, 0}, 1, 0}, {}},
        {"NaN blur", good, UnitView(), {nan, 0, 1}},
        {"negative noise", good, UnitView(), {0, -1, 1}},
    };
    const int w = 8, h = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> gray(w * h, 77), colour(3 * w * h, 77);
        EXPECT_FALSE(RenderGray(c.scene, c.view, c.effects, gray.data(), w, h, w));
        EXPECT_FALSE(RenderColour(c.scene, c.view, c.effects, colour.data(), w, h, 3 * w));
        EXPECT_EQ(gray, std::vector<std::uint8_t>(w * h, 77));
        EXPECT_EQ(colour, std::vector<std::uint8_t>(3 * w * h, 77));
        if (!(c.effects.noiseSigma < 0)) { // the levels carry no noise
            EXPECT_TRUE(RenderLevels(c.scene, c.view, w, h, 3, c.effects.blurSigma).empty());
        }
    }
    std::vector<std::uint8_t> gray(w * h);
    EXPECT_TRUE(RenderGray(good, UnitView(), {}, gray.data(), w, h, w));
}

TEST(Scene, BlurSpreadsAStepByItsSigma) {
    // A vertical step on a pixel border; the blurred profile across it is the normal distribution
    // function of sigma, so its 16 % and 84 % points lie one sigma either side.
    // The widths of 2 and 10 mm out of focus (12.6 and 60.6 px) take the stacked boxes, the second
    // on a reduced picture.
    const int w = 800, h = 3;
    const Scene step{Colour::Gray(0), {Shape::HalfPlane({0, 0}, -std::numbers::pi / 2, Colour::Gray(1))}};
    for (const double sigma : {0.7, 1.5, 3.0, 12.6, 60.6}) {
        SCOPED_TRACE(sigma);
        const std::vector<float> row = RenderLevels(step, UnitView(), w, h, 3, sigma);
        // Pixel x's level is the mean of the blurred step over [x, x + 1): interpolate where the
        // profile crosses a level between the pixel centres.
        const auto crossing = [&](double level) {
            for (int x = 0; x + 1 < w; ++x) {
                const double a = row[w + x], b = row[w + x + 1];
                if (a < level && b >= level) return x + 0.5 + (level - a) / (b - a);
            }
            return -1.0;
        };
        const double p16 = 0.5 * std::erfc(1 / std::numbers::sqrt2);
        const double width = crossing(1 - p16) - crossing(p16);
        // The box of the pixel adds 1/12 to the variance.
        // The stacked boxes are a Gaussian's shape to within 3 % of its spread.
        const double expected = 2 * std::sqrt(sigma * sigma + 1.0 / 12);
        EXPECT_NEAR(width, expected, sigma <= 3 ? 0.1 : expected * 0.03);
        EXPECT_NEAR(crossing(0.5), w / 2.0, 0.02);
    }
}

TEST(Scene, WideBlurStaysWithinFourLevelsOfTheExactKernel) {
    // The test part, noise-free, a little, 2 and 10 mm out of focus; a sharp blur is the kernel
    // itself.
    const Scene part = TestPartScene();
    const int w = 240, h = 180;
    const std::vector<float> sharp = RenderLevels(part, View{{0.5, 0.3}, 0.03, 0.0035}, w, h, 3);
    ASSERT_EQ(sharp.size(), static_cast<std::size_t>(w) * h);
    for (const double sigma : {2.5, 3.6, 12.6, 60.6}) {
        SCOPED_TRACE(sigma);
        std::vector<float> fast = sharp, exact = sharp;
        BlurPlane(fast, w, h, sigma);
        BlurPlaneExactly(exact, w, h, sigma);
        double worst = 0;
        for (std::size_t i = 0; i < fast.size(); ++i)
            worst = std::max(worst, std::abs(double(fast[i]) - double(exact[i])));
        EXPECT_LE(worst, sigma <= 3 ? 0.0 : 4.0);
        EXPECT_NE(fast, sharp);
    }
}

TEST(Scene, NoiseSamplesAreIndependent) {
    // A flat picture: every sample is level + noise. Neighbours across, down and between channels
    // are uncorrelated, and so are two seeds.
    const int w = 256, h = 128;
    const Scene flat{Colour::Gray(128), {}};
    const auto render = [&](std::uint64_t seed) {
        std::vector<std::uint8_t> pixels(3 * w * h);
        EXPECT_TRUE(RenderColour(flat, UnitView(), {0, 8.0, seed}, pixels.data(), w, h, 3 * w));
        return pixels;
    };
    const std::vector<std::uint8_t> a = render(3), b = render(4);
    const auto correlation = [&](const std::vector<std::uint8_t>& p, const std::vector<std::uint8_t>& q,
                                 std::size_t offset) {
        double sp = 0, sq = 0, spq = 0, spp = 0, sqq = 0;
        const std::size_t n = p.size() - offset;
        for (std::size_t i = 0; i < n; ++i) {
            const double x = p[i], y = q[i + offset];
            sp += x, sq += y, spq += x * y, spp += x * x, sqq += y * y;
        }
        const double cov = spq / n - sp / n * sq / n;
        return cov / std::sqrt((spp / n - sp / n * sp / n) * (sqq / n - sq / n * sq / n));
    };
    // 98304 samples: a correlation beyond 0.02 is over six standard errors.
    EXPECT_NEAR(correlation(a, a, 1), 0, 0.02);     // the next channel
    EXPECT_NEAR(correlation(a, a, 3), 0, 0.02);     // the next pixel
    EXPECT_NEAR(correlation(a, a, 3 * w), 0, 0.02); // the next row
    EXPECT_NEAR(correlation(a, b, 0), 0, 0.02);     // another seed
    EXPECT_NEAR(correlation(a, a, 0), 1, 1e-12);
}

TEST(Scene, CellsStayInsideTheBlockForEveryView) {
    // A picture two rows high puts most edge ends on its first row, where a cell before the block
    // is before the buffer (the sanitizers stop there); the levels stay between the scene's own.
    const Scene scene{Colour::Gray(0),
                      {Shape::Polygon({{-0.37, -0.21}, {0.41, -0.05}, {0.02, 0.33}}, Colour::Gray(255)),
                       Shape::Rectangle({0.1, 0.05}, 0.3, 0.17, 0.7, Colour::Gray(90)),
                       Shape::Disc({-0.05, 0.1}, 0.12, Colour::Gray(180))}};
    const int w = 16, h = 2;
    int outside = 0;
    for (const double scale : {0.005, 0.0123, 0.05})
        for (const double rotation : {0.0, 0.3, -1.1})
            for (double x = -0.5; x <= 0.5; x += 0.02)
                for (double y = -0.4; y <= 0.4; y += 0.02) {
                    const std::vector<float> level =
                        RenderLevels(scene, View{{x, y}, scale, rotation}, w, h, 3);
                    ASSERT_EQ(level.size(), static_cast<std::size_t>(w * h));
                    for (const float v : level)
                        if (!(v >= -1e-3f && v <= 255.001f)) ++outside;
                }
    EXPECT_EQ(outside, 0);
}
