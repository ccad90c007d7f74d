#pragma once
// The running backup: while the program runs, the part and the SPC items are kept in
// "TAVROTEMP/Running.kdp" and "Running.spf", the taught program in "Running.tpp" (while it is not
// saved), rewritten a few seconds after each change, so that
// whatever ends the program (a crash, kill -9, a power cut) the next start can offer them back.
//
// The live loop hands every tick to it. A tick writes the texts of a few elements or items, never
// more than SliceBudget of its time, and a writer thread saves the finished texts when they differ
// from the last ones saved. A round of the texts begins at most every RoundInterval; it starts
// again when the part's list changes other than by new elements at its end, or its unit. The
// part's numbers carry 17 significant digits, so a restored part is exactly the one measured. An
// empty part with no SPC items leaves no files. The orderly close removes them once its own backup
// holds the work.

#include "backup.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

class TElement;
class TGeometricSet;
class TSpcStatistic;

class TRunningBackup {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds RoundInterval{2000};
    static constexpr std::chrono::microseconds SliceBudget{1500};
    static constexpr int Precision = kBackupPrecision;

    // The files in the backup folder.
    static std::filesystem::path PartFile(const std::filesystem::path& backupFolder);
    static std::filesystem::path SpcFile(const std::filesystem::path& backupFolder);
    static std::filesystem::path ProgramFile(const std::filesystem::path& backupFolder);

    explicit TRunningBackup(std::filesystem::path backupFolder);
    // The writer finishes the texts it holds first.
    ~TRunningBackup();
    TRunningBackup(const TRunningBackup&) = delete;
    TRunningBackup& operator=(const TRunningBackup&) = delete;

    // One tick of the live loop.
    void Tick(const TGeometricSet& set, const std::vector<TSpcStatistic>& items,
              Clock::time_point now = Clock::now());
    // A whole round at once, saved before it returns (what the close and the tests need).
    void Flush(const TGeometricSet& set, const std::vector<TSpcStatistic>& items);
    // Ends the writer for good, after the texts it holds.
    void Stop();
    // The files go: the work is kept elsewhere now.
    void Remove();

    // The taught program's file text (empty: nothing to keep), saved by the writer beside the
    // part; the caller hands it only when the program changed.
    void KeepProgram(std::string text);
    // Its file goes: the operator saved the program or gave it up.
    void RemoveProgram();

    // A round's texts are being written, tick by tick.
    bool RoundUnderWay() const { return round_.has_value(); }
    // The last save's failure (empty: none so far); each new reason is told once.
    std::string TakeFailure();

private:
    struct TRound {
        // Written out: clang does not see a nested class with member initialisers as default
        // constructible while the enclosing class is being defined (round_.emplace()).
        TRound() {}
        std::ostringstream Part;
        std::vector<const TElement*> Elements; // those written, in the part's order
        bool Inch = false;
        std::ostringstream Spc;
        std::size_t Items = 0;
    };
    struct TTexts {
        std::string Part, Spc;
        bool Empty = false;
    };

    void Begin(const TGeometricSet& set, Clock::time_point now);
    bool StillValid(const TGeometricSet& set) const;
    // Writes what the budget allows; true when the round is complete.
    bool Continue(const TGeometricSet& set, const std::vector<TSpcStatistic>& items,
                  std::optional<Clock::time_point> deadline);
    void Finish();
    static std::string PartText(const TRound& round);
    void Hand(TTexts texts);
    void Writer();
    void Save(const TTexts& texts);
    void SaveProgram(const std::string& text);

    std::filesystem::path folder_;
    std::optional<TRound> round_;
    std::optional<Clock::time_point> lastBegin_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<TTexts> pending_;
    std::optional<std::string> programPending_;
    bool writing_ = false;
    bool stopping_ = false;
    std::string failure_, toldFailure_;
    // Only the writer touches these.
    std::optional<TTexts> saved_;
    std::thread thread_;
};

// What a program that ended without closing left in the backup folder, renamed to a backup of its
// own (NewBackupStem at the time given), so that nothing it holds is lost whatever the next start
// does with it. The names kept (empty where there was nothing), or the one that could not be
// renamed with the reason.
TBackupResult KeepWhatWasLeft(const std::filesystem::path& backupFolder, const tavro::LocalTime& time);
