/*
 * Carries settings between an INI text held in memory and the objects that use them. At the start
 * ReadStartSettings and then ReadSettings fill the document, the calibration, the cross axis and
 * the window's own values. At closing WriteSettings puts them back into the text, and
 * SaveSettingsAtClose brings the text to disk, asking first about a damaged file. The
 * range-checking readers report a value they turn down to the INI object, and IniTrouble later
 * makes messages of those refusals, so it has to run after the reading. The folders of the file
 * dialogs travel through the same INI object.
 */
#include "appsettings.h"

#include "autoinspection.h"
#include "calibrate.h"
#include "cnc.h"
#include "crossaxis.h"
#include "filetrouble.h"
#include "inifile.h"
#include "kdmessage.h"
#include "measureui.h"
#include "services.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr const char* kMainForm = "MainForm";
constexpr const char* kZoomSection = "ZoomCalibration";
constexpr const char* kCrossAxisSection = "CrossAxis";

// The current coefficient vectors: section, key stem, length, member. The inverse vectors share
// their forward vector's section.
struct CoefficientGroup {
    // Used for the current vectors alone. A saved set puts all its groups into its own
    // SpeedCalibrate section and takes only the stem from here.
    const char* section;
    // Must differ in every row, because a saved set keeps all five groups in one section, where
    // only the stem tells CoeffLinearMatrix0 from InverCoeffLinearMatrix0.
    const char* stem;
    // The vector is addressed as rows 0 to count - 1 of column 0, so the matrix must already have
    // that many rows.
    int count;
    // Pointers to members let one row serve both a saved set and the live calibration, so the two
    // cannot drift apart in stem or length.
    Matrix TCalibrateCoeff::*saved;
    Matrix TCalibrate::*current;
};
// Readers and writers both loop over this table, so a new vector needs only a new row. The array
// size must grow with it: a size above the number of rows would leave an entry with null names and
// null member pointers.
constexpr std::array<CoefficientGroup, 5> kCoefficientGroups{{
    {"CoeffLinear", "CoeffLinear", 6, &TCalibrateCoeff::CoeffLinear, &TCalibrate::CoeffLinear},
    {"CoeffLinearMatrix", "CoeffLinearMatrix", 8, &TCalibrateCoeff::CoeffLinearMatrix,
     &TCalibrate::CoeffLinearMatrix},
    {"CoeffNonLinear", "CoeffNonLinear", 12, &TCalibrateCoeff::CoeffNonLinear, &TCalibrate::CoeffNonLinear},
    {"CoeffLinearMatrix", "InverCoeffLinearMatrix", 8, &TCalibrateCoeff::InverCoeffLinearMatrix,
     &TCalibrate::InverCoeffLinearMatrix},
    {"CoeffNonLinear", "InverCoeffNonLinear", 12, &TCalibrateCoeff::InverCoeffNonLinear,
     &TCalibrate::InverCoeffNonLinear},
}};

// The index is appended without padding: stem "Ratio" and index 11 give "Ratio11".
std::string Indexed(const char* stem, int index) {
    return stem + std::to_string(index);
}

// A real read as the file always stored whole numbers: truncated toward zero; the default when it
// lies outside [low, high].
long long TruncatedWithin(const tavro::TIniFile& ini, std::string_view section, std::string_view key,
                          long long def, long long low, long long high) {
    // Truncation comes before the range check: with limits 0 and 4, a stored 4.9 becomes 4 and is
    // accepted, while 5.0 is refused. A missing key yields the default, which therefore has to lie
    // inside the limits itself.
    const double value = std::trunc(ini.ReadFloat(section, key, static_cast<double>(def)));
    // Compared while still a double, because converting a double that does not fit the integer
    // type is undefined.
    if (value < static_cast<double>(low) || value > static_cast<double>(high)) {
        ini.Refuse(section, key, std::to_string(def));
        return def;
    }
    return static_cast<long long>(value);
}

