/*
 * Drives the image-measuring tools through press, move and release, on pictures rendered from
 * simple shapes whose true size and place are known. A press starts a drag or places an anchor,
 * the release runs the selected tool, and its result is mapped from pixels to stage millimetres,
 * added to the element set and its index noted in the live list. During stage calibration the same
 * releases collect calibration points instead. The tests share one fixture, which parks the stage
 * at (50, 30), so the picture's pixel (320, 240) maps to that position and an unmapped result
 * would stand out. The picture must be rendered and the tool selected before any press.
 */
#include "circle.h"
#include "element.h"
#include "interactiontest.h"
#include "kdmessage.h"
#include "regressionline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace interactiontest;

class Releases : public Interaction {
protected:
    Releases() {
        // Settles the message language before a test compares a message text.
        MessageTable().SetLanguage(0);
        MoveStage(50, 30); // away from the calibration's reference
    }
    ~Releases() override { PointsTaken = 0; }


    // Calls accumulate over a whole test, so tests with several cases compare against the count
    // taken before each case.
    tavro::MessageBoxRecorder messages;
};

// ---- Rectangle and object tools ----

TEST_F(Releases, PointToolsKeepEverySamplingStepthPointAndMapThemAll) {
    Render(DiscAt(320, 240, 60));
    // Each row names the selecting method, the sampling step and whether the tool works on a click
    // or needs a dragged rectangle. The last step, 100000, is larger than any contour here, so
    // that group must shrink to the first point alone.
    const struct {
        void (TMeasureUI::*select)();
        int step;
        bool click;
    } cases[] = {{&TMeasureUI::SelectPointInRectangle, 3, false},
                 {&TMeasureUI::SelectObjectOfPointMeasuring, 2, true},
                 {&TMeasureUI::SelectObjectOfPointMeasuring, 1, true},
                 {&TMeasureUI::SelectObjectOfPointMeasuring, 100000, true}};
    std::size_t expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        (ui.*c.select)();
        ui.Measure.SamplingStep = c.step;
        if (c.click)
            Click(320, 240);
        else
            Drag(200, 120, 440, 360);
        const std::vector<TImgPoint>& found = ui.Measure.Points;
        // Guards the checks below: with only a handful of contour points a step of 2 or 3 would
        // prove little.
        ASSERT_GT(found.size(), 10u);
        ASSERT_EQ(Count(), ++expected);
        const auto& group = dynamic_cast<const TPoint2DCollect&>(*set.Elements.back());
        // Division rounded up, because the point at index 0 is kept as well. Ten points at step 3
        // give (10 + 2) / 3 = 4, the indices 0, 3, 6 and 9; at step 100000 the result is 1.
        ASSERT_EQ(group.GetCount(), static_cast<int>((found.size() + c.step - 1) / c.step));
        for (int i = 0; i < group.GetCount(); ++i) {
            // Compared exactly, since the group should carry the mapped coordinates unchanged. The
            // rounded-up count keeps i * step within the found points.
            EXPECT_EQ(group.GetPoints()[i].GlobalX, found[i * c.step].RealX);
            EXPECT_EQ(group.GetPoints()[i].GlobalY, found[i * c.step].RealY);
        }
        // The points left out by the sampling are mapped too. Pixel column 380, for instance, must
        // read 50 + 0.01 * 60 = 50.6.
        for (const TImgPoint& p : found) {
            EXPECT_NEAR(p.RealX, 50 + kMmPerPixel * (p.PixelX - 320), 1e-9);
            EXPECT_NEAR(std::hypot(p.RealX - 50, p.RealY - 30), 0.6, 0.03); // contour pixels
        }
    }
    // One index for each of the four groups, in the order they were added.
    EXPECT_EQ(ui.LiveElements, (std::vector<std::uint32_t>{0, 1, 2, 3}));

    // Nothing found: no group, no index.
    Render(Scene{Colour::Gray(kBright), {}});
    ui.SelectPointInRectangle();
    Drag(200, 120, 440, 360);
    // The live list must not gain an index when no element was added, or it would name an element
    // that does not exist.
    EXPECT_EQ(Count(), expected);
    EXPECT_EQ(ui.LiveElements.size(), expected);
}

