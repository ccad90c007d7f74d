/*
 * Checks how the cross axis picks its colour and scale step, draws its ticks, labels and lines,
 * and is placed at the lens centre of a camera frame. AxisFixture ties an axis to a 640 x 480
 * image and a linear calibration, centred at (320, 240). The scale and dash tests read the calls a
 * recording canvas kept, by index, so they also fix the drawing order; the others read pixels of
 * the image itself.
 */
#include "crossaxis.h"
#include "overlaytesting.h"

#include "kzimage.h"
#include "recordingcanvas.h"

#include <algorithm>

using namespace overlaytest;

namespace {

// A linear calibration of the given pixels per millimetre.
TCalibrate Scale(double pixelsPerMillimetre) {
    // At 50 pixels per millimetre the two factors are 0.02 and -0.02. The minus turns the vertical
    // axis: image rows count downward, stage Y upward.
    TCalibrate calibration;
    const double a[6] = {1 / pixelsPerMillimetre, 0, 0, 0, -1 / pixelsPerMillimetre, 0};
    for (int i = 0; i < 6; ++i)
        calibration.CoeffLinear(i, 0) = a[i];
    return calibration;
}

// The axis points at this object's own image and calibration, so a fixture must stay where it was
// built; a copy would still point into the first.
struct AxisFixture {
    TImage image{640, 480};
    TCalibrate calibration;
    TCrossAxis axis;
    explicit AxisFixture(double pixelsPerMillimetre) : calibration(Scale(pixelsPerMillimetre)) {
        axis.TargetImage = &image;
        axis.Calibration = &calibration;
        axis.CentreX = 320;
        axis.CentreY = 240;
    }
};

TEST(CrossAxisTest, ColourFollowsTheBrightnessAtTheCentre) {
    struct Case {
        bool automatic;
        int grey;
        TColor expected;
    };
    // The bright colour starts at 126; 125 is still red, and without the automatic choice even 255
    // is. A value past a byte is taken too: 382 gives the bright colour.
    for (const Case& c : {Case{true, 126, 16776960}, Case{true, 125, 255}, Case{false, 255, 255},
                          Case{true, 256 + 126, 16776960}}) {
        TCrossAxis axis;
        axis.bAutoDetective = c.automatic;
        axis.ChooseColour(c.grey);
        EXPECT_EQ(axis.CurrentColour, c.expected) << c.grey;
    }
}

TEST(CrossAxisTest, ScaleStepFromAFifthOfEightHundredPixels) {
    struct Case {
        double v;
        float step;
    };
    // From 0.1 up, the step is the power of ten at or below the value: 250 gives 100. Below that
    // 0.1 stays the smallest, so 0.05 gets it as well, while 0 and -3 give 0, no scale.
    for (const Case& c : {Case{3.2, 1}, Case{3.7, 1}, Case{12.5, 10}, Case{250, 100}, Case{0.05, 0.1f},
                          Case{0.9, 0.1f}, Case{0, 0}, Case{-3, 0}})
        EXPECT_EQ(TCrossAxis::ScaleStepFor(c.v), c.step) << c.v;
}

// Texts drawn, in order.
std::vector<TCanvasCall> Texts(const TRecordingCanvas& canvas) {
    return canvas.CallsOf("TextOut");
}

TEST(CrossAxisTest, ScaleLabelsEachWayWithSignsLeftAndDown) {
    struct Case {
        double pixelsPerMillimetre;
        std::string first; // right label of the first tick
        int p;             // pixels per step
    };
    // v = 16 / pixels per millimetre... : 50 px/mm gives v = 3.2 (step 1), 6.4 gives v = 25
    // (step 10), 0.64 gives 250 (step 100), 3200 gives 0.05 (step 0.1).
    for (const Case& c :
         {Case{50, "1.0", 50}, Case{6.4, "10.0", 64}, Case{0.64, "100.0", 64}, Case{3200, "0.1", 320}}) {
        // The value v is 160 pixels in millimetres: 160 / 6.4 = 25, hence step 10 and 10 x 6.4 =
        // 64 pixels between ticks.
        SCOPED_TRACE(c.pixelsPerMillimetre);
        AxisFixture f(c.pixelsPerMillimetre);
        TRecordingCanvas canvas(640, 480);
        // Set wrongly on purpose: the solid, copying pen expected below must come from DrawScale
        // itself.
        canvas.Pen.Style = psDash;
        canvas.Pen.Mode = pmXor;
        f.axis.CurrentColour = clYellow;
        f.axis.DrawScale(&canvas);
        const auto texts = Texts(canvas);
        // Four directions of 39 ticks each, in the order right, left, down, up, so they start at
        // 0, 39, 78 and 117.
        ASSERT_EQ(texts.size(), 156u);
        EXPECT_EQ(texts[0].Text, c.first);
        EXPECT_EQ(texts[0].Args, (std::vector<int>{320 + c.p - 8, 250}));
        EXPECT_EQ(texts[39].Text, "-" + c.first);
        EXPECT_EQ(texts[39].Args, (std::vector<int>{320 - c.p - 8, 250}));
        EXPECT_EQ(texts[78].Text, "-" + c.first);
        EXPECT_EQ(texts[78].Args, (std::vector<int>{300, 240 + c.p - 8}));
        EXPECT_EQ(texts[117].Text, c.first);
        EXPECT_EQ(texts[117].Args, (std::vector<int>{300, 240 - c.p - 8}));
        EXPECT_EQ(texts[0].Font.Color, clYellow);
        const auto ticks = canvas.CallsOf("LineTo");
        ASSERT_EQ(ticks.size(), 156u);
        EXPECT_EQ(ticks[0].Args, (std::vector<int>{320 + c.p, 240}));
        EXPECT_EQ(ticks[0].Pen.Style, psSolid);
        EXPECT_EQ(ticks[0].Pen.Mode, pmCopy);
        EXPECT_EQ(ticks[0].Pen.Color, clYellow);
    }
}

TEST(CrossAxisTest, NoScaleWithoutAUsableStep) {
    {
        // A calibration that maps every pixel onto one stage point: no step to show.
        AxisFixture f(1);
        for (int i = 0; i < 6; ++i)
            f.calibration.CoeffLinear(i, 0) = 0;
        TRecordingCanvas canvas(640, 480);
        f.axis.DrawScale(&canvas);
        EXPECT_TRUE(canvas.Calls().empty());
    }
    // 1e-7 mm per 100 px: a step of 0.1 mm is 1e8 px, ticks far beyond the int range are clamped.
    AxisFixture f(1e9);
    TRecordingCanvas canvas(640, 480);
    f.axis.DrawScale(&canvas);
    const auto texts = Texts(canvas);
    ASSERT_EQ(texts.size(), 156u);
    // Index 38 is the outermost right tick, at 320 + 39 x 1e8 pixels. The exact maximum shows that
    // the label's offset of 8 is not taken off after clamping.
    EXPECT_EQ(texts[38].Args[0], std::numeric_limits<int>::max());
}

TEST(CrossAxisTest, DashesRunToTheEdgesFromFifteenPixelsOut) {
    AxisFixture f(50);
    TRecordingCanvas canvas(640, 480);
    canvas.Pen.Style = psDot;
    f.axis.bScaleShow = false;
    f.axis.DrawLines(&canvas);
    const auto lines = canvas.CallsOf("LineTo");
    const auto moves = canvas.CallsOf("MoveTo");
    // Two lines come first, then the dashes right, left, down and up, starting at 2, 18, 34 and
    // 46. Pairing moves with lines by index needs one MoveTo for each LineTo.
    ASSERT_EQ(lines.size(), 2u + 16 + 16 + 12 + 12);
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const int length =
            std::abs(lines[i].Args[0] - moves[i].Args[0]) + std::abs(lines[i].Args[1] - moves[i].Args[1]);
        EXPECT_EQ(length, 10) << i;
        EXPECT_EQ(lines[i].Pen.Style, psSolid);
    }
    EXPECT_EQ(moves[2].Args, (std::vector<int>{335, 240}));
    EXPECT_EQ(moves[18].Args, (std::vector<int>{305, 240}));
    EXPECT_EQ(moves[34].Args, (std::vector<int>{320, 255}));
    EXPECT_EQ(moves[46].Args, (std::vector<int>{320, 225}));

