#include "keptlayer.h"

#include "image.h"

#include <gtest/gtest.h>

#include <random>
#include <span>
#include <stdexcept>

namespace {

// A picture of noise below the layer, different on every call, as camera frames are.
void FillWithNoise(TImage& image, std::mt19937& random) {
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            image.Canvas()->SetPixel(x, y, random() & 0xFFFFFF);
}

// Every kind of pixel operation the canvas has: copy, XOR and NOT pens, a wide pen, a styled pen
// over an opaque brush, a filled shape, text on a solid and a clear brush, single pixels.
void DrawEveryKind(TCanvas& c, TColor colour) {
    c.Pen.Width = 1;
    c.Pen.Mode = pmCopy;
    c.Pen.Color = colour;
    c.MoveTo(2, 3);
    c.LineTo(60, 40);
    c.Pen.Mode = pmXor;
    c.Pen.Color = 0x00FF00;
    c.MoveTo(0, 20);
    c.LineTo(63, 22);
    c.MoveTo(30, 0);
    c.LineTo(32, 47); // crosses the other XOR line: twice XORed where they meet
    c.Pen.Mode = pmNot;
    c.Rectangle(10, 10, 20, 30);
    c.Pen.Mode = pmMaskPenNot;
    c.Pen.Width = 7;
    c.Pen.Color = 0x123456;
    c.MoveTo(5, 40);
    c.LineTo(50, 5);
    c.Pen.Mode = pmCopy;
    c.Pen.Width = 1;
    c.Pen.Style = psDot;
    c.Brush.Style = bsSolid;
    c.Brush.Color = clAqua;
    c.MoveTo(0, 45);
    c.LineTo(63, 45);
    c.Pen.Style = psSolid;
    c.Ellipse(35, 25, 55, 40);
    c.Font.Name = "Tahoma";
    c.Font.Height = 15;
    c.Font.Color = clRed;
    c.TextOut(3, 28, "(1.5,2)");
    c.Brush.Style = bsClear;
    c.Font.Orientation = 450;
    c.TextOut(40, 20, "R=3");
    c.SetPixel(63, 47, clBlue);
    c.MoveTo(7, 9); // the pen position is part of what the layer leaves behind
}

struct Layered {
    TImage live{64, 48}, pick{64, 48};
    tavro::TKeptLayer layer;
    tavro::TLayerKey key;
    TColor colour = clRed;

