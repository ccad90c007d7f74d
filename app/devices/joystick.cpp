/*
 * Turns the raw readings of a serial or analogue joystick box into signed stage jogs. For type 2,
 * StartJoystick opens the box, loads its calibration and enables it only after the calibration and
 * the rest reading pass their checks. From then on each JoyStickTimerTimer tick reads into Raw,
 * scales into Deflection, flips signs per axis and calls the installed jogger. Jogging carries
 * over between ticks, so a stick that falls silent or is taken off gets one stop command. The wait
 * and the jogger are process-wide functions that can be replaced.
 */
#include "joystick.h"

#include "cnc.h"
#include "inifile.h"
#include "kdmessage.h"
#include "motioncard.h"
#include "services.h"
#include "textio.h"
#include "ua200.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

using tavro::serial::OpenResult;
using tavro::serial::SerialPort;

namespace {

// Also the size of the read buffer in ReadJoystickFrames, where the check against it keeps the
// read within the buffer.
constexpr std::size_t kMaxQueued = 256;
// Counted after one frame is held back, so 4 means five frames, or 20 bytes, in the queue.
constexpr int kMinFrames = 4;
// "The joystick calibration does not fit the joystick box ...", "... has no calibration ...".
constexpr int kCalibrationMisfitText = 6400;
constexpr int kNoCalibrationText = 6401;
constexpr int kTravelShortText = 6410;
constexpr int kRestOffCentreText = 6411;
constexpr int kNoReadingText = 6412;

void DefaultWait(std::chrono::milliseconds time) {
    std::this_thread::sleep_for(time);
}

JoystickWait& Wait() {
    static JoystickWait wait = DefaultWait;
    return wait;
}

void DefaultJogger(TCNC& cnc, float x, float y, float z) {
    cnc.JoystickJog(x, y, z);
}

JoystickJogger& Jogger() {
    static JoystickJogger jogger = DefaultJogger;
    return jogger;
}

// A reading can itself be 240 or 15, so one byte proves nothing; the headers of two neighbouring
// frames must be the two different values.
bool IsHeaderPair(int a, int b) {
    return (a == 0xF0 && b == 0x0F) || (a == 0x0F && b == 0xF0);
}

// The truncated average of each axis over the frames stored.
std::array<double, 3> Average(const TxyzVector& s) {
    const auto mean = [&](const std::vector<int>& v) {
        long long sum = 0;
        for (int value : v)
            sum += value;
        // Integer division drops the fraction: a sum of 509 over 4 frames gives 127. An empty
        // vector would divide by zero, so the samples must come from a parse that succeeded.
        return static_cast<double>(sum / static_cast<long long>(v.size()));
    };
    return {mean(s.X), mean(s.Y), mean(s.Z)};
}

} // namespace

JoystickWait SetJoystickWait(JoystickWait wait) {
    // Calling an empty function would throw, so an empty argument stands for the default. After
    // the swap, wait holds the previous function, which the caller can put back.
    if (!wait) wait = DefaultWait;
    std::swap(Wait(), wait);
    return wait;
}

void JoystickPause(std::chrono::milliseconds time) {
    Wait()(time);
}

std::array<double, 3> JoystickAverage(const TxyzVector& samples) {
    return Average(samples);
}

JoystickJogger SetJoystickJogger(JoystickJogger jogger) {
    if (!jogger) jogger = DefaultJogger;
    std::swap(Jogger(), jogger);
    return jogger;
}

// ---- Calibration ----

bool TJoyAxisCalibration::Usable() const {
    // The default calibration, 2.0 in every field, fails here because Min is not below Centre. NaN
    // fails too, as comparisons with it are false.
    return Min < Centre && Centre < Max && Span > 0 && LowerSpan > 0 && UpperSpan > 0;
}

float TJoyAxisCalibration::Deflection(double raw) const {
    if (!Usable()) return 0.0f;
    const double d = raw - Centre;
    // Each side has its own span, so a stick resting off the middle still reaches full deflection
    // both ways. With centre 130, lower span 120 and upper span 110, a raw 70 gives -0.5 and 185
    // gives 0.5.
    const double deflection = d > 0 ? d / UpperSpan : d / LowerSpan;
    return static_cast<float>(std::clamp(deflection, -1.0, 1.0));
}

TJoyRawRange JoystickRawRange(std::uint8_t deviceType) {
    if (deviceType == 1) return {-32768, 32767};
    return {0, 255};
}

