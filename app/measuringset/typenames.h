#pragma once
// The text that names an element's type in the interface language, as the element tree shows it.

#include <string>

// The text for a type name (TElement::GetName) in the current language, read at the moment of
// the call; empty for a name without a text.
std::string ElementTypeText(const std::string& typeName);
