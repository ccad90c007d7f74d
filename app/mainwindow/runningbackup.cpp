#include "runningbackup.h"

#include "backup.h"

#include "element.h"
#include "files.h"
#include "geometricset.h"
#include "projectfile.h"
#include "spcstatistic.h"
#include "textio.h"

#include <algorithm>
#include <locale>
#include <system_error>
#include <utility>

namespace {

void PrepareStream(std::ostringstream& out, int precision) {
    out.imbue(std::locale::classic());
    out.precision(precision);
}

void RemoveFile(const std::filesystem::path& file) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

} // namespace

std::filesystem::path TRunningBackup::PartFile(const std::filesystem::path& backupFolder) {
    return backupFolder / "Running.kdp";
}

std::filesystem::path TRunningBackup::SpcFile(const std::filesystem::path& backupFolder) {
    return backupFolder / "Running.spf";
}

std::filesystem::path TRunningBackup::ProgramFile(const std::filesystem::path& backupFolder) {
    return backupFolder / "Running.tpp";
}

TRunningBackup::TRunningBackup(std::filesystem::path backupFolder)
    : folder_(std::move(backupFolder)), thread_([this] { Writer(); }) {}

TRunningBackup::~TRunningBackup() {
    Stop();
}

void TRunningBackup::Tick(const TGeometricSet& set, const std::vector<TSpcStatistic>& items,
                          Clock::time_point now) {
    if (round_ && (!StillValid(set) || items.size() < round_->Items)) round_.reset();
    if (!round_) {
        if (lastBegin_ && now - *lastBegin_ < RoundInterval) return;
        Begin(set, now);
    }
    if (Continue(set, items, Clock::now() + SliceBudget)) Finish();
}

void TRunningBackup::Flush(const TGeometricSet& set, const std::vector<TSpcStatistic>& items) {
    round_.reset();
    Begin(set, Clock::now());
    Continue(set, items, std::nullopt);
    Finish();
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return (!pending_ && !writing_) || stopping_; });
}

void TRunningBackup::Begin(const TGeometricSet& set, Clock::time_point now) {
    round_.emplace();
    PrepareStream(round_->Part, Precision);
    PrepareStream(round_->Spc, Precision);
    round_->Inch = set.InchUnits;
    lastBegin_ = now;
}

// The elements written so far are still the first ones of the list, in the unit they were written
// in: new elements at the end join the round, any other change begins it again.
bool TRunningBackup::StillValid(const TGeometricSet& set) const {
    const std::vector<const TElement*>& written = round_->Elements;
    if (set.InchUnits != round_->Inch || set.Elements.size() < written.size()) return false;
    for (std::size_t i = 0; i < written.size(); ++i)
        if (set.Elements[i].get() != written[i]) return false;
    return true;
}

bool TRunningBackup::Continue(const TGeometricSet& set, const std::vector<TSpcStatistic>& items,
                              std::optional<Clock::time_point> deadline) {
    TRound& round = *round_;
    const auto timeUp = [&] { return deadline && Clock::now() >= *deadline; };
    while (round.Elements.size() < set.Elements.size()) {
        if (timeUp()) return false;
        const TElement* element = set.Elements[round.Elements.size()].get();
        if (element) element->Write(round.Part);
        round.Elements.push_back(element);
    }
    while (round.Items < items.size()) {
        if (timeUp()) return false;
        items[round.Items].WriteToStream(round.Spc);
        ++round.Items;
    }
    return true;
}

void TRunningBackup::Finish() {
    TTexts texts;
    if (!round_->Elements.empty()) texts.Part = PartText(*round_);
    if (round_->Items > 0) texts.Spc = std::to_string(round_->Items) + "\n" + round_->Spc.str();
    texts.Empty = texts.Part.empty() && texts.Spc.empty();
    round_.reset();
    Hand(std::move(texts));
}

// The unit line, counting the elements written, goes first once the round knows them all.
std::string TRunningBackup::PartText(const TRound& round) {
    const auto elements = std::count_if(round.Elements.begin(), round.Elements.end(),
                                        [](const TElement* element) { return element != nullptr; });
    return ProjectUnitLine(round.Inch, static_cast<std::size_t>(elements)) + round.Part.str();
}

void TRunningBackup::Hand(TTexts texts) {
    {
        const std::lock_guard lock(mutex_);
        if (stopping_) return;
        pending_ = std::move(texts);
    }
    wake_.notify_one();
}

