/*
 * Checks that a list box drops a selection outside its lines, and that an image list paints an
 * icon at an offset without touching what its transparent pixels cover.
 */
#include "imagelist.h"
#include "listbox.h"

#include "canvas.h"

#include <gtest/gtest.h>

TEST(ListBox, LinesAndSelectionStayInsideTheList) {
    TListBox box;
    EXPECT_EQ(box.Add("a"), 0);
    EXPECT_EQ(box.Add("b"), 1);
    box.SetItemIndex(1);
    EXPECT_EQ(box.ItemIndex(), 1);
    box.SetItemIndex(2);
    EXPECT_EQ(box.ItemIndex(), -1);
    EXPECT_EQ(box.Line(5), "");
    box.SetItemIndex(0);
    box.Clear();
    EXPECT_EQ(box.Count(), 0);
    EXPECT_EQ(box.ItemIndex(), -1);
}

TEST(ImageList, DrawsTheIconByIndexKeepingTransparentPixels) {
    TImageList icons;
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    icon.setPixel(3, 4, qRgb(0, 0, 255));
    EXPECT_EQ(icons.Add(icon), 0);
    TCanvas canvas(64, 64);
    icons.Draw(canvas, 10, 20, 0);
    icons.Draw(canvas, 0, 0, 1);
    // Icon pixel (3, 4) drawn at (10, 20) lands on (13, 24); blue sits in the high byte here.
    EXPECT_EQ(canvas.GetPixel(13, 24), 0xFF0000u);
    EXPECT_EQ(canvas.GetPixel(12, 24), 0xFFFFFFu);
    EXPECT_EQ(canvas.GetPixel(0, 0), 0xFFFFFFu);
}
