#pragma once
// The first start on an empty machine folder: a machine configuration for the simulated machine
// and a settings file holding only the calibration of its camera at the start zoom, so the new
// user measures at once. A machine configuration that exists (set up by Utility, or by hand) gets
// the keys it lacks and keeps every key it has; a settings file that exists is never touched.

#include <filesystem>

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

// Writes the missing files and keys of the first start; a file that cannot be saved is told by
// name, and one that cannot be read is left alone.
void WriteFirstStartFiles(const std::filesystem::path& folder, const tavro::sim::MachineSettings& settings,
                          int zoomPulses);
