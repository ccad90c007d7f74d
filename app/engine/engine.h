#pragma once
// The image measuring engine: everything the image tools need between a press on the live image
// and a measured image record. The measuring interaction owns one for the program's lifetime,
// selects a tool by writing the mode members, binarises the frame (SetRoi, BinariseColourFrame)
// and runs the tool (RunTool); the results wait in the result lists and working records. The
// members are plain public data, as the settings dialog and the main window write some directly.

#include "calibrate.h"
#include "imagerecords.h"
#include "jxtools.h"
#include "kzimage.h"
#include "measure.h"
#include "object.h"
#include "roi.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// A pixel of a region, in the region's own columns and rows.
struct TRegionPixel {
    int x = 0;
    int y = 0;
};

// One connected boundary curve of the rectangle tools.
struct TBoundaryCurve {
    // Pixels of the traced boundary, the region's border included (the length tests count these).
    std::uint32_t tracedCount = 0;
    // The traced pixels in trace order, without those on the region's border.
    std::vector<TRegionPixel> pixels;
};

class TArcAngleTable;

// The bounding box of a ring, in frame pixels.
struct TRingBox {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The exact real positions held in LockPoints, for the lock list's append rule: one look-up per
// candidate instead of a scan of the list. Open addressing over a power-of-two table; only finite
// positions are held, so a NaN marks an empty slot.
class TLockPointIndex {
public:
    // Whether a point at this real position is held; -0.0 counts as 0.0.
    bool Contains(double x, double y) const;
    void Insert(double x, double y);
    // Rebuilt from the list when it no longer matches it (the list is a public member that its
    // users may empty or refill).
    void SyncWith(const std::vector<TImgPoint>& points);
    // After an append that the index already holds: notes where the list now lies.
    void Follow(const std::vector<TImgPoint>& points) { data_ = points.data(); }

private:
    struct Key {
        double x;
        double y;
    };
    static Key KeyOf(double x, double y);
    std::size_t SlotOf(const Key& key) const;
    void Clear();
    void Grow();

    std::vector<Key> slots_;
    std::size_t count_ = 0;
    const TImgPoint* data_ = nullptr; // the list's storage when the index was last brought level
};

class TMeasure {
public:
    TMeasure();
    virtual ~TMeasure();
    TMeasure(const TMeasure&) = delete;
    TMeasure& operator=(const TMeasure&) = delete;

    // ---- Members, in order ----
    TCalibrate* Calibration = nullptr; // not owned
    KzROIBW8 GrayRoi;                  // the processing region, a child of WorkImage
    KzImageBW8 WorkImage;              // the grey frame, binarised inside GrayRoi
    KzImageBW8 GrayImage;              // the grey frame before binarisation
    KzImageBW8 FillMaskImage;
    KzMeasure EdgeTool;
    std::vector<TImgCircle> Circles;
    std::vector<TImgPoint> Points;
    std::vector<TImgArc> Arcs;
    std::vector<TImgEllipse> Ellipses;
    std::vector<TImgRegressionLine> RegressionLines;
    std::vector<TImgPoint> LockPoints;
    std::vector<TImgRect> Rects;
    TImgLine WorkLine;
    TImgCircle WorkCircle;
    TImgEllipse WorkEllipse;
    TImgPoint WorkPoint;
    TImgArc WorkArc;
    std::int32_t LensCentreX = 0;
    std::int32_t LensCentreY = 0;
    TImgCircle FitCircle;
    TImgRect WorkRect;
    TImgEllipse FitEllipse;
    bool PickToolOn = false;
    bool BinariseOn = false;
    bool FillToolOn = false;
    bool AutoThreshold = true;
    std::int32_t FixedThreshold = 125;
    std::int8_t ToolCode = 0;
    std::int32_t ThresholdMode = -1; // -1 iterative mean; any other value is the threshold itself
    float MinBlobArea = 20.0f;
    // Pixels in the locked and picked circle and arc fits (a point's deviation from the first
    // circle, turned into pixels by the calibration's local scale); a ratio of the radius in the
    // filtered fits of the rectangle and object circle tools.
    double FitTolerance = 10.0;
    bool LockOn = false;
    bool LockCollecting = false;
    std::int32_t SamplingStep = 2;
    std::uint8_t NoiseFilterMode = 1;
    std::int32_t Threshold = 128;
    std::int32_t RoiLeft = 0;
    std::int32_t RoiTop = 0;
    std::int32_t RoiRight = 0;
    std::int32_t RoiBottom = 0;
    std::int32_t Corner1X = 0;
    std::int32_t Corner1Y = 0;
    std::int32_t Corner2X = 0;
    std::int32_t Corner2Y = 0;
    bool PickValid = false;
    std::int32_t DetectPixel = 8;
    std::int32_t PickX = 0;
    std::int32_t PickY = 0;
    bool ShowDetectSection = false;
    std::vector<TImgPoint> PickedPoints;
    TImgPoint PickedPoint;
    JxPointMeasure PointTool;
    JxLineMeasure LineTool;
    JxCircleMeasure CircleTool;
    JxArcMeasure ArcTool;
    JxEllipseMeasure EllipseTool;
    JxPointGroupMeasure PointGroupTool;
    JxEdgePointMeasure EdgePointTool;
    bool JxToolsOn = false;
    std::int32_t RoiWidth = 0;  // RoiRight - RoiLeft: the column RoiRight lies outside
    std::int32_t RoiHeight = 0; // RoiBottom - RoiTop
    bool EdgeKind0On = true;
    bool EdgeKind1On = true;

