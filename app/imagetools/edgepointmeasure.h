#pragma once
// The interactive edge-point tool (code 31): anchor A marks the middle of a band and B its start
// end; the band reaches as far again beyond A, to the mirror point C. Scan lines across and
// along it keep an edge only where it is the single one of its kind, and the candidate nearest
// the start edge at B is the result.

#include "bandtool.h"

class JxEdgePointMeasure : public JxBandTool {
public:
    TImgPoint resultPoint;
    double mirrorPointX = 0.0;
    double mirrorPointY = 0.0;

    void Attach(KzImageC24* frame, TImage* liveView, TCalibrate* calibrate, TCursor* screenCursor);
    void Reset();
    void MouseDown(int x, int y, int button);
    void MouseMove(int x, int y);
    bool MouseUp(int x, int y, int button);
    void Draw();
    void Draw(TCanvas& canvas);

    // C = A + trunc(A - B); corners 0 and 1 across B, 2 and 3 across C, 0 and 2 on the side of
    // the larger x (of the smaller y on a horizontal axis).
    void UpdateBand(std::vector<TImgPoint> points);
    struct ScanLine {
        Corner from, to;
    };
    // The lines across the band (from the side of corner 0), then those along it (from B).
    std::vector<ScanLine> LayScanLines(int start) const;
    void SearchEdges(int start);
    bool ChooseEdgePoint();

private:
    bool OnEdge(int x, int y) const;
    void DrawBand(TCanvas& canvas, std::vector<TImgPoint> points, TColor colour);
    void DrawStartArrow(TCanvas& canvas);
};
