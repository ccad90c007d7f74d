/*
 * Drives the calibration flows and the locked measuring of the interaction with rendered pictures
 * and simulated mouse events, then checks what reaches the calibration, the element set, the
 * messages and the beeps. Tests select a tool, render a scene at the fake stage's position and
 * click; the calibration's flags and the lock decide whether a release feeds a flow, gathers
 * points or adds an element. A scene must be rendered after the stage moves, because the camera
 * position is read from the stage. State and recorded messages persist within a test, so loops
 * over cases reset what they check or compare with counts taken beforehand.
 */
#include "circle.h"
#include "element.h"
#include "interactiontest.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace interactiontest;
// TColor keeps red in its lowest byte, so 65535 (0x00FFFF) is full red and green; YellowAt reads
// the same colour back red first, as 0xFFFF00.
constexpr TColor kYellow = 65535;

TImgPoint PixelPoint(double x, double y) {
    TImgPoint p;
    p.PixelX = x;
    p.PixelY = y;
    return p;
}

class Flows : public Interaction {
protected:
    Flows() {
        // A position away from (0, 0) lets the tests tell a sighting that stores the stage
        // position from one whose real part stayed zero.
        MoveStage(50, 30);
        FillCanvasBox(&view, 641, 480, 0);
    }
    // PointsTaken is no member of the fixture, so its value would otherwise carry over into the
    // next test.
    ~Flows() override { PointsTaken = 0; }

    // The radius is in pixels, and DiscAt works from the current stage position, so the disc
    // appears at the same pixel wherever the stage stands.
    void Disc(double x, double y, double r) { Render(DiscAt(x, y, r)); }
    // The centre the object circle tool finds for a disc at (x, y), measured as an element.
    TImgPoint Found(double x, double y) {
        Disc(x, y, 30);
        ui.SelectObjectOfCircleMeasuring();
        Click(static_cast<int>(x), static_cast<int>(y));
        // at() throws when no circle was found, so a failed search ends the test here instead of
        // reading past the list.
        return ui.Measure.Circles.at(0).Center;
    }
    // The lens-centre flow with three sightings taken, the fourth a release on the disc at (x, y).
    void FourthSighting(std::vector<TImgPoint> first3, double x, double y) {
        // The caller must have selected the object circle tool already: this only puts the flow in
        // its state before the last sighting and clicks.
        calibration.LenCenterPoints = std::move(first3);
        calibration.bLenCenterCalibrating = true;
        Disc(x, y, 30);
        Click(static_cast<int>(x), static_cast<int>(y));
    }
    // Returns the texts of the whole test in order, so comparing the full list also proves that no
    // other message was shown.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& call : messages.Calls()) {
            EXPECT_EQ(call.caption, "TAVRO");
            texts.push_back(call.text);
        }
        return texts;
    }
    bool YellowAt(int x, int y) const { return (view.Picture().pixel(x, y) & 0xFFFFFF) == 0xFFFF00u; }

    tavro::MessageBoxRecorder messages;
};

// ---- Lens centre ----

TEST_F(Flows, LensCentreFromTwoFeaturesAtTwoMagnifications) {
    ui.SelectObjectOfCircleMeasuring();
    // Sightings 1 and 3 are one feature at two magnifications, 2 and 4 the other. From (320, 240)
    // the first moves from (-120, 60) to (-180, 90) and the second from (80, -90) to (120, -135),
    // both scaled by 1.5, so the lines through each pair cross at the centre.
    FourthSighting({PixelPoint(200, 300), PixelPoint(400, 150), PixelPoint(140, 330)}, 440, 105);
    EXPECT_NEAR(calibration.LenCenter.PixelX, 320, 0.3);
    EXPECT_NEAR(calibration.LenCenter.PixelY, 240, 0.3);
    EXPECT_TRUE(calibration.bLenCenter);
    EXPECT_FALSE(calibration.bLenCenterCalibrating);
    EXPECT_TRUE(ui.ShowLensCentre);
    EXPECT_TRUE(calibration.LenCenterPoints.empty());
    EXPECT_EQ(Texts(), std::vector<std::string>{"Len Center Calibrates Success"});
    EXPECT_EQ(beeps.Beeps().back(), std::make_pair(1000, 50));
    EXPECT_EQ(Count(), 0u);
    // Yellow crosses of half size 10 at the centre and at the view's middle (320.5 rounds to 320).
    EXPECT_TRUE(YellowAt(329, 240));
    EXPECT_TRUE(YellowAt(320, 231));
    EXPECT_FALSE(YellowAt(331, 240));
}

