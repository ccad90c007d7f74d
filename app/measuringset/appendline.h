#pragma once
// The last steps of the constructions whose result is a segment held in a working instance of
// a class derived from TLine: a new plain line with the segment's ends is appended to the set.

class TCanvas;
class TGeometricSet;
class TLine;

// A new line through work's Create carrying work's start and end points, with its middle point,
// length and extents, in pixels through the set's grid, its real box, drawn on canvas when there
// is one, appended to the set's list. False, with nothing appended, when the set is missing,
// Create gives no line, or its length would not be finite.
bool AppendLineCopy(const TLine& work, TCanvas* canvas, TGeometricSet* set);
