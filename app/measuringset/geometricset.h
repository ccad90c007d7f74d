#pragma once
// The measuring set: the part's element list, the working instances in which measurements are
// computed, the part coordinate system, and the controls on which the part is shown. Every image
// tool, stage-point measurement and construction adds its element here.

#include "arc.h"
#include "bspline.h"
#include "circle.h"
#include "circlecenterlinedis.h"
#include "circlelinecrosspoints.h"
#include "depth.h"
#include "element.h"
#include "ellipse.h"
#include "grid.h"
#include "imagerecords.h"
#include "line.h"
#include "matrix.h"
#include "methodinspection.h"
#include "middlepointline.h"
#include "middleseparateline.h"
#include "parallelline.h"
#include "point2d.h"
#include "point2dcollect.h"
#include "pointlinedis.h"
#include "rectangle.h"
#include "regressionline.h"
#include "elementlist.h"
#include "resourcereturnmanager.h"
#include "shiftstate.h"
#include "tangentlines.h"
#include "twocirclecenterdis.h"
#include "twocirclecrosspoints.h"
#include "twolinecrosspoint.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TImage;
class TReadProgress;
class TStringGrid;
class TControl;
class TTreeView;
class TTreeNode;
class TScrollBox;
class TCalibrate;
class TSpcSeam;
class TQuantityPublisher;
class TDistanceMethodSeam;
namespace tavro::office {
class Table;
class Sheet;
struct ReportPicture;
}

// Position cross state, shared by every set: the next cross is drawn without erasing a previous
// one. Fits, zooms and Clear set it; drawing a cross clears it.
extern bool CrossReset;

class TGeometricSet {
    // The construction tools' shared pick steps.
    friend class TPicking;

public:
    // Measure modes outside the construction tools (0 to 19) and the coordinate tools (1002 to
    // 1010).
    static constexpr std::int16_t IdleMode = 1000;
    static constexpr std::int16_t BoundMode = 1001;

    // Image-result work records: the point inputs of the element classes fill the record of their
    // kind with a finished result and hand it to AddImageElement.
    TImgPoint WorkImgPoint;
    TImgLine WorkImgLine;
    TImgCircle WorkImgCircle;
    TImgEllipse WorkImgEllipse;
    TImgPointGroup WorkImgPointGroup;
    TImgRegressionLine WorkImgRegressionLine;
    TImgBSpline WorkImgBSpline;
    TImgRect WorkImgRect;

    // Working instances: measurements and constructions are computed in them, new elements are
    // created through them, and they are never listed. They keep what the last computation left.
    TPoint2D WorkPoint2D;
    TLine WorkLine;
    TCircle WorkCircle;
    TEllipse WorkEllipse;
    TArc WorkArc;
    TTwoCircleCenterDis WorkTwoCircleCenterDis;
    TMiddlePointLine WorkMiddlePointLine;
    TTwoLineCrossPoint WorkTwoLineCrossPoint;
    TPointLineDis WorkPointLineDis;
    TCircleCenterLineDis WorkCircleCenterLineDis;
    TCircleLineCrossPoints WorkCircleLineCrossPoints;
    TTwoCircleCrossPoints WorkTwoCircleCrossPoints;
    TPointCircleTangentLine WorkPointCircleTangentLine;
    TMiddleSeparateLine WorkMiddleSeparateLine;
    TRegressionLine WorkRegressionLine;
    TBSpline WorkBSpline;
    TPoint2DCollect WorkPoint2DCollect;
    TParallelLine WorkParallelLine;
    TTwoCircleTangentLine WorkTwoCircleTangentLine;
    TDepth WorkDepth;
    TRectangle WorkRectangle;

    // Groups of deleted elements, newest last; it owns them.
    TResourceReturnManager UndoStack;
    // Which quantities the result grid shows.
    OutputQuantityFlags OutputFlags;
    // Work elements of the position cross.
    TPoint2D PositionPoint;
    TLine PositionArmX;
    TLine PositionArmY;
    // Work lines of the coordinate tools (and, for WorkLineB, of the width tool).
    TLine WorkLineB;
    TLine WorkLineA;

