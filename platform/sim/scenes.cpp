/*
 * Builds two fixed scenes in table millimetres for the renderers to draw: dark discs on a light
 * plate, and a dark part with openings. Nothing is ever cut out: an opening is a shape in the
 * table's colour painted over the part. Paint order therefore matters, and the part's body must
 * come first.
 */
#include "scenes.h"

#include <numbers>

namespace tavro::sim {

namespace {
// In a gray picture these become their channel means: 222 for glass, 38 for chrome.
const Colour kGlass{222, 224, 220};
const Colour kChrome{38, 36, 40};
const Colour kTable{214, 217, 210};
const Colour kPart{44, 46, 52};
} // namespace

Scene CalibrationPlateScene() {
    using L = CalibrationPlateLayout;
    Scene scene{kGlass, {}};
    scene.shapes.push_back(Shape::Disc(L::circle08, 0.8, kChrome));
    scene.shapes.push_back(Shape::Disc(L::circle10, 1.0, kChrome));
    scene.shapes.push_back(Shape::Disc(L::circle127, 1.27, kChrome));
    scene.shapes.push_back(Shape::Disc(L::circle20, 2.0, kChrome));
    // Y points up, so subtracting j steps the rows downward from gridOrigin, the grid's top left
    // dot.
    for (int i = 0; i < L::gridCount; ++i)
        for (int j = 0; j < L::gridCount; ++j)
            scene.shapes.push_back(
                Shape::Disc({L::gridOrigin.x + i * L::gridPitch, L::gridOrigin.y - j * L::gridPitch},
                            L::dotRadius, kChrome));
    return scene;
}

Scene TestPartScene() {
    Scene scene{kTable, {}};
    auto& s = scene.shapes;
    // The plate: its straight edges are the lines to measure.
    s.push_back(Shape::Rectangle({0, 0}, 12, 8, 0, kPart));
    // A round notch on the right edge leaves an arc.
    s.push_back(Shape::Disc({6, -2}, 1.5, kTable));
    s.push_back(Shape::Disc(TestPartLayout::largeHole, TestPartLayout::largeHoleRadius, kTable));
    s.push_back(Shape::Disc(TestPartLayout::smallHole, TestPartLayout::smallHoleRadius, kTable));
    // A slot: a rectangle with round ends.
    s.push_back(Shape::Rectangle({-0.5, 2.2}, 3, 1, 0, kTable));
    // The end discs sit on the rectangle's short sides, x = -0.5 ± 1.5, with half its height as
    // radius, so the slot runs from -2.5 to 1.5.
    s.push_back(Shape::Disc({-2, 2.2}, 0.5, kTable));
    s.push_back(Shape::Disc({1, 2.2}, 0.5, kTable));
    s.push_back(Shape::Rectangle({-0.5, -2}, 2, 1.2, 0.2, kTable));
    s.push_back(Shape::Ellipse({3.5, 2}, 1.2, 0.7, 0.5, kTable));
    s.push_back(Shape::Polygon({{1.6, -0.6}, {3.0, -0.4}, {2.1, 0.8}}, kTable));
    // The point pattern: 3 x 3 small holes.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            s.push_back(Shape::Disc({2.6 + 0.5 * i, -2.6 + 0.5 * j}, 0.12, kTable));
    return scene;
}

} // namespace tavro::sim
