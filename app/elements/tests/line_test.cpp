/*
 * Checks the line element, from the values derived from its two ends to its entry in the geometric
 * set. A line gets into the set by two picks, where the global PointsTaken tells InputPoint which
 * end is meant, or from an image record handed to AddImageElement. Input that cannot be used must
 * add no element, and after a refused pick the count says which end comes next. Picks go through a
 * calibration with exact factors, so most positions are compared with plain equality. The
 * remaining tests cover copying, hit testing, the text form and the result table.
 */
#include "line.h"

#include "calibrate.h"
#include "control.h"
#include "elementglobals.h"
#include "exactcalibration.h"
#include "geometricset.h"
#include "grid.h"
#include "image.h"
#include "imagerecords.h"
#include "kdmessage.h"
#include "stringgrid.h"
#include "treeview.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>

namespace {

using LineTest = ElementGlobalsTest;

// Between already works out the length and the deltas; the middle point and the boxes still need
// their own update calls.
TLine Through(double x1, double y1, double x2, double y2) {
    return TLine::Between(x1, y1, x2, y2);
}

TEST_F(LineTest, StartsAsABlueLine) {
    const TLine line;
    EXPECT_EQ(line.Color, 0xFF0000u);
    EXPECT_EQ(line.GetName(), "Line");
    EXPECT_EQ(line.Number, -1);
    EXPECT_EQ(line.PenWidth, 1);
    EXPECT_EQ(line.StartPoint.HitPart, 0);
    EXPECT_EQ(line.EndPoint.HitPart, 1);
    EXPECT_EQ(line.Length, 0.0);
    EXPECT_EQ(line.Create()->GetName(), "Line");
    ASSERT_NE(dynamic_cast<TLine*>(line.Create().get()), nullptr);
}

TEST_F(LineTest, DerivedQuantitiesFollowTheEnds) {
    // The ends differ by 3 and -4. The length is 5, and DeltaY is kept as the absolute value 4.
    TLine line = Through(1, 2, 4, -2);
    EXPECT_EQ(line.Length, 5.0);
    EXPECT_EQ(line.DeltaX, 3.0);
    EXPECT_EQ(line.DeltaY, 4.0);

    line.StartPoint.PixelX = -3, line.StartPoint.PixelY = 4;
    line.EndPoint.PixelX = 0, line.EndPoint.PixelY = 1;
    line.UpdateMiddlePoint();
    EXPECT_EQ(line.MiddlePoint.PixelX, -1); // -3 / 2 toward zero
    // (4 + 1) / 2 is 2 in integers, while the global middle keeps its fraction: (1 + 4) / 2 = 2.5.
    EXPECT_EQ(line.MiddlePoint.PixelY, 2);
    EXPECT_EQ(line.MiddlePoint.GlobalX, 2.5);
    EXPECT_EQ(line.MiddlePoint.GlobalY, 0.0);

    line.UpdateRealBox();
    EXPECT_EQ(line.RealBox, (TRealRect{1, 2, 4, -2}));
    line.UpdatePixelBox();
    // The pixel box is sorted, so its top is 1 although the start has the larger Y of 4.
    EXPECT_EQ(line.PixelBox, (TRect{-3, 1, 0, 4}));

    // The derived values are converted along with the ends, so no update call is needed
    // afterwards.
    line.ToInch();
    EXPECT_DOUBLE_EQ(line.Length, MillimetresToInches(5));
    EXPECT_DOUBLE_EQ(line.StartPoint.GlobalY, MillimetresToInches(2));
    EXPECT_DOUBLE_EQ(line.MiddlePoint.GlobalX, MillimetresToInches(2.5));
    line.ToMillimetre();
    EXPECT_NEAR(line.Length, 5.0, 1e-12);
    EXPECT_NEAR(line.DeltaX, 3.0, 1e-12);
    EXPECT_NEAR(line.DeltaY, 4.0, 1e-12);
}

TEST_F(LineTest, SlopeAndInterceptAsBefore) {
    // Row 0 holds the slope, (5 - 1) / (2 - 0) = 2, and row 1 the intercept, which is the start's
    // Y when the line starts at x = 0.
    const Matrix fromZero = Through(0, 1, 2, 5).SlopeIntercept();
    EXPECT_DOUBLE_EQ(fromZero(0, 0), 2.0);
    EXPECT_DOUBLE_EQ(fromZero(1, 0), 1.0);
    const Matrix solved = Through(1, 1, 3, 5).SlopeIntercept();
    EXPECT_NEAR(solved(0, 0), 2.0, 1e-12);
    // This line does not start at x = 0, so the intercept has to be worked out: 1 - 2 * 1 = -1.
    EXPECT_NEAR(solved(1, 0), -1.0, 1e-12);
}

TEST_F(LineTest, AssignmentKeepsTheTargetsOwnLabelFields) {
    TLine source = Through(1, 2, 3, 4);
    source.Color = clGreen;
    source.PenWidth = 3;
    source.Number = 7;
    source.Checked = false;
    source.Reserved = 5;
    source.ClippedEnd = {8, 9};
    source.MiddlePoint.GlobalX = 99;
    source.Tolerances[TLine::EndYRecord].UpperSet = true;
    source.Name = "Other";

    TLine target;
    target.MiddlePoint.GlobalX = -1;
    target.Number = 2;
    target.PenStyle = psDash;
    // Takes over the ends, the colour, the length, Checked, Reserved, ClippedEnd and the
    // tolerances. The name, the number, the pen width and style and the middle point stay the
    // target's own, so a caller that needs the middle has to update it afterwards.
    target = source;
    EXPECT_EQ(target.GetName(), "Line");
    EXPECT_EQ(target.PenWidth, 1);
    EXPECT_EQ(target.Color, clGreen);
    EXPECT_EQ(target.EndPoint.GlobalY, 4.0);
    EXPECT_EQ(target.Length, source.Length);
    EXPECT_FALSE(target.Checked);
    EXPECT_EQ(target.Reserved, 5);
    EXPECT_EQ(target.ClippedEnd, (TPoint{8, 9}));
    EXPECT_TRUE(target.Tolerances[TLine::EndYRecord].UpperSet);
    EXPECT_EQ(target.MiddlePoint.GlobalX, -1.0);
    EXPECT_EQ(target.Number, 2);
    EXPECT_EQ(target.PenStyle, psDash);
    const TLine copy(source);
    // A copy starts from a fresh line and takes the same fields as the assignment. The rest shows
    // the defaults, not the source's 99 and 7.
    EXPECT_EQ(copy.MiddlePoint.GlobalX, 0.0);
    EXPECT_EQ(copy.Number, -1);
}

TEST_F(LineTest, HitTestNamesTheEndThatWasHit) {
    TLine line;
    line.StartPoint.PixelX = 10, line.StartPoint.PixelY = 10;
    line.EndPoint.PixelX = 50, line.EndPoint.PixelY = 10;
    TPoint2D probe, hit;
    // 7 stands for neither end, so the 1 found later must have come from HitTest.
    hit.HitPart = 7;
    probe.PixelX = 52, probe.PixelY = 12;
    ASSERT_TRUE(line.HitTest(probe, hit));
    EXPECT_EQ(hit.HitPart, 1);
    EXPECT_EQ(hit.PixelX, 50);
    // Now at (13, 12), three pixels right of and two below the start.
    probe.PixelX = 13;
    ASSERT_TRUE(line.HitTest(probe, hit));
    EXPECT_EQ(hit.HitPart, 0);
    // Halfway along the line, close to the stroke but far from both ends: only the ends can be
    // hit.
    probe.PixelX = 30;
    EXPECT_FALSE(line.HitTest(probe, hit));
}

TEST_F(LineTest, TwoPicksAddTheMeasuredLineToTheSet) {
    TCalibrate calibration = ExactCalibration();
    TGeometricSet set;
    set.InputPoints.emplace_back();
    TLine& line = set.WorkLine;

    // The caller counts a pick before passing it on, so 1 means the start and 2 the end. The first
    // pick returns false because the line is not complete yet.
    PointsTaken = 1;
    EXPECT_FALSE(line.InputPoint(320, 240, &set, &calibration));
    EXPECT_EQ(PointsTaken, 1);
    EXPECT_EQ(line.StartPoint.GlobalX, 0.0);
    EXPECT_EQ(line.StartPoint.GlobalY, 0.0);
    EXPECT_EQ(set.WorkImgLine.StartPoint.PixelX, 320.0);
    EXPECT_TRUE(set.Elements.empty());

    PointsTaken = 2;
    // 448 / 128 - 2.5 = 1 and 1.875 - 112 / 128 = 1, so the end lies at (1, 1). True reports a
    // finished line, and the count goes back to 0 for the next one.
    EXPECT_TRUE(line.InputPoint(448, 112, &set, &calibration));
    EXPECT_EQ(PointsTaken, 0);
    EXPECT_TRUE(set.InputPoints.empty());
    EXPECT_EQ(line.StartPoint.PixelX, 320);
    EXPECT_EQ(line.EndPoint.GlobalX, 1.0);
    EXPECT_EQ(line.EndPoint.GlobalY, 1.0);
    EXPECT_EQ(line.EndPoint.Color, 0x0000FFu);
    EXPECT_DOUBLE_EQ(line.Length, std::sqrt(2.0));

    ASSERT_EQ(set.Elements.size(), 1u);
    // The set holds an element of its own; the work line stays behind for the next picks.
    const auto* added = dynamic_cast<const TLine*>(set.Elements[0].get());
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetName(), "Line");
    EXPECT_EQ(added->StartPoint.GlobalX, 0.0);
    EXPECT_EQ(added->EndPoint.GlobalY, 1.0);
    EXPECT_DOUBLE_EQ(added->Length, std::sqrt(2.0));
    EXPECT_EQ(added->MiddlePoint.GlobalX, 0.5);
}