    // ---- Settings ----
    void SetThresholdMode(std::int32_t mode) { ThresholdMode = mode; }
    // Truncated toward zero.
    void SetLensCentre(double x, double y);
    std::pair<std::int32_t, std::int32_t> GetLensCentre() const { return {LensCentreX, LensCentreY}; }
    void SetPickPosition(std::int32_t x, std::int32_t y);
    void ClearPickPosition() { PickValid = false; }

    // ---- Threshold ----
    // Grey = (blue + green + red) div 3; the grey image takes the colour image's size.
    static void ColourToGrey(const KzImageC24& colour, KzImageBW8& grey);
    // Element 0 the pixels counted, 1 + g the count of grey level g. No region: left untouched.
    static void Histogram(KzROIBW8* region, std::array<std::int32_t, 257>& histogram);
    // The iterative mean of the two class means, from 128; 0 for an empty region.
    static std::int32_t ThresholdIterativeMean(KzROIBW8* region);

    // ---- Region and binarisation ----
    // Keeps the corners and stores the rectangle clipped to GrayImage.
    void SetRoi(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
    void StoreGrayImage(const KzImageBW8& image);
    void BinariseColourFrame(const KzImageC24& frame, bool invert);
    void BinariseGrayFrame(const KzImageBW8& frame, bool invert);

    // ---- Tools ----
    using TToolRoutine = void (TMeasure::*)();
    // A routine with a result run by the dispatcher, which has none.
    template <bool (TMeasure::*Routine)()> void Run() { (this->*Routine)(); }
    // The routine RunTool runs for a code; null for codes that run nothing.
    static TToolRoutine RoutineFor(int toolCode, bool lockOn);
    void RunTool();

    // The two blob passes of the rectangle tools over the binarised region: the outlines of the
    // objects (pixels above `objectLimit`) of at least MinBlobArea with more than 50 boundary
    // pixels, drawn without the region's border, split into connected curves of at least 5
    // pixels, largest first. Nothing for an empty region. Returns the objects the first pass
    // kept. The limit is Threshold unless a tool chooses its own.
    std::uint32_t FindBoundaryCurves(std::vector<TBoundaryCurve>& curves) const {
        return FindBoundaryCurves(curves, static_cast<unsigned char>(Threshold & 0xFF));
    }
    std::uint32_t FindBoundaryCurves(std::vector<TBoundaryCurve>& curves, unsigned char objectLimit) const;

    // ---- Sub-pixel refinement and fits ----
    // Moves the point's pixel position onto the strongest edge of the grey frame within
    // halfWindow pixels (short vertical, then horizontal scan lines; a later candidate wins only
    // with a strictly larger gradient peak). False, point unchanged, when no line has an edge.
    // Contours are found on the binarised WorkImage, but only the grey frame holds the edge's
    // sub-pixel position: on a binary step every profile is symmetric about a half pixel.
    bool SubPixelRefine(TImgPoint& point, int halfWindow);

    // Least-squares line through the real positions: y = a x + b when the points spread more
    // in x, else x = a y + b; ends at the extremes of the independent coordinate, the start
    // moved to the end nearer the first point. Mean, largest and smallest distance written.
    // False (record untouched, 700 Hz) for fewer than two points or points that fix no line.
    bool LeastSquaresLine(const std::vector<TImgPoint>& points, TImgLine& line);
    // The same line without the exchange of the ends, both ends also mapped to pixels.
    bool FitContourLine(const std::vector<TImgPoint>& points, TImgLine& line);
    // Circle through the real positions, one pass dropping the points whose deviation in whole
    // pixels is not below the tolerance (pixels), then a second fit; form values over all points.
    bool LeastSquaresCircle(const std::vector<TImgPoint>& points, TImgCircle& circle, double tolerance);
    // The circle of LeastSquaresCircle, then WorkArc from the projections of the first, second
    // and last point, turned counter-clockwise.
    bool LeastSquaresArc(const std::vector<TImgPoint>& points, TImgCircle& circle, double tolerance);
    // Circle through the pixel positions, mapped to the stage; no rejection.
    bool FitCircleInPixels(const std::vector<TImgPoint>& points, TImgCircle& circle);
    // Circle through the stage positions, keeping the points whose relative deviation from the
    // first circle is below the tolerance, then a second fit.
    bool FitCircleInStageFiltered(const std::vector<TImgPoint>& points, TImgCircle& circle, double tolerance);
    // The same rejection on pixel positions; the radius is converted to the stage.
    bool FitCircleInPixelsFiltered(const std::vector<TImgPoint>& points, TImgCircle& circle,
                                   double tolerance);
    // ax * by - bx * ay < 0.
    static bool CrossProductNegative(double ax, double ay, double bx, double by);
    // The point `length` from `from` towards `towards` (real positions); `from` itself when the
    // two coincide.
    static TImgPoint PointAtDistanceTowards(const TImgPoint& from, const TImgPoint& towards, double length);

    // ---- Lock mode ----
    // Appends the point to LockPoints unless a point of exactly the same real position is held
    // (or its real position is not finite). True when appended.
    bool AppendLockPoint(const TImgPoint& point);
    // The fit phase of the locked line tools: LockPoints into WorkLine (ends mapped to pixels,
    // length set), filed as the only record of RegressionLines; a failed fit keeps them.
    // LockPoints is emptied either way.
    bool FitLockedLine();
    // The fit phase of the locked circle tools: LockPoints into WorkCircle by the rejecting circle
    // fit, its centre and radius mapped to pixels, filed as the only entry of Circles.
    bool FitLockedCircle();
    // The fit phase of the locked ellipse tools: LockPoints into WorkEllipse, mapped to pixels,
    // filed as the only entry of Ellipses.
    bool FitLockedEllipse();
    // Each point by the append rule.
    void AppendLockPoints(const std::vector<TImgPoint>& points) {
        for (const TImgPoint& point : points)
            AppendLockPoint(point);
    }
    // The circles in rows, top row (largest stage Y) first, each row by ascending stage X; a row
    // holds the circles within sqrt(3)/2 of the first circle's distance to its nearest one.
    static void OrderInRows(std::vector<TImgCircle>& circles);

    void PointInRectangle();               // code 1
    void LineInRectangle();                // code 2
    void LineInRectangleLocked();          // code 2, lock mode
    void ArcInRectangle();                 // code 3
    void CircleInRectangle();              // code 5
    void CircleInRectangleLocked();        // code 5, lock mode
    void EllipseInRectangle();             // code 6
    void EllipseInRectangleLocked();       // code 6, lock mode
    void ObjectOfPointMeasuring();         // code 7
    void ObjectOfLineMeasuring();          // code 8
    void ObjectOfLineMeasuringLocked();    // code 8, lock mode
    void ObjectOfCircleMeasuring();        // code 9
    void ObjectOfCircleLocked();           // code 9, lock mode
    void ObjectOfEllipseMeasuring();       // code 10
    void ObjectOfEllipseMeasuringLocked(); // code 10, lock mode
    void ObjectOfCentroidMeasuring();      // code 11
    void NoTool13() {}                     // codes 13 to 15 are kept but do nothing
    void NoTool14() {}
    void NoTool15() {}
    // ---- Edge picking (codes 19 to 24) ----
    // The strongest edge in the square of DetectPixel around the pick position into PickedPoint
    // (pixel and stage) and appended to PickedPoints; false, nothing changed, without an edge.
    bool PickEdgePoint();
    bool PickedPointsToPoint();       // code 19: the edge into PickedPoint alone, with its beep
    bool PickedPointsToLine();        // code 20
    bool PickedPointsToCircle();      // code 21
    void PickedPointsToRectangle() {} // code 22: selected by nothing
    bool PickedPointsToEllipse();     // code 23
    bool PickedPointsToArc();         // code 24
    // A mouse move to the interactive tool of ToolCode while JxToolsOn is set.
    void ToolMouseMove(std::int32_t x, std::int32_t y);

    // ---- Ellipses ----
    // The pixel positions mapped to the stage in place, then the ellipse fit; the result's six
    // points and lengths also in pixels. False (record unchanged, 700 Hz) for fewer than five
    // points, a conic that is no ellipse, a failed circle case or a degenerate ellipse.
    bool FitEllipseFromImagePoints(std::vector<TImgPoint>& points, TImgEllipse& ellipse);
    // The same fit of the stage positions; the points' pixel positions are not written.
    bool FitEllipseFromStagePoints(const std::vector<TImgPoint>& points, TImgEllipse& ellipse);
    // The ellipse's six points and three lengths mapped to pixels.
    void MapEllipseToImage(TImgEllipse& ellipse) const;

private:
    // Whether the rectangle tools have a region to work in: a click leaves none.
    bool HasRegion() const { return RoiWidth != 0 && RoiHeight != 0; }
    // Places GrayRoi over WorkImage (steps shared by both binarisations).
    void PlaceRegion();
    // Threshold from the settings over GrayRoi, range-checked; `choose` false keeps 128.
    std::int32_t ChooseThreshold(bool choose);
    // Binarises GrayRoi at Threshold (and inverts it) when a tool asked for it.
    void BinariseRegion(bool invert);
    // The line of LeastSquaresLine and FitContourLine, written into the record; false when it
    // fails (no beep).
    bool FitLineTo(const std::vector<TImgPoint>& points, TImgLine& line);
    // ---- Object tools ----
    // The clicked object (RoiLeft, RoiTop): the 3 x 3 polarity vote, WorkImage binarised whole
    // so that the object is white, the objects of at least MinBlobArea sorted largest first.
    // Returns the clicked object's position in the analyser's selection, -1 for a click outside
    // the frame or on no accepted object; `inFrame` tells the two apart.
    std::int32_t PickObject(KzObject& analyser, bool& inFrame);
    // RingImage (frame-sized, all 0) with the pixels of the list set that lie outside the
    // frame's two-pixel border band.
    void DrawRing(const KzBlobPointList& pixels);
    // The rings of RingImage of at least `minArea` pixels, largest first.
    void AnalyseRings(KzObject& analyser, float minArea, std::uint16_t features) const;
    // The boundary pixels of a ring outside the border band, as frame points.
    std::vector<TImgPoint> RingPoints(KzObject& analyser, std::int32_t ring) const;
    // The same points moved onto the grey frame's edges and mapped to the stage; pixels
    // without an edge are dropped.
    std::vector<TImgPoint> RefinedRingPoints(KzObject& analyser, std::int32_t ring);
    // Whether (x, y) lies outside the two outermost rows and columns of the frame.
    bool OutsideBorderBand(int x, int y) const;
    // The clicked object's largest ring, refined: the points of the circle and line tools.
    // False when the run ends early (no object, no ring). Points is emptied once the click lies
    // in the frame.
    bool ClickedRingPoints(std::vector<TImgPoint>& points, TRingBox* box = nullptr);
    // The arc's ends and angles from three points on its circle (about arc.Center, real
    // coordinates): start and end exchanged when start, middle, end turn clockwise, so the arc
    // runs counter-clockwise; angles in degrees with the short pi the arcs always used.
    static void SetArcEnds(TImgArc& arc, TImgPoint start, const TImgPoint& middle, TImgPoint end);
    // The arc record of a curve whose circle FitCircle holds, appended to Arcs.
    void FileArc(const TBoundaryCurve& curve, TArcAngleTable& angles);
    // A curve's pixels refined onto the grey frame's edges and mapped to the stage.
    std::vector<TImgPoint> RefinedCurvePoints(const TBoundaryCurve& curve, int halfWindow);
    // The circle of a curve's points into FitCircle by NoiseFilterMode: 1 through the stage with
    // rejection, 3 in pixels; any other mode fits nothing.
    bool FitCurveCircle(const std::vector<TImgPoint>& points);
    // The largest boundary curve's refined stage points, when it holds more than 50 pixels.
    std::vector<TImgPoint> LargestCurvePoints();
    // A contour pixel of the region as a frame point, refined and mapped to the stage; false
    // when the refinement finds no edge.
    bool RefinedStagePoint(const TRegionPixel& pixel, int halfWindow, TImgPoint& point);
    // The ellipse fit of both entries, on the points' stage positions; false without a
    // beep.
    bool FitEllipseToStage(const std::vector<TImgPoint>& points, TImgEllipse& ellipse);
    // The edge search around the pick position into PickedPoint.
    bool FindPickedEdge();
    // Mappings through Calibration; nothing without one.
    void ToStage(TImgPoint& point) const;
    void ToImage(TImgPoint& point) const;

    // Reused by every object tool run: sized to the frame, reallocated only when it changes.
    KzImageBW8 RingImage;
    TLockPointIndex LockIndex;
};
