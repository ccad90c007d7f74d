// The joystick tool's side of the device: readings for the calibration, the limits, the centre
// and the file the main program loads.
#include "joystick.h"

#include "files.h"
#include "ua200.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// %.12g, whatever the process locale.
std::string General12(double value) {
    // Twelve digits with sign, point and exponent take at most 19 characters, so the conversion
    // cannot run out of room.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 12);
    return std::string(buffer, result.ptr);
}

} // namespace

bool TSorvikJoyStick::ReadRaw() {
    return Read();
}

// Has to come before WidenLimits: starting from the default limits of 2, a serial box resting at
// 127 would keep 2 as its minimum however little the stick moved.
bool TSorvikJoyStick::InitLimits() {
    if (!ReadRaw()) return false;
    for (int a = 0; a < 3; ++a) {
        AxisCalibration[a].Min = Raw[a] - 1.0;
        AxisCalibration[a].Max = Raw[a] + 1.0;
    }
    return true;
}

bool TSorvikJoyStick::WidenLimits() {
    if (!ReadRaw()) return false;
    for (int a = 0; a < 3; ++a) {
        TJoyAxisCalibration& c = AxisCalibration[a];
        if (!(Raw[a] >= c.Min)) c.Min = Raw[a];
        if (Raw[a] > c.Max) c.Max = Raw[a];
    }
    return true;
}

// Run this after the limits are final, because the spans are worked out here and a later
// WidenLimits does not update them.
bool TSorvikJoyStick::Centre() {
    if (!ReadRaw()) return false;
    for (int a = 0; a < 3; ++a) {
        AxisCalibration[a].Centre = Raw[a];
        UpdateSpans(AxisCalibration[a]);
    }
    return true;
}

void TSorvikJoyStick::UpdateSpans(TJoyAxisCalibration& axis) {
    // With limits 10 and 240 and centre 130, the spans are 230, 120 and 110.
    axis.Span = axis.Max - axis.Min;
    axis.LowerSpan = axis.Centre - axis.Min;
    axis.UpperSpan = axis.Max - axis.Centre;
}

float TSorvikJoyStick::NormalisedOf(const TJoyAxisCalibration& c, double raw) {
    const double d = raw - c.Centre;
    // Taken from the limits rather than the stored spans, so it follows limits still being
    // widened. Unlike Deflection, the result may pass 1 when the reading lies beyond a limit.
    const double span = d > 0 ? c.Max - c.Centre : c.Centre - c.Min;
    // Bounded, so a span of almost nothing still gives a single.
    return span > 0 ? static_cast<float>(std::clamp(d / span, -1e6, 1e6)) : 0.0f;
}

bool TSorvikJoyStick::Normalise() {
    if (!Test) return true;
    if (!ReadRaw()) return false;
    for (int a = 0; a < 3; ++a)
        Normalised[a] = NormalisedOf(AxisCalibration[a], Raw[a]);
    return true;
}

void TSorvikJoyStick::Close() {
    if (Handle != 0) UA200_Close(Handle);
    // Cleared so that a second Close or the destructor does not close the handle again.
    Handle = 0;
    CloseJoystickPort(Port);
    IsOpen = false;
}

bool TSorvikJoyStick::WriteCalibrationFile(const std::filesystem::path& folder, std::string* error) const {
    std::string text;
    for (const TJoyAxisCalibration& c : AxisCalibration)
        for (double value : {c.Min, c.Max, c.Centre, c.Span, c.LowerSpan, c.UpperSpan}) {
            // The whole text is built before anything is written, so a NaN or infinite value
            // returns with the old file untouched.
            if (!std::isfinite(value)) {
                if (error) *error = "a calibration value is not a number";
                return false;
            }
            text += General12(value) + '\n';
        }
    return tavro::WriteFileAtomically(folder / kJoystickCalibrationFile, text, error);
}