TEST_F(LineTest, LineRecordsBecomeLinesOfTheSet) {
    TImage drawing(495, 414);
    TTreeView tree;
    TGeometricSet set;
    set.DrawingImage = &drawing;
    set.XTreeView = &tree;
    set.View.PixelSize = 1.0 / 128;
    set.ZoomState = 1; // a zoomed view: new lines do not refit it
    // Puts global zero at pixel (247, 207). The record's end at (0.5, -0.25) is then 64 pixels
    // right and 32 down, at (311, 239), and the stroke passes through (279, 223) halfway.
    set.Grid.SetImageOrigin(-247.0 / 128, 207.0 / 128);
    TImgLine record;
    record.StartPoint.RealX = 0, record.StartPoint.RealY = 0;
    record.EndPoint.RealX = 0.5, record.EndPoint.RealY = -0.25;

    set.AddImageElement(record);
    ASSERT_EQ(set.Elements.size(), 1u);
    const auto& line = dynamic_cast<const TLine&>(*set.Elements[0]);
    EXPECT_EQ(line.GetName(), "Line");
    EXPECT_DOUBLE_EQ(line.Length, std::hypot(0.5, 0.25));
    EXPECT_EQ(line.MiddlePoint.GlobalX, 0.25);
    EXPECT_EQ(line.PixelBox, (TRect{247, 207, 311, 239}));
    EXPECT_EQ(line.RealBox, (TRealRect{0, 0, 0.5, -0.25}));
    EXPECT_EQ(drawing.Canvas()->GetPixel(279, 223), line.Color);
    ASSERT_EQ(tree.Count(), 1);
    EXPECT_EQ(tree.Item(0)->Text(), "[ 1 ] " + MessageTable().Text(2001));

    // Records are in millimetres whatever the display unit, so the new line has to be converted
    // when it is added.
    set.InchUnits = true;
    set.AddImageElement(record);
    ASSERT_EQ(set.Elements.size(), 2u);
    EXPECT_DOUBLE_EQ(dynamic_cast<const TLine&>(*set.Elements[1]).EndPoint.GlobalX, MillimetresToInches(0.5));

    // Ends that are not finite, or too far apart to measure, add nothing.
    record.EndPoint.RealX = std::nan("");
    set.AddImageElement(record);
    // Both ends are finite here, and the NaN is overwritten. Their distance of 2e308 is beyond the
    // largest double, about 1.8e308, so the length would be infinite.
    record.StartPoint.RealX = -1e308, record.EndPoint.RealX = 1e308;
    set.AddImageElement(record);
    EXPECT_EQ(set.Elements.size(), 2u);
}

