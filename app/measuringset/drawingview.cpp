// The element drawing's view: the set's own scale installed for each operation, the fit of the
// view to the part, the zoom window, the full redraw with the hit map, the stage position's cross
// and the angle choice of the angle dialog's set.

#include "geometricset.h"

#include "geometry.h"
#include "image.h"
#include "scrollbox.h"
#include "treeview.h"
#include "twolinecrosspoint.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

constexpr TColor kCrossColor = 0xFF0000;
constexpr TColor kAngleChoiceColor = 0x00FF00;
constexpr int kAngleChoiceWidth = 10;
constexpr int kArmLength = 40;
// The largest enlarged drawing: per side, and in all.
constexpr double kMaxEnlargedSide = 5000;
constexpr double kMaxEnlargedArea = 1e7;

// Whether a truncated pixel coordinate fits an int (false for NaN and infinities).
bool FitsPixel(double value) {
    return value >= static_cast<double>(INT_MIN) && value <= static_cast<double>(INT_MAX);
}

// The scale that fits a box of sx by sy units per pixel: the larger one, when above the epsilon
// and finite.
bool FitScale(double sx, double sy, double& scale) {
    const double s = sx < sy ? sy : sx;
    if (!(s > Epsilon) || !std::isfinite(s)) return false;
    scale = s;
    return true;
}

// The position cross last drawn, as the segments drawn (drawing them again erases them). Shared by
// both sets, as the cross follows the one machine.
struct TCrossSegments {
    int Count = 0;
    std::array<std::pair<TPoint, TPoint>, 2> Segments;
};

TCrossSegments& LastCross() {
    static TCrossSegments last;
    return last;
}

void DrawSegments(TCanvas* canvas, const TCrossSegments& cross) {
    for (int i = 0; i < cross.Count; ++i) {
        const auto& [from, to] = cross.Segments[static_cast<std::size_t>(i)];
        canvas->MoveTo(from.x, from.y);
        canvas->LineTo(to.x, to.y);
    }
}

void AddSegment(TCrossSegments& cross, TPoint from, TPoint to) {
    cross.Segments[static_cast<std::size_t>(cross.Count++)] = {from, to};
}

// A cross through the point: both lines inside the drawing, else the line that still crosses it.
TCrossSegments PointCross(const TPoint2D& point) {
    TCrossSegments cross;
    const int x = point.PixelX, y = point.PixelY;
    const bool vertical = 0 <= x && x <= ImageWidth;
    const bool horizontal = 0 <= y && y <= ImageHeight;
    if (point.IsInImage()) {
        AddSegment(cross, {x, 0}, {x, ImageHeight});
        AddSegment(cross, {0, y}, {ImageWidth, y});
    } else if (vertical) {
        AddSegment(cross, {x, 0}, {x, ImageHeight});
    } else if (horizontal) {
        AddSegment(cross, {0, y}, {ImageWidth, y});
    }
    return cross;
}

// The arm from (x, y) by (dx, dy) pixels, extended across the drawing when it lies on it.
void AddArm(TCrossSegments& cross, TLine& arm, int x, int y, int dx, int dy) {
    arm.StartPoint.PixelX = x;
    arm.StartPoint.PixelY = y;
    arm.EndPoint.PixelX = ClampPixel(static_cast<long long>(x) + dx);
    arm.EndPoint.PixelY = ClampPixel(static_cast<long long>(y) + dy);
    arm.UpdatePixelBox();
    if (arm.ClipToImage() && arm.IsInImage()) AddSegment(cross, arm.ClippedStart, arm.ClippedEnd);
}

} // namespace

// The set's own scale and size

namespace {

// Changes whenever the picture is drawn on, resized or replaced.
long long PictureKey(const TImage* image) {
    return image ? image->Picture().cacheKey() : 0;
}

} // namespace

TGeometricSet::TViewScope::TViewScope(TGeometricSet& set) : set_(set), outer_(set.viewDepth_++ == 0) {
    if (!outer_) return;
    saved_ = {PixelSize, ImageWidth, ImageHeight};
    PixelSize = set.View.PixelSize;
    ImageWidth = set.View.ImageWidth;
    ImageHeight = set.View.ImageHeight;
    pictureKey_ = PictureKey(set.DrawingImage);
}

