#pragma once
// The main window's position readouts (X, Y, Z, R, A): the polar angle and the values and
// captions of one update from the stage position under the lens centre. The number format of the
// digit settings is the texts' (droformat.h).

#include "imagerecords.h"

#include <string>

class TCalibrate;
class TCounterCard;
class TGrid;
class TMeasure;

// The polar angle of (x, y) in radians, 0 to below 2 pi; exact multiples of pi / 2 on the axes
// and 0 at the origin.
double PolarAngle(double x, double y);

// The scales' X, Y, Z (millimetres; the point left as it is without a reader).
void ReadScalePosition(TCounterCard* counterCard, TImgPoint& point);
// The stage position under the lens centre: the scales' position becomes the calibration's
// current stage point and the lens-centre pixel is mapped through it; RealZ is left 0.
TImgPoint LensCentreStagePoint(TCounterCard* counterCard, TCalibrate* calibrate, TMeasure* engine);
// The scales' Z in the readouts' unit: inch when the reader shows inches; 0 without a reader.
double ReadoutZ(TCounterCard* counterCard);

// How the readouts show a position.
struct TDroView {
    bool Absolute = true;   // machine coordinates; false: the part frame
    bool Inch = false;      // the reader's inch flag
    bool DegMinSec = false; // the angle style
    // The relative flags and zeros (ignored in part coordinates); null: none.
    const TCounterCard* Origins = nullptr;
    // The part frame; null shows machine coordinates in its place.
    TGrid* PartFrame = nullptr;
};

struct TDroReadout {
    // The values the captions show, formatted from these very doubles.
    double X = 0, Y = 0, Z = 0, R = 0, A = 0;
    std::string XCaption, YCaption, ZCaption, RCaption, ACaption;
    int AFontSize = 26;
};

// One update's values and captions from the stage X, Y of the lens centre and the Z reading,
// all in millimetres, with the number format.
TDroReadout MakeDroReadout(double x, double y, double zMm, const TDroView& view, const std::string& format);

// The dead band of the Galil controller: a caption is rewritten only when its number, read
// back, differs from the value by more than 0.0011 (or does not read as a number).
bool DroCaptionChanged(const std::string& caption, double value);
