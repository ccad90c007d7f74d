/*
 * Keeps five built-in template texts, writes to a folder the ones that have no file there, and
 * reads all five back from it. Texts, file names and the members of TDxfTemplates are matched by
 * index alone. Loading runs the writing step first, so a file already in the folder takes
 * precedence over the built-in text.
 */
#include "dxftemplates.h"

#include "files.h"

#include <array>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

// Generated from templates/ by the build.
extern const char* const kDxfTemplateTexts[5];

namespace {

constexpr const char* kNames[] = {"Header", "Header1", "Header1I", "Header2", "End"};

// The pointers lead into t, which must outlive the array. Their order must match kNames and
// kDxfTemplateTexts: index 2, for instance, is Header1I in both lists of names.
std::array<std::string*, 5> Fields(TDxfTemplates& t) {
    return {&t.Header, &t.Header1, &t.Header1I, &t.Header2, &t.End};
}

} // namespace

const TDxfTemplates& BuiltInDxfTemplates() {
    static const TDxfTemplates templates = [] {
        TDxfTemplates t;
        const auto fields = Fields(t);
        for (std::size_t i = 0; i < fields.size(); ++i)
            *fields[i] = kDxfTemplateTexts[i];
        return t;
    }();
    return templates;
}

const char* const* DxfTemplateNames() {
    return kNames;
}

bool WriteMissingDxfTemplates(const std::filesystem::path& folder, std::string* error) {
    TDxfTemplates builtIn = BuiltInDxfTemplates();
    const auto texts = Fields(builtIn);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::filesystem::path file = folder / kNames[i];
        std::error_code ignored;
        if (std::filesystem::exists(file, ignored)) continue;
        if (!tavro::WriteFileAtomically(file, *texts[i], error)) return false;
    }
    return true;
}

bool LoadDxfTemplates(const std::filesystem::path& folder, TDxfTemplates& templates, std::string* error) {
    if (!WriteMissingDxfTemplates(folder, error)) return false;
    // Filled locally and moved out after the fifth file, so a failure on any file leaves the
    // caller's templates as they were.
    TDxfTemplates loaded;
    const auto fields = Fields(loaded);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::filesystem::path file = folder / kNames[i];
        std::error_code ec;
        std::ifstream in(file, std::ios::binary);
        if (!std::filesystem::is_regular_file(file, ec) || !in) {
            if (error) *error = "the DXF template " + file.string() + " cannot be read";
            return false;
        }
        std::ostringstream text;
        text << in.rdbuf();
        // An empty file sets a fail flag on text, not on in, so it loads as an empty template.
        if (in.bad()) {
            if (error) *error = "the DXF template " + file.string() + " cannot be read";
            return false;
        }
        *fields[i] = text.str();
    }
    templates = std::move(loaded);
    return true;
}
