#include "measure.h"

#include "kzimage.h"
#include "scene.h"
#include "testimages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

// An image whose every row is the profile.
void RowsOf(KzImageBW8& image, const std::vector<int>& profile, int rows = 3) {
    FillGray(image, static_cast<int>(profile.size()), rows, [&](int x, int) { return profile[x]; });
}

KzBW8Vector Vector(const std::vector<int>& values) {
    KzBW8Vector v;
    v.SetSize(static_cast<std::uint32_t>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        v[static_cast<std::uint32_t>(i)] = static_cast<unsigned char>(values[i]);
    return v;
}

std::vector<int> Values(const KzBW8Vector& v) {
    return std::vector<int>(v.GetData(), v.GetData() + v.GetSize());
}

} // namespace

TEST(Measure, DefaultsAndClampedSettings) {
    KzMeasure m;
    int x1, y1, x2, y2;
    m.GetLine(x1, y1, x2, y2);
    EXPECT_EQ(std::vector<int>({x1, y1, x2, y2}), std::vector<int>({20, 20, 40, 20}));
    EXPECT_EQ(m.gradientThreshold, 5);
    EXPECT_EQ(m.minPeak, 5);
    EXPECT_EQ(m.minStrength, 20);
    EXPECT_EQ(m.smoothing, 0);
    EXPECT_EQ(m.GetEdgeCount(0), 0);
    EXPECT_EQ(m.GetEdgeCount(1), 0);
    EXPECT_EQ(m.GetEdge(0, 0, 0), nullptr);

    m.SetGradientThreshold(300);
    EXPECT_EQ(m.gradientThreshold, 255);
    m.SetGradientThreshold(-4);
    EXPECT_EQ(m.gradientThreshold, 0);
    m.SetMinPeakGradient(300);
    EXPECT_EQ(m.minPeak, 255);
    m.SetMinEdgeStrength(-1);
    EXPECT_EQ(m.minStrength, 0);
    m.SetSmoothing(12);
    EXPECT_EQ(m.smoothing, 9);
    m.SetProfileWidth(-3);
    EXPECT_EQ(m.halfWidth, -3);

    m.SetLine(10, 5, 30, 15);
    int l, t, r, b;
    m.GetSearchRect(l, t, r, b);
    EXPECT_EQ(std::vector<int>({l, t, r, b}), std::vector<int>({5, 0, 35, 20}));
    m.SetProfileWidth(3);
    m.SetLine(10, 5, 10, 15); // vertical: the band widens the rectangle
    m.GetSearchRect(l, t, r, b);
    EXPECT_EQ(std::vector<int>({l, t, r, b}), std::vector<int>({2, 0, 18, 20}));
}

