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

namespace {

// A calibration taken from the box or a slot holds for the zoom it was made for, not the zoom it
// was taken at: at another zoom it is marked at once and stays chosen at that rest; one whose zoom
// is not known is marked at every zoom until a calibration is made.
TEST(ZoomCalibrationChoice, ACalibrationTakenByHandKeepsTheZoomItWasMadeFor) {
    TZoomCalibrationChoice choice;
    choice.Calibrated = {1000, 1200};
    Play(choice, {
                     {1000, 0.005, -1, false, false, 1000},
                     {1200, 0.005, -1, false, false, 1000},
                     {1200, 0.005, 1, false, false, 1000}, // Zoom 1200 chosen
                     {1200, 0.0042, -1, false, false, 1200},
                 });
    choice.Saved(1); // slot 2 keeps zoom 1200
    EXPECT_EQ(choice.SlotZooms[1], 1200);

    // Slot 1, made for 1000, taken by hand at 1200.
    TZoomCalibrationChoice::TAnswer taken = choice.Took(1000, 0.005);
    EXPECT_TRUE(taken.Mismatch);
    EXPECT_TRUE(taken.Changed);
    Play(choice, {
                     {1200, 0.005, -1, true, false, 1000}, // not chosen over, still marked
                     {1200, 0.005, -1, true, false, 1000},
                     {1000, 0.005, -1, true, false, 1000}, // moving
                     {1000, 0.005, -1, false, true, 1000}, // at rest where it was made
                 });

    // A slot of unknown zoom: marked wherever the zoom stands; the zoom's own is offered at the
    // next rest elsewhere, and a calibration made clears it.
    taken = choice.Took(std::nullopt, 0.006);
    EXPECT_TRUE(taken.Mismatch);
    EXPECT_TRUE(choice.CalibrationZoomUnknown);
    choice.Saved(2);
    EXPECT_EQ(choice.SlotZooms[2], std::nullopt);
    Play(choice, {
                     {1000, 0.006, -1, true, false, std::nullopt},
                     {1200, 0.006, -1, true, false, std::nullopt},
                     {1200, 0.006, 1, false, true, std::nullopt},
                     {1200, 0.0042, -1, false, false, 1200},
                 });
    EXPECT_FALSE(choice.CalibrationZoomUnknown);
}

} // namespace
