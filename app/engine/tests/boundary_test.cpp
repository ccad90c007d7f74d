/*
 * Checks the point tool pixel by pixel: shapes are rendered into a 200 x 150 frame, a rectangle is
 * dragged over them and tool code 1 is run. Some cases also read the curves straight from
 * FindBoundaryCurves, whose pixels count from the region's corner, while the tool's Points are in
 * frame pixels. Prepare comes before either call, because it hands over the tool code, the frame
 * and the rectangle.
 */
#include "engine.h"
#include "enginetest.h"
#include "services.h"

#include <gtest/gtest.h>

#include <set>

using namespace enginetest;

namespace {

constexpr int kW = 200, kH = 150;

// A white square of `side` pixels with its top-left pixel at (x, y), on black.
Shape Square(int x, int y, int side) {
    // The shape is placed by its centre, and pixel i covers i to i + 1: a side of 14 at x = 50 is
    // centred on 57 and fills columns 50 to 63.
    const View view = ViewOf();
    return Shape::Rectangle(At(view, kW, kH, x + side / 2.0, y + side / 2.0), side, side, 0,
                            Colour::Gray(255));
}

void Frame(KzImageC24& frame, std::vector<Shape> shapes) {
    RenderInto(GrayScene(0, std::move(shapes)), ViewOf(), frame, kW, kH);
}

std::set<std::pair<int, int>> PixelsOf(const std::vector<TImgPoint>& points) {
    std::set<std::pair<int, int>> set;
    for (const TImgPoint& p : points)
        set.insert({static_cast<int>(p.PixelX), static_cast<int>(p.PixelY)});
    return set;
}

} // namespace

TEST(PointTool, SquareOutlinesLongerThanFiftyPixels) {
    tavro::BeepRecorder beeps;
    KzImageC24 frame;
    // An outline has 4 x side - 4 pixels: 52 for side 14 passes the limit of 50, 48 for side 13
    // does not. The area 14 x 14 = 196 still passes a minimum of 196, but not one of 197.
    const struct {
        int side;
        float minArea;
        std::size_t points;
    } cases[] = {{14, 20.0f, 52}, {13, 20.0f, 0}, {14, 197.0f, 0}, {14, 196.0f, 52}};
    for (const auto& c : cases) {
        Frame(frame, {Square(50, 40, c.side)});
        TMeasure engine;
        engine.MinBlobArea = c.minArea;
        Prepare(engine, 1, frame, 20, 20, 120, 120);
        engine.RunTool();
        ASSERT_EQ(engine.Points.size(), c.points) << c.side << " " << c.minArea;
        for (const auto& [x, y] : PixelsOf(engine.Points)) {
            EXPECT_TRUE(x == 50 || x == 50 + c.side - 1 || y == 40 || y == 40 + c.side - 1) << x << "," << y;
            EXPECT_TRUE(x >= 50 && x < 50 + c.side && y >= 40 && y < 40 + c.side);
        }
        // The set drops duplicates, so equal sizes mean that no pixel is reported twice.
        EXPECT_EQ(PixelsOf(engine.Points).size(), c.points);
        EXPECT_EQ(engine.Points.empty() ? 0.0 : engine.Points[0].RealX, 0.0);
    }
    EXPECT_TRUE(beeps.Beeps().empty());
}

TEST(PointTool, RingGivesTwoCurvesAndACutBandItsTwoSides) {
    KzImageC24 frame;
    const View view = ViewOf();
    TMeasure engine;
    std::vector<TBoundaryCurve> curves;

    Frame(frame, {Shape::Disc(At(view, kW, kH, 70, 70), 30, Colour::Gray(255)),
                  Shape::Disc(At(view, kW, kH, 70, 70), 15, Colour::Gray(0))});
    Prepare(engine, 1, frame, 20, 10, 130, 130);
    engine.FindBoundaryCurves(curves);
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_GT(curves[0].pixels.size(), curves[1].pixels.size()); // outer rim first
    // The region's corner (20, 10) and half a pixel lead to the pixel's centre in the frame. The
    // inner curve runs on the white pixels just outside the hole of radius 15, hence a limit a
    // little above 15.
    for (const TRegionPixel& p : curves[1].pixels)
        EXPECT_LT(std::hypot(p.x + 20 + 0.5 - 70, p.y + 10 + 0.5 - 70), 17.0);
    engine.RunTool();
    EXPECT_EQ(engine.Points.size(), curves[0].pixels.size() + curves[1].pixels.size());

    // A band 20 pixels wide from top to bottom of the frame: no edge along the cuts.
    Frame(frame, {Shape::Rectangle(At(view, kW, kH, 70, 75), 20, 200, 0, Colour::Gray(255))});
    Prepare(engine, 1, frame, 20, 20, 120, 120);
    engine.FindBoundaryCurves(curves);
    ASSERT_EQ(curves.size(), 2u);
    std::set<int> columns;
    for (const TBoundaryCurve& curve : curves) {
        EXPECT_EQ(curve.pixels.size(), 98u); // rows 1 to 98 of the region
        for (const TRegionPixel& p : curve.pixels)
            columns.insert(p.x + 20);
    }
    EXPECT_EQ(columns, (std::set<int>{60, 79}));
}

TEST(PointTool, PointsAreFramePixelsAndThinRegionsGiveNone) {
    KzImageC24 frame;
    Frame(frame, {Square(110, 70, 20)});
    TMeasure engine;
    Prepare(engine, 1, frame, 100, 50, 180, 140);
    engine.RunTool();
    const auto pixels = PixelsOf(engine.Points);
    EXPECT_EQ(pixels.size(), 76u);
    EXPECT_TRUE(pixels.count({110, 70}));
    // The set sorts by x first, so begin() is the leftmost pixel: column 110 in the frame, where a
    // region coordinate would be 10.
    EXPECT_EQ(pixels.begin()->first, 110);

    // One row high (the colour path makes a row drag one pixel high), and a click.
    for (const auto& [y1, y2] : {std::pair{75, 75}, std::pair{75, 76}}) {
        Prepare(engine, 1, frame, 100, y1, 180, y2);
        engine.RunTool();
        EXPECT_TRUE(engine.Points.empty()) << y1 << "-" << y2;
    }
    // Leftover points, so that an empty list afterwards proves the click cleared them.
    engine.Points.resize(3);
    Prepare(engine, 1, frame, 115, 75, 115, 75);
    engine.RunTool();
    EXPECT_TRUE(engine.Points.empty());
}
