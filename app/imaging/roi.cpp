/*
 * Regions address pixels they do not own: each keeps copies of its root image's base address,
 * pitch and step, and Refresh renews them and clips the rectangle to the image. Attaching and the
 * placing calls end in Refresh. An image resized afterwards makes the copies stale; IsFresh
 * detects that, PixelAddress then answers null, and Pixels repairs it by refreshing first. Parents
 * only lead to the root: addressing uses the region's own origin alone.
 */
#include "roi.h"

#include "canvas.h"
#include "drawing.h"

#include <algorithm>
#include <climits>
#include <cstddef>

// ---- KzGenericROI

bool KzGenericROI::Attach(KzGenericROI* newParent) {
    if (!newParent) return false;
    parent = newParent;
    return true;
}

void KzGenericROI::Detach() {
    parent = nullptr;
}

void KzGenericROI::SetRegion(int x, int y, int w, int h) {
    originX = x;
    originY = y;
    width = w;
    height = h;
}

// Origin 10 inside a parent at 5 under a root at 0 gives 15. Draw takes this sum for a negative
// coordinate; pixel addressing does not use it.
int KzGenericROI::GetAbsoluteX() const {
    int sum = 0;
    for (const KzGenericROI* r = this; r; r = r->parent)
        sum += r->GetOriginX();
    return sum;
}

int KzGenericROI::GetAbsoluteY() const {
    int sum = 0;
    for (const KzGenericROI* r = this; r; r = r->parent)
        sum += r->GetOriginY();
    return sum;
}

int KzGenericROI::GetRootWidth() const {
    return GetRoot()->GetWidth();
}

int KzGenericROI::GetRootHeight() const {
    return GetRoot()->GetHeight();
}

KzGenericROI* KzGenericROI::GetRoot() {
    KzGenericROI* r = this;
    while (r->parent)
        r = r->parent;
    return r;
}

const KzGenericROI* KzGenericROI::GetRoot() const {
    const KzGenericROI* r = this;
    while (r->parent)
        r = r->parent;
    return r;
}

// ---- KzROI

template <class T> KzROI<T>::KzROI() {
    ResetHeader();
    bitmapInfo.header.biSizeImage = 0;
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(sizeof(T) == 1 ? i : 0);
        bitmapInfo.palette[i] = KzRGBQuad{v, v, v, 0};
    }
}

template <class T> int KzROI<T>::AlignedWidth(int w) {
    if (w <= 0) return 0;
    // Width 5 gives 8. The sum is 64-bit so that widths near INT_MAX cannot overflow, and the cap
    // is the largest multiple of 4 an int holds.
    const long long aligned = (static_cast<long long>(w) + 3) / 4 * 4;
    return static_cast<int>(std::min<long long>(aligned, INT_MAX / 4 * 4));
}

template <class T> void KzROI<T>::ResetHeader() {
    KzBitmapInfoHeader& h = bitmapInfo.header;
    h = KzBitmapInfoHeader{};
    h.biBitCount = static_cast<std::uint16_t>(8 * bytesPerPixel);
}

template <class T> bool KzROI<T>::Attach(KzGenericROI* newParent) {
    if (!IsRegion() || !newParent) return false;
    // A parent inside this region's own subtree would make the chain a loop.
    for (const KzGenericROI* r = newParent; r; r = r->parent)
        if (r == this) return false;
    // The chain must already end at an image of the same pixel size, so a tree of regions is built
    // from the image downwards.
    const KzGenericROI* root = newParent->GetRoot();
    if (root->IsRegion() || root->GetBytesPerPixel() != bytesPerPixel) return false;
    parent = newParent;
    // The palette is copied here only; Refresh updates just the header's sizes, so a later change
    // of the root's palette is not seen until the next Attach.
    bitmapInfo = *root->GetBitmapInfo();
    Refresh();
    return true;
}

template <class T> void KzROI<T>::Detach() {
    if (!IsRegion()) return;
    parent = nullptr;
    DropPixels();
    ResetHeader();
}

template <class T> void KzROI<T>::SetRegion(int x, int y, int w, int h) {
    if (!IsRegion()) return;
    KzGenericROI::SetRegion(x, y, w, h);
    alignedWidth = AlignedWidth(width);
    Refresh();
}

template <class T> void KzROI<T>::SetOriginX(int x) {
    if (!IsRegion()) return;
    // Clipping shrinks the width for good: a region 50 wide in an image of 100, moved to 80,
    // becomes 20 wide and stays so when moved back to 0.
    originX = x;
    Refresh();
}

template <class T> void KzROI<T>::SetOriginY(int y) {
    if (!IsRegion()) return;
    originY = y;
    Refresh();
}

template <class T> void KzROI<T>::SetWidth(int w) {
    width = w;
    alignedWidth = AlignedWidth(width);
    Refresh();
}

