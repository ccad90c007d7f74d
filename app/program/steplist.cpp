// The step list: one line of text per step, in step order. The main window reads a selected
// line's index as a step index, so every step that can be written gets exactly one line.

#include "autoinspection.h"

#include "kdmessage.h"
#include "listbox.h"

#include <string_view>

namespace {

// Decides what StepLine adds after the label: the element number, the frame number, the picks, or
// the SPC item. None means the step gets no line.
enum class TLineForm { None, Element, Label, Construction, Frame, FrameWithPicks, Spc, Composition };

// The form of a kind's line and its label: a message number, or a fixed text that is the same
// in every language.
struct TKindRow {
    // The defaults describe a kind without a line. When Fixed is set it wins over Message, which
    // is then 0.
    TLineForm Form = TLineForm::None;
    int Message = 0;
    const char* Fixed = nullptr;
};

TKindRow Row(TLineForm form, int message) {
    return {form, message, nullptr};
}

// Neighbouring kinds use neighbouring messages, so the offset in the range is added to the first
// message: kind 8 gives 3055 + 8 - 7 = 3056. The ranges do not overlap, so the order of the tests
// does not matter.
TKindRow KindRow(int kind) {
    using F = TLineForm;
    if (kind >= 1 && kind <= 3) return Row(F::Element, 3050 + kind - 1);
    if (kind == 4) return Row(F::Element, 3162);
    if (kind == 5 || kind == 6) return Row(F::Element, 3053 + kind - 5);
    if (kind >= 7 && kind <= 9) return Row(F::Element, 3055 + kind - 7);
    // Kinds 10 to 12 reuse the messages of 7 to 9, so their lines read the same apart from the
    // numbers.
    if (kind >= 10 && kind <= 12) return Row(F::Element, 3055 + kind - 10);
    if (kind == 13 || kind == 14) return Row(F::Element, 3177 + kind - 13);
    if (kind == 15) return Row(F::Element, 3189);
    if (kind == 16) return Row(F::Element, 3188);
    if (kind >= 17 && kind <= 20) return Row(F::Element, 3050 + kind - 17);
    if (kind == 21) return Row(F::Label, 3086);
    if (kind >= 22 && kind <= 24) return Row(F::Element, 3087 + kind - 22);
    if (kind == 25) return {F::Label, 0, " : [影像 自動矩形量測工具]"};
    if (kind == 26) return Row(F::Element, 3166);
    if (kind == 27) return Row(F::Element, 3090);
    if (kind >= 28 && kind <= 30) return Row(F::Element, 3156 + kind - 28);
    if (kind == 31) return Row(F::Element, 3164);
    if (kind >= 32 && kind <= 34) return Row(F::Construction, 3058 + kind - 32);
    if (kind == 35) return {F::Element, 0, " : [幾何 矩形量測]"};
    if (kind == 36) return Row(F::Element, 3165);
    // Fifteen kinds map to messages 3061 to 3075; a message placed inside that run would shift the
    // labels of the kinds after it.
    if (kind >= 37 && kind <= 51) return Row(F::Construction, 3061 + kind - 37);
    if (kind == 52) return Row(F::Frame, 3076);
    // These kinds share the text of kind 52 and differ from it only in the list of picks that
    // follows.
    if (kind >= 53 && kind <= 60) return Row(F::FrameWithPicks, 3076);
    if (kind == 61) return Row(F::FrameWithPicks, 3151);
    if (kind == 62) return Row(F::Element, 3152);
    if (kind == 63) return Row(F::Label, 3153);
    if (kind == 64) return Row(F::Element, 3154);
    if (kind == 65 || kind == 66) return Row(F::Element, 3155);
    if (kind == 67 || kind == 68) return Row(F::Element, 3163);
    if (kind == 1000) return Row(F::Label, 3077);
    if (kind >= 1001 && kind <= 1005) return Row(F::Label, 3078 + kind - 1001);
    if (kind >= 1006 && kind <= 1011) return Row(F::Label, 3179 + kind - 1006);
    if (kind >= 1012 && kind <= 1014) return Row(F::Label, 3179 + kind - 1012);
    // 586 is not the label here: StepLine takes the label from SpcLabel and puts message 586 in
    // front of the item name.
    if (kind == 1015) return Row(F::Spc, 586);
    if (kind == 1016) return Row(F::Label, 3160);
    if (kind == 1017) return Row(F::Element, 3159);
    if (kind >= 1018 && kind <= 1020) return Row(F::Element, 3185 + kind - 1018);
    // Carries no message because StepLine picks the text by the step's sub-mode.
    if (kind == 1021) return Row(F::Composition, 0);
    if (kind == 1022 || kind == 1023) return Row(F::Element, 3210 + kind - 1022);
    // An unlisted kind gets the form None, so StepLine returns an empty text for it.
    return {};
}

// The quantities of one element type whose SPC labels are consecutive messages.
struct TLabelGroup {
    // A quantity's place in the list is its offset from FirstMessage, so reordering the names
    // changes their labels. A type has several groups where its messages are not in one run.
    std::string_view Type;
    std::vector<std::string_view> Quantities;
    int FirstMessage;
};

// Built once, on the first call, and shared afterwards. The views point at string literals, which
// live as long as the program.
const std::vector<TLabelGroup>& LabelGroups() {
    static const std::vector<TLabelGroup> groups = {
        {"Point2D", {"X", "Y"}, 3091},
        {"Point2D", {"SVT_PositionRFS"}, 3190},
        {"Line", {"Length", "SX", "SY", "EX", "EY", "DeltaX", "DeltaY"}, 3093},
        {"Line", {"SVT_Straightness", "SVT_Parallelism", "SVT_Angularity", "SVT_Perpendicularity"}, 3191},
        {"Circle", {"CX", "CY", "Diameter", "Radius", "MaxRadius", "MinRadius"}, 3100},
        // 3106, a roundness label of old, names no quantity: roundness is SVT_TrueCircle.
        {"Circle", {"Area"}, 3107},
        {"Circle", {"SVT_PositionRFS", "SVT_TrueCircle", "SVT_Concentricity"}, 3195},
        {"TwoLineCrossPoint", {"X", "Y", "Angle", "AuxAngle", "AnotherAuxAngle"}, 3108},
        {"TwoLineCrossPoint", {"SVT_PositionRFS"}, 3198},
        {"RegressionLine",
         {"Length", "SX", "SY", "EX", "EY", "DeltaX", "DeltaY", "AveragecShift", "MaxShift", "MinShift"},
         3113},
        {"RegressionLine",
         {"SVT_Straightness", "SVT_Parallelism", "SVT_Angularity", "SVT_Perpendicularity"},
         3199},
        {"Arc", {"CX", "CY", "Diameter", "Radius", "StartAngle", "EndAngle", "ArcAngle", "ArcLength"}, 3123},
        {"Arc", {"SVT_PositionRFS"}, 3203},
        {"ParallelLine", {"FLLength", "FLSX", "FLSY", "FLEX", "FLEY", "FLDeltaX", "FLDeltaY"}, 3131},
        {"ParallelLine", {"SLLength", "SLSX", "SLSY", "SLEX", "SLEY", "SLDeltaX", "SLDeltaY"}, 3138},
        {"ParallelLine", {"AverageLength", "MaxLength", "MinLength", "Angle", "AuxAngle", "AnotherAuxAngle"}, 3145},
        {"Depth", {"Depth"}, 3161},
        {"Ellipse", {"CX", "CY", "MA", "MB", "Area"}, 3172},
        {"Ellipse", {"SVT_PositionRFS"}, 3204},
    };
    return groups;
}

// The SPC label of a quantity name ("Circle_CX"); a name without one (the rectangle quantities)
// is labelled with the name itself, so the step still gets its line.
std::string SpcLabel(const std::string& name) {
    // For "Circle_Diameter" the quantity is "Diameter", at place 2 in the group starting at 3100,
    // so message 3102 is used. A group of the right type without the quantity is passed over, and
    // a later group of that type may still hold it.
    for (const TLabelGroup& group : LabelGroups()) {
        const std::string_view text(name);
        // The length test comes first so that the character after the type name exists. Requiring
        // an underscore there keeps a type from matching a longer name that merely begins with it.
        if (text.size() <= group.Type.size() || !text.starts_with(group.Type) || text[group.Type.size()] != '_')
            continue;
        // Cutting at the type's length, not at the last underscore, keeps quantities such as
        // "SVT_PositionRFS" whole.
        const std::string_view quantity = text.substr(group.Type.size() + 1);
        for (std::size_t i = 0; i < group.Quantities.size(); ++i)
            if (group.Quantities[i] == quantity)
                return MessageTable().Text(group.FirstMessage + static_cast<int>(i));
    }
    return " : [SPC " + name + "]";
}

std::string Label(const TKindRow& row) {
    return row.Fixed ? std::string(row.Fixed) : MessageTable().Text(row.Message);
}

} // namespace

