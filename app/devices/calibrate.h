#pragma once
// Image-to-stage calibration: every position taken from the camera image becomes a stage
// position here. Pixels (x right, y down) map to stage millimetres through a fitted model (linear,
// projective or quadratic) plus the stage's travel since the reference position, with an optional
// rescaling about the lens centre for the zoom section in use.

#include "imagerecords.h"
#include "matrix.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

// One saved set of calibration coefficients.
class TCalibrateCoeff {
public:
    TCalibrateCoeff();
    virtual ~TCalibrateCoeff() = default;
    TCalibrateCoeff(const TCalibrateCoeff&) = default;
    TCalibrateCoeff& operator=(const TCalibrateCoeff&) = default;

    std::uint8_t CalibrateMethod = 0;
    Matrix CoeffLinear;
    Matrix CoeffLinearMatrix;
    Matrix InverCoeffLinearMatrix;
    Matrix CoeffNonLinear;
    Matrix InverCoeffNonLinear;
};

// A zoom motor position and the pixel radius a circle of the first calibration radius shows there.
struct TZoomSection {
    std::int32_t ZoomPulse = 0;
    double Ratio = 0.0;
};

class TCalibrate {
public:
    // Values of CalibrateMethod; 3 behaves exactly like linear.
    enum : std::uint8_t { MethodLinear = 0, MethodLinearMatrix = 1, MethodNonLinear = 2, MethodLinear2 = 3 };
    static constexpr int CoefficientSetCount = 5;
    static constexpr int ZoomSectionCount = 12;

    TCalibrate();
    virtual ~TCalibrate() = default;
    TCalibrate(const TCalibrate&) = default;
    TCalibrate& operator=(const TCalibrate&) = default;

    // Stage calibration under way: pixel X/Y where the feature was seen, real X/Y the stage there.
    std::vector<TImgPoint> CalibratePoints;
    bool bCalibrating = false;
    double RatioRadius = 0.0;
    std::uint8_t CalibrateMethod = MethodLinear;
    Matrix CoeffLinear;
    Matrix CoeffLinearMatrix;
    Matrix InverCoeffLinearMatrix;
    Matrix CoeffNonLinear;
    Matrix InverCoeffNonLinear;
    // Sets 0 to 3 are the operator's quick slots 1 to 4; set 4 is only kept.
    std::array<TCalibrateCoeff, CoefficientSetCount> SpeedCalibrate;
    TImgPoint InitialPoint;  // reference stage position (real X/Y)
    TImgPoint StagePoint;    // current stage position (real X/Y, Z in RealZ)
    bool bMotorized = false; // zoom correction on
    bool bRCalibrating = false;
    bool bLenCenter = false;
    bool bLenCenterCalibrating = false;
    TImgPoint LenCenter; // pixel X/Y: lens centre
    double Rc = 1.0;     // zoom scale at which the stage calibration holds
    double FirstCircleRadius = 1.0;
    double SecondCircleRadius = 2.0;
    std::int32_t NumOfZoom = 0;
    TZoomSection CurrentZoom{0, 1.0};
    std::vector<TImgPoint> LenCenterPoints;
    std::array<TZoomSection, ZoomSectionCount> Zoom{}; // sections 1 to 12
    // Set once SelectZoomSection has found a section: the zoom correction never rescales by the
    // construction placeholder of CurrentZoom.
    bool bZoomSectionSelected = false;

    // Fits CalibratePoints by the current method and tells the operator; a refused fit keeps the
    // coefficients and the reference and leaves collecting on. The points are emptied either way.
    // Sightings whose stage targets have no spread, or a model whose linear part is singular,
    // are refused like too few points.
    void ComputeCalibration();
    // Least-squares fits from (pixel, stage) pairs. A fit refuses, changing nothing, when it has
    // fewer distinct pixel positions than it needs or the points cannot determine the model.
    bool FitLinear(const std::vector<TImgPoint>& points);
    bool FitLinearMatrix(const std::vector<TImgPoint>& points);
    bool FitNonLinear(const std::vector<TImgPoint>& points);

    void SetStagePoint(TImgPoint point);
    // Real X/Y from pixel X/Y; pixels, Z, name and mark stay. A mapping that cannot be evaluated
    // (zero denominator, unknown method) leaves the point as it was.
    void PointToStage(TImgPoint& point) const;
    void PointsToStage(std::vector<TImgPoint>& points) const;
    // Pixel X/Y from real X/Y; the real values stay.
    void PointToImage(TImgPoint& point) const;
    void StagePointToImage(TImgPoint& point) const { PointToImage(point); }
    // Anchors InitialPoint so that this pixel maps to the current stage position, then maps it.
    void PointToStageAsReference(TImgPoint& point);

