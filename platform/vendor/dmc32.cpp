/*
 * Answers a motion controller's command lines against the simulated machine. Dmc32Command splits a
 * line into statements and has an Interpreter run them inside Machine::Access, where they change
 * the settings in ctl and drive the stage's movers, or a separate mover for W. A step hook
 * attached on open latches the stage position at a probe press, and the next line that reaches the
 * interpreter turns that latch into program variables. ctl is guarded by controllerMutex, which is
 * taken before the machine's lock and the latch's mutex. Downloaded programs are not executed:
 * only their labels are kept, and three of them have a built-in effect.
 */
#include "dmc32.h"

#include "dmc32control.h"
#include "machine.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using tavro::sim::AxisMover;
using tavro::sim::Machine;
using tavro::sim::MachineState;
using tavro::sim::SpeedProfile;

namespace {

constexpr std::int32_t kOk = 0;
constexpr std::int32_t kError = -1;
constexpr Dmc32Handle kHandle = 1;
constexpr double kNmPerCount = 1000.0; // 1000 counts per millimetre
constexpr char kAxisLetters[] = "XYZW";

enum class Mode { None, Jog, Position };

struct AxisData {
    double speed = 25000;         // SP, counts/s
    double acceleration = 256000; // AC
    double deceleration = 256000; // DC
    double jogSpeed = 0;          // JG, signed counts/s
    Mode mode = Mode::None;
    std::int64_t target = 0;        // PA/PR, commanded counts
    std::int64_t commandOffset = 0; // RP = raw counts + offset
    std::int64_t encoderOffset = 0; // TP = raw counts + offset
    // Both limits are in commanded counts, the scale of RP, so a DP statement shifts where they
    // lie on the stage.
    std::int64_t forwardLimit = 2147483647, reverseLimit = -2147483647;
    int motorType = 1;
    // The axis's part of the vector speed in its last line move, 0 to 1. Zero means SP governs a
    // running move; above zero means VS does.
    double lineShare = 0;
};

struct Controller {
    bool open = false;
    std::array<AxisData, 4> axes;
    double vectorSpeed = 25000, vectorAcceleration = 256000, vectorDeceleration = 256000;
    std::vector<int> lineAxes;
    std::array<std::int64_t, 4> lineDistance{};
    std::set<std::string> labels; // of the program held
    std::map<std::string, double> variables{{"GOK", 0}, {"OK", 0}, {"X1", 0}, {"Y1", 0}, {"Z1", 0}};
    int readyPolls = 3;
    // Polls of GOK left until it turns 1; at zero or below no countdown runs.
    int readyLeft = -1;
    std::vector<std::string> commands, downloads;
    // Prefix and remaining refusals. A negative number never runs out, and a spent rule stays in
    // the list at 0 and is skipped.
    std::vector<std::pair<std::string, int>> failures;
    std::map<std::string, std::deque<std::string>> scripts;
    Machine* machine = nullptr;
    // W is no stage axis and its mover works in counts directly, hence the unit of 1 in
    // UnitsPerCount.
    AxisMover w{-(std::int64_t{1} << 40), std::int64_t{1} << 40};
};

// Held by the library calls and by the test hooks that touch ctl. Dmc32Command keeps it while it
// enters the machine, so a step hook that waited for it could deadlock.
std::mutex controllerMutex;
Controller ctl;

// The probe input latched on the model's step, as the controller's latch does in hardware. The
// step hook runs under the machine's lock and takes only this latch's own lock.
struct ProbeLatch {
    std::mutex mutex;
    bool armed = false;
    int presses = 0;
    bool latched = false;
    std::array<std::int64_t, 3> nanometres{};
};
ProbeLatch latch;
Machine* hookedMachine = nullptr;
int hookId = 0;

// A press is recognised by the press count differing from the one stored at arming, so a press
// released again between two steps is still caught. Latching disarms, which keeps a second press
// from overwriting the first position.
void LatchOnPress(MachineState& s) {
    std::lock_guard lock(latch.mutex);
    if (!latch.armed || s.probe.presses == latch.presses) return;
    latch.armed = false;
    latch.latched = true;
    for (int i = 0; i < 3; ++i)
        latch.nanometres[i] = s.stage[i].Position();
}

// Clearing the pointer is what makes the next Dmc32Open attach a hook again.
void Unhook() {
    if (hookedMachine) hookedMachine->RemoveStepHook(hookId);
    hookedMachine = nullptr;
}

tavro::vendor::CallLog& TheLog() {
    static tavro::vendor::CallLog log;
    return log;
}

Machine& TheModel() {
    return ctl.machine ? *ctl.machine : tavro::sim::TheMachine();
}

// The machine does not step W, so its mover is brought up to model time on each access; callers
// reach W through here, or they would see a stale position.
AxisMover& Mover(MachineState& s, int i) {
    if (i < 3) return s.stage[i];
    ctl.w.Advance(s.nowUs);
    return ctl.w;
}

double UnitsPerCount(int i) {
    return i < 3 ? kNmPerCount : 1.0;
}

// Floors instead of truncating, so counts stay evenly spaced through zero: 2999 nm is count 2 and
// -500 nm is count -1. The 1e-9 keeps a quotient that rounding left just under a whole number from
// losing a count.
std::int64_t RawCounts(MachineState& s, int i) {
    return static_cast<std::int64_t>(std::floor(Mover(s, i).Position() / UnitsPerCount(i) + 1e-9));
}

std::int64_t Commanded(MachineState& s, int i) {
    return RawCounts(s, i) + ctl.axes[i].commandOffset;
}

// Turns counts into the mover's units. The sign of the speed is dropped because DriveTo takes the
// direction from the target. For a stage axis at 25000 counts/s the first two values are 256 *
// 1000 and 25000 * 1000 nm/s; below 256 counts/s both are the speed itself.
SpeedProfile Profile(int i, double speed) {
    const AxisData& a = ctl.axes[i];
    const double unit = UnitsPerCount(i);
    return {std::min(256.0, std::abs(speed)) * unit, std::abs(speed) * unit, a.acceleration * unit,
            a.deceleration * unit};
}

// Moves by the difference from the present commanded position, so the command offset need not be
// undone. With RP at 1000 and a target of 1500, the mover is sent 500 * 1000 nm beyond its exact
// position. A target past a software limit is cut to the limit, not refused.
void DriveTo(MachineState& s, int i, std::int64_t commandedTarget, const SpeedProfile& profile) {
    const AxisData& a = ctl.axes[i];
    const std::int64_t target = std::clamp(commandedTarget, a.reverseLimit, a.forwardLimit);
    const std::int64_t delta = target - Commanded(s, i);
    if (delta == 0) return;
    AxisMover& mover = Mover(s, i);
    mover.MoveTo(mover.Position() + static_cast<std::int64_t>(std::llround(delta * UnitsPerCount(i))),
                 profile, s.nowUs);
}

// Returns -1 for an unknown letter. strchr also finds the terminating zero, so without the test of
// c a zero character would pass as axis 4, past the arrays.
int AxisOfLetter(char c) {
    const char* p = std::strchr(kAxisLetters, c);
    return c && p ? static_cast<int>(p - kAxisLetters) : -1;
}

std::string Trim(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t' || text[b] == '\r' || text[b] == '\n'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t' || text[e - 1] == '\r' || text[e - 1] == '\n'))
        --e;
    return std::string(text.substr(b, e - b));
}

