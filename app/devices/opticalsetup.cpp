/*
 * Holds the state of the scale set-up window, with the grid's text as the working copy of every
 * calibration pair. Prepare fills the grid from the card's tables or lays it out empty, Input adds
 * one pair at a time, and SetPair overwrites a pair. Ok reads all pairs back from the cells, so
 * what stands in the grid is what reaches the tables. Ok and Cancel both end by putting the
 * correction back to the state handed to Prepare.
 */
#include "opticalsetup.h"

#include "compensationcommands.h"
#include "countercard.h"
#include "formatfloat.h"
#include "kdmessage.h"
#include "services.h"
#include "numbertext.h"

#include <algorithm>

namespace {

const char* const kPrefix[3] = {"X : ", "Y : ", "Z : "};
// X is taken to five decimals, Y and Z to four.
const char* const kFormat[3] = {"0.00000", "0.0000", "0.0000"};

// Each axis owns two neighbouring rows below the header: axis 1 has its readings in row 3 and its
// true values in row 4. AxisOfRow is the inverse and must change together with these two.
int ReadOutRow(int axis) { return 1 + 2 * axis; }
int CalibratedRow(int axis) { return 2 + 2 * axis; }

void ShowDataError() {
    tavro::MessageBox(MessageTable().Text(3), MessageTable().Caption, tavro::MsgButtons::Ok);
}

} // namespace

TOpticalSetUp::TOpticalSetUp() : Grid(1, kRows) {}

bool TOpticalSetUp::InchUnits() const { return CounterCard && CounterCard->InchUnits; }

void TOpticalSetUp::PrepareGrid() {
    // The 0 in the list guards against counts of -1, their initial value; one more column holds
    // the row labels. Counts of 5, 3 and -1 give 6 columns.
    const int columns = std::max({SectionCount[0], SectionCount[1], SectionCount[2], 0}) + 1;
    Grid.SetColCount(columns);
    Grid.ClearCells();
    for (int c = 1; c < columns; ++c)
        Grid.SetCell(c, 0, std::to_string(c));
    for (int r = 1; r < kRows; ++r)
        Grid.SetCell(0, r, MessageTable().Text(2569 + r));
}

void TOpticalSetUp::Prepare(bool loaded, int language, bool compensationWasOn, TCounterCard* counterCard) {
    Language = language;
    CompensationWasOn = compensationWasOn;
    CounterCard = counterCard;
    UnitCaption = InchUnits() ? "Inch" : "mm";
    CurrentSection = {};
    // Without a counter card there are no tables to show, so even a loaded start falls through to
    // a new procedure.
    if (loaded && CounterCard) {
        const auto& table = CounterCard->Compensation.Table;
        for (int a = 0; a < 3; ++a)
            SectionCount[a] = static_cast<int>(table.Readings[a].size());
        PrepareGrid();
        for (int a = 0; a < 3; ++a)
            for (int k = 0; k < SectionCount[a]; ++k) {
                // A reading without a true value is shown with 0 rather than read past the end of
                // the shorter list.
                const double truth = k < static_cast<int>(table.TrueValues[a].size()) ? table.TrueValues[a][k] : 0.0;
                Grid.SetCell(k + 1, ReadOutRow(a), tavro::FormatFloat("0.0000", Shown(table.Readings[a][k])));
                Grid.SetCell(k + 1, CalibratedRow(a), tavro::FormatFloat("0.0000", Shown(truth)));
            }
        OkEnabled = true;
        InputEnabled = {false, false, false};
        AxisDone = {true, true, true};
        for (int a = 0; a < 3; ++a)
            Progress[a] = kPrefix[a] + std::to_string(SectionCount[a]) + "/" + std::to_string(SectionCount[a]);
        return;
    }
    // A new procedure keeps the SectionCount set beforehand. An axis without sections counts as
    // done at once, so OK waits only for the others.
    for (int a = 0; a < 3; ++a) {
        CalibratedValues[a].clear();
        ReadOuts[a].clear();
    }
    OkEnabled = false;
    for (int a = 0; a < 3; ++a) {
        const bool sections = SectionCount[a] > 0;
        AxisDone[a] = !sections;
        InputEnabled[a] = sections;
        Progress[a] = kPrefix[a] + std::string(sections ? "0/" + std::to_string(SectionCount[a]) : "0");
    }
    PrepareGrid();
}

