// The records an element keeps apart until one is written: an unwritten block reads as empty
// records and stays unwritten through what only reads or follows it, copies and assignments carry
// the records as the records themselves do, and references to a written record stay valid.

#include "line.h"
#include "point2d.h"
#include "testelement.h"

#include <gtest/gtest.h>

#include <locale>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string Text(const TElement& element) {
    std::ostringstream out;
    out.precision(12);
    element.Write(out);
    return out.str();
}

TLine WithTolerance() {
    TLine line = TLine::Between(0, 0, 10, 0);
    TStandardValue_Tolerance& record = line.Tolerances[TLine::LengthRecord];
    record.UpperSet = true;
    record.UpperTol = 0.05;
    return line;
}

TEST(RecordBlock, AnUnwrittenRecordReadsAsTheEmptyRecord) {
    TLine line = TLine::Between(0, 0, 10, 0);
    for (const TStandardValue_Tolerance& record : std::as_const(line).Tolerances)
        EXPECT_TRUE(record.IsEmpty());
    EXPECT_EQ(&std::as_const(line).Tolerances[0], &std::as_const(line).Tolerances[1])
        << "one shared empty record";

    // Reading, drawing-side conversions and the unit switch write nothing.
    line.GlobalToLocal(nullptr);
    line.SwitchUnit(true);
    line.SwitchUnit(false);
    EXPECT_FALSE(line.Tolerances.IsWritten());
    EXPECT_FALSE(line.StartPoint.Records().IsWritten());
    const std::string unwritten = Text(line);

    // Records are written one by one.
    line.Tolerances[TLine::StartXRecord].NominalSet = true;
    EXPECT_TRUE(line.Tolerances.IsWritten(TLine::StartXRecord));
    EXPECT_FALSE(line.Tolerances.IsWritten(TLine::LengthRecord));
    line.Tolerances[TLine::StartXRecord].NominalSet = false;

    // Written records hold the same text as unwritten ones until they hold something.
    line.WriteRecords();
    EXPECT_TRUE(line.Tolerances.IsWritten());
    EXPECT_EQ(Text(line), unwritten);
    // From then on the nominals never entered follow the values, as the result table shows them.
    line.UpdateLengthAndDeltas();
    line.GlobalToLocal(nullptr);
    EXPECT_EQ(line.Tolerances[TLine::LengthRecord].Nominal, 10);
    EXPECT_FALSE(line.StartPoint.Records().IsWritten()) << "the line's own points keep theirs unwritten";

    // Asked for explicitly, the defaults write the block.
    TPoint2D point;
    point.LocalX = 3;
    point.DefaultNominals();
    EXPECT_TRUE(point.Records().IsWritten());
    EXPECT_EQ(point.XTolerance().Nominal, 3);
}

TEST(RecordBlock, CopiesAndAssignmentsCarryTheRecordsAsTheRecordsDo) {
    TTestMark datum;
    TLine source = WithTolerance();
    source.Tolerances[TLine::ParallelismRecord].Datum = &datum;
    const TLine plain = TLine::Between(1, 1, 2, 2);

    const TLine copy(source);
    EXPECT_TRUE(copy.Tolerances.IsWritten());
    EXPECT_EQ(copy.Tolerances[TLine::LengthRecord].UpperTol, 0.05);
    EXPECT_EQ(copy.Tolerances[TLine::ParallelismRecord].Datum, nullptr);
    EXPECT_EQ(Text(copy), Text(source));
    EXPECT_FALSE(TLine(plain).Tolerances.IsWritten());

    // A block written but holding only empty records gives copies none.
    TLine emptied = WithTolerance();
    emptied.Tolerances[TLine::LengthRecord].Clear();
    EXPECT_FALSE(TLine(emptied).Tolerances.IsWritten());

    // Assigned over, a written block keeps its place and its records their own pointers.
    TLine target = WithTolerance();
    TStandardValue_Tolerance& kept = target.Tolerances[TLine::AngularityRecord];
    kept.Reference = std::make_unique<TTestMark>();
    const TElement* own = kept.Reference.get();
    target = plain;
    EXPECT_EQ(&target.Tolerances[TLine::AngularityRecord], &kept);
    EXPECT_EQ(kept.Reference.get(), own);
    EXPECT_FALSE(target.Tolerances[TLine::LengthRecord].UpperSet);
    EXPECT_EQ(Text(target), Text(plain));

    // An unwritten block takes only records that hold something.
    TLine fresh = TLine::Between(1, 1, 2, 2);
    fresh.AssignTolerances(plain);
    EXPECT_FALSE(fresh.Tolerances.IsWritten());
    fresh.AssignTolerances(source);
    EXPECT_EQ(fresh.Tolerances[TLine::LengthRecord].UpperTol, 0.05);

    TPoint2D point, marked;
    marked.XTolerance().NominalSet = true;
    marked.XTolerance().Nominal = 1.5;
    point.Assign(marked);
    EXPECT_EQ(point.XTolerance().Nominal, 1.5);
    point = TPoint2D();
    EXPECT_FALSE(point.XTolerance().NominalSet);
}