// Empty parts are kept, since in an axis list the place of a field names its axis: "100,,300"
// gives three parts with the middle one empty. Empty text gives one empty part, so the result is
// never empty and callers may use back().
std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(
            Trim(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start)));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

// The whole text must be a number: empty text, trailing characters and a leading plus are refused.
// from_chars ignores the locale but does accept "inf" and "nan", which the last test turns away
// before they reach llround.
std::optional<double> Number(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || p != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// A value of an axis list: a number, or an axis's speed operand "_SPX" with an optional sign.
std::optional<double> Operand(const std::string& text) {
    // With X at 25000 counts/s, "-_SPX" yields -25000. The speed is read when the statement runs,
    // so a later SP does not change a jog speed already taken from it.
    const bool minus = !text.empty() && text[0] == '-';
    const std::string body = minus ? text.substr(1) : text;
    if (body.size() == 4 && body.compare(0, 3, "_SP") == 0) {
        const int i = AxisOfLetter(body[3]);
        if (i < 0) return std::nullopt;
        return minus ? -ctl.axes[i].speed : ctl.axes[i].speed;
    }
    return Number(text);
}

// Values start with a space: 1 becomes " 1.0000" with fraction and " 1" without. The classic
// locale keeps the global one from adding digit grouping or a decimal comma.
std::string FormatValue(double value, bool fraction) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << ' ';
    if (fraction) {
        out.setf(std::ios::fixed);
        out.precision(4);
        out << value;
    } else {
        out << static_cast<std::int64_t>(std::llround(value));
    }
    return out.str();
}

