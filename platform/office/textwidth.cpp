#include "textwidth.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tavro::office {

namespace {

// Advances of DejaVu Sans from the blank to the tilde, in thousandths of an em.
constexpr std::array<short, 95> kAscii{
    318,  401, 460, 838, 636, 950, 780, 275, 390, 390, 500, 838, 318, 361, 318, 337, // blank to /
    636,  636, 636, 636, 636, 636, 636, 636, 636, 636, 337, 337, 838, 838, 838, 531, // 0 to ?
    1000, 684, 686, 698, 770, 632, 575, 775, 752, 295, 295, 656, 557, 863, 748, 787, // @ to O
    603,  787, 695, 635, 611, 732, 684, 989, 685, 611, 685, 390, 337, 390, 838, 500, // P to _
    500,  613, 635, 550, 635, 615, 352, 635, 634, 278, 278, 579, 278, 974, 634, 612, // ` to o
    635,  635, 411, 521, 392, 634, 592, 818, 592, 592, 525, 636, 337, 636, 838,      // p to ~
};
constexpr double kPixelsPerPoint = 96.0 / 72.0;

// Chinese, Japanese and Korean characters and the full-width forms: one em, and a line may break
// on either side of each.
bool Wide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

double EmOf(char32_t c, double wideEm) {
    if (c >= 0x20 && c < 0x7F) return kAscii[c - 0x20] / 1000.0;
    if (Wide(c)) return wideEm;
    return c < 0x20 ? 0.0 : 0.838; // other letters and signs (±, °): as wide as the widest ASCII sign
}

// The code points of the text; a byte that begins no UTF-8 sequence counts as one sign.
std::vector<char32_t> CodePoints(std::string_view text) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const std::size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        char32_t c = n == 1 ? (b < 0x80 ? b : 0xFFFD) : b & (0x7F >> n);
        bool whole = i + n <= text.size();
        for (std::size_t k = 1; whole && k < n; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            whole = (next & 0xC0) == 0x80;
            c = c << 6 | (next & 0x3F);
        }
        out.push_back(whole ? c : 0xFFFD);
        i += whole ? n : 1;
    }
    return out;
}

// The text as the pieces a line is made of: words (with their letters' widths, for breaking a
// word wider than a line), single wide characters, and the blanks between them.
struct Piece {
    std::vector<double> Letters;
    bool Blank = false;
    bool LineFeed = false;
    double Width() const {
        double w = 0;
        for (double l : Letters)
            w += l;
        return w;
    }
};

std::vector<Piece> Pieces(std::string_view text, double points, double wideEm) {
    const double em = points * kPixelsPerPoint;
    std::vector<Piece> pieces;
    bool inWord = false;
    for (const char32_t c : CodePoints(text)) {
        const double w = EmOf(c, wideEm) * em;
        if (c == '\n') {
            pieces.push_back({{}, false, true});
            inWord = false;
        } else if (c == ' ' || c == '\t') {
            pieces.push_back({{w}, true, false});
            inWord = false;
        } else if (Wide(c)) {
            pieces.push_back({{w}, false, false});
            inWord = false;
        } else {
            if (!inWord) pieces.emplace_back();
            pieces.back().Letters.push_back(w);
            inWord = true;
        }
    }
    return pieces;
}

} // namespace

double TextWidthPx(std::string_view utf8, double points, double wideEm) {
    double widest = 0, line = 0;
    for (const Piece& p : Pieces(utf8, points, wideEm)) {
        line = p.LineFeed ? 0 : line + p.Width();
        widest = std::max(widest, line);
    }
    return widest;
}

double LongestWordPx(std::string_view utf8, double points, double wideEm) {
    double widest = 0;
    for (const Piece& p : Pieces(utf8, points, wideEm))
        if (!p.Blank) widest = std::max(widest, p.Width());
    return widest;
}

int WrappedLines(std::string_view utf8, double points, double widthPx, double wideEm) {
    int lines = 1;
    double line = 0, blanks = 0; // the line so far, and the blanks waiting before its next word
    for (const Piece& p : Pieces(utf8, points, wideEm)) {
        if (p.LineFeed) {
            ++lines;
            line = blanks = 0;
        } else if (p.Blank) {
            blanks += p.Width();
        } else if (line > 0 && line + blanks + p.Width() <= widthPx) {
            line += blanks + p.Width();
            blanks = 0;
        } else {
            if (line > 0) ++lines;
            line = blanks = 0;
            for (const double letter : p.Letters) { // a word wider than the line breaks anywhere
                if (line > 0 && line + letter > widthPx) {
                    ++lines;
                    line = 0;
                }
                line += letter;
            }
        }
    }
    return lines;
}

double DigitWidthPx(double points) {
    return kAscii['0' - 0x20] / 1000.0 * points * kPixelsPerPoint;
}

double LineHeightPt(double points) {
    return points * 1.45;
}

} // namespace tavro::office