void TRunningBackup::Writer() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return pending_ || programPending_ || stopping_; });
        if (!pending_ && !programPending_) break;
        std::optional<TTexts> texts = std::exchange(pending_, std::nullopt);
        std::optional<std::string> program = std::exchange(programPending_, std::nullopt);
        writing_ = true;
        lock.unlock();
        if (texts && (!saved_ || saved_->Part != texts->Part || saved_->Spc != texts->Spc)) Save(*texts);
        if (program) SaveProgram(*program);
        lock.lock();
        writing_ = false;
        idle_.notify_all();
    }
    idle_.notify_all();
}

void TRunningBackup::Save(const TTexts& texts) {
    std::string reason;
    bool saved = true;
    if (!texts.Empty) {
        std::error_code ignored;
        std::filesystem::create_directories(folder_, ignored);
    }
    const auto keep = [&](const std::filesystem::path& file, const std::string& text) {
        if (text.empty())
            RemoveFile(file);
        else if (!tavro::WriteFileAtomically(file, text, &reason))
            saved = false;
    };
    keep(PartFile(folder_), texts.Part);
    keep(SpcFile(folder_), texts.Spc);
    const std::lock_guard lock(mutex_);
    if (saved) {
        saved_ = texts;
        failure_.clear();
    } else {
        saved_.reset();
        failure_ = reason;
    }
}

void TRunningBackup::KeepProgram(std::string text) {
    {
        const std::lock_guard lock(mutex_);
        if (stopping_) return;
        programPending_ = std::move(text);
    }
    wake_.notify_one();
}

void TRunningBackup::SaveProgram(const std::string& text) {
    const std::filesystem::path file = ProgramFile(folder_);
    if (text.empty()) return RemoveFile(file);
    std::error_code ignored;
    std::filesystem::create_directories(folder_, ignored);
    std::string reason;
    if (tavro::WriteFileAtomically(file, text, &reason)) return;
    const std::lock_guard lock(mutex_);
    failure_ = reason;
}

void TRunningBackup::RemoveProgram() {
    RemoveFile(ProgramFile(folder_));
}

void TRunningBackup::Stop() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void TRunningBackup::Remove() {
    RemoveFile(PartFile(folder_));
    RemoveFile(SpcFile(folder_));
}

std::string TRunningBackup::TakeFailure() {
    const std::lock_guard lock(mutex_);
    if (failure_.empty() || failure_ == toldFailure_) return {};
    toldFailure_ = failure_;
    return failure_;
}

namespace {

// Whether a running backup holds no part to restore: then the system's reason when it cannot be
// read, else empty (it holds nothing).
std::optional<std::string> NoPartIn(const std::filesystem::path& file) {
    std::string text, reason;
    if (tavro::ReadWholeFile(file, text, &reason) == tavro::FileRead::Unreadable) return reason;
    // Nothing but the unit line and blanks: no element to restore.
    const std::size_t end = text.find('\n');
    const bool none = end == std::string::npos || text.find_first_not_of(" \t\r\n", end) == std::string::npos;
    return none ? std::optional<std::string>(std::string()) : std::nullopt;
}

// A running backup without a part is kept under its new name, but not offered.
void SetAsideWithoutPart(TBackupResult& kept) {
    if (kept.Part.empty()) return;
    if (std::optional<std::string> why = NoPartIn(kept.Part)) {
        kept.SetAside = std::exchange(kept.Part, {});
        kept.SetAsideReason = std::move(*why);
    }
}

} // namespace

TBackupResult KeepWhatWasLeft(const std::filesystem::path& backupFolder, const tavro::LocalTime& time) {
    TBackupResult kept;
    const std::filesystem::path part = TRunningBackup::PartFile(backupFolder);
    const std::filesystem::path spc = TRunningBackup::SpcFile(backupFolder);
    std::error_code ec;
    const bool hasPart = std::filesystem::is_regular_file(part, ec);
    const bool hasSpc = std::filesystem::is_regular_file(spc, ec);
    const std::filesystem::path program = TRunningBackup::ProgramFile(backupFolder);
    const bool hasProgram = std::filesystem::is_regular_file(program, ec);
    if (!hasPart && !hasSpc && !hasProgram) return kept;
    std::filesystem::path stem = NewBackupStem(backupFolder, time);
    const auto move = [&](const std::filesystem::path& from, const char* extension,
                          std::filesystem::path& to) {
        std::filesystem::path name = stem;
        name += extension;
        std::filesystem::rename(from, name, ec);
        // Where it cannot be renamed it is offered where it lies, and the next round replaces it.
        to = ec ? from : name;
        if (ec && kept.Reason.empty()) {
            kept.FailedFile = from;
            kept.Reason = ec.message();
        }
    };
    if (hasPart) move(part, ".kdp", kept.Part);
    if (hasSpc) move(spc, ".spf", kept.Spc);
    if (hasProgram) move(program, ".tpp", kept.Program);
    SetAsideWithoutPart(kept);
    return kept;
}
