#pragma once
// The scale compensation menu: open and save the compensation tables (".ocf") and switch the
// correction on and off. The tick of "start compensation" lives here for the main window to show.

class TCounterCard;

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
};

// The save flow shared by the menu and the set-up window.
void SaveCompensationTables(TCounterCard* counterCard);
