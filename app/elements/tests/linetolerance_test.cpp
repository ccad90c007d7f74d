/*
 * Checks the geometric tolerances of a line, the direction rule IsForward, and the default
 * nominals that follow measured values. A test fills a record in the line's Tolerances, gives it a
 * datum by pointer or by index, runs one evaluation or all of them, and reads the result back from
 * the same record. For the geometric records Nominal receives the computed value, while Excess and
 * OutOfTolerance hold the verdict. Values planted beforehand show which fields an evaluation
 * leaves untouched.
 */
#include "line.h"

#include "grid.h"
#include "kdmessage.h"
#include "pointlinedis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

TLine Through(double x1, double y1, double x2, double y2) {
    return TLine::Between(x1, y1, x2, y2);
}

TPoint2D At(double x, double y) {
    TPoint2D point;
    point.GlobalX = x;
    point.GlobalY = y;
    return point;
}

TEST(LineTolerance, GeometricTolerances) {
    enum Kind { Straightness, Parallelism, Angularity, Perpendicularity };
    struct Case {
        const char* what;
        Kind kind;
        TLine line, datum;
        double angleDegrees;
        double tolerance; // 0: none set
        double value;
        bool out;
        double excess;
    };
    // Two ends 5 um and 0.5 um above a datum rising by 1e-5 over 100 mm: the nearer end's foot
    // lies within 1e-10 in X, where the sign by X alone would flip.
    const double rise = 1e-5 / std::hypot(100.0, 1e-5);
    const double run = 100 / std::hypot(100.0, 1e-5);
    // The ends are offset from (10, 1e-6) and (90, 9e-6) on the datum along its normal (-rise,
    // run), by 5e-4 and 5e-3. Both lie on the same side, so the band is the difference, 4.5e-3; a
    // flipped sign for the nearer end would give 5.5e-3.
    const TLine band = Through(10 - 5e-4 * rise, 1e-6 + 5e-4 * run, 90 - 5e-3 * rise, 9e-6 + 5e-3 * run);
    // Parallelism compares the signed distances of the two ends: 5 and 6 from a datum at Y -5 give
    // 1, while +1 and -1 across the datum give 2. Angularity does the same against the datum
    // turned by the angle, so the line from (5, 0) to (6, 10) lies 5 and 6 from the upright and
    // gives 1. The first perpendicularity case spreads from 2 to 3 along the datum. A value of 1
    // in a zone of 0.5 leaves an excess of 0.5.
    const std::vector<Case> cases{
        {"straight with a zone", Straightness, Through(0, 0, 3, 4), {}, 0, 0.01, 0, false, 0},
        {"straight without a zone", Straightness, Through(0, 0, 3, 4), {}, 0, 0, 0, false, 0},
        {"parallelism, same side", Parallelism, Through(0, 0, 10, 1), Through(0, -5, 10, -5), 0, 0, 1, false,
         7},
        {"parallelism, crossing the datum", Parallelism, Through(0, 1, 10, -1), Through(0, 0, 10, 0), 0, 0, 2,
         false, 7},
        {"parallelism with a zone", Parallelism, Through(0, 0, 10, 1), Through(0, -5, 10, -5), 0, 2.5, 1,
         false, 0},
        {"parallelism, one end in the band", Parallelism, band, Through(0, 0, 100, 1e-5), 0, 0, 4.5e-3, false,
         7},
        {"parallelism to a datum without extent", Parallelism, Through(0, 0, 10, 1), Through(2, 2, 2, 2), 0,
         0, 0, false, 7},
        {"angularity 90, on the reference", Angularity, Through(5, 0, 5, 10), Through(0, 0, 10, 0), 90, 0, 0,
         false, 7},
        {"angularity 90", Angularity, Through(5, 0, 6, 10), Through(0, 0, 10, 0), 90, 0, 1, false, 7},
        {"angularity 90, datum given backward", Angularity, Through(5, 0, 6, 10), Through(10, 0, 0, 0), 90, 0,
         1, false, 7},
        {"angularity with a zone", Angularity, Through(5, 0, 6, 10), Through(0, 0, 10, 0), 90, 0.5, 1, true,
         0.5},
        {"perpendicularity", Perpendicularity, Through(2, 1, 3, 5), Through(0, 0, 10, 0), 0, 0, 1, false, 7},
        {"perpendicularity with a zone", Perpendicularity, Through(2, 1, 3, 5), Through(0, 0, 10, 0), 0, 0.5,
         1, true, 0.5},
        {"perpendicularity, start on the datum", Perpendicularity, Through(5, 0, 8, 3), Through(0, 0, 10, 0),
         0, 0, 0, false, 7},
        {"perpendicularity to a datum nearly horizontal", Perpendicularity, Through(120, 20.5, 120.5, 40),
         Through(0, 0, 10, 1e-10), 0, 0, 0.5, false, 7},
        {"perpendicularity to a datum without extent", Perpendicularity, Through(2, 1, 3, 5),
         Through(2, 2, 2, 2), 0, 0, 0, false, 7},
    };
    // Indexed by Kind, so the order has to match the enum above.
    const int records[] = {TLine::StraightnessRecord, TLine::ParallelismRecord, TLine::AngularityRecord,
                           TLine::PerpendicularityRecord};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Evaluation changes the line and the record points at the datum, so both are copied out
        // of the constant table and live through the iteration.
        TLine line = c.line;
        TLine datum = c.datum;
        auto& record = line.Tolerances[static_cast<std::size_t>(records[c.kind])];
        record.OutOfTolerance = true; // cleared: without a zone there is no verdict
        record.Excess = 7;
        record.UpperSet = c.tolerance != 0;
        record.UpperTol = c.tolerance;
        record.Datum = &datum;
        record.HasDatum = true;
        // This pi is short by about 9e-11; at a quarter turn over a length of 10 that shifts an
        // end by 4.5e-10, still within the 1e-9 allowed below.
        record.Angle = c.angleDegrees * 3.1415926535 / 180;
        record.AngleSet = true;
        switch (c.kind) {
        case Straightness:
            line.EvaluateStraightness();
            break;
        case Parallelism:
            line.EvaluateParallelism();
            break;
        case Angularity:
            line.EvaluateAngularity();
            break;
        case Perpendicularity:
            line.EvaluatePerpendicularity();
            break;
        }
        EXPECT_NEAR(record.Nominal, c.value, 1e-9);
        // The datum-based kinds mark their value as set, even when a datum without extent gives 0;
        // straightness does not.
        EXPECT_EQ(record.NominalSet, c.kind != Straightness);
        EXPECT_EQ(record.OutOfTolerance, c.out);
        // Without a zone the datum-based kinds leave the planted 7, whereas straightness clears
        // the excess to 0.
        EXPECT_NEAR(record.Excess, c.excess, 1e-9);
    }
}

