#pragma once
// The measuring interaction object: every press, move and release on the live image, every
// foot-pedal step and every image tool button reaches the measurement through here. It owns the
// image measuring engine (and through it the seven interactive tools), takes stage points and
// fits elements from them, and hands every finished element to the part's measuring set. The
// main window holds the one instance by value and writes several members directly, so they are
// plain public data.

#include "calibrate.h"
#include "canvas.h"
#include "elementlist.h"
#include "engine.h"
#include "imagerecords.h"
#include "keptlayer.h"
#include "methodinspection.h"
#include "mykz.h"
#include "screencursor.h"
#include "shiftstate.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

class KzImageBW8;
class KzImageC24;
class TArc;
class TBSpline;
class TCalibrate;
class TCircle;
class TCrossAxis;
class TElement;
class TEllipse;
class TLine;
class TPoint2D;
class TPoint2DCollect;
class TRectangle;
class TRegressionLine;
class TCombineImageElement;
struct TCombineElement;
class TCounterCard;
class TGeometricSet;
class TImage;
class TStageReader;

class TMeasureUI : public TImageStepSource {
public:
    // StageMeasureMode values handled by stage-point measuring; 1000 is none.
    enum : std::uint16_t {
        ModePoint = 0,
        ModeLine = 1,
        ModeCircle = 2,
        ModeEllipse = 4,
        ModeArc = 15,
        ModePointGroup = 17,
        ModeNone = 1000
    };

    TMeasureUI();
    virtual ~TMeasureUI();
    TMeasureUI(const TMeasureUI&) = delete;
    TMeasureUI& operator=(const TMeasureUI&) = delete;

    // ---- Members, in order (pointers are not owned) ----
    TImage* LiveImage = nullptr;
    TImage* PlotImage = nullptr;
    TCalibrate* Calibrate = nullptr;
    TGeometricSet* GeometricSet = nullptr;
    TStageReader* Cnc = nullptr;
    TCounterCard* CounterCard = nullptr;
    TMeasure Measure;
    std::uint16_t StageMeasureMode = ModeNone;
    KzImageBW8* GrayFrame = nullptr;
    KzImageC24* ColorFrame = nullptr;
    // Set by the pedal poll around its call of TakeStagePoint.
    bool PedalBusy = false;
    bool ImageToolMode = false;
    bool StagePointMode = false;
    bool Dragging = false;
    // Handed to the engine on every release: -1 automatic, else the threshold itself.
    std::int32_t ThresholdMode = -1;
    bool InvertBinary = false;
    // Indexes of the elements drawn on the live image.
    std::vector<std::uint32_t> LiveElements;
    std::vector<TImgPoint> StagePoints;
    // Points clicked on the live image, mapped to the stage, in click order.
    std::vector<TImgPoint> ClickPoints;
    // Raised by the commands that start a new element; the document copies it into its steps.
    std::int32_t ElementCounter = 0;
    TImgCircle WorkCircle;
    TImgLine WorkLine;
    TImgEllipse WorkEllipse;
    TImgArc WorkArc;
    TImgArc WorkArcFit;
    TImgPointGroup WorkPointGroup;
    TImgPoint MousePoint;
    bool OriginSelection = false;
    double LimitAngle = 10.0;
    bool PlotRealObject = true;
    bool ShowLensCentre = false;
    TCombineImageElement* Combination = nullptr;
    double VsDist = 20.0;
    TPoint DragStart;
    TPoint DragEnd;
    double SnapDistance = 10.0;
    // Zoom sections recorded by the zoom-ratio flow so far, for the whole run; a new start of the
    // flow continues from here.
    std::int32_t RatioMeasurementCount = 0;
    // The sections recorded so far; the calibration takes them only when the flow completes.
    std::array<TZoomSection, TCalibrate::ZoomSectionCount> RatioSections{};

    // ---- Wiring (the main window, once at start) ----
    void SetLiveImage(TImage* image) { LiveImage = image; }
    void SetImages(KzImageC24* colour, KzImageBW8* grey);
    // The calibration for this object, the engine and the seven interactive tools, which also get
    // the colour frame, the live view and the screen cursor: set the images first.
    void AttachTools(TCalibrate* calibrate, TCursor* screenCursor);
    void SetGeometricSet(TGeometricSet* set) { GeometricSet = set; }
    void SetStage(TStageReader* cnc) { Cnc = cnc; }
    // The element buttons' hook; does nothing.
    void ElementButtonClicked() {}

