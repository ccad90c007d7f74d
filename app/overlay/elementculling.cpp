// The element layer's culling: an element whose drawing cannot reach the live or the pick image
// is not projected at all. Each element's stage box is told once from its projection and kept
// while the element stays at its list position; which boxes can reach the view is told again
// only when the list, the calibration, the stage position or the images change. What is kept is
// sized by the part (some 25 bytes an element): boxes in floats, indices, and no vector left at
// twice its size.

#include "measureui.h"

#include "calibrate.h"
#include "elementprojection.h"
#include "fitcapacity.h"
#include "geometricset.h"
#include "image.h"
#include "measureuiviews.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// How far beyond its outline an element's drawing reaches, in pixels: the 10-px pen of the pick
// image, the '+' marks, the arrow heads; and with its texts (coordinates, lengths, radii, angles,
// turned with the element), which stay far below a kilopixel.
constexpr double kStrokeReach = 16.0;
constexpr double kLabelReach = 1024.0;

// Boxes checked again against their elements on each frame: an element changed where it stands is
// told by the list's change count on the next frame; the slice catches one changed untold.
constexpr std::size_t kBoxChecksPerFrame = 256;

// The next float below a finite one, by its bits: a frame tells every box of a large part at
// once, and the library's nextafter would be a good part of that.
float StepDown(float f) {
    if (f == 0) return -std::numeric_limits<float>::denorm_min();
    const auto bits = std::bit_cast<std::uint32_t>(f);
    return std::bit_cast<float>(f > 0 ? bits - 1 : bits + 1);
}

// The float at or below (Down) or at or above (Up) a finite value: a box rounded so stays around
// what it bounds. Beyond the floats' range, the infinity on that side. A conversion to the
// nearest float is off by half a step at most, so one step outward mends it.
float Down(double v) {
    constexpr double top = std::numeric_limits<float>::max();
    if (v < -top) return -std::numeric_limits<float>::infinity();
    const auto f = static_cast<float>(std::min(v, top));
    return f > v ? StepDown(f) : f;
}
float Up(double v) {
    return -Down(-v);
}

class TBoxBuilder {
public:
    void Add(double x, double y) {
        if (!std::isfinite(x) || !std::isfinite(y)) {
            finite_ = false;
            return;
        }
        minX_ = any_ ? std::min(minX_, x) : x;
        maxX_ = any_ ? std::max(maxX_, x) : x;
        minY_ = any_ ? std::min(minY_, y) : y;
        maxY_ = any_ ? std::max(maxY_, y) : y;
        any_ = true;
    }
    void Add(const TImgPoint& point) {
        Add(point.RealX, point.RealY);
        Label(point.Marked);
    }
    // Every vertex of a circle of this radius about (x, y).
    void AddDisc(double x, double y, double radius) {
        const double r = std::fabs(radius);
        Add(x - r, y - r);
        Add(x + r, y + r);
    }
    void Label(bool marked) { labelled_ = labelled_ || marked; }
    TMeasureUI::TElementBox Box() const {
        TMeasureUI::TElementBox box;
        box.MinX = Down(minX_);
        box.MinY = Down(minY_);
        box.MaxX = Up(maxX_);
        box.MaxY = Up(maxY_);
        box.Draws = any_ || !finite_;
        // A bound beyond the floats' range maps to no pixel box: such an element is always drawn.
        box.Bounded = finite_ && std::isfinite(box.MinX) && std::isfinite(box.MinY) &&
                      std::isfinite(box.MaxX) && std::isfinite(box.MaxY);
        box.Labelled = labelled_;
        return box;
    }

private:
    double minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
    bool any_ = false;
    bool finite_ = true;
    bool labelled_ = false;
};

TMeasureUI::TElementBox Nothing() {
    TMeasureUI::TElementBox box;
    box.Draws = false;
    return box;
}

bool SameBox(const TMeasureUI::TElementBox& a, const TMeasureUI::TElementBox& b) {
    return a.MinX == b.MinX && a.MinY == b.MinY && a.MaxX == b.MaxX && a.MaxY == b.MaxY &&
           a.Draws == b.Draws && a.Bounded == b.Bounded && a.Labelled == b.Labelled;
}

// The stage box of what the layer draws from each kind's record.
struct TRecordBox {
    TBoxBuilder& b;
    void operator()(const TImgLine& line) const {
        b.Add(line.StartPoint);
        b.Add(line.EndPoint);
        b.Label(line.Marked);
    }
    void operator()(const TImgCircle& circle) const {
        b.Add(circle.Center);
        b.AddDisc(circle.Center.RealX, circle.Center.RealY, circle.Radius);
        b.Label(circle.Marked);
    }
    void operator()(const TImgRect& rectangle) const {
        for (const TImgPoint& corner : rectangle.Corners)
            b.Add(corner);
    }
    void operator()(const TImgPoint& point) const { b.Add(point); }
    void operator()(const TImgArc& arc) const {
        b.Add(arc.Center);
        b.AddDisc(arc.Center.RealX, arc.Center.RealY, arc.Radius);
        // Marks stand at the arc points even where an arc has none (at the stage origin then).
        for (const TImgPoint& point : arc.ArcPoints)
            b.Add(point);
        b.Label(arc.Marked);
    }
    void operator()(const TImgEllipse& e) const {
        // The outline is the frame centre plus the semi-axes, turned about the stage origin.
        const double cx = e.FitCenter.RealX * std::cos(e.Angle) - e.FitCenter.RealY * std::sin(e.Angle);
        const double cy = e.FitCenter.RealX * std::sin(e.Angle) + e.FitCenter.RealY * std::cos(e.Angle);
        b.AddDisc(cx, cy, std::max(std::fabs(e.MA), std::fabs(e.MB)));
        b.Add(e.Center);
        for (const TImgPoint& end : e.AxisPoints)
            b.Add(end);
        b.Label(e.Marked);
    }
    // The curve and the points as drawn, without their marks.
    void operator()(const TImgBSpline& spline) const {
        for (const TImgPoint& point : spline.CurvePoints)
            b.Add(point.RealX, point.RealY);
    }
    void operator()(const TImgPointGroup& group) const {
        for (const TImgPoint& point : group.Points)
            b.Add(point.RealX, point.RealY);
    }
};

} // namespace

