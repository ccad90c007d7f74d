// The element drawing's view: fits, zoom windows, the hit map, the position cross, the angle
// choice and each set's own scale.

#include "setbench.h"
#include "twolinecrosspoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using Bench = SetBench;

// Fitting

TEST(DrawingView, FitScalesTheBoxOfAllElementsByOnePointOneAndCentresIt) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> points;
        double angle; // of a rotated part frame; NaN for the machine frame
        double scale; // 0: the view keeps scale 1 and its origin
    };
    const Case cases[] = {
        {"two points 10 mm apart", {{0, 0}, {10, 0}}, NAN, 10.0 / 495 * 1.1},
        {"one point", {{3, 4}}, NAN, 0},
        {"coinciding points", {{3, 4}, {3, 4}}, NAN, 0},
        {"turned a quarter: the box stands upright",
         {{0, 0}, {10, 0}},
         std::numbers::pi / 2,
         10.0 / 414 * 1.1},
        // Centred at this scale the drawn origin would lie 5e14 pixels away.
        {"a small part far away", {{1e9, 0}, {1e9 + 1e-3, 0}}, NAN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        if (!std::isnan(c.angle)) {
            b.set.Grid.SetMode(TGridMode::Rotated);
            b.set.Grid.RotOrigin.SetAngle(c.angle);
        }
        b.set.ZoomState = 1; // nothing refits before FitView
        for (const auto& [x, y] : c.points)
            b.AddPoint(x, y);
        b.set.FitView();
        EXPECT_EQ(b.set.ZoomState, 0);
        if (c.scale == 0) {
            EXPECT_EQ(b.set.View.PixelSize, 1.0);
            EXPECT_EQ(b.set.Grid.GetOriginPixel(), (TPoint{247, 207}));
            continue;
        }
        EXPECT_NEAR(b.set.View.PixelSize, c.scale, c.scale * 1e-9);
        if (!std::isnan(c.angle)) continue;
        // Symmetric about the drawing's centre within a pixel; both on its middle row.
        const TPoint2D &left = b.Point(0), &right = b.Point(1);
        EXPECT_NEAR(left.PixelX + right.PixelX, 495, 2);
        EXPECT_NEAR(left.PixelY, 207, 1);
        EXPECT_EQ(left.PixelY, right.PixelY);
        EXPECT_EQ(b.Drawn(left.PixelX, left.PixelY), clRed);
    }
}

TEST(DrawingView, NewElementsRefitOnlyTheAutomaticView) {
    for (int state : {0, 1, 2}) {
        Bench b;
        b.set.ZoomState = static_cast<std::uint8_t>(state);
        b.AddPoint(0, 0);
        b.AddPoint(10, 0);
        EXPECT_EQ(b.set.View.PixelSize != 1.0, state == 0) << state;
        // Either way the new element is on the drawing and in the hit map.
        const TPoint2D& added = b.Point(1);
        EXPECT_EQ(b.set.HitIndexAt(added.PixelX, added.PixelY), 1) << state;
    }
}

TEST(DrawingView, AnEmptyPartGetsTheBaseSizeAndClearViews) {
    Bench b;
    b.set.ResizeView(900, 600);
    b.drawing.Canvas()->Pixels[5][5] = clRed;
    b.set.ZoomState = 1;
    b.set.FitView();
    EXPECT_EQ(b.drawing.Width(), 495);
    EXPECT_EQ(b.hitMap.Height(), 414);
    EXPECT_EQ(b.set.View.ImageWidth, 495);
    EXPECT_EQ(b.Drawn(5, 5), clBlack);
    EXPECT_EQ(b.set.ZoomState, 0);
}

// Zooming, on a 512 x 256 drawing at 1/64 mm per pixel whose pixel (0, 0) lies at (-2, 1), so
// every value below is exact.
struct ZoomBench : Bench {
    ZoomBench() : Bench(512, 256) {
        set.InputPoints.emplace_back(); // something to zoom on
        set.View.PixelSize = 1.0 / 64;
        set.Grid.SetImageOrigin(-2.0, 1.0);
    }
    // A window 128 pixels wide from (64, 32): 1/256 mm per pixel on the base-size drawing.
    void Zoom(double extentWidthPx, double extentHeightPx, bool reversed = false) {
        set.Extent = {0, 0, extentWidthPx / 256, -extentHeightPx / 256};
        set.Grid.SetDragStart(reversed ? 192 : 64, reversed ? 40 : 32);
        set.Grid.SetDragEnd(reversed ? 64 : 192, reversed ? 32 : 40);
        set.ZoomToWindow();
    }
};