TEST(Measure, WorkedStepProfile) {
    KzImageBW8 image;
    RowsOf(image, {0, 0, 0, 0, 100, 100, 100, 100});
    KzMeasure m;
    m.SetLine(0, 1, 7, 1);
    m.Measure(&image, true, true);
    EXPECT_GE(m.elapsedMs, 0);
    EXPECT_EQ(m.gradient, (std::vector<float>{0, 0, 0, 50, 50, 0, 0, 0}));
    ASSERT_EQ(m.GetEdgeCount(0), 1);
    EXPECT_EQ(m.GetEdgeCount(1), 0);
    const KzEdge& e = m.rising[0];
    EXPECT_NEAR(e.start, 2.1f, 1e-6);
    EXPECT_NEAR(e.span, 2.8f, 1e-6);
    EXPECT_NEAR(e.position, 3.5f, 1e-5);
    EXPECT_NEAR(e.x, 3.5f, 1e-5);
    EXPECT_NEAR(e.y, 1.0f, 1e-6);
    EXPECT_GT(e.peak, 50);
    EXPECT_GT(e.strength, 20);

    // Bright to dark: one falling edge, with positive peak and strength.
    RowsOf(image, {100, 100, 100, 100, 0, 0, 0, 0});
    m.Measure(&image, true, true);
    EXPECT_EQ(m.GetEdgeCount(0), 0);
    ASSERT_EQ(m.GetEdgeCount(1), 1);
    EXPECT_NEAR(m.falling[0].position, 3.5f, 1e-5);
    EXPECT_FLOAT_EQ(m.falling[0].peak, e.peak);
    EXPECT_FLOAT_EQ(m.falling[0].strength, e.strength);

    // In a region, positions are the region's own.
    KzImageBW8 big;
    RowsOf(big, {7, 7, 7, 0, 0, 0, 0, 100, 100, 100, 100, 7}, 4);
    KzROIBW8 region;
    ASSERT_TRUE(region.Attach(&big));
    region.SetRegion(3, 1, 8, 2);
    m.SetLine(0, 1, 7, 1);
    m.Measure(&region, true, true);
    ASSERT_EQ(m.GetEdgeCount(0), 1);
    EXPECT_NEAR(m.rising[0].x, 3.5f, 1e-5);

    // Only what was asked for; nothing asked: nothing found; no region: the results stay.
    m.Measure(&image, true, false);
    EXPECT_EQ(m.GetEdgeCount(1), 0);
    m.Measure(&image, false, true);
    m.Measure(nullptr, true, true);
    EXPECT_EQ(m.GetEdgeCount(1), 1);
    m.Measure(&image, false, false);
    EXPECT_EQ(m.GetEdgeCount(1), 0);
}

TEST(Measure, PeakThresholds) {
    // A derivative that touches the threshold exactly at both crossings: the fitted vertex is
    // (2, 20), its area 2/3 x 20 x 2.
    const float g[] = {0, 5, 20, 5, 0};
    std::vector<KzEdge> up, down;
    ExtractEdges(0, 0, 4, 0, g, 5, up, down, 5, 20, 20, true, true);
    EXPECT_TRUE(up.empty()); // a peak equal to the minimum is not higher than it
    ExtractEdges(0, 0, 4, 0, g, 5, up, down, 5, 19, 20, true, true);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_FLOAT_EQ(up[0].peak, 20);
    EXPECT_FLOAT_EQ(up[0].position, 2);
    EXPECT_NEAR(up[0].strength, 80.0 / 3, 1e-4);
    EXPECT_TRUE(down.empty());
    ExtractEdges(0, 0, 4, 0, g, 5, up, down, 5, 19, 27, true, true);
    EXPECT_TRUE(up.empty()); // area 26.7 below the minimum strength
    // An area equal to the minimum strength is enough: the parabola through (1, 0), (2, 30), (3, 0)
    // has the area 40.
    const float g40[] = {0, 5, 30, 5, 0};
    ExtractEdges(0, 0, 4, 0, g40, 5, up, down, 5, 5, 40, true, true);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_FLOAT_EQ(up[0].strength, 40);
    ExtractEdges(0, 0, 4, 0, g40, 5, up, down, 5, 5, 41, true, true);
    EXPECT_TRUE(up.empty());

    // Fewer than 2 samples: no edges and no write before the gradient's buffer.
    const float one[] = {50};
    ExtractEdges(0, 0, 0, 0, one, 1, up, down, 5, 5, 20, true, true);
    EXPECT_TRUE(up.empty());
    std::vector<float> grad{7, 7};
    ProfileGradient(Vector({9}), grad);
    EXPECT_EQ(grad, std::vector<float>{0});
}

