#pragma once
// The reader of the three linear scales: every stage position of the program comes from one
// TCounterCard. A reading passes one chain: the board's value in millimetres, negated where the
// axis is configured so, corrected by the axis' compensation table and, while the plane
// transform is on, expressed in the plane's frame. The readers of the boards supply the raw
// values; the chain, the latched reads and the operator-guided reference-mark searches of the
// readers with their own counters are done here once.

#include "opticalrulertablemanager.h"
#include "planetransform.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>

class TMotionCard;

namespace tavro {
class TIniFile;
}

class TCounterCard {
public:
    TCounterCard() = default;
    // A reader that owns a board closes it (CloseSession) in its own destructor: the base cannot
    // reach the reader's board once the reader part is gone.
    virtual ~TCounterCard() = default;
    TCounterCard(const TCounterCard&) = delete;
    TCounterCard& operator=(const TCounterCard&) = delete;

    std::uint8_t CounterType = 0;                    // the configured reader type
    bool InchUnits = false;                          // the main window shows inches
    std::array<bool, 3> RulerSign{true, true, true}; // X, Y, Z: the reading is negated
    std::array<bool, 3> LocalOriginSet{};            // the main window's readout origins are set
    std::array<float, 6> LocalOrigin{};              // X mm, X inch, Y mm, Y inch, Z mm, Z inch
    float DisplayResolution = 0.001f;                // millimetres per count
    float MulFactor = 1.0f;                          // multiplication factor of the counts
    TPlaneTransform PlaneTransform;
    TOpticalRulerTableManager Compensation;
    TMotionCard* MotionCard = nullptr;  // not owned; the readers of types 2 to 4 read through it
    std::array<float, 3> LastReading{}; // X, Y, Z: the most recent processed reading

    // Opens the board with the resolution; false after message 3004 when it does not answer.
    virtual bool OpenSession(float resolution) = 0;
    virtual bool CloseSession() = 0;
    virtual void SetDisplayResolution(float resolution) = 0;
    virtual void SetResolutionMulFactor(float factor) = 0;
    virtual void ZeroAxis(int axis) = 0;
    // Arms the reference-mark zeroing of one axis: its counter restarts from 0 at the mark.
    virtual void RefZeroAxis(int axis) = 0;
    virtual void RefZeroAll() = 0;
    // The processed position of axis 0 to 2 in millimetres; 0.0 for any other axis.
    virtual double GetPosition(int axis) = 0;
    // The position latched by the external input, with sign and compensation; never transformed.
    virtual double ReadLatched(int axis) = 0;
    // Operator-guided reference-mark searches; false when the operator cancelled.
    virtual bool SearchRefMarkXY() = 0;
    virtual bool SearchRefMarkZ() = 0;
    virtual bool ExternalReadEnable0() = 0;
    virtual bool ExternalReadDisable0() = 0;
    // Whether input 0 is active; the result tells whether the board could be asked.
    virtual bool ExternalPinValue0(bool* active) = 0;
    virtual bool ExternalReadEnable1() = 0;
    virtual bool ExternalReadDisable1() = 0;
    virtual bool ExternalPinValue1(bool* active) = 0;

    double GetPositionInch(int axis);

protected:
    // The raw board value of an axis (0 to 2) in millimetres.
    using RawReader = std::function<float(int axis)>;

    // The reading chain of GetPosition: the asked axis, or all three axes in X, Y, Z order when
    // the plane transform is on and fitted. An enabled transform that is not fitted leaves the
    // reading untransformed.
    double ChainedPosition(int axis, const RawReader& raw);
    // Latched values of the three axes into LastReading; sign and compensation of the asked axis.
    double LatchedPosition(int axis, const std::array<float, 3>& raw);
    // Sign and compensation of one axis.
    float SignedCompensated(int axis, float value) const;

    // The reference-mark searches of the readers with their own counters: arm the mark, tell the
    // operator, wait (letting the window run, polling every pollMs) until the axis reads above 0,
    // tell the operator. Signs, compensation and the plane frame are off during the search and
    // restored afterwards, also when the operator cancels.
    bool SearchOwnRefMarkXY(int pollMs);
    bool SearchOwnRefMarkZ(int pollMs);

private:
    struct SearchStep {
        int axis;
        int beforeText;
        int afterText;
    };
    bool SearchOwnRefMarks(std::initializer_list<SearchStep> steps, int pollMs);
};

// Makes a new reader of one type.
using TCounterCardMaker = std::function<std::unique_ptr<TCounterCard>()>;
// Installs the maker of a reader type; an empty maker removes it. Returns the one it replaces.
TCounterCardMaker SetCounterCardMaker(std::uint8_t type, TCounterCardMaker maker);

// Key names of section "KERNEL" of the machine configuration read by CreateCounterCard.
inline constexpr const char* kKernelSection = "KERNEL";

struct TCounterCardStart {
    std::unique_ptr<TCounterCard> Card; // null when no reader exists for the configured type
    bool CompensationStarted = false;   // compensation was loaded and switched on: tick the menu item
};

// The scale reader of the machine configuration: the reader of "CounterCardType"'s low byte
// (message 3004 and none when no reader exists for it), its resolution and signs, and the
// compensation: when "OpticalComp " is set and "XY.ocf" is in the folder, its tables are loaded
// and switched on; a damaged file is reported and leaves compensation off.
TCounterCardStart CreateCounterCard(const tavro::TIniFile& config, const std::filesystem::path& folder);