    // ---- Tool selection (the image tool buttons) ----
    void SelectPointInRectangle();           // 1
    void SelectLineInRectangle();            // 2
    void SelectArcInRectangle();             // 3
    void SelectCircleInRectangle();          // 5
    void SelectEllipseInRectangle();         // 6
    void SelectObjectOfPointMeasuring();     // 7
    void SelectObjectOfLineMeasuring();      // 8
    void SelectObjectOfCircleMeasuring();    // 9
    void SelectObjectOfEllipseMeasuring();   // 10
    void SelectObjectOfCentroidMeasuring();  // 11
    void SelectToolOfPointAutoMeasuring();   // 19
    void SelectToolOfLineAutoMeasuring();    // 20
    void SelectToolOfCircleAutoMeasuring();  // 21
    void SelectToolOfEllipseAutoMeasuring(); // 23
    void SelectToolOfArcAutoMeasuring();     // 24
    void SelectToolOfPointMeasuring();       // 25
    void SelectToolOfLineMeasuring();        // 26
    void SelectToolOfCircleMeasuring();      // 27
    void SelectToolOfArcMeasuring();         // 28
    void SelectToolOfEllipseMeasuring();     // 29
    void SelectToolOfpointGroupMeasuring();  // 30
    void SelectEdgePointMeasuring();         // 31
    // Stage calibration starts: linear, projective, quadratic.
    void StartLinearCalibration();
    void StartMatrixCalibration();
    void StartNonlinearCalibration();

    // ---- Presses ----
    // A press on the live image, or a pedal step at the lens-centre pixel with the left button.
    void TakeStagePoint(int x, int y, TShiftState shift, TMouseButton button);
    void CalibrationPress(int x, int y, TShiftState shift, TMouseButton button, TImgPoint stagePoint);
    void InteractiveToolPress(int x, int y, TMouseButton button, TImgPoint stagePoint);
    void PickToolPress(int x, int y, TShiftState shift, TMouseButton button, TImgPoint stagePoint);
    void LockedToolPress(int x, int y, TShiftState shift, TMouseButton button, TImgPoint stagePoint);

    // ---- Releases and moves ----
    // A release on the live image: the stage position, then the drag rectangle of the rectangle
    // and object tools (run once: the first call ends the drag) and the interactive tool. The main
    // window may call it twice for one release.
    void FinishImageTool(int x, int y, TShiftState shift, TMouseButton button);
    void ImageMouseMove(int x, int y, TShiftState shift);
    // The edge-pick search square, yellow, on the live view.
    void DrawCursorSquare(int x, int y, int halfSize);
    // A '+' of the half size at the point's pixel position (rounded, halves down) on the live
    // view; nothing for a position left of or above the view.
    void DrawMarkerCross(int halfSize, TColor colour, TImgPoint point);

    // ---- Stage-point measuring ----
    // A clicked point (a copy) joins ClickPoints.
    void AddClickPoint(const TImgPoint& point) { ClickPoints.push_back(point); }
    void StagePointInput(int x, int y, TShiftState shift, TMouseButton button, TImgPoint stagePoint);
    void FinishStagePointGroup();
    void FinishStageLine();
    void FinishStageCircle();
    void FinishStageArc();
    void FinishStageEllipse();
    void FinishStagePointGroupStep();

    // ---- Fits from stage points (real X/Y of the points only) ----
    // y = a x + b when the points spread more in x, else x = c y + d; ends at the extremes of the
    // independent coordinate; largest, smallest and mean distance. False, record untouched, for
    // fewer than two points or points on one spot.
    static bool FitStageLine(const std::vector<TImgPoint>& points, TImgLine& line);
    // Algebraic circle, screened by the whole-number spread about the mean radius, then fitted
    // again without the points whose whole-number deviation, over the radius, is not below the
    // tolerance. A radius outside (0, 1e7] fails after writing centre, radius and diameter.
    static bool FitStageCircle(const std::vector<TImgPoint>& points, TImgCircle& circle, double tolerance);
    // The circle (centre mapped back to pixels), then WorkArcFit from the projections of the
    // first, second and last point, counter-clockwise. Beeps 1000 Hz on success, 700 Hz on
    // failure.
    bool FitStageArc(const std::vector<TImgPoint>& points, TImgCircle& circle, double tolerance);
    // Conic A x^2 + B xy + C y^2 + D x + E y = 1 turned to its axes; a nearly circular set is
    // fitted as a circle. A conic that is no ellipse, or a semi-axis of 0, shows message text 3.
    bool FitStageEllipse(const std::vector<TImgPoint>& points, TImgEllipse& ellipse);