    // The part coordinate system and the element drawing's frame.
    TGrid Grid;
    // Box of all elements at the last view fit, and the last zoom window (real coordinates, Y
    // upward: top is the larger Y).
    TRealRect Extent;
    TRealRect ZoomWindow;
    // The part: index + 1 is an element's number on screen.
    TElementList Elements;
    // Points collected for the element being measured or constructed.
    std::vector<TPoint2D> InputPoints;
    // InputPoints hold picks of the part's elements, in the list's unit, rather than stage points
    // in machine millimetres: a unit switch converts them with the list.
    bool InputPointsPicked = false;
    // 0 to 19 construction tools, 1000 idle, 1001 after Init, 1002 to 1010 coordinate tools. A set
    // never bound runs no tool.
    std::int16_t MeasureMode = IdleMode;
    // What a left-button drag on the drawing does: 0 nothing, 4 zoom window, 5 selection window.
    std::uint8_t DragAction = 0;
    // A rubber band is being dragged.
    bool BandActive = false;
    // ProjectFileName names the open project.
    bool ProjectNamed = false;
    // A selection window was opened and its marks may be on the drawing.
    bool SelectionShown = false;
    // The drawing's size when Init ran.
    int BaseWidth = 0;
    int BaseHeight = 0;
    // Pen width of every element in the hit map.
    int HitPenWidth = 10;
    // Coordinates and lengths held in inches rather than millimetres.
    bool InchUnits = false;
    // 0 automatic fit, 1 enlarged drawing, 2 window fitted into the base-size drawing.
    std::uint8_t ZoomState = 0;
    // List index of the current element.
    int Current = 0;
    // List index of the element whose result the grid shows.
    int ShownIndex = 0;
    // Results shown so far, and the list index of the last (every change of the part ends in
    // one): what keeps copies of the elements' texts looks at that element again.
    std::uint64_t ResultsShown = 0;
    int LastResultIndex = -1;
    // List indices caught by the selection window, ascending, each once.
    std::vector<int> Selection;
    // The normalised selection window in drawing pixels.
    TRect SelectRect;
    // One node per element, in list order (null where no tree is bound).
    std::vector<TTreeNode*> TreeNodes;
    // The folder of the program's own files (the machine folder), with a trailing separator, and
    // its "Image/" folder.
    std::string ProgramFolder;
    std::string ImageFolder;
    std::string ProjectFileName;
    // The last stage position given to the position cross.
    TImgPoint LastPosition;
    // The main window's measurement document.
    TStepRecorder* Document = nullptr;
    // The step the construction and coordinate tools fill in the document's learning state and
    // commit to the document. A tool that records appends its element(s), calls CommitNewElement
    // after each, fills RecordStep's Kind and PointTable and hands it to the document's
    // CommitStep (commitelement.cpp).
    TAutoMethodInspection RecordStep;
    // Where CommitNewElement put the element it committed last, and that element.
    int CommittedIndex = -1;
    TElement* CommittedElement = nullptr;
    // The elements committed since the document stored its last step, in commit order; the
    // document's CommitStep finds a step's products here and empties the list.
    std::vector<TElement*> PendingCommits;
    // The measuring interaction, which gives the step of an image element it measured while the
    // document records; null: image elements record no step of their own.
    TImageStepSource* ImageSteps = nullptr;

    // The main window's controls; any may be null, and the set never frees them.
    TImage* DrawingImage = nullptr;
    // Each element drawn in the colour of its list index, white where there is none.
    TImage* HitMapImage = nullptr;
    TTreeView* TreeView = nullptr;
    TTreeView* XTreeView = nullptr; // receives the element nodes
    // Set by the main window itself, not by Init.
    TImage* BWImage = nullptr;
    TImage* PlotImage = nullptr;
    // Shows the picking prompt.
    TControl* StatusControl = nullptr;
    TStringGrid* ResultGrid = nullptr;
    TControl* ResultCaption = nullptr;
    TScrollBox* ViewScrollBox = nullptr;
    TImage* ReportImage = nullptr;
    // Which part the list holds: every Clear (a new part, a project read, a run's start) makes a
    // new one, so a part program knows whether the part is still the one its steps made.
    std::uint64_t PartSerial = 1;
    // A DXF import is adding elements: their values are taken in the set's unit as they come.
    bool ImportingDxf = false;

