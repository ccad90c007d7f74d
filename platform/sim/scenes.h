#pragma once
// The scenes on the simulated table (millimetres, stage coordinates): the calibration plate and the
// test part. Their geometry is published here so tests can check measurements against it.

#include "scene.h"

namespace tavro::sim {

// The calibration plate: dark circles of radius 0.8, 1, 1.27 and 2 mm and a dot grid on bright
// glass. The 1 mm circle is centred on the table point (10, -5).
struct CalibrationPlateLayout {
    static constexpr Vec2 circle08{14, -5};
    static constexpr Vec2 circle10{10, -5};
    static constexpr Vec2 circle127{10, -9.5};
    static constexpr Vec2 circle20{15, -10};
    static constexpr Vec2 gridOrigin{18, -3}; // first dot
    static constexpr double gridPitch = 0.5;
    static constexpr int gridCount = 11; // dots per row and column
    static constexpr double dotRadius = 0.1;
};
Scene CalibrationPlateScene();

// The two round holes of the test part that a first measurement takes: the stage starts over the
// small one, so the first live picture shows it.
struct TestPartLayout {
    static constexpr Vec2 smallHole{-4, -1.8};
    static constexpr double smallHoleRadius = 0.6;
    static constexpr Vec2 largeHole{-4, 2};
    static constexpr double largeHoleRadius = 1.0;
};

// The test part around the table origin: a dark plate with holes (circles, a slot, a rectangle, an
// ellipse, a triangle), a round notch that leaves an arc on its edge, and a point pattern.
Scene TestPartScene();

} // namespace tavro::sim
