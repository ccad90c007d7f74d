#pragma once
// The running backup: while the program runs, the part and the SPC items are kept in
// "TAVROTEMP/Running.kdp" and "Running.spf", the taught program in "Running.tpp" (while it is not
// saved), rewritten a few seconds after each change, so that
// whatever ends the program (a crash, kill -9, a power cut) the next start can offer them back.
//
// The live loop hands every tick to it. A tick writes the texts of a few elements or items, never
// more than SliceBudget of its time, and a writer thread saves the finished texts when they differ
// from the last ones saved. The text of each element is made once and kept while the element
// stays at its place in the list, so a change costs the texts of what changed, whatever the
// part's size; the kept texts are checked against their elements again, a slice each tick, which
// finds what changed in place. A project file just saved or opened stands for the elements it
// holds until one of them changes: only the elements added after it are written, and those it
// stands for keep a digest of their text in place of the text, so that a large part opened costs
// little more than its list; once one of them changes, their texts are made, a slice a tick, and
// the next round writes them all. A round begins at most every RoundInterval and hands the part
// and the SPC items to the writer. The part's numbers carry 17 significant digits, so a restored
// part is exactly the one measured (a part saved or opened a moment before comes back as its file
// holds it). An empty part with no SPC items leaves no files. The orderly close removes them once
// its own backup holds the work.

#include "backup.h"
#include "files.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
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
    // Of it, what a tick gives at most to checking the kept texts against their elements.
    static constexpr std::chrono::microseconds CheckBudget{500};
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
    // Until the writer has saved what it was handed.
    void WaitForWriter();
    // Ends the writer for good, after the texts it holds.
    void Stop();
    // The files go: the work is kept elsewhere now.
    void Remove();

    // The taught program's file text (empty: nothing to keep), saved by the writer beside the
    // part; the caller hands it only when the program changed.
    void KeepProgram(std::string text);
    // Its file goes: the operator saved the program or gave it up.
    void RemoveProgram();
    // The project file holds the part as it is now (just saved to it or opened from it).
    void BackedByFile(const TGeometricSet& set, const std::filesystem::path& file);

    // A round's texts are being written, tick by tick.
    bool RoundUnderWay() const { return round_.has_value(); }
    // Element texts made for the files so far (not those made to check kept ones).
    std::size_t TextsMade() const { return textsMade_; }
    // The last save's failure (empty: none so far); each new reason is told once.
    std::string TakeFailure();

private:
    // The part as the writer puts it together: the project file that stands for the first
    // elements (none: no such file), then the texts of the others.
    struct TPartTexts {
        std::uint64_t Version = 0;
        bool Inch = false;
        std::filesystem::path Base;
        std::uintmax_t BaseSize = 0;
        std::filesystem::file_time_type BaseTime;
        std::size_t BaseElements = 0;
        std::vector<std::shared_ptr<const std::string>> Texts;
        // The file holds this version already: nothing of it is handed.
        bool Omitted = false;
        bool Empty() const { return Base.empty() && Texts.empty(); }
    };
    struct TRound {
        // Written out: clang does not see a nested class with member initialisers as default
        // constructible while the enclosing class is being defined (round_.emplace()).
        TRound() {}
        std::ostringstream Spc;
        std::size_t Items = 0;
    };
    struct TTexts {
        TPartTexts Part;
        std::string Spc;
        bool Empty = false;
    };
    // The element at a place of the list and its text (none yet). An element the file stands for
    // holds no text: the digest of its text, made when the check against the file passed it,
    // counts only while the file stands and the check has passed its place.
    struct TKeptText {
        const TElement* Element = nullptr;
        std::shared_ptr<const std::string> Text;
        std::uint64_t Digest = 0;
    };
    // A project file that holds the first elements of the list as they are.
    struct TBase {
        std::filesystem::path File;
        std::uintmax_t Size = 0;
        std::filesystem::file_time_type Time;
        // The first Count places of the list, as the kept texts name their elements (of which
        // Present are elements, the others empty places).
        std::size_t Count = 0;
        std::size_t Present = 0;
        bool Inch = false;
        // The file, read a window at a time while its elements are written to it in order at
        // the project file's precision, and compared (none once all are); so the check holds a
        // window of the file, never its whole text.
        std::unique_ptr<tavro::FileComparingBuf> Reader;
        std::unique_ptr<std::ostream> Compared;
        std::size_t Checked = 0;
    };

    void Begin(Clock::time_point now);
    // Writes what the budget allows; true when the round is complete.
    bool Continue(const TGeometricSet& set, const std::vector<TSpcStatistic>& items,
                  std::optional<Clock::time_point> deadline);
    void Finish();
    void Hand(TTexts texts);
    void Writer();
    void Save(const TTexts& texts);
    void SaveProgram(const std::string& text);

    // The kept texts brought to the list: a place that holds another element (or the unit
    // changed) has its text made again; the file stands only while the list begins with its
    // elements.
    void FollowPart(const TGeometricSet& set);
    // The texts the part still lacks; true when it has them all.
    bool WriteMissingTexts(const TGeometricSet& set, std::optional<Clock::time_point> deadline);
    // The element whose result was shown last checked at once; then kept texts and the file
    // checked against the elements until the deadline, one pass at most.
    void CheckShownElement(const TGeometricSet& set);
    void CheckTexts(const TGeometricSet& set, Clock::time_point deadline);
    bool CheckKeptText(std::size_t index);
    // Whether the kept digest at the place counts (see TKeptText).
    bool DigestStands(std::size_t index) const;
    bool CheckBaseElement(const TGeometricSet& set);
    void DropBase();
    TPartTexts PartTexts() const;
    enum class TPartWrite { Written, BaseChanged, Failed };
    // On the writer, streamed to the file: the file that stands for the first elements copied a
    // window at a time, then the texts of the others; nothing written when that file has
    // changed since.
    TPartWrite WritePart(const TPartTexts& part, std::string* reason) const;

    std::vector<TKeptText> kept_;
    bool keptInch_ = false;
    std::size_t sweep_ = 0;
    std::size_t textsMade_ = 0;
    std::uint64_t resultsSeen_ = 0;
    std::uint64_t partVersion_ = 1;
    std::optional<TBase> base_;
    std::ostringstream scratch_;
    // The writer found the file changed on disk since: it stands for nothing any more.
    std::atomic<bool> baseLost_{false};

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
    // Only the writer writes these: what the files hold.
    std::atomic<std::uint64_t> savedPartVersion_{0};
    struct TSaved {
        std::string Spc;
    };
    std::optional<TSaved> saved_;
    std::thread thread_;
};

// What a program that ended without closing left in the backup folder, renamed to a backup of its
// own (NewBackupStem at the time given), so that nothing it holds is lost whatever the next start
// does with it. The names kept (empty where there was nothing), or the one that could not be
// renamed with the reason.
TBackupResult KeepWhatWasLeft(const std::filesystem::path& backupFolder, const tavro::LocalTime& time);
