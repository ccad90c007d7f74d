#pragma once
// The joystick of a motorised machine: the serial joystick box streams four-byte frames (a header
// alternating 0xF0 / 0x0F, then the X, Y and Z readings 0..255); the analogue box is read through
// its library. Readings are averaged, turned into deflections -1..1 with the calibration the
// joystick tool stores in "JoyStick.sys", and handed to the stage controller's joystick jog.

#include "serialport.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TCNC;

namespace tavro {
class TIniFile;
}

// The calibration file Falbrin writes and the main program reads, in the machine folder.
inline constexpr const char* kJoystickCalibrationFile = "JoyStick.sys";

struct TJoyAxisCalibration {
    double Min = 2.0;
    double Max = 2.0;
    double Centre = 2.0;
    double Span = 2.0;
    double LowerSpan = 2.0;
    double UpperSpan = 2.0;

    // Min < Centre < Max with positive spans; an axis that fails it never deflects.
    bool Usable() const;
    // The deflection of a raw reading, clamped to -1..1; 0 on an unusable calibration.
    float Deflection(double raw) const;
};

// The raw readings a joystick box gives: the serial box's bytes, the analogue box's signed 16-bit
// samples.
struct TJoyRawRange {
    double Low;
    double High;
};
TJoyRawRange JoystickRawRange(std::uint8_t deviceType);
// Why a calibration cannot serve a box of that kind, empty when it can: on every axis the minimum
// below the centre below the maximum, and the range the deflections use (the centre less its lower
// span to the centre plus its upper span) within the box's readings. A calibration from a box that
// never answered fails it.
std::string CalibrationMisfit(const std::array<TJoyAxisCalibration, 3>& axes, std::uint8_t deviceType);
// The least travel a calibration must show on either side of its centre, as a share of the box's
// range: 40 counts of the serial box's 0..255. A stick that never moved during Calibration leaves
// limits a count or two about its rest, and every nudge would then be a full deflection.
inline constexpr double kLeastTravelShare = 40.0 / 255.0;
// Why the calibration shows too little travel, empty when every axis has enough on both sides:
// the first short axis with its spans and the least asked for.
std::string CalibrationTravelShort(const std::array<TJoyAxisCalibration, 3>& axes, std::uint8_t deviceType);
// Why the box's rest reading does not sit on the calibration's centre, empty when every axis at
// rest deflects less than the stage's dead zone: the first axis off, its reading and its centre.
// A calibration made on another box (or a stick held over at start) would creep the stage.
std::string RestOffCentre(const std::array<TJoyAxisCalibration, 3>& axes, const std::array<double, 3>& rest);

struct TxyzVector {
    std::vector<int> X, Y, Z;
};

// The frame reader's waits: the time the box takes to fill the queue before each attempt and
// the pause after a failed attempt. Tests replace the wait.
inline constexpr std::chrono::milliseconds kJoystickFillWait{21}; // about 20 bytes at 9600 baud
inline constexpr std::chrono::milliseconds kJoystickRetryWait{50};
// One read gives up once its waits would pass this: one timer period.
inline constexpr std::chrono::milliseconds kJoystickReadLimit{200};
using JoystickWait = std::function<void(std::chrono::milliseconds)>;
JoystickWait SetJoystickWait(JoystickWait wait);
// Waits through the installed wait.
void JoystickPause(std::chrono::milliseconds time);

using TJoystickPort = std::unique_ptr<tavro::serial::SerialPort>;

// Opens the box's port at 9600 8N1 and empties its queue. Null after "Please Check RS232!!" (no
// port, or its settings failed) or "Please Joystick Power!!" (CTS off).
TJoystickPort OpenJoystickPort(const std::string& name);
// False when nothing was open.
bool CloseJoystickPort(TJoystickPort& port);
// Parses the queued frames into the three vectors; count is the number of frames the queue
// held, less the one that only confirms the header before it. Fails without a port, with fewer
// than 20 bytes queued, with more than 256 (the queue is emptied) and when no frame was found.
bool ReadJoystickFrames(tavro::serial::SerialPort* port, TxyzVector& samples, int& count);
// The frames of one buffer as ReadJoystickFrames scans them.
bool ParseJoystickFrames(const std::uint8_t* bytes, std::size_t size, TxyzVector& samples, int& count);
// Each axis's samples averaged, truncated to a whole value.
std::array<double, 3> JoystickAverage(const TxyzVector& samples);
// False only when the lines can be read and CTS is off.
bool IsJoystickPowered(const tavro::serial::SerialPort* port);

