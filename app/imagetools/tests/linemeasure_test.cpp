/*
 * Tests the line tool from mouse input to drawn result. Two left clicks set the anchors,
 * ComputeBand lays four corners around them, LayScanLines spreads lines across that band, and a
 * right release finds edge points, fits a line and drops outliers. Some tests feed points straight
 * into FitLine or MeasureLine to check the arithmetic, others render edges and compare the result
 * with the scene. The arrays releaseMarks and moveMarks tell Draw which picture is due, so drawing
 * tests clear them and set the one they want.
 */
#include "linemeasure.h"

#include "services.h"
#include "tooltest.h"

#include <cmath>
#include <cstdio>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using tooltest::Calls;
namespace sim = tavro::sim;

constexpr int kLeft = 0, kRight = 1;

struct LineTool : ::testing::Test {
    tooltest::Camera camera{400, 300, 0.5};
    JxLineMeasure tool;
    LineTool() { tool.Attach(&camera.frame, &camera.view, &camera.calibration, &camera.cursor); }

    void Click(int x, int y, int button = kLeft) { tooltest::Click(tool, x, y, button); }
    // The press of button 2 must come before the clicks, since a measured outline left in place
    // would otherwise still be there when the new anchors are set.
    void Outline(int x1, int y1, int x2, int y2) {
        tool.Reset();
        tool.MouseDown(0, 0, 2); // clears a measured outline
        Click(x1, y1);
        Click(x2, y2);
    }
    // Flattens the corners to x, y pairs. Corners 0 and 1 belong to the first anchor, 2 and 3 to
    // the second; 0 and 2 lie on the right-hand side of the tool as seen on the screen, 1 and 3 on
    // the left.
    std::vector<double> Corners() const {
        std::vector<double> out;
        for (const auto& c : tool.bandCorners) {
            out.push_back(c.x);
            out.push_back(c.y);
        }
        return out;
    }
};

MATCHER_P(NearAll, expected, "") {
    if (arg.size() != expected.size()) return false;
    for (std::size_t i = 0; i < arg.size(); ++i)
        if (std::fabs(arg[i] - expected[i]) > 1e-9) return false;
    return true;
}

TEST_F(LineTool, BandCornersPressesAndCursors) {
    Outline(100, 100, 200, 100);
    EXPECT_EQ(tool.releaseMarks[3], true);
    tool.ComputeBand(tool.anchors);
    EXPECT_THAT(Corners(), NearAll(std::vector<double>{100, 106, 100, 94, 200, 106, 200, 94}));
    tool.MouseDown(150, 106, kLeft);
    EXPECT_EQ(tool.grabbedHandle, 3);
    EXPECT_EQ(tool.scanDirection, 1);
    tool.MouseUp(150, 106, kLeft);
    EXPECT_EQ(tool.releaseMarks[4], true);
    tool.MouseDown(150, 94, kLeft);
    EXPECT_EQ(tool.scanDirection, 0);
    tool.MouseUp(150, 94, kLeft);

    // Band-edge reach: strictly inside w +- 3, and only beside the segment; handles within 4.0.
    struct Press {
        // With w = 6, y 109 and y 103 are exactly 3 from the band edge at 106 and miss, while 108
        // and 104 are 2 away and grab. (96, 106) and (205, 106) lie past the ends and over 7 from
        // an anchor. (204, 100) is exactly 4 from an anchor, which still counts. A press and
        // release without a move must leave w alone: if the press at 108 set it to 8, the one at
        // 104 would miss.
        int x, y;
        bool grabs;
    } presses[] = {{150, 109, false}, {150, 103, false}, {150, 108, true}, {150, 104, true}, {96, 106, false},
                   {204, 100, true},  {100, 104, true},  {195, 106, true}, {205, 106, false}};
    for (const Press& p : presses) {
        // Cleared by hand so that the flag read below comes from this press and not from the row
        // before.
        tool.dragging = false;
        tool.MouseDown(p.x, p.y, kLeft);
        EXPECT_EQ(tool.dragging, p.grabs) << p.x << "," << p.y;
        tool.MouseUp(p.x, p.y, kLeft);
    }
    tool.anchors[0].PixelX = 99.99; // 4.01 from (104, 100), which is not on the band edge
    tool.dragging = false;
    tool.MouseDown(104, 100, kLeft);
    EXPECT_FALSE(tool.dragging);

    Outline(100, 200, 100, 100);
    tool.ComputeBand(tool.anchors);
    EXPECT_THAT(Corners(), NearAll(std::vector<double>{106, 200, 94, 200, 106, 100, 94, 100}));
    tool.bandHalfWidth = 5;
    // A 3-4-5 case: the direction is (0.6, 0.8), the normal (-0.8, 0.6), and 5 times the normal is
    // (-4, 3). Corners 0 and 1 are the first anchor plus and minus that, 2 and 3 the same about
    // (30, 40).
    tool.ComputeBand({camera.Point(0, 0), camera.Point(30, 40)});
    EXPECT_THAT(Corners(), NearAll(std::vector<double>{-4, 3, 4, -3, 26, 43, 34, 37}));

    struct Hover {
        // The cursor points across the tool, the way a band edge moves. A tool running down to the
        // right therefore shows the NE-SW arrow. (146, 154) is 8 / sqrt(2) = 5.66 from that
        // diagonal, close enough to the edge. The middle of the anchor line is too far from both
        // edges and keeps the default.
        int x1, y1, x2, y2, hx, hy;
        TCursor cursor;
    } hovers[] = {{100, 150, 200, 150, 150, 156, crSizeNS},   {150, 100, 150, 200, 144, 150, crSizeWE},
                  {100, 100, 200, 200, 146, 154, crSizeNESW}, {200, 100, 100, 200, 146, 146, crSizeNWSE},
                  {100, 150, 200, 150, 102, 150, crCross},    {100, 150, 200, 150, 150, 150, crDefault}};
    for (const Hover& h : hovers) {
        Outline(h.x1, h.y1, h.x2, h.y2);
        tool.MouseMove(h.hx, h.hy);
        EXPECT_EQ(camera.cursor, h.cursor) << h.x1 << "," << h.y1 << " " << h.x2 << "," << h.y2;
    }
}