TEST_F(Releases, RectangleToolsNeedADragAndAddEveryResultInOrder) {
    // A plate with 3 x 3 holes.
    std::vector<Shape> shapes = {Shape::Rectangle(At(320, 240), 4.4, 4.0, 0, Colour::Gray(kDark))};
    for (int row = -1; row <= 1; ++row)
        for (int col = -1; col <= 1; ++col)
            shapes.push_back(Shape::Disc(At(320 + 120 * col, 240 + 110 * row), 0.3, Colour::Gray(kBright)));
    Render(Scene{Colour::Gray(kBright), shapes});
    ui.SelectCircleInRectangle();
    // The rectangle encloses the holes, which span columns 170 to 470 and rows 100 to 380, but
    // stays inside the plate's outline. So only the nine holes can give circles.
    Drag(150, 80, 490, 400);
    ASSERT_EQ(ui.Measure.Circles.size(), 9u);
    ASSERT_EQ(Count(), 9u);
    for (std::size_t i = 0; i < 9; ++i) {
        const auto& circle = dynamic_cast<const TCircle&>(*set.Elements[i]);
        // The elements must follow the order of the measured circles, because the live list refers
        // to them by index.
        EXPECT_NEAR(circle.Center.GlobalX, ui.Measure.Circles[i].Center.RealX, 1e-9);
        EXPECT_NEAR(circle.Radius, 0.3, 0.002);
        EXPECT_EQ(ui.LiveElements[i], i);
    }

    // A click runs none of codes 2, 3, 5 and 6; the results stay as the last run left them.
    for (void (TMeasureUI::*select)() : {&TMeasureUI::SelectLineInRectangle, &TMeasureUI::SelectArcInRectangle,
                                         &TMeasureUI::SelectCircleInRectangle, &TMeasureUI::SelectEllipseInRectangle}) {
        (ui.*select)();
        // Press and release fall on the same pixel, so the rectangle has no extent and the search
        // must not start. A run would have replaced or emptied the nine circles checked below.
        Click(320, 240);
    }
    EXPECT_EQ(Count(), 9u);
    EXPECT_EQ(ui.Measure.Circles.size(), 9u);
    EXPECT_FALSE(ui.Dragging);

    // A drag whose length does not fit an int is still a drag (the sanitizer watches the sum).
    Drag(std::numeric_limits<int>::min() / 2, 0, std::numeric_limits<int>::max() / 2, 10);
    // With a 32-bit int the width alone is 1073741823 + 1073741824 = 2147483647, which still fits;
    // adding the height of 10 goes past the limit.
    EXPECT_FALSE(ui.Dragging);
}

TEST_F(Releases, LineToolsAddARegressionLinePerLine) {
    // Three vertical edges: both sides of a bar and a half plane.
    Render(Scene{Colour::Gray(kBright),
                 {Shape::Rectangle(At(230, 240), 0.6, 6.0, 0, Colour::Gray(kDark)),
                  Shape::HalfPlane(At(450, 240), -M_PI / 2, Colour::Gray(kDark))}});
    ui.SelectLineInRectangle();
    // The rectangle crosses the bar's two edges and the half plane's at column 450. It is 360 rows
    // high, which is where the 3.6 mm length expected below comes from.
    Drag(100, 60, 520, 420);
    ASSERT_EQ(Count(), 3u);
    EXPECT_EQ(ui.LiveElements, (std::vector<std::uint32_t>{0, 1, 2}));
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& line = dynamic_cast<const TRegressionLine&>(*set.Elements[i]);
        const TImgLine& found = ui.Measure.RegressionLines[i].Line;
        // The element takes over the fit's own distances, so they are compared exactly and not
        // within a tolerance.
        EXPECT_EQ(line.MaxShift, found.MaxDistance);
        EXPECT_EQ(line.AverageShift, found.MeanDistance);
        EXPECT_NEAR(std::fabs(found.EndPoint.RealY - found.StartPoint.RealY), 3.6, 0.05); // mapped
    }
    // The object line tool on the bar.
    ui.SelectObjectOfLineMeasuring();
    Click(230, 240);
    // How many lines the bar yields is left open; what counts is that some are added and that the
    // last element belongs to the last line found.
    EXPECT_GT(Count(), 3u);
    const auto& line = dynamic_cast<const TRegressionLine&>(*set.Elements.back());
    EXPECT_EQ(line.MaxShift, ui.Measure.RegressionLines.back().Line.MaxDistance);
}

