/*
 * Drives a four-axis controller by sending text commands and reading text replies. Send leaves the
 * answer in the shared Reply buffer and the library's code in LastResult; CutReply and the integer
 * parsers then extract the number, so a reply must be used before the next Send. Open downloads
 * the machine's program and waits until it reports ready, and the probe methods download programs
 * of their own. Axes 0 to 3 are X, Y, Z and W, addressed by letter or by the number of commas
 * before a value.
 */
#include "galilmotioncard.h"

#include "files.h"
#include "pause.h"
#include "services.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr int kReplySize = 128;
constexpr int kVariableReply = 50;
// A servo counts as stopped only after this many TE readings in a row within kLargestStill.
constexpr int kServoReadings = 51;
constexpr int kLargestStill = 10; // position error in counts of a servo at rest
constexpr const char kLetters[] = "XYZW";

// Open starts this at label #G and polls GOK. The order matters: GOK is cleared first and becomes
// 1 only after SH, so a 1 means the program got past that step.
const char* const kConfigProgram = "#G\n"
                                   "GOK=0\n"
                                   "SH\n"
                                   "GOK=1\n"
                                   "EN\n";

std::string Decimal(std::int64_t value) {
    return std::to_string(value);
}

// The commas that address axis i in a list: "", ",", ",,", ",,,".
std::string Commas(int axis) {
    // The cast would turn a negative axis into an enormous length, so callers check the axis
    // first.
    return std::string(static_cast<std::size_t>(axis), ',');
}

std::string Letter(int axis) {
    // Empty outside 0 to 3, so StopAxis with such an axis sends a bare "ST" without a letter.
    return axis >= 0 && axis < 4 ? std::string(1, kLetters[axis]) : std::string();
}

// Expects a single bit: 4 gives axis 2, while 0 or a combination such as 3 gives -1.
int AxisOfMask(int mask) {
    switch (mask) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 4:
        return 2;
    case 8:
        return 3;
    default:
        return -1;
    }
}

fs::path RunningProgramFolder() {
    std::error_code error;
    // Linux's link to the running executable, so the probe program is looked for beside it and not
    // in the folder it was started from. The current folder is the fallback.
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::current_path(error) : exe.parent_path();
}

} // namespace

// The simulated controller's program joins the machine folder's defaults on first use; a
// machine's own "config.dmc" is never replaced.
TGalilMotionCard::TGalilMotionCard()
    : ConfigFolder(tavro::MachineFolder()), ProgramFolder(RunningProgramFolder()) {
    InstallGalilConfiguration(ConfigFolder);
}

TGalilMotionCard::~TGalilMotionCard() {
    Close();
}

// ---- Commands and replies ------------------------------------------------------------------

bool TGalilMotionCard::Send() {
    LastResult = Dmc32Command(Controller, Command.c_str(), Reply, kReplySize);
    // Ends the text even when a reply fills the whole buffer.
    Reply[kReplySize - 1] = '\0';
    return LastResult == 0;
}

bool TGalilMotionCard::Send(std::string command) {
    Command = std::move(command);
    return Send();
}

// The result starts at the first character of Reply and holds at most n. The from index only
// delays the search for the carriage return, so " 12\r\n:" with 8 and 1 gives " 12".
std::string TGalilMotionCard::CutReply(int n, int from) const {
    const std::size_t length = strnlen(Reply, kReplySize);
    std::size_t end = std::min<std::size_t>(static_cast<std::size_t>(n), length);
    for (std::size_t i = static_cast<std::size_t>(from); i < end; ++i)
        if (Reply[i] == '\r') {
            end = i;
            break;
        }
    return std::string(Reply, end);
}

// Lenient reading: skips spaces, takes one sign and stops at the first character that is no digit.
// " -12.5" gives -12, and a text without digits gives 0.
std::int32_t TGalilMotionCard::LeadingInteger(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool minus = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) minus = text[i++] == '-';
    std::int64_t value = 0;
    // Capping at 2^32 keeps a long run of digits from overflowing 64 bits, yet stays beyond the
    // 32-bit range, so the clamp below still returns the limit.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), std::int64_t{1} << 32);
    value = minus ? -value : value;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Unlike LeadingInteger, the whole text must be a number: "12" gives 12, while "12 ", an empty
