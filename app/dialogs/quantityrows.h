#pragma once
// The content grid of the tolerance dialog without its window: which quantity each grid row of an
// element kind shows (label, measured value, tolerance record), and how a committed cell is
// written into its record. The painter, the key filter and the commit all read these rows, so a
// row's label, value and record never part.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TElement;
class TStandardValue_Tolerance;

struct TQuantityRow {
    std::string Label;
    double Value = 0.0;
    // Null for the count rows of a B-spline or a point cloud, which show Text in column 1 and take
    // no typing.
    TStandardValue_Tolerance* Record = nullptr;
    std::string Text;
};

// The grid's quantity rows of the element (grid row 1 first), labels in the interface language;
// empty for a kind the grid does not know. Values are the ones the result table shows (part
// coordinates, angles in degrees).
std::vector<TQuantityRow> QuantityRows(TElement& element);

// The number of a cell or edit box: finite, classic locale, nothing else in the text; empty for an
// empty, sign-only or malformed text.
std::optional<double> ParseQuantityNumber(std::string_view text);

// The grid columns that take typing.
constexpr int NominalColumn = 2;
constexpr int UpperColumn = 3;
constexpr int LowerColumn = 4;

// The lower tolerance as the grid shows it: the distance below the nominal with its minus sign
// ("-0.005"), a lower limit above the nominal with a plus.
std::string LowerToleranceText(double lowerTol);

// Writes the committed text of the nominal, upper or lower tolerance column into the record of a
// quantity measured at value, and judges it again by the record's own evaluation (limits from
// the nominal and tolerances; value and limits compared as the display shows them). The upper
// tolerance keeps the sign typed; the lower one is how far below the nominal the limit lies,
// typed with its minus sign as the grid shows it or without (-0.005 and 0.005 alike). A text that is no
// number unsets what the column writes (the nominal falls back to the value). A commit whose numbers would
// not stay finite changes nothing. Other columns change nothing.
void CommitQuantityText(int column, std::string_view text, double value, TStandardValue_Tolerance& record);
