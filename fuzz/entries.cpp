#include "entries.h"
#include "support.h"

#include "parameterfile.h"

#include "arc.h"
#include "boundset.h"
#include "bspline.h"
#include "circle.h"
#include "control.h"
#include "depth.h"
#include "dxfdocument.h"
#include "dxfimport.h"
#include "dxftemplates.h"
#include "filechoice.h"
#include "files.h"
#include "ellipse.h"
#include "geometricset.h"
#include "grid.h"
#include "image.h"
#include "imagerecords.h"
#include "inifile.h"
#include "kdmessage.h"
#include "kzimage.h"
#include "line.h"
#include "opticalrulertablemanager.h"
#include "outputflags.h"
#include "parallelline.h"
#include "passwordstore.h"
#include "point2d.h"
#include "point2dcollect.h"
#include "projectfile.h"

#include <optional>
#include "rectangle.h"
#include "regressionline.h"
#include "scrollbox.h"
#include "services.h"
#include "spcfile.h"
#include "stringgrid.h"
#include "tolerance.h"
#include "treeview.h"
#include "twolinecrosspoint.h"
#include "uisetupfile.h"

#include <QApplication>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <locale>
#include <memory>
#include <fcntl.h>
#include <sstream>
#include <unistd.h>

namespace tavro::fuzz {

namespace fs = std::filesystem;

void Check(bool promise, const char* what) {
    if (promise) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

namespace {

// What every scratch file's name of this process begins with.
std::string ScratchPrefix() {
    return "tavro_fuzz_" + std::to_string(::getpid()) + "_";
}

} // namespace

fs::path ScratchFile(const char* name) {
    return fs::temp_directory_path() / (ScratchPrefix() + name);
}

fs::path ScratchFolder() {
    const fs::path folder = ScratchFile("folder");
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    return folder;
}

// Straight through the system calls: a file stream's buffer and locale set-up cost more than the
// write, on every input of the readers that go through a file.
void WriteFile(const fs::path& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    Check(fd >= 0, "the scratch file can be written");
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        Check(wrote > 0, "the scratch file can be written");
        done += static_cast<std::size_t>(wrote);
    }
    Check(::close(fd) == 0, "the scratch file can be written");
}

std::string ReadWholeFile(const fs::path& path) {
    std::string bytes;
    ReadFileContent(path, bytes);
    return bytes;
}

namespace {

// The machine folder made for this process when none was given.
fs::path& OwnHome() {
    static fs::path home;
    return home;
}

} // namespace

void RemoveScratchFiles() {
    std::error_code ignored;
    const std::string prefix = ScratchPrefix();
    std::vector<fs::path> scratch;
    for (fs::directory_iterator it(fs::temp_directory_path(), ignored), end; !ignored && it != end;
         it.increment(ignored))
        if (it->path().filename().string().starts_with(prefix)) scratch.push_back(it->path());
    for (const fs::path& path : scratch)
        fs::remove_all(path, ignored);
}

namespace {

void RemoveAtExit() {
    RemoveScratchFiles();
    std::error_code ignored;
    if (!OwnHome().empty()) fs::remove_all(OwnHome(), ignored);
}

// ---- project file

// A measuring set bound as the main window binds it, in millimetre or inch state. Its views are
// small: every load clears and redraws them several times, pixel by pixel under the fuzzer's
// instrumentation, while what is checked is the part read, not its picture.
struct SetRig : TBoundSet {
    explicit SetRig(bool inch) : TBoundSet(40, 30) { set.InchUnits = inch; }
    ~SetRig() {
        PickedIndex = 0;
        PointsTaken = 0;
        CrossReset = true;
    }
};

struct LoadResult {
    bool ok = false;
    std::vector<MessageBoxRecorder::Call> messages;
    std::string saved; // the part after the load, as the project writer writes it
    std::size_t elements = 0;
};

LoadResult Load(const std::string& bytes, bool inch) {
    const fs::path file = ScratchFile("project.kdp");
    WriteFile(file, bytes);
    SetRig rig(inch);
    MessageBoxRecorder recorder;
    LoadResult result;
    result.ok = rig.set.LoadFromFile(file.string());
    result.messages = recorder.Calls();
    result.elements = rig.set.Elements.size();
    std::ostringstream out;
    {
        const TGeometricSet::TViewScope scope(rig.set);
        Check(WriteProject(out, rig.set.InchUnits, rig.set.Elements), "a loaded part can be written");
    }
    result.saved = out.str();
    return result;
}

// The line a failed load reports (" (line N)" at the end of its message); 0 when there is none.
int ReportedLine(const std::string& message) {
    const std::size_t at = message.rfind(" (line ");
    if (at == std::string::npos) return 0;
    return std::atoi(message.c_str() + at + 7);
}

// The text before line n (its first n - 1 lines).
std::string LinesBefore(const std::string& text, int n) {
    std::size_t end = 0;
    for (int line = 1; line < n; ++line) {
        const std::size_t newline = text.find('\n', end);
        if (newline == std::string::npos) return text;
        end = newline + 1;
    }
    return text.substr(0, end);
}

// The elements' part of a written project: everything after the unit flag's line.
std::string ElementsOf(const std::string& project) {
    const std::size_t flagEnd = project.find('\n');
    return flagEnd == std::string::npos ? std::string() : project.substr(flagEnd + 1);
}

void ProjectFile(const std::uint8_t* data, std::size_t size, bool inch) {
    const std::string bytes = Bytes(data, size);
    const LoadResult first = Load(bytes, inch);
    if (first.ok) {
        Check(first.messages.empty(), "a good load tells the operator nothing");
        const std::optional<std::size_t> count = ProjectElementCount(bytes);
        Check(!count || first.elements >= *count, "a file holding fewer elements than its count is told");
        Check(ProjectElementCount(first.saved) == first.elements, "a written part counts its elements");
        const LoadResult again = Load(first.saved, inch);
        Check(again.ok, "a saved part loads again");
        // The verdicts are judged again at each save, from values the file keeps to 12 digits: a
        // value read with more digits than that may move a judged figure once, never again.
        Check(Load(again.saved, inch).saved == again.saved, "what the program writes loads and saves unchanged");
        return;
    }
    Check(first.messages.size() == 1, "a failed load tells the operator once");
    const int line = ReportedLine(first.messages[0].text);
    if (line <= 0) return; // the file could not be opened
    // The elements kept are exactly those the lines before the reported one hold.
    // The fault lies on the reported line: the text through that line fails the same way and
    // keeps the same elements, and the text before it keeps the same elements but for the last
    // one, which may end on the fault's line ("0 Banana" on one line). The unit flag is not
    // compared: a fault on the flag's own line comes after it was taken.
    const std::string kept = ElementsOf(first.saved);
    const LoadResult through = Load(LinesBefore(bytes, line + 1), inch);
    Check(!through.ok && ElementsOf(through.saved) == kept,
          "the text through the reported line fails there too (the fault is not on a later line)");
    const LoadResult before = Load(LinesBefore(bytes, line), inch);
    const std::string beforeKept = ElementsOf(before.saved);
    Check(kept.compare(0, beforeKept.size(), beforeKept) == 0 && first.elements - before.elements <= 1 &&
              first.elements >= before.elements,
          "a failed load keeps exactly the elements before the reported line");
}

// ---- bitmap files

// Everything of an image that a refused file must leave as it was.
template <class Image> std::string ImageState(const Image& image) {
    std::string state;
    const auto add = [&](const void* p, std::size_t n) { state.append(static_cast<const char*>(p), n); };
    const int size[] = {image.width, image.height, image.alignedWidth, image.pitch, image.pixelStep};
    add(size, sizeof size);
    add(&image.bitmapInfo, sizeof image.bitmapInfo);
    if (image.bits) add(image.bits, image.BlockSize());
    return state;
}

// The visible pixels, row by row.
template <class Image> std::string Pixels(const Image& image) {
    std::string rows;
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * image.bytesPerPixel;
    for (int y = 0; image.bits && y < image.height; ++y)
        rows.append(reinterpret_cast<const char*>(image.PixelAddress(0, y)), rowBytes);
    return rows;
}

template <class Image> void Bitmap(const std::uint8_t* data, std::size_t size) {
    const fs::path file = ScratchFile("image.bmp");
    WriteFile(file, Bytes(data, size));
    Image image;
    image.Resize(5, 3);
    for (std::size_t i = 0; i < image.BlockSize(); ++i)
        image.bits[i] = static_cast<unsigned char>(i * 37 + 11);
    const std::string before = ImageState(image);
    if (!image.LoadBmp(file)) {
        Check(ImageState(image) == before, "a refused bitmap leaves the image as it was");
        return;
    }
    Check(image.width > 0 && image.height > 0 && image.width <= kKzMaxImageSide &&
              image.height <= kKzMaxImageSide && image.bits,
          "a loaded bitmap gives an image with pixels");
    const fs::path copy = ScratchFile("copy.bmp");
    Check(image.SaveBmp(copy), "a loaded bitmap can be saved");
    Image back;
    Check(back.LoadBmp(copy), "a saved bitmap loads");
    Check(back.width == image.width && back.height == image.height && Pixels(back) == Pixels(image),
          "a saved bitmap loads back to the same pixels");
}

// ---- text forms

template <class T> void ReadTextForm(const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    T object;
    const std::string before = TextFormOf(object);
    object.Read(in);
    if (!in) {
        Check(TextFormOf(object) == before, "a failed Read leaves the object as it was");
        return;
    }
    const std::string written = TextFormOf(object);
    std::istringstream again(written);
    again.imbue(std::locale::classic());
    T copy;
    copy.Read(again);
    Check(static_cast<bool>(again), "a written text form reads again");
    Check(TextFormOf(copy) == written, "a text form reads and writes back unchanged");
}

struct TextFormClass {
    const char* name;
    void (*read)(const std::string& text);
};

const std::vector<TextFormClass>& TextFormTable() {
    static const std::vector<TextFormClass> table{
        {"TPoint2D", ReadTextForm<TPoint2D>},
        {"TLine", ReadTextForm<TLine>},
        {"TCircle", ReadTextForm<TCircle>},
        {"TRectangle", ReadTextForm<TRectangle>},
        {"TRegressionLine", ReadTextForm<TRegressionLine>},
        {"TArc", ReadTextForm<TArc>},
        {"TPoint2DCollect", ReadTextForm<TPoint2DCollect>},
        {"TBSpline", ReadTextForm<TBSpline>},
        {"TTwoLineCrossPoint", ReadTextForm<TTwoLineCrossPoint>},
        {"TParallelLine", ReadTextForm<TParallelLine>},
        {"TDepth", ReadTextForm<TDepth>},
        {"TEllipse", ReadTextForm<TEllipse>},
        {"TPointAngle", ReadTextForm<TPointAngle>},
        {"TRotLocalOrigin", ReadTextForm<TRotLocalOrigin>},
        {"TStandardValue_Tolerance", ReadTextForm<TStandardValue_Tolerance>},
        {"TImgPoint", ReadTextForm<TImgPoint>},
        {"TImgLine", ReadTextForm<TImgLine>},
        {"TImgCircle", ReadTextForm<TImgCircle>},
        {"TImgPointGroup", ReadTextForm<TImgPointGroup>},
    };
    return table;
}


// ---- SPC file

// The list as the SPC file writes it: what a refused file must leave as it was.
std::string SpcListText(const std::vector<TSpcStatistic>& items) {
    std::ostringstream out;
    for (const TSpcStatistic& item : items)
        item.WriteToStream(out);
    WriteSpfUnits(out, items);
    return std::to_string(items.size()) + "\n" + out.str();
}

// ---- INI file

// The sections and keys the text names, as a reader of INI text would guess them, plus a few
// the text may not hold: everything the entry asks the file about.
std::vector<std::pair<std::string, std::string>> IniQuestions(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> questions{{"Fuzz", "Value"}, {"", ""}, {"[", "="}};
    std::string section;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line) && questions.size() < 64) {
        const std::size_t open = line.find('['), close = line.find(']');
        if (open != std::string::npos && close != std::string::npos && open < close) {
            section = line.substr(open + 1, close - open - 1);
            continue;
        }
        // The section the entry writes is left out: the reader may see it where this guess does not.
        std::string lower = section;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (const std::size_t eq = line.find('=');
            eq != std::string::npos && lower.find("tavrofuzz") == std::string::npos)
            questions.emplace_back(section, line.substr(0, eq));
    }
    return questions;
}

