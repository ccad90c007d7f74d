/*
 * Draws a measuring cross, solid or dashed, with an optional scale labelled in stage lengths. The
 * two functions at the end take the grey level of the frame pixel under the centre, store the
 * centre in the axis and call Draw. Draw picks CurrentColour first, because the lines and the
 * scale both paint with it. Positions are computed in long long and pass through ClampPixel only
 * when handed to the canvas.
 */
#include "crossaxis.h"

#include "calibrate.h"
#include "formatfloat.h"
#include "image.h"
#include "kzimage.h"
#include "point2d.h"

#include <cmath>

namespace {

constexpr int kCentreArm = 5;
constexpr int kDashStart = 15;
constexpr int kDashLength = 10;
constexpr int kDashPeriod = 20;
constexpr int kTickLength = 10;
constexpr int kTicksPerRun = 39;

// Each coordinate is clamped on its own. The segments drawn here are horizontal or vertical, so
// their two equal coordinates stay equal and the line cannot tilt.
void Segment(TCanvas* canvas, long long x1, long long y1, long long x2, long long y2) {
    canvas->MoveTo(ClampPixel(x1), ClampPixel(y1));
    canvas->LineTo(ClampPixel(x2), ClampPixel(y2));
}

// One run of dashes from the centre along (dx, dy); the first is drawn even off the image.
void DashRun(TCanvas* canvas, long long cx, long long cy, int dx, int dy, long long limit) {
    // With the centre at 100, direction +1 and limit 150, dashes run 115 to 125 and 135 to 145;
    // the next would start at 155, past the limit, and ends the run.
    for (long long i = 0;; i += kDashPeriod) {
        const long long near = kDashStart + i;
        if (i > 0) {
            const long long along = dx != 0 ? cx + dx * near : cy + dy * near;
            // One of dx and dy is zero, so their sum is the direction's sign: forward runs end at
            // the limit, backward runs below 0.
            if (dx + dy > 0 ? along > limit : along < 0) break;
        }
        Segment(canvas, cx + dx * near, cy + dy * near, cx + dx * (near + kDashLength),
                cy + dy * (near + kDashLength));
    }
}

} // namespace

void TCrossAxis::Draw(int greyLevel) {
    if (!bCrossAxisShow) return;
    ChooseColour(greyLevel);
    DrawLines();
    DrawScale();
}

void TCrossAxis::ChooseColour(int greyLevel) {
    const auto level = static_cast<std::uint8_t>(greyLevel);
    // Subtracting from white gives the complementary colour, so the cross stands out on a bright
    // spot. A level equal to the threshold still keeps BaseColour.
    CurrentColour = bAutoDetective && level > GreyThreshold ? clWhite - BaseColour : BaseColour;
}

void TCrossAxis::DrawLines() {
    if (TargetImage) DrawLines(TargetImage->Canvas());
}

void TCrossAxis::DrawLines(TCanvas* canvas) {
    // Solid and copy whatever a tool left, so no dash pattern or XOR leaks into the cross.
    canvas->Pen.Width = 1;
    canvas->Pen.Style = psSolid;
    canvas->Pen.Mode = pmCopy;
    canvas->Pen.Color = CurrentColour;
    const long long cx = CentreX, cy = CentreY;
    const long long w = canvas->Width(), h = canvas->Height();
    Segment(canvas, cx - kCentreArm, cy, cx + kCentreArm, cy);
    Segment(canvas, cx, cy - kCentreArm, cx, cy + kCentreArm);
    // The short centre arms above are drawn in both modes; the dashed mode returns before the
    // full-length lines.
    if (bVirtual) {
        DashRun(canvas, cx, cy, 1, 0, w);
        DashRun(canvas, cx, cy, -1, 0, w);
        DashRun(canvas, cx, cy, 0, 1, h);
        DashRun(canvas, cx, cy, 0, -1, h);
        return;
    }
    Segment(canvas, 0, cy, w, cy);
    Segment(canvas, cx, 0, cx, h);
}

// Gives the power of ten at or below v, read from the number's text: 160 has three integer digits
// and gives 100, 32.5 gives 10. Text starting with 0, such as 0.32, gives 0.1. Zero, negative and
// non-finite values give 0, which DrawScale takes as no scale.
float TCrossAxis::ScaleStepFor(double v) {
    if (!std::isfinite(v)) return 0.0f;
    const std::string text = tavro::FloatToStr(v);
    if (text.empty() || text == "0") return 0.0f;
    if (text[0] == '0') return 0.1f;
    if (text[0] == '-') return 0.0f;
    const std::size_t digits = text.find_first_of(".E");
    // Beyond 15 integer digits the text turns scientific; the exponent gives the digit count.
    if (digits != std::string::npos && text[digits] == 'E')
        return static_cast<float>(std::pow(10.0, std::stoi(text.substr(digits + 1))));
    const std::size_t count = digits == std::string::npos ? text.size() : digits;
    return static_cast<float>(std::pow(10.0, static_cast<double>(count - 1)));
}

