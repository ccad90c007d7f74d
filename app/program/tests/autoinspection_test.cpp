/*
 * Checks the step record's start values, reset and copying, then the document code that works out
 * a line step's angle and draws the direction icon on the live image. The record tests run on
 * plain TAutoMethodInspection objects. The document tests fill the public fields of a
 * TAutoInspection directly, call one method and read the result back from the steps or from canvas
 * pixels, so no program has to be run. The last test draws the real arrow icons and samples points
 * along each arrow's axis.
 */
#include "autoinspection.h"

#include "circle.h"
#include "directionicons.h"
#include "image.h"
#include "imagelist.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// The index fields start at -1, because 0 already names the first element.
TEST(StepRecord, AFreshStepHoldsItsStartValues) {
    const TAutoMethodInspection step;
    EXPECT_EQ(step.Kind, 0);
    EXPECT_EQ(step.Scale, 1.0);
    EXPECT_EQ(step.ElementIndex, -1);
    EXPECT_EQ(step.FrameNumber, -1);
    EXPECT_EQ(step.SpcIndex, -1);
    EXPECT_EQ(step.DetectPixel, 5);
    EXPECT_EQ(step.AngleMode, 1);
    EXPECT_TRUE(step.PointTable.empty());
    EXPECT_EQ(step.Window.Corners.X1, 290);
    EXPECT_EQ(step.Window.Corners.Y1, 210);
    EXPECT_EQ(step.Window.Corners.X2, 350);
    EXPECT_EQ(step.Window.Corners.Y2, 270);
    EXPECT_EQ(step.Window.Value1, 12.0);
    EXPECT_EQ(step.Window.Value2, 0.1);
    EXPECT_EQ(step.Window.Count, 60);
    EXPECT_EQ(step.Window.Flag, 1);
    EXPECT_EQ(step.Window.Option, 0);
    EXPECT_EQ(step.ImageLine.GetName(), "Line");
    EXPECT_EQ(step.ImageLine.StartPoint.GetName(), "Point");
    EXPECT_EQ(step.Spc.SubgroupSize, 5);
    EXPECT_FALSE(step.FirstProduct);
}

// Reset clears what was taught or made, but ElementIndex, FrameNumber, Spc and Window survive it.
// Copying duplicates the tables and names, while both copies own the same product elements.
TEST(StepRecord, ResetKeepsTheDefinitionAndCopiesShareTheProducts) {
    TAutoMethodInspection step;
    step.Kind = 42;
    step.StageX = 3;
    step.Scale = 2;
    step.EdgeLine = {1, 2, 3, 4};
    step.PointTable = {{2, 0}, {7, 1}};
    step.ElementIndex = 6;
    step.FrameNumber = 3;
    step.Spc.ItemName = "D1";
    step.Window.Count = 80;
    step.FirstProduct = std::make_shared<TCircle>();
    step.FirstProductSet = 1;
    step.SecondProduct = std::make_shared<TCircle>();
    step.SecondProductSet = 1;

    TAutoMethodInspection copy = step;
    EXPECT_EQ(step.FirstProduct.use_count(), 2);
    EXPECT_EQ(copy.SecondProduct.get(), step.SecondProduct.get());
    copy.PointTable[0].ElementIndex = 9;
    copy.Spc.ItemName = "D2";
    EXPECT_EQ(step.PointTable[0].ElementIndex, 2);
    EXPECT_EQ(step.Spc.ItemName, "D1");

    // A weak pointer watches the circle without adding to its use count, so the counts below are
    // those of the two steps alone. It has to be taken before Reset drops the pointer.
    const std::weak_ptr<TElement> first = step.FirstProduct;
    step.Reset();
    EXPECT_EQ(step.Kind, 0);
    EXPECT_EQ(step.StageX, 0);
    EXPECT_EQ(step.Scale, 1.0);
    EXPECT_EQ(step.EdgeLine.X2, 0);
    EXPECT_TRUE(step.PointTable.empty());
    EXPECT_FALSE(step.FirstProduct);
    EXPECT_FALSE(step.SecondProduct);
    EXPECT_EQ(step.FirstProductSet, 0);
    EXPECT_EQ(step.SecondProductSet, 0);
    EXPECT_EQ(step.ElementIndex, 6);
    EXPECT_EQ(step.FrameNumber, 3);
    EXPECT_EQ(step.Spc.ItemName, "D1");
    EXPECT_EQ(step.Window.Count, 80);
    EXPECT_EQ(first.use_count(), 1); // the copy still holds it
    copy.Reset();
    EXPECT_TRUE(first.expired());
}

TAutoMethodInspection Kind(int kind) {
    TAutoMethodInspection step;
    step.Kind = static_cast<std::int16_t>(kind);
    return step;
}