    // A point named "Point" at `radius` from the centre towards the point (real X/Y only).
    static TImgPoint ProjectOntoCircle(const TImgPoint& centre, const TImgPoint& point, double radius);
    // ax by - bx ay < 0.
    static bool IsClockwiseTurn(double ax, double ay, double bx, double by);
    // Direction of (dx, dy) in radians counter-clockwise from +X, in [0, 2 pi') with the
    // program's pi' = 3.1415927; exactly pi'/2, pi', 3 pi'/2 on the axes; 0 for the zero vector.
    static double DirectionAngle(double dx, double dy);

    // A regression line record of a fitted line: its maximum, minimum and mean distance become
    // the shifts.
    static TImgRegressionLine RegressionRecord(const TImgLine& line,
                                               const std::vector<TImgPoint>& inputPoints);

    // Every element added from the image (tools, stage points, combinations, a line's midpoint)
    // enters the measuring set here: only when the set took the record does the index of the new
    // element, where the set put it, enter LiveElements.
    bool AddElement(TImageElement& record);

    // ==== Learning steps and their replay (steprecording.cpp) ====
    // While the measurement document learns, the live image's events of the measurement under
    // way are noted, and every element the measuring set takes from them records the step that
    // measures it again (the set asks through TImageStepSource). A run plays a step back through
    // the same entry points, each event at the pixel that sees its machine position now.
    // The light settings (five levels, the segment mask) each step records; empty: none.
    std::function<void(std::int32_t (&levels)[5], std::uint8_t& segments)> ReadLights;
    // The events noted since the measurement under way began.
    std::vector<TStepEvent> Gesture;
    bool FillImageStep(TAutoMethodInspection& step) override;
    // The step kind of an image tool code, and of a stage-point mode's element (a point of the
    // point mode, or the mode's fit); 0 for none.
    static int ImageStepKind(int toolCode);
    static int StageStepKind(int stageMode, bool finishing);
    // Selects the image tool of a code as its command would; false for a code without a tool.
    bool SelectToolByCode(int code);
    // A replay: the step's tool (or stage-point mode) and settings in force, nothing recorded
    // until EndReplay. Each event at the pixel that sees machine (x, y) with the stage where it
    // stands now; false, nothing done, when that pixel lies outside the live image.
    void BeginReplay(const TAutoMethodInspection& step);
    bool ReplayEvent(const TStepEvent& event, double x, double y);
    void EndReplay();
    bool Replaying() const { return replaying_; }
    // The circle of about that radius (mm) nearest machine (x, y) in the colour frame, by the
    // rectangle circle tool over the whole view in both polarities: true with its centre, and
    // whether it lies wholly in view (a cut one is fitted to part of its outline only).
    bool LocateCircle(double x, double y, double radius, double& foundX, double& foundY, bool& whole);

    // ==== Live overlay (app/overlay, app/recall: overlaymeasureui.cpp) ====
    // The template tool shown in image mode: 1 circle template, 2 rectangle template, else none.
    std::int32_t HandleMode = 0;
    TMyKz TemplateTool;
    // The stage position and the element list of the previous live frame: a change of either
    // refills LiveElements.
    TImgPoint LastFramePosition;
    TElementList::TMark LastFrameList;
    // Raised where LiveElements was changed between frames (an element added): the next frame
    // takes the list again whatever it holds.
    bool LiveElementsStale = false;
    bool ElementListChanged() const;

    // One live frame after the camera picture has arrived: LiveElements refilled when the stage
    // moved or the element list changed, the position stored in the calibration, the frame shown
    // (the grey one for a grey camera), the cross axis drawn at the lens centre with that frame's
    // grey level, the caller's own overlays (told whether the stage moved), then
    // DrawActiveMeasurement. True when the stage moved. The caller repaints the live image.
    bool DrawLiveFrame(const TImgPoint& stagePosition, TCrossAxis* crossAxis, TColor pickedColour,
                       bool usePickedColour, bool grayCamera = false,
                       const std::function<void(bool moved)>& beforeMeasurement = {});
    void DrawActiveMeasurement(TColor pickedColour, bool usePickedColour);
    bool IsElementVisible(TElement* element) const;

