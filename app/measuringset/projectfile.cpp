#include "projectfile.h"

#include "elementkinds.h"
#include "files.h"
#include "geometricset.h"
#include "image.h"
#include "kdmessage.h"
#include "services.h"
#include "textio.h"
#include "treeview.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <locale>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>

namespace {

// "Data Structure Error!!": a project file that cannot be read to its end.
constexpr int kFileErrorText = 3;
// The file-missing text of the file commands.
constexpr int kFileMissingText = 1501;
// "The DXF file could not be saved; the file was not changed."
constexpr int kDxfNotSavedText = 6050;
constexpr int kCountDigits = 32;
// Fewer characters than any element's text takes (a point's is about 90).
constexpr std::size_t kSmallestElementText = 32;
// "%1 is damaged: %2 of %3 elements read."
constexpr int kCutText = 6352;
// "The project could not be saved to %1 (%2). The file was not changed."
constexpr int kNotSavedText = 6351;

DxfWriter& CurrentDxfWriter() {
    static DxfWriter writer;
    return writer;
}

// The stream's position, also after a failed read or at the end of the data; -1 when it cannot
// tell.
std::streamoff PositionOf(std::istream& in) {
    in.clear();
    const std::streampos pos = in.tellg();
    return pos == std::streampos(-1) ? -1 : static_cast<std::streamoff>(pos);
}

// The 1-based line that holds the character before pos (so a value just read is on it); 0 when
// it cannot tell.
int LineAt(std::istream& in, std::streamoff pos) {
    if (pos < 0) return 0;
    in.clear();
    in.seekg(0);
    int line = 1;
    char buffer[4096];
    while (pos > 0 && in) {
        in.read(buffer, static_cast<std::streamsize>(std::min<std::streamoff>(pos, sizeof buffer)));
        const std::streamsize got = in.gcount();
        if (got <= 0) break;
        for (std::streamsize i = 0; i < got; ++i)
            if (buffer[i] == '\n') ++line;
        pos -= got;
    }
    return line;
}

std::string ReadErrorText(int line) {
    std::string text = MessageTable().Text(kFileErrorText);
    if (line > 0) text += " (line " + std::to_string(line) + ")";
    return text;
}

// Moving the grid's origin draws no axes while one lives.
class TAxesHold {
public:
    explicit TAxesHold(TGrid& grid) : grid_(grid), kept_(std::exchange(grid.DrawingHeld, true)) {}
    ~TAxesHold() { grid_.DrawingHeld = kept_; }
    TAxesHold(const TAxesHold&) = delete;
    TAxesHold& operator=(const TAxesHold&) = delete;

private:
    TGrid& grid_;
    bool kept_;
};

// Tells a progress how far a load has come, once each whole percent: reading the file's text,
// then drawing the part read, so that what shows it moves for as long as the load holds the window.
class TLoadTeller {
public:
    TLoadTeller(TReadProgress* progress, std::streamoff textBytes)
        : progress_(progress), textBytes_(textBytes) {}
    ~TLoadTeller() { End(); }
    TLoadTeller(const TLoadTeller&) = delete;
    TLoadTeller& operator=(const TLoadTeller&) = delete;

    void Read(std::streamoff position) { Tell(position, textBytes_, 0, ProjectReadShare); }
    void Drawn(std::size_t drawn, std::size_t elements) {
        Tell(static_cast<std::streamoff>(drawn), static_cast<std::streamoff>(elements), ProjectReadShare,
             100);
    }
    void Done() { Tell(1, 1, 0, 100); }
    // Once; before any message about the file, so none shows beside a load still under way.
    void End() {
        if (progress_) std::exchange(progress_, nullptr)->Ended();
    }

private:
    void Tell(std::streamoff done, std::streamoff total, int from, int to) {
        if (!progress_) return;
        const int percent =
            total > 0
                ? from + static_cast<int>(std::clamp<std::streamoff>(done, 0, total) * (to - from) / total)
                : to;
        if (percent <= told_) return;
        told_ = percent;
        progress_->Progress(percent);
    }

