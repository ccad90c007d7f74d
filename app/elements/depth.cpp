/*
 * Adds a height difference with its tolerance record to a line element, and stores, converts and
 * shows them. The overrides for units, records, tolerances and writing run TLine's version first,
 * then treat the depth's own fields. Depth is a stored value, so UpdateDepth must run after the
 * heights are set; judging, nominals and the result row all use what it left.
 */
#include "depth.h"

#include "kdmessage.h"
#include "textio.h"

#include <cmath>
#include <istream>
#include <ostream>

namespace {

// " Height": the depth's label in the tree, the caption and its result row.
constexpr int kDepthText = 2069;

} // namespace

TDepth::TDepth() {
    Name = "Depth";
    PenStyle = psSolid;
    Color = 0xFFFFFF;
}

// Builds a default depth first, so that the assignment below works on a complete object and both
// ways of copying follow one rule.
TDepth::TDepth(const TDepth& other) : TDepth() {
    *this = other;
}

TDepth& TDepth::operator=(const TDepth& other) {
    if (this == &other) return *this;
    Assign(other);
    // Set again after Assign, so the name is right whatever the line part copied.
    Name = "Depth";
    FirstHeight = other.FirstHeight;
    SecondHeight = other.SecondHeight;
    Depth = other.Depth;
    AssignTolerances(other);
    Checked = other.Checked;
    return *this;
}

TDepth::~TDepth() = default;

void TDepth::UpdateDepth() {
    // The order of the positions does not matter: heights 10 and 12.5 give 2.5 either way round.
    Depth = std::abs(SecondHeight - FirstHeight);
}

void TDepth::AssignTolerances(const TDepth& other) {
    DepthTolerance = other.DepthTolerance;
}

std::unique_ptr<TElement> TDepth::Create() const {
    return std::make_unique<TDepth>();
}

void TDepth::EvaluateTolerances(const std::vector<std::unique_ptr<TElement>>& elements) {
    TLine::EvaluateTolerances(elements);
    DepthTolerance.Evaluate(Depth);
}

void TDepth::ForEachRecord(const TRecordVisitor& visit) {
    TLine::ForEachRecord(visit);
    visit(DepthTolerance, rdLength);
}

// Converts the values only. DepthTolerance is scaled by SwitchUnit through ForEachRecord, so
// scaling it here as well would do it twice.
void TDepth::ToInch() {
    TLine::ToInch();
    FirstHeight = MillimetresToInches(FirstHeight);
    SecondHeight = MillimetresToInches(SecondHeight);
    Depth = MillimetresToInches(Depth);
}

void TDepth::ToMillimetre() {
    TLine::ToMillimetre();
    FirstHeight = InchesToMillimetres(FirstHeight);
    SecondHeight = InchesToMillimetres(SecondHeight);
    Depth = InchesToMillimetres(Depth);
}

// Read takes the fields in this same order, so the two must change together.
void TDepth::Write(std::ostream& out) const {
    using tavro::WriteLine;
    TLine::Write(out);
    WriteLine(out, FirstHeight);
    WriteLine(out, SecondHeight);
    WriteLine(out, Depth);
    DepthTolerance.Write(out);
    WriteLine(out, Number);
}

void TDepth::Read(std::istream& in) {
    TextForm text;
    double first = 0.0, second = 0.0, depth = 0.0;
    // Everything is read into locals and stored only after the last number has arrived, so a fault
    // halfway changes no member.
    TStandardValue_Tolerance record = DepthTolerance;
    // Every failed read has already failed the stream.
    if (!ReadText(in, text) || !tavro::ReadNumber(in, first) || !tavro::ReadNumber(in, second) ||
        !tavro::ReadNumber(in, depth))
        return;
    record.Read(in);
    int number = 0;
    if (!in || !tavro::ReadNumber(in, number)) return;
    ApplyText(text);
    FirstHeight = first;
    SecondHeight = second;
    Depth = depth; // as stored, not recomputed
    DepthTolerance = record;
    // The number written last is the one that counts.
    Number = number;
}

void TDepth::AddTreeNode(TCanvas* canvas, TTreeView*, TTreeView* second, std::vector<TTreeNode*>& nodes,
                         int index) {
    DrawNumber(canvas, index);
    AddElementNode(second, nodes, index, MessageTable().Text(kDepthText), 2);
}

void TDepth::FillResultGrid(TGrid* grid, TStringGrid* table, TControl* caption, int index,
                            const OutputQuantityFlags& flags) {
    // Records are written and the nominal brought up to date by GlobalToLocal before SetResultRow
    // reads it; the other way round the row could show an old nominal.
    WriteRecords();
    GlobalToLocal(grid);
    SetResultRows(table, flags, OutputFlag, 1);
    SetResultCaption(caption, index, MessageTable().Text(kDepthText));
    SetResultRow(table, 1, MessageTable().Text(kDepthText), Depth, DepthTolerance);
}

void TDepth::GlobalToLocal(TGrid* grid) {
    TLine::GlobalToLocal(grid); // ends with this class's FollowNominals
}

void TDepth::FollowNominals() {
    DepthTolerance.Follow(Depth);
}
