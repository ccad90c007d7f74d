// Saves that keep what the operator's file was: its mode, its links, its read-only state; failures
// that say which file and why; and the next start's removal of what killed saves left.
#include "files.h"
#include "helperprocess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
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

// The exit code of a helper that could not be given a read-only file system.
constexpr int kNoReadOnlyFileSystem = 77;

// Runs the test named by filter, with variable set to value, in a child of its own mount namespace
// in which folder is a read-only file system holding "part.kdp" ("signed off\n"); returns the
// child's exit code (kNoReadOnlyFileSystem when the system lets this user make no such namespace).
int RunOnAReadOnlyFileSystem(const fs::path& folder, const std::string& test, const char* variable,
                             const std::string& value) {
    std::string filter = "--gtest_filter=" + test;
    const std::string dir = folder.string(), file = (folder / "part.kdp").string();
    const std::string uidMap = "0 " + std::to_string(::geteuid()) + " 1";
    const std::string gidMap = "0 " + std::to_string(::getegid()) + " 1";
    char program[] = "/proc/self/exe";
    char* arguments[] = {program, filter.data(), nullptr};
    ::setenv(variable, value.c_str(), 1);
    // Everything the child needs is made before the fork: from there on it only calls the system.
    const pid_t child = ::fork();
    if (child == 0) {
        const auto put = [](const char* path, const char* text) {
            const int fd = ::open(path, O_WRONLY | O_CREAT, 0644);
            const ssize_t length = static_cast<ssize_t>(std::strlen(text));
            const bool written = fd >= 0 && ::write(fd, text, static_cast<std::size_t>(length)) == length;
            if (fd >= 0) ::close(fd);
            return written;
        };
        // Privileged, a namespace of mounts; otherwise one of a user of its own as well.
        if (::unshare(CLONE_NEWNS) != 0) {
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) ::_exit(kNoReadOnlyFileSystem);
            put("/proc/self/setgroups", "deny");
            if (!put("/proc/self/uid_map", uidMap.c_str()) || !put("/proc/self/gid_map", gidMap.c_str()))
                ::_exit(kNoReadOnlyFileSystem);
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0 ||
            !put(file.c_str(), "signed off\n") ||
            ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            ::_exit(kNoReadOnlyFileSystem);
        if (const int quiet = ::open("/dev/null", O_WRONLY); quiet >= 0) ::dup2(quiet, STDOUT_FILENO);
        ::execve(program, arguments, environ);
        ::_exit(kNoReadOnlyFileSystem);
    }
    ::unsetenv(variable);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return kNoReadOnlyFileSystem;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The other side of the test below: in the read-only file system at the folder named in
// TAVRO_READ_ONLY_SAVE, saves over "part.kdp" and a new file, and writes what they said (and what
// "part.kdp" then holds) into the report named after the folder. Run only as that helper.
TEST(ReadOnlyFileSystem, HelperSavesThere) {
    const char* task = std::getenv("TAVRO_READ_ONLY_SAVE");
    if (!task) GTEST_SKIP() << "the helper of ASaveOnAReadOnlyFileSystemSaysSo";
    const std::string folderAndReport(task);
    const fs::path folder = folderAndReport.substr(0, folderAndReport.find('\n'));
    const fs::path report = folderAndReport.substr(folderAndReport.find('\n') + 1);
    std::string overIt, fresh;
    WriteFileAtomically(folder / "part.kdp", "over it\n", &overIt);
    WriteFileAtomically(folder / "new.kdp", "new\n", &fresh);
    std::ofstream(report) << overIt << '\n' << fresh << '\n' << Read(folder / "part.kdp");
}

// A file that its mode lets be written, on a file system mounted read-only: the save says the
// system's reason, as a new file's save there does.
TEST_F(SaveTest, ASaveOnAReadOnlyFileSystemSaysSo) {
    const fs::path folder = Dir() / "mounted", report = Dir() / "report";
    fs::create_directories(folder);
    const int code =
        RunOnAReadOnlyFileSystem(folder, "ReadOnlyFileSystem.HelperSavesThere", "TAVRO_READ_ONLY_SAVE",
                                 folder.string() + "\n" + report.string());
    if (code == kNoReadOnlyFileSystem)
        GTEST_SKIP() << "the system makes no read-only file system for this user";
    ASSERT_EQ(code, 0);
    EXPECT_EQ(Read(report), "cannot write " + (folder / "part.kdp").string() + ": Read-only file system\n" +
                                "cannot write " + (folder / "new.kdp").string() +
                                ": Read-only file system\n" + "signed off\n");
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

TEST_F(SaveTest, ALoopOfLinksIsRefusedWithItsNameAndStaysALoop) {
    fs::create_symlink(Dir() / "b.kdp", Dir() / "a.kdp");
    fs::create_symlink(Dir() / "a.kdp", Dir() / "b.kdp");
    std::string why;
    EXPECT_FALSE(WriteFileAtomically(Dir() / "a.kdp", "x\n", &why));
    EXPECT_EQ(why, "cannot write " + (Dir() / "a.kdp").string() + ": Too many levels of symbolic links");
    EXPECT_TRUE(fs::is_symlink(Dir() / "a.kdp"));
    EXPECT_TRUE(fs::is_symlink(Dir() / "b.kdp"));
    EXPECT_EQ(Entries(), 2u);
}

// A link in the machine folder that leads out of it is not followed by the program's own saves;
// a path the operator chose is followed wherever it leads.
TEST_F(SaveTest, ALinkOutOfTheMachineFolderIsFollowedOnlyWhenTheOperatorChoseIt) {
    const fs::path outside = Dir() / "bashrc";
    std::ofstream(outside) << "kept\n";
    const fs::path link = MachineFolder() / "TAVRO.cfg";
    fs::create_symlink(outside, link);
    fs::create_symlink(MachineFolder() / "real.cfg", MachineFolder() / "inside.cfg");
    std::string why;
    EXPECT_FALSE(WriteFileAtomically(link, "over it\n", &why));
    EXPECT_EQ(why, "cannot write " + link.string() + ": it is a link out of the machine folder, to " +
                       outside.string());
    EXPECT_EQ(Read(outside), "kept\n");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(WriteFileAtomically(MachineFolder() / "inside.cfg", "inside\n"))
        << "a link inside the folder";
    EXPECT_EQ(Read(MachineFolder() / "real.cfg"), "inside\n");

    NoteChosenPath(link);
    EXPECT_TRUE(WriteFileAtomically(link, "chosen\n", &why)) << why;
    EXPECT_EQ(Read(outside), "chosen\n");
    EXPECT_TRUE(fs::is_symlink(link));
    for (const char* name : {"TAVRO.cfg", "inside.cfg", "real.cfg"})
        fs::remove(MachineFolder() / name);
}

// A note of a killed save, as the save writes it: a file of the machine folder's ".saving" that
// nobody holds, naming the temporary and, after a NUL, the file it stood beside (none: a note
// that names nothing beside it).
void PlantNote(const std::string& name, const fs::path& temporary, const std::optional<fs::path>& beside) {
    fs::create_directories(MachineFolder() / ".saving");
    std::ofstream(MachineFolder() / ".saving" / name)
        << temporary.string() << (beside ? '\0' + beside->string() : std::string());
}

// The start removes a killed save's temporary only by its note, and only one a save could have
// made: beside the file its note names, under that file's name with the temporary's number, inside
// the machine folder. Nothing goes by its name alone.
TEST_F(SaveTest, TheStartRemovesOnlyTheTemporariesOfKilledSavesItsNotesName) {
    const fs::path machine = MachineFolder();
    fs::create_directories(machine / "reports");
    fs::create_directories(machine / "Projects");
    const fs::path killed = machine / "big.kdp.tmp123456";
    struct Kept {
        fs::path file;
        std::optional<fs::path> noted; // the note names the file and, beside it, this
        bool note;
        const char* why;
    };
    const std::vector<Kept> kept{
        {Dir() / "notes.txt.tmp42", Dir() / "notes.txt", true,
         "a note naming a file outside the machine folder"},
        {machine / "TAVRO.INI", machine / "TAVRO.INI", true, "a note naming a file that is no temporary"},
        {machine / "reports" / "lot.tmp7", {}, false, "a report named like a temporary, without a note"},
        {machine / "reports" / ".Excel 2026-01-02 10-11-12 4711.tmp",
         {},
         false,
         "an old report temporary, without a note"},
        {machine / "TAVRO.INI.tmp42", {}, false, "an old save's temporary, without a note"},
        {machine / "Projects" / "noted.tmp55", machine / "Projects" / "part.kdp", true,
         "a note naming a file that is not the temporary of the file it names beside it"},
        {machine / "Projects" / "alone.tmp55", {}, true, "a note naming nothing beside the file"},
        {machine / "reports" / "big.kdp.tmp77", machine / "big.kdp", true,
         "a note naming a file in another folder than the one beside it"},
        {machine / "Projects" / "part.kdp.tmp1234567", machine / "Projects" / "part.kdp", true,
         "a note naming a file with a longer number than a save's"},
        {machine / "Projects" / "part.kdp.tmp", machine / "Projects" / "part.kdp", true,
         "a note naming a file without a number"},
    };
    std::ofstream(killed) << "x";
    PlantNote("999999.0", killed, machine / "big.kdp");
    for (std::size_t i = 0; i < kept.size(); ++i) {
        std::ofstream(kept[i].file) << "x";
        if (kept[i].note) PlantNote("999998." + std::to_string(i), kept[i].file, kept[i].noted);
    }
    PlantNote("999999.3", machine / "reports" / ".." / "TAVRO.INI.tmp42",
              machine / "reports" / ".." / "TAVRO.INI");
    // A save under way, here or in another program, is left alone, in either kind of temporary.
    AtomicFile running(machine / "open.kdp");
    running.Stream() << "later";
    const bool named = UseNamedTemporaries(true);
    AtomicFile runningNamed(machine / "named.kdp");
    runningNamed.Stream() << "later too";
    UseNamedTemporaries(named);

    RemoveKilledSaves();
    EXPECT_FALSE(fs::exists(killed));
    for (const Kept& file : kept)
        EXPECT_TRUE(fs::exists(file.file)) << file.why;
    EXPECT_TRUE(running.Commit());
    EXPECT_TRUE(runningNamed.Commit());
    EXPECT_EQ(Read(machine / "open.kdp"), "later");
    EXPECT_EQ(Read(machine / "named.kdp"), "later too");
    EXPECT_FALSE(fs::exists(machine / ".saving")) << "the notes' folder goes with the last note";
    for (const fs::path& file : {kept[1].file, kept[4].file, machine / "open.kdp", machine / "named.kdp"})
        fs::remove(file);
    fs::remove_all(machine / "reports");
    fs::remove_all(machine / "Projects");
}

// The other side of the race below: the start's clean-up, over and over, until the file named in
// TAVRO_CLEANUP_UNTIL appears. Run only as that helper.
TEST(SaveRace, HelperCleansUpUntilToldToStop) {
    const char* stop = std::getenv("TAVRO_CLEANUP_UNTIL");
    if (!stop) GTEST_SKIP() << "the helper of ASaveRacingTheCleanUpOfAnotherStartNeverFails";
    std::ofstream(std::string(stop) + ".ready") << "ready";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!fs::exists(stop) && std::chrono::steady_clock::now() < deadline)
        RemoveKilledSaves();
}

// A tool saving while TAVRO starts: every save succeeds, with either kind of temporary.
TEST_F(SaveTest, ASaveRacingTheCleanUpOfAnotherStartNeverFails) {
    const fs::path stop = Dir() / "stop";
    testing::HelperProcess helper("SaveRace.HelperCleansUpUntilToldToStop", "TAVRO_CLEANUP_UNTIL",
                                  stop.string(), stop.string() + ".ready");
    ASSERT_TRUE(helper.Started());
    int failures = 0;
    std::string why;
    for (const bool named : {true, false}) {
        const bool earlier = UseNamedTemporaries(named);
        for (int round = 0; round < (named ? 1000 : 200); ++round)
            if (!WriteFileAtomically(MachineFolder() / "race.kdp", std::to_string(round), &why)) ++failures;
        UseNamedTemporaries(earlier);
    }
    std::ofstream(stop) << "stop";
    EXPECT_TRUE(helper.Wait());
    EXPECT_EQ(failures, 0) << why;
    EXPECT_EQ(Read(MachineFolder() / "race.kdp"), "199");
    fs::remove(MachineFolder() / "race.kdp");
}

// The other side of the drill below: one file saved over and over, each time whole of one letter,
// until the drill kills it.
TEST(SaveDrill, HelperSavesUntilKilled) {
    const char* kind = std::getenv("TAVRO_SAVE_DRILL");
    if (!kind) GTEST_SKIP() << "the helper of AKillAtAnyPointOfASaveLeavesNoTornFileAndNothingBehind";
    UseNamedTemporaries(std::string(kind) == "named");
    std::ofstream(MachineFolder() / "helper.ready") << "ready";
    for (int round = 0; round < 1000000; ++round)
        WriteFileAtomically(MachineFolder() / "drill.kdp", std::string(300000, round % 2 ? 'a' : 'b'));
}

// Killed at any point of a save: the target is the old file or the new one, whole, and the next
// start's clean-up leaves nothing else, with either kind of temporary.
TEST_F(SaveTest, AKillAtAnyPointOfASaveLeavesNoTornFileAndNothingBehind) {
    const fs::path target = MachineFolder() / "drill.kdp";
    for (const char* kind : {"unnamed", "named"}) {
        for (int kill = 0; kill < 10; ++kill) {
            testing::HelperProcess helper("SaveDrill.HelperSavesUntilKilled", "TAVRO_SAVE_DRILL", kind,
                                          MachineFolder() / "helper.ready");
            ASSERT_TRUE(helper.Started());
            std::this_thread::sleep_for(std::chrono::milliseconds(5 + 9 * kill));
            helper.Kill();

            if (fs::exists(target)) {
                const std::string content = Read(target);
                EXPECT_TRUE(content == std::string(300000, 'a') || content == std::string(300000, 'b'))
                    << kind << ": a torn file of " << content.size() << " bytes";
            }
            RemoveKilledSaves();
            for (const auto& entry : fs::directory_iterator(MachineFolder()))
                if (entry.path().filename().string().rfind("drill.kdp", 0) == 0) {
                    EXPECT_EQ(entry.path(), target) << kind << ": left behind";
                }
            EXPECT_FALSE(fs::exists(MachineFolder() / ".saving")) << kind;
        }
        fs::remove(target);
    }
}

} // namespace
} // namespace tavro