// What the file answers to every question, through every typed reader, with two defaults each:
// a value read as a number gives the same number whatever the default, a malformed one the default.
std::string IniAnswers(const tavro::TIniFile& ini, const std::vector<std::pair<std::string, std::string>>& questions) {
    std::ostringstream answers;
    answers.precision(17);
    for (const auto& [section, key] : questions) {
        const bool exists = ini.ValueExists(section, key);
        Check(!exists || ini.SectionExists(section), "a key exists only in a section that exists");
        const std::string text = ini.ReadString(section, key, "\x01");
        Check(exists || text == "\x01", "a missing key reads as the default");
        const int i1 = ini.ReadInteger(section, key, 7), i2 = ini.ReadInteger(section, key, -8);
        Check(i1 == i2 || (i1 == 7 && i2 == -8), "an integer reads the same whatever the default, or is the default");
        const double f1 = ini.ReadFloat(section, key, 0.5), f2 = ini.ReadFloat(section, key, -2.5);
        Check((f1 == f2 && std::isfinite(f1)) || (f1 == 0.5 && f2 == -2.5),
              "a real reads finite and the same whatever the default, or is the default");
        const bool b1 = ini.ReadBool(section, key, true), b2 = ini.ReadBool(section, key, false);
        Check(b1 == b2 || (b1 && !b2), "a flag reads the same whatever the default, or is the default");
        Check(i1 != i2 || b1 == (i1 != 0), "a flag is an integer other than 0");
        answers << exists << '|' << text << '|' << i1 << '|' << f1 << '|' << b1 << '\n';
    }
    return answers.str();
}

