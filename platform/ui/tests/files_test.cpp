// Saves that keep what the operator's file was: its mode, its links, its read-only state; failures
// that say which file and why; and the next start's removal of what killed saves left.
#include "files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavro {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

fs::perms Mode(const fs::path& file) {
    return fs::status(file).permissions();
}

class SaveTest : public ::testing::Test {
protected:
    SaveTest() : dir_(fs::temp_directory_path() / ("tavro-save-" + std::to_string(::getpid()))) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~SaveTest() override {
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(dir_, ec))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }
    const fs::path& Dir() const { return dir_; }
    std::size_t Entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {}));
    }

private:
    fs::path dir_;
};

TEST_F(SaveTest, AnExistingTargetKeepsItsModeAndANewOneTakesTheUsual) {
    const fs::path shared = Dir() / "shared.kdp";
    ASSERT_TRUE(WriteFileAtomically(shared, "old\n"));
    ::chmod(shared.c_str(), 0640);
    ASSERT_TRUE(WriteFileAtomically(shared, "new\n"));
    EXPECT_EQ(Read(shared), "new\n");
    EXPECT_EQ(Mode(shared), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    const mode_t mask = ::umask(022);
    ASSERT_TRUE(WriteFileAtomically(Dir() / "fresh.kdp", "x\n"));
    ::umask(mask);
    EXPECT_EQ(Mode(Dir() / "fresh.kdp"), fs::perms::owner_read | fs::perms::owner_write |
                                             fs::perms::group_read | fs::perms::others_read);
}

TEST_F(SaveTest, AReadOnlyTargetIsRefusedWithItsNameAndStaysAsItWas) {
    const fs::path kept = Dir() / "kept.kdp";
    ASSERT_TRUE(WriteFileAtomically(kept, "signed off\n"));
    ::chmod(kept.c_str(), 0444);
    std::string why;
    EXPECT_FALSE(WriteFileAtomically(kept, "over it\n", &why));
    EXPECT_EQ(why, "cannot write " + kept.string() + ": the file is read-only");
    EXPECT_EQ(Read(kept), "signed off\n");
    EXPECT_EQ(Mode(kept), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(Entries(), 1u) << "no temporary left";
}

TEST_F(SaveTest, ASaveThroughLinksWritesTheFileTheyNameAndKeepsTheLinks) {
    fs::create_directories(Dir() / "parts");
    const fs::path real = Dir() / "parts" / "real.kdp";
    ASSERT_TRUE(WriteFileAtomically(real, "old\n"));
    fs::create_symlink("parts/real.kdp", Dir() / "near.kdp");  // relative
    fs::create_symlink(Dir() / "near.kdp", Dir() / "far.kdp"); // a link to a link
    fs::create_symlink(Dir() / "parts" / "later.kdp", Dir() / "dangling.kdp");
    for (const char* link : {"near.kdp", "far.kdp"}) {
        ASSERT_TRUE(WriteFileAtomically(Dir() / link, std::string(link) + "\n"));
        EXPECT_TRUE(fs::is_symlink(Dir() / link));
        EXPECT_EQ(Read(real), std::string(link) + "\n");
    }
    ASSERT_TRUE(WriteFileAtomically(Dir() / "dangling.kdp", "made\n"));
    EXPECT_TRUE(fs::is_symlink(Dir() / "dangling.kdp"));
    EXPECT_EQ(Read(Dir() / "parts" / "later.kdp"), "made\n");
}

TEST_F(SaveTest, AFailedSaveNamesTheTargetAndTheSystemsReason) {
    const fs::path nowhere = Dir() / "missing" / "part.kdp";
    std::string why;
    EXPECT_FALSE(WriteFileAtomically(nowhere, "x\n", &why));
    EXPECT_EQ(why, "cannot write " + nowhere.string() + ": No such file or directory");

    // A file larger than the process may write fails on the way, with the system's word for it.
    struct sigaction ignore {
    }, earlier{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &earlier);
    rlimit limit{}, saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    limit = saved;
    limit.rlim_cur = 1000;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const fs::path large = Dir() / "large.kdp";
    const bool written = WriteFileAtomically(large, std::string(200000, 'x'), &why);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::sigaction(SIGXFSZ, &earlier, nullptr);
    EXPECT_FALSE(written);
    EXPECT_EQ(why, "cannot write " + large.string() + ": File too large");
    EXPECT_EQ(Entries(), 0u);
}

TEST_F(SaveTest, TheStartRemovesWhatKilledSavesLeftAndNothingUnderWay) {
    // As a killed save leaves them: its temporary beside the target and its note, which nobody holds.
    fs::create_directories(MachineFolder() / ".saving");
    const fs::path killed = Dir() / "big.kdp.tmp123456";
    std::ofstream(killed) << std::string(1000, 'x');
    std::ofstream(MachineFolder() / ".saving" / "999999.0") << killed.string();
    // A killed report's hidden temporary and an older save's, in the machine folder's own folders.
    fs::create_directories(MachineFolder() / "reports");
    const fs::path report = MachineFolder() / "reports" / ".Excel 2026-01-02 10-11-12 4711.tmp";
    const fs::path older = MachineFolder() / "TAVRO.INI.tmp42";
    std::ofstream(report) << "x";
    std::ofstream(older) << "x";
    const fs::path settings = MachineFolder() / "TAVRO.INI";
    std::ofstream(settings) << "[MainForm]\n";
    // A save under way, here or in another program, is left alone.
    AtomicFile running(Dir() / "open.kdp");
    running.Stream() << "later";

    RemoveKilledSaves();
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_FALSE(fs::exists(report));
    EXPECT_FALSE(fs::exists(older));
    EXPECT_FALSE(fs::exists(MachineFolder() / ".saving" / "999999.0"));
    EXPECT_TRUE(fs::exists(settings));
    EXPECT_TRUE(running.Commit());
    EXPECT_EQ(Read(Dir() / "open.kdp"), "later");
    EXPECT_FALSE(fs::exists(MachineFolder() / ".saving")) << "the notes' folder goes with the last note";
    fs::remove(settings);
    fs::remove_all(MachineFolder() / "reports");
}

} // namespace
} // namespace tavro
