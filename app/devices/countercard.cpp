#include "countercard.h"


#include "inifile.h"
#include "kdmessage.h"
#include "services.h"
#include "settingrange.h"
#include "units.h"
#include "wait.h"

#include <utility>

namespace {

constexpr int kCompensationMissingText = 6346;

bool IsAxis(int axis) {
    return axis >= 0 && axis <= 2;
}

void ShowText(const std::string& text) {
    tavro::MessageBox(text, MessageTable().Caption, tavro::MsgButtons::Ok);
}

void ShowText(int index) {
    ShowText(MessageTable().Text(index));
}

std::array<TCounterCardMaker, 256>& Makers() {
    static std::array<TCounterCardMaker, 256> makers;
    return makers;
}

} // namespace

double TCounterCard::GetPositionInch(int axis) {
    return MillimetresToInches(GetPosition(axis));
}

float TCounterCard::SignedCompensated(int axis, float value) const {
    if (RulerSign[axis]) value = -value;
    if (Compensation.Active[axis]) Compensation.Compensate(value, axis);
    return value;
}

double TCounterCard::ChainedPosition(int axis, const RawReader& raw) {
    if (!IsAxis(axis)) return 0.0;
    if (!PlaneTransform.Enabled || !PlaneTransform.Fitted) {
        LastReading[axis] = SignedCompensated(axis, raw(axis));
        return LastReading[axis];
    }
    // The plane frame mixes the axes, so every reading in it takes all three afresh.
    for (int a = 0; a < 3; ++a)
        LastReading[a] = SignedCompensated(a, raw(a));
    TImgPoint point;
    point.RealX = static_cast<double>(LastReading[0]) - PlaneTransform.Origin.RealX;
    point.RealY = static_cast<double>(LastReading[1]) - PlaneTransform.Origin.RealY;
    point.RealZ = static_cast<double>(LastReading[2]) - PlaneTransform.Origin.RealZ;
    PlaneTransform.Apply(point);
    const double component[3] = {point.RealX, point.RealY, point.RealZ};
    return static_cast<float>(component[axis]);
}

double TCounterCard::LatchedPosition(int axis, const std::array<float, 3>& raw) {
    LastReading = raw;
    if (!IsAxis(axis)) return 0.0;
    LastReading[axis] = SignedCompensated(axis, LastReading[axis]);
    return LastReading[axis];
}

bool TCounterCard::SearchOwnRefMarks(std::initializer_list<SearchStep> steps, int pollMs) {
    // The mark is found on the bare counter: no sign, no table and no plane frame in between.
    const bool configured = Compensation.Configured;
    const std::array<bool, 3> signs = RulerSign;
    const std::array<bool, 3> active = Compensation.Active;
    const bool plane = PlaneTransform.Enabled;
    Compensation.EnableCompensation(false);
    RulerSign = {false, false, false};
    PlaneTransform.Enabled = false;

    bool found = true;
    for (const SearchStep& step : steps) {
        RefZeroAxis(step.axis);
        const std::string instruction = MessageTable().Text(step.beforeText);
        ShowText(instruction);
        // The counter restarts from 0 at the mark, so the first positive reading is past it.
        found = tavro::WaitUntil(instruction, MessageTable().Caption, pollMs,
                                 [&] { return GetPosition(step.axis) > 0.0; });
        if (!found) break;
        ShowText(step.afterText);
    }

    RulerSign = signs;
    PlaneTransform.Enabled = plane;
    // On a machine configured for compensation every axis with a table is corrected again, as
    // after every search; otherwise the operator's own choice comes back.
    if (configured)
        Compensation.EnableCompensation(true);
    else
        Compensation.Active = active;
    return found;
}

bool TCounterCard::SearchOwnRefMarkXY(int pollMs) {
    return SearchOwnRefMarks({{0, 2548, 2549}, {1, 2550, 2551}}, pollMs);
}

bool TCounterCard::SearchOwnRefMarkZ(int pollMs) {
    return SearchOwnRefMarks({{2, 2598, 2599}}, pollMs);
}

TCounterCardMaker SetCounterCardMaker(std::uint8_t type, TCounterCardMaker maker) {
    return std::exchange(Makers()[type], std::move(maker));
}

TCounterCardStart CreateCounterCard(const tavro::TIniFile& config, const std::filesystem::path& folder) {
    TCounterCardStart start;
    const auto type =
        static_cast<std::uint8_t>(config.ReadInteger(kKernelSection, "CounterCardType", 0) & 0xFF);
    const TCounterCardMaker& maker = Makers()[type];
    if (maker) start.Card = maker();
    if (!start.Card) {
        // No reader: the readouts and point capture do nothing until the configuration is mended.
        ShowText(3004);
        return start;
    }
    TCounterCard& card = *start.Card;
    // Readouts divide by the resolution: it must be a length a scale can resolve.
    card.DisplayResolution =
        static_cast<float>(ReadFloatWithin(config, kKernelSection, "RulerResolution", kRulerResolutionRange));
    card.RulerSign[0] = config.ReadInteger(kKernelSection, "RulerSignX", 1) != 0;
    card.RulerSign[1] = config.ReadInteger(kKernelSection, "RulerSignY", 1) != 0;
    card.RulerSign[2] = config.ReadInteger(kKernelSection, "RulerSignZ", 1) != 0;
    card.CounterType = type;
    // The key ends in a blank; keys are matched without their surrounding blanks.
    card.Compensation.Configured = config.ReadBool(kKernelSection, "OpticalComp ", false);

    const std::filesystem::path tables = folder / "XY.ocf";
    std::error_code ec;
    if (card.Compensation.Configured && std::filesystem::exists(tables, ec)) {
        int line = 0;
        if (card.Compensation.LoadFromFile(tables, &line)) {
            card.Compensation.EnableCompensation(true);
            start.CompensationStarted = true;
        } else {
            // Readings would silently go uncorrected: tell the operator.
            const std::string where = line > 0 ? " (line " + std::to_string(line) + ")" : "";
            ShowText(tables.string() + where + "\n" + MessageTable().Text(3));
        }
    } else if (card.Compensation.Configured) {
        // Configured but gone: the readings would go uncorrected without a word.
        ShowText(tables.string() + "\n" + MessageTable().Text(kCompensationMissingText));
    }
    return start;
}