    // Ten pixels from the left edge: one left dash, drawn off the image.
    f.axis.CentreX = 10;
    // Without this the 58 lines of the first drawing would be searched for left dashes too.
    canvas.ClearCalls();
    f.axis.DrawLines(&canvas);
    int left = 0;
    for (const TCanvasCall& call : canvas.CallsOf("LineTo"))
        if (call.Args[1] == 240 && call.Args[0] < 10) ++left;
    EXPECT_EQ(left, 1);
}

TEST(CrossAxisTest, SolidAxesCrossTheWholeImage) {
    AxisFixture f(50);
    f.axis.bVirtual = false;
    f.axis.bScaleShow = false;
    // Grey 0 is dark, so the axes are expected in red.
    f.axis.Draw(0);
    for (int x = 0; x < 640; ++x)
        ASSERT_EQ(PixelAt(f.image, x, 240), clRed) << x;
    for (int y = 0; y < 480; ++y)
        ASSERT_EQ(PixelAt(f.image, 320, y), clRed) << y;
}

TEST(CrossAxisTest, HiddenAxisDrawsNothingEvenWithItsScale) {
    AxisFixture f(50);
    f.axis.bCrossAxisShow = false;
    f.axis.Draw(0);
    EXPECT_EQ(CountColoured(f.image, clWhite), 640 * 480);
}

TEST(CrossAxisTest, FrameCallNeedsTheLensCentreInsideTheFrame) {
    KzImageC24 frame;
    frame.Resize(640, 480);
    auto* pixel = reinterpret_cast<KzC24*>(frame.PixelAddress(100, 50));
    *pixel = KzC24{200, 100, 90}; // mean 130: brighter than the threshold
    AxisFixture f(50);
    f.axis.bScaleShow = false;
    // Column 0 is refused just as 640 is, and the unchanged centre shows that the test comes
    // before the axis is moved.
    for (int x : {0, 640}) {
        EXPECT_FALSE(DrawCrossAxisAtLensCentre(f.axis, frame, x, 50));
        EXPECT_EQ(f.axis.CentreX, 320);
    }
    EXPECT_EQ(CountColoured(f.image, clWhite), 640 * 480);
    EXPECT_TRUE(DrawCrossAxisAtLensCentre(f.axis, frame, 100, 50));
    EXPECT_EQ(f.axis.CentreX, 100);
    // (200 + 100 + 90) / 3 = 130 lies above 125, so the axis takes the bright colour, 16776960.
    EXPECT_EQ(f.axis.CurrentColour, clWhite - clRed);
    EXPECT_EQ(PixelAt(f.image, 100, 50), clWhite - clRed);
}

} // namespace
