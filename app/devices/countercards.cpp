/*
 * Gives different counting hardware one set of calls for position, zeroing, latched readings and
 * reference mark search on axes 0 to 2. Readers that own a board open it and pass it the
 * resolution in OpenSession, and close it from their destructor; the others take positions through
 * the MotionCard pointer and have nothing to open. Raw readings mostly pass as floats through
 * ChainedPosition or LatchedPosition, while TMotionCardCounter returns the card's value directly.
 * RegisterCounterCardMakers ties each type number to its class.
 */
#include "countercards.h"

#include "enc7300.h"
#include "galilmotioncard.h"
#include "kdmessage.h"
#include "merrow.h"
#include "motioncard.h"
#include "ostrel.h"
#include "services.h"
#include "wait.h"

namespace {

// Guards the three-entry tables and arrays below; a fourth axis number such as 3 is refused.
bool IsAxis(int axis) {
    return axis >= 0 && axis <= 2;
}

void ShowText(int index) {
    tavro::MessageBox(MessageTable().Text(index), MessageTable().Caption, tavro::MsgButtons::Ok);
}

// The library's call for each of X, Y, Z, with the text shown when it fails.
using AxisCall = int32_t (*)();
// An axis outside 0 to 2 is ignored without a message. The three texts must stand in X, Y, Z
// order: with firstText 3010, a call for axis 2 that returns 0 shows text 3012.
void CallForAxis(int axis, const AxisCall (&calls)[3], int firstText) {
    if (!IsAxis(axis)) return;
    if (calls[axis]() == 0) ShowText(firstText + axis);
}

constexpr AxisCall kUsbZero[3] = {qmz_X_Zero, qmz_Y_Zero, qmz_Z_Zero};
constexpr AxisCall kUsbRefZero[3] = {qmz_X_Ref_Zero, qmz_Y_Ref_Zero, qmz_Z_Ref_Zero};
using ReadoutCall = int32_t (*)(float*);
// The lambda in GetPosition indexes this table without a check of its own, so the axis it is
// handed must be 0 to 2.
constexpr ReadoutCall kUsbReadout[3] = {qmz_X_Readout, qmz_Y_Readout, qmz_Z_Readout};

} // namespace

// ---- USB scale box --------------------------------------------------------------------------

TSorvikUsbCounter::~TSorvikUsbCounter() {
    // Runs even when OpenSession failed or CloseSession was already called.
    CloseSession();
}

bool TSorvikUsbCounter::OpenSession(float resolution) {
    if (qmzOpenSession_SCALE() == 0) {
        ShowText(3004);
        return false;
    }
    // Sent once the library has accepted the session. A refusal shows text 3008 or 3009, but
    // OpenSession still returns true.
    SetDisplayResolution(resolution);
    SetResolutionMulFactor(1.0f);
    return true;
}

bool TSorvikUsbCounter::CloseSession() {
    return qmzCloseSession_SCALE() != 0;
}

void TSorvikUsbCounter::SetDisplayResolution(float resolution) {
    // Stored before the library answers, so the member holds the requested value even when text
    // 3008 appears.
    DisplayResolution = resolution;
    if (qmz_Set_Display_Resolution(resolution) == 0) ShowText(3008);
}

void TSorvikUsbCounter::SetResolutionMulFactor(float factor) {
    MulFactor = factor;
    if (qmz_Set_Resolution_Mul_Factor(factor) == 0) ShowText(3009);
}

void TSorvikUsbCounter::ZeroAxis(int axis) {
    CallForAxis(axis, kUsbZero, 3010);
}

void TSorvikUsbCounter::RefZeroAxis(int axis) {
    CallForAxis(axis, kUsbRefZero, 3013);
}

void TSorvikUsbCounter::RefZeroAll() {
    // The results are dropped: unlike RefZeroAxis, a refusal shows no text and the remaining axes
    // are still called.
    for (AxisCall call : kUsbRefZero)
        call();
}

double TSorvikUsbCounter::GetPosition(int axis) {
    return ChainedPosition(axis, [](int a) {
        // The call's result is not checked, so a readout that writes nothing yields this 0.
        float value = 0.0f;
        kUsbReadout[a](&value);
        return value;
    });
}

double TSorvikUsbCounter::ReadLatched(int axis) {
    // The library hands over all three axes at once, and LatchedPosition takes the whole set
    // together with the axis asked for.
    std::array<float, 3> latched{};
    qmz_EXTERNAL_READ_VALUE(&latched[0], &latched[1], &latched[2]);
    return LatchedPosition(axis, latched);
}

