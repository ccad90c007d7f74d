#pragma once
// What the file commands share: names and extensions as the operator chose them, and the rules
// of a save onto a new or an existing file.

#include <optional>
#include <string>

bool FileExists(const std::string& name);

// The extension from the last dot of the file name ("" for none); compared case-sensitively.
std::string ExtensionOf(const std::string& name);

// The file a save command writes for the chosen name: a new file named with one of the two forms
// of its extension (".dxf" or ".DXF"), or a bare name with the lower-case form appended; an
// existing file, whatever its extension (also a name just appended), only after question 1502
// is answered Yes. Nothing for a new file with another extension (no message) or after No.
std::optional<std::string> SaveTarget(std::string chosen, const std::string& lower, const std::string& upper);
