// Running a part program: the steps in order, each with the machine work it needs, the part map
// from the features that align the part, and the verdict at the end.

#include "programrun.h"

#include "autoinspection.h"
#include "geometricset.h"
#include "kdmessage.h"
#include "programfile.h"
#include "programmessages.h"
#include "units.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Events closer than this (mm) share one stage position.
constexpr double kSameStation = 0.001;
// A found feature's size may differ this much from the taught one (share of the taught size).
constexpr double kSizeShare = 0.1;
// The locator's searches around an expected place: the place, then its neighbours by distance,
// in shares of the view.
constexpr double kSearchShare = 0.6;
constexpr int kSearchPlaces = 9;
// The shortest baseline that shows the part's turn, as a share of the view's smaller side.
constexpr double kBaselineViewShare = 0.2;

double NormalisedTurn(double a) {
    while (a > std::numbers::pi)
        a -= 2 * std::numbers::pi;
    while (a <= -std::numbers::pi)
        a += 2 * std::numbers::pi;
    return a;
}

// The kinds of a reference frame's captured elements.
bool IsFrameCapture(int kind) {
    return kind == 1004 || kind == 1005 || kind == 1007 || kind == 1008 || kind == 1010 || kind == 1011 ||
           kind == 1013 || kind == 1014;
}
bool IsDefinition(int kind) {
    return kind == 1001 || kind == 1003 || kind == 1006 || kind == 1009 || kind == 1012;
}
bool IsMeasuredKind(int kind) {
    return (kind >= 1 && kind <= 31) || (kind >= 62 && kind <= 68);
}

// The centre of an element with one (circles, arcs, ellipses, points), in the element's unit.
const TPoint2D* CentreOf(const TElement& element) {
    const std::string name = element.GetName();
    if (name == "Circle" || name == "Arc" || name == "Ellipse" || name == "Point2D")
        return TAutoInspection::ElementPoint(element, 0);
    return nullptr;
}

const TLine* LineOf(const TElement& element) {
    const std::string name = element.GetName();
    return name == "Line" || name == "RegressionLine" ? dynamic_cast<const TLine*>(&element) : nullptr;
}

// "1, 3": the elements out of tolerance, numbered from 1 as the tree shows them.
std::string ElementNumbers(const std::vector<int>& elements) {
    std::string numbers;
    for (int i : elements)
        numbers += (numbers.empty() ? "" : ", ") + std::to_string(i + 1);
    return numbers;
}

// How far an element's fit strays from its edge points (circles: the band of their radii).
double SpreadOf(const TElement& element) {
    const auto* circle = dynamic_cast<const TCircle*>(&element);
    return circle ? std::max(0.0, circle->MaxRadius - circle->MinRadius) : 0.0;
}

double SizeOf(const TElement& element) {
    if (const auto* curve = dynamic_cast<const TCentredCurve*>(&element)) return curve->GetRadius();
    if (const auto* ellipse = dynamic_cast<const TEllipse*>(&element)) return ellipse->MA;
    return 0.0;
}

} // namespace

// ---- The part map ----

void TPartMap::Apply(double& x, double& y) const {
    const double c = std::cos(Angle), s = std::sin(Angle);
    const double u = c * x - s * y + X;
    const double v = s * x + c * y + Y;
    x = u;
    y = v;
}

void TAlignment::AddPoint(double taughtX, double taughtY, double foundX, double foundY, double spread) {
    points_.push_back({{taughtX, taughtY, 0, 0}, {foundX, foundY, 0, 0}, std::abs(spread)});
}

void TAlignment::AddLine(const double taught[4], const double found[4]) {
    TPair pair{};
    std::copy_n(taught, 4, pair.T);
    std::copy_n(found, 4, pair.F);
    lines_.push_back(pair);
}

bool TAlignment::ShowsTurn(const TPair& a, const TPair& b) const {
    // Taught and found alike: a pair found much nearer than taught is not the pair.
    const double taught = std::hypot(b.T[0] - a.T[0], b.T[1] - a.T[1]);
    const double found = std::hypot(b.F[0] - a.F[0], b.F[1] - a.F[1]);
    const double needed = std::max(minimumBaseline_, kBaselineOverSpread * std::max(a.Spread, b.Spread));
    return taught > 0 && std::min(taught, found) >= needed;
}

bool TAlignment::TurnPair() const {
    for (std::size_t i = 0; i < points_.size(); ++i)
        for (std::size_t j = i + 1; j < points_.size(); ++j)
            if (ShowsTurn(points_[i], points_[j])) return true;
    return false;
}

const TAlignment::TPair* TAlignment::TurnLine() const {
    for (const TPair& line : lines_)
        if (std::hypot(line.T[2] - line.T[0], line.T[3] - line.T[1]) >= std::max(minimumBaseline_, 1e-9))
            return &line;
    return nullptr;
}

bool TAlignment::Complete() const {
    return TurnPair() || (TurnLine() && (!points_.empty() || lines_.size() >= 2));
}

void TAlignment::Centroids(double& tx, double& ty, double& fx, double& fy) const {
    tx = ty = fx = fy = 0;
    for (const TPair& p : points_) {
        tx += p.T[0], ty += p.T[1], fx += p.F[0], fy += p.F[1];
    }
    const double n = static_cast<double>(std::max<std::size_t>(points_.size(), 1));
    tx /= n, ty /= n, fx /= n, fy /= n;
}

