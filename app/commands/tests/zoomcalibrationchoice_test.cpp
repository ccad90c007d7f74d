#include "zoomcalibrationchoice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// One live frame and what the choice answers to it.
struct Frame {
    std::optional<int> zoom;
    double scale;
    // -1: nothing chosen
    int choose;
    bool mismatch, changed;
    std::optional<int> calibrationZoom;
};

void Play(TZoomCalibrationChoice& choice, const std::vector<Frame>& frames) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const Frame& f = frames[i];
        const TZoomCalibrationChoice::TAnswer answer = choice.Reading(f.zoom, f.scale);
        EXPECT_EQ(answer.Choose ? static_cast<int>(*answer.Choose) : -1, f.choose);
        EXPECT_EQ(answer.Mismatch, f.mismatch);
        EXPECT_EQ(answer.Changed, f.changed);
        EXPECT_EQ(choice.CalibrationZoom, f.calibrationZoom);
    }
}

// The zoom stops where a calibration of its own exists: it is chosen once, and the new scale it
// brings holds for that zoom; the start takes the calibration in use for the zoom it starts at.
TEST(ZoomCalibrationChoice, TheZoomsOwnCalibrationIsChosenWhereTheZoomComesToRest) {
    TZoomCalibrationChoice choice;
    choice.Calibrated = {800, 1000, 1200};
    Play(choice, {
                     {1000, 0.005, -1, false, false, 1000}, // the start
                     {1000, 0.005, -1, false, false, 1000},
                     {1100, 0.005, -1, false, false, 1000}, // moving: nothing yet
                     {1200, 0.005, -1, false, false, 1000},
                     {1200, 0.005, 2, false, false, 1000},   // at rest: Zoom 1200 chosen
                     {1200, 0.0042, -1, false, false, 1200}, // its scale holds for 1200
                     {1200, 0.0042, -1, false, false, 1200},
                 });
}

// Where the zoom has no calibration of its own, the calibration in use is marked as another
// zoom's, once, until the zoom returns or a calibration is taken there.
TEST(ZoomCalibrationChoice, AZoomWithoutItsCalibrationIsMarkedUntilOneIsTakenThere) {
    TZoomCalibrationChoice choice;
    choice.Calibrated = {1000};
    Play(choice, {
                     {1000, 0.005, -1, false, false, 1000},
                     {1300, 0.005, -1, false, false, 1000},
                     {1300, 0.005, -1, true, true, 1000},  // at rest, none for 1300: marked
                     {1300, 0.005, -1, true, false, 1000}, // told once
                     {1000, 0.005, -1, true, false, 1000}, // moving back: the mark waits
                     {1000, 0.005, -1, false, true, 1000}, // at rest where it was made
                     {1300, 0.005, -1, false, false, 1000},
                     {1300, 0.005, -1, true, true, 1000},
                     {1300, 0.0041, -1, false, true, 1300}, // calibrated at 1300
                 });
}

// A chosen calibration that does not load (the scale stays) is not asked again at that rest: the
// mark shows instead. A machine that cannot read its zoom marks nothing.
TEST(ZoomCalibrationChoice, AFailedChoiceIsMarkedAndAnUnreadZoomMarksNothing) {
    TZoomCalibrationChoice choice;
    choice.Calibrated = {1000, 1200};
    choice.CalibrationZoom = 1000; // named by the settings
    Play(choice, {
                     {1200, 0.005, -1, false, false, 1000},
                     {1200, 0.005, 1, false, false, 1000},
                     {1200, 0.005, -1, true, true, 1000},
                     {std::nullopt, 0.005, -1, false, true, 1000},
                     {std::nullopt, 0.005, -1, false, false, 1000},
                 });
}

} // namespace
