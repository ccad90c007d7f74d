#pragma once
// Running a part program on the next part. The part is emptied and every step is measured again
// in order. The features that align the part come first (the reference frame the program
// defines, else the features its first coordinate-system step is built on, else its first two
// measured features): what they find gives the rigid map that takes every later taught position
// to where the part lies now. On a motorised machine the stage drives to each step's place; on a
// manual one the operator is guided there, and the tool runs when the target is reached or the
// pedal is pressed. Constructions, coordinate-system steps and SPC postings follow from the
// elements found. A step that finds nothing follows the failure method; a stop keeps what was
// measured. The run never waits inside a call: the main window calls Tick after every live
// frame, and each tick does what the machine's state allows.

#include "methodinspection.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class TAutoInspection;
class TElement;
class TGeometricSet;

// A taught machine position to where that point of the part lies now: p' = R(Angle) p + (X, Y).
struct TPartMap {
    double Angle = 0.0;
    double X = 0.0, Y = 0.0;
    void Apply(double& x, double& y) const;
};

// The map from features as taught and as found. Points fit it by least squares; the part's turn
// comes from them only when two of them lie far enough apart to show it (a baseline of at least
// kBaselineOverSpread times the larger of their fits' spread and at least the minimum baseline): a
// concentric or near pair gives the shift alone until a feature far enough comes. A line long
// enough gives the turn by its direction, with a point or a second line for the place.
class TAlignment {
public:
    static constexpr double kBaselineOverSpread = 100;
    // The shortest baseline (mm) that gives the turn however well the features fit.
    void SetMinimumBaseline(double millimetres) { minimumBaseline_ = millimetres; }
    // spread: how far the feature's fit strays from it (mm), taught or found.
    void AddPoint(double taughtX, double taughtY, double foundX, double foundY, double spread = 0);
    // Lines by their ends; a line found the other way round is the same line.
    void AddLine(const double taught[4], const double found[4]);
    TPartMap Map() const;
    // The turn of the part and its place are known.
    bool Complete() const;
    // The turn is known.
    bool Turned() const { return TurnPair() || TurnLine(); }
    bool Empty() const { return points_.empty() && lines_.empty(); }

private:
    struct TPair {
        double T[4], F[4];
        double Spread = 0;
    };
    // Whether the pair of points shows the turn, and the pair of the longest baseline that does.
    bool ShowsTurn(const TPair& a, const TPair& b) const;
    bool TurnPair() const;
    const TPair* TurnLine() const;
    double TurnOfPoints() const;
    void Centroids(double& tx, double& ty, double& fx, double& fy) const;
    std::vector<TPair> points_; // T[0..1] and F[0..1] used
    std::vector<TPair> lines_;
    double minimumBaseline_ = 0;
};

// Whether a run of the steps can learn how the part is turned: two of their measured features'
// centres far enough apart, or a line long enough, by TAlignment's rule with the view given (mm).
bool ProgramShowsTurn(const std::vector<TAutoMethodInspection>& steps, double viewWidth, double viewHeight);

// What a run does when a step finds nothing ("MeasureFailureMethod").
enum class TFailureMethod : std::int8_t {
    Retry = 0, // the operator brings the feature into the live image; the pedal or Run tries again
    Skip = 1,  // the step is passed over, and the steps that need its element with it
    Stop = 2,  // the run ends there, keeping what was measured
};
TFailureMethod FailureMethodOf(int stored);

