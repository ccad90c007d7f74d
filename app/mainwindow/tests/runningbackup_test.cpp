// The running backup of the part and the SPC items, written in the background of the live loop.
#include "runningbackup.h"

#include "circle.h"
#include "files.h"
#include "geometricset.h"
#include "heappeak.h"
#include "kdmessage.h"
#include "point2d.h"
#include "services.h"
#include "spcfile.h"
#include "spcstatistic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <locale>
#include <sstream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using Clock = TRunningBackup::Clock;

class RunningBackupTest : public ::testing::Test {
protected:
    RunningBackupTest() : folder_(tavro::MachineFolder() / "TAVROTEMP") { fs::remove_all(folder_); }
    ~RunningBackupTest() override { fs::remove_all(folder_); }

    void AddPoints(int count) {
        for (int i = 0; i < count; ++i) {
            auto point = std::make_unique<TPoint2D>();
            // Digits a 12-digit file would lose.
            point->GlobalX = 1.0 / 3.0 + i;
            point->GlobalY = -2.0 / 7.0;
            set.Elements.push_back(std::move(point));
        }
    }
    static TSpcStatistic Item() {
        TSpcStatistic item;
        item.ItemName = "D1";
        item.QuantityName = "Circle_Radius";
        item.SubgroupSize = 2;
        item.Nominal = 5;
        item.UpperLimit = 5.1;
        item.LowerLimit = 4.9;
        item.AddValue(5.01);
        return item;
    }
    // Ticks as the live loop gives them, the clock moving on by the round interval each time.
    void Ticks(TRunningBackup& backup, int count) {
        for (int i = 0; i < count; ++i) {
            now += TRunningBackup::RoundInterval;
            backup.Tick(set, items, now);
        }
    }
    // The points' coordinates, every bit of them.
    static std::vector<std::pair<double, double>> Points(const TGeometricSet& of) {
        std::vector<std::pair<double, double>> points;
        for (const auto& element : of.Elements) {
            const auto& point = dynamic_cast<const TPoint2D&>(*element);
            points.emplace_back(point.GlobalX, point.GlobalY);
        }
        return points;
    }
    // The circles' radii and the points' x, every bit of them.
    static std::vector<double> Values(const TGeometricSet& of) {
        std::vector<double> values;
        for (const auto& element : of.Elements) {
            const auto* circle = dynamic_cast<const TCircle*>(element.get());
            values.push_back(circle ? circle->Radius : dynamic_cast<const TPoint2D&>(*element).GlobalX);
        }
        return values;
    }
    fs::path Part() const { return TRunningBackup::PartFile(folder_); }
    fs::path Spc() const { return TRunningBackup::SpcFile(folder_); }
    static ino_t Inode(const fs::path& file) {
        struct stat st {};
        return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
    }

    fs::path folder_;
    TGeometricSet set;
    std::vector<TSpcStatistic> items;
    Clock::time_point now = Clock::now();
};