    void Frame(TImage& liveBelow, TImage& pickBelow) {
        key.Clear();
        key.Add(colour);
        TImage* const images[] = {&live, &pick};
        live.Canvas()->Draw(0, 0, liveBelow.Picture());
        pick.Canvas()->Draw(0, 0, pickBelow.Picture());
        layer.Draw(key, images, [&] {
            DrawEveryKind(*live.Canvas(), colour);
            FillCanvasBox(&pick, pick.Width(), pick.Height(), clWhite);
            DrawEveryKind(*pick.Canvas(), colour);
        });
    }
};

TEST(KeptLayer, LaysExactlyThePixelsAndTheCanvasStateDrawingGivesOverEveryNewPicture) {
    std::mt19937 random(126);
    Layered kept, drawn;
    TImage below{64, 48}, pickBelow{64, 48};
    for (int frame = 0; frame < 8; ++frame) {
        SCOPED_TRACE(frame);
        // A change halfway: the layer is drawn anew, then kept again.
        if (frame == 4) kept.colour = drawn.colour = clBlue;
        FillWithNoise(below, random);
        FillWithNoise(pickBelow, random);
        kept.Frame(below, pickBelow);
        // The same drawn afresh on every frame.
        drawn.layer.Forget();
        drawn.Frame(below, pickBelow);
        EXPECT_EQ(kept.live.Picture(), drawn.live.Picture());
        EXPECT_EQ(kept.pick.Picture(), drawn.pick.Picture());
        for (TImage* image : {&kept.live, &kept.pick}) {
            const TCanvas& a = *image->Canvas();
            const TCanvas& b = *(image == &kept.live ? drawn.live : drawn.pick).Canvas();
            EXPECT_EQ(a.Pen, b.Pen);
            EXPECT_EQ(a.Brush, b.Brush);
            EXPECT_EQ(a.Font, b.Font);
            EXPECT_EQ(a.PenPos(), b.PenPos());
        }
        // Noted or kept, two words a pixel of each picture: the layer takes the noted pictures'
        // place.
        EXPECT_EQ(kept.layer.HeldBytes(), 2 * 2 * 64 * 48 * sizeof(std::uint32_t));
    }
    // Drawn on the first frame of each key, kept on the second, laid after; the very first frame
    // starts from the canvas as made, the second from what the layer left.
    EXPECT_EQ(kept.layer.Use().drawn, 3u);
    EXPECT_EQ(kept.layer.Use().kept, 2u);
    EXPECT_EQ(kept.layer.Use().laid, 3u);
    kept.layer.Forget();
    EXPECT_EQ(kept.layer.HeldBytes(), 0u);
}

TEST(KeptLayer, AnImageResizedOrACanvasLeftOtherwiseIsDrawnAnew) {
    std::mt19937 random(7);
    Layered kept;
    TImage below{64, 48}, pickBelow{64, 48};
    const auto frame = [&] {
        FillWithNoise(below, random);
        kept.Frame(below, pickBelow);
    };
    for (int i = 0; i < 4; ++i)
        frame();
    ASSERT_EQ(kept.layer.Use().laid, 1u);
    // The pen the layer starts from is not the one it was kept with: drawn.
    kept.live.Canvas()->Pen.Mode = pmNotXor;
    frame();
    EXPECT_EQ(kept.layer.Use().drawn, 3u);
    kept.pick.SetSize(64, 40);
    pickBelow.SetSize(64, 40);
    frame();
    EXPECT_EQ(kept.layer.Use().drawn, 4u);
    EXPECT_EQ(kept.layer.Use().laid, 1u);
}

TEST(KeptLayer, ADrawingThatFailsLeavesThePictureAndAnImageNamedTwiceIsLaidOnce) {
    std::mt19937 random(11);
    TImage image{64, 48}, fresh{64, 48};
    tavro::TKeptLayer layer;
    tavro::TLayerKey key;
    int calls = 0;
    const auto frame = [&](std::span<TImage* const> images, bool failKeeping) {
        key.Clear();
        layer.Draw(key, images, [&] {
            if (failKeeping && ++calls == 3) throw std::runtime_error("no memory");
            DrawEveryKind(*image.Canvas(), clRed);
        });
    };
    TImage* const once[] = {&image};
    frame(once, true);
    frame(once, true); // the canvas left otherwise: drawn again; the third is kept, and fails
    FillWithNoise(image, random);
    const QImage before = image.Picture().copy();
    EXPECT_THROW(frame(once, true), std::runtime_error);
    EXPECT_EQ(image.Picture(), before);
    // Named twice, drawn and laid once over each new picture.
    TImage* const twice[] = {&image, &image};
    for (int i = 0; i < 4; ++i) {
        FillWithNoise(image, random);
        fresh.Canvas()->Draw(0, 0, image.Picture());
        fresh.Canvas()->Pen = image.Canvas()->Pen;
        fresh.Canvas()->Brush = image.Canvas()->Brush;
        fresh.Canvas()->Font = image.Canvas()->Font;
        fresh.Canvas()->MoveTo(image.Canvas()->PenPos().x, image.Canvas()->PenPos().y);
        frame(twice, false);
        DrawEveryKind(*fresh.Canvas(), clRed);
        EXPECT_EQ(image.Picture(), fresh.Picture());
    }
    EXPECT_GE(layer.Use().laid, 1u);
    // A drawing that resizes its picture cannot be noted, and nothing is held for it.
    key.Clear();
    layer.Draw(key, once, [&] { image.SetSize(32, 24); });
    EXPECT_EQ(layer.HeldBytes(), 0u);
}

} // namespace
