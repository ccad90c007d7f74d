/*
 * Joins the DXF document to the measuring set: a registered callback turns elements into a file's
 * text, and the command settles frame and file name before asking the set to export.
 */
#include "dxfexport.h"

#include "dxfdocument.h"
#include "dxftemplates.h"
#include "filechoice.h"
#include "filecommands.h"
#include "files.h"
#include "geometricset.h"
#include "hourglass.h"
#include "kdmessage.h"
#include "projectfile.h"
#include "services.h"

#include <ostream>

namespace {

constexpr int kPartFrameText = 1504;
constexpr const char* kDxfFilter = "DXF File(*.dxf)|*.dxf|All Files(*.*)|*.*";

bool Ask(const std::string& text) {
    return tavro::MessageBox(text, MessageTable().Caption, tavro::MsgButtons::YesNo) == tavro::MsgResult::Yes;
}

} // namespace

void InstallDxfWriter() {
    WriteMissingDxfTemplates(tavro::MachineFolder());
    SetDxfWriter([](const TResourceVector& elements, bool local, int unitCode, std::ostream& out) {
        TDxfTemplates templates;
        // Read anew for each export; a failure returns before anything is written to out.
        if (!LoadDxfTemplates(tavro::MachineFolder(), templates)) return false;
        TDxfObj document;
        document.UnitCode = static_cast<std::int8_t>(unitCode);
        document.AddElements(elements, local);
        return document.SaveToStream(out, templates);
    });
}

bool TDxfExportCommand::Execute() {
    bool local = false;
    // Without a rotated frame nothing is asked and local stays false.
    if (set_.Grid.IsRotatedMode()) local = Ask(MessageTable().Text(kPartFrameText));
    const auto chosen = tavro::ChooseFile(tavro::FileChoiceKind::Save, kDxfFilter);
    if (!chosen) return false;
    const THourglass hourglass;
    // Stored before SaveTarget decides, so a refused target still leaves the chosen name in
    // FileName(), while a cancelled dialog keeps the previous one.
    fileName_ = *chosen;
    const auto target = SaveTarget(fileName_, ".dxf", ".DXF");
    if (!target) return false;
    fileName_ = *target;
    return set_.ExportDxf(fileName_, local);
}