    TGeometricSet() = default;
    TGeometricSet(const TGeometricSet&) = delete;
    TGeometricSet& operator=(const TGeometricSet&) = delete;

    // Binds the set to its controls (any may be null), clears both images and puts the machine
    // origin at the drawing's centre.
    void Init(TControl* status, TImage* drawing, TImage* hitMap, TTreeView* tree, TTreeView* xtree,
              TStringGrid* resultGrid, TControl* resultCaption, TScrollBox* scrollBox, TImage* reportImage);
    // Empties the part: list, undo groups, trees, views and the input under way. The part frame,
    // the drawn origin, the measure mode, the unit, the zoom state, the flags and the file names
    // stay.
    void Clear();
    // Room for this many elements more in the list, its tree nodes and the element tree, made at
    // once: a part whose size is known grows its lists without slack or copies.
    void ReserveElements(std::size_t count);
    // The machine origin at the drawing's centre, at the current scale.
    void ResetCoordinateSystem();
    // Drawing black, hit map white, both over the drawing's current size.
    void ClearViews();
    // PlotImage black, BWImage white, each over its own size.
    void ClearPointPlots();
    // Clears the pick progress of the constructed working instances.
    void ResetPickStates();

    // Turns an image result (real coordinates in millimetres) into a new element of the matching
    // class, appended, drawn and shown as the current element; while the document records, it is
    // committed instead (CommitNewElement), which in insert mode moves it among the steps. False,
    // with nothing added, for a record of an unknown kind, of the wrong class for its name, or
    // with a value that is not finite.
    bool AddImageElement(TImageElement& record);
    // Where the element that AddImageElement took last stands.
    int AddedIndex() const;
    // After one element was appended: the view refits in automatic fit, the element becomes
    // current, gets its tree node, shows its result and enters the hit map.
    void ShowNewElement();
    // The last element becomes current, gets its node (ticked when checked) and fills the result
    // grid.
    void SelectLastElement();
    // The last element becomes current and gets its node; its number goes on the canvas given
    // (none while a load leaves all drawing to its end).
    void ListLastElement(TCanvas* canvas);
    // Empties every result row below the heading and the caption.
    void ClearResultGrid();

    // The project file (".kdp"): the unit flag, then every element's text form. The file is
    // replaced only when every line was written; otherwise the operator is told, the old file
    // stays and the result is false. Every verdict is judged first (the file keeps them); the set
    // does not change otherwise.
    bool SaveToFile(const std::string& fileName);
    // Replaces the part by the file's elements and takes the file's unit. A malformed value or an
    // unknown word ends the reading: the elements completed before it stay, the one being read is
    // dropped, the operator is told the line, and the project is left unnamed so that a plain
    // Save cannot overwrite the part of the file not read. False then, or when the file cannot be
    // read. The caller names the project only after a true result. The views are drawn once, for
    // the part as read (fitted, or at the kept scale when it cannot be fitted). A progress given
    // is told how far the read has come and that it ended, before the operator is told anything.
    bool LoadFromFile(const std::string& fileName, TReadProgress* progress = nullptr);
    // The elements the DXF writer supports, in part coordinates when local (their local positions
    // recomputed first), else in machine coordinates; replaced only when fully written. False
    // without a registered writer or when the file could not be written (the operator is told).
    bool ExportDxf(const std::string& fileName, bool local);

    // Element reports (wordreport.cpp). The picture of the part: the drawing's size, white, the
    // axes and every element, ticked or not, with its number, each as its flag says; saved as
    // "Insp.bmp" in the machine folder. Returns the path; throws TReportFileError when it cannot
    // be written.
    std::string SaveReportImage();
    // The Word report's table rows: the header and every reported quantity of the ticked elements.
    int CountWordTableRows() const;
    // One cell of the table, counted from 1; a cell outside the table throws.
    static void WriteWordCell(tavro::office::Table& table, int row, int column, const std::string& text);
    static void SetWordCellFontSize(tavro::office::Table& table, int row, int column, int size);
    // A value row (or, inDegMinSec, an angle row in degrees, minutes and seconds) on row, which
    // then moves on by one.
    static void WriteWordValueRow(int& row, tavro::office::Table& table, const TStandardValue_Tolerance& record,
                                  const std::string& label, double value, bool inDegMinSec);
    // A geometric tolerance row; with needsDatum only the label while the record has no datum.
    static void WriteWordTextRow(int& row, tavro::office::Table& table, const TStandardValue_Tolerance& record,
                                 const std::string& label, bool needsDatum);
    // The inspection report as a new document in the reports folder, opened for the operator.
    // False, after telling the operator, when it could not be made.
    bool ExportWordReport();
    // The report picture saved and loaded for a report; false after telling the operator.
    bool ReportPictureFor(tavro::office::ReportPicture& picture);

