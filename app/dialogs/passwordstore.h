#pragma once
// The engineer passwords: one salted PBKDF2-HMAC-SHA256 hash per access level in a small file of
// the machine folder, readable by its owner only. The typed text is hashed the same way and
// compared in constant time; no plain password is kept anywhere.
//
// File: one line per level, both levels, in order, nothing else:
//     Level1=pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>
//     Level2=...

#include <QByteArray>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavro {

struct TPasswordEntry {
    int Iterations = 0;
    QByteArray Salt; // SaltBytes random bytes
    QByteArray Hash; // HashBytes

    static constexpr int SaltBytes = 16;
    static constexpr int HashBytes = 32;
    // Bounds a reader accepts: fewer is too weak to keep, more would stall the dialog.
    static constexpr int MinIterations = 1000;
    static constexpr int MaxIterations = 5000000;
    // What new entries get.
    static constexpr int DefaultIterations = 100000;

    // A fresh random salt and the hash of password under it.
    static TPasswordEntry Make(const QByteArray& password, int iterations = DefaultIterations);
    // True when password hashes to Hash; the digests are compared in constant time.
    bool Matches(const QByteArray& password) const;
    // "pbkdf2-sha256$<iterations>$<salt>$<hash>"
    std::string Text() const;
    // The inverse of Text; nothing for anything but a well-formed entry within the bounds.
    static std::optional<TPasswordEntry> Parse(std::string_view text);
};

class TPasswordStore {
public:
    static constexpr int Levels = 2;

    // "Engineer.pwd" in the machine folder.
    static std::filesystem::path DefaultPath();

    // The whole file, or nothing when it is missing, damaged or writable by others.
    static std::optional<TPasswordStore> Read(const std::filesystem::path& file);
    static std::optional<TPasswordStore> Parse(std::string_view text);
    std::string Text() const;
    // Atomically, readable and writable by the owner only.
    bool Write(const std::filesystem::path& file, std::string* error = nullptr) const;

    // 1 or 2 for the level whose password is exactly these bytes (level 1 tried first), else 0.
    // Both entries are always hashed, so the time does not tell which one matched.
    int LevelOf(const QByteArray& typed) const;

    const TPasswordEntry& Entry(int level) const { return entries_.at(static_cast<std::size_t>(level - 1)); }
    void SetEntry(int level, TPasswordEntry entry) {
        entries_.at(static_cast<std::size_t>(level - 1)) = std::move(entry);
    }

private:
    std::array<TPasswordEntry, Levels> entries_;
};

// The entries of the delivered passwords, as the program ships them.
std::string_view ShippedPasswordEntries();

// Writes the shipped entries when the file does not exist yet (first start); an existing file,
// even a damaged one, is left alone. False when the file was needed and could not be written.
bool InstallShippedPasswords(const std::filesystem::path& file);

// The access level of a typed text against the file: 0 whenever the file cannot be read.
int AccessLevelOf(const std::filesystem::path& file, const QByteArray& typed);

} // namespace tavro
