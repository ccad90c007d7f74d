#pragma once
// DXF import: the main window's "Import DXF" command. The drawing's points, lines, circles, arcs,
// ellipses and splines become measured elements of the part, in the file's unit (the program
// switches to it) and placed in the current part frame.

#include "dxfdocument.h"

#include <cstdint>
#include <string>

class TGeometricSet;

// What the command needs of the main window.
class TDxfImportHost {
public:
    virtual ~TDxfImportHost() = default;
    // The unit question of a drawing without unit (TCheckUnitFm): true for millimetres.
    virtual bool AskDxfUnitIsMillimetre() = 0;
    // The unit buttons pressed (Btn_mm, Btn_inch): each switches the part, the readouts and their
    // number format to its unit when they are not in it already.
    virtual void Btn_mmClick() = 0;
    virtual void Btn_inchClick() = 0;
};

enum class TDxfUnitChoice { Ask, Millimetre, Inch, Unchanged };

// The unit a drawing of this $INSUNITS code is taken in: 0 asks, imperial codes are inches, metric
// ones millimetres, the others leave the unit as it is.
TDxfUnitChoice DxfUnitChoice(std::int8_t unitCode);

// The body of "Import DXF" (DXFINPUTClick).
class TDxfImportCommand {
public:
    TDxfImportCommand(TGeometricSet& set, TDxfImportHost& host) : set_(set), host_(host) {}
    // Chooses the file and reads it when it is named ".dxf" or ".DXF" (a missing one gets message
    // 1501), switches to its unit, then adds every entity that can become an element, scaled and
    // mapped from the part frame to the machine. When entities were not added, or the file is
    // damaged, one message counts them and names the line of the fault. True when a file was read.
    bool Execute();
    int Added() const { return added_; }
    int NotAdded() const { return notAdded_; }
    const std::string& FileName() const { return fileName_; }

private:
    // The entity, mapped into the machine frame, added to the set; false when it could not be.
    bool AddEntity(TdxfEntity& entity, const Matrix& frame);
    void ReportLosses(const TDxfObj& document) const;
    TGeometricSet& set_;
    TDxfImportHost& host_;
    std::string fileName_;
    int added_ = 0;
    int notAdded_ = 0;
};