    // Excel reports (excelreports.cpp), new workbooks in the reports folder opened for the
    // operator; false, after telling the operator, when one could not be made. The table: every
    // element on its own row, its kind's columns filled; the list: the Word report's rows.
    bool ExportExcelTable();
    bool ExportExcelList();
    // The cell of column letters and row (from 1): a text that reads as a number becomes that
    // number in a format showing the same digits, as typing it would.
    static void WriteExcelCell(tavro::office::Sheet& sheet, int row, const std::string& column,
                               const std::string& text);
    // A value row (inDegMinSec: an angle row in degrees, minutes and seconds) and a geometric
    // tolerance row of the list in B to G of row, which then moves on by one.
    static void WriteExcelValueRow(int& row, tavro::office::Sheet& sheet, const TStandardValue_Tolerance& record,
                                   const std::string& label, double value, bool inDegMinSec);
    static void WriteExcelGeometricRow(int& row, tavro::office::Sheet& sheet, const TStandardValue_Tolerance& record,
                                       const std::string& label, bool needsDatum);

    // The element at a list index from a pick, a tree, a file or a caller; null for any index
    // that names no element.
    TElement* ElementAt(int index) const;
    // The drawing's current size; without a drawing, the set's drawing size.
    int DrawingWidth() const;
    int DrawingHeight() const;

    // The document records steps: its learning state is on in mode 1.
    bool IsRecording() const;
    // Commits the element just appended for the step being recorded. In the document's insert
    // mode it moves to the element position after the elements of the steps up to the current
    // one (and after the step's elements committed before it), and every stored element index
    // at or after it moves up by one; otherwise it stays last and becomes the current element.
    void CommitNewElement();
    // The step of the image element just committed, when the measurement that gave it has one.
    void RecordImageStep();

    // Output quantities by name (quantities.cpp). Each routine takes the element at the index,
    // accepts it when it is of the routine's class or derived from it, and posts the value of
    // the quantity named exactly so (letter case included) to the SPC item; anything else posts
    // nothing.
    // The SPC window's items, and where a posted value is also published; null: nowhere.
    TSpcSeam* SpcItems = nullptr;
    TQuantityPublisher* Publisher = nullptr;
    // The value of the quantity named exactly so of the element at the index, as the posts read
    // it; none for an element without that quantity.
    std::optional<double> QuantityValue(int elementIndex, const std::string& name) const;
    void PostPoint2DQuantity(int elementIndex, int spcIndex, std::string name);
    void PostLineQuantity(int elementIndex, int spcIndex, std::string name);
    void PostDepthQuantity(int elementIndex, int spcIndex, std::string name);
    void PostRectangleQuantity(int elementIndex, int spcIndex, std::string name);
    void PostCircleQuantity(int elementIndex, int spcIndex, std::string name);
    void PostArcQuantity(int elementIndex, int spcIndex, std::string name);
    void PostEllipseQuantity(int elementIndex, int spcIndex, std::string name);
    void PostTwoLineCrossPointQuantity(int elementIndex, int spcIndex, std::string name);
    void PostRegressionLineQuantity(int elementIndex, int spcIndex, std::string name);
    void PostParallelLineQuantity(int elementIndex, int spcIndex, std::string name);
    // Adds the value to the SPC item (its analysis refreshed when a subgroup completes), publishes
    // it, then refreshes the data grid and the item's row. An index that names no item posts
    // nothing.
    void PostQuantityValue(int spcIndex, double value);

