#pragma once
// A drawing kept for reuse. The live overlay draws its elements over every camera frame, though
// while nothing they are drawn from changes they come out the same over each new picture. Every
// canvas operation sets each bit of a pixel to 0, to 1, to itself or to its inverse (the pen
// modes are bit operations; text, fills and pixel writes copy), so a layer drawn over a picture
// and once more over that picture's complement has drawn every bit over a 0 and over a 1: that
// tells what it does to every bit of any picture below it, XOR and NOT pens included, and laying
// it on each new picture instead of drawing it gives exactly the pixels drawing it would.

#include "canvas.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

class TImage;

namespace tavro {

// Everything a layer is drawn from, as bytes: drawn from the same bytes, it gives the same pixels.
class TLayerKey {
public:
    template <typename T>
    requires std::is_arithmetic_v<T> || std::is_enum_v<T>
    void Add(T value) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
        bytes_.insert(bytes_.end(), bytes, bytes + sizeof(T));
    }
    void Add(std::string_view text);
    void Clear() { bytes_.clear(); }
    std::size_t Size() const { return bytes_.size(); }
    bool operator==(const TLayerKey&) const = default;

private:
    std::vector<unsigned char> bytes_;
};

class TKeptLayer {
public:
    // Draws the layer on the images through draw, or lays the kept layer on them when key and the
    // images (each one's size and its canvas's pen, brush, font and pen position, which this adds
    // to the key) are those it was kept for; key must name everything else draw reads. A layer is
    // kept once it is drawn from the same key twice in a row, each time once: one that changes
    // on every frame (the stage moving) costs a drawing a frame as before, and two copies of the
    // pictures. key is taken: the caller clears it before it writes the next. draw may draw on
    // the images only; null images are left out.
    void Draw(TLayerKey& key, std::span<TImage* const> images, const std::function<void()>& draw);
    void Forget();

    // How each call went, for the benchmarks and tests.
    struct TUse {
        std::uint64_t drawn = 0;
        std::uint64_t kept = 0; // drawn once more and laid
        std::uint64_t laid = 0;
    };
    const TUse& Use() const { return use_; }
    // The bytes of pixels held between calls: two words a pixel of each image, noted or kept.
    std::size_t HeldBytes() const;

private:
    struct TCanvasState {
        TPen pen;
        TBrush brush;
        TFont font;
        TPoint penPos;
        bool operator==(const TCanvasState&) const = default;
    };
    // What the layer does to one image: pixel = A ^ (below & X) (A 0 and X all 1 where it does
    // not draw).
    struct TPlane {
        TImage* image = nullptr;
        int width = 0, height = 0;
        // The drawing noted: the picture before and after it, and the canvas before and after.
        // Held until the layer is kept, when A and X take their place.
        std::vector<std::uint32_t> below, drawn;
        TCanvasState before, after;
        std::vector<std::uint32_t> a, x;
    };
    static TCanvasState StateOf(const TCanvas& canvas);
    static void Restore(TCanvas& canvas, const TCanvasState& state);
    static void AddImages(TLayerKey& key, std::span<TImage* const> images);
    // The images' pictures and canvases before a drawing, and after it; false where an image
    // cannot be kept or draw changed its size.
    bool Note(std::span<TImage* const> images);
    bool Noted();
    // The layer drawn once more, over the complement of the noted picture: with the noted drawing
    // every bit has been drawn over a 0 and over a 1, which is what the layer does to any picture.
    // The images are left as they were; false, nothing kept, where the drawing did not end as the
    // noted one did.
    bool Keep(const std::function<void()>& draw);
    void Lay();

    TLayerKey last_;
    // The drawing of last_ is noted; its layer is kept; or it could not be kept (drawn each time).
    bool noted_ = false;
    bool kept_ = false;
    bool refused_ = false;
    std::vector<TPlane> planes_;
    TUse use_;
};

} // namespace tavro
