#pragma once
// The zoom and its calibration: which zoom the calibration in use was made for, the calibration
// of the zoom position chosen when the zoom comes to rest where one exists, and otherwise whether
// the calibration in use belongs to another zoom. Window-free: the main window feeds it each live
// frame's zoom reading and the calibration's scale, and shows what it answers.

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
    // the zoom the program starts at unless the settings named it.
    std::optional<int> CalibrationZoom;

    // One live frame: the zoom reading (none on a machine that cannot read its zoom) and the
    // calibration's millimetres per pixel at the image centre. A calibration that changed (made,
    // loaded, restored or chosen) holds for the zoom it was taken at; a zoom that read the same
    // twice is at rest, and at rest on a position of its own calibration the choice is that one,
    // once for each rest.
    TAnswer Reading(std::optional<int> zoom, double scale);

    // The zoom read last; none before a reading.
    std::optional<int> Zoom() const { return last_; }

private:
    std::optional<int> last_;
    std::optional<double> scale_;
    std::optional<int> offeredAt_;
    bool mismatch_ = false;
};
