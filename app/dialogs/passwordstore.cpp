/*
 * Keeps one salted hash per access level in a small text file and finds the level that a typed
 * text unlocks. Reading runs from the file checks in Read through the line parser to the field
 * parser of TPasswordEntry, and a failure at any step refuses the whole file. Text and Parse of
 * both classes mirror each other, so a format change has to be made on both sides. AccessLevelOf
 * reads the file again on each call, so a newly set password counts at the next attempt.
 */
#include "passwordstore.h"

#include "files.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include <charconv>
#include <fstream>
#include <iterator>
#include <system_error>

namespace tavro {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kScheme = "pbkdf2-sha256";
// A file is a few hundred bytes; anything much larger is not ours.
constexpr std::uintmax_t kMaxFileBytes = 4096;

// Make and Matches both derive through here; changing the digest or the length would invalidate
// the stored hashes. HashBytes is exactly one SHA-256 output, so PBKDF2 computes a single block.
QByteArray Derive(const QByteArray& password, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password, salt, iterations,
                                              TPasswordEntry::HashBytes);
}

// Every byte is looked at whatever the first difference, so the time does not tell where it is.
bool EqualInConstantTime(const QByteArray& a, const QByteArray& b) {
    // The length is no secret, and equal sizes keep b[i] in range below.
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

// Strict base64 of exactly `bytes` bytes, in its one canonical spelling.
std::optional<QByteArray> DecodeBase64(std::string_view text, int bytes) {
    const QByteArray encoded(text.data(), static_cast<qsizetype>(text.size()));
    const auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    // Encoding the result again rejects other spellings of the same bytes, such as missing padding
    // or stray bits in the last character. A 16-byte salt is thus exactly 24 characters and a
    // 32-byte hash exactly 44.
    if (!decoded || decoded.decoded.size() != bytes || decoded.decoded.toBase64() != encoded)
        return std::nullopt;
    return decoded.decoded;
}

// Plain decimal digits without a leading zero.
std::optional<int> ParseIterations(std::string_view text) {
    // Nine digits reach at most 999999999, which still fits an int, so the conversion cannot
    // overflow.
    if (text.empty() || text.size() > 9 || text.front() == '0') return std::nullopt;
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Cuts the text before the next '$' off the front of rest. "a$b$c" gives "a" and leaves "b$c";
// without a '$' the whole text is the field and rest becomes empty.
std::string_view NextField(std::string_view& rest) {
    const std::size_t dollar = rest.find('$');
    const std::string_view field = rest.substr(0, dollar);
    rest = dollar == std::string_view::npos ? std::string_view() : rest.substr(dollar + 1);
    return field;
}

// Shared by the writer and the parser, so the line start is the same in both.
std::string LinePrefix(int level) {
    return "Level" + std::to_string(level) + "=";
}

// A status that cannot be read counts as writable by others, so Read refuses the file in that case
// too.
bool WritableByOthers(const fs::path& file) {
    std::error_code ec;
    const fs::perms perms = fs::status(file, ec).permissions();
    return ec || (perms & (fs::perms::group_write | fs::perms::others_write)) != fs::perms::none;
}

} // namespace

TPasswordEntry TPasswordEntry::Make(const QByteArray& password, int iterations) {
    TPasswordEntry entry;
    entry.Iterations = iterations;
    entry.Salt.resize(SaltBytes);
    // Fills the existing bytes only, hence the resize before it. The system generator draws on the
    // operating system's random source.
    QRandomGenerator::system()->generate(entry.Salt.begin(), entry.Salt.end());
    entry.Hash = Derive(password, entry.Salt, iterations);
    return entry;
}

bool TPasswordEntry::Matches(const QByteArray& password) const {
    // A default-constructed entry has 0 iterations and so matches nothing. The upper bound also
    // stops an entry set in code from hashing for very long.
    if (Iterations < MinIterations || Iterations > MaxIterations || Hash.size() != HashBytes) return false;
    return EqualInConstantTime(Derive(password, Salt, Iterations), Hash);
}

std::string TPasswordEntry::Text() const {
    return std::string(kScheme) + "$" + std::to_string(Iterations) + "$" + Salt.toBase64().toStdString() +
           "$" + Hash.toBase64().toStdString();
}

std::optional<TPasswordEntry> TPasswordEntry::Parse(std::string_view text) {
    std::string_view rest = text;
    // Each NextField call consumes its field, so these steps have to stay in the order scheme,
    // iterations, salt, hash.
    if (NextField(rest) != kScheme) return std::nullopt;
    const auto iterations = ParseIterations(NextField(rest));
    if (!iterations || *iterations < MinIterations || *iterations > MaxIterations) return std::nullopt;
    const auto salt = DecodeBase64(NextField(rest), SaltBytes);
    if (!salt) return std::nullopt;
    // The hash is the last field: a further '$' stays in it and fails its decoding.
    const auto hash = DecodeBase64(rest, HashBytes);
    if (!hash) return std::nullopt;
    return TPasswordEntry{*iterations, *salt, *hash};
}

fs::path TPasswordStore::DefaultPath() {
    return MachineFolder() / "Engineer.pwd";
}

std::optional<TPasswordStore> TPasswordStore::Parse(std::string_view text) {
    TPasswordStore store;
    for (int level = 1; level <= Levels; ++level) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) return std::nullopt; // every line ends
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        const std::string prefix = LinePrefix(level);
        if (!line.starts_with(prefix)) return std::nullopt;
        auto entry = TPasswordEntry::Parse(line.substr(prefix.size()));
        if (!entry) return std::nullopt;
        store.SetEntry(level, std::move(*entry));
    }
    // Anything after the second line, even a blank one, refuses the file. Windows line ends fail
    // earlier, since the '\r' stays in the hash field.
    if (!text.empty()) return std::nullopt;
    return store;
}

