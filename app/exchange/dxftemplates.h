#pragma once
// The five template texts of a written DXF file. They ship inside the program and are written
// into the machine folder when missing there; the writer copies them from that folder, so a site
// may put its own drawing set-up in their place.

#include "dxfdocument.h"

#include <filesystem>
#include <string>

// The program's own R2000 templates.
const TDxfTemplates& BuiltInDxfTemplates();

// The five file names, in the order of TDxfTemplates.
const char* const* DxfTemplateNames();

// Writes each template missing from folder (atomically); false, with the reason, when one could
// not be written.
bool WriteMissingDxfTemplates(const std::filesystem::path& folder, std::string* error = nullptr);

// The missing ones written, then all five read from folder; false, with the reason, when one
// cannot be read.
bool LoadDxfTemplates(const std::filesystem::path& folder, TDxfTemplates& templates,
                      std::string* error = nullptr);