TEST_F(Releases, ObjectCircleEllipseAndCentroid) {
    Scene scene = DiscAt(300.25, 220.5, 80);
    // A speck below the area limit: no object.
    scene.shapes.push_back(Shape::Disc(At(600, 40), 1.5 * kMmPerPixel, Colour::Gray(kDark)));
    Render(scene);
    ui.SelectObjectOfCircleMeasuring();
    Click(300, 220);
    ASSERT_EQ(Count(), 1u);
    const auto& circle = dynamic_cast<const TCircle&>(*set.Elements[0]);
    // Turns the stage position back into pixels. Column 300.25 lies 19.75 pixels left of 320, so
    // the centre is at 50 - 0.1975 = 49.8025 mm, and the formula returns 300.25. For y the sign
    // flips, as image rows grow downwards while stage y grows upwards.
    EXPECT_NEAR((circle.Center.GlobalX - 50) / kMmPerPixel + 320, 300.25, 0.05);
    EXPECT_NEAR(-(circle.Center.GlobalY - 30) / kMmPerPixel + 240, 220.5, 0.05);

    ui.SelectObjectOfCentroidMeasuring();
    Click(300, 220);
    ASSERT_EQ(Count(), 2u);
    const auto& centroid = dynamic_cast<const TPoint2D&>(*set.Elements[1]);
    // The centroid is allowed twice the circle fit's tolerance, a tenth of a pixel.
    EXPECT_NEAR((centroid.GlobalX - 50) / kMmPerPixel + 320, 300.25, 0.1);
    EXPECT_NEAR(-(centroid.GlobalY - 30) / kMmPerPixel + 240, 220.5, 0.1);
    Click(600, 40); // on the speck: nothing
    EXPECT_EQ(Count(), 2u);

    Render(Scene{Colour::Gray(kBright), {Shape::Ellipse(At(320, 240), 1.2, 0.7, 0.3, Colour::Gray(kDark))}});
    ui.SelectObjectOfEllipseMeasuring();
    Click(320, 240);
    ASSERT_EQ(Count(), 3u);
    EXPECT_EQ(set.Elements[2]->GetName(), "Ellipse");
    ASSERT_FALSE(ui.Measure.Ellipses.empty());
    // 0.002 mm is a fifth of a pixel at this scale.
    EXPECT_NEAR(ui.Measure.Ellipses[0].Center.RealX, 50, 0.002);
    EXPECT_NEAR(ui.Measure.Ellipses[0].Center.RealY, 30, 0.002);
}

TEST_F(Releases, StageCalibrationCollectsOnePointPerReleaseWithAResult) {
    Render(DiscAt(320, 240, 60));
    for (void (TMeasureUI::*select)() : {&TMeasureUI::SelectCircleInRectangle, &TMeasureUI::SelectEllipseInRectangle}) {
        calibration.CalibratePoints.clear();
        // While this flag is set, a result pairs the feature's pixel position with the stage
        // reading and goes to the calibration points, not to the element set.
        calibration.bCalibrating = true;
        (ui.*select)();
        Drag(200, 120, 440, 360);
        Drag(200, 120, 210, 130); // nothing there
        ASSERT_EQ(calibration.CalibratePoints.size(), 1u);
        const TImgPoint& p = calibration.CalibratePoints[0];
        EXPECT_NEAR(p.PixelX, 320, 0.05);
        // The stage reading itself is expected, hence the exact comparison; only the pixel
        // position is measured from the picture and needs a tolerance.
        EXPECT_EQ(p.RealX, 50);
        EXPECT_EQ(p.RealY, 30);
    }
    // Neither tool may leave an element behind while calibrating.
    EXPECT_EQ(Count(), 0u);
}

