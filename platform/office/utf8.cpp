/*
 * Copies each valid UTF-8 sequence unchanged; a byte that begins none becomes one U+FFFD, and
 * reading resumes at the very next byte.
 */
#include "utf8.h"

#include "textio.h"

namespace tavro::office {

std::string ValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = Utf8SequenceAt(text, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

} // namespace tavro::office
