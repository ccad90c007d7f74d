#pragma once
// A measuring set bound through Init to a drawing of the given size with its hit map, both trees,
// a result grid with its caption and a scroll box, and the adding of point and line results; and
// the image point results the tests feed to a set.

#include "geometricset.h"

#include "control.h"
#include "image.h"
#include "imagerecords.h"
#include "scrollbox.h"
#include "stringgrid.h"
#include "treeview.h"

#include <gtest/gtest.h>

// An image point result at machine position (x, y).
inline TImgPoint RealPoint(double x, double y) {
    TImgPoint point;
    point.RealX = x;
    point.RealY = y;
    return point;
}

struct SetBench {
    explicit SetBench(int width = 495, int height = 414) : drawing(width, height), grid(4, 1) {
        set.Init(&status, &drawing, &hitMap, &tree, &xtree, &grid, &caption, &scroll, nullptr);
    }
    ~SetBench() {
        PickedIndex = 0;
        PointsTaken = 0;
        CrossReset = true;
    }
    void AddPoint(double x, double y) {
        TImgPoint record = RealPoint(x, y);
        ASSERT_TRUE(set.AddImageElement(record));
    }
    void AddLine(double x1, double y1, double x2, double y2) {
        TImgLine record;
        record.StartPoint = RealPoint(x1, y1);
        record.EndPoint = RealPoint(x2, y2);
        ASSERT_TRUE(set.AddImageElement(record));
    }
    TPoint2D& Point(int index) {
        return dynamic_cast<TPoint2D&>(*set.Elements.at(static_cast<std::size_t>(index)));
    }
    TLine& Line(int index) { return dynamic_cast<TLine&>(*set.Elements.at(static_cast<std::size_t>(index))); }
    TColor Drawn(int x, int y) { return drawing.Canvas()->GetPixel(x, y); }
    TColor Drawn(const TPoint2D& p) { return Drawn(p.PixelX, p.PixelY); }

    TImage drawing, hitMap;
    TTreeView tree, xtree;
    TStringGrid grid;
    TControl caption, status;
    TScrollBox scroll{300, 200};
    TGeometricSet set;
};
