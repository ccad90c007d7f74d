/*
 * Tests the password store from single entries up to the file on disk. A typed password is checked
 * against each level's salted hash, and the answer is the level it unlocks, 0 for none. The first
 * tests work in memory, on matching and on parsing the text form; the PasswordFile tests use a
 * real file and look at its permissions, its damage and its installation. The text is accepted
 * whole or not at all, so one malformed entry refuses both.
 */
#include "passwordstore.h"

#include "files.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using tavro::TPasswordEntry;
using tavro::TPasswordStore;

namespace {

// Test passwords, hashed cheaply: the iteration count is the entry's own.
constexpr int kFast = TPasswordEntry::MinIterations;

// Each call draws fresh salts, so two stores made here differ in text though they take the same
// passwords. Tests that compare text keep one store or read the file back.
TPasswordStore TestStore() {
    TPasswordStore store;
    store.SetEntry(1, TPasswordEntry::Make("engineer-One", kFast));
    store.SetEntry(2, TPasswordEntry::Make("Service 2", kFast));
    return store;
}

class PasswordFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("tavro-passwords-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        file = folder / "Engineer.pwd";
        // The missing-file and first-start cases need a folder without the file, even after an
        // aborted run.
        fs::remove(file);
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string Content() const {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // A failed ASSERT_TRUE leaves only this helper; the calling test runs on.
    void Overwrite(const std::string& text) const { ASSERT_TRUE(tavro::WriteFileAtomically(file, text)); }

    fs::path folder, file;
};

} // namespace

TEST(PasswordStore, OnlyTheExactBytesOfAPasswordUnlockItsLevel) {
    const TPasswordStore store = TestStore();
    // In the last case the length 10 takes in the zero byte after the nine characters of the
    // password, so a comparison that stopped at the terminator would wrongly give level 2.
    const std::pair<QByteArray, int> cases[] = {
        {"engineer-One", 1},
        {"Service 2", 2},
        {"engineer-one", 0},
        {"ENGINEER-ONE", 0},
        {"engineer-One ", 0},
        {" Service 2", 0},
        {"Service", 0},
        {"", 0},
        {QByteArray("Service 2\0", 10), 0},
    };
    for (const auto& [typed, level] : cases)
        EXPECT_EQ(store.LevelOf(typed), level) << typed.toStdString();
}

TEST(PasswordStore, LevelOneIsTriedFirstWhenBothLevelsShareAPassword) {
    TPasswordStore store;
    store.SetEntry(1, TPasswordEntry::Make("same", kFast));
    store.SetEntry(2, TPasswordEntry::Make("same", kFast));
    // Different salts give different hashes for the same password, so each entry has to be tried
    // on its own.
    EXPECT_NE(store.Entry(1).Salt, store.Entry(2).Salt);
    EXPECT_EQ(store.LevelOf("same"), 1);
}

TEST(PasswordStore, EntriesReadBackAndOnlyWellFormedOnesAreTaken) {
    const TPasswordStore store = TestStore();
    const auto again = TPasswordStore::Parse(store.Text());
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->Text(), store.Text());
    EXPECT_EQ(again->LevelOf("Service 2"), 2);