// ---- scale compensation file

std::string TablesText(const TOpticalRulerTableManager& manager) {
    std::ostringstream out;
    manager.WriteTables(out);
    return out.str();
}

// A manager with tables, flags and switches of its own: what a refused file must leave alone.
TOpticalRulerTableManager ScaleRig() {
    TOpticalRulerTableManager manager;
    manager.Table.TrueValues[0] = {0, 10.002f, 20.001f};
    manager.Table.Readings[0] = {0, 10, 20};
    manager.Table.TrueValues[2] = {-5, 5};
    manager.Table.Readings[2] = {-5.001f, 4.999f};
    manager.TablePresent = {true, false, true};
    manager.Active = {true, false, false};
    manager.Configured = true;
    return manager;
}

// ---- DXF drawing

// The entities as the writer writes them: all, or the first count.
std::string EntitiesText(const TDxfObj& document, std::size_t count = SIZE_MAX) {
    std::ostringstream out;
    for (std::size_t i = 0; i < document.Entities.size() && i < count; ++i)
        document.Entities[i]->WriteEntity(out);
    return out.str();
}

// The import's main window: millimetres, and the unit buttons switch the set.
class QuietImportHost : public TDxfImportHost {
public:
    explicit QuietImportHost(TGeometricSet& set) : set_(set) {}
    bool AskDxfUnitIsMillimetre() override { return true; }
    void Btn_mmClick() override {
        if (set_.InchUnits) set_.ToggleInchUnits();
    }
    void Btn_inchClick() override {
        if (!set_.InchUnits) set_.ToggleInchUnits();
    }

private:
    TGeometricSet& set_;
};