void TOpticalSetUp::Input(int axis) {
    if (axis < 0 || axis > 2 || !InputEnabled[axis] || SectionCount[axis] < 1) return;
    double calibrated = 0;
    // Checked before the section advances, or the section would stay without cells.
    if (!ParseNumber(RealEdit[axis], calibrated)) {
        ShowDataError();
        return;
    }
    // The advanced count is also the grid column, because column 0 holds the labels: the first
    // input lands in column 1.
    const int section = ++CurrentSection[axis];
    Progress[axis] = kPrefix[axis] + std::to_string(section) + "/" + std::to_string(SectionCount[axis]);
    // The typed value is taken to be in the unit shown, so only the card's reading is converted
    // here; Ok converts both back.
    const double readOut = CounterCard ? Shown(CounterCard->GetPosition(axis)) : 0.0;
    Grid.SetCell(section, ReadOutRow(axis), tavro::FormatFloat(kFormat[axis], readOut));
    Grid.SetCell(section, CalibratedRow(axis), tavro::FormatFloat(kFormat[axis], calibrated));
    if (section >= SectionCount[axis]) {
        AxisDone[axis] = true;
        InputEnabled[axis] = false;
        CurrentSection[axis] = 0;
        Progress[axis] = kPrefix[axis] + std::to_string(SectionCount[axis]) + "/" + std::to_string(SectionCount[axis]);
    }
    OkEnabled = AxisDone[0] && AxisDone[1] && AxisDone[2];
}

// Parses every cell into local lists first, so a bad cell leaves the members and the card's tables
// untouched. In inch units a cell of 1 is stored as 25.4 mm.
bool TOpticalSetUp::Ok() {
    std::array<std::vector<float>, 3> readOuts, calibrated;
    for (int a = 0; a < 3; ++a)
        for (int k = 1; k <= SectionCount[a]; ++k) {
            double r = 0, c = 0;
            if (!ParseNumber(Grid.Cell(k, ReadOutRow(a)), r) || !ParseNumber(Grid.Cell(k, CalibratedRow(a)), c)) {
                ShowDataError();
                return false;
            }
            readOuts[a].push_back(static_cast<float>(Stored(r)));
            calibrated[a].push_back(static_cast<float>(Stored(c)));
        }
    ReadOuts = readOuts;
    CalibratedValues = calibrated;
    InputEnabled = {true, true, true};
    if (CounterCard) {
        TOpticalRulerTableManager& tables = CounterCard->Compensation;
        tables.Clear();
        tables.Table.Readings = ReadOuts;
        tables.Table.TrueValues = CalibratedValues;
        // Compensate searches for ascending readings, while the sections may have been taken in
        // any direction.
        tables.SortTables();
        // EnableCompensation activates only axes with this flag, so it must be set before
        // RestoreCompensation runs below.
        for (int a = 0; a < 3; ++a)
            if (SectionCount[a] > 0) tables.TablePresent[a] = true;
        // The card already holds the new tables here; answering No only skips the saving.
        if (tavro::MessageBox(MessageTable().Text(2556), MessageTable().Caption, tavro::MsgButtons::YesNo) ==
            tavro::MsgResult::Yes)
            SaveCompensationTables(CounterCard);
    }
    RestoreCompensation();
    return true;
}

void TOpticalSetUp::Cancel() {
    InputEnabled = {true, true, true};
    CurrentSection = {};
    RestoreCompensation();
}

void TOpticalSetUp::RestoreCompensation() {
    if (CounterCard) CounterCard->Compensation.EnableCompensation(CompensationWasOn);
}

// Integer division pairs the rows: row 4 gives (4 - 1) / 2 = 1, while the header row 0 gives -1.
int TOpticalSetUp::AxisOfRow(int row) {
    return row >= 1 && row < kRows ? (row - 1) / 2 : -1;
}

bool TOpticalSetUp::EditsSection(int axis, int column) const {
    return axis >= 0 && axis < 3 && column >= 1 && column <= SectionCount[axis];
}

// The texts are not checked here; Ok refuses them later if they are not numbers.
void TOpticalSetUp::SetPair(int axis, int section, const std::string& readOut, const std::string& calibrated) {
    if (!EditsSection(axis, section)) return;
    Grid.SetCell(section, ReadOutRow(axis), readOut);
    Grid.SetCell(section, CalibratedRow(axis), calibrated);
}
