#pragma once
// The element model's globals are program-wide: tests derived from this fixture start and end
// with their initial values.

#include "element.h"
#include "kdmessage.h"

#include <gtest/gtest.h>

class ElementGlobalsTest : public ::testing::Test {
protected:
    void SetUp() override { Restore(); }
    void TearDown() override { Restore(); }
    static void Restore() {
        PixelSize = 1.0;
        ImageWidth = 495;
        ImageHeight = 414;
        ShowNumbers = ShowCrossMarks = ShowCoordinateSystem = true;
        AngleInDegMinSec = false;
        PointsTaken = 0;
        PointsNeeded = 0;
        MessageTable().NumberFormat = "0.000";
    }
};
