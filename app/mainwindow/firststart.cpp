#include "firststart.h"

#include "appsettings.h"
#include "calibrate.h"
#include "camera.h"
#include "countercard.h"
#include "devicestartup.h"
#include "inifile.h"
#include "kdmessage.h"
#include "motioncard.h"
#include "services.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kSignsFollowTheCardText = 6414;

// The camera pixel a frame pixel shows: the grabber centres the frame on the camera's picture.
struct FrameCrop {
    double left;
    double top;
};

FrameCrop CropOf(const tavro::sim::MachineSettings& settings) {
    return {static_cast<double>((settings.width - kFrameWidth) / 2),
            static_cast<double>((settings.height - kFrameHeight) / 2)};
}

tavro::sim::CameraGeometry GeometryAt(const tavro::sim::MachineSettings& settings, int zoomPulses) {
    tavro::sim::CameraGeometry geometry;
    geometry.width = settings.width;
    geometry.height = settings.height;
    geometry.u0 = settings.lensU;
    geometry.v0 = settings.lensV;
    geometry.mmPerPixel = tavro::sim::Camera::MmPerPixelAt(settings, zoomPulses);
    geometry.rotation = settings.rotation;
    return geometry;
}

bool FileExists(const std::filesystem::path& file) {
    std::error_code ec;
    return std::filesystem::exists(file, ec) || ec;
}

// A file that is there but cannot be read is the operator's to mend, never ours to replace.
bool Readable(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return !ec;
    std::ifstream in(file, std::ios::binary);
    return std::filesystem::is_regular_file(file, ec) && in.good();
}

// The stick's signs follow the card (DefaultJoystickSign): written where missing, with the card
// they were set for; a card changed since (by hand, or by a tool that left the signs) gets its own
// defaults, and the operator is told. Signs set without a card noted stay as they are, and so does
// the file.
void CompleteJoystickSigns(tavro::TIniFile& config, TStartNotices& notices) {
    const char* k = kKernelSection;
    const char* keys[] = {"JoyStickSignX", "JoyStickSignY", "JoyStickSignZ"};
    const int card = static_cast<int>(config.ReadFloat(k, "MotionCardType", 1.0));
    const bool recorded = config.ValueExists(k, kJoystickSignCardKey);
    const bool changed = recorded && config.ReadInteger(k, kJoystickSignCardKey, card) != card;
    bool written = false;
    for (const char* key : keys)
        if (changed || !config.ValueExists(k, key)) {
            config.WriteBool(k, key, DefaultJoystickSign(card));
            written = true;
        }
    if (written) config.WriteInteger(k, kJoystickSignCardKey, card);
    if (changed) notices.push_back(kSignsFollowTheCardText);
}

// The simulated machine's configuration, key by key: a new folder gets them all, and a folder set up
// by Utility or by hand gets the keys it lacks (the scale signs above all, whose default of 1 would
// mirror the simulated scales) while every key it has stays as it is.
void CompleteMachineConfig(const std::filesystem::path& file, const tavro::sim::MachineSettings& settings,
                           TStartNotices& notices) {
    if (!Readable(file)) return;
    tavro::TIniFile config(file);
    // A damaged configuration is the operator's to see as it is: the start tells what it lacks.
    if (config.Damaged()) return;
    const char* k = kKernelSection;
    const auto missing = [&](const char* key) { return !config.ValueExists(k, key); };
    const auto integer = [&](const char* key, int value) {
        if (missing(key)) config.WriteInteger(k, key, value);
    };
    const auto text = [&](const char* key, const std::string& value) {
        if (missing(key)) config.WriteString(k, key, value);
    };
    integer("Motorized", 0);
    integer("CounterCardType", 0);
    if (missing("RulerResolution")) config.WriteFloat(k, "RulerResolution", settings.resolution[0]);
    // The simulated scales count with the stage; a set sign would negate them.
    integer("RulerSignX", 0);
    integer("RulerSignY", 0);
    integer("RulerSignZ", 0);
    integer("ImageCardType", 0);
    if (missing("QLEnable1")) config.WriteBool(k, "QLEnable1", true);
    text("QLPort1", settings.ledPort);
    integer("PedalType", 0);
    text("PedalPort", settings.pedalPort);
    CompleteJoystickSigns(config, notices);
    if (config.Modified()) SaveSettingsFile(config);
}

