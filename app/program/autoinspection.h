#pragma once
// The measurement document: the program's steps in order, the pending reference-frame
// definition, the work list of coordinate-step evaluations, the current step and the learning,
// insert and replay state, with pointers to the main window's views, devices and measuring
// objects (set by the main window; the document never frees them).

#include "methodinspection.h"
#include "point2d.h"
#include "spcseam.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

class TComboBox;
class TTimer;
class TCounterCard;
class TCNC;
class TImage;
class TImageList;
class TListBox;
class KzImageC24;
class KzImageBW8;
class TMeasure;
class TCalibrate;
class TGeometricSet;
class TMeasureUI;
class TMyKz;
class TJoyStick;
class TSpeedButton;
class TTrackBar;

// The companion program's link: the main window implements it over its local-socket server.
class TCompanionLink {
public:
    // Empties the link's texts, adds the three in order and announces them as new data.
    virtual void PublishDdeValues(const std::string& text, const std::string& item, const std::string& value) = 0;

protected:
    ~TCompanionLink() = default;
};

class TAutoInspection : public TQuantityPublisher, public TStepRecorder {
public:
    // Longest wait for the companion's acknowledgement of a posted value.
    static constexpr int CompanionWaitMs = 10000;

    std::int8_t MeasureFailureMethod = 0;
    std::uint8_t ReplayImagePending = 0;
    TComboBox* ZoomBox = nullptr;
    TTimer* LiveTimer = nullptr;
    bool* RulerShown = nullptr;
    TCounterCard* Scales = nullptr;
    TCNC* Stage = nullptr;
    TImage* PlotImage = nullptr;
    TImage* LiveImage = nullptr;
    TImageList* Icons = nullptr;
    TImageList* ArrowIcons = nullptr;
    TListBox* StepList = nullptr;
    KzImageC24* ColourImage = nullptr;
    KzImageBW8* GrayImage = nullptr;
    TMeasure* MeasureEngine = nullptr;
    TCalibrate* Calibration = nullptr;
    TGeometricSet* MeasuringSet = nullptr;
    TMeasureUI* MeasureUI = nullptr;
    TMyKz* TemplateTool = nullptr;
    std::uint8_t Mode = 0; // recording needs 1
    TJoyStick* Joystick = nullptr;
    TPoint2D Origin;
    TAutoMethodInspection InputStep;
    std::vector<TAutoMethodInspection> Steps;
    std::vector<TObjectPointTable> PointTables;
    std::uint8_t ReplayA = 0, ReplayB = 0;
    std::uint8_t FrameArmed = 0;
    // Between the two captures of a circle-and-manual-line frame: left presses add click points.
    std::uint8_t ManualLineInput = 0;
    std::uint8_t Learning = 0;
    std::uint8_t StopWaiting = 0;
    std::int32_t ElementTotal = 0;
    std::uint8_t ReplayHold = 0;
    std::uint8_t InsertMode = 0;
    std::int32_t CurrentStep = 0;
    std::int32_t FrameCounter = 0;
    std::uint8_t ReplayOverlay = 0, ReplayBlink = 0, ReplayTargetReached = 0, ReplayBlinkStop = 1;
    std::int32_t BlinkCounter = 0;
    double DirectionX = 0.0, DirectionY = 0.0;
    std::uint8_t ClickMode = 0;
    std::uint8_t ClickFlag = 0;
    TSpeedButton* LampButtons[10] = {};
    TTrackBar* LampTrackBar = nullptr;
    std::uint8_t DeleteAllObjects = 0;
    std::uint8_t ResultFileOn = 0;
    std::string ResultFileName;
    std::ofstream ResultFile;
    std::uint8_t DdeOn = 0;
    std::string DdeText;
    TCompanionLink* DdeLink = nullptr;
    std::uint8_t DdeAcknowledged = 0;
    // A run plays the program: the tools act as while learning, and what they commit is the
    // step being played, never a new one.
    bool Playing = false;
    // The set's part serial of the program's own part (0: none, as for a program just opened).
    std::uint64_t ProgramPart = 0;

