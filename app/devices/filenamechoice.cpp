/*
 * Wraps the open and save dialogs in checks on the chosen name. Both functions ask first and then
 * test, and a refusal comes back as an empty optional, just like a cancelled dialog.
 */
#include "filenamechoice.h"

#include "kdmessage.h"
#include "services.h"

#include <filesystem>

namespace {

bool Exists(const std::string& name) {
    std::error_code error;
    // The error_code form does not throw; a name that cannot be examined counts as missing.
    return std::filesystem::exists(name, error);
}

bool ConfirmReplace(const std::string& name) {
    return tavro::MessageBox(name + MessageTable().Text(1502), MessageTable().Caption, tavro::MsgButtons::YesNo) ==
           tavro::MsgResult::Yes;
}

} // namespace

bool TFileKind::Matches(const std::string& name) const {
    const std::string ext = std::filesystem::path(name).extension().string();
    // Mixed case such as ".Clf" matches neither spelling.
    return ext == lower || ext == upper;
}

std::optional<std::string> ChooseFileToOpen(const std::string& filter, const TFileKind& kind) {
    const auto chosen = tavro::ChooseFile(tavro::FileChoiceKind::Open, filter);
    if (!chosen) return std::nullopt;
    if (!Exists(*chosen)) {
        tavro::MessageBox(*chosen + MessageTable().Text(1501), MessageTable().Caption, tavro::MsgButtons::Ok);
        return std::nullopt;
    }
    if (!kind.Matches(*chosen)) return std::nullopt;
    return chosen;
}

std::optional<std::string> ChooseFileToSave(const std::string& filter, const TFileKind& kind) {
    const auto chosen = tavro::ChooseFile(tavro::FileChoiceKind::Save, filter);
    if (!chosen) return std::nullopt;
    if (Exists(*chosen)) return ConfirmReplace(*chosen) ? chosen : std::nullopt;
    if (kind.Matches(*chosen)) return chosen;
    // "plate.2" counts as having the extension ".2" and is refused.
    if (std::filesystem::path(*chosen).has_extension()) return std::nullopt;
    // The lower spelling brings its own dot: "part" becomes "part.clf". That is a new name, so
    // existence is checked again.
    const std::string completed = *chosen + kind.lower;
    if (Exists(completed) && !ConfirmReplace(completed)) return std::nullopt;
    return completed;
}
