#pragma once
// What the seven interactive image tools share: the members every tool begins with, the outline
// roles (anchors, drag state, display marks) and the small steps every tool's mouse handlers and
// drawing repeat. The tools derive from it without virtual operations: the owner always knows
// which tool it drives, and each tool keeps its own Attach, Reset, MouseDown, MouseMove, MouseUp
// and Draw.
//
// Anchors and outline points are kept in pixels and stage millimetres at once; the stage values
// are the lasting ones, and every hit test and drawing maps them back through the calibration,
// so an outline stays on the workpiece when the stage moves.

#include "calibrate.h"
#include "canvas.h"
#include "imagerecords.h"
#include "kzimage.h"
#include "measure.h"
#include "screencursor.h"

#include <array>
#include <cstdint>
#include <vector>

class TImage;

// Handles are squares of this half size; the point and line tools grab them within this reach.
inline constexpr int kHandleHalf = 4;
inline constexpr double kHandleReach = 4.0;

class JxTool {
public:
    // Common to every tool, in this order.
    TImage* view = nullptr; // the live image the operator works on; bounds handle drags
    TCalibrate* calibration = nullptr;
    KzImageBW8 greyImage; // refilled from colourFrame at every edge search
    KzImageC24* colourFrame = nullptr;
    TCursor* cursor = nullptr; // the application's screen cursor cell
    KzMeasure edgeMeasure;

    std::vector<TImgPoint> anchors;
    std::int32_t anchorCount = 0;
    bool placing = false;  // a left press will place an anchor on release
    bool dragging = false; // a left press grabbed a handle; moves drag it
    bool measured = false; // a right release measured; the next press clears the outline
    std::int32_t grabbedHandle = 0;
    TImgPoint cursorPoint;
    // What the drawing shows, set by the release and the move handlers.
    std::array<bool, 10> releaseMarks{};
    std::array<bool, 10> moveMarks{};

    void ClearMarks();

protected:
    KzEdge refinedEdge{}; // what NearestEdgeOnLine and RefinedEdge return

    JxTool() = default;
    ~JxTool() = default;
    JxTool(const JxTool&) = delete;
    JxTool& operator=(const JxTool&) = delete;

    // With no outline under way a move only notes where the pointer is (nothing is drawn from
    // it then); every tool's MouseMove starts with it.
    void NoteHover(int x, int y);
    // Stores the four references (the state is each tool's own).
    void AttachFrame(KzImageC24* frame, TImage* liveView, TCalibrate* calibrate, TCursor* screenCursor);
    void SetCursor(TCursor id) const;
    // A point named "Point" at the pixel position with its stage position.
    TImgPoint PointAt(double x, double y) const;
    void ToStage(TImgPoint& point) const;
    void ToImage(TImgPoint& point) const;
    // The grey work image from the colour frame; false when there is no frame to convert.
    bool ConvertFrame();
    // The mouse position raised to at least `low` and lowered to at most the view's width and
    // height less `highMargin`, in that order.
    void ClampIntoView(int& x, int& y, int low, int highMargin) const;
    // The view's canvas, null without a view.
    TCanvas* ViewCanvas() const;
    // Sets the gradient threshold and the scan line (ends truncated toward zero), measures both
    // edge kinds on the grey work image and returns the edge nearest the exact start: of each
    // kind the nearest (the later of equally near ones), then the falling edge unless the rising
    // one is strictly nearer, placed where the exact line crosses it (RefinedEdge). Null when the
    // line shows no edge or the edge cannot be placed.
    const KzEdge* NearestEdgeOnLine(double x1, double y1, double x2, double y2);
    // A copy of an edge the measurement found on the scan line (x1, y1)-(x2, y2), moved to where
    // that exact line crosses the edge in the grey work image (the shared edge locator): the
    // measurement's profile takes the nearest pixel of each step and finds the edge only to
    // within a pixel or so on an oblique line. Null when the locator cannot place the edge; lives
    // until the next call.
    const KzEdge* RefinedEdge(const KzEdge& edge, bool rising, double x1, double y1, double x2, double y2);
    // The scan arrow of a straight band: at the middle of the long side c1-c2, pointing across
    // the band, square to the axis from anchor `from` to the other anchor (angle -psi). Maps the
    // two corners and both anchors to the image in place.
    void DrawAcrossArrow(TCanvas& canvas, TImgPoint& c1, TImgPoint& c2, int from, double& arrowX,
                         double& arrowY);
};

// Whether (x, y) lies within `reach` pixels of the point's stored pixel position.
bool WithinReach(const TImgPoint& point, double x, double y, double reach);

// Perpendicular distance in pixels of (x, y) from the line through the pixel positions of a and
// b, in vector form so that axes vertical up to rounding keep their accuracy; |x - a.x| when a
// and b coincide.
double AxisDistance(const TImgPoint& a, const TImgPoint& b, double x, double y);
// The unit step of scan lines along an oblique axis of offset (dx, dy): the direction of the
// offsets truncated to whole pixels (the exact ones when both truncate to nothing), with their
// signs.
void AxisStep(double dx, double dy, double& ux, double& uy);
// Whether the foot of the perpendicular from (x, y) falls between a and b, ends included.
bool BesideSegment(const TImgPoint& a, const TImgPoint& b, double x, double y);
// Whether (x, y) lies on a long edge of the band of half-width w about the segment a-b: beside
// the segment and strictly within 3 pixels of the distance w from its line.
bool OnBandEdge(const TImgPoint& a, const TImgPoint& b, double w, double x, double y);
// The sizing cursor for a band edge of an axis whose direction is t degrees (pixels, y down):
// north-south within 5 degrees of the horizontal, west-east within 5 of the vertical, the
// diagonal ones between.
TCursor SizeCursorForDirection(double t);

// The angle of (dx, dy) from +x, turning clockwise on screen (pixels, y down), in [0, 2 pi) with
// pi taken as 3.1415926: acos(dx / d), mirrored for dy < 0; 0 within 0.0001 of the centre.
double ScreenPolarAngle(double dx, double dy);
// Whether a point d pixels from the centre lies within 3 pixels of the ring edge of that radius.
bool OnRingEdge(double d, double edgeRadius);
// The sizing cursor across a ring edge at polar angle t (ScreenPolarAngle).
TCursor SizeCursorForPolarAngle(double t);
