#pragma once
// What the constructed elements share: positions as the crossings give them, and the last steps of
// the add-to-set sequence, where a new element of the working instance's class is shaped, drawn
// and appended.

#include "crossings.h"
#include "geometricset.h"
#include "point2d.h"

#include <memory>

class TCanvas;
class TLine;

// Message text index in a modal box with the table's caption and an OK button: the tools' and
// the constructions' messages.
void ShowTableMessage(int index);

// A default point at a global position, as the crossings give their points.
TPoint2D GlobalPoint(double x, double y);

// first and second := the pair's first and second crossing, only their global X and Y written.
void TakeCrossings(const TCrossingPair& pair, TPoint2D& first, TPoint2D& second);

// A new element through work's Create, shaped by shape in the set's view, drawn on canvas when
// there is one and appended to the set's list. False, with nothing appended, when Create gives no
// T or shape refuses it.
template <class T, class Shape>
bool AppendShaped(const T& work, TCanvas* canvas, TGeometricSet& set, Shape shape) {
    // The set's scale converts and draws the new element, whoever calls.
    const TGeometricSet::TViewScope scope(set);
    std::unique_ptr<TElement> created = work.Create();
    auto* element = dynamic_cast<T*>(created.get());
    if (!element || !shape(*element)) return false;
    set.AppendNewElement(std::move(created), canvas);
    return true;
}

// A new point of point's class carrying only its global X and Y, in pixels through the set's
// grid; secondProduct marks it as the second result of its construction.
bool AppendCrossingPoint(const TPoint2D& point, TCanvas* canvas, TGeometricSet& set,
                         bool secondProduct = false);

// For the constructions whose result is a segment held in a working instance of a class derived
// from TLine: a new line through work's Create carrying work's start and end points, with its
// middle point, length and extents, in pixels through the set's grid. False, with nothing
// appended, also when the set is missing or the line's length would not be finite.
// secondProduct marks it as the second result of its construction.
bool AppendLineCopy(const TLine& work, TCanvas* canvas, TGeometricSet* set, bool secondProduct = false);