TEST_F(Flows, LensCentreFailures) {
    // The fourth sighting is measured, not given, so the cases that need an exact direction or
    // distance to it are built from the centre really found for the same disc.
    const TImgPoint f = Found(440, 330);
    // In the last case the first feature runs along x + y = 110 and the second along x = 440, so
    // the lines meet at (440, -330), above the view. In the one before, offsets of 0.03 and 0.04
    // give the distance of 0.05.
    const struct {
        const char* name;
        std::vector<TImgPoint> first3;
        double x, y;
    } cases[] = {
        // Both features on one line through the centre: the two rays are parallel (D = 0).
        {"features in line with the centre",
         {PixelPoint(200, 150), PixelPoint(f.PixelX - 40, f.PixelY - 30), PixelPoint(140, 105)},
         440,
         330},
        {"sightings 0.05 px apart",
         {PixelPoint(200, 300), PixelPoint(f.PixelX - 0.03, f.PixelY - 0.04), PixelPoint(140, 330)},
         440,
         330},
        {"centre outside the view", {PixelPoint(100, 10), PixelPoint(440, 205), PixelPoint(110, 0)}, 440, 105},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A valid earlier centre is planted so that the checks can see a failure withdraw the flag
        // yet leave the stored coordinates alone.
        calibration.bLenCenter = true;
        calibration.LenCenter = PixelPoint(300, 200);
        // The recorder still holds the earlier cases' messages and the set holds the element made
        // by Found, so only differences count.
        const std::size_t shown = messages.Calls().size(), count = Count();
        FourthSighting(c.first3, c.x, c.y);
        ASSERT_EQ(messages.Calls().size(), shown + 1);
        EXPECT_EQ(messages.Calls().back().text, "Len Center Calibrates failure");
        EXPECT_EQ(beeps.Beeps().back(), std::make_pair(700, 50));
        EXPECT_TRUE(calibration.LenCenterPoints.empty());
        EXPECT_FALSE(calibration.bLenCenter);
        EXPECT_FALSE(calibration.bLenCenterCalibrating);
        EXPECT_EQ(calibration.LenCenter.PixelX, 300);
        EXPECT_EQ(Count(), count);
    }
}

TEST_F(Flows, LensCentrePromptsAfterTheSecondSighting) {
    calibration.bLenCenterCalibrating = true;
    calibration.LenCenterPoints = {PixelPoint(200, 300)};
    ui.SelectObjectOfCircleMeasuring();
    Disc(400, 150, 30);
    Click(400, 150);
    ASSERT_EQ(calibration.LenCenterPoints.size(), 2u);
    EXPECT_NEAR(calibration.LenCenterPoints[1].PixelX, 400, 0.05);
    EXPECT_EQ(calibration.LenCenterPoints[1].RealX, 50); // the stage position
    // An empty table: the release finds nothing to record, and the list must stay at two.
    Render(Scene{Colour::Gray(kBright), {}});
    Click(400, 150); // no circle: the prompt again, nothing recorded
    EXPECT_EQ(calibration.LenCenterPoints.size(), 2u);
    // Compared to the letter, including the double space before "2 times" and the space at the
    // end.
    const std::string prompt = "Second,change magnification then calibrate 0.8 mm Radius Of Circle  2 times again! ";
    EXPECT_EQ(Texts(), (std::vector<std::string>{prompt, prompt}));
    EXPECT_EQ(Count(), 0u);
}