// text or a value beyond 32 bits gives nothing.
std::optional<std::int32_t> TGalilMotionCard::StrictInteger(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    // One sign at most: from_chars takes its own '-', so a '+' must be followed by a digit.
    if (i < text.size() && text[i] == '+' && ++i < text.size() && !std::isdigit(static_cast<unsigned char>(text[i])))
        return std::nullopt;
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data() + i, end, value);
    if (ec != std::errc() || p != end) return std::nullopt;
    return value;
}

std::int32_t TGalilMotionCard::QueryInteger(const std::string& command) {
    Send(command);
    return LeadingInteger(CutReply(8, 1));
}

std::optional<std::int32_t> TGalilMotionCard::StrictQuery(const std::string& command) {
    Send(command);
    const std::string text = CutReply(8, 1);
    const auto value = StrictInteger(text);
    if (!value) {
        tavro::MessageBox("'" + text + "' is not a valid integer value", "TAVRO");
        // IsAxisStopped answers true when no number comes back, so this flag is what tells an
        // unreadable reply from a real stop.
        StatusFailed = true;
    }
    return value;
}

bool TGalilMotionCard::ReadVariable(const char* query, std::int32_t* value) {
    // On failure *value is left alone, so the caller's initial value stands.
    if (!Send(query)) return false;
    *value = LeadingInteger(CutReply(kVariableReply));
    return true;
}

// ---- Opening -------------------------------------------------------------------------------

bool TGalilMotionCard::Open() {
    LastResult = Dmc32Open(1, Window, &Controller);
    LastResult = Dmc32Clear(Controller);
    // Only the machine's own program may decide what the controller does.
    const fs::path config = ConfigFolder / "config.dmc";
    std::error_code error;
    if (!fs::is_regular_file(config, error)) return false;
    LastResult = Dmc32DownloadFile(Controller, config.c_str(), nullptr);
    if (!Send("XQ #G")) return false;
    // The query comes before the time check, so even a timeout of 0 asks once. Only the pauses are
    // added up, not the time spent in Send, so the real wait can be longer.
    for (int waited = 0;; waited += kReadyPollMs) {
        Send("GOK=");
        if (LeadingInteger(CutReply(kVariableReply)) == 1) return true;
        if (waited >= ReadyTimeoutMs) return false;
        tavro::DevicePause(kReadyPollMs);
    }
}

bool TGalilMotionCard::Close() {
    LastResult = Dmc32Clear(Controller);
    LastResult = Dmc32Close(Controller);
    return LastResult == 0;
}

// ---- Motion --------------------------------------------------------------------------------

bool TGalilMotionCard::StopAll() {
    return Send("STXYZ");
}

bool TGalilMotionCard::StopAxis(int axis) {
    return Send("ST" + Letter(axis));
}

bool TGalilMotionCard::ContinuousMove(int axis, std::uint8_t direction) {
    if (!ValidAxis(axis)) return false;
    // Direction 0 is the controller's plus direction, the opposite of the pulse cards.
    const bool minus = (IniMotor[axis] == 1) != (direction == 1);
    const std::string l = Letter(axis);
    // Axis 1 in the minus direction sends "JG,-_SPY;BGY". The jog speed is the controller's own SP
    // value for that axis, so SP must be set beforehand.
    std::string text = "JG" + Commas(axis) + (minus ? "-" : "") + "_SP" + l + ";";
    if (axis == 3 && !minus) text += ";";
    return Send(text + "BG" + l);
}

bool TGalilMotionCard::IsAllStopped() {
    for (std::uint8_t mask : {1, 2, 4, 8})
        if (!IsAxisStopped(mask)) return false;
    return true;
}

bool TGalilMotionCard::IsAxisStopped(std::uint8_t mask) {
    const int axis = AxisOfMask(mask);
    if (axis >= 0) Send("MT " + Commas(axis) + "?");
    const std::int32_t type = LeadingInteger(CutReply(8, 1));
    if (axis < 0) return true; // no axis to ask about
    // The motor type decides how rest is judged: servos (1 or -1) by their position error, other
    // motors by a bit of the TS status.
    if (type == 1 || type == -1) {
        for (int k = 0; k < kServoReadings; ++k) {
            const auto error = StrictQuery("TE" + Letter(axis));
            if (!error) return true;
            ScanIndex = *error;
            // Widened to 64 bits because the absolute value of the smallest 32-bit integer does
            // not fit in 32. An error of 10 passes; -11 ends the check as moving.
            if (std::abs(static_cast<std::int64_t>(*error)) > kLargestStill) return false;
        }
        return true;
    }
    const auto status = StrictQuery("TS" + Letter(axis));
    if (!status) return true;
    // Bit 128 marks an axis in motion: 140 gives false, 12 gives true. A negative status counts as
    // stopped.
    return !(*status >= 0 && (*status & 128));
}

