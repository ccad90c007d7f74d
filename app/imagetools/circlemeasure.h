#pragma once
// The interactive circle tool (code 27): three anchors fix a guide circle, widened by a ring of
// innerWidth pixels inside and outerWidth outside; 73 rays across the ring, one every 5 degrees,
// each give the edge nearest the ring edge they start from, and two circle fits in stage
// coordinates (the second without the points far off the first) are the result.

#include "ringtool.h"

class JxCircleMeasure : public JxRingTool {
public:
    TImgCircle resultCircle;
    TImgCircle guideCircle;
    double rayStep = 0.0;
    std::vector<TImgPoint> edgePoints;
    std::vector<TImgPoint> keptPoints;
    double keepRatio = 0.5;
    // 0: rays start on the outer ring edge and run inward; 1: from the inner edge outward.
    std::uint8_t scanDirection = 0;
    std::int32_t releaseCount = 0;

    void Attach(KzImageC24* frame, TImage* liveView, TCalibrate* calibrate, TCursor* screenCursor);
    void Reset();
    void MouseDown(int x, int y, int button);
    void MouseMove(int x, int y);
    bool MouseUp(int x, int y, int button);
    void Draw();
    void Draw(TCanvas& canvas);

    struct Ray {
        double outerX, outerY, innerX, innerY;
    };
    // The rays across the ring of the guide circle's pixel centre and radius, every 5 degrees by
    // an accumulated angle (73 of them).
    std::vector<Ray> LayRays();
    // Rays, fits and figures into resultCircle; false when a fit fails.
    bool SearchEdges();
    // The two fits and the figures on edgePoints.
    bool FitEdgePoints();

private:
    void InitialState();
    void DragTo(int x, int y);
    void DrawCircleOutline(TCanvas& canvas, bool handles, bool circle, bool ring, TColor colour, int count);
    void DrawArrowOf(TCanvas& canvas, ArrowKind kind);
    void DrawResultCircle(TCanvas& canvas, TImgCircle circle);
};
