// Posting the value of an SPC step's quantity to its item, and publishing posted values.

#include "spcposting.h"
#include "autoinspection.h"

#include "formatfloat.h"
#include "geometricset.h"
#include "spcseam.h"
#include "spcstatistic.h"
#include "units.h"
#include "waitservices.h"

#include <algorithm>
#include <locale>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>

namespace {

using TPostOperation = void (TGeometricSet::*)(int, int, std::string);

// The quantity names in comparison order, each group with the set's post operation for its
// class. Four names reach an operation that has no value for them and post nothing.
struct TPostGroup {
    // The views point at string literals, which live as long as the program, so the table holds no
    // copies of the names.
    std::vector<std::string_view> Names;
    TPostOperation Post;
};

// Built once, on the first call, and handed out by reference after that. A quantity name has to
// stand under the operation of its own element class, since the group it is found in alone decides
// which operation reads it.
const std::vector<TPostGroup>& PostGroups() {
    static const std::vector<TPostGroup> groups = {
        {{"Point2D_X", "Point2D_Y", "Point2D_SVT_PositionRFS"}, &TGeometricSet::PostPoint2DQuantity},
        {{"Line_Length", "Line_SX", "Line_SY", "Line_EX", "Line_EY", "Line_DeltaX", "Line_DeltaY",
          "Line_SVT_Straightness", "Line_SVT_Parallelism", "Line_SVT_Angularity", "Line_SVT_Perpendicularity"},
         &TGeometricSet::PostLineQuantity},
        {{"Circle_CX", "Circle_CY", "Circle_Diameter", "Circle_Radius", "Circle_MaxRadius", "Circle_MinRadius",
          "Circle_Area", "Circle_SVT_PositionRFS", "Circle_SVT_TrueCircle", "Circle_SVT_Concentricity"},
         &TGeometricSet::PostCircleQuantity},
        {{"Rectangle_WIDTH", "Rectangle_HEIGHT"}, &TGeometricSet::PostRectangleQuantity},
        {{"Ellipse_CX", "Ellipse_CY", "Ellipse_MA", "Ellipse_MB", "Ellipse_Area", "Ellipse_SVT_PositionRFS"},
         &TGeometricSet::PostEllipseQuantity},
        {{"TwoLineCrossPoint_X", "TwoLineCrossPoint_Y", "TwoLineCrossPoint_Angle", "TwoLineCrossPoint_AuxAngle",
          "TwoLineCrossPoint_AnotherAuxAngle", "TwoLineCrossPoint_SVT_PositionRFS"},
         &TGeometricSet::PostTwoLineCrossPointQuantity},
        {{"RegressionLine_Length", "RegressionLine_SX", "RegressionLine_SY", "RegressionLine_EX",
          "RegressionLine_EY", "RegressionLine_DeltaX", "RegressionLine_DeltaY", "RegressionLine_AveragecShift",
          "RegressionLine_MaxShift", "RegressionLine_MinShift", "RegressionLine_SVT_Straightness",
          "RegressionLine_SVT_Parallelism", "RegressionLine_SVT_Angularity", "RegressionLine_SVT_Perpendicularity"},
         &TGeometricSet::PostRegressionLineQuantity},
        {{"Arc_CX", "Arc_CY", "Arc_Diameter", "Arc_Radius", "Arc_StartAngle", "Arc_EndAngle", "Arc_ArcAngle",
          "Arc_ArcLength", "Arc_SVT_PositionRFS"},
         &TGeometricSet::PostArcQuantity},
        {{"ParallelLine_FLLength", "ParallelLine_FLSX", "ParallelLine_FLSY", "ParallelLine_FLEX",
          "ParallelLine_FLEY", "ParallelLine_FLDeltaX", "ParallelLine_FLDeltaY", "ParallelLine_SLLength",
          "ParallelLine_SLSX", "ParallelLine_SLSY", "ParallelLine_SLEX", "ParallelLine_SLEY",
          "ParallelLine_SLDeltaX", "ParallelLine_SLDeltaY", "ParallelLine_AverageLength", "ParallelLine_MaxLength",
          "ParallelLine_MinLength", "ParallelLine_Angle", "ParallelLine_AuxAngle", "ParallelLine_AnotherAuxAngle"},
         &TGeometricSet::PostParallelLineQuantity},
        {{"Depth_Depth"}, &TGeometricSet::PostDepthQuantity},
    };
    return groups;
}

// Names match exactly, case included, and the first match wins. An unknown name gives null, which
// PostSpcValue takes as nothing to post.
TPostOperation PostOperationFor(const std::string& name) {
    for (const TPostGroup& group : PostGroups())
        for (std::string_view candidate : group.Names)
            if (candidate == name) return group.Post;
    return nullptr;
}

// The quantities of the table that are no lengths, as the elements' records say: the angles
// (shown in degrees) and the areas.
constexpr std::string_view kAngleQuantities[] = {
    "TwoLineCrossPoint_Angle",
    "TwoLineCrossPoint_AuxAngle",
    "TwoLineCrossPoint_AnotherAuxAngle",
    "Arc_StartAngle",
    "Arc_EndAngle",
    "Arc_ArcAngle",
    "ParallelLine_Angle",
    "ParallelLine_AuxAngle",
    "ParallelLine_AnotherAuxAngle",
};
constexpr std::string_view kAreaQuantities[] = {"Circle_Area", "Ellipse_Area"};

// The list index of an element number counted from 1; -1 names no element.
int ElementIndexOf(std::int32_t number) {
    // Number 1 is list index 0; 0 and negative numbers both become -1, so no negative index other
    // than -1 is passed on.
    return number > 0 ? number - 1 : -1;
}

// The SPC seam in place while a post operation reads its value: it keeps the value instead of
// adding it, so that the value reaches its item only in the item's unit, while the post
// operations stay the one reading of each name (its class test included).
class TValueCatch final : public TSpcSeam {
public:
    // Stays empty when the operation adds no value, which is how a name without a value, or an
    // element that does not fit it, is told from a measured 0.
    std::optional<double> Value;
    // One item, so that the item index 0 that ReadPostedValue passes is in range.
    int ItemCount() const override { return 1; }
    bool AddValue(int, double value) override {
        Value = value;
        return false;
    }
    void ShowAnalysis(int) override {}
    void ShowDataGrid() override {}
    void ShowItemRow(int) override {}
};

// The value the post operation reads for the element, posted nowhere.
std::optional<double> ReadPostedValue(TGeometricSet& set, TPostOperation post, int element,
                                      const std::string& name) {
    // Declared before the guard below, so it is destroyed after it: the set has its own seam back
    // before this one goes out of existence.
    TValueCatch caught;
    // Puts the set's seam and publisher back on every way out, an exception included. The
    // publisher is taken off as well, so that reading a value cannot publish it in the part's
    // unit.
    struct TRestore {
        TGeometricSet& Set;
        TSpcSeam* Items;
        TQuantityPublisher* Publisher;
        ~TRestore() {
            Set.SpcItems = Items;
            Set.Publisher = Publisher;
        }
    } restore{set, std::exchange(set.SpcItems, &caught), std::exchange(set.Publisher, nullptr)};
    (set.*post)(element, 0, name);
    return caught.Value;
}

} // namespace

