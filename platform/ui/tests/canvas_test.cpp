#include "canvas.h"
#include "textraster.h"

#include <QFontMetrics>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The canvas as text, one character per pixel: '.' white, 'R' red, 'B' blue, 'K' black, '?' other.
std::string Art(const TCanvas& canvas) {
    const std::map<TColor, char> legend{{clWhite, '.'}, {clRed, 'R'}, {clBlue, 'B'}, {clBlack, 'K'}};
    std::string art;
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            const auto it = legend.find(canvas.GetPixel(x, y));
            art += it == legend.end() ? '?' : it->second;
        }
        art += '\n';
    }
    return art;
}

std::string Lines(std::initializer_list<const char*> rows) {
    std::string art;
    for (const char* row : rows)
        art += std::string(row) + '\n';
    return art;
}

// The pixels painted in a colour, and their bounding box.
struct Painted {
    int count = 0;
    TRect box{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
};
Painted PixelsOf(const TCanvas& canvas, TColor color) {
    Painted p;
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            if (canvas.GetPixel(x, y) == color) {
                ++p.count;
                p.box = {std::min(p.box.Left, x), std::min(p.box.Top, y), std::max(p.box.Right, x),
                         std::max(p.box.Bottom, y)};
            }
    return p;
}

TEST(Canvas, LinesLeaveTheEndPixelAndMoveThePen) {
    struct Case {
        TPoint from, to;
        std::vector<TPoint> pixels;
    };
    // Ties at half pixels fall by octant, so a line and its reverse differ.
    const std::vector<Case> cases{
        {{0, 0}, {4, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {{4, 2}, {0, 0}, {{4, 2}, {3, 1}, {2, 1}, {1, 0}}},
        {{1, 0}, {1, 3}, {{1, 0}, {1, 1}, {1, 2}}},
        {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
        {{2, 0}, {0, 4}, {{2, 0}, {1, 1}, {1, 2}, {0, 3}}},
        {{3, 3}, {3, 3}, {}},
    };
    for (const Case& c : cases) {
        TCanvas canvas(6, 6);
        canvas.Pen.Color = clRed;
        canvas.Pen.Width = 0; // a zero-width pen is one pixel wide
        canvas.MoveTo(c.from.x, c.from.y);
        canvas.LineTo(c.to.x, c.to.y);
        EXPECT_EQ(canvas.PenPos(), c.to);
        std::vector<TPoint> got;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                if (canvas.GetPixel(x, y) == clRed) got.push_back({x, y});
        std::vector<TPoint> want = c.pixels;
        std::sort(want.begin(), want.end(),
                  [](TPoint a, TPoint b) { return std::tie(a.y, a.x) < std::tie(b.y, b.x); });
        EXPECT_EQ(got, want) << "line " << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y;
    }
}

TEST(Canvas, LinesOffTheImageDrawOnlyTheirVisiblePart) {
    TCanvas canvas(8, 4);
    canvas.Pen.Color = clRed;
    canvas.MoveTo(-2000000000, 1);
    canvas.LineTo(2000000000, 1); // must not walk four billion pixels
    canvas.MoveTo(3, -50);
    canvas.LineTo(3, 50);
    EXPECT_EQ(Art(canvas), Lines({"...R....", "RRRRRRRR", "...R....", "...R...."}));
}

// Calls over the whole int range (a drawing zoomed far in) finish at once, paint what falls on
// the image and overflow nothing (the sanitizers watch the arithmetic).
TEST(Canvas, FullRangeShapesPaintTheirVisiblePartAtOnce) {
    constexpr int lo = INT_MIN, hi = INT_MAX;
    for (int width : {1, 3}) {
        SCOPED_TRACE(width);
        // The diagonal through the whole range crosses the image on its main diagonal.
        TCanvas diagonal(8, 8);
        diagonal.Pen.Color = clRed;
        diagonal.Pen.Width = width;
        diagonal.MoveTo(lo + 1, lo + 1);
        diagonal.LineTo(hi, hi);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(diagonal.GetPixel(i, i), clRed) << i;

        // A frame around everything is off the image; filled, it covers all of it.
        TCanvas frame(8, 4);
        frame.Pen.Color = clRed;
        frame.Pen.Width = width;
        frame.Brush.Style = bsClear;
        frame.Rectangle(-1000000000, -1000000000, 1000000000, 1000000000);
        EXPECT_EQ(PixelsOf(frame, clRed).count, 0);
        frame.Brush.Style = bsSolid;
        frame.Brush.Color = clBlue;
        frame.Rectangle(lo, lo, hi, hi);
        EXPECT_EQ(PixelsOf(frame, clBlue).count, 32);

        // An ellipse over the whole range: its outline passes far off, the image lies inside it.
        TCanvas ellipse(8, 4);
        ellipse.Pen.Color = clRed;
        ellipse.Pen.Width = width;
        ellipse.Brush.Color = clBlue;
        ellipse.Ellipse(lo, lo, hi, hi);
        EXPECT_EQ(PixelsOf(ellipse, clBlue).count, 32);
        ellipse.Arc(lo, lo, hi, hi, 0, 0, 5, 5);
        ellipse.Pie(lo, lo, hi, hi, 0, 0, 5, 5);
    }
    // A frame's dashes run on along its sides wherever the visible part begins.
    TCanvas dotted(8, 4);
    dotted.Pen.Color = clRed;
    dotted.Pen.Style = psDot;
    dotted.Brush.Style = bsClear;
    dotted.Rectangle(-1000000000, 1, 1000000000, 1000000000);
    EXPECT_EQ(PixelsOf(dotted, clRed).count, 4);

    TCanvas fill(8, 4);
    fill.Brush.Color = clBlue;
    fill.FillRect({lo, lo, hi, hi});
    EXPECT_EQ(PixelsOf(fill, clBlue).count, 32);
    fill.Brush.Color = clRed;
    fill.FillRect({lo, 2, 3, hi});
    EXPECT_EQ(PixelsOf(fill, clRed).count, 6);
}

TEST(Canvas, RectangleLeavesOutTheRightColumnAndBottomRow) {
    TCanvas canvas(7, 6);
    canvas.Pen.Color = clRed;
    canvas.Brush.Color = clBlue;
    canvas.Rectangle(1, 1, 5, 5);
    EXPECT_EQ(Art(canvas), Lines({".......", ".RRRR..", ".RBBR..", ".RBBR..", ".RRRR..", "......."}));

    // Without a pen the fill loses the right column and bottom row too; a clear brush fills nothing.
    TCanvas bare(7, 6);
    bare.Pen.Style = psClear;
    bare.Brush.Color = clBlue;
    bare.Rectangle(5, 5, 1, 1);
    bare.Brush.Style = bsClear;
    bare.Pen.Style = psSolid;
    bare.Rectangle(6, 0, 7, 2);
    EXPECT_EQ(Art(bare), Lines({"......K", ".BBB..K", ".BBB...", ".BBB...", ".......", "......."}));
}

TEST(Canvas, PenModesCombineWithThePixelsBelow) {
    const TColor below = 0x123456, pen = 0x0F0FF0;
    struct Case {
        TPenMode mode;
        TColor result;
        bool restoredBySecondDraw;
    };
    const std::vector<Case> cases{
        {pmCopy, pen, false},          {pmNot, 0xEDCBA9, true},
        {pmXor, below ^ pen, true},    {pmNotXor, ~(below ^ pen) & 0xFFFFFF, true},
        {pmMerge, below | pen, false}, {pmMask, below & pen, false},
        {pmNop, below, true},          {pmBlack, 0, false},
        {pmWhite, 0xFFFFFF, false},
    };
    for (const Case& c : cases) {
        TCanvas canvas(8, 8);
        canvas.Brush.Color = below;
        canvas.FillRect({0, 0, 8, 8});
        canvas.Pen = {pen, 1, psSolid, c.mode};
        canvas.Brush.Style = bsClear;
        canvas.Rectangle(1, 1, 7, 7);
        canvas.MoveTo(0, 0);
        canvas.LineTo(8, 8); // crosses the frame: each call paints each of its pixels once
        EXPECT_EQ(canvas.GetPixel(1, 4), c.result) << "mode " << int(c.mode);
        EXPECT_EQ(canvas.GetPixel(3, 3), c.result) << "mode " << int(c.mode);
        EXPECT_EQ(canvas.GetPixel(4, 3), below);
        canvas.Rectangle(1, 1, 7, 7);
        canvas.MoveTo(0, 0);
        canvas.LineTo(8, 8);
        if (c.restoredBySecondDraw) {
            EXPECT_EQ(PixelsOf(canvas, below).count, 64) << "mode " << int(c.mode);
        }
    }
    // The brush goes through the pen mode as well; FillRect does not.
    TCanvas canvas(6, 6);
    canvas.Brush.Color = below;
    canvas.FillRect({0, 0, 6, 6});
    canvas.Pen.Mode = pmXor;
    canvas.Pen.Style = psClear;
    canvas.Brush.Color = pen;
    canvas.Rectangle(0, 0, 4, 4);
    canvas.FillRect({4, 4, 6, 6});
    EXPECT_EQ(canvas.GetPixel(1, 1), below ^ pen);
    EXPECT_EQ(canvas.GetPixel(5, 5), pen);
}

TEST(Canvas, PixelsReadBackExactlyAndOffTheImageAreInvalid) {
    TCanvas canvas(3, 2);
    const std::array<TColor, 4> colors{0x010203, 0xFEDCBA, 0x000001, 0x7F8081};
    for (std::size_t i = 0; i < colors.size(); ++i)
        canvas.Pixels[int(i % 3)][int(i / 3)] = colors[i];
    for (std::size_t i = 0; i < colors.size(); ++i)
        EXPECT_EQ(TColor(canvas.Pixels[int(i % 3)][int(i / 3)]), colors[i]);
    canvas.Pixels[-1][0] = clRed;
    canvas.Pixels[3][0] = clRed;
    canvas.Pixels[0][2] = clRed;
    EXPECT_EQ(PixelsOf(canvas, clRed).count, 0);
    EXPECT_EQ(canvas.GetPixel(-1, 0), clInvalid);
    EXPECT_EQ(canvas.GetPixel(0, 2), clInvalid);
    EXPECT_EQ(static_cast<std::int32_t>(canvas.GetPixel(3, 1)), -1);

    TCanvas empty;
    empty.MoveTo(0, 0);
    empty.LineTo(10, 10);
    empty.Rectangle(0, 0, 5, 5);
    empty.TextOut(0, 0, "x");
    EXPECT_EQ(empty.GetPixel(0, 0), clInvalid);
}

TEST(Canvas, WidePensAreRoundAndKeepTheirWidth) {
    TCanvas canvas(16, 12);
    canvas.Pen.Color = clRed;
    canvas.Pen.Width = 5;
    canvas.Pen.Style = psDash; // wide pens are solid
    canvas.MoveTo(4, 3);
    canvas.LineTo(11, 3);
    canvas.Pen.Width = 2;
    canvas.MoveTo(3, 8);
    canvas.LineTo(12, 8);
    EXPECT_EQ(Art(canvas),
              Lines({"................", "...RRRRRRRRRR...", "..RRRRRRRRRRRR..", "..RRRRRRRRRRRR..",
                     "..RRRRRRRRRRRR..", "...RRRRRRRRRR...", "................", "...RRRRRRRRRR...",
                     "..RRRRRRRRRRR...", "................", "................", "................"}));
    EXPECT_EQ(canvas.PenPos(), (TPoint{12, 8}));
}

TEST(Canvas, WideStrokesPaintEachPixelOnceInEveryPenMode) {
    // The copy mode fills its runs with wide stores; the other modes combine pixel by pixel. Both
    // must cover the same pixels, for runs of every length from the single pixel of a cap's tip
    // to long ones.
    const TColor below = 0x3C5A78, pen = 0x0F0FF0;
    for (int width : {2, 3, 5, 10, 33}) {
        for (const auto& [x1, y1] : std::vector<std::pair<int, int>>{{40, 0}, {37, 11}, {9, 30}, {0, 28}, {-23, 17}}) {
            SCOPED_TRACE(std::to_string(width) + " to " + std::to_string(x1) + "," + std::to_string(y1));
            TCanvas copy(90, 80), xored(90, 80);
            for (TCanvas* canvas : {&copy, &xored}) {
                canvas->Brush.Color = below;
                canvas->FillRect({0, 0, 90, 80});
                canvas->Pen.Width = width;
                canvas->Pen.Color = pen;
                canvas->Pen.Mode = canvas == &copy ? pmCopy : pmXor;
                canvas->MoveTo(45, 30);
                canvas->LineTo(45 + x1, 30 + y1);
            }
            int painted = 0;
            for (int y = 0; y < 80; ++y)
                for (int x = 0; x < 90; ++x) {
                    const bool inCopy = copy.GetPixel(x, y) == pen;
                    painted += inCopy;
                    ASSERT_EQ(xored.GetPixel(x, y), inCopy ? (below ^ pen) : below) << x << "," << y;
                }
            EXPECT_GT(painted, width * width / 2);
        }
    }
}

TEST(Canvas, StyledPensPaintTheirGapsWithASolidBrush) {
    TCanvas canvas(30, 2);
    canvas.Pen.Color = clRed;
    canvas.Pen.Style = psDash;
    canvas.Brush.Style = bsClear;
    canvas.MoveTo(0, 0);
    canvas.LineTo(30, 0);
    canvas.Pen.Style = psDot;
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clBlue;
    canvas.MoveTo(0, 1);
    canvas.LineTo(10, 1);
    EXPECT_EQ(Art(canvas), Lines({"RRRRRRRRRRRRRRRRRR......RRRRRR", "RRRBBBRRRB...................."}));
}

TEST(Canvas, EllipsesArcsAndPiesStayInsideTheirBox) {
    TCanvas canvas(16, 12);
    canvas.Pen.Color = clRed;
    canvas.Brush.Color = clBlue;
    canvas.Ellipse(1, 1, 12, 10);
    EXPECT_EQ(Art(canvas),
              Lines({"................", "....RRRRR.......", "..RRBBBBBRR.....", "..RBBBBBBBR.....",
                     ".RBBBBBBBBBR....", ".RBBBBBBBBBR....", ".RBBBBBBBBBR....", "..RBBBBBBBR.....",
                     "..RRBBBBBRR.....", "....RRRRR.......", "................", "................"}));

    // From the radial to the right counter-clockwise to the radial upward: the upper right quarter.
    TCanvas arc(16, 12);
    arc.Pen.Color = clRed;
    arc.Arc(1, 1, 12, 10, 20, 5, 6, -20);
    const Painted a = PixelsOf(arc, clRed);
    EXPECT_EQ(a.box, (TRect{6, 1, 11, 5}));

    TCanvas pie(16, 12);
    pie.Pen.Color = clRed;
    pie.Brush.Color = clBlue;
    pie.Pie(1, 1, 12, 10, 6, 20, 20, 5); // from downward counter-clockwise to the right
    const Painted outline = PixelsOf(pie, clRed), inside = PixelsOf(pie, clBlue);
    EXPECT_EQ(outline.box, (TRect{6, 5, 11, 9}));
    EXPECT_GT(inside.count, 6);
    EXPECT_GE(inside.box.Left, 7);
    EXPECT_GE(inside.box.Top, 6);

    // Equal radials draw the whole ellipse.
    TCanvas whole(16, 12);
    whole.Pen.Color = clRed;
    whole.Arc(1, 1, 12, 10, 20, 5, 20, 5);
    EXPECT_EQ(PixelsOf(whole, clRed).count, PixelsOf(canvas, clRed).count);
}

TEST(Canvas, TextIsDrawnInTheFontColourOverTheBrush) {
    TCanvas canvas(60, 40);
    canvas.Font.Color = clRed;
    canvas.Brush.Color = clBlue;
    canvas.TextOut(5, 6, "10");
    const int width = canvas.TextWidth("10"), height = canvas.TextHeight("10");
    const Painted glyphs = PixelsOf(canvas, clRed), cell = PixelsOf(canvas, clBlue);
    EXPECT_GT(glyphs.count, 5);
    EXPECT_EQ(glyphs.count + cell.count, width * height); // no blended pixels
    EXPECT_EQ(cell.box, (TRect{5, 6, 5 + width - 1, 6 + height - 1}));

    // A clear brush leaves the background; an escapement of 90 degrees runs the text upward.
    TCanvas turned(60, 60);
    turned.Font.Color = clRed;
    turned.Brush.Style = bsClear;
    turned.Font.Orientation = 900;
    turned.TextOut(20, 40, "10");
    const Painted up = PixelsOf(turned, clRed);
    EXPECT_EQ(up.count + PixelsOf(turned, clWhite).count, 60 * 60);
    EXPECT_GE(up.box.Left, 20);
    EXPECT_LE(up.box.Right, 20 + height);
    EXPECT_LE(up.box.Bottom, 40);
    EXPECT_GE(up.box.Top, 40 - width);
}

// The text as the painter draws it straight onto the image, for comparison with the canvas,
// which keeps rasterised texts.
// With a clip box, as a text in a box: the box filled first when the brush is solid.
QImage PaintedDirectly(const TCanvas& canvas, int x, int y, const std::string& text, const QRect* clip = nullptr) {
    QImage image = canvas.Bitmap().copy();
    QFont font(QString::fromStdString(canvas.Font.Name));
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    font.setPixelSize(-canvas.Font.Height);
    const QString qtext = QString::fromStdString(text);
    const QFontMetrics metrics(font);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    if (clip) {
        painter.setClipRect(*clip);
        if (canvas.Brush.Style == bsSolid) painter.fillRect(*clip, QColor::fromRgb(tavro::RgbFromColor(canvas.Brush.Color)));
    }
    painter.translate(x, y);
    painter.rotate(-canvas.Font.Orientation / 10.0);
    if (canvas.Brush.Style == bsSolid)
        painter.fillRect(QRect(0, 0, metrics.horizontalAdvance(qtext), metrics.height()),
                         QColor::fromRgb(tavro::RgbFromColor(canvas.Brush.Color)));
    painter.setFont(font);
    painter.setPen(QColor::fromRgb(tavro::RgbFromColor(canvas.Font.Color)));
    painter.drawText(0, metrics.ascent(), qtext);
    return image;
}

TEST(Canvas, KeptTextsPaintExactlyWhatThePainterPaints) {
    // The same label drawn again, elsewhere, turned, opaque or not and partly off the image.
    struct Case {
        int x, y, orientation;
        bool opaque;
        const char* text;
    };
    for (const Case& c : {Case{10, 10, 0, true, "D=12.345mm"}, Case{57, 33, 0, true, "D=12.345mm"},
                          Case{40, 60, 450, false, "R=2.500mm"}, Case{41, 61, 450, false, "R=2.500mm"},
                          Case{30, 20, -300, true, "90.000''"}, Case{60, 50, 900, false, "1"},
                          Case{80, 40, 1800, true, "X=-0.25"}, Case{-12, -5, 0, true, "D=12.345mm"},
                          Case{95, 70, 2700, false, "Wg"}}) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.orientation));
        for (int pass = 0; pass < 2; ++pass) { // made, then taken from what was kept
            TCanvas canvas(100, 80);
            canvas.Brush.Color = clYellow;
            canvas.FillRect({0, 0, 100, 80});
            canvas.Brush.Style = c.opaque ? bsSolid : bsClear;
            canvas.Brush.Color = clBlue;
            canvas.Font.Name = "Tahoma";
            canvas.Font.Height = -16;
            canvas.Font.Color = clRed;
            canvas.Font.Orientation = c.orientation;
            const QImage expected = PaintedDirectly(canvas, c.x, c.y, c.text);
            canvas.TextOut(c.x, c.y, c.text);
            ASSERT_EQ(canvas.Bitmap(), expected);
            // In a box that cuts the text (an element's number in its label box), and one
            // reaching past the image.
            for (const TRect& box : {TRect{c.x + 2, c.y + 3, c.x + 14, c.y + 11}, TRect{c.x - 50, c.y - 50, 500, 400}}) {
                const QRect clip(box.Left, box.Top, box.Right - box.Left, box.Bottom - box.Top);
                const QImage clipped = PaintedDirectly(canvas, c.x + 1, c.y, c.text, &clip);
                canvas.TextRect(box, c.x + 1, c.y, c.text);
                ASSERT_EQ(canvas.Bitmap(), clipped);
            }
        }
    }
}

TEST(Canvas, KeptTextsStayWithinTheirMemory) {
    TCanvas canvas(40, 40);
    canvas.Font.Height = -40;
    for (int i = 0; i < 1000; ++i) {
        canvas.Font.Orientation = i * 7 % 3600;
        canvas.TextOut(0, 0, "label " + std::to_string(i));
    }
    const tavro::TTextCacheUse use = tavro::TextCacheUse();
    EXPECT_LE(use.bytes, std::size_t{8} << 20);
    EXPECT_GT(use.texts, 10u);
    EXPECT_LT(use.texts, 1000u);
}

TEST(Canvas, TextRectFillsItsBoxAndClipsTheText) {
    TCanvas canvas(40, 30);
    canvas.Font.Color = clRed;
    canvas.Brush.Color = clBlue;
    canvas.TextRect({10, 10, 16, 22}, 10, 10, "10000");
    const Painted glyphs = PixelsOf(canvas, clRed), box = PixelsOf(canvas, clBlue);
    EXPECT_EQ(glyphs.count + box.count, 6 * 12);
    EXPECT_GT(glyphs.count, 0);
    EXPECT_EQ(box.box, (TRect{10, 10, 15, 21}));
}

TEST(Canvas, FontSizeAndHeightFollowThePlatform) {
    TFont font;
    font.SetSize(8);
    EXPECT_EQ(font.Height, -11);
    EXPECT_EQ(font.Size(), 8);
    font.Height = -16;
    EXPECT_EQ(font.Size(), 12);

    TCanvas canvas(10, 10);
    canvas.Font.Name = "Tahoma";
    canvas.Font.Height = 20; // a cell height
    EXPECT_NEAR(canvas.TextHeight("1"), 20, 1);
}

TEST(Canvas, StretchDrawReadsImagesInPlaceByNearestPixel) {
    // A 2 x 2 indexed image with a palette, stretched to 4 x 4 at (1, 1), clipped at the border.
    uchar indexes[2 * 4] = {0, 1, 0, 0, 2, 3, 0, 0}; // rows padded to four bytes
    QImage indexed(indexes, 2, 2, 4, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 0, 0), qRgb(255, 255, 255)});
    TCanvas canvas(5, 4);
    canvas.Pen.Mode = pmXor; // not used by images
    canvas.StretchDraw({1, 1, 5, 5}, indexed);
    EXPECT_EQ(Art(canvas), Lines({".....", ".RRBB", ".RRBB", ".KK.."}));

    // 8-bit gray and 24-bit blue-green-red pixels of a caller's buffer.
    uchar gray[4] = {0x10, 0x80, 0, 0};
    uchar bgr[8] = {0x30, 0x20, 0x10, 0x01, 0x02, 0x03, 0, 0};
    TCanvas other(2, 2);
    other.StretchDraw({0, 0, 2, 1}, QImage(gray, 2, 1, 4, QImage::Format_Grayscale8));
    other.Draw(0, 1, QImage(bgr, 2, 1, 8, QImage::Format_BGR888));
    EXPECT_EQ(other.GetPixel(0, 0), 0x101010u);
    EXPECT_EQ(other.GetPixel(1, 0), 0x808080u);
    EXPECT_EQ(other.GetPixel(0, 1), 0x302010u);
    EXPECT_EQ(other.GetPixel(1, 1), 0x010203u);
}

} // namespace