// The machine and the window under a run.
class TRunHost {
public:
    virtual bool Motorised() const = 0;
    virtual void StagePosition(double& x, double& y, double& z) = 0;
    // Drives the stage there and waits for standstill; false when the move did not get there.
    virtual bool DriveTo(double x, double y, double z) = 0;
    // The zoom and the lights the step was taught with; false when the zoom did not get there.
    virtual bool SetZoomAndLights(const TAutoMethodInspection& step) = 0;
    // Live frames shown so far: a tool runs on a frame taken after the stage came to rest.
    virtual std::uint64_t FramesShown() const = 0;
    // The field of view at the current zoom, in millimetres.
    virtual void ViewSize(double& width, double& height) = 0;
    // A step's measurement played back: its tool chosen, each event at the pixel that sees the
    // machine position given (false: off the live image), then the tool put back.
    virtual void BeginReplay(const TAutoMethodInspection& step) = 0;
    virtual bool ReplayEvent(const TAutoMethodInspection& step, const TStepEvent& event, double x,
                             double y) = 0;
    virtual void EndReplay(const TAutoMethodInspection& step) = 0;
    // The circle of about that radius (mm) in the live image nearest machine (x, y): true with its
    // centre, and whether it lies wholly in view (a cut one is fitted to part of its outline).
    virtual bool LocateCircle(double x, double y, double radius, double& foundX, double& foundY,
                              bool& whole) = 0;
    // The part frame a reference-frame definition asks for, from the two elements it captured.
    virtual void BuildPartFrame(int definitionKind, int firstElement, int secondElement) = 0;
    // Guidance on a manual machine: the way from the stage to the target (machine mm), whether the
    // target is reached; off when the run does not guide.
    virtual void ShowGuidance(bool on, double dx, double dy, bool reached) = 0;
    // The step being run (from 1) of count, and what the operator reads about it.
    virtual void ShowProgress(int step, int count, const std::string& text) = 0;
    // The run ended (also by a stop): its verdict for the status bar and the object grid.
    virtual void RunEnded(const std::string& verdict, int elementShown) = 0;
    // A pedal is started, so the operator's go may come from it: the texts name it only then.
    virtual bool PedalStarted() const { return false; }

protected:
    ~TRunHost() = default;
};

class TProgramRun {
public:
    TProgramRun(TAutoInspection& document, TGeometricSet& set, TRunHost& host);
    ~TProgramRun();
    TProgramRun(const TProgramRun&) = delete;
    TProgramRun& operator=(const TProgramRun&) = delete;

    // Starts a run of the document's steps on an emptied part; false (nothing changed) for a
    // program without a step, and inside a call of a run's pass (a box a step opened): a run
    // begins only once the one before has returned.
    bool Start(TFailureMethod method);
    // One measured step again on the part in the set, which its steps made: its element is
    // measured where the step was taught and takes the old one's place, and the constructions
    // made from it are made again in theirs (no SPC value is posted). False, nothing changed,
    // for a step without a measurement of its own.
    bool MeasureAgain(int index, TFailureMethod method);
    // One pass after a live frame.
    void Tick();
    // The operator's go (the pedal, the Run command while a run waits): the guided target counts
    // as reached, a retry tries again where the stage stands.
    void Go();
    // Esc: the run ends at once; what it measured stays.
    void Stop();
    // A run is active while its generation is the current one: whatever a step's code does after
    // the run ended (a phase set, a step finished) cannot make it active again.
    bool Active() const { return live_ == run_; }
    // Waiting for the operator to bring a feature into view.
    bool WaitingForOperator() const { return Active() && phase_ == TPhase::Retry; }

    // Frames a manual target must hold within reach before the tool runs.
    static constexpr int kTargetFrames = 6;
    // How near a manual target must be, as a share of the smaller side of the view.
    static constexpr double kTargetReach = 0.08;
    // How often a feature cut by the view's border is brought into view and looked for again.
    static constexpr int kLocateAgain = 3;

    // The result of the last run.
    struct TResult {
        int StepsRun = 0;
        int Skipped = 0;
        bool Stopped = false;
        int StoppedAt = -1;
        // Elements (list indices) with a quantity out of tolerance.
        std::vector<int> OutOfTolerance;
        // Elements with a toleranced quantity.
        int Judged = 0;
    };
    const TResult& Result() const { return result_; }
    // The verdict text of the result (in the interface language).
    std::string VerdictText() const;
    // Its short form, beside the element's caption above the result grid.
    std::string ShortVerdictText() const;

private:
    // Next: the step is done (ok, failed or skipped); the loop moves on to the next one only after
    // it has seen that the run is still its own.
    enum class TPhase { Idle, Step, Next, Arrive, Settle, Play, Retry };
    struct TStation {
        double X = 0, Y = 0, Z = 0;
        std::vector<TStepEvent> Events;
    };