double TAlignment::TurnOfPoints() const {
    // The turn that takes the taught points, about their centroid, onto the found ones in the
    // least-squares sense: atan2 of the summed cross and dot products.
    double tx = 0, ty = 0, fx = 0, fy = 0;
    Centroids(tx, ty, fx, fy);
    double cross = 0, dot = 0;
    for (const TPair& p : points_) {
        const double ux = p.T[0] - tx, uy = p.T[1] - ty, vx = p.F[0] - fx, vy = p.F[1] - fy;
        cross += ux * vy - uy * vx;
        dot += ux * vx + uy * vy;
    }
    return std::atan2(cross, dot);
}

TPartMap TAlignment::Map() const {
    TPartMap map;
    const auto lineTurn = [](const TPair& l) {
        const double taught = std::atan2(l.T[3] - l.T[1], l.T[2] - l.T[0]);
        const double found = std::atan2(l.F[3] - l.F[1], l.F[2] - l.F[0]);
        double turn = NormalisedTurn(found - taught);
        // A line found from its other end is the same line.
        if (turn > std::numbers::pi / 2) turn -= std::numbers::pi;
        if (turn < -std::numbers::pi / 2) turn += std::numbers::pi;
        return turn;
    };
    // The shift that takes taught (x, y), turned, onto found (fx, fy).
    const auto shiftOnto = [&map](double x, double y, double fx, double fy) {
        TPartMap turned{map.Angle, 0, 0};
        turned.Apply(x, y);
        map.X = fx - x;
        map.Y = fy - y;
    };
    // The points' centroids carry least of each point's error.
    const auto shiftOntoPoints = [&] {
        double tx = 0, ty = 0, fx = 0, fy = 0;
        Centroids(tx, ty, fx, fy);
        shiftOnto(tx, ty, fx, fy);
    };
    const TPair* line = TurnLine();
    if (TurnPair()) {
        map.Angle = TurnOfPoints();
        shiftOntoPoints();
    } else if (line) {
        map.Angle = lineTurn(*line);
        // The crossing of two lines, taught and found.
        const auto crossing = [](const double* p, const double* q, double& x, double& y) {
            const double d1x = p[2] - p[0], d1y = p[3] - p[1], d2x = q[2] - q[0], d2y = q[3] - q[1];
            const double det = d1x * d2y - d1y * d2x;
            if (std::abs(det) < 1e-12) return false;
            const double t = ((q[0] - p[0]) * d2y - (q[1] - p[1]) * d2x) / det;
            x = p[0] + t * d1x;
            y = p[1] + t * d1y;
            return true;
        };
        double tx = 0, ty = 0, fx = 0, fy = 0;
        if (!points_.empty())
            shiftOntoPoints();
        else if (lines_.size() >= 2 && crossing(lines_[0].T, lines_[1].T, tx, ty) &&
                 crossing(lines_[0].F, lines_[1].F, fx, fy))
            shiftOnto(tx, ty, fx, fy);
        else
            shiftOnto(line->T[0], line->T[1], line->F[0], line->F[1]);
    } else if (!points_.empty()) {
        // No turn shown yet: the shift alone.
        shiftOntoPoints();
    } else if (!lines_.empty()) {
        shiftOnto(lines_[0].T[0], lines_[0].T[1], lines_[0].F[0], lines_[0].F[1]);
    }
    return map;
}

bool ProgramShowsTurn(const std::vector<TAutoMethodInspection>& steps, double viewWidth, double viewHeight) {
    // Every measured feature as a run might find it: where it was taught.
    TAlignment alignment;
    alignment.SetMinimumBaseline(kBaselineViewShare * std::min(viewWidth, viewHeight));
    for (const TAutoMethodInspection& step : steps) {
        if (!step.FirstProduct || !(IsMeasuredKind(step.Kind) || IsFrameCapture(step.Kind))) continue;
        const TElement& taught = *step.FirstProduct;
        if (const TPoint2D* centre = CentreOf(taught)) {
            alignment.AddPoint(centre->GlobalX, centre->GlobalY, centre->GlobalX, centre->GlobalY,
                               SpreadOf(taught));
        } else if (const TLine* line = LineOf(taught)) {
            const double ends[4] = {line->StartPoint.GlobalX, line->StartPoint.GlobalY,
                                    line->EndPoint.GlobalX, line->EndPoint.GlobalY};
            alignment.AddLine(ends, ends);
        }
        if (alignment.Turned()) return true;
    }
    return false;
}

TFailureMethod FailureMethodOf(int stored) {
    switch (stored) {
    case 1:
        return TFailureMethod::Skip;
    case 2:
        return TFailureMethod::Stop;
    default:
        return TFailureMethod::Retry;
    }
}

// ---- The run ----

TProgramRun::TProgramRun(TAutoInspection& document, TGeometricSet& set, TRunHost& host)
    : document_(document), set_(set), host_(host) {}

TProgramRun::~TProgramRun() {
    document_.Playing = false;
}

void TProgramRun::BeginGeneration() {
    live_ = ++run_;
}