bool TSorvikUsbCounter::SearchRefMarkXY() {
    return SearchOwnRefMarkXY(kSearchPollMs);
}

bool TSorvikUsbCounter::SearchRefMarkZ() {
    return SearchOwnRefMarkZ(kSearchPollMs);
}

bool TSorvikUsbCounter::ExternalReadEnable0() {
    return qmz_EXTERNAL_READ_ENABLE() != 0;
}

bool TSorvikUsbCounter::ExternalReadDisable0() {
    return qmz_EXTERNAL_READ_DISABLE() != 0;
}

bool TSorvikUsbCounter::ExternalPinValue0(bool* active) {
    // The input is active at 0. Starting from 1 makes a call that writes nothing report inactive.
    std::uint8_t pin = 1;
    const bool answered = qmzEXTERNAL_PIN_VALUE_SCALE(&pin) != 0;
    if (active) *active = pin == 0;
    return answered;
}

bool TSorvikUsbCounter::ExternalReadEnable1() {
    return ExternalReadEnable0();
}

// Both channels share the library's single enable, so disabling through one also disables the
// other.
bool TSorvikUsbCounter::ExternalReadDisable1() {
    return ExternalReadDisable0();
}

bool TSorvikUsbCounter::ExternalPinValue1(bool* active) {
    // Starts from 0, the inactive value in this channel's sense. A pin of 1 is active here and
    // inactive in ExternalPinValue0.
    std::uint8_t pin = 0;
    const bool answered = qmzEXTERNAL_PIN_VALUE_SCALE(&pin) != 0;
    if (active) *active = pin != 0;
    return answered;
}

// ---- PCI counter card -----------------------------------------------------------------------

TSorvikPciCounter::~TSorvikPciCounter() {
    CloseSession();
}

bool TSorvikPciCounter::OpenSession(float resolution) {
    if (!Pci_OpenSession_SCALE()) {
        ShowText(3004);
        return false;
    }
    SetDisplayResolution(resolution);
    SetResolutionMulFactor(1.0f);
    return true;
}

bool TSorvikPciCounter::CloseSession() {
    return Pci_CloseSession_SCALE();
}

void TSorvikPciCounter::SetDisplayResolution(float resolution) {
    DisplayResolution = resolution;
    if (!Pci_Set_Display_Resolution(resolution)) ShowText(3008);
}

void TSorvikPciCounter::SetResolutionMulFactor(float factor) {
    MulFactor = factor;
    if (!Pci_Set_Resolution_Mul_Factor(factor)) ShowText(3009);
}

void TSorvikPciCounter::ZeroAxis(int axis) {
    // The axis check comes first, so an axis outside 0 to 2 neither reaches the library nor shows
    // a text.
    if (IsAxis(axis) && !Pci_Axis_Reset(axis)) ShowText(3010 + axis);
}

void TSorvikPciCounter::RefZeroAxis(int axis) {
    if (IsAxis(axis) && !Pci_Ref_Zero(axis)) ShowText(3013 + axis);
}

void TSorvikPciCounter::RefZeroAll() {
    Pci_XYZU_Ref_Zero();
}

double TSorvikPciCounter::GetPosition(int axis) {
    return ChainedPosition(axis, [](int a) {
        float value = 0.0f;
        Pci_Readout(a, &value);
        return value;
    });
}

double TSorvikPciCounter::ReadLatched(int axis) {
    std::array<float, 3> latched{};
    // The call reports a fourth value, which has no place among the three axes and is discarded.
    float u = 0.0f;
    // A failed read falls back to LastReading for all three axes, so values the call may have
    // partly written are not used.
    if (!Pci_EXTERNAL_READ_VALUE(&latched[0], &latched[1], &latched[2], &u)) latched = LastReading;
    return LatchedPosition(axis, latched);
}

bool TSorvikPciCounter::SearchRefMarkXY() {
    return SearchOwnRefMarkXY(kSearchPollMs);
}

bool TSorvikPciCounter::SearchRefMarkZ() {
    return SearchOwnRefMarkZ(kSearchPollMs);
}

bool TSorvikPciCounter::ExternalReadEnable0() {
    return Pci_EXTERNAL_READ_ENABLE0();
}

bool TSorvikPciCounter::ExternalReadDisable0() {
    return Pci_EXTERNAL_READ_DISABLE0();
}