TGeometricSet::TViewScope::~TViewScope() {
    --set_.viewDepth_;
    if (!outer_) return;
    set_.View = {PixelSize, ImageWidth, ImageHeight};
    PixelSize = saved_.PixelSize;
    ImageWidth = saved_.ImageWidth;
    ImageHeight = saved_.ImageHeight;
    if (set_.PictureChanged && !set_.InBatch() && PictureKey(set_.DrawingImage) != pictureKey_)
        set_.PictureChanged();
}

// One drawing per user action

TGeometricSet::TDrawingBatch::TDrawingBatch(TGeometricSet& set) : set_(set), scope_(set) {
    if (set_.batch_.Depth++ > 0) return;
    set_.batch_ = {1, false, false, false, false};
    // The trees are filled while hidden, as a load fills them.
    for (TTreeView* tree : {set_.TreeView, set_.XTreeView})
        if (tree) tree->Hide();
}

TGeometricSet::TDrawingBatch::~TDrawingBatch() {
    if (--set_.batch_.Depth == 0) set_.FinishBatch();
}

void TGeometricSet::FinishBatch() {
    const TBatchState left = std::exchange(batch_, TBatchState{});
    if (left.Trees) RebuildTrees();
    for (TTreeView* tree : {TreeView, XTreeView})
        if (tree) tree->Show();
    if (left.Refit && ZoomState == 0 && FitView()) {
        // drawn by the fit
    } else if (left.Refit || left.Redraw) {
        RedrawAll();
    }
    if (left.Result) ShowLastResult();
}

void TGeometricSet::AppendNewElement(std::unique_ptr<TElement> element, TCanvas* canvas) {
    const TViewScope scope(*this);
    if (!element) return;
    if (canvas && !InBatch()) {
        if (canvas == DrawingCanvas()) ErasePositionCross();
        element->Draw(canvas);
    }
    Elements.push_back(std::move(element));
}

void TGeometricSet::ErasePositionCross() {
    TCanvas* canvas = DrawingCanvas();
    if (CrossReset || !canvas) return;
    const TPen kept = canvas->Pen;
    canvas->Pen.Mode = pmNotXor;
    canvas->Pen.Color = kCrossColor;
    canvas->Pen.Width = 1;
    canvas->Pen.Style = psSolid;
    DrawSegments(canvas, LastCross());
    canvas->Pen = kept;
    CrossReset = true;
}

void TGeometricSet::RefreshView() {
    const TViewScope scope(*this);
    if (InBatch()) {
        batch_.Refit = true;
        return;
    }
    if (ZoomState != 0 || !FitView()) RedrawAll();
}

// The fitted view kept

void TGeometricSet::NoteFittedView() {
    fitted_ = {true,
               Elements.size(),
               Elements.back().get(),
               rawExtent_,
               PixelSize,
               Grid.GetImageOriginX(),
               Grid.GetImageOriginY(),
               Grid.RotOrigin.GetAngle(),
               Grid.GetOriginPixel(),
               DrawingWidth(),
               DrawingHeight(),
               Grid.IsRotatedMode(),
               InchUnits};
}

bool TGeometricSet::ExtendsFittedView() {
    const TFittedView& f = fitted_;
    if (!f.Valid || ZoomState != 0 || Elements.size() != f.Count + 1 || !Elements.back()) return false;
    if (Elements[f.Count - 1].get() != f.Last) return false;
    // Nothing moved the view since the fit.
    if (PixelSize != f.PixelSize || Grid.GetImageOriginX() != f.OriginX ||
        Grid.GetImageOriginY() != f.OriginY || Grid.GetOriginPixel() != f.OriginPixel ||
        DrawingWidth() != f.Width || DrawingHeight() != f.Height || Grid.IsRotatedMode() != f.Rotated ||
        InchUnits != f.Inch)
        return false;
    if (f.Rotated && Grid.RotOrigin.GetAngle() != f.Angle) return false;
    // Inside the box, the elements' box and so the fit stay as they are.
    const TRealRect& box = Elements.back()->RealBox;
    if (!(box.Left >= f.Raw.Left && box.Right <= f.Raw.Right && box.Top <= f.Raw.Top &&
          box.Bottom >= f.Raw.Bottom))
        return false;
    fitted_.Count = Elements.size();
    fitted_.Last = Elements.back().get();
    return true;
}

// Fitting

