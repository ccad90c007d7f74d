#pragma once
// The six scale readers, one per "CounterCardType": the USB scale box (0) and the PCI counter
// card (1) through their libraries, the readers that take the motion card's positions (2 the
// PCI-1240, 3 the maker's card, 4 the Galil controller with its touch probe), and the Leadshine
// encoder card (5). The board libraries already scale their readouts by the resolution they were
// given, so those readouts enter the reading chain as they are.

#include "countercard.h"

class TGalilMotionCard;

class TSorvikUsbCounter final : public TCounterCard {
public:
    ~TSorvikUsbCounter() override;
    bool OpenSession(float resolution) override;
    bool CloseSession() override;
    void SetDisplayResolution(float resolution) override;
    void SetResolutionMulFactor(float factor) override;
    void ZeroAxis(int axis) override;
    void RefZeroAxis(int axis) override;
    void RefZeroAll() override;
    double GetPosition(int axis) override;
    double ReadLatched(int axis) override;
    bool SearchRefMarkXY() override;
    bool SearchRefMarkZ() override;
    bool ExternalReadEnable0() override;
    bool ExternalReadDisable0() override;
    bool ExternalPinValue0(bool* active) override;
    bool ExternalReadEnable1() override;
    bool ExternalReadDisable1() override;
    // The box has one input: channel 1 reads it with the opposite sense.
    bool ExternalPinValue1(bool* active) override;

    static constexpr int kSearchPollMs = 100;
};

class TSorvikPciCounter final : public TCounterCard {
public:
    ~TSorvikPciCounter() override;
    bool OpenSession(float resolution) override;
    bool CloseSession() override;
    void SetDisplayResolution(float resolution) override;
    void SetResolutionMulFactor(float factor) override;
    void ZeroAxis(int axis) override;
    void RefZeroAxis(int axis) override;
    void RefZeroAll() override;
    double GetPosition(int axis) override;
    double ReadLatched(int axis) override;
    bool SearchRefMarkXY() override;
    bool SearchRefMarkZ() override;
    bool ExternalReadEnable0() override;
    bool ExternalReadDisable0() override;
    bool ExternalPinValue0(bool* active) override;
    bool ExternalReadEnable1() override;
    bool ExternalReadDisable1() override;
    bool ExternalPinValue1(bool* active) override;

    static constexpr int kSearchPollMs = 10; // about one pass of the window's events
};

// The readers of the pulse motion cards: the card's position as it is (no sign, compensation or
// plane frame), 0.0 without a card; everything else does nothing and the latch calls fail.
class TMotionCardCounter : public TCounterCard {
public:
    bool OpenSession(float) override { return true; }
    bool CloseSession() override { return true; }
    void SetDisplayResolution(float) override {}
    void SetResolutionMulFactor(float) override {}
    void ZeroAxis(int) override {}
    void RefZeroAxis(int) override {}
    void RefZeroAll() override {}
    double GetPosition(int axis) override;
    double ReadLatched(int) override { return 0.0; }
    bool SearchRefMarkXY() override { return true; }
    bool SearchRefMarkZ() override { return true; }
    bool ExternalReadEnable0() override { return false; }
    bool ExternalReadDisable0() override { return false; }
    bool ExternalPinValue0(bool* active) override;
    bool ExternalReadEnable1() override { return false; }
    bool ExternalReadDisable1() override { return false; }
    bool ExternalPinValue1(bool* active) override;
};

class TPCI1240Counter final : public TMotionCardCounter {};
class TOrvaneCounter final : public TMotionCardCounter {};

// The Galil controller's positions through the reading chain, and its touch probe as input 0.
class TGalilCounter final : public TCounterCard {
public:
    bool OpenSession(float) override { return true; }
    bool CloseSession() override { return true; }
    void SetDisplayResolution(float resolution) override { DisplayResolution = resolution; }
    void SetResolutionMulFactor(float factor) override { MulFactor = factor; }
    void ZeroAxis(int) override {}
    void RefZeroAxis(int) override {}
    void RefZeroAll() override {}
    double GetPosition(int axis) override;
    // The probe's latched position with the asked axis's sign and compensation; LastReading
    // stays. 0.0 without a Galil card.
    double ReadLatched(int axis) override;
    bool SearchRefMarkXY() override { return true; }
    bool SearchRefMarkZ() override { return true; }
    bool ExternalReadEnable0() override;
    bool ExternalReadDisable0() override;
    bool ExternalPinValue0(bool* active) override;
    bool ExternalReadEnable1() override { return false; }
    bool ExternalReadDisable1() override { return false; }
    bool ExternalPinValue1(bool* active) override;

private:
    TGalilMotionCard* Galil() const;
};

class TLeisaiPciCounter final : public TCounterCard {
public:
    double ResolutionD = 0.001; // the resolution its readings use
    double MulFactorD = 1.0;    // kept, never applied

    ~TLeisaiPciCounter() override;
    bool OpenSession(float resolution) override;
    bool CloseSession() override;
    void SetDisplayResolution(float resolution) override { ResolutionD = resolution; }
    void SetResolutionMulFactor(float factor) override { MulFactorD = factor; }
    void ZeroAxis(int axis) override;
    void RefZeroAxis(int axis) override;
    void RefZeroAll() override;
    double GetPosition(int axis) override;
    double ReadLatched(int axis) override;
    // The card's own search: the counter preloaded far from 0 until the index mark clears it.
    bool SearchRefMarkXY() override;
    bool SearchRefMarkZ() override;
    bool ExternalReadEnable0() override;
    bool ExternalReadDisable0() override;
    bool ExternalPinValue0(bool* active) override;
    bool ExternalReadEnable1() override { return ExternalReadEnable0(); }
    bool ExternalReadDisable1() override { return ExternalReadDisable0(); }
    bool ExternalPinValue1(bool* active) override;

    static constexpr int kSearchPollMs = 10;
    static constexpr std::int32_t kSearchPreload = 7000000;
    static constexpr std::int32_t kSearchCleared = 100000;

private:
    bool SearchAxis(int axis, int beforeText, int afterText);
};

// Enters the six readers into the counter card table of makers, by type.
void RegisterCounterCardMakers();