TEST(DrawingView, AZoomWindowEnlargesTheDrawingUpToItsLimits) {
    {
        ZoomBench b;
        b.Zoom(5000, 2000);
        EXPECT_EQ(b.set.ZoomState, 1);
        EXPECT_EQ(b.set.View.PixelSize, 1.0 / 256);
        EXPECT_EQ(b.set.ZoomWindow, (TRealRect{-1.0, 0.5, 1.0, 0.375}));
        EXPECT_EQ(b.drawing.Width(), 5000);
        EXPECT_EQ(b.drawing.Height(), 2000);
        EXPECT_EQ(b.hitMap.Width(), 5000);
        EXPECT_EQ(b.set.View.ImageWidth, 5000);
        EXPECT_EQ(b.set.View.ImageHeight, 2000);
        // The image origin stays; the drawn origin and the scroll positions follow the scale.
        EXPECT_EQ(b.set.Grid.GetImageOriginX(), -2.0);
        EXPECT_EQ(b.set.Grid.GetOriginPixel(), (TPoint{512, 256}));
        EXPECT_EQ(b.scroll.HorzPosition(), 256);
        EXPECT_EQ(b.scroll.VertPosition(), 128);
        EXPECT_TRUE(CrossReset);
    }
    for (const auto& [w, h] : {std::pair{5001.0, 10.0}, std::pair{10.0, 5001.0}, std::pair{4000.0, 2600.0}}) {
        // Too wide, too high, or over 1e7 pixels: the window fills the base-size drawing.
        ZoomBench b;
        b.Zoom(w, h);
        EXPECT_EQ(b.set.ZoomState, 2) << w << " x " << h;
        EXPECT_EQ(b.drawing.Width(), 512);
        EXPECT_EQ(b.set.View.PixelSize, 1.0 / 256);
        // The window's centre (0, 0.4375) at the drawing's centre.
        EXPECT_EQ(b.set.Grid.GetImageOriginX(), -1.0);
        EXPECT_EQ(b.set.Grid.GetImageOriginY(), 0.9375);
    }
    {
        // A box of no size (one point) gives no enlargement either.
        ZoomBench b;
        b.Zoom(0, 0);
        EXPECT_EQ(b.set.ZoomState, 2);
        EXPECT_EQ(b.drawing.Width(), 512);
    }
}

TEST(DrawingView, AZoomWindowIsTheSameDraggedEitherWay) {
    ZoomBench forward, reversed;
    forward.Zoom(5000, 2000);
    reversed.Zoom(5000, 2000, true);
    EXPECT_EQ(forward.set.ZoomWindow, reversed.set.ZoomWindow);
    EXPECT_EQ(reversed.set.View.PixelSize, 1.0 / 256);
}

TEST(DrawingView, WindowsThatCannotBeShownKeepTheScale) {
    {
        ZoomBench b; // a window of no width or height
        b.set.Grid.SetDragStart(64, 32);
        b.set.Grid.SetDragEnd(64, 32);
        b.set.ZoomToWindow();
        EXPECT_EQ(b.set.View.PixelSize, 1.0 / 64);
        EXPECT_EQ(b.set.ZoomState, 0);
    }
    {
        // The drawn origin would lie 2.56e9 pixels off at the window's scale.
        ZoomBench b;
        b.set.Grid.SetImageOrigin(-1e7, 1.0);
        b.Zoom(5000, 2000);
        EXPECT_EQ(b.set.View.PixelSize, 1.0 / 64);
        EXPECT_EQ(b.set.ZoomState, 0);
        EXPECT_EQ(b.drawing.Width(), 512);
    }
    {
        ZoomBench b; // nothing to zoom on
        b.set.InputPoints.clear();
        b.Zoom(5000, 2000);
        EXPECT_EQ(b.set.View.PixelSize, 1.0 / 64);
    }
}

// The hit map