bool TSorvikPciCounter::ExternalPinValue0(bool* active) {
    std::uint8_t in0 = 0, in1 = 0;
    const bool answered = Pci_EXTERNAL_PIN_VALUE_SCALE(&in0, &in1);
    // Without an answer this is false whatever the bytes hold, so the return value is needed to
    // tell an inactive input from a failed read.
    if (active) *active = answered && in0;
    return answered;
}

bool TSorvikPciCounter::ExternalReadEnable1() {
    return Pci_EXTERNAL_READ_ENABLE1();
}

bool TSorvikPciCounter::ExternalReadDisable1() {
    return Pci_EXTERNAL_READ_DISABLE1();
}

bool TSorvikPciCounter::ExternalPinValue1(bool* active) {
    std::uint8_t in0 = 0, in1 = 0;
    const bool answered = Pci_EXTERNAL_PIN_VALUE_SCALE(&in0, &in1);
    if (active) *active = answered && in1;
    return answered;
}

// ---- Pulse motion cards ---------------------------------------------------------------------

double TMotionCardCounter::GetPosition(int axis) {
    if (!IsAxis(axis) || !MotionCard) return 0.0;
    return MotionCard->GetPosition(axis);
}

bool TMotionCardCounter::ExternalPinValue0(bool* active) {
    // Still written, so a caller that ignores the result sees inactive and not its own old value.
    if (active) *active = false;
    return false;
}

bool TMotionCardCounter::ExternalPinValue1(bool* active) {
    if (active) *active = false;
    return false;
}

// ---- Galil controller -----------------------------------------------------------------------

TGalilMotionCard* TGalilCounter::Galil() const {
    // The cast gives null both without a card and with a card of another kind, so callers need
    // only one test.
    return dynamic_cast<TGalilMotionCard*>(MotionCard);
}

double TGalilCounter::GetPosition(int axis) {
    // Positions need only the base card type. The null check sits inside the lambda, so a missing
    // card feeds 0 into the chain instead of bypassing it.
    return ChainedPosition(
        axis, [this](int a) { return MotionCard ? static_cast<float>(MotionCard->GetPosition(a)) : 0.0f; });
}

double TGalilCounter::ReadLatched(int axis) {
    TGalilMotionCard* galil = Galil();
    if (!galil || !IsAxis(axis)) return 0.0;
    // ReadLatchedPosition stops at the first query that fails: if Y fails, X is real while Y and Z
    // keep these zeros.
    float latched[3] = {0.0f, 0.0f, 0.0f};
    galil->ReadLatchedPosition(&latched[0], &latched[1], &latched[2]);
    return SignedCompensated(axis, latched[axis]);
}

bool TGalilCounter::ExternalReadEnable0() {
    TGalilMotionCard* galil = Galil();
    return galil && galil->EnableTouchProbe();
}

bool TGalilCounter::ExternalReadDisable0() {
    TGalilMotionCard* galil = Galil();
    return galil && galil->DisableTouchProbe();
}

bool TGalilCounter::ExternalPinValue0(bool* active) {
    TGalilMotionCard* galil = Galil();
    std::uint8_t pressed = 0;
    // ReadTouchProbe returns true only for a pressed probe, so a released probe and a failed query
    // both give false here.
    const bool result = galil && galil->ReadTouchProbe(&pressed);
    if (active) *active = pressed != 0;
    return result;
}

bool TGalilCounter::ExternalPinValue1(bool* active) {
    if (active) *active = false;
    return false;
}

// ---- Leadshine encoder card -----------------------------------------------------------------

TLeisaiPciCounter::~TLeisaiPciCounter() {
    CloseSession();
}

bool TLeisaiPciCounter::OpenSession(float resolution) {
    if (Enc7400_Board_Init() == 0) {
        ShowText(3004);
        return false;
    }
    ResolutionD = resolution;
    MulFactorD = 1.0;
    SetDisplayResolution(resolution);
    SetResolutionMulFactor(1.0f);
    for (int axis = 0; axis < 3; ++axis)
        Enc7400_Count_Config(axis, 3);
    for (int axis = 0; axis < 3; ++axis)
        Enc7400_Triger_Reset(axis);
    return true;
}

bool TLeisaiPciCounter::CloseSession() {
    Enc7400_Close();
    return true;
}

void TLeisaiPciCounter::ZeroAxis(int axis) {
    if (IsAxis(axis)) Enc7400_Set_Encoder(axis, 0);
}

void TLeisaiPciCounter::RefZeroAxis(int axis) {
    // Arms the index input and zeroes nothing yet; the count clears when the mark passes. The
    // input stays armed until a call with 0, which SearchAxis makes itself.
    if (IsAxis(axis)) Enc7400_Set_EZ_Logic(axis, 1);
}

