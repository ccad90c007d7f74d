/*
 * Checks the grid, which ties the drawing's pixels to the machine frame and to part frames that
 * are shifted, turned or both. Global positions and pixels are linked by PixelSize and the image
 * origin, with global Y upward and pixel Y downward; the expected numbers of the drag and
 * placement tests follow from this. The drawing tests read the axes back from a recording canvas
 * as polylines and labels, so they fix the order of the arrows as well as their shape. The fixture
 * resets PixelSize and the display switches around each test.
 */
#include "grid.h"

#include "elementglobals.h"
#include "image.h"
#include "recordingcanvas.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <numbers>
#include <sstream>

namespace {

using GridTest = ElementGlobalsTest;

// The vertices of the recorded polylines, one list per MoveTo.
std::vector<std::vector<TPoint>> Polylines(const TRecordingCanvas& canvas) {
    std::vector<std::vector<TPoint>> lines;
    for (const TCanvasCall& call : canvas.Calls()) {
        if (call.Operation == "MoveTo") lines.push_back({{call.Args[0], call.Args[1]}});
        // Relies on a MoveTo before the first LineTo, as back() on an empty list is undefined.
        if (call.Operation == "LineTo") lines.back().push_back({call.Args[0], call.Args[1]});
    }
    return lines;
}

// The labels in drawing order, each with the position passed to TextOut.
std::vector<std::pair<std::string, TPoint>> Texts(const TRecordingCanvas& canvas) {
    std::vector<std::pair<std::string, TPoint>> texts;
    for (const TCanvasCall& call : canvas.CallsOf("TextOut"))
        texts.push_back({call.Text, {call.Args[0], call.Args[1]}});
    return texts;
}

TEST_F(GridTest, StartsInTheMachineFrame) {
    const TGrid grid;
    EXPECT_EQ(grid.Mode(), TGridMode::None);
    EXPECT_FALSE(grid.Recompute);
    EXPECT_EQ(grid.RotOrigin.GetAngle(), 0.0);
    EXPECT_EQ(grid.PartOrigin.GetName(), "Point2D");
    EXPECT_EQ(grid.RotOrigin.Color, clRed);
    EXPECT_EQ(grid.GetOriginPixel(), TPoint{});
    EXPECT_EQ(grid.Offset.Angle, 0.0);
    // A coordinate-system point creates a plain point.
    const auto created = grid.PartOrigin.Create();
    EXPECT_NE(dynamic_cast<TPoint2D*>(created.get()), nullptr);
    EXPECT_EQ(dynamic_cast<TLocal*>(created.get()), nullptr);
}

TEST_F(GridTest, DragInTheMachineFrameMovesTheOriginAndTheImageOrigin) {
    TImage drawing(495, 414);
    TGrid grid;
    grid.SetImages(&drawing, nullptr);
    grid.SetOriginPixel(200, 150);
    // Set before the drag ends, because ApplyDrag turns the new origin pixel into an image origin
    // with this scale.
    PixelSize = 0.05;
    grid.SetDragStart(0, 0);
    grid.SetDragEnd(10, -5);
    grid.ApplyDrag();
    EXPECT_EQ(grid.GetOriginPixel(), (TPoint{210, 145}));
    // The machine origin at pixel (210, 145) has to be global zero, so the image's corner lies at
    // -210 * 0.05 = -10.5 and 145 * 0.05 = 7.25.
    EXPECT_DOUBLE_EQ(grid.GetImageOriginX(), -10.5);
    EXPECT_DOUBLE_EQ(grid.GetImageOriginY(), 7.25);
    // The axes were redrawn at the new origin: the machine X arrow in green.
    EXPECT_EQ(drawing.Canvas()->GetPixel(240, 145), clGreen);
}

TEST_F(GridTest, DragInTheTranslatedModesKeepsTheMachineOriginAtGlobalZero) {
    for (const bool rotated : {false, true}) {
        TGrid grid;
        grid.SetMode(rotated ? TGridMode::RotatedTranslated : TGridMode::Translated);
        PixelSize = 0.5;
        // The turned mode takes its origin from RotOrigin, the shifted one from PartOrigin. They
        // are different classes, so the cast gives both branches the common base type.
        TPoint2D& origin = rotated ? static_cast<TPoint2D&>(grid.RotOrigin) : grid.PartOrigin;
        origin.GlobalX = 20;
        origin.GlobalY = -10;
        grid.PlaceOrigin(0, 0);
        // 20 / 0.5 = 40, and -10 becomes +20 because pixel Y runs downward.
        EXPECT_EQ(grid.GetOriginPixel(), (TPoint{40, 20}));
        grid.SetDragStart(5, 5);
        grid.SetDragEnd(105, 55);
        grid.ApplyDrag(); // no images: nothing drawn
        // The drag covers (100, 50) and moves the machine origin from pixel (0, 0) by that amount.
        // The image origin becomes -100 * 0.5 = -50 and 50 * 0.5 = 25, and the part origin moves
        // along from (40, 20) to (140, 70).
        EXPECT_EQ(grid.WorldOrigin.PixelX, 100);
        EXPECT_EQ(grid.WorldOrigin.PixelY, 50);
        EXPECT_DOUBLE_EQ(grid.GetImageOriginX(), -50);
        EXPECT_DOUBLE_EQ(grid.GetImageOriginY(), 25);
        EXPECT_EQ(grid.GetOriginPixel(), (TPoint{140, 70}));
        // The machine origin's pixel maps back to global (0, 0).
        TPoint2D probe(100, 50, clRed);
        TGrid machine;
        // A grid in the machine frame with the same image origin, so the mapping is checked
        // without any part origin: -50 + 100 * 0.5 = 0 and 25 - 50 * 0.5 = 0.
        machine.SetImageOrigin(grid.GetImageOriginX(), grid.GetImageOriginY());
        probe.PixelToGlobal(&machine);
        EXPECT_EQ(probe.GlobalX, 0);
        EXPECT_EQ(probe.GlobalY, 0);
    }
}

TEST_F(GridTest, RotatedAndTranslatedPlacementRecomputesTheOriginOnce) {
    TGrid grid;
    grid.RotatedTranslated = true;
    grid.Recompute = true;
    // Turning (0, 1) by -90 degrees gives (1, 0); the offset (0.25, -0.5) is added after the turn,
    // which makes (1.25, -0.5).
    grid.RotOrigin.SetAngle(-std::numbers::pi / 2);
    grid.RotOrigin.SetX(0);
    grid.RotOrigin.SetY(1);
    grid.Offset.X = 0.25;
    grid.Offset.Y = -0.5;
    grid.PlaceOrigin(0, 0);
    EXPECT_NEAR(grid.RotOrigin.GetX(), 1.25, 1e-15);
    EXPECT_NEAR(grid.RotOrigin.GetY(), -0.5, 1e-15);
    EXPECT_FALSE(grid.Recompute);
    EXPECT_EQ(grid.GetOriginPixel(), (TPoint{grid.RotOrigin.PixelX, grid.RotOrigin.PixelY}));
    // Recompute is now off, so a second placement must leave the origin alone. Turning and
    // shifting it again would move it with each call.
    grid.PlaceOrigin(0, 0);
    EXPECT_NEAR(grid.RotOrigin.GetX(), 1.25, 1e-15);
    EXPECT_NEAR(grid.RotOrigin.GetY(), -0.5, 1e-15);

    // A part origin installed at its machine position is, once re-expressed, the local zero.
    TGrid part;
    part.RotatedTranslated = true;
    part.Recompute = true;
    part.RotOrigin.SetAngle(0.5);
    part.RotOrigin.SetX(10);
    part.RotOrigin.SetY(20);
    // From here on RotOrigin holds the turned position and no longer (10, 20). A point at machine
    // (10, 20) reaches local zero only if GlobalToLocal turns by the same angle in the same sense.
    part.PlaceOrigin(0, 0);
    TPoint2D origin;
    origin.SetX(10);
    origin.SetY(20);
    origin.GlobalToLocal(&part);
    EXPECT_NEAR(origin.LocalX, 0, 1e-12);
    EXPECT_NEAR(origin.LocalY, 0, 1e-12);

    // The rotated frame (about the machine origin) keeps the given pixel.
    TGrid rotated;
    rotated.Rotated = true;
    rotated.PlaceOrigin(33, 44);
    EXPECT_EQ(rotated.GetOriginPixel(), (TPoint{33, 44}));
}

TEST_F(GridTest, MachineFrameDrawsTheGreenTemplateAboutTheOriginPixel) {
    TGrid grid;
    grid.SetOriginPixel(100, 100);
    TRecordingCanvas canvas(300, 300);
    canvas.Font.Color = clNavy;
    grid.Draw(&canvas);
    const auto lines = Polylines(canvas);
    ASSERT_EQ(lines.size(), 2u);
    // Seen from the origin, the shaft runs from -10 to +40; the head then goes to +30, five pixels
    // to either side, and closes at the tip.
    EXPECT_EQ(lines[0], (std::vector<TPoint>{{90, 100}, {140, 100}, {130, 105}, {130, 95}, {140, 100}}));
    // Upward means smaller pixel values, so the tip is at 100 - 40 = 60. This shaft starts 5
    // pixels behind the origin, not 10.
    EXPECT_EQ(lines[1], (std::vector<TPoint>{{100, 105}, {100, 60}, {105, 70}, {95, 70}, {100, 60}}));
    const auto texts = Texts(canvas);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], (std::pair<std::string, TPoint>{"wo", {84, 100}}));
    EXPECT_EQ(texts[1], (std::pair<std::string, TPoint>{"wx", {135, 101}}));
    EXPECT_EQ(texts[2], (std::pair<std::string, TPoint>{"wy", {84, 54}}));
    const TCanvasCall first = canvas.CallsOf("LineTo").front();
    EXPECT_EQ(first.Pen.Color, clGreen);
    EXPECT_EQ(first.Brush.Style, bsClear);
    EXPECT_EQ(canvas.CallsOf("TextOut").front().Font.Color, clWhite);
    // The labels are drawn in white, yet the canvas must get its own font colour back.
    EXPECT_EQ(canvas.Font.Color, clNavy);
}

