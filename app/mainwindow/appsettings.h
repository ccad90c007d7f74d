#pragma once
// The operator's settings file "TAVRO.INI": what the main window reads when it is created and
// writes back when it closes. The values go straight into the objects that use them (the
// document, the interaction, the stage controller, the calibration, the cross axis); what only the
// window uses travels in TWindowSettings. Reading never fails: a missing file, key or number gives
// the key's default. Writing changes the file's text in memory; one UpdateFile saves it.

#include "filechoice.h"

#include <array>
#include <filesystem>
#include <string>

struct TFileTrouble;

class TAutoInspection;
class TCalibrate;
class TCalibrateCoeff;
class TCNC;
class TCrossAxis;
class TMeasureUI;

namespace tavro {
class TIniFile;
}

inline constexpr const char* kAppSettingsFileName = "TAVRO.INI";
// What the start says it uses instead of the settings file (texts of the message table).
inline constexpr int kSettingsUnreadableText = 6341;
inline constexpr int kSettingsDamagedText = 6342;
inline constexpr int kConfigurationDefaultsText = 6343;
inline constexpr int kReplaceDamagedSettingsText = 6353;
inline constexpr int kSettingsLinkMissingText = 6354;
inline constexpr int kCutValueText = 6355;

// The objects the settings are read into and written from. None is owned; none may be null.
struct TAppSettingsTargets {
    TAutoInspection* Document = nullptr;
    TMeasureUI* MeasureUI = nullptr;
    TCNC* Cnc = nullptr;
    TCalibrate* Calibrate = nullptr;
    TCrossAxis* CrossAxis = nullptr;
};

// The settings the window applies itself, with the defaults of a first start.
struct TWindowSettings {
    int IniLanguage = 0;
    int InimmDROdigit = 3;
    int IniInDROdigit = 4;
    int Top = 4;
    int Left = 4;
    int Width = 1020;
    int Height = 740;
    std::array<bool, 3> bNTSCPAL{};
    int TimerInterval = 150;
    bool bLoadImgeFile = false;
};

// Creation, before the devices start: the document's failure method and delete flag, and the
// language, which is switched before any start-up message.
void ReadStartSettings(const tavro::TIniFile& ini, TAutoInspection& document, TWindowSettings& window);

// Creation: every other key, in the order the window was always built in.
void ReadSettings(const tavro::TIniFile& ini, const TAppSettingsTargets& targets, TWindowSettings& window);

// The five saved calibration sets, "SpeedCalibrate0" to "SpeedCalibrate4".
void ReadSpeedCalibrate(const tavro::TIniFile& ini, TCalibrate& calibrate);
void WriteSpeedCalibrate(tavro::TIniFile& ini, const TCalibrate& calibrate);

// The lens centre and the motorised zoom of "ZoomCalibration". Reading sets the engine's lens
// centre; motorised zoom stays on only with all twelve sections.
void ReadZoomCalibration(const tavro::TIniFile& ini, TCalibrate& calibrate, TMeasureUI& measureUI);
// Nothing without a lens centre; with motorised zoom NumOfZoom as it stands, then all twelve
// sections (NumOfZoom is 12 afterwards).
void WriteZoomCalibration(tavro::TIniFile& ini, TCalibrate& calibrate);

// Closing: every written key in its order. Values the window never writes (TimerInterval,
// Machinetype, bLoadImgeFile) keep what the file holds.
void WriteSettings(tavro::TIniFile& ini, const TAppSettingsTargets& targets, const TWindowSettings& window);

// The folder last chosen for each kind of file, in a section of its own, "FileFolders", under a key
// named by the kind's extension ("kdp=/home/lab/parts" for the filter pattern "*.kdp"), so the
// next start's file dialogs open where the operator left. A folder the file could not give back as
// it is (a line break in it, blanks around it) is not written.
inline constexpr const char* kFileFoldersSection = "FileFolders";
std::string ReadFileFolder(const tavro::TIniFile& ini, const std::string& kind);
void WriteFileFolder(tavro::TIniFile& ini, const std::string& kind, const std::string& folder);
// While alive, the file dialogs recall and keep their folders in the settings file (which must
// outlive it); the settings' one save at closing writes them.
class TFileFoldersKept {
public:
    explicit TFileFoldersKept(tavro::TIniFile& ini);
    ~TFileFoldersKept();
    TFileFoldersKept(const TFileFoldersKept&) = delete;
    TFileFoldersKept& operator=(const TFileFoldersKept&) = delete;

private:
    tavro::FolderMemory previous_;
};

// The closing's save: a file the start found damaged is replaced only when the operator agrees,
// and then kept as "<file>.damaged" first (".damaged.2" and on where an earlier one is kept); No
// leaves it as it is (true). False with a reason when it could not be saved.
bool SaveSettingsAtClose(tavro::TIniFile& ini, std::string* reason);
// The n-th name a damaged settings file is kept under ("TAVRO.INI.damaged", then ".damaged.2" …).
std::filesystem::path DamagedSettingsFile(const std::filesystem::path& file, int n = 1);

// Saves the file once; a file that cannot be saved is told to the operator with its name and the
// reason, and the old file stays. False then.
bool SaveSettingsFile(tavro::TIniFile& ini);

// What a settings or configuration file could not give, for the start to tell: a file that exists
// but cannot be read (then the text usedIfUnreadable), one that is empty, holds lines that are no
// setting or ends inside a line, and the values it holds that could not be read (then
// usedIfDamaged). Nothing for a missing file or one read whole.
TFileTrouble IniTrouble(const tavro::TIniFile& ini, int usedIfUnreadable, int usedIfDamaged);
