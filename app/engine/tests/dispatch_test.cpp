/*
 * Checks how a tool code on TMeasure turns into work: codes with no routine must leave the engine
 * as it was, and the others must map to the expected member function, with or without lock mode.
 * The first test compares text snapshots taken before and after RunTool, while the second asks
 * RoutineFor directly and needs no frame. Tests that run a tool on a picture call Prepare first,
 * since it sets the tool code, the region and the binarised image that RunTool then works on. The
 * last test pins the settings of a newly built engine.
 */
#include "engine.h"
#include "enginetest.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace enginetest;

namespace {

// Every member a tool could change, as text.
std::string Snapshot(const TMeasure& e) {
    std::ostringstream s;
    // Seventeen significant digits tell any two different doubles apart, so even a change in the
    // last bit of a coordinate alters the text.
    s.precision(17);
    const auto point = [&](const TImgPoint& p) {
        s << p.PixelX << ' ' << p.PixelY << ' ' << p.RealX << ' ' << p.RealY << ';';
    };
    s << e.Circles.size() << e.Points.size() << e.Arcs.size() << e.Ellipses.size() << e.RegressionLines.size()
      << e.LockPoints.size() << e.Rects.size() << e.PickedPoints.size() << '|';
    for (const auto& p : e.Points)
        point(p);
    for (const auto& p : e.LockPoints)
        point(p);
    point(e.WorkLine.StartPoint);
    point(e.WorkLine.EndPoint);
    point(e.WorkCircle.Center);
    s << e.WorkCircle.Radius << e.FitCircle.Radius << e.WorkEllipse.MA << e.FitEllipse.MA << e.WorkArc.Radius;
    point(e.WorkPoint);
    point(e.PickedPoint);
    s << e.Threshold << e.RoiLeft << e.RoiTop << e.RoiWidth << e.RoiHeight << e.LockCollecting << e.LockOn;
    s << e.GrayRoi.GetOriginX() << e.GrayRoi.GetWidth() << e.GrayRoi.GetHeight();
    // One letter per pixel, from its level modulo 16: level 0 gives 'a' and level 255 gives 'p',
    // so a flipped binary pixel shows up in the text.
    for (int y = 0; y < e.WorkImage.GetHeight(); ++y)
        for (int x = 0; x < e.WorkImage.GetWidth(); ++x)
            s << static_cast<char>('a' + *e.WorkImage.PixelAddress(x, y) % 16);
    return s.str();
}

} // namespace

TEST(Dispatch, CodesWithoutARoutineChangeNothing) {
    KzImageC24 frame;
    RenderBlock(frame, 64, 48, 0, 17, 14, 47, 34, 255);
    // Together with the codes in the table of the next test, this list covers 0 to 31; -5 stands
    // for the negative codes.
    for (const bool lock : {false, true})
        for (const int code : {0, 4, 12, 13, 14, 15, 16, 17, 18, 25, 26, 27, 28, 29, 30, 31, -5}) {
            TMeasure engine;
            Prepare(engine, 1, frame, 2, 2, 60, 44);
            engine.RunTool(); // some results to keep
            // Values are planted by hand after the first run, so a routine that clears or refits
            // them would be noticed. The lock flags also change only now, which lets code 1 fill
            // the results in plain mode first.
            engine.WorkCircle.Radius = 3;
            engine.PickedPoints.resize(2);
            engine.LockPoints.resize(1);
            engine.LockOn = lock;
            engine.LockCollecting = lock;
            engine.ToolCode = static_cast<std::int8_t>(code);
            const std::string before = Snapshot(engine);
            engine.RunTool();
            EXPECT_EQ(Snapshot(engine), before) << code;
        }
}

