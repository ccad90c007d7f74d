#include "elementdrawing.h"
#include "overlaytesting.h"

#include "kdmessage.h"
#include "recordingcanvas.h"

#include <utility>
#include <limits>
#include <vector>

using namespace overlay;
using namespace overlaytest;

namespace {

class ElementDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        MessageTable().NumberFormat = "0.000";
        view.LiveImage = &live;
        view.Calibrate = &calibration;
        view.SnapLength = 0.1;
        view.MousePoint.RealX = 1e6; // far from everything
    }

    TCalibrate calibration = HundredPixelsPerMillimetre();
    TImage live{640, 480};
    TElementView view;
    TRecordingCanvas canvas{640, 480};

    // Draws by `draw` at width 3 with the mouse at `mouse` on a fresh live image: which probe
    // pixels came out red, and the pen width left behind.
    template <typename Draw>
    std::pair<std::vector<bool>, int> RedProbes(Draw draw, const TImgPoint& mouse,
                                                const std::vector<std::pair<int, int>>& probes) {
        TImage image(640, 480);
        TElementView v = view;
        v.LiveImage = &image;
        v.MousePoint = mouse;
        draw(v, 3);
        std::vector<bool> red;
        for (const auto& [x, y] : probes)
            red.push_back(PixelAt(image, x, y) == clRed);
        lastYellow = CountColoured(image, clYellow);
        return {red, image.Canvas()->Pen.Width};
    }
    int lastYellow = 0;

    static TImgCircle CircleAt(double x, double y, double radius) {
        TImgCircle c;
        c.Center = AtPixel(x, y);
        c.Radius = radius;
        return c;
    }
};

TEST_F(ElementDrawingTest, CircleOutlineStepsAlongTheCurveStep) {
    struct Case {
        double radius, stepPixels;
        std::size_t segments; // outline segments, the two centre strokes excluded
    };
    // R 1 mm, step 20 px = 0.2 mm: N = 31.4, vertices 1 to 31 and the closing segment. A radius
    // equal to the step still shows: N = 6.28 gives 7. A step below the settings' 10 px is taken
    // as 10 (N = 62.8), one above 200 px as 200 (N = 3.14), one not a number as 20. N = 10
    // exactly: vertices 1 to 9 and the closing segment. N = 0.5: only the closing segment, from
    // the start back to itself, which paints nothing.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case& c : {Case{1, 20, 32}, Case{0.2, 20, 7}, Case{1, 1e-5, 63}, Case{1, 1000, 4},
                          Case{1, nan, 32}, Case{1, 62.83185307, 10}, Case{0.1 / 6.283185307, 20, 1}}) {
        SCOPED_TRACE(testing::Message() << c.radius << " mm, step " << c.stepPixels);
        canvas.ClearCalls();
        view.CurveStepPixels = c.stepPixels;
        DrawImgCircleOn(view, clBlue, &canvas, CircleAt(320, 240, c.radius), 1);
        const auto lines = canvas.CallsOf("LineTo");
        const auto moves = canvas.CallsOf("MoveTo");
        ASSERT_EQ(lines.size(), c.segments + 2);
        EXPECT_EQ(moves[0].Args, (std::vector<int>{static_cast<int>(320 + 100 * c.radius + 0.5), 240}));
        if (c.segments == 1) {
            EXPECT_EQ(lines[0].Args, moves[0].Args);
        }
    }
    canvas.ClearCalls();
    DrawImgCircleOn(view, clBlue, &canvas, CircleAt(320, 240, 0), 1);
    EXPECT_TRUE(canvas.Calls().empty());
}

