#include "localclock.h"
#include "files.h"
#include "officepackage.h"
#include "opener.h"
#include "reportfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace tavro::office {
namespace {

namespace fs = std::filesystem;

class ReportFile : public ::testing::Test {
protected:
    static std::vector<fs::path> Files() {
        std::vector<fs::path> files;
        if (fs::is_directory(ReportFolder()))
            for (const auto& e : fs::directory_iterator(ReportFolder()))
                files.push_back(e.path().filename());
        std::sort(files.begin(), files.end());
        return files;
    }
    // 2026-02-28 23:30:00 UTC, 00:30 on 1 March one hour east.
    testing::ScopedMachineFolder home_;
    SetClock clock_{1772321400, 3600};
    OpenerRecorder opener_;
};

ReportWriter Writes(const std::string& content) {
    return [content](std::string& bytes, std::string*) {
        bytes = content;
        return true;
    };
}

TEST_F(ReportFile, ReportsAreNamedByKindAndLocalTimeNeverOverwrittenAndOpened) {
    const SavedReport first = SaveReport("SPC", ".txt", Writes("one"));
    const SavedReport second = SaveReport("SPC", ".txt", Writes("two"));
    ASSERT_TRUE(first.Ok) << first.Error;
    ASSERT_TRUE(second.Ok) << second.Error;
    EXPECT_EQ(Files(),
              (std::vector<fs::path>{"SPC 2026-03-01 00-30-00 (2).txt", "SPC 2026-03-01 00-30-00.txt"}));
    EXPECT_EQ(opener_.Opened(), (std::vector<fs::path>{first.File, second.File}));
    std::ifstream in(first.File);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "one");
}

TEST_F(ReportFile, AFailedReportLeavesNoFileAndOpensNothing) {
    const SavedReport failed = SaveReport("SPC", ".txt", [](std::string& bytes, std::string* error) {
        bytes = "half";
        *error = "disk full";
        return false;
    });
    EXPECT_FALSE(failed.Ok);
    EXPECT_EQ(failed.Error, "disk full");
    EXPECT_TRUE(Files().empty());
    EXPECT_TRUE(opener_.Opened().empty());

    // A reports folder that cannot be made (a file of that name stands in its way).
    if (::geteuid() != 0) { // root writes into a read-only folder
        fs::create_directories(ReportFolder());
        fs::permissions(ReportFolder(), fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(SaveReport("SPC", ".txt", Writes("x")).Ok);
        fs::permissions(ReportFolder(), fs::perms::owner_all);
        EXPECT_TRUE(Files().empty());
    }
    fs::remove_all(ReportFolder());
    std::ofstream(ReportFolder()) << "in the way";
    const SavedReport blocked = SaveReport("SPC", ".txt", Writes("x"));
    EXPECT_FALSE(blocked.Ok);
    EXPECT_EQ(blocked.File.parent_path(), ReportFolder());
    EXPECT_FALSE(blocked.Error.empty());
    fs::remove(ReportFolder());
}

} // namespace
} // namespace tavro::office
