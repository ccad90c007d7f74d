#include "screencursor.h"
#include "shiftstate.h"

#include <gtest/gtest.h>

namespace tavro {
namespace {

TEST(ScreenCursor, OneSharedCellShownByItsQtShape) {
    TCursor& cell = ScreenCursor();
    EXPECT_EQ(&cell, &ScreenCursor());
    const TCursor kept = cell;
    cell = crSizeWE;
    EXPECT_EQ(ScreenCursor(), -9);
    cell = kept;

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
