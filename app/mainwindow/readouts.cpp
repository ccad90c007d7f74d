/*
 * Turns a stage position in millimetres into the X, Y, Z, R and A readout values and their
 * captions. The small readers fetch the position from the scales or the lens-centre mapping, and
 * MakeDroReadout takes it through frame, unit and relative zeros in that order before deriving R
 * and A. DroCaptionChanged works the other way, reading a caption back as a number. No state is
 * kept here between calls.
 */
#include "readouts.h"

#include "countercard.h"
#include "geometry.h"
#include "grid.h"
#include "point2d.h"
#include "readoutpanel.h"
#include "units.h"

#include <charconv>
#include <cmath>
#include <numbers>

namespace {

// The degrees of a radian as the readout has always shown them: 180 / 3.1415926.
constexpr double kDegreesPerRadian = 180.0 * 0.318309891613572;
constexpr double kGalilDeadBand = 0.0011;

// Machine X, Y (and Z) in the shown unit, less the relative zeros when any axis has one.
void ApplyRelativeZeros(const TCounterCard& origins, bool inch, double values[3]) {
    const auto& set = origins.LocalOriginSet;
    if (!(set[0] || set[1] || set[2])) return;
    // The zeros lie in pairs per axis, millimetres then inches: Y in inches is LocalOrigin[3].
    for (int axis = 0; axis < 3; ++axis)
        values[axis] -= origins.LocalOrigin[2 * axis + (inch ? 1 : 0)];
}

} // namespace

double PolarAngle(double x, double y) {
    constexpr double pi = std::numbers::pi;
    // The origin goes first, as the division below would be 0 / 0 there.
    if (x == 0.0 && y == 0.0) return 0.0;
    if (x == 0.0) return y > 0.0 ? pi / 2 : 3 * pi / 2;
    if (y == 0.0) return x > 0.0 ? 0.0 : pi;
    // The arc cosine gives 0 to pi whatever the sign of y, so the quadrant decides the rest: (-1,
    // -1) gives 3 pi / 4 here and 2 pi - 3 pi / 4 = 5 pi / 4 below.
    const double t = std::acos(x / std::sqrt(x * x + y * y));
    if (x > 0 && y > 0) return t > pi / 2 ? pi - t : t;
    if (x < 0 && y > 0) return t < pi / 2 ? pi - t : t;
    if (x < 0 && y < 0) return t >= pi / 2 ? 2 * pi - t : pi + t;
    return t >= pi / 2 ? pi + t : 2 * pi - t;
}

void ReadScalePosition(TCounterCard* counterCard, TImgPoint& point) {
    if (!counterCard) return;
    point.RealX = counterCard->GetPosition(0);
    point.RealY = counterCard->GetPosition(1);
    point.RealZ = counterCard->GetPosition(2);
}

TImgPoint LensCentreStagePoint(TCounterCard* counterCard, TCalibrate* calibrate, TMeasure* engine) {
    // The readout commands map the lens centre the same way: one routine serves both.
    TReadoutPanel panel;
    panel.CounterCard = counterCard;
    panel.Calibrate = calibrate;
    panel.Engine = engine;
    return panel.LensCentreStagePoint();
}

double ReadoutZ(TCounterCard* counterCard) {
    if (!counterCard) return 0.0;
    return counterCard->InchUnits ? counterCard->GetPositionInch(2) : counterCard->GetPosition(2);
}

TDroReadout MakeDroReadout(double x, double y, double zMm, const TDroView& view, const std::string& format) {
    double shown[3] = {x, y, zMm};
    if (!view.Absolute && view.PartFrame) {
        TPoint2D point;
        point.GlobalX = x;
        point.GlobalY = y;
        point.GlobalToLocal(view.PartFrame);
        shown[0] = point.LocalX;
        shown[1] = point.LocalY;
    }
    // The part frame is applied in millimetres, so the inch conversion must follow it; the
    // relative zeros are already in the shown unit and come last.
    if (view.Inch)
        for (double& v : shown)
            v = MillimetresToInches(v);
    if (view.Absolute && view.Origins) ApplyRelativeZeros(*view.Origins, view.Inch, shown);

    TDroReadout out;
    out.X = shown[0];
    out.Y = shown[1];
    out.Z = shown[2];
    // R and A follow the shown X and Y, not the machine's: 30, 40 with zeros at 27, 36 shows R 5.
    out.R = std::sqrt(shown[0] * shown[0] + shown[1] * shown[1]);
    out.A = PolarAngle(shown[0], shown[1]) * kDegreesPerRadian;
    out.XCaption = FormatPaddedNumber(out.X, format);
    out.YCaption = FormatPaddedNumber(out.Y, format);
    out.ZCaption = FormatPaddedNumber(out.Z, format);
    out.RCaption = FormatPaddedNumber(out.R, format);
    if (view.DegMinSec) {
        out.ACaption = FormatDegMinSec(out.A);
        out.AFontSize = 24;
    } else {
        out.ACaption = FormatPaddedNumber(out.A, format);
        out.AFontSize = 26;
    }
    return out;
}

bool DroCaptionChanged(const std::string& caption, double value) {
    const char* first = caption.data();
    const char* last = first + caption.size();
    // from_chars skips no blanks itself, so a padded caption would otherwise count as unreadable.
    while (first != last && *first == ' ')
        ++first;
    double shown = 0.0;
    const auto [end, ec] = std::from_chars(first, last, shown);
    // An empty caption or one with trailing text, such as degrees and minutes, counts as changed.
    if (ec != std::errc{} || end != last) return true;
    return std::fabs(shown - value) > kGalilDeadBand;
}