std::string CalibrationMisfit(const std::array<TJoyAxisCalibration, 3>& axes, std::uint8_t deviceType) {
    const TJoyRawRange box = JoystickRawRange(deviceType);
    const auto within = [&](double value) { return value >= box.Low && value <= box.High; };
    for (std::size_t a = 0; a < axes.size(); ++a) {
        const TJoyAxisCalibration& c = axes[a];
        // The spans are checked as well as the limits because Deflection divides by them and the
        // file stores them separately, so they can disagree with Min and Max.
        const bool fits = c.Usable() && within(c.Min) && within(c.Max) && within(c.Centre - c.LowerSpan) &&
                          within(c.Centre + c.UpperSpan);
        if (fits) continue;
        std::ostringstream text;
        text.imbue(std::locale::classic());
        text << "XYZ"[a] << ": minimum " << c.Min << ", centre " << c.Centre << ", maximum " << c.Max
             << " (spans " << c.LowerSpan << " and " << c.UpperSpan << "); the box reads " << box.Low
             << " to " << box.High;
        return text.str();
    }
    return {};
}

std::string CalibrationTravelShort(const std::array<TJoyAxisCalibration, 3>& axes, std::uint8_t deviceType) {
    const TJoyRawRange box = JoystickRawRange(deviceType);
    // The share scales with the box: 40 of 255 counts for the serial box, 10280 of 65535 for the
    // analogue one. Rounding removes the floating-point error, so a span of exactly 40 passes.
    const double least = std::round(kLeastTravelShare * (box.High - box.Low));
    for (std::size_t a = 0; a < axes.size(); ++a) {
        const TJoyAxisCalibration& c = axes[a];
        if (c.LowerSpan >= least && c.UpperSpan >= least) continue;
        std::ostringstream text;
        text.imbue(std::locale::classic());
        text << "XYZ"[a] << ": " << c.LowerSpan << " below and " << c.UpperSpan
             << " above the centre, at least " << least << " each side";
        return text.str();
    }
    return {};
}

std::string RestOffCentre(const std::array<TJoyAxisCalibration, 3>& axes, const std::array<double, 3>& rest) {
    for (std::size_t a = 0; a < axes.size(); ++a) {
        const TJoyAxisCalibration& c = axes[a];
        // An unusable axis deflects 0 and would pass here, so CalibrationMisfit has to run first.
        if (std::abs(c.Deflection(rest[a])) < TCNC::kStickDeadZone) continue;
        std::ostringstream text;
        text.imbue(std::locale::classic());
        text << "XYZ"[a] << ": the box reads " << rest[a] << " at rest, the calibration's centre is "
             << c.Centre;
        return text.str();
    }
    return {};
}

// ---- Serial box ----

TJoystickPort OpenJoystickPort(const std::string& name) {
    auto port = std::make_unique<SerialPort>();
    if (port->Open(name) != OpenResult::Ok) {
        tavro::MessageBox("Please Check RS232!!", "Joystick");
        return nullptr;
    }
    port->Purge();
    const auto lines = port->Lines();
    if (lines && !lines->cts) {
        tavro::MessageBox("Please Joystick Power!!", "Joystick");
        return nullptr;
    }
    return port;
}

bool CloseJoystickPort(TJoystickPort& port) {
    if (!port) return false;
    port.reset();
    return true;
}

bool ParseJoystickFrames(const std::uint8_t* bytes, std::size_t size, TxyzVector& samples, int& count) {
    // The last frame is held back because a header counts only when the one four bytes later
    // confirms it. count is set even when the parse then fails.
    const int n = static_cast<int>(size / 4) - 1;
    count = n;
    if (n < kMinFrames) return false;
    samples = {};
    // Past the end this yields -1, which matches no header value, so the scan needs no other
    // bounds check.
    const auto at = [&](std::size_t i) { return i < size ? int(bytes[i]) : -1; };
    std::size_t p = 0;
    // k counts frames, but a skipped byte also uses up a turn. If the first frame starts at byte
    // 2, k has reached 2 and is set back to 0, so the scan can still take n frames.
    for (int k = 0; k < n; ++k) {
        if (IsHeaderPair(at(p), at(p + 4))) {
            // Bytes skipped before the first frame are no frames.
            if (p >= 1 && p <= 3) k -= static_cast<int>(p);
            samples.X.push_back(at(p + 1));
            samples.Y.push_back(at(p + 2));
            samples.Z.push_back(at(p + 3));
            p += 4;
        } else if (++p > 6) {
            // From byte 6 on, a mismatch ends the scan; the frames found before it are kept.
            break;
        }
    }
    return !samples.X.empty();
}