TDxfObj ReadDrawing(const std::string& text) {
    std::istringstream in(text);
    TDxfObj document;
    document.ReadFromStream(in);
    return document;
}

} // namespace

const std::vector<NamedEntry>& Entries() {
    static const std::vector<NamedEntry> entries{
        {"project_mm", ProjectFileMm},
        {"project_inch", ProjectFileInch},
        {"bitmap8", Bitmap8},
        {"bitmap24", Bitmap24},
        {"uisys", OutputFlags},
        {"textforms", TextForms},
        {"spcfile", SpcFile},
        {"inifile", IniFile},
        {"scaletable", ScaleTable},
        {"dxf", DxfDrawing},
        {"uicfg", UISettings},
        {"calibration", CalibrationFile},
        {"joysticksys", JoystickCalibration},
        {"joystickframes", JoystickFrames},
        {"bandorsys", KestinParameters},
        {"galilreplies", GalilReplies},
        {"startup", StartUp},
        {"passwords", Passwords},
        {"bandorpage", BandorParameters},
        {"appsettings", AppSettings},
        {"companionlines", CompanionLines},
        {"programfile", ProgramFile},
        {"instancerequest", InstanceRequest},
        {"dxftemplates", DxfTemplates},
        {"settingtexts", SettingTexts},
        {"utilityconfig", UtilityConfig},
        {"boardreplies", BoardReplies},
        {"sceneview", SceneView},
    };
    return entries;
}

