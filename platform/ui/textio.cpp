#include "textio.h"

#include <charconv>
#include <cmath>
#include <locale>
#include <optional>
#include <sstream>

namespace tavro {
namespace {

bool Fail(std::istream& in) {
    in.setstate(std::ios::failbit);
    return false;
}

// Where the digits of a number word start: past one leading '+', which from_chars does not take.
// Null for a word with a sign after its sign ("+-5", "++5"), which is malformed.
const char* NumberStart(std::string_view word) {
    const char* first = word.data();
    const char* last = first + word.size();
    if (first == last || *first != '+') return first;
    ++first;
    return first != last && (*first == '+' || *first == '-') ? nullptr : first;
}

template <typename T> bool ReadInteger(std::istream& in, T& out) {
    std::string word;
    if (!ReadWord(in, word)) return false;
    const char* first = NumberStart(word);
    const char* last = word.data() + word.size();
    if (!first) return Fail(in);
    T value{};
    auto res = std::from_chars(first, last, value);
    if (res.ec != std::errc() || res.ptr != last) return Fail(in);
    out = value;
    return true;
}

} // namespace

namespace {

// White space of the classic locale.
bool IsClassicSpace(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

bool ReadWord(std::istream& in, std::string& out) {
    std::string word;
    std::streambuf* buffer = in.rdbuf();
    // The files are read in the classic locale: its white space is known, and the word is taken
    // straight from the buffer rather than through a sentry and the locale's facets per word.
    if (!in.good() || !buffer || in.width() != 0 || in.getloc() != std::locale::classic()) {
        if (!(in >> word)) return false;
        out = std::move(word);
        return true;
    }
    using Traits = std::char_traits<char>;
    int c = Traits::eof();
    // A file buffer throws when the read itself fails (a folder, an I/O error); the stream's own
    // extraction would catch that and set badbit, so this does too.
    try {
        c = buffer->sgetc();
        while (c != Traits::eof() && IsClassicSpace(c))
            c = buffer->snextc();
        while (c != Traits::eof() && !IsClassicSpace(c)) {
            word.push_back(Traits::to_char_type(c));
            c = buffer->snextc();
        }
    } catch (...) {
        in.setstate(std::ios::badbit);
        return false;
    }
    if (c == Traits::eof())
        in.setstate(word.empty() ? std::ios::eofbit | std::ios::failbit : std::ios::eofbit);
    if (word.empty()) return false;
    out = std::move(word);
    return true;
}

bool ParseNumber(std::string_view text, double& out) {
    const char* first = NumberStart(text);
    const char* last = text.data() + text.size();
    if (!first) return false;
    double value = 0;
    auto res = std::from_chars(first, last, value, std::chars_format::general);
    if (res.ec != std::errc() || res.ptr != last || !std::isfinite(value)) return false;
    out = value;
    return true;
}

bool ReadNumber(std::istream& in, double& out) {
    std::string word;
    if (!ReadWord(in, word)) return false;
    return ParseNumber(word, out) || Fail(in);
}

bool ReadNumber(std::istream& in, float& out) {
    double value = 0;
    if (!ReadNumber(in, value)) return false;
    if (std::fabs(value) > 3.4028234663852886e38) return Fail(in);
    out = static_cast<float>(value);
    return true;
}

bool ReadNumber(std::istream& in, int& out) {
    return ReadInteger(in, out);
}
bool ReadNumber(std::istream& in, std::int64_t& out) {
    return ReadInteger(in, out);
}

bool ReadFlag(std::istream& in, bool& out) {
    int value = 0;
    if (!ReadNumber(in, value)) return false;
    out = value != 0;
    return true;
}

std::streamoff CharsLeft(std::istream& in) {
    if (!in) return -1;
    std::streambuf* buf = in.rdbuf();
    if (!buf) return -1;
    const auto here = buf->pubseekoff(0, std::ios::cur, std::ios::in);
    if (here == std::streampos(-1)) return -1;
    const auto end = buf->pubseekoff(0, std::ios::end, std::ios::in);
    buf->pubseekpos(here, std::ios::in);
    if (end == std::streampos(-1)) return -1;
    return end - here;
}

bool CountFits(std::istream& in, int count, std::size_t minCharsPerItem) {
    const std::streamoff left = CharsLeft(in);
    return left < 0 || count <= 0 || minCharsPerItem == 0 ||
           static_cast<unsigned long long>(count) * minCharsPerItem <= static_cast<unsigned long long>(left);
}

bool ReadCount(std::istream& in, int& out, std::size_t minCharsPerItem) {
    int count = 0;
    if (!ReadNumber(in, count)) return false;
    if (count < 0 || !CountFits(in, count, minCharsPerItem)) return Fail(in);
    out = count;
    return true;
}

bool ReadTextLine(std::istream& in, std::string& out) {
    std::string line;
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out = std::move(line);
    return true;
}

namespace {

// The conversion a stream's flags ask for, when to_chars gives exactly the stream's text (both
// are printf's "%.*g", "%.*f" or "%.*e" in the classic locale): not for showpoint, showpos,
// uppercase or hexadecimal notation. Large files of numbers are written without a stream per value.
std::optional<std::chars_format> PlainConversion(const std::ostream& format) {
    const std::ios::fmtflags flags = format.flags();
    if (format.precision() < 0 || (flags & (std::ios::showpoint | std::ios::showpos | std::ios::uppercase)))
        return std::nullopt;
    const std::ios::fmtflags notation = flags & std::ios::floatfield;
    if (notation == std::ios::fixed) return std::chars_format::fixed;
    if (notation == std::ios::scientific) return std::chars_format::scientific;
    if (notation == std::ios::fmtflags(0)) return std::chars_format::general;
    return std::nullopt;
}

// A finite value as the stream would write it, into buffer; its length, or 0 when only the
// stream can write it.
std::size_t FormatPlain(const std::ostream& format, double value, char* buffer, std::size_t size) {
    const auto conversion = PlainConversion(format);
    if (!conversion) return 0;
    const auto [end, error] =
        std::to_chars(buffer, buffer + size, value, *conversion, static_cast<int>(format.precision()));
    return error == std::errc() ? static_cast<std::size_t>(end - buffer) : 0;
}

constexpr std::size_t kPlainSize = 128;

} // namespace

bool FormatNumber(const std::ostream& format, double value, std::string& text) {
    if (!std::isfinite(value)) {
        text.clear();
        return false;
    }
    char buffer[kPlainSize];
    if (const std::size_t length = FormatPlain(format, value, buffer, sizeof buffer)) {
        text.assign(buffer, length);
        return true;
    }
    std::ostringstream s;
    s.imbue(std::locale::classic());
    s.flags(format.flags());
    s.precision(format.precision());
    s << value;
    text = s.str();
    return true;
}

void WriteLine(std::ostream& out, double value) {
    char buffer[kPlainSize + 1];
    if (std::isfinite(value)) {
        if (const std::size_t length = FormatPlain(out, value, buffer, kPlainSize)) {
            buffer[length] = '\n';
            out.write(buffer, static_cast<std::streamsize>(length + 1));
            return;
        }
    }
    std::string text;
    if (!FormatNumber(out, value, text)) {
        out.setstate(std::ios::failbit);
        return;
    }
    out << text << '\n';
}

void WriteLine(std::ostream& out, float value) {
    WriteLine(out, static_cast<double>(value));
}
void WriteLine(std::ostream& out, int value) {
    out << std::to_string(value) << '\n';
}
void WriteLine(std::ostream& out, std::int64_t value) {
    out << std::to_string(value) << '\n';
}
void WriteLine(std::ostream& out, bool value) {
    out << (value ? "1\n" : "0\n");
}
void WriteLine(std::ostream& out, const std::string& value) {
    out << value << '\n';
}
void WriteLine(std::ostream& out, const char* value) {
    out << value << '\n';
}

std::size_t Utf8SequenceAt(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return length;
}

std::string PrintableText(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceAt(text, i);
        if (length == 0) {
            shown += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool control = length == 1 && (c < 0x20 || c == 0x7F);
        // C1 controls, U+0080 to U+009F.
        const bool c1 = length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if (!control && !c1) shown.append(text.substr(i, length));
        i += length;
    }
    return shown;
}

} // namespace tavro
