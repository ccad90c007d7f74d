#include "axismover.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavro::sim {

namespace {

constexpr double kInfinite = std::numeric_limits<double>::infinity();
// Speeds and rates below this are taken as this, so no phase lasts for ever by accident.
constexpr double kLeast = 1e-6;

double Rate(double r) {
    return r > kLeast ? r : 1e18; // no acceleration given: the speed changes at once
}

} // namespace

AxisMover::AxisMover(std::int64_t minimum, std::int64_t maximum) : minimum_(minimum), maximum_(maximum) {}

void AxisMover::SetTravel(std::int64_t minimum, std::int64_t maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
}

AxisMover::Limit AxisMover::LimitState() const {
    if (position_ >= maximum_) return Limit::Plus;
    if (position_ <= minimum_) return Limit::Minus;
    return Limit::None;
}

void AxisMover::SetPosition(std::int64_t position) {
    busy_ = false;
    speed_ = 0;
    phases_.clear();
    position_ = std::clamp(position, minimum_, maximum_);
    origin_ = static_cast<double>(position_);
}

double AxisMover::Acceleration() const {
    if (!busy_) return 0;
    double t = (nowUs_ - startUs_) / 1e6;
    for (const Phase& p : phases_) {
        if (t <= p.duration) return p.acceleration;
        t -= p.duration;
    }
    return 0;
}

// The phases from speed v0 over the distance (or for ever), each of constant acceleration: up or
// down to the drive speed, a cruise, and for a fixed distance down to the start speed at its end.
void AxisMover::Plan(double v0, double distance, bool continuous) {
    phases_.clear();
    const double vd = std::max(profile_.driveSpeed, kLeast);
    const double sv = std::clamp(profile_.startSpeed, kLeast, vd);
    const double a = Rate(profile_.acceleration);
    const double d = Rate(profile_.deceleration);
    const double vs = std::max(v0, sv);
    const auto add = [&](double u, double w, double length) {
        if (length <= 0) return;
        const double duration = 2 * length / (u + w);
        phases_.push_back({duration, u, (w - u) / duration, length});
    };
    if (continuous) {
        if (vs < vd) add(vs, vd, (vd * vd - vs * vs) / (2 * a));
        if (vs > vd) add(vs, vd, (vs * vs - vd * vd) / (2 * d));
        phases_.push_back({kInfinite, vd, 0, kInfinite});
        return;
    }
    if (distance <= 0) return;
    const double vEnd = sv;
    const double change = vs <= vd ? (vd * vd - vs * vs) / (2 * a) : (vs * vs - vd * vd) / (2 * d);
    const double down = (vd * vd - vEnd * vEnd) / (2 * d);
    if (change + down <= distance) {
        add(vs, vd, change);
        add(vd, vd, distance - change - down);
        add(vd, vEnd, down);
        return;
    }
    // No room for the drive speed: a triangle to the highest speed the distance allows, or, when
    // even stopping from the current speed takes longer, one deceleration over the distance.
    const double peak = std::sqrt((2 * a * d * distance + d * vs * vs + a * vEnd * vEnd) / (a + d));
    if (vs <= vd && peak >= vs) {
        const double up = (peak * peak - vs * vs) / (2 * a);
        add(vs, peak, up);
        add(peak, vEnd, distance - up);
    } else {
        add(vs, std::min(vs, vEnd), distance);
    }
}

double AxisMover::PlanSeconds() const {
    double total = 0;
    for (const Phase& p : phases_)
        total += p.duration;
    return total;
}

double AxisMover::DistanceAt(double t, double* speed) const {
    double travelled = 0;
    for (const Phase& p : phases_) {
        if (t <= p.duration) {
            *speed = p.v0 + p.acceleration * t;
            return travelled + p.v0 * t + 0.5 * p.acceleration * t * t;
        }
        travelled += p.distance;
        t -= p.duration;
    }
    *speed = 0;
    return travelled;
}

double AxisMover::TrapezoidSeconds(double distance, const SpeedProfile& profile) {
    AxisMover mover(0, 0);
    mover.profile_ = profile;
    mover.Plan(0, distance, false);
    return mover.PlanSeconds();
}