// Lives for one command line and refers to the machine state handed out by Access, so it must not
// outlive that call. Answers of several statements add up in reply_, each closed by a CR.
class Interpreter {
public:
    Interpreter(MachineState& s) : s_(s) {}

    // One statement; false when the controller refuses it.
    bool Run(const std::string& statement);
    std::string Reply() const { return reply_; }

private:
    bool AxisList(const std::string& args, const std::function<bool(int, const std::string&)>& f);
    bool Letters(const std::string& letters, std::vector<int>* axes);
    bool Begin(const std::string& letters);
    bool Stop(const std::string& letters);
    bool Query(const std::string& code, int axis);
    bool VariableQuery(const std::string& name);
    bool Execute(const std::string& label);
    void Answer(const std::string& value) { reply_ += value + "\r"; }

    MachineState& s_;
    std::string reply_;
};

// Calls f for the fields that are filled in, so skipped axes keep their values. Fields are applied
// one by one: when a later one is refused, the earlier ones stay in effect.
bool Interpreter::AxisList(const std::string& args, const std::function<bool(int, const std::string&)>& f) {
    const auto fields = Split(args, ',');
    if (fields.size() > 4) return false;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (!fields[i].empty() && !f(static_cast<int>(i), fields[i])) return false;
    return true;
}

// Adds to the list given and accepts empty text, so callers that need an axis check for an empty
// list themselves. A space counts as an unknown letter: "BGXY" passes, "BG XY" does not.
bool Interpreter::Letters(const std::string& letters, std::vector<int>* axes) {
    for (char c : letters) {
        const int i = AxisOfLetter(c);
        if (i < 0) return false;
        axes->push_back(i);
    }
    return true;
}

// The letter S starts the line collected by LI; other letters start each axis by its own mode. An
// axis that has had no JG, PR or PA yet is accepted and stays still.
bool Interpreter::Begin(const std::string& letters) {
    if (letters == "S") {
        if (ctl.lineAxes.empty()) return false;
        double length = 0;
        for (int i : ctl.lineAxes)
            length += double(ctl.lineDistance[i]) * double(ctl.lineDistance[i]);
        length = std::sqrt(length);
        for (int i : ctl.lineAxes) {
            // Scaling speed and ramps by the share makes the axes start and finish together.
            // Distances of 3000 and 4000 counts have length 5000 and shares 0.6 and 0.8, so a
            // vector speed of 25000 gives 15000 and 20000 counts/s.
            const double share = length > 0 ? std::abs(double(ctl.lineDistance[i])) / length : 0;
            ctl.axes[i].lineShare = share;
            if (share == 0) continue;
            const double unit = UnitsPerCount(i) * share;
            const SpeedProfile profile{std::min(256.0, ctl.vectorSpeed) * unit, ctl.vectorSpeed * unit,
                                       ctl.vectorAcceleration * unit, ctl.vectorDeceleration * unit};
            DriveTo(s_, i, Commanded(s_, i) + ctl.lineDistance[i], profile);
        }
        // Only the distances are used up; the axes chosen by LM stay, so another LI and BGS can
        // follow without a new LM.
        ctl.lineDistance = {};
        return true;
    }
    std::vector<int> axes;
    if (!Letters(letters, &axes) || axes.empty()) return false;
    for (int i : axes) {
        AxisData& a = ctl.axes[i];
        // From here the axis obeys SP again, and VS leaves it alone.
        a.lineShare = 0;
        if (a.mode == Mode::Jog) {
            if (a.jogSpeed == 0) continue;
            // A jog runs to the software limit ahead.
            DriveTo(s_, i, a.jogSpeed > 0 ? a.forwardLimit : a.reverseLimit, Profile(i, a.jogSpeed));
        } else if (a.mode == Mode::Position) {
            DriveTo(s_, i, a.target, Profile(i, a.speed));
        }
    }
    return true;
}

// No letters, or S, stops all four axes, W included, whether or not they belong to a line.
bool Interpreter::Stop(const std::string& letters) {
    std::vector<int> axes;
    if (letters.empty() || letters == "S")
        axes = {0, 1, 2, 3};
    else if (!Letters(letters, &axes))
        return false;
    for (int i : axes)
        Mover(s_, i).Stop(false, s_.nowUs);
    return true;
}