// The power of the length unit in a quantity: 0 for angles, 2 for areas, 1 for everything else. A
// name in neither table counts as a length, so a new angle or area quantity must be entered there
// or it is scaled wrongly.
int SpcQuantityLengthPower(std::string_view quantityName) {
    const auto named = [quantityName](std::string_view name) { return name == quantityName; };
    if (std::any_of(std::begin(kAngleQuantities), std::end(kAngleQuantities), named)) return 0;
    if (std::any_of(std::begin(kAreaQuantities), std::end(kAreaQuantities), named)) return 2;
    return 1;
}

// A length takes the scale once, an area its square, an angle none. From millimetres to an inch
// item, a diameter of 25.4 becomes 1 and an area of 645.16 becomes 1, while an angle of 90 stays
// 90.
double SpcValueInItemUnit(double value, std::string_view quantityName, bool partInch, bool itemInch) {
    if (partInch == itemInch) return value;
    const TUnitScale scale = TUnitScale::Switch(itemInch);
    switch (SpcQuantityLengthPower(quantityName)) {
    case 0:
        return value;
    case 2:
        return scale.Squared()(value);
    default:
        return scale(value);
    }
}

TSpcStatistic SpcItemInUnit(const TSpcStatistic& item, bool inch) {
    if (item.InchUnits == inch) return item;
    // Limits, nominal, tolerances and measured values all go through the same conversion, so they
    // keep their relation to each other.
    const auto convert = [&](double value) {
        return SpcValueInItemUnit(value, item.QuantityName, item.InchUnits, inch);
    };
    TSpcStatistic converted;
    converted.ItemName = item.ItemName;
    converted.QuantityName = item.QuantityName;
    converted.SubgroupSize = item.SubgroupSize;
    converted.ElementNumber = item.ElementNumber;
    converted.InchUnits = inch;
    converted.Nominal = convert(item.Nominal);
    converted.UpperLimit = convert(item.UpperLimit);
    converted.LowerLimit = convert(item.LowerLimit);
    converted.UpperTolerance = convert(item.UpperTolerance);
    converted.LowerTolerance = convert(item.LowerTolerance);
    // The closed subgroups are read as one run of doubles starting at the first record: 4 records
    // of 5 values give 20. With no subgroup the count is 0 and the null pointer below is never
    // read.
    const std::size_t stored = item.Subgroups.size() * static_cast<std::size_t>(item.Subgroups.RecordSize());
    const double* first = item.Subgroups.empty() ? nullptr : item.Subgroups.ValuesOf(0);
    for (std::size_t i = 0; i < stored; ++i)
        converted.AddValue(convert(first[i]));
    // The values of the subgroup still open follow the closed ones, which keeps the order of
    // measurement. The clamp keeps a count out of range from reading outside the array.
    for (int i = 0; i < std::clamp(item.OpenCount, 0, SpcMaxSize); ++i)
        converted.AddValue(convert(item.Values[i]));
    return converted;
}