// An integer the window uses as a count or a size: the default outside [low, high], so a damaged
// file cannot ask for a zero-period timer or thousands of decimals.
int IntegerWithin(const tavro::TIniFile& ini, std::string_view key, int def, int low, int high) {
    // Both limits are inclusive, and a value outside is replaced, not clamped: a Width of 200000
    // with limits 1 to 100000 becomes the default 1020, not 100000.
    const int value = ini.ReadInteger(kMainForm, key, def);
    if (value >= low && value <= high) return value;
    ini.Refuse(kMainForm, key, std::to_string(def));
    return def;
}

// Each element is read on its own, so one missing key gives a zero in that place while its
// neighbours keep their stored numbers. A missing section sets the whole vector to zero.
void ReadVector(const tavro::TIniFile& ini, const char* section, const char* stem, int count,
                Matrix& vector) {
    for (int i = 0; i < count; ++i)
        vector(i, 0) = ini.ReadFloat(section, Indexed(stem, i), 0.0);
}

void WriteVector(tavro::TIniFile& ini, const std::string& section, const char* stem, int count,
                 const Matrix& vector) {
    for (int i = 0; i < count; ++i)
        ini.WriteFloat(section, Indexed(stem, i), vector(i, 0));
}

// The inverse vectors are read as stored, not computed from the forward ones, so both directions
// must come from the same calibration.
void ReadCurrentCoefficients(const tavro::TIniFile& ini, TCalibrate& calibrate) {
    for (const CoefficientGroup& group : kCoefficientGroups)
        ReadVector(ini, group.section, group.stem, group.count, calibrate.*group.current);
    calibrate.InitialPoint.RealX = ini.ReadFloat("Calibration", "InitialPointX", 0.0);
    calibrate.InitialPoint.RealY = ini.ReadFloat("Calibration", "InitialPointY", 0.0);
}

void WriteCurrentCoefficients(tavro::TIniFile& ini, const TCalibrate& calibrate) {
    for (const CoefficientGroup& group : kCoefficientGroups)
        WriteVector(ini, group.section, group.stem, group.count, calibrate.*group.current);
    ini.WriteFloat("Calibration", "InitialPointX", calibrate.InitialPoint.RealX);
    ini.WriteFloat("Calibration", "InitialPointY", calibrate.InitialPoint.RealY);
}

// Reader and writer both take the section name from here, which keeps them on the same one; set 3
// is "SpeedCalibrate3".
std::string SpeedSection(int set) {
    return Indexed("SpeedCalibrate", set);
}

// The cross-axis flags are written as the reals 1 and 0, which read back as booleans.
void WriteFlagAsReal(tavro::TIniFile& ini, const char* key, bool value) {
    ini.WriteFloat(kCrossAxisSection, key, value ? 1.0 : 0.0);
}

} // namespace

void ReadStartSettings(const tavro::TIniFile& ini, TAutoInspection& document, TWindowSettings& window) {
    document.MeasureFailureMethod =
        static_cast<std::int8_t>(ini.ReadInteger(kMainForm, "MeasureFailureMethod", 0));
    // The document holds this flag as a number. WriteSettings stores any nonzero value as true, so
    // it comes back as 1.
    document.DeleteAllObjects = ini.ReadBool(kMainForm, "DeleteAllObjects", false) ? 1 : 0;
    // Only the three tables exist.
    window.IniLanguage = IntegerWithin(ini, "IniLanguage", 0, 0, 2);
}

void ReadSpeedCalibrate(const tavro::TIniFile& ini, TCalibrate& calibrate) {
    for (int set = 0; set < TCalibrate::CoefficientSetCount; ++set) {
        TCalibrateCoeff& saved = calibrate.SpeedCalibrate[static_cast<std::size_t>(set)];
        const std::string section = SpeedSection(set);
        // A number outside the known methods would leave a restored set mapping nothing.
        saved.CalibrateMethod = static_cast<std::uint8_t>(
            TruncatedWithin(ini, section, "CalibrateMethod", 0, 0, TCalibrate::MethodLinear2));
        // All groups go into the one section of the set: 6 + 8 + 12 + 8 + 12 = 46 coefficients
        // beside CalibrateMethod.
        for (const CoefficientGroup& group : kCoefficientGroups)
            ReadVector(ini, section.c_str(), group.stem, group.count, saved.*group.saved);
    }
}

