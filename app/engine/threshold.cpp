// The automatic threshold: the iterative mean of the two class means of the region's histogram.

#include "engine.h"

#include <array>
#include <cmath>

void TMeasure::ColourToGrey(const KzImageC24& colour, KzImageBW8& grey) {
    ConvertColorToGray(colour, grey); // the image library's: one routine for every grey frame
}

void TMeasure::Histogram(KzROIBW8* region, std::array<std::int32_t, 257>& histogram) {
    if (!region) return;
    histogram.fill(0);
    region->Refresh();
    const int w = region->GetWidth();
    const int h = region->GetHeight();
    if (w <= 0 || h <= 0 || !region->bits) return;
    // Four tables in turn: a frame's large even areas would otherwise add to one count pixel after
    // pixel, each increment waiting for the one before.
    std::array<std::array<std::int32_t, 256>, 4> partial{};
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = region->PixelAddress(0, y);
        int x = 0;
        for (; x + 4 <= w; x += 4) {
            ++partial[0][row[x]];
            ++partial[1][row[x + 1]];
            ++partial[2][row[x + 2]];
            ++partial[3][row[x + 3]];
        }
        for (; x < w; ++x)
            ++partial[0][row[x]];
    }
    for (int g = 0; g < 256; ++g)
        histogram[1 + g] = partial[0][g] + partial[1][g] + partial[2][g] + partial[3][g];
    histogram[0] = w * h;
}

std::int32_t TMeasure::ThresholdIterativeMean(KzROIBW8* region) {
    std::array<std::int32_t, 257> histogram{};
    Histogram(region, histogram);

    // Cumulative counts and first moments up to each level. 64 bits keep the moments exact for
    // any frame size.
    std::array<std::uint64_t, 256> count{}, moment{};
    std::uint64_t n = 0, m = 0;
    for (int g = 0; g < 256; ++g) {
        n += static_cast<std::uint64_t>(histogram[1 + g]);
        m += static_cast<std::uint64_t>(g) * static_cast<std::uint64_t>(histogram[1 + g]);
        count[g] = n;
        moment[g] = m;
    }

    // The truncated mean can in principle alternate between two levels; 256 rounds are more
    // than any histogram needs to settle.
    int t = 128;
    for (int round = 0; round < 256; ++round) {
        double below = static_cast<double>(count[t]);
        const double belowMoment = static_cast<double>(moment[t]);
        double above = static_cast<double>(count[255] - count[t]);
        const double aboveMoment = static_cast<double>(moment[255] - moment[t]);
        // An empty class has mean 0.
        if (below == 0) below = 1.0;
        if (above == 0) above = 1.0;
        const int next = static_cast<int>(std::trunc((belowMoment / below + aboveMoment / above) * 0.5));
        if (next == t) break;
        t = next;
    }
    return t;
}