// From the records the layer draws the element from (VisitElementRecord): the same kinds, the
// same projections.
TMeasureUI::TElementBox TMeasureUI::ElementBoxOf(const TElement* element) {
    TBoxBuilder b;
    if (!element || !overlay::VisitElementRecord(*this, *element, TRecordBox{b})) return Nothing();
    return b.Box();
}

bool TMeasureUI::UpdateElementBoxes() {
    const bool inch = overlay::InchShown(*this);
    const TElementList* list = GeometricSet ? &GeometricSet->Elements : nullptr;
    const std::size_t n = list ? list->size() : 0;
    bool changed = false;
    // An element changed where it stands, or one moved: every box is told again on this frame.
    // Else the list only grew at its end (TElementList), and the boxes kept are still its own;
    // a list shorter than its boxes was cut past the counts, and is told again too.
    const bool reshaped = list ? !list->OnlyGrewSince(BoxedList) : BoxedList.List != nullptr;
    if (inch != ElementBoxesInch || reshaped) {
        ElementBoxes.clear();
        ElementBoxesInch = inch;
        changed = true;
    }
    BoxedList = list ? list->Mark() : TElementList::TMark{};
    if (changed || ElementBoxes.size() != n) {
        const std::size_t told = std::min(ElementBoxes.size(), n);
        // A part emptied or opened anew gives back what a larger one before it took.
        overlay::FitCapacity(ElementBoxes, n);
        ElementBoxes.resize(n);
        for (std::size_t i = told; i < n; ++i)
            ElementBoxes[i] = ElementBoxOf((*list)[i].get());
        changed = true;
    }
    // A slice of the kept boxes again: what an element changed in place without telling the list
    // covers now.
    for (std::size_t k = 0; k < std::min(n, kBoxChecksPerFrame); ++k) {
        if (NextBoxCheck >= n) NextBoxCheck = 0;
        const TElementBox box = ElementBoxOf((*list)[NextBoxCheck].get());
        if (!SameBox(box, ElementBoxes[NextBoxCheck])) {
            ElementBoxes[NextBoxCheck] = box;
            changed = true;
        }
        ++NextBoxCheck;
    }
    return changed;
}

bool TMeasureUI::BoxReachesView(const TElementBox& box) const {
    if (!box.Bounded) return true;
    // A calibration under way draws circles by their pixels, not their stage positions.
    if (Calibrate->bCalibrating || Calibrate->bRCalibrating) return true;
    TCalibrate::TPixelBox p;
    if (!Calibrate->StageBoxToImage(box.MinX, box.MinY, box.MaxX, box.MaxY, p)) return true;
    const double m = box.Labelled ? kLabelReach : kStrokeReach;
    return p.Right >= -m && p.Left <= DrawnWidth + m && p.Bottom >= -m && p.Top <= DrawnHeight + m;
}

void TMeasureUI::UpdateCulling() {
    bool changed = UpdateElementBoxes();
    const int width = std::max(LiveImage ? LiveImage->Width() : 0, PlotImage ? PlotImage->Width() : 0);
    const int height = std::max(LiveImage ? LiveImage->Height() : 0, PlotImage ? PlotImage->Height() : 0);
    if (width != DrawnWidth || height != DrawnHeight) {
        DrawnWidth = width;
        DrawnHeight = height;
        changed = true;
    }
    if (!DrawnCalibration || !DrawnCalibration->SameImageMapping(*Calibrate)) {
        DrawnCalibration = std::make_unique<TCalibrate>(*Calibrate);
        changed = true;
    }
    if (!DrawnFor.Same(LiveElements)) changed = true;
    if (!changed) return;
    DrawnFor.Take(LiveElements);
    DrawnElements.clear();
    for (const std::uint32_t idx : LiveElements) {
        // An entry past the list draws nothing: the layer would skip it too.
        if (idx >= ElementBoxes.size()) continue;
        const TElementBox& box = ElementBoxes[idx];
        if (box.Draws && BoxReachesView(box)) DrawnElements.push_back(idx);
    }
    overlay::FitCapacity(DrawnElements, DrawnElements.size());
}

bool TMeasureUI::TListedFor::Same(const std::vector<std::uint32_t>& live) const {
    if (!InOrder) return live == Copy;
    if (live.size() != Count) return false;
    for (std::size_t i = 0; i < live.size(); ++i)
        if (live[i] != i) return false;
    return true;
}

void TMeasureUI::TListedFor::Take(const std::vector<std::uint32_t>& live) {
    Count = live.size();
    InOrder = true;
    for (std::size_t i = 0; i < live.size() && InOrder; ++i)
        InOrder = live[i] == i;
    if (InOrder) {
        std::vector<std::uint32_t>().swap(Copy);
        return;
    }
    overlay::FitCapacity(Copy, live.size());
    Copy = live;
}
