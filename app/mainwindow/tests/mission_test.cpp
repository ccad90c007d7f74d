// The whole program on the simulated machine: started as the entry starts it on a fresh machine
// folder, the live loop running on its timer, a hole of the test part measured with the
// interactive circle tool by three clicks on its edge and a right click.
#include "wholeprogram.h"

#include <QImage>

#include <algorithm>

namespace {

using namespace wholeprogram;

using Mission = Program;

// A fresh start looks at a feature of the part, not at its bare plate: the stage stands over the
// small hole and the live image shows it, bright on the dark plate, about its area's share.
TEST_F(Mission, TheFirstLiveImageShowsAHoleOfThePart) {
    EXPECT_NEAR(MainForm->StageX, kHole.x, 0.01);
    EXPECT_NEAR(MainForm->StageY, kHole.y, 0.01);
    double brightShare = 0, darkShare = 0;
    ASSERT_TRUE(WaitFor([&] {
        const QImage shown = MainForm->imageRawImage->grab().toImage().convertToFormat(QImage::Format_Grayscale8);
        int bright = 0, dark = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const int level = shown.constScanLine(y)[x];
                bright += level > 150;
                dark += level < 90;
            }
        const double all = std::max(1, shown.width() * shown.height());
        brightShare = bright / all;
        darkShare = dark / all;
        return brightShare > 0.1 && darkShare > 0.5;
    })) << "bright " << brightShare << ", dark " << darkShare;
    // The hole of 1.2 mm in a field of 3.2 x 2.4 mm: about 15 % of the picture.
    EXPECT_NEAR(brightShare, std::numbers::pi * kHoleRadius * kHoleRadius / (3.2 * 2.4), 0.03);
}

TEST_F(Mission, ThreeClicksOnAHoleEdgeMeasureItsCircle) {
    // The hole in view, off the lens centre.
    ASSERT_TRUE(PlaceStage(-3.7, -1.6));
    const TCircle* circle = MeasureHole();
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(MainForm->GeometricSet.Elements.size(), 1u);
    EXPECT_EQ(circle->Name, "Circle");
    EXPECT_NEAR(circle->Diameter, 2 * kHoleRadius, 0.001);
    EXPECT_NEAR(circle->GetCenter().GlobalX, kHole.x, 0.005);
    EXPECT_NEAR(circle->GetCenter().GlobalY, kHole.y, 0.005);
    // The object grid shows the new circle.
    bool shown = false;
    const TStringGrid& grid = MainForm->ObjectStringGridModel;
    for (int row = 0; row < grid.RowCount(); ++row)
        for (int col = 0; col < grid.ColCount(); ++col)
            shown = shown || grid.Cell(col, row).find("1.2") != std::string::npos;
    EXPECT_TRUE(shown);

    // The stage moved by 0.3 mm: the same centre.
    const TPoint2D first = circle->GetCenter();
    ASSERT_TRUE(PlaceStage(-3.4, -1.6));
    const TCircle* second = MeasureHole();
    ASSERT_NE(second, nullptr);
    EXPECT_NEAR(second->GetCenter().GlobalX, first.GlobalX, 0.005);
    EXPECT_NEAR(second->GetCenter().GlobalY, first.GlobalY, 0.005);
    EXPECT_NEAR(second->Diameter, 2 * kHoleRadius, 0.001);
}

// An operator's clicks land a few pixels off the rim: the tool measures the edge the camera sees,
// not the circle through the clicks.
TEST_F(Mission, ClicksBesideTheRimStillMeasureTheHoleEdge) {
    for (double offRim : {-5.0, 5.0}) {
        const TCircle* circle = MeasureHole(offRim);
        ASSERT_NE(circle, nullptr) << offRim;
        EXPECT_NEAR(circle->Diameter, 2 * kHoleRadius, 0.0002) << offRim;
        EXPECT_NEAR(circle->GetCenter().GlobalX, kHole.x, 0.0002) << offRim;
        EXPECT_NEAR(circle->GetCenter().GlobalY, kHole.y, 0.0002) << offRim;
    }
}

} // namespace