bool TProgramRun::Start(TFailureMethod method) {
    if (Active() || ticking_ || document_.Steps.empty()) return false;
    // The nominals and tolerances set on the taught part go with the program.
    document_.TakeTolerancesFromPart();
    steps_ = document_.Steps;
    method_ = method;
    result_ = TResult();
    // Filled as the steps make their elements: however large an index a step names.
    elementOf_.clear();
    alignmentFound_ = TAlignment();
    map_ = TPartMap();
    pendingResults_.clear();
    definitionKind_ = 0;
    definitionElements_.clear();

    // Which features align the part: the captures of a reference frame, else the features the
    // first coordinate-system step is built on, else the first two measured features.
    alignment_.clear();
    for (int i = 0; i < static_cast<int>(steps_.size()); ++i)
        if (IsFrameCapture(steps_[static_cast<std::size_t>(i)].Kind)) alignment_.push_back(i);
    if (alignment_.empty())
        for (const TAutoMethodInspection& step : steps_) {
            if (step.Kind < 53 || step.Kind > 61) continue;
            for (const TObjectPointTable& pick : step.PointTable)
                for (int i = 0; i < static_cast<int>(steps_.size()); ++i) {
                    const TAutoMethodInspection& maker = steps_[static_cast<std::size_t>(i)];
                    if (NeedsMachine(maker) && maker.ElementIndex == pick.ElementIndex &&
                        std::find(alignment_.begin(), alignment_.end(), i) == alignment_.end())
                        alignment_.push_back(i);
                }
            break;
        }
    if (alignment_.empty())
        for (int i = 0; i < static_cast<int>(steps_.size()) && alignment_.size() < 2; ++i)
            if (NeedsMachine(steps_[static_cast<std::size_t>(i)])) alignment_.push_back(i);

    again_ = replaced_ = -1;
    document_.Playing = true;
    set_.Clear();
    set_.ClearResultGrid();
    set_.ReturnToMachineFrame();
    index_ = 0;
    BeginGeneration();
    phase_ = TPhase::Step;
    Tick();
    return true;
}

bool TProgramRun::MeasureAgain(int index, TFailureMethod method) {
    if (Active() || ticking_ || index < 0 || index >= static_cast<int>(document_.Steps.size())) return false;
    const TAutoMethodInspection& step = document_.Steps[static_cast<std::size_t>(index)];
    if (!NeedsMachine(step)) return false;
    int replaced = -1;
    for (int i = 0; i < static_cast<int>(set_.Elements.size()); ++i)
        if (set_.Elements[static_cast<std::size_t>(i)] &&
            set_.Elements[static_cast<std::size_t>(i)]->Number == index)
            replaced = i;
    if (replaced < 0) return false;
    document_.TakeTolerancesFromPart();
    steps_ = document_.Steps;
    method_ = method;
    result_ = TResult();
    // The part lies as it was taught: every taught element is itself.
    elementOf_.clear();
    for (int i = 0; i < static_cast<int>(set_.Elements.size()); ++i)
        elementOf_[i] = i;
    alignment_.clear();
    alignmentFound_ = TAlignment();
    map_ = TPartMap();
    pendingResults_.clear();
    again_ = index;
    replaced_ = replaced;
    renewed_.assign(set_.Elements.size(), false);
    document_.Playing = true;
    index_ = index;
    BeginGeneration();
    phase_ = TPhase::Step;
    Tick();
    return true;
}

void TProgramRun::Tick() {
    // A stage move waits with the window's events running, and the live loop ticks inside it.
    if (ticking_ || !Active()) return;
    ticking_ = true;
    RunSteps();
    ticking_ = false;
}

void TProgramRun::Go() {
    if (!Active()) return;
    go_ = true;
    Tick();
}

void TProgramRun::Stop() {
    if (!Active()) return;
    if (replaying_) {
        replaying_ = false;
        host_.EndReplay(steps_[static_cast<std::size_t>(index_)]);
    }
    result_.Stopped = true;
    result_.StoppedAt = index_;
    EndRun(true);
}

void TProgramRun::RunSteps() {
    // As much as the machine's state allows; a phase that waits returns. Each pass belongs to the
    // run it began in: a phase whose calls ran the window's events (a drive, a tool's box, the zoom
    // motor) may have seen the run stopped, or another begun, and whatever it did after that is
    // not followed.
    for (int guard = 0; guard < 100000 && Active(); ++guard) {
        const TPhase before = phase_;
        const int indexBefore = index_;
        const std::uint64_t run = run_;
        switch (phase_) {
        case TPhase::Step: {
            if (index_ >= static_cast<int>(steps_.size())) {
                EndRun(false);
                return;
            }
            const TAutoMethodInspection& step = steps_[static_cast<std::size_t>(index_)];
            host_.ShowProgress(index_ + 1, static_cast<int>(steps_.size()), StepText(index_));
            if (NeedsMachine(step))
                BeginMachineStep(step);
            else if (RunDataStep(step))
                StepDone();
            break;
        }
        case TPhase::Next:
            NextStep();
            break;
        case TPhase::Arrive:
            Arrive();
            break;
        case TPhase::Settle:
            Settle();
            break;
        case TPhase::Play:
            Play();
            break;
        case TPhase::Retry:
            if (set_.Elements.size() > static_cast<std::size_t>(elementsBefore_)) {
                // The operator measured the feature by hand: that is the step's element.
                host_.ShowGuidance(false, 0, 0, false);
                TakeMade(static_cast<std::size_t>(elementsBefore_));
                FinishMachineStep();
            } else if (go_) {
                go_ = false;
                host_.ShowGuidance(false, 0, 0, false);
                BeginMachineStep(steps_[static_cast<std::size_t>(index_)]);
                // The feature is where the operator brought it: no way to go.
                double x = 0, y = 0, z = 0;
                host_.StagePosition(x, y, z);
                if (phase_ == TPhase::Arrive && !stations_.empty()) {
                    double tx = 0, ty = 0;
                    Target(stations_.front(), tx, ty);
                    shiftX_ += x - tx;
                    shiftY_ += y - ty;
                    arrivedFrame_ = host_.FramesShown();
                    phase_ = TPhase::Settle;
                }
            }
            break;
        default:
            return;
        }
        if (Gone(run)) return;
        // Nothing moved on: the phase waits for the machine, a frame or the operator.
        if (phase_ == before && index_ == indexBefore && phase_ != TPhase::Step) return;
    }
}