bool TGeometricSet::FitView() {
    const TViewScope scope(*this);
    CrossReset = true;
    ZoomState = 0;
    fitted_.Valid = false;
    // Placed now for what follows in the batch, drawn (and fitted again) at its end.
    if (InBatch()) batch_.Refit = true;
    if (Elements.empty()) {
        RestoreViewSize();
        ClearViews();
        return true;
    }
    const double keptScale = PixelSize;
    const double keptX = Grid.GetImageOriginX(), keptY = Grid.GetImageOriginY();
    const TPoint keptOrigin = Grid.GetOriginPixel();
    if (!ComputeExtent()) return false;
    if (!CentreViewOn(Extent)) {
        PixelSize = keptScale;
        return false;
    }
    fitting_ = true;
    const bool widened = WidenView();
    fitting_ = false;
    if (widened) {
        // A fit whose drawing waits for the batch's end is recorded by the fit that draws it.
        if (!InBatch()) NoteFittedView();
        return true;
    }
    // Refused after the tight centring: the view goes back to what it showed.
    PixelSize = keptScale;
    Grid.SetImageOrigin(keptX, keptY);
    Grid.PlaceOrigin(keptOrigin.x, keptOrigin.y);
    return false;
}

void TGeometricSet::RefitIfAuto() {
    const TViewScope scope(*this);
    if (InBatch())
        batch_.Refit = true;
    else if (ZoomState == 0)
        FitView();
}

void TGeometricSet::ComputeRawExtent() {
    const TViewScope scope(*this);
    bool first = true;
    for (const auto& element : Elements) {
        if (!element) continue;
        Extent = first ? element->RealBox : UniteRealBoxes(Extent, element->RealBox);
        first = false;
    }
    rawExtent_ = Extent;
}

bool TGeometricSet::ComputeExtent() {
    const TViewScope scope(*this);
    if (Elements.empty()) return false;
    ComputeRawExtent();
    if (Grid.IsRotatedMode()) {
        const double angle = Grid.RotOrigin.GetAngle();
        const std::array<std::pair<double, double>, 4> corners{{{Extent.Left, Extent.Top},
                                                                {Extent.Left, Extent.Bottom},
                                                                {Extent.Right, Extent.Bottom},
                                                                {Extent.Right, Extent.Top}}};
        TRealRect turned;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            double x = 0.0, y = 0.0;
            RotateXY(angle, corners[i].first, corners[i].second, x, y);
            if (i == 0) turned = {x, y, x, y};
            turned.Left = std::min(turned.Left, x);
            turned.Right = std::max(turned.Right, x);
            turned.Bottom = std::min(turned.Bottom, y);
            turned.Top = std::max(turned.Top, y);
        }
        Extent = turned;
    }
    RestoreViewSize();
    const double width = DrawingWidth(), height = DrawingHeight();
    if (width <= 0 || height <= 0) return false;
    const double sx = (Extent.Right - Extent.Left) / width;
    const double sy = (Extent.Top - Extent.Bottom) / height;
    if (sx == 0.0 && sy == 0.0) return false;
    return FitScale(sx, sy, PixelSize);
}

bool TGeometricSet::CentreViewOn(const TRealRect& box) {
    const TViewScope scope(*this);
    const double s = PixelSize;
    if (s < Epsilon) return false;
    const double a = std::trunc((box.Left + box.Right) * 0.5 / s);
    const double b = std::trunc(-((box.Top + box.Bottom) * 0.5) / s);
    const double x = std::trunc(BaseWidth * 0.5 - a);
    const double y = std::trunc(BaseHeight * 0.5 - b);
    // A part too far from the machine origin for its size cannot be drawn at this scale.
    if (!FitsPixel(x) || !FitsPixel(y)) return false;
    Grid.SetImageOrigin(-x * s, y * s);
    Grid.MoveOriginTo(static_cast<int>(x), static_cast<int>(y));
    return true;
}

bool TGeometricSet::WidenView() {
    const TViewScope scope(*this);
    CrossReset = true;
    const double ox = Grid.GetImageOriginX(), oy = Grid.GetImageOriginY();
    const double s = PixelSize;
    const double w = DrawingWidth(), h = DrawingHeight();
    Extent = {ox - 0.05 * w * s, oy + 0.05 * h * s, ox + (w + 0.05 * w) * s, oy - (h + 0.05 * h) * s};
    return FitBox(Extent);
}

