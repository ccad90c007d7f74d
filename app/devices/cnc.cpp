#include "cnc.h"

#include "countercard.h"
#include "galilmotioncard.h"
#include "inifile.h"
#include "kdmessage.h"
#include "motioncard.h"
#include "orvanemotioncard.h"
#include "pci1240motioncard.h"
#include "services.h"
#include "settingrange.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

TCNC::JogState TCNC::MouseJog;
TCNC::JogState TCNC::StickJog;

namespace {

constexpr int kX = 0, kY = 1, kZ = 2, kU = 3;
constexpr std::uint32_t kJogLow = 1000;
constexpr int kGalilAskMs = 25;
constexpr std::int64_t kSettleIterations = 100000000;
// How long an axis stopped during a move may take to come to rest before it is read.
constexpr int kAtRestLimitMs = 5000;

ExitHandler& TheExitHandler() {
    static ExitHandler handler;
    return handler;
}

using Clock = std::chrono::steady_clock;

bool Expired(Clock::time_point start, int limitMs) {
    return Clock::now() - start >= std::chrono::milliseconds(limitMs);
}

// A move in progress, for as long as it runs: nested moves and jogs keep off the axes meanwhile.
class TMoving {
public:
    explicit TMoving(bool& flag) : flag_(flag) { flag_ = true; }
    ~TMoving() { flag_ = false; }
    TMoving(const TMoving&) = delete;
    TMoving& operator=(const TMoving&) = delete;

private:
    bool& flag_;
};

// A speed below 50 on the pulse cards is raised to the floor they need to move at all.
double Floored(double speed, bool galil, double floor) {
    return !galil && speed < 50.0 ? floor : speed;
}

} // namespace

ExitHandler SetExitHandler(ExitHandler handler) {
    return std::exchange(TheExitHandler(), std::move(handler));
}

void ExitProgram(int status) {
    if (TheExitHandler())
        TheExitHandler()(status);
    else
        std::exit(status);
}

bool ReadMotorized(const tavro::TIniFile& config) {
    return config.ReadInteger("KERNEL", "Motorized", 0) != 0;
}

// ---- Opening --------------------------------------------------------------------------------

bool TCNC::OpenDevices() {
    const auto openReader = [this] {
        return CounterCard && CounterCard->OpenSession(CounterCard->DisplayResolution);
    };
    if (!Motorized) return openReader();
    if (MotionCard && MotionCard->Open() && openReader()) {
        if (!IsGalil())
            for (int axis = 0; axis < 3; ++axis)
                MotionCard->PulsesPerMm[axis] = 10000.0 / Pitch[axis];
        ApplyAxisParameters();
        return true;
    }
    // A launcher must see that the program did not run as it should.
    tavro::MessageBox(MessageTable().Text(3000), MessageTable().Caption, tavro::MsgButtons::Ok);
    ExitProgram(1);
    return false;
}

void TCNC::ApplyAxisParameters() {
    for (int axis = 0; axis < 4; ++axis)
        ApplyAxisParameters(axis);
}

void TCNC::ApplyAxisParameters(int axis) {
    if (!MotionCard || axis < 0 || axis > 3) return;
    MotionCard->SetAxisParameters(axis, 0, 51, MotionCard->MaxSpeed[axis], MotionCard->MaxSpeed[axis],
                                  MotionCard->MaxAcceleration[axis], 10000000);
}

// ---- Waits ----------------------------------------------------------------------------------

