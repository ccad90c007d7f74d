#include "typenames.h"

#include "geometricset.h"
#include "kdmessage.h"

#include <array>

namespace {

struct TTypeText {
    const char* TypeName;
    int MessageIndex; // -1: the fixed text
    const char* FixedText;
};

// The texts the element classes put on their own tree nodes, so a rebuilt label reads as the
// first one did.
constexpr std::array<TTypeText, 12> kTypeTexts{{
    {"Point2D", 2000, nullptr},
    {"Line", 2001, nullptr},
    {"TwoLineCrossPoint", 2004, nullptr},
    {"Circle", 2008, nullptr},
    {"Arc", 2015, nullptr},
    {"Point2DCollect", 2022, nullptr},
    {"BSpline", 2024, nullptr},
    {"RegressionLine", 2027, nullptr},
    {"ParallelLine", 2032, nullptr},
    {"Depth", 2069, nullptr},
    {"Ellipse", 2070, nullptr},
    {"Rectangle", -1, " Rectangle"}, // the same in every language
}};

} // namespace

std::string ElementTypeText(const std::string& typeName) {
    for (const TTypeText& row : kTypeTexts)
        if (typeName == row.TypeName)
            return row.MessageIndex < 0 ? row.FixedText : MessageTable().Text(row.MessageIndex);
    return {};
}

std::string TGeometricSet::GetElementTypeText(int index) const {
    const TElement* element = ElementAt(index);
    return element ? ElementTypeText(element->GetName()) : std::string();
}
