#pragma once
// The gray values a binarisation keeps, shared by the threshold and the blob analysis: every
// strict colour mode is one closed range of values.

#include <algorithm>

struct KzGrayRange {
    long long lo = 0;
    long long hi = 255;
    // Strict limits may leave no value at all.
    bool Empty() const { return lo > hi; }
};

// Values above `high`, strictly between the limits, or below `low`, applied in that order.
inline KzGrayRange StrictGrayRange(bool above, bool between, bool below, long long low, long long high) {
    KzGrayRange range;
    if (above) range.lo = high + 1;
    if (between) {
        range.lo = low + 1;
        range.hi = high - 1;
    }
    if (below) range.hi = low - 1;
    range.lo = std::max(range.lo, 0LL);
    range.hi = std::min(range.hi, 255LL);
    return range;
}
