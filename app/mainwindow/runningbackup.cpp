#include "runningbackup.h"

#include "backup.h"

#include "element.h"
#include "files.h"
#include "geometricset.h"
#include "projectfile.h"
#include "spcfile.h"
#include "spcstatistic.h"
#include "textio.h"

#include <algorithm>
#include <locale>
#include <string_view>
#include <system_error>
#include <unordered_map>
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
    : folder_(std::move(backupFolder)), thread_([this] { Writer(); }) {
    PrepareStream(scratch_, Precision);
}

TRunningBackup::~TRunningBackup() {
    Stop();
}

void TRunningBackup::Tick(const TGeometricSet& set, const std::vector<TSpcStatistic>& items,
                          Clock::time_point now) {
    const Clock::time_point deadline = Clock::now() + SliceBudget;
    if (baseLost_.exchange(false)) DropBase();
    FollowPart(set);
    if (round_ && items.size() < round_->Items) round_.reset();
    if (!round_ && (!lastBegin_ || now - *lastBegin_ >= RoundInterval)) Begin(now);
    CheckShownElement(set);
    if (round_ && Continue(set, items, deadline)) Finish();
    CheckTexts(set, std::min(deadline, Clock::now() + CheckBudget));
}

void TRunningBackup::Flush(const TGeometricSet& set, const std::vector<TSpcStatistic>& items) {
    if (baseLost_.exchange(false)) DropBase();
    FollowPart(set);
    // Everything checked: the files hold the part exactly as it is.
    while (base_ && base_->Checked < base_->Count && CheckBaseElement(set)) {
    }
    for (std::size_t i = 0; i < kept_.size(); ++i)
        CheckKeptText(i);
    round_.reset();
    Begin(Clock::now());
    Continue(set, items, std::nullopt);
    Finish();
    WaitForWriter();
}

void TRunningBackup::WaitForWriter() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return (!pending_ && !writing_) || stopping_; });
}

void TRunningBackup::Begin(Clock::time_point now) {
    round_.emplace();
    PrepareStream(round_->Spc, Precision);
    lastBegin_ = now;
}

bool TRunningBackup::Continue(const TGeometricSet& set, const std::vector<TSpcStatistic>& items,
                              std::optional<Clock::time_point> deadline) {
    if (!WriteMissingTexts(set, deadline)) return false;
    TRound& round = *round_;
    while (round.Items < items.size()) {
        if (deadline && Clock::now() >= *deadline) return false;
        items[round.Items].WriteToStream(round.Spc);
        ++round.Items;
    }
    // The round is finished at once: its items' units follow the last of them (a list that
    // shrank meanwhile is written again next round).
    if (round.Items == items.size()) WriteSpfUnits(round.Spc, items);
    return true;
}

void TRunningBackup::Finish() {
    TTexts texts;
    // What the file holds already is not handed again.
    if (savedPartVersion_ == partVersion_) {
        texts.Part.Version = partVersion_;
        texts.Part.Omitted = true;
    } else {
        texts.Part = PartTexts();
    }
    if (round_->Items > 0) texts.Spc = std::to_string(round_->Items) + "\n" + round_->Spc.str();
    texts.Empty = !texts.Part.Omitted && texts.Part.Empty() && texts.Spc.empty();
    round_.reset();
    Hand(std::move(texts));
}

// ---- The part's texts ----

namespace {

// As the project file writes its numbers.
constexpr int kProjectPrecision = 12;

// The element's text form at the precision, made in the stream given (whose buffer is reused).
std::string ElementText(std::ostringstream& out, const TElement& element, int precision) {
    out.str({});
    out.clear();
    out.precision(precision);
    element.Write(out);
    return std::move(out).str();
}

// A 64-bit FNV-1a digest of a kept text: two texts of one length that differ in one byte never
// share one, and another change is missed about once in 2^64.
std::uint64_t TextDigest(std::string_view text) {
    std::uint64_t digest = 14695981039346656037ull;
    for (const char c : text) {
        digest ^= static_cast<unsigned char>(c);
        digest *= 1099511628211ull;
    }
    return digest;
}

bool SameFile(const std::filesystem::path& file, std::uintmax_t size, std::filesystem::file_time_type time) {
    std::error_code ec;
    const std::uintmax_t now = std::filesystem::file_size(file, ec);
    if (ec || now != size) return false;
    const auto written = std::filesystem::last_write_time(file, ec);
    return !ec && written == time;
}

// The next count bytes of in written to out a window at a time; false when in ends before.
bool CopyBytes(std::streambuf& in, std::ostream& out, std::uintmax_t count) {
    std::vector<char> window(std::size_t{1} << 16);
    while (count > 0) {
        const auto want = static_cast<std::streamsize>(std::min<std::uintmax_t>(count, window.size()));
        if (in.sgetn(window.data(), want) != want) return false;
        out.write(window.data(), want);
        count -= static_cast<std::uintmax_t>(want);
    }
    return true;
}

} // namespace