bool Interpreter::Query(const std::string& code, int i) {
    AxisMover& mover = Mover(s_, i);
    if (code == "TP") {
        Answer(FormatValue(double(RawCounts(s_, i) + ctl.axes[i].encoderOffset), false));
    } else if (code == "RP") {
        Answer(FormatValue(double(Commanded(s_, i)), false));
    } else if (code == "TE") {
        // A servo follows its command with a lag that shows as position error while it moves.
        const double error = mover.Busy() ? std::max(11.0, mover.Speed() / UnitsPerCount(i) * 0.002) : 0.0;
        // At 25000 counts/s the lag is 25000 * 0.002 = 50 counts; below 5500 counts/s the floor of
        // 11 shows. The sign follows the direction of travel.
        Answer(FormatValue(mover.Direction() < 0 ? -error : error, false));
    } else if (code == "TS") {
        // Reads 140 while the axis moves and 12 at rest, so callers can test bit 128 for motion.
        Answer(FormatValue(double((mover.Busy() ? 128 : 0) | 12), false));
    } else {
        return false;
    }
    return true;
}

bool Interpreter::VariableQuery(const std::string& name) {
    const auto it = ctl.variables.find(name);
    if (it == ctl.variables.end()) return false;
    // Each query of GOK counts as a poll, and the change comes before the answer: with three polls
    // the replies are 0, 0, 1. Scripted replies never get here and so do not count.
    if (name == "GOK" && ctl.readyLeft > 0 && --ctl.readyLeft == 0) it->second = 1;
    Answer(FormatValue(it->second, true));
    return true;
}

// A label runs only if the last download contained it. Labels other than the three below are
// accepted without effect.
bool Interpreter::Execute(const std::string& label) {
    if (!ctl.labels.count(label)) return false;
    if (label == "#G") {
        ctl.variables["GOK"] = 0;
        // With 0 polls GOK is 1 at once; with a negative number no countdown starts and it stays
        // 0.
        ctl.readyLeft = ctl.readyPolls < 0 ? -1 : std::max(1, ctl.readyPolls);
        if (ctl.readyPolls == 0) ctl.variables["GOK"] = 1;
    } else if (label == "#PT") {
        ctl.variables["OK"] = 1;
        std::lock_guard lock(latch.mutex);
        latch.armed = true;
        latch.latched = false;
        // Taking the present count as the baseline means that only a press after this statement
        // latches, not one already made.
        latch.presses = s_.probe.presses;
    } else if (label == "#A") {
        std::lock_guard lock(latch.mutex);
        // Disarming leaves OK as it stands, so a probe wait ended by #A still reads 1.
        latch.armed = false;
    }
    return true;
}

