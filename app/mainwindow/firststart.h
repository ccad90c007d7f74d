#pragma once
// The first start on an empty machine folder: a machine configuration for the simulated machine,
// a settings file holding only the calibration of its camera at the start zoom, and a calibration
// file for every zoom the simulator offers, so the new user measures at once at any zoom. A machine
// configuration that exists (set up by Utility, or by hand) gets the keys it lacks and keeps every
// key it has; a settings file or zoom calibration that exists is never touched.

#include <filesystem>
#include <vector>

class TCalibrate;

namespace tavro::sim {
struct MachineSettings;
}

// The live frame: the grabber shows the centre of the camera's picture at this size.
inline constexpr int kFrameWidth = 640;
inline constexpr int kFrameHeight = 480;

// The camera's calibration at the zoom as the live frame sees it: the linear mapping fitted on
// sightings the camera's own geometry places, with the stage at the origin, and the lens centre at
// the frame pixel that sees the stage position. False when the fit is refused.
bool CalibrateSimulatedCamera(const tavro::sim::MachineSettings& settings, int zoomPulses,
                              TCalibrate& calibrate);

// What the start has to tell the operator about the folder (message-table texts). The main window
// writes the files before its settings choose the language, and tells them after.
using TStartNotices = std::vector<int>;
void TellStartNotices(TStartNotices& notices);

// Writes the missing files and keys of the first start; a file that cannot be saved is told by
// name, and one that cannot be read is left alone. What the operator is to be told goes to
// toldLater when given, else it is told at once.
void WriteFirstStartFiles(const std::filesystem::path& folder, const tavro::sim::MachineSettings& settings,
                          int zoomPulses, TStartNotices* toldLater = nullptr);

// The zoom positions the simulator's slider stops at, and the calibration the first start leaves
// for each: "Zoom <pulses>.clf" in the machine folder's zoom calibration folder, fitted from the
// camera's geometry as the start zoom's is. The calibration box offers them by their zoom.
inline constexpr const char* kZoomCalibrationFolder = "Zoom calibrations";
std::vector<int> SimulatedZoomStops(const tavro::sim::MachineSettings& settings);
std::filesystem::path ZoomCalibrationFile(const std::filesystem::path& folder, int zoomPulses);
// Writes each missing one (an existing file is the operator's and stays).
void WriteZoomCalibrations(const std::filesystem::path& folder, const tavro::sim::MachineSettings& settings);