TEST_F(LineTool, DraggingAnchorsAndBandEdges) {
    Outline(100, 100, 200, 100);
    tool.MouseDown(150, 106, kLeft);
    tool.MouseMove(150, 100); // onto the anchor line
    EXPECT_EQ(tool.bandHalfWidth, 0);
    EXPECT_TRUE(tool.moveMarks[1] && tool.moveMarks[3]);
    // The view is 300 high, so y stops at 296, which is 196 from the anchor line at y 100.
    tool.MouseMove(150, 1000); // clamped 4 pixels inside the view
    EXPECT_EQ(tool.bandHalfWidth, 196);
    tool.MouseUp(150, 1000, kLeft);

    tool.MouseDown(200, 100, kLeft);
    tool.MouseMove(220, 130);
    EXPECT_EQ(tool.anchors[1].PixelX, 220);
    EXPECT_EQ(tool.anchors[1].RealY, camera.Point(220, 130).RealY);
    EXPECT_TRUE(tool.moveMarks[1] && tool.moveMarks[3]);
    tool.MouseUp(220, 130, kLeft);

    // Coinciding anchors: the complete outline without arrow, and no arrow mark while they coincide.
    Outline(50, 50, 50, 50);
    EXPECT_TRUE(tool.releaseMarks[1]);
    EXPECT_FALSE(tool.releaseMarks[2] || tool.releaseMarks[3] || tool.releaseMarks[4]);
}