TEST(Measure, ProfilesSmoothingAndGradient) {
    KzImageBW8 image;
    FillGray(image, 7, 5, [](int x, int y) { return 10 * y + x; });
    struct Case {
        int x1, y1, x2, y2;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {3, 2, 3, 2, {23}},
        {1, 4, 1, 0, {41, 31, 21, 11, 1}},
        {5, 1, 2, 1, {15, 14, 13, 12}},
        {0, 0, 4, 2, {0, 11, 12, 23, 24}}, // rows 0, 0.5, 1, 1.5, 2 rounded half up
        {4, 2, 0, 0, {24, 13, 12, 1, 0}},  // going left: y1 - (k x 0.5 rounded half up)
        {0, 0, 2, 4, {0, 11, 21, 32, 42}},
        {0, 0, 6, 6, {}}, // an end outside
    };
    for (const Case& c : cases) {
        KzBW8Vector profile;
        const int ms = LineProfile(&image, c.x1, c.y1, c.x2, c.y2, profile);
        EXPECT_EQ(ms < 0, c.expected.empty());
        EXPECT_EQ(Values(profile), c.expected) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
    }

    // Box filter with the ends repeated outwards, in place.
    KzBW8Vector v = Vector({9, 0, 0, 30, 0, 0});
    SmoothProfile(v, v, 1);
    EXPECT_EQ(Values(v), (std::vector<int>{6, 3, 10, 10, 10, 0}));
    KzBW8Vector sums = Vector({1, 2, 2, 5, 0, 0}); // sums 4, 5, 9, 7, 5, 0: the quotients truncate
    SmoothProfile(sums, sums, 1);
    EXPECT_EQ(Values(sums), (std::vector<int>{1, 1, 3, 2, 1, 0}));
    KzBW8Vector shortOne = Vector({1, 2});
    SmoothProfile(shortOne, shortOne, 1); // fewer than 3 samples: unchanged
    EXPECT_EQ(Values(shortOne), (std::vector<int>{1, 2}));

    std::vector<float> g;
    ProfileGradient(Vector({0, 10, 30, 31}), g);
    EXPECT_EQ(g, (std::vector<float>{10, 15, 10.5f, 1}));
}

TEST(Measure, ClippingToTheRegion) {
    KzImageBW8 image;
    image.Resize(640, 40);
    KzMeasure m;
    m.SetLine(-10, 20, 50, 20);
    m.Measure(&image, true, true);
    int x1, y1, x2, y2;
    m.GetLine(x1, y1, x2, y2);
    EXPECT_EQ(std::vector<int>({x1, y1, x2, y2}), std::vector<int>({0, 20, 50, 20}));

    // A point, and a line missing the image: no edges, the line as it was.
    m.SetLine(100, 10, 100, 10);
    m.Measure(&image, true, true);
    EXPECT_EQ(m.GetEdgeCount(0) + m.GetEdgeCount(1), 0);
    m.SetLine(-5, -5, -1, -30);
    m.Measure(&image, true, true);
    m.GetLine(x1, y1, x2, y2);
    EXPECT_EQ(std::vector<int>({x1, y1, x2, y2}), std::vector<int>({-5, -5, -1, -30}));

    // An end beyond one border moves to the point where the line meets that border; a line
    // ending at x = width is one pixel too long.
    struct Clip {
        const char* what;
        int x1, y1, x2, y2;
        int cx1, cy1, cx2, cy2;
    };
    const Clip clips[] = {
        {"right", 10, 10, 50, 14, 10, 10, 39, 13},   // meets x = 39 at y = 12.9
        {"top", 10, 10, 20, -10, 10, 10, 15, 0},      // meets y = 0 at x = 15
        {"bottom", 10, 10, 14, 30, 10, 10, 12, 19},   // meets y = 19 at x = 11.8
        {"left and top", -10, 5, 10, -5, 0, 0, 0, 0}, // (0, 0) both times
        {"x = width", 0, 7, 40, 7, 0, 7, 39, 7},
        {"start beyond, end inside", 45, 12, 20, 2, 39, 10, 20, 2}, // meets x = 39 at y = 9.6
    };
    for (const Clip& c : clips) {
        int a = c.x1, b = c.y1, d = c.x2, e = c.y2;
        ASSERT_TRUE(KzMeasure::ClipLine(a, b, d, e, 40, 20)) << c.what;
        EXPECT_EQ(std::vector<int>({a, b, d, e}), std::vector<int>({c.cx1, c.cy1, c.cx2, c.cy2})) << c.what;
    }
    KzBW8Vector row;
    EXPECT_EQ(LineProfile(&image, 0, 1, 640, 1, row), -1);
    EXPECT_EQ(row.GetSize(), 0u);

    // Every clipped line ends on pixels of the image, also where a border point lies within half
    // a pixel of the far edge.
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> coord(-60, 80);
    int clipped = 0;
    for (int i = 0; i < 20000; ++i) {
        int a = coord(rng), b = coord(rng), c = coord(rng), d = coord(rng);
        if (!KzMeasure::ClipLine(a, b, c, d, 13, 7)) continue;
        ++clipped;
        ASSERT_TRUE(a >= 0 && a < 13 && c >= 0 && c < 13 && b >= 0 && b < 7 && d >= 0 && d < 7)
            << a << "," << b << " " << c << "," << d;
    }
    EXPECT_GT(clipped, 1000);
}

