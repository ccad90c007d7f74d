#pragma once
// A part with one element of every type the project file holds, as the measuring set makes them:
// the tests that must reach every kind and the fuzzing seeds build the same part. Free of the test
// framework, so that the seed program can use it.

#include "depth.h"
#include "geometricset.h"
#include "imagerecords.h"
#include "line.h"
#include "parallelline.h"
#include "point2d.h"
#include "twolinecrosspoint.h"

#include <memory>

namespace oneofeach {

inline TImgPoint At(double x, double y) {
    TImgPoint point;
    point.RealX = x;
    point.RealY = y;
    return point;
}

} // namespace oneofeach

// One element of every type, with a tolerance, a datum, a renumbered and an unticked element
// among them, appended to the set; false, with the part cut short, when the set refused one of them.
inline bool AddOneOfEachKind(TGeometricSet& target) {
    using oneofeach::At;
    TImgPoint point = At(10.125, -3.5);
    if (!target.AddImageElement(point)) return false;
    auto& p = dynamic_cast<TPoint2D&>(*target.Elements.back());
    p.XTolerance().NominalSet = true;
    p.XTolerance().Nominal = 10.1;
    p.XTolerance().UpperSet = p.XTolerance().LowerSet = true;
    p.XTolerance().UpperTol = 0.05;
    p.XTolerance().LowerTol = 0.02;
    p.Number = 7;
    p.Checked = false;

    TImgLine line;
    line.StartPoint = At(1.0 / 3, 2);
    line.EndPoint = At(40, 2.5);
    if (!target.AddImageElement(line)) return false;
    auto& l = dynamic_cast<TLine&>(*target.Elements.back());
    l.Tolerances[TLine::ParallelismRecord].HasDatum = true;
    l.Tolerances[TLine::ParallelismRecord].DatumIndex = 0;

    TImgCircle circle;
    circle.Center = At(-4, 7.5);
    circle.Radius = 2.5;
    circle.Diameter = 5;
    circle.Area = 19.634954084936;
    circle.MaxRadius = 2.51;
    circle.MinRadius = 2.49;
    if (!target.AddImageElement(circle)) return false;

    TImgRect rect;
    const double xs[] = {0, 5, -1, 3, 9}, ys[] = {10, 10, 6, 0, 4};
    for (int i = 0; i < 5; ++i)
        rect.InputPoints[i] = At(xs[i], ys[i]);
    const double cx[] = {-1, -1, 9, 9}, cy[] = {10, 0, 0, 10};
    for (int k = 0; k < 4; ++k)
        rect.Corners[k] = At(cx[k], cy[k]);
    rect.Width = rect.Height = 10;
    if (!target.AddImageElement(rect)) return false;

    TImgRegressionLine regression;
    regression.Line.StartPoint = At(0, 1);
    regression.Line.EndPoint = At(6, 4);
    regression.InputPoints = {At(0, 1), At(2, 2.1), At(4, 2.9), At(6, 4)};
    regression.MaxShift = 0.1;
    if (!target.AddImageElement(regression)) return false;

    TImgArc arc;
    arc.Center = At(0, 0);
    arc.ArcPoints = {At(3, 0), At(0, 3), At(-3, 0)};
    arc.Radius = 3;
    arc.Diameter = 6;
    arc.FirstPointAngle = 0;
    arc.SecondPointAngle = 180;
    arc.ArcAngle = 180;
    arc.ArcLength = 9.42477796077;
    if (!target.AddImageElement(arc)) return false;

    TImgPointGroup group;
    group.Points = {At(1, 1), At(2, 4), At(1e-7, 123456.789)};
    if (!target.AddImageElement(group)) return false;

    // From an image result: saved without knots.
    TImgBSpline spline;
    spline.InputPoints = {At(0, 0), At(5, 2), At(10, -1), At(15, 3)};
    spline.CurvePoints = spline.InputPoints;
    if (!target.AddImageElement(spline)) return false;

    auto cross = std::make_unique<TTwoLineCrossPoint>();
    const TLine first = TLine::Between(0, 0, 10, 10), second = TLine::Between(0, 10, 10, 0);
    if (!cross->Intersect(first, second)) return false;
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
    ellipse.Center = ellipse.FitCenter = At(10, 5);
    ellipse.MA = 2;
    ellipse.MB = 1;
    ellipse.Area = 2 * 3.1415926535;
    if (!target.AddImageElement(ellipse)) return false;
    return true;
}