    // Manual element input (manualinput.cpp): typed part coordinates in the set's unit enter the
    // part as the image result of a measurement would. Z is not used. False, with nothing added,
    // for a value that is not finite or a negative radius.
    bool AddManualPoint(double x, double y, double z);
    bool AddManualLine(double x1, double y1, double z1, double x2, double y2, double z2);
    bool AddManualCircle(double x, double y, double z, double radius);

    // ---- View, type names, selection, deletion and undo (drawingview.cpp, typenames.cpp,
    // selection.cpp, undo.cpp) ----

    // The scale and size of this set's drawing. The element model reads them from its globals
    // (PixelSize, ImageWidth, ImageHeight), which both sets would otherwise overwrite: each public
    // operation installs the set's own values there for its duration (TViewScope) and keeps what
    // it changed. Callers that convert or draw the set's elements themselves open a scope too.
    struct TSetView {
        double PixelSize = 1.0;
        int ImageWidth = 495;
        int ImageHeight = 414;
    };
    TSetView View;
    class TViewScope {
    public:
        explicit TViewScope(TGeometricSet& set);
        ~TViewScope();
        TViewScope(const TViewScope&) = delete;
        TViewScope& operator=(const TViewScope&) = delete;

    private:
        TGeometricSet& set_;
        bool outer_; // an operation called from another of the same set installs nothing
        TSetView saved_;
        long long pictureKey_ = 0; // the drawing as the outermost operation found it
    };

    // One drawing per user action. While a batch lives, elements added (and lists reordered,
    // views refitted or redrawn) are listed and placed at once but drawn only when the set's
    // outermost batch ends: one fit in automatic fit (else one redraw at the kept scale), the
    // trees rebuilt once when an insertion reordered them, the last element's result filled
    // once. A DXF import, a project load and a program run each hold one around their adds:
    //     const TGeometricSet::TDrawingBatch batch(set);
    // Batches nest; the outermost one draws.
    class TDrawingBatch {
    public:
        explicit TDrawingBatch(TGeometricSet& set);
        ~TDrawingBatch();
        TDrawingBatch(const TDrawingBatch&) = delete;
        TDrawingBatch& operator=(const TDrawingBatch&) = delete;

    private:
        TGeometricSet& set_;
        TViewScope scope_; // last to end: it tells the picture's change once the batch has drawn
    };
    bool InBatch() const { return batch_.Depth > 0; }
    // The one path for "the drawing's picture changed": called once at the end of the outermost
    // operation of the set (or batch) whose drawing or hit map was drawn on, resized or cleared.
    // The window that shows the drawing repaints it here. Null: nobody to tell.
    std::function<void()> PictureChanged;
    // Told the elements drawn so far while the whole part is drawn (a project load shows it as
    // its progress). Null: nobody to tell.
    std::function<void(std::size_t drawn)> DrawnSoFar;
    // Appends an element already placed in pixels, drawn on the canvas given (the drawing's, or
    // null for none) unless a batch holds the drawing. A position cross on the drawing is taken
    // off first, so the not-xor cross never marks the new element. ShowNewElement then shows it.
    void AppendNewElement(std::unique_ptr<TElement> element, TCanvas* canvas);

    // Fits the view to all elements at 1.1 times the tight scale, centred; an empty list gets the
    // base size and clear views. A part whose box is a point, or that would place the drawing's
    // origin or size beyond the pixel range, keeps the scale it had. True when the views were
    // drawn afresh (or cleared, for an empty list); false when they were left as they were.
    bool FitView();
    void RefitIfAuto();
    // Extent and a new pixel size from the elements' boxes (turned into a rotated part frame);
    // false, with the pixel size unchanged, for an empty list or a degenerate box.
    bool ComputeExtent();
    void ComputeRawExtent();
    // Image origin and drawn origin so that the box's centre lies at the base-size centre; false,
    // with nothing changed, when the origin pixel would leave the int range.
    bool CentreViewOn(const TRealRect& box);
    // False when its FitBox refuses.
    bool WidenView();
    // Pixel size so that the box fits the drawing, centred on it, redrawn; false, with nothing
    // changed, for a degenerate box or one that cannot be placed.
    bool FitBox(const TRealRect& box);
    // Finishes a zoom window dragged from Grid's drag start to its drag end.
    void ZoomToWindow();
    bool WindowToScale();
    void ResizeView(int width, int height);
    void RestoreViewSize();
    // False, with nothing changed, when the origin pixel would leave the int range.
    bool PlaceOriginFromImageOrigin();
    void ScrollToWindow();
    // Both views again from the list: the drawing with axes, numbers and elements, and the hit map.
    void RedrawAll();
    // The last element into the hit map.
    void DrawLastElement();
    // The angle dialog's set: the sector under (x, y) in the hit map chooses the crossing point's
    // reported angle.
    void ChooseCrossAngle(int button, int x, int y);
    // The stage position's cross on the drawing in not-xor, erasing the previous one.
    void DrawPositionCross(TImgPoint position);

