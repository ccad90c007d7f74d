/*
 * Tests whether a file exists, takes the extension off a name and settles which file a save may
 * write.
 */
#include "filecommands.h"

#include "kdmessage.h"
#include "services.h"

#include <filesystem>

namespace {

constexpr int kReplaceText = 1502;

} // namespace

bool FileExists(const std::string& name) {
    std::error_code ignored;
    return std::filesystem::exists(name, ignored);
}

std::string ExtensionOf(const std::string& name) {
    return std::filesystem::path(name).extension().string();
}

std::optional<std::string> SaveTarget(std::string chosen, const std::string& lower, const std::string& upper) {
    if (!FileExists(chosen)) {
        const std::string extension = ExtensionOf(chosen);
        if (extension.empty())
            chosen += lower;
        else if (extension != lower && extension != upper)
            return std::nullopt;
    }
    // Tested again because the name may just have grown: "part" becomes "part.dxf", which can
    // exist although "part" did not. For a new name the question is skipped.
    if (FileExists(chosen) && tavro::MessageBox(chosen + MessageTable().Text(kReplaceText), MessageTable().Caption,
                                                tavro::MsgButtons::YesNo) != tavro::MsgResult::Yes)
        return std::nullopt;
    return chosen;
}
