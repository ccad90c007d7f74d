#pragma once
// The project file's text and the hand-off of the element list to the DXF writer of the exchange
// formats, which stands above the element model and registers itself here.

#include "resourcereturnmanager.h"

#include <functional>
#include <iosfwd>

// The project's text: the unit flag (1 inch, 0 millimetres), then every element's text form, one
// value a line, doubles with 12 significant digits in the classic locale. False when the stream
// failed (a value that is not finite fails it too).
bool WriteProject(std::ostream& out, bool inchUnits, const TResourceVector& elements);

// DXF unit codes.
constexpr int DxfUnitInch = 1;
constexpr int DxfUnitMillimetre = 4;

// Writes the DXF document of the supported elements to out: their local coordinates when local is
// true, else their global ones; false when it could not.
using DxfWriter =
    std::function<bool(const TResourceVector& elements, bool local, int unitCode, std::ostream& out)>;
// Installs the DXF writer; returns the previous one. Without one, no DXF file is written.
DxfWriter SetDxfWriter(DxfWriter writer);
