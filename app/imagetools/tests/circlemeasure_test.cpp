/*
 * Checks the circle tool at three levels: mouse handling, the ray layout and fit on values set by
 * hand, and whole measurements on rendered pictures. Three left clicks give a guide circle, the
 * ring around it is scanned for edge points, and a fit turns those into the result circle.
 * Releasing the right button starts the measurement, which answers by return value, beep and mark.
 * The tests also write the tool's fields directly, so the order of such writes and the clicks
 * matters.
 */
#include "circlemeasure.h"

#include "services.h"
#include "toolgeometry.h"
#include "tooltest.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

using tooltest::Calls;
using tooltest::Click;
namespace sim = tavro::sim;

// Button codes as MouseDown and MouseUp take them; a third code, 2, is passed as a literal where
// an outline is started over.
constexpr int kLeft = 0, kRight = 1;

// The tool is given pointers into the camera, so camera must stay declared before tool: members
// are destroyed in reverse order and the tool goes first. Through the same pointers the tests read
// the cursor the tool sets and move the stage without attaching again.
struct CircleTool : ::testing::Test {
    tooltest::Camera camera{400, 300, 0.5};
    JxCircleMeasure tool;
    CircleTool() { tool.Attach(&camera.frame, &camera.view, &camera.calibration, &camera.cursor); }

    // Can be called repeatedly in one test: the press of button 2 and the Reset come before the
    // clicks, so the anchors of an earlier outline do not count towards the new one.
    void Outline(std::initializer_list<std::pair<int, int>> anchors) {
        tool.MouseDown(0, 0, 2);
        tool.Reset();
        for (auto [x, y] : anchors)
            Click(tool, x, y);
    }
    // The guide circle through (150, 100), (200, 150), (150, 200): centre (150, 150), r 50.
    void Standard() { Outline({{150, 100}, {200, 150}, {150, 200}}); }
};

TEST_F(CircleTool, GuideCircleHandlesAndCursors) {
    Standard();
    EXPECT_TRUE(tool.releaseMarks[1]);
    tool.MouseMove(300, 250);
    EXPECT_NEAR(tool.guideCircle.Center.PixelX, 150, 1e-9);
    EXPECT_NEAR(tool.guideCircle.Center.PixelY, 150, 1e-9);
    EXPECT_NEAR(tool.guideCircle.PixelRadius, 50, 1e-9);

    // The ring edges lie 7 px either side of r 50, so x 207 is on the outer edge (d 57) and x 193
    // on the inner one (d 43). The third press is 2 px from anchor 2 and leaves the direction
    // alone: its 1 comes from the row before, so the rows must keep their order.
    struct Press {
        int x, y, handle, direction;
    } presses[] = {{207, 150, 4, 0}, {193, 150, 5, 1}, {202, 152, 2, 1}};
    for (const Press& p : presses) {
        tool.MouseDown(p.x, p.y, kLeft);
        EXPECT_EQ(tool.grabbedHandle, p.handle) << p.x;
        EXPECT_EQ(tool.scanDirection, p.direction) << p.x;
        tool.MouseUp(p.x, p.y, kLeft);
    }
    // The resize cursor follows the bearing from the centre, with y down: (190, 190) is 40 px
    // right and 40 px down, d 56.6 and so close to the outer edge at 57, and gets the NW-SE shape.
    // (150, 102) is 2 px from anchor 1, where the cross is shown instead.
    struct Hover {
        int x, y;
        TCursor cursor;
    } hovers[] = {{150, 207, crSizeNS}, {207, 150, crSizeWE},  {190, 190, crSizeNWSE},
                  {150, 102, crCross},  {150, 150, crDefault}, {110, 190, crSizeNESW}};
    for (const Hover& h : hovers) {
        tool.MouseMove(h.x, h.y);
        EXPECT_EQ(camera.cursor, h.cursor) << h.x << "," << h.y;
    }
    // Further clicks that grab nothing change no mark.
    tool.releaseMarks = {};
    // The centre is 50 px from the anchors and 43 px from the inner ring edge, so the press has
    // nothing to take hold of.
    Click(tool, 150, 150);
    EXPECT_EQ(tool.releaseMarks, (std::array<bool, 10>{}));
}