TEST_F(LineTool, ScanLinesAcrossTheBand) {
    auto lines = [&](int x1, int y1, int x2, int y2) {
        Outline(x1, y1, x2, y2);
        tool.ComputeBand(tool.anchors);
        return tool.LayScanLines(2);
    };
    for (bool downward : {true, false}) {
        const auto v = downward ? lines(100, 50, 100, 150) : lines(100, 150, 100, 50);
        // Lines start one step in from the first anchor and stop before the second: over 100
        // pixels with step 2 they sit at 2, 4 and so on to 98, which makes 49. The 10-pixel tool
        // below gets 2, 4, 6 and 8.
        ASSERT_EQ(v.size(), 49u);
        EXPECT_EQ(v.front().a.y, 52);
        EXPECT_EQ(v.back().a.y, 148);
        // Direction 0 scans from the left-hand end B: x 106 for a tool running down, 94 up.
        EXPECT_EQ(v.front().b.x, downward ? 106 : 94);
        EXPECT_EQ(v.front().a.x, downward ? 94 : 106);
    }
    const auto h = lines(10, 10, 20, 10);
    ASSERT_EQ(h.size(), 4u);
    EXPECT_EQ(h.front().a.x, 12);
    EXPECT_EQ(h.back().a.x, 18);

    // 1.5 pixels are shorter than one step of 2, so no line fits and the list is empty.
    tool.anchors = {camera.Point(0, 0), camera.Point(1.5, 0)};
    tool.ComputeBand(tool.anchors);
    EXPECT_TRUE(tool.LayScanLines(2).empty());

    // Slanted: the step follows atan2(3, 10) from the truncated offsets, not atan2(3.9, 10.9).
    tool.anchors = {camera.Point(0, 0), camera.Point(10.9, 3.9)};
    tool.ComputeBand(tool.anchors);
    const auto s = tool.LayScanLines(2);
    ASSERT_EQ(s.size(), 5u);
    const double theta = std::atan2(3, 10);
    // s[1] is the second line, two steps of 2 along the tool, hence the 4. Its offset from corner
    // 0 is (3.83, 1.15). The anchors' fractions are cut off before the angle is taken, so a change
    // to exact offsets shows up here.
    EXPECT_NEAR(s[1].a.x - tool.bandCorners[0].x, 4 * std::cos(theta), 1e-12);
    EXPECT_NEAR(s[1].a.y - tool.bandCorners[0].y, 4 * std::sin(theta), 1e-12);
}

using tooltest::StagePoints;

TEST_F(LineTool, FitFormsEndsAndFigures) {
    struct Case {
        // The start belongs to the first point and the end to the last, not to the smaller X, as
        // the decreasing case shows. The small slopes guard against treating a nearly level or
        // upright line as exactly so: a level line through the slope 0.0005 points would lie at Y
        // 100.0025 and miss both ends by 0.0025.
        const char* name;
        std::vector<TImgPoint> points;
        double sx, sy, ex, ey;
    } cases[] = {
        {"horizontal", StagePoints({{1, 5}, {2, 5}, {4, 5}}), 1, 5, 4, 5},
        {"vertical", StagePoints({{3, 1}, {3, 2}, {3, 7}}), 3, 1, 3, 7},
        {"Y = X", StagePoints({{0, 0}, {1, 1}, {2, 2}}), 0, 0, 2, 2},
        {"decreasing X", StagePoints({{8, 4}, {6, 3}, {4, 2}, {2, 1}}), 8, 4, 2, 1},
        {"slope 0.0005 at X 150", StagePoints({{150, 100}, {155, 100.0025}, {160, 100.005}}), 150, 100, 160,
         100.005},
        {"c 0.0008 at Y 250", StagePoints({{100, 250}, {100.004, 255}, {100.008, 260}}), 100, 250, 100.008,
         260},
        {"vertical tilted 0.004", StagePoints({{150, 100}, {150.002, 105}, {150.004, 110}}), 150, 100,
         150.004, 110},
    };
    for (Case& c : cases) {
        ASSERT_TRUE(tool.FitLine(c.points)) << c.name;
        EXPECT_NEAR(tool.resultLine.StartPoint.RealX, c.sx, 1e-9) << c.name;
        EXPECT_NEAR(tool.resultLine.StartPoint.RealY, c.sy, 1e-9) << c.name;
        EXPECT_NEAR(tool.resultLine.EndPoint.RealX, c.ex, 1e-9) << c.name;
        EXPECT_NEAR(tool.resultLine.EndPoint.RealY, c.ey, 1e-9) << c.name;
        // Exact points: the measurement's straightness is 0.
        tool.edgePoints = c.points;
        tool.keptPoints.clear();
        ASSERT_TRUE(tool.MeasureLine()) << c.name;
        EXPECT_NEAR(tool.resultLine.MeanDistance, 0, 1e-9) << c.name;
    }

    // Nine points over 16 um far from the origin, and four over 6 um.
    std::vector<TImgPoint> nine;
    // Squares of values near 300 are about 90000, while the whole spread is 0.016, so sums of raw
    // squares lose digits. The fit must still hold 1e-9. The four points after this check that a
    // short span is not taken for coinciding points.
    for (int i = 0; i < 9; ++i)
        nine.push_back(StagePoints({{300 + 0.002 * i, 250 + 0.001 * i}})[0]);
    ASSERT_TRUE(tool.FitLine(nine));
    EXPECT_NEAR(tool.resultLine.StartPoint.RealX, 300, 1e-9);
    EXPECT_NEAR(tool.resultLine.EndPoint.RealY, 250.008, 1e-9);
    ASSERT_TRUE(tool.FitLine(StagePoints({{10, 10}, {10.002, 10}, {10.004, 10}, {10.006, 10}})));

    // A refused fit must leave the earlier result as it was, so a copy is kept for the comparison.
    const TImgLine kept = tool.resultLine;
    EXPECT_FALSE(tool.FitLine(StagePoints({{5, 5}, {5, 5}})));
    EXPECT_FALSE(tool.FitLine(StagePoints({{5, 5}})));
    EXPECT_EQ(tool.resultLine.StartPoint.RealX, kept.StartPoint.RealX);
}

