#pragma once
// Initialisation files with the profile rules the settings rely on: sections and keys match
// whatever their letter case (and whatever blanks surround a key), values are the raw text after
// the '=', and a missing or malformed value reads as the caller's default. Lines the program does
// not know (comments, other programs' keys) are kept as they were when the file is written back.
//
// Nothing the operator made is written over: a file that exists but cannot be read is never
// saved, and a value that is there but cannot be read keeps its line when the program writes back
// the default it was given instead. Both are told by what the file reports (State, Refusals), so
// the program can say which file, key and line. Sections and keys are found through an index.

#include "files.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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

    // What reading found: Missing, Read, or Unreadable with the system's reason.
    FileRead State() const { return state_; }
    // In the words the system's reasons have when it is asked (SystemReason).
    std::string UnreadableReason() const;

    // The value with surrounding blanks removed; the default when the key is missing.
    std::string ReadString(std::string_view section, std::string_view key, const std::string& def) const;
    // Decimal, or hexadecimal after "0x"; the default when missing, malformed or out of range.
    // A number on a last line that the file's end cuts short is refused too.
    int ReadInteger(std::string_view section, std::string_view key, int def) const;
    // A finite real by the system's one number syntax (ParseNumber: "0.001", "5", "1e-05", not
    // "+-5" or "5e"); otherwise the default.
    double ReadFloat(std::string_view section, std::string_view key, double def) const;
    // An integer; any value other than 0 is true.
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;

    // A value that is there and that a reader refused: where it stands and what was used instead.
    struct Refusal {
        int Line = 0; // 1-based line of the file
        std::string Section, Key, Text;
        std::string Used; // the default given, as a write of it reads
        bool Cut = false; // the file's end cut the value short
    };
    // Every present value refused so far, in the order of the reads (each key once).
    const std::vector<Refusal>& Refusals() const { return refusals_; }
    // For a caller's own check beyond the type (a range): the present value is refused and the
    // default given; nothing happens for a missing key.
    void Refuse(std::string_view section, std::string_view key, std::string_view used) const;
    // Lines that are no section header, key line, comment or blank line (1-based), and whether the
    // last line lacks its line end: signs of a damaged file.
    std::vector<int> ForeignLines() const;
    bool EndsInsideALine() const { return endsInsideALine_; }
    // Nothing but blanks in the file as it was read.
    bool Blank() const;
    // Read, but blank, cut or holding foreign lines.
    bool Damaged() const;
    // Unreadable, damaged or holding a refused value: what the start tells of.
    bool Troubled() const { return state_ == FileRead::Unreadable || Damaged() || !refusals_.empty(); }

    // Writes change the file's text in memory at once, keeping the key's line in place; a new key
    // goes at the end of its section, a new section at the end of the file. A write of the default
    // a refused value was read as keeps that line as it was. UpdateFile saves.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    // Shortest text that reads back as the same double; a value that is not finite is refused
    // (false, nothing changed).
    bool WriteFloat(std::string_view section, std::string_view key, double value);
    void WriteBool(std::string_view section, std::string_view key, bool value);
    void DeleteKey(std::string_view section, std::string_view key);
    void EraseSection(std::string_view section);

    // Saves the text through a temporary file renamed over the old one; false (with a reason)
    // leaves the old file as it was. Nothing to save is success. A file that could not be read is
    // never saved.
    bool UpdateFile(std::string* error = nullptr);
    bool Modified() const { return modified_; }
    // The file stays as it is: the changes in memory are not saved, not even by the destructor.
    void DropChanges() { modified_ = false; }

private:
    struct Line {
        std::string text;    // the line as read or written, without its line end
        std::string section; // a section header's name, else empty
        std::string key;     // a key line's key, blanks removed, else empty
        int number = 0;      // its line in the file as read; 0 for a line written since
        bool isSection = false;
        bool isKey = false;
    };
    // Names match whatever their letter case; a lookup by view makes no string.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const;
    };
    struct SameName {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    template <class T> using NameMap = std::unordered_map<std::string, T, NameHash, SameName>;
    // The first section of a name, with the first line of each of its keys.
    struct Section {
        int header = 0;
        int end = 0; // one past its last line
        NameMap<int> keys;
    };

    static Line Parse(std::string text);
    void BuildIndex();
    // Every line index from `from` on moves by delta.
    void Shift(int from, int delta);
    const Section* FindSection(std::string_view section) const;
    int FindKey(const Section& section, std::string_view key) const;
    const Line* FindValueLine(std::string_view section, std::string_view key) const;
    // The key's line is the last and the file ends inside it.
    bool IsCut(std::string_view section, std::string_view key) const;
    // The value's text, blanks removed; null when the key is missing.
    std::optional<std::string_view> FindValue(std::string_view section, std::string_view key) const;
    void NoteRefusal(std::string_view section, std::string_view key, std::string used) const;
    bool KeepsRefusedLine(std::string_view section, std::string_view key, std::string_view value) const;

    std::filesystem::path fileName_;
    std::vector<Line> lines_;
    NameMap<Section> sections_;
    FileRead state_ = FileRead::Missing;
    int unreadableError_ = 0;
    bool endsInsideALine_ = false;
    bool blankAsRead_ = true;
    bool modified_ = false;
    mutable std::vector<Refusal> refusals_;
};

} // namespace tavro