    // ---- Culling of the element layer (app/overlay: elementculling.cpp) ----
    // The element layer leaves out the entries of LiveElements whose element cannot reach the
    // live or the pick image, which changes no pixel of either; off, it projects every one.
    bool CullElements = true;
    // The stage box of what the element layer draws of an element, in millimetres, its bounds
    // rounded outward to floats (one beyond their range leaves the box unbounded).
    struct TElementBox {
        float MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
        bool Draws = true;    // false: the layer draws nothing of it
        bool Bounded = false; // false: no box can be told, the element is always drawn
        bool Labelled = false;
    };
    // Per list position, kept while the list's reshape count (TElementList::ReshapeRevision) and
    // the unit shown stay: the elements only grow at the end then, and the new ones are told.
    std::vector<TElementBox> ElementBoxes;
    bool ElementBoxesInch = false;
    // Where the next frame checks a slice of the kept boxes against their elements again.
    std::size_t NextBoxCheck = 0;
    // The list as the boxes were last brought to it.
    TElementList::TMark BoxedList;
    // The entries of LiveElements the layer draws.
    std::vector<std::uint32_t> DrawnElements;
    // LiveElements as DrawnElements was told for: its length alone while it names every element
    // in list order (as the live loop fills it), a copy only otherwise.
    struct TListedFor {
        std::size_t Count = 0;
        bool InOrder = true;
        std::vector<std::uint32_t> Copy;
        bool Same(const std::vector<std::uint32_t>& live) const;
        void Take(const std::vector<std::uint32_t>& live);
    };
    TListedFor DrawnFor;
    std::unique_ptr<TCalibrate> DrawnCalibration;
    int DrawnWidth = -1, DrawnHeight = -1;
    // Brings the boxes and DrawnElements up to the list, the calibration and the images.
    void UpdateCulling();
    bool UpdateElementBoxes();
    TElementBox ElementBoxOf(const TElement* element);
    bool BoxReachesView(const TElementBox& box) const;

    // ---- The element layer kept while what it is drawn from stays (elementlayerkey.cpp) ----
    // The pick image's clearing, the combination glyph, the elements and the combination crosses
    // are drawn afresh only when something they are drawn from has changed, else laid as kept on
    // the new camera frame: no pixel of either image changes. Off, they are drawn every frame.
    bool KeepElementLayer = true;
    tavro::TKeptLayer ElementLayer;
    tavro::TLayerKey ElementKey;
    // Everything the element layer reads besides the two images: the calibration, the unit, the
    // number format, the part frame, the mouse, the pick colour, the combination, and each drawn
    // element's index, kind and projected record.
    void WriteElementLayerKey(tavro::TLayerKey& key, TColor pickedColour, bool usePickedColour);
    void DrawElementPlane(TColor pickedColour, bool usePickedColour);
    // The records of the drawn elements, by position in the drawn list, projected once a frame so
    // that the key and the drawing read the same ones; monostate for a kind the layer does not
    // draw or an index that names no element.
    using TLayerRecord = std::variant<std::monostate, TImgLine, TImgCircle, TImgRect, TImgPoint, TImgArc,
                                      TImgEllipse, TImgBSpline, TImgPointGroup>;
    std::vector<TLayerRecord> DrawnRecords;
    void ProjectDrawnElements();

    void DrawPickCross(TImgPoint point);
    void DrawImgPointOn(TColor colour, TImage* image, TImgPoint point, std::uint8_t width);
    void DrawImgPoint(std::uint8_t width, TImgPoint point);
    void DrawCoordinateLabel(TImgPoint& point);
    void DrawDragRectangle(TImage* image);
    void DrawPointGroup(TImgPointGroup& group, TColor colour, TImage* image, std::uint8_t width);
    void DrawPointGroupRed(TImgPointGroup& group, std::uint8_t width);
    bool IsPointInImage(TImgPoint& point) const;
    void SetDrawPen(TImage* image, std::uint8_t width, TColor colour);

    // Elements as image records in stage millimetres (Inch display: times 25.4).
    TImgPoint ProjectPoint2D(const TPoint2D* point) const;
    TImgLine ProjectLine(const TLine* line) const;
    TImgLine ProjectRegressionLine(const TRegressionLine* line) const;
    TImgCircle ProjectCircle(const TCircle* circle) const;
    TImgRect ProjectRectangle(const TRectangle* rectangle) const;
    TImgArc ProjectArc(const TArc* arc) const;
    TImgEllipse ProjectEllipse(const TEllipse* ellipse) const;
    TImgBSpline ProjectBSpline(const TBSpline* spline) const;
    TImgPointGroup ProjectPoint2DCollect(const TPoint2DCollect* collection);

