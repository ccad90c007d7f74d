#include "keptlayer.h"

#include "image.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#define TAVRO_HAS_MMAP 1
#endif

namespace tavro {

void TLayerKey::Add(std::string_view text) {
    Add(text.size());
    bytes_.insert(bytes_.end(), text.begin(), text.end());
}

namespace {

// The pixels of a picture the canvas draws on (32-bit, rows without padding).
std::uint32_t* PixelsOf(TImage& image) {
    return reinterpret_cast<std::uint32_t*>(image.Canvas()->Bitmap().bits());
}

std::size_t PixelCount(const TImage& image) {
    return static_cast<std::size_t>(image.Width()) * static_cast<std::size_t>(image.Height());
}

void CopyPixels(std::uint32_t* to, const std::uint32_t* from, std::size_t n) {
    if (n) std::memcpy(to, from, n * 4);
}

// A copy of a picture held for the span of one keep. The pages come from the system and go back
// to it at the end: the allocator would keep these megabytes resident long after the keep, and a
// keep comes once per change of what the layer is drawn from.
class TPictureCopy {
public:
    TPictureCopy(const std::uint32_t* pixels, std::size_t n) : bytes_(n * 4) {
        if (bytes_ == 0) return;
#ifdef TAVRO_HAS_MMAP
        void* pages = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED) throw std::bad_alloc();
        words_ = static_cast<std::uint32_t*>(pages);
#else
        words_ = new std::uint32_t[n];
#endif
        std::memcpy(words_, pixels, bytes_);
    }
    ~TPictureCopy() {
        if (!words_) return;
#ifdef TAVRO_HAS_MMAP
        ::munmap(words_, bytes_);
#else
        delete[] words_;
#endif
    }
    TPictureCopy(const TPictureCopy&) = delete;
    TPictureCopy& operator=(const TPictureCopy&) = delete;
    const std::uint32_t* data() const { return words_; }
    std::size_t size() const { return bytes_ / 4; }

private:
    std::size_t bytes_;
    std::uint32_t* words_ = nullptr;
};

bool Drawable(const TImage& image) {
    const QImage& picture = image.Picture();
    return picture.format() == QImage::Format_RGB32 && picture.width() == image.Width() &&
           picture.height() == image.Height() &&
           picture.bytesPerLine() == static_cast<qsizetype>(image.Width()) * 4;
}

} // namespace

TKeptLayer::TCanvasState TKeptLayer::StateOf(const TCanvas& canvas) {
    return {canvas.Pen, canvas.Brush, canvas.Font, canvas.PenPos()};
}

void TKeptLayer::Restore(TCanvas& canvas, const TCanvasState& state) {
    canvas.Pen = state.pen;
    canvas.Brush = state.brush;
    canvas.Font = state.font;
    canvas.MoveTo(state.penPos.x, state.penPos.y);
}

void TKeptLayer::AddImages(TLayerKey& key, std::span<TImage* const> images) {
    for (TImage* image : images) {
        key.Add(reinterpret_cast<std::uintptr_t>(image));
        if (!image) continue;
        key.Add(image->Width());
        key.Add(image->Height());
        key.Add(Drawable(*image));
        const TCanvas& canvas = *image->Canvas();
        key.Add(canvas.Pen.Color);
        key.Add(canvas.Pen.Width);
        key.Add(canvas.Pen.Style);
        key.Add(canvas.Pen.Mode);
        key.Add(canvas.Brush.Color);
        key.Add(canvas.Brush.Style);
        key.Add(canvas.Font.Name);
        key.Add(canvas.Font.Height);
        key.Add(canvas.Font.Color);
        key.Add(canvas.Font.Orientation);
        key.Add(canvas.Font.Bold);
        key.Add(canvas.Font.Italic);
        key.Add(canvas.PenPos().x);
        key.Add(canvas.PenPos().y);
    }
}

void TKeptLayer::Draw(TLayerKey& key, std::span<TImage* const> images, const std::function<void()>& draw) {
    AddImages(key, images);
    const bool same = key == last_;
    std::swap(key, last_);
    if (same && kept_) {
        Lay();
        ++use_.laid;
        return;
    }
    if (same && noted_ && !refused_) {
        kept_ = Keep(draw);
        refused_ = !kept_;
        if (kept_) {
            Lay();
            ++use_.kept;
            return;
        }
    }
    if (!same) kept_ = refused_ = false;
    // Drawn on the pictures themselves, and noted, so that a next frame from the same key keeps
    // the layer with one drawing.
    const bool noting = !refused_ && Note(images);
    noted_ = false;
    draw();
    noted_ = noting && Noted();
    // A drawing that could not be noted keeps nothing: its pictures would wait for no Keep.
    if (!noted_) planes_.clear();
    ++use_.drawn;
}