// ---- Zoom ratio ----

TEST_F(Flows, ZoomRatioRecordsTwelveSectionsAndScalesTheSecondCircle) {
    // The two radii differ so that the ratios show which circle each section was divided by: the
    // first six use 1.0, the last six 2.5. Section 7 has a radius of 55 pixels and so a ratio of
    // 55 / 2.5 = 22.
    calibration.FirstCircleRadius = 1.0;
    calibration.SecondCircleRadius = 2.5;
    calibration.bRCalibrating = true;
    ui.SelectObjectOfCircleMeasuring();
    std::vector<double> radii;
    for (int i = 1; i <= 12; ++i) {
        stage.zoom = 1000 * i;
        Disc(320, 240, 20 + 5 * i);
        Click(320, 240);
        radii.push_back(ui.Measure.Circles.at(0).PixelRadius);
        // Switching the flag off and on must not lose the four sections already taken.
        if (i == 4) { // a restart continues the count
            calibration.bRCalibrating = false;
            calibration.bRCalibrating = true;
            EXPECT_EQ(ui.RatioMeasurementCount, 4);
        }
        // The request for the second circle comes with the sixth section and the success message
        // with the twelfth.
        EXPECT_EQ(messages.Calls().size(), i < 6 ? 0u : i < 12 ? 1u : 2u) << i;
    }
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Change the second Circle", "RatioCalibration calibrates success !"}));
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(calibration.Zoom[i].ZoomPulse, 1000 * (i + 1));
        // The expected ratio uses the radius measured at each click, so rendering error does not
        // enter; the next check ties that radius to the disc drawn.
        EXPECT_NEAR(calibration.Zoom[i].Ratio, i < 6 ? radii[i] : radii[i] / 2.5, 1e-12);
        EXPECT_NEAR(radii[i], 25 + 5 * i, 0.05);
    }
    EXPECT_EQ(calibration.Rc, radii[0]);
    EXPECT_EQ(calibration.NumOfZoom, 12);
    EXPECT_EQ(ui.RatioMeasurementCount, 0);
    EXPECT_FALSE(calibration.bRCalibrating);
    EXPECT_FALSE(calibration.bMotorized); // the lens centre is not known
    EXPECT_EQ(Count(), 0u);
}

// Starts each case with eleven sections stored, so a single click completes the flow. A zero,
// negative or NaN circle radius must fail and leave the previous calibration untouched.
TEST_F(Flows, ZoomRatioCompletion) {
    const struct {
        double first, second;
        bool lensCentre, ok;
    } cases[] = {{1.0, 2.5, true, true}, {0.0, 2.5, true, false}, {-1.0, 2.5, true, false}, {1.0, 0.0, false, false},
                 {1.0, std::nan(""), false, false}};
    Disc(320, 240, 40);
    ui.SelectObjectOfCircleMeasuring();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ", " << c.second);
        calibration.FirstCircleRadius = c.first;
        calibration.SecondCircleRadius = c.second;
        calibration.bLenCenter = c.lensCentre;
        calibration.bMotorized = false;
        // Marker values unlike any result, so a partly written calibration would show after a
        // failure.
        calibration.Zoom.fill({7, 7.0});
        calibration.Rc = 3;
        calibration.NumOfZoom = 5;
        ui.RatioSections.fill({1, 10.0});
        ui.RatioMeasurementCount = 11;
        calibration.bRCalibrating = true;
        Click(320, 240);
        EXPECT_EQ(messages.Calls().back().text,
                  c.ok ? "RatioCalibration calibrates success !" : "RatioCalibration calibrates failure");
        EXPECT_EQ(ui.RatioMeasurementCount, 0);
        EXPECT_FALSE(calibration.bRCalibrating);
        EXPECT_EQ(calibration.bMotorized, c.ok);
        EXPECT_EQ(calibration.NumOfZoom, c.ok ? 12 : 5);
        EXPECT_EQ(calibration.Rc, c.ok ? 10.0 : 3.0);
        // The twelfth section is the one just clicked: about 40 pixels / 2.5 = 16 on success.
        EXPECT_EQ(calibration.Zoom[11].Ratio, c.ok ? ui.Measure.Circles[0].PixelRadius / 2.5 : 7.0);
        if (!c.ok) {
            EXPECT_EQ(beeps.Beeps().back(), std::make_pair(700, 50));
        }
    }
}