// ---- Every family once per release ----

TEST_F(Releases, ASecondCallForTheSameReleaseRunsNothingAgain) {
    Render(DiscAt(320, 240, 60));
    // The flag tells click tools from the rectangle tool, which needs a real drag.
    const std::pair<void (TMeasureUI::*)(), bool> tools[] = {{&TMeasureUI::SelectCircleInRectangle, false},
                                                              {&TMeasureUI::SelectObjectOfCircleMeasuring, true},
                                                              {&TMeasureUI::SelectObjectOfPointMeasuring, true},
                                                              {&TMeasureUI::SelectObjectOfCentroidMeasuring, true}};
    std::size_t count = 0;
    for (const auto& [select, click] : tools) {
        (ui.*select)();
        const int x2 = click ? 320 : 440, y2 = click ? 240 : 360;
        LeftPress(click ? 320 : 200, click ? 240 : 120);
        // The release is called directly, twice with the same arguments, so the second call meets
        // the state the first one left. If that state still looked unfinished, the count would
        // rise by two.
        ui.FinishImageTool(x2, y2, TShiftState(), mbLeft);
        ui.FinishImageTool(x2, y2, TShiftState(), mbLeft);
        EXPECT_EQ(Count(), ++count);
    }
    // The interactive point tool across the disc's left edge: two anchors, then a right release.
    ui.SelectToolOfPointMeasuring();
    // The disc's left edge is at column 320 - 60 = 260, so the anchors at 230 and 290 lie on
    // either side of it. Each left release is repeated as well, and must not place a further
    // anchor.
    for (int x : {230, 290}) {
        LeftPress(x, 240);
        ui.FinishImageTool(x, 240, TShiftState(), mbLeft);
        ui.FinishImageTool(x, 240, TShiftState(), mbLeft);
    }
    ui.TakeStagePoint(290, 240, TShiftState(ssRight), mbRight);
    ui.FinishImageTool(290, 240, TShiftState(), mbRight);
    ui.FinishImageTool(290, 240, TShiftState(), mbRight);
    // Three releases were doubled, yet only one point may be added: the right release alone
    // completes the tool.
    ASSERT_EQ(Count(), count + 1);
    const auto& point = dynamic_cast<const TPoint2D&>(*set.Elements.back());
    EXPECT_NEAR(point.GlobalX, 50 - 0.6, 0.005);
}