    TAutoInspection() = default;
    TAutoInspection(const TAutoInspection&) = delete;
    TAutoInspection& operator=(const TAutoInspection&) = delete;

    void SetMeasureEngine(TMeasure* engine) { MeasureEngine = engine; }

    // The axis direction of the last reference-frame definition of two elements into FrameAngle
    // of its first captured step; nothing when its captures are not there yet.
    void ComputeLineStepAngle();
    // The arrow icon of (DirectionX, DirectionY) centred on the live image.
    void DirectionSector();
    // The icon (0 up, then clockwise in 45-degree steps) of the direction of (x, y), Y up.
    static int DirectionIcon(double x, double y);
    // One live frame's replay overlay: the arrow of DirectionSector and, while ReplayBlink is
    // set, the blinking target marker (green for three frames of six, blue for the other three);
    // with ReplayBlinkStop set, ReplayTargetReached once it has blinked targetCount frames.
    void DrawReplayOverlay(int targetCount);

    // ---- Storing steps (stepcommit.cpp) ----
    // Stores a copy of the record: a coordinate-system step numbered, an SPC step given the frame
    // number in force, an element-producing step linked to its element(s), numbered with its
    // index and holding typed copies of them; appended (its line added) or, in insert mode,
    // inserted after CurrentStep (every index renumbered, the list rebuilt, the new line
    // selected). The record is then reset for the next step.
    void CommitStep(TAutoMethodInspection& step) override;
    void NumberFrameStep(TAutoMethodInspection& step);
    void InheritSpcStepFrame(TAutoMethodInspection& step);
    static bool IsFrameStep(const TAutoMethodInspection& step);
    // Elements a committed step of the record's kind produced (in insert mode the template
    // matches produce none).
    static int ElementsProduced(const TAutoMethodInspection& step, bool inserting);
    // Elements the steps first to last produced; last is limited to the last step, first to 0.
    int CountStepElements(int last, int first) const;
    // Point-table entries and SPC steps naming element position k or later move up by one.
    void ShiftPointTableIndices(int k);
    void ShiftSpcStepElementIndices(int k);

    // ---- The measuring set's recorder (stepcommit.cpp) ----
    bool RecordsSteps() const override { return (Learning && Mode == 1) || Playing; }
    bool InsertsSteps() const override { return InsertMode && !Playing; }
    int ElementsUpToCurrentStep() const override { return CountStepElements(CurrentStep, 0); }
    void ShiftStepElementIndices(int k) override;
    // A typed copy of an element by its type name; null for a name without a copying class.
    static std::shared_ptr<TElement> CopyElement(const TElement& element);
    // A new default element of a class a step keeps its element as; null for another name.
    static std::shared_ptr<TElement> MakeElement(const std::string& typeName);

    // ---- Looking back along the steps (stepcommit.cpp) ----
    // Runs the evaluator of a coordinate-system step; false, doing nothing, for other kinds.
    bool EvaluateFrameStep(TAutoMethodInspection& step);
    // The frame in force at CurrentStep put into force again: the index of the step evaluated,
    // or -1 after a return to the machine frame.
    int ReapplyLastFrameStep();
    // The last coordinate-system step from CurrentStep down to step 1, or -1; a pan found takes
    // the angle of the nearest earlier frame of kinds 53 to 60.
    int FindLastFrameStep();
    // The first SPC step feeding the item of that name, copied into out; false leaves out as it was.
    bool FindSpcStep(std::string name, TAutoMethodInspection& out) const;

    // ---- SPC steps (spcposting.cpp) ----
    // Posts the current value of the step's quantity of its element to its SPC item, after a
    // 50 ms pause. With DdeOn it then waits for the companion (at most CompanionWaitMs): false
    // when StopWaiting ended the wait, true otherwise; a post from inside a wait does not wait.
    bool PostSpcStep(const TAutoMethodInspection& step);
    // The posting alone, without the pause and the wait (a run posts its steps so): the value
    // goes to the SPC item of the step's item name, found anew at each post (items come and go
    // and move in the SPC window's list), in the item's unit. False, nothing posted, when the
    // window holds no item of that name or the element gives no value of the quantity.
    bool PostSpcValue(const TAutoMethodInspection& step);
    // The index of the SPC window's first item of the step's item name; -1 when there is none.
    int SpcItemOf(const TAutoMethodInspection& step) const;
    // The result file line and the companion publication of a posted value, each when switched on.
    void PublishValue(int item, double value) override;

