#include "inifile.h"

#include "files.h"
#include "textio.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace tavro {
namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(kBlanks);
    return s.substr(first, last - first + 1);
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Whole text as a 32-bit integer: optional sign, decimal digits or "0x" and hex digits.
bool ParseInteger(std::string_view text, int& out) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty() || text.front() == '-' || text.front() == '+') return false;
    long long value = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return false;
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return false;
    out = static_cast<int>(value);
    return true;
}

bool ParseReal(std::string_view text, double& out) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto res =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size() || !std::isfinite(value)) return false;
    out = value;
    return true;
}

} // namespace

TIniFile::Line TIniFile::Parse(std::string text) {
    Line line;
    const std::string_view body = Trim(text);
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
    line.text = std::move(text);
    return line;
}

TIniFile::TIniFile(std::filesystem::path fileName) : fileName_(std::move(fileName)) {
    std::ifstream in(fileName_, std::ios::binary);
    std::string text;
    while (in && ReadTextLine(in, text))
        lines_.push_back(Parse(std::move(text)));
}

TIniFile::~TIniFile() {
    if (modified_) UpdateFile();
}

int TIniFile::FindSection(std::string_view section) const {
    const std::string_view name = Trim(section);
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].isSection && SameName(lines_[i].section, name)) return static_cast<int>(i);
    return -1;
}

int TIniFile::SectionEnd(int header) const {
    std::size_t i = static_cast<std::size_t>(header) + 1;
    while (i < lines_.size() && !lines_[i].isSection)
        ++i;
    return static_cast<int>(i);
}

int TIniFile::FindKey(int header, std::string_view key) const {
    const std::string_view name = Trim(key);
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (lines_[i].isKey && SameName(lines_[i].key, name)) return i;
    return -1;
}

const TIniFile::Line* TIniFile::FindValueLine(std::string_view section, std::string_view key) const {
    const int header = FindSection(section);
    if (header < 0) return nullptr;
    const int at = FindKey(header, key);
    return at < 0 ? nullptr : &lines_[at];
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 const std::string& def) const {
    const Line* line = FindValueLine(section, key);
    if (!line) return def;
    const std::string_view text = line->text;
    return std::string(Trim(text.substr(text.find('=') + 1)));
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
    if (!ValueExists(section, key)) return def;
    int value = 0;
    return ParseInteger(ReadString(section, key, {}), value) ? value : def;
}

double TIniFile::ReadFloat(std::string_view section, std::string_view key, double def) const {
    if (!ValueExists(section, key)) return def;
    double value = 0;
    return ParseReal(ReadString(section, key, {}), value) ? value : def;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool TIniFile::SectionExists(std::string_view section) const {
    return FindSection(section) >= 0;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
    return FindValueLine(section, key) != nullptr;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    const std::string text = std::string(Trim(key)) + "=" + std::string(value);
    int header = FindSection(section);
    if (header < 0) {
        // A new section is set off from the one before by a blank line.
        if (!lines_.empty() && !Trim(lines_.back().text).empty()) lines_.push_back(Parse(""));
        lines_.push_back(Parse("[" + std::string(Trim(section)) + "]"));
        header = static_cast<int>(lines_.size()) - 1;
    }
    if (const int at = FindKey(header, key); at >= 0) {
        lines_[at] = Parse(text);
    } else {
        // After the section's last non-blank line, so the blank line before the next section stays.
        int insert = SectionEnd(header);
        while (insert > header + 1 && Trim(lines_[insert - 1].text).empty())
            --insert;
        lines_.insert(lines_.begin() + insert, Parse(text));
    }
    modified_ = true;
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    WriteString(section, key, std::to_string(value));
}

bool TIniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
    if (!std::isfinite(value)) return false;
    char buffer[32];
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, value);
    WriteString(section, key, std::string_view(buffer, static_cast<std::size_t>(res.ptr - buffer)));
    return true;
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
    const int header = FindSection(section);
    if (header < 0) return;
    if (const int at = FindKey(header, key); at >= 0) {
        lines_.erase(lines_.begin() + at);
        modified_ = true;
    }
}

void TIniFile::EraseSection(std::string_view section) {
    const int header = FindSection(section);
    if (header < 0) return;
    lines_.erase(lines_.begin() + header, lines_.begin() + SectionEnd(header));
    modified_ = true;
}

bool TIniFile::UpdateFile(std::string* error) {
    if (!modified_) return true;
    std::string content;
    for (const Line& line : lines_)
        content += line.text + '\n';
    if (!WriteFileAtomically(fileName_, content, error)) return false;
    modified_ = false;
    return true;
}

} // namespace tavro
