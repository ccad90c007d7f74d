#pragma once
// Number formatting with the rules of the original class library, so that shown values and the
// tolerance judgements made on them agree digit for digit with what operators are used to.

#include <string>
#include <string_view>

namespace tavro {

// Formats value by a pattern of '0' (digit), '#' (optional digit), '.' (decimal point) and ','
// (thousands grouping); other characters and quoted text are copied. The value is first taken to
// 15 significant digits, then rounded half away from zero to the pattern's decimals. The decimal
// point is always '.', whatever the process locale.
std::string FormatFloat(std::string_view pattern, double value);

// General format with up to 15 significant digits ("0.1", "1E-5", "1.5E15").
std::string FloatToStr(double value);

} // namespace tavro
