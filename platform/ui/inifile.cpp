/*
 * Keeps an initialisation file as a list of text lines, with an index from section and key names
 * to positions in that list. The constructor splits the file, Parse sorts each line into header,
 * key line or other, and BuildIndex records where they stand. Reads go through the index and note
 * the values they refuse; writes change the lines and must leave the index matching them.
 * UpdateFile joins the lines and saves them, and the destructor calls it when changes are pending.
 */
#include "inifile.h"

#include "files.h"
#include "textio.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace tavro {
namespace {

// A carriage return left at a line's end (a file saved with "\r\r\n" line ends) is a blank too: the
// value must not change when the file is written back with plain line ends.
constexpr std::string_view kBlanks = " \t\r";

// The result is a view into the caller's text and lives no longer than that text.
std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(kBlanks);
    return s.substr(first, last - first + 1);
}

// Whole text as a 32-bit integer: optional sign, decimal digits or "0x" and hex digits.
bool ParseInteger(std::string_view text, int& out) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // A bare "0x" stays decimal and is refused below, because the conversion stops at the 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // from_chars takes a minus sign itself, so without this test "+-5" and "0x-5" would pass.
    if (text.empty() || text.front() == '-' || text.front() == '+') return false;
    // The wider type holds 2147483648, so "-2147483648" can be read as a magnitude and then
    // negated. "0xFFFFFFFF" is 4294967295 here and fails the range test; it does not wrap to -1.
    long long value = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The number must use up the whole text: "12 mm" stops at the blank and is refused.
    if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return false;
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return false;
    out = static_cast<int>(value);
    return true;
}

// Without a precision, to_chars gives the shortest text that reads back as the same double. That
// is at most 24 characters, so the buffer is always large enough.
std::string ShortestText(double value) {
    char buffer[32];
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, static_cast<std::size_t>(res.ptr - buffer));
}

// Only ASCII letters are folded, whatever the locale; bytes of other characters must match
// exactly.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

TIniFile::Line TIniFile::Parse(std::string text) {
    Line line;
    const std::string_view body = Trim(text);
    // Text after the ']' is ignored. A '[' with no ']' makes the line neither header nor key line,
    // even if it holds an '='.
    if (body.size() >= 2 && body.front() == '[') {
        const auto close = body.find(']');
        if (close != std::string_view::npos) {
            line.isSection = true;
            line.section = std::string(Trim(body.substr(1, close - 1)));
        }
    } else if (!body.empty() && body.front() != ';' && body.front() != '#') {
        const auto eq = body.find('=');
        if (eq != std::string_view::npos && !Trim(body.substr(0, eq)).empty()) {
            line.isKey = true;
            line.key = std::string(Trim(body.substr(0, eq)));
        }
    }
    // Moved last, because body is a view into text.
    line.text = std::move(text);
    return line;
}

// Must trim and fold exactly as SameName does: names that compare equal have to hash equal, or
// lookups would miss them.
std::size_t TIniFile::NameHash::operator()(std::string_view name) const {
    name = Trim(name);
    std::size_t hash = 14695981039346656037ull;
    for (const char c : name)
        hash = (hash ^ static_cast<unsigned char>(Lower(c))) * 1099511628211ull;
    return hash;
}