TEST_F(ElementDrawingTest, PlainCircleAsSmallAsNothingOrAsTheStep) {
    // Radius 0: nothing, or the hover mark alone with the mouse on the centre; the dimension is
    // left out with the outline.
    TImgCircle dot = CircleAt(320, 240, 0);
    dot.Marked = true;
    DrawImgCircle(view, 1, dot);
    EXPECT_EQ(CountColoured(live, clWhite), 640 * 480);
    view.MousePoint = dot.Center;
    DrawImgCircle(view, 1, dot);
    EXPECT_EQ(CountColoured(live, clRed), 11);
    EXPECT_EQ(CountColoured(live, clWhite) + 11, 640 * 480);
    // A radius equal to the 20-px step is drawn on the live image too.
    view.MousePoint.RealX = 1e6;
    DrawImgCircle(view, 1, CircleAt(100, 100, 0.2));
    EXPECT_EQ(PixelAt(live, 120, 100), clGreen);
}

TEST_F(ElementDrawingTest, CircleOutlineStopsAfterItsVertexLimit) {
    // Radius 20,000 px at a 10-px step: N = 12,566, so vertex 10,000 lies at 286.5 degrees. The
    // image sees only the part of the outline about the angle that is put on pixel (320, 240).
    view.CurveStepPixels = 10;
    auto segmentsSeenAt = [&](double degrees) {
        const double t = degrees * 3.14159265358979323846 / 180;
        canvas.ClearCalls();
        DrawImgCircleOn(view, clBlue, &canvas,
                        CircleAt(320 - 20000 * std::cos(t), 240 + 20000 * std::sin(t), 200), 1);
        return canvas.CallsOf("LineTo").size();
    };
    EXPECT_GT(segmentsSeenAt(280), 30u);
    EXPECT_EQ(segmentsSeenAt(300), 0u);
}

TEST_F(ElementDrawingTest, PixelModeCircleIgnoresTheCalibration) {
    // Either calibration under way: an image-to-stage one collecting points, or an R calibration.
    for (bool* flag : {&calibration.bRCalibrating, &calibration.bCalibrating}) {
        calibration.bRCalibrating = calibration.bCalibrating = false;
        *flag = true;
        canvas.ClearCalls();
        TImgCircle circle;
        circle.Center = Pixel(100, 100);
        circle.PixelRadius = 50;
        circle.Radius = 123;
        DrawImgCircleOn(view, clBlue, &canvas, circle, 1);
        const auto lines = canvas.CallsOf("LineTo");
        ASSERT_EQ(lines.size(), 302u);
        EXPECT_EQ(canvas.CallsOf("MoveTo")[0].Args, (std::vector<int>{150, 100}));
        EXPECT_EQ(lines[74].Args, (std::vector<int>{100, 150}));
        EXPECT_EQ(lines[149].Args, (std::vector<int>{50, 100}));
        EXPECT_EQ(lines[224].Args, (std::vector<int>{100, 50}));
        EXPECT_EQ(lines[299].Args, (std::vector<int>{150, 100}));
    }
}

TEST_F(ElementDrawingTest, PlainCircleShowsItsRadiusDimension) {
    TImgCircle circle = CircleAt(320, 240, 1);
    circle.Marked = true;
    const TImgCircle copy = circle;
    DrawImgCircle(view, 1, circle);
    EXPECT_EQ(PixelAt(live, 420, 240), clGreen); // outline
    EXPECT_EQ(PixelAt(live, 317, 240), clRed);   // centre cross
    EXPECT_EQ(PixelAt(live, 360, 200), clGreen); // the radius towards 45 degrees
    EXPECT_EQ(live.Canvas()->Font.Orientation, 450);
    EXPECT_EQ(live.Canvas()->Pen.Width, 1);
    EXPECT_EQ(circle.Center.PixelX, copy.Center.PixelX);

    // The mouse on the centre: a hover cross, the rest at width 1 even when 5 was asked.
    view.MousePoint = circle.Center;
    TImage hovered(640, 480);
    view.LiveImage = &hovered;
    circle.Marked = false;
    DrawImgCircle(view, 5, circle);
    EXPECT_EQ(hovered.Canvas()->Pen.Width, 1);
}

