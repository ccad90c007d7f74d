#pragma once
// The file rules the device commands share: which chosen name is opened or saved, by its
// extension, whether it exists and the operator's answer to replacing it.

#include "filechoice.h"

#include <optional>
#include <string>

// The extension of a kind of file, in the two spellings accepted (".clf" and ".CLF").
struct TFileKind {
    std::string lower;
    std::string upper;
    bool Matches(const std::string& name) const;
};

// Asks for a file to open: a missing one shows its name and text 1501; one of another extension
// gives nothing.
std::optional<std::string> ChooseFileToOpen(const std::string& filter, const TFileKind& kind);
// Asks for a file to save: an existing one is replaced only after Yes, whatever its extension; a
// new one without extension gets the kind's own (asking first when that name exists); a new one of
// another extension gives nothing.
std::optional<std::string> ChooseFileToSave(const std::string& filter, const TFileKind& kind);