TEST_F(Releases, InteractiveToolsAddTheirResultOnTheRightRelease) {
    const Scene disc = DiscAt(320, 240, 60);
    const Scene edge{Colour::Gray(kBright), {Shape::HalfPlane(At(320, 240), M_PI / 2, Colour::Gray(kDark))}};
    const struct {
        void (TMeasureUI::*select)();
        // Points to one of the two scenes above, which live until the test ends.
        const Scene* scene;
        std::vector<std::pair<int, int>> anchors;
        const char* type;
    } cases[] = {
        {&TMeasureUI::SelectToolOfLineMeasuring, &edge, {{320, 150}, {320, 330}}, "Line"},
        {&TMeasureUI::SelectToolOfCircleMeasuring, &disc, {{320, 180}, {380, 240}, {320, 300}}, "Circle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // The blank picture comes first, so the same anchors are shown to add nothing without an
        // edge and exactly one element with one. It also shows that a failed search does not spoil
        // the next run.
        for (bool blank : {true, false}) {
            Render(blank ? Scene{Colour::Gray(kBright), {}} : *c.scene);
            (ui.*c.select)();
            const std::size_t before = Count();
            // Every release is handed over twice, as the main window does.
            for (auto [x, y] : c.anchors) {
                LeftPress(x, y);
                ui.FinishImageTool(x, y, TShiftState(), mbLeft);
                ui.FinishImageTool(x, y, TShiftState(), mbLeft);
            }
            // The right press lies well away from the anchors; it finishes the tool and must not
            // take part in the fit.
            RightPress(400, 400);
            ui.FinishImageTool(400, 400, TShiftState(), mbRight);
            ui.FinishImageTool(400, 400, TShiftState(), mbRight);
            // A failed search adds nothing.
            ASSERT_EQ(Count(), before + (blank ? 0 : 1));
            if (!blank) {
                EXPECT_EQ(set.Elements.back()->GetName(), c.type);
            }
        }
    }
    // The circle case runs last and ends with its real scene, so the last element is its circle.
    const auto& circle = dynamic_cast<const TCircle&>(*set.Elements.back());
    EXPECT_NEAR(circle.Center.GlobalX, 50, 0.002);
    EXPECT_NEAR(circle.Radius, 0.6, 0.002);
    EXPECT_EQ(ui.LiveElements, (std::vector<std::uint32_t>{0, 1}));
}

TEST_F(Releases, ShiftAtTheReleaseOnlyRecordsTheStagePosition) {
    Render(DiscAt(320, 240, 60));
    ui.SelectObjectOfCircleMeasuring();
    LeftPress(320, 240);
    // Shift goes down only after the press, so a drag is already under way when the release
    // arrives.
    shiftKey.Set(true);
    MoveStage(51, 31);
    ui.FinishImageTool(320, 240, TShiftState(), mbLeft);
    EXPECT_EQ(calibration.StagePoint.RealX, 51);
    // The release returns before it ends the drag, so the state of the press is still in place.
    EXPECT_TRUE(ui.Dragging);
    EXPECT_EQ(Count(), 0u);
}

// ---- Edge-picking tools ----

TEST_F(Releases, PickedPointFitsNeedTheirLeastNumberOfPoints) {
    Render(Scene{Colour::Gray(kBright), {}});
    // Each row holds exactly the least number of points its fit accepts: two for a line, three for
    // a circle or an arc, five for an ellipse.
    const struct {
        void (TMeasureUI::*select)();
        std::vector<TImgPoint> points;
        const char* type;
    } cases[] = {
        {&TMeasureUI::SelectToolOfLineAutoMeasuring, Real({{1, 1}, {3, 2}}), "RegressionLine"},
        {&TMeasureUI::SelectToolOfCircleAutoMeasuring, Real({{1, 0}, {0, 1}, {-1, 0}}), "Circle"},
        {&TMeasureUI::SelectToolOfEllipseAutoMeasuring, OnEllipse(2, 3, 2, 1, 0.2, 5), "Ellipse"},
        {&TMeasureUI::SelectToolOfArcAutoMeasuring, Real({{1, 0}, {0, 1}, {-1, 0}}), "Arc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        (ui.*c.select)();
        const std::size_t before = Count(), shown = messages.Calls().size();
        // Leaves out the last point, one fewer than the fit needs.
        ui.Measure.PickedPoints.assign(c.points.begin(), c.points.end() - 1);
        RightPress(10, 10);
        ASSERT_EQ(messages.Calls().size(), shown + 1);
        EXPECT_EQ(messages.Calls().back().text, "Not Enough Points!!");
        EXPECT_EQ(Count(), before);
        // The refused points stay, so a user can go on picking and need not start again.
        EXPECT_EQ(ui.Measure.PickedPoints.size(), c.points.size() - 1);

        ui.Measure.PickedPoints = c.points;
        RightPress(10, 10);
        ASSERT_EQ(Count(), before + 1);
        EXPECT_EQ(set.Elements.back()->GetName(), c.type);
        EXPECT_TRUE(ui.Measure.PickedPoints.empty());
        // The successful fit emptied the list, so this press is again short of points: a second
        // message, no second element.
        RightPress(10, 10);
        EXPECT_EQ(messages.Calls().size(), shown + 2);
        EXPECT_EQ(Count(), before + 1);
    }
}

TEST_F(Releases, PointPickAndThePedalsSearchCentre) {
    Render(DiscAt(320, 240, 60));
    ui.SelectToolOfPointAutoMeasuring();
    LeftPress(262, 242);
    // The point tool adds its element on the press itself, with no release or right press needed.
    // The press is about two pixels inside the edge, and the result must lie on the contour, 0.6
    // mm from the centre.
    ASSERT_EQ(Count(), 1u);
    const auto& point = dynamic_cast<const TPoint2D&>(*set.Elements[0]);
    EXPECT_NEAR(std::hypot(point.GlobalX - 50, point.GlobalY - 30), 0.6, 0.01);
    RightPress(262, 242);
    EXPECT_EQ(Count(), 1u);
    // Unlike the fitting tools, the point tool has nothing to finish, so a right press does not
    // complain about missing points.
    EXPECT_TRUE(messages.Calls().empty());

    ui.SelectToolOfLineAutoMeasuring();
    ui.Measure.SetLensCentre(261, 240);
    PedalStep();
    // A pedal step has no mouse position, so the search centre comes from the lens centre. The
    // press only sets it: no point is picked yet, though the disc's edge is one pixel away.
    EXPECT_EQ(ui.Measure.PickX, 261);
    EXPECT_EQ(ui.Measure.PickY, 240);
    EXPECT_TRUE(ui.Measure.PickedPoints.empty());
    // The release clears the search centre again.
    ui.FinishImageTool(261, 240, TShiftState(), mbLeft);
    EXPECT_FALSE(ui.Measure.PickValid);
}

// ---- Mouse move ----

TEST_F(Releases, MouseMoves) {
    // Shift with the left button moves the lens centre in any mode, and nothing else happens.
    StageMode(TMeasureUI::ModeLine);
    shiftKey.Set(true);
    ui.ImageMouseMove(100, 90, TShiftState(ssLeft));
    EXPECT_EQ(ui.Measure.GetLensCentre(), std::make_pair(100, 90));
    // Shift must be up again, or the next press would only record the stage position and start no
    // drag.
    shiftKey.Set(false);

    // A drag past the right and bottom edges stops at the view's width and height.
    ui.SelectCircleInRectangle();
    LeftPress(600, 400);
    ui.ImageMouseMove(700, 900, TShiftState(ssLeft));
    // The limits are the width and height themselves, 641 and 480, one past the last pixel. Above
    // and to the left there is no limit, as the next move shows.
    EXPECT_EQ(ui.DragEnd, (TPoint{641, 480}));
    ui.ImageMouseMove(-20, -30, TShiftState(ssLeft));
    EXPECT_EQ(ui.DragEnd, (TPoint{-20, -30}));

    // An interactive tool takes the move; the drag corner stays.
    ui.SelectToolOfPointMeasuring();
    ui.ImageMouseMove(10, 10, TShiftState(ssLeft));
    EXPECT_EQ(ui.DragEnd, (TPoint{-20, -30}));

    // The edge pick's search square, only with its display on.
    FillCanvasBox(&view, 641, 480, 0);
    ui.SelectToolOfLineAutoMeasuring();
    ui.Measure.DetectPixel = 8;
    ui.ImageMouseMove(100, 100, TShiftState());
    // With a reach of 8 the square's left side would be at column 100 - 8 = 92. The mask drops the
    // alpha byte.
    EXPECT_EQ(view.Picture().pixel(92, 100) & 0xFFFFFF, 0u);
    ui.Measure.ShowDetectSection = true;
    ui.ImageMouseMove(100, 100, TShiftState());
    EXPECT_EQ(view.Picture().pixel(92, 100) & 0xFFFFFF, 0xFFFF00u);
    // The middle stays black: the square is an outline, not filled.
    EXPECT_EQ(view.Picture().pixel(100, 100) & 0xFFFFFF, 0u);
}

} // namespace
