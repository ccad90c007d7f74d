// Region of interest and binarisation: the frame becomes WorkImage (binarised inside the region)
// and GrayImage (untouched grey), and GrayRoi is placed for the tools.

#include "engine.h"
#include "imageops.h"

#include <algorithm>
#include <cstdint>

void TMeasure::SetRoi(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    Corner1X = x1;
    Corner1Y = y1;
    Corner2X = x2;
    Corner2Y = y2;

    std::int32_t left = std::min(x1, x2), right = std::max(x1, x2);
    std::int32_t top = std::min(y1, y2), bottom = std::max(y1, y2);
    left = std::max(left, 0);
    top = std::max(top, 0);

    const std::int32_t w = GrayImage.GetWidth();
    const std::int32_t h = GrayImage.GetHeight();
    // Unsigned, so a negative right or bottom also goes to the last column or row.
    if (static_cast<std::uint32_t>(right) >= static_cast<std::uint32_t>(w)) right = w - 1;
    if (static_cast<std::uint32_t>(bottom) >= static_cast<std::uint32_t>(h)) bottom = h - 1;
    // Corners kept from a larger frame must not leave left beyond right.
    if (w > 0) left = std::min(left, w - 1);
    if (h > 0) top = std::min(top, h - 1);

    RoiLeft = left;
    RoiTop = top;
    RoiRight = right;
    RoiBottom = bottom;
    RoiWidth = right - left;
    RoiHeight = bottom - top;
}

void TMeasure::StoreGrayImage(const KzImageBW8& image) {
    KzImage ops;
    ops.CopyImageBW8(const_cast<KzImageBW8*>(&image), &FillMaskImage);
}

void TMeasure::PlaceRegion() {
    GrayRoi.Attach(&WorkImage);
    if (ToolCode == 9 || (RoiWidth == 0 && RoiHeight == 0))
        GrayRoi.SetRegion(0, 0, WorkImage.GetWidth(), WorkImage.GetHeight());
    else
        GrayRoi.SetRegion(RoiLeft, RoiTop, RoiWidth, RoiHeight);
}

std::int32_t TMeasure::ChooseThreshold(bool choose) {
    std::int32_t t = 128;
    if (choose) {
        if (!AutoThreshold)
            t = FixedThreshold;
        else if (ThresholdMode == -1)
            t = ThresholdIterativeMean(&GrayRoi);
        else
            t = ThresholdMode;
    }
    // Unsigned, so a negative value is out of range too.
    if (static_cast<std::uint32_t>(t) < 20 || static_cast<std::uint32_t>(t) > 230) t = 128;
    return t;
}

void TMeasure::BinariseRegion(bool invert) {
    if (!HasRegion() || !BinariseOn) return;
    KzImage ops;
    ops.Threshold(&GrayRoi, 1, Threshold, Threshold);
    if (invert) ops.Invert(&GrayRoi, &GrayRoi);
}

void TMeasure::BinariseColourFrame(const KzImageC24& frame, bool invert) {
    ColourToGrey(frame, WorkImage);
    KzImage ops;
    ops.CopyImageBW8(&WorkImage, &GrayImage);
    SetRoi(Corner1X, Corner1Y, Corner2X, Corner2Y);
    // A drag along one row or column measures that one line.
    if (RoiWidth == 0 && RoiHeight != 0) RoiWidth = 1;
    if (RoiWidth != 0 && RoiHeight == 0) RoiHeight = 1;
    PlaceRegion();
    Threshold = ChooseThreshold(BinariseOn);
    BinariseRegion(invert);
}

void TMeasure::BinariseGrayFrame(const KzImageBW8& frame, bool invert) {
    const bool resized =
        frame.GetWidth() != GrayImage.GetWidth() || frame.GetHeight() != GrayImage.GetHeight();
    KzImage ops;
    ops.CopyImageBW8(const_cast<KzImageBW8*>(&frame), &WorkImage);
    ops.CopyImageBW8(&WorkImage, &GrayImage);
    // The region was clipped to the previous frame; a frame of another size needs it again.
    if (resized) SetRoi(Corner1X, Corner1Y, Corner2X, Corner2Y);
    PlaceRegion();
    Threshold = ChooseThreshold(BinariseOn || FillToolOn);
    BinariseRegion(invert);
}