    // Snaps to a record's characteristic points within SnapDistance pixels taken as a stage
    // length by the calibration at each call, and the plane geometry they share.
    bool SnapToLine(const TImgPoint& probe, TImgLine line, TImgPoint& out) const;
    bool SnapToArc(const TImgPoint& probe, const TImgArc& arc, TImgPoint& out) const;
    bool SnapToCircle(const TImgPoint& probe, const TImgCircle& circle, TImgPoint& out) const;
    bool SnapToEllipse(const TImgPoint& probe, TImgEllipse ellipse, TImgPoint& out) const;
    // The snap distance in stage millimetres; 0 without a calibration.
    double SnapLength() const;
    static double PointDistance(const TImgPoint& a, const TImgPoint& b);
    static bool WeightedPoint(TImgPoint& out, const TImgPoint& p1, const TImgPoint& p2, double a, double b);
    static bool NormalSegment(const TImgPoint& p, const TImgLine& line, TImgLine& out, double d);

    // Each kind's plain form on the live image (own colours, hover mark, labels, dimensions) and
    // its On form in one colour and width on any image; records by value.
    void DrawLineArrowHeads(TImage* image, TImgLine& line, int size);
    void DrawRadiusArrowHeads(TImage* image, TImgLine& line, int size);
    void DrawImgLine(std::uint8_t width, TImgLine line);
    void DrawImgLineOn(TColor colour, TImage* image, TImgLine line, std::uint8_t width);
    void DrawImgRect(std::uint8_t width, TImgRect rect);
    void DrawImgRectOn(TColor colour, TImage* image, TImgRect rect, std::uint8_t width);
    void DrawImgBSpline(std::uint8_t width, TImgBSpline spline);
    void DrawImgBSplineOn(TColor colour, TImage* image, TImgBSpline spline, std::uint8_t width);
    void DrawImgCircle(std::uint8_t width, TImgCircle circle);
    void DrawImgCircleOn(TColor colour, TImage* image, TImgCircle circle, std::uint8_t width);
    void DrawImgArc(std::uint8_t width, TImgArc arc);
    void DrawImgArcOn(TColor colour, TImage* image, TImgArc arc, std::uint8_t width);
    void DrawImgEllipse(std::uint8_t width, TImgEllipse ellipse);
    void DrawImgEllipseOn(TColor colour, TImage* image, TImgEllipse ellipse, std::uint8_t width);
    // The rectangle and object tools' layer (lock points, drag outline, the code-9 circle) and the
    // calibration marks, drawn every frame in every mode.
    void DrawObjectToolLayer();
    // The edge-picking tools' points (codes 19 to 24) and the working line of code 20.
    void DrawPickToolLayer();
    void DrawCalibrationMarks();
    // Every element LiveElements names on the live image (plain form, 5 px when it is the picked
    // colour's) and into the pick image in the colour of its index.
    void DrawElementLayer(TColor pickedColour, bool usePickedColour);
    // While the combination holds exactly one pick: the element's number at (100, 100) of the live
    // image and a small glyph of its kind there, also into the pick image in colour n (the element
    // count, no element's colour), 5 px wide on the live image when that colour is the picked one.
    void DrawCombineElements(TColor pickedColour, bool usePickedColour);
    // The points of the last combination's two point lists as red crosses, the first list first,
    // on the live image only.
    void DrawCombinationCrosses();
    // ==== end of live overlay ====

    // ==== Element recall (app/recall: recallmeasureui.cpp) ====
    // Picks as the main window gathers them; FinishCombination empties the list.
    std::vector<TSelectObjectID> SelectedObjects;