TEST(Measure, BandsOrdersAndCentre) {
    // The band: a vertical line at x = 1 with half-width 2 uses the shifts -1, +1 and +2.
    KzImageBW8 image;
    image.Resize(8, 8);
    KzMeasure m;
    m.SetProfileWidth(2);
    m.SetLine(1, 0, 1, 7);
    m.Measure(&image, true, true);
    EXPECT_EQ(m.profiles.size(), 4u);
    // Half-width 1 on row 0 averages rows 0 and 1, rounding half up.
    for (int x = 0; x < 8; ++x) {
        *image.PixelAddress(x, 0) = 10;
        *image.PixelAddress(x, 1) = 11;
    }
    m.SetProfileWidth(1);
    m.SetLine(0, 0, 7, 0);
    m.Measure(&image, true, true);
    EXPECT_EQ(m.profiles.size(), 2u);
    EXPECT_EQ(Values(m.meanProfile), std::vector<int>(8, 11));
    m.SetProfileWidth(0);
    m.SetLine(0, 0, 7, 7); // oblique lines take no band
    m.Measure(&image, true, true);
    EXPECT_EQ(m.profiles.size(), 1u);

    // The band of a vertical line in its order -1, +1, -2, +2 (here +2 alone beyond the left
    // border), each profile read from its own column top to bottom.
    FillGray(image, 8, 8, [](int x, int y) { return 10 * x + y; });
    m.SetProfileWidth(2);
    m.SetLine(1, 0, 1, 7);
    m.Measure(&image, true, true);
    ASSERT_EQ(m.profiles.size(), 4u);
    for (const auto& [p, column] : std::vector<std::pair<int, int>>{{0, 1}, {1, 0}, {2, 2}, {3, 3}})
        EXPECT_EQ(Values(m.profiles[p]), (std::vector<int>{10 * column, 10 * column + 1, 10 * column + 2,
                                                           10 * column + 3, 10 * column + 4, 10 * column + 5,
                                                           10 * column + 6, 10 * column + 7}))
            << "profile " << p;
    m.SetLine(1, 7, 1, 0); // upwards: every profile runs upwards
    m.Measure(&image, true, true);
    EXPECT_EQ(Values(m.profiles[1]), (std::vector<int>{7, 6, 5, 4, 3, 2, 1, 0}));
    m.SetProfileWidth(0);

    // Two rising edges of the same height: the first of equals is both the strongest and the
    // weakest.
    RowsOf(image, {0, 0, 0, 60, 60, 60, 120, 120, 120});
    m.SetLine(0, 1, 8, 1);
    m.Measure(&image, true, true);
    ASSERT_EQ(m.GetEdgeCount(0), 2);
    ASSERT_EQ(m.rising[0].peak, m.rising[1].peak);
    EXPECT_EQ(m.GetEdge(0, 0, 0), &m.rising[0]);
    EXPECT_EQ(m.GetEdge(0, 1, 0), &m.rising[0]);

    // Two rising edges (weak, strong) and a falling one.
    RowsOf(image, {0, 0, 0, 40, 40, 40, 40, 200, 200, 200, 200, 100, 100, 100, 100});
    m.SetLine(0, 1, 14, 1);
    m.Measure(&image, true, true);
    ASSERT_EQ(m.GetEdgeCount(0), 2);
    ASSERT_EQ(m.GetEdgeCount(1), 1);
    EXPECT_EQ(m.GetEdge(0, 0, 0), &m.rising[1]); // strongest
    EXPECT_EQ(m.GetEdge(0, 1, 0), &m.rising[0]); // weakest
    EXPECT_EQ(m.GetEdge(0, 2, 0), &m.rising[0]);
    EXPECT_EQ(m.GetEdge(0, 3, 0), &m.rising[1]);
    EXPECT_EQ(m.GetEdge(0, 2, 2), nullptr);
    EXPECT_EQ(m.GetEdge(0, 3, -1), nullptr);
    EXPECT_EQ(m.GetEdge(1, 2, 0), &m.falling[0]);
    EXPECT_EQ(m.GetEdge(2, 2, 0), nullptr);
    EXPECT_EQ(m.GetEdge(3, 0, 0), nullptr);
    EXPECT_EQ(m.GetEdgeCount(2), 0);

    // The centre between the strongest rising (6.5) and falling (10.5) edge: gray-weighted over
    // samples 6 to 11.
    const KzEdge* centre = m.GetEdge(2, 0, 0);
    ASSERT_NE(centre, nullptr);
    const double expected = (6 * 40 + 7 * 200 + 8 * 200 + 9 * 200 + 10 * 200 + 11 * 100) / 940.0;
    EXPECT_NEAR(centre->x, expected, 1e-4);
    EXPECT_NEAR(centre->y, 1, 1e-6);
    // Black between the edges: no centre rather than a division by zero.
    m.meanProfile = Vector(std::vector<int>(15, 0));
    EXPECT_EQ(m.GetEdge(2, 0, 0), nullptr);
}