    const std::string one = "Level1=" + store.Entry(1).Text() + "\n";
    const std::string two = "Level2=" + store.Entry(2).Text() + "\n";
    const std::string entry = store.Entry(2).Text();
    const std::string salt = store.Entry(2).Salt.toBase64().toStdString();
    const std::string hash = store.Entry(2).Hash.toBase64().toStdString();
    // Leaves the first line intact, so a refusal comes from the second entry alone.
    auto withTwo = [&](const std::string& text) { return one + "Level2=" + text + "\n"; };
    // Cutting 5 bytes takes the line end and the last four characters of the hash; cutting 1 takes
    // just the line end, which is required too.
    const std::pair<const char*, std::string> damaged[] = {
        {"empty", ""},
        {"one level only", one},
        {"levels swapped", two + one},
        {"cut in the last line", (one + two).substr(0, (one + two).size() - 5)},
        {"no last line end", (one + two).substr(0, (one + two).size() - 1)},
        {"a further line", one + two + "\n"},
        {"carriage returns", one.substr(0, one.size() - 1) + "\r\n" + two},
        {"other scheme", withTwo("pbkdf2-sha1$1000$" + salt + "$" + hash)},
        {"too few iterations", withTwo("pbkdf2-sha256$999$" + salt + "$" + hash)},
        {"too many iterations", withTwo("pbkdf2-sha256$5000001$" + salt + "$" + hash)},
        {"leading zero", withTwo("pbkdf2-sha256$01000$" + salt + "$" + hash)},
        {"signed count", withTwo("pbkdf2-sha256$+1000$" + salt + "$" + hash)},
        {"short salt", withTwo("pbkdf2-sha256$1000$" + salt.substr(4) + "$" + hash)},
        {"hash not base64", withTwo("pbkdf2-sha256$1000$" + salt + "$" + hash.substr(0, 40) + "!!!!")},
        {"a further field", withTwo(entry + "$")},
        {"blank before the entry", withTwo(" " + entry)},
    };
    for (const auto& [what, text] : damaged)
        EXPECT_FALSE(TPasswordStore::Parse(text).has_value()) << what;
}

TEST(PasswordStore, TheShippedEntriesAreWellFormedWithDistinctSalts) {
    const auto shipped = TPasswordStore::Parse(tavro::ShippedPasswordEntries());
    ASSERT_TRUE(shipped.has_value());
    EXPECT_NE(shipped->Entry(1).Salt, shipped->Entry(2).Salt);
    EXPECT_NE(shipped->Entry(1).Hash, shipped->Entry(2).Hash);
    for (int level = 1; level <= 2; ++level)
        EXPECT_GE(shipped->Entry(level).Iterations, TPasswordEntry::DefaultIterations);
}

TEST_F(PasswordFile, IsWrittenForItsOwnerOnlyAndReadBack) {
    ASSERT_TRUE(TestStore().Write(file));
    // Compared for equality, so an extra bit for group or others fails just as a missing owner bit
    // does.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(tavro::AccessLevelOf(file, "engineer-One"), 1);
    EXPECT_EQ(tavro::AccessLevelOf(file, "Service 2"), 2);
}

TEST_F(PasswordFile, AMissingCutAlteredOrOpenFileGivesLevelZero) {
    EXPECT_EQ(tavro::AccessLevelOf(file, "engineer-One"), 0); // missing

    ASSERT_TRUE(TestStore().Write(file));
    const std::string good = Content();
    // Both lines have the same layout and iteration count, so half the file still holds about the
    // whole Level1 entry, yet it must not open level 1 without the second line.
    Overwrite(good.substr(0, good.size() / 2));
    EXPECT_EQ(tavro::AccessLevelOf(file, "engineer-One"), 0);

    // One character of the first hash changed: still well formed, but no password matches it,
    // and the file as a whole is not trusted for the other level either.
    std::string altered = good;
    const std::size_t last = altered.find('\n') - 2;
    altered[last] = altered[last] == 'A' ? 'B' : 'A';
    Overwrite(altered);
    EXPECT_EQ(tavro::AccessLevelOf(file, "engineer-One"), 0);

    Overwrite(good);
    // The bytes are whole again; what this case adds is the group's write bit, which must be
    // enough to refuse the file.
    fs::permissions(file, fs::perms::group_write, fs::perm_options::add);
    EXPECT_EQ(tavro::AccessLevelOf(file, "Service 2"), 0);
}

TEST_F(PasswordFile, TheFirstStartInstallsTheShippedEntriesAndLaterStartsKeepTheFile) {
    ASSERT_TRUE(tavro::InstallShippedPasswords(file));
    EXPECT_EQ(Content(), tavro::ShippedPasswordEntries());
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // This text differs from the shipped one, so an install that wrote over an existing file would
    // show.
    ASSERT_TRUE(TestStore().Write(file));
    const std::string changed = Content();
    EXPECT_TRUE(tavro::InstallShippedPasswords(file));
    EXPECT_EQ(Content(), changed);
    // An existing file is kept even when it cannot be parsed: installing reports success and does
    // not repair it.
    Overwrite("damaged");
    EXPECT_TRUE(tavro::InstallShippedPasswords(file));
    EXPECT_EQ(Content(), "damaged");
}