bool TGalilMotionCard::ClearAllPositions() {
    Send("DP0,0,0,0");
    return Send("DE0,0,0,0");
}

bool TGalilMotionCard::ClearAxisPosition(int axis) {
    if (!ValidAxis(axis)) return Send("");
    // Axis 2 sends "DP,,0;DE,,0"; the places left empty keep the other axes unchanged.
    return Send("DP" + Commas(axis) + "0;DE" + Commas(axis) + "0");
}

int TGalilMotionCard::ChangeLineArcSpeed(std::int32_t speed) {
    Send("VS" + Decimal(speed));
    return 0;
}

int TGalilMotionCard::LineMove(int mask, std::uint8_t, std::int32_t d1, std::int32_t d2, std::int32_t,
                               std::int32_t) {
    std::string text = "LM";
    // Mask 3 with distances 100 and 200 sends "LMXY;LI100,200;LE;BGS": LE closes the segment list
    // and BGS starts the motion.
    for (int i = 0; i < 4; ++i)
        if (mask & (1 << i)) text += kLetters[i];
    Send(text + ";LI" + Decimal(d1) + "," + Decimal(d2) + ";LE;BGS");
    return 0;
}

void TGalilMotionCard::SetAxisParameters(int axis, std::uint8_t sCurve, std::int32_t, std::int32_t driveSpeed,
                                         std::int32_t, std::int32_t acceleration, std::int32_t) {
    Command.clear();
    // Axis 1 with sCurve 1, speed 5000 and acceleration 20000 sends
    // "IT,1;SP,5000;AC,20000;DC,20000;", so one value serves for speeding up and slowing down. For
    // an invalid axis the command goes out empty.
    if (ValidAxis(axis)) {
        const std::string c = Commas(axis);
        if (sCurve == 1) Command += "IT" + (axis == 0 ? std::string(" ") : c) + "1;";
        Command += "SP" + c + Decimal(driveSpeed) + ";AC" + c + Decimal(acceleration) + ";DC" + c +
                   Decimal(acceleration) + ";";
    }
    Send();
    Send("SP?,?,?,?");
}

void TGalilMotionCard::SetLineParameters(std::uint8_t sCurve, std::int32_t, std::int32_t driveSpeed,
                                         std::int32_t, std::int32_t acceleration, std::int32_t) {
    Send(std::string(sCurve == 1 ? "VT1;" : "") + "VS" + Decimal(driveSpeed) + ";VA" + Decimal(acceleration) +
         ";VD" + Decimal(acceleration));
}

void TGalilMotionCard::EnableSoftLimits() {
    // The fourth axis gets the same extreme values that DisableSoftLimits uses, so it stays
    // without a limit.
    Send("FL" + Decimal(SoftLimitForward[0]) + "," + Decimal(SoftLimitForward[1]) + "," +
         Decimal(SoftLimitForward[2]) + ",2147483647;BL" + Decimal(SoftLimitReverse[0]) + "," +
         Decimal(SoftLimitReverse[1]) + "," + Decimal(SoftLimitReverse[2]) + ",-2147483647");
}

int TGalilMotionCard::DisableSoftLimits() {
    Send("FL2147483647,2147483647,2147483647,2147483647;BL-2147483647,-2147483647,-2147483647,-2147483647");
    return 0;
}

bool TGalilMotionCard::PointToPoint(int axis, std::uint8_t absolute, std::int32_t pulses) {
    if (!ValidAxis(axis)) return false;
    Send("SP?,?,?,?");
    const std::string code = absolute == 1 ? "PA" : "PR";
    const std::string p = Decimal(MotorPulses(axis, pulses));
    std::string text;
    // The distance is written for all four axes, but only the one named after BG starts. A
    // relative move of axis 1 by 500 motor pulses sends "PR500;PR,500;PR,,500;PR,,,500;BGY".
    for (int i = 0; i < 4; ++i)
        text += code + Commas(i) + p + (i < 3 ? ";" : ";BG");
    return Send(text + Letter(axis));
}

int TGalilMotionCard::ChangeSpeed(int axis, std::int32_t speed) {
    if (ValidAxis(axis)) Send("SP" + Letter(axis) + "=" + Decimal(speed) + ";");
    return 0;
}