void Initialise() {
    static bool done = false;
    if (done) return;
    done = true;
    if (!QCoreApplication::instance()) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "tavro_fuzz";
        static char* argv[] = {name, nullptr};
        // Utility's pages are widgets.
        static QApplication app(argc, argv);
    }
    if (!std::getenv("TAVRO_HOME")) {
        const fs::path home = fs::temp_directory_path() / ("tavro_fuzz_home_" + std::to_string(::getpid()));
        fs::create_directories(home);
        OwnHome() = home;
        ::setenv("TAVRO_HOME", home.c_str(), 1);
    }
    // Nothing the readers say may wait for an answer.
    static MessageBoxRecorder quiet;
    std::atexit(RemoveAtExit);
}

void ProjectFileMm(const std::uint8_t* data, std::size_t size) {
    ProjectFile(data, size, false);
}

void ProjectFileInch(const std::uint8_t* data, std::size_t size) {
    ProjectFile(data, size, true);
}

void Bitmap8(const std::uint8_t* data, std::size_t size) {
    Bitmap<KzImageBW8>(data, size);
}

void Bitmap24(const std::uint8_t* data, std::size_t size) {
    Bitmap<KzImageC24>(data, size);
}

void OutputFlags(const std::uint8_t* data, std::size_t size) {
    const std::string bytes = Bytes(data, size);
    OutputQuantityFlags flags;
    for (int i = 0; i < OutputQuantityFlags::Count; ++i)
        flags.Flags[static_cast<std::size_t>(i)] = i % 3 == 0;
    const OutputQuantityFlags before = flags;
    std::istringstream in(bytes);
    ReadOutputQuantityFlags(in, flags);

    // The words of the file, split at white space; the leading 0s and 1s set the flags.
    std::vector<std::string> words;
    std::string word;
    for (const char c : bytes) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    std::size_t set = 0;
    while (set < words.size() && set < flags.Flags.size() && (words[set] == "0" || words[set] == "1"))
        ++set;
    for (std::size_t i = 0; i < flags.Flags.size(); ++i)
        Check(flags.Flags[i] == (i < set ? words[i] == "1" : before.Flags[i]),
              "UI.sys sets the flags before the first other word and keeps the rest");

    std::ostringstream out;
    Check(WriteOutputQuantityFlags(out, flags), "the flags can be written");
    OutputQuantityFlags back;
    back.Flags.fill(false);
    std::istringstream again(out.str());
    ReadOutputQuantityFlags(again, back);
    Check(back.Flags == flags.Flags, "written flags read back");
}

void TextForms(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return;
    const auto& table = TextFormTable();
    table[data[0] % table.size()].read(Bytes(data + 1, size - 1));
}

void SpcFile(const std::uint8_t* data, std::size_t size) {
    const fs::path file = ScratchFile("items.spf"), copy = ScratchFile("items2.spf");
    WriteFile(file, Bytes(data, size));
    TSpcStatistic kept;
    kept.ItemName = "D1";
    kept.QuantityName = "Q1";
    kept.SubgroupSize = 3;
    for (double v : {10.01, 9.98, 10.07, 10.0})
        kept.AddValue(v);
    std::vector<TSpcStatistic> items{kept};
    const std::string before = SpcListText(items);
    int line = -1;
    if (!LoadSpfFile(file, items, &line)) {
        Check(SpcListText(items) == before, "a refused SPC file leaves the list as it was");
        Check(line >= 1, "a refused SPC file names its line");
        return;
    }
    Check(line == -1, "a good SPC file names no line");
    Check(static_cast<int>(items.size()) <= SpfMaxItems, "a loaded list keeps to the largest count");
    Check(SaveSpfFile(copy, items), "a loaded list can be saved");
    const std::string saved = ReadWholeFile(copy);
    std::vector<TSpcStatistic> again{kept};
    Check(LoadSpfFile(copy, again), "a saved SPC file loads");
    Check(again.size() == items.size(), "a saved SPC file loads the same number of items");
    Check(SaveSpfFile(copy, again) && ReadWholeFile(copy) == saved, "save, load and save give the same SPC file");
}

