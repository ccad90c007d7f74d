/*
 * Runs New, Open, Save and Save As on one shared TGeometricSet, whose ProjectNamed and
 * ProjectFileName decide where a save goes. New and Open pass through CloseProject, which asks its
 * questions before it empties the part. Its offer to save uses SaveClick, which turns to
 * SaveNewFileClick while there is no name. A name is set only after a whole read or a successful
 * write, and the host is then told.
 */
#include "projectcommands.h"

#include "filechoice.h"
#include "filecommands.h"
#include "files.h"
#include "geometricset.h"
#include "hourglass.h"
#include "kdmessage.h"
#include "projectfile.h"
#include "services.h"

#include <algorithm>
#include <ostream>

namespace {

constexpr int kSaveFileText = 1500;
constexpr int kMissingFileText = 1501;
constexpr int kNotAProjectText = 6056;
constexpr int kEmptyStatusText = 2500;
constexpr int kPointStatusText = 2501;
constexpr const char* kProjectFilter = "Project File(*.kdp)|*.kdp|All Files(*.*)|*.*";
constexpr const char* kInchNumberFormat = "0.0000";

tavro::MsgResult Ask(const std::string& text, tavro::MsgButtons buttons) {
    return tavro::MessageBox(text, MessageTable().Caption, buttons);
}

} // namespace

bool IsProjectExtension(const std::string& extension) {
    return extension == ".kdp" || extension == ".KDP";
}

bool TProjectCommands::FileHoldsPart() {
    if (!set_.ProjectNamed) return false;
    // What a save would write: the verdicts as of now, as SaveToFile judges them.
    const TGeometricSet::TViewScope scope(set_);
    set_.JudgeAllTolerances();
    tavro::FileComparingBuf compared;
    // A named file that cannot be opened counts as different, so the operator is still asked.
    if (!compared.Open(set_.ProjectFileName)) return false;
    std::ostream out(&compared);
    // The part goes into the comparing buffer instead of a file; both the writing and the whole
    // comparison must succeed.
    return WriteProject(out, set_.InchUnits, set_.Elements) && compared.SameWhole();
}

bool TProjectCommands::OfferToSave() {
    if (set_.Elements.empty()) return true;
    // A save would write what the file holds already: nothing can be lost.
    if (FileHoldsPart()) return true;
    const tavro::MsgResult answer = Ask(MessageTable().Text(kSaveFileText), tavro::MsgButtons::YesNoCancel);
    if (answer == tavro::MsgResult::Cancel) return false;
    // A save that wrote nothing keeps the part: closing it would lose the operator's work.
    return answer != tavro::MsgResult::Yes || SaveClick();
}

bool TProjectCommands::CloseProject() {
    host_.temp1SBtnClick();
    // The order matters: if the program's question is refused, the save is not offered, and
    // nothing is cleared until both agree.
    if (!host_.ProgramMayClose() || !OfferToSave()) return false;
    set_.Clear();
    host_.Btn_MachineOriginClick();
    host_.PartClosed();
    host_.ReleaseElementButtons();
    host_.ReleaseImageToolButtons();
    host_.SetStatusText(MessageTable().Text(kEmptyStatusText));
    // Dropped only now, because OfferToSave needs the name to compare and save. The flag changes
    // before the host is told, so the host reads the new state.
    set_.ProjectNamed = false;
    host_.ProjectNameChanged();
    return true;
}

void TProjectCommands::NewClick() {
    {
        const THourglass hourglass;
        // The result is ignored on purpose of the steps below, which run even after Cancel.
        CloseProject();
    }
    host_.ResetMeasureState();
    host_.ShowSelectedElement();
    host_.P_ClearImageClick();
}

bool TProjectCommands::OpenClick() {
    // From here on the old part is gone: cancelling the file choice leaves an empty, unnamed
    // project.
    if (!CloseProject()) return false;
    bool read = false;
    if (const auto chosen = tavro::ChooseFile(tavro::FileChoiceKind::Open, kProjectFilter)) {
        const THourglass hourglass;
        const std::string& name = *chosen;
        if (!FileExists(name))
            Ask(name + MessageTable().Text(kMissingFileText), tavro::MsgButtons::Ok);
        else if (IsProjectExtension(ExtensionOf(name)))
            read = set_.LoadFromFile(name, host_.OpenProgress(name));
        else // another kind of file is no project: opening nothing says so
            Ask(name + MessageTable().Text(kNotAProjectText), tavro::MsgButtons::Ok);
        // After a failed read ProjectNamed is still false from CloseProject, so the next Save asks
        // for a name.
        if (read) {
            set_.ProjectNamed = true;
            set_.ProjectFileName = name;
            host_.ProjectNameChanged();
        }
        if (set_.InchUnits) MessageTable().NumberFormat = kInchNumberFormat;
        host_.ShowUnit(set_.InchUnits);
    }
    host_.SetStatusText(MessageTable().Text(kPointStatusText));
    host_.ShowSelectedElement();
    return read;
}

bool TProjectCommands::SaveClick() {
    // An unnamed project goes to Save As before this function's own hourglass is created.
    if (!set_.ProjectNamed) return SaveNewFileClick();
    const THourglass hourglass;
    return set_.SaveToFile(set_.ProjectFileName);
}

bool TProjectCommands::SaveNewFileClick() {
    const auto chosen = tavro::ChooseFile(tavro::FileChoiceKind::Save, kProjectFilter);
    if (!chosen) return false;
    const THourglass hourglass;
    // Empty when the extension is refused or overwriting is declined; the test below then stops
    // before anything is written.
    const auto target = SaveTarget(*chosen, ".kdp", ".KDP");
    // SaveToFile tells the operator of a failed write; the project keeps the name it had.
    if (!target || !set_.SaveToFile(*target)) return false;
    set_.ProjectNamed = true;
    set_.ProjectFileName = *target;
    host_.ProjectNameChanged();
    return true;
}