TEST(Measure, LongLinesWideBandsAndWidePeaks) {
    // 3000 samples, the step near the end.
    std::vector<int> longRow(3000, 20);
    std::fill(longRow.begin() + 2500, longRow.end(), 120);
    KzImageBW8 image;
    RowsOf(image, longRow);
    KzMeasure m;
    m.SetLine(0, 1, 2999, 1);
    m.Measure(&image, true, true);
    ASSERT_EQ(m.GetEdgeCount(0), 1);
    EXPECT_NEAR(m.rising[0].position, 2499.5f, 1e-3);
    EXPECT_NEAR(m.rising[0].x, 2499.5f, 1e-3);

    // A band of 1300 rows.
    KzImageBW8 tall;
    FillGray(tall, 40, 1300, [](int x, int y) { return x < 20 ? 0 : 150 + (y % 3); });
    m.SetProfileWidth(700);
    m.SetLine(0, 650, 39, 650);
    m.Measure(&tall, true, true);
    EXPECT_EQ(m.profiles.size(), 1300u);
    ASSERT_EQ(m.GetEdgeCount(0), 1);
    EXPECT_NEAR(m.rising[0].position, 19.5f, 1e-4);

    // A ramp of 80 samples: a peak of 80 samples, centred on the ramp.
    std::vector<int> ramp(260, 0);
    for (int x = 100; x < 260; ++x)
        ramp[x] = std::min(3 * (x - 100), 240);
    RowsOf(image, ramp);
    m.SetProfileWidth(0);
    m.SetGradientThreshold(2);
    m.SetMinPeakGradient(1);
    m.SetLine(0, 1, 259, 1);
    m.Measure(&image, true, true);
    ASSERT_EQ(m.GetEdgeCount(0), 1);
    EXPECT_GT(m.rising[0].span, 79);
    EXPECT_NEAR(m.rising[0].position, 140.0f, 1e-3);
}

