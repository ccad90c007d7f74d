/*
 * Keeps one state in step with a clock. Readers and drivers go through Access, which takes the
 * mutex, runs SyncLocked and only then runs their lambda, so a command starts from the present
 * moment and a reading is current. Each step advances the stage axes, then the zoom, then calls
 * the hooks on the result. The mutex is not recursive, so a hook works on the state it is handed
 * and must not call a method that locks. With a real clock a ticker thread keeps the steps coming
 * when nobody asks.
 */
#include "machine.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <thread>

namespace tavro::sim {

std::int64_t ToNanometres(double mm) {
    // Decimal millimetres land on whole nanometres; beyond the travel of any stage is clamped.
    if (!std::isfinite(mm)) return 0;
    // The clamp bounds the product at 1e15, well inside 64 bits; llround has no defined result
    // beyond them.
    return std::llround(std::clamp(mm, -1e9, 1e9) * 1e6);
}

double ToMillimetres(std::int64_t nm) {
    return static_cast<double>(nm) / 1e6;
}

namespace {

// Division in C++ rounds toward zero, so a negative quotient with a remainder is lowered by one:
// -1500 / 1000 gives -1, then -2. Without this the count 0 would be twice as wide as the others.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

} // namespace

// This mutex guards only the stop flag and is separate from the model's, so the two are never held
// together.
struct Machine::Ticker {
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    std::thread thread;
};

Machine::Machine(MachineSettings settings, std::shared_ptr<Clock> clock)
    : settings_(std::move(settings)), clock_(std::move(clock)) {
    for (int i = 0; i < 3; ++i) {
        AxisMover& axis = state_.stage[i];
        axis.SetTravel(ToNanometres(settings_.minimum[i]), ToNanometres(settings_.maximum[i]));
        axis.SetPosition(ToNanometres(settings_.start[i]));
    }
    state_.zoom.SetTravel(0, settings_.zoomMaximum);
    state_.ambient = settings_.ambient;
    // Starting at the clock's reading spares the first sync from stepping through the time a
    // shared clock has already run.
    state_.nowUs = clock_->NowMicroseconds();
    for (AxisMover& axis : state_.stage)
        axis.Advance(state_.nowUs);
    state_.zoom.Advance(state_.nowUs);
    if (clock_->IsReal()) {
        // ticker_ must be set before the thread starts, because TickerLoop reads it at once. The
        // thread comes last, when the state it steps is complete.
        ticker_ = std::make_unique<Ticker>();
        ticker_->thread = std::thread([this] { TickerLoop(); });
    }
}

Machine::~Machine() {
    if (ticker_) {
        {
            // Setting the flag under the lock means the ticker cannot miss the wake-up between
            // testing the flag and going to sleep.
            std::lock_guard lock(ticker_->mutex);
            ticker_->stop = true;
        }
        ticker_->wake.notify_all();
        ticker_->thread.join();
    }
}

void Machine::TickerLoop() {
    std::unique_lock lock(ticker_->mutex);
    while (!ticker_->stop) {
        ticker_->wake.wait_for(lock, std::chrono::milliseconds(1), [this] { return ticker_->stop; });
        if (ticker_->stop) break;
        // Released during the sync, so the destructor can set the flag without waiting for the
        // model to catch up.
        lock.unlock();
        Sync();
        lock.lock();
    }
}

void Machine::Sync() {
    std::lock_guard lock(mutex_);
    SyncLocked();
}

void Machine::SyncLocked() {
    // Read once, so a long catch-up does not chase a running clock.
    const std::int64_t target = clock_->NowMicroseconds();
    // Steps end on whole milliseconds of model time, so how the time was handed over (one call
    // or many) never changes where the steps fall.
    while (state_.nowUs < target) {
        // From 2300 with the target at 4100 the steps end at 3000, 4000 and 4100.
        const std::int64_t next = std::min(target, (state_.nowUs / 1000 + 1) * 1000);
        StepLocked(next);
    }
}

void Machine::StepLocked(std::int64_t toUs) {
    state_.nowUs = toUs;
    for (int i = 0; i < 3; ++i) {
        AxisMover& axis = state_.stage[i];
        const std::int64_t before = axis.Position();
        axis.Advance(toUs);
        const std::int64_t mark = ToNanometres(settings_.referenceMark[i]);
        // A mark at 500000 is seen on a step from 499000 to 501000, or back. The equality catches
        // a downward move that ends exactly on the mark, where neither position is below it.
        // Nothing here clears the flag again.
        if ((before < mark) != (axis.Position() < mark) || axis.Position() == mark)
            state_.referenceSeen[i] = true;
    }
    state_.zoom.Advance(toUs);
    for (auto& [id, hook] : hooks_)
        hook(state_);
}

// This does not sync first, so time still owed to the model is stepped with the new hook in place.
int Machine::AddStepHook(std::function<void(MachineState&)> hook) {
    std::lock_guard lock(mutex_);
    hooks_.emplace_back(nextHook_, std::move(hook));
    return nextHook_++;
}

// Hooks run under the same lock, so once this returns the hook is not running and will not run
// again; its owner may then be destroyed. An unknown id removes nothing.
void Machine::RemoveStepHook(int id) {
    std::lock_guard lock(mutex_);
    std::erase_if(hooks_, [&](const auto& h) { return h.first == id; });
}

SpeedProfile Machine::JogProfile() const {
    return {settings_.jogStartSpeed * 1e6, settings_.jogSpeed * 1e6, settings_.jogAcceleration * 1e6,
            settings_.jogAcceleration * 1e6};
}

std::int64_t Machine::PositionNm(Axis axis) {
    return Access([&](MachineState& s) { return s.stage[static_cast<int>(axis)].Position(); });
}

double Machine::Position(Axis axis) {
    return ToMillimetres(PositionNm(axis));
}

std::int64_t Machine::Count(Axis axis) {
    const int i = static_cast<int>(axis);
    // At least one nanometre, so a resolution that is zero or rounds to zero cannot divide by
    // zero.
    const std::int64_t resolution = std::max<std::int64_t>(1, ToNanometres(settings_.resolution[i]));
    return FloorDiv(PositionNm(axis), resolution);
}

bool Machine::ReferenceSeen(Axis axis) {
    return Access([&](MachineState& s) { return s.referenceSeen[static_cast<int>(axis)]; });
}

void Machine::MoveTo(Axis axis, double mm) {
    MoveTo(axis, mm, JogProfile());
}

void Machine::MoveTo(Axis axis, double mm, const SpeedProfile& profile) {
    Access(
        [&](MachineState& s) { s.stage[static_cast<int>(axis)].MoveTo(ToNanometres(mm), profile, s.nowUs); });
}

void Machine::MoveBy(Axis axis, double mm) {
    const SpeedProfile profile = JogProfile();
    Access([&](MachineState& s) {
        AxisMover& mover = s.stage[static_cast<int>(axis)];
        // Repeated taps add up: with a move to 1 mm still under way at 0.3 mm, another 1 mm leads
        // to 2 mm, not 1.3. A jog has no target, so there the present position counts.
        const std::int64_t from = mover.Busy() && mover.HasTarget() ? mover.Target() : mover.Position();
        mover.MoveTo(from + ToNanometres(mm), profile, s.nowUs);
    });
}

void Machine::Jog(Axis axis, int direction) {
    Jog(axis, direction, JogProfile());
}

void Machine::Jog(Axis axis, int direction, const SpeedProfile& profile) {
    Access([&](MachineState& s) { s.stage[static_cast<int>(axis)].Drive(direction, profile, s.nowUs); });
}

void Machine::StopJog(Axis axis) {
    Access([&](MachineState& s) { s.stage[static_cast<int>(axis)].Stop(false, s.nowUs); });
}

// The jump happens between steps, so passing over the reference mark this way is not noticed;
// landing exactly on it is, at the next step.
void Machine::PlaceAt(Axis axis, double mm) {
    Access([&](MachineState& s) { s.stage[static_cast<int>(axis)].SetPosition(ToNanometres(mm)); });
}

bool Machine::Busy(Axis axis) {
    return Access([&](MachineState& s) { return s.stage[static_cast<int>(axis)].Busy(); });
}

AxisMover::Limit Machine::LimitState(Axis axis) {
    return Access([&](MachineState& s) { return s.stage[static_cast<int>(axis)].LimitState(); });
}

int Machine::Zoom() {
    return Access([](MachineState& s) { return static_cast<int>(s.zoom.Position()); });
}

void Machine::SetZoom(int pulses) {
    // In pulses, not nanometres, hence no factor of 1e6. At a zoomSpeed of 4000 the motor starts
    // at 400 and gains 40000 a second, reaching full speed in 0.09 s.
    const SpeedProfile profile{settings_.zoomSpeed / 10, settings_.zoomSpeed, settings_.zoomSpeed * 10,
                               settings_.zoomSpeed * 10};
    Access([&](MachineState& s) {
        s.zoom.MoveTo(std::clamp(pulses, 0, settings_.zoomMaximum), profile, s.nowUs);
    });
}

namespace {
// Repeating the present level changes nothing, so a held switch counts as one press and keeps the
// time of its real edge. A release updates the time but not the count.
void Press(InputEdge& edge, bool down, std::int64_t now) {
    if (edge.down == down) return;
    edge.down = down;
    edge.timeUs = now;
    if (down) ++edge.presses;
}
// Clamping does not stop a NaN, so values that are not finite are caught first; infinity therefore
// gives 0, not 255.
double Level(double v) {
    return std::isfinite(v) ? std::clamp(v, 0.0, 255.0) : 0.0;
}
double Deflection(double v) {
    return std::isfinite(v) ? std::clamp(v, -1.0, 1.0) : 0.0;
}
} // namespace

void Machine::SetPedal(bool down) {
    Access([&](MachineState& s) { Press(s.pedal, down, s.nowUs); });
}

InputEdge Machine::Pedal() {
    return Access([](MachineState& s) { return s.pedal; });
}

void Machine::SetProbe(bool down) {
    Access([&](MachineState& s) { Press(s.probe, down, s.nowUs); });
}

InputEdge Machine::Probe() {
    return Access([](MachineState& s) { return s.probe; });
}

void Machine::SetJoystick(double x, double y, double z) {
    Access([&](MachineState& s) { s.joystick = {Deflection(x), Deflection(y), Deflection(z)}; });
}

std::array<double, 3> Machine::Joystick() {
    return Access([](MachineState& s) { return s.joystick; });
}

void Machine::SetJoystickPower(bool on) {
    Access([&](MachineState& s) { s.joystickPowered = on; });
}

bool Machine::JoystickPowered() {
    return Access([](MachineState& s) { return s.joystickPowered; });
}

void Machine::SetLed(int segment, double level) {
    if (segment < 0 || segment >= 5) return;
    Access([&](MachineState& s) { s.led[segment] = Level(level); });
}

double Machine::Led(int segment) {
    if (segment < 0 || segment >= 5) return 0;
    return Access([&](MachineState& s) { return s.led[segment]; });
}

void Machine::SetAmbient(double level) {
    Access([&](MachineState& s) { s.ambient = Level(level); });
}

double Machine::Ambient() {
    return Access([](MachineState& s) { return s.ambient; });
}

void Machine::SetScene(SceneKind scene) {
    Access([&](MachineState& s) { s.scene = scene; });
}

SceneKind Machine::Scene() {
    return Access([](MachineState& s) { return s.scene; });
}

// Turns about the part's origin first, then shifts: with the pose at (10, 5) and a quarter turn,
// the part's point (1, 0) lies at (10, 6).
void PartPose::ToTable(double px, double py, double& tx, double& ty) const {
    const double c = std::cos(angle), s = std::sin(angle);
    tx = x + c * px - s * py;
    ty = y + s * px + c * py;
}

void Machine::LayPart(PartPose pose) {
    if (!std::isfinite(pose.x) || !std::isfinite(pose.y) || !std::isfinite(pose.angle)) return;
    Access([&](MachineState& s) { s.part = pose; });
}

PartPose Machine::Part() {
    return Access([](MachineState& s) { return s.part; });
}

std::int64_t Machine::NowMicroseconds() {
    return Access([](MachineState& s) { return s.nowUs; });
}

Machine& TheMachine() {
    // Built once, even when several threads make the first call together.
    static Machine machine;
    return machine;
}

} // namespace tavro::sim