    TReadProgress* progress_;
    std::streamoff textBytes_;
    int told_ = -1;
};

// While alive, the set's drawing of its whole part is told to a load's teller.
class TDrawingTold {
public:
    TDrawingTold(TGeometricSet& set, TLoadTeller& teller)
        : set_(set), kept_(std::exchange(set.DrawnSoFar, [&set, &teller](std::size_t drawn) {
              teller.Drawn(drawn, set.Elements.size());
          })) {}
    ~TDrawingTold() { set_.DrawnSoFar = std::move(kept_); }
    TDrawingTold(const TDrawingTold&) = delete;
    TDrawingTold& operator=(const TDrawingTold&) = delete;

private:
    TGeometricSet& set_;
    std::function<void(std::size_t)> kept_;
};

// The elements of the text after the unit flag, appended to the set and listed as they are read,
// up to the end of the text (-1) or to the first element that cannot be read, which is dropped
// (the line it ends on; 0 when that cannot be told).
int ReadElements(TGeometricSet& set, std::istream& in, TLoadTeller& teller) {
    for (;;) {
        const std::streamoff start = PositionOf(in);
        teller.Read(start);
        std::string word;
        if (!tavro::ReadWord(in, word)) return -1; // only white space left
        const TElementKind* kind = KindOfType(word);
        if (!kind) return LineAt(in, PositionOf(in));
        // The element reads its own type name again.
        in.seekg(start);
        std::unique_ptr<TElement> element = kind->Work(set).Create();
        if (element) element->Read(in);
        // The element being read is dropped: shown and saved half-read it would corrupt the part.
        if (!element || !in) return LineAt(in, PositionOf(in));
        if (auto* ellipse = dynamic_cast<TEllipse*>(element.get())) {
            ellipse->BuildOutline(&set);
            ellipse->UpdateRealBox();
            ellipse->UpdatePixelBox();
        } else {
            element->GlobalToPixelRaw(&set.Grid);
            element->UpdateRealBox();
        }
        set.Elements.push_back(std::move(element));
        set.ListLastElement(nullptr);
    }
}

} // namespace

std::string ProjectUnitLine(bool inchUnits, std::size_t elements) {
    std::string line = inchUnits ? "1 " : "0 ";
    for (int bit = kCountDigits - 1; bit >= 0; --bit)
        line += (static_cast<std::uint64_t>(elements) >> bit) & 1 ? '\t' : ' ';
    return line + '\n';
}

std::optional<std::size_t> ProjectElementCount(std::string_view text) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() != 2 + kCountDigits || (line[0] != '0' && line[0] != '1') || line[1] != ' ')
        return std::nullopt;
    std::size_t count = 0;
    for (const char digit : line.substr(2)) {
        if (digit != ' ' && digit != '\t') return std::nullopt;
        count = count << 1 | (digit == '\t' ? 1 : 0);
    }
    return count;
}

bool WriteProject(std::ostream& out, bool inchUnits, const TResourceVector& elements, int precision) {
    out.precision(precision);
    const auto written =
        std::count_if(elements.begin(), elements.end(), [](const auto& e) { return e != nullptr; });
    out << ProjectUnitLine(inchUnits, static_cast<std::size_t>(written));
    for (const auto& element : elements) {
        if (!out) break;
        if (element) element->Write(out);
    }
    return static_cast<bool>(out);
}

DxfWriter SetDxfWriter(DxfWriter writer) {
    return std::exchange(CurrentDxfWriter(), std::move(writer));
}

bool TGeometricSet::SaveToFile(const std::string& fileName) {
    const TViewScope scope(*this);
    // The file keeps each record's verdict: as of now.
    JudgeAllTolerances();
    tavro::AtomicFile file(fileName);
    std::string error;
    // Commit checks that the file was created and every line written.
    WriteProject(file.Stream(), InchUnits, Elements);
    if (file.Commit(&error)) return true;
    tavro::MessageBox(FillText(MessageTable().Text(kNotSavedText), {fileName, file.Why()}),
                      MessageTable().Caption, tavro::MsgButtons::Ok);
    return false;
}

