#pragma once
// A measuring set bound to a drawing, its trees, result grid and scroll box, as the main window
// binds it: loading also draws and lists every element read. Free of the test framework, so that
// the fuzzing entries and the benchmarks can use it.

#include "control.h"
#include "geometricset.h"
#include "image.h"
#include "scrollbox.h"
#include "stringgrid.h"
#include "treeview.h"

struct TBoundSet {
    TBoundSet(int width, int height) : drawing(width, height), hitMap(width, height) {
        set.Init(&status, &drawing, &hitMap, &tree, &xtree, &grid, &caption, &scroll, nullptr);
    }
    TBoundSet(const TBoundSet&) = delete;
    TBoundSet& operator=(const TBoundSet&) = delete;
    TImage drawing;
    TImage hitMap;
    TTreeView tree, xtree;
    TStringGrid grid{4, 1};
    TControl caption, status;
    TScrollBox scroll{300, 200};
    TGeometricSet set;
};
