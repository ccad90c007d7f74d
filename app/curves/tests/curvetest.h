#pragma once
// What the curve tests share: the element model's globals (and the angle format) restored around
// every test, the exact camera calibration of the element tests (1/128 mm per pixel, image Y
// downward, stage Y upward), image records made from pixels or positions, and the text form.

#include "calibrate.h"
#include "element.h"
#include "elementglobals.h"
#include "exactcalibration.h"
#include "imagerecords.h"
#include "tolerance.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

class CurveTest : public ElementGlobalsTest {
protected:
    void SetUp() override { Restore(); }
    void TearDown() override { Restore(); }
    static void Restore() {
        ElementGlobalsTest::Restore();
        AngleInDegMinSec = false;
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

    // A nominal entered by hand, and with it limits of +-tolerance.
    static void EnterNominal(TStandardValue_Tolerance& record, double nominal) {
        record.Nominal = nominal;
        record.NominalSet = true;
    }
    static void EnterLimits(TStandardValue_Tolerance& record, double nominal, double tolerance) {
        EnterNominal(record, nominal);
        record.UpperTol = record.LowerTol = tolerance;
        record.UpperSet = record.LowerSet = true;
    }

    // The text form as a project file writes it (12 significant digits).
    static std::string TextOf(const TElement& element) {
        std::ostringstream out;
        out.precision(12);
        element.Write(out);
        return out.str();
    }
};