TEST(DrawingView, TheHitMapReadsTheIndexOfTheElementDrawnLast) {
    Bench b;
    b.AddLine(0, 0, 10, 10);
    b.AddLine(0, 10, 10, 0);
    b.AddPoint(2, 5);
    const auto& first = dynamic_cast<const TLine&>(*b.set.Elements[0]);
    const auto& second = dynamic_cast<const TLine&>(*b.set.Elements[1]);
    const TPoint2D& point = b.Point(2);
    EXPECT_EQ(b.set.HitIndexAt(first.StartPoint.PixelX + 2, first.StartPoint.PixelY - 2), 0);
    EXPECT_EQ(b.set.HitIndexAt(second.EndPoint.PixelX - 2, second.EndPoint.PixelY - 2), 1);
    EXPECT_EQ(b.set.HitIndexAt(point.PixelX, point.PixelY), 2);
    // Where the lines cross, the later one covers the earlier.
    EXPECT_EQ(b.set.HitIndexAt(first.MiddlePoint.PixelX, first.MiddlePoint.PixelY), 1);
    // White, off the map, or a colour that names no element: none.
    EXPECT_EQ(b.set.HitIndexAt(point.PixelX, 412), -1);
    EXPECT_EQ(b.set.HitIndexAt(-1, 5), -1);
    EXPECT_EQ(b.set.HitIndexAt(495, 5), -1);
    b.hitMap.Canvas()->Pixels[1][1] = 3;
    EXPECT_EQ(b.set.HitIndexAt(1, 1), -1);

    // A redraw keeps colours and indices in step.
    b.set.RedrawAll();
    EXPECT_EQ(b.set.HitIndexAt(point.PixelX, point.PixelY), 2);
    EXPECT_EQ(b.set.HitIndexAt(1, 1), -1);
    TGeometricSet unbound;
    EXPECT_EQ(unbound.HitIndexAt(0, 0), -1);
}

// The position cross

TEST(DrawingView, EachPositionCrossErasesTheOneBefore) {
    for (const bool rotated : {false, true}) {
        SCOPED_TRACE(rotated ? "rotated frame" : "machine frame");
        Bench b;
        if (rotated) b.set.Grid.SetMode(TGridMode::Rotated); // angle 0: the arms lie along the axes
        const QImage before = b.drawing.Picture().copy();
        const auto changed = [&](int x, int y) {
            return b.Drawn(x, y) != tavro::ColorFromRgb(before.pixel(x, y));
        };
        const TPen pen = b.drawing.Canvas()->Pen;
        TImgPoint p1, p2;
        p1.RealX = -100, p1.RealY = 50; // pixel (147, 157)
        p2.RealX = 100, p2.RealY = -50; // pixel (347, 257)

        b.set.DrawPositionCross(p1);
        EXPECT_TRUE(changed(147, 10));
        EXPECT_TRUE(changed(10, 157));
        EXPECT_EQ(b.drawing.Canvas()->Pen, pen);
        b.set.DrawPositionCross(p2);
        EXPECT_FALSE(changed(147, 10));
        EXPECT_FALSE(changed(10, 157));
        EXPECT_TRUE(changed(347, 10));
        EXPECT_TRUE(changed(10, 257));
        EXPECT_EQ(b.set.LastPosition.RealX, 100);
        // The same position again: still drawn once.
        b.set.DrawPositionCross(p2);
        EXPECT_TRUE(changed(347, 10));
        EXPECT_FALSE(CrossReset);

        // After a fit nothing is erased: the old cross went with the old picture.
        b.set.FitView();
        const QImage fitted = b.drawing.Picture().copy();
        b.set.DrawPositionCross(p1);
        EXPECT_EQ(b.Drawn(347, 10), tavro::ColorFromRgb(fitted.pixel(347, 10)));
        EXPECT_NE(b.Drawn(147, 10), tavro::ColorFromRgb(fitted.pixel(147, 10)));
    }
}