// ---- Precedence ----

TEST_F(Flows, StageCalibrationFirstThenLensCentreThenRatio) {
    Disc(320, 240, 40);
    ui.SelectObjectOfCircleMeasuring();
    // With all three flows on, one release must feed only the first in order; switching that one
    // off hands the next release to the following flow.
    calibration.bCalibrating = calibration.bLenCenterCalibrating = calibration.bRCalibrating = true;
    Click(320, 240);
    EXPECT_EQ(calibration.CalibratePoints.size(), 1u);
    EXPECT_TRUE(calibration.LenCenterPoints.empty());
    calibration.bCalibrating = false;
    Click(320, 240);
    EXPECT_EQ(calibration.LenCenterPoints.size(), 1u);
    EXPECT_EQ(ui.RatioMeasurementCount, 0);
    calibration.bLenCenterCalibrating = false;
    Click(320, 240);
    EXPECT_EQ(ui.RatioMeasurementCount, 1);
    // With the lock on, the release only gathers: no flow records.
    ui.Measure.LockOn = ui.Measure.LockCollecting = true;
    Click(320, 240);
    EXPECT_EQ(ui.RatioMeasurementCount, 1);
    EXPECT_EQ(Count(), 0u);

    // The object ellipse tool feeds the stage calibration with the ellipse's centre.
    ui.Measure.LockOn = false;
    // The ratio flow is still on here, so this also shows stage calibration coming before it.
    // Setting the flag directly keeps the point collected earlier, hence two points below.
    calibration.bCalibrating = true;
    Render(Scene{Colour::Gray(kBright), {Shape::Ellipse(At(300, 250), 0.8, 0.5, 0.2, Colour::Gray(kDark))}});
    ui.SelectObjectOfEllipseMeasuring();
    Click(300, 250);
    ASSERT_EQ(calibration.CalibratePoints.size(), 2u);
    EXPECT_NEAR(calibration.CalibratePoints[1].PixelX, 300, 0.1);
    // The stage position itself is stored, not the table position under the pixel, which would be
    // (49.8, 29.9).
    EXPECT_EQ(calibration.CalibratePoints[1].RealX, 50);
    EXPECT_EQ(calibration.CalibratePoints[1].RealY, 30);
    EXPECT_EQ(Count(), 0u);
}

// ---- Locked re-run ----