void TLeisaiPciCounter::RefZeroAll() {
    for (int axis = 0; axis < 3; ++axis)
        Enc7400_Set_EZ_Logic(axis, 1);
}

double TLeisaiPciCounter::GetPosition(int axis) {
    // The card returns plain counts, so scaling happens here: 2500 counts at 0.001 give 2.5. The
    // product is formed in double and narrowed afterwards.
    return ChainedPosition(
        axis, [this](int a) { return static_cast<float>(Enc7400_Get_Encoder(a) * ResolutionD); });
}

double TLeisaiPciCounter::ReadLatched(int axis) {
    std::array<float, 3> latched{};
    for (int a = 0; a < 3; ++a)
        latched[a] = static_cast<float>(Enc7400_Get_LatchValue(a) * ResolutionD);
    // All axes are reset although only one was asked for, so a second ReadLatched for another axis
    // reads after this reset.
    for (int a = 0; a < 3; ++a)
        Enc7400_Triger_Reset(a);
    return LatchedPosition(axis, latched);
}

bool TLeisaiPciCounter::SearchAxis(int axis, int beforeText, int afterText) {
    // Preloaded before arming, so a mark crossed right after arming is not overwritten. A count
    // below 100000 is taken as cleared: 50000 counts of travel past the mark still pass, while
    // without a mark the scale would have to move back over 6900000 counts.
    Enc7400_Set_Encoder(axis, kSearchPreload);
    RefZeroAxis(axis);
    // A beforeText of 0, as the Z search passes, means no instruction box before the wait.
    const std::string instruction = beforeText ? MessageTable().Text(beforeText) : std::string();
    if (beforeText) ShowText(beforeText);
    const bool found = tavro::WaitUntil(instruction, MessageTable().Caption, kSearchPollMs,
                                        [axis] { return Enc7400_Get_Encoder(axis) < kSearchCleared; });
    // Disarmed on both outcomes, before the return, so later index marks no longer clear the
    // count.
    Enc7400_Set_EZ_Logic(axis, 0);
    if (!found) return false;
    ShowText(afterText);
    return true;
}

bool TLeisaiPciCounter::SearchRefMarkXY() {
    // Y is searched only after X succeeded; otherwise text 2550 is not shown.
    return SearchAxis(0, 2548, 2549) && SearchAxis(1, 2550, 2551);
}

bool TLeisaiPciCounter::SearchRefMarkZ() {
    return SearchAxis(2, 0, 2599);
}

bool TLeisaiPciCounter::ExternalReadEnable0() {
    // Channel 3 lies outside the three axes that RefZeroAll arms, so external reading has an index
    // input of its own.
    Enc7400_Set_EZ_Logic(3, 1);
    Enc7400_Set_Triger_Logic(0, 128);
    return true;
}

bool TLeisaiPciCounter::ExternalReadDisable0() {
    Enc7400_Set_EZ_Logic(3, 0);
    return true;
}

bool TLeisaiPciCounter::ExternalPinValue0(bool* active) {
    // 8 is bit 3, matching the channel 3 armed above: a reading of 10 is on, 7 is off. The result
    // is the input's state, not whether the call succeeded.
    const bool on = (Enc7400_Read_EZ(0) & 8) != 0;
    if (active) *active = on;
    return on;
}

bool TLeisaiPciCounter::ExternalPinValue1(bool* active) {
    // Tests the same bit the other way round, so for a given reading exactly one of the two
    // channels is active.
    const bool on = (Enc7400_Read_EZ(0) & 8) == 0;
    if (active) *active = on;
    return on;
}

// ---- Makers ---------------------------------------------------------------------------------

void RegisterCounterCardMakers() {
    // Renumbering an entry changes which class a given type yields. Types 2 and 3 behave alike but
    // stay separate classes.
    SetCounterCardMaker(0, [] { return std::make_unique<TSorvikUsbCounter>(); });
    SetCounterCardMaker(1, [] { return std::make_unique<TSorvikPciCounter>(); });
    SetCounterCardMaker(2, [] { return std::make_unique<TPCI1240Counter>(); });
    SetCounterCardMaker(3, [] { return std::make_unique<TOrvaneCounter>(); });
    SetCounterCardMaker(4, [] { return std::make_unique<TGalilCounter>(); });
    SetCounterCardMaker(5, [] { return std::make_unique<TLeisaiPciCounter>(); });
}
