#pragma once
// The project file commands of the main window: New, Open, Save and Save As, with the offer to
// save the part before it is closed. The measuring set reads and writes the file; the main
// window's part of each command is reached through TProjectHost.

#include <string>

class TGeometricSet;
class TReadProgress;

class TProjectHost {
public:
    virtual ~TProjectHost() = default;
    // temp1SBtn down and its click handler.
    virtual void temp1SBtnClick() = 0;
    virtual void Btn_MachineOriginClick() = 0;
    virtual void ReleaseElementButtons() = 0;
    virtual void ReleaseImageToolButtons() = 0;
    virtual void SetStatusText(const std::string& text) = 0;
    virtual void ResetMeasureState() = 0;
    virtual void P_ClearImageClick() = 0;
    // TShapeFm::ShowSelectedElement: the tolerance dialog shows the selected element.
    virtual void ShowSelectedElement() = 0;
    // Btn_inch (true) or Btn_mm down, without their click handlers, and the readouts' inch flag
    // (TCounterCard::InchUnits) to match.
    virtual void ShowUnit(bool inch) = 0;
    // Before the part closes (New, Open): its measurement program's unsaved steps are offered for
    // saving. False keeps the part and the program (the operator cancelled).
    virtual bool ProgramMayClose() { return true; }
    // The part was closed (New, Open): its measurement program ends with it.
    virtual void PartClosed() {}
    // The project's name (the set's ProjectNamed and ProjectFileName) changed: the window's title
    // shows it.
    virtual void ProjectNameChanged() {}
    // What shows the operator how far Open's read of fileName has come (none: nothing shows); it
    // lives until the read ended.
    virtual TReadProgress* OpenProgress(const std::string& /*fileName*/) { return nullptr; }
};

// Whether the project commands take name's extension: ".kdp" or ".KDP" exactly.
bool IsProjectExtension(const std::string& extension);

class TProjectCommands {
public:
    TProjectCommands(TGeometricSet& set, TProjectHost& host) : set_(set), host_(host) {}

    // Offers to save a part that holds elements and differs from its file (text 1500: Yes, No,
    // Cancel): Yes saves a named project to its file, an unnamed one through Save As. False after
    // Cancel or when Yes did not save it (Save As cancelled, refused or failed); true for an empty
    // part and for one its file holds as it stands.
    bool OfferToSave();
    // Whether the project is named and its file holds exactly what a save would write now, so a
    // part unchanged since it was opened or saved is not offered for saving.
    bool FileHoldsPart();
    // The program's question (TProjectHost::ProgramMayClose), OfferToSave, then the part emptied
    // and the machine frame in force. False, with the part and its program kept, when either
    // question kept them.
    bool CloseProject();
    // CloseProject, then the pending measurement reset, the tolerance dialog and the image points
    // cleared whether or not it closed.
    void NewClick();
    // CloseProject, then a ".kdp" or ".KDP" file read (a missing one: its name and text 1501) and
    // its unit shown. A file read whole names the project, so Save writes it back; a damaged one
    // leaves it unnamed, so its elements are never saved over the file. True when read whole.
    bool OpenClick();
    // Save As while the project has no name; else the project written to its file.
    bool SaveClick();
    // A new ".kdp", ".KDP" or bare name (".kdp" appended) is written; an existing file only after
    // question 1502. The project is named only when the file was written. True then.
    bool SaveNewFileClick();

private:
    TGeometricSet& set_;
    TProjectHost& host_;
};
