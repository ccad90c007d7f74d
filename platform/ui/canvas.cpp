#include "canvas.h"

#include "textraster.h"

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <span>
#include <vector>

namespace {

using tavro::RgbFromColor;

// Round half away from zero of a * b / c, as the platform's MulDiv.
int MulDiv(int a, int b, int c) {
    const long long n = static_cast<long long>(a) * b;
    const long long q = (2 * std::llabs(n) + c) / (2 * static_cast<long long>(c));
    return static_cast<int>(n < 0 ? -q : q);
}

// The pen mode applied to a pen colour p over a pixel d (both 24-bit, any byte order).
QRgb Combine(TPenMode mode, QRgb p, QRgb d) {
    QRgb r = d;
    switch (mode) {
    case pmBlack:
        r = 0;
        break;
    case pmWhite:
        r = ~0u;
        break;
    case pmNop:
        r = d;
        break;
    case pmNot:
        r = ~d;
        break;
    case pmCopy:
        r = p;
        break;
    case pmNotCopy:
        r = ~p;
        break;
    case pmMergePenNot:
        r = p | ~d;
        break;
    case pmMaskPenNot:
        r = p & ~d;
        break;
    case pmMergeNotPen:
        r = ~p | d;
        break;
    case pmMaskNotPen:
        r = ~p & d;
        break;
    case pmMerge:
        r = p | d;
        break;
    case pmNotMerge:
        r = ~(p | d);
        break;
    case pmMask:
        r = p & d;
        break;
    case pmNotMask:
        r = ~(p & d);
        break;
    case pmXor:
        r = p ^ d;
        break;
    case pmNotXor:
        r = ~(p ^ d);
        break;
    }
    return 0xFF000000u | (r & 0xFFFFFFu);
}

// On/off run lengths of the one-pixel styled pens, in pixels.
std::span<const int> DashPattern(TPenStyle style) {
    static constexpr std::array<int, 2> dash{18, 6};
    static constexpr std::array<int, 2> dot{3, 3};
    static constexpr std::array<int, 4> dashDot{9, 6, 3, 6};
    static constexpr std::array<int, 6> dashDotDot{9, 3, 3, 3, 3, 3};
    switch (style) {
    case psDash:
        return dash;
    case psDot:
        return dot;
    case psDashDot:
        return dashDot;
    case psDashDotDot:
        return dashDotDot;
    default:
        return {};
    }
}

// Whether pixel number n of a styled stroke is a dash (else a gap).
bool DashOn(std::span<const int> pattern, long long n) {
    if (pattern.empty()) return true;
    int period = 0;
    for (int run : pattern)
        period += run;
    long long pos = n % period;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pos < pattern[i]) return i % 2 == 0;
        pos -= pattern[i];
    }
    return true;
}

bool ThinPen(const TPen& pen) {
    return pen.Width <= 1;
}
bool NoPen(const TPen& pen) {
    return pen.Style == psClear;
}
// Wide pens are always solid on the platform.
std::span<const int> PenPattern(const TPen& pen) {
    return ThinPen(pen) ? DashPattern(pen.Style) : std::span<const int>{};
}

// Calls plot(x, y, n) for pixel n of the one-pixel line from (x0, y0) towards (x1, y1), end
// pixel excluded, for the pixels inside [0, width) x [0, height) only. Pixel n of the minor axis is
// floor((2 * minor * n + major - 1 + bias) / (2 * major)): the platform's line, whose ties at half
// pixels go one way or the other by octant.
template <class Plot>
void ForEachLinePixel(int x0, int y0, int x1, int y1, int width, int height, Plot plot) {
    const long long dx = static_cast<long long>(x1) - x0;
    const long long dy = static_cast<long long>(y1) - y0;
    if (dx == 0 && dy == 0) return;
    int octant;
    if (dy > 0)
        octant = dx > 0 ? (dx > dy ? 1 : 2) : (-dx > dy ? 4 : 3);
    else
        octant = dx < 0 ? (-dx > -dy ? 5 : 6) : (dx > -dy ? 8 : 7);
    const unsigned mask = 1u << (octant - 1);
    const bool xMajor = mask & 0x99;
    const long long bias = (mask & 0xB4) ? 1 : 0;
    const long long xInc = (mask & 0xC3) ? 1 : -1;
    const long long yInc = (mask & 0x0F) ? 1 : -1;
    const long long major = xMajor ? std::llabs(dx) : std::llabs(dy);
    const long long minor = xMajor ? std::llabs(dy) : std::llabs(dx);
    const long long start = xMajor ? x0 : y0;
    const long long inc = xMajor ? xInc : yInc;
    const long long limit = xMajor ? width : height;
    // Steps whose major coordinate lies on the image: start + inc * n in [0, limit).
    long long first = 0, last = major - 1;
    if (inc > 0) {
        first = std::max(first, -start);
        last = std::min(last, limit - 1 - start);
    } else {
        first = std::max(first, start - (limit - 1));
        last = std::min(last, start);
    }
    if (first > last) return;
    // The first minor position needs 128 bits (2 * minor * n reaches 2^65 for a line across the
    // whole int range); from there the quotient steps by at most one, since minor <= major.
    const __int128 numerator = __int128{2} * minor * first + major - 1 + bias;
    long long m = static_cast<long long>(numerator / (2 * major));
    long long rest = static_cast<long long>(numerator % (2 * major));
    for (long long n = first;; ++n) {
        const long long x = xMajor ? x0 + xInc * n : x0 + xInc * m;
        const long long y = xMajor ? y0 + yInc * m : y0 + yInc * n;
        if (x >= 0 && x < width && y >= 0 && y < height) plot(static_cast<int>(x), static_cast<int>(y), n);
        if (n == last) break;
        rest += 2 * minor;
        if (rest >= 2 * major) {
            rest -= 2 * major;
            ++m;
        }
    }
}