void AxisMover::Finish() {
    busy_ = false;
    speed_ = 0;
    phases_.clear();
    origin_ = static_cast<double>(position_);
}

void AxisMover::Advance(std::int64_t nowUs) {
    nowUs = std::max(nowUs, nowUs_);
    nowUs_ = nowUs;
    if (!busy_) return;
    const double t = (nowUs - startUs_) / 1e6;
    double speed = 0;
    const double travelled = DistanceAt(t, &speed);
    if (t >= PlanSeconds()) {
        // The plan's end: a fixed drive stands exactly on its target.
        position_ = hasTarget_ && !stopping_ ? target_ : std::llround(origin_ + direction_ * travelled);
        Finish();
    } else {
        speed_ = speed;
        const double at = origin_ + direction_ * travelled;
        position_ = static_cast<std::int64_t>(direction_ > 0 ? std::floor(at + 1e-9) : std::ceil(at - 1e-9));
    }
    if (position_ >= maximum_ && direction_ > 0) {
        position_ = maximum_;
        Finish();
    } else if (position_ <= minimum_ && direction_ < 0) {
        position_ = minimum_;
        Finish();
    }
}

double AxisMover::Here(std::int64_t nowUs) {
    Advance(nowUs);
    return busy_ ? origin_ + direction_ * DistanceAt((nowUs_ - startUs_) / 1e6, &speed_)
                 : static_cast<double>(position_);
}

// A new plan starts where the axis is: from its speed when it goes on in the same direction, from
// rest otherwise. Returns that speed.
double AxisMover::Begin(int direction, double here, const SpeedProfile& profile) {
    const double v0 = busy_ && direction == direction_ ? speed_ : 0;
    profile_ = profile;
    direction_ = direction;
    origin_ = here;
    startUs_ = nowUs_;
    stopping_ = false;
    return v0;
}

void AxisMover::MoveTo(std::int64_t target, const SpeedProfile& profile, std::int64_t nowUs) {
    const double here = Here(nowUs);
    const double v0 = Begin(target >= here ? 1 : -1, here, profile);
    target_ = target;
    hasTarget_ = true;
    Plan(v0, std::abs(static_cast<double>(target) - here), false);
    busy_ = !phases_.empty();
    if (!busy_) position_ = target;
    Advance(nowUs_);
}

void AxisMover::Drive(int direction, const SpeedProfile& profile, std::int64_t nowUs) {
    const double here = Here(nowUs);
    const double v0 = Begin(direction >= 0 ? 1 : -1, here, profile);
    hasTarget_ = false;
    Plan(v0, 0, true);
    busy_ = true;
    Advance(nowUs_);
}

void AxisMover::Stop(bool sudden, std::int64_t nowUs) {
    Advance(nowUs);
    if (!busy_) return;
    double speed = 0;
    const double here = origin_ + direction_ * DistanceAt((nowUs_ - startUs_) / 1e6, &speed);
    const double sv = std::clamp(profile_.startSpeed, kLeast, std::max(profile_.driveSpeed, kLeast));
    if (sudden || speed <= sv) {
        Finish();
        return;
    }
    origin_ = here;
    startUs_ = nowUs_;
    stopping_ = true;
    Plan(speed, (speed * speed - sv * sv) / (2 * Rate(profile_.deceleration)), false);
    Advance(nowUs_);
}

void AxisMover::ChangeDriveSpeed(double driveSpeed, std::int64_t nowUs) {
    Advance(nowUs);
    profile_.driveSpeed = driveSpeed;
    if (!busy_ || stopping_) return;
    double speed = 0;
    const double here = origin_ + direction_ * DistanceAt((nowUs_ - startUs_) / 1e6, &speed);
    origin_ = here;
    startUs_ = nowUs_;
    if (hasTarget_)
        Plan(speed, std::abs(static_cast<double>(target_) - here), false);
    else
        Plan(speed, 0, true);
    busy_ = !phases_.empty();
    if (!busy_) position_ = target_;
}

} // namespace tavro::sim