TEST_F(CircleTool, DragsOfRingEdgesAndAnchors) {
    Standard();
    tool.MouseMove(0, 0);
    tool.MouseDown(207, 150, kLeft);
    tool.MouseMove(160, 150); // inward past the guide circle
    // The pointer is 10 px from the centre, 40 px inside the guide circle, so the width stops at
    // its lower limit of 4 instead of going negative.
    EXPECT_EQ(tool.outerWidth, 4.0);
    EXPECT_TRUE(tool.moveMarks[4]);
    tool.MouseMove(390, 150); // far outside: r + 4
    // The pointer is 240 px from the centre and asks for a width of 190; the limit of r + 4 holds
    // it at 54.
    EXPECT_EQ(tool.outerWidth, 54.0);
    tool.MouseUp(390, 150, kLeft);
    EXPECT_TRUE(tool.releaseMarks[5]);

    // The press is (2, 1) off the anchor at (150, 100) and that offset is kept through the drag:
    // (162, 111) less (2, 1) gives (160, 110), so the anchor does not jump to the pointer.
    tool.MouseDown(152, 101, kLeft); // anchor 1 at its grab offset
    tool.MouseMove(162, 111);
    EXPECT_EQ(tool.anchors[0].PixelX, 160);
    EXPECT_EQ(tool.anchors[0].PixelY, 110);
    // The table coordinates must follow the pixel ones during a drag.
    EXPECT_EQ(tool.anchors[0].RealX, camera.Point(160, 110).RealX);
    tool.MouseUp(162, 111, kLeft);
    EXPECT_TRUE(tool.releaseMarks[4]);

    // An inner edge of a circle of r 10: the width tops out at r - 8.
    Outline({{150, 140}, {160, 150}, {150, 160}});
    tool.MouseMove(0, 0);
    tool.MouseDown(154, 150, kLeft); // d 4, on the inner edge r - 7 = 3
    EXPECT_EQ(tool.grabbedHandle, 5);
    tool.MouseMove(150, 150);
    // At the centre d is 0, which asks for a width of 10; the limit 10 - 8 gives 2, which is below
    // even the starting width of 7.
    EXPECT_EQ(tool.innerWidth, 2.0);
    tool.MouseUp(150, 150, kLeft);

    // A right press while a placing left press is held empties the outline.
    Outline({{150, 100}, {200, 150}});
    // The cursor is shared with the camera and may still hold a shape from the drags above, so it
    // is put back before the press.
    camera.cursor = crDefault;
    tool.MouseDown(150, 200, kLeft);
    tool.MouseDown(150, 200, kRight);
    EXPECT_TRUE(tool.anchors.empty());
    EXPECT_EQ(tool.anchorCount, 0);
}

TEST_F(CircleTool, RaysAcrossTheRing) {
    // Only the table radius is set here, not PixelRadius, so the rays must get their 40 px from
    // the 20 mm and the scale.
    tool.guideCircle.Center = camera.Point(200, 150);
    tool.guideCircle.Radius = 20; // 40 px at 0.5 mm per pixel
    const auto rays = tool.LayRays();
    // Steps of 5 degrees: 72 for the full turn plus a closing ray that nearly repeats the first.
    // Ray 18 is therefore the one at 90 degrees, straight down on the screen.
    ASSERT_EQ(rays.size(), 73u);
    EXPECT_NEAR(rays[0].outerX, 247, 1e-9);
    EXPECT_NEAR(rays[0].innerX, 233, 1e-9);
    // A tiny error in the angle shifts x in proportion here but y only by its square, hence 1e-5
    // for x and 1e-9 for y.
    EXPECT_NEAR(rays[18].outerX, 200, 1e-5);
    EXPECT_NEAR(rays[18].outerY, 197, 1e-9);
    EXPECT_NEAR(rays[18].innerY, 183, 1e-9);
    EXPECT_NEAR(rays[72].outerY, 150, 1e-5);
    EXPECT_LT(rays[72].outerY, 150); // the last ray falls just short of a full turn
}