TEST_F(LineTool, RejectionAndDeviationFigures) {
    // The default tolerance is 3 px, 1.5 mm at 0.5 mm per pixel: a point 2 mm off the first
    // line (y 0.25) is dropped, one 1 mm off kept.
    for (const double off : {2.25, 1.25}) {
        tool.edgePoints = StagePoints({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, off}, {5, 0}, {6, 0}, {7, 0}, {8, 0}});
        tool.keptPoints.clear();
        ASSERT_TRUE(tool.MeasureLine());
        EXPECT_EQ(tool.keptPoints.size(), off > 2 ? 8u : 9u) << off;
        EXPECT_NEAR(tool.resultLine.Length, 8, 1e-12);
    }
    EXPECT_NEAR(tool.resultLine.StartPoint.RealY, 1.25 / 9, 1e-12);

    // Kept points 0.010, 0.004 and 0.002 from their line y = 0.
    tool.edgePoints = StagePoints({{-4, -0.002},
                                   {-3, -0.004},
                                   {-2, -0.004},
                                   {-1, 0.010},
                                   {1, 0.010},
                                   {2, -0.004},
                                   {3, -0.004},
                                   {4, -0.002}});
    tool.keptPoints.clear();
    ASSERT_TRUE(tool.MeasureLine());
    // Distances are unsigned, so points on both sides of the line count alike. MeanDistance is the
    // largest less the smallest, 0.010 - 0.002 = 0.008; the average of the eight distances would
    // be 0.005.
    EXPECT_NEAR(tool.resultLine.MaxDistance, 0.010, 1e-12);
    EXPECT_NEAR(tool.resultLine.MinDistance, 0.002, 1e-12);
    EXPECT_NEAR(tool.resultLine.MeanDistance, 0.008, 1e-12);
}

// A straight edge through the table point under pixel (400, 300), a 100-level step.
sim::Scene Edge(const tooltest::Camera& camera, double degrees, double offsetPx = 0) {
    const double a = degrees * M_PI / 180;
    sim::Vec2 on = camera.Table(400, 300);
    const double mm = offsetPx * camera.scene.mmPerPixel;
    // Moves the edge along its normal (-sin a, cos a); at 0 degrees a positive offset raises it in
    // table Y.
    on = {on.x - std::sin(a) * mm, on.y + std::cos(a) * mm};
    sim::Scene scene;
    scene.background = sim::Colour::Gray(150);
    scene.shapes.push_back(sim::Shape::HalfPlane(on, a, sim::Colour::Gray(50)));
    return scene;
}

