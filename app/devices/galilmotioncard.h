#pragma once
// The Galil motion controller through its DMC32 library: one command line per operation, the
// reply parsed where a value is wanted. Axis 3 is the controller's W. The controller runs the
// program "config.dmc" of the machine folder (label #G sets GOK to 1 when ready); the touch
// probe runs "TouchProbe2.dmc" from the program's folder (label #PT: OK stays 1 until the probe
// triggers, then X1, Y1, Z1 hold the latched position in counts).

#include "dmc32.h"
#include "motioncard.h"

#include <filesystem>
#include <optional>
#include <string>

class TGalilMotionCard final : public TMotionCard {
public:
    TGalilMotionCard();
    ~TGalilMotionCard() override;

    std::int32_t ScanIndex = 0; // the last position error read by IsAxisStopped
    std::int32_t LastResult = 0;
    char Reply[128] = {};
    Dmc32Handle Controller = 0;
    void* Window = nullptr;
    std::string Command;

    bool Open() override;
    bool Close() override;
    bool StopAll() override;
    bool StopAxis(int axis) override;
    bool ContinuousMove(int axis, std::uint8_t direction) override;
    bool IsAllStopped() override;
    // A reply that is no integer shows the conversion error once, sets StatusFailed and answers
    // true, so a waiting caller ends its wait with false.
    bool IsAxisStopped(std::uint8_t mask) override;
    std::uint8_t ReadDigitalInput(std::uint8_t group) override;
    bool SelectExternalDriveAxis() override;
    std::int32_t GetExternalPulseCount() override;
    void ResetExternalDrive() override;
    bool ClearAllAxisErrors() override;
    void ClearAxisError(int mask) override;
    bool ClearAllPositions() override;
    bool ClearAxisPosition(int axis) override;
    int ChangeLineArcSpeed(std::int32_t speed) override;
    int LineMove(int mask, std::uint8_t absolute, std::int32_t d1, std::int32_t d2, std::int32_t d3,
                 std::int32_t d4) override;
    void SetAxisParameters(int axis, std::uint8_t sCurve, std::int32_t startSpeed, std::int32_t driveSpeed,
                           std::int32_t maxSpeed, std::int32_t acceleration, std::int32_t jerk) override;
    void SetLineParameters(std::uint8_t sCurve, std::int32_t startSpeed, std::int32_t driveSpeed,
                           std::int32_t maxSpeed, std::int32_t acceleration, std::int32_t jerk) override;
    void EnableSoftLimits() override;
    int DisableSoftLimits() override;
    bool PointToPoint(int axis, std::uint8_t absolute, std::int32_t pulses) override;
    int ChangeSpeed(int axis, std::int32_t speed) override;
    double GetPosition(int axis) override;
    std::int32_t ReadLogicalPosition(int axis) override;
    bool WriteLogicalPosition(int axis, std::int32_t pulses) override;
    void SetSoftLimits(int axis, std::int32_t forward, std::int32_t reverse) override;
    std::int32_t AxisMask(int axis) override;

    // The touch probe, for the Galil scale reader.
    bool EnableTouchProbe();
    bool DisableTouchProbe();
    bool ReadTouchProbe(std::uint8_t* pressed);
    void ReadLatchedPosition(float* x, float* y, float* z);

    // Where Open takes "config.dmc" (the machine folder unless a test says otherwise) and where
    // EnableTouchProbe takes "TouchProbe2.dmc" (the running program's folder).
    std::filesystem::path ConfigFolder;
    std::filesystem::path ProgramFolder;
    // How long Open waits for the controller's ready flag, polling every ReadyPollMs.
    int ReadyTimeoutMs = 10000;
    static constexpr int kReadyPollMs = 20;

    // Lax integer reading: blanks, an optional sign, digits up to the first other character.
    static std::int32_t LeadingInteger(const std::string& text);
    // Strict integer conversion: leading blanks, then an integer and nothing else.
    static std::optional<std::int32_t> StrictInteger(const std::string& text);

private:
    // Sends Command; the status goes to LastResult.
    bool Send();
    bool Send(std::string command);
    // The reply up to its first CR within the first n characters (from `from`).
    std::string CutReply(int n, int from = 0) const;
    std::int32_t QueryInteger(const std::string& command);
    // Sends a query whose reply must be an integer; empty after the conversion error was shown.
    std::optional<std::int32_t> StrictQuery(const std::string& command);
    bool ReadVariable(const char* query, std::int32_t* value);
};

// The simulated controller's configuration program ("config.dmc", label #G), written into the
// folder when it is not there yet; false when it cannot be written.
bool InstallGalilConfiguration(const std::filesystem::path& folder);