// A dark annulus (or disc) about the table point under pixel (cx, cy).
sim::Scene Rings(const tooltest::Camera& camera, double cx, double cy, double outerPx, double innerPx = 0) {
    sim::Scene scene;
    scene.background = sim::Colour::Gray(190);
    const sim::Vec2 centre = camera.Table(cx, cy);
    scene.shapes.push_back(
        sim::Shape::Disc(centre, outerPx * camera.scene.mmPerPixel, sim::Colour::Gray(60)));
    // The hole is a second disc in the background's gray. It has to be added after the dark disc,
    // which it covers; the other way round there would be no inner edge.
    if (innerPx > 0)
        scene.shapes.push_back(
            sim::Shape::Disc(centre, innerPx * camera.scene.mmPerPixel, sim::Colour::Gray(190)));
    return scene;
}

void PlaceOn(JxCircleMeasure& tool, double cx, double cy, double r) {
    tool.MouseDown(0, 0, 2);
    tool.Reset();
    // The anchors are 120 degrees apart and rounded to whole pixels, so the guide circle only
    // comes close to the one asked for.
    for (double deg : {-80.0, 40.0, 160.0}) {
        const double a = deg * M_PI / 180;
        Click(tool, static_cast<int>(std::lround(cx + r * std::cos(a))),
              static_cast<int>(std::lround(cy + r * std::sin(a))));
    }
}

TEST(CircleToolOnImages, MeasuresARenderedDisc) {
    tooltest::Camera camera(400, 300, 0.02, {-40, 75});
    JxCircleMeasure tool;
    tool.Attach(&camera.frame, &camera.view, &camera.calibration, &camera.cursor);
    camera.Render(Rings(camera, 200.3, 150.6, 100), {1.0, 2.0, 5});
    // The guide circle is deliberately off in centre and radius. Its ring spans about 91 to 105
    // px, and the disc's edge, at most 0.7 px off centre, stays well inside it.
    PlaceOn(tool, 200, 150, 98);
    tavro::BeepRecorder beeps;
    ASSERT_TRUE(tool.MouseUp(0, 0, kRight));
    EXPECT_EQ(beeps.Beeps(), (std::vector<std::pair<int, int>>{{1000, 50}}));
    const sim::Vec2 centre = camera.Table(200.3, 150.6);
    const double ex = (tool.resultCircle.Center.RealX - centre.x) / 0.02;
    const double ey = (tool.resultCircle.Center.RealY - centre.y) / 0.02;
    // 100 px at 0.02 mm per pixel make the true radius 2.0 mm; dividing by the scale turns the
    // errors into pixels.
    const double er = (tool.resultCircle.Radius - 2.0) / 0.02;
    std::printf("disc r 100 px: centre off (%.4f, %.4f) px, radius off %.4f px, roundness %.5f mm\n", ex, ey,
                er, tool.resultCircle.Deviation);
    EXPECT_LT(std::hypot(ex, ey), 0.1);
    EXPECT_LT(std::fabs(er), 0.1);
    EXPECT_NEAR(tool.resultCircle.Diameter, 2 * tool.resultCircle.Radius, 1e-15);
    EXPECT_NEAR(tool.resultCircle.Deviation, tool.resultCircle.MaxRadius - tool.resultCircle.MinRadius,
                1e-15);
    EXPECT_TRUE(tool.releaseMarks[6]);
    // A finished measurement leaves no edge points behind that could mix with those of the next.
    EXPECT_TRUE(tool.edgePoints.empty());
}

TEST(CircleToolOnImages, DirectionChoosesTheRingEdgeAndTinyHolesFit) {
    tooltest::Camera camera(400, 300, 0.02);
    JxCircleMeasure tool;
    tool.Attach(&camera.frame, &camera.view, &camera.calibration, &camera.cursor);
    camera.Render(Rings(camera, 200, 150, 44, 36));
    for (int direction = 0; direction < 2; ++direction) {
        // With r 40 the ring reaches from 33 to 47 px and holds both edges, 36 and 44, so the
        // direction alone decides. It is set after the clicks because a press on a ring edge sets
        // it too.
        PlaceOn(tool, 200, 150, 40);
        tool.scanDirection = static_cast<std::uint8_t>(direction);
        ASSERT_TRUE(tool.MouseUp(0, 0, kRight));
        EXPECT_NEAR(tool.resultCircle.Radius / 0.02, direction == 0 ? 44 : 36, 0.1) << direction;
    }

    // A hole of r 0.05 mm at (300, 250) mm seen at 0.001 mm per pixel.
    tooltest::Camera fine(400, 300, 0.001, {300, 250});
    JxCircleMeasure hole;
    hole.Attach(&fine.frame, &fine.view, &fine.calibration, &fine.cursor);
    fine.Render(Rings(fine, 200, 150, 50), {1.0, 0, 1});
    PlaceOn(hole, 200, 150, 50);
    // The allowance of 0.002 mm is 2 px at this scale and takes up the rounding of the clicks; the
    // fitted radius below is held to 0.1 px.
    EXPECT_NEAR(hole.guideCircle.Radius, 0.05, 0.002);
    ASSERT_TRUE(hole.MouseUp(0, 0, kRight));
    EXPECT_NEAR(hole.resultCircle.Radius, 0.05, 0.1e-3);
}