TEST_F(RunningBackupTest, KeepsThePartExactlyAndTheSpcItemsAndRewritesOnlyAChange) {
    TRunningBackup backup(folder_);
    AddPoints(3);
    items.push_back(Item());
    backup.Flush(set, items);
    TGeometricSet loaded;
    ASSERT_TRUE(loaded.LoadFromFile(Part().string()));
    EXPECT_EQ(Points(loaded), Points(set)) << "every digit comes back";
    std::vector<TSpcStatistic> read;
    ASSERT_TRUE(LoadSpfFile(Spc(), read));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].Values[0], 5.01);
    // An item in inch comes back in inch.
    items.push_back(Item());
    items.back().InchUnits = true;
    backup.Flush(set, items);
    ASSERT_TRUE(LoadSpfFile(Spc(), read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_FALSE(read[0].InchUnits);
    EXPECT_TRUE(read[1].InchUnits);
    items.pop_back();
    backup.Flush(set, items);

    // Unchanged, the files are not written again; a change is, at the next round.
    const ino_t first = Inode(Part());
    Ticks(backup, 3);
    backup.Flush(set, items);
    EXPECT_EQ(Inode(Part()), first);
    AddPoints(1);
    backup.Flush(set, items);
    EXPECT_NE(Inode(Part()), first);
    ASSERT_TRUE(loaded.LoadFromFile(Part().string()));
    EXPECT_EQ(loaded.Elements.size(), 4u);

    // Nothing left to keep: nothing to offer.
    set.Elements.clear();
    items.clear();
    backup.Flush(set, items);
    EXPECT_FALSE(fs::exists(Part()));
    EXPECT_FALSE(fs::exists(Spc()));
}

TEST_F(RunningBackupTest, ARoundOverTicksBeginsAgainWhenThePartChangesUnderIt) {
    TRunningBackup backup(folder_);
    AddPoints(4000);
    // A round is spread over ticks; it begins at most once a round interval.
    backup.Tick(set, items, now);
    // The first element goes while the round is under way, and a new one comes at the end.
    set.Elements.erase(set.Elements.begin());
    AddPoints(1);
    for (int i = 0; i < 1000 && !fs::exists(Part()); ++i)
        Ticks(backup, 1);
    backup.Flush(set, items); // waits for the writer
    TGeometricSet loaded;
    ASSERT_TRUE(loaded.LoadFromFile(Part().string()));
    EXPECT_EQ(Points(loaded), Points(set)) << "never a mix of the part before and after";
}

TEST_F(RunningBackupTest, WhatWasLeftBecomesABackupOfItsOwn) {
    const tavro::LocalTime time{2026, 12, 16, 14, 5, 42};
    EXPECT_TRUE(KeepWhatWasLeft(folder_, time).Part.empty()) << "nothing there, nothing kept";
    {
        TRunningBackup backup(folder_);
        AddPoints(2);
        items.push_back(Item());
        backup.Flush(set, items);
    }
    const TBackupResult kept = KeepWhatWasLeft(folder_, time);
    EXPECT_TRUE(kept.Written());
    EXPECT_EQ(kept.Part, folder_ / "TAVRO2026_12_16_14_5_42.kdp");
    EXPECT_EQ(kept.Spc, folder_ / "TAVRO2026_12_16_14_5_42.spf");
    EXPECT_FALSE(fs::exists(Part()));
    TGeometricSet loaded;
    ASSERT_TRUE(loaded.LoadFromFile(kept.Part.string()));
    EXPECT_EQ(Points(loaded), Points(set));
}

// The running backup keeps pace with a large part: a change costs the texts of what changed, and
// a project file just saved or opened stands for the elements it holds.
class RunningBackupPaceTest : public RunningBackupTest {
protected:
    ~RunningBackupPaceTest() override { fs::remove(Project()); }

    TPoint2D& Point(std::size_t index) { return dynamic_cast<TPoint2D&>(*set.Elements[index]); }
    // Ticks as the live loop gives them, each beginning a round, until the backup holds the part
    // as it is (or the ticks run out).
    bool TicksUntilKept(TRunningBackup& backup, int ticks) {
        for (int i = 0; i < ticks; ++i) {
            Ticks(backup, 1);
            backup.WaitForWriter();
            TGeometricSet loaded;
            if (fs::exists(Part()) && loaded.LoadFromFile(Part().string()) && Points(loaded) == Points(set))
                return true;
        }
        return false;
    }
    fs::path Project() const { return tavro::MachineFolder() / "pace.kdp"; }
    // Circles, whose file text outweighs what the backup keeps an element (its place, its
    // pointer), so that a copy of the file would stand out; saved, and the part opened from it.
    void OpenCircles(int count) {
        set.Elements.clear();
        for (int i = 0; i < count; ++i) {
            auto circle = std::make_unique<TCircle>();
            circle->SetRadius(1.0 / 3.0 + i);
            set.Elements.push_back(std::move(circle));
        }
        ASSERT_TRUE(set.SaveToFile(Project().string()));
        set.Elements.clear();
        ASSERT_TRUE(set.LoadFromFile(Project().string()));
    }
    // Every element's text at the backup's digits: what a part restored must give back.
    static std::vector<std::string> Texts(const TGeometricSet& of) {
        std::vector<std::string> texts;
        for (const auto& element : of.Elements) {
            std::ostringstream out;
            out.imbue(std::locale::classic());
            out.precision(TRunningBackup::Precision);
            element->Write(out);
            texts.push_back(std::move(out).str());
        }
        return texts;
    }
};

TEST_F(RunningBackupPaceTest, AChangeCostsTheTextsOfWhatChangedWhateverThePartsSize) {
    TRunningBackup backup(folder_);
    AddPoints(2000);
    backup.Flush(set, items);
    TGeometricSet loaded;
    ASSERT_TRUE(loaded.LoadFromFile(Part().string()));
    EXPECT_EQ(Points(loaded), Points(set));
    EXPECT_EQ(backup.TextsMade(), 2000u);

    // Five added and the first deleted: every other element keeps its text where it moves.
    AddPoints(5);
    set.Elements.erase(set.Elements.begin());
    EXPECT_TRUE(TicksUntilKept(backup, 50));
    EXPECT_EQ(backup.TextsMade(), 2005u);

    // Changed in place, its result shown as every change of the part ends: the next tick.
    Point(700).GlobalX = 42.125;
    set.Current = 700;
    set.ShowSelectedResult();
    EXPECT_TRUE(TicksUntilKept(backup, 2));

    // Changed where nothing tells of it: the kept texts, checked a slice each tick, find it.
    Point(1500).GlobalY = -3.5;
    EXPECT_TRUE(TicksUntilKept(backup, 20000));
    EXPECT_EQ(backup.TextsMade(), 2005u);
}

TEST_F(RunningBackupPaceTest, AFileJustSavedStandsForItsElementsUntilOneChanges) {
    AddPoints(300);
    ASSERT_TRUE(set.SaveToFile(Project().string()));
    TRunningBackup backup(folder_);
    backup.BackedByFile(set, Project());
    backup.Flush(set, items);
    std::string saved, kept;
    ASSERT_TRUE(tavro::ReadFileContent(Project(), saved));
    ASSERT_TRUE(tavro::ReadFileContent(Part(), kept));
    EXPECT_EQ(kept, saved) << "the file itself, nothing written";
    EXPECT_EQ(backup.TextsMade(), 0u);

    // Elements added after it: the file, then their texts, with every digit.
    AddPoints(2);
    backup.Flush(set, items);
    EXPECT_EQ(backup.TextsMade(), 2u);
    TGeometricSet withAdded;
    ASSERT_TRUE(withAdded.LoadFromFile(Part().string()));
    ASSERT_EQ(withAdded.Elements.size(), 302u);
    EXPECT_EQ(dynamic_cast<const TPoint2D&>(*withAdded.Elements[301]).GlobalX, Point(301).GlobalX);

    // One of the file's elements changed: the file no longer stands for the part.
    Point(10).GlobalX = 7.0 / 9.0;
    EXPECT_TRUE(TicksUntilKept(backup, 20000));
}

TEST_F(RunningBackupPaceTest, AFileChangedOnDiskSinceStandsForNothing) {
    AddPoints(20);
    ASSERT_TRUE(set.SaveToFile(Project().string()));
    TRunningBackup backup(folder_);
    backup.BackedByFile(set, Project());
    // Another part saved over it meanwhile.
    TGeometricSet other;
    ASSERT_TRUE(other.SaveToFile(Project().string()));
    AddPoints(1);
    EXPECT_TRUE(TicksUntilKept(backup, 200));
}

// A part just opened is checked against its file a window at a time, and the writer copies the
// file to the backup the same way: neither holds the file's whole text. (Heap figures exist only
// in the sanitizer builds.)
TEST_F(RunningBackupPaceTest, AJustOpenedPartIsCheckedAndKeptWithoutACopyOfItsFile) {
    ASSERT_NO_FATAL_FAILURE(OpenCircles(3000));
    const auto fileSize = static_cast<long long>(fs::file_size(Project()));
    TRunningBackup backup(folder_);
    // What each step held beyond what it had at its start, at the most.
    long long most = 0;
    const auto measured = [&](auto&& work) {
        if (const std::optional<long long> peak = heappeak::PeakBytes(work)) most = std::max(most, *peak);
    };
    // Opened, and one element added: the file and the new element's text are kept, the file
    // copied a window at a time, while the check reads it the same way.
    measured([&] { backup.BackedByFile(set, Project()); });
    AddPoints(1);
    bool kept = false;
    for (int i = 0; i < 20000 && !kept; ++i) {
        measured([&] {
            Ticks(backup, 1);
            backup.WaitForWriter();
        });
        TGeometricSet loaded;
        kept = fs::exists(Part()) && loaded.LoadFromFile(Part().string()) && Values(loaded) == Values(set);
    }
    EXPECT_TRUE(kept) << "the added element is kept";
    EXPECT_EQ(backup.TextsMade(), 1u) << "only the added element's text written";
    EXPECT_LT(most, fileSize / 2) << "of a file of " << fileSize << " bytes";

    // One of the file's elements changed: found by the check and kept.
    dynamic_cast<TCircle&>(*set.Elements[2000]).SetRadius(7.0 / 9.0);
    bool changed = false;
    for (int i = 0; i < 20000 && !changed; ++i) {
        Ticks(backup, 1);
        backup.WaitForWriter();
        TGeometricSet loaded;
        changed = loaded.LoadFromFile(Part().string()) && Values(loaded) == Values(set);
    }
    EXPECT_TRUE(changed);
}

// Once its whole check has passed, what the backup keeps of a part just opened is a small part of
// its file; an element of it changed in place is still found however it changed, and the next
// round holds the whole part with the change, never a part with texts missing.
TEST_F(RunningBackupPaceTest, AJustOpenedPartKeepsLittleOfItsFileAndStillFindsAChangeInPlace) {
    const struct {
        const char* change;
        std::function<void(TGeometricSet&)> make;
    } cases[] = {
        {"changed where nothing tells of it",
         [](TGeometricSet& part) { dynamic_cast<TCircle&>(*part.Elements[2000]).SetRadius(7.0 / 9.0); }},
        {"changed, its result shown",
         [](TGeometricSet& part) {
             dynamic_cast<TCircle&>(*part.Elements[500]).SetRadius(7.0 / 9.0);
             part.Current = 500;
             part.ShowSelectedResult();
         }},
        {"the first deleted", [](TGeometricSet& part) { part.Elements.erase(part.Elements.begin()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        fs::remove_all(folder_);
        ASSERT_NO_FATAL_FAILURE(OpenCircles(3000));
        const auto fileSize = static_cast<long long>(fs::file_size(Project()));
        TRunningBackup backup(folder_);
        // Opened, checked whole and kept (the file copied): what stays is the elements' places,
        // a few words each, beside the windows the check and the copy read the file through.
        const std::optional<long long> held = heappeak::PeakBytes([&] {
            backup.BackedByFile(set, Project());
            backup.Flush(set, items);
        });
        if (held) {
            EXPECT_LE(*held, fileSize / 2) << "of a file of " << fileSize << " bytes";
        }
        EXPECT_EQ(backup.TextsMade(), 0u);

        const std::vector<std::string> before = Texts(set);
        c.make(set);
        const std::vector<std::string> after = Texts(set);
        // Each backup saved is the part before the change or after it, whole.
        bool restored = false;
        ino_t seen = Inode(Part());
        for (int i = 0; i < 20000 && !restored; ++i) {
            Ticks(backup, 1);
            backup.WaitForWriter();
            if (Inode(Part()) == seen) continue;
            seen = Inode(Part());
            TGeometricSet loaded;
            ASSERT_TRUE(loaded.LoadFromFile(Part().string()));
            const std::vector<std::string> kept = Texts(loaded);
            ASSERT_TRUE(kept == before || kept == after) << "a backup of " << kept.size() << " elements";
            restored = kept == after;
        }
        EXPECT_TRUE(restored);
        EXPECT_LE(backup.TextsMade(), set.Elements.size()) << "no element's text made twice";
    }
}

// The close's backup and the running one hold the same digits: the part reopened from either is
// the one measured, bit for bit.
TEST_F(RunningBackupTest, TheExitBackupAndTheRunningBackupReloadBitIdentical) {
    AddPoints(3);
    set.ProgramFolder = (tavro::MachineFolder() / "").string();
    {
        TRunningBackup backup(folder_);
        backup.Flush(set, items);
    }
    const TBackupResult exit = WriteBackup(set, items, {2026, 12, 16, 14, 5, 42});
    ASSERT_TRUE(exit.Written()) << exit.Reason;
    for (const fs::path& file : {Part(), exit.Part}) {
        TGeometricSet loaded;
        ASSERT_TRUE(loaded.LoadFromFile(file.string())) << file;
        EXPECT_EQ(Points(loaded), Points(set)) << file;
    }
}

// A running backup that holds no part is kept under a name of its own but not offered; one cut
// between its elements is offered, and its load says how many of how many it holds.
TEST_F(RunningBackupTest, AnEmptyBackupIsKeptAsideAndACutOneTellsItsCount) {
    const tavro::LocalTime time{2026, 12, 16, 14, 5, 42};
    for (const std::string& empty : {std::string(), std::string("0\n"), std::string("  \n\n")}) {
        fs::create_directories(folder_);
        std::ofstream(Part(), std::ios::binary) << empty;
        const TBackupResult kept = KeepWhatWasLeft(folder_, time);
        EXPECT_TRUE(kept.Part.empty()) << "offered: " << empty;
        ASSERT_FALSE(kept.SetAside.empty());
        EXPECT_TRUE(fs::exists(kept.SetAside));
        EXPECT_TRUE(kept.SetAsideReason.empty()) << "it can be read, and holds nothing";
        fs::remove_all(folder_);
    }

    AddPoints(2000);
    {
        TRunningBackup backup(folder_);
        backup.Flush(set, items);
    }
    std::string text;
    ASSERT_TRUE(tavro::ReadFileContent(Part(), text));
    // Cut after its first 1,000 elements, at the start of the next one.
    std::size_t at = 0;
    for (int element = 0; element <= 1000; ++element)
        at = text.find("Point2D", at + 1);
    std::ofstream(Part(), std::ios::binary | std::ios::trunc) << text.substr(0, at);
    const TBackupResult kept = KeepWhatWasLeft(folder_, time);
    ASSERT_FALSE(kept.Part.empty());
    tavro::MessageBoxRecorder boxes;
    TGeometricSet loaded;
    EXPECT_FALSE(loaded.LoadFromFile(kept.Part.string()));
    EXPECT_EQ(loaded.Elements.size(), 1000u);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text,
              FillText(MessageTable().Text(6352), {kept.Part.string(), "1000", "2000"}));
}

TEST_F(RunningBackupTest, TheTaughtProgramIsKeptBesideThePartAndLeftAsABackupOfItsOwn) {
    const fs::path program = TRunningBackup::ProgramFile(folder_);
    const auto text = [](const fs::path& file) {
        std::string content;
        return tavro::ReadWholeFile(file, content) == tavro::FileRead::Read ? content : std::string("(none)");
    };
    // The writer saves what it was handed before it ends.
    {
        TRunningBackup backup(folder_);
        backup.KeepProgram("first");
        backup.KeepProgram("taught");
    }
    EXPECT_EQ(text(program), "taught");
    {
        TRunningBackup backup(folder_);
        backup.KeepProgram("");
    }
    EXPECT_FALSE(fs::exists(program)) << "nothing unsaved, nothing kept";
    {
        TRunningBackup backup(folder_);
        backup.KeepProgram("taught again");
    }
    // A program alone is left as a backup, under a name no older backup has.
    const tavro::LocalTime time{2026, 12, 16, 14, 5, 42};
    ASSERT_TRUE(tavro::WriteFileAtomically(folder_ / "TAVRO2026_12_16_14_5_42.tpp", "older"));
    const TBackupResult kept = KeepWhatWasLeft(folder_, time);
    EXPECT_TRUE(kept.Written());
    EXPECT_TRUE(kept.Part.empty() && kept.Spc.empty());
    EXPECT_EQ(kept.Program, folder_ / "TAVRO2026_12_16_14_5_42_2.tpp");
    EXPECT_EQ(text(kept.Program), "taught again");
    EXPECT_EQ(text(folder_ / "TAVRO2026_12_16_14_5_42.tpp"), "older");
    EXPECT_FALSE(fs::exists(program));
}

} // namespace
