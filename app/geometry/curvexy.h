#pragma once
// A position on a curve in machine units, before it becomes a point element.

struct TCurveXY {
    double X = 0.0;
    double Y = 0.0;
};
