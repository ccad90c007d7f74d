#pragma once
// DXF export: the writer the measuring set hands its elements to, and the main window's "Export
// DXF" command.

#include <string>

class TGeometricSet;

// Registers the DXF writer with the measuring set's export (SetDxfWriter): a document filled from
// the elements, written over the templates of the machine folder (missing ones are written there
// first). The writer fails, and no file is written, when a template cannot be read.
void InstallDxfWriter();

// The body of "Export DXF" (DXFClick).
class TDxfExportCommand {
public:
    explicit TDxfExportCommand(TGeometricSet& set) : set_(set) {}
    // In a rotated part frame, question 1504 chooses part coordinates. Then the file: a new one
    // named ".dxf", ".DXF" or without extension (".dxf" appended) is written; a new one with
    // another extension is left alone without a word; an existing one is replaced only after
    // question 1502. True when a file was written.
    bool Execute();
    // The name last chosen, as written (with ".dxf" appended where it was bare).
    const std::string& FileName() const { return fileName_; }

private:
    TGeometricSet& set_;
    std::string fileName_;
};