bool TProgramRun::NeedsMachine(const TAutoMethodInspection& step) const {
    if (step.Gesture.empty()) return false;
    if (IsFrameCapture(step.Kind)) return true;
    return IsMeasuredKind(step.Kind) && step.GestureOrdinal == 0;
}

bool TProgramRun::IsAlignmentStep(int index) const {
    return std::find(alignment_.begin(), alignment_.end(), index) != alignment_.end();
}

bool TProgramRun::AlignsPart(int index) const {
    // Features too close to show the turn leave it to the next feature measured.
    return IsAlignmentStep(index) || (again_ < 0 && !alignmentFound_.Empty() && !alignmentFound_.Turned());
}

int TProgramRun::MapElement(int taught) const {
    const auto found = elementOf_.find(taught);
    return found == elementOf_.end() ? -1 : found->second;
}

void TProgramRun::NextStep() {
    ++index_;
    phase_ = TPhase::Step;
    // A step measured again goes on only with the constructions made from what it renewed.
    if (again_ < 0) return;
    while (index_ < static_cast<int>(steps_.size()) &&
           !TakesRenewed(steps_[static_cast<std::size_t>(index_)]))
        ++index_;
    if (index_ >= static_cast<int>(steps_.size())) EndRun(false);
}

bool TProgramRun::TakesRenewed(const TAutoMethodInspection& step) const {
    if (step.Kind < 32 || step.Kind > 51) return false;
    for (const TObjectPointTable& pick : step.PointTable)
        if (pick.ElementIndex >= 0 && pick.ElementIndex < static_cast<int>(renewed_.size()) &&
            renewed_[static_cast<std::size_t>(pick.ElementIndex)])
            return true;
    return false;
}

void TProgramRun::PutInPlace(const std::vector<int>& places, int first) {
    // The new elements from `first` on take the places in order; the old ones go.
    for (std::size_t k = 0; k < places.size(); ++k) {
        const std::size_t place = static_cast<std::size_t>(places[k]);
        set_.Elements.Swap(place, static_cast<std::size_t>(first) + k);
        if (place < renewed_.size()) renewed_[place] = true;
    }
    set_.Elements.resize(static_cast<std::size_t>(first));
    // Every taught element is itself again.
    for (auto& [taught, now] : elementOf_)
        now = taught;
    set_.RebuildTrees();
}

bool TProgramRun::RenewConstruction(const TAutoMethodInspection& step) {
    std::vector<int> places;
    for (int i = 0; i < static_cast<int>(set_.Elements.size()); ++i)
        if (set_.Elements[static_cast<std::size_t>(i)] &&
            set_.Elements[static_cast<std::size_t>(i)]->Number == index_)
            places.push_back(i);
    const int before = static_cast<int>(set_.Elements.size());
    if (!RunConstruction(step)) return false;
    if (static_cast<int>(set_.Elements.size()) - before != static_cast<int>(places.size())) {
        set_.Elements.resize(static_cast<std::size_t>(before));
        set_.RebuildTrees();
        return false;
    }
    PutInPlace(places, before);
    return true;
}

// ---- Steps without machine work ----

bool TProgramRun::RunDataStep(const TAutoMethodInspection& step) {
    ++result_.StepsRun;
    const int kind = step.Kind;
    if (IsDefinition(kind)) {
        definitionKind_ = kind;
        definitionPartFrame_ = step.PartFrame;
        definitionElements_.clear();
        return true;
    }
    if (IsMeasuredKind(kind) && step.GestureOrdinal > 0) {
        // A further element of the last gesture: the one its ordinal names.
        const std::size_t k = static_cast<std::size_t>(step.GestureOrdinal - 1);
        if (k < pendingResults_.size() && pendingResults_[k] >= 0) {
            const int at = pendingResults_[k];
            pendingResults_[k] = -1;
            TakeResults(step, at, 1);
            return true;
        }
        ++result_.Skipped;
        return true;
    }
    bool done = true;
    if (kind >= 32 && kind <= 51)
        done = again_ >= 0 ? RenewConstruction(step) : RunConstruction(step);
    else if (kind >= 52 && kind <= 61)
        done = RunFrameStep(step);
    else if (kind == 1015)
        done = PostSpc(step);
    else if (TAutoInspection::ElementsProduced(step, false) > 0) {
        // A step a run cannot measure: what it made is missing.
        done = false;
    }
    if (!done) ++result_.Skipped;
    return true;
}

