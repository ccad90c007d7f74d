/*
 * Runs the menu side of scale compensation: moving tables between the counter card and files,
 * switching the correction, and starting a set-up. The load and save flows are free functions, so
 * the dialogs use the same path and the same fault message. A set-up goes in fixed order: section
 * dialog, correction off, set-up prepared, window refreshed and shown.
 */
#include "compensationcommands.h"

#include "compensationforms.h"
#include "countercard.h"
#include "filenamechoice.h"
#include "kdmessage.h"
#include "opticalsetup.h"
#include "services.h"
#include "textio.h"

#include <sstream>

namespace {

const TFileKind kCompensationFile{".ocf", ".OCF"};

// A table refused at load names the line of its fault.
void ShowFileFault(const std::string& name, int line = 0) {
    const std::string where = line > 0 ? " (line " + std::to_string(line) + ")" : "";
    tavro::MessageBox(name + where + "\n" + MessageTable().Text(3), MessageTable().Caption, tavro::MsgButtons::Ok);
}

} // namespace

void SaveCompensationTables(TCounterCard* counterCard) {
    if (!counterCard) return;
    const auto name = ChooseFileToSave(TCompensationCommands::CompensationFileFilter, kCompensationFile);
    if (name && !counterCard->Compensation.SaveToFile(*name)) ShowFileFault(*name);
}

bool OpenCompensationTables(TCounterCard* counterCard) {
    const auto name = ChooseFileToOpen(TCompensationCommands::CompensationFileFilter, kCompensationFile);
    if (!name) return false;
    int line = 0;
    // Without a card the load is skipped and the chosen name alone counts as success.
    if (counterCard && !counterCard->Compensation.LoadFromFile(*name, &line)) {
        ShowFileFault(*name, line);
        return false;
    }
    return true;
}

void TCompensationCommands::OpenOpticalFile() {
    if (CounterCard) OpenCompensationTables(CounterCard);
}

void TCompensationCommands::OpticalCalibrationClick(TOpticalSetUpFm& window, int language) {
    // These copies outlive the dialog, which is destroyed before the set-up window appears.
    bool accepted = false, loaded = false;
    std::array<int, 3> counts{};
    {
        TOpticalCalFm dialog(&window);
        dialog.Execute(language, CounterCard);
        accepted = dialog.Accepted;
        loaded = dialog.LoadedFromFile;
        counts = dialog.SectionCount;
    }
    if (!accepted) return;
    BeginSetUp(window.SetUp, counts, loaded, language);
    window.Relabel(language);
    window.ShowState();
    window.show();
}

void TCompensationCommands::SaveOpticalFile() {
    SaveCompensationTables(CounterCard);
}

void TCompensationCommands::StartOpticalCompFun() {
    CompensationTicked = !CompensationTicked;
    if (CounterCard) CounterCard->Compensation.EnableCompensation(CompensationTicked);
}

void TCompensationCommands::BeginSetUp(TOpticalSetUp& setUp, const std::array<int, 3>& sectionCounts,
                                       bool loadedFromFile, int language) {
    // Only the card is switched off; CompensationTicked keeps the operator's choice and is handed
    // to Prepare below.
    if (CounterCard) CounterCard->Compensation.EnableCompensation(false);
    setUp.SectionCount = sectionCounts;
    setUp.Prepare(loadedFromFile, language, CompensationTicked, CounterCard);
}

std::optional<int> SectionCountOf(bool ticked, const std::string& text) {
    // The text of an unticked axis is not read, so a bad entry there cannot block the dialog.
    if (!ticked) return -1;
    std::istringstream in(text);
    int count = 0;
    std::string rest;
    // Anything after the number refuses the text: "3 4" leaves "4" in rest, while trailing blanks
    // pass.
    if (!tavro::ReadNumber(in, count) || (in >> rest)) {
        tavro::MessageBox(MessageTable().Text(3), MessageTable().Caption, tavro::MsgButtons::Ok);
        return std::nullopt;
    }
    // Both "0" and "-5" become 1, so -1 can only mean an unticked axis.
    return count < 1 ? 1 : count;
}
