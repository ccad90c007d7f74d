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
    // A calibration taken now (made or loaded from a file) holds for the zoom it was taken at; one
    // taken from the box or a slot was told by Took, with its scale, and keeps its own zoom.
    const bool newCalibration = scale_ && *scale_ != scale;
    if ((!CalibrationZoom && !CalibrationZoomUnknown) || newCalibration) {
        CalibrationZoom = *zoom;
        CalibrationZoomUnknown = false;
    }
    scale_ = scale;
    last_ = zoom;
    if (!atRest) {
        // A moving zoom chooses nothing and changes no mark; its next rest may offer again.
        offeredAt_.reset();
        answer.Mismatch = mismatch_;
        return answer;
    }
    if (Mismatched(*zoom) && offeredAt_ != zoom) {
        offeredAt_ = zoom;
        const auto own = std::find(Calibrated.begin(), Calibrated.end(), *zoom);
        if (own != Calibrated.end()) answer.Choose = static_cast<std::size_t>(own - Calibrated.begin());
    }
    answer.Mismatch = Mismatched(*zoom) && !answer.Choose;
    answer.Changed = answer.Mismatch != mismatch_;
    mismatch_ = answer.Mismatch;
    return answer;
}

TZoomCalibrationChoice::TAnswer TZoomCalibrationChoice::Took(std::optional<int> madeFor, double scale) {
    CalibrationZoom = madeFor;
    CalibrationZoomUnknown = !madeFor;
    scale_ = scale;
    // The operator's choice stands at this rest: the zoom's own calibration is not chosen over it.
    offeredAt_ = last_;
    TAnswer answer;
    answer.Mismatch = last_ && Mismatched(*last_);
    answer.Changed = answer.Mismatch != mismatch_;
    mismatch_ = answer.Mismatch;
    return answer;
}

void TZoomCalibrationChoice::Saved(std::size_t slot) {
    if (slot < SlotCount) SlotZooms[slot] = CalibrationZoomUnknown ? std::nullopt : CalibrationZoom;
}
