#pragma once
// The element layer's kinds: which record the layer draws an element from, by its type name (a
// regression line as the line through its ends). The layer, the key it is kept by and the boxes
// it is culled by take the records from here alike, so the key holds what the drawing reads and
// each box bounds what it maps.

#include "measureui.h"

#include "arc.h"
#include "bspline.h"
#include "circle.h"
#include "ellipse.h"
#include "line.h"
#include "point2d.h"
#include "point2dcollect.h"
#include "rectangle.h"
#include "regressionline.h"

#include <string>

namespace overlay {

// Calls visit with the element's record (a TImgLine, TImgCircle, TImgRect, TImgPoint, TImgArc,
// TImgEllipse, TImgBSpline or TImgPointGroup, which visit may change); false, visit not called,
// for a kind the layer does not draw or an element not of the class its name says.
template <typename Visit> bool VisitElementRecord(TMeasureUI& ui, const TElement& element, Visit&& visit) {
    const std::string name = element.GetName();
    if (name == "Line" || name == "RegressionLine") {
        const auto* line = dynamic_cast<const TLine*>(&element);
        if (!line) return false;
        TImgLine record = ui.ProjectLine(line);
        visit(record);
    } else if (name == "Circle") {
        const auto* circle = dynamic_cast<const TCircle*>(&element);
        if (!circle) return false;
        TImgCircle record = ui.ProjectCircle(circle);
        visit(record);
    } else if (name == "Rectangle") {
        const auto* rectangle = dynamic_cast<const TRectangle*>(&element);
        if (!rectangle) return false;
        TImgRect record = ui.ProjectRectangle(rectangle);
        visit(record);
    } else if (name == "Point2D") {
        const auto* point = dynamic_cast<const TPoint2D*>(&element);
        if (!point) return false;
        TImgPoint record = ui.ProjectPoint2D(point);
        visit(record);
    } else if (name == "Arc") {
        const auto* arc = dynamic_cast<const TArc*>(&element);
        if (!arc) return false;
        TImgArc record = ui.ProjectArc(arc);
        visit(record);
    } else if (name == "Ellipse") {
        const auto* ellipse = dynamic_cast<const TEllipse*>(&element);
        if (!ellipse) return false;
        TImgEllipse record = ui.ProjectEllipse(ellipse);
        visit(record);
    } else if (name == "BSpline") {
        const auto* spline = dynamic_cast<const TBSpline*>(&element);
        if (!spline) return false;
        TImgBSpline record = ui.ProjectBSpline(spline);
        visit(record);
    } else if (name == "Point2DCollect") {
        const auto* collection = dynamic_cast<const TPoint2DCollect*>(&element);
        if (!collection) return false;
        TImgPointGroup record = ui.ProjectPoint2DCollect(collection);
        visit(record);
    } else {
        return false;
    }
    return true;
}

} // namespace overlay