bool TGeometricSet::FitBox(const TRealRect& box) {
    const TViewScope scope(*this);
    const double sx = (box.Right - box.Left) / DrawingWidth();
    const double sy = (box.Top - box.Bottom) / DrawingHeight();
    const double kept = PixelSize;
    if (!FitScale(sx, sy, PixelSize)) return false;
    if (!CentreViewOn(box)) {
        PixelSize = kept;
        return false;
    }
    RedrawAll();
    return true;
}

// Zooming

void TGeometricSet::ZoomToWindow() {
    const TViewScope scope(*this);
    CrossReset = true;
    if (Elements.empty() && InputPoints.empty()) return;
    const double kept = PixelSize;
    if (!WindowToScale()) return;
    const auto fitWindow = [&] {
        RestoreViewSize();
        if (!FitBox(ZoomWindow)) PixelSize = kept;
    };
    if (ZoomState == 2) {
        fitWindow();
        return;
    }
    const double s = PixelSize;
    if (s < Epsilon) return;
    const double w = std::trunc((Extent.Right - Extent.Left) / s);
    const double h = std::trunc((Extent.Top - Extent.Bottom) / s);
    // Too large an enlargement, or none at all (a part whose box is a point), fits the window
    // into the base-size drawing instead.
    if (!(w * h <= kMaxEnlargedArea) || !(w <= kMaxEnlargedSide) || !(h <= kMaxEnlargedSide) || w < 1 ||
        h < 1) {
        ZoomState = 2;
        fitWindow();
        return;
    }
    // The image origin stays, so the drawn origin must still be a pixel at the new scale.
    if (!FitsPixel(std::trunc(-Grid.GetImageOriginX() / s)) ||
        !FitsPixel(std::trunc(Grid.GetImageOriginY() / s))) {
        PixelSize = kept;
        return;
    }
    ZoomState = 1;
    ResizeView(static_cast<int>(w), static_cast<int>(h));
    PlaceOriginFromImageOrigin();
    ScrollToWindow();
    RedrawAll();
}

bool TGeometricSet::WindowToScale() {
    const TViewScope scope(*this);
    const double ox = Grid.GetImageOriginX(), oy = Grid.GetImageOriginY();
    const double s = PixelSize;
    const TPoint a = Grid.GetDragStart(), b = Grid.GetDragEnd();
    ZoomWindow.Left = ox + std::min(a.x, b.x) * s;
    ZoomWindow.Right = ox + std::max(a.x, b.x) * s;
    ZoomWindow.Top = oy - std::min(a.y, b.y) * s;
    ZoomWindow.Bottom = oy - std::max(a.y, b.y) * s;
    const double sx = (ZoomWindow.Right - ZoomWindow.Left) / BaseWidth;
    const double sy = (ZoomWindow.Top - ZoomWindow.Bottom) / BaseHeight;
    return FitScale(sx, sy, PixelSize);
}

void TGeometricSet::ResizeView(int width, int height) {
    const TViewScope scope(*this);
    if (DrawingImage) DrawingImage->SetSize(width, height);
    if (HitMapImage) HitMapImage->SetSize(DrawingWidth(), DrawingHeight());
    ImageWidth = DrawingImage ? DrawingImage->Width() : std::max(width, 0);
    ImageHeight = DrawingImage ? DrawingImage->Height() : std::max(height, 0);
}

void TGeometricSet::RestoreViewSize() {
    const TViewScope scope(*this);
    // A set never bound by Init has no base size to return to.
    if (BaseWidth <= 0 || BaseHeight <= 0) return;
    for (TImage* image : {DrawingImage, HitMapImage}) {
        if (!image) continue;
        image->SetSize(BaseWidth, BaseHeight);
        image->Left = 0;
        image->Top = 0;
    }
    if (!DrawingImage) return;
    ImageWidth = BaseWidth;
    ImageHeight = BaseHeight;
}

bool TGeometricSet::PlaceOriginFromImageOrigin() {
    const TViewScope scope(*this);
    const double s = PixelSize;
    if (s < Epsilon) return false;
    const double x = std::trunc(-Grid.GetImageOriginX() / s);
    const double y = std::trunc(Grid.GetImageOriginY() / s);
    if (!FitsPixel(x) || !FitsPixel(y)) return false;
    Grid.MoveOriginTo(static_cast<int>(x), static_cast<int>(y));
    return true;
}

