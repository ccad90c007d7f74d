#pragma once
// The interactive line tool (code 26): two anchors span a search band of half-width
// bandHalfWidth; scan lines across it, one every 2 pixels, each give the edge nearest the band
// edge the scan starts from, and a least-squares line through those points in stage coordinates
// is the result.

#include "jxtool.h"

#include <array>

class JxLineMeasure : public JxTool {
public:
    struct Corner {
        double x = 0.0;
        double y = 0.0;
    };

    TImgLine resultLine;
    std::vector<TImgPoint> edgePoints;
    std::vector<TImgPoint> keptPoints;
    // P1, P2 across the first anchor, P3, P4 across the second; P1 and P3 on the right-hand side
    // of the direction from the first anchor to the second (pixels, y down).
    std::array<Corner, 4> bandCorners{};
    std::array<TImgPoint, 4> bandCornerPoints;
    double bandHalfWidth = 6.0;
    bool restartPending = false;
    // The rejection distance of the fit is bandHalfWidth x keepRatio, in pixels.
    double keepRatio = 0.5;
    // 0: scan lines run from the left-hand band edge to the right-hand one; 1: the reverse.
    std::uint8_t scanDirection = 0;
    double arrowCentreX = 0.0;
    double arrowCentreY = 0.0;

    void Attach(KzImageC24* frame, TImage* liveView, TCalibrate* calibrate, TCursor* screenCursor);
    void Reset();
    void MouseDown(int x, int y, int button);
    void MouseMove(int x, int y);
    bool MouseUp(int x, int y, int button);
    void Draw();
    void Draw(TCanvas& canvas);

    // The band corners of the first two anchors' pixel positions, with their stage positions.
    void ComputeBand(std::vector<TImgPoint> points);
    // Appends one edge point per scan line that shows an edge; the first scan line lies `start`
    // pixels along the segment.
    void SearchEdges(int start);
    // The scan lines of the current band, each from its right-hand end A to its left-hand end B.
    struct ScanLine {
        Corner a, b;
    };
    std::vector<ScanLine> LayScanLines(int start) const;
    bool MeasureLine();
    // Least-squares line through the stage positions into resultLine's stage ends; false, the
    // record untouched, for fewer than 2 points or points that all coincide.
    bool FitLine(std::vector<TImgPoint> points);
    void KeepNearLine(double tolerance);

private:
    void InitialState();
    void DragTo(int x, int y);
    void DrawOutline(TCanvas& canvas, std::vector<TImgPoint> points, TColor colour);
    void DrawScanArrow(TCanvas& canvas, bool rightHandEdge);
    void DrawResultLine(TCanvas& canvas, TImgLine line);
};
