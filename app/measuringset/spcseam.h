#pragma once
// What posting a quantity needs of the SPC window: its items by index, a value added to one, and
// the refreshes of its grids. The SPC window implements it; the measuring set holds a pointer to
// it and knows nothing else of SPC.

class TSpcStatistic;

class TSpcSeam {
public:
    // Number of items in the window's item list.
    virtual int ItemCount() const = 0;
    // TSpcStatistic::AddValue on the item at the index: true when the value completed a subgroup.
    virtual bool AddValue(int item, double value) = 0;
    // Recomputes and shows the item's analysis from its subgroups.
    virtual void ShowAnalysis(int item) = 0;
    // Refills the data grid with the window's current item (not necessarily the posted one).
    virtual void ShowDataGrid() = 0;
    // Rewrites the item's row of the item grid.
    virtual void ShowItemRow(int item) = 0;
    // The item's record, for those that publish a posted value with its name and limits; null
    // for an index that names no item.
    virtual const TSpcStatistic* ItemRecord(int item) const { return nullptr; }
    // An element was inserted at list position k: items that follow the element at k or after
    // it (element number k + 1 or more) follow it to its new position.
    virtual void ShiftStepIndices(int k) {}

protected:
    ~TSpcSeam() = default;
};

// Where a posted value goes besides the SPC item: the measurement program's result file and its
// companion link. Called after the value was added, before the grids are refreshed; the program
// keeps both off in normal operation.
class TQuantityPublisher {
public:
    virtual void PublishValue(int item, double value) = 0;

protected:
    ~TQuantityPublisher() = default;
};
