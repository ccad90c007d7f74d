/*
 * Checks the free functions that the measuring tools share: circle fits in stage and in pixel
 * coordinates, the choice of sizing cursor, rotation about a centre, and the drawing of arrows,
 * handles, segments and crosses. The fits run on points generated from known circles, so centre
 * and radius can be compared directly. The drawing cases record canvas calls and compare them as
 * exact text, including after a stage move.
 */
#include "toolgeometry.h"

#include "jxtool.h"

#include "imagerecords.h"
#include "tooltest.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using tooltest::Calls;

std::vector<TImgPoint> OnCircle(double cx, double cy, double r, double fromDeg, double toDeg, int count) {
    std::vector<TImgPoint> points(count);
    for (int i = 0; i < count; ++i) {
        // Both end angles are included: 0 to 270 with 4 points steps by 90 degrees. The max keeps
        // a single point from dividing zero by zero.
        const double a = (fromDeg + (toDeg - fromDeg) * i / std::max(count - 1, 1)) * M_PI / 180.0;
        points[i].RealX = cx + r * std::cos(a);
        points[i].RealY = cy + r * std::sin(a);
    }
    return points;
}

TEST(FitCircleInStage, CentredFitHoldsAtAnySizeAndPlace) {
    // At (300, 250) the squared coordinates sum to 152500 while the squared radius can be
    // 0.000025, so a fit that does not centre its points first loses the digits it needs. In the
    // last case the circle passes through the origin, where the constant term of the circle
    // equation is zero and cannot be divided by.
    struct Case {
        const char* name;
        double cx, cy, r, from, to;
        int count;
    } cases[] = {
        {"four points", 10, 20, 5, 0, 270, 4},
        {"three anchors of r 0.05", 300, 250, 0.05, 90, 330, 3},
        {"60 degree arc of r 0.2", 300, 250, 0.2, 30, 90, 3},
        {"73 points of r 0.05", 300, 250, 0.05, 0, 360, 73},
        {"73 points of r 0.005", 300, 250, 0.005, 0, 360, 73},
        {"r 10 through the origin", 10, 0, 10, 100, 260, 5},
    };
    for (const Case& c : cases) {
        TImgCircle circle;
        ASSERT_TRUE(FitCircleInStage(OnCircle(c.cx, c.cy, c.r, c.from, c.to, c.count), circle)) << c.name;
        EXPECT_NEAR(circle.Center.RealX, c.cx, 1e-9) << c.name;
        EXPECT_NEAR(circle.Center.RealY, c.cy, 1e-9) << c.name;
        EXPECT_NEAR(circle.Radius, c.r, 1e-9) << c.name;
    }
}

TEST(FitCircleInStage, RefusesTooFewCoincidingAndCollinearPoints) {
    TImgCircle circle;
    // A marker value: a refused fit must leave it untouched.
    circle.Radius = 7;
    const auto at = tooltest::StagePoints;
    EXPECT_FALSE(FitCircleInStage(at({{0, 0}, {1, 1}}), circle));
    EXPECT_FALSE(FitCircleInStage(at({{0, 0}, {1, 1}, {2, 2}}), circle));
    // These decimals have no exact binary form, so the points are collinear only up to rounding
    // and an exact test for zero would not be enough.
    EXPECT_FALSE(FitCircleInStage(at({{300, 250}, {300.001, 250.002}, {300.002, 250.004}}), circle));
    EXPECT_FALSE(FitCircleInStage(at({{5, 5}, {5, 5}, {5, 5}, {5, 5}}), circle));
    EXPECT_FALSE(FitCircleInStage({}, circle));
    EXPECT_EQ(circle.Radius, 7);
}

TEST(FitCircleInPixels, WritesOnlyThePixelCentreAndRadius) {
    std::vector<TImgPoint> points = OnCircle(0, 0, 1, 0, 270, 4);
    for (TImgPoint& p : points) {
        p.PixelX = 10 + 5 * p.RealX;
        p.PixelY = 20 + 5 * p.RealY;
    }
    TImgCircle circle;
    // Values that differ from the points' own stage circle (centre 0, 0 and radius 1), so any
    // write to these fields would show.
    circle.Center.RealX = 1;
    circle.Center.RealY = 2;
    circle.Radius = 3;
    circle.Diameter = 6;
    ASSERT_TRUE(FitCircleInPixels(points, circle));
    EXPECT_NEAR(circle.Center.PixelX, 10, 1e-9);
    EXPECT_NEAR(circle.Center.PixelY, 20, 1e-9);
    EXPECT_NEAR(circle.PixelRadius, 5, 1e-9);
    EXPECT_EQ(circle.Center.RealX, 1);
    EXPECT_EQ(circle.Center.RealY, 2);
    EXPECT_EQ(circle.Radius, 3);
    EXPECT_EQ(circle.Diameter, 6);
}

