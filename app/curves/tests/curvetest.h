#pragma once
// What the circle and arc tests share: the element globals restored around every test, and a
// camera calibration of 1/128 mm per pixel (image Y downward, stage Y upward) so positions taken
// from pixels are exact.

#include "calibrate.h"
#include "element.h"
#include "imagerecords.h"
#include "kdmessage.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

class CurveTest : public ::testing::Test {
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

    // Camera pixel (x, y) at stage (x / 128 - 2.5, -y / 128 + 1.875), near enough.
    static TCalibrate Calibration() {
        TCalibrate calibration;
        const std::array a{1.0 / 128, 0.0, -2.5, 0.0, -1.0 / 128, 1.875};
        for (int i = 0; i < 6; ++i)
            calibration.CoeffLinear(i, 0) = a[i];
        return calibration;
    }
    static TImgPoint Stage(const TCalibrate& calibration, double pixelX, double pixelY) {
        TImgPoint point;
        point.PixelX = pixelX;
        point.PixelY = pixelY;
        calibration.PointToStage(point);
        return point;
    }

    static TImgPoint Real(double x, double y) {
        TImgPoint point;
        point.RealX = x;
        point.RealY = y;
        return point;
    }
};
