#pragma once
// The measured depth: the height difference between two stage positions, kept as a line from the
// first position to the second in the XY plane with the two heights and one output quantity.

#include "line.h"
#include "tolerance.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class TDepth : public TLine {
public:
    // Output-quantity flag of the depth's result row.
    static constexpr int OutputFlag = 78;
    static constexpr const char* QuantityName = "Depth_Depth";

    // Z of the first and the second position; the creator writes them, then calls UpdateDepth.
    double FirstHeight = 0.0;
    double SecondHeight = 0.0;
    // |SecondHeight - FirstHeight| as of the last UpdateDepth.
    double Depth = 0.0;
    TStandardValue_Tolerance DepthTolerance;

    TDepth();
    TDepth(const TDepth& other);
    // The line part as a line assigns it, then the name, heights, depth, record and checked flag.
    TDepth& operator=(const TDepth& other);
    ~TDepth() override;

    void UpdateDepth();
    using TLine::AssignTolerances;
    // The depth record only.
    void AssignTolerances(const TDepth& other);

    std::unique_ptr<TElement> Create() const override;
    // The line's records and the depth record, a length.
    void ForEachRecord(const TRecordVisitor& visit) override;
    // The line's records, then the depth record against the depth.
    void EvaluateTolerances(const std::vector<std::unique_ptr<TElement>>& elements) override;
    void ToInch() override;
    void ToMillimetre() override;
    // The line's text form, the heights and depth, the depth record and the element number again.
    void Write(std::ostream& out) const override;
    // On a fault the stream fails and the depth is left as it was.
    void Read(std::istream& in) override;
    void AddTreeNode(TCanvas* canvas, TTreeView* first, TTreeView* second, std::vector<TTreeNode*>& nodes,
                     int index) override;
    void FillResultGrid(TGrid* grid, TStringGrid* table, TControl* caption, int index,
                        const OutputQuantityFlags& flags) override;
    // The line's; the depth record's nominal follows the depth while none is entered.
    void GlobalToLocal(TGrid* grid) override;
    // The depth record's nominal follows the depth until one is entered; the line records get
    // none.
    void FollowNominals() override;
};