double TGalilMotionCard::GetPosition(int axis) {
    if (!ValidAxis(axis)) return 0.0;
    const bool sent = Send("TP" + Letter(axis) + ";");
    const std::string text = CutReply(kReplySize);
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    double value = 0;
    const auto [p, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    // A reply beyond what a float position holds is no position.
    const double mm = value / PulsesPerMm[axis];
    // The finite test also catches a PulsesPerMm of 0, which would give infinity or NaN.
    const bool ok = sent && ec == std::errc() && std::isfinite(mm) && std::fabs(mm) <= std::numeric_limits<float>::max();
    // A failed exchange, an unreadable reply and an oversized one all reach KeepPosition as not ok
    // with 0.0.
    return KeepPosition(axis, ok, ok ? static_cast<float>(mm) : 0.0);
}

std::int32_t TGalilMotionCard::ReadLogicalPosition(int axis) {
    if (!ValidAxis(axis)) return 0;
    const bool sent = Send("RP" + Letter(axis) + ";");
    // The sent flag goes along because the number alone cannot show a failure: an unreadable reply
    // also parses as 0.
    return LogicalFromRead(axis, sent, LeadingInteger(CutReply(kReplySize)));
}

void TGalilMotionCard::SetSoftLimits(int axis, std::int32_t forward, std::int32_t reverse) {
    if (!ValidAxis(axis)) return;
    Send("FL" + Commas(axis) + Decimal(forward) + ";BL" + Commas(axis) + Decimal(reverse) + ";");
}

// The controller has no inputs, external drive or stall recovery of these kinds.
std::uint8_t TGalilMotionCard::ReadDigitalInput(std::uint8_t) {
    return 0;
}
bool TGalilMotionCard::SelectExternalDriveAxis() {
    return false;
}
std::int32_t TGalilMotionCard::GetExternalPulseCount() {
    return 0;
}
void TGalilMotionCard::ResetExternalDrive() {}
bool TGalilMotionCard::ClearAllAxisErrors() {
    return false;
}
void TGalilMotionCard::ClearAxisError(int) {}
bool TGalilMotionCard::WriteLogicalPosition(int, std::int32_t) {
    return false;
}
std::int32_t TGalilMotionCard::AxisMask(int) {
    return 0;
}

// ---- Touch probe ---------------------------------------------------------------------------

bool TGalilMotionCard::EnableTouchProbe() {
    const fs::path program = ProgramFolder / "TouchProbe2.dmc";
    LastResult = Dmc32DownloadFile(Controller, program.c_str(), nullptr);
    // #PT is started only after the download succeeded, since that label comes with the probe
    // program.
    if (LastResult != 0) return false;
    return Send("XQ #PT");
}

bool TGalilMotionCard::DisableTouchProbe() {
    // Loads a program that ends as soon as it starts and runs it, so the probe program is no
    // longer the one running.
    LastResult = Dmc32DownloadText(Controller, "#A;EN;", "");
    if (LastResult != 0) return false;
    return Send("XQ #A");
}

bool TGalilMotionCard::ReadTouchProbe(std::uint8_t* pressed) {
    std::int32_t v = 0;
    // The controller's OK variable is 0 while pressed and 1 when released. Only pressed returns
    // true; another value or a failed query returns false and leaves *pressed unchanged.
    if (!pressed || !ReadVariable("OK=", &v)) return false;
    if (v == 1) {
        *pressed = 0;
        return false;
    }
    if (v == 0) {
        *pressed = 1;
        return true;
    }
    return false;
}

void TGalilMotionCard::ReadLatchedPosition(float* x, float* y, float* z) {
    float* outs[3] = {x, y, z};
    const char* queries[3] = {"X1=", "Y1=", "Z1="};
    for (int i = 0; i < 3; ++i) {
        std::int32_t counts = 0;
        // The first failed query ends the loop, and the remaining outputs keep what the caller put
        // there.
        if (!ReadVariable(queries[i], &counts)) return;
        // A null output is skipped, though its query was still sent. 2000 counts at 400 pulses per
        // mm give 5.
        if (outs[i]) *outs[i] = static_cast<float>(counts / PulsesPerMm[i]);
    }
}

bool InstallGalilConfiguration(const fs::path& folder) {
    std::error_code error;
    // If the check itself fails, exists gives false and the write is tried, so its outcome becomes
    // the result.
    if (fs::exists(folder / "config.dmc", error)) return true;
    return tavro::WriteFileAtomically(folder / "config.dmc", kConfigProgram);
}