namespace {

struct Scan {
    const char* name;
    int dx, dy; // direction of the scan line, in pixels per sample
};

// Measures one scan line of the given direction centred near q, and returns the distance in
// pixels from the strongest edge found to the true edge line (through p, unit normal n); NaN when
// no edge was found.
double ScanError(KzImageBW8& image, const Scan& scan, double qx, double qy, double px, double py, double nx,
                 double ny, int reach) {
    const int cx = static_cast<int>(std::floor(qx));
    const int cy = static_cast<int>(std::floor(qy));
    KzMeasure m;
    m.SetLine(cx - reach * scan.dx, cy - reach * scan.dy, cx + reach * scan.dx, cy + reach * scan.dy);
    m.Measure(&image, true, true);
    const KzEdge* up = m.GetEdge(0, 0, 0);
    const KzEdge* down = m.GetEdge(1, 0, 0);
    const KzEdge* e = !up ? down : !down ? up : up->peak >= down->peak ? up : down;
    if (!e) return std::nan("");
    // Sample positions are pixel indices: pixel (i, j) is centred at (i + 0.5, j + 0.5).
    return (e->x + 0.5 - px) * nx + (e->y + 0.5 - py) * ny;
}

} // namespace

// A blurred step of 100 levels (blur 1 px) with noise of 2 levels, at orientations every 10
// degrees. One scan line cannot place such an edge to 0.05 px: the noise alone allows no better
// than about 0.04 px rms. So each edge is found as a tool finds it, from the points of 61 parallel
// scan lines along it: their mean distance to the true edge (the offset of a line fitted through
// them) must lie within 0.05 px on row, column and 45-degree scan lines crossing the edge at up
// to 45 degrees. The single lines' spread is printed, and so are the errors of other scan-line
// angles, which sample a pixel staircase and carry no bound.
TEST(Measure, RenderedBlurredEdges) {
    using namespace tavro::sim;
    const int size = 160;
    const View view{{0, 0}, 1.0, 0.0}; // one millimetre per pixel
    struct Family {
        Scan scan;
        bool bounded;
        double worstEdge = 0, worstLine = 0, sumSq = 0;
        int lines = 0, edges = 0;
    };
    Family families[] = {{{"row", 1, 0}, true},
                         {{"column", 0, 1}, true},
                         {{"45 degrees down", 1, 1}, true},
                         {{"45 degrees up", 1, -1}, true},
                         {{"2:1", 2, 1}, false},
                         {{"1:2", 1, 2}, false},
                         {{"3:1 up", 3, -1}, false}};

    for (int deg = 0; deg < 180; deg += 10) {
        // The edge line in pixels: through p along direction u, normal n; darker on one side.
        const double a = (deg + 3.7) * std::numbers::pi / 180;
        const double px = 80.37, py = 79.81;
        const double ux = std::cos(a), uy = std::sin(a);
        const double nx = -uy, ny = ux;
        const Vec2 onEdge = ToTable(view, size, size, {px, py});
        Scene scene{Colour::Gray(50), {Shape::HalfPlane(onEdge, -a, Colour::Gray(150))}};
        KzImageBW8 image;
        image.Resize(size, size);
        RenderGray(scene, view, {1.0, 2.0, static_cast<std::uint64_t>(deg + 1)}, image.PixelAddress(0, 0),
                   size, size, image.GetPitch());

        for (Family& f : families) {
            const double len = std::hypot(f.scan.dx, f.scan.dy);
            const double cosine = std::abs(f.scan.dx * nx + f.scan.dy * ny) / len;
            if (cosine < (f.bounded ? std::cos(std::numbers::pi / 4) - 1e-9 : 0.5)) continue;
            double sum = 0;
            int n = 0;
            for (int t = -60; t <= 60; t += 2, ++n) {
                const double err = ScanError(image, f.scan, px + t * ux, py + t * uy, px, py, nx, ny,
                                             static_cast<int>(12 / len) + 1);
                ASSERT_FALSE(std::isnan(err)) << f.scan.name << " at " << deg << " degrees, t " << t;
                sum += err;
                f.sumSq += err * err;
                f.worstLine = std::max(f.worstLine, std::abs(err));
            }
            f.lines += n;
            ++f.edges;
            f.worstEdge = std::max(f.worstEdge, std::abs(sum / n));
            if (f.bounded) {
                EXPECT_LT(std::abs(sum / n), 0.05) << f.scan.name << " at " << deg << " degrees";
            }
        }
    }
    for (const Family& f : families) {
        std::printf("%s scan lines%s: edge error up to %.4f px over %d edges; single lines rms %.4f px, "
                    "largest %.4f px over %d lines\n",
                    f.scan.name, f.bounded ? "" : " (no bound)", f.worstEdge, f.edges,
                    std::sqrt(f.sumSq / f.lines), f.worstLine, f.lines);
        EXPECT_GE(f.edges, 5) << f.scan.name;
    }
}

