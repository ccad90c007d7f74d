// The element layer's culling: an element whose drawing cannot reach the live or the pick image
// is not projected at all. Each element's stage box is told once from its projection and kept
// while the element stays at its list position; which boxes can reach the view is told again
// only when the list, the calibration, the stage position or the images change.

#include "measureui.h"

#include "calibrate.h"
#include "elementprojection.h"
#include "geometricset.h"
#include "image.h"
#include "measureuiviews.h"

#include <algorithm>
#include <cmath>

namespace {

// How far beyond its outline an element's drawing reaches, in pixels: the 10-px pen of the pick
// image, the '+' marks, the arrow heads; and with its texts (coordinates, lengths, radii, angles,
// turned with the element), which stay far below a kilopixel.
constexpr double kStrokeReach = 16.0;
constexpr double kLabelReach = 1024.0;

// Boxes checked again against their elements on each frame: an element changed where it stands is
// told by the list's change count on the next frame; the slice catches one changed untold.
constexpr std::size_t kBoxChecksPerFrame = 256;

class TBoxBuilder {
public:
    void Add(double x, double y) {
        if (!std::isfinite(x) || !std::isfinite(y)) {
            finite_ = false;
            return;
        }
        box_.MinX = any_ ? std::min(box_.MinX, x) : x;
        box_.MaxX = any_ ? std::max(box_.MaxX, x) : x;
        box_.MinY = any_ ? std::min(box_.MinY, y) : y;
        box_.MaxY = any_ ? std::max(box_.MaxY, y) : y;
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
    void Label(bool marked) { box_.Labelled = box_.Labelled || marked; }
    TMeasureUI::TElementBox Box() const {
        TMeasureUI::TElementBox box = box_;
        box.Draws = any_ || !finite_;
        box.Bounded = finite_;
        return box;
    }

private:
    TMeasureUI::TElementBox box_;
    bool any_ = false;
    bool finite_ = true;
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
    const bool reshaped = list != BoxedList || (list && list->ReshapeRevision() != BoxedReshape);
    if (inch != ElementBoxesInch || reshaped) {
        ElementBoxes.clear();
        BoxedElements.clear();
        ElementBoxesInch = inch;
        changed = true;
    }
    if (ElementBoxes.size() != n) {
        ElementBoxes.resize(n, Nothing());
        BoxedElements.resize(n, nullptr);
        changed = true;
    }
    // The walk only when the list changed: a list that stays keeps every box.
    if (changed || (list && list->Revision() != BoxedRevision)) {
        for (std::size_t i = 0; i < n; ++i) {
            const TElement* element = (*list)[i].get();
            if (BoxedElements[i] == element) continue;
            ElementBoxes[i] = ElementBoxOf(element);
            BoxedElements[i] = element;
            changed = true;
        }
    }
    BoxedList = list;
    BoxedRevision = list ? list->Revision() : 0;
    BoxedReshape = list ? list->ReshapeRevision() : 0;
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
    if (DrawnFor != LiveElements) {
        // An element the interaction just added may stand where a deleted one stood, at its very
        // address: its box is told afresh.
        if (DrawnFor.size() < LiveElements.size() &&
            std::equal(DrawnFor.begin(), DrawnFor.end(), LiveElements.begin()))
            for (std::size_t i = DrawnFor.size(); i < LiveElements.size(); ++i)
                if (const std::uint32_t idx = LiveElements[i]; idx < ElementBoxes.size())
                    ElementBoxes[idx] = ElementBoxOf(GeometricSet->Elements[idx].get());
        changed = true;
    }
    if (!changed) return;
    DrawnFor = LiveElements;
    DrawnElements.clear();
    for (const std::uint32_t idx : LiveElements) {
        // An entry past the list draws nothing: the layer would skip it too.
        if (idx >= ElementBoxes.size()) continue;
        const TElementBox& box = ElementBoxes[idx];
        if (box.Draws && BoxReachesView(box)) DrawnElements.push_back(idx);
    }
}