void WriteSpeedCalibrate(tavro::TIniFile& ini, const TCalibrate& calibrate) {
    for (int set = 0; set < TCalibrate::CoefficientSetCount; ++set) {
        const TCalibrateCoeff& saved = calibrate.SpeedCalibrate[static_cast<std::size_t>(set)];
        const std::string section = SpeedSection(set);
        // Written as a real because ReadSpeedCalibrate reads it as one and truncates it.
        ini.WriteFloat(section, "CalibrateMethod", saved.CalibrateMethod);
        for (const CoefficientGroup& group : kCoefficientGroups)
            WriteVector(ini, section, group.stem, group.count, saved.*group.saved);
    }
}

// Works in stages, and each flag decides whether the next stage is read. Where a flag is off, the
// members of the later stages keep the values they had before the call.
void ReadZoomCalibration(const tavro::TIniFile& ini, TCalibrate& calibrate, TMeasureUI& measureUI) {
    calibrate.bLenCenter = ini.ReadBool(kZoomSection, "bLenCenter", false);
    if (!calibrate.bLenCenter) return;
    calibrate.Rc = ini.ReadFloat(kZoomSection, "Rc", 0.0);
    calibrate.LenCenter.PixelX = ini.ReadFloat(kZoomSection, "LenCenterU", 0.0);
    calibrate.LenCenter.PixelY = ini.ReadFloat(kZoomSection, "LenCenterV", 0.0);
    measureUI.Measure.SetLensCentre(calibrate.LenCenter.PixelX, calibrate.LenCenter.PixelY);
    calibrate.bMotorized = ini.ReadBool(kZoomSection, "bMotorized", false);
    if (!calibrate.bMotorized) return;
    calibrate.NumOfZoom = ini.ReadInteger(kZoomSection, "NumOfZoom", 0);
    // Taken as unsigned: a negative count reads every section, and then switches the zoom off.
    const auto sections = std::min<std::uint32_t>(static_cast<std::uint32_t>(calibrate.NumOfZoom),
                                                  TCalibrate::ZoomSectionCount);
    // With NumOfZoom 5, sections 0 to 4 are read and the others stay as they were. With -1 the
    // unsigned value is 4294967295, which the minimum cuts to 12, so the index stays inside the
    // table.
    for (std::uint32_t i = 0; i < sections; ++i) {
        TZoomSection& section = calibrate.Zoom[i];
        const int index = static_cast<int>(i);
        // The limits are those of the 32-bit member, so only a number that would not fit is
        // refused, and the pulse is then 0.
        section.ZoomPulse = static_cast<std::int32_t>(TruncatedWithin(
            ini, kZoomSection, Indexed("ZoomPulse", index), 0, std::numeric_limits<std::int32_t>::min(),
            std::numeric_limits<std::int32_t>::max()));
        section.Ratio = ini.ReadFloat(kZoomSection, Indexed("Ratio", index), 0.0);
    }
    // Only the exact count keeps the motorised zoom: 5, 13 and -1 all switch it off, though the
    // sections already read stay in memory.
    if (calibrate.NumOfZoom != TCalibrate::ZoomSectionCount) calibrate.bMotorized = false;
}

// Only flags that are on are written. An early return leaves the remaining zoom keys of the file
// as they stand. The calibration is not const here because NumOfZoom is changed on the way.
void WriteZoomCalibration(tavro::TIniFile& ini, TCalibrate& calibrate) {
    if (!calibrate.bLenCenter) return;
    ini.WriteBool(kZoomSection, "bLenCenter", true);
    ini.WriteFloat(kZoomSection, "LenCenterU", calibrate.LenCenter.PixelX);
    ini.WriteFloat(kZoomSection, "LenCenterV", calibrate.LenCenter.PixelY);
    if (!calibrate.bMotorized) return;
    ini.WriteBool(kZoomSection, "bMotorized", true);
    ini.WriteFloat(kZoomSection, "Rc", calibrate.Rc);
    ini.WriteInteger(kZoomSection, "NumOfZoom", calibrate.NumOfZoom);
    calibrate.NumOfZoom = TCalibrate::ZoomSectionCount;
    for (int i = 0; i < TCalibrate::ZoomSectionCount; ++i) {
        const TZoomSection& section = calibrate.Zoom[static_cast<std::size_t>(i)];
        ini.WriteInteger(kZoomSection, Indexed("ZoomPulse", i), section.ZoomPulse);
        ini.WriteFloat(kZoomSection, Indexed("Ratio", i), section.Ratio);
    }
}

