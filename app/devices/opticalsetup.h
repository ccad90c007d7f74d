#pragma once
// The scale compensation set-up: per axis the operator takes sections (the scale's reading at a
// calibration point and the point's true position); the grid shows every pair; OK builds the
// reader's compensation tables. In inch display units the window shows inches while the tables
// keep millimetres, the unit the correction works in.

#include "stringgrid.h"
#include "units.h"

#include <array>
#include <string>
#include <vector>

class TCounterCard;

class TOpticalSetUp {
public:
    static constexpr int kRows = 7;

    TOpticalSetUp();

    TCounterCard* CounterCard = nullptr; // not owned
    bool CompensationWasOn = false;
    int Language = 0;
    std::array<int, 3> SectionCount{-1, -1, -1};
    std::array<int, 3> CurrentSection{};
    std::array<bool, 3> AxisDone{};
    std::array<std::vector<float>, 3> CalibratedValues;
    std::array<std::vector<float>, 3> ReadOuts;

    // ---- Control states ----
    TStringGrid Grid;                                // OpticalRealStrGrid
    std::array<std::string, 3> RealEdit{"0.0", "0.0", "0.0"};
    std::array<std::string, 3> Progress;             // XLab, YLab, ZLab
    std::array<bool, 3> InputEnabled{true, true, true};
    bool OkEnabled = false;
    std::string UnitCaption = "mm";

    // Starts a procedure: on the loaded tables, or new ones of SectionCount sections.
    void Prepare(bool loaded, int language, bool compensationWasOn, TCounterCard* counterCard);
    // An axis' input button: the typed true value and the scale's reading become the next section.
    // A value that is not a number shows text 3 and changes nothing.
    void Input(int axis);
    // Builds the tables from the grid, sorted by reading; false (text 3, nothing changed) when a
    // cell is not a number. Offers to save, then restores the correction.
    bool Ok();
    // Leaves the tables and restores the correction.
    void Cancel();
    // The axis of a grid row (rows 1 and 2 X, 3 and 4 Y, 5 and 6 Z), -1 for another row.
    static int AxisOfRow(int row);
    // The pair of an axis' section, typed in the pair dialog, lands in the grid as typed.
    void SetPair(int axis, int section, const std::string& readOut, const std::string& calibrated);
    // Whether a double-click on this column edits a section of the axis.
    bool EditsSection(int axis, int column) const;
    // A millimetre reading in the unit the grid shows.
    double Shown(double mm) const { return InchUnits() ? MillimetresToInches(mm) : mm; }

private:
    void PrepareGrid();
    void RestoreCompensation();
    bool InchUnits() const;
    double Stored(double shown) const { return InchUnits() ? InchesToMillimetres(shown) : shown; }
};
