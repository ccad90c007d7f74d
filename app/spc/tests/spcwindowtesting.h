#pragma once
// Shared by the SPC window tests.

#include "kdmessage.h"
#include "spcstatistic.h"

#include <string>
#include <vector>

// English texts and three decimals, set before the window writes its titles.
struct EnglishInterface {
    EnglishInterface() {
        MessageTable().SetLanguage(0);
        MessageTable().NumberFormat = "0.000";
    }
};

// An item with its definition, fed the values one by one.
inline TSpcStatistic Item(const std::string& name, int size, double nominal, double upper, double lower,
                          const std::vector<double>& values = {}) {
    TSpcStatistic item;
    item.ItemName = name;
    item.SubgroupSize = size;
    item.Nominal = nominal;
    item.UpperLimit = upper;
    item.LowerLimit = lower;
    for (double v : values)
        item.AddValue(v);
    return item;
}
