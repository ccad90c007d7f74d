#pragma once
// The interactive point-group tool (code 30): anchors A and B lay a band of halfWidth pixels
// either side of the axis A-B; scan lines across it, one per pixel of axis length, each give the
// edge nearest the side they start from, and all of them together are the result.

#include "bandtool.h"

class JxPointGroupMeasure : public JxBandTool {
public:
    TImgPointGroup resultGroup;
    // The long side every scan line starts on: true the side through corners 0 and 2.
    bool sideFlag = false;
    double arrowPointX = 0.0;
    double arrowPointY = 0.0;

    void Attach(KzImageC24* frame, TImage* liveView, TCalibrate* calibrate, TCursor* screenCursor);
    void Reset();
    void MouseDown(int x, int y, int button);
    void MouseMove(int x, int y);
    bool MouseUp(int x, int y, int button);
    void Draw();
    void Draw(TCanvas& canvas);

    // Corners 0 = A + w n, 1 = A - w n, 2 = B + w n, 3 = B - w n, n the unit normal (-dy, dx).
    void UpdateBand(std::vector<TImgPoint> points);
    struct ScanLine {
        Corner p, q; // on the sides through corners 0 and 2, and 1 and 3
    };
    std::vector<ScanLine> LayScanLines(int first) const;
    void SearchEdges(int first);
    bool BuildResultGroup();

private:
    void DrawBand(TCanvas& canvas, std::vector<TImgPoint> points, TColor colour);
    void DrawSideArrow(TCanvas& canvas, bool side02);
    void DrawGroupPixels(TCanvas& canvas, TImgPointGroup group);
};
