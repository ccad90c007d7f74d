/*
 * Checks pictures held in memory by drawing on their canvas and reading single pixels back, the
 * recording canvas by its log as well as its pixels, and the key filter by a table of texts and
 * keys. Resizing and box filling must leave the canvas's pen and brush as the caller set them.
 */
#include "image.h"
#include "recordingcanvas.h"

#include <gtest/gtest.h>

namespace {

TEST(Image, ResizingKeepsTheTopLeftAndPaintsNewAreaWhite) {
    TImage image(4, 3);
    EXPECT_EQ(image.Canvas()->GetPixel(3, 2), clWhite);
    image.Canvas()->Pixels[1][1] = clRed;
    image.Canvas()->Pen.Color = clBlue;
    image.SetSize(6, 2);
    EXPECT_EQ(image.Width(), 6);
    EXPECT_EQ(image.Height(), 2);
    EXPECT_EQ(image.Canvas()->GetPixel(1, 1), clRed);
    EXPECT_EQ(image.Canvas()->GetPixel(5, 1), clWhite);
    // Row 2 went when the height fell from 3 to 2, and a pixel outside the picture reads as
    // clInvalid.
    EXPECT_EQ(image.Canvas()->GetPixel(1, 2), clInvalid);
    EXPECT_EQ(image.Canvas()->Pen.Color, clBlue); // the canvas keeps its state
    image.Canvas()->MoveTo(0, 0);
    image.Canvas()->LineTo(6, 0);
    EXPECT_EQ(image.Canvas()->GetPixel(5, 0), clBlue);
    // A negative height counts as 0, and drawing on the empty picture must do no harm. Row 0 was
    // blue before; growing back to one row gives white, so nothing cut off returns.
    image.SetHeight(-5);
    EXPECT_EQ(image.Height(), 0);
    image.Canvas()->LineTo(0, 0);
    image.SetHeight(1);
    EXPECT_EQ(image.Canvas()->GetPixel(0, 0), clWhite);
}

TEST(Image, FillCanvasBoxSizesAndFillsThePictureAndKeepsTheBrush) {
    TImage image(8, 6);
    image.Canvas()->Brush.Style = bsClear;
    image.Canvas()->Brush.Color = clRed;
    FillCanvasBox(&image, 5, 4, clNavy); // smaller than the picture: the picture shrinks
    EXPECT_EQ(image.Width(), 5);
    EXPECT_EQ(image.Height(), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(image.Canvas()->GetPixel(x, y), clNavy) << x << "," << y;
    EXPECT_EQ(image.Canvas()->Brush, (TBrush{clRed, bsClear}));
    FillCanvasBox(&image, 7, 7, clBlack); // larger: the new area is filled too
    EXPECT_EQ(image.Canvas()->GetPixel(6, 6), clBlack);
    FillCanvasBox(nullptr, 3, 3, clBlack);
}

TEST(RecordingCanvas, LogsEachCallWithThePenBrushAndFontOfThatMoment) {
    TRecordingCanvas canvas(20, 20);
    canvas.Pen.Color = clRed;
    canvas.MoveTo(1, 2);
    canvas.Pen.Width = 3;
    canvas.Pen.Mode = pmNotXor;
    canvas.LineTo(5, 2);
    canvas.Brush.Style = bsClear;
    canvas.Font.Orientation = 450;
    canvas.TextOut(10, 18, "7");
    canvas.Pixels[2][8] = clBlue;
    canvas.Rectangle(TRect{10, 10, 14, 14});
    // The five are MoveTo, LineTo, TextOut, SetPixel and Rectangle; setting a pen, brush or font
    // property logs nothing. Each entry holds copies, so the MoveTo still shows width 1 after the
    // pen went to 3.
    ASSERT_EQ(canvas.Calls().size(), 5u);
    const TCanvasCall& line = canvas.Calls()[1];
    EXPECT_EQ(line.Operation, "LineTo");
    EXPECT_EQ(line.Args, (std::vector<int>{5, 2}));
    EXPECT_EQ(line.Pen, (TPen{clRed, 3, psSolid, pmNotXor}));
    EXPECT_EQ(canvas.Calls()[0].Pen.Width, 1);
    const TCanvasCall text = canvas.CallsOf("TextOut").at(0);
    EXPECT_EQ(text.Text, "7");
    EXPECT_EQ(text.Brush.Style, bsClear);
    EXPECT_EQ(text.Font.Orientation, 450);
    EXPECT_EQ(canvas.CallsOf("SetPixel").at(0).Color, clBlue);
    EXPECT_EQ(canvas.CallsOf("Rectangle").at(0).Args, (std::vector<int>{10, 10, 14, 14}));
    // It draws as well.
    EXPECT_EQ(canvas.GetPixel(2, 8), clBlue);
    // The line along y = 2 is 3 wide and so covers row 3. White is all ones: the xor inverts red
    // and the not turns it back.
    EXPECT_EQ(canvas.GetPixel(3, 3), clRed); // a not-xor pen over white leaves its own colour
}

} // namespace

TEST(FilterNumericKey, PassesNumbersOnly) {
    struct Case {
        const char* text;
        char key;
        char result;
    };
    // The filter changes the key in place, and 0 means the key is swallowed. A second point in
    // "1.5" is dropped, and a digit typed after a lone "0" or "-0" becomes the point, so no number
    // gets a leading zero.
    for (const Case& k : {Case{"", 'a', 'a'}, Case{"0", '5', '.'}, Case{"0", 8, '.'}, Case{"-0", '7', '.'},
                          Case{"-", '-', 0}, Case{"-5", '-', '-'}, Case{"1.5", '.', 0}, Case{".1", '.', 0},
                          Case{"12", 'a', 0}, Case{"12", '3', '3'}, Case{"12", 8, 8}, Case{"12", '.', '.'}}) {
        char key = k.key;
        FilterNumericKey(k.text, key);
        EXPECT_EQ(key, k.result) << k.text << " " << int(k.key);
    }
}