// The order of the tests matters: a trailing '=' marks a variable query and must be seen before
// the first two characters are taken as a code, or "GOK=" would be read as code GO.
bool Interpreter::Run(const std::string& text) {
    const std::string statement = Trim(text);
    if (statement.empty()) return true;
    if (statement.compare(0, 3, "XQ ") == 0) return Execute(Trim(statement.substr(3)));
    if (statement.back() == '=') return VariableQuery(statement.substr(0, statement.size() - 1));
    // substr(2) below would throw on a single character.
    if (statement.size() < 2) return false;
    const std::string code = statement.substr(0, 2);
    const std::string args = statement.substr(2);
    // An axis's value by letter: "SPX=500".
    if (args.size() >= 2 && args[1] == '=' && AxisOfLetter(args[0]) >= 0) {
        const int i = AxisOfLetter(args[0]);
        const auto value = Number(Trim(args.substr(2)));
        if (!value || code != "SP" || *value <= 0) return false;
        ctl.axes[i].speed = *value;
        // This form also changes the speed of a move under way, unlike the list form "SP 500",
        // which waits for the next BG. An axis in a line move is left out, since its speed follows
        // VS.
        if (Mover(s_, i).Busy() && ctl.axes[i].lineShare == 0)
            Mover(s_, i).ChangeDriveSpeed(*value * UnitsPerCount(i), s_.nowUs);
        return true;
    }
    if (code == "TP" || code == "RP" || code == "TE" || code == "TS") {
        const int i = args.size() == 1 ? AxisOfLetter(args[0]) : -1;
        return i >= 0 && Query(code, i);
    }
    if (code == "MT") {
        const auto fields = Split(args, ',');
        // The place of the question mark picks the axis: "MT ?" asks for X and "MT ,?" for Y. The
        // fields before it are not looked at.
        if (fields.size() > 4 || fields.back() != "?") return false;
        Answer(FormatValue(ctl.axes[fields.size() - 1].motorType, true));
        return true;
    }
    if (code == "BG") return Begin(args);
    if (code == "ST") return Stop(args);
    if (code == "JG" || code == "PR" || code == "PA" || code == "SP" || code == "AC" || code == "DC" ||
        code == "IT" || code == "FL" || code == "BL" || code == "DP" || code == "DE") {
        if (code == "SP" && args.find('?') != std::string::npos) {
            std::string answer;
            // Four speeds of 25000 answer as " 25000, 25000, 25000, 25000".
            for (int i = 0; i < 4; ++i)
                answer += (i ? "," : "") + FormatValue(ctl.axes[i].speed, false);
            Answer(answer);
            return true;
        }
        return AxisList(args, [&](int i, const std::string& field) {
            // Only JG accepts a speed operand such as "_SPX"; the other codes take plain numbers.
            const auto value = code == "JG" ? Operand(field) : Number(field);
            if (!value) return false;
            AxisData& a = ctl.axes[i];
            const auto whole = static_cast<std::int64_t>(std::llround(*value));
            if (code == "JG") {
                a.jogSpeed = *value;
                a.mode = Mode::Jog;
            } else if (code == "PR") {
                // The distance counts from where the axis is when PR runs, not when BG follows; PR
                // and PA only store a target.
                a.target = Commanded(s_, i) + whole;
                a.mode = Mode::Position;
            } else if (code == "PA") {
                a.target = whole;
                a.mode = Mode::Position;
            } else if (code == "SP" || code == "AC" || code == "DC") {
                if (*value <= 0) return false;
                (code == "SP" ? a.speed : code == "AC" ? a.acceleration : a.deceleration) = *value;
            } else if (code == "FL") {
                a.forwardLimit = whole;
            } else if (code == "BL") {
                a.reverseLimit = whole;
            } else if (code == "DP") {
                // Redefines the present position without moving: at raw count 5000, "DP 0" stores
                // an offset of -5000, and RP then reads 0. A target stored earlier is not
                // adjusted.
                a.commandOffset = whole - RawCounts(s_, i);
            } else if (code == "DE") {
                // Does the same for the encoder scale, which TP and the latched X1, Y1 and Z1 use.
                a.encoderOffset = whole - RawCounts(s_, i);
            }
            return true; // IT: the smoothing is taken and not modelled
        });
    }
    if (code == "VS" || code == "VA" || code == "VD" || code == "VT") {
        const auto value = Number(Trim(args));
        if (!value || *value <= 0) return false;
        if (code == "VS") {
            // A line under way changes speed at once, each axis by its own share, so the path
            // keeps its direction.
            ctl.vectorSpeed = *value;
            for (int i = 0; i < 4; ++i)
                if (ctl.axes[i].lineShare > 0 && Mover(s_, i).Busy())
                    Mover(s_, i).ChangeDriveSpeed(*value * ctl.axes[i].lineShare * UnitsPerCount(i),
                                                  s_.nowUs);
        }
        if (code == "VA") ctl.vectorAcceleration = *value;
        if (code == "VD") ctl.vectorDeceleration = *value;
        // VT lands here too: its value must be positive but has no effect.
        return true;
    }
    if (code == "LM") {
        std::vector<int> axes;
        if (!Letters(args, &axes) || axes.size() < 2) return false;
        ctl.lineAxes = axes;
        // Distances left from a line that was never begun must not flow into the new one.
        ctl.lineDistance = {};
        return true;
    }
    if (code == "LI") {
        // Fields go by the order of the letters in LM, not by axis: after "LMYZ", "LI 100,200"
        // means Y 100 and Z 200. Each field must be given, and repeated LI statements add up until
        // BGS.
        const auto fields = Split(args, ',');
        if (ctl.lineAxes.empty() || fields.size() != ctl.lineAxes.size()) return false;
        for (std::size_t k = 0; k < fields.size(); ++k) {
            const auto value = Number(fields[k]);
            if (!value) return false;
            ctl.lineDistance[ctl.lineAxes[k]] += std::llround(*value);
        }
        return true;
    }
    // The end of a line needs no action here, as BGS alone starts the motion.
    if (statement == "LE" || statement == "EN") return true;
    return false;
}

