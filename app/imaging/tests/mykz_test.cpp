/*
 * Checks the geometry, hit testing, dragging and drawing of TMyKz, an overlay of points p0 to p9
 * that serves as a circle or as a rectangle. A press stores the grabbed handle through the hit
 * tests, a move then recomputes the points that depend on the dragged one, and the tests read
 * points, widths and radius back. The image size is kept apart from the picture, so the geometry
 * can be tested without a canvas. Drawing also changes state: the rectangle's p5 answers to a
 * press only after DrawRectangleTool has run.
 */
#include "mykz.h"

#include "image.h"

#include <climits>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct Expect {
    int index; // point p0 .. p9
    float x, y;
};

// Compares just the points listed, so a case can leave out those it makes no claim about. The
// checks are non-fatal, so one run can report several wrong points together.
void ExpectPoints(const TMyKz& t, const std::vector<Expect>& expected) {
    for (const Expect& e : expected) {
        EXPECT_FLOAT_EQ(t.points[e.index].x, e.x) << "p" << e.index;
        EXPECT_FLOAT_EQ(t.points[e.index].y, e.y) << "p" << e.index;
    }
}

// The owner's order on a button press: the last test that matches wins.
void Press(TMyKz& t, int x, int y) {
    // The calls overwrite handle in turn, so the order decides where handles overlap: the centre
    // comes after p0, p1 and p3, and p4 and p5 come last. The stored values are 1 for p0, 5 for
    // p1, 6 for p3, 2 for the centre, 3 for p4 and 4 for p5.
    t.HitTestPoint0(x, y);
    t.HitTestPoint1(x, y);
    t.HitTestPoint3(x, y);
    t.HitTestCentre(x, y);
    t.HitTestPoint4(x, y);
    t.HitTestPoint5(x, y);
}

// A template over an image of that size, drawing into the picture when one is given.
TMyKz Over(int width, int height, TImage* picture = nullptr) {
    TMyKz t;
    t.image = picture;
    t.imageWidth = width;
    t.imageHeight = height;
    return t;
}

// A template over a 640 x 480 image drawn as the rectangle of that axis and half width.
TMyKz DrawnRectangle(double x1, double y1, double x2, double y2, double half) {
    TMyKz t = Over(640, 480);
    t.SetRectangle(x1, y1, x2, y2, half);
    // SetRectangle alone leaves kind at 0; the drawing step makes the template a rectangle, which
    // the test of p5 depends on.
    t.DrawRectangleTool();
    return t;
}

} // namespace

TEST(Template, ConstructedAsASquare) {
    const TMyKz t;
    TMyKzPoint c6, c7, c8, c9, a, b;
    t.GetRectangleCorners(c6, c7, c8, c9, a, b);
    const std::vector<TMyKzPoint> got{c6, c7, c8, c9, a, b};
    // The order is p6, p7, p8, p9, then the two axis ends. The axis runs from (120, 60) to (120,
    // 100) with a half width of 20, so p6 and p7 lie at x = 140 and p8 and p9 at x = 100.
    const float want[6][2] = {{140, 60}, {140, 100}, {100, 100}, {100, 60}, {120, 60}, {120, 100}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(got[i].x, want[i][0]) << i;
        EXPECT_EQ(got[i].y, want[i][1]) << i;
    }
    int x0, y0, x1, y1;
    double half, length;
    t.GetRectangleTool(x0, y0, x1, y1, half, length);
    EXPECT_EQ(std::vector<int>({x0, y0, x1, y1}), std::vector<int>({120, 60, 120, 100}));
    EXPECT_EQ(half, 20);
    EXPECT_EQ(length, 40);
    EXPECT_EQ(t.kind, 0);
    EXPECT_EQ(t.drawnAs, 0);
}