TEST_F(Flows, LockedCircleGatheredOverFourViews) {
    // A circle of 3 mm radius about the table's (0, 0), larger than the 6.4 x 4.8 mm view.
    const Scene scene{Colour::Gray(kBright), {Shape::Disc({0, 0}, 3.0, Colour::Gray(kDark))}};
    ui.SelectObjectOfCircleMeasuring();
    ui.Measure.LockOn = ui.Measure.LockCollecting = true;
    // Each stage position puts one edge point of the circle at the view's middle, and each click
    // lies 40 pixels, 0.4 mm, inside the disc: at stage (3, 0), pixel 280 is table position (2.6,
    // 0).
    const struct {
        double x, y;
        int px, py;
    } views[] = {{3, 0, 280, 240}, {0, 3, 320, 280}, {-3, 0, 360, 240}, {0, -3, 320, 200}};
    for (const auto& v : views) {
        MoveStage(v.x, v.y);
        Render(scene);
        Click(v.px, v.py);
    }
    EXPECT_EQ(Count(), 0u);
    // The right press turns the points gathered from all four views into one element; the releases
    // alone added none.
    RightPress(320, 240);
    ASSERT_EQ(Count(), 1u);
    const auto& circle = dynamic_cast<const TCircle&>(*set.Elements[0]);
    EXPECT_NEAR(circle.Center.GlobalX, 0, 0.005);
    EXPECT_NEAR(circle.Center.GlobalY, 0, 0.005);
    EXPECT_NEAR(circle.Radius, 3, 0.005);
    // Collecting stays on with an empty list, so the next locked measurement can begin at once.
    EXPECT_TRUE(ui.Measure.LockCollecting);
    EXPECT_TRUE(ui.Measure.LockPoints.empty());
    // A second right press without gathering adds nothing.
    RightPress(320, 240);
    EXPECT_EQ(Count(), 1u);
}

// The rectangle tool and the object tool both fit a line from locked points but give differently
// named elements. Tools without a locked fit must ignore the right press.
TEST_F(Flows, LockedLinesAndCodesWithoutALockedFit) {
    Render(Scene{Colour::Gray(kBright), {Shape::HalfPlane(At(320, 240), M_PI / 2, Colour::Gray(kDark))}});
    ui.Measure.LockOn = ui.Measure.LockCollecting = true;
    ui.SelectLineInRectangle();
    Drag(200, 100, 440, 380);
    RightPress(320, 240);
    ui.SelectObjectOfLineMeasuring();
    Click(300, 240);
    RightPress(320, 240);
    ASSERT_EQ(Count(), 2u);
    EXPECT_EQ(set.Elements[0]->GetName(), "RegressionLine");
    EXPECT_EQ(set.Elements[1]->GetName(), "Line");

    for (void (TMeasureUI::*select)() : {&TMeasureUI::SelectPointInRectangle, &TMeasureUI::SelectArcInRectangle,
                                         &TMeasureUI::SelectObjectOfPointMeasuring,
                                         &TMeasureUI::SelectObjectOfCentroidMeasuring}) {
        (ui.*select)();
        ui.Measure.LockCollecting = true;
        // Three points stand in for a gathered set, so a press that consumed or cleared them would
        // be noticed.
        ui.Measure.LockPoints.resize(3);
        RightPress(320, 240);
        EXPECT_EQ(ui.Measure.LockPoints.size(), 3u);
        EXPECT_TRUE(ui.Measure.LockCollecting);
        EXPECT_FALSE(ui.Dragging);
    }
    EXPECT_EQ(Count(), 2u);
}

// ---- Marker cross ----

TEST_F(Flows, MarkerCrossRoundsHalvesDownAndSkipsNegativePositions) {
    // 2.5 goes down to 2 and 7.51 up to 8. The pixel (3, 10) would be yellow had 2.5 gone to 3.
    // The left arm reaches column -1 and is cut at the edge.
    ui.DrawMarkerCross(3, kYellow, PixelPoint(2.5, 7.51));
    EXPECT_TRUE(YellowAt(0, 8));
    EXPECT_TRUE(YellowAt(4, 8));
    EXPECT_TRUE(YellowAt(2, 5));
    EXPECT_TRUE(YellowAt(2, 10));
    EXPECT_FALSE(YellowAt(3, 10));
    FillCanvasBox(&view, 641, 480, 0);
    // -0.1 would round to 0, yet the cross is skipped: the sign is judged before rounding.
    ui.DrawMarkerCross(3, kYellow, PixelPoint(-0.1, 5));
    ui.DrawMarkerCross(3, kYellow, PixelPoint(5, std::nan("")));
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 12; ++y)
            EXPECT_FALSE(YellowAt(x, y));
}

} // namespace