// Leaves the language, the failure method and the delete flag alone; those come from
// ReadStartSettings, so a full start needs both calls.
void ReadSettings(const tavro::TIniFile& ini, const TAppSettingsTargets& targets, TWindowSettings& window) {
    window.InimmDROdigit = IntegerWithin(ini, "InimmDROdigit", 3, 0, 9);
    window.IniInDROdigit = IntegerWithin(ini, "IniInDROdigit", 4, 0, 9);
    targets.MeasureUI->VsDist = ini.ReadFloat("MyMeasureUI", "VsDist", 20.0);
    targets.Cnc->MachineType = static_cast<std::uint16_t>(ini.ReadInteger(kMainForm, "Machinetype", 0));

    // The position takes any integer, negative ones included; only the size below has limits.
    window.Top = ini.ReadInteger(kMainForm, "Top", 4);
    window.Left = ini.ReadInteger(kMainForm, "Left", 4);
    window.Width = IntegerWithin(ini, "Width", 1020, 1, 100000);
    window.Height = IntegerWithin(ini, "Height", 740, 1, 100000);
    // The keys count from 1 and the array from 0: slot 0 is "NTSCPAL1" and slot 2 is "NTSCPAL3".
    // WriteSettings uses the same shift.
    for (int camera = 0; camera < 3; ++camera)
        window.bNTSCPAL[static_cast<std::size_t>(camera)] =
            ini.ReadBool(kMainForm, Indexed("NTSCPAL", camera + 1), false);

    ReadCurrentCoefficients(ini, *targets.Calibrate);
    ReadSpeedCalibrate(ini, *targets.Calibrate);

    window.TimerInterval = IntegerWithin(ini, "TimerInterval", 150, 1, 3600000);
    ReadZoomCalibration(ini, *targets.Calibrate, *targets.MeasureUI);
    window.bLoadImgeFile = ini.ReadBool(kMainForm, "bLoadImgeFile", false);

    TCrossAxis& cross = *targets.CrossAxis;
    cross.bCrossAxisShow = ini.ReadBool(kCrossAxisSection, "bCrossAxisShow", false);
    cross.bAutoDetective = ini.ReadBool(kCrossAxisSection, "bAutoDetective", false);
    cross.bVirtual = ini.ReadBool(kCrossAxisSection, "bVirtual", false);
    cross.bScaleShow = ini.ReadBool(kCrossAxisSection, "bScaleShow", false);
}

// Takes the values from the live objects, so it must run while all the targets still exist and
// before the file is saved.
void WriteSettings(tavro::TIniFile& ini, const TAppSettingsTargets& targets, const TWindowSettings& window) {
    ini.WriteInteger(kMainForm, "MeasureFailureMethod", targets.Document->MeasureFailureMethod);
    ini.WriteBool(kMainForm, "DeleteAllObjects", targets.Document->DeleteAllObjects != 0);
    ini.WriteInteger(kMainForm, "Top", window.Top);
    ini.WriteInteger(kMainForm, "Left", window.Left);
    ini.WriteInteger(kMainForm, "Width", window.Width);
    ini.WriteInteger(kMainForm, "Height", window.Height);
    ini.WriteInteger(kMainForm, "IniLanguage", window.IniLanguage);
    ini.WriteInteger(kMainForm, "InimmDROdigit", window.InimmDROdigit);
    ini.WriteInteger(kMainForm, "IniInDROdigit", window.IniInDROdigit);
    for (int camera = 0; camera < 3; ++camera)
        ini.WriteBool(kMainForm, Indexed("NTSCPAL", camera + 1),
                      window.bNTSCPAL[static_cast<std::size_t>(camera)]);

    WriteCurrentCoefficients(ini, *targets.Calibrate);
    WriteSpeedCalibrate(ini, *targets.Calibrate);
    // Besides writing, this call can change NumOfZoom in the live calibration.
    WriteZoomCalibration(ini, *targets.Calibrate);

    const TCrossAxis& cross = *targets.CrossAxis;
    WriteFlagAsReal(ini, "bCrossAxisShow", cross.bCrossAxisShow);
    WriteFlagAsReal(ini, "bAutoDetective", cross.bAutoDetective);
    WriteFlagAsReal(ini, "bVirtual", cross.bVirtual);
    WriteFlagAsReal(ini, "bScaleShow", cross.bScaleShow);
    ini.WriteFloat("MyMeasureUI", "VsDist", targets.MeasureUI->VsDist);
}