bool ReadJoystickFrames(SerialPort* port, TxyzVector& samples, int& count) {
    count = 0;
    if (!port || !port->IsOpen()) return false;
    Wait()(kJoystickFillWait);
    const auto queued = port->BytesQueued();
    if (!queued) return false;
    // An overlong backlog is dropped rather than parsed, so the next attempt starts on newly
    // arrived frames.
    if (*queued > kMaxQueued) {
        port->Purge();
        return false;
    }
    std::uint8_t buffer[kMaxQueued];
    const auto got = port->Read(buffer, *queued);
    return got && ParseJoystickFrames(buffer, *got, samples, count);
}

// A null port also counts as powered; its absence shows up as a failed read instead.
bool IsJoystickPowered(const SerialPort* port) {
    const auto lines = port ? port->Lines() : std::nullopt;
    return !lines || lines->cts;
}

// ---- Device ----

TSorvikJoyStick::~TSorvikJoyStick() {
    if (DeviceType == 1 && Handle != 0) UA200_Close(Handle);
    CloseJoystickPort(Port);
}

void TSorvikJoyStick::Open(const std::string& portName) {
    if (DeviceType == 1) {
        Handle = UA200_Open();
        IsOpen = Handle != 0;
    } else if (DeviceType == 2) {
        Port = OpenJoystickPort(portName);
        IsOpen = Port != nullptr;
    }
}

bool TSorvikJoyStick::Read() {
    if (DeviceType == 1) return ReadAnalogue();
    if (DeviceType == 2) return ReadSerial();
    return false;
}

bool TSorvikJoyStick::ReadAnalogue() {
    // Fewer than three samples would leave an axis without a reading.
    if (SampleCount < 3) return false;
    std::vector<std::int16_t> samples(SampleCount);
    if (UA200_Read(Handle, samples.data(), 0, 3, 160, SampleCount, 0, 0) <= 0) return false;
    // The samples are interleaved X, Y, Z, so index modulo 3 picks the axis. With 30 samples each
    // axis averages 10; SampleCount should stay a multiple of 3 for the divisor to match.
    std::array<double, 3> sum{};
    for (std::uint32_t i = 0; i < SampleCount; ++i)
        sum[i % 3] += samples[i];
    for (int a = 0; a < 3; ++a)
        Raw[a] = sum[a] / (SampleCount / 3.0);
    return true;
}

bool TSorvikJoyStick::ReadSerial() {
    // Attempts while their waits stay within one timer period.
    auto waited = kJoystickFillWait;
    for (;;) {
        TxyzVector samples;
        int count = 0;
        if (ReadJoystickFrames(Port.get(), samples, count)) {
            Raw = Average(samples);
            return true;
        }
        // Without a port no later attempt can do better.
        if (!Port || !Port->IsOpen()) return false;
        // The next attempt's cost is added before it is made: 21, 92, 163, then 234 ms. The last
        // exceeds 200, so a silent box gets three attempts and 163 ms of waiting.
        waited += kJoystickRetryWait + kJoystickFillWait;
        if (waited > kJoystickReadLimit) return false;
        Wait()(kJoystickRetryWait);
    }
}

bool TSorvikJoyStick::UpdateDeflection() {
    // A disabled stick succeeds without a read, and Deflection keeps its old values.
    if (!Enabled) return true;
    if (!Read()) return false;
    for (int a = 0; a < 3; ++a)
        Deflection[a] = AxisCalibration[a].Deflection(Raw[a]);
    return true;
}

// Reads 18 numbers in the order WriteCalibrationFile writes them and stops at the first bad one. A
// damaged file still returns true, so the values must be checked afterwards, as CalibrationRefused
// does.
bool TSorvikJoyStick::LoadCalibration(const std::filesystem::path& folder) {
    std::ifstream in(folder / kJoystickCalibrationFile);
    if (!in) return false;
    for (TJoyAxisCalibration& c : AxisCalibration)
        for (double* field : {&c.Min, &c.Max, &c.Centre, &c.Span, &c.LowerSpan, &c.UpperSpan})
            if (!tavro::ReadNumber(in, *field)) return true;
    return true;
}

bool TSorvikJoyStick::IsPowered() const {
    if (DeviceType == 2) return IsJoystickPowered(Port.get());
    return Handle != 0;
}

// ---- Owner ----

