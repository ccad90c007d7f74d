#pragma once
// The two-line input of the crossing, width and central line tools: each line is a picked line
// (a line, a regression line, or the nearer line of a parallel pair) or made from two points.
// Every click runs the line step, the point step and the completion; a completion hands the two
// lines over with the tool already back at its start.

#include "picking.h"

#include <array>

class TLinePairInput {
public:
    // The flags in their order: first and second line made from points, first and second line
    // picked.
    enum : std::size_t { kFirstMade, kSecondMade, kFirstPicked, kSecondPicked };
    enum class TKind { None, PickedAndMade, BothPicked, BothMade };
    // The two lines of a completion, the picked one first when one was picked.
    struct TPair {
        TKind Kind = TKind::None;
        TLine* First = nullptr;
        TLine* Second = nullptr;
    };
    struct TOptions {
        // A picked line starts at its end nearer to the click.
        bool OrientToClick = false;
        // Lines made from points are built into these instead of being appended to the part.
        std::array<TLine*, 2> Holders{};
    };

    TLinePairInput(const TPicking& pick, std::array<bool, 4>& flags, TLine& kept1, TLine& kept2,
                   const TOptions& options)
        : pick_(pick), set_(pick.Set()), flags_(flags), kept1_(kept1), kept2_(kept2), options_(options) {}

    TPair Take();

private:
    void TakePickedLine();
    void TakePoints();
    TPair Complete();
    // The line made from points for input slot: its holder, or the element made, while listed.
    TLine* MadeLine(std::size_t slot) const;

    const TPicking& pick_;
    TGeometricSet& set_;
    std::array<bool, 4>& flags_;
    TLine& kept1_;
    TLine& kept2_;
    TOptions options_;
};