    // The element's type in the interface language; empty for an index that names no element or
    // a type without a text.
    std::string GetElementTypeText(int index) const;

    // Datum records of the other elements that referred to list index deleted: cleared when they
    // named it, moved down and evaluated again when they named a later element.
    void FixDatumReferences(int deleted);
    void DeleteCurrentElement();
    void DeleteSelectedElements();
    void DeleteSelectedNode();
    // Undo of the newest deletion: its elements return to the places they had, then the view fits.
    void RestoreDeleted();
    // Datum references at or after the list index move up by one (an element goes back there).
    void MakeRoomAt(int place);

    void NormaliseSelectRect();
    void SelectInWindow();
    bool IsSelected(int index) const;
    void ClearSelection();
    void SelectByTreeNode();
    // 38 up, 40 down.
    void MoveSelectionByKey(std::uint16_t& key);
    // The current (the last) element judged again and its result shown; then ResultShown runs.
    void ShowSelectedResult();
    void ShowLastResult();
    // Runs after the set has shown an element's result, which every change of the part ends in:
    // the main window refreshes the tolerance dialog through it, so it never shows a verdict
    // behind the result table's.
    std::function<void()> ResultShown;

    // ---- Verdicts (verdicts.cpp) ----
    // The element at the index judged again: its datums and itself brought into the part frame,
    // then every record judged by the one rule of shownvalue.h (TElement::EvaluateTolerances).
    // Nothing for an index that names no element. Whatever shows or writes a verdict judges
    // first, so verdicts follow every change of values, frame, unit or display digits.
    void JudgeTolerances(int index);
    // Every element of the part: the reports, the project file and a run's results.
    void JudgeAllTolerances();
    void RebuildTrees();
    void RefreshTrees();
    void ShowNewDepth();

    // Every element, every undo group, the grid's origins and offsets, the view's frame and the
    // inputs a tool holds between picks to the other unit; then the result and a fit. Stage points
    // of an input under way stay in machine millimetres.
    void ToggleInchUnits();
    void ConvertAllToInch();
    void ConvertAllToMillimetre();
    // Local positions of every element in the current part frame.
    void ApplyCoordinateSystem();

private:
    // Inside a scope, the globals hold this set's view.
    int viewDepth_ = 0;
    // What a batch left to its end: a refit in automatic fit (else a redraw), a redraw, the
    // trees rebuilt, the last element's result shown.
    struct TBatchState {
        int Depth = 0;
        bool Refit = false;
        bool Redraw = false;
        bool Trees = false;
        bool Result = false;
    };
    TBatchState batch_;
    void FinishBatch();
    // The picture of the last fit, while nothing but appends inside its box changed it: an
    // element appended there is drawn alone, since a fit would give the very same view.
    struct TFittedView {
        bool Valid = false;
        std::size_t Count = 0;
        const TElement* Last = nullptr;
        TRealRect Raw; // the elements' box the fit was made for, before a frame's turn
        double PixelSize = 0.0, OriginX = 0.0, OriginY = 0.0, Angle = 0.0;
        TPoint OriginPixel;
        int Width = 0, Height = 0;
        bool Rotated = false, Inch = false;
    };
    TFittedView fitted_;
    bool fitting_ = false;
    TRealRect rawExtent_;
    void NoteFittedView();
    // True, and the fit's record moved on, when the last element was appended inside the fitted
    // view's box with nothing else changed since the fit.
    bool ExtendsFittedView();
    // After the list was reordered or changed in place: a refit in automatic fit, else a redraw
    // at the kept scale (at the batch's end inside one).
    void RefreshView();
    // The position cross taken off the drawing, so that what is drawn next is not xor-marked.
    void ErasePositionCross();
    void ConvertAllUnits(bool toInch);
    // What the construction and frame tools hold between picks, all taken from the list.
    std::vector<TElement*> HeldInputs();
    // Moves the element at index into group, its datum records holding their datum by pointer.
    void MoveToGroup(int index, TResourceVector& group);
    void RelabelNodes();
    // The element's result, judged as of now, in the grid; then ResultShown. False for an index
    // that names no element (the grid is left empty).
    bool ShowResultOf(int index);
    // The current element in magenta on the drawing.
    void HighlightCurrent();
    void MovePickToCurrent();
    // The first list index whose node is selected in either tree, or -1.
    int SelectedNodeIndex() const;
    // ---- end of view, type names, selection, deletion and undo ----

private:
    TCanvas* DrawingCanvas() const;