void TRunningBackup::BackedByFile(const TGeometricSet& set, const std::filesystem::path& file) {
    FollowPart(set);
    DropBase();
    // An empty part leaves no backup, whatever file it came from.
    if (set.Elements.empty()) return;
    TBase base;
    std::error_code ec;
    base.File = std::filesystem::absolute(file, ec);
    base.Size = std::filesystem::file_size(file, ec);
    if (!ec) base.Time = std::filesystem::last_write_time(file, ec);
    // The file's bytes are what its elements are checked against; the unit line comes first.
    base.Reader = std::make_unique<tavro::FileComparingBuf>();
    if (ec || !base.Reader->Open(file) || static_cast<std::uintmax_t>(base.Reader->File().Size()) != base.Size ||
        tavro::SkipLine(base.Reader->File()) == 0)
        return;
    base.Compared = std::make_unique<std::ostream>(base.Reader.get());
    base.Compared->imbue(std::locale::classic());
    base.Inch = set.InchUnits;
    base.Count = set.Elements.size();
    base.Present = static_cast<std::size_t>(
        std::count_if(set.Elements.begin(), set.Elements.end(), [](const auto& e) { return e != nullptr; }));
    base_ = std::move(base);
    ++partVersion_;
}

void TRunningBackup::DropBase() {
    if (!base_) return;
    base_.reset();
    ++partVersion_;
}

void TRunningBackup::FollowPart(const TGeometricSet& set) {
    const std::size_t n = set.Elements.size();
    if (set.InchUnits != keptInch_) {
        kept_.clear();
        keptInch_ = set.InchUnits;
        ++partVersion_;
    }
    std::size_t same = 0;
    while (same < n && same < kept_.size() && kept_[same].Element == set.Elements[same].get())
        ++same;
    if (same < n || same < kept_.size()) {
        // A deletion, an undo or an insertion moves elements: each keeps its text where it goes.
        // A digest does not move: a place the file stands for that holds another element ends
        // the file's standing below, and the element's text is made.
        std::unordered_map<const TElement*, std::shared_ptr<const std::string>> moved;
        for (std::size_t i = same; i < kept_.size(); ++i)
            if (kept_[i].Element && kept_[i].Text) moved.emplace(kept_[i].Element, std::move(kept_[i].Text));
        kept_.resize(n);
        for (std::size_t i = same; i < n; ++i) {
            const TElement* element = set.Elements[i].get();
            const auto found = moved.find(element);
            kept_[i] = TKeptText{element, found == moved.end() ? nullptr : found->second};
        }
        ++partVersion_;
    }
    // The kept texts named the list as the file was read or written: the file stands while the
    // list still begins with the same elements.
    if (base_ && (set.InchUnits != base_->Inch || same < base_->Count)) DropBase();
}

bool TRunningBackup::WriteMissingTexts(const TGeometricSet& set, std::optional<Clock::time_point> deadline) {
    const std::size_t from = base_ ? base_->Count : 0;
    for (std::size_t i = from; i < kept_.size(); ++i) {
        if (kept_[i].Text || !kept_[i].Element) continue;
        if (deadline && Clock::now() >= *deadline) return false;
        kept_[i].Text =
            std::make_shared<const std::string>(ElementText(scratch_, *set.Elements[i], Precision));
        ++textsMade_;
    }
    return true;
}

// The next element of the file checked: its text as the project file writes it must be the
// file's next one. The digest of its own text is kept on the way, to find a change in place; its
// text goes, for the file is written in its place while it stands.
bool TRunningBackup::CheckBaseElement(const TGeometricSet& set) {
    TBase& base = *base_;
    const std::size_t i = base.Checked;
    if (const TElement* element = set.Elements[i].get()) {
        base.Compared->precision(kProjectPrecision);
        element->Write(*base.Compared);
        if (!base.Reader->Same()) {
            DropBase();
            return false;
        }
        kept_[i].Text.reset();
        kept_[i].Digest = TextDigest(ElementText(scratch_, *element, Precision));
    }
    if (++base.Checked == base.Count) {
        // Nothing may follow the file's last element.
        if (!base.Reader->SameWhole()) {
            DropBase();
            return false;
        }
        base.Compared.reset();
        base.Reader.reset();
    }
    return true;
}

// A kept text made again and compared; true when the element had changed. An element the file
// stands for that changed: the file no longer holds the part.
bool TRunningBackup::CheckKeptText(std::size_t index) {
    TKeptText& kept = kept_[index];
    if (!kept.Element || (!kept.Text && !DigestStands(index))) return false;
    std::string text = ElementText(scratch_, *kept.Element, Precision);
    if (kept.Text ? text == *kept.Text : TextDigest(text) == kept.Digest) return false;
    kept.Text = std::make_shared<const std::string>(std::move(text));
    ++partVersion_;
    if (base_ && index < base_->Count) DropBase();
    return true;
}