TEST(ToolCursors, SizingCursorsAtTheBandBoundaries) {
    // The cursor points across the given direction, in degrees. The limits 5, 85, 95 and 175
    // belong to the straight cursors, and the diagonals begin just beyond them.
    const std::pair<double, TCursor> directions[] = {
        {0, crSizeNS},       {5, crSizeNS},        {-5, crSizeNS},  {5.01, crSizeNESW}, {-5.01, crSizeNWSE},
        {85, crSizeWE},      {95, crSizeWE},       {-85, crSizeWE}, {-95, crSizeWE},    {84.99, crSizeNESW},
        {95.01, crSizeNWSE}, {-95.01, crSizeNESW}, {175, crSizeNS}, {-175, crSizeNS},   {180, crSizeNS}};
    for (auto [t, cursor] : directions)
        EXPECT_EQ(SizeCursorForDirection(t), cursor) << t;
    const double q = kToolPi / 4;
    // Here the cursor points along the angle, in radians with y downward, so 45 degrees gives
    // NWSE. Sectors are centred on multiples of q, and 7.6 q wraps round to the first.
    const std::pair<double, TCursor> polar[] = {
        {0, crSizeWE},     {0.5 * q, crSizeWE}, {q, crSizeNWSE},   {2 * q, crSizeNS},   {3 * q, crSizeNESW},
        {4 * q, crSizeWE}, {5 * q, crSizeNWSE}, {6 * q, crSizeNS}, {7 * q, crSizeNESW}, {7.6 * q, crSizeWE}};
    for (auto [t, cursor] : polar)
        EXPECT_EQ(SizeCursorForPolarAngle(t), cursor) << t;
}

TEST(RotateAroundCentre, TurnsCounterClockwiseOnScreenAboutTheTruncatedCentre) {
    double x = 0, y = 10;
    // The offset goes in through x and y and the position comes out: -3.7 truncates to -3, not -4,
    // and 4 + 10 gives 14.
    RotateAroundCentre(-3.7, 4.9, x, y, 0);
    EXPECT_DOUBLE_EQ(x, -3);
    EXPECT_DOUBLE_EQ(y, 14);
    x = 1, y = 0;
    RotateAroundCentre(0, 0, x, y, 90);
    EXPECT_NEAR(x, 0, 1e-7);
    // Up on screen is negative y. The tolerance leaves room for pi cut to 3.1415926, which is off
    // by about 2.7e-8 at 90 degrees.
    EXPECT_NEAR(y, -1, 1e-7);
}

TEST(DrawPrimitives, ExactCallsAndPens) {
    tooltest::Camera camera(200, 200, 0.5);
    TRecordingCanvas canvas(200, 200);
    canvas.Pen.Width = 3;
    canvas.Pen.Style = psDash;
    DrawArrow(canvas, 50.8, 60.2, 0);
    // Only the colour changes: the pen left by earlier drawing stays.
    EXPECT_EQ(canvas.Pen.Width, 3);
    EXPECT_EQ(canvas.Pen.Style, psDash);
    EXPECT_EQ(Calls(canvas),
              (std::vector<std::string>{"MoveTo 50 60", "LineTo 50 70 pen 255", "MoveTo 50 70",
                                        "LineTo 45 65 pen 255", "MoveTo 50 70", "LineTo 55 65 pen 255"}));
    canvas.ClearCalls();

    // Handles truncate, so 10.9 gives a box from 6 to 14, whereas the cross below rounds 99.6 to
    // 100.
    DrawHandle(canvas, &camera.calibration, camera.Point(10.9, 10.9), clYellow, 4);
    DrawSegment(canvas, &camera.calibration, camera.Point(100, 100), camera.Point(200, 100), clYellow);
    DrawCross(canvas, &camera.calibration, camera.Point(150.4, 99.6));
    EXPECT_EQ(Calls(canvas), (std::vector<std::string>{"Rectangle 6 6 14 14 pen 65535", "MoveTo 100 100",
                                                       "LineTo 200 100 pen 65535", "MoveTo 147 100",
                                                       "LineTo 153 100 pen 255", "MoveTo 150 97",
                                                       "LineTo 150 103 pen 255"}));
    for (const TCanvasCall& call : canvas.Calls()) {
        EXPECT_EQ(call.Pen.Width, 1);
        EXPECT_EQ(call.Pen.Style, psSolid);
        EXPECT_EQ(call.Pen.Mode, pmCopy);
        EXPECT_EQ(call.Brush.Style, bsClear);
    }
}

TEST(DrawPrimitives, FollowTheStageAndKeepTheCallersPoint) {
    tooltest::Camera camera(200, 200, 0.5);
    // Both points are taken before the stage moves, so afterwards their stage positions still hold
    // but their stored pixels are out of date.
    TImgPoint handle = camera.Point(50, 40);
    TImgPoint end = camera.Point(80, 40);
    // The stage moves 5 mm right and 10 mm up: a table point shows 10 px left, 20 px down.
    camera.MoveStage({5, 10});
    TRecordingCanvas canvas(200, 200);
    DrawHandle(canvas, &camera.calibration, handle, clYellow, 4);
    DrawSegment(canvas, &camera.calibration, handle, end, clRed);
    DrawCross(canvas, &camera.calibration, end);
    EXPECT_EQ(Calls(canvas),
              (std::vector<std::string>{"Rectangle 36 56 44 64 pen 65535", "MoveTo 40 60",
                                        "LineTo 70 60 pen 255", "MoveTo 67 60", "LineTo 73 60 pen 255",
                                        "MoveTo 70 57", "LineTo 70 63 pen 255"}));
    EXPECT_EQ(handle.PixelX, 50);
    EXPECT_EQ(handle.PixelY, 40);

    // Far off the view the coordinates clamp instead of overflowing.
    TImgPoint far;
    far.PixelX = 1e12;
    far.PixelY = -1e12;
    // Without a calibration the stored pixels are used as they are. Converting 1e12 straight to
    // int would be undefined, so both x values end at INT_MAX and both y values at INT_MIN.
    DrawHandle(canvas, nullptr, far, clYellow, 4);
    EXPECT_EQ(canvas.Calls().back().Args, (std::vector<int>{INT_MAX, INT_MIN, INT_MAX, INT_MIN}));
}

} // namespace
