#pragma once
// A measuring interaction wired for element recall as the main window wires it: a calibration of
// 100 pixels per millimetre (so the snap distance of 10 pixels is 0.1 mm), a measuring set
// without controls, the combination collection and a counter card for the inch flag. Elements
// are placed in machine millimetres and picked at stage positions.

#include "arc.h"
#include "autoinspection.h"
#include "bspline.h"
#include "calibrate.h"
#include "circle.h"
#include "combineimageelement.h"
#include "ellipse.h"
#include "geometricset.h"
#include "line.h"
#include "measureui.h"
#include "point2d.h"
#include "point2dcollect.h"
#include "rectangle.h"
#include "regressionline.h"
#include "testcounter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace recalltest {

inline TImgPoint At(double x, double y) {
    TImgPoint p;
    p.RealX = x;
    p.RealY = y;
    return p;
}

inline void Place(TPoint2D& p, double x, double y) {
    p.GlobalX = x;
    p.GlobalY = y;
}

inline std::unique_ptr<TPoint2D> MakePoint(double x, double y) {
    auto point = std::make_unique<TPoint2D>();
    Place(*point, x, y);
    return point;
}

template <class Line = TLine> std::unique_ptr<Line> MakeLine(double x1, double y1, double x2, double y2) {
    auto line = std::make_unique<Line>();
    Place(line->StartPoint, x1, y1);
    Place(line->EndPoint, x2, y2);
    line->UpdateLengthAndDeltas();
    return line;
}

inline std::unique_ptr<TCircle> MakeCircle(double x, double y, double r) {
    auto circle = std::make_unique<TCircle>();
    Place(circle->Center, x, y);
    circle->Radius = r;
    circle->Diameter = 2 * r;
    return circle;
}

// Centre (x, y), defining points at 0, 90 and 180 degrees.
inline std::unique_ptr<TArc> MakeArc(double x, double y, double r) {
    auto arc = std::make_unique<TArc>();
    Place(arc->Center, x, y);
    arc->Points.resize(3);
    Place(arc->Points[0], x + r, y);
    Place(arc->Points[1], x, y + r);
    Place(arc->Points[2], x - r, y);
    arc->Radius = r;
    return arc;
}

// Axes along X (a) and Y (b).
inline std::unique_ptr<TEllipse> MakeEllipse(double x, double y, double a, double b) {
    auto ellipse = std::make_unique<TEllipse>();
    Place(ellipse->Center, x, y);
    Place(ellipse->AxisEnds[0], x + a, y);
    Place(ellipse->AxisEnds[1], x - a, y);
    Place(ellipse->AxisEnds[2], x, y + b);
    Place(ellipse->AxisEnds[3], x, y - b);
    ellipse->MA = a;
    ellipse->MB = b;
    return ellipse;
}

inline std::unique_ptr<TPoint2DCollect> MakeCollection() {
    auto collection = std::make_unique<TPoint2DCollect>();
    collection->SetCount(2);
    Place(collection->GetPoints()[1], 1, 1);
    return collection;
}

// Every recall mark of an element: its own and those of its member points.
inline std::vector<bool*> MarksOf(TElement& element) {
    std::vector<bool*> marks{&element.RecallMark};
    if (auto* line = dynamic_cast<TLine*>(&element))
        marks.insert(marks.end(), {&line->StartPoint.RecallMark, &line->EndPoint.RecallMark,
                                   &line->MiddlePoint.RecallMark});
    if (auto* curve = dynamic_cast<TCentredCurve*>(&element)) {
        marks.push_back(&curve->Center.RecallMark);
        for (TPoint2D& p : curve->Points)
            marks.push_back(&p.RecallMark);
    }
    if (auto* collection = dynamic_cast<TPoint2DCollect*>(&element))
        for (int i = 0; i < collection->GetCount(); ++i)
            marks.push_back(&collection->GetPoints()[i].RecallMark);
    if (auto* ellipse = dynamic_cast<TEllipse*>(&element)) {
        marks.insert(marks.end(), {&ellipse->Center.RecallMark, &ellipse->FitCenter.RecallMark});
        for (TPoint2D& p : ellipse->AxisEnds)
            marks.push_back(&p.RecallMark);
    }
    return marks;
}

inline int MarksOn(TElement& element) {
    int n = 0;
    for (const bool* mark : MarksOf(element))
        n += *mark ? 1 : 0;
    return n;
}

class Recall : public ::testing::Test {
protected:
    Recall() {
        const double a[6] = {0.01, 0, 0, 0, -0.01, 0};
        for (int i = 0; i < 6; ++i)
            calibration.CoeffLinear(i, 0) = a[i];
        ui.Calibrate = &calibration;
        ui.SetGeometricSet(&set);
        ui.Combination = &combination;
        ui.CounterCard = &counter;
    }

    template <class Element> int Add(std::unique_ptr<Element> element) {
        set.Elements.push_back(std::move(element));
        return static_cast<int>(set.Elements.size()) - 1;
    }
    template <class Element = TElement> Element& ElementAt(int index) {
        return dynamic_cast<Element&>(*set.ElementAt(index));
    }
    int Count() const { return static_cast<int>(set.Elements.size()); }
    // A press of the main window's handler: the pick joins the collection, and a second one
    // finishes the combination.
    void Pick(int index, double x, double y) {
        ui.AddElementToCombination(index, false, At(x, y));
        if (combination.Count() >= 2) ui.FinishCombination();
    }
    void PickTwice(int index, const TImgPoint& first, const TImgPoint& second) {
        Pick(index, first.RealX, first.RealY);
        Pick(index, second.RealX, second.RealY);
    }
    // The main window switches both units together.
    void Inch() {
        counter.InchUnits = true;
        set.InchUnits = true;
    }

    TCalibrate calibration;
    TGeometricSet set;
    TCombineImageElement combination;
    TTestCounter counter;
    TMeasureUI ui;
};

} // namespace recalltest
