#pragma once
// The drawing surface of the element model, the image views and the overlays: a canvas with the
// pen, brush and font state and the drawing operations of the original platform, with its exact
// pixel rules. Pick images are read back pixel by pixel, so nothing is antialiased and every
// rule below is the platform's own:
// - colours are 0x00BBGGRR; a one-pixel line leaves its end pixel unpainted and moves the pen;
// - Rectangle, Ellipse, Arc and Pie leave out the right column and bottom row of their box;
// - pen width 0 or 1 is a one-pixel pen (dashed or dotted when asked); wider pens are solid with
//   round caps and joins; the pen mode combines pen and brush with the pixels below, text and
//   FillRect always copy;
// - a solid brush paints the gaps of a styled pen and the cell behind text, as the platform's
//   opaque background mode does; a clear brush leaves them as they were.
// The drawing operations are virtual so that a recording canvas can log them.

#include <QImage>
#include <cstdint>
#include <functional>
#include <string>

using TColor = std::uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
// What a pixel read off the image returns (-1 as a signed colour).
constexpr TColor clInvalid = 0xFFFFFFFF;

// Enumerations in the platform's order, so stored values keep their meaning.
enum TPenStyle : std::uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode : std::uint8_t {
    pmBlack,
    pmWhite,
    pmNop,
    pmNot,
    pmCopy,
    pmNotCopy,
    pmMergePenNot,
    pmMaskPenNot,
    pmMergeNotPen,
    pmMaskNotPen,
    pmMerge,
    pmNotMerge,
    pmMask,
    pmNotMask,
    pmXor,
    pmNotXor
};
enum TBrushStyle : std::uint8_t { bsSolid, bsClear };

struct TPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
    TPenMode Mode = pmCopy;
    friend bool operator==(const TPen&, const TPen&) = default;
};

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
    friend bool operator==(const TBrush&, const TBrush&) = default;
};

struct TFont {
    std::string Name = "MS Sans Serif";
    // Negative: character height in pixels; positive: cell height (ascent + descent) in pixels.
    int Height = -11;
    TColor Color = clBlack;
    // Escapement of the text line, tenths of a degree counter-clockwise about its top-left.
    int Orientation = 0;
    bool Bold = false;
    bool Italic = false;

    // Size in points at 96 pixels per inch; setting it sets Height.
    int Size() const;
    void SetSize(int points);
    friend bool operator==(const TFont&, const TFont&) = default;
};

class TCanvas;

// Pixels[x][y] read and write, as on the platform's canvas.
class TCanvasPixels {
public:
    class Pixel {
    public:
        Pixel(TCanvas* canvas, int x, int y) : canvas_(canvas), x_(x), y_(y) {}
        operator TColor() const;
        Pixel& operator=(TColor color);

    private:
        TCanvas* canvas_;
        int x_, y_;
    };
    class Column {
    public:
        Column(TCanvas* canvas, int x) : canvas_(canvas), x_(x) {}
        Pixel operator[](int y) const { return Pixel(canvas_, x_, y); }

    private:
        TCanvas* canvas_;
        int x_;
    };
    explicit TCanvasPixels(TCanvas* canvas) : canvas_(canvas) {}
    Column operator[](int x) const { return Column(canvas_, x); }

private:
    TCanvas* canvas_;
};

class TCanvas {
public:
    // An empty canvas that owns its image.
    TCanvas();
    // A white width x height canvas that owns its image.
    TCanvas(int width, int height);
    // Draws on an image the caller owns and keeps alive; it is converted to 32-bit RGB first.
    explicit TCanvas(QImage* target);
    virtual ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen Pen;
    TBrush Brush;
    TFont Font;
    TCanvasPixels Pixels{this};

    int Width() const { return target_->width(); }
    int Height() const { return target_->height(); }
    TPoint PenPos() const { return penPos_; }
    // The image drawn on (32-bit RGB); replacing it (a resize) keeps the canvas state. Every
    // drawing goes through it, so it is where a change is noticed.
    QImage& Bitmap() {
        if (notice_ && !noticePending_) TellChange();
        return *target_;
    }
    const QImage& Bitmap() const { return *target_; }

    virtual void MoveTo(int x, int y);
    // From the pen position to (x, y), end pixel not painted; the pen position becomes (x, y).
    virtual void LineTo(int x, int y);
    virtual void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    virtual void Ellipse(int x1, int y1, int x2, int y2);
    // The part of the ellipse in the box from the radial through (x3, y3) counter-clockwise on
    // screen to the radial through (x4, y4); equal radials give the whole ellipse.
    virtual void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    // The arc closed by the two radials to the centre, filled with the brush.
    virtual void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    // Fills the rectangle with the brush (nothing for a clear brush); the pen mode does not apply.
    virtual void FillRect(const TRect& r);
    // Text with its top-left at (x, y) in the font's colour, turned by the font's orientation.
    virtual void TextOut(int x, int y, const std::string& text);
    // Text clipped to the box; a solid brush first fills the box.
    virtual void TextRect(const TRect& box, int x, int y, const std::string& text);
    int TextWidth(const std::string& text) const;
    int TextHeight(const std::string& text) const;
    // Writes off the image are ignored; reads off the image give clInvalid.
    virtual void SetPixel(int x, int y, TColor color);
    TColor GetPixel(int x, int y) const;
    // Draws an image into the destination box, stretched by nearest pixels, without the pen mode.
    // 8-bit indexed (through its colour table), 8-bit gray, 24-bit and 32-bit images are read in
    // place.
    virtual void StretchDraw(const TRect& dest, const QImage& source);
    void Draw(int x, int y, const QImage& source);

    // Told once after the image may have changed (a drawing, a write through Bitmap, a resize),
    // until ChangeShown says the view that shows it has repainted; a window repaints at once.
    void SetChangeNotice(std::function<void()> notice) {
        notice_ = std::move(notice);
        noticePending_ = false;
    }
    void ChangeShown() { noticePending_ = false; }

private:
    void TellChange();
    QImage own_;
    QImage* target_;
    TPoint penPos_;
    std::function<void()> notice_;
    bool noticePending_ = false;
};

namespace tavro {

// The canvas colour of a pixel value of a 32-bit image, and back.
inline TColor ColorFromRgb(QRgb rgb) {
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}
inline QRgb RgbFromColor(TColor color) {
    return 0xFF000000u | ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

} // namespace tavro