// A press the step hook has not seen yet (no model time passed) latches where the stage stands.
void WatchProbe(MachineState& s) {
    LatchOnPress(s);
    std::lock_guard lock(latch.mutex);
    // The hook cannot set the variables itself, since they belong to controllerMutex, so the
    // result waits in the latch until a command line comes.
    if (!latch.latched) return;
    latch.latched = false;
    ctl.variables["OK"] = 0;
    const char* names[3] = {"X1", "Y1", "Z1"};
    for (int i = 0; i < 3; ++i) {
        // Rounds as RawCounts does, so X1 equals what TP would have read at the moment of the
        // press.
        const auto counts = static_cast<std::int64_t>(std::floor(latch.nanometres[i] / kNmPerCount + 1e-9));
        ctl.variables[names[i]] = double(counts + ctl.axes[i].encoderOffset);
    }
}

// Cuts the text to length - 1 bytes so the terminator fits. A null buffer or a length of 0 or less
// gets nothing.
void CopyReply(const std::string& text, char* reply, std::int32_t length) {
    if (!reply || length <= 0) return;
    const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(length - 1));
    std::memcpy(reply, text.data(), n);
    reply[n] = '\0';
}

// A label is a '#' at the start of a statement, up to the first blank: "#G;JG 100" gives "#G".
// Everything else in the program is dropped.
std::set<std::string> LabelsOf(const std::string& program) {
    std::set<std::string> labels;
    std::string statement;
    for (const std::string& line : Split(program, '\n'))
        for (const std::string& part : Split(line, ';'))
            if (!part.empty() && part[0] == '#') labels.insert(part.substr(0, part.find_first_of(" \t")));
    return labels;
}

bool Usable(Dmc32Handle handle) {
    return ctl.open && handle == kHandle;
}

} // namespace

extern "C" {

// Opening again while open succeeds with the same handle. The hook is attached only when none is,
// as it outlives Dmc32Close and a second one would stay behind on the machine.
std::int32_t Dmc32Open(std::int32_t controller, void*, Dmc32Handle* handle) {
    std::lock_guard lock(controllerMutex);
    if (TheLog().Enter("Dmc32Open", {double(controller)}) || controller != 1 || !handle) return kError;
    ctl.open = true;
    *handle = kHandle;
    if (!hookedMachine) {
        hookedMachine = &TheModel();
        hookId = hookedMachine->AddStepHook(LatchOnPress);
    }
    return kOk;
}

// Closing only bars further calls: positions, variables, labels and running moves carry over to
// the next open.
std::int32_t Dmc32Close(Dmc32Handle handle) {
    std::lock_guard lock(controllerMutex);
    if (TheLog().Enter("Dmc32Close", {}) || !Usable(handle)) return kError;
    ctl.open = false;
    return kOk;
}

std::int32_t Dmc32Clear(Dmc32Handle handle) {
    std::lock_guard lock(controllerMutex);
    if (TheLog().Enter("Dmc32Clear", {}) || !Usable(handle)) return kError;
    return kOk;
}

// Tries in turn the fault rules, the refusals by prefix, the scripted replies and at last the
// interpreter. The line is recorded first, so Commands also lists refused ones.
std::int32_t Dmc32Command(Dmc32Handle handle, const char* command, char* reply, std::int32_t length) {
    std::lock_guard lock(controllerMutex);
    const std::string text = command ? command : "";
    ctl.commands.push_back(text);
    if (TheLog().Enter("Dmc32Command", {}) || !Usable(handle)) {
        CopyReply("?\r", reply, length);
        return kError;
    }
    for (auto& [prefix, times] : ctl.failures)
        if (times != 0 && text.compare(0, prefix.size(), prefix) == 0) {
            // The first matching rule with refusals left is charged, and only that one: a rule for
            // "BG" with 2 refuses the next two lines that begin so.
            if (times > 0) --times;
            CopyReply("?\r", reply, length);
            return kError;
        }
    // A scripted reply stands in for the whole line: nothing is executed, so the machine and
    // variables do not change. The text must match exactly, blanks included.
    if (auto it = ctl.scripts.find(text); it != ctl.scripts.end() && !it->second.empty()) {
        CopyReply(it->second.front(), reply, length);
        it->second.pop_front();
        return kOk;
    }
    bool ok = true;
    std::string answer;
    TheModel().Access([&](MachineState& s) {
        // Must come before the statements: one of them may read OK, or arm the latch anew and
        // discard a press not yet taken over.
        WatchProbe(s);
        Interpreter interpreter(s);
        for (const std::string& statement : Split(text, ';'))
            if (!interpreter.Run(statement)) {
                ok = false;
                break;
            }
        answer = interpreter.Reply();
    });
    // A refusal replaces the answers gathered so far, though the statements before it keep their
    // effect. A line with nothing to answer replies ":".
    CopyReply(ok ? (answer.empty() ? std::string(":") : answer) : std::string("?\r"), reply, length);
    return ok ? kOk : kError;
}

std::int32_t Dmc32DownloadFile(Dmc32Handle handle, const char* file, const char* label) {
    std::lock_guard lock(controllerMutex);
    ctl.downloads.push_back(std::string("file:") + (file ? file : ""));
    if (TheLog().Enter("Dmc32DownloadFile", {}) || !Usable(handle) || !file) return kError;
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened leaves the labels of the earlier program in force.
    if (!in) return kError;
    std::ostringstream text;
    text << in.rdbuf();
    ctl.labels = LabelsOf(text.str());
    return kOk;
}

std::int32_t Dmc32DownloadText(Dmc32Handle handle, const char* text, const char* label) {
    std::lock_guard lock(controllerMutex);
    ctl.downloads.push_back(std::string("text:") + (text ? text : ""));
    if (TheLog().Enter("Dmc32DownloadText", {}) || !Usable(handle) || !text) return kError;
    ctl.labels = LabelsOf(text);
    return kOk;
}

} // extern "C"