TEST_F(CircleTool, OutliersDroppedAndTooFewPointsFail) {
    tool.edgePoints.clear();
    for (int i = 0; i < 72; ++i) {
        const double a = i * M_PI / 36;
        tool.edgePoints.push_back(camera.Point(200 + 40 * std::cos(a), 150 + 40 * std::sin(a)));
    }
    tool.edgePoints.push_back(camera.Point(200, 150 + 50)); // 10 px off
    // The extra point at 50 px takes part in the first circle but not in the final one: a radius
    // of 20 mm to 1e-9 is only possible if the fit is repeated on the 72 kept points.
    ASSERT_TRUE(tool.FitEdgePoints());
    EXPECT_EQ(tool.keptPoints.size(), 72u);
    EXPECT_NEAR(tool.resultCircle.Radius, 20, 1e-9);
    EXPECT_NEAR(tool.resultCircle.Deviation, 0, 1e-9);

    // Two points do not determine a circle, so the fit must refuse them.
    tool.edgePoints.resize(2);
    tool.keptPoints.clear();
    EXPECT_FALSE(tool.FitEdgePoints());

    sim::Scene flat;
    // A uniform picture has no edge for the rays to find, so the measurement fails with the 700
    // beep.
    flat.background = sim::Colour::Gray(100);
    camera.Render(flat);
    Standard();
    tavro::BeepRecorder beeps;
    EXPECT_FALSE(tool.MouseUp(0, 0, kRight));
    EXPECT_EQ(beeps.Beeps(), (std::vector<std::pair<int, int>>{{700, 50}}));
    TRecordingCanvas canvas(400, 300);
    tool.Draw(canvas);
    // Without this the loop below would also pass if nothing were drawn.
    ASSERT_FALSE(canvas.Calls().empty());
    for (const TCanvasCall& call : canvas.Calls())
        EXPECT_EQ(call.Pen.Color, clRed);
}

// The keep rule holds 7.0 px, (7 + 7) x 0.5, about the first circle. Two points just inside or
// just outside it are balanced by two far inside, whose residuals in the algebraic fit cancel
// theirs, so the first circle is the ring's own. (At exactly 7.0 the fit's last bits decide.)
TEST_F(CircleTool, KeepRuleHoldsSevenPixels) {
    const double r = 40;
    // Of the 76 points the two inner ones are dropped in both rounds. Just under 7 px the two
    // outer ones stay, 72 + 2 = 74; just over, only the ring's 72 remain.
    for (const auto& [off, kept] : {std::pair(7.0 - 1e-7, 74u), std::pair(7.0 + 1e-7, 72u)}) {
        tool.edgePoints.clear();
        tool.keptPoints.clear();
        for (int i = 0; i < 72; ++i) {
            const double a = i * M_PI / 36;
            tool.edgePoints.push_back(camera.Point(200 + r * std::cos(a), 150 + r * std::sin(a)));
        }
        // The algebraic residual is d squared less r squared: 47 x 47 - 1600 = 609 for an outer
        // point, so an inner one needs d = sqrt(991), about 31.5, for -609. Placing each pair
        // symmetrically keeps the centre where it is.
        const double inner = std::sqrt(2 * r * r - (r + off) * (r + off)); // 8.5 px inside
        for (const double side : {-1.0, 1.0}) {
            tool.edgePoints.push_back(camera.Point(200 + side * (r + off), 150));
            tool.edgePoints.push_back(camera.Point(200, 150 + side * inner));
        }
        ASSERT_TRUE(tool.FitEdgePoints());
        EXPECT_EQ(tool.keptPoints.size(), kept) << off;
    }
}