TEST(Template, SetRectangleGeometry) {
    struct Case {
        const char* what;
        int width, height;
        double x1, y1, x2, y2, half;
        std::vector<Expect> points;
        double halfWidth, axisLength;
    };
    // Corners are the axis ends shifted by the half width along (dy, -dx), where (dx, dy) is the
    // unit direction of the axis. Along x that is (0, -1), so p6 is (100, 80 - 10) and p9 is (100,
    // 80 + 10). Ends are clamped to the image but corners are not: p6 may reach y = -40.
    const Case cases[] = {
        {"the constructor's square",
         640,
         480,
         120,
         60,
         120,
         100,
         20,
         {{0, 120, 60}, {1, 120, 100}, {6, 140, 60}, {7, 140, 100}, {8, 100, 100}, {9, 100, 60}},
         20,
         40},
        {"axis along x",
         640,
         480,
         100,
         80,
         140,
         80,
         10,
         {{6, 100, 70}, {7, 140, 70}, {8, 140, 90}, {9, 100, 90}},
         10,
         40},
        {"ends clamped to the image", 640, 480, -5, 500, 700, -1, 10, {{0, 0, 480}, {1, 640, 0}}, 10, 800},
        {"no image: every end at the origin", 0, 0, 30, 40, 50, 60, 0, {{0, 0, 0}, {1, 0, 0}}, 0, 0.01},
        {"half width cut to the diagonal", 30, 40, 10, 10, 20, 10, 80, {{6, 10, -40}, {9, 10, 60}}, 50, 10},
        {"axis of no length",
         640,
         480,
         50,
         50,
         50.25,
         50,
         5,
         {{6, 55, 50}, {7, 55.25, 50}, {8, 45.25, 50}, {9, 45, 50}},
         5,
         0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMyKz t = Over(c.width, c.height);
        // The image size must be set before this call, which clamps with it. For 30 x 40 the half
        // width 80 is cut to the diagonal, 50. Coinciding ends report the length 0.01 instead of
        // 0, and an axis of 0.25 is treated as too short for a direction, so its corners use the
        // normal (1, 0).
        t.SetRectangle(c.x1, c.y1, c.x2, c.y2, c.half);
        ExpectPoints(t, c.points);
        EXPECT_DOUBLE_EQ(t.halfWidth, c.halfWidth);
        EXPECT_DOUBLE_EQ(t.fullWidth, 2 * c.halfWidth);
        EXPECT_DOUBLE_EQ(t.axisLength, c.axisLength);
        EXPECT_EQ(t.kind, 0); // not drawn: the template is not a rectangle yet
    }
}

TEST(Template, HandleTests) {
    struct Case {
        const char* what;
        bool rectangleDrawn; // DrawRectangleTool first (without an image)
        int x, y;
        int handle;
    };
    // The distance must be below 3: (123, 60) is exactly 3 from p0 and misses, (118, 98) is about
    // 2.83 from p1 and hits. At (1, 1) both p4 and p5 are near, but before a rectangle is drawn
    // the p5 test stays out and 3 remains.
    const Case cases[] = {
        {"near p0", false, 121, 62, 1},
        {"exactly hitRadius away", false, 123, 60, 0},
        {"near p1", false, 118, 98, 5},
        {"near p3", false, 140, 80, 6},
        {"near the centre", false, 120, 81, 2},
        {"p5 only once a rectangle is drawn (p4 and p5 at 0, 0)", false, 1, 1, 3},
        {"near p4 of the drawn rectangle", true, 101, 79, 3},
        {"near p5 of the drawn rectangle", true, 139, 80, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMyKz t;
        if (c.rectangleDrawn) t.DrawRectangleTool();
        Press(t, c.x, c.y);
        EXPECT_EQ(t.handle, c.handle);
        t.ClearHit();
        EXPECT_EQ(t.handle, 0);
    }

    // Near both p0 and the centre: the later test wins.
    TMyKz small = DrawnRectangle(50, 50, 50, 54, 20);
    // The centre is (50, 52), so the press is 1 away from both it and p0, while p1 at (50, 54) is
    // exactly 3 away and misses.
    Press(small, 50, 51);
    EXPECT_EQ(small.handle, 2);

    // Collapsed templates are opened from anywhere.
    TMyKz axis = DrawnRectangle(200, 200, 200, 200, 20);
    Press(axis, 10, 400);
    EXPECT_EQ(axis.handle, 1);
    TMyKz flat = DrawnRectangle(100, 100, 200, 100, 0);
    Press(flat, 10, 400);
    EXPECT_EQ(flat.handle, 4);
    TMyKz dot;
    dot.points[3] = dot.points[2];
    Press(dot, 10, 400);
    EXPECT_EQ(dot.handle, 6);
}

TEST(Template, ThreePointCircle) {
    struct Case {
        const char* what;
        float p0x, p0y, p1x, p1y, p3x, p3y;
        bool changes;
        float cx, cy;
        double radius;
    };
    // With the right angle at p3, p0 to p1 is a diameter: (0, 0) and (8, 6) give the centre (4, 3)
    // and the radius 10 / 2 = 5. Points on one line, or two equal points, fix no circle, so the
    // constructor's centre and radius stay although drawnAs still becomes 2.
    const Case cases[] = {
        {"through three points", 0, 0, 10, 0, 5, 5, true, 5, 0, 5},
        {"right angle at p3", 0, 0, 8, 6, 8, 0, true, 4, 3, 5},
        {"on one line", 0, 0, 10, 10, 4, 4, false, 120, 80, 20},
        {"two points equal", 3, 3, 3, 3, 9, 1, false, 120, 80, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMyKz t;
        t.points[0] = {c.p0x, c.p0y};
        t.points[1] = {c.p1x, c.p1y};
        t.points[3] = {c.p3x, c.p3y};
        t.DrawThreePointCircle();
        EXPECT_EQ(t.kind, 0);
        EXPECT_EQ(t.drawnAs, 2);
        EXPECT_FLOAT_EQ(t.points[2].x, c.cx);
        EXPECT_FLOAT_EQ(t.points[2].y, c.cy);
        EXPECT_DOUBLE_EQ(t.radius, c.radius);
    }
}

TEST(Template, NearlyStraightCircleStaysOnTheCanvas) {
    TImage picture(100, 100);
    TMyKz t = Over(100, 100, &picture);
    // p3 lies about 1e-7 off the middle of a chord 20000 long, which makes the radius about 4e14.
    // Such a centre does not fit an int, and converting it unchecked would be undefined behaviour,
    // so GetCircleCentre must stop at INT_MAX or INT_MIN.
    t.points[0] = {0, 0};
    t.points[1] = {20000, 1};
    t.points[3] = {10000, 0.5000001f};
    t.DrawThreePointCircle();
    int x = 0, y = 0;
    double r = 0;
    t.GetCircleCentre(x, y, r);
    EXPECT_GT(r, 1e12);
    EXPECT_TRUE(x == INT_MAX || x == INT_MIN || y == INT_MAX || y == INT_MIN);
    // The handle square at p0 is drawn as usual.
    EXPECT_EQ(picture.Canvas()->GetPixel(1, 1), clYellow);
}

TEST(Template, MovingHandles) {
    // Circle by centre: the centre drags the point on the circle along; the pointer is clamped.
    TMyKz t = Over(200, 150);
    t.points[2] = {50, 50};
    t.points[3] = {60, 50};
    t.DrawCircleTool();
    EXPECT_EQ(t.kind, 1);
    EXPECT_DOUBLE_EQ(t.radius, 10);
    t.HitTestCentre(50, 50);
    // Both points move by the same step, (20, -10). The pointer is clamped to 200 x 150 but p3 is
    // not, so the next move puts the centre at (200, 0) and p3 at (210, 0), outside the image.
    t.MoveHandle(70, 40);
    ExpectPoints(t, {{2, 70, 40}, {3, 80, 40}});
    t.MoveHandle(300, -20);
    ExpectPoints(t, {{2, 200, 0}, {3, 210, 0}});
    t.ClearHit();
    t.HitTestPoint3(210, 0);
    t.MoveHandle(200, 30);
    ExpectPoints(t, {{3, 200, 30}});
    EXPECT_DOUBLE_EQ(t.radius, 30);

    // Circle through three points: the centre moves all three, the centre follows.
    TMyKz three = Over(200, 150);
    three.points[0] = {0, 0};
    three.points[1] = {10, 0};
    three.points[3] = {5, 5};
    three.DrawThreePointCircle();
    three.handle = 2;
    three.MoveHandle(25, 20);
    ExpectPoints(three, {{0, 20, 20}, {1, 30, 20}, {3, 25, 25}, {2, 25, 20}});
    three.handle = 5;
    // p0 (20, 20), p1 (20, 30) and p3 (25, 25) now form a right angle at p3, so the new centre is
    // the middle of p0 and p1.
    three.MoveHandle(20, 30);
    ExpectPoints(three, {{1, 20, 30}, {2, 20, 25}});

    // The rectangle: the width handle sets the half width, the centre moves the axis.
    TMyKz rect = Over(640, 480);
    rect.DrawRectangleTool();
    rect.handle = 3;
    // The half width becomes the pointer's distance from the axis, 120 - 90 = 30, and both sides
    // follow it.
    rect.DragRectangleHandle(120 - 30, 80);
    EXPECT_DOUBLE_EQ(rect.halfWidth, 30);
    ExpectPoints(rect, {{6, 150, 60}, {9, 90, 60}, {4, 90, 80}, {5, 150, 80}});
    rect.handle = 2;
    rect.DragRectangleHandle(130, 90);
    ExpectPoints(rect, {{0, 130, 70}, {1, 130, 110}, {2, 130, 90}});
    rect.handle = 1;
    rect.DragRectangleHandle(-50, 70); // clamped by SetRectangle
    ExpectPoints(rect, {{0, 0, 70}});
    // MoveHandle leaves a rectangle alone.
    rect.MoveHandle(5, 5);
    ExpectPoints(rect, {{0, 0, 70}});
}

TEST(Template, DrawsOnTheImage) {
    TImage picture(200, 160);
    TMyKz t = Over(200, 160, &picture);
    t.DrawRectangleTool();
    TCanvas& canvas = *picture.Canvas();
    struct Pixel {
        int x, y;
        TColor colour;
    };
    // The order of drawing shows here: p4 lies on the outline, yet its square covers the blue
    // line. The last probe stays white because the rectangle is not filled.
    for (const Pixel& p : {Pixel{100, 70, clBlue},   // outline p8 - p9
                           Pixel{100, 80, clYellow}, // inside the square at p4
                           Pixel{97, 80, clBlue},    // its frame
                           Pixel{121, 61, clRed},    // inside the square at p0
                           Pixel{110, 80, clWhite}}) // inside the rectangle
        EXPECT_EQ(canvas.GetPixel(p.x, p.y), p.colour) << p.x << ", " << p.y;
    EXPECT_EQ(canvas.Pen.Style, psDash);
    EXPECT_EQ(canvas.Brush.Style, bsClear);

    TImage circle(100, 100);
    TMyKz c = Over(100, 100, &circle);
    c.points[2] = {50, 50};
    c.points[3] = {50, 30};
    c.DrawCircleTool();
    TCanvas& cc = *circle.Canvas();
    // The circle's right edge is probed at 69, not 70, as the bounding box excludes its right
    // border. (50, 40) lies between the centre and p3 and is blue, while (60, 60) is inside the
    // circle and unfilled.
    for (const Pixel& p : {Pixel{30, 50, clBlue}, Pixel{70 - 1, 50, clBlue}, Pixel{51, 31, clYellow},
                           Pixel{49, 51, clRed}, Pixel{50, 40, clBlue}, Pixel{60, 60, clWhite}})
        EXPECT_EQ(cc.GetPixel(p.x, p.y), p.colour) << p.x << ", " << p.y;

    // Without an image the geometry still follows.
    TMyKz bare;
    bare.DrawCircleTool();
    EXPECT_DOUBLE_EQ(bare.radius, 20);
}
