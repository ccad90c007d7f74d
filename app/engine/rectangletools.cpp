// The rectangle line and arc tools: boundary curves of the region (boundary.cpp), their pixels
// moved onto the grey frame's edges and mapped to the stage, one line or arc per curve.

#include "engine.h"
#include "geometry.h"
#include "services.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A curve's points are taken only when its boundary holds more than this many pixels.
constexpr std::uint32_t kMinCurvePixels = 50;
// Half windows of the refinement.
constexpr int kLineRefineWindow = 2;
constexpr int kArcRefineWindow = 3;
// The backward walk's key is brought below the forward one by this (slightly more than 2 pi).
constexpr double kWalkTurn = 6.2831924;

} // namespace

bool TMeasure::RefinedStagePoint(const TRegionPixel& pixel, int halfWindow, TImgPoint& point) {
    point = TImgPoint();
    point.PixelX = RoiLeft + pixel.x;
    point.PixelY = RoiTop + pixel.y;
    if (!SubPixelRefine(point, halfWindow)) return false;
    ToStage(point);
    return true;
}

void TMeasure::LineInRectangle() {
    RegressionLines.clear();
    std::vector<TBoundaryCurve> curves;
    if (FindBoundaryCurves(curves) > 0) Points.clear();
    std::vector<TImgPoint> points;
    for (const TBoundaryCurve& curve : curves) {
        points.clear();
        if (curve.tracedCount > kMinCurvePixels) points = RefinedCurvePoints(curve, kLineRefineWindow);
        // Also for a short curve: its empty list fails with the failure beep.
        TImgLine line;
        if (FitContourLine(points, line)) {
            TImgRegressionLine record;
            record.Line = line;
            record.InputPoints = points;
            RegressionLines.push_back(std::move(record));
        }
        Points.clear();
    }
}

std::vector<TImgPoint> TMeasure::RefinedCurvePoints(const TBoundaryCurve& curve, int halfWindow) {
    std::vector<TImgPoint> points;
    points.reserve(curve.pixels.size());
    TImgPoint point;
    for (const TRegionPixel& pixel : curve.pixels)
        if (RefinedStagePoint(pixel, halfWindow, point)) points.push_back(point);
    return points;
}

bool TMeasure::FitCurveCircle(const std::vector<TImgPoint>& points) {
    // Any other mode has no fit, and the record would come from an earlier circle.
    if (NoiseFilterMode == 1) return FitCircleInStageFiltered(points, FitCircle, FitTolerance);
    if (NoiseFilterMode == 3) return FitCircleInPixels(points, FitCircle);
    return false;
}

std::vector<TImgPoint> TMeasure::LargestCurvePoints() {
    std::vector<TBoundaryCurve> curves;
    FindBoundaryCurves(curves);
    if (curves.empty() || curves[0].tracedCount <= kMinCurvePixels) return {};
    return RefinedCurvePoints(curves[0], kLineRefineWindow);
}

// Collected refined: a boundary pixel lies inside the edge, and a circle or line through whole
// pixels comes out about half a pixel short.
void TMeasure::LineInRectangleLocked() {
    if (!LockOn) return;
    if (LockCollecting)
        AppendLockPoints(LargestCurvePoints());
    else
        FitLockedLine();
}

void TMeasure::CircleInRectangleLocked() {
    if (!LockOn) return;
    if (LockCollecting)
        AppendLockPoints(LargestCurvePoints());
    else
        FitLockedCircle();
}

// ---- The ellipse tool ----

void TMeasure::EllipseInRectangle() {
    Ellipses.clear();
    std::vector<TBoundaryCurve> curves;
    FindBoundaryCurves(curves, static_cast<unsigned char>(ThresholdIterativeMean(&GrayRoi) & 0xFF));
    if (curves.empty()) return;
    // The largest ring only; a short one leaves the fit no points, and it fails with its beep.
    std::vector<TImgPoint> points;
    if (curves[0].tracedCount > kMinCurvePixels) points = RefinedCurvePoints(curves[0], kLineRefineWindow);
    if (FitEllipseFromImagePoints(points, FitEllipse)) Ellipses.push_back(FitEllipse);
    Points.clear();
}

