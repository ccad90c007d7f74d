/*
 * Checks the midpoint of a line in two steps: first Compute alone, with pixels and real
 * coordinates averaged apart from each other, then AddToSet on the set's own work object, which
 * appends the point to the set's elements.
 */
#include "middlepointline.h"

#include "geometricset.h"

#include <gtest/gtest.h>

namespace {

TEST(MiddlePointLine, AveragesPixelsTowardZeroAndGlobalsExactly) {
    TLine line = TLine::Between(0.1, -7, 0.4, 2.5);
    line.StartPoint.PixelX = 10;
    line.StartPoint.PixelY = 11;
    line.EndPoint.PixelX = 13;
    line.EndPoint.PixelY = -14;
    TMiddlePointLine middle;
    ASSERT_TRUE(middle.Compute(line));
    // (10 + 13) / 2 is 11.5 and loses its fraction; the negative sum below tells truncation from
    // rounding down, which would give -2.
    EXPECT_EQ(middle.PixelX, 11);
    EXPECT_EQ(middle.PixelY, -1); // -3 / 2 toward zero
    EXPECT_EQ(middle.GlobalX, (0.1 + 0.4) * 0.5);
    EXPECT_EQ(middle.GlobalY, -2.25);
}

TEST(MiddlePointLine, AppendsAPointWithTheAveragedPixel) {
    TGeometricSet set;
    set.View.PixelSize = 0.5; // a grid conversion would give other pixels than the averaged ones
    TLine line = TLine::Between(2, 4, 6, 8);
    line.StartPoint.PixelX = 10;
    line.EndPoint.PixelX = 13;
    set.WorkMiddlePointLine.PickState = {true, true};
    ASSERT_TRUE(set.WorkMiddlePointLine.AddToSet(&line, nullptr, &set));
    ASSERT_EQ(set.Elements.size(), 1u);
    auto& point = dynamic_cast<TPoint2D&>(*set.Elements.back());
    EXPECT_EQ(point.GetName(), "Point2D");
    EXPECT_EQ(point.PixelX, 11);
    EXPECT_EQ(point.GlobalX, 4);
    EXPECT_EQ(point.GlobalY, 6);
    EXPECT_EQ(point.RealBox, (TRealRect{4, 6, 4, 6}));
    EXPECT_EQ(point.PixelBox, (TRect{11, 0, 11, 0}));
    // The element keeps its derived type although its name says Point2D, so code going by the name
    // sees a plain point.
    EXPECT_NE(dynamic_cast<TMiddlePointLine*>(&point), nullptr);

    set.ResetPickStates();
    EXPECT_FALSE(set.WorkMiddlePointLine.PickState[0] || set.WorkMiddlePointLine.PickState[1]);
    EXPECT_FALSE(set.WorkMiddlePointLine.AddToSet(nullptr, nullptr, &set));
    EXPECT_EQ(set.Elements.size(), 1u);
}

} // namespace
