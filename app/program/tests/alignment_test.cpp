// The part map from the features that align the part: the pose of the part laid down again,
// from far features with the noise of their fits, never a turn from features too close to show
// it; a point and a line as a line-and-point reference frame gives them.
#include "programrun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace {

constexpr double kDegree = std::numbers::pi / 180;

// Where the part laid at the pose puts a taught point.
void Laid(const TPartMap& pose, double x, double y, double& fx, double& fy) {
    fx = x;
    fy = y;
    pose.Apply(fx, fy);
}

void ExpectMapsLike(const TPartMap& map, const TPartMap& pose, double within, double x, double y) {
    double mx = x, my = y, px = 0, py = 0;
    map.Apply(mx, my);
    Laid(pose, x, y, px, py);
    EXPECT_NEAR(mx, px, within) << "at (" << x << ", " << y << ")";
    EXPECT_NEAR(my, py, within) << "at (" << x << ", " << y << ")";
}

TEST(Alignment, FarFeaturesGiveThePoseThroughTheNoiseOfTheirFits) {
    struct Case {
        double degrees, x, y, noise;
    };
    const Case cases[] = {
        {0, 0, 0, 0},           {3, 1.5, -0.8, 0.0005}, {-7, 2.6, 1.4, 0.001}, {12, -3.1, -0.9, 0.001},
        {90, 0.2, 0.3, 0.0005}, {-179, -20, 15, 0.002},
    };
    // Two holes 3.8 mm apart and a third to the side, as the test part has them.
    const double taught[3][2] = {{-4.0, -1.8}, {-4.0, 2.0}, {2.6, -2.6}};
    std::mt19937 random(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        const TPartMap pose{c.degrees * kDegree, c.x, c.y};
        std::normal_distribution<double> noise(0.0, c.noise > 0 ? c.noise : 1e-300);
        for (int features = 2; features <= 3; ++features) {
            TAlignment alignment;
            alignment.SetMinimumBaseline(0.5);
            for (int k = 0; k < features; ++k) {
                double fx = 0, fy = 0;
                Laid(pose, taught[k][0], taught[k][1], fx, fy);
                alignment.AddPoint(taught[k][0], taught[k][1], fx + noise(random), fy + noise(random), 0.003);
            }
            ASSERT_TRUE(alignment.Complete());
            const TPartMap map = alignment.Map();
            // A micrometre of noise over 3.8 mm turns the map by well under a thousandth of a radian.
            EXPECT_NEAR(std::remainder(map.Angle - pose.Angle, 2 * std::numbers::pi), 0.0,
                        c.noise > 0 ? 1.5e-3 : 1e-12);
            ExpectMapsLike(map, pose, c.noise > 0 ? 0.01 : 1e-9, 0, 0);
            ExpectMapsLike(map, pose, c.noise > 0 ? 0.02 : 1e-9, 10, 5);
        }
    }
}

TEST(Alignment, ConcentricAndNearFeaturesGiveTheShiftAloneUntilAFarOneComes) {
    // The part laid 1 mm right, turned 20 degrees about the taught place of its first feature.
    const TPartMap pose{20 * kDegree, 0, 0};
    const auto laidAbout = [&](double x, double y, double& fx, double& fy) {
        fx = x - 10;
        fy = y;
        pose.Apply(fx, fy);
        fx += 11;
    };
    struct Case {
        const char* what;
        double secondX, secondY, spread;
        bool turned;
    };
    const Case cases[] = {
        {"a ring's two circles found a micrometre apart", 10.0004, 0.0002, 0.0005, false},
        {"a pair closer than the view's share", 10.3, 0.0, 0.0005, false},
        {"a pair whose fits stray more than a hundredth of their distance", 12.0, 0.0, 0.03, false},
        {"a pair far apart", 30.0, 0.0, 0.0005, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TAlignment alignment;
        alignment.SetMinimumBaseline(0.48);
        double fx = 0, fy = 0;
        laidAbout(10, 0, fx, fy);
        alignment.AddPoint(10, 0, fx, fy, c.spread);
        laidAbout(c.secondX, c.secondY, fx, fy);
        // The found pair one micrometre off as the fits leave it.
        alignment.AddPoint(c.secondX, c.secondY, fx + 0.001, fy - 0.0005, c.spread);
        EXPECT_EQ(alignment.Turned(), c.turned);
        EXPECT_EQ(alignment.Complete(), c.turned);
        const TPartMap map = alignment.Map();
        if (!c.turned) {
            // The shift that brings the pair's middle onto where it was found: never a turn from
            // the micrometres between two close features.
            EXPECT_EQ(map.Angle, 0.0);
            EXPECT_NEAR(map.X, 1.0, 0.11 * std::abs(c.secondX - 10) + 0.002);
            // A later feature far off brings the turn.
            laidAbout(30, 0, fx, fy);
            alignment.AddPoint(30, 0, fx, fy, 0.0005);
            ASSERT_TRUE(alignment.Complete());
        }
        const TPartMap turned = alignment.Map();
        EXPECT_NEAR(turned.Angle, pose.Angle, 2e-4);
        double x = 30, y = 0, ex = 0, ey = 0;
        turned.Apply(x, y);
        laidAbout(30, 0, ex, ey);
        EXPECT_NEAR(x, ex, 0.005);
        EXPECT_NEAR(y, ey, 0.005);
    }
}

TEST(Alignment, APointAndALineGiveThePoseAsTwoCirclesDo) {
    const TPartMap pose{-7 * kDegree, 2.6, 1.4};
    // The circle at the origin, the line an edge 6 mm long above it.
    const double line[4] = {-3, 4, 3, 4};
    double found[4];
    Laid(pose, line[0], line[1], found[0], found[1]);
    Laid(pose, line[2], line[3], found[2], found[3]);
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "the line found from its other end" : "the line as taught");
        TAlignment alignment;
        alignment.SetMinimumBaseline(0.5);
        double cx = 0, cy = 0;
        Laid(pose, 0, 0, cx, cy);
        alignment.AddPoint(0, 0, cx, cy, 0.001);
        EXPECT_FALSE(alignment.Complete()) << "one circle gives no turn";
        const double seen[4] = {found[reversed ? 2 : 0], found[reversed ? 3 : 1], found[reversed ? 0 : 2],
                                found[reversed ? 1 : 3]};
        alignment.AddLine(line, seen);
        ASSERT_TRUE(alignment.Complete());
        const TPartMap map = alignment.Map();
        EXPECT_NEAR(map.Angle, pose.Angle, 1e-12);
        ExpectMapsLike(map, pose, 1e-9, 10, -5);
    }
    // Two lines place the part by their crossing.
    TAlignment lines;
    const double second[4] = {5, -3, 5, 3};
    double secondFound[4];
    Laid(pose, second[0], second[1], secondFound[0], secondFound[1]);
    Laid(pose, second[2], second[3], secondFound[2], secondFound[3]);
    lines.AddLine(line, found);
    EXPECT_FALSE(lines.Complete());
    lines.AddLine(second, secondFound);
    ASSERT_TRUE(lines.Complete());
    ExpectMapsLike(lines.Map(), pose, 1e-9, 5, 4);
}

} // namespace