    // ---- Measure modes, picks, the construction tools' entry points and the part frame ----
public:
    // The mode a right-button pick feeds; writes the picking prompt of modes 0 to 19 and always
    // empties the input under way (InputPoints, the tools' pick states, PointsTaken).
    void SetMeasureMode(std::int16_t mode);
    // A press on the drawing (button 0 left, 1 right, 2 middle): left starts the drag action's
    // band and shows the current element's result; right runs the tool of the mode while the
    // list is not empty.
    void RunMeasureMode(std::uint8_t button, int x, int y);
    // Pointing (the element under the mouse becomes current and picked, highlighted in magenta)
    // and the rubber band of the drag action.
    void DrawingMouseMove(TShiftState shift, int x, int y);
    // The left-button release that ends a zoom or selection band.
    void DrawingMouseUp(std::uint8_t button, TShiftState shift, int x, int y);
    void StartZoomBand(int x, int y);
    void StartSelectBand(int x, int y);
    // The list index drawn in the hit map at a drawing pixel; -1 for none (white, off the map, no
    // hit map, or a colour that names no element).
    int HitIndexAt(int x, int y) const;

    // A stage point (a live-image pixel and the calibration that maps it) fed to the working
    // element; the prompt shows the points taken.
    void StagePointToPoint(int pixelX, int pixelY, TCalibrate* calibration);
    void StagePointToLine(int pixelX, int pixelY, TCalibrate* calibration);
    void StagePointToEllipse(int pixelX, int pixelY, TCalibrate* calibration);
    void StagePointToArc(int pixelX, int pixelY, TCalibrate* calibration);
    void StagePointToCircle(int pixelX, int pixelY, TCalibrate* calibration);

    // What a construction mode's tool button does besides choosing the mode: the points needed it
    // presets (0: none) and its status bar text. Null for other modes.
    struct TToolButton {
        int Preset;
        int StatusText;
    };
    static const TToolButton* ToolButton(std::int16_t mode);
    // "taken/needed" followed by the suffix, as every picking prompt reads.
    static std::string Prompt(long long taken, long long needed, const char* suffix);

    // The elements a tool appended from points for its first and second input, found again only
    // while listed (deleted and restored by undo, it is the same element); emptied with the
    // tools' pick states.
    std::array<const TElement*, 2> MadeInputs{};
    // The made input of the slot when it is listed and of class T; null otherwise.
    template <class T> T* FindMadeInput(std::size_t slot) const {
        const TElement* made = MadeInputs.at(slot);
        if (!made) return nullptr;
        for (const std::unique_ptr<TElement>& element : Elements)
            if (element.get() == made) return dynamic_cast<T*>(element.get());
        return nullptr;
    }
    // The distance dialog of the two distance tools; null: each keeps its last method.
    TDistanceMethodSeam* DistanceDialog = nullptr;
    // Whether constructions are recorded as learning steps of the measurement document: while it
    // records (IsRecording), never without a document.
    bool RecordsConstructions() const;