TEST(LineToolOnImages, FitsRenderedStraightEdges) {
    tooltest::Camera camera(800, 600, 0.005, {35, -12});
    JxLineMeasure tool;
    tool.Attach(&camera.frame, &camera.view, &camera.calibration, &camera.cursor);
    for (double degrees : {0.0, 90.0, 10.0, 30.0, 45.0}) {
        camera.Render(Edge(camera, degrees), {1.0, 2.0, 3});
        const double a = degrees * M_PI / 180;
        // Half the tool, 100 pixels along the edge. At 30 degrees this is (87, 50), giving anchors
        // (313, 350) and (487, 250): dy is added at the first and subtracted at the second because
        // table Y grows upwards and pixel y downwards.
        const int dx = static_cast<int>(std::lround(100 * std::cos(a))),
                  dy = static_cast<int>(std::lround(100 * std::sin(a)));
        tool.Reset();
        tool.MouseDown(0, 0, 2);
        for (auto [x, y] : {std::pair(400 - dx, 300 + dy), std::pair(400 + dx, 300 - dy)})
            tooltest::Click(tool, x, y);
        tavro::BeepRecorder beeps;
        ASSERT_TRUE(tool.MouseUp(0, 0, kRight)) << degrees;
        EXPECT_EQ(beeps.Beeps(), (std::vector<std::pair<int, int>>{{1000, 50}}));
        // Distance of both ends from the scene's edge, in pixels.
        const sim::Vec2 on = camera.Table(400, 300);
        double worst = 0;
        for (const TImgPoint* end : {&tool.resultLine.StartPoint, &tool.resultLine.EndPoint}) {
            // The offset from a point on the edge, projected on the edge's normal, is the distance
            // across it; sliding along the edge does not count as an error.
            const double d = -std::sin(a) * (end->RealX - on.x) + std::cos(a) * (end->RealY - on.y);
            worst = std::max(worst, std::fabs(d) / camera.scene.mmPerPixel);
        }
        std::printf("edge at %4.1f deg: ends within %.4f px, straightness %.5f mm\n", degrees, worst,
                    tool.resultLine.MeanDistance);
        EXPECT_LT(worst, degrees == 0 || degrees == 90 ? 0.05 : 0.3) << degrees;
        EXPECT_TRUE(tool.releaseMarks[5]);
    }
}

TEST(LineToolOnImages, DirectionChoosesTheEdgeAndAFlatBandFails) {
    tooltest::Camera camera(400, 300, 0.01);
    JxLineMeasure tool;
    tool.Attach(&camera.frame, &camera.view, &camera.calibration, &camera.cursor);
    // A bright bar between the scene's y 146 and 154: two parallel edges 8 px apart about y 149.5.
    sim::Scene bar;
    bar.background = sim::Colour::Gray(60);
    const sim::Vec2 top = camera.Table(200, 146 - 0.5), bottom = camera.Table(200, 154 - 0.5);
    // The bar is 10 mm wide, 1000 pixels at this scale, so its short sides stay outside the
    // 400-pixel view. Its height is top less bottom because table Y grows upwards.
    bar.shapes.push_back(sim::Shape::Rectangle({top.x, (top.y + bottom.y) / 2}, 10, top.y - bottom.y, 0,
                                               sim::Colour::Gray(190)));
    camera.Render(bar, {0.7, 0, 1});
    for (int direction = 0; direction < 2; ++direction) {
        tool.MouseDown(0, 0, 2);
        for (int x : {100, 300})
            tooltest::Click(tool, x, 150);
        // Set after the clicks and before the release that measures. With both edges in the band,
        // the direction alone decides which is met first: the upper one at 145.5 for 0, the lower
        // one at 153.5 for 1.
        tool.scanDirection = static_cast<std::uint8_t>(direction);
        tool.bandHalfWidth = 10; // both edges well inside the band
        ASSERT_TRUE(tool.MouseUp(0, 0, kRight));
        // The left-hand side of a tool running right is above it.
        const double y = camera.Pixel({0, tool.resultLine.StartPoint.RealY}).y;
        EXPECT_NEAR(y, direction == 0 ? 145.5 : 153.5, 0.1) << direction;
    }

    sim::Scene flat;
    flat.background = sim::Colour::Gray(90);
    camera.Render(flat);
    tool.MouseDown(0, 0, 2);
    for (int x : {100, 300})
        tooltest::Click(tool, x, 150);
    // Created after the two successful runs, so it records the failing release alone.
    tavro::BeepRecorder beeps;
    EXPECT_FALSE(tool.MouseUp(0, 0, kRight));
    EXPECT_EQ(beeps.Beeps(), (std::vector<std::pair<int, int>>{{700, 50}}));
    EXPECT_TRUE(tool.releaseMarks[6]);
    TRecordingCanvas canvas(400, 300);
    tool.Draw(canvas);
    for (const TCanvasCall& call : canvas.Calls())
        EXPECT_EQ(call.Pen.Color, clRed) << call.Operation;
}

