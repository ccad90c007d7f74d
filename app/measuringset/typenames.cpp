/*
 * Turns an element's type name into display text: a negative TypeText selects the kind's
 * FixedText, otherwise it indexes the message table; unknown names and missing elements give an
 * empty string.
 */
#include "typenames.h"

#include "elementkinds.h"
#include "geometricset.h"
#include "kdmessage.h"

std::string ElementTypeText(const std::string& typeName) {
    const TElementKind* kind = KindOfType(typeName);
    if (!kind) return {};
    return kind->TypeText < 0 ? kind->FixedText : MessageTable().Text(kind->TypeText);
}

std::string TGeometricSet::GetElementTypeText(int index) const {
    const TElement* element = ElementAt(index);
    return element ? ElementTypeText(element->GetName()) : std::string();
}