TEST(LineTolerance, TheAngularReferenceIsTheDatumTurnedAboutItsLeftEnd) {
    TLine line;
    auto& record = line.Tolerances[TLine::AngularityRecord];
    record.Angle = std::numbers::pi / 2;
    // Given from right to left, so turning about StartPoint would put the reference at X 10. The
    // pivot has to be the left end (0, 0), and a quarter turn then takes the other end to (0, 10).
    const TLine datum = Through(10, 0, 0, 0);
    line.BuildAngularReference(&datum);
    const auto* reference = dynamic_cast<const TLine*>(record.Reference.get());
    ASSERT_NE(reference, nullptr);
    EXPECT_TRUE(record.ReferencePresent);
    EXPECT_EQ(reference->StartPoint.GlobalX, 0.0);
    EXPECT_NEAR(reference->EndPoint.GlobalX, 0.0, 1e-12);
    EXPECT_NEAR(reference->EndPoint.GlobalY, 10.0, 1e-12);
    EXPECT_EQ(reference->Length, 10.0);
}

TEST(LineTolerance, DatumsThatAreNotLinesChangeNothing) {
    TLine line = Through(0, 0, 10, 1);
    TPoint2D point = At(0, -5);
    // Walks the record indices from parallelism to perpendicularity; the planted 3 and 4 reveal a
    // write to either field.
    for (int r = TLine::ParallelismRecord; r <= TLine::PerpendicularityRecord; ++r) {
        auto& record = line.Tolerances[static_cast<std::size_t>(r)];
        record.Nominal = 3;
        record.Excess = 4;
        record.Datum = &point;
        record.Angle = 1;
    }
    line.EvaluateParallelism();
    line.EvaluateAngularity();
    line.EvaluatePerpendicularity();
    for (int r = TLine::ParallelismRecord; r <= TLine::PerpendicularityRecord; ++r) {
        const auto& record = line.Tolerances[static_cast<std::size_t>(r)];
        EXPECT_EQ(record.Nominal, 3);
        EXPECT_EQ(record.Excess, 4);
        EXPECT_FALSE(record.NominalSet);
    }
    EXPECT_EQ(line.Tolerances[TLine::AngularityRecord].Reference, nullptr);
}