bool TProgramRun::RunConstruction(const TAutoMethodInspection& step) {
    std::vector<int> picks;
    for (const TObjectPointTable& pick : step.PointTable) {
        const int at = MapElement(pick.ElementIndex);
        if (at < 0) return false; // an input was not measured
        picks.push_back(at);
    }
    if (picks.empty()) return false;
    const int before = static_cast<int>(set_.Elements.size());
    const std::int16_t mode = static_cast<std::int16_t>(step.Kind - 32);
    // The method chosen while teaching, without the dialog.
    TDistanceMethodSeam* dialog = std::exchange(set_.DistanceDialog, nullptr);
    set_.WorkTwoCircleCenterDis.DistanceMode = step.AngleMode;
    set_.WorkCircleCenterLineDis.DistanceMode = step.AngleMode;
    if (step.Kind == 39) set_.WorkTwoLineCrossPoint.AngleMode = step.AngleMode;
    if (step.PointsNeeded > 0) PointsNeeded = step.PointsNeeded;
    set_.SetMeasureMode(mode);
    for (std::size_t i = 0; i < picks.size(); ++i) {
        const TElement* element = set_.ElementAt(picks[i]);
        if (!element) break;
        const long long part = std::max(step.PointTable[i].PointIndex, 0);
        const TPoint2D* point = TAutoInspection::ElementPoint(*element, part);
        if (!point) point = TAutoInspection::ElementPoint(*element, 0);
        PickedIndex = picks[i];
        set_.RunMeasureMode(1, point ? point->PixelX : 0, point ? point->PixelY : 0);
    }
    set_.DistanceDialog = dialog;
    set_.SetMeasureMode(TGeometricSet::IdleMode);
    set_.WorkTwoLineCrossPoint.NewCrossing = false;
    const int made = static_cast<int>(set_.Elements.size()) - before;
    const int expected = TAutoInspection::ElementsProduced(step, false);
    if (made != expected) {
        // A construction that did not come out as taught gives nothing half made.
        while (static_cast<int>(set_.Elements.size()) > before)
            set_.Elements.pop_back();
        set_.RebuildTrees();
        return false;
    }
    if (step.Kind == 39)
        if (auto* crossing = dynamic_cast<TTwoLineCrossPoint*>(set_.Elements.back().get())) {
            crossing->AngleMode = step.AngleMode;
            crossing->ComputeAngle();
        }
    TakeResults(step, before, made);
    return true;
}

bool TProgramRun::RunFrameStep(const TAutoMethodInspection& step) {
    TAutoMethodInspection copy = step;
    for (TObjectPointTable& pick : copy.PointTable) {
        pick.ElementIndex = MapElement(pick.ElementIndex);
        if (pick.ElementIndex < 0) return false;
    }
    // The picks name the run's own elements already.
    document_.ElementTotal = static_cast<int>(set_.Elements.size());
    document_.EvaluateFrameStep(copy);
    set_.MeasureMode = TGeometricSet::IdleMode;
    return true;
}

bool TProgramRun::PostSpc(const TAutoMethodInspection& step) {
    const int at = MapElement(step.Spc.ElementNumber - 1);
    if (at < 0) return false;
    TAutoMethodInspection copy = step;
    copy.Spc.ElementNumber = at + 1;
    // A step whose item is gone posts nothing and counts as skipped.
    return document_.PostSpcValue(copy);
}

// ---- Steps with machine work ----

void TProgramRun::BeginMachineStep(const TAutoMethodInspection& step) {
    stations_.clear();
    for (const TStepEvent& event : step.Gesture) {
        if (stations_.empty() || std::abs(stations_.back().X - event.StageX) > kSameStation ||
            std::abs(stations_.back().Y - event.StageY) > kSameStation) {
            TStation station;
            station.X = event.StageX;
            station.Y = event.StageY;
            station.Z = event.StageZ;
            stations_.push_back(station);
        }
        stations_.back().Events.push_back(event);
    }
    station_ = 0;
    shiftX_ = shiftY_ = 0;
    located_ = 0;
    relocated_ = 0;
    heldFrames_ = 0;
    guiding_ = false;
    go_ = false;
    elementsBefore_ = static_cast<int>(set_.Elements.size());
    made_.clear();
    // The zoom motor's wait lets a stop in; a zoom that did not get there shows the feature at
    // another scale than taught.
    const std::uint64_t run = run_;
    const bool zoomed = host_.SetZoomAndLights(step);
    if (Gone(run)) return;
    if (!zoomed) {
        StepFailed();
        return;
    }
    phase_ = TPhase::Arrive;
}

void TProgramRun::Target(const TStation& station, double& x, double& y) const {
    x = station.X;
    y = station.Y;
    map_.Apply(x, y);
    x += shiftX_;
    y += shiftY_;
}

void TProgramRun::Arrive() {
    const TStation& station = stations_[station_];
    double tx = 0, ty = 0;
    Target(station, tx, ty);
    // A place nobody can go to is not guided to, and never commanded.
    if (!std::isfinite(tx) || !std::isfinite(ty) || !std::isfinite(station.Z)) {
        StepFailed();
        return;
    }
    if (host_.Motorised()) {
        // The drive waits with the window's events running: Esc may end the run meanwhile.
        const std::uint64_t run = run_;
        const bool there = host_.DriveTo(tx, ty, station.Z);
        if (Gone(run)) return;
        if (!there) {
            StepFailed();
            return;
        }
        arrivedFrame_ = host_.FramesShown();
        phase_ = TPhase::Settle;
        return;
    }
    // The operator is guided: near enough for some frames, or the pedal.
    double x = 0, y = 0, z = 0;
    host_.StagePosition(x, y, z);
    double width = 0, height = 0;
    host_.ViewSize(width, height);
    const double reach = kTargetReach * std::max(0.05, std::min(width, height));
    const bool near = std::hypot(tx - x, ty - y) <= reach;
    heldFrames_ = near ? heldFrames_ + 1 : 0;
    const bool reached = heldFrames_ >= kTargetFrames || std::exchange(go_, false);
    host_.ShowGuidance(true, tx - x, ty - y, near);
    if (!reached) {
        // Once a place: what the arrow asks of the operator.
        if (!std::exchange(guiding_, true))
            host_.ShowProgress(index_ + 1, static_cast<int>(steps_.size()),
                               StepText(index_) + "  " +
                                   ProgramText(host_.PedalStarted() ? kTextGuidancePedal : kTextGuidance));
        return;
    }
    host_.ShowGuidance(false, 0, 0, false);
    heldFrames_ = 0;
    guiding_ = false;
    arrivedFrame_ = host_.FramesShown();
    phase_ = TPhase::Settle;
}