std::optional<TPasswordStore> TPasswordStore::Read(const fs::path& file) {
    std::error_code ec;
    // The size is tested before reading to avoid loading a huge file, and again afterwards because
    // the file can grow in between.
    if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) > kMaxFileBytes || ec) return std::nullopt;
    if (WritableByOthers(file)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad() || text.size() > kMaxFileBytes) return std::nullopt;
    return Parse(text);
}

std::string TPasswordStore::Text() const {
    std::string text;
    for (int level = 1; level <= Levels; ++level)
        text += LinePrefix(level) + Entry(level).Text() + "\n";
    return text;
}

bool TPasswordStore::Write(const fs::path& file, std::string* error) const {
    AtomicFile out(file);
    // Comes before the hashes are streamed, so they are written only once the restriction has
    // succeeded; on failure Commit is not reached.
    if (!out.RestrictToOwner()) {
        if (error) *error = "cannot restrict " + file.string() + " to its owner";
        return false;
    }
    out.Stream() << Text();
    return out.Commit(error);
}

int TPasswordStore::LevelOf(const QByteArray& typed) const {
    // Both results are computed before any decision. Joining the calls into one short-circuit
    // expression would skip the second hash when the first matches and so show in the time taken.
    const bool first = Entry(1).Matches(typed);
    const bool second = Entry(2).Matches(typed);
    // An empty text never unlocks, whatever an entry holds. HMAC pads its key with zero bytes,
    // so a text with trailing NULs would hash like the text without them: none is a password.
    if (typed.isEmpty() || typed.contains('\0')) return 0;
    return first ? 1 : second ? 2 : 0;
}

bool InstallShippedPasswords(const fs::path& file) {
    std::error_code ec;
    // An error while looking is not taken as a missing file: the function then returns false and
    // writes nothing.
    if (fs::exists(file, ec) || ec) return !ec;
    const auto shipped = TPasswordStore::Parse(ShippedPasswordEntries());
    return shipped && shipped->Write(file);
}

int AccessLevelOf(const fs::path& file, const QByteArray& typed) {
    const auto store = TPasswordStore::Read(file);
    return store ? store->LevelOf(typed) : 0;
}

} // namespace tavro