// Rounding of values known to fit a long long, without a library call per pixel row.
long long FloorToInt(double v) {
    const auto f = static_cast<long long>(v);
    return f > v ? f - 1 : f;
}
long long CeilToInt(double v) {
    const auto f = static_cast<long long>(v);
    return f < v ? f + 1 : f;
}

// The round-capped stroke of width w around a segment, row by row: every pixel whose centre lies
// in it. Integer coordinates are pixel centres; a centre on the stroke's top or left border is in,
// one on its bottom or right border out, so strokes of even width keep their width. Everything that
// does not change along the rows is worked out once, so a row costs a few multiplications and at
// most two square roots.
class StrokeRows {
public:
    StrokeRows(double x0, double y0, double x1, double y1, double w)
        : x0_(x0), y0_(y0), x1_(x1), y1_(y1), r_(w / 2) {
        const double dx = x1 - x0, dy = y1 - y0;
        // Segments are short and far from overflow; hypot's care costs more than the stroke's rows.
        const double len = std::sqrt(dx * dx + dy * dy);
        first_ = CeilToInt(std::min(y0, y1) - r_ - kSample);
        last_ = FloorToInt(std::max(y0, y1) + r_ - kSample);
        cap0_ = CapRows(y0);
        cap1_ = CapRows(y1);
        if (!(len > 0)) return;
        band_ = true;
        // Across the segment, |n . (q - p0)| <= r: x = x0 + dx/dy * t -+ r len / |dy| with
        // t = y - y0, or, level, the rows within r of it.
        if (dy != 0) {
            acrossSlope_ = dx / dy;
            acrossHalf_ = r_ * len / std::abs(dy);
        }
        // Along it, 0 <= d . (q - p0) <= len: x = x0 - dy/dx * t + [0, len^2 / dx], or, upright,
        // the rows between its ends.
        if (dx != 0) {
            alongSlope_ = dy / dx;
            alongReach_ = len * len / dx;
        }
    }
    long long FirstRow() const { return first_; }
    long long LastRow() const { return last_; }

    // The centres [first, end) of a row; false when the row has none.
    [[gnu::always_inline]] bool Span(long long row, long long& first, long long& end) const {
        // The sample point sits just below and right of the centre.
        const double y = static_cast<double>(row) + kSample;
        double lo = INFINITY, hi = -INFINITY;
        if (row >= cap0_.first && row <= cap0_.second) Disc(x0_, y0_, y, lo, hi);
        if (row >= cap1_.first && row <= cap1_.second) Disc(x1_, y1_, y, lo, hi);
        if (band_) Band(y, lo, hi);
        if (lo > hi) return false;
        first = CeilToInt(lo - kSample);
        end = FloorToInt(hi - kSample) + 1;
        return true;
    }

private:
    static constexpr double kSample = 1.0 / 4096;

    // Rows whose sample point lies within r of a cap's centre height: one run of rows, found by the
    // same test the row makes, so a long stroke's middle rows skip the caps altogether.
    std::pair<long long, long long> CapRows(double cy) const {
        const auto meets = [&](long long row) { return CapChord(cy, static_cast<double>(row) + kSample) >= 0; };
        long long a = CeilToInt(cy - r_ - kSample), b = FloorToInt(cy + r_ - kSample);
        while (a <= b && !meets(a))
            ++a;
        while (meets(a - 1))
            --a;
        while (b >= a && !meets(b))
            --b;
        while (b >= a && meets(b + 1))
            ++b;
        return {a, b};
    }
    double CapChord(double cy, double y) const { return r_ * r_ - (y - cy) * (y - cy); }
    void Disc(double cx, double cy, double y, double& lo, double& hi) const {
        const double h = CapChord(cy, y);
        if (h < 0) return;
        const double s = std::sqrt(h);
        lo = std::min(lo, cx - s);
        hi = std::max(hi, cx + s);
    }
    void Band(double y, double& lo, double& hi) const {
        const double t = y - y0_;
        double bandLo = -INFINITY, bandHi = INFINITY;
        if (y1_ == y0_) {
            if (std::abs(t) > r_) return;
        } else {
            const double mid = x0_ + acrossSlope_ * t;
            bandLo = mid - acrossHalf_;
            bandHi = mid + acrossHalf_;
        }
        if (x1_ == x0_) {
            if (std::min(y0_, y1_) > y || y > std::max(y0_, y1_)) return;
        } else {
            const double a = x0_ - alongSlope_ * t, b = a + alongReach_;
            bandLo = std::max(bandLo, std::min(a, b));
            bandHi = std::min(bandHi, std::max(a, b));
        }
        if (bandLo > bandHi) return;
        lo = std::min(lo, bandLo);
        hi = std::max(hi, bandHi);
    }

    double x0_, y0_, x1_, y1_, r_;
    bool band_ = false;
    double acrossSlope_ = 0, acrossHalf_ = 0, alongSlope_ = 0, alongReach_ = 0;
    long long first_ = 0, last_ = -1;
    std::pair<long long, long long> cap0_{0, -1}, cap1_{0, -1};
};