// Noise-free blurred steps (blur 1 px, 100 levels) at 18 orientations and 20 sub-pixel phases of
// the edge: every single row, column and 45-degree scan line crossing the edge at up to 45 degrees
// must place it within 0.05 px. Averaging lines would hide an error that follows the edge's phase.
TEST(Measure, EverySingleLineOnNoiseFreeBlurredEdges) {
    using namespace tavro::sim;
    const int size = 72;
    const View view{{0, 0}, 1.0, 0.0};
    const Scan scans[] = {{"row", 1, 0}, {"column", 0, 1}, {"45 degrees down", 1, 1}, {"45 degrees up", 1, -1}};
    double worst[4] = {};
    std::string worstAt[4];
    int lines = 0;
    for (int deg = 0; deg < 180; deg += 10) {
        const double a = (deg + 3.7) * std::numbers::pi / 180;
        const double ux = std::cos(a), uy = std::sin(a);
        const double nx = -uy, ny = ux;
        for (int phase = 0; phase < 20; ++phase) {
            const double px = 36.0 + nx * phase / 20.0, py = 36.0 + ny * phase / 20.0;
            Scene scene{Colour::Gray(50), {Shape::HalfPlane(ToTable(view, size, size, {px, py}), -a, Colour::Gray(150))}};
            KzImageBW8 image;
            image.Resize(size, size);
            RenderGray(scene, view, {1.0, 0.0, 1}, image.PixelAddress(0, 0), size, size, image.GetPitch());
            for (int f = 0; f < 4; ++f) {
                const Scan& scan = scans[f];
                const double len = std::hypot(scan.dx, scan.dy);
                if (std::abs(scan.dx * nx + scan.dy * ny) / len < std::cos(std::numbers::pi / 4) - 1e-9) continue;
                for (int t = -20; t <= 20; t += 5) {
                    const double err =
                        ScanError(image, scan, px + t * ux, py + t * uy, px, py, nx, ny, static_cast<int>(8 / len) + 1);
                    ASSERT_FALSE(std::isnan(err)) << scan.name << " at " << deg << " degrees";
                    if (std::abs(err) > worst[f]) {
                        worst[f] = std::abs(err);
                        worstAt[f] = std::to_string(deg) + " degrees, phase " + std::to_string(phase) + "/20";
                    }
                    ++lines;
                }
            }
        }
    }
    for (int f = 0; f < 4; ++f) {
        std::printf("noise-free single %s lines: worst %.4f px (%s)\n", scans[f].name, worst[f], worstAt[f].c_str());
        EXPECT_LT(worst[f], 0.05) << scans[f].name << " at " << worstAt[f];
    }
    EXPECT_EQ(lines, 18 * 20 * 2 * 9);
}
