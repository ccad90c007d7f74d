#include "compensationcommands.h"

#include "countercard.h"
#include "filenamechoice.h"
#include "kdmessage.h"
#include "services.h"

namespace {

const TFileKind kCompensationFile{".ocf", ".OCF"};

void ShowFileFault(const std::string& name) {
    tavro::MessageBox(name + "\n" + MessageTable().Text(3), MessageTable().Caption, tavro::MsgButtons::Ok);
}

} // namespace

void SaveCompensationTables(TCounterCard* counterCard) {
    if (!counterCard) return;
    const auto name = ChooseFileToSave(TCompensationCommands::CompensationFileFilter, kCompensationFile);
    if (name && !counterCard->Compensation.SaveToFile(*name)) ShowFileFault(*name);
}

void TCompensationCommands::OpenOpticalFile() {
    if (!CounterCard) return;
    const auto name = ChooseFileToOpen(CompensationFileFilter, kCompensationFile);
    if (name && !CounterCard->Compensation.LoadFromFile(*name)) ShowFileFault(*name);
}

void TCompensationCommands::SaveOpticalFile() {
    SaveCompensationTables(CounterCard);
}

void TCompensationCommands::StartOpticalCompFun() {
    CompensationTicked = !CompensationTicked;
    if (CounterCard) CounterCard->Compensation.EnableCompensation(CompensationTicked);
}