TEST_F(ElementDrawingTest, DimensionTextsAndFonts) {
    EXPECT_EQ(DimensionText("R=", 2.5, false), "R=2.500mm");
    EXPECT_EQ(DimensionText("R=", 2.0005, false), "R=2.001mm"); // as the result table shows it
    EXPECT_EQ(DimensionText("R=", 25.4, true), "R=1.000in");
    EXPECT_EQ(DimensionText("D=", 25.4, false), "D=25.400mm");
    EXPECT_EQ(DimensionText("D=", 25.4, true), "D=1.000in");
    const TFont font = DimensionFont(900);
    EXPECT_EQ(font.Name, "Tahoma");
    EXPECT_EQ(font.Height, 20);
    EXPECT_EQ(font.Orientation, 900);

    TImgLine line;
    line.EndPoint.RealY = 0.1;
    line.Length = 0.1;
    line.Marked = true;
    DrawImgLine(view, 1, line);
    EXPECT_EQ(live.Canvas()->Font.Orientation, 900);
    line.EndPoint = AtPixel(10, 0);
    DrawImgLine(view, 1, line);
    EXPECT_EQ(live.Canvas()->Font.Orientation, 0);
}

TEST_F(ElementDrawingTest, ArrowHeadsAtBothEndsOfALengthDimension) {
    TImage wide(1100, 100);
    TOverlayView v{&wide, &calibration};
    TImgLine line;
    line.StartPoint.RealY = -0.5;
    line.EndPoint.RealX = 10;
    line.EndPoint.RealY = -0.5;
    line.Length = 10;
    wide.Canvas()->Pen.Width = 1;
    DrawLineArrowHeads(v, line, 5);
    EXPECT_EQ(line.EndPoint.PixelX, 1000);
    // Bases 5 px in from each end, 5 px either side, the shaft between them.
    for (int y = 46; y < 55; ++y)
        EXPECT_EQ(PixelAt(wide, 5, y), clGreen) << y;
    for (int y = 46; y < 55; ++y)
        EXPECT_EQ(PixelAt(wide, 995, y), clGreen) << y;
    for (int x = 5; x < 995; ++x)
        ASSERT_EQ(PixelAt(wide, x, 50), clGreen) << x;
    EXPECT_EQ(PixelAt(wide, 500, 45), clWhite);

    // No direction or no length: no heads and no shaft, the text stays.
    struct Case {
        double endX, length;
    };
    for (const Case& c : {Case{0, 0}, Case{0.5, 0}, Case{0.5, -1}, Case{0, 10}}) {
        SCOPED_TRACE(testing::Message() << c.endX << ", " << c.length);
        TImage zero(100, 100);
        TImgLine dot;
        dot.StartPoint = AtPixel(20, 50);
        dot.EndPoint = AtPixel(20 + 100 * c.endX, 50);
        dot.Length = c.length;
        dot.Marked = true;
        TElementView zv = view;
        zv.LiveImage = &zero;
        DrawImgLine(zv, 1, dot);
        EXPECT_EQ(CountColoured(zero, clGreen), 0);
        EXPECT_GT(CountColoured(zero, clRed), 20);
    }
    EXPECT_EQ(DimensionText("D=", 0, false), "D=0.000mm");
}

TEST_F(ElementDrawingTest, RectangleOutlineTruncatesAndCrossesRound) {
    TImgRect rect;
    rect.Corners = {AtPixel(10.9, 20.9), AtPixel(50, 20), AtPixel(50, 60), AtPixel(-0.6, 60)};
    DrawImgRectOn(&calibration, clBlue, &canvas, rect, 1);
    const auto moves = canvas.CallsOf("MoveTo");
    const auto lines = canvas.CallsOf("LineTo");
    ASSERT_EQ(lines.size(), 8u + 4);
    EXPECT_EQ(moves[0].Args, (std::vector<int>{8, 21})); // the first corner's cross, rounded
    EXPECT_EQ(lines[0].Args, (std::vector<int>{14, 21}));
    EXPECT_EQ(moves[1].Args, (std::vector<int>{11, 18}));
    EXPECT_EQ(moves[8].Args, (std::vector<int>{10, 20})); // the outline, truncated
    EXPECT_EQ(lines[10].Args, (std::vector<int>{0, 60}));
    EXPECT_EQ(lines[11].Args, (std::vector<int>{10, 20}));
}

