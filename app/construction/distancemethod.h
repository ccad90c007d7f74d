#pragma once
// What the distance tools need of the distance dialog: the kind of distance it is asked for, the
// method chosen, whether the kind's "Set Default" box is ticked, and showing it. The dialog
// implements it; the set holds it (DistanceDialog), null while no dialog is bound.

#include <cstdint>

class TDistanceMethodSeam {
public:
    virtual ~TDistanceMethodSeam() = default;

    // 0 two circles, 1 a circle and a line.
    std::uint8_t DistanceKind = 0;
    // 0 through the centre, 1 across the far sides, 2 across the near sides.
    std::int32_t Solution = 0;

    // The "Set Default" boxes: ticked, the tool takes Solution without showing the dialog.
    virtual bool TwoCircleCbTicked() const = 0;
    virtual bool CircleLineCbTicked() const = 0;
    // Shows the dialog modally; it sets Solution.
    virtual int ShowModal() = 0;
};

class TGeometricSet;

// The distance method of kind's completion: the dialog's choice (shown unless the kind's box is
// ticked), or current when no dialog is bound.
std::int32_t ChooseDistanceMethod(TGeometricSet& set, std::uint8_t kind, std::int32_t current);