    // Pixel length to millimetres and back by the mapping's local scale (the square root of its
    // Jacobian's determinant) at the pixel position, the same in every direction; 0 when the scale
    // is 0 or cannot be evaluated. Lengths with a direction map their end points instead.
    double LengthToStage(double pixelLength, double pixelX = 0, double pixelY = 0) const;
    double LengthToImage(double length, double pixelX = 0, double pixelY = 0) const;
    // The local scale itself: millimetres per pixel at the pixel position, 0 when unknown.
    double LocalScale(double pixelX, double pixelY) const;

    // Whole records: their points, and each length along its own direction: a line's and a
    // rectangle's sides from their mapped ends and corners, an ellipse's semi-axes from its mapped
    // axis ends (the local scale at the centre for a record without them), a circle's or arc's
    // radius by the local scale at its centre.
    void LineToStage(TImgLine& line) const;
    void LineToImage(TImgLine& line) const;
    void RectToStage(TImgRect& rect) const;
    void RectToImage(TImgRect& rect) const;
    void CircleToStage(TImgCircle& circle) const;
    void CircleToImage(TImgCircle& circle) const;
    void ArcToStage(TImgArc& arc) const;
    void ArcToImage(TImgArc& arc) const;
    void EllipseToStage(TImgEllipse& ellipse) const;
    void EllipseToImage(TImgEllipse& ellipse) const;

    // A box of pixel positions (x right, y down).
    struct TPixelBox {
        double Left = 0, Top = 0, Right = 0, Bottom = 0;
    };
    // A box holding every pixel position PointToImage gives to a stage position within
    // [minX, maxX] x [minY, maxY]: exact for the linear and projective models, by interval bounds
    // for the quadratic one. False where no bound can be told: a projective denominator that
    // reaches 0 in the box, a value that is not finite, an unknown method.
    bool StageBoxToImage(double minX, double minY, double maxX, double maxY, TPixelBox& box) const;
    // Whether PointToImage maps every stage position as it does on the other calibration, and
    // both draw in the same mode (a calibration under way draws by pixels).
    bool SameImageMapping(const TCalibrate& other) const;

    // Saved sets 0 to 4; other indices are ignored.
    void SaveCoefficientSet(int index);
    void RestoreCoefficientSet(int index);
    // Whether the saved set holds a calibration: a set never saved is all zeros for its method,
    // which would map every pixel onto one stage point.
    bool CoefficientSetHolds(int index) const;

    // Lens centre where the rays of two circle centres seen at two magnifications cross.
    bool LensCentreFromPoints();
    // Rescale a pixel position about the lens centre from the current zoom section's scale to the
    // calibration scale and back.
    void ToCalibrationZoom(TImgPoint& point) const;
    void FromCalibrationZoom(TImgPoint& point) const;
    void SelectZoomSection(std::int32_t zoomPulse);
    void ScaleZoomSections(int first, int last, double ratio);

    // The calibration file (".clf"): the method, its coefficients and the reference position, one
    // value a line, reals with six significant digits. Writing false when the stream has already
    // failed; method 3 writes nothing.
    bool WriteCalibration(std::ostream& out) const;
    // False, changing nothing, on a failed stream or a value missing or unreadable; a method other
    // than 0 to 2 is read alone and changes nothing. The method, its coefficients and the
    // reference change together only when every value was read.
    bool ReadCalibration(std::istream& in);
    // Through a temporary file; a failure shows the file name and text 3 and returns false.
    bool SaveCalibrationFile(const std::string& fileName) const;
    // A file that cannot be opened or read whole shows its name and text 3 and changes nothing.
    bool LoadCalibrationFile(const std::string& fileName);

private:
    bool ZoomCorrectionApplies() const;
    // The model of the current method alone: no travel, no zoom.
    bool ModelToStage(double x, double y, double& X, double& Y) const;
    bool ModelToImage(double u, double v, double& x, double& y) const;
    // The model after the zoom correction, without the stage travel.
    bool ZoomedModelToStage(double x, double y, double& X, double& Y) const;
    // The full forward mapping of a pixel position, false when it cannot be evaluated.
    bool MapToStage(double x, double y, double& X, double& Y) const;
};