TEST(DrawingView, APositionBelowTheDrawingShowsOnlyItsVerticalLine) {
    Bench b;
    const QImage before = b.drawing.Picture().copy();
    TImgPoint below;
    below.RealX = 50, below.RealY = -1000; // pixel (297, 1207)
    b.set.DrawPositionCross(below);
    EXPECT_NE(b.Drawn(297, 10), tavro::ColorFromRgb(before.pixel(297, 10)));
    EXPECT_NE(b.Drawn(297, 413), tavro::ColorFromRgb(before.pixel(297, 413)));
    for (int x : {0, 10, 494})
        EXPECT_EQ(b.Drawn(x, 413), tavro::ColorFromRgb(before.pixel(x, 413))) << x;
}

// The angle dialog's set

TEST(DrawingView, TheSectorUnderTheMouseChoosesTheCrossingAngle) {
    Bench b;
    b.set.Elements.push_back(std::make_unique<TTwoLineCrossPoint>());
    auto& cross = dynamic_cast<TTwoLineCrossPoint&>(*b.set.Elements[0]);
    b.hitMap.Canvas()->Pixels[5][5] = 3;
    b.hitMap.Canvas()->Pixels[6][6] = 0; // the element's own lines
    b.set.ChooseCrossAngle(0, 5, 5);
    EXPECT_EQ(cross.AngleMode, 3);
    b.set.ChooseCrossAngle(0, 6, 6);
    b.set.ChooseCrossAngle(0, 100, 100); // white
    b.set.ChooseCrossAngle(0, -1, 5);
    EXPECT_EQ(cross.AngleMode, 3);
}

// Each set's own scale

TEST(DrawingView, TwoSetsKeepTheirOwnScaleAndSize) {
    Bench a, b(200, 100);
    for (Bench* bench : {&a, &b}) {
        bench->AddPoint(0, 0);
        bench->AddPoint(10, 0);
    }
    EXPECT_NEAR(a.set.View.PixelSize, 10.0 / 495 * 1.1, 1e-12);
    EXPECT_NEAR(b.set.View.PixelSize, 10.0 / 200 * 1.1, 1e-12);
    EXPECT_EQ(b.set.View.ImageWidth, 200);
    // Outside their operations the globals are as the caller left them.
    EXPECT_EQ(PixelSize, 1.0);
    EXPECT_EQ(ImageWidth, 495);
    EXPECT_EQ(ImageHeight, 414);

    const TGeometricSet::TViewScope scope(a.set);
    EXPECT_EQ(PixelSize, a.set.View.PixelSize);
    b.set.FitView();
    b.set.ResizeView(300, 150);
    EXPECT_EQ(b.set.View.ImageWidth, 300);
    EXPECT_EQ(PixelSize, a.set.View.PixelSize);
    EXPECT_EQ(ImageWidth, 495);
    // The points of a are drawn at a's scale.
    a.set.RedrawAll();
    EXPECT_EQ(a.set.HitIndexAt(a.Point(1).PixelX, a.Point(1).PixelY), 1);
}

} // namespace

// One drawing per user action

// Both pictures of the set, to compare a drawing made one way with one made another.
struct Pictures {
    QImage drawing, hitMap;
    explicit Pictures(Bench& b) : drawing(b.drawing.Picture().copy()), hitMap(b.hitMap.Picture().copy()) {}
    bool operator==(const Pictures&) const = default;
};

// What a full fit and redraw of the part gives, the set left as it was found otherwise.
Pictures Refitted(Bench& b) {
    b.set.FitView();
    return Pictures(b);
}

TEST(DrawingBatch, AddsWithinABatchAreDrawnOnceAtItsEndAsAFitWouldDrawThem) {
    for (const int zoomState : {0, 1}) {
        SCOPED_TRACE(zoomState);
        Bench b;
        b.set.ZoomState = static_cast<std::uint8_t>(zoomState);
        int changes = 0;
        b.set.PictureChanged = [&] { ++changes; };
        const Pictures before(b);
        {
            const TGeometricSet::TDrawingBatch batch(b.set);
            {
                const TGeometricSet::TDrawingBatch inner(b.set); // joins the outer one
                b.AddLine(0, 0, 40, 10);
            }
            for (int i = 0; i < 20; ++i)
                b.AddPoint(i * 2.0, 30.0 - i);
            b.set.RedrawAll(); // asked for inside the batch: left to its end too
            EXPECT_EQ(Pictures(b), before);
            EXPECT_EQ(changes, 0);
            EXPECT_EQ(b.tree.Visible(), false);
        }
        EXPECT_EQ(changes, 1);
        EXPECT_TRUE(b.tree.Visible());
        EXPECT_EQ(b.set.TreeNodes.size(), 21u);
        EXPECT_EQ(b.set.Current, 20);
        EXPECT_EQ(b.caption.Caption().find("21") != std::string::npos, true) << b.caption.Caption();
        const Pictures batched(b);
        if (zoomState == 0) {
            EXPECT_EQ(batched, Refitted(b));
        } else {
            // Zoomed, the part is drawn at the kept scale.
            EXPECT_EQ(b.set.View.PixelSize, 1.0);
            b.set.RedrawAll();
            EXPECT_EQ(batched, Pictures(b));
        }
    }
}

