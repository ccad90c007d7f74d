#include "textraster.h"

#include <QFontMetrics>
#include <QHashFunctions>
#include <QImage>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <list>
#include <unordered_map>

namespace tavro {

namespace {

// Texts drawn outside frames, and those of older frames, go past this, least recently drawn
// first; the texts of the frame being drawn and of the one before stay up to the hard limit.
constexpr std::size_t kCacheBytes = 8u << 20;
constexpr std::size_t kFrameCacheBytes = 512u << 20;
// A text whose mask would be larger is painted directly rather than kept.
constexpr qint64 kLargestMask = 1 << 20;

constexpr QRgb kCellMark = 0xFF0000FFu;
constexpr QRgb kGlyphMark = 0xFFFF0000u;

// The box, about the origin, that holds every pixel the text and its cell can reach once turned.
QRect TurnedReach(const QFontMetrics& metrics, const QRect& cell, const QString& text, double degrees) {
    const QRect ink = metrics.boundingRect(text).translated(0, metrics.ascent());
    QTransform turn;
    turn.rotate(degrees);
    return turn.mapRect(cell.united(ink).adjusted(-2, -2, 2, 2)).adjusted(-2, -2, 2, 2);
}

// Paints as the canvas would, in two marking colours on a transparent image; the painter is not
// antialiased, so every pixel is one of the marks or untouched.
TTextMask Rasterise(const QFont& font, int orientation, bool opaque, const QString& text, bool& tooLarge) {
    const QFontMetrics metrics(font);
    const QRect cell(0, 0, metrics.horizontalAdvance(text), metrics.height());
    const double degrees = -orientation / 10.0;
    const QRect reach = TurnedReach(metrics, cell, text, degrees);
    TTextMask mask;
    tooLarge = qint64{reach.width()} * reach.height() > kLargestMask;
    if (tooLarge || reach.isEmpty()) return mask;
    QImage marks(reach.size(), QImage::Format_ARGB32);
    marks.fill(Qt::transparent);
    {
        QPainter painter(&marks);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.translate(-reach.left(), -reach.top());
        painter.rotate(degrees);
        if (opaque) painter.fillRect(cell, QColor::fromRgba(kCellMark));
        painter.setFont(font);
        painter.setPen(QColor::fromRgba(kGlyphMark));
        painter.drawText(0, metrics.ascent(), text);
    }
    mask.left = reach.left();
    mask.top = reach.top();
    mask.width = reach.width();
    mask.height = reach.height();
    mask.levels.resize(static_cast<std::size_t>(mask.width) * mask.height);
    mask.rows.assign(static_cast<std::size_t>(mask.height), {0, 0});
    for (int y = 0; y < mask.height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(marks.constScanLine(y));
        auto& [first, end] = mask.rows[static_cast<std::size_t>(y)];
        first = mask.width;
        for (int x = 0; x < mask.width; ++x) {
            const std::uint8_t level =
                row[x] == kGlyphMark ? TTextMask::Glyph : row[x] == kCellMark ? TTextMask::Cell : TTextMask::Untouched;
            mask.levels[static_cast<std::size_t>(y) * mask.width + x] = level;
            if (level != TTextMask::Untouched) {
                first = std::min(first, x);
                end = x + 1;
            }
        }
        first = std::min(first, end);
    }
    return mask;
}

std::size_t Bytes(const TTextMask& mask) {
    return mask.levels.size() + mask.rows.size() * sizeof(mask.rows[0]);
}

// What a kept text is found by. The font's key is a long string Qt composes afresh on each call,
// so it is kept per font (TextCache::FontKey) and shared, not built again for every label.
struct TextKey {
    QString font;
    int orientation = 0;
    bool opaque = false;
    QString text;
    bool operator==(const TextKey&) const = default;
};

struct TextKeyHash {
    std::size_t operator()(const TextKey& key) const noexcept {
        return qHashMulti(0, key.font, key.orientation, int{key.opaque}, key.text);
    }
};

// Least recently drawn first out; one per thread, as fonts belong to the thread that uses them.
class TextCache {
public:
    const TTextMask* Find(const QFont& font, int orientation, bool opaque, const QString& text) {
        TextKey key{FontKey(font), orientation, opaque, text};
        if (const auto found = index_.find(key); found != index_.end()) {
            order_.splice(order_.begin(), order_, found->second);
            found->second->frame = frameOpen_ ? frame_ : found->second->frame;
            return &found->second->mask;
        }
        bool tooLarge = false;
        TTextMask mask = Rasterise(font, orientation, opaque, text, tooLarge);
        if (tooLarge) return nullptr;
        ++rasterised_;
        bytes_ += Bytes(mask);
        order_.push_front({std::move(key), std::move(mask), frameOpen_ ? frame_ : 0});
        index_.emplace(order_.front().key, order_.begin());
        // The text just made stays even when it alone passes the limit.
        while (bytes_ > kCacheBytes && order_.size() > 1 && (bytes_ > kFrameCacheBytes || !Protected(order_.back()))) {
            bytes_ -= Bytes(order_.back().mask);
            index_.erase(order_.back().key);
            order_.pop_back();
        }
        return &order_.front().mask;
    }
    TTextCacheUse Use() const { return {order_.size(), bytes_, rasterised_}; }
    void OpenFrame() {
        ++frame_;
        frameOpen_ = true;
    }
    void CloseFrame() { frameOpen_ = false; }

private:
    struct Entry {
        TextKey key;
        TTextMask mask;
        std::uint64_t frame; // the last frame that drew it; 0 for none
    };
    // Drawn in the frame open now or in the one before it.
    bool Protected(const Entry& entry) const { return entry.frame != 0 && entry.frame + 1 >= frame_; }
    // The key of a font drawn lately: the canvas hands out copies of a few fonts, which compare
    // equal at once (they share their data).
    const QString& FontKey(const QFont& font) {
        for (const auto& [known, key] : fontKeys_)
            if (known == font) return key;
        if (fontKeys_.size() >= kFontKeys) fontKeys_.erase(fontKeys_.begin());
        fontKeys_.emplace_back(font, font.key());
        return fontKeys_.back().second;
    }
    static constexpr std::size_t kFontKeys = 16;
    std::vector<std::pair<QFont, QString>> fontKeys_;
    std::list<Entry> order_;
    std::unordered_map<TextKey, std::list<Entry>::iterator, TextKeyHash> index_;
    std::size_t bytes_ = 0;
    std::size_t rasterised_ = 0;
    std::uint64_t frame_ = 0;
    bool frameOpen_ = false;
};

TextCache& ThreadCache() {
    thread_local TextCache cache;
    return cache;
}

} // namespace

const TTextMask* RasterisedText(const QFont& font, int orientation, bool opaque, const QString& text) {
    return ThreadCache().Find(font, orientation, opaque, text);
}

TTextCacheUse TextCacheUse() {
    return ThreadCache().Use();
}

TTextFrame::TTextFrame() {
    ThreadCache().OpenFrame();
}

TTextFrame::~TTextFrame() {
    ThreadCache().CloseFrame();
}

} // namespace tavro
