#pragma once
// The interactive point tool (code 25): two anchors define a scan line; a right release finds
// the edge on it nearest to the anchor the scan starts from and returns it as a point.

#include "jxtool.h"

class JxPointMeasure : public JxTool {
public:
    TImgPoint resultPoint;
    // 0: the scan runs from the first anchor to the second; 1: from the second to the first.
    std::uint8_t scanDirection = 0;
    // Where the drawing last put the scan-direction arrow.
    double arrowCentreX = 0.0;
    double arrowCentreY = 0.0;

    void Attach(KzImageC24* frame, TImage* liveView, TCalibrate* calibrate, TCursor* screenCursor);
    void Reset();
    // Buttons: 0 left, 1 right, 2 middle.
    void MouseDown(int x, int y, int button);
    void MouseMove(int x, int y);
    // True when resultPoint holds a new measurement.
    bool MouseUp(int x, int y, int button);
    void Draw();
    void Draw(TCanvas& canvas);
    // The edge nearest to the scan's start on the grey frame, into resultPoint; beeps.
    bool SearchEdge();

private:
    void DragAnchor(int x, int y);
    void DrawDirection(TCanvas& canvas, const TImgPoint& from, const TImgPoint& to, double x, double y);
};
