/*
 * Checks the cursor ids and the Shift state the interface shares. Ids map to Qt shapes, while 1 to
 * 8 are drawn as arrow images and become real cursors after LoadArrowCursors has run. Shift
 * overrides stack by scope, each giving way to the one outside it.
 */
#include "screencursor.h"
#include "shiftstate.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tavro {
namespace {

TEST(ScreenCursor, OneSharedCellShownByItsQtShape) {
    TCursor& cell = ScreenCursor();
    EXPECT_EQ(&cell, &ScreenCursor());
    // The cell is shared by the whole process, so its value is put back for the tests that follow.
    const TCursor kept = cell;
    cell = crSizeWE;
    EXPECT_EQ(ScreenCursor(), -9);
    cell = kept;

    // Ids without a shape of their own, such as -4 and the drawn arrow 5, fall back to the plain
    // arrow.
    const std::pair<TCursor, Qt::CursorShape> table[] = {{crDefault, Qt::ArrowCursor},
                                                         {crCross, Qt::CrossCursor},
                                                         {crSizeNESW, Qt::SizeBDiagCursor},
                                                         {crSizeNS, Qt::SizeVerCursor},
                                                         {crSizeNWSE, Qt::SizeFDiagCursor},
                                                         {crSizeWE, Qt::SizeHorCursor},
                                                         {-4, Qt::ArrowCursor},
                                                         {5, Qt::ArrowCursor}};
    for (const auto& [id, shape] : table)
        EXPECT_EQ(CursorShapeOf(id), shape) << id;
}

TEST(ScreenCursor, EightArrowsPointTheirWayFromATransparentGround) {
    // Direction of each id as a unit step from the centre (y down).
    const std::pair<TCursor, QPoint> table[] = {{1, {0, -1}}, {2, {1, -1}}, {3, {1, 0}},  {4, {1, 1}},
                                                {5, {0, 1}},  {6, {-1, 1}}, {7, {-1, 0}}, {8, {-1, -1}}};
    for (const auto& [id, way] : table) {
        QPoint hot;
        const QImage image = ArrowCursorImage(id, &hot);
        ASSERT_EQ(image.size(), QSize(32, 32)) << id;
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << id;
        EXPECT_EQ(qAlpha(image.pixel(31, 31)), 0) << id;
        EXPECT_EQ(image.pixel(16, 16), qRgb(0, 0, 0)) << id;
        // The tip lies out from the centre in the arrow's direction, and the tail side is empty.
        const QPoint out = hot - QPoint(16, 16);
        const int along = out.x() * way.x() + out.y() * way.y();
        // Squared on both sides to stay in integers: a diagonal step has length root 2, hence the
        // factor 2 there. Squaring loses the sign, so the next check rules out an arrow pointing
        // backwards.
        EXPECT_GE(along * along, 121 * (way.x() * way.x() + way.y() * way.y())) << id; // at least 11 px
        EXPECT_GT(along, 0) << id;
        // The cross product is zero exactly on the arrow's line; 1 leaves room for rounding to
        // whole pixels.
        EXPECT_LE(std::abs(out.x() * way.y() - out.y() * way.x()), 1) << id;
        EXPECT_GT(qAlpha(image.pixel(hot)) + qAlpha(image.pixel(QPoint(16, 16) + out * 9 / 10)), 0) << id;
        // Fifteen steps behind the centre and eight to the side: (8, 31) for the up arrow. For
        // diagonals the point falls outside the image, as (-7, 23) for id 2, and is not read.
        const QPoint tail = QPoint(16, 16) - way * 15 + QPoint(way.y(), -way.x()) * 8;
        if (image.rect().contains(tail)) {
            EXPECT_EQ(qAlpha(image.pixel(tail)), 0) << id;
        }
    }
    EXPECT_TRUE(ArrowCursorImage(0).isNull());
    EXPECT_TRUE(ArrowCursorImage(9).isNull());

    // Must come before LoadArrowCursors, as it checks the fallback.
    EXPECT_EQ(CursorOf(3).shape(), Qt::ArrowCursor); // not loaded yet
    LoadArrowCursors();
    for (TCursor id = 1; id <= 8; ++id) {
        QPoint hot;
        ArrowCursorImage(id, &hot);
        const QCursor cursor = CursorOf(id);
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor) << id;
        EXPECT_EQ(cursor.hotSpot(), hot) << id;
    }
    EXPECT_EQ(CursorOf(crCross).shape(), Qt::CrossCursor);
}

TEST(ShiftKey, OverridesNestAndRestore) {
    const bool plain = ShiftKeyDown(); // the offscreen keyboard holds nothing
    EXPECT_FALSE(plain);
    {
        ShiftKeyOverride down(true);
        EXPECT_TRUE(ShiftKeyDown());
        {
            ShiftKeyOverride up(false);
            EXPECT_FALSE(ShiftKeyDown());
            up.Set(true);
            EXPECT_TRUE(ShiftKeyDown());
        }
        EXPECT_TRUE(ShiftKeyDown());
    }
    EXPECT_EQ(ShiftKeyDown(), plain);
}

} // namespace
} // namespace tavro