TEST_F(GridTest, RotatedFrameAtAngleZeroDrawsTheUnturnedTemplatePlusThePartArrows) {
    // A plain machine grid at the same pixel serves as the reference for the second half of the
    // drawing below.
    TGrid machine;
    machine.SetOriginPixel(100, 100);
    TRecordingCanvas plain(300, 300);
    machine.Draw(&plain);

    TGrid grid;
    grid.Rotated = true;
    grid.SetOriginPixel(100, 100);
    grid.SetImageOrigin(-20, 30);
    grid.RotOrigin.SetX(0);
    grid.RotOrigin.SetY(0);
    TRecordingCanvas canvas(300, 300);
    grid.Draw(&canvas);
    // The rotated origin's pixel follows the image origin.
    EXPECT_EQ(grid.RotOrigin.PixelX, 20);
    EXPECT_EQ(grid.RotOrigin.PixelY, 30);
    const auto lines = Polylines(canvas);
    ASSERT_EQ(lines.size(), 4u);
    // The part arrows are longer than the machine ones: from -5 to +50, with the head at +40.
    // Their Y tip at 30 - 50 = -20 is recorded although it lies off the canvas.
    EXPECT_EQ(lines[0], (std::vector<TPoint>{{15, 30}, {70, 30}, {60, 35}, {60, 25}, {70, 30}}));
    EXPECT_EQ(lines[1], (std::vector<TPoint>{{20, 35}, {20, -20}, {25, -10}, {15, -10}, {20, -20}}));
    const auto machineLines = Polylines(plain);
    EXPECT_EQ(lines[2], machineLines[0]);
    EXPECT_EQ(lines[3], machineLines[1]);
    const auto texts = Texts(canvas);
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[0], (std::pair<std::string, TPoint>{"o", {10, 30}}));
    EXPECT_EQ(texts[1], (std::pair<std::string, TPoint>{"x", {55, 31}}));
    EXPECT_EQ(texts[2], (std::pair<std::string, TPoint>{"y", {10, -12}}));
    // Part arrows in the origin's red, machine arrows green.
    EXPECT_EQ(canvas.CallsOf("LineTo")[0].Pen.Color, clRed);
    // Each arrow takes four LineTo calls, so the two part arrows use up 0 to 7 and the machine
    // axes begin at 8.
    EXPECT_EQ(canvas.CallsOf("LineTo")[8].Pen.Color, clGreen);
}

