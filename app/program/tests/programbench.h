/*
 * The constructor joins set, document and item list by pointers into one another, so a test adds
 * elements and items directly and reads the posted values back.
 */
#pragma once
// A measuring set bound to its views with a measurement document around it, and an SPC item list
// behind the set's SPC seam.

#include "autoinspection.h"
#include "setbench.h"
#include "spcseam.h"
#include "spcstatistic.h"

#include <string>
#include <utility>
#include <vector>

class TItemList : public TSpcSeam {
public:
    std::vector<TSpcStatistic> Items;
    std::vector<std::pair<int, double>> Posted;
    std::vector<int> Shifts;

    int ItemCount() const override { return static_cast<int>(Items.size()); }
    // Logged first: at() throws on an index outside Items, and the pair then still stands in
    // Posted.
    bool AddValue(int item, double value) override {
        Posted.emplace_back(item, value);
        return Items.at(static_cast<std::size_t>(item)).AddValue(value);
    }
    void ShowAnalysis(int) override {}
    void ShowDataGrid() override {}
    void ShowItemRow(int) override {}
    const TSpcStatistic* ItemRecord(int item) const override {
        // The pointer goes stale when Items grows.
        return item >= 0 && item < ItemCount() ? &Items[static_cast<std::size_t>(item)] : nullptr;
    }
};

struct ProgramBench : SetBench {
    ProgramBench() {
        // These pointers aim into this very object, so a copied bench would still refer to the
        // first one.
        doc.MeasuringSet = &set;
        set.Document = &doc;
        set.SpcItems = &items;
        set.Publisher = &doc;
    }
    template <class T> T& Add(std::unique_ptr<T> element) {
        // Taken before the move empties the pointer.
        T& added = *element;
        set.Elements.push_back(std::move(element));
        return added;
    }

    TItemList items;
    TAutoInspection doc;
};