bool TRunningBackup::DigestStands(std::size_t index) const {
    return base_ && index < base_->Checked;
}

void TRunningBackup::CheckShownElement(const TGeometricSet& set) {
    if (set.ResultsShown == resultsSeen_) return;
    resultsSeen_ = set.ResultsShown;
    if (set.LastResultIndex >= 0 && static_cast<std::size_t>(set.LastResultIndex) < kept_.size())
        CheckKeptText(static_cast<std::size_t>(set.LastResultIndex));
}

void TRunningBackup::CheckTexts(const TGeometricSet& set, Clock::time_point deadline) {
    const std::size_t n = kept_.size();
    for (std::size_t k = 0; k < n && Clock::now() < deadline; ++k) {
        if (base_ && base_->Checked < base_->Count) {
            CheckBaseElement(set);
            continue;
        }
        if (sweep_ >= n) sweep_ = 0;
        CheckKeptText(sweep_++);
    }
}

TRunningBackup::TPartTexts TRunningBackup::PartTexts() const {
    TPartTexts part;
    part.Version = partVersion_;
    part.Inch = keptInch_;
    std::size_t from = 0;
    if (base_) {
        part.Base = base_->File;
        part.BaseSize = base_->Size;
        part.BaseTime = base_->Time;
        from = base_->Count;
        part.BaseElements = base_->Present;
    }
    for (std::size_t i = from; i < kept_.size(); ++i)
        if (kept_[i].Text) part.Texts.push_back(kept_[i].Text);
    return part;
}

TRunningBackup::TPartWrite TRunningBackup::WritePart(const TPartTexts& part, std::string* reason) const {
    tavro::FileWindowBuf base;
    std::size_t unitLine = 0;
    if (!part.Base.empty()) {
        if (!SameFile(part.Base, part.BaseSize, part.BaseTime) || !base.Open(part.Base) ||
            static_cast<std::uintmax_t>(base.Size()) != part.BaseSize || (unitLine = tavro::SkipLine(base)) == 0)
            return TPartWrite::BaseChanged;
    }
    tavro::AtomicFile file(PartFile(folder_));
    std::ostream& out = file.Stream();
    // The unit line counts every element: the file's and those after it.
    out << ProjectUnitLine(part.Inch, part.BaseElements + part.Texts.size());
    // Left without a commit, the file saved before stays as it was.
    if (!part.Base.empty() && (!CopyBytes(base, out, part.BaseSize - unitLine) || !tavro::AtEnd(base)))
        return TPartWrite::BaseChanged;
    for (const auto& piece : part.Texts)
        out.write(piece->data(), static_cast<std::streamsize>(piece->size()));
    return file.Commit(reason) ? TPartWrite::Written : TPartWrite::Failed;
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
        if (texts) Save(*texts);
        if (program) SaveProgram(*program);
        lock.lock();
        writing_ = false;
        idle_.notify_all();
    }
    idle_.notify_all();
}

// Each file is written when what it should hold differs from what it holds.
void TRunningBackup::Save(const TTexts& texts) {
    const bool partDue = !texts.Part.Omitted && savedPartVersion_ != texts.Part.Version;
    const bool spcDue = !saved_ || saved_->Spc != texts.Spc;
    if (!partDue && !spcDue) return;
    std::string reason;
    if (!texts.Empty) {
        std::error_code ignored;
        std::filesystem::create_directories(folder_, ignored);
    }
    const auto keep = [&](const std::filesystem::path& file, const std::string& text) {
        if (text.empty()) {
            RemoveFile(file);
            return true;
        }
        return tavro::WriteFileAtomically(file, text, &reason);
    };
    bool partSaved = !partDue;
    if (partDue && texts.Part.Empty()) {
        partSaved = keep(PartFile(folder_), {});
    } else if (partDue) {
        const TPartWrite written = WritePart(texts.Part, &reason);
        // The file that stood for the first elements changed on disk: the next round writes
        // their own texts, and what is saved stays as it was meanwhile.
        if (written == TPartWrite::BaseChanged) baseLost_ = true;
        partSaved = written == TPartWrite::Written;
    }
    if (partDue && partSaved) savedPartVersion_ = texts.Part.Version;
    const bool spcSaved = !spcDue || keep(SpcFile(folder_), texts.Spc);
    const std::lock_guard lock(mutex_);
    if (spcSaved) saved_ = TSaved{texts.Spc};
    if (!reason.empty() && !(partSaved && spcSaved)) {
        failure_ = reason;
    } else if (partSaved && spcSaved) {
        failure_.clear();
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