namespace {

// "*.kdp" keeps its folder under "kdp"; another pattern under itself.
std::string FileFolderKey(const std::string& kind) {
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. "*.tar.gz" gives "tar.gz", and a plain "*" stays "*".
    return kind.rfind("*.", 0) == 0 ? kind.substr(2) : kind;
}

// The file gives a value back without the blanks around it, and a line break would end it.
bool ReadsBackAsWritten(const std::string& text) {
    // The test for an empty text must come first, since front and back of an empty string are
    // undefined.
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    return !text.empty() && text.find_first_of("\r\n") == std::string::npos && !blank(text.front()) &&
           !blank(text.back());
}

} // namespace

std::string ReadFileFolder(const tavro::TIniFile& ini, const std::string& kind) {
    return ini.ReadString(kFileFoldersSection, FileFolderKey(kind), "");
}

void WriteFileFolder(tavro::TIniFile& ini, const std::string& kind, const std::string& folder) {
    const std::string key = FileFolderKey(kind);
    // An equals sign in the key would end the key early on reading, and a bracket could pass for a
    // section heading; in the folder both are allowed. When a test fails, the folder remembered
    // earlier stays in the file.
    if (ReadsBackAsWritten(folder) && ReadsBackAsWritten(key) && key.find_first_of("=[") == std::string::npos)
        ini.WriteString(kFileFoldersSection, key, folder);
}

// Installing the new memory hands back the one in force before, which is held until destruction.
// The two functions refer to the INI object and do not copy it.
TFileFoldersKept::TFileFoldersKept(tavro::TIniFile& ini)
    : previous_(tavro::SetFolderMemory({[&ini](const std::string& kind) { return ReadFileFolder(ini, kind); },
                                        [&ini](const std::string& kind, const std::string& folder) {
                                            WriteFileFolder(ini, kind, folder);
                                        }})) {}

// Puts back the memory found at construction. Where several of these objects are nested, they must
// end in the reverse order of their creation, or an older memory would be installed again.
TFileFoldersKept::~TFileFoldersKept() {
    tavro::SetFolderMemory(std::move(previous_));
}

// Unlike SaveSettingsAtClose, this asks nothing about a damaged file and shows a failure itself
// instead of handing the reason back.
bool SaveSettingsFile(tavro::TIniFile& ini) {
    std::string reason;
    if (ini.UpdateFile(&reason)) return true;
    // The calibration would otherwise be lost without a word.
    tavro::MessageBox(ini.FileName().string() + "\n" + reason, MessageTable().Caption, tavro::MsgButtons::Ok);
    return false;
}

std::filesystem::path DamagedSettingsFile(const std::filesystem::path& file, int n) {
    std::filesystem::path kept = file;
    // Appending with += extends the file name itself, whereas /= would add a new path component.
    kept += n == 1 ? ".damaged" : ".damaged." + std::to_string(n);
    return kept;
}