class TSorvikJoyStick {
public:
    TSorvikJoyStick() = default;
    ~TSorvikJoyStick();
    TSorvikJoyStick(const TSorvikJoyStick&) = delete;
    TSorvikJoyStick& operator=(const TSorvikJoyStick&) = delete;

    std::uint32_t SampleCount = 30;
    std::array<TJoyAxisCalibration, 3> AxisCalibration{};
    std::array<double, 3> Raw{};
    std::array<float, 3> Deflection{};
    std::uint32_t Handle = 0; // the analogue box's handle
    TJoystickPort Port;       // the serial box's port
    bool IsOpen = false;
    bool Enabled = false;
    std::uint8_t DeviceType = 2; // 1 analogue box, 2 serial box

    void Open(const std::string& portName);
    // False when nothing was read (no port, a silent box): Raw keeps its last values.
    bool Read();
    // False when enabled and the read failed.
    bool UpdateDeflection();
    // "JoyStick.sys" in the folder: values missing or malformed keep what they held. False when
    // there is no file to read.
    bool LoadCalibration(const std::filesystem::path& folder);
    // Writes "JoyStick.sys" in the folder atomically: the six values of X, Y, Z, one a line
    // (LF), 12 significant digits. False with a reason leaves the old file.
    bool WriteCalibrationFile(const std::filesystem::path& folder, std::string* error = nullptr) const;
    bool IsPowered() const;

    // The joystick tool's calibration (joystickcalibration.cpp).
    std::array<float, 3> Normalised{};
    bool Test = false; // Normalise runs

    // One reading of the device into Raw, as Read takes it: a serial box that sends no frame is
    // given up within one timer period, so the window keeps answering. False (Raw as it was) when
    // nothing was read; each step below then changes nothing and returns false too.
    bool ReadRaw();
    // Limits one unit either side of the reading.
    bool InitLimits();
    // Limits widened to take the reading.
    bool WidenLimits();
    // The reading as the centre, with the spans.
    bool Centre();
    static void UpdateSpans(TJoyAxisCalibration& axis);
    // With Test set: the reading as deflections from the centre, 1 at the recorded limits (true
    // without Test, nothing read).
    bool Normalise();
    // A reading's deflection from the centre, 1 at the recorded limit; 0 on an axis without span
    // on that side.
    static float NormalisedOf(const TJoyAxisCalibration& axis, double raw);
    // Closes the device of either kind.
    void Close();

private:
    bool ReadAnalogue();
    bool ReadSerial();
};

class TJoyStick {
public:
    std::uint8_t Type = 0;
    TSorvikJoyStick Device;
    std::string PortName = "COM2";
    std::filesystem::path Folder; // where "JoyStick.sys" lives: the machine folder
    // Set while the last deflections handed to the stage could have started a jog, so that losing
    // the box (its power, its port or a read) stops that jog once.
    bool Jogging = false;

    // True at once for a type other than 2; for 2 false when the box did not open, or when
    // "JoyStick.sys" is missing or does not fit the box (a message names the file and the box is
    // closed again: the stick stays off); else the calibration is loaded and the device enabled.
    bool Open();
    void Enable();
    void Disable();
};

// Device start-up on a motorised machine: "JoyStickType", for type 2 "JoyStickPort", the open,
// and the stage controller's joystick-present flag. A manual machine reads and opens nothing.
void StartJoystick(const tavro::TIniFile& config, TCNC& cnc, TJoyStick& joystick,
                   const std::filesystem::path& folder);

// The stick taken off while the mouse has the stage (a middle press on the live image or the
// drawing): the jog it commanded stops at once, as when its box goes silent, for its hand may let
// go while the stick is not read. It drives again from its first reading once enabled.
void TakeStickOff(TJoyStick& joystick, TCNC& cnc);

// How the deflections reach the stage; tests record them.
using JoystickJogger = std::function<void(TCNC& cnc, float x, float y, float z)>;
JoystickJogger SetJoystickJogger(JoystickJogger jogger);

// One tick of the main window's 200 ms joystick timer. A box that loses its power, its port or a
// read stops the jog it commanded, once; then the ticks do nothing until it answers again.
void JoyStickTimerTimer(TJoyStick& joystick, TCNC& cnc);
