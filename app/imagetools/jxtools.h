#pragma once
// The seven interactive image tools (codes 25 to 31). The engine holds one of each by value and
// the measuring interaction drives the selected one.

#include "arcmeasure.h"
#include "circlemeasure.h"
#include "ellipsemeasure.h"
#include "jxtool.h"
#include "linemeasure.h"
#include "pointmeasure.h"

class JxPointGroupMeasure : public JxTool {
public:
    TImgPointGroup resultGroup;
    void MouseMove(int x, int y);
};

class JxEdgePointMeasure : public JxTool {
public:
    TImgPoint resultPoint;
    void MouseMove(int x, int y);
};
