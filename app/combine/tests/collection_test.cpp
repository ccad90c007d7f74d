/*
 * Checks what the collection admits and keeps, and what clearing it leaves behind. Records go in
 * through AddElement and are then read back from elements, so the tests depend on that list being
 * accessible. The first test covers refused kinds, independent copies and the accepted kinds; the
 * second covers the state that outlives Clear.
 */
#include "combineimageelement.h"
#include "combinetesting.h"

#include <gtest/gtest.h>

namespace {

// A record that claims another class's kind name.
class TImposter : public TImgLine {
public:
    // Its class is a line but its name says circle, so an admission check on the name alone would
    // let it in.
    TImposter() { Name = "Circle"; }
};

TEST(CombineCollection, HoldsCompleteCopiesOfTheSixKindsOnly) {
    TCombineImageElement c;
    EXPECT_EQ(c.Count(), 0);
    c.Clear();
    EXPECT_EQ(c.Count(), 0);

    TImgRegressionLine regression;
    TImgRect rectangle;
    TImgBSpline spline;
    TImposter imposter;
    for (const TImageElement* ignored :
         std::initializer_list<const TImageElement*>{&regression, &rectangle, &spline, &imposter})
        c.AddElement(*ignored, 1, At(0, 0), false);
    // The right class with a trailing blank in the name: the kind name has to match exactly.
    TImgLine renamed = LineOf(0, 0, 1, 0);
    renamed.Name = "Line ";
    c.AddElement(renamed, 1, At(0, 0), false);
    EXPECT_EQ(c.Count(), 0);

    TImgLine line = LineOf(1, 2, 3, 4);
    // Values outside the plain geometry, so that a copy of only the end points would be noticed.
    line.Marked = true;
    line.StartPoint.PixelX = 17;
    line.MeanDistance = 0.25;
    TImgPoint pick = At(5, 6);
    pick.PixelY = 40;
    c.AddElement(line, 7, pick, true);
    TImgPointGroup group = GroupOf({{1, 1}, {2, 2}, {3, 3}});
    c.AddElement(group, 8, At(0, 0), false);
    ASSERT_EQ(c.Count(), 2);

    // Later changes to what was handed in do not reach the held copies.
    line.StartPoint.RealX = 99;
    line.MeanDistance = 9;
    pick.RealX = 99;
    group.Points.clear();

    // The cast succeeds only if the copy kept its full class; a copy cut down to the base would
    // give null here.
    const auto* held = dynamic_cast<const TImgLine*>(c.elements[0].element.get());
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->Name, "Line");
    EXPECT_TRUE(held->Marked);
    EXPECT_EQ(held->StartPoint.RealX, 1);
    EXPECT_EQ(held->StartPoint.PixelX, 17);
    EXPECT_EQ(held->MeanDistance, 0.25);
    EXPECT_EQ(c.elements[0].pickPoint.RealX, 5);
    EXPECT_EQ(c.elements[0].pickPoint.PixelY, 40);
    EXPECT_EQ(c.elements[0].elementIndex, 7);
    EXPECT_TRUE(c.elements[0].originPick);
    const auto* heldGroup = dynamic_cast<const TImgPointGroup*>(c.elements[1].element.get());
    ASSERT_NE(heldGroup, nullptr);
    ASSERT_EQ(heldGroup->Points.size(), 3u);
    EXPECT_EQ(heldGroup->Points[2].RealY, 3);

    // The four kinds not yet added bring the count from 2 to 6. The untouched working records
    // serve as samples, which also shows that they carry valid kind names from the start.
    for (const TImageElement* kind : std::initializer_list<const TImageElement*>{
             &c.workingPoint, &c.workingCircle, &c.workingArc, &c.workingEllipse})
        c.AddElement(*kind, 0, At(0, 0), false);
    EXPECT_EQ(c.Count(), 6);
}

TEST(CombineCollection, ClearDropsOnlyThePicks) {
    TCombineImageElement c;
    EXPECT_EQ(c.snapDistance, 10.0);
    EXPECT_EQ(c.parallelTolerance, 10.0);
    EXPECT_EQ(c.workingLine.Name, "Line");
    EXPECT_EQ(c.workingPointGroup.Name, "PointGroup");
    c.AddElement(At(1, 1), 0, At(1, 1), false);
    c.AddElement(LineOf(0, 0, 1, 0), 1, At(0, 0), false);
    // Values unlike the defaults, so a Clear that reset them would show.
    c.workingLine = LineOf(2, 2, 3, 3);
    c.mergedPoints1 = {At(1, 1)};
    c.mergedPoints2 = {At(2, 2), At(3, 3)};
    c.snapDistance = 0.25;
    c.Clear();
    EXPECT_EQ(c.Count(), 0);
    EXPECT_EQ(c.workingLine.StartPoint.RealX, 2);
    // The candidate lists outlive Clear, which is why the merges empty them through
    // ClearMergedPoints before collecting.
    EXPECT_EQ(c.mergedPoints1.size(), 1u);
    EXPECT_EQ(c.mergedPoints2.size(), 2u);
    EXPECT_EQ(c.snapDistance, 0.25);
    EXPECT_EQ(c.parallelTolerance, 10.0);
}

} // namespace