TEST(DrawingBatch, AnElementAddedInsideTheFittedViewIsDrawnAlone) {
    Bench b;
    b.AddPoint(0, 0);
    b.AddPoint(100, 80);
    const double scale = b.set.View.PixelSize;
    TImgPoint at;
    at.RealX = 20, at.RealY = 20;
    b.set.DrawPositionCross(at);
    // A mark that a redraw would wipe.
    b.drawing.Canvas()->Pixels[3][3] = clYellow;
    int changes = 0;
    b.set.PictureChanged = [&] { ++changes; };

    b.AddLine(10, 10, 60, 50);
    b.AddPoint(90, 5);
    EXPECT_EQ(changes, 2); // one per action
    EXPECT_EQ(b.set.View.PixelSize, scale);
    EXPECT_EQ(b.Drawn(3, 3), clYellow);
    EXPECT_TRUE(CrossReset); // the cross was taken off before the line went over it
    b.drawing.Canvas()->Pixels[3][3] = clBlack;
    const Pictures alone(b);
    EXPECT_EQ(alone, Refitted(b));
    EXPECT_EQ(b.set.HitIndexAt(b.Point(3).PixelX, b.Point(3).PixelY), 3);

    // Beyond the fitted box the view refits.
    b.drawing.Canvas()->Pixels[3][3] = clYellow;
    b.AddPoint(200, 80);
    EXPECT_NE(b.set.View.PixelSize, scale);
    EXPECT_EQ(b.Drawn(3, 3), clBlack);
    EXPECT_EQ(changes, 4); // the two adds, the comparison's fit and this add
}

TEST(DrawingBatch, ChangesOtherThanAnAppendDrawTheWholeViewAgain) {
    Bench b;
    b.AddPoint(0, 0);
    b.AddPoint(100, 80);
    // A deletion redraws; the next element inside the box is not drawn alone on that picture's
    // word, since what the redraw showed was not a fit.
    PickedIndex = 1;
    b.set.DeleteCurrentElement();
    b.AddPoint(100, 80);
    b.drawing.Canvas()->Pixels[3][3] = clYellow;
    b.AddPoint(50, 40);
    EXPECT_EQ(b.Drawn(3, 3), clYellow); // the fit after the delete's append holds again
    b.drawing.Canvas()->Pixels[3][3] = clBlack;
    EXPECT_EQ(Pictures(b), Refitted(b));
    // A view moved since the fit (a unit switch) refits the next element.
    b.set.ToggleInchUnits();
    const double scale = b.set.View.PixelSize;
    b.set.Grid.SetImageOrigin(b.set.Grid.GetImageOriginX() + 1.0, b.set.Grid.GetImageOriginY());
    b.AddPoint(0.5, 0.5);
    EXPECT_EQ(b.set.View.PixelSize, scale);
    EXPECT_EQ(Pictures(b), Refitted(b));
}

TEST(DrawingBatch, OnlyOperationsThatDrawTellThePictureChanged) {
    Bench b;
    int changes = 0;
    b.set.PictureChanged = [&] { ++changes; };
    b.set.ElementAt(0);
    b.set.ShowSelectedResult();
    EXPECT_EQ(changes, 0);
    b.set.FitView(); // empty: the views cleared
    EXPECT_EQ(changes, 1);
    {
        const TGeometricSet::TDrawingBatch batch(b.set); // nothing added, nothing drawn
    }
    EXPECT_EQ(changes, 1);
    b.AddPoint(1, 1);
    EXPECT_EQ(changes, 2);
}
