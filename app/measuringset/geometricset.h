#pragma once
// The measuring set: the part's element list, the working instances in which measurements are
// computed, the part coordinate system, and the controls on which the part is shown. Every image
// tool, stage-point measurement and construction adds its element here.

#include "element.h"
#include "grid.h"
#include "point2d.h"

#include <memory>
#include <vector>

class TImage;
class TImageElement;
class TStringGrid;
class TControl;
class TTreeView;
class TTreeNode;

// The part's element list (and each undo group): it owns its elements.
using TResourceVector = std::vector<std::unique_ptr<TElement>>;

class TGeometricSet {
public:
    // Working instances: new elements are created through them and never listed.
    TPoint2D WorkPoint2D;

    // Which quantities the result grid shows.
    OutputQuantityFlags OutputFlags;
    // The part coordinate system and the element drawing's frame.
    TGrid Grid;
    // The part: index + 1 is an element's number on screen.
    TResourceVector Elements;
    // Points collected for the element being measured or constructed.
    std::vector<TPoint2D> InputPoints;
    // Coordinates and lengths held in inches rather than millimetres.
    bool InchUnits = false;
    // A DXF import is adding elements: their values are taken in the set's unit as they come.
    bool ImportingDxf = false;
    // List index of the current element.
    int Current = 0;
    // One node per element, in list order (null where no tree is bound).
    std::vector<TTreeNode*> TreeNodes;

    // The main window's controls; any may be null, and the set never frees them.
    TImage* DrawingImage = nullptr;
    TTreeView* TreeView = nullptr;
    TTreeView* XTreeView = nullptr; // receives the element nodes
    TStringGrid* ResultGrid = nullptr;
    TControl* ResultCaption = nullptr;

    TGeometricSet() = default;
    TGeometricSet(const TGeometricSet&) = delete;
    TGeometricSet& operator=(const TGeometricSet&) = delete;

    // Turns an image result (real coordinates in millimetres) into a new element of the matching
    // class, appended, drawn and shown as the current element. A record of an unknown kind, of
    // the wrong class for its name, or with a position that is not finite adds nothing.
    void AddImageElement(TImageElement& record);
    // After one element was appended: it becomes current, gets its tree node and shows its
    // result.
    void ShowNewElement();
    // The last element becomes current, gets its node (ticked when checked) and fills the result
    // grid.
    void SelectLastElement();
    // Empties every result row below the heading and the caption.
    void ClearResultGrid();

private:
    TCanvas* DrawingCanvas() const;
};
