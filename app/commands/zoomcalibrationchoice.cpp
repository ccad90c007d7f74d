#include "zoomcalibrationchoice.h"

#include <algorithm>

TZoomCalibrationChoice::TAnswer TZoomCalibrationChoice::Reading(std::optional<int> zoom, double scale) {
    TAnswer answer;
    if (!zoom) {
        // Without a zoom reading there is nothing to compare with.
        answer.Changed = mismatch_;
        mismatch_ = false;
        last_.reset();
        return answer;
    }
    const bool atRest = last_ && *last_ == *zoom;
    // A calibration taken now (made, loaded, restored or chosen) holds for the zoom it was taken at.
    const bool newCalibration = scale_ && *scale_ != scale;
    if (!CalibrationZoom || newCalibration) CalibrationZoom = *zoom;
    scale_ = scale;
    last_ = zoom;
    if (!atRest) {
        // A moving zoom chooses nothing and changes no mark; its next rest may offer again.
        offeredAt_.reset();
        answer.Mismatch = mismatch_;
        return answer;
    }
    if (*zoom != *CalibrationZoom && offeredAt_ != zoom) {
        offeredAt_ = zoom;
        const auto own = std::find(Calibrated.begin(), Calibrated.end(), *zoom);
        if (own != Calibrated.end()) answer.Choose = static_cast<std::size_t>(own - Calibrated.begin());
    }
    answer.Mismatch = *zoom != *CalibrationZoom && !answer.Choose;
    answer.Changed = answer.Mismatch != mismatch_;
    mismatch_ = answer.Mismatch;
    return answer;
}