TEST_F(GridTest, TheOtherFramesDrawThePartArrowsAndTheMachineAxesAtTheMachineOrigin) {
    struct Case {
        TGridMode mode;
        double angle;
        TPoint partStart, machineStart, machineXTip, machineYTip;
    };
    // Turned: (vx, vy) -> (cx + trunc(vx c + vy s), cy + trunc(-vx s + vy c)), here c = 0, s = 1.
    for (const Case& c :
         {Case{TGridMode::Translated, 0, {145, 120}, {40, 60}, {90, 60}, {50, 20}},
          Case{TGridMode::RotatedTranslated, std::numbers::pi / 2, {-5, 0}, {50, 70}, {50, 20}, {10, 60}}}) {
        TGrid grid;
        grid.SetMode(c.mode);
        grid.RotOrigin.SetAngle(c.angle);
        // In the turned case the part arrows belong to RotOrigin, whose pixel stays (0, 0). They
        // start at (-5, 0) there, and at 150 - 5 = 145 in the shifted case.
        grid.PartOrigin.PixelX = 150;
        grid.PartOrigin.PixelY = 120;
        grid.WorldOrigin.PixelX = 50;
        grid.WorldOrigin.PixelY = 60;
        TRecordingCanvas canvas(300, 300);
        grid.Draw(&canvas);
        const auto lines = Polylines(canvas);
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[0].front(), c.partStart);
        // In the turned case the template's start (-10, 0) becomes (50 + 0, 60 + 10) = (50, 70),
        // and the X tip (40, 0) becomes (50, 60 - 40) = (50, 20). The part arrows are not turned.
        EXPECT_EQ(lines[2].front(), c.machineStart);
        EXPECT_EQ(lines[2][1], c.machineXTip);
        EXPECT_EQ(lines[3][1], c.machineYTip);
    }
}