void TCrossAxis::DrawScale() {
    if (TargetImage) DrawScale(TargetImage->Canvas());
}

void TCrossAxis::DrawScale(TCanvas* canvas) {
    if (!bScaleShow || !Calibration) return;
    canvas->Pen.Width = 1;
    // The step derives from a fifth of the stage length of 800 pixels. If that length is 40, then
    // 0.2 * 40 = 8 gives a step of 1, and a linear calibration puts the ticks 20 pixels apart.
    const float step = ScaleStepFor(0.2 * Calibration->LengthToStage(800));
    if (!(step > 0)) return;
    const double pixels = std::trunc(Calibration->LengthToImage(step));
    // A step narrower than a pixel would stack every label on the centre.
    if (!(pixels >= 1) || pixels > 1e15) return;
    // The value lies between 1 and 1e15 here, so the cast and the largest product, 39 * p, fit in
    // long long.
    const long long p = static_cast<long long>(pixels);
    canvas->Pen.Style = psSolid;
    canvas->Pen.Mode = pmCopy;
    canvas->Pen.Color = CurrentColour;
    canvas->Font.Color = CurrentColour;
    // A clear brush keeps the labels from painting a background box over the image.
    canvas->Brush.Style = bsClear;
    canvas->Font.SetSize(8);
    canvas->Font.Orientation = 0;
    const long long cx = CentreX, cy = CentreY;
    // Entry 0 stays unused, so the index equals the tick number.
    std::string labels[kTicksPerRun + 1];
    for (int i = 1; i <= kTicksPerRun; ++i)
        labels[i] = tavro::FormatFloat("0.0", i * static_cast<double>(step));
    const auto text = [&](long long x, long long y, const std::string& s) {
        canvas->TextOut(ClampPixel(x), ClampPixel(y), s);
    };
    for (int i = 1; i <= kTicksPerRun; ++i) {
        const long long d = i * p;
        Segment(canvas, cx + d, cy + kTickLength, cx + d, cy);
        text(cx + d - 8, cy + kTickLength, labels[i]);
    }
    for (int i = 1; i <= kTicksPerRun; ++i) {
        const long long d = i * p;
        Segment(canvas, cx - d, cy + kTickLength, cx - d, cy);
        text(cx - d - 8, cy + kTickLength, "-" + labels[i]);
    }
    // Pixel y grows downwards while the scale counts upwards, so the ticks below the centre carry
    // the minus sign.
    for (int i = 1; i <= kTicksPerRun; ++i) {
        const long long d = i * p;
        Segment(canvas, cx + kTickLength, cy + d, cx, cy + d);
        text(cx - 20, cy + d - 8, "-" + labels[i]);
    }
    for (int i = 1; i <= kTicksPerRun; ++i) {
        const long long d = i * p;
        Segment(canvas, cx + kTickLength, cy - d, cx, cy - d);
        text(cx - 20, cy - d - 8, labels[i]);
    }
}

namespace {

// Both ends are exclusive, so a centre in column 0 or row 0 also counts as outside. The callers
// test this before they read the pixel.
template <class Frame> bool InsideFrame(const Frame& frame, int x, int y) {
    return x > 0 && x < frame.GetWidth() && y > 0 && y < frame.GetHeight();
}

void DrawAt(TCrossAxis& axis, int centreX, int centreY, int grey) {
    axis.CentreX = centreX;
    axis.CentreY = centreY;
    axis.Draw(grey);
}

} // namespace

// Returns false for a centre outside the frame, leaving the axis and its old centre untouched.
// True means the centre was accepted, even if the axis is hidden. The grey level is the mean of
// the three channels, cut to an integer: 100, 60 and 40 give 66.
bool DrawCrossAxisAtLensCentre(TCrossAxis& axis, const KzImageC24& frame, int centreX, int centreY) {
    if (!InsideFrame(frame, centreX, centreY)) return false;
    const auto* pixel = reinterpret_cast<const KzC24*>(frame.PixelAddress(centreX, centreY));
    DrawAt(axis, centreX, centreY,
           static_cast<int>((pixel->blue + pixel->green + pixel->red) * 0.3333333333333333));
    return true;
}

bool DrawCrossAxisAtLensCentre(TCrossAxis& axis, const KzImageBW8& frame, int centreX, int centreY) {
    if (!InsideFrame(frame, centreX, centreY)) return false;
    // An 8-bit pixel already is the grey level, so no averaging is needed.
    DrawAt(axis, centreX, centreY, *frame.PixelAddress(centreX, centreY));
    return true;
}
