#pragma once
// The zoom and its calibration: which zoom the calibration in use was made for, the calibration
// of the zoom position chosen when the zoom comes to rest where one exists, and otherwise whether
// the calibration in use belongs to another zoom. Window-free: the main window feeds it each live
// frame's zoom reading and the calibration's scale, and shows what it answers.

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

class TZoomCalibrationChoice {
public:
    // What one reading asks of the window.
    struct TAnswer {
        // The calibration to choose, an index into Calibrated; none to keep the one in use.
        std::optional<std::size_t> Choose;
        // The calibration in use was made for another zoom than the one the zoom stands at.
        bool Mismatch = false;
        // Mismatch began or ended with this reading (so the status line is told once).
        bool Changed = false;
    };

    // The zoom positions that have a calibration of their own ("Zoom N"), in the calibration
    // box's order.
    std::vector<int> Calibrated;
    // The zoom the calibration in use was made for; none before the first reading, which takes
    // the zoom the program starts at unless the settings named it, and none while it is not known
    // (CalibrationZoomUnknown).
    std::optional<int> CalibrationZoom;
    // The calibration in use came from a quick slot saved before slots kept their zoom: it fits no
    // zoom for sure, so it is marked at every zoom until a calibration is taken.
    bool CalibrationZoomUnknown = false;
    // The zoom each quick slot's calibration was made for, slots 1 to 4; none when not known.
    static constexpr std::size_t SlotCount = 4;
    std::array<std::optional<int>, SlotCount> SlotZooms;

    // One live frame: the zoom reading (none on a machine that cannot read its zoom) and the
    // calibration's millimetres per pixel at the image centre. A calibration that changed (made or
    // loaded from a file) holds for the zoom it was taken at; a zoom that read the same
    // twice is at rest, and at rest on a position of its own calibration the choice is that one,
    // once for each rest.
    TAnswer Reading(std::optional<int> zoom, double scale);

    // The operator (or the choice) took a calibration made for madeFor (none: not known) from the
    // calibration box or a quick slot; scale is the calibration's scale now. It holds for that
    // zoom, not for the zoom it was taken at, and nothing is chosen over it at this rest. Answers
    // the mark against the zoom read last.
    TAnswer Took(std::optional<int> madeFor, double scale);
    // The calibration in use was saved into slot (0 to 3): the slot keeps the zoom it was made for.
    void Saved(std::size_t slot);

    // The zoom read last; none before a reading.
    std::optional<int> Zoom() const { return last_; }

private:
    bool Mismatched(int zoom) const {
        return CalibrationZoomUnknown || !CalibrationZoom || zoom != *CalibrationZoom;
    }
    std::optional<int> last_;
    std::optional<double> scale_;
    std::optional<int> offeredAt_;
    bool mismatch_ = false;
};
