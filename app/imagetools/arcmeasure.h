#pragma once
// The interactive arc tool (code 28): three anchors (first, middle, last) fix an outline arc
// with a band of innerWidth pixels inside and outerWidth outside; radial scan lines every
// 5 degrees along the sweep each give the edge nearest the band edge they start from, and two
// fits give the measured arc with its angles in degrees.
//
// Outline angles are radians, normalised so that the arc runs from its start angle
// (FirstPointAngle) downward to its end angle (SecondPointAngle), through 0 when the end is the
// larger; ArcPoints hold the first, last and middle point in that order.

#include "ringtool.h"

class JxArcMeasure : public JxRingTool {
public:
    TImgArc resultArc;
    TImgArc outlineArc;
    double midAngle = 0.0;
    std::vector<TImgPoint> edgePoints;
    std::vector<TImgPoint> fitPoints;
    double keepRatio = 0.5;
    // False: the search scans from the outer band edge inward; true: from the inner one outward.
    bool searchOutward = false;

    void Attach(KzImageC24* frame, TImage* liveView, TCalibrate* calibrate, TCursor* screenCursor);
    void Reset();
    void MouseDown(int x, int y, int button);
    void MouseMove(int x, int y);
    bool MouseUp(int x, int y, int button);
    void Draw();
    void Draw(TCanvas& canvas);

    // The circle through the points' stage positions, mapped to pixels, with the first, middle
    // and last point and the normalised angles in pixels (the outline arc's angle fields are set
    // too, whichever arc is filled). False, the arc unchanged, when the points fix no circle.
    bool FitArc(std::vector<TImgPoint> points, TImgArc& arc);
    // The same in stage coordinates only; the arc's pixel centre and radius stay.
    bool FitArcInStage(std::vector<TImgPoint> points, TImgArc& arc);
    // The outline's start, middle and end angle from the first, middle and last point about the
    // centre (pixels, or stage positions), normalised by ClassifyAngleOrder.
    void ComputeOutlineAngles(const std::vector<TImgPoint>& three, double centreX, double centreY);
    void ComputeOutlineAnglesInStage(const std::vector<TImgPoint>& three, double centreX, double centreY);
    // The order of the start, middle and end angle: 1 to 6 for the strict orders, 0 with equal
    // angles.
    static int ClassifyAngleOrder(double a, double b, double c);
    // Whether t lies on the sweep from start down to end; false for the outlines the
    // normalisation does not produce (start = end; start > end with mid not below start).
    static bool AngleInSweep(double start, double mid, double end, double t);

    struct ScanLine {
        double outerX, outerY, innerX, innerY;
    };
    // The radial scan lines of the outline, from its start angle down in 5-degree steps.
    std::vector<ScanLine> LayScanLines() const;
    bool SearchEdges();
    // Copies to fitPoints the edge points within (outer + inner width) x keepRatio pixels of the
    // first fit's circle (resultArc's pixel centre and radius).
    void KeepNearArc();

private:
    void InitialState();
    void SetAngles(double start, double mid, double end);
    bool EdgesGrabbable(int x, int y) const;
    void DragTo(int x, int y);
    void DrawArcBand(TCanvas& canvas, bool drawAnchors, bool centreArc, bool bandEdges, TColor colour,
                     int count);
    void DrawArrowOf(TCanvas& canvas, ArrowKind kind);
    void DrawResultArc(TCanvas& canvas, TImgArc arc);
};
