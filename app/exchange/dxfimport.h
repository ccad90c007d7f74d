#pragma once
// DXF import: the main window's "Import DXF" command. The drawing's points, lines, circles, arcs,
// ellipses and splines become measured elements of the part, in the file's unit (the program
// switches to it) and placed in the current part frame.

#include "dxfdocument.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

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
    // 1501); a file that holds no drawing is told so and changes nothing. Switches to the
    // drawing's unit, then adds every entity that can become an element, scaled and mapped from
    // the part frame to the machine. One message then names, by kind and count, every entity
    // that did not become an element and the line of a fault. True when a drawing was read.
    bool Execute();
    int Added() const { return added_; }
    // Entities of the six kinds read that did not become elements.
    int NotAdded() const { return notAdded_; }
    // Those, by kind and why.
    const std::map<std::pair<std::string, TDxfLoss>, int>& Losses() const { return losses_; }
    const std::string& FileName() const { return fileName_; }

private:
    // The entity, mapped into the machine frame, added to the set; false when it could not be.
    bool AddEntity(TdxfEntity& entity, const Matrix& frame);
    // None when the entity became an element, else why not.
    TDxfLoss ImportEntity(TdxfEntity& entity, const Matrix& frame);
    // The message after the import; empty when every entity became an element.
    std::string LossReport(const TDxfObj& document) const;
    TGeometricSet& set_;
    TDxfImportHost& host_;
    std::string fileName_;
    int added_ = 0;
    int notAdded_ = 0;
    std::map<std::pair<std::string, TDxfLoss>, int> losses_;
};
