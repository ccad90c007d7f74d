// The joystick tool's side of the device: readings for the calibration, the limits, the centre
// and the file the main program loads.
#include "joystick.h"

#include "files.h"
#include "ua200.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

constexpr int kSerialAttempts = 100;

// %.12g, whatever the process locale.
std::string General12(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 12);
    return std::string(buffer, result.ptr);
}

} // namespace

void TSorvikJoyStick::ReadRaw() {
    if (DeviceType == 1) {
        ReadAnalogue();
    } else if (DeviceType == 2) {
        if (!Port) return; // nothing open: no frame will come
        for (int attempt = 0; attempt < kSerialAttempts; ++attempt) {
            TxyzVector samples;
            int count = 0;
            // A queue without one decodable frame is no reading: Raw stays.
            if (ReadJoystickFrames(Port.get(), samples, count)) {
                Raw = JoystickAverage(samples);
                return;
            }
            JoystickPause(kJoystickRetryWait);
        }
    }
}

void TSorvikJoyStick::InitLimits() {
    ReadRaw();
    for (int a = 0; a < 3; ++a) {
        AxisCalibration[a].Min = Raw[a] - 1.0;
        AxisCalibration[a].Max = Raw[a] + 1.0;
    }
}

void TSorvikJoyStick::WidenLimits() {
    ReadRaw();
    for (int a = 0; a < 3; ++a) {
        TJoyAxisCalibration& c = AxisCalibration[a];
        if (!(Raw[a] >= c.Min)) c.Min = Raw[a];
        if (Raw[a] > c.Max) c.Max = Raw[a];
    }
}

void TSorvikJoyStick::Centre() {
    ReadRaw();
    for (int a = 0; a < 3; ++a) {
        AxisCalibration[a].Centre = Raw[a];
        UpdateSpans(AxisCalibration[a]);
    }
}

void TSorvikJoyStick::UpdateSpans(TJoyAxisCalibration& axis) {
    axis.Span = axis.Max - axis.Min;
    axis.LowerSpan = axis.Centre - axis.Min;
    axis.UpperSpan = axis.Max - axis.Centre;
}

void TSorvikJoyStick::Normalise() {
    if (!Test) return;
    ReadRaw();
    for (int a = 0; a < 3; ++a) {
        const TJoyAxisCalibration& c = AxisCalibration[a];
        const double d = Raw[a] - c.Centre;
        const double span = d > 0 ? c.Max - c.Centre : c.Centre - c.Min;
        Normalised[a] = span > 0 ? static_cast<float>(d / span) : 0.0f;
    }
}

void TSorvikJoyStick::Close() {
    if (Handle != 0) UA200_Close(Handle);
    Handle = 0;
    CloseJoystickPort(Port);
    IsOpen = false;
}

bool TSorvikJoyStick::WriteCalibrationFile(const std::filesystem::path& folder, std::string* error) const {
    std::string text;
    for (const TJoyAxisCalibration& c : AxisCalibration)
        for (double value : {c.Min, c.Max, c.Centre, c.Span, c.LowerSpan, c.UpperSpan}) {
            if (!std::isfinite(value)) {
                if (error) *error = "a calibration value is not a number";
                return false;
            }
            text += General12(value) + '\n';
        }
    return tavro::WriteFileAtomically(folder / "JoyStick.sys", text, error);
}