TEST_F(ElementDrawingTest, SplineIsAnOpenPolylineThroughItsCurvePoints) {
    TImgBSpline spline;
    DrawImgBSplineOn(&calibration, clBlue, &canvas, spline, 1);
    EXPECT_TRUE(canvas.CallsOf("LineTo").empty());
    spline.CurvePoints = {AtPixel(10.9, -0.6)};
    DrawImgBSplineOn(&calibration, clBlue, &canvas, spline, 1);
    ASSERT_EQ(canvas.CallsOf("LineTo").size(), 1u);
    EXPECT_EQ(canvas.CallsOf("LineTo")[0].Args, (std::vector<int>{10, 0}));
    canvas.ClearCalls();
    spline.CurvePoints = {AtPixel(10, 10), AtPixel(20, 10), AtPixel(20, 30)};
    DrawImgBSplineOn(&calibration, clBlue, &canvas, spline, 1);
    const auto lines = canvas.CallsOf("LineTo");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].Args, (std::vector<int>{20, 30}));
    EXPECT_EQ(lines[2].Pen.Color, clBlue);

    DrawImgBSpline(view, 1, spline);
    EXPECT_EQ(PixelAt(live, 15, 10), clAqua);
    EXPECT_EQ(PixelAt(live, 15, 20), clWhite); // open: no closing segment
}

} // namespace

namespace {

TImgArc ArcAbout(double x, double y, double radius, double from, double to) {
    TImgArc arc;
    arc.Center = AtPixel(x, y);
    arc.Radius = radius;
    arc.FirstPointAngle = from;
    arc.SecondPointAngle = to;
    arc.ArcAngle = to - from;
    return arc;
}

TEST_F(ElementDrawingTest, ArcVerticesEveryStepThenItsEnd) {
    // R 1 mm, step 50 px = 0.5 rad: vertices at 0.5, 1.0, 1.5, 2.0 rad, then the end at 120 deg.
    view.CurveStepPixels = 50;
    DrawImgArcOn(view, clBlue, &canvas, ArcAbout(320, 240, 1, 0, 120), 1);
    const auto lines = canvas.CallsOf("LineTo");
    ASSERT_GE(lines.size(), 5u);
    for (int i = 0; i < 4; ++i) {
        const double t = 0.5 * (i + 1);
        EXPECT_EQ(lines[i].Args, (std::vector<int>{static_cast<int>(320 + 100 * std::cos(t) + 0.5),
                                                   static_cast<int>(240 - 100 * std::sin(t) + 0.5)}))
            << t;
    }
    EXPECT_EQ(lines[4].Args, (std::vector<int>{270, 153})); // 120 degrees: (-50, 86.6) px

    // A sweep within one step: the single segment from start to end.
    canvas.ClearCalls();
    DrawImgArcOn(view, clBlue, &canvas, ArcAbout(320, 240, 1, 0, 20), 1);
    EXPECT_EQ(canvas.CallsOf("MoveTo")[0].Args, (std::vector<int>{420, 240}));
    EXPECT_EQ(canvas.CallsOf("LineTo")[0].Args, (std::vector<int>{414, 206}));
}

TEST_F(ElementDrawingTest, ArcLeavingTheImageNeverJoinsAcrossIt) {
    // About pixel (100, 240), radius 200 px, 90 to 270 degrees: most of it lies left of the image.
    TImgArc arc = ArcAbout(100, 240, 2, 90, 270);
    TImage pick(640, 480);
    DrawImgArcOn(view, clBlue, pick.Canvas(), arc, 10);
    EXPECT_EQ(PixelAt(pick, 10, 240), clWhite); // no chord down the left edge
    DrawImgArcOn(view, clBlue, &canvas, arc, 1);
    const auto moves = canvas.CallsOf("MoveTo");
    const auto lines = canvas.CallsOf("LineTo");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const double dx = lines[i].Args[0] - moves[i].Args[0], dy = lines[i].Args[1] - moves[i].Args[1];
        EXPECT_LE(std::hypot(dx, dy), 21.0) << i;
    }
}

