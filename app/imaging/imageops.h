#pragma once
// Whole-region pixel operations: thresholding, filling, copying and negatives. Each stores the
// milliseconds it took in elapsedMs (-1 when a copy or negative was refused). Nothing outside a
// region's rectangle is read or written.

#include "kzimage.h"
#include "roi.h"

class KzImage {
public:
    // Binarises in place: mode 1 v > high, mode 2 v < low, mode 3 low < v < high become 255, the
    // rest 0; any other mode leaves the region as it is.
    void Threshold(KzROIBW8* region, int mode, int low, int high);
    void Fill(KzROIBW8* region, unsigned char value);
    // The target takes the source's size and all its pixel rows, padding included.
    void CopyImageBW8(KzImageBW8* source, KzImageBW8* target);
    void CopyImageC24(KzImageC24* source, KzImageC24* target);
    // Row by row between regions of equal size, each walking its own pitch.
    void CopyROI(KzROIBW8* source, KzROIBW8* target);
    // target = 255 - source, for regions of equal size; source and target may be one region.
    void Invert(KzROIBW8* source, KzROIBW8* target);

    int elapsedMs = 0;
};