void TProgramRun::Settle() {
    // A frame grabbed after the stage came to rest.
    if (host_.FramesShown() < arrivedFrame_ + 2) return;
    const TAutoMethodInspection& step = steps_[static_cast<std::size_t>(index_)];
    const bool locatable = step.FirstProduct && step.FirstProduct->GetName() == "Circle";
    if (station_ == 0 && located_ >= 0 && locatable && !Locate(step)) return;
    phase_ = TPhase::Play;
}

bool TProgramRun::Locate(const TAutoMethodInspection& step) {
    // The order of the places around an expected one, nearest first.
    static constexpr int kAround[kSearchPlaces - 1][2] = {{1, 0},  {-1, 0}, {0, 1},   {0, -1},
                                                          {1, -1}, {1, 1},  {-1, -1}, {-1, 1}};
    // The step's copy is in machine millimetres, as the locator answers.
    const TPoint2D* centre = CentreOf(*step.FirstProduct);
    double ex = centre->GlobalX, ey = centre->GlobalY;
    map_.Apply(ex, ey);
    double width = 0, height = 0;
    host_.ViewSize(width, height);
    // The shift of the place searched now, beside the shift the step carries.
    const double searchX = located_ > 0 ? kAround[located_ - 1][0] * kSearchShare * width : 0.0;
    const double searchY = located_ > 0 ? kAround[located_ - 1][1] * kSearchShare * height : 0.0;
    double fx = 0, fy = 0;
    bool whole = false;
    const std::uint64_t run = run_;
    const bool found = host_.LocateCircle(ex + shiftX_, ey + shiftY_, SizeOf(*step.FirstProduct), fx, fy, whole);
    if (Gone(run)) return false;
    if (found) {
        shiftX_ = fx - ex;
        shiftY_ = fy - ey;
        // A feature cut by the border is brought into view and looked for again; one that never
        // comes whole into view is not taken.
        if (!whole && relocated_ >= kLocateAgain) {
            StepFailed();
            return false;
        }
        located_ = whole ? -1 : 0;
        if (!whole) ++relocated_;
        // The clicks come with the feature: where it lies off the taught place in the view, the
        // stage goes there first.
        double x = 0, y = 0, z = 0, tx = 0, ty = 0;
        host_.StagePosition(x, y, z);
        Target(stations_.front(), tx, ty);
        if (whole && std::hypot(tx - x, ty - y) <= 0.1 * std::min(width, height)) return true;
        phase_ = TPhase::Arrive;
        return false;
    }
    // Not in view while the part is not aligned yet: the run looks around, the stage driven there
    // or the operator guided there.
    if (!alignmentFound_.Complete() && located_ < kSearchPlaces - 1) {
        shiftX_ += kAround[located_][0] * kSearchShare * width - searchX;
        shiftY_ += kAround[located_][1] * kSearchShare * height - searchY;
        ++located_;
        phase_ = TPhase::Arrive;
        return false;
    }
    shiftX_ -= searchX;
    shiftY_ -= searchY;
    if (!alignmentFound_.Complete()) {
        StepFailed();
        return false;
    }
    // The part is aligned: the tool may still find what the locator does not see as a circle.
    located_ = -1;
    if (searchX != 0 || searchY != 0) {
        phase_ = TPhase::Arrive;
        return false;
    }
    return true;
}

void TProgramRun::Play() {
    const TAutoMethodInspection& step = steps_[static_cast<std::size_t>(index_)];
    // What the tool's events add is the step's own.
    const std::size_t before = set_.Elements.size();
    if (!replaying_) {
        host_.BeginReplay(step);
        replaying_ = true;
    }
    for (const TStepEvent& event : stations_[station_].Events) {
        double x = event.RealX, y = event.RealY;
        map_.Apply(x, y);
        x += shiftX_;
        y += shiftY_;
        const std::uint64_t run = run_;
        const bool replayed = host_.ReplayEvent(step, event, x, y);
        if (Gone(run)) return; // a stop from inside the tool's work
        if (!replayed) {
            replaying_ = false;
            host_.EndReplay(step);
            TakeMade(before);
            StepFailed();
            return;
        }
    }
    if (++station_ < stations_.size()) {
        TakeMade(before);
        phase_ = TPhase::Arrive;
        return;
    }
    replaying_ = false;
    host_.EndReplay(step);
    TakeMade(before);
    FinishMachineStep();
}

void TProgramRun::TakeMade(std::size_t from) {
    for (std::size_t i = from; i < set_.Elements.size(); ++i)
        if (std::find(made_.begin(), made_.end(), set_.Elements[i].get()) == made_.end())
            made_.push_back(set_.Elements[i].get());
}

int TProgramRun::FirstMade() const {
    if (made_.empty()) return -1;
    for (int i = static_cast<int>(set_.Elements.size()) - 1; i >= 0; --i)
        if (set_.Elements[static_cast<std::size_t>(i)].get() == made_.front()) return i;
    return -1;
}

void TProgramRun::DropMade() {
    TResourceVector& elements = set_.Elements;
    std::erase_if(elements, [this](const std::unique_ptr<TElement>& element) {
        return std::find(made_.begin(), made_.end(), element.get()) != made_.end();
    });
    made_.clear();
}