TEST(Dispatch, EachCodeReachesItsRoutine) {
    using M = TMeasure;
    // Only codes 2, 5, 6, 8, 9 and 10 have a separate locked routine; the other rows name the same
    // one twice, so lock mode must not change them.
    const struct {
        int code;
        M::TToolRoutine plain;
        M::TToolRoutine locked;
    } table[] = {
        {1, &M::PointInRectangle, &M::PointInRectangle},
        {2, &M::LineInRectangle, &M::LineInRectangleLocked},
        {3, &M::ArcInRectangle, &M::ArcInRectangle},
        {5, &M::CircleInRectangle, &M::CircleInRectangleLocked},
        {6, &M::EllipseInRectangle, &M::EllipseInRectangleLocked},
        {7, &M::ObjectOfPointMeasuring, &M::ObjectOfPointMeasuring},
        {8, &M::ObjectOfLineMeasuring, &M::ObjectOfLineMeasuringLocked},
        {9, &M::ObjectOfCircleMeasuring, &M::ObjectOfCircleLocked},
        {10, &M::ObjectOfEllipseMeasuring, &M::ObjectOfEllipseMeasuringLocked},
        {11, &M::ObjectOfCentroidMeasuring, &M::ObjectOfCentroidMeasuring},
        {19, &M::Run<&M::PickedPointsToPoint>, &M::Run<&M::PickedPointsToPoint>},
        {20, &M::Run<&M::PickedPointsToLine>, &M::Run<&M::PickedPointsToLine>},
        {21, &M::Run<&M::PickedPointsToCircle>, &M::Run<&M::PickedPointsToCircle>},
        {22, &M::PickedPointsToRectangle, &M::PickedPointsToRectangle},
        {23, &M::Run<&M::PickedPointsToEllipse>, &M::Run<&M::PickedPointsToEllipse>},
        {24, &M::Run<&M::PickedPointsToArc>, &M::Run<&M::PickedPointsToArc>},
    };
    for (const auto& row : table) {
        EXPECT_TRUE(M::RoutineFor(row.code, false) == row.plain) << row.code;
        EXPECT_TRUE(M::RoutineFor(row.code, true) == row.locked) << row.code;
    }
}

TEST(Dispatch, PointToolRunsPlainInLockMode) {
    KzImageC24 frame;
    RenderBlock(frame, 64, 48, 0, 17, 14, 47, 34, 255);
    TMeasure engine;
    engine.LockOn = true;
    engine.LockCollecting = true;
    Prepare(engine, 1, frame, 2, 2, 60, 44);
    engine.RunTool();
    // The block covers 47 - 17 = 30 by 34 - 14 = 20 pixels, and its border has 2 * (30 + 20) - 4 =
    // 96 pixels.
    EXPECT_EQ(engine.Points.size(), 96u);
    EXPECT_TRUE(engine.LockPoints.empty());
}

TEST(Engine, NewEngineHasItsInitialSettings) {
    TMeasure e;
    EXPECT_EQ(e.Calibration, nullptr);
    EXPECT_EQ(e.ToolCode, 0);
    EXPECT_TRUE(e.AutoThreshold);
    EXPECT_EQ(e.FixedThreshold, 125);
    EXPECT_EQ(e.ThresholdMode, -1);
    EXPECT_EQ(e.MinBlobArea, 20.0f);
    EXPECT_EQ(e.FitTolerance, 10.0);
    EXPECT_EQ(e.SamplingStep, 2);
    EXPECT_EQ(e.NoiseFilterMode, 1);
    EXPECT_EQ(e.Threshold, 128);
    EXPECT_EQ(e.DetectPixel, 8);
    EXPECT_TRUE(e.EdgeKind0On && e.EdgeKind1On);
    EXPECT_FALSE(e.PickToolOn || e.BinariseOn || e.FillToolOn || e.LockOn || e.LockCollecting ||
                 e.PickValid || e.ShowDetectSection || e.JxToolsOn);
    EXPECT_EQ(e.WorkLine.Name, "Line");
    EXPECT_EQ(e.FitEllipse.Name, "Ellipse");
    EXPECT_EQ(e.WorkRect.Name, "Rectangle");
    e.SetPickPosition(5, 6);
    EXPECT_TRUE(e.PickValid);
    EXPECT_EQ(e.PickX, 5);
    // Clearing only drops the valid flag: the coordinates keep their old values, so PickValid has
    // to be tested before they are used.
    e.ClearPickPosition();
    EXPECT_FALSE(e.PickValid);
    EXPECT_EQ(e.PickY, 6);
}
