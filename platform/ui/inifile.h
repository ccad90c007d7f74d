#pragma once
// Initialisation files with the profile rules the settings rely on: sections and keys match
// whatever their letter case (and whatever blanks surround a key), values are the raw text after
// the '=', and a missing or malformed value reads as the caller's default. Lines the program does
// not know (comments, other programs' keys) are kept as they were when the file is written back.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tavro {

class TIniFile {
public:
    // Reads the file when it exists; a missing or unreadable file reads as empty.
    explicit TIniFile(std::filesystem::path fileName);
    // Writes pending changes (see UpdateFile); a caller that must know whether they were saved
    // calls UpdateFile itself.
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    const std::filesystem::path& FileName() const { return fileName_; }

    // The value with surrounding blanks removed; the default when the key is missing.
    std::string ReadString(std::string_view section, std::string_view key, const std::string& def) const;
    // Decimal, or hexadecimal after "0x"; the default when missing, malformed or out of range.
    int ReadInteger(std::string_view section, std::string_view key, int def) const;
    // A finite real in the classic locale ("0.001", "5", "1e-05"); otherwise the default.
    double ReadFloat(std::string_view section, std::string_view key, double def) const;
    // An integer; any value other than 0 is true.
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;

    // Writes change the file's text in memory at once, keeping the key's line in place; a new key
    // goes at the end of its section, a new section at the end of the file. UpdateFile saves.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    // Shortest text that reads back as the same double; a value that is not finite is refused
    // (false, nothing changed).
    bool WriteFloat(std::string_view section, std::string_view key, double value);
    void WriteBool(std::string_view section, std::string_view key, bool value);
    void DeleteKey(std::string_view section, std::string_view key);
    void EraseSection(std::string_view section);

    // Saves the text through a temporary file renamed over the old one; false (with a reason)
    // leaves the old file as it was. Nothing to save is success.
    bool UpdateFile(std::string* error = nullptr);
    bool Modified() const { return modified_; }

private:
    struct Line {
        std::string text;    // the line as read or written, without its line end
        std::string section; // a section header's name, else empty
        std::string key;     // a key line's key, blanks removed, else empty
        bool isSection = false;
        bool isKey = false;
    };

    static Line Parse(std::string text);
    // Index of the section's header line, or -1.
    int FindSection(std::string_view section) const;
    // Index of the key's line within the section starting at header, or -1.
    int FindKey(int header, std::string_view key) const;
    // One past the section's last line.
    int SectionEnd(int header) const;
    const Line* FindValueLine(std::string_view section, std::string_view key) const;

    std::filesystem::path fileName_;
    std::vector<Line> lines_;
    bool modified_ = false;
};

} // namespace tavro