void TProgramRun::FinishMachineStep() {
    // What a step of a run that ended meanwhile made stays as it is, unjudged.
    if (!Active()) return;
    const TAutoMethodInspection& step = steps_[static_cast<std::size_t>(index_)];
    // The step's elements stand together, from its first one.
    const int at = FirstMade();
    const int made = static_cast<int>(made_.size());
    TElement* first = at >= 0 ? set_.ElementAt(at) : nullptr;
    if (!first || !Plausible(step, *first)) {
        DropMade();
        set_.RebuildTrees();
        StepFailed();
        return;
    }
    // A feature that would aim the stage anywhere fails its step, as one not found does.
    if (AlignsPart(index_) && !AlignBy(step, *first)) {
        DropMade();
        set_.RebuildTrees();
        StepFailed();
        return;
    }
    elementsBefore_ = at;
    made_.clear();
    ++result_.StepsRun;
    if (again_ >= 0) {
        // The new element in the old one's place; a gesture's further elements are not kept.
        while (static_cast<int>(set_.Elements.size()) > elementsBefore_ + 1)
            set_.Elements.pop_back();
        PutInPlace({replaced_}, elementsBefore_);
        elementsBefore_ = replaced_;
        set_.Current = replaced_;
    }
    pendingResults_.clear();
    for (int k = 1; k < made && again_ < 0; ++k)
        pendingResults_.push_back(elementsBefore_ + k);
    TakeResults(step, elementsBefore_, 1);
    if (IsFrameCapture(step.Kind) && again_ < 0) {
        definitionElements_.push_back(elementsBefore_);
        if (definitionElements_.size() == 2) FinishDefinition(index_);
    }
    StepDone();
}

void TProgramRun::StepFailed() {
    // A step of a run that ended meanwhile neither retries nor tells the operator anything.
    if (!Active()) return;
    host_.ShowGuidance(false, 0, 0, false);
    const TAutoMethodInspection& step = steps_[static_cast<std::size_t>(index_)];
    // Only what the step made goes; what else the part gained meanwhile stays.
    DropMade();
    switch (method_) {
    case TFailureMethod::Skip:
        ++result_.Skipped;
        host_.ShowProgress(index_ + 1, static_cast<int>(steps_.size()),
                           ProgramText(kTextStepSkipped, index_ + 1));
        StepDone();
        return;
    case TFailureMethod::Stop:
        result_.Stopped = true;
        result_.StoppedAt = index_;
        EndRun(true);
        return;
    default:
        // The operator brings the feature into view (or measures it); the pedal tries again.
        // Its tool stays chosen, so the operator can measure the feature by hand.
        if (step.ToolCode != 0) {
            host_.BeginReplay(step);
            host_.EndReplay(step);
        }
        elementsBefore_ = static_cast<int>(set_.Elements.size());
        go_ = false;
        host_.ShowProgress(
            index_ + 1, static_cast<int>(steps_.size()),
            ProgramText(host_.PedalStarted() ? kTextStepRetryPedal : kTextStepRetry, index_ + 1));
        phase_ = TPhase::Retry;
        return;
    }
}

bool TProgramRun::Plausible(const TAutoMethodInspection& step, const TElement& found) const {
    const std::shared_ptr<TElement>& taught = step.FirstProduct;
    if (!taught) return true;
    if (taught->GetName() != found.GetName()) return false;
    // The taught copy in millimetres, the found element in the part's unit.
    const double unit = PartUnit();
    const double size = SizeOf(*taught);
    if (size > 0 && std::abs(SizeOf(found) * unit - size) > kSizeShare * size) return false;
    // A circle about as round as the taught one: a fit to other edges is not the feature.
    const auto* t = dynamic_cast<const TCircle*>(taught.get());
    const auto* f = dynamic_cast<const TCircle*>(&found);
    if (t && f &&
        (f->MaxRadius - f->MinRadius) * unit > std::max(3 * (t->MaxRadius - t->MinRadius), kSizeShare * size))
        return false;
    return true;
}

double TProgramRun::PartUnit() const {
    return set_.InchUnits ? InchToMillimetre : 1.0;
}

bool TProgramRun::AlignBy(const TAutoMethodInspection& step, const TElement& found) {
    const std::shared_ptr<TElement>& taught = step.FirstProduct;
    if (!taught) return true;
    // The taught copy is in millimetres already.
    const double unit = PartUnit();
    // A turn shown by features closer than a share of the view is not told from the fits' error.
    double width = 0, height = 0;
    host_.ViewSize(width, height);
    alignmentFound_.SetMinimumBaseline(kBaselineViewShare * std::min(width, height));
    // The taught copy pairs with the found feature: one that does not lie where its step was
    // measured (a program made in memory from outside data) is no pair of it, by the rule the
    // program reader keeps.
    if (!ProductInReach(*taught, 1.0, step.Gesture)) return false;
    TAlignment alignment = alignmentFound_;
    if (const TPoint2D* t = CentreOf(*taught)) {
        const TPoint2D* f = CentreOf(found);
        if (!f) return true;
        alignment.AddPoint(t->GlobalX, t->GlobalY, f->GlobalX * unit, f->GlobalY * unit,
                           std::max(SpreadOf(*taught), SpreadOf(found) * unit));
    } else if (const TLine* t = LineOf(*taught)) {
        const TLine* f = LineOf(found);
        if (!f) return true;
        const double tl[4] = {t->StartPoint.GlobalX, t->StartPoint.GlobalY, t->EndPoint.GlobalX,
                              t->EndPoint.GlobalY};
        const double fl[4] = {f->StartPoint.GlobalX * unit, f->StartPoint.GlobalY * unit,
                              f->EndPoint.GlobalX * unit, f->EndPoint.GlobalY * unit};
        alignment.AddLine(tl, fl);
    } else {
        return true;
    }
    // A map that shifts the part beyond the machine's reach sends no later step anywhere.
    const TPartMap map = alignment.Map();
    if (!(std::isfinite(map.Angle) && std::abs(map.X) <= kMachineReach && std::abs(map.Y) <= kMachineReach))
        return false;
    alignmentFound_ = std::move(alignment);
    map_ = map;
    return true;
}