TEST_F(ElementDrawingTest, HoverMarkThinsWhatFollows) {
    // Arc about (320, 240), radius 100 px, 0 to 90 degrees: centre, start (420, 240) and end
    // (320, 140). Asked for width 3, a point shows 3 px wide only when marked before a hover
    // mark thinned the pen: the mouse far from all marks all three, on one marks only that one.
    TImgArc arc = ArcAbout(320, 240, 1, 0, 90);
    arc.ArcPoints[0] = AtPixel(420, 240);
    arc.ArcPoints[1] = AtPixel(320, 140);
    const std::vector<std::pair<int, int>> offArm{{318, 241}, {417, 241}, {321, 137}};
    TImgPoint far;
    far.RealX = 1e6;
    struct Case {
        const char* mouse;
        TImgPoint at;
        std::vector<bool> wide;
        int penAfter;
    };
    for (const Case& c :
         {Case{"far", far, {true, true, true}, 3}, Case{"start", arc.ArcPoints[0], {false, true, false}, 1},
          Case{"centre", arc.Center, {true, false, false}, 1}}) {
        SCOPED_TRACE(c.mouse);
        const auto [wide, pen] =
            RedProbes([&](const TElementView& v, int w) { DrawImgArc(v, w, arc); }, c.at, offArm);
        EXPECT_EQ(wide, c.wide);
        EXPECT_EQ(pen, c.penAfter);
    }

    // A line's snap mark leaves its plain segment 1 px wide.
    TImgLine line;
    line.StartPoint = AtPixel(20, 100);
    line.EndPoint = AtPixel(300, 100);
    for (bool onStart : {false, true}) {
        TImage image(640, 480);
        TElementView v = view;
        v.LiveImage = &image;
        v.MousePoint = onStart ? line.StartPoint : far;
        DrawImgLine(v, 5, line);
        EXPECT_EQ(PixelAt(image, 160, 101) == clBlue, !onStart) << onStart;
        EXPECT_EQ(PixelAt(image, 160, 100), clBlue);
    }
}

TEST_F(ElementDrawingTest, ArcAngleTextAndEscapements) {
    EXPECT_EQ(ArcAngleText(90), "90.000''");
    TImgArc arc = ArcAbout(320, 240, 1, 0, 90);
    arc.Marked = true;
    DrawImgArc(view, 1, arc);
    EXPECT_EQ(live.Canvas()->Font.Orientation, -450);
    arc = ArcAbout(320, 240, 1, 30, 60);
    arc.Marked = true;
    TImage other(640, 480);
    TElementView v = view;
    v.LiveImage = &other;
    DrawImgArc(v, 1, arc);
    EXPECT_EQ(other.Canvas()->Font.Orientation, -450);
    EXPECT_EQ(PixelAt(other, 320, 240), clRed);
    // The radius text runs from the centre along the 30-degree start, just below the red radius
    // line: at escapement 0 nothing red would lie above the centre's row there.
    int risingText = 0;
    for (int dx = 8; dx <= 50; ++dx)
        for (int dy = -30; dy <= -3; ++dy)
            if (dy >= -dx * 0.5774 + 2) risingText += PixelAt(other, 320 + dx, 240 + dy) == clRed;
    EXPECT_GT(risingText, 15);
}

} // namespace