void IniFile(const std::uint8_t* data, std::size_t size) {
    const std::string bytes = Bytes(data, size);
    const fs::path file = ScratchFile("settings.ini");
    WriteFile(file, bytes);
    const auto questions = IniQuestions(bytes);
    std::string answers;
    bool cut = false;
    {
        tavro::TIniFile ini(file);
        answers = IniAnswers(ini, questions);
        Check(!ini.Modified(), "reading changes nothing");
        cut = ini.EndsInsideALine();
    }
    Check(ReadWholeFile(file) == bytes, "a file only read is not rewritten");

    // One key written and saved; it reads back, and every other answer stays as it was.
    const std::string section = "TavroFuzz", key = "Written", value = "a b=c;" + std::to_string(size);
    if (tavro::TIniFile(file).SectionExists(section)) return; // the file holds the section itself
    {
        tavro::TIniFile ini(file);
        ini.WriteString(section, key, value);
        Check(ini.WriteFloat(section, "Real", 0.1 + size), "a finite real is written");
        std::string error;
        Check(ini.UpdateFile(&error), "a written INI file is saved");
    }
    tavro::TIniFile back(file);
    Check(back.ReadString(section, key, "") == value, "a written key reads back");
    Check(back.ReadFloat(section, "Real", 0) == 0.1 + size, "a written real reads back exactly");
    // A last value the file's end cut is refused only while it is cut; a write behind it ends it.
    Check(cut || IniAnswers(back, questions) == answers, "writing one key leaves the other keys' values");
}

void ScaleTable(const std::uint8_t* data, std::size_t size) {
    const fs::path file = ScratchFile("table.ocf"), copy = ScratchFile("table2.ocf");
    WriteFile(file, Bytes(data, size));
    TOpticalRulerTableManager manager = ScaleRig();
    const std::string before = TablesText(manager);
    const auto present = manager.TablePresent;
    if (!manager.LoadFromFile(file)) {
        Check(TablesText(manager) == before && manager.TablePresent == present,
              "a refused compensation file leaves the tables and flags as they were");
        return;
    }
    Check(manager.Active == ScaleRig().Active && manager.Configured, "a load leaves the switches alone");
    for (int axis = 0; axis < 3; ++axis) {
        const auto& readings = manager.Table.Readings[static_cast<std::size_t>(axis)];
        Check(readings.size() == manager.Table.TrueValues[static_cast<std::size_t>(axis)].size(),
              "a loaded table has a reading for every true value");
        Check(std::is_sorted(readings.begin(), readings.end()), "a loaded table is sorted by reading");
    }
    Check(manager.SaveToFile(copy), "loaded tables can be saved");
    const std::string saved = ReadWholeFile(copy);
    TOpticalRulerTableManager again;
    Check(again.LoadFromFile(copy), "saved tables load");
    Check(again.SaveToFile(copy) && ReadWholeFile(copy) == saved, "save, load and save give the same tables");
    Check(TablesText(again) == TablesText(manager), "saved tables load to the same values");
}