TEST_F(CircleTool, DrawsOutlineArrowsAndResult) {
    Outline({{200, 100}, {250, 150}, {200, 200}});
    TRecordingCanvas canvas(400, 300);
    // Set to a foreign mode so that the pmCopy check below shows Draw choosing its own.
    canvas.Pen.Mode = pmXor;
    tool.cursorPoint = camera.Point(250, 150);
    tool.Draw(canvas);
    const auto ellipses = canvas.CallsOf("Ellipse");
    ASSERT_EQ(ellipses.size(), 3u);
    EXPECT_EQ(ellipses[0].Args, (std::vector<int>{150, 100, 250, 200}));
    EXPECT_EQ(ellipses[1].Args, (std::vector<int>{143, 93, 257, 207}));
    EXPECT_EQ(ellipses[2].Args, (std::vector<int>{157, 107, 243, 193}));
    EXPECT_EQ(ellipses[0].Pen.Mode, pmCopy);
    EXPECT_EQ(ellipses[1].Pen.Style, psDash);
    // The arrow sits where the line from the centre to cursorPoint meets the outer ring edge, 200
    // + 50 + 7.
    EXPECT_EQ(tool.arrowCentreX, 257);
    const auto lines = canvas.CallsOf("LineTo");
    EXPECT_LT(lines[0].Args[0], 257); // pointing to the centre
    EXPECT_EQ(lines[0].Pen.Color, clRed);

    tool.releaseMarks = {};
    tool.releaseMarks[2] = true;
    canvas.ClearCalls();
    tool.Draw(canvas);
    // With mark 2 set the arrow moves to the inner edge, 200 + 50 - 7, and points away from the
    // centre.
    EXPECT_EQ(tool.arrowCentreX, 243);
    EXPECT_GT(canvas.CallsOf("LineTo")[0].Args[0], 243);

    // Fitted circles: r 10 px in 21 chords; r 0 nothing; r 5,000 px capped at 4,096 chords.
    struct Result {
        double radiusPx;
        std::size_t chords;
    } results[] = {{10, 21}, {0, 0}, {5000, 4096}};
    for (const Result& r : results) {
        tool.releaseMarks = {};
        // The mark a successful measurement leaves; with it Draw shows resultCircle, which is
        // filled in by hand here.
        tool.releaseMarks[6] = true;
        tool.resultCircle.Center = camera.Point(200, 150);
        tool.resultCircle.Radius = r.radiusPx * 0.5;
        canvas.ClearCalls();
        tool.Draw(canvas);
        const auto green = canvas.CallsOf("LineTo");
        std::size_t chords = 0;
        // Chords are told apart by colour, since the centre cross is made of LineTo calls as well,
        // in red.
        for (const TCanvasCall& call : green)
            chords += call.Pen.Color == clGreen;
        EXPECT_EQ(chords, r.chords) << r.radiusPx;
        if (r.chords == 21) {
            EXPECT_EQ(canvas.Calls().front().Args, (std::vector<int>{210, 150}));
            EXPECT_EQ(green[0].Args, (std::vector<int>{210, 147})); // 17.2 degrees on
            // The last chord ends on the starting point, so the circle closes although 21 steps of
            // 17.2 degrees would overshoot a full turn.
            EXPECT_EQ(green[20].Args, (std::vector<int>{210, 150}));
            EXPECT_EQ(Calls(canvas).back(), "LineTo 200 153 pen 255");
        }
    }

    // The outline follows a stage move.
    tool.releaseMarks = {};
    tool.releaseMarks[7] = true;
    camera.MoveStage({5, 10});
    canvas.ClearCalls();
    tool.Draw(canvas);
    // The anchors hold to the table: 5 mm in x and 10 mm in y at 0.5 mm per pixel shift the
    // outline 10 px left and 20 px down, as table y points up.
    EXPECT_EQ(canvas.CallsOf("Ellipse")[0].Args, (std::vector<int>{140, 120, 240, 220}));
}

} // namespace
