#include "dxfexport.h"

#include "dxfdocument.h"
#include "dxftemplates.h"
#include "filechoice.h"
#include "files.h"
#include "geometricset.h"
#include "hourglass.h"
#include "kdmessage.h"
#include "projectfile.h"
#include "services.h"

#include <filesystem>
#include <ostream>

namespace {

constexpr int kReplaceText = 1502;
constexpr int kPartFrameText = 1504;
constexpr const char* kDxfFilter = "DXF File(*.dxf)|*.dxf|All Files(*.*)|*.*";

bool Exists(const std::string& name) {
    std::error_code ignored;
    return std::filesystem::exists(name, ignored);
}

bool Ask(const std::string& text) {
    return tavro::MessageBox(text, MessageTable().Caption, tavro::MsgButtons::YesNo) == tavro::MsgResult::Yes;
}

} // namespace

void InstallDxfWriter() {
    WriteMissingDxfTemplates(tavro::MachineFolder());
    SetDxfWriter([](const TResourceVector& elements, bool local, int unitCode, std::ostream& out) {
        TDxfTemplates templates;
        if (!LoadDxfTemplates(tavro::MachineFolder(), templates)) return false;
        TDxfObj document;
        document.UnitCode = static_cast<std::int8_t>(unitCode);
        document.AddElements(elements, local);
        return document.SaveToStream(out, templates);
    });
}

std::string ExtensionOf(const std::string& name) {
    return std::filesystem::path(name).extension().string();
}

bool TDxfExportCommand::Execute() {
    bool local = false;
    if (set_.Grid.IsRotatedMode()) local = Ask(MessageTable().Text(kPartFrameText));
    const auto chosen = tavro::ChooseFile(tavro::FileChoiceKind::Save, kDxfFilter);
    if (!chosen) return false;
    const THourglass hourglass;
    fileName_ = *chosen;
    if (!Exists(fileName_)) {
        const std::string extension = ExtensionOf(fileName_);
        if (extension.empty())
            fileName_ += ".dxf";
        else if (extension != ".dxf" && extension != ".DXF")
            return false;
    }
    // Also when ".dxf" was appended: that name may hold an older drawing.
    if (Exists(fileName_) && !Ask(fileName_ + MessageTable().Text(kReplaceText))) return false;
    return set_.ExportDxf(fileName_, local);
}
