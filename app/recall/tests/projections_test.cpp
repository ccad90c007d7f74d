/*
 * Calls the projection functions directly, with no set or user interface: each test fills an
 * element, projects it with the inch flag off or on and checks the image record. For an inch part,
 * coordinates and lengths are multiplied by 25.4 and areas by its square, while angles pass
 * unchanged. The tests also pin down which marks travel with the record and which record fields
 * stay at zero. Points are checked through ExpectReal, which compares position, mark and name
 * together and wants the pixel fields at zero.
 */
#include "projections.h"

#include "arc.h"
#include "bspline.h"
#include "circle.h"
#include "ellipse.h"
#include "line.h"
#include "point2d.h"
#include "point2dcollect.h"
#include "rectangle.h"
#include "regressionline.h"

#include <gtest/gtest.h>

using namespace recall;

namespace {

constexpr double kTol = 1e-9;

void SetPoint(TPoint2D& p, double x, double y, bool mark = false) {
    p.GlobalX = x;
    p.GlobalY = y;
    p.RecallMark = mark;
}

// The mark defaults to false, so a call that leaves it out still asserts that the point is
// unmarked.
void ExpectReal(const TImgPoint& p, double x, double y, bool mark = false) {
    EXPECT_NEAR(p.RealX, x, kTol);
    EXPECT_NEAR(p.RealY, y, kTol);
    EXPECT_EQ(p.PixelX, 0);
    EXPECT_EQ(p.PixelY, 0);
    EXPECT_EQ(p.RealZ, 0);
    EXPECT_EQ(p.Marked, mark);
    EXPECT_EQ(p.Name, "Point");
}

TEST(ProjectionsTest, PointInBothUnits) {
    TPoint2D point;
    SetPoint(point, 12.5, 7.25, true);
    ExpectReal(ProjectPoint2D(point, false), 12.5, 7.25, true);
    SetPoint(point, 0.5, 0.25);
    ExpectReal(ProjectPoint2D(point, true), 12.7, 6.35);
}

TEST(ProjectionsTest, LineAndRegressionLineGiveTheSameLineRecord) {
    TLine line;
    SetPoint(line.StartPoint, 0, 0, true);
    SetPoint(line.EndPoint, 10, 0);
    // Given a place and a mark so that the record's zero, unmarked middle point proves it is not
    // copied. MaxShift below serves the same end for MaxDistance.
    SetPoint(line.MiddlePoint, 5, 0, true);
    line.Length = 10;
    line.RecallMark = true;
    TRegressionLine regression;
    SetPoint(regression.StartPoint, 0, 0, true);
    SetPoint(regression.EndPoint, 10, 0);
    regression.Length = 10;
    regression.RecallMark = true;
    regression.MaxShift = 3;
    // Both projections return a TImgLine, so one loop holds them to the same values.
    for (const TImgLine& r : {ProjectLine(line, false), ProjectRegressionLine(regression, false)}) {
        EXPECT_EQ(r.Name, "Line");
        EXPECT_TRUE(r.Marked);
        ExpectReal(r.StartPoint, 0, 0, true);
        ExpectReal(r.EndPoint, 10, 0);
        ExpectReal(r.MiddlePoint, 0, 0);
        EXPECT_EQ(r.Length, 10);
        EXPECT_EQ(r.MaxDistance, 0);
    }
    EXPECT_NEAR(ProjectLine(line, true).Length, 254, kTol);
}

TEST(ProjectionsTest, CircleLengthsAndAreaFollowTheUnit) {
    TCircle circle;
    SetPoint(circle.Center, 1, 2, true);
    circle.Radius = 1;
    circle.Diameter = 2;
    circle.Area = 3;
    circle.MaxRadius = 1.1;
    circle.Roundness = 0.1;
    const TImgCircle r = ProjectCircle(circle, true);
    ExpectReal(r.Center, 25.4, 50.8, true);
    EXPECT_NEAR(r.Radius, 25.4, kTol);
    EXPECT_NEAR(r.Diameter, 50.8, kTol);
    // An area takes the factor twice: 25.4 * 25.4 = 645.16, so 3 square inches give 1935.48 square
    // millimetres.
    EXPECT_NEAR(r.Area, 3 * 645.16, 1e-9);
    EXPECT_EQ(r.MaxRadius, 0);
    EXPECT_EQ(r.Deviation, 0);
    EXPECT_EQ(r.PixelRadius, 0);
}

TEST(ProjectionsTest, ArcKeepsItsAnglesAndLeavesMissingPointsZero) {
    TArc arc;
    SetPoint(arc.Center, 0, 0);
    arc.Radius = 0.5;
    arc.ArcLength = 1;
    arc.StartAngle = 10;
    arc.EndAngle = 100;
    arc.ArcAngle = 90;
    arc.RecallMark = true;
    TImgArc r = ProjectArc(arc, true);
    EXPECT_NEAR(r.Radius, 12.7, kTol);
    // No diameter was filled in above; the record's is twice the converted radius, 2 * 12.7.
    EXPECT_NEAR(r.Diameter, 25.4, kTol);
    EXPECT_NEAR(r.ArcLength, 25.4, kTol);
    // The angles must come through untouched even though this projection converts from inches.
    EXPECT_EQ(r.FirstPointAngle, 10);
    EXPECT_EQ(r.SecondPointAngle, 100);
    EXPECT_EQ(r.ArcAngle, 90);
    EXPECT_TRUE(r.Marked);
    for (const TImgPoint& p : r.ArcPoints)
        ExpectReal(p, 0, 0);

    // Until here the arc was given no points and the record's three had to stay at zero. Now each
    // has its own place, and only the middle one a mark, so a mix-up in order shows.
    arc.Points.resize(3);
    SetPoint(arc.Points[0], 1, 0);
    SetPoint(arc.Points[1], 0, 1, true);
    SetPoint(arc.Points[2], -1, 0);
    r = ProjectArc(arc, false);
    EXPECT_NEAR(r.Radius, 0.5, kTol);
    ExpectReal(r.ArcPoints[0], 1, 0);
    ExpectReal(r.ArcPoints[1], 0, 1, true);
    ExpectReal(r.ArcPoints[2], -1, 0);
}

TEST(ProjectionsTest, EllipsePointsCarryTheirOwnMarks) {
    TEllipse ellipse;
    SetPoint(ellipse.Center, 1, 1);
    SetPoint(ellipse.FitCenter, 2, 2);
    for (int i = 0; i < 4; ++i)
        SetPoint(ellipse.AxisEnds[i], i, -i, i == 3);
    // MA and MB differ, so exchanging them would fail in either unit.
    ellipse.MA = 2;
    ellipse.MB = 1;
    ellipse.FocalDistance = std::sqrt(3.0);
    ellipse.Area = 6;
    ellipse.Angle = 0.3;
    for (bool inch : {false, true}) {
        // One factor serves both passes: u for lengths and u * u for the area, so 6 becomes
        // 3870.96 in the inch pass.
        const double u = inch ? 25.4 : 1;
        const TImgEllipse r = ProjectEllipse(ellipse, inch);
        ExpectReal(r.Center, u, u);
        ExpectReal(r.FitCenter, 2 * u, 2 * u);
        for (int i = 0; i < 4; ++i)
            ExpectReal(r.AxisPoints[i], i * u, -i * u, i == 3);
        EXPECT_NEAR(r.MA, 2 * u, kTol);
        EXPECT_NEAR(r.MB, u, kTol);
        EXPECT_NEAR(r.FocalDistance, std::sqrt(3.0) * u, kTol);
        EXPECT_NEAR(r.Area, 6 * u * u, 1e-9);
        EXPECT_EQ(r.Angle, 0.3);
        EXPECT_EQ(r.PixelMA, 0);
    }
}

TEST(ProjectionsTest, RectangleDropsItsMarkAndHoldsHeightBeforeWidth) {
    TRectangle rectangle;
    // Every input point and corner is marked here, yet the record's must all come out unmarked,
    // unlike the points of the other kinds.
    for (int i = 0; i < 5; ++i)
        SetPoint(rectangle.InputPoints[i], i, 0, true);
    for (int i = 0; i < 4; ++i)
        SetPoint(rectangle.Corners[i], 0, i, true);
    rectangle.Width = 3;
    rectangle.Height = 2;
    rectangle.RecallMark = true;
    const TImgRect r = ProjectRectangle(rectangle, false);
    EXPECT_FALSE(r.Marked);
    for (int i = 0; i < 5; ++i)
        ExpectReal(r.InputPoints[i], i, 0);
    for (int i = 0; i < 4; ++i)
        ExpectReal(r.Corners[i], 0, i);
    EXPECT_EQ(r.Height, 2);
    EXPECT_EQ(r.Width, 3);
}

TEST(ProjectionsTest, SplineAndCollectionCarryTheirPointsOnly) {
    TBSpline spline;
    spline.SetPointCount(2);
    SetPoint(spline.GetPoints()[0], 1, 2, true);
    SetPoint(spline.GetPoints()[1], 3, 4);
    spline.CurvePoints.resize(3);
    // Only the last of three curve points is set, so the check at index 2 covers both the count
    // and the order.
    SetPoint(spline.CurvePoints[2], 5, 6, true);
    spline.ControlPoints.resize(4);
    spline.Knots = {0, 0, 1, 1};
    spline.RecallMark = true;
    const TImgBSpline s = ProjectBSpline(spline, false);
    EXPECT_FALSE(s.Marked);
    ASSERT_EQ(s.InputPoints.size(), 2u);
    ExpectReal(s.InputPoints[0], 1, 2, true);
    ASSERT_EQ(s.CurvePoints.size(), 3u);
    ExpectReal(s.CurvePoints[2], 5, 6, true);

    TPoint2DCollect collection;
    TImgPointGroup work;
    // Seven leftover points in the work group: projecting an empty collection must clear them, not
    // hand them on.
    work.Points.resize(7);
    TImgPointGroup g = ProjectPoint2DCollect(collection, false, work);
    EXPECT_EQ(g.Name, "PointGroup");
    EXPECT_TRUE(g.Points.empty());
    EXPECT_TRUE(work.Points.empty());
    ASSERT_TRUE(collection.SetCount(2));
    SetPoint(collection.GetPoints()[1], 0.5, 1, true);
    collection.RecallMark = true;
    g = ProjectPoint2DCollect(collection, true, work);
    EXPECT_FALSE(g.Marked);
    ASSERT_EQ(g.Points.size(), 2u);
    ExpectReal(g.Points[1], 12.7, 25.4, true);
    // The work group ends up with this collection's two points, so its content lasts only until
    // the next projection that uses it.
    EXPECT_EQ(work.Points.size(), 2u);
}

} // namespace