    void RunSteps();
    // A step without machine work, done at once; true when it is finished (ok or failed).
    bool RunDataStep(const TAutoMethodInspection& step);
    void BeginMachineStep(const TAutoMethodInspection& step);
    void Arrive();
    void Settle();
    // The taught circle looked for where the map expects it; true: the tool may run now.
    bool Locate(const TAutoMethodInspection& step);
    void Play();
    void FinishMachineStep();
    void StepFailed();
    // The elements the step made: taken from the set's list from an index on, the first one's
    // index (-1: none), and dropped from the part.
    void TakeMade(std::size_t from);
    int FirstMade() const;
    void DropMade();
    void StepDone() { phase_ = TPhase::Next; }
    void NextStep();
    void EndRun(bool stopped);
    // A new generation for a run under way from now.
    void BeginGeneration();
    // Each run (and each end of one) is a generation of its own: a host call that returns after
    // the run was stopped, or after another began, finds its generation gone and changes nothing.
    bool Gone(std::uint64_t run) const { return run != run_; }

    // Pieces of a step.
    bool IsAlignmentStep(int index) const;
    // Whether the step's feature goes into the part map: an alignment step's, or any while the
    // features so far show no turn.
    bool AlignsPart(int index) const;
    bool NeedsMachine(const TAutoMethodInspection& step) const;
    void TakeResults(const TAutoMethodInspection& step, int first, int count);
    bool Plausible(const TAutoMethodInspection& step, const TElement& found) const;
    // Millimetres per unit of the part's elements (the steps keep millimetres).
    double PartUnit() const;
    // The part map with the found feature; false, the map unchanged, for a taught copy that does
    // not lie where its step was measured or a map beyond the machine's reach.
    bool AlignBy(const TAutoMethodInspection& step, const TElement& found);
    bool RunConstruction(const TAutoMethodInspection& step);
    // Measuring a step again: whether a construction takes an element made anew, the new
    // elements put in the old ones' places, and a construction made again in its own.
    bool TakesRenewed(const TAutoMethodInspection& step) const;
    void PutInPlace(const std::vector<int>& places, int first);
    bool RenewConstruction(const TAutoMethodInspection& step);
    bool RunFrameStep(const TAutoMethodInspection& step);
    bool PostSpc(const TAutoMethodInspection& step);
    void TakeTolerances(const TAutoMethodInspection& step, TElement& element, int slot);
    void FinishDefinition(int index);
    void Judge();
    int MapElement(int taught) const;
    void Target(const TStation& station, double& x, double& y) const;
    std::string StepText(int index) const;

    TAutoInspection& document_;
    TGeometricSet& set_;
    TRunHost& host_;
    TFailureMethod method_ = TFailureMethod::Retry;
    TPhase phase_ = TPhase::Idle;
    std::uint64_t run_ = 1;
    // The generation of the run under way (none while it differs from run_).
    std::uint64_t live_ = 0;
    bool ticking_ = false;
    bool go_ = false;
    int index_ = 0;
    std::vector<TAutoMethodInspection> steps_;
    std::vector<int> alignment_;
    TAlignment alignmentFound_;
    TPartMap map_;
    // The correction the locator found for the step under way (mm).
    double shiftX_ = 0, shiftY_ = 0;
    std::vector<TStation> stations_;
    std::size_t station_ = 0;
    // The places searched around the expected one (-1: the feature was found), and the times it
    // was looked for again once brought into view.
    int located_ = 0;
    int relocated_ = 0;
    bool replaying_ = false;
    int elementsBefore_ = 0;
    std::vector<const TElement*> made_;
    std::uint64_t arrivedFrame_ = 0;
    int heldFrames_ = 0;
    bool guiding_ = false; // the operator was told to follow the arrow to this place
    // Further elements of the last gesture, for the steps of its later ordinals.
    std::vector<int> pendingResults_;
    // Where each taught element (by its index) stands in the run's part; one not measured is
    // not in it.
    std::map<int, int> elementOf_;
    // The last reference-frame definition and the run's elements of its two captures.
    int definitionKind_ = 0;
    int definitionPartFrame_ = 0;
    std::vector<int> definitionElements_;
    TResult result_;
    // The step measured again alone, and the element it replaces (-1: a whole run); the elements
    // measured or constructed anew since, which the later constructions made from them follow.
    int again_ = -1;
    int replaced_ = -1;
    std::vector<bool> renewed_;
};
