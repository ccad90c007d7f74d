#pragma once
// A part with one element of every type the project file holds, shared by the tests that must
// reach every kind.

#include "geometricset.h"
#include "setbench.h"

#include <gtest/gtest.h>

#include <memory>

// One element of every type, with a tolerance, a datum, a renumbered and an unticked element
// among them.
inline void AddOneOfEach(TGeometricSet& target) {
    TImgPoint point = RealPoint(10.125, -3.5);
    ASSERT_TRUE(target.AddImageElement(point));
    auto& p = dynamic_cast<TPoint2D&>(*target.Elements.back());
    p.XTolerance.NominalSet = true;
    p.XTolerance.Nominal = 10.1;
    p.XTolerance.UpperSet = p.XTolerance.LowerSet = true;
    p.XTolerance.UpperTol = 0.05;
    p.XTolerance.LowerTol = 0.02;
    p.Number = 7;
    p.Checked = false;

    TImgLine line;
    line.StartPoint = RealPoint(1.0 / 3, 2);
    line.EndPoint = RealPoint(40, 2.5);
    ASSERT_TRUE(target.AddImageElement(line));
    auto& l = dynamic_cast<TLine&>(*target.Elements.back());
    l.Tolerances[TLine::ParallelismRecord].HasDatum = true;
    l.Tolerances[TLine::ParallelismRecord].DatumIndex = 0;

    TImgCircle circle;
    circle.Center = RealPoint(-4, 7.5);
    circle.Radius = 2.5;
    circle.Diameter = 5;
    circle.Area = 19.634954084936;
    circle.MaxRadius = 2.51;
    circle.MinRadius = 2.49;
    ASSERT_TRUE(target.AddImageElement(circle));

    TImgRect rect;
    const double xs[] = {0, 5, -1, 3, 9}, ys[] = {10, 10, 6, 0, 4};
    for (int i = 0; i < 5; ++i)
        rect.InputPoints[i] = RealPoint(xs[i], ys[i]);
    const double cx[] = {-1, -1, 9, 9}, cy[] = {10, 0, 0, 10};
    for (int k = 0; k < 4; ++k)
        rect.Corners[k] = RealPoint(cx[k], cy[k]);
    rect.Width = rect.Height = 10;
    ASSERT_TRUE(target.AddImageElement(rect));

    TImgRegressionLine regression;
    regression.Line.StartPoint = RealPoint(0, 1);
    regression.Line.EndPoint = RealPoint(6, 4);
    regression.InputPoints = {RealPoint(0, 1), RealPoint(2, 2.1), RealPoint(4, 2.9), RealPoint(6, 4)};
    regression.MaxShift = 0.1;
    ASSERT_TRUE(target.AddImageElement(regression));

    TImgArc arc;
    arc.Center = RealPoint(0, 0);
    arc.ArcPoints = {RealPoint(3, 0), RealPoint(0, 3), RealPoint(-3, 0)};
    arc.Radius = 3;
    arc.Diameter = 6;
    arc.FirstPointAngle = 0;
    arc.SecondPointAngle = 180;
    arc.ArcAngle = 180;
    arc.ArcLength = 9.42477796077;
    ASSERT_TRUE(target.AddImageElement(arc));

    TImgPointGroup group;
    group.Points = {RealPoint(1, 1), RealPoint(2, 4), RealPoint(1e-7, 123456.789)};
    ASSERT_TRUE(target.AddImageElement(group));

    // From an image result: saved without knots.
    TImgBSpline spline;
    spline.InputPoints = {RealPoint(0, 0), RealPoint(5, 2), RealPoint(10, -1), RealPoint(15, 3)};
    spline.CurvePoints = spline.InputPoints;
    ASSERT_TRUE(target.AddImageElement(spline));

    auto cross = std::make_unique<TTwoLineCrossPoint>();
    const TLine first = TLine::Between(0, 0, 10, 10), second = TLine::Between(0, 10, 10, 0);
    ASSERT_TRUE(cross->Intersect(first, second));
    cross->Update(first, second);
    cross->AngleMode = 3;
    cross->ComputeAngle();
    target.Elements.push_back(std::move(cross));

    auto pair = std::make_unique<TParallelLine>(TLine::Between(0, 0, 10, 0), TLine::Between(2, 3, 8, 3.2));
    pair->Tolerances[TParallelLine::MinLengthRecord].UpperSet = true;
    pair->Tolerances[TParallelLine::MinLengthRecord].UpperTol = 0.125;
    pair->GlobalToPixel(&target.Grid);
    target.Elements.push_back(std::move(pair));

    auto depth = std::make_unique<TDepth>();
    depth->StartPoint.GlobalX = depth->StartPoint.GlobalY = 2;
    depth->EndPoint.GlobalX = depth->EndPoint.GlobalY = 3;
    depth->UpdateLengthAndDeltas();
    depth->FirstHeight = 1.25;
    depth->SecondHeight = -0.75;
    depth->UpdateDepth();
    target.Elements.push_back(std::move(depth));

    TImgEllipse ellipse;
    ellipse.Center = ellipse.FitCenter = RealPoint(10, 5);
    ellipse.MA = 2;
    ellipse.MB = 1;
    ellipse.Area = 2 * 3.1415926535;
    ASSERT_TRUE(target.AddImageElement(ellipse));
}