void TProgramRun::FinishDefinition(int) {
    if (definitionPartFrame_ && definitionKind_ != 1001)
        host_.BuildPartFrame(definitionKind_, definitionElements_[0], definitionElements_[1]);
}

void TProgramRun::TakeResults(const TAutoMethodInspection& step, int first, int count) {
    const int produced = std::max(count, 1);
    for (int k = 0; k < count; ++k) {
        TElement* element = set_.ElementAt(first + k);
        if (!element) continue;
        // The taught index of the k-th element: the step's last one for the last.
        const int taught = step.ElementIndex - (produced - 1 - k);
        if (taught >= 0) elementOf_[taught] = first + k;
        element->Number = index_;
        TakeTolerances(step, *element, count == 2 && k == 1 ? 2 : 1);
    }
}

void TProgramRun::TakeTolerances(const TAutoMethodInspection& step, TElement& element, int slot) {
    const std::shared_ptr<TElement>& product = slot == 2 ? step.SecondProduct : step.FirstProduct;
    if (!product || product->GetName() != element.GetName()) return;
    std::vector<TStandardValue_Tolerance*> taught;
    product->ForEachRecord(
        [&](TStandardValue_Tolerance& record, TElement::TRecordDimension) { taught.push_back(&record); });
    std::size_t k = 0;
    const bool inch = set_.InchUnits;
    element.ForEachRecord([&](TStandardValue_Tolerance& record, TElement::TRecordDimension dimension) {
        if (k >= taught.size()) return;
        const TStandardValue_Tolerance& from = *taught[k++];
        record = from;
        // The program's millimetres to the part's unit.
        if (inch) TElement::ScaleRecord(record, dimension, TUnitScale::ToInch());
        // The datum is the run's element that the taught datum became.
        if (from.HasDatum) record.DatumIndex = MapElement(from.DatumIndex);
        record.Datum = nullptr;
        if (record.HasDatum && record.DatumIndex < 0) record.HasDatum = false;
    });
}

void TProgramRun::Judge() {
    result_.OutOfTolerance.clear();
    result_.Judged = 0;
    // Every quantity judged as the result table judges it.
    set_.JudgeAllTolerances();
    for (int i = 0; i < static_cast<int>(set_.Elements.size()); ++i) {
        TElement* element = set_.ElementAt(i);
        if (!element) continue;
        bool judged = false, out = false;
        // An unwritten record has no tolerance.
        element->ForEachWrittenRecord([&](TStandardValue_Tolerance& record, TElement::TRecordDimension) {
            if (!record.UpperSet && !record.LowerSet) return;
            judged = true;
            out = out || record.OutOfTolerance;
        });
        if (judged) ++result_.Judged;
        if (out) result_.OutOfTolerance.push_back(i);
    }
}

void TProgramRun::EndRun(bool stopped) {
    // A run ends once: its first end's verdict stands.
    if (!Active()) return;
    host_.ShowGuidance(false, 0, 0, false);
    phase_ = TPhase::Idle;
    ++run_;
    document_.Playing = false;
    // The next run, a save and the questions take their tolerances from what this one made.
    document_.OwnPart();
    result_.Stopped = stopped;
    set_.SetMeasureMode(TGeometricSet::IdleMode);
    Judge();
    set_.FitView();
    const int shown = result_.OutOfTolerance.empty() ? static_cast<int>(set_.Elements.size()) - 1
                                                     : result_.OutOfTolerance.front();
    host_.RunEnded(VerdictText(), shown);
}

std::string TProgramRun::VerdictText() const {
    if (result_.Stopped)
        return ProgramText(kTextRunStopped, result_.StoppedAt + 1, static_cast<int>(steps_.size()));
    // A part not measured whole is never passed, whatever the steps that ran found.
    if (result_.Skipped > 0)
        return ProgramText(kTextRunIncomplete, result_.Skipped, static_cast<int>(steps_.size()),
                           static_cast<int>(result_.OutOfTolerance.size()));
    if (!result_.OutOfTolerance.empty())
        return ProgramText(kTextRunOutOfTolerance, ElementNumbers(result_.OutOfTolerance));
    return result_.Judged > 0 ? ProgramText(kTextRunInTolerance, result_.Judged)
                              : ProgramText(kTextRunNothingJudged);
}

std::string TProgramRun::ShortVerdictText() const {
    if (result_.Stopped) return ProgramText(kTextRunShortStopped);
    if (result_.Skipped > 0)
        return result_.OutOfTolerance.empty()
                   ? ProgramText(kTextRunShortIncomplete)
                   : ProgramText(kTextRunShortIncompleteNg, ElementNumbers(result_.OutOfTolerance));
    if (!result_.OutOfTolerance.empty())
        return ProgramText(kTextRunShortOutOfTolerance, ElementNumbers(result_.OutOfTolerance));
    return ProgramText(result_.Judged > 0 ? kTextRunShortInTolerance : kTextRunShortComplete);
}

std::string TProgramRun::StepText(int index) const {
    // The step list's line without its own number.
    std::string line = document_.StepLine(index);
    if (const std::size_t label = line.find(" : "); label != std::string::npos) line.erase(0, label + 3);
    return ProgramText(kTextRunStep, index + 1, static_cast<int>(steps_.size())) + line;
}