TEST_F(LineTest, PicksThatCannotBeTakenChangeNothing) {
    TCalibrate calibration = ExactCalibration();
    TGeometricSet set;
    TLine& line = set.WorkLine;

    // 3 is neither the first nor the second pick, so neither end may change.
    PointsTaken = 3;
    EXPECT_FALSE(line.InputPoint(1, 2, &set, &calibration));
    EXPECT_EQ(line.StartPoint.PixelX, 0);
    EXPECT_EQ(line.EndPoint.PixelX, 0);

    PointsTaken = 1;
    // Without a calibration the pick has no stage position. The count falls back to 0, so the next
    // pick is the start again.
    EXPECT_FALSE(line.InputPoint(320, 240, &set, nullptr));
    EXPECT_EQ(PointsTaken, 0); // the first pick is taken again
    EXPECT_EQ(line.StartPoint.PixelX, 0);

    // A calibration that cannot map back: the start cannot be placed on the current image.
    PointsTaken = 1;
    line.InputPoint(448, 240, &set, &calibration);
    PointsTaken = 2;
    TCalibrate broken = ExactCalibration();
    broken.CalibrateMethod = 9;
    // The end pick also places the start anew on the current image, from its global position. When
    // that fails the count goes back to 0 and the end stays unset, while the start's global X of
    // 1.0 is left as it was.
    EXPECT_FALSE(line.InputPoint(448, 112, &set, &broken));
    EXPECT_EQ(PointsTaken, 0);
    EXPECT_EQ(line.StartPoint.GlobalX, 1.0);
    EXPECT_EQ(line.EndPoint.PixelX, 0);
    EXPECT_TRUE(set.Elements.empty());

    // Ends 2e308 mm apart: the end is refused, the start stays taken and the next pick is the
    // end again.
    TCalibrate huge;
    // One pixel is 1e306 mm wide, so pixels -100 and 100 give -1e308 and 1e308. Each is a valid
    // double, but their distance is not.
    huge.CoeffLinear(0, 0) = 1e306;
    huge.CoeffLinear(4, 0) = -1.0;
    PointsTaken = 1;
    line.InputPoint(-100, 0, &set, &huge);
    ASSERT_EQ(line.StartPoint.GlobalX, -1e308);
    PointsTaken = 2;
    EXPECT_FALSE(line.InputPoint(100, 0, &set, &huge));
    EXPECT_EQ(PointsTaken, 1);
    EXPECT_EQ(line.StartPoint.GlobalX, -1e308);
    EXPECT_EQ(line.EndPoint.PixelX, 0);
    EXPECT_TRUE(set.Elements.empty());

    // After the refusals an ordinary pair of picks must still work, which shows that nothing was
    // left half done.
    PointsTaken = 1;
    line.InputPoint(448, 240, &set, &calibration);
    PointsTaken = 2;
    EXPECT_TRUE(line.InputPoint(448, 112, &set, &calibration));
    EXPECT_EQ(set.Elements.size(), 1u);
}