bool TIniFile::SameName::operator()(std::string_view a, std::string_view b) const {
    a = Trim(a);
    b = Trim(b);
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

TIniFile::TIniFile(std::filesystem::path fileName) : fileName_(std::move(fileName)) {
    std::string content;
    state_ = ReadWholeFile(fileName_, content, nullptr, &unreadableError_);
    std::size_t start = 0;
    int number = 0;
    while (start < content.size()) {
        const std::size_t end = content.find('\n', start);
        std::string text = content.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Takes off one carriage return only; a second one stays in the text and counts as a
        // blank.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        Line line = Parse(std::move(text));
        line.number = ++number;
        lines_.push_back(std::move(line));
        // Text remains after the last line feed: "a\nb" gives two lines and sets the flag, while
        // "a\n" gives one line and leaves it clear.
        if (end == std::string::npos) {
            endsInsideALine_ = true;
            break;
        }
        start = end + 1;
    }
    // Taken before any write can add lines. It is also true for a file with no lines at all, so
    // Damaged looks at the state as well.
    blankAsRead_ =
        std::all_of(lines_.begin(), lines_.end(), [](const Line& line) { return Trim(line.text).empty(); });
    BuildIndex();
}

std::string TIniFile::UnreadableReason() const {
    return unreadableError_ ? SystemReason(unreadableError_) : std::string();
}

TIniFile::~TIniFile() {
    if (modified_) UpdateFile();
}

// Rebuilds every position from the lines. Key lines above the first header belong to no section
// and are not indexed. The open pointer survives later insertions, since an unordered_map does not
// move its elements when it grows.
void TIniFile::BuildIndex() {
    sections_.clear();
    Section* open = nullptr;
    for (int i = 0; i < static_cast<int>(lines_.size()); ++i) {
        const Line& line = lines_[static_cast<std::size_t>(i)];
        if (line.isSection) {
            if (open) open->end = i;
            // Only the first section of a name counts, as the profile functions read it.
            const auto [at, added] = sections_.try_emplace(line.section);
            // A repeated section leaves open null, so its keys are passed over until the next new
            // name.
            open = added ? &at->second : nullptr;
            if (open) open->header = i;
        } else if (open && line.isKey) {
            // try_emplace keeps the position already there, so the first line of a repeated key
            // counts.
            open->keys.try_emplace(line.key, i);
        }
    }
    if (open) open->end = static_cast<int>(lines_.size());
}

void TIniFile::Shift(int from, int delta) {
    for (auto& [name, section] : sections_) {
        if (section.header >= from) section.header += delta;
        if (section.end >= from) section.end += delta;
        for (auto& [key, at] : section.keys)
            if (at >= from) at += delta;
    }
}

const TIniFile::Section* TIniFile::FindSection(std::string_view section) const {
    const auto at = sections_.find(section);
    return at == sections_.end() ? nullptr : &at->second;
}

int TIniFile::FindKey(const Section& section, std::string_view key) const {
    const auto at = section.keys.find(key);
    return at == section.keys.end() ? -1 : at->second;
}

// The pointer goes into lines_, so inserting or erasing lines makes it invalid.
const TIniFile::Line* TIniFile::FindValueLine(std::string_view section, std::string_view key) const {
    const Section* found = FindSection(section);
    if (!found) return nullptr;
    const int at = FindKey(*found, key);
    return at < 0 ? nullptr : &lines_[static_cast<std::size_t>(at)];
}

std::optional<std::string_view> TIniFile::FindValue(std::string_view section, std::string_view key) const {
    const Line* line = FindValueLine(section, key);
    if (!line) return std::nullopt;
    const std::string_view text = line->text;
    // Parse marks a key line only when it finds an '=', so the search succeeds. The first '='
    // splits the line: "a=b=c" has the value "b=c".
    return Trim(text.substr(text.find('=') + 1));
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 const std::string& def) const {
    const auto value = FindValue(section, key);
    return value ? std::string(*value) : def;
}

bool TIniFile::IsCut(std::string_view section, std::string_view key) const {
    const Line* line = FindValueLine(section, key);
    // A last line "Speed=12" without its line end may have been "Speed=120". Number 0 marks a line
    // written since the reading, which the file's end cannot have cut.
    return endsInsideALine_ && line && line == &lines_.back() && line->number != 0;
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
    const auto text = FindValue(section, key);
    if (!text) return def;
    int value = 0;
    // A number the file's end cut through reads as another number.
    if (!IsCut(section, key) && ParseInteger(*text, value)) return value;
    // The default is noted in the same form WriteInteger gives it, since KeepsRefusedLine compares
    // the two as text. ReadFloat and WriteFloat share ShortestText for the same reason.
    NoteRefusal(section, key, std::to_string(def));
    return def;
}

double TIniFile::ReadFloat(std::string_view section, std::string_view key, double def) const {
    const auto text = FindValue(section, key);
    if (!text) return def;
    double value = 0;
    if (!IsCut(section, key) && ParseNumber(*text, value)) return value;
    NoteRefusal(section, key, ShortestText(def));
    return def;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    // A word such as "true" is no integer, so it is refused. The default is then noted as "1" or
    // "0", just as WriteBool writes it.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool TIniFile::SectionExists(std::string_view section) const {
    return FindSection(section) != nullptr;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
    return FindValueLine(section, key) != nullptr;
}

void TIniFile::Refuse(std::string_view section, std::string_view key, std::string_view used) const {
    if (ValueExists(section, key)) NoteRefusal(section, key, std::string(used));
}

void TIniFile::NoteRefusal(std::string_view section, std::string_view key, std::string used) const {
    const Line* line = FindValueLine(section, key);
    if (!line) return;
    // The first refusal of a key stands; a later read with another default does not change the
    // text noted as used.
    for (const Refusal& refusal : refusals_)
        if (SameName{}(refusal.Section, section) && SameName{}(refusal.Key, key)) return;
    refusals_.push_back({line->number, std::string(Trim(section)), line->key, line->text, std::move(used),
                         IsCut(section, key)});
}

bool TIniFile::KeepsRefusedLine(std::string_view section, std::string_view key,
                                std::string_view value) const {
    // A value the file's end cut is no figure of the operator's: what was used takes its place.
    for (const Refusal& refusal : refusals_)
        if (!refusal.Cut && refusal.Used == value && SameName{}(refusal.Section, section) &&
            SameName{}(refusal.Key, key))
            return true;
    return false;
}

std::vector<int> TIniFile::ForeignLines() const {
    std::vector<int> foreign;
    for (const Line& line : lines_) {
        // Lines written since the reading have no place in the file as read. An unclosed "[abc"
        // and a keyless "=5" do count as foreign.
        if (line.number == 0 || line.isSection || line.isKey) continue;
        const std::string_view body = Trim(line.text);
        if (!body.empty() && body.front() != ';' && body.front() != '#') foreign.push_back(line.number);
    }
    return foreign;
}

bool TIniFile::Blank() const {
    return blankAsRead_;
}

bool TIniFile::Damaged() const {
    // A missing file is not damaged, but one that was read and found empty is.
    return state_ == FileRead::Read && (Blank() || endsInsideALine_ || !ForeignLines().empty());
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    // The operator's figure stays until something else than the stand-in is written over it.
    if (KeepsRefusedLine(section, key, value)) return;
    const std::string text = std::string(Trim(key)) + "=" + std::string(value);
    const auto existing = sections_.find(section);
    Section* found = existing == sections_.end() ? nullptr : &existing->second;
    if (!found) {
        // A new section is set off from the one before by a blank line.
        if (!lines_.empty() && !Trim(lines_.back().text).empty()) lines_.push_back(Parse(""));
        lines_.push_back(Parse("[" + std::string(Trim(section)) + "]"));
        found = &sections_[std::string(Trim(section))];
        // The new section starts with its header alone, so end is header + 1 and the first key
        // goes right there.
        found->header = static_cast<int>(lines_.size()) - 1;
        found->end = static_cast<int>(lines_.size());
    }
    if (const int at = FindKey(*found, key); at >= 0) {
        // The line keeps its position, so the index still holds. Its number becomes 0, which also
        // ends its being taken for a cut line.
        lines_[static_cast<std::size_t>(at)] = Parse(text);
    } else {
        // After the section's last non-blank line, so the blank line before the next section stays.
        int insert = found->end;
        while (insert > found->header + 1 && Trim(lines_[static_cast<std::size_t>(insert - 1)].text).empty())
            --insert;
        lines_.insert(lines_.begin() + insert, Parse(text));
        // Comes before the new key is entered, or its own position would be moved too.
        Shift(insert, 1);
        // The section's own end moved with the lines after it; it grew by the new line.
        if (found->end < insert + 1) found->end = insert + 1;
        found->keys.emplace(std::string(Trim(key)), insert);
    }
    modified_ = true;
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    WriteString(section, key, std::to_string(value));
}

bool TIniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
    if (!std::isfinite(value)) return false;
    WriteString(section, key, ShortestText(value));
    return true;
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
    const Section* found = FindSection(section);
    if (!found) return;
    if (const int at = FindKey(*found, key); at >= 0) {
        lines_.erase(lines_.begin() + at);
        // A full rebuild, not a shift: a later line with the same key, hidden until now, may
        // become the one that counts.
        BuildIndex();
        modified_ = true;
    }
}

void TIniFile::EraseSection(std::string_view section) {
    const Section* found = FindSection(section);
    if (!found) return;
    // Comments and blank lines up to the next header go with the section. A later section of the
    // same name then takes its place in the index.
    lines_.erase(lines_.begin() + found->header, lines_.begin() + found->end);
    BuildIndex();
    modified_ = true;
}

bool TIniFile::UpdateFile(std::string* error) {
    if (!modified_) return true;
    // What could not be read would be lost under the text written here.
    if (state_ == FileRead::Unreadable) {
        if (error) *error = "not written: the file could not be read (" + UnreadableReason() + ")";
        return false;
    }
    std::string content;
    // Every line gets a plain line feed, including a last line that had none when read.
    for (const Line& line : lines_)
        content += line.text + '\n';
    if (!WriteFileAtomically(fileName_, content, error)) return false;
    // Cleared only after a successful save, so that a failed one can be tried again, if need be by
    // the destructor.
    modified_ = false;
    return true;
}

} // namespace tavro