template <class T> void KzROI<T>::SetHeight(int h) {
    height = h;
    Refresh();
}

template <class T> void KzROI<T>::Refresh() {
    if (!IsRegion()) return;
    const KzGenericROI* root = GetRoot();
    if (root == this || root->IsRegion()) {
        // No image above: nothing to address.
        DropPixels();
        return;
    }
    const long long rootW = std::max(root->GetWidth(), 0);
    const long long rootH = std::max(root->GetHeight(), 0);
    // Clip in the coordinates PixelAddress uses: this region's own origin over the root's pixels.
    const auto clip = [](int& origin, int& size, long long limit) {
        const long long lo = std::clamp<long long>(origin, 0, limit);
        // Origin -10 with size 30 becomes origin 0 with size 20. A negative size ends with hi
        // equal to lo, so the size becomes 0.
        const long long hi = std::clamp<long long>(static_cast<long long>(origin) + size, lo, limit);
        origin = static_cast<int>(lo);
        size = static_cast<int>(hi - lo);
    };
    clip(originX, width, rootW);
    clip(originY, height, rootH);
    alignedWidth = AlignedWidth(width);

    unsigned char* rootBits = root->PixelAddress(0, 0);
    if (width != 0 && height != 0 && rootBits) {
        // This is the root's first pixel, not the region's; PixelAddress adds the origin.
        bits = rootBits;
        pitch = root->GetPitch();
        pixelStep = root->GetPixelStep();
    } else {
        DropPixels();
    }
    // The header describes the whole root image, whatever the region's rectangle; the image size
    // leaves row padding out.
    KzBitmapInfoHeader& h = bitmapInfo.header;
    h.biWidth = static_cast<std::int32_t>(rootW);
    h.biHeight = static_cast<std::int32_t>(-rootH);
    h.biSizeImage = static_cast<std::uint32_t>(rootW * rootH * bytesPerPixel);
}

template <class T> KzPixelRows KzROI<T>::Pixels() {
    Refresh();
    KzPixelRows rows;
    rows.first = PixelAddress(0, 0);
    if (!rows.first || width <= 0 || height <= 0) return KzPixelRows{};
    rows.width = width;
    rows.height = height;
    rows.pitch = pitch;
    rows.step = pixelStep;
    return rows;
}

template <class T> bool KzROI<T>::IsFresh() const {
    if (!IsRegion()) return true;
    const KzGenericROI* root = GetRoot();
    // With no image above, a region counts as fresh as long as it holds no address.
    if (root == this || root->IsRegion()) return !bits;
    return bits == root->PixelAddress(0, 0) && pitch == root->GetPitch() && originX >= 0 && originY >= 0 &&
           static_cast<long long>(originX) + width <= root->GetWidth() &&
           static_cast<long long>(originY) + height <= root->GetHeight();
}

template <class T> unsigned char* KzROI<T>::PixelAddress(int x, int y) const {
    // IsFresh walks up to the root on each call, so a loop over many pixels is cheaper with one
    // call of Pixels and the rows it returns.
    if (!bits || !IsFresh()) return nullptr;
    return bits + (static_cast<std::ptrdiff_t>(originY) + y) * pitch +
           (static_cast<std::ptrdiff_t>(originX) + x) * pixelStep;
}

template <class T> int KzROI<T>::Draw(TCanvas* canvas, int x, int y, float scaleX, float scaleY) {
    if (!canvas) return 0;
    // This comes first because it may clip the origin that is read below, and it renews the header
    // sizes handed to the drawing call.
    const KzPixelRows rows = Pixels();
    if (x < 0) x = GetAbsoluteX();
    if (y < 0) y = GetAbsoluteY();
    // Colour regions have always been drawn at the canvas's origin; callers place them so.
    if (bytesPerPixel == 3) x = y = 0;
    return KzStretchDraw(canvas, rows.first, rows.width, rows.height, static_cast<int>(rows.pitch), bytesPerPixel,
                         bitmapInfo, x, y, scaleX, scaleY);
}

template <class T> void KzROI<T>::DrawFrame(TCanvas* canvas, std::uint32_t colour) {
    if (!canvas) return;
    const TPen pen = canvas->Pen;
    const TBrush brush = canvas->Brush;
    canvas->Pen.Color = colour;
    canvas->Pen.Width = 1;
    canvas->Pen.Style = psSolid;
    canvas->Brush.Style = bsClear;
    canvas->Rectangle(originX, originY, originX + width - 1, originY + height - 1);
    canvas->Pen = pen;
    canvas->Brush = brush;
}

// The template bodies are visible only in this file, so these two are the pixel types other files
// can link against.
template class KzROI<unsigned char>;
template class KzROI<KzC24>;