    // A pick of the element at the index (pick point in stage millimetres) joins the combination
    // collection as its image record: points, lines (a regression line as a plain line), circles,
    // arcs, ellipses and point collections. Any other index or kind holds nothing.
    void AddElementToCombination(std::int32_t elementIndex, bool originPick, TImgPoint pickPoint);
    // Two held picks: the same element twice goes to RecallPickedPoint, two elements are merged
    // and a point, line, circle or arc answer joins the set. The snap distance is refreshed first
    // and the collection is empty afterwards, whatever the path.
    void FinishCombination();
    // The same element picked twice: the first pick chooses which recall mark toggles, or, at a
    // line's midpoint, adds a point there with its mark on. Held picks that are not two picks of
    // one listed element change nothing. Every held pick is dropped.
    void RecallPickedPoint();
    // The first held pick becomes the part origin: a point's position, a curve's centre, a line's
    // snapped end or middle, or, picked away from them, the current frame point turned along the
    // line (a line without direction changes nothing). The collection is empty afterwards.
    void SetOriginFromSelection();

private:
    // The stage position: X, Y, Z read from the stage, each rounded to single precision; the
    // calibration's current position when there is no stage.
    TImgPoint ReadStagePoint() const;
    // Writes the image tool code and the three engine switches.
    void SelectImageTool(std::int8_t code, bool binarise, bool pick, bool interactive);
    // The same for an interactive tool (25 to 31), resetting that tool after the code is written.
    void SelectInteractiveTool(std::int8_t code);
    void StartCalibration(std::uint8_t method);
    // Whether image input is active and the Shift key up; stage-point input the same way.
    bool ImageInputActive() const;
    bool StageInputActive() const;
    // The pixel point taken by a left press, mapped to the stage.
    TImgPoint TakenPoint(int x, int y) const;

    // ---- Recall steps ----
    // The element's image record by its type name for the seven picked kinds; null otherwise.
    std::unique_ptr<TImageElement> PickRecord(const TElement& element);
    // The part origin from one held pick, when it names an element that gives one.
    void SetOriginFromPick(const TCombineElement& pick);
    // The mark the first pick of an element picked twice chooses, by the element's kind.
    void ToggleRecallMark(TElement& element, const TImgPoint& pick);
    // A point at the line's midpoint, its mark on; its index enters LiveElements.
    void AddMidpointElement(const TImgLine& line);
    // The pedal path of modes 0 to 15: the measuring set's own stage-point input.
    void FeedStageInput(int x, int y);

    // ---- Recording steps ----
    // Notes an event of the live image while the document learns: a press after a recorded
    // measurement starts the next one. The entry points hold a scope while they run, so the
    // set's request for a step comes from a measurement of this object.
    void NoteEvent(std::uint8_t kind, int x, int y, TShiftState shift, TMouseButton button);
    class TEventScope {
    public:
        TEventScope(TMeasureUI& owner, std::uint8_t kind, int x, int y, TShiftState shift,
                    TMouseButton button);
        ~TEventScope();
        TEventScope(const TEventScope&) = delete;
        TEventScope& operator=(const TEventScope&) = delete;

    private:
        TMeasureUI& owner_;
    };
    bool Recording() const;
    int eventDepth_ = 0;
    bool replaying_ = false;
    // The gesture's events went into a step; the elements it gave so far.
    bool gestureTaken_ = false;
    int gestureResults_ = 0;

    // ---- Release steps ----
    // The rectangle and object tools (codes 1 to 11) on the finished drag rectangle.
    void FinishBinariseTool(int x, int y, int dragDistance);
    // Step E: the engine binarises the colour frame inside the drag rectangle and runs the tool.
    // False, nothing run, without a frame.
    bool RunEngineOnDrag(int x, int y);
    // Codes 1 and 7: one group of every SamplingStep-th found point, all mapped.
    void AddSampledPointGroup();
    // Codes 2 and 8: one regression line per line found, its line mapped.
    void AddRegressionLines();
    // Codes 5 and 6 (and 9, 10): while the stage calibration collects, the first result's centre
    // seen at the current stage position becomes a calibration point. True when collecting.
    bool CollectCalibrationPoint(const TImgPoint* firstCentre);
    // Code 9 while the lens-centre or zoom-ratio flow runs: true when a flow took the release.
    bool OpticalCalibrationRelease();
    void LensCentreRelease();
    // The four sightings fix a lens centre inside the view; LenCenter is kept otherwise.
    bool ComputeLensCentre();
    void ZoomRatioRelease();
    // The twelfth section: the calibration takes the sections, or refuses radii that are not
    // positive finite numbers.
    void CompleteZoomRatio();
    void FinishInteractiveTool(int x, int y, TMouseButton button);
    // The right-press fit of the edge-picking tools 20 to 24.
    void FitPickedPoints();
};