TEST_F(LineTest, TextFormRoundTrips) {
    TLine line = Through(1.25, -2.5, 1e-7, 12345.678901);
    line.UpdateMiddlePoint();
    line.Number = 6;
    line.Checked = false;
    line.Color = clGreen;
    auto& record = line.Tolerances[TLine::ParallelismRecord];
    record.HasDatum = true;
    record.DatumIndex = 2;
    record.Nominal = 0.0125;
    record.NominalSet = true;
    line.Tolerances[TLine::LengthRecord].UpperTol = 0.5;
    line.Tolerances[TLine::LengthRecord].UpperSet = true;

    std::stringstream text;
    // The default of six digits would cut 12345.678901 down to 12345.7; twelve hold its eleven
    // digits, so the exact comparison after reading can succeed.
    text.precision(12);
    line.Write(text);
    EXPECT_EQ(text.str().substr(0, 5), "Line\n");

    TLine back;
    back.Read(text);
    ASSERT_FALSE(text.fail());
    std::ostringstream again;
    again.precision(12);
    back.Write(again);
    // Writing the line again and comparing the texts covers the written fields that have no check
    // of their own.
    EXPECT_EQ(again.str(), text.str());
    EXPECT_EQ(back.Number, 6);
    EXPECT_FALSE(back.Checked);
    EXPECT_EQ(back.Color, 0xFF0000u); // not part of the text
    EXPECT_EQ(back.EndPoint.GlobalY, 12345.678901);
    EXPECT_EQ(back.MiddlePoint.GlobalX, line.MiddlePoint.GlobalX);
    EXPECT_EQ(back.Tolerances[TLine::ParallelismRecord].DatumIndex, 2);
    EXPECT_EQ(back.Tolerances[TLine::LengthRecord].UpperTol, 0.5);
}