// Calls span(row, first, end) for every row of the stroke within [rowMin, rowMax].
template <class SpanFn>
void ForEachStrokeSpan(double x0, double y0, double x1, double y1, double w, long long rowMin,
                       long long rowMax, SpanFn span) {
    const StrokeRows stroke(x0, y0, x1, y1, w);
    long long first, end;
    for (long long row = std::max(stroke.FirstRow(), rowMin); row <= std::min(stroke.LastRow(), rowMax); ++row)
        if (stroke.Span(row, first, end)) span(row, first, end);
}

// Four pixels a store: the pick image's wide strokes write about a million pixels a frame, in
// runs of about their width. Short runs are covered by overlapping stores of the same value, so a
// run costs the same few branches whatever its length up to 16.
void FillRun(QRgb* out, long long count, QRgb value) {
    using Quad = QRgb __attribute__((vector_size(16)));
    const Quad quad{value, value, value, value};
    const auto store = [&](long long at) { std::memcpy(out + at, &quad, sizeof quad); };
    if (count < 4) {
        if (count <= 0) return;
        out[0] = value;
        out[count / 2] = value;
        out[count - 1] = value;
    } else if (count <= 8) {
        store(0);
        store(count - 4);
    } else if (count <= 16) {
        store(0);
        store(4);
        store(count - 8);
        store(count - 4);
    } else {
        long long at = 0;
        for (; at + 4 <= count; at += 4)
            store(at);
        store(count - 4);
    }
}

// Paints pixels [first, end) of a row through the pen mode, the mode chosen once per run.
template <TPenMode Mode>
void CombineRun(QRgb* line, long long first, long long end, QRgb pen) {
    for (long long x = first; x < end; ++x)
        line[x] = Combine(Mode, pen, line[x]);
}
[[gnu::always_inline]] inline void PaintRun(QRgb* line, long long first, long long end, TPenMode mode, QRgb pen) {
    if (first >= end) return;
    switch (mode) {
    case pmCopy:
        FillRun(line + first, end - first, Combine(pmCopy, pen, 0));
        return;
    case pmXor:
        CombineRun<pmXor>(line, first, end, pen);
        return;
    case pmNot:
        CombineRun<pmNot>(line, first, end, pen);
        return;
    case pmNop:
        return;
    default:
        for (long long x = first; x < end; ++x)
            line[x] = Combine(mode, pen, line[x]);
        return;
    }
}

// Which pixels of a shape get the pen, the gaps of a styled pen or the brush, inside a box of
// the image. Every pixel is painted once, so the pen modes combine exactly.
class Coverage {
public:
    enum Kind : std::uint8_t { None, Brush, Gap, Pen };

    // The box [left, right) x [top, bottom) clipped to the image.
    Coverage(const QImage& image, long long left, long long top, long long right, long long bottom) {
        left_ = static_cast<int>(std::clamp<long long>(left, 0, image.width()));
        top_ = static_cast<int>(std::clamp<long long>(top, 0, image.height()));
        width_ = static_cast<int>(std::clamp<long long>(right, 0, image.width())) - left_;
        height_ = static_cast<int>(std::clamp<long long>(bottom, 0, image.height())) - top_;
        width_ = std::max(width_, 0);
        height_ = std::max(height_, 0);
        kinds_.assign(static_cast<std::size_t>(width_) * height_, None);
    }
    bool Empty() const { return kinds_.empty(); }
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Marks a pixel; a stronger kind (pen over gap over brush) wins.
    void Mark(long long x, long long y, Kind kind) {
        if (x < left_ || y < top_ || x >= left_ + width_ || y >= top_ + height_) return;
        std::uint8_t& k = kinds_[static_cast<std::size_t>(y - top_) * width_ + (x - left_)];
        k = std::max<std::uint8_t>(k, kind);
    }
    void MarkSpan(long long y, long long x0, long long x1, Kind kind) {
        if (y < top_ || y >= top_ + height_) return;
        x0 = std::max<long long>(x0, left_);
        x1 = std::min<long long>(x1, left_ + width_);
        std::uint8_t* row = kinds_.data() + static_cast<std::size_t>(y - top_) * width_;
        for (long long x = x0 - left_; x < x1 - left_; ++x)
            row[x] = std::max<std::uint8_t>(row[x], kind);
    }
    void MarkBox(long long x0, long long y0, long long x1, long long y1, Kind kind) {
        for (long long y = std::max<long long>(y0, top_); y < std::min<long long>(y1, top_ + height_); ++y)
            MarkSpan(y, x0, x1, kind);
    }

    void MarkStroke(double x0, double y0, double x1, double y1, double w) {
        ForEachStrokeSpan(x0, y0, x1, y1, w, top_, top_ + height_ - 1,
                          [&](long long row, long long first, long long end) { MarkSpan(row, first, end, Pen); });
    }