TEST(LineTolerance, AValueBeyondTheNumberRangeLeavesTheRecordAsItWas) {
    // Ends 1.4e308 on either side of the datum: their distances are finite, the band is not.
    TLine line = Through(1e308, -1e308, -1e308, 1e308);
    TLine datum = Through(0, 0, 1, 1);
    auto& record = line.Tolerances[TLine::ParallelismRecord];
    record.Nominal = 3;
    record.Datum = &datum;
    // Each distance is about 1.4e308, but on opposite sides they add up to 2.8e308, above the
    // largest double of about 1.8e308. The infinite result has to be dropped.
    line.EvaluateParallelism();
    EXPECT_EQ(record.Nominal, 3);
    EXPECT_FALSE(record.NominalSet);
}

TEST(LineTolerance, IsForward) {
    struct Case {
        const char* what;
        TLine segment;
        const TLine* reference;
        bool forward;
    };
    const TLine rising = Through(0, 0, 100, 1e-5);
    const TLine risingBackward = Through(100, 1e-5, 0, 0);
    const TLine flat = Through(0, 0, 10, 0);
    const TLine upright = Through(3, 10, 3, 0);
    // Segments from a point to its foot on the reference.
    auto toFoot = [](double x, double y, const TLine& reference) {
        // Compute makes the segment from the point to its foot; the cast copies just the TLine
        // part, which is what the table stores.
        TPointLineDis segment;
        segment.Compute(At(x, y), reference);
        return static_cast<TLine>(segment);
    };
    // Without a reference a segment is forward when its start has the larger X or, with X equal
    // within 1e-10, the larger Y. A point 5 above the rising line has its foot 5e-7 further right,
    // so the answer is false. At 5e-4 above, the shift is 5e-11 and the rule by Y would say true;
    // passing the reference keeps it false.
    const std::vector<Case> cases{
        {"start at larger X", Through(5, 0, 1, 0), nullptr, true},
        {"start at smaller X", Through(1, 0, 5, 0), nullptr, false},
        {"equal X, start higher", Through(2, 3, 2, 1), nullptr, true},
        {"equal ends", Through(2, 3, 2, 3), nullptr, false},
        {"X within 1e-10, start lower", Through(2 + 5e-11, 1, 2, 3), nullptr, false},
        // Against a reference: one answer for each side, also within the 1e-10 band.
        {"above a rising line, far", toFoot(50, 5, rising), &rising, false},
        {"above a rising line, within the band", toFoot(50, 5e-4, rising), &rising, false},
        {"below a rising line, within the band", toFoot(50, -5e-4, rising), &rising, true},
        {"below a rising line, far", toFoot(50, -5, rising), &rising, true},
        {"above, the reference given backward", toFoot(50, 5e-4, risingBackward), &risingBackward, false},
        {"above a horizontal line", toFoot(4, 2, flat), &flat, true},
        {"below a horizontal line", toFoot(4, -2, flat), &flat, false},
        {"right of a vertical line", toFoot(5, 2, upright), &upright, true},
        {"left of a vertical line", toFoot(1, 2, upright), &upright, false},
        {"on the line", toFoot(4, 0, flat), &flat, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.reference ? c.segment.IsForward(*c.reference) : c.segment.IsForward(), c.forward);
        // Outside the band the cross product agrees with the rule by X.
        if (c.reference && std::abs(c.segment.StartPoint.GlobalX - c.segment.EndPoint.GlobalX) >= 1e-10) {
            EXPECT_EQ(c.segment.IsForward(*c.reference), c.segment.IsForward());
        }
    }
}