TEST_F(GridTest, HiddenAxesDrawNothingButTheRotatedOriginStillFollows) {
    ShowCoordinateSystem = false;
    for (const TGridMode mode :
         {TGridMode::None, TGridMode::Translated, TGridMode::Rotated, TGridMode::RotatedTranslated}) {
        TGrid grid;
        grid.SetMode(mode);
        grid.RotOrigin.SetX(7);
        grid.RotOrigin.SetY(-9);
        TRecordingCanvas canvas(50, 50);
        canvas.Font.Color = clNavy;
        grid.Draw(&canvas);
        EXPECT_TRUE(canvas.Calls().empty());
        EXPECT_EQ(canvas.Font.Color, clNavy);
        // In the rotated mode Draw also places RotOrigin's pixel, and this must happen before it
        // gives up on hidden axes. Global (7, -9) becomes pixel (7, 9); the other modes leave (0,
        // 0).
        EXPECT_EQ(grid.RotOrigin.PixelX, mode == TGridMode::Rotated ? 7 : 0);
        EXPECT_EQ(grid.RotOrigin.PixelY, mode == TGridMode::Rotated ? 9 : 0);
    }
}

TEST_F(GridTest, WithoutImagesOrCanvasNothingIsDrawn) {
    TGrid grid;
    grid.MoveOriginTo(10, 20);
    EXPECT_EQ(grid.GetOriginPixel(), (TPoint{10, 20}));
    grid.Draw(nullptr);

    // Axes at the end of the pixel range are drawn without overflow.
    TImage drawing(20, 20);
    grid.SetImages(&drawing, nullptr);
    grid.RotatedTranslated = true;
    grid.RotOrigin.SetAngle(1);
    // Adding the arrow lengths to these positions in plain int would overflow, which is undefined.
    // There is no result to compare; the calls just have to come through.
    grid.WorldOrigin.PixelX = INT_MAX;
    grid.WorldOrigin.PixelY = INT_MIN;
    grid.RotOrigin.PixelX = INT_MIN;
    grid.Draw(drawing.Canvas());
    // The distance from INT_MIN to INT_MAX does not fit in an int either.
    grid.SetDragStart(INT_MIN, 0);
    grid.SetDragEnd(INT_MAX, 0);
    grid.ApplyDrag();
}

TEST_F(GridTest, CoordinateSystemPointsKeepThePointTextForm) {
    TRotLocalOrigin rotated;
    rotated.SetX(1.5);
    rotated.SetY(-2);
    rotated.SetAngle(0.75);
    rotated.AddAngle(0.25);
    std::stringstream text;
    rotated.Write(text);
    TRotLocalOrigin back;
    back.Read(text);
    ASSERT_FALSE(text.fail());
    EXPECT_EQ(back.GetAngle(), 1.0);
    EXPECT_EQ(back.GetX(), 1.5);
    EXPECT_EQ(back.GetY(), -2);

    // A missing angle fails the stream and changes nothing.
    std::ostringstream pointOnly;
    // Writes the point part alone, so the text ends where the angle should follow. Reading it must
    // not leave the 1.5 already read in X.
    rotated.TPoint2D::Write(pointOnly);
    std::istringstream cut(pointOnly.str());
    TRotLocalOrigin untouched;
    untouched.Read(cut);
    EXPECT_TRUE(cut.fail());
    EXPECT_EQ(untouched.GetX(), 0);
    EXPECT_EQ(untouched.GetAngle(), 0);

    TLocalOrigin origin;
    origin.SetX(3);
    TPoint2D point;
    point.SetX(3);
    std::ostringstream a, b;
    origin.Write(a);
    point.Write(b);
    // The origin class adds nothing of its own to the text, and even the name agrees, since it
    // calls itself "Point2D".
    EXPECT_EQ(a.str(), b.str());
}

} // namespace