    // Paints the marked pixels: pen and brush through the pen mode, gaps in the gap colour when
    // the background is opaque.
    void Paint(QImage& image, TPenMode mode, TColor pen, const TColor* gap, const TColor* brush) const {
        const QRgb penRgb = RgbFromColor(pen);
        const QRgb gapRgb = gap ? RgbFromColor(*gap) : 0;
        const QRgb brushRgb = brush ? RgbFromColor(*brush) : 0;
        uchar* const bits = image.bits();
        const qsizetype stride = image.bytesPerLine();
        for (int y = 0; y < height_; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(bits + (top_ + y) * stride) + left_;
            const std::uint8_t* kinds = kinds_.data() + static_cast<std::size_t>(y) * width_;
            // Runs of one kind at a time, so each run goes through the pen mode in one loop.
            for (int x = 0; x < width_;) {
                int end = x + 1;
                while (end < width_ && kinds[end] == kinds[x])
                    ++end;
                if (kinds[x] == Pen)
                    PaintRun(line, x, end, mode, penRgb);
                else if (kinds[x] == Gap && gap)
                    PaintRun(line, x, end, mode, gapRgb);
                else if (kinds[x] == Brush && brush)
                    PaintRun(line, x, end, mode, brushRgb);
                x = end;
            }
        }
    }

private:
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    std::vector<std::uint8_t> kinds_;
};

// The box of a rectangle-like call, with its corners in order.
struct Box {
    long long l, t, r, b;
};
Box Normalized(int x1, int y1, int x2, int y2) {
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// Pixels a pen stroke may reach beyond its path.
long long PenReach(const TPen& pen) {
    return ThinPen(pen) ? 1 : pen.Width / 2 + 2;
}

QFont MakePainterFont(const TFont& font) {
    QFont qfont(QString::fromStdString(font.Name));
    qfont.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    qfont.setBold(font.Bold);
    qfont.setItalic(font.Italic);
    int pixels = font.Height < 0 ? -font.Height : 11;
    if (font.Height > 0) {
        // A cell height: the character height is the part of it the face gives its em square.
        qfont.setPixelSize(1000);
        const QFontMetricsF metrics(qfont);
        const double cell = metrics.ascent() + metrics.descent();
        pixels = cell > 0 ? static_cast<int>(std::lround(font.Height * 1000.0 / cell)) : font.Height;
    }
    qfont.setPixelSize(std::clamp(pixels, 1, 4096));
    return qfont;
}

// The painter's font for a canvas font, made once: the overlays set the same few fonts for every
// label of every frame. One cache per thread, as fonts belong to the thread that uses them.
QFont PainterFont(const TFont& font) {
    struct Entry {
        std::string name;
        int height;
        bool bold, italic;
        QFont qfont;
    };
    thread_local std::vector<Entry> made;
    for (const Entry& e : made)
        if (e.height == font.Height && e.bold == font.Bold && e.italic == font.Italic && e.name == font.Name)
            return e.qfont;
    // Programs use a handful of fonts; a stray stream of sizes must not grow this without end.
    if (made.size() >= 64) made.erase(made.begin());
    made.push_back({font.Name, font.Height, font.Bold, font.Italic, MakePainterFont(font)});
    return made.back().qfont;
}

} // namespace

int TFont::Size() const {
    return -MulDiv(Height, 72, 96);
}
void TFont::SetSize(int points) {
    Height = -MulDiv(points, 96, 72);
}

TCanvasPixels::Pixel::operator TColor() const {
    return canvas_->GetPixel(x_, y_);
}
TCanvasPixels::Pixel& TCanvasPixels::Pixel::operator=(TColor color) {
    canvas_->SetPixel(x_, y_, color);
    return *this;
}

TCanvas::TCanvas() : target_(&own_) {}