TEST(LineTolerance, EvaluatingAllRecordsFollowsTheDatumIndex) {
    // The excess is formed from rounded values, so the decimals matter: the length is the root of
    // 101, 10.04988, which becomes 10.050 and exceeds 10 + 0.01 by 0.040. Unrounded it would be
    // 0.03988.
    MessageTable().NumberFormat = "0.000";
    std::vector<std::unique_ptr<TElement>> elements;
    elements.push_back(std::make_unique<TLine>(Through(0, 5, 10, 5)));
    elements.push_back(std::make_unique<TPoint2D>());
    elements.push_back(std::make_unique<TLine>(Through(0, -5, 10, -5)));

    TLine line = Through(0, 0, 10, 1);
    TGrid grid;
    line.GlobalToLocal(&grid);
    auto& length = line.Tolerances[TLine::LengthRecord];
    length.NominalSet = true;
    length.Nominal = 10;
    length.UpperSet = true;
    length.UpperTol = 0.01;
    auto& parallelism = line.Tolerances[TLine::ParallelismRecord];
    parallelism.HasDatum = true;
    parallelism.DatumIndex = 2;
    auto& perpendicularity = line.Tolerances[TLine::PerpendicularityRecord];
    perpendicularity.HasDatum = true;
    perpendicularity.DatumIndex = 3; // deleted since
    // Index 3 equals the list size, so it lies past the last element. This pointer to a valid line
    // has to be replaced by null rather than used.
    perpendicularity.Datum = elements[0].get();
    perpendicularity.Nominal = 8;

    line.EvaluateTolerances(elements);
    EXPECT_TRUE(length.OutOfTolerance);
    EXPECT_NEAR(length.Excess, 0.04, 1e-6);
    // The value alone would not tell the datums apart: the ends lie 5 and 6 from the line at Y -5,
    // and 5 and 4 from the one at Y 5, a band of 1 either way.
    EXPECT_EQ(parallelism.Datum, elements[2].get());
    EXPECT_NEAR(parallelism.Nominal, 1.0, 1e-12);
    EXPECT_EQ(line.Tolerances[TLine::StraightnessRecord].Nominal, 0.0);
    EXPECT_EQ(perpendicularity.Datum, nullptr);
    EXPECT_EQ(perpendicularity.Nominal, 8);
    EXPECT_FALSE(perpendicularity.NominalSet);
}

TEST(LineTolerance, DefaultNominalsFollowTheValuesUntilOneIsEntered) {
    TLine line = Through(1, 2, 4, 6);
    line.Tolerances[TLine::StartXRecord].NominalSet = true;
    line.Tolerances[TLine::StartXRecord].Nominal = 0.5;
    // Not marked as entered, yet it has to stay: converting positions refreshes the coordinate and
    // length defaults, not this one.
    line.Tolerances[TLine::ParallelismRecord].Nominal = 9;
    line.WriteRecords(); // default nominals are kept in written records
    TGrid grid;
    // The default grid neither shifts nor turns, so local equals global, and the differences 3 and
    // 4 give the length 5.
    line.GlobalToLocal(&grid);
    EXPECT_EQ(line.Tolerances[TLine::EndYRecord].Nominal, 6.0);
    EXPECT_EQ(line.Tolerances[TLine::EndXRecord].Nominal, 4.0);
    EXPECT_EQ(line.Tolerances[TLine::LengthRecord].Nominal, 5.0);
    EXPECT_EQ(line.Tolerances[TLine::DeltaYRecord].Nominal, 4.0);
    // Filling in a default does not mark it as entered; otherwise it would stop following the
    // value.
    EXPECT_FALSE(line.Tolerances[TLine::EndYRecord].NominalSet);
    EXPECT_EQ(line.Tolerances[TLine::StartXRecord].Nominal, 0.5);
    EXPECT_EQ(line.Tolerances[TLine::ParallelismRecord].Nominal, 9);
}

} // namespace
