// The five DXF template files of the machine folder, which every exported drawing copies.
#include "entries.h"
#include "support.h"

#include "dxfdocument.h"
#include "dxftemplates.h"

#include <array>
#include <filesystem>
#include <memory>
#include <sstream>

namespace tavro::fuzz {

void DxfTemplates(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return;
    namespace fs = std::filesystem;
    // The first byte tells which files the folder holds; the rest are their texts, split at NULs.
    const std::uint8_t present = data[0];
    const std::string rest = Bytes(data + 1, size - 1);
    std::array<std::string, 5> texts;
    for (std::size_t i = 0, at = 0; i < texts.size() && at <= rest.size(); ++i) {
        const std::size_t end = std::min(rest.find('\0', at), rest.size());
        texts[i] = rest.substr(at, end - at);
        at = end + 1;
    }
    const fs::path folder = ScratchFolder() / "templates";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder, ignored);
    const char* const* names = DxfTemplateNames();
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (present & (1u << i)) WriteFile(folder / names[i], texts[i]);

    TDxfTemplates loaded;
    std::string error;
    Check(LoadDxfTemplates(folder, loaded, &error), "any text is a template");
    const TDxfTemplates& builtIn = BuiltInDxfTemplates();
    const std::array<const std::string*, 5> got{&loaded.Header, &loaded.Header1, &loaded.Header1I,
                                                &loaded.Header2, &loaded.End};
    const std::array<const std::string*, 5> own{&builtIn.Header, &builtIn.Header1, &builtIn.Header1I,
                                                &builtIn.Header2, &builtIn.End};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const bool given = present & (1u << i);
        Check(*got[i] == (given ? texts[i] : *own[i]),
              "a template reads as its file's bytes, a missing one as the program's");
        Check(ReadWholeFile(folder / names[i]) == *got[i], "a missing template is written into the folder");
    }

    // A drawing of one line copies the templates around its entity, byte for byte.
    TDxfObj document;
    document.UnitCode = data[0] & 0x20 ? 1 : 4;
    auto line = std::make_unique<TdxfLine>();
    line->Start = {1.5, -2.25, 0};
    line->End = {30.125, 4, 0};
    line->Handle = 0x2b;
    document.Entities.push_back(std::move(line));
    document.EndHandle = 0x2c;
    document.HandleSeed = 0x2d;
    std::ostringstream out;
    Check(document.SaveToStream(out, loaded), "a drawing writes with any templates");
    const std::string written = out.str();
    Check(written.starts_with(loaded.Header) && written.ends_with(loaded.End),
          "the drawing begins with the header template and ends with the end template");
    if ((present & 0x1F) == 0) {
        // The program's own templates give a drawing that reads back whole.
        std::istringstream in(written);
        TDxfObj read;
        read.ReadFromStream(in);
        Check(!read.Damaged && read.Entities.size() == 1, "the program's templates make a readable drawing");
    }
}

} // namespace tavro::fuzz
