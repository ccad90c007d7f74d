#pragma once
// The scale compensation menu: open and save the compensation tables (".ocf") and switch the
// correction on and off. The tick of "start compensation" lives here for the main window to show.

#include <array>
#include <optional>
#include <string>

class TCounterCard;
class TOpticalSetUp;
class TOpticalSetUpFm;

class TCompensationCommands {
public:
    static constexpr const char* CompensationFileFilter = "Project File(*.ocf)|*.ocf|All Files(*.*)|*.*";

    TCounterCard* CounterCard = nullptr; // not owned
    bool CompensationTicked = false;     // StartOpticalCompFunMIt

    // Loads a chosen ".ocf" file into the reader's tables; the correction stays as it was.
    void OpenOpticalFile();
    // Saves the reader's tables; a failed save shows the name and text 3.
    void SaveOpticalFile();
    void StartOpticalCompFun();
    // Asks for the section counts (or a table file), then starts the set-up and shows its window.
    void OpticalCalibrationClick(TOpticalSetUpFm& window, int language);
    // What OpticalCalibrationClick does once the section dialog was accepted: the set-up sees raw
    // readings until it ends, then the correction follows the tick again.
    void BeginSetUp(TOpticalSetUp& setUp, const std::array<int, 3>& sectionCounts, bool loadedFromFile,
                    int language);
};

// The section count of an axis from the section dialog: -1 for an unticked axis, at least 1
// otherwise; nothing (after text 3) when the text is not a whole number.
std::optional<int> SectionCountOf(bool ticked, const std::string& text);

// Asks for a table file and loads it (without a counter card only asks); false when nothing was
// chosen or the file could not be read (its name and text 3 shown).
bool OpenCompensationTables(TCounterCard* counterCard);

// The save flow shared by the menu and the set-up window.
void SaveCompensationTables(TCounterCard* counterCard);
