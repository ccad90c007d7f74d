#pragma once
// The element model's globals are program-wide; every curve test starts from their initial values.

#include "element.h"
#include "kdmessage.h"

inline void RestoreElementGlobals() {
    PixelSize = 1.0;
    ImageWidth = 495;
    ImageHeight = 414;
    ShowNumbers = ShowCrossMarks = true;
    PointsTaken = 0;
    PointsNeeded = 0;
    MessageTable().NumberFormat = "0.000";
}