TCanvas::TCanvas(int width, int height) : target_(&own_) {
    own_ = QImage(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
    own_.fill(RgbFromColor(clWhite));
}

TCanvas::TCanvas(QImage* target) : target_(target) {
    if (target_->format() != QImage::Format_RGB32) *target_ = target_->convertToFormat(QImage::Format_RGB32);
}

TCanvas::~TCanvas() = default;

void TCanvas::TellChange() {
    noticePending_ = true;
    notice_();
}

void TCanvas::MoveTo(int x, int y) {
    penPos_ = {x, y};
}

void TCanvas::LineTo(int x, int y) {
    const TPoint from = penPos_;
    penPos_ = {x, y};
    if (NoPen(Pen)) return;
    QImage& image = Bitmap();
    if (ThinPen(Pen)) {
        const auto pattern = PenPattern(Pen);
        const bool opaque = Brush.Style == bsSolid;
        const QRgb penRgb = RgbFromColor(Pen.Color), gapRgb = RgbFromColor(Brush.Color);
        uchar* const bits = image.bits();
        const qsizetype stride = image.bytesPerLine();
        auto pixelAt = [&](int px, int py) -> QRgb& { return reinterpret_cast<QRgb*>(bits + py * stride)[px]; };
        if (pattern.empty() && Pen.Mode == pmCopy) {
            // The overlays' usual pen: a plain store per pixel.
            const QRgb copy = Combine(pmCopy, penRgb, 0);
            ForEachLinePixel(from.x, from.y, x, y, image.width(), image.height(),
                             [&](int px, int py, long long) { pixelAt(px, py) = copy; });
            return;
        }
        ForEachLinePixel(from.x, from.y, x, y, image.width(), image.height(),
                         [&](int px, int py, long long n) {
                             const bool on = DashOn(pattern, n);
                             if (!on && !opaque) return;
                             QRgb& pixel = pixelAt(px, py);
                             pixel = Combine(Pen.Mode, on ? penRgb : gapRgb, pixel);
                         });
        return;
    }
    // One stroke covers each pixel of a row in one span, so it is painted straight from its spans;
    // no coverage mask is needed to paint each pixel once.
    const QRgb penRgb = RgbFromColor(Pen.Color);
    const TPenMode mode = Pen.Mode;
    const long long width = image.width();
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    ForEachStrokeSpan(from.x, from.y, x, y, Pen.Width, 0, image.height() - 1,
                      [&](long long row, long long first, long long end) {
                          PaintRun(reinterpret_cast<QRgb*>(bits + row * stride), std::max<long long>(first, 0),
                                   std::min(end, width), mode, penRgb);
                      });
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    const Box b = Normalized(x1, y1, x2, y2);
    if (b.r <= b.l || b.b <= b.t) return;
    QImage& image = Bitmap();
    const long long reach = PenReach(Pen);
    Coverage cover(image, b.l - reach, b.t - reach, b.r + reach, b.b + reach);
    if (cover.Empty()) return;
    const bool brush = Brush.Style == bsSolid;
    if (NoPen(Pen)) {
        // Without a pen the filled box loses its right column and bottom row as well.
        if (brush) cover.MarkBox(b.l, b.t, b.r - 1, b.b - 1, Coverage::Brush);
    } else {
        if (brush) cover.MarkBox(b.l, b.t, b.r, b.b, Coverage::Brush);
        // The frame runs from the top-right corner counter-clockwise on screen.
        const std::array<std::pair<long long, long long>, 5> corners{
            {{b.r - 1, b.t}, {b.l, b.t}, {b.l, b.b - 1}, {b.r - 1, b.b - 1}, {b.r - 1, b.t}}};
        if (ThinPen(Pen)) {
            const auto pattern = PenPattern(Pen);
            // Pixel n of the frame counts along the whole frame for the dashes, but only the
            // steps of each side that lie in the covered box are walked.
            long long n = 0;
            for (std::size_t i = 0; i + 1 < corners.size(); ++i) {
                const auto [px, py] = corners[i];
                const auto [qx, qy] = corners[i + 1];
                const long long sx = (qx > px) - (qx < px), sy = (qy > py) - (qy < py);
                const long long steps = std::llabs(qx - px) + std::llabs(qy - py);
                long long first = 0, last = steps - 1;
                const auto keep = [&](long long from, long long step, long long low, long long high) {
                    if (step > 0) first = std::max(first, low - from), last = std::min(last, high - from);
                    if (step < 0) first = std::max(first, from - high), last = std::min(last, from - low);
                    if (step == 0 && (from < low || from > high)) last = -1;
                };
                keep(px, sx, cover.Left(), cover.Left() + cover.Width() - 1);
                keep(py, sy, cover.Top(), cover.Top() + cover.Height() - 1);
                for (long long k = first; k <= last; ++k)
                    cover.Mark(px + sx * k, py + sy * k,
                               DashOn(pattern, n + k) ? Coverage::Pen : Coverage::Gap);
                n += steps;
            }
            if (b.r - b.l == 1 || b.b - b.t == 1) cover.MarkBox(b.l, b.t, b.r, b.b, Coverage::Pen);
        } else {
            for (std::size_t i = 0; i + 1 < corners.size(); ++i)
                cover.MarkStroke(corners[i].first, corners[i].second, corners[i + 1].first,
                                 corners[i + 1].second, Pen.Width);
        }
    }
    const bool opaque = brush && !PenPattern(Pen).empty();
    cover.Paint(image, Pen.Mode, Pen.Color, opaque ? &Brush.Color : nullptr, brush ? &Brush.Color : nullptr);
}

namespace {

enum class Curve { Ellipse, Arc, Pie };

// The ellipse inscribed in a box [l, r) x [t, b): pixel (x, y) is inside when its centre lies in
// the ellipse through the box's outer pixel edges. In doubled coordinates about the centre
// (dx = 2x - (l + r - 1), dy likewise) that is dx^2 H^2 + dy^2 W^2 <= W^2 H^2, exact in integers.
class EllipseShape {
public:
    explicit EllipseShape(const Box& b)
        : b_(b), w_(b.r - b.l), h_(b.b - b.t), cx2_(b.l + b.r - 1), cy2_(b.t + b.b - 1) {}

    bool Inside(long long x, long long y) const {
        const long long dx = 2 * x - cx2_, dy = 2 * y - cy2_;
        // Exact in 128 bits while every term stays below 2^31 (any box of a drawing); a box that
        // spans the int range would overflow even them, and is judged in extended precision.
        constexpr long long kExact = 1LL << 31;
        if (std::llabs(dx) < kExact && std::llabs(dy) < kExact && w_ < kExact && h_ < kExact) {
            const __int128 x2 = __int128{dx} * dx, y2 = __int128{dy} * dy, w2 = __int128{w_} * w_,
                           h2 = __int128{h_} * h_;
            return x2 * h2 + y2 * w2 <= w2 * h2;
        }
        const long double fx = static_cast<long double>(dx) / w_, fy = static_cast<long double>(dy) / h_;
        return fx * fx + fy * fy <= 1.0L;
    }
    // The inside pixels of row y, [x0, x1]; false when there are none.
    bool Row(long long y, long long& x0, long long& x1) const {
        if (y < b_.t || y >= b_.b) return false;
        const double dy = static_cast<double>(2 * y - cy2_);
        const double rest = 1.0 - dy * dy / (static_cast<double>(h_) * h_);
        const double s = static_cast<double>(w_) * std::sqrt(std::max(rest, 0.0));
        x0 = static_cast<long long>(std::ceil((cx2_ - s) / 2));
        x1 = static_cast<long long>(std::floor((cx2_ + s) / 2));
        while (x0 <= x1 && !Inside(x0, y))
            ++x0;
        while (Inside(x0 - 1, y))
            --x0;
        while (x1 >= x0 && !Inside(x1, y))
            --x1;
        while (Inside(x1 + 1, y))
            ++x1;
        return x0 <= x1;
    }
    // Direction of a pixel centre from the centre, counter-clockwise on screen from the right.
    double Angle(double x, double y) const { return std::atan2(-(2 * y - cy2_), 2 * x - cx2_); }
    // Where the radial at an angle meets the ellipse through the outline pixels' centres.
    QPointF Boundary(double angle) const {
        const double a = (w_ - 1) / 2.0, b = (h_ - 1) / 2.0;
        const double c = std::cos(angle), s = std::sin(angle);
        const double q = (a > 0 ? c * c / (a * a) : (c != 0 ? INFINITY : 0)) +
                         (b > 0 ? s * s / (b * b) : (s != 0 ? INFINITY : 0));
        const double r = q > 0 ? 1 / std::sqrt(q) : 0;
        return {cx2_ / 2.0 + r * c, cy2_ / 2.0 - r * s};
    }
    // Point of the ellipse through the outline pixels' centres at parameter u.
    QPointF At(double u) const {
        return {cx2_ / 2.0 + (w_ - 1) / 2.0 * std::cos(u), cy2_ / 2.0 - (h_ - 1) / 2.0 * std::sin(u)};
    }
    double Perimeter() const { return std::numbers::pi * (w_ + h_) / 2; }
    double MeanRadius() const { return (w_ + h_) / 4.0; }

private:
    Box b_;
    long long w_, h_, cx2_, cy2_;
};

// The part of the turn from start counter-clockwise over sweep (a whole turn when sweep is 0).
struct Sweep {
    double start = 0, sweep = 0;
    double Along(double angle) const {
        return std::fmod(angle - start + 4 * std::numbers::pi, 2 * std::numbers::pi);
    }
    bool Holds(double angle) const { return sweep == 0 || Along(angle) <= sweep; }
};

void DrawCurve(TCanvas& canvas, Curve kind, const Box& b, TPoint from, TPoint to) {
    if (b.r <= b.l || b.b <= b.t) return;
    const TPen& pen = canvas.Pen;
    const bool brush = kind != Curve::Arc && canvas.Brush.Style == bsSolid;
    if (NoPen(pen) && !brush) return;
    QImage& image = canvas.Bitmap();
    const long long reach = PenReach(pen);
    Coverage cover(image, b.l - reach, b.t - reach, b.r + reach, b.b + reach);
    if (cover.Empty()) return;
    const EllipseShape shape(b);
    Sweep part;
    if (kind != Curve::Ellipse) {
        part.start = shape.Angle(from.x, from.y);
        part.sweep =
            std::fmod(shape.Angle(to.x, to.y) - part.start + 4 * std::numbers::pi, 2 * std::numbers::pi);
    }
    const long long rowFirst = std::max<long long>(b.t, cover.Top());
    const long long rowLast = std::min<long long>(b.b - 1, cover.Top() + cover.Height() - 1);
    const long long colFirst = cover.Left(), colLast = cover.Left() + cover.Width() - 1;

    if (brush) {
        long long x0, x1;
        for (long long y = rowFirst; y <= rowLast; ++y) {
            if (!shape.Row(y, x0, x1)) continue;
            for (long long x = std::max(x0, colFirst); x <= std::min(x1, colLast); ++x)
                if (kind == Curve::Ellipse || part.Holds(shape.Angle(x, y)))
                    cover.Mark(x, y, Coverage::Brush);
        }
    }
    if (!NoPen(pen) && ThinPen(pen)) {
        // The outline: inside pixels with a 4-neighbour outside.
        const auto pattern = DashPattern(pen.Style);
        long long x0, x1, a0, a1, c0, c1;
        for (long long y = rowFirst; y <= rowLast; ++y) {
            if (!shape.Row(y, x0, x1)) continue;
            long long in0 = x0 + 1, in1 = x1 - 1;
            if (shape.Row(y - 1, a0, a1) && shape.Row(y + 1, c0, c1)) {
                in0 = std::max({in0, a0, c0});
                in1 = std::min({in1, a1, c1});
            } else {
                in0 = 1, in1 = 0;
            }
            for (long long x = std::max(x0, colFirst); x <= std::min(x1, colLast); ++x) {
                if (x >= in0 && x <= in1) {
                    x = std::min(in1, colLast);
                    continue;
                }
                const double angle = shape.Angle(x, y);
                if (!part.Holds(angle)) continue;
                const long long n = static_cast<long long>(part.Along(angle) * shape.MeanRadius());
                cover.Mark(x, y, DashOn(pattern, n) ? Coverage::Pen : Coverage::Gap);
            }
        }
    } else if (!NoPen(pen)) {
        const double total = part.sweep == 0 ? 2 * std::numbers::pi : part.sweep;
        const int steps =
            static_cast<int>(std::clamp(shape.Perimeter() * total / (2 * std::numbers::pi), 8.0, 1e5));
        // The start radial's angle as a parameter of the ellipse.
        const double a = b.r - b.l - 1, c = b.b - b.t - 1;
        const double u0 = std::atan2(a * std::sin(part.start), c * std::cos(part.start));
        QPointF prev = shape.At(u0);
        for (int i = 1; i <= steps; ++i) {
            const QPointF next = shape.At(u0 + total * i / steps);
            cover.MarkStroke(prev.x(), prev.y(), next.x(), next.y(), pen.Width);
            prev = next;
        }
    }
    if (kind == Curve::Pie && !NoPen(pen)) {
        // The two radials, from the centre to the ends of the arc.
        const QPointF centre((b.l + b.r - 1) / 2.0, (b.t + b.b - 1) / 2.0);
        for (double angle : {part.start, part.start + part.sweep}) {
            const QPointF end = shape.Boundary(angle);
            if (ThinPen(pen)) {
                const int cx = static_cast<int>(std::floor(centre.x())),
                          cy = static_cast<int>(std::floor(centre.y()));
                const int ex = static_cast<int>(std::lround(end.x())),
                          ey = static_cast<int>(std::lround(end.y()));
                ForEachLinePixel(cx, cy, ex, ey, image.width(), image.height(),
                                 [&](int x, int y, long long) { cover.Mark(x, y, Coverage::Pen); });
            } else {
                cover.MarkStroke(centre.x(), centre.y(), end.x(), end.y(), pen.Width);
            }
        }
    }
    const bool opaque = canvas.Brush.Style == bsSolid && !PenPattern(pen).empty();
    cover.Paint(image, pen.Mode, pen.Color, opaque ? &canvas.Brush.Color : nullptr,
                brush ? &canvas.Brush.Color : nullptr);
}

} // namespace

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    DrawCurve(*this, Curve::Ellipse, Normalized(x1, y1, x2, y2), {}, {});
}