// Picks are stored from 0 and shown from 1, so picks 0 and 4 give " <1, 5>". A step without picks
// gives " <>", and an index out of range gives an empty text.
std::string TAutoInspection::PointTableText(int stepIndex) const {
    if (stepIndex < 0 || stepIndex >= static_cast<int>(Steps.size())) return {};
    std::string text = " <";
    const auto& table = Steps[static_cast<std::size_t>(stepIndex)].PointTable;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (i > 0) text += ", ";
        // Widened before adding one, because an index at the top of int would overflow.
        text += std::to_string(static_cast<long long>(table[i].ElementIndex) + 1);
    }
    return text + ">";
}

// FrameNumber is shown as stored, with nothing added, because frames are already numbered from 1.
std::string TAutoInspection::FrameNumberText(int stepIndex) const {
    if (stepIndex < 0 || stepIndex >= static_cast<int>(Steps.size())) return {};
    return " <No." + std::to_string(Steps[static_cast<std::size_t>(stepIndex)].FrameNumber) + "> ";
}

// Joins the step number, the label and the parts its form asks for. An Element step at index 0
// with ElementIndex 4 reads "1", then its label, then " [5] ". An empty result means that there is
// nothing to list.
std::string TAutoInspection::StepLine(int stepIndex) const {
    if (stepIndex < 0 || stepIndex >= static_cast<int>(Steps.size())) return {};
    const TAutoMethodInspection& step = Steps[static_cast<std::size_t>(stepIndex)];
    const TKindRow row = KindRow(step.Kind);
    const std::string number = std::to_string(stepIndex + 1);
    const std::string element = " [" + std::to_string(static_cast<long long>(step.ElementIndex) + 1) + "] ";
    const TKdMessage& texts = MessageTable();
    switch (row.Form) {
    case TLineForm::None:
        return {};
    case TLineForm::Element:
        return number + Label(row) + element;
    case TLineForm::Label:
        return number + Label(row);
    case TLineForm::Construction:
        return number + Label(row) + element + PointTableText(stepIndex);
    case TLineForm::Frame:
        return number + Label(row) + FrameNumberText(stepIndex);
    case TLineForm::FrameWithPicks:
        return number + Label(row) + FrameNumberText(stepIndex) + PointTableText(stepIndex);
    case TLineForm::Spc:
        // ElementNumber already counts from 1, so it is printed unchanged, unlike ElementIndex.
        return number + SpcLabel(step.Spc.QuantityName) + texts.Text(586) + step.Spc.ItemName + "> " + " [" +
               std::to_string(step.Spc.ElementNumber) + "] ";
    case TLineForm::Composition: {
        // The selected object is shown counted from 1. Sub-modes 0 and 1 use it, while sub-mode 2
        // has a text without an object.
        const std::string object = std::to_string(static_cast<long long>(step.Selection.Index) + 1);
        switch (step.SubMode) {
        case 0:
            return number + texts.Text(3205) + object + texts.Text(3206);
        case 1:
            return number + texts.Text(3207) + object + "]";
        case 2:
            return number + texts.Text(3208);
        default:
            return {};
        }
    }
    }
    return {};
}

// Adds the line at the end of the list, whatever stepIndex is, so the steps have to be listed in
// rising order. Without a list control it does nothing.
void TAutoInspection::ListStep(int stepIndex) {
    if (!StepList) return;
    std::string line = StepLine(stepIndex);
    if (!line.empty()) StepList->Add(std::move(line));
}

// An insertion or deletion changes step and element numbers inside other lines too, so the whole
// list is written again. Clearing it comes first, or the old lines would remain above the new
// ones.
void TAutoInspection::ListAllSteps() {
    if (!StepList) return;
    StepList->Clear();
    for (int i = 0; i < static_cast<int>(Steps.size()); ++i)
        ListStep(i);
}

// Enough after an append, since the earlier lines keep their numbers. In an empty program the
// index is -1, for which StepLine gives an empty text and nothing is added.
void TAutoInspection::ListLastStep() {
    ListStep(static_cast<int>(Steps.size()) - 1);
}
