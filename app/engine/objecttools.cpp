// The object tools: the operator clicks an object instead of dragging a rectangle. The pick
// finds the object under the click, its outline is drawn into a ring image and analysed again,
// so the outer rim and each hole's rim become rings of their own.

#include "engine.h"
#include "geometry.h"
#include "imageops.h"

#include <algorithm>
#include <cmath>

namespace {

// Refined points a circle needs (10 or fewer fit nothing) and a line needs (2 or fewer).
constexpr std::size_t kMinCirclePoints = 11;
constexpr std::size_t kMinLinePoints = 3;
// Smallest ring of the circle, line and centroid tools.
constexpr float kMinRingArea = 5.0f;
constexpr int kRefineWindow = 2;

// The blob settings of every object analysis: pixels above 128, eight-connected.
void AnalyseObjects(KzObject& analyser, KzROIBW8* image, float minArea, std::uint16_t features) {
    analyser.SetColourMode(1);
    analyser.SetJoinMode(1);
    analyser.SetUpperLimit(128);
    analyser.SetLowerLimit(128);
    analyser.Analyse(image);
    analyser.ComputeFeatures(features, -1);
    analyser.SelectByFeature(kzArea, 0, minArea);
    analyser.SortByFeature(1, kzArea);
}

// The selected object holding pixel (x, y), -1 for none: a look-up in the objects' runs, which
// answers what a frame-sized label map would without writing one.
std::int32_t ObjectAt(KzObject& analyser, int x, int y) {
    for (std::uint32_t i = 0; i < analyser.GetCount(); ++i) {
        const KzBlob* blob = analyser.GetObject(i);
        for (std::uint32_t r = 0; r < blob->runCount; ++r) {
            const KzRun& run = blob->Run(r);
            if (static_cast<int>(run.row) == y && static_cast<int>(run.start) <= x &&
                x <= static_cast<int>(run.end))
                return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

// GrayRoi's place over WorkImage, put back when an object tool returns: the tools leave the
// region on their ring image, which later users of the region must not find.
class TRegionKeeper {
public:
    TRegionKeeper(KzROIBW8& region, KzImageBW8& image)
        : region_(region), image_(image), x_(region.GetOriginX()), y_(region.GetOriginY()),
          w_(region.GetWidth()), h_(region.GetHeight()) {}
    ~TRegionKeeper() {
        region_.Attach(&image_);
        region_.SetRegion(x_, y_, w_, h_);
    }
    TRegionKeeper(const TRegionKeeper&) = delete;
    TRegionKeeper& operator=(const TRegionKeeper&) = delete;

private:
    KzROIBW8& region_;
    KzImageBW8& image_;
    int x_, y_, w_, h_;
};

} // namespace

bool TMeasure::OutsideBorderBand(int x, int y) const {
    const int w = WorkImage.GetWidth(), h = WorkImage.GetHeight();
    return x > 1 && x < w - 2 && y > 1 && y < h - 2;
}

std::int32_t TMeasure::PickObject(KzObject& analyser, bool& inFrame) {
    const int w = WorkImage.GetWidth(), h = WorkImage.GetHeight();
    const int cx = RoiLeft, cy = RoiTop;
    inFrame = cx >= 0 && cx < w && cy >= 0 && cy < h;
    if (!inFrame) return -1;

    // Bright or dark object: the 3 x 3 window's pixels at least one pixel inside the frame vote.
    int vote = 0;
    for (int y = cy - 1; y <= cy + 1; ++y)
        for (int x = cx - 1; x <= cx + 1; ++x)
            if (x > 0 && x < w - 1 && y > 0 && y < h - 1)
                vote += *WorkImage.PixelAddress(x, y) >= Threshold ? 1 : -1;
    KzImage ops;
    ops.Threshold(&WorkImage, vote > 0 ? 1 : 2, Threshold, Threshold);

    AnalyseObjects(analyser, &WorkImage, MinBlobArea, kzArea);
    return ObjectAt(analyser, cx, cy);
}

void TMeasure::DrawRing(const KzBlobPointList& pixels) {
    RingImage.Resize(WorkImage.GetWidth(), WorkImage.GetHeight());
    KzImage ops;
    ops.Fill(&RingImage, 0);
    for (const KzBlobPoint& p : pixels) {
        const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
        if (OutsideBorderBand(x, y)) *RingImage.PixelAddress(x, y) = 255;
    }
}

void TMeasure::AnalyseRings(KzObject& analyser, float minArea, std::uint16_t features) const {
    AnalyseObjects(analyser, const_cast<KzImageBW8*>(&RingImage), minArea, features);
}

std::vector<TImgPoint> TMeasure::RingPoints(KzObject& analyser, std::int32_t ring) const {
    std::vector<TImgPoint> points;
    analyser.TraceBoundary(ring);
    const KzBlob* blob = analyser.GetObject(static_cast<std::uint32_t>(ring));
    if (!blob) return points;
    points.reserve(blob->contourCount);
    for (std::uint32_t k = 0; k < blob->contourCount; ++k) {
        const int x = static_cast<int>(blob->contourList[k].x), y = static_cast<int>(blob->contourList[k].y);
        if (!OutsideBorderBand(x, y)) continue;
        TImgPoint point;
        point.PixelX = x;
        point.PixelY = y;
        points.push_back(point);
    }
    return points;
}

std::vector<TImgPoint> TMeasure::RefinedRingPoints(KzObject& analyser, std::int32_t ring) {
    std::vector<TImgPoint> points = RingPoints(analyser, ring);
    std::erase_if(points, [&](TImgPoint& p) {
        if (!SubPixelRefine(p, kRefineWindow)) return true;
        ToStage(p);
        return false;
    });
    return points;
}

bool TMeasure::ClickedRingPoints(std::vector<TImgPoint>& points, TRingBox* box) {
    KzObject analyser;
    analyser.SetPixelLists(false); // the rings come from traced boundaries
    bool inFrame = false;
    const std::int32_t object = PickObject(analyser, inFrame);
    if (inFrame) Points.clear();
    if (object < 0) return false;
    analyser.TraceBoundary(object);
    DrawRing(analyser.GetObject(static_cast<std::uint32_t>(object))->contourList);
    AnalyseRings(analyser, kMinRingArea, kzArea | kzLeft | kzTop | kzWidth | kzHeight);
    if (analyser.GetCount() == 0) return false;
    // The largest ring only: the outer rim, not a hole's.
    if (box) {
        const KzBlob* ring = analyser.GetObject(0);
        *box = {static_cast<int>(ring->GetFeature(kzLeft)), static_cast<int>(ring->GetFeature(kzTop)),
                static_cast<int>(ring->GetFeature(kzWidth)), static_cast<int>(ring->GetFeature(kzHeight))};
    }
    points = RefinedRingPoints(analyser, 0);
    return true;
}

void TMeasure::ObjectOfPointMeasuring() {
    const TRegionKeeper keeper(GrayRoi, WorkImage);
    Points.clear();
    Circles.clear();
    KzObject analyser;
    analyser.SetPixelLists(false); // the rings come from traced boundaries
    bool inFrame = false;
    const std::int32_t object = PickObject(analyser, inFrame);
    if (object < 0) return;
    analyser.TraceBoundary(object);
    DrawRing(analyser.GetObject(static_cast<std::uint32_t>(object))->contourList);
    AnalyseRings(analyser, MinBlobArea, kzArea);
    for (std::uint32_t ring = 0; ring < analyser.GetCount(); ++ring) {
        const std::vector<TImgPoint> points = RingPoints(analyser, static_cast<std::int32_t>(ring));
        Points.insert(Points.end(), points.begin(), points.end());
    }
}

void TMeasure::ObjectOfCentroidMeasuring() {
    const TRegionKeeper keeper(GrayRoi, WorkImage);
    // Emptied first, so a click on nothing leaves nothing to be added again.
    Points.clear();
    KzObject analyser; // with pixel lists: the ring is the whole object
    bool inFrame = false;
    const std::int32_t object = PickObject(analyser, inFrame);
    if (object < 0) return;
    DrawRing(analyser.GetObject(static_cast<std::uint32_t>(object))->pixelList);
    AnalyseRings(analyser, kMinRingArea, kzArea | kzCentreX | kzCentreY);
    if (analyser.GetCount() == 0) return;
    const KzBlob* largest = analyser.GetObject(0);
    TImgPoint centre;
    centre.PixelX = largest->GetFeature(kzCentreX);
    centre.PixelY = largest->GetFeature(kzCentreY);
    ToStage(centre);
    WorkPoint = centre;
    Points.push_back(centre);
}

void TMeasure::ObjectOfCircleMeasuring() {
    const TRegionKeeper keeper(GrayRoi, WorkImage);
    Points.clear();
    Circles.clear();
    std::vector<TImgPoint> points;
    if (!ClickedRingPoints(points) || points.size() < kMinCirclePoints) return;
    // The optical calibrations fit pixels whatever the fit mode.
    const bool calibrating = Calibration && (Calibration->bCalibrating || Calibration->bRCalibrating ||
                                             Calibration->bLenCenterCalibrating);
    const bool fitted =
        calibrating ? FitCircleInPixelsFiltered(points, FitCircle, FitTolerance) : FitCurveCircle(points);
    if (fitted) Circles.push_back(FitCircle);
}

void TMeasure::ObjectOfLineMeasuring() {
    const TRegionKeeper keeper(GrayRoi, WorkImage);
    Points.clear();
    Circles.clear();
    std::vector<TImgPoint> points;
    if (!ClickedRingPoints(points) || points.size() < kMinLinePoints) return;
    TImgLine line;
    if (!FitContourLine(points, line)) return;
    TImgRegressionLine record;
    record.Line = line;
    record.InputPoints = std::move(points);
    RegressionLines.push_back(std::move(record));
}

void TMeasure::ObjectOfLineMeasuringLocked() {
    if (!LockOn) return;
    if (!LockCollecting) {
        FitLockedLine();
        return;
    }
    const TRegionKeeper keeper(GrayRoi, WorkImage);
    std::vector<TImgPoint> points;
    // Refined like the other locked tools' points: a boundary pixel lies inside the edge.
    if (ClickedRingPoints(points)) AppendLockPoints(points);
}

void TMeasure::ObjectOfCircleLocked() {
    if (!LockOn) return;
    if (!LockCollecting) {
        FitLockedCircle();
        return;
    }
    const TRegionKeeper keeper(GrayRoi, WorkImage);
    std::vector<TImgPoint> points;
    if (ClickedRingPoints(points)) AppendLockPoints(points);
}

bool TMeasure::FitLockedCircle() {
    const bool fitted = LeastSquaresCircle(LockPoints, WorkCircle, FitTolerance);
    if (fitted) {
        ToImage(WorkCircle.Center);
        if (Calibration) WorkCircle.PixelRadius = Calibration->LengthToImage(WorkCircle.Radius);
        Circles.clear();
        Circles.push_back(WorkCircle);
    }
    LockPoints.clear();
    return fitted;
}

void TMeasure::ObjectOfEllipseMeasuring() {
    const TRegionKeeper keeper(GrayRoi, WorkImage);
    Points.clear();
    Ellipses.clear();
    std::vector<TImgPoint> points;
    if (!ClickedRingPoints(points) || points.size() < kMinCirclePoints) return;
    if (FitEllipseFromImagePoints(points, FitEllipse)) Ellipses.push_back(FitEllipse);
}

void TMeasure::ObjectOfEllipseMeasuringLocked() {
    if (!LockOn) return;
    if (!LockCollecting) {
        FitLockedEllipse();
        return;
    }
    const TRegionKeeper keeper(GrayRoi, WorkImage);
    std::vector<TImgPoint> points;
    TRingBox box;
    if (!ClickedRingPoints(points, &box)) return;
    // The region around the outline, 5 pixels out, inside the frame.
    const int w = WorkImage.GetWidth(), h = WorkImage.GetHeight();
    RoiLeft = std::max(box.left - 5, 0);
    RoiTop = std::max(box.top - 5, 0);
    RoiRight = box.left + box.width + 5 < w ? box.left + box.width + 5 : w - 1;
    RoiBottom = box.top + box.height + 5 < h ? box.top + box.height + 5 : h - 1;
    AppendLockPoints(points);
}

bool TMeasure::FitLockedEllipse() {
    const bool fitted = FitEllipseFromStagePoints(LockPoints, WorkEllipse);
    if (fitted) {
        // The published ellipse carries the pixel positions of its own fit.
        MapEllipseToImage(WorkEllipse);
        Ellipses.clear();
        Ellipses.push_back(WorkEllipse);
    }
    LockPoints.clear();
    return fitted;
}

bool TMeasure::FitLockedLine() {
    const bool fitted = LeastSquaresLine(LockPoints, WorkLine);
    if (fitted) {
        ToImage(WorkLine.StartPoint);
        ToImage(WorkLine.EndPoint);
        WorkLine.Length = ImgPointDistance(WorkLine.StartPoint, WorkLine.EndPoint);
        // The fit's record replaces earlier ones, so the caller adds exactly this line.
        RegressionLines.clear();
        TImgRegressionLine record;
        record.Line = WorkLine;
        record.InputPoints = LockPoints;
        RegressionLines.push_back(std::move(record));
    }
    LockPoints.clear();
    return fitted;
}
