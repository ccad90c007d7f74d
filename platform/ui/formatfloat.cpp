#include "formatfloat.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace tavro {
namespace {

// Decimal digits of a finite value, at most 15 significant ones: value = 0.d1d2d3... × 10^exponent.
struct Decimal {
    bool negative = false;
    std::string digits; // no leading or trailing zeros; empty for zero
    int exponent = 0;
};

Decimal ToDecimal(double value) {
    Decimal d;
    d.negative = std::signbit(value);
    if (value == 0.0) return d;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    std::string_view text(buf, res.ptr - buf);
    const auto e = text.find('e');
    int exp10 = 0;
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exp10);
    for (char c : text.substr(0, e))
        if (c != '.') d.digits.push_back(c);
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    d.exponent = exp10 + 1;
    return d;
}

// Rounds half away from zero so that no digit remains after `decimals` places.
void RoundTo(Decimal& d, int decimals) {
    const long keep = static_cast<long>(d.exponent) + decimals;
    if (keep >= static_cast<long>(d.digits.size())) return;
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (up) {
        long i = keep - 1;
        while (i >= 0 && d.digits[i] == '9')
            d.digits[i--] = '0';
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        } else {
            ++d.digits[i];
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty()) d.exponent = 0;
}

// Digit at decimal position p, where p = 1 is the first digit left of the point, p = 0 the
// first right of it, p = -1 the second right of it, and so on.
char DigitAt(const Decimal& d, long p) {
    const long index = d.exponent - p;
    if (index < 0 || index >= static_cast<long>(d.digits.size())) return '0';
    return d.digits[index];
}

} // namespace

std::string FormatFloat(std::string_view pattern, double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";

    // First pass: the placeholders before and after the decimal point, grouping, quoted literals.
    int intPlaces = 0, intZeros = 0, decZeros = 0, decPlaces = 0;
    bool seenPoint = false, grouping = false;
    int firstZero = -1; // index of the first '0' before the point, counting from the left
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\'' || c == '"') {
            const auto close = pattern.find(c, i + 1);
            i = close == std::string_view::npos ? pattern.size() : close;
        } else if (c == '0' || c == '#') {
            if (seenPoint) {
                ++decPlaces;
                if (c == '0') decZeros = decPlaces;
            } else {
                if (c == '0' && firstZero < 0) firstZero = intPlaces;
                ++intPlaces;
            }
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else if (c == ',') {
            grouping = true;
        }
    }
    if (firstZero >= 0) intZeros = intPlaces - firstZero;

    Decimal d = ToDecimal(value);
    RoundTo(d, decPlaces);
    if (d.digits.empty()) d.negative = false;

    // Integer digits: at least the mandatory ones, more when the value needs them.
    long intDigits = std::max<long>(d.digits.empty() ? 0 : d.exponent, intZeros);
    int lastDec = decZeros;
    for (int p = decPlaces; p > decZeros; --p)
        if (DigitAt(d, 1 - p) != '0') {
            lastDec = p;
            break;
        }

    std::string integer;
    for (long p = intDigits; p >= 1; --p) {
        integer.push_back(DigitAt(d, p));
        if (grouping && p > 1 && (p - 1) % 3 == 0) integer.push_back(',');
    }
    std::string fraction;
    for (int p = 1; p <= lastDec; ++p)
        fraction.push_back(DigitAt(d, 1 - p));

    // Second pass: lay out the text, putting all integer digits at the first placeholder.
    std::string out;
    if (d.negative) out.push_back('-');
    bool integerDone = false, pointDone = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\'' || c == '"') {
            const auto close = pattern.find(c, i + 1);
            const auto end = close == std::string_view::npos ? pattern.size() : close;
            out.append(pattern.substr(i + 1, end - i - 1));
            i = end;
        } else if ((c == '0' || c == '#' || c == ',') && !pointDone) {
            if (!integerDone) {
                out += integer;
                integerDone = true;
            }
        } else if (c == '.' && !pointDone) {
            if (!integerDone) {
                out += integer;
                integerDone = true;
            }
            pointDone = true;
            if (!fraction.empty()) out.push_back('.');
            out += fraction;
        } else if ((c == '0' || c == '#' || c == ',') && pointDone) {
            // fraction already written
        } else {
            out.push_back(c);
        }
    }
    if (!integerDone) out += integer;
    return out;
}

std::string FloatToStr(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    Decimal d = ToDecimal(value);
    if (d.digits.empty()) return "0";
    std::string out = d.negative ? "-" : "";
    if (d.exponent > 15 || d.exponent < -3) {
        out.push_back(d.digits[0]);
        if (d.digits.size() > 1) {
            out.push_back('.');
            out.append(d.digits, 1);
        }
        out += "E" + std::to_string(d.exponent - 1);
        return out;
    }
    if (d.exponent <= 0) {
        out += "0." + std::string(-d.exponent, '0') + d.digits;
    } else if (static_cast<std::size_t>(d.exponent) >= d.digits.size()) {
        out += d.digits + std::string(d.exponent - d.digits.size(), '0');
    } else {
        out += d.digits.substr(0, d.exponent) + "." + d.digits.substr(d.exponent);
    }
    return out;
}

} // namespace tavro
