#pragma once
// Text as the canvas paints it, rasterised once per font, escapement, background mode and string,
// then kept. The live overlay redraws the same labels on every camera frame, most of them turned
// along their element, and the font engine renders turned glyphs afresh each time; copying the
// kept pixels is a small fraction of that. The pixels are exactly those the painter gives.

#include <QFont>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

namespace tavro {

// What each pixel around the text's origin gets: 0 nothing, 1 the brush (the text's cell, when
// the background is opaque), 2 the font colour.
struct TTextMask {
    enum Level : std::uint8_t { Untouched = 0, Cell = 1, Glyph = 2 };
    // Offset of the mask's top-left pixel from the origin the text is drawn at.
    int left = 0, top = 0;
    int width = 0, height = 0;
    std::vector<std::uint8_t> levels;
    // Per row, the columns [first, end) outside which every pixel is untouched: a turned label
    // fills little of its box.
    std::vector<std::pair<int, int>> rows;
};

// The mask of a text drawn with its cell's top-left at the origin, turned counter-clockwise by
// orientation tenths of a degree; the cell is filled first when opaque. Null when the text would
// be too large to keep (the caller then paints it directly).
const TTextMask* RasterisedText(const QFont& font, int orientation, bool opaque, const QString& text);

// How many texts are kept, the bytes their masks take and how many masks were made; the least
// recently drawn go first past a limit, but never those of the frame being drawn or the one
// before it.
struct TTextCacheUse {
    std::size_t texts = 0;
    std::size_t bytes = 0;
    std::size_t rasterised = 0;
};
TTextCacheUse TextCacheUse();

// A frame of the live overlay on this thread, from construction to destruction: the texts it
// draws are kept for the next frame whatever their number, so a frame that draws the same
// labels as the last one rasterises none and the cost stays linear in the labels.
class TTextFrame {
public:
    TTextFrame();
    ~TTextFrame();
    TTextFrame(const TTextFrame&) = delete;
    TTextFrame& operator=(const TTextFrame&) = delete;
};

} // namespace tavro