TEST_F(LineTest, AFaultyTextLeavesTheLineAsItWas) {
    std::ostringstream good;
    Through(1, 2, 3, 4).Write(good);
    const std::string full = good.str();
    // The heading "Line\n" takes five characters, so the third text puts its nan in place of the
    // first character of the first value.
    const std::string broken[] = {
        full.substr(0, full.size() / 2),           // cut short
        "Depth" + full.substr(4),                  // another class's text
        full.substr(0, 5) + "nan" + full.substr(6) // a value that is not a number
    };
    for (const std::string& bad : broken) {
        TLine line = Through(-1, -1, 5, 5);
        line.Number = 3;
        std::istringstream in(bad);
        line.Read(in);
        EXPECT_TRUE(in.fail());
        EXPECT_EQ(line.StartPoint.GlobalX, -1.0);
        // Still the length from (-1, -1) to (5, 5); the text's own line from (1, 2) to (3, 4) must
        // not show through in any field.
        EXPECT_EQ(line.Length, std::hypot(6.0, 6.0));
        EXPECT_EQ(line.Number, 3);
    }
}

TEST_F(LineTest, ResultTableRowsCaptionAndTreeNode) {
    TLine line = Through(1, 2, 4, 6);
    line.Tolerances[TLine::EndXRecord].NominalSet = true;
    line.Tolerances[TLine::EndXRecord].Nominal = 4.5;
    line.Tolerances[TLine::LengthRecord].OutOfTolerance = true;
    line.Tolerances[TLine::LengthRecord].Excess = 0.25;
    line.Tolerances[TLine::ParallelismRecord].Nominal = 0.75;
    line.Tolerances[TLine::AngularityRecord].HasDatum = true; // no angle yet
    line.Tolerances[TLine::AngularityRecord].Nominal = 0.5;
    line.Tolerances[TLine::PerpendicularityRecord].HasDatum = true;
    // For these geometric records the Nominal field is what appears in the value column, so 0.125
    // turns up in column 1 of row 11.
    line.Tolerances[TLine::PerpendicularityRecord].Nominal = 0.125;

    OutputQuantityFlags flags;
    // Flags 5 and 6 belong to rows 3 and 4. As neighbours they get -1 for the first and 0 for the
    // last hidden row.
    flags.Flags[5] = flags.Flags[6] = false;
    TGrid grid;
    TStringGrid table(4, 1);
    TControl caption;
    line.FillResultGrid(&grid, &table, &caption, 2, flags);

    EXPECT_EQ(caption.Caption(), MessageTable().Text(1510) + "3 : " + MessageTable().Text(2001));
    // The heading row and eleven quantities; hidden rows count as well.
    ASSERT_EQ(table.RowCount(), 12);
    const std::array<int, 11> heights{24, 24, -1, 0, 24, 24, 24, 24, 24, 24, 24};
    for (int row = 1; row <= 11; ++row)
        EXPECT_EQ(table.RowHeight(row), heights[static_cast<std::size_t>(row - 1)]) << row;

    EXPECT_EQ(table.Cell(0, 1), MessageTable().Text(2002));
    EXPECT_EQ(table.Cell(1, 1), "5.000");
    EXPECT_EQ(table.Cell(2, 1), "5.000"); // default nominal
    EXPECT_EQ(table.Cell(3, 1), "0.250");
    EXPECT_EQ(table.Cell(1, 4), "4.000");
    EXPECT_EQ(table.Cell(2, 4), "4.500");
    // No excess here although the value 4.000 differs from the nominal 4.500, because the record
    // is not marked out of tolerance.
    EXPECT_EQ(table.Cell(3, 4), "");
    EXPECT_EQ(table.Cell(1, 7), "4.000"); // local DeltaY
    EXPECT_EQ(table.Cell(0, 8), MessageTable().Text(2076));
    EXPECT_EQ(table.Cell(1, 8), "0.000");
    EXPECT_EQ(table.Cell(2, 8), "");
    // Geometric values only once measured against a datum (angularity needs its angle too).
    EXPECT_EQ(table.Cell(0, 9), MessageTable().Text(2077));
    EXPECT_EQ(table.Cell(1, 9), "");
    EXPECT_EQ(table.Cell(0, 10), MessageTable().Text(2078));
    EXPECT_EQ(table.Cell(1, 10), "");
    EXPECT_EQ(table.Cell(1, 11), "0.125");

    TTreeView tree;
    std::vector<TTreeNode*> nodes;
    // 5 fits neither end. AddTreeNode has to set the marks back to 0 and 1, so that a later hit
    // test names the right end.
    line.StartPoint.HitPart = line.EndPoint.HitPart = 5;
    line.AddTreeNode(nullptr, nullptr, &tree, nodes, 2);
    ASSERT_EQ(tree.Count(), 1);
    EXPECT_EQ(tree.Item(0)->Text(), "[ 3 ] " + MessageTable().Text(2001));
    EXPECT_EQ(tree.Item(0)->ImageIndex(), 2);
    EXPECT_EQ(tree.Selected(), nodes.back());
    EXPECT_EQ(line.StartPoint.HitPart, 0);
    EXPECT_EQ(line.EndPoint.HitPart, 1);
}

TEST_F(LineTest, ImageLineRecordsBothWays) {
    TImgLine record;
    record.StartPoint.RealX = 3, record.StartPoint.RealY = 4;
    record.EndPoint.RealX = 6, record.EndPoint.RealY = 8;
    TLine line;
    line.SetFromImgLine(record);
    // SetFromImgLine works out the length itself (3, 4, 5); the middle point is updated by a
    // separate call before the line is written back.
    EXPECT_EQ(line.Length, 5.0);
    line.UpdateMiddlePoint();
    line.StartPoint.LocalX = -1;
    TImgLine out;
    line.ToImgLine(out, false);
    EXPECT_EQ(out.MiddlePoint.RealX, 4.5);
    EXPECT_EQ(out.Length, 5.0);
    // The flag chooses between the two sets of coordinates: true gives the local ones, here -1,
    // and false the global ones.
    line.ToImgLine(out, true);
    EXPECT_EQ(out.StartPoint.RealX, -1.0);
}

} // namespace
