#pragma once
// The one checked way of reading and writing the system's text files and text forms: numbers in
// the classic locale, no "nan" or "inf", counts checked against the data left before anything is
// sized from them. A failed read sets the stream's failbit and leaves the target unchanged.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

namespace tavro {

// One whitespace-delimited word.
bool ReadWord(std::istream& in, std::string& out);

// A finite double in the classic locale ("1.5", "-2e-05"); "nan", "inf" and trailing junk fail.
bool ReadNumber(std::istream& in, double& out);
// The same rules for a whole text (a settings value): false, out unchanged, for anything else.
bool ParseNumber(std::string_view text, double& out);
bool ReadNumber(std::istream& in, float& out);
bool ReadNumber(std::istream& in, int& out);
bool ReadNumber(std::istream& in, std::int64_t& out);

// A flag written as an integer; any non-zero value means set.
bool ReadFlag(std::istream& in, bool& out);

// A count of items that follow, each taking at least minCharsPerItem characters of the stream.
// Negative counts and counts larger than the data left fail.
bool ReadCount(std::istream& in, int& out, std::size_t minCharsPerItem);

// Characters left to read, or -1 when the stream cannot tell.
std::streamoff CharsLeft(std::istream& in);

// Whether count items of at least minCharsPerItem characters each can still follow in the stream
// (true when the stream cannot tell); a count read by hand is checked here before anything is
// reserved for it.
bool CountFits(std::istream& in, int count, std::size_t minCharsPerItem);

// One line, without its line end; a trailing '\r' (CRLF files) is dropped.
bool ReadTextLine(std::istream& in, std::string& out);

// Writes a value and a line end. Doubles take the stream's precision and float flags but always
// the classic locale; a value that is not finite writes nothing and sets the failbit, so the
// caller's save fails instead of storing it.
void WriteLine(std::ostream& out, double value);
void WriteLine(std::ostream& out, float value);
void WriteLine(std::ostream& out, int value);
void WriteLine(std::ostream& out, std::int64_t value);
void WriteLine(std::ostream& out, bool value);
void WriteLine(std::ostream& out, const std::string& value);
void WriteLine(std::ostream& out, const char* value);

// Formats a double as WriteLine would, without the line end ("" and false when not finite).
bool FormatNumber(const std::ostream& format, double value, std::string& text);

// The length of the valid UTF-8 sequence at text[i] (shortest form, no surrogates, up to
// U+10FFFF), or 0 when none starts there.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t i);

// A text from a settings file as a report or a window can carry it: control characters dropped
// (a report's XML cannot hold them), each byte that is not part of valid UTF-8 replaced by U+FFFD
// (a name typed in another code page shows as a mark instead of breaking the file).
std::string PrintableText(std::string_view text);

} // namespace tavro