bool TGeometricSet::LoadFromFile(const std::string& fileName, TReadProgress* progress) {
    const TViewScope scope(*this);
    std::optional<TAxesHold> hold(std::in_place, Grid);
    Clear();
    // Every element's counts are checked against the characters left, which on a file stream
    // costs a seek and a refill of its buffer each time: a regular file is read a window at a
    // time, which tells its end at no cost and holds no whole copy of a large part's text; anything
    // else (a pipe) is read whole first, so that its counts are checked too.
    tavro::FileWindowBuf window;
    std::istringstream whole;
    const bool windowed = window.Open(fileName);
    bool opened = windowed;
    std::size_t textBytes = windowed ? static_cast<std::size_t>(window.Size()) : 0;
    if (!windowed) {
        std::string text;
        opened = tavro::ReadFileContent(fileName, text);
        textBytes = text.size();
        whole.str(std::move(text));
    }
    TLoadTeller teller(progress, static_cast<std::streamoff>(textBytes));
    std::istream in(windowed ? static_cast<std::streambuf*>(&window) : whole.rdbuf());
    in.imbue(std::locale::classic());
    std::string unitLine;
    std::getline(in, unitLine);
    const std::optional<std::size_t> written = ProjectElementCount(unitLine);
    in.clear();
    in.seekg(0);
    // Nothing read: the views show the emptied part, as Clear leaves them.
    auto refuse = [&](const std::string& message) {
        hold.reset();
        if (Grid.FirstImage) Grid.Draw(Grid.FirstImage->Canvas());
        teller.End();
        tavro::MessageBox(message, MessageTable().Caption, tavro::MsgButtons::Ok);
        ProjectNamed = false;
        return false;
    };
    if (!opened) return refuse(MessageTable().Text(kFileMissingText));
    int unit = 0;
    if (!tavro::ReadNumber(in, unit) || (unit != 0 && unit != 1))
        return refuse(ReadErrorText(LineAt(in, PositionOf(in))));
    InchUnits = unit == 1;
    // The count the file tells sizes the lists at once; a count its text could not hold is not
    // believed that far.
    if (written) ReserveElements(std::min(*written, textBytes / kSmallestElementText));

    int faultLine = -1;
    {
        // The views are drawn once, when the batch ends: the clear and the origin moves on the
        // way drew no axes, and the elements read drew no numbers. A fit refused leaves them to
        // be drawn at the kept scale.
        std::optional<TDrawingTold> told;
        if (progress) told.emplace(*this, teller);
        const TDrawingBatch batch(*this);
        faultLine = ReadElements(*this, in, teller);
        FitView();
    }
    ShowLastResult();
    hold.reset();
    teller.Done();
    teller.End();
    // A file that ends early between elements reads without a fault: its count tells it.
    const bool cut = written && Elements.size() < *written;
    if (faultLine >= 0 || cut) {
        std::string text = faultLine >= 0 ? ReadErrorText(faultLine) : std::string();
        if (cut)
            text += (text.empty() ? "" : "\n") +
                    FillText(MessageTable().Text(kCutText),
                             {fileName, std::to_string(Elements.size()), std::to_string(*written)});
        tavro::MessageBox(text, MessageTable().Caption, tavro::MsgButtons::Ok);
        ProjectNamed = false;
        return false;
    }
    return true;
}

bool TGeometricSet::ExportDxf(const std::string& fileName, bool local) {
    const TViewScope scope(*this);
    const DxfWriter& writer = CurrentDxfWriter();
    if (local && writer)
        for (const auto& element : Elements)
            if (element) element->GlobalToLocal(&Grid);
    tavro::AtomicFile file(fileName);
    std::string error;
    // Without a writer nothing can be written, and the operator is told so like any failure.
    const bool written =
        writer && writer(Elements, local, InchUnits ? DxfUnitInch : DxfUnitMillimetre, file.Stream());
    if (written && file.Commit(&error)) return true;
    // Only says why: no file could be made, or a write failed (a full disk); a writer that stopped
    // for a reason of its own has nothing to commit.
    if (!written && (!file.IsOpen() || !file.Stream())) file.Commit(&error);
    tavro::MessageBox(fileName + "\n" + MessageTable().Text(kDxfNotSavedText) +
                          (file.Why().empty() ? std::string() : "\n(" + file.Why() + ")"),
                      MessageTable().Caption, tavro::MsgButtons::Ok);
    return false;
}
