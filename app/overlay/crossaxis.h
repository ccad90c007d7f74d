#pragma once
// The cross hair over the live image at the lens centre: a small centre cross, two axes (full
// lines or dashes) and, when enabled, a scale of ticks with stage-unit labels. Over a bright spot
// it can switch to the complement of its colour. The main window owns one and draws it on every
// frame before the measurement overlay.

#include "canvas.h"

#include <cstdint>
#include <string>

class KzImageBW8;
class KzImageC24;
class TCalibrate;
class TImage;

class TCrossAxis {
public:
    virtual ~TCrossAxis() = default;

    TColor CurrentColour = clRed;
    TColor BaseColour = clRed;
    TImage* TargetImage = nullptr;
    TCalibrate* Calibration = nullptr;
    std::int32_t CentreX = 0;
    std::int32_t CentreY = 0;
    bool bScaleShow = true;
    bool bCrossAxisShow = true;
    bool bAutoDetective = true;
    bool bVirtual = true;
    std::uint8_t GreyThreshold = 125;

    // ChooseColour, DrawLines and DrawScale; nothing while the cross axis is hidden.
    void Draw(int greyLevel);
    // The complement of BaseColour over a level above GreyThreshold when the colour follows the
    // image; BaseColour otherwise.
    void ChooseColour(int greyLevel);
    void DrawLines();
    // The same on any canvas of the live image's size (the benchmarks and tests pass theirs).
    void DrawLines(TCanvas* canvas);
    // Ticks every scale step out to 39 steps each way, labelled in stage units. Nothing when the
    // calibration gives no usable step (zero scale, or a step narrower than a pixel).
    void DrawScale();
    void DrawScale(TCanvas* canvas);

    // The step of the scale for a fifth of the stage length of 800 pixels: 1 followed by a zero
    // for every further integer digit, or 0.1 below 1; 0 when v is 0 or not a number.
    static float ScaleStepFor(double v);
};

// The frame display's call: when the lens centre lies strictly inside the colour frame, the
// cross axis moves there and is drawn with the mean of the three channels at that pixel; true
// when it was drawn (or hidden by its own switch).
bool DrawCrossAxisAtLensCentre(TCrossAxis& axis, const KzImageC24& frame, int centreX, int centreY);
// The same over a grey frame, with the pixel's own level.
bool DrawCrossAxisAtLensCentre(TCrossAxis& axis, const KzImageBW8& frame, int centreX, int centreY);