void DxfDrawing(const std::uint8_t* data, std::size_t size) {
    const std::string bytes = Bytes(data, size);
    TDxfObj document = ReadDrawing(bytes);
    const std::string entities = EntitiesText(document);
    if (document.Damaged) {
        Check(document.Fault.Line >= 1 && !document.Fault.Text().empty(), "a damaged drawing names its line");
        // Cut before a malformed pair, the entity that pair was in ends with the file, whole, and
        // is kept there; the damaged drawing drops it.
        const TDxfObj before = ReadDrawing(LinesBefore(bytes, document.Fault.Line));
        const std::size_t kept = document.Entities.size();
        const bool oneEnded =
            document.Fault.Kind == TDxfFaultKind::MalformedPair && before.Entities.size() == kept + 1;
        Check((before.Entities.size() == kept || oneEnded) && EntitiesText(before, kept) == entities,
              "the lines before the fault give the entities kept");
    }
    std::ostringstream file;
    document.UnitCode = DxfUnitMillimetre;
    Check(document.SaveToStream(file, BuiltInDxfTemplates()), "the entities read can be written");
    const TDxfObj again = ReadDrawing(file.str());
    Check(!again.Damaged, "a written drawing reads without fault");
    Check(EntitiesText(again) == entities, "a written drawing reads back to the same entities");

    // Imported into a part in a turned frame: every entity is added or counted as not added.
    const fs::path drawing = ScratchFile("drawing.dxf");
    WriteFile(drawing, bytes);
    SetRig rig(size % 2 == 1);
    rig.set.SetPartOrigin(3, -4, 0.7);
    QuietImportHost host(rig.set);
    FileChoiceRecorder files;
    files.Answer(drawing.string());
    TDxfImportCommand command(rig.set, host);
    Check(command.Execute() == document.EntitySectionFound, "a drawing that exists is read when it holds one");
    Check(command.Added() + command.NotAdded() == static_cast<int>(document.Entities.size()),
          "every entity is added or counted");
    Check(rig.set.Elements.size() == static_cast<std::size_t>(command.Added()), "the part holds the entities added");
    Check(!rig.set.ImportingDxf, "the import flag is cleared");
}

void Passwords(const std::uint8_t* data, std::size_t size) {
    const std::string bytes = Bytes(data, size);
    const fs::path file = ScratchFile("engineer.pwd"), copy = ScratchFile("engineer2.pwd");
    WriteFile(file, bytes);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    const auto store = tavro::TPasswordStore::Read(file);
    Check(store.has_value() == tavro::TPasswordStore::Parse(bytes).has_value(), "the file reads as its text parses");
    if (!store) return;
    Check(store->Text() == bytes, "a read file is exactly its own text");
    Check(store->Write(copy), "a read file can be written");
    const auto again = tavro::TPasswordStore::Read(copy);
    Check(again && again->Text() == bytes, "written entries read back unchanged");
    // Hashing is the entries' cost by design; only cheap entries are tried.
    if (store->Entry(1).Iterations <= 2000 && store->Entry(2).Iterations <= 2000)
        Check(store->LevelOf(QByteArray()) == 0, "an empty text never unlocks");
}

std::vector<std::string> TextFormClasses() {
    std::vector<std::string> names;
    for (const TextFormClass& c : TextFormTable())
        names.emplace_back(c.name);
    return names;
}

void UISettings(const std::uint8_t* data, std::size_t size) {
    const std::string bytes = Bytes(data, size);
    TUITicks ticks{};
    for (std::size_t i = 0; i < ticks.size(); ++i) ticks[i] = i % 5 == 0;
    const TUITicks before = ticks;
    std::istringstream in(bytes);
    const int read = ReadUISettings(in, ticks);
    Check(read >= 0 && read <= UISetupTickCount, "the count read lies within the ticks");

    std::istringstream words(bytes);
    std::string word;
    for (int i = 0; i < UISetupTickCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (i < read) {
            Check(static_cast<bool>(words >> word) && (word == "0" || word == "1") && ticks[at] == (word == "1"),
                  "TAVRO.cfg sets each tick from its own word");
        } else {
            Check(ticks[at] == before[at], "TAVRO.cfg keeps the ticks after the first other word");
        }
    }
    if (read < UISetupTickCount)
        Check(!(words >> word) || (word != "0" && word != "1"), "reading stops only at the end or at another word");

    std::ostringstream out;
    Check(WriteUISettings(out, ticks), "the ticks can be written");
    TUITicks back{};
    std::istringstream again(out.str());
    Check(ReadUISettings(again, back) == UISetupTickCount && back == ticks, "written ticks read back");
}

void BandorParameters(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(Bytes(data, size));
    const bandor::ParameterFile entries = bandor::ParseParameterFile(in);
    std::ostringstream out;
    out.imbue(std::locale::classic());
    for (std::int64_t e : entries)
        out << e << "\n";
    std::istringstream back(out.str());
    Check(bandor::ParseParameterFile(back) == entries, "the entries read write a file that reads back the same");
}

} // namespace tavro::fuzz