void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    DrawCurve(*this, Curve::Arc, Normalized(x1, y1, x2, y2), {x3, y3}, {x4, y4});
}

void TCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    DrawCurve(*this, Curve::Pie, Normalized(x1, y1, x2, y2), {x3, y3}, {x4, y4});
}

void TCanvas::FillRect(const TRect& r) {
    if (Brush.Style != bsSolid || r.Right <= r.Left || r.Bottom <= r.Top) return;
    QImage& image = Bitmap();
    // Clipped before any width is formed: Right - Left may not fit an int.
    const int left = std::max(r.Left, 0), top = std::max(r.Top, 0);
    const int right = std::min(r.Right, image.width()), bottom = std::min(r.Bottom, image.height());
    const QRgb rgb = RgbFromColor(Brush.Color);
    // The whole bitmap (clearing a view): one fill of the image's memory.
    if (left == 0 && top == 0 && right == image.width() && bottom == image.height()) {
        image.fill(rgb);
        return;
    }
    for (int y = top; y < bottom; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        if (left < right) std::fill(line + left, line + right, rgb);
    }
}

namespace {

// Copies a kept text's pixels that fall in bounds (a part of the image) onto the image with their
// top-left origin at (x, y).
void PaintTextMask(QImage& image, const QRect& bounds, const tavro::TTextMask& mask, long long x, long long y,
                   QRgb glyph, QRgb cell) {
    const long long left = x + mask.left, top = y + mask.top;
    const long long x0 = std::max<long long>(left, bounds.left());
    const long long x1 = std::min<long long>(left + mask.width, bounds.right() + 1LL);
    const long long y0 = std::max<long long>(top, bounds.top());
    const long long y1 = std::min<long long>(top + mask.height, bounds.bottom() + 1LL);
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (long long py = y0; py < y1; ++py) {
        QRgb* line = reinterpret_cast<QRgb*>(bits + py * stride);
        const std::size_t row = static_cast<std::size_t>(py - top);
        const std::uint8_t* levels = mask.levels.data() + row * mask.width;
        const auto [first, end] = mask.rows[row];
        for (long long px = std::max(x0, left + first); px < std::min(x1, left + end); ++px) {
            const std::uint8_t level = levels[px - left];
            if (level == tavro::TTextMask::Glyph)
                line[px] = glyph;
            else if (level == tavro::TTextMask::Cell)
                line[px] = cell;
        }
    }
}

// The part of the image inside the clip box; the whole image without one.
QRect ClipBounds(const QImage& image, const TRect* clip) {
    if (!clip) return image.rect();
    const long long left = std::max<long long>(clip->Left, 0), top = std::max<long long>(clip->Top, 0);
    const long long right = std::min<long long>(clip->Right, image.width());
    const long long bottom = std::min<long long>(clip->Bottom, image.height());
    if (left >= right || top >= bottom) return {};
    return QRect(QPoint(int(left), int(top)), QPoint(int(right - 1), int(bottom - 1)));
}

// Text in the font's colour with its cell's top-left at (x, y), turned by the font's
// orientation; a solid brush paints the cell (or the clip box, when there is one) first.
void DrawText(TCanvas& canvas, int x, int y, const std::string& text, const TRect* clip) {
    QImage& image = canvas.Bitmap();
    if (image.isNull()) return;
    const QString qtext = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QFont font = PainterFont(canvas.Font);
    const bool opaque = canvas.Brush.Style == bsSolid;
    const QRgb brushRgb = RgbFromColor(canvas.Brush.Color);
    // The kept pixels serve a clipped text too (numbers in their label boxes): what the painter
    // would draw outside the box is simply not copied.
    const QRect bounds = ClipBounds(image, clip);
    if (const tavro::TTextMask* mask = tavro::RasterisedText(font, canvas.Font.Orientation, opaque, qtext)) {
        if (clip && bounds.isEmpty()) return;
        if (clip && opaque)
            for (int row = bounds.top(); row <= bounds.bottom(); ++row) {
                QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(row));
                std::fill(line + bounds.left(), line + bounds.right() + 1, brushRgb);
            }
        PaintTextMask(image, bounds, *mask, x, y, RgbFromColor(canvas.Font.Color), brushRgb);
        return;
    }
    const QFontMetrics metrics(font);
    const QColor brush = QColor::fromRgb(brushRgb);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    if (clip) {
        const QRect box(clip->Left, clip->Top, clip->Right - clip->Left, clip->Bottom - clip->Top);
        if (box.isEmpty()) return;
        painter.setClipRect(box);
        if (opaque) painter.fillRect(box, brush);
    }
    painter.translate(x, y);
    painter.rotate(-canvas.Font.Orientation / 10.0);
    if (opaque) painter.fillRect(QRect(0, 0, metrics.horizontalAdvance(qtext), metrics.height()), brush);
    painter.setFont(font);
    painter.setPen(QColor::fromRgb(RgbFromColor(canvas.Font.Color)));
    painter.drawText(0, metrics.ascent(), qtext);
}

} // namespace