void TGeometricSet::ScrollToWindow() {
    const TViewScope scope(*this);
    const double s = PixelSize;
    if (s < Epsilon || !ViewScrollBox) return;
    int horz = 0, vert = 0;
    if (ToPixel((ZoomWindow.Left - Grid.GetImageOriginX()) / s, horz)) ViewScrollBox->SetHorzPosition(horz);
    if (ToPixel(-(ZoomWindow.Top - Grid.GetImageOriginY()) / s, vert)) ViewScrollBox->SetVertPosition(vert);
}

// Drawing

void TGeometricSet::RedrawAll() {
    const TViewScope scope(*this);
    if (InBatch()) {
        batch_.Redraw = true;
        return;
    }
    ClearViews();
    // The position cross went with the old picture: the next one erases nothing.
    CrossReset = true;
    TCanvas* drawing = DrawingCanvas();
    TCanvas* hitMap = HitMapImage ? HitMapImage->Canvas() : nullptr;
    Grid.Draw(drawing);
    for (std::size_t i = 0; i < Elements.size(); ++i) {
        TElement* element = Elements[i].get();
        if (!element) continue;
        const int index = static_cast<int>(i);
        element->GlobalToLocal(&Grid);
        element->GlobalToPixel(&Grid);
        if (drawing) {
            element->Draw(drawing);
            element->DrawNumber(drawing, index);
        }
        if (hitMap) element->DrawColored(hitMap, static_cast<TColor>(index), HitPenWidth);
        if (DrawnSoFar) DrawnSoFar(i + 1);
    }
}

void TGeometricSet::DrawLastElement() {
    const TViewScope scope(*this);
    if (InBatch() || Elements.empty() || !Elements.back() || !HitMapImage) return;
    Elements.back()->DrawColored(HitMapImage->Canvas(), static_cast<TColor>(Elements.size() - 1),
                                 HitPenWidth);
}

void TGeometricSet::ChooseCrossAngle(int /*button*/, int x, int y) {
    const TViewScope scope(*this);
    if (Elements.empty() || !Elements.front() || !HitMapImage) return;
    const TColor value = HitMapImage->Canvas()->GetPixel(x, y);
    if (value == clWhite || static_cast<std::int32_t>(value) < 0) return;
    TElement& element = *Elements.front();
    TCanvas* drawing = DrawingCanvas();
    if (drawing) element.DrawColored(drawing, kAngleChoiceColor, kAngleChoiceWidth);
    // The hit map holds the four angle sectors in the colours 1 to 4.
    if (value >= 1 && value <= 4)
        if (auto* cross = dynamic_cast<TTwoLineCrossPoint*>(&element))
            cross->AngleMode = static_cast<int>(value);
    if (drawing) element.DrawColored(drawing, kAngleChoiceColor, kAngleChoiceWidth);
}

void TGeometricSet::DrawPositionCross(TImgPoint position) {
    const TViewScope scope(*this);
    LastPosition = position;
    PositionPoint.GlobalX = position.RealX;
    PositionPoint.GlobalY = position.RealY;
    PositionPoint.GlobalToPixel(&Grid);
    TCanvas* canvas = DrawingCanvas();
    if (!canvas) return;

    TCrossSegments cross;
    const int x = PositionPoint.PixelX, y = PositionPoint.PixelY;
    if (Grid.IsRotatedMode()) {
        const double angle = Grid.RotOrigin.GetAngle();
        const double c = std::cos(angle), s = std::sin(angle);
        AddArm(cross, PositionArmX, x, y, static_cast<int>(kArmLength * c),
               static_cast<int>(-kArmLength * s));
        AddArm(cross, PositionArmY, x, y, static_cast<int>(-kArmLength * s),
               static_cast<int>(-kArmLength * c));
    } else {
        cross = PointCross(PositionPoint);
    }

    // Not-xor: drawing the same lines again restores the pixels under them. The pen is given
    // back afterwards, so elements drawn later keep their own colours.
    const TPen kept = canvas->Pen;
    canvas->Pen.Mode = pmNotXor;
    canvas->Pen.Color = kCrossColor;
    canvas->Pen.Width = 1;
    canvas->Pen.Style = psSolid;
    if (!CrossReset) DrawSegments(canvas, LastCross());
    DrawSegments(canvas, cross);
    canvas->Pen = kept;
    LastCross() = cross;
    CrossReset = false;
}