namespace tavro::vendor::dmc32 {

CallLog& Log() {
    return TheLog();
}

std::vector<std::string> Commands() {
    std::lock_guard lock(controllerMutex);
    // Returns a copy, so the caller can read it without the lock while further commands arrive.
    return ctl.commands;
}

std::vector<std::string> Downloads() {
    std::lock_guard lock(controllerMutex);
    return ctl.downloads;
}

void ClearRecords() {
    std::lock_guard lock(controllerMutex);
    ctl.commands.clear();
    ctl.downloads.clear();
}

void FailCommand(const std::string& prefix, int times) {
    std::lock_guard lock(controllerMutex);
    // Rules add up and the earliest match wins, so a second rule for the same prefix applies only
    // once the first is spent.
    ctl.failures.emplace_back(prefix, times);
}

void ScriptReplies(const std::string& command, const std::vector<std::string>& replies) {
    std::lock_guard lock(controllerMutex);
    auto& queue = ctl.scripts[command];
    queue.insert(queue.end(), replies.begin(), replies.end());
}

void SetMotorType(int axis, int type) {
    std::lock_guard lock(controllerMutex);
    if (axis >= 0 && axis < 4) ctl.axes[axis].motorType = type;
}

void SetReadyPolls(int polls) {
    std::lock_guard lock(controllerMutex);
    // Takes effect at the next #G; a countdown already running keeps its number.
    ctl.readyPolls = polls;
}

void UseMachine(sim::Machine* machine) {
    std::lock_guard lock(controllerMutex);
    // The hook must leave the old machine before the switch, or presses there would go on filling
    // the latch.
    Unhook(); // the next open watches the probe of this machine
    ctl.machine = machine;
}

// Reads without side effects, unlike a query: GOK is not counted as polled, and a latched press is
// not taken over until a command line does so. An unknown name gives 0.
double Variable(const std::string& name) {
    std::lock_guard lock(controllerMutex);
    const auto it = ctl.variables.find(name);
    return it == ctl.variables.end() ? 0.0 : it->second;
}

bool Open() {
    std::lock_guard lock(controllerMutex);
    return ctl.open;
}

void Reset() {
    std::lock_guard lock(controllerMutex);
    Unhook();
    ctl = Controller{};
    {
        std::lock_guard latchLock(latch.mutex);
        // A press left in the latch would otherwise set OK, X1, Y1 and Z1 in the fresh state at
        // the next command.
        latch.armed = latch.latched = false;
    }
    TheLog().Reset();
}

} // namespace tavro::vendor::dmc32