void TCNC::Pass(int maxMs) {
    if (WaitPass) {
        WaitPass();
        return;
    }
    // Runs what is pending, else sleeps until the next event or the poll's end at most.
    QTimer tick;
    tick.setSingleShot(true);
    tick.start(std::max(1, maxMs));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

std::int64_t TCNC::NowMs() const {
    if (ClockMicroseconds) return ClockMicroseconds() / 1000;
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

bool TCNC::GiveUp() {
    if (!StopRequested && !DeviceUses.ShutdownPending()) return false;
    // The nested waits give up first; the outermost one, the last to see the stop, clears it.
    if (waits_ == 1) StopRequested = 0;
    return true;
}

template <class Ask> bool TCNC::WaitStopped(Ask ask) {
    if (!MotionCard) return false;
    const TWaitScope scope(*this);
    MotionCard->StatusFailed = false;
    bool stopped = ask();
    if (MotionCard->StatusFailed) return false;
    if (stopped) return true;
    const auto start = Clock::now();
    std::int64_t asked = NowMs();
    for (;;) {
        Pass(kMotionPollMs);
        if (GiveUp()) return false;
        // The Galil controller is asked sparingly: its status travels over its own link.
        if (!IsGalil() || NowMs() - asked >= kGalilAskMs) {
            stopped = ask();
            asked = NowMs();
        }
        if (MotionCard->StatusFailed) return false;
        if (stopped) return true;
        if (Expired(start, MotionWaitLimitMs)) return false;
    }
}

bool TCNC::WaitAxisStopped(int axis) {
    if (axis < 0 || axis > 3) return false;
    const auto mask = static_cast<std::uint8_t>(1u << axis);
    return WaitStopped([&] { return MotionCard->IsAxisStopped(mask); });
}

bool TCNC::WaitAllStopped() {
    return WaitStopped([&] { return MotionCard->IsAllStopped(); });
}

bool TCNC::WaitPositionSettled() {
    if (!CounterCard) return false;
    const TWaitScope scope(*this);
    const auto read = [this] {
        return std::array<double, 3>{CounterCard->GetPosition(kX), CounterCard->GetPosition(kY),
                                     CounterCard->GetPosition(kZ)};
    };
    // Still for SettleCount readings a sample apart, on the machine's clock: the settle time is
    // the same however busy the window's events are.
    const std::int64_t settleMs = static_cast<std::int64_t>(std::max(0, SettleCount)) * kSettleSampleMs;
    const auto start = Clock::now();
    std::array<double, 3> previous = read();
    std::int64_t stillSince = NowMs();
    for (std::int64_t i = 0; i < kSettleIterations; ++i) {
        const std::int64_t now = NowMs();
        const std::int64_t left = stillSince + settleMs - now;
        Pass(static_cast<int>(std::clamp<std::int64_t>(left, 1, kSettleSampleMs)));
        if (GiveUp()) return false;
        const std::array<double, 3> reading = read();
        bool still = true;
        for (int a = 0; a < 3; ++a)
            still = still && std::abs(reading[a] - previous[a]) < SettleResolution;
        if (!still) {
            stillSince = NowMs();
            previous = reading;
        }
        if (NowMs() - stillSince >= settleMs) return true;
        if (Expired(start, SettleWaitLimitMs)) return true;
    }
    return true;
}

// ---- Moves ----------------------------------------------------------------------------------

bool TCNC::WaitAxisAtRest(int axis) {
    // A stop ended the motion wait while the axis still decelerates: its position is worth reading
    // only once it stands. The stop is already honoured, so only a shutdown or the limit end this.
    const auto mask = static_cast<std::uint8_t>(1u << axis);
    const auto start = Clock::now();
    for (;;) {
        MotionCard->StatusFailed = false;
        const bool stopped = MotionCard->IsAxisStopped(mask);
        if (MotionCard->StatusFailed) return false;
        if (stopped) return true;
        if (DeviceUses.ShutdownPending() || Expired(start, kAtRestLimitMs)) return false;
        Pass(kMotionPollMs);
    }
}

std::optional<std::int32_t> TCNC::ReadZoomPulses() {
    MotionCard->StatusFailed = false;
    const std::int32_t pulses = MotionCard->ReadLogicalPosition(kU);
    if (MotionCard->StatusFailed) return std::nullopt;
    // A reversed motor counts against the zoom's own pulses.
    return MotionCard->IniMotor[kU] ? -pulses : pulses;
}

bool TCNC::MoveZoom(std::int32_t target) {
    if (target > 2600 || !MotionCard || moving_) return false;
    const TMoving moving(moving_);
    const TDeviceUses::TUse use = DeviceUses.Use();

    // The zoom's pulses are read before and after: a stopped move leaves the zoom where it stood
    // still, not where it was sent, and every later calibration choice and relative move starts
    // from there.
    const std::optional<std::int32_t> before = ReadZoomPulses();
    if (IsGalil())
        MotionCard->PointToPoint(kU, 1, target);
    else
        MotionCard->PointToPoint(kU, 0, target - ZoomPosition);
    bool arrived = WaitAxisStopped(kU);
    if (!arrived) WaitAxisAtRest(kU);
    const std::optional<std::int32_t> after = ReadZoomPulses();
    if (after && (IsGalil() || before)) {
        // The Galil controller moves absolutely, so its count is the zoom's; the pulse cards
        // move relatively from wherever their count stood.
        ZoomPosition = IsGalil() ? *after : ZoomPosition + (*after - *before);
    } else if (arrived) {
        // The card cannot tell its count but says the move ended: it went where it was sent.
        ZoomPosition = target;
    }
    return arrived && ZoomPosition == target;
}

float TCNC::DistanceToTarget(int axis, float target) {
    return static_cast<float>(target - StagePosition(axis));
}

bool TCNC::WithinTravel(int axis, float target) const {
    if (!std::isfinite(target)) return false;
    // The software limits are pulses of the card's own count, which moves with the scales' frame.
    const double pulses = static_cast<double>(target) * MotionCard->PulsesPerMm[axis] *
                          (MotionCard->IniMotor[axis] ? -1.0 : 1.0);
    return pulses <= MotionCard->SoftLimitForward[axis] && pulses >= MotionCard->SoftLimitReverse[axis];
}

bool TCNC::WithinTolerance(float x, float y, float z, double tolerance) {
    return std::abs(DistanceToTarget(kX, x)) <= tolerance && std::abs(DistanceToTarget(kY, y)) <= tolerance &&
           std::abs(DistanceToTarget(kZ, z)) <= tolerance;
}

bool TCNC::MoveTo(float x, float y, float z, std::int32_t passes, double tolerance) {
    // A move asked for while another one waits (a nested handler) would fight it.
    if (!MotionCard || !CounterCard || moving_) return false;
    // A target no card can reach is refused before any axis is commanded.
    if (!WithinTravel(kX, x) || !WithinTravel(kY, y) || !WithinTravel(kZ, z)) return false;
    const TMoving moving(moving_);
    // The devices stay until this move has returned, whatever closes meanwhile.
    const TDeviceUses::TUse use = DeviceUses.Use();

    MotionCard->StopAll();
    float dx = DistanceToTarget(kX, x), dy = DistanceToTarget(kY, y), dz = DistanceToTarget(kZ, z);
    if (IsGalil()) {
        // Short moves take a gentler vector acceleration; the configured one comes back.
        const std::int32_t kept = MotionCard->VectorAcceleration;
        if (std::sqrt(double(dx) * dx + double(dy) * dy) < 10.0) MotionCard->VectorAcceleration = 400000;
        MotionCard->SetLineParameters(0, 0, MotionCard->VectorSpeed, MotionCard->VectorSpeed,
                                      MotionCard->VectorAcceleration, 0);
        MotionCard->VectorAcceleration = kept;
        MotionCard->MoveXYDistance(3, 0, dx, dy, 0, 0);
        MotionCard->MoveAxisDistance(kZ, 0, dz);
        if (!WaitAllStopped()) return false;
    } else {
        MotionCard->SetLineParameters(0, 100, MotionCard->VectorSpeed, MotionCard->VectorSpeed,
                                      MotionCard->VectorAcceleration, 10000000);
        for (std::int32_t pass = 0; pass < passes; ++pass) {
            MotionCard->MoveXYDistance(3, 0, dx, dy, 0, 0);
            MotionCard->MoveAxisDistance(kZ, 0, dz);
            if (!WaitAllStopped()) return false;
            dx = DistanceToTarget(kX, x);
            dy = DistanceToTarget(kY, y);
            dz = DistanceToTarget(kZ, z);
            if (std::abs(dx) <= tolerance && std::abs(dy) <= tolerance && std::abs(dz) <= tolerance) break;
        }
    }
    // The answer is where the stage came to rest: short of the target (a travel end, a card that
    // stops early, passes run out) is no arrival.
    return WaitPositionSettled() && WithinTolerance(x, y, z, tolerance);
}

void TCNC::Stop() {
    // Only a wait in progress can honour the stop; none later is refused for it.
    if (waits_ > 0) StopRequested = 1;
    if (!MotionCard) return;
    MotionCard->StopAll();
    MotionCard->StopAxis(kU);
}

bool TCNC::OpenGate() {
    if (!MotionCard || !CounterCard) return false;
    for (int a = 0; a < 3; ++a)
        GatePosition[a] = static_cast<float>(StagePosition(a));
    return MoveTo(0, 250, 0, 3, 0.005);
}

bool TCNC::CloseGate() {
    return MoveTo(GatePosition[0], GatePosition[1], GatePosition[2], 3, 0.005);
}

double TCNC::StagePosition(int axis) {
    if (!CounterCard || axis < 0 || axis > 2) return 0.0;
    return CounterCard->GetPosition(axis);
}

// ---- Jogs -----------------------------------------------------------------------------------

std::uint32_t TCNC::JogSpeed(float deflection, std::uint32_t low, std::uint32_t high) {
    const std::uint32_t span = high - low; // unsigned, as the speeds always were
    const double d = std::abs(static_cast<double>(deflection));
    const double speed = span * (d * d * d * d);
    // Computed in double and saturated: the product passes 32 bits for large Z drags.
    if (!(speed >= 0.0)) return 0;
    if (speed >= 4294967295.0) return 4294967295u;
    return static_cast<std::uint32_t>(speed);
}

void TCNC::StopJogAxis(JogState& state, int axis, bool reapply) {
    MotionCard->StopAxis(axis);
    if (reapply) ApplyAxisParameters(axis);
    state.Jogging[axis] = 0;
    state.Direction[axis] = -1;
}

// One axis of an XY jog: direction 0 for a positive deflection, a reversal stops first.
void TCNC::JogAxis(JogState& state, int axis, float d, double deadZone, double speed, bool reapply) {
    if (std::abs(d) < deadZone) {
        StopJogAxis(state, axis, reapply);
        return;
    }
    state.Jogging[axis] = 1;
    MotionCard->ChangeSpeed(axis, static_cast<std::int32_t>(std::min(speed, 2147483647.0)));
    if (d >= deadZone) {
        if (state.Direction[axis] == 1) MotionCard->StopAxis(axis);
        MotionCard->ContinuousMove(axis, 0);
        state.Direction[axis] = 0;
    } else if (d <= -deadZone) {
        if (state.Direction[axis] == 0) MotionCard->StopAxis(axis);
        MotionCard->ContinuousMove(axis, 1);
        state.Direction[axis] = 1;
    }
}

void TCNC::JogFromMouse(const TMouseDeflection& m, double deadZone) {
    // A move in progress owns the axes: a jog (or a stick at rest, which stops all) inside its
    // wait would cut it short where it stands.
    if (!MotionCard || moving_) return;
    JogState& s = MouseJog;
    const double r = std::sqrt(double(m.dx) * m.dx + double(m.dy) * m.dy);
    if (!m.ZMode && s.Jogging[kZ]) {
        MotionCard->StopAxis(kZ);
        s.Direction[kZ] = -1;
        s.Jogging[kZ] = 0;
    }
    if (m.ZMode) {
        if (std::abs(m.dy) > deadZone) {
            if (s.Jogging[kX] || s.Jogging[kY]) {
                MotionCard->StopAll();
                s.Jogging[kX] = s.Jogging[kY] = 0;
                s.Direction[kX] = s.Direction[kY] = -1;
            }
            s.Jogging[kZ] = 1;
            std::uint32_t speed =
                JogSpeed(m.dy, kJogLow, static_cast<std::uint32_t>(MotionCard->ZJoyStickSpeed));
            speed = std::min(speed, static_cast<std::uint32_t>(MotionCard->ZJoyStickSpeed));
            if (!IsGalil() && speed < 50) speed = 51;
            MotionCard->ChangeSpeed(kZ, static_cast<std::int32_t>(speed));
            // The mouse drives Z up (direction 1) for a positive drag.
            if (m.dy >= deadZone) {
                if (s.Direction[kZ] == 1) MotionCard->StopAxis(kZ);
                MotionCard->ContinuousMove(kZ, 1);
                s.Direction[kZ] = 0;
            } else if (m.dy <= -deadZone) {
                if (s.Direction[kZ] == 0) MotionCard->StopAxis(kZ);
                MotionCard->ContinuousMove(kZ, 0);
                s.Direction[kZ] = 1;
            }
        } else {
            MotionCard->StopAxis(kZ);
            s.Direction[kZ] = -1;
            s.Jogging[kZ] = 0;
        }
        return;
    }
    if (std::abs(m.dx) < deadZone && std::abs(m.dy) < deadZone) {
        MotionCard->StopAll();
        ApplyAxisParameters();
        s = JogState{};
        return;
    }
    std::uint32_t speed =
        JogSpeed(static_cast<float>(r), kJogLow, static_cast<std::uint32_t>(MotionCard->XYJoyStickSpeed));
    speed = std::min(speed, static_cast<std::uint32_t>(MotionCard->XYJoyStickSpeed));
    const double vx = Floored(speed * std::abs(m.dx) / r, IsGalil(), 51.0);
    const double vy = Floored(speed * std::abs(m.dy) / r, IsGalil(), 51.0);
    JogAxis(s, kX, m.dx, deadZone, vx, false);
    JogAxis(s, kY, m.dy, deadZone, vy, false);
}

void TCNC::JoystickJog(float x, float y, float z) {
    if (!MotionCard || moving_) return;
    JogState& s = StickJog;
    if (std::abs(x) < kStickDeadZone && std::abs(y) < kStickDeadZone && std::abs(z) < kStickDeadZone) {
        MotionCard->StopAll();
        ApplyAxisParameters();
        s = JogState{};
        return;
    }
    if (std::abs(z) >= kStickDeadZone) {
        // Not limited to the Z jog speed, with a floor of its own.
        std::uint32_t speed = JogSpeed(z, kJogLow, static_cast<std::uint32_t>(MotionCard->ZJoyStickSpeed));
        if (!IsGalil() && speed < 50) speed = 101;
        JogAxis(s, kZ, z, kStickDeadZone, speed, true);
    } else {
        StopJogAxis(s, kZ, true);
    }
    const double r = std::sqrt(double(x) * x + double(y) * y);
    std::uint32_t speed =
        JogSpeed(static_cast<float>(r), kJogLow, static_cast<std::uint32_t>(MotionCard->XYJoyStickSpeed));
    speed = std::min(speed, static_cast<std::uint32_t>(MotionCard->XYJoyStickSpeed));
    const double vx = r > 0 ? Floored(speed * std::abs(x) / r, IsGalil(), 51.0) : 0.0;
    const double vy = r > 0 ? Floored(speed * std::abs(y) / r, IsGalil(), 51.0) : 0.0;
    JogAxis(s, kX, x, kStickDeadZone, vx, true);
    JogAxis(s, kY, y, kStickDeadZone, vy, true);
}

// ---- Start-up -------------------------------------------------------------------------------

std::unique_ptr<TMotionCard> CreateMotionCard(const tavro::TIniFile& config, TCNC& cnc) {
    cnc.Motorized = ReadMotorized(config) ? 1 : 0;
    if (!cnc.Motorized) return nullptr;
    const char* k = "KERNEL";
    const double type = config.ReadFloat(k, "MotionCardType", 1.0);
    // Truncated as the setting always was; a value outside the byte range names no card.
    cnc.MotionCardType = type >= 0 && type < 256 ? static_cast<std::uint8_t>(type) : 255;
    std::unique_ptr<TMotionCard> card;
    switch (cnc.MotionCardType) {
    case 0:
        card = std::make_unique<TPCI1240MotionCard>();
        break;
    case 1:
        card = std::make_unique<TOrvaneMotionCard>();
        break;
    case 2:
        card = std::make_unique<TGalilMotionCard>();
        break;
    default:
        break;
    }
    if (card) {
        TMotionCard& c = *card;
        const auto integer = [&](const char* key, int fallback) {
            return config.ReadInteger(k, key, fallback);
        };
        const auto flag = [&](const char* key) {
            return static_cast<std::uint8_t>(config.ReadBool(k, key, false));
        };
        c.ZJoyStickSpeed = integer("ZJoyStickSpeed", 100000);
        c.XYJoyStickSpeed = integer("XYJoyStickSpeed", 100000);
        const char* axes = "XYZU";
        for (int a = 0; a < 4; ++a) {
            const std::string l(1, axes[a]);
            c.MaxSpeed[a] = integer(("MaxSpeed" + l).c_str(), a < 3 ? 100000 : 1000);
            c.MaxAcceleration[a] = integer(("MaxAccleration" + l).c_str(), a < 3 ? 1000000 : 10000);
            c.Route[a] = integer(("Route" + l).c_str(), 1000);
            c.SoftLimitForward[a] = integer(("SLF" + l).c_str(), 1000000);
            c.SoftLimitReverse[a] = integer(("SLR" + l).c_str(), -1000000);
            c.SoftLimitForwardHL[a] =
                static_cast<float>(ReadFloatWithin(config, k, "SLF_HLF" + l, kLimitMarginRange));
            c.SoftLimitReverseHL[a] =
                static_cast<float>(ReadFloatWithin(config, k, "SLR_HLR" + l, kLimitMarginRange));
        }
        c.VectorSpeed = integer("VectorSpeed", 100000);
        c.VectorAcceleration = integer("VectorAccleration", 1000000);
        for (int a = 0; a < 3; ++a) {
            const std::string l(1, axes[a]);
            c.NearHome[a] = integer(("NearHome" + l).c_str(), 100000);
            c.HomeMotor[a] = integer(("HomeMotor" + l).c_str(), 0) != 0;
            c.JoyStickSign[a] = flag(("JoyStickSign" + l).c_str());
            c.ShowImgSign[a] = flag(("ShowImgSign" + l).c_str());
            // Millimetres per screw turn: pulses are worked out by dividing by it.
            cnc.Pitch[a] = ReadFloatWithin(config, k, "Pitch" + l, kPitchRange);
            c.IniMotor[a] = flag(("IniMotor" + l).c_str());
        }
    }
    cnc.MotionCard = card.get();
    return card;
}
