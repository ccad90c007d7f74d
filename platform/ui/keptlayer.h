#pragma once
// A drawing kept for reuse. The live overlay draws its elements over every camera frame, though
// while nothing they are drawn from changes they come out the same over each new picture. So a
// layer is drawn once more over pixels all 0 and over pixels all 1 and then laid onto each new
// picture instead of drawn: every canvas operation sets each bit of a pixel to 0, to 1, to itself
// or to its inverse (the pen modes are bit operations; text, fills and pixel writes copy), so the
// two drawings tell what the layer does to every bit of any picture below it, XOR and NOT pens
// included, and laying it gives exactly the pixels drawing it would.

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
    // kept once it is drawn from the same key twice in a row, so one that changes on every frame
    // (the stage moving) costs a drawing a frame as before. key is taken: the caller clears it
    // before it writes the next. draw may draw on the images only; null images are left out.
    void Draw(TLayerKey& key, std::span<TImage* const> images, const std::function<void()>& draw);
    void Forget();

    // How each call went, for the benchmarks and tests.
    struct TUse {
        std::uint64_t drawn = 0;
        std::uint64_t kept = 0; // drawn twice more and laid
        std::uint64_t laid = 0;
    };
    const TUse& Use() const { return use_; }

private:
    struct TCanvasState {
        TPen pen;
        TBrush brush;
        TFont font;
        TPoint penPos;
        bool operator==(const TCanvasState&) const = default;
    };
    // What the layer does to one image: pixel = A ^ (below & X), per row only where it touches.
    struct TPlane {
        TImage* image = nullptr;
        int width = 0, height = 0;
        std::vector<std::uint32_t> a, x;
        // Per row, the columns [first, end) it touches, and whether it covers them whatever lies
        // below (X 0 there).
        struct TRow {
            int first = 0, end = 0;
            bool covers = false;
        };
        std::vector<TRow> rows;
        TCanvasState after;
    };
    static TCanvasState StateOf(const TCanvas& canvas);
    static void Restore(TCanvas& canvas, const TCanvasState& state);
    static void AddImages(TLayerKey& key, std::span<TImage* const> images);
    // Draws the layer over all 0 and all 1 into planes_ and leaves the images as they were; false,
    // nothing kept, where draw changed an image's size or did not end the same way twice.
    bool Keep(std::span<TImage* const> images, const std::function<void()>& draw);
    void Lay();

    TLayerKey last_;
    // What is kept is the layer of last_; or last_ could not be kept (drawn each time then).
    bool kept_ = false;
    bool refused_ = false;
    std::vector<TPlane> planes_;
    TUse use_;
};

} // namespace tavro
