#pragma once
// Office files are UTF-8 XML: a byte sequence that is not UTF-8 (a name from an old Big5 file)
// would make the part unreadable, so such bytes become U+FFFD.

#include <string>
#include <string_view>

namespace tavro::office {

std::string ValidUtf8(std::string_view text);

} // namespace tavro::office
