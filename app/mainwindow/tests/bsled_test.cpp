// The indicator lamp.

#include "bsled.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

TEST(BSLed, BorderStyleAdjustsTheWidth) {
    struct Case {
        TLedBorderStyle from;
        int width;
        TLedBorderStyle to;
        int expected;
    };
    using S = TLedBorderStyle;
    // Each row sets a style, then a width, then the second style. Entering bsStatusControl turns 0
    // into 2. Leaving it for bsFlat turns 2 into 0, while a width of 3 survives the switch to
    // bsCtl3D.
    for (const Case& c : {Case{S::bsFlat, 2, S::bsStatusControl, 2}, Case{S::bsCtl3D, 0, S::bsStatusControl, 2},
                          Case{S::bsStatusControl, 2, S::bsFlat, 0}, Case{S::bsStatusControl, 3, S::bsCtl3D, 3},
                          Case{S::bsFlat, 2, S::bsCtl3D, 0}}) {
        TBSLed led;
        led.SetBorderStyle(c.from);
        led.SetBorderWidth(c.width);
        led.SetBorderStyle(c.to);
        EXPECT_EQ(led.BorderWidth(), c.expected) << int(c.from) << "->" << int(c.to);
        EXPECT_EQ(led.GetCtl3D(), c.to == S::bsCtl3D);
    }
    TBSLed led;
    led.SetBorderWidth(2);
    led.SetCtl3D(false);
    EXPECT_EQ(led.BorderStyle(), S::bsFlat);
    EXPECT_EQ(led.BorderWidth(), 2) << "Ctl3D leaves the width";
}

TEST(BSLed, ReportsOnlyChanges) {
    TBSLed led;
    int changes = 0;
    led.OnChange = [&](TBSLed* sender) {
        EXPECT_EQ(sender, &led);
        ++changes;
    };
    // These six calls repeat the values a new lamp already has: unlit, red on white, bsCtl3D,
    // width 0. OnChange must stay silent for them, and the three real changes below bring the
    // count to 3.
    led.SetLight(false);
    led.SetColor(Qt::red);
    led.SetBackColor(Qt::white);
    led.SetBorderStyle(TLedBorderStyle::bsCtl3D);
    led.SetCtl3D(true);
    led.SetBorderWidth(0);
    EXPECT_EQ(changes, 0);
    led.SetLight(true);
    led.SetColor(Qt::green);
    led.SetCtl3D(false);
    EXPECT_EQ(changes, 3);
}

TEST(BSLed, PaintsTheLampInItsState) {
    TBSLed led;
    EXPECT_EQ(led.size(), QSize(15, 15));
    // Pixel (7, 7) is the middle of the 15 by 15 widget. Each call grabs the widget again, so it
    // sees the state just set.
    const auto centre = [&] { return led.grab().toImage().pixelColor(7, 7); };
    EXPECT_EQ(centre(), QColor(Qt::white));
    led.SetLight(true);
    EXPECT_EQ(centre(), QColor(Qt::red));
    led.SetColor(Qt::blue);
    EXPECT_EQ(centre(), QColor(Qt::blue));
    // The border stays outside the lamp: the corner is not lit.
    EXPECT_NE(led.grab().toImage().pixelColor(0, 0), QColor(Qt::blue));
}

} // namespace