namespace {

void Refuse(const std::string& what, int text, const std::string& detail) {
    tavro::MessageBox(what + "\n" + MessageTable().Text(text) + (detail.empty() ? "" : "\n" + detail),
                      "Joystick");
}

// The stick stays off rather than drive the stage by a calibration made for another box, or by
// none: at rest it would read full deflection and run every axis to its travel end. A calibration
// without travel would make every nudge a full deflection.
bool CalibrationRefused(const TSorvikJoyStick& device, bool found, const std::filesystem::path& file) {
    if (!found) {
        Refuse(file.string(), kNoCalibrationText, "");
        return true;
    }
    if (const std::string misfit = CalibrationMisfit(device.AxisCalibration, device.DeviceType);
        !misfit.empty()) {
        Refuse(file.string(), kCalibrationMisfitText, misfit);
        return true;
    }
    // Catches what the misfit check lets through: limits of 126 and 128 about a rest of 127 lie
    // within the box's range, but their spans of 1 are below 40.
    if (const std::string travel = CalibrationTravelShort(device.AxisCalibration, device.DeviceType);
        !travel.empty()) {
        Refuse(file.string(), kTravelShortText, travel);
        return true;
    }
    return false;
}

// The box at rest must read the calibration's centre: a calibration from another box, or a stick
// held over at start, would drive the stage with nobody's hand on it. A box that reads nothing is
// named and left off too.
bool RestRefused(TSorvikJoyStick& device, const std::string& port, const std::filesystem::path& file) {
    // This read also fills Raw, which the rest check below compares with the centre.
    if (!device.Read()) {
        Refuse(device.DeviceType == 2 ? port : std::string("UA200"), kNoReadingText, "");
        return true;
    }
    if (const std::string off = RestOffCentre(device.AxisCalibration, device.Raw); !off.empty()) {
        Refuse(file.string(), kRestOffCentreText, off);
        return true;
    }
    return false;
}

} // namespace

bool TJoyStick::Open() {
    if (Type != 2) return true;
    Device.Open(PortName);
    if (!Device.IsOpen) return false;
    const bool found = Device.LoadCalibration(Folder);
    const std::filesystem::path file = Folder / kJoystickCalibrationFile;
    // The order matters: the rest check relies on a usable calibration, and the short circuit
    // skips it when the calibration is refused.
    if (CalibrationRefused(Device, found, file) || RestRefused(Device, PortName, file)) {
        Device.Close();
        return false;
    }
    Device.Enabled = true;
    return true;
}

void TJoyStick::Enable() {
    if (Type == 2) Device.Enabled = true;
}

void TJoyStick::Disable() {
    if (Type == 2) Device.Enabled = false;
}

void StartJoystick(const tavro::TIniFile& config, TCNC& cnc, TJoyStick& joystick,
                   const std::filesystem::path& folder) {
    if (!cnc.Motorized) return;
    const int type = config.ReadInteger("KERNEL", "JoyStickType", 0);
    // Type is one byte, so values outside it become 0; a plain cast would turn 258 into 2 and open
    // a port.
    joystick.Type = type >= 0 && type < 256 ? static_cast<std::uint8_t>(type) : 0;
    if (joystick.Type == 2) joystick.PortName = config.ReadString("KERNEL", "JoyStickPort", "COM2");
    joystick.Folder = folder;
    constexpr int kWithoutJoystickText = 6202;
    if (joystick.Type == 2 && tavro::serial::RefuseUnusablePort(joystick.PortName, kWithoutJoystickText)) {
        cnc.JoystickPresent = 0;
        return;
    }
    cnc.JoystickPresent = joystick.Open() ? 1 : 0;
}

namespace {

// The box no longer speaks for the stick: a jog it commanded must not run on unattended.
void StopStickJog(TJoyStick& joystick, TCNC& cnc) {
    if (!joystick.Jogging) return;
    joystick.Jogging = false;
    Jogger()(cnc, 0.0f, 0.0f, 0.0f);
}

} // namespace

void TakeStickOff(TJoyStick& joystick, TCNC& cnc) {
    // Once disabled, the timer returns before it could stop a jog, so the stop has to be sent from
    // here.
    joystick.Disable();
    StopStickJog(joystick, cnc);
}

void JoyStickTimerTimer(TJoyStick& joystick, TCNC& cnc) {
    TSorvikJoyStick& device = joystick.Device;
    if (!cnc.Motorized || (joystick.Type != 1 && joystick.Type != 2) || !device.Enabled) return;
    // Power is tested first, so a serial box with CTS off costs no read waits. Either failure ends
    // the tick without passing on stale deflections.
    if (!device.IsPowered() || !device.UpdateDeflection()) return StopStickJog(joystick, cnc);
    // Signs are flipped on a copy, which leaves Device.Deflection as the box gave it.
    std::array<float, 3> d = device.Deflection;
    if (cnc.MotionCard)
        for (int a = 0; a < 3; ++a)
            if (cnc.MotionCard->JoyStickSign[a]) d[a] = -d[a];
    Jogger()(cnc, d[0], d[1], d[2]);
    // A flipped zero is -0.0, which compares equal to 0, so a centred stick clears the flag.
    joystick.Jogging = d != std::array<float, 3>{};
}
