// The live overlay keeps the labels of a frame for the next one however many the part has: a
// frame drawn again rasterises no label.

#include "measureui.h"
#include "overlaytesting.h"

#include "geometricset.h"
#include "kzimage.h"
#include "line.h"
#include "textraster.h"

#include <cmath>
#include <memory>
#include <numbers>

using namespace overlaytest;

namespace {

TEST(OverlayTextFrame, AFrameDrawnAgainRasterisesNoLabelAtTenThousandElements) {
    TCalibrate calibration = HundredPixelsPerMillimetre();
    TImage live{640, 480}, plot{640, 480};
    KzImageC24 frame;
    frame.Resize(640, 480);
    TGeometricSet set;
    TMeasureUI ui;
    ui.LiveImage = &live;
    ui.PlotImage = &plot;
    ui.Calibrate = &calibration;
    ui.GeometricSet = &set;
    ui.ColorFrame = &frame;
    ui.MousePoint.RealX = 1e6;
    // Drawn on each frame, not laid as kept: the labels are what this is about.
    ui.KeepElementLayer = false;
    // Lines with their length dimension, each at its own place, length and slope: a label each.
    for (int i = 0; i < 10000; ++i) {
        auto line = std::make_unique<TLine>();
        const double x = 20 + (i * 37) % 600, y = 20 + (i * 53) % 440, length = 40 + i % 200;
        const double angle = 2 * std::numbers::pi * (i % 360) / 360;
        line->StartPoint.GlobalX = x / 100;
        line->StartPoint.GlobalY = -y / 100;
        line->EndPoint.GlobalX = (x + length * std::cos(angle)) / 100;
        line->EndPoint.GlobalY = -(y + length * std::sin(angle)) / 100;
        line->Length = length / 100 + i * 1e-7;
        line->RecallMark = true;
        set.Elements.push_back(std::move(line));
        ui.LiveElements.push_back(static_cast<std::uint32_t>(i));
    }
    ui.DrawLiveFrame(TImgPoint{}, nullptr, clWhite, false);
    const tavro::TTextCacheUse first = tavro::TextCacheUse();
    // More labels than the texts kept outside frames hold.
    ASSERT_GT(first.bytes, std::size_t{8} << 20);
    ui.DrawLiveFrame(TImgPoint{}, nullptr, clWhite, false);
    EXPECT_EQ(tavro::TextCacheUse().rasterised, first.rasterised);
}

} // namespace