// Items are found by name, not by a stored index; with duplicate names the first one gets the
// value. No set, no seam or no such item all give -1.
int TAutoInspection::SpcItemOf(const TAutoMethodInspection& step) const {
    const TSpcSeam* items = MeasuringSet ? MeasuringSet->SpcItems : nullptr;
    if (!items) return -1;
    for (int i = 0; i < items->ItemCount(); ++i)
        if (const TSpcStatistic* item = items->ItemRecord(i); item && item->ItemName == step.Spc.ItemName)
            return i;
    return -1;
}

// False means that nothing was posted: an unknown quantity, no such item, or no value for the
// element. An item index of 0 or more also proves that the set and its seam exist, so they are
// used below without another test.
bool TAutoInspection::PostSpcValue(const TAutoMethodInspection& step) {
    const std::string& name = step.Spc.QuantityName;
    const TPostOperation post = PostOperationFor(name);
    const int item = SpcItemOf(step);
    if (!post || item < 0) return false;
    const std::optional<double> value =
        ReadPostedValue(*MeasuringSet, post, ElementIndexOf(step.Spc.ElementNumber), name);
    if (!value) return false;
    // The set has its own seam back by now, so this is the real item's record and not the catching
    // seam's.
    const bool itemInch = MeasuringSet->SpcItems->ItemRecord(item)->InchUnits;
    MeasuringSet->PostQuantityValue(item,
                                    SpcValueInItemUnit(*value, name, MeasuringSet->InchUnits, itemInch));
    return true;
}

// The result tells whether the wait was stopped, not whether a value was posted: a step that posts
// nothing still returns true.
bool TAutoInspection::PostSpcStep(const TAutoMethodInspection& step) {
    tavro::ProgramPause(50);
    PostSpcValue(step);
    if (!DdeOn || waiting_) return true;

    // Nothing acknowledges in this system, so the wait is bounded; a post made by a handler
    // that runs inside it does not wait again.
    waiting_ = true;
    const std::int64_t start = tavro::MonotonicMs();
    bool result = true;
    // Events are handled at least once before the time is checked. A stop is looked at before an
    // acknowledgement, and each flag is cleared as it is taken, so that it cannot end the next
    // step's wait.
    while (true) {
        tavro::HandleEvents();
        if (StopWaiting) {
            StopWaiting = 0;
            result = false;
            break;
        }
        if (DdeAcknowledged) {
            DdeAcknowledged = 0;
            break;
        }
        // Running out of time counts as success; only a stop returns false.
        if (tavro::MonotonicMs() - start >= CompanionWaitMs) break;
    }
    waiting_ = false;
    return result;
}

// An item without a record reaches neither the file nor the link.
void TAutoInspection::PublishValue(int item, double value) {
    const TSpcStatistic* record =
        MeasuringSet && MeasuringSet->SpcItems ? MeasuringSet->SpcItems->ItemRecord(item) : nullptr;
    if (!record) return;
    if (ResultFileOn) {
        std::ostringstream line;
        // Keeps the decimal point and leaves out digit grouping whatever the global locale, so the
        // fields stay separable by spaces.
        line.imbue(std::locale::classic());
        // As the SPC file keeps values: 150.0003 must not come out as 150.
        line.precision(12);
        // The lower tolerance is written with its sign turned, and the deviation comes last: 10.02
        // on a nominal of 10 with both tolerances 0.05 gives 10.02 10 0.05 -0.05 0.02 after the
        // quoted name.
        line << '"' << record->ItemName << '"' << ' ' << value << ' ' << record->Nominal << ' '
             << record->UpperTolerance << ' ' << -record->LowerTolerance << ' ' << value - record->Nominal << " \n";
        // Opened and closed for each value, so the file is not held between postings; binary mode
        // keeps the line end a bare newline on Windows.
        ResultFile.open(ResultFileName, std::ios::out | std::ios::app | std::ios::binary);
        ResultFile << line.str();
        ResultFile.close();
        // Closing does not reset the error state, so a failure here would otherwise stay on the
        // stream.
        ResultFile.clear();
    }
    if (DdeOn && DdeLink) DdeLink->PublishDdeValues(DdeText, record->ItemName, tavro::FormatFloat("0.00000", value));
}
