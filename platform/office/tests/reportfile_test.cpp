#include "files.h"
#include "helperprocess.h"
#include "localclock.h"
#include "officepackage.h"
#include "opener.h"
#include "reportfile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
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

// The other side of the drill below: workbooks and documents saved as reports, over and over,
// until the drill kills it. Run only as that helper, in the machine folder it is given.
TEST(ReportDrill, HelperSavesReportsUntilKilled) {
    const char* named = std::getenv("TAVRO_REPORT_DRILL");
    if (!named) GTEST_SKIP() << "the helper of KilledReportSavesLeaveNothingAfterTheNextStart";
    UseNamedTemporaries(std::string(named) == "named");
    OpenerRecorder opener;
    Workbook book;
    book.AddSheet("Sheet1").Range("A1").Value(std::string(20000, 'x'));
    Document doc;
    doc.TypeText(std::string(20000, 'y'));
    std::ofstream(MachineFolder() / "helper.ready") << "ready";
    for (int round = 0; round < 100000; ++round) {
        SaveReport("Drill", book);
        SaveReport("Drill", doc);
    }
}

// Reports killed at any point of their save: whatever is in the reports folder afterwards is a
// whole report, and the next start's clean-up leaves no other file, with either kind of temporary.
TEST_F(ReportFile, KilledReportSavesLeaveNothingAfterTheNextStart) {
    for (const char* kind : {"unnamed", "named"}) {
        for (int kill = 0; kill < 12; ++kill) {
            tavro::testing::HelperProcess helper("ReportDrill.HelperSavesReportsUntilKilled",
                                                 "TAVRO_REPORT_DRILL", kind,
                                                 MachineFolder() / "helper.ready");
            ASSERT_TRUE(helper.Started());
            // At a different moment of a save each time.
            std::this_thread::sleep_for(std::chrono::milliseconds(3 + 7 * kill));
            helper.Kill();

            RemoveKilledSaves();
            for (const fs::path& name : Files()) {
                const std::string text = name.string();
                EXPECT_EQ(text.rfind("Drill ", 0), 0u) << kind << ": left " << text;
                if (text.ends_with(".xlsx") || text.ends_with(".docx")) {
                    const testing::Package package(ReportFolder() / name);
                    EXPECT_TRUE(package.Opened() && package.Problems().empty()) << kind << ": torn " << text;
                }
            }
            EXPECT_FALSE(fs::exists(MachineFolder() / ".saving")) << kind;
        }
        fs::remove_all(ReportFolder());
    }
}

} // namespace
} // namespace tavro::office