    // The construction tools of modes 0 to 19, each run on one pick at drawing pixel (x, y).
    void ConstructPoint(int x, int y);
    void ConstructLine(int x, int y);
    void ConstructCircle(int x, int y);
    void ConstructRectangle(int x, int y);
    void ConstructEllipse(int x, int y);
    void ConstructLineMidPoint(int x, int y);
    void ConstructCenterToCenterDistance(int x, int y);
    void ConstructTwoLineCrossPoint(int x, int y);
    void ConstructPointLineDistance(int x, int y);
    void ConstructCenterToLineDistance(int x, int y);
    void ConstructCircleAndLineIntersection(int x, int y);
    void ConstructCirclesIntersection(int x, int y);
    void ConstructCentralLine(int x, int y);
    void ConstructPointCircleTangentLines(int x, int y);
    void ConstructRegressionLine(int x, int y);
    void ConstructArc(int x, int y);
    void ConstructBSpline(int x, int y);
    void ConstructPointGroup(int x, int y);
    void ConstructWidth(int x, int y);
    void ConstructTwoCircleTangentLine(int x, int y);

    // The coordinate tools of modes 1002 to 1010, each run on one pick at drawing pixel (x, y);
    // (-1, -1) takes a picked line's ends in turn. The last pick installs the frame and brings
    // every element into it.
    void TranslateCoordinateTool(int x, int y);
    void RotateCoordinateTool(int x, int y);
    void PointLineTransform1Tool(int x, int y);
    void TwoPointsMidpointTool(int x, int y);
    void PointLineTransform2Tool(int x, int y);
    void TwoLinesIntersectionTool(int x, int y);
    void TwoPointsFormXTool(int x, int y);
    void TwoPointsFormYTool(int x, int y);
    void RePanTool(int x, int y);

    // What a coordinate command does to the set before its tool runs (mode 1002 to 1010): the
    // local origin placed at the drawn origin when the command's frame kind is new, the frame-kind
    // flags and the mode, the offset record (modes 1004 to 1009, when given), and the input under
    // way emptied.
    void StartCoordinateCommand(std::int16_t mode, const TCoordinateSetup* offset = nullptr);
    // Back to the machine frame: idle mode, no frame kind, angle 0, the view reset, the input and
    // both pick counters emptied.
    void ReturnToMachineFrame();

    // The part origin in machine coordinates and the frame angle.
    void GetRotatedOrigin(TImgPoint& origin, double& angle) const;
    // Installs a rotated and translated frame with its origin at machine (x, y) (shifted by the
    // offset record's X and Y) and the given angle, and brings every element into it. Values that
    // are not finite change nothing.
    void SetPartOrigin(double x, double y, double angle);
    // The same with the part X axis pointing from (x1, y1) to (x2, y2).
    void SetPartOriginFromLine(double x, double y, double x1, double y1, double x2, double y2);
    // Part to machine coordinates for a row vector [u, v, 1].
    Matrix GetFrameMatrix() const;
    // Converts a pending rotated origin at once, so local coordinates and the frame calls are
    // right even when the view does not move the drawn origin.
    void ConvertPendingOrigin();

private:
    // The prompt "0/<picks><suffix>" of a construction mode; empty for other modes.
    static std::string StartPrompt(std::int16_t mode);
    void SetPrompt(const std::string& text);
    void StartBand(int x, int y);
    // One stage point counted in PointsTaken and fed to a working element that needs needed.
    void FeedStagePoint(TElement& work, int needed, int pixelX, int pixelY, TCalibrate* calibration);
    void DrawBand(const TPoint& corner);
    // The point a coordinate tool's pick gives; false for a refused pick and for a picked index
    // that names no element. lineEnd (0 start, 1 end) is the end a picked line gives for the
    // position (-1, -1).
    bool TakeFramePick(int x, int y, int lineEnd, TPoint2D& pick) const;
    // Modes 1004 to 1009: one pick counted in FramePickCount.
    void RunRotatedFrameTool(std::int16_t mode, int x, int y);
    // Fit, result refresh, idle mode and every element into the new frame.
    void FinishFrame();
    // Recording a coordinate step: pick n of the command is entry n - 1 of the step's point
    // table, so picks asked for again replace their entries; the step of the frame installed is
    // stored with its axis angle and the offset record in force.
    void RecordFramePick(int n, const TPoint2D& pick);
    void CommitFrameStep(std::int16_t kind, double axisAngle);
};
