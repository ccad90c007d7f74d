/*
 * Checks how a line is cut to a 495 by 414 drawing and what it then draws. The tests give a line
 * its pixels directly or convert them from global positions far beyond the pixel range, then call
 * ClipToImage or a drawing method. Results are read from the clipped ends, from painted pixels, or
 * from the calls a recording canvas keeps, which Segments reduces to coordinates.
 */
#include "line.h"

#include "elementglobals.h"
#include "grid.h"
#include "kdmessage.h"
#include "recordingcanvas.h"
#include "services.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using LineClipTest = ElementGlobalsTest;

// A line between two drawing pixels with its boxes up to date.
TLine AtPixels(int x1, int y1, int x2, int y2) {
    TLine line;
    line.StartPoint.PixelX = x1;
    line.StartPoint.PixelY = y1;
    line.EndPoint.PixelX = x2;
    line.EndPoint.PixelY = y2;
    line.StartPoint.UpdatePixelBox();
    line.EndPoint.UpdatePixelBox();
    line.UpdatePixelBox();
    return line;
}

TEST_F(LineClipTest, ClippedEndsAndVisibility) {
    struct Case {
        const char* what;
        TPoint start, end;
        bool visible;
        TPoint clippedStart, clippedEnd;
    };
    const std::vector<Case> cases{
        {"horizontal: left and right", {10, 20}, {300, 20}, true, {0, 20}, {495, 20}},
        {"vertical: top and bottom", {100, 50}, {100, 300}, true, {100, 0}, {100, 414}},
        {"steep: the bottom crossing is nearer", {0, 0}, {200, 400}, true, {0, 0}, {207, 414}},
        {"steep, given backward", {200, 400}, {0, 0}, true, {0, 0}, {207, 414}},
        {"flat: the bottom crossing is far out", {0, 100}, {400, 120}, true, {0, 100}, {495, 124}},
        {"ends outside the drawing", {-100, 600}, {700, -200}, true, {500, 0}, {86, 414}},
        {"zero length keeps the previous ends", {30, 30}, {30, 30}, true, {1, 2}, {3, 4}},
        {"2 W from the centre", {0, 207 + 990}, {10, 207 + 990}, true, {0, 1197}, {495, 1197}},
        {"2 W + 1 from the centre", {0, 207 + 991}, {10, 207 + 991}, false, {0, 1198}, {495, 1198}},
        // The bottom crossing lies beyond the pixel range: clamped, and the sides are taken.
        {"nearly horizontal", {0, 0}, {2000000000, 1}, true, {0, 0}, {495, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TLine line = AtPixels(c.start.x, c.start.y, c.end.x, c.end.y);
        // Planted so that the zero-length case can show that existing ends are left alone.
        line.ClippedStart = {1, 2};
        line.ClippedEnd = {3, 4};
        EXPECT_EQ(line.ClipToImage(), c.visible);
        EXPECT_EQ(line.ClippedStart, c.clippedStart);
        EXPECT_EQ(line.ClippedEnd, c.clippedEnd);
    }
}

// The calls that draw segments, as (from, to) pairs.
std::vector<std::vector<int>> Segments(const TRecordingCanvas& canvas) {
    // Only a MoveTo directly followed by a LineTo counts. Comparing i + 1 with the size keeps an
    // empty call list from wrapping around.
    std::vector<std::vector<int>> segments;
    const auto& calls = canvas.Calls();
    for (std::size_t i = 0; i + 1 < calls.size(); ++i)
        if (calls[i].Operation == "MoveTo" && calls[i + 1].Operation == "LineTo")
            segments.push_back(
                {calls[i].Args[0], calls[i].Args[1], calls[i + 1].Args[0], calls[i + 1].Args[1]});
    return segments;
}

TEST_F(LineClipTest, DrawsTheVisiblePartAndTheEndsOnTheDrawing) {
    struct Case {
        const char* what;
        TPoint start, end;
        std::vector<int> segment; // empty: nothing drawn
        int pointsDrawn;
    };
    // With one end on the drawing the segment runs from that end to the border, whichever end was
    // given first. Towards (2000, 1000) Y rises 900 over 1900, so at X 495 it is 100 + 395 * 900 /
    // 1900, or 287. In the last case X + Y is -4400, about 3430 pixels from the centre and past
    // the limit of 990.
    const std::vector<Case> cases{
        {"both ends on the drawing", {10, 20}, {300, 20}, {10, 20, 300, 20}, 2},
        {"end far right and below", {100, 100}, {2000, 1000}, {100, 100, 495, 287}, 1},
        {"start far right and below", {2000, 1000}, {100, 100}, {100, 100, 495, 287}, 1},
        {"end off to the left", {100, 100}, {-300, 100}, {100, 100, 0, 100}, 1},
        {"end off to the top", {100, 100}, {100, -300}, {100, 100, 100, 0}, 1},
        {"end off to the left and top", {100, 100}, {-100, -300}, {100, 100, 50, 0}, 1},
        {"both ends off, crossing the drawing", {-100, 200}, {600, 200}, {0, 200, 495, 200}, 0},
        {"off the drawing", {-50, -50}, {-10, -10}, {}, 0},
        {"box on the drawing, line too far from its centre", {-5000, 600}, {600, -5000}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TLine line = AtPixels(c.start.x, c.start.y, c.end.x, c.end.y);
        line.PenWidth = 2;
        TRecordingCanvas canvas(495, 414);
        line.Draw(&canvas);
        // The ends are drawn after the line, so their colour stays in the pen; without them the
        // line's colour is expected, even when nothing is drawn.
        EXPECT_EQ(canvas.Pen.Color, c.pointsDrawn ? line.StartPoint.Color : line.Color);
        const auto segments = Segments(canvas);
        if (c.segment.empty()) {
            EXPECT_TRUE(segments.empty());
            continue;
        }
        ASSERT_FALSE(segments.empty());
        EXPECT_EQ(segments[0], c.segment);
        EXPECT_EQ(canvas.Calls()[0].Pen.Color, line.Color);
        EXPECT_EQ(canvas.Calls()[0].Pen.Width, 2);
        // Each point drawn is a cross of two strokes.
        EXPECT_EQ(segments.size(), 1u + 2u * static_cast<std::size_t>(c.pointsDrawn));
    }
}

// Zoomed far in, the ends lie billions of pixels off the drawing: the line still crosses it
// along its own direction, on the drawing and in the hit map.
TEST_F(LineClipTest, AtExtremeZoomTheLineKeepsItsDirection) {
    PixelSize = 1e-8;
    TGrid grid; // the machine origin at the drawing's centre pixel (247, 207)
    grid.SetImageOrigin(-247 * PixelSize, 207 * PixelSize);
    TLine line = TLine::Between(-30, -30, 30, 30);
    line.Color = clRed;
    line.GlobalToPixel(&grid);
    // 30 / 1e-8 is 3e9 pixels, beyond the int range, so the ends clamp. The clamped pixels alone
    // would describe X + Y = -1, while the true line has X + Y = 247 + 207 = 454 and would be
    // missed.
    ASSERT_EQ(line.StartPoint.PixelX, INT_MIN);
    ASSERT_EQ(line.StartPoint.PixelY, INT_MAX);
    TCanvas drawing(495, 414), hitMap(495, 414);
    line.Draw(&drawing);
    line.DrawColored(&hitMap, clBlue, 1);
    for (int k = -200; k <= 200; k += 50) {
        EXPECT_EQ(drawing.GetPixel(247 + k, 207 - k), clRed) << k;
        EXPECT_EQ(hitMap.GetPixel(247 + k, 207 - k), clBlue) << k;
    }
}

TEST_F(LineClipTest, ColouredAndDualDrawing) {
    TLine line = AtPixels(10, 20, 300, 20);
    TRecordingCanvas canvas(495, 414);
    line.DrawColored(&canvas, clGreen, 3);
    for (const auto& call : canvas.Calls()) {
        EXPECT_EQ(call.Pen.Color, clGreen);
        EXPECT_EQ(call.Pen.Width, 3);
    }
    // One stroke for the line and two for the cross at each end; the given colour and width apply
    // to the crosses too.
    EXPECT_EQ(Segments(canvas).size(), 5u);

    // No clipping and no points, the second canvas in black.
    TLine outside = AtPixels(-100, 20, 900, 20);
    TRecordingCanvas first(495, 414), second(495, 414);
    outside.DrawDual(&first, &second);
    EXPECT_EQ(Segments(first), (std::vector<std::vector<int>>{{-100, 20, 900, 20}}));
    EXPECT_EQ(Segments(second), Segments(first));
    EXPECT_EQ(first.Pen.Color, outside.Color);
    EXPECT_EQ(second.Pen.Color, clBlack);
}

TEST_F(LineClipTest, WithoutACanvasTheOperatorIsTold) {
    // Created before the first call so that it catches the messages of all three.
    tavro::MessageBoxRecorder boxes;
    TLine line = AtPixels(10, 20, 300, 20);
    line.Draw(nullptr);
    line.DrawColored(nullptr, clRed, 1);
    TRecordingCanvas second;
    // A missing first canvas stops the whole call, so the valid second one stays unused.
    line.DrawDual(nullptr, &second);
    ASSERT_EQ(boxes.Calls().size(), 3u);
    EXPECT_EQ(boxes.Calls()[0].text, MessageTable().Text(0));
    EXPECT_TRUE(second.Calls().empty());
}

} // namespace