void TMeasure::EllipseInRectangleLocked() {
    if (!LockOn) return;
    if (LockCollecting)
        AppendLockPoints(LargestCurvePoints());
    else
        FitLockedEllipse();
}

// ---- The circle tool ----

void TMeasure::CircleInRectangle() {
    Circles.clear();
    std::vector<TBoundaryCurve> curves;
    FindBoundaryCurves(curves, static_cast<unsigned char>(ThresholdIterativeMean(&GrayRoi) & 0xFF));
    for (const TBoundaryCurve& curve : curves) {
        if (curve.tracedCount <= kMinCurvePixels) continue;
        if (FitCurveCircle(RefinedCurvePoints(curve, kLineRefineWindow))) Circles.push_back(FitCircle);
    }
    if (curves.size() >= 2) OrderInRows(Circles);
}

void TMeasure::OrderInRows(std::vector<TImgCircle>& circles) {
    if (circles.empty()) return;
    const auto x = [](const TImgCircle& c) { return c.Center.RealX; };
    const auto y = [](const TImgCircle& c) { return c.Center.RealY; };
    // Row height from the first circle's nearest neighbour.
    double spacing = 9999.0;
    for (std::size_t i = 1; i < circles.size(); ++i) {
        const double dx = x(circles[0]) - x(circles[i]), dy = y(circles[0]) - y(circles[i]);
        spacing = std::min(spacing, dx * dx + dy * dy);
    }
    const double band = 0.5 * std::sqrt(3.0 * spacing);
    std::vector<TImgCircle> remaining = std::move(circles);
    circles.clear();
    while (!remaining.empty()) {
        double top = -9999.0;
        for (const TImgCircle& c : remaining)
            top = std::max(top, y(c));
        std::vector<TImgCircle> row, rest;
        for (TImgCircle& c : remaining)
            (std::fabs(top - y(c)) <= band ? row : rest).push_back(std::move(c));
        // Each circle exchanged with every earlier one that lies further right.
        for (std::size_t i = 1; i < row.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (x(row[i]) < x(row[j])) std::swap(row[i], row[j]);
        circles.insert(circles.end(), row.begin(), row.end());
        remaining = std::move(rest);
        // A row that takes nothing (a centre that is not a number) would never end the loop.
        if (row.empty()) {
            circles.insert(circles.end(), remaining.begin(), remaining.end());
            break;
        }
    }
}

// ---- The arc tool ----

// Direction angles (radians) of one curve's pixels about the fitted centre, by region pixel; -1
// marks an empty cell. Sized once per run; each curve empties exactly the cells it filled, so
// every curve starts from an empty table.
class TArcAngleTable {
public:
    TArcAngleTable(int width, int height)
        : w_(width), h_(height), cells_(static_cast<std::size_t>(width) * height, -1.0) {}

    double& At(int x, int y) { return cells_[static_cast<std::size_t>(y) * w_ + x]; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
    void Clear(const std::vector<TRegionPixel>& pixels) {
        for (const TRegionPixel& p : pixels)
            At(p.x, p.y) = -1.0;
    }

    // Follows the curve from `start` while the angles grow (forward, by less than 1 rad a step)
    // or shrink (backward); returns the last angle taken. The first scan looks 20 cells ahead,
    // later ones 3 cells around the last cell taken; taken cells are emptied.
    double Walk(TRegionPixel start, double key, bool forward) {
        TRegionPixel at = start;
        for (bool first = true;; first = false) {
            const int from = first ? (forward ? 0 : -20) : -3;
            const int to = first ? (forward ? 19 : -1) : 3;
            bool taken = false;
            TRegionPixel candidate = at;
            for (int i = from; i <= to; ++i)
                for (int k = from; k <= to; ++k) {
                    const int x = at.x + i, y = at.y + k;
                    if (!Inside(x, y)) continue;
                    double& cell = At(x, y);
                    if (cell < 0) continue;
                    const bool ahead = forward ? key < cell && cell < key + 1 : key - 1 < cell && cell < key;
                    if (!ahead) continue;
                    key = cell;
                    cell = -1.0;
                    candidate = {x, y};
                    taken = true;
                }
            if (!taken) return key;
            at = candidate;
        }
    }

private:
    int w_;
    int h_;
    std::vector<double> cells_;
};

namespace {

// The start and end angles (pixel frame) of the part of the circle a curve covers: the smallest
// and largest direction of its pixels, or, when those two pixels are neighbours (the curve passes
// the direction 0), the ends the walks reach from them.
std::pair<double, double> CoveredAngles(const TBoundaryCurve& curve, TArcAngleTable& angles, double originX,
                                        double originY) {
    double lo = 0, hi = 0;
    TRegionPixel pLo, pHi;
    bool first = true;
    for (const TRegionPixel& p : curve.pixels) {
        const double a = VectorAngle(originX + p.x, originY + p.y);
        angles.At(p.x, p.y) = a;
        if (first || a > hi) {
            hi = a;
            pHi = p;
        }
        if (first || a < lo) {
            lo = a;
            pLo = p;
        }
        first = false;
    }
    if (std::hypot(pLo.x - pHi.x, pLo.y - pHi.y) < std::sqrt(2.0) + 0.1) {
        const double end = angles.Walk(pLo, lo, true);
        const double start = angles.Walk(pHi, hi, false) - kWalkTurn;
        return {start, end};
    }
    return {lo, hi};
}

} // namespace

void TMeasure::FileArc(const TBoundaryCurve& curve, TArcAngleTable& angles) {
    const TImgPoint centre = FitCircle.Center;
    const auto [s, e] = CoveredAngles(curve, angles, RoiLeft - centre.PixelX, RoiTop - centre.PixelY);

    TImgArc arc;
    arc.Center = centre;
    arc.Radius = FitCircle.Radius;
    arc.Diameter = 2.0 * FitCircle.Radius;
    arc.PixelRadius = FitCircle.PixelRadius;
    // Start, end and middle on the circle, placed in pixels, then projected in real coordinates.
    TImgPoint start, end, middle;
    for (auto [point, angle] :
         {std::pair{&start, s}, std::pair{&end, e}, std::pair{&middle, (s + e) * 0.5}}) {
        TImgPoint p;
        p.PixelX = centre.PixelX + arc.PixelRadius * std::cos(angle);
        p.PixelY = centre.PixelY + arc.PixelRadius * std::sin(angle);
        ToStage(p);
        *point = PointAtDistanceTowards(centre, p, arc.Radius);
    }
    SetArcEnds(arc, start, middle, end);
    tavro::Beep(1000, 50);
    Arcs.push_back(arc);
}

void TMeasure::ArcInRectangle() {
    Arcs.clear();
    std::vector<TBoundaryCurve> curves;
    FindBoundaryCurves(curves, static_cast<unsigned char>(ThresholdIterativeMean(&GrayRoi) & 0xFF));
    if (curves.empty()) return;
    TArcAngleTable angles(GrayRoi.GetWidth(), GrayRoi.GetHeight());
    for (const TBoundaryCurve& curve : curves) {
        // A short curve ends the examination: the later ones are smaller still.
        if (curve.tracedCount <= kMinCurvePixels || curve.pixels.empty()) break;
        if (FitCurveCircle(RefinedCurvePoints(curve, kArcRefineWindow))) {
            FileArc(curve, angles);
            angles.Clear(curve.pixels);
        }
        Points.clear();
    }
}
