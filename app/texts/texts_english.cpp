// The English text set.
#include "kdmessage.h"

namespace {
// Sparse pairs of index and text; an index absent here, such as 2063, keeps what the table held
// before.
const TKdText Set[] = {
    {0, "Non Definition Painting Area!!"},
    {1, "Same Input Point!!"},
    {2, "Same Points Exsist in Data Structure!!"},
    {3, "Data Structure Error!!"},
    {8, "No Intersection!!"},
    {9, "Same Line!!"},
    {1000, "Calibration Fail!!"},
};
} // namespace

std::span<const TKdText> EnglishTexts() {
    return Set;
}