bool SaveSettingsAtClose(tavro::TIniFile& ini, std::string* reason) {
    // Only a damaged file with changes waiting needs the question; in every other case the save
    // goes straight to UpdateFile.
    if (ini.Damaged() && ini.Modified()) {
        // A copy kept at an earlier closing is not written over.
        int n = 1;
        std::error_code ec;
        // The status of the link itself is taken, so a link pointing nowhere also counts as a used
        // name. With ".damaged" and ".damaged.2" present, n ends at 3. A query that fails counts
        // as used too, and the limit of 1000 ends the search then.
        while (n < 1000 &&
               std::filesystem::symlink_status(DamagedSettingsFile(ini.FileName(), n), ec).type() !=
                   std::filesystem::file_type::not_found)
            ++n;
        const std::filesystem::path kept = DamagedSettingsFile(ini.FileName(), n);
        if (tavro::MessageBox(FillText(MessageTable().Text(kReplaceDamagedSettingsText),
                                       {ini.FileName().string(), kept.string()}),
                              MessageTable().Caption, tavro::MsgButtons::YesNo) != tavro::MsgResult::Yes) {
            // Counts as a successful closing: the file stays as it is and the changes of this
            // session are given up.
            ini.DropChanges();
            return true;
        }
        std::string old;
        int error = 0;
        // The bytes are read from disk again, so the copy holds what the file contains now and not
        // the changed text in memory. A file that has vanished meanwhile needs no copy and is
        // simply saved.
        const tavro::FileRead read = tavro::ReadWholeFile(ini.FileName(), old, reason);
        if (read == tavro::FileRead::Unreadable) return false;
        if (read == tavro::FileRead::Read &&
            !tavro::WriteNewFile(
                kept.parent_path(), [&](int) { return kept.filename().string(); }, old, nullptr, &error)) {
            // Leaving here, before UpdateFile, keeps the damaged file untouched when its copy
            // could not be made.
            if (reason) *reason = "cannot write " + kept.string() + ": " + tavro::SystemReason(error);
            return false;
        }
    }
    return ini.UpdateFile(reason);
}

namespace {

// A link whose file is not there reads as a missing file; the operator meant one to be there.
std::string DanglingLinkProblem(const std::filesystem::path& file) {
    std::error_code ec;
    // Looks at the link, not at its target. Whether the target exists is not tested here; the
    // caller has already found the file missing. An ordinary missing file gives an empty text.
    if (!std::filesystem::is_symlink(file, ec)) return {};
    const std::filesystem::path target = std::filesystem::read_symlink(file, ec);
    return FillText(MessageTable().Text(kSettingsLinkMissingText), {file.string(), target.string()});
}

} // namespace

TFileTrouble IniTrouble(const tavro::TIniFile& ini, int usedIfUnreadable, int usedIfDamaged) {
    TFileTrouble trouble;
    trouble.File = ini.FileName();
    // A missing or unreadable file returns at once, since it has no contents to judge. A file that
    // was read can collect several problems, in the order of the tests below.
    switch (ini.State()) {
    case tavro::FileRead::Missing:
        if (std::string link = DanglingLinkProblem(ini.FileName()); !link.empty())
            trouble.Problems.push_back(std::move(link));
        return trouble;
    case tavro::FileRead::Unreadable:
        trouble.Problems.push_back(UnreadableProblem(ini.UnreadableReason()));
        trouble.UsedInstead = MessageTable().Text(usedIfUnreadable);
        return trouble;
    case tavro::FileRead::Read:
        break;
    }
    if (ini.Blank()) trouble.Problems.push_back(EmptyProblem());
    if (const std::vector<int> foreign = ini.ForeignLines(); !foreign.empty())
        trouble.Problems.push_back(ForeignLinesProblem(foreign));
    const auto& refusals = ini.Refusals();
    const bool cutValue = std::any_of(refusals.begin(), refusals.end(),
                                      [](const tavro::TIniFile::Refusal& r) { return r.Cut; });
    // When a refused value was itself cut off, the more specific text replaces the general one
    // about a cut file.
    if (ini.EndsInsideALine())
        trouble.Problems.push_back(cutValue ? MessageTable().Text(kCutValueText) : CutProblem());
    std::vector<TRefusedValue> refused;
    for (const tavro::TIniFile::Refusal& refusal : ini.Refusals())
        refused.push_back({refusal.Line, refusal.Text, refusal.Used});
    // All refused values share one problem entry, however many there are.
    if (!refused.empty()) trouble.Problems.push_back(RefusedValuesProblem(refused));
    // Set last, because it depends on whether any of the tests above found something.
    if (trouble.Any()) trouble.UsedInstead = MessageTable().Text(usedIfDamaged);
    return trouble;
}