TEST(RecordBlock, AReferenceToARecordStaysValid) {
    TLine line = TLine::Between(0, 0, 10, 0);
    TStandardValue_Tolerance& record = line.Tolerances[TLine::StraightnessRecord];
    record.UpperSet = true;
    record.UpperTol = 0.01;
    line = TLine::Between(5, 5, 6, 6);
    line.Assign(WithTolerance());
    line.SwitchUnit(true);
    EXPECT_EQ(&line.Tolerances[TLine::StraightnessRecord], &record);
    EXPECT_FALSE(record.UpperSet); // as assigned
    bool visited = false;
    line.ForEachRecord(
        [&](TStandardValue_Tolerance& r, TElement::TRecordDimension) { visited |= &r == &record; });
    EXPECT_TRUE(visited);
    line.EvaluateTolerances({});
    EXPECT_EQ(&line.Tolerances[TLine::StraightnessRecord], &record);
}

// However the records come to be written, each keeps its own number, value and place, up to the
// last number a block can hold; copies carry them record for record.
TEST(RecordBlock, RecordsWrittenInAnyOrderKeepTheirNumbersAndPlaces) {
    TRecordBlock<64> block;
    std::vector<std::pair<std::size_t, TStandardValue_Tolerance*>> written;
    for (std::size_t k : {40u, 3u, 63u, 0u, 41u, 17u, 39u, 1u, 62u}) {
        TStandardValue_Tolerance& record = block[k];
        record.Nominal = static_cast<double>(k) + 0.5;
        written.emplace_back(k, &record);
        for (const auto& [number, place] : written) {
            EXPECT_TRUE(block.IsWritten(number));
            EXPECT_EQ(&block[number], place);
            EXPECT_EQ(std::as_const(block)[number].Nominal, static_cast<double>(number) + 0.5);
        }
    }
    std::size_t unwritten = 0;
    for (std::size_t k = 0; k < block.size(); ++k)
        if (!block.IsWritten(k)) {
            ++unwritten;
            EXPECT_TRUE(std::as_const(block)[k].IsEmpty());
        }
    EXPECT_EQ(unwritten, 64u - written.size());

    const TRecordBlock<64> copy = block;
    for (std::size_t k = 0; k < block.size(); ++k) {
        EXPECT_EQ(copy.IsWritten(k), block.IsWritten(k)) << k;
        EXPECT_EQ(copy[k].Nominal, std::as_const(block)[k].Nominal) << k;
    }
}

TEST(RecordBlock, WhatATextHoldsIsReadIntoTheBlockExactly) {
    // A deviation of -0 reads and writes as it stands; a text of empty records writes no block.
    TPoint2D blank;
    std::string text = Text(blank);
    TPoint2D read;
    std::istringstream plain(text);
    plain.imbue(std::locale::classic());
    read.Read(plain);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(read.Records().IsWritten());

    TLine line;
    const std::string lineText = Text(TLine::Between(0, 0, 3, 4));
    std::istringstream lineIn(lineText);
    lineIn.imbue(std::locale::classic());
    line.Read(lineIn);
    ASSERT_TRUE(lineIn);
    for (std::size_t k = 0; k < TLine::RecordCount; ++k)
        EXPECT_FALSE(line.Tolerances.IsWritten(k)) << k;
    EXPECT_EQ(Text(line), lineText);

    TLine judged = TLine::Between(1.0 / 3, 2, 40, 2.5);
    judged.EvaluateTolerances({});
    const std::string judgedText = Text(judged);
    std::istringstream judgedIn(judgedText);
    judgedIn.imbue(std::locale::classic());
    TLine again;
    again.Read(judgedIn);
    for (std::size_t k = 0; k < TLine::RecordCount; ++k)
        EXPECT_FALSE(again.Tolerances.IsWritten(k)) << k << judgedText;

    // The X record's deviation: after the name, X, Y and the record's four flags.
    std::size_t at = 0;
    for (int line = 0; line < 7; ++line)
        at = text.find('\n', at) + 1;
    text.replace(at, 1, "-0");
    std::istringstream negative(text);
    negative.imbue(std::locale::classic());
    read.Read(negative);
    ASSERT_TRUE(negative);
    EXPECT_TRUE(read.Records().IsWritten());
    EXPECT_EQ(Text(read), text);
}

TEST(RecordBlock, APointKeepsTheTypeNameItWasReadWith) {
    std::string text = Text(TPoint2D());
    text.replace(0, 7, "Marker");
    TPoint2D read;
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    read.Read(in);
    ASSERT_TRUE(in);
    EXPECT_EQ(read.GetName(), "Marker");
    EXPECT_EQ(Text(read), text);
    TPoint2D copy = read;
    EXPECT_EQ(copy.GetName(), "Point2D"); // a copy is a point, as Assign makes it
    copy.Name = read.Name;
    EXPECT_EQ(copy.GetName(), "Marker");
}

} // namespace