namespace {

TImgEllipse EllipseAbout(double x, double y, double ma, double mb) {
    TImgEllipse e;
    e.Center = AtPixel(x, y);
    e.FitCenter = e.Center;
    e.MA = ma;
    e.MB = mb;
    for (int i = 0; i < 4; ++i)
        e.AxisPoints[i] = e.Center;
    e.AxisPoints[0].RealX += ma;
    e.AxisPoints[1].RealX -= ma;
    e.AxisPoints[2].RealY += mb;
    e.AxisPoints[3].RealY -= mb;
    return e;
}

TEST_F(ElementDrawingTest, TheEllipseValueIsWrittenLevelAfterATurnedText) {
    TImgCircle circle = CircleAt(100, 100, 0.5);
    circle.Marked = true;
    DrawImgCircle(view, 1, circle);
    ASSERT_EQ(live.Canvas()->Font.Orientation, 450);
    TImgEllipse ellipse = EllipseAbout(320, 240, 1, 0.5);
    ellipse.Marked = true;
    DrawImgEllipse(view, 1, ellipse);
    EXPECT_EQ(live.Canvas()->Font.Orientation, 0);
}

TEST_F(ElementDrawingTest, EllipseOutlineAndItsDegenerateForms) {
    // MA 1 mm, step 20 px: N = 31.4, 31 vertices and the closing segment, then the centre cross.
    // N = 10 exactly: 9 vertices and the closing segment. MA as long as the step still shows,
    // like a circle of that radius: N = 6.28 gives 7.
    struct Case {
        double ma, stepPixels;
        std::size_t segments;
    };
    for (const Case& c : {Case{1, 20, 32}, Case{1, 62.83185307, 10}, Case{0.2, 20, 7}}) {
        SCOPED_TRACE(c.stepPixels);
        canvas.ClearCalls();
        view.CurveStepPixels = c.stepPixels;
        DrawImgEllipseOn(view, clBlue, &canvas, EllipseAbout(320, 240, c.ma, 0.1), 1);
        EXPECT_EQ(canvas.CallsOf("LineTo").size(), c.segments + 2);
        EXPECT_EQ(canvas.CallsOf("MoveTo")[0].Args,
                  (std::vector<int>{static_cast<int>(320 + 100 * c.ma), 240}));
    }
    view.CurveStepPixels = 20;

    // MA 0: the On form draws nothing, the plain form only the axis ends.
    canvas.ClearCalls();
    const TImgEllipse flat = EllipseAbout(320, 240, 0, 0.5);
    DrawImgEllipseOn(view, clBlue, &canvas, flat, 1);
    EXPECT_TRUE(canvas.Calls().empty());
    DrawImgEllipse(view, 1, flat);
    EXPECT_EQ(CountColoured(live, clRed), 4 * 11 - 2 * 11 + 11);
    EXPECT_EQ(CountColoured(live, clYellow), 0);
}

TEST_F(ElementDrawingTest, EllipseAboutTheEdgeDrawsNoChordAcrossTheImage) {
    // Semi-axes 300 px about pixel (0, 240): half of it lies left of the image.
    TImage pick(640, 480);
    DrawImgEllipseOn(view, clBlue, pick.Canvas(), EllipseAbout(0, 240, 3, 3), 10);
    EXPECT_EQ(PixelAt(pick, 192, 240), clWhite);
    EXPECT_EQ(PixelAt(pick, 300, 240), clBlue);
}

} // namespace

namespace {

TEST_F(ElementDrawingTest, EllipseHoverMarksOnlyThePointUnderTheMouse) {
    // Semi-axes 100 and 50 px about (320, 240): axis ends at (420, 240), (220, 240), (320, 190)
    // and (320, 290). An end is marked when the arm of its cross outside the outline is red.
    const TImgEllipse e = EllipseAbout(320, 240, 1, 0.5);
    const std::vector<std::pair<int, int>> arms{{422, 240}, {218, 240}, {320, 188}, {320, 292}};
    struct Case {
        const char* mouse;
        TImgPoint at;
        std::vector<bool> marked;
        int penAfter;
    };
    TImgPoint far;
    far.RealX = 1e6;
    for (const Case& c : {Case{"far", far, {true, true, true, true}, 3},
                          Case{"centre", e.Center, {false, false, false, false}, 1},
                          Case{"second end", e.AxisPoints[1], {false, true, false, false}, 1}}) {
        SCOPED_TRACE(c.mouse);
        const auto [marked, pen] =
            RedProbes([&](const TElementView& v, int w) { DrawImgEllipse(v, w, e); }, c.at, arms);
        EXPECT_EQ(marked, c.marked);
        EXPECT_EQ(pen, c.penAfter);
        EXPECT_GT(lastYellow, 400); // the outline
    }
}

} // namespace
