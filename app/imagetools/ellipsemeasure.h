#pragma once
// The interactive ellipse tool (code 29): five anchors fix an outline conic with a band of
// innerWidth pixels inside and outerWidth outside; 60 scan lines across the band at parametric
// angles 6 degrees apart each give the edge nearest the band edge they start from; a conic fit
// in pixels, the candidates not far outside it, and a conic fit of those in stage coordinates
// give the result.
//
// Record fields: Center, FitCenter (the centre turned back by the axis angle), AxisPoints (the
// ends of the a axis, then of the b axis, turned by the axis angle), MA and MB (a along Angle),
// FocalDistance, Area, and their pixel counterparts.

#include "jxtool.h"

#include <array>

class JxEllipseMeasure : public JxTool {
public:
    using Conic = std::array<double, 6>; // A (always -1), B, C, D, E, F of Ax^2 + Bxy + Cy^2 + Dx + Ey + F

    TImgEllipse resultEllipse;
    bool outlineValid = false;
    TImgEllipse outline;
    std::vector<TImgPoint> toolPoints; // the anchors as placed or last moved
    std::vector<TImgPoint> edgeCandidates;
    std::vector<TImgPoint> keptPoints;
    double scanStep = 0.0;
    double innerWidth = 7.0;
    double outerWidth = 7.0;
    std::int32_t dragStartA = 0;
    std::int32_t dragStartB = 0;
    std::int32_t pressX = 0;
    std::int32_t pressY = 0;
    double keepFactor = 0.5;
    // False: scan lines run from the outer band edge inward; true: from the inner edge outward.
    bool sideFlag = false;
    std::int32_t fitCount = 0;
    Conic conic{};
    // Drawing: the conics of the outline and of the band edges (pixels), and the last arrow.
    Conic outlineConic{};
    Conic outerConic{};
    Conic innerConic{};
    double arrowPointX = 0.0;
    double arrowPointY = 0.0;

    // Draw requests are the twenty marks: releaseMarks[i] is request i, moveMarks[i] request 10 + i.
    bool& Request(int index) { return index < 10 ? releaseMarks[index] : moveMarks[index - 10]; }

    void Attach(KzImageC24* frame, TImage* liveView, TCalibrate* calibrate, TCursor* screenCursor);
    void Reset();
    void MouseDown(int x, int y, int button);
    void MouseMove(int x, int y);
    bool MouseUp(int x, int y, int button);
    void Draw();
    void Draw(TCanvas& canvas);

    // The conic through the points' pixel positions (re-projected from their stage positions
    // first) or stage positions, solved on centred and scaled points; writes that side of the
    // ellipse and maps it to the other. False when the points fix no ellipse.
    bool FitConicPixel(std::vector<TImgPoint>& points, TImgEllipse& ellipse);
    bool FitConicStage(std::vector<TImgPoint> points, TImgEllipse& ellipse);
    // Signed distance in pixels of a point from the ellipse's pixel outline, scaled by the longer
    // semi-axis: negative inside.
    static double DistanceToEllipse(const TImgPoint& point, const TImgEllipse& ellipse);
    bool SearchEdges();
    // The candidates not farther outside the first fit than keepFactor x the band width.
    void KeepCandidates();
    // The ellipse's pixel side from its stage side, the frame centre turned from the centre.
    void OutlineToImage(TImgEllipse& ellipse) const;
    // Refits the outline from the anchors and builds the conics of the band edges.
    void BuildBandConics();

private:
    void InitialState();
    void ClearDrawFlags() { ClearMarks(); }
    void Raise(int index, int x, int y);
    bool FitConic(const std::vector<TImgPoint>& points, TImgEllipse& ellipse, bool pixels);
    void BandOffsets(int x, int y, double& outer, double& inner, double& r) const;
    void DragTo(int x, int y);
    void DrawBand(TCanvas& canvas, bool handles, bool drawOutline, bool band, TColor colour, int count);
    void DrawRayArrow(TCanvas& canvas, bool outerEdge);
    void DrawEdgeArrow(TCanvas& canvas, bool outerEdge);
    void DrawResultEllipse(TCanvas& canvas, TImgEllipse ellipse);
};
