#pragma once
// Plane calibration: a plane fitted through points the operator picked on a tilted workpiece
// surface, and the transform that expresses stage positions in the plane's frame (X and Y in the
// plane, Z along its normal). Nothing of it is saved.

#include "imagerecords.h"
#include "matrix.h"

#include <vector>

class TPlaneTransform {
public:
    // Applied to row vectors (x, y, z, 1): row r holds (D[r], E[r], N[r], 0), row 3 (0, 0, 0, 1).
    Matrix Transform{4, 4};
    bool Enabled = false; // the readings are transformed
    bool Fitted = false;  // a transform has been computed
    // Picked points: real X, real Y and the height (RealZ) are X, Y, Z in millimetres.
    std::vector<TImgPoint> Points;
    // The frame's origin, subtracted from a reading before the transform.
    TImgPoint Origin;

    // Least-squares plane through Points and the transform into its frame. Fewer than three points:
    // message 2607, false, Fitted unchanged. Coincident or collinear points: message 2608, false,
    // Fitted false.
    bool Fit();
    // Real X, real Y and height of the point into the frame; false and unchanged when not fitted.
    bool Apply(TImgPoint& point) const;
};