// The angle lands in the second step of the definition. For 1003 to 1005 it runs from one
// reference point to the next: (2, 3) to (3, 4) gives (1, 1), a quarter of pi.
TEST(Document, TheLineStepAngleComesFromTheDefinitionsOwnSteps) {
    TAutoInspection doc;
    doc.Steps = {Kind(1003), Kind(1004), Kind(1005)};
    doc.Steps[1].RefX = 2;
    doc.Steps[1].RefY = 3;
    doc.Steps[2].RefX = 3;
    doc.Steps[2].RefY = 4;
    doc.ComputeLineStepAngle();
    EXPECT_NEAR(doc.Steps[1].FrameAngle, M_PI / 4, 1e-12);

    doc.Steps = {Kind(1009), Kind(1010)};
    // The line now points straight down, three quarters of a turn. The expected 4.71238905 is 1.5
    // times 3.1415927; the exact 4.71238898 would miss the 1e-9 tolerance.
    doc.Steps[1].ImageLine.EndPoint.RealY = -1;
    doc.ComputeLineStepAngle();
    EXPECT_NEAR(doc.Steps[1].FrameAngle, 4.71238905, 1e-9);

    // Too few steps, or no axis definition: nothing changes.
    for (int kind : {1003, 1006, 1012}) {
        doc.Steps = {Kind(kind), Kind(kind + 1)};
        // The 7 is a marker no computation here would give, so finding it again shows that the
        // field was not written.
        doc.Steps[1].FrameAngle = 7;
        doc.ComputeLineStepAngle();
        EXPECT_EQ(doc.Steps[1].FrameAngle, 7);
    }
    doc.Steps = {Kind(1009)};
    doc.ComputeLineStepAngle();
    doc.Steps = {Kind(1001), Kind(1002), Kind(1002)};
    doc.Steps[1].FrameAngle = 7;
    doc.ComputeLineStepAngle();
    EXPECT_EQ(doc.Steps[1].FrameAngle, 7);
    doc.Steps.clear();
    doc.ComputeLineStepAngle();
}

TEST(Document, TheDirectionIconIsCentredOnTheLiveImage) {
    const double deg = M_PI / 180;
    struct Case {
        double x, y;
        int icon;
    };
    // Icons count clockwise from up in steps of 45 degrees, with Y upwards. A direction on a
    // sector's border goes to the counter-clockwise neighbour: 22.5 degrees gives 1, not 2. The
    // null direction gives 2, as pointing right does.
    const Case cases[] = {
        {0, 0, 2}, {0, 1, 0}, {-1, 0, 6}, {1, -1, 3}, {std::cos(22.5 * deg), std::sin(22.5 * deg), 1},
        {std::cos(67.5 * deg), std::sin(67.5 * deg), 0}, {std::cos(337.5 * deg), std::sin(337.5 * deg), 2},
        {-1, 1, 7}, {-1, -1, 5}, {0, -1, 4},
    };
    TImageList icons;
    for (int k = 0; k < 9; ++k) {
        QImage icon(32, 32, QImage::Format_ARGB32);
        // Each icon has its own shade of red, which reads back as the plain number 10 * k, so one
        // pixel tells which icon was drawn.
        icon.fill(qRgb(10 * k, 0, 0));
        icons.Add(icon);
    }
    TImage live(101, 75);
    TAutoInspection doc;
    doc.DirectionSector(); // no live image: nothing
    doc.LiveImage = &live;
    doc.ArrowIcons = &icons;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(TAutoInspection::DirectionIcon(c.x, c.y), c.icon);
        doc.DirectionX = c.x;
        doc.DirectionY = c.y;
        // White again for each case, or the previous icon would still be there when this one is
        // checked.
        FillCanvasBox(&live, 101, 75, 0xFFFFFF);
        doc.DirectionSector();
        // (101 / 2 - 16, 75 / 2 - 16) truncated: (34, 21).
        TCanvas& canvas = *live.Canvas();
        EXPECT_EQ(canvas.GetPixel(34, 21), static_cast<TColor>(10 * c.icon));
        EXPECT_EQ(canvas.GetPixel(65, 52), static_cast<TColor>(10 * c.icon));
        EXPECT_EQ(canvas.GetPixel(33, 21), 0xFFFFFFu);
        EXPECT_EQ(canvas.GetPixel(66, 52), 0xFFFFFFu);
    }
}

TEST(Document, TheDirectionArrowsPointTheirWay) {
    TImageList icons;
    AddDirectionIcons(icons);
    ASSERT_EQ(icons.Count(), LastCalibrationIcon + 1);
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        TCanvas canvas(32, 32);
        icons.Draw(canvas, 0, 0, k);
        // Pixel rows grow downwards, hence the minus: k = 0 gives (0, -1), up, and k = 2 gives (1,
        // 0), right.
        const double a = k * M_PI / 4, dx = std::sin(a), dy = -std::cos(a);
        auto at = [&](double r) { return canvas.GetPixel(static_cast<int>(16 + r * dx), static_cast<int>(16 + r * dy)); };
        EXPECT_NE(at(11), 0xFFFFFFu); // the head
        EXPECT_NE(at(-8), 0xFFFFFFu); // the shaft
        EXPECT_EQ(at(-14), 0xFFFFFFu); // nothing behind the tail
    }
}

} // namespace
