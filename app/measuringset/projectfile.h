#pragma once
// The project file's text and the hand-off of the element list to the DXF writer of the exchange
// formats, which stands above the element model and registers itself here.

#include "resourcereturnmanager.h"

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

// The project's text: the unit flag (1 inch, 0 millimetres), then every element's text form, one
// value a line, doubles with 12 significant digits (or the precision given) in the classic locale.
// False when the stream failed (a value that is not finite fails it too).
bool WriteProject(std::ostream& out, bool inchUnits, const TResourceVector& elements, int precision = 12);

// The first line: the unit flag, then the count of the elements that follow in blanks (a blank and
// 32 binary digits, a tab for 1 and a blank for 0), which every reader of the format skips as
// white space, so a file cut short between elements can be told from a whole one.
std::string ProjectUnitLine(bool inchUnits, std::size_t elements);
// The count that a first line's blanks hold; none for a file written before they did.
std::optional<std::size_t> ProjectElementCount(std::string_view text);

// How far a project's load has come, for a window above the model to show while the load holds
// the user-interface thread. The load tells it only when the whole percent grows, at most once an
// element read or drawn; it must run no events, so that nothing reaches a part half read.
class TReadProgress {
public:
    virtual ~TReadProgress() = default;
    // 0 to 100: the file's text read, then the part read drawn; told first when the elements
    // begin, 100 when the load is done.
    virtual void Progress(int percent) = 0;
    // The load ended, whole or not; comes before any message about the file.
    virtual void Ended() = 0;
};
// The percents of a load that reading the text takes; drawing the part read takes the rest (about
// two thirds of a large part's load).
constexpr int ProjectReadShare = 35;

// DXF unit codes.
constexpr int DxfUnitInch = 1;
constexpr int DxfUnitMillimetre = 4;

// Writes the DXF document of the supported elements to out: their local coordinates when local is
// true, else their global ones; false when it could not.
using DxfWriter =
    std::function<bool(const TResourceVector& elements, bool local, int unitCode, std::ostream& out)>;
// Installs the DXF writer; returns the previous one. Without one, no DXF file is written.
DxfWriter SetDxfWriter(DxfWriter writer);