void TCanvas::TextOut(int x, int y, const std::string& text) {
    DrawText(*this, x, y, text, nullptr);
}

void TCanvas::TextRect(const TRect& box, int x, int y, const std::string& text) {
    DrawText(*this, x, y, text, &box);
}

int TCanvas::TextWidth(const std::string& text) const {
    return QFontMetrics(PainterFont(Font))
        .horizontalAdvance(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

int TCanvas::TextHeight(const std::string&) const {
    return QFontMetrics(PainterFont(Font)).height();
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    QImage& image = Bitmap();
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return;
    reinterpret_cast<QRgb*>(image.scanLine(y))[x] = RgbFromColor(color);
}

TColor TCanvas::GetPixel(int x, int y) const {
    const QImage& image = Bitmap();
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return clInvalid;
    return tavro::ColorFromRgb(reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]);
}

void TCanvas::StretchDraw(const TRect& dest, const QImage& source) {
    QImage& image = Bitmap();
    const long long dw = static_cast<long long>(dest.Right) - dest.Left;
    const long long dh = static_cast<long long>(dest.Bottom) - dest.Top;
    if (source.isNull() || dw <= 0 || dh <= 0) return;
    const QImage* src = &source;
    QImage converted;
    switch (source.format()) {
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        break;
    default:
        converted = source.convertToFormat(QImage::Format_RGB32);
        src = &converted;
    }
    const long long sw = src->width(), sh = src->height();
    const int x0 = static_cast<int>(std::max<long long>(dest.Left, 0));
    const int x1 = static_cast<int>(std::min<long long>(dest.Right, image.width()));
    const int y0 = static_cast<int>(std::max<long long>(dest.Top, 0));
    const int y1 = static_cast<int>(std::min<long long>(dest.Bottom, image.height()));
    if (x0 >= x1 || y0 >= y1) return;
    // Each destination pixel shows the source pixel under its centre.
    std::vector<int> columns(static_cast<std::size_t>(x1 - x0));
    for (int x = x0; x < x1; ++x)
        columns[x - x0] = static_cast<int>((2 * (static_cast<long long>(x) - dest.Left) + 1) * sw / (2 * dw));
    // The format is chosen once per call, not per pixel: this draws every live frame.
    auto rows = [&](auto read) {
        for (int y = y0; y < y1; ++y) {
            const int sy = static_cast<int>((2 * (y - static_cast<long long>(dest.Top)) + 1) * sh / (2 * dh));
            const uchar* in = src->constScanLine(sy);
            QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = x0; x < x1; ++x)
                out[x] = 0xFF000000u | read(in, columns[x - x0]);
        }
    };
    switch (src->format()) {
    case QImage::Format_Indexed8: {
        // Indices beyond the colour table show black.
        std::array<QRgb, 256> palette{};
        const QList<QRgb> table = src->colorTable();
        std::copy_n(table.begin(), std::min<qsizetype>(table.size(), 256), palette.begin());
        rows([&](const uchar* in, int sx) { return palette[in[sx]]; });
        break;
    }
    case QImage::Format_Grayscale8:
        rows([](const uchar* in, int sx) { return qRgb(in[sx], in[sx], in[sx]); });
        break;
    case QImage::Format_RGB888:
        rows([](const uchar* in, int sx) { return qRgb(in[3 * sx], in[3 * sx + 1], in[3 * sx + 2]); });
        break;
    case QImage::Format_BGR888:
        rows([](const uchar* in, int sx) { return qRgb(in[3 * sx + 2], in[3 * sx + 1], in[3 * sx]); });
        break;
    default:
        rows([](const uchar* in, int sx) { return reinterpret_cast<const QRgb*>(in)[sx]; });
        break;
    }
}

void TCanvas::Draw(int x, int y, const QImage& source) {
    StretchDraw({x, y, x + source.width(), y + source.height()}, source);
}
