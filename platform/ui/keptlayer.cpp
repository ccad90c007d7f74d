#include "keptlayer.h"

#include "image.h"

#include <algorithm>
#include <cstring>
#include <utility>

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

void FillBytes(TImage& image, unsigned char value) {
    if (const std::size_t n = PixelCount(image)) std::memset(PixelsOf(image), value, n * 4);
}

void CopyPixels(std::uint32_t* to, const std::uint32_t* from, std::size_t n) {
    if (n) std::memcpy(to, from, n * 4);
}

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
    if (!same) {
        kept_ = refused_ = false;
    } else if (!kept_ && !refused_) {
        kept_ = Keep(images, draw);
        refused_ = !kept_;
        if (kept_) {
            Lay();
            ++use_.kept;
            return;
        }
    } else if (kept_) {
        Lay();
        ++use_.laid;
        return;
    }
    draw();
    ++use_.drawn;
}

void TKeptLayer::Forget() {
    last_.Clear();
    kept_ = refused_ = false;
    planes_.clear();
}

bool TKeptLayer::Keep(std::span<TImage* const> images, const std::function<void()>& draw) {
    planes_.clear();
    std::vector<std::vector<std::uint32_t>> below;
    std::vector<TCanvasState> before;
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
        const std::uint32_t* pixels = reinterpret_cast<const std::uint32_t*>(image->Picture().constBits());
        below.emplace_back(pixels, pixels + PixelCount(*image));
        before.push_back(StateOf(*image->Canvas()));
    }
    // Each drawing over a ground of all 0 or all 1 bits, then the picture, its size and its
    // canvas told again.
    const auto drawOver = [&](unsigned char ground) {
        for (std::size_t i = 0; i < planes_.size(); ++i) {
            Restore(*planes_[i].image->Canvas(), before[i]);
            FillBytes(*planes_[i].image, ground);
        }
        draw();
        bool unchanged = true;
        for (const TPlane& plane : planes_)
            unchanged = unchanged && plane.image->Width() == plane.width &&
                        plane.image->Height() == plane.height && Drawable(*plane.image);
        return unchanged;
    };
    const auto restore = [&] {
        for (std::size_t i = 0; i < planes_.size(); ++i) {
            TImage& image = *planes_[i].image;
            if (image.Width() != planes_[i].width || image.Height() != planes_[i].height)
                image.SetSize(planes_[i].width, planes_[i].height);
            if (!Drawable(image))
                image.Canvas()->Bitmap() = image.Picture().convertToFormat(QImage::Format_RGB32);
            CopyPixels(PixelsOf(image), below[i].data(), below[i].size());
            Restore(*image.Canvas(), before[i]);
        }
    };
    bool kept = false;
    try {
        kept = drawOver(0x00);
        for (TPlane& plane : planes_) {
            if (!kept) break;
            const std::uint32_t* pixels = PixelsOf(*plane.image);
            plane.a.assign(pixels, pixels + PixelCount(*plane.image));
            plane.after = StateOf(*plane.image->Canvas());
        }
        kept = kept && drawOver(0xFF);
        for (TPlane& plane : planes_) {
            if (!kept) break;
            const std::uint32_t* pixels = PixelsOf(*plane.image);
            plane.x.resize(plane.a.size());
            for (std::size_t i = 0; i < plane.a.size(); ++i)
                plane.x[i] = plane.a[i] ^ pixels[i];
            kept = StateOf(*plane.image->Canvas()) == plane.after;
        }
    } catch (...) {
        // A drawing that fails leaves the pictures as they were, not the grounds.
        restore();
        planes_.clear();
        throw;
    }
    restore();
    if (!kept) {
        planes_.clear();
        return false;
    }
    // Untouched pixels came out 0 over 0 and all 1 over all 1: A 0, X all 1.
    for (TPlane& plane : planes_) {
        plane.rows.assign(static_cast<std::size_t>(plane.height), {});
        for (int y = 0; y < plane.height; ++y) {
            const std::size_t base = static_cast<std::size_t>(y) * static_cast<std::size_t>(plane.width);
            TPlane::TRow& row = plane.rows[static_cast<std::size_t>(y)];
            row.first = plane.width;
            row.covers = true;
            for (int x = 0; x < plane.width; ++x) {
                const std::size_t i = base + static_cast<std::size_t>(x);
                if (plane.a[i] == 0 && plane.x[i] == ~0u) continue;
                row.first = std::min(row.first, x);
                row.end = x + 1;
            }
            for (int x = row.first; x < row.end; ++x)
                row.covers = row.covers && plane.x[base + static_cast<std::size_t>(x)] == 0;
        }
    }
    return true;
}

void TKeptLayer::Lay() {
    for (TPlane& plane : planes_) {
        std::uint32_t* pixels = PixelsOf(*plane.image);
        for (int y = 0; y < plane.height; ++y) {
            const TPlane::TRow& row = plane.rows[static_cast<std::size_t>(y)];
            if (row.first >= row.end) continue;
            const std::size_t from = static_cast<std::size_t>(y) * static_cast<std::size_t>(plane.width) +
                                     static_cast<std::size_t>(row.first);
            const std::size_t n = static_cast<std::size_t>(row.end - row.first);
            std::uint32_t* out = pixels + from;
            const std::uint32_t* a = plane.a.data() + from;
            if (row.covers) {
                CopyPixels(out, a, n);
                continue;
            }
            const std::uint32_t* x = plane.x.data() + from;
            for (std::size_t i = 0; i < n; ++i)
                out[i] = a[i] ^ (out[i] & x[i]);
        }
        Restore(*plane.image->Canvas(), plane.after);
    }
}

} // namespace tavro