void WriteCameraCalibration(const std::filesystem::path& file, const TCalibrate& calibrate) {
    tavro::TIniFile ini(file);
    for (int i = 0; i < 6; ++i)
        ini.WriteFloat("CoeffLinear", "CoeffLinear" + std::to_string(i), calibrate.CoeffLinear(i, 0));
    ini.WriteFloat("Calibration", "InitialPointX", calibrate.InitialPoint.RealX);
    ini.WriteFloat("Calibration", "InitialPointY", calibrate.InitialPoint.RealY);
    ini.WriteBool("ZoomCalibration", "bLenCenter", true);
    ini.WriteFloat("ZoomCalibration", "Rc", calibrate.Rc);
    ini.WriteFloat("ZoomCalibration", "LenCenterU", calibrate.LenCenter.PixelX);
    ini.WriteFloat("ZoomCalibration", "LenCenterV", calibrate.LenCenter.PixelY);
    SaveSettingsFile(ini);
}

} // namespace

bool CalibrateSimulatedCamera(const tavro::sim::MachineSettings& settings, int zoomPulses,
                              TCalibrate& calibrate) {
    const tavro::sim::CameraGeometry geometry = GeometryAt(settings, zoomPulses);
    const FrameCrop crop = CropOf(settings);
    // A 5 x 5 grid of sightings over the whole frame, as a plate calibration would take them.
    std::vector<TImgPoint> sightings;
    for (int row = 0; row <= 4; ++row)
        for (int column = 0; column <= 4; ++column) {
            TImgPoint sighting;
            sighting.PixelX = (kFrameWidth - 1) * column / 4.0;
            sighting.PixelY = (kFrameHeight - 1) * row / 4.0;
            const tavro::sim::Vec2 seen =
                geometry.PixelToStage(sighting.PixelX + crop.left, sighting.PixelY + crop.top);
            sighting.RealX = seen.x;
            sighting.RealY = seen.y;
            sightings.push_back(sighting);
        }
    calibrate.CalibrateMethod = TCalibrate::MethodLinear;
    if (!calibrate.FitLinear(sightings)) return false;
    calibrate.bLenCenter = true;
    calibrate.Rc = 1.0;
    // The lens centre is the whole pixel the engine takes (it truncates), so the readouts map the
    // very pixel the calibration's reference stands on.
    calibrate.LenCenter.PixelX = std::trunc(settings.lensU - crop.left);
    calibrate.LenCenter.PixelY = std::trunc(settings.lensV - crop.top);
    // The reference is the stage position the sightings were taken at: what the lens centre sees.
    calibrate.StagePoint = TImgPoint{};
    TImgPoint centre = calibrate.LenCenter;
    calibrate.PointToStageAsReference(centre);
    return true;
}

std::vector<int> SimulatedZoomStops(const tavro::sim::MachineSettings& settings) {
    std::vector<int> stops;
    const int step = std::max(1, settings.zoomStep);
    for (int zoom = 0; zoom <= settings.zoomMaximum; zoom += step)
        stops.push_back(zoom);
    return stops;
}

std::filesystem::path ZoomCalibrationFile(const std::filesystem::path& folder, int zoomPulses) {
    return folder / kZoomCalibrationFolder / ("Zoom " + std::to_string(zoomPulses) + ".clf");
}

void TellStartNotices(TStartNotices& notices) {
    for (const int text : std::exchange(notices, {}))
        tavro::MessageBox(MessageTable().Text(text), MessageTable().Caption);
}

void WriteFirstStartFiles(const std::filesystem::path& folder, const tavro::sim::MachineSettings& settings,
                          int zoomPulses, TStartNotices* toldLater) {
    TStartNotices notices;
    CompleteMachineConfig(folder / kMachineConfigFileName, settings, notices);
    if (toldLater)
        toldLater->insert(toldLater->end(), notices.begin(), notices.end());
    else
        TellStartNotices(notices);
    WriteZoomCalibrations(folder, settings);
    const std::filesystem::path ini = folder / kAppSettingsFileName;
    // A link to a file not there is the operator's settings, not a first start: the start tells it.
    std::error_code ec;
    if (FileExists(ini) || std::filesystem::is_symlink(ini, ec)) return;
    TCalibrate calibrate;
    if (CalibrateSimulatedCamera(settings, zoomPulses, calibrate)) WriteCameraCalibration(ini, calibrate);
}

void WriteZoomCalibrations(const std::filesystem::path& folder, const tavro::sim::MachineSettings& settings) {
    std::error_code ec;
    std::filesystem::create_directories(folder / kZoomCalibrationFolder, ec);
    for (const int zoom : SimulatedZoomStops(settings)) {
        const std::filesystem::path file = ZoomCalibrationFile(folder, zoom);
        if (FileExists(file)) continue;
        TCalibrate calibrate;
        // The file keeps the mapping and its reference; a failed save is told by name.
        if (CalibrateSimulatedCamera(settings, zoom, calibrate)) calibrate.SaveCalibrationFile(file.string());
    }
}