void TKeptLayer::Forget() {
    last_.Clear();
    noted_ = kept_ = refused_ = false;
    planes_.clear();
}

std::size_t TKeptLayer::HeldBytes() const {
    std::size_t words = 0;
    for (const TPlane& plane : planes_)
        for (const auto* held : {&plane.below, &plane.drawn, &plane.a, &plane.x})
            words += held->capacity();
    return words * sizeof(std::uint32_t);
}

bool TKeptLayer::Note(std::span<TImage* const> images) {
    planes_.clear();
    for (TImage* image : images) {
        // An image named twice is one picture: laid twice, the layer would apply to itself.
        if (!image ||
            std::any_of(planes_.begin(), planes_.end(), [&](const TPlane& p) { return p.image == image; }))
            continue;
        if (!Drawable(*image)) {
            planes_.clear();
            return false;
        }
        TPlane& plane = planes_.emplace_back();
        plane.image = image;
        plane.width = image->Width();
        plane.height = image->Height();
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(image->Picture().constBits());
        plane.below.assign(pixels, pixels + PixelCount(*image));
        plane.before = StateOf(*image->Canvas());
    }
    return true;
}

namespace {

bool SameSize(const TImage& image, int width, int height) {
    return image.Width() == width && image.Height() == height && Drawable(image);
}

} // namespace

bool TKeptLayer::Noted() {
    for (TPlane& plane : planes_) {
        if (!SameSize(*plane.image, plane.width, plane.height)) return false;
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(plane.image->Picture().constBits());
        plane.drawn.assign(pixels, pixels + PixelCount(*plane.image));
        plane.after = StateOf(*plane.image->Canvas());
    }
    return true;
}

bool TKeptLayer::Keep(const std::function<void()>& draw) {
    std::vector<std::unique_ptr<TPictureCopy>> now;
    std::vector<TCanvasState> entry;
    for (TPlane& plane : planes_) {
        TImage& image = *plane.image;
        if (!SameSize(image, plane.width, plane.height)) return false;
        std::uint32_t* pixels = PixelsOf(image);
        now.push_back(std::make_unique<TPictureCopy>(pixels, PixelCount(image)));
        entry.push_back(StateOf(*image.Canvas()));
        for (std::size_t i = 0; i < plane.below.size(); ++i)
            pixels[i] = ~plane.below[i];
        Restore(*image.Canvas(), plane.before);
    }
    const auto restore = [&] {
        for (std::size_t i = 0; i < planes_.size(); ++i) {
            TImage& image = *planes_[i].image;
            if (!SameSize(image, planes_[i].width, planes_[i].height)) {
                image.SetSize(planes_[i].width, planes_[i].height);
                if (!Drawable(image))
                    image.Canvas()->Bitmap() = image.Picture().convertToFormat(QImage::Format_RGB32);
            }
            CopyPixels(PixelsOf(image), now[i]->data(), now[i]->size());
            Restore(*image.Canvas(), entry[i]);
        }
    };
    try {
        draw();
    } catch (...) {
        // A drawing that fails leaves the pictures as they were, not the complement.
        restore();
        planes_.clear();
        noted_ = false;
        throw;
    }
    bool kept = true;
    for (TPlane& plane : planes_) {
        kept = kept && SameSize(*plane.image, plane.width, plane.height) &&
               StateOf(*plane.image->Canvas()) == plane.after;
        if (!kept) break;
        // Each bit drawn over a 0 and over a 1: over p in the noted drawing, over ~p now. Once
        // kept, Lay needs A and X only: they take the noted pictures' place rather than being
        // held beside them.
        const auto* over = reinterpret_cast<const std::uint32_t*>(plane.image->Picture().constBits());
        const std::size_t n = plane.below.size();
        std::uint32_t* p = plane.below.data();
        std::uint32_t* r = plane.drawn.data();
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t overZero = (r[i] & ~p[i]) | (over[i] & p[i]);
            const std::uint32_t overOne = (r[i] & p[i]) | (over[i] & ~p[i]);
            r[i] = overZero;
            p[i] = overZero ^ overOne;
        }
        plane.a = std::exchange(plane.drawn, {});
        plane.x = std::exchange(plane.below, {});
    }
    restore();
    if (!kept) planes_.clear();
    return kept;
}

void TKeptLayer::Lay() {
    for (TPlane& plane : planes_) {
        std::uint32_t* out = PixelsOf(*plane.image);
        const std::uint32_t* a = plane.a.data();
        const std::uint32_t* x = plane.x.data();
        const std::size_t n = plane.a.size();
        for (std::size_t i = 0; i < n; ++i)
            out[i] = a[i] ^ (out[i] & x[i]);
        Restore(*plane.image->Canvas(), plane.after);
    }
}

} // namespace tavro