TEST_F(LineTool, DrawsTheOutlineArrowAndResult) {
    TRecordingCanvas canvas(400, 300);
    Outline(100, 100, 200, 100);
    tool.Draw(canvas);
    // The order of the calls is checked as well: anchor squares reaching 4 pixels either way, the
    // anchor line, the two ends of the band, then its long edges. The arrow follows, 10 pixels
    // long from the left-hand edge at y 94, with head strokes going 5 back and 5 aside.
    const std::vector<std::string> outline = {"Rectangle 96 96 104 104 pen 65535",
                                              "Rectangle 196 96 204 104 pen 65535",
                                              "MoveTo 100 100",
                                              "LineTo 200 100 pen 65535",
                                              "MoveTo 100 106",
                                              "LineTo 100 94 pen 65535",
                                              "MoveTo 200 106",
                                              "LineTo 200 94 pen 65535",
                                              "MoveTo 100 106",
                                              "LineTo 200 106 pen 65535",
                                              "MoveTo 100 94",
                                              "LineTo 200 94 pen 65535"};
    std::vector<std::string> expected = outline;
    for (const char* arrow : {"MoveTo 150 94", "LineTo 150 104 pen 255", "MoveTo 150 104",
                              "LineTo 145 99 pen 255", "MoveTo 150 104", "LineTo 155 99 pen 255"})
        expected.push_back(arrow);
    EXPECT_EQ(Calls(canvas), expected);
    EXPECT_EQ(canvas.Calls()[6].Pen.Style, psDash);
    EXPECT_EQ(canvas.Calls().back().Pen.Style, psDash); // the arrow keeps the band's pen

    // Scanning from the right-hand edge: the arrow at (150, 106) points up.
    tool.releaseMarks = {};
    tool.releaseMarks[4] = true;
    canvas.ClearCalls();
    tool.Draw(canvas);
    EXPECT_EQ(tool.arrowCentreY, 106);
    const auto lines = canvas.CallsOf("LineTo");
    EXPECT_LT(lines[lines.size() - 3].Args[1], 106);

    // The outline follows a stage move: 5 mm right, 10 mm up is 10 px left, 20 px down.
    camera.MoveStage({5, 10});
    tool.releaseMarks = {};
    tool.releaseMarks[3] = true;
    canvas.ClearCalls();
    tool.Draw(canvas);
    EXPECT_EQ(Calls(canvas)[0], "Rectangle 86 116 94 124 pen 65535");
    EXPECT_EQ(Calls(canvas)[5], "LineTo 90 114 pen 65535");
    // Brings the stage back, since the pixel positions expected below assume the starting place.
    camera.MoveStage({0, 0});

    // A handle at (120.7, 80.2) truncates; a result end at (50.5, 60.49) rounds.
    tool.releaseMarks = {};
    tool.releaseMarks[0] = true;
    tool.cursorPoint = camera.Point(120.7, 80.2);
    canvas.ClearCalls();
    tool.Draw(canvas);
    EXPECT_EQ(Calls(canvas), std::vector<std::string>{"Rectangle 116 76 124 84 pen 65535"});
    tool.releaseMarks = {};
    tool.releaseMarks[5] = true;
    // The crosses reach 3 pixels either way from the rounded end, so 51 gives 48 to 54.
    tool.resultLine.StartPoint = camera.Point(50.5, 60.49);
    tool.resultLine.EndPoint = camera.Point(150, 60);
    canvas.ClearCalls();
    tool.Draw(canvas);
    EXPECT_EQ(Calls(canvas),
              (std::vector<std::string>{"MoveTo 51 60", "LineTo 150 60 pen 16711680", "MoveTo 48 60",
                                        "LineTo 54 60 pen 255", "MoveTo 51 57", "LineTo 51 63 pen 255",
                                        "MoveTo 147 60", "LineTo 153 60 pen 255", "MoveTo 150 57",
                                        "LineTo 150 63 pen 255"}));

    // With one anchor left after a Reset, no outline picture is drawn.
    tool.Reset();
    Click(50, 50);
    // Even with the marks all set, Draw must not paint a band, which needs two anchors.
    tool.releaseMarks.fill(true);
    tool.moveMarks.fill(true);
    canvas.ClearCalls();
    tool.Draw(canvas);
    for (const TCanvasCall& call : canvas.Calls())
        EXPECT_NE(call.Pen.Style, psDash);
}

} // namespace