    // ---- Coordinate-system steps (framesteps.cpp) ----
    // Back to the machine frame: no frame kind, angle 0, view reset and fitted, work list empty.
    void ResetToMachineFrame();
    void EvaluateTranslateStep(TAutoMethodInspection& step);
    void EvaluateRotateStep(TAutoMethodInspection& step);
    void EvaluatePointLineTransform1Step(TAutoMethodInspection& step);
    void EvaluateTwoPointsMidpointStep(TAutoMethodInspection& step);
    void EvaluatePointLineTransform2Step(TAutoMethodInspection& step);
    void EvaluateTwoLinesIntersectionStep(TAutoMethodInspection& step);
    void Evaluate2PointsFormXStep(TAutoMethodInspection& step);
    void Evaluate2PointsFormYStep(TAutoMethodInspection& step);
    void EvaluatePanAfterRotateStep(TAutoMethodInspection& step);
    // Appends the step's picks to PointTables, mapped into the last block of ElementTotal
    // elements.
    void LoadStepPoints(const TAutoMethodInspection& step);
    // The point entry i of PointTables names inside its element; null when the entry, its
    // element or its point number names none.
    const TPoint2D* GetTablePoint(int i) const;
    // The point that a pick's point number names inside an element (by its type name); null for
    // a number the element has no point for.
    static const TPoint2D* ElementPoint(const TElement& element, long long k);

    // ---- The program as a whole (programfile.cpp, programrun.cpp) ----
    // A new part starts a new program: no steps, no frame under definition, the list empty.
    void ClearProgram();
    // The program's steps with the nominals and tolerances the part's elements hold now (the
    // elements each step produced), only while the part is the program's own: the one it was
    // taught on or the last run of it made. A part from anywhere else (a project file) never
    // changes the program.
    void TakeTolerancesFromPart();
    // The part in the set is the program's own from now on (a step taught on it, a run made it).
    void OwnPart();
    bool PartIsOwn() const;
    // Removes a step with the elements it produced, when no other step takes them: false, with
    // nothing changed and the numbers (from 1) of the steps that need them in needers. A step of a
    // reference-frame definition is never removed alone: the frame would be built from too few.
    bool DeleteStep(int index, std::vector<int>& needers);
    static bool InFrameDefinition(int kind) { return kind >= 1000 && kind <= 1014; }

    // ---- The step list (steplist.cpp) ----
    // Appends the step's line to StepList; nothing for an index that names no step.
    void ListStep(int stepIndex);
    void ListAllSteps();
    void ListLastStep();
    // The step's line; empty when its kind has none.
    std::string StepLine(int stepIndex) const;
    // " <a, b, c>" of the step's picks (element numbers from 1).
    std::string PointTableText(int stepIndex) const;
    // " <No.n> " of the step's frame number.
    std::string FrameNumberText(int stepIndex) const;

private:
    // The last step index a backward search from CurrentStep may start at.
    int LastSearchedStep() const;
    // Copies the produced elements into the step's slots, numbered with index; false, with
    // nothing changed, when a product is missing.
    bool TakeProducts(TAutoMethodInspection& step, const std::vector<int>& positions, int index);
    // Insert mode: the stored element indices and numbers after a step was inserted at p.
    void RenumberAfterInsert(int p, const std::vector<TElement*>& products);

    // Kinds 55 to 60: the rotated and translated frame from the step's picks.
    void EvaluateRotatedFrameStep(TAutoMethodInspection& step, int kind);
    // An evaluation that cannot finish leaves the machine frame, not a frame without origin.
    void EndEvaluationEarly();

    bool waiting_ = false; // PostSpcStep waits for the companion
};
