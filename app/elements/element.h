#pragma once
// The element model's contract: the globals the element classes read while converting and
// drawing, the output-quantity flags, and TElement, the abstract base of every measured and
// constructed element with its 26 virtual operations in their fixed order. The shared rules of
// drawing, number labels, tree nodes and result tables live here as protected helpers, so every
// element class follows them the same way.

#include "canvas.h"
#include "tolerance.h"
#include "units.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

class TTreeView;
class TTreeNode;
class TStringGrid;
class TControl;
class TGrid;
class TGeometricSet;
class TCalibrate;
class TPoint2D;

// Input points taken so far for the element measured point by point; the caller raises it before
// each InputPoint, the element resets it to 0 when its input is complete.
extern int PointsTaken;
// Points the current point-by-point measurement needs.
extern int PointsNeeded;
// List index of the element last highlighted under the mouse, in the trees or by the arrow keys:
// the construction tools take their input element from it.
extern int PickedIndex;
// Picks taken by the coordinate tools that build a rotated and translated part frame; zeroed by
// their completion, by some refused picks and by the machine-origin command.
extern int FramePickCount;
// Millimetres (or inches) per pixel of the element drawing.
extern double PixelSize;
// Smallest usable PixelSize: conversions to drawing pixels do nothing below it.
constexpr double Epsilon = 1e-8;
// Size of the element drawing in pixels.
extern int ImageWidth;
extern int ImageHeight;
// Display switches, read at the moment of drawing.
extern bool ShowNumbers;
extern bool ShowCrossMarks;
extern bool ShowCoordinateSystem;
// Angles in the result tables and reports as degrees, minutes and seconds rather than decimal
// degrees.
extern bool AngleInDegMinSec;

// Which output quantities the result tables show (and the reports list): 81 flags in groups by
// element type, flag first + k belonging to result row k + 1 of that type; all set at first.
struct OutputQuantityFlags {
    static constexpr int Count = 81;
    std::array<bool, Count> Flags;
    OutputQuantityFlags() { Flags.fill(true); }
    // A flag off the record reads as clear.
    bool operator[](int index) const {
        return index >= 0 && index < Count && Flags[static_cast<std::size_t>(index)];
    }
};

// A box of global positions: left is the smallest X, top the largest Y, right the largest X,
// bottom the smallest Y (Y grows upward).
struct TRealRect {
    double Left = 0.0;
    double Top = 0.0;
    double Right = 0.0;
    double Bottom = 0.0;
    friend bool operator==(const TRealRect&, const TRealRect&) = default;
};

// The box holding both boxes (Y upward: Top is the larger Y).
inline TRealRect UniteRealBoxes(const TRealRect& a, const TRealRect& b) {
    return {std::min(a.Left, b.Left), std::max(a.Top, b.Top), std::max(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
}

// A flag that copies do not carry: a copy or an assignment is never the second result of a
// construction.
class TUncopiedFlag {
public:
    TUncopiedFlag() = default;
    TUncopiedFlag(const TUncopiedFlag&) noexcept {}
    TUncopiedFlag& operator=(const TUncopiedFlag&) noexcept { return *this; }
    TUncopiedFlag& operator=(bool value) noexcept {
        value_ = value;
        return *this;
    }
    operator bool() const noexcept { return value_; }

private:
    bool value_ = false;
};

// An element's type name as a text read it: the class's own name, shared by every element of
// the class, unless the text named it otherwise, which is kept to be written back as it was read.
// One pointer where a string of its own would cost every element, and every point and line inside
// another element, 32 bytes.
template <const char* Usual> class TTypeName {
public:
    TTypeName() = default;
    TTypeName(const TTypeName& other) { *this = other; }
    TTypeName& operator=(const TTypeName& other) {
        if (this != &other) *this = other.Text();
        return *this;
    }
    TTypeName& operator=(const std::string& name) {
        other_ = name == UsualText() ? nullptr : std::make_unique<std::string>(name);
        return *this;
    }
    TTypeName& operator=(const char* name) { return *this = std::string(name); }
    const std::string& Text() const { return other_ ? *other_ : UsualText(); }
    operator const std::string&() const { return Text(); }
    friend bool operator==(const TTypeName& name, const std::string& text) { return name.Text() == text; }

private:
    static const std::string& UsualText() {
        static const std::string usual = Usual;
        return usual;
    }
    std::unique_ptr<std::string> other_;
};

class TElement {
public:
    // Bounding box of the pixel positions (left, top, right, bottom; Y downward).
    TRect PixelBox;
    // Where DrawNumber last drew the element number.
    TRect LabelBox;
    TRealRect RealBox;
    int PenWidth = 1;
    TColor Color = clBlack; // each class sets its own
    // -1 until the owner assigns one.
    int Number = -1;
    // With the flags after the words: they fill one word, where a derived class's fields follow.
    TPenStyle PenStyle = psSolid;
    bool RecallMark = false;
    // The element's box in the element tree; reports include only checked elements.
    bool Checked = true;
    // Set on the second element that one construction appends; never written to a file.
    TUncopiedFlag IsSecondProduct;

    virtual ~TElement();
    // Draws with the element's own pen. A null canvas draws nothing and tells the operator.
    virtual void Draw(TCanvas* canvas) = 0;
    // The element's colour on the first canvas, black on the second.
    virtual void DrawDual(TCanvas* first, TCanvas* second) = 0;
    virtual void DrawColored(TCanvas* canvas, TColor color, int width) = 0;
    // A new default element of the class.
    virtual std::unique_ptr<TElement> Create() const = 0;
    virtual std::string GetName() const = 0;
    // One picked camera-image point; true when the element has all its points (PointsTaken is
    // then back at 0).
    virtual bool InputPoint(int pixelX, int pixelY, TGeometricSet* set, TCalibrate* calibration) = 0;
    virtual void PixelToGlobal(TGrid* grid) = 0;
    virtual void GlobalToPixelRaw(TGrid* grid) = 0;
    virtual void ToInch() = 0;
    virtual void ToMillimetre() = 0;
    // The base text form: Color, PenWidth and Checked, one per line. Every class writes its own.
    virtual void Write(std::ostream& out) const;
    // Reads the base text form; on a fault the stream fails and the element is left as it was.
    virtual void Read(std::istream& in);
    virtual void DrawNumber(TCanvas* canvas, int index) = 0;
    // The element's node in the second tree view (the first is not used by the element classes).
    virtual void AddTreeNode(TCanvas* canvas, TTreeView* first, TTreeView* second,
                             std::vector<TTreeNode*>& nodes, int index) = 0;
    // Local positions, then the element's rows of the result table and its caption; a null grid
    // or caption skips that part.
    virtual void FillResultGrid(TGrid* grid, TStringGrid* table, TControl* caption, int index,
                                const OutputQuantityFlags& flags) = 0;
    virtual void GlobalToLocal(TGrid* grid) = 0;
    // Whether the probe's pixel position lies within the pick distance of a defining point,
    // which is then copied into hit.
    virtual bool HitTest(const TPoint2D& probe, TPoint2D& hit) const = 0;
    virtual void UpdateRealBox() = 0;
    virtual void UpdatePixelBox() = 0;
    virtual void GlobalToPixel(TGrid* grid) = 0;
    virtual void IndexPoints() = 0;
    virtual void LocalToGlobal(TGrid* grid) = 0;
    virtual void Translate(double dx, double dy) = 0;
    virtual void Rotate(double angle) = 0;
    virtual void RotateToGlobal(TGrid* grid, double angle) = 0;

    // Whether PixelBox overlaps the element drawing, borders included.
    bool IsInImage() const;

    // What a tolerance record's quantity is measured in, as the power of the length unit: a unit
    // switch scales a length once, an area twice, and leaves angles and counts alone.
    enum TRecordDimension : std::uint8_t { rdNone, rdLength, rdArea };
    // Visits every tolerance record the element holds with its dimension. Every class states its
    // records (a derived class its base's first, then its own; a class without any says so), so
    // no kind can be forgotten: the unit switch and the undo stack's datum bookkeeping reach the
    // records only through it.
    class TRecordVisitor {
    public:
        using Visit = std::function<void(TStandardValue_Tolerance& record, TRecordDimension dimension)>;
        template <typename F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, TRecordVisitor> &&
                 std::is_invocable_v<F&, TStandardValue_Tolerance&, TRecordDimension>)
            TRecordVisitor(F&& visit, bool writtenOnly = false) // NOLINT: a lambda is a visitor
            : visit_(std::forward<F>(visit)), writtenOnly_(writtenOnly) {}
        void operator()(TStandardValue_Tolerance& record, TRecordDimension dimension) const {
            visit_(record, dimension);
        }
        // Visits the block's records with their dimensions (dimensionOf(k) for record k): all of
        // them, or, for a visit of the written ones, those written so far (an unwritten record is
        // empty, and stays unwritten).
        template <std::size_t N, class DimensionOf>
        void Records(TRecordBlock<N>& block, DimensionOf dimensionOf) const {
            for (std::size_t k = 0; k < N; ++k)
                if (!writtenOnly_ || block.IsWritten(k)) visit_(block[k], dimensionOf(k));
        }
        template <std::size_t N> void Records(TRecordBlock<N>& block, TRecordDimension dimension) const {
            Records(block, [dimension](std::size_t) { return dimension; });
        }

    private:
        Visit visit_;
        bool writtenOnly_;
    };
    virtual void ForEachRecord(const TRecordVisitor& visit) = 0;
    // ForEachRecord for a visit that changes nothing in an empty record (a unit switch, the
    // datum bookkeeping): the records never written are passed by, so the visit leaves them so.
    void ForEachWrittenRecord(const TRecordVisitor::Visit& visit) {
        ForEachRecord(TRecordVisitor(visit, true));
    }
    // Every record block of the element written, so that the nominals never entered follow the
    // values from now on: for what shows them (the result table), not for every element.
    void WriteRecords() {
        ForEachRecord([](TStandardValue_Tolerance&, TRecordDimension) {});
    }
    // The nominals never entered follow the element's values, in every record: the blocks are
    // written first. GlobalToLocal follows them only in the blocks already written
    // (FollowNominals), so that redrawing a part writes no block.
    void DefaultNominals() {
        WriteRecords();
        FollowNominals();
    }
    // Each class's rule of which value each record's nominal follows (TRecordBlock::Follow).
    virtual void FollowNominals() {}
    // Judges every tolerance record of the element against its values as the result table shows
    // them (local positions as the last GlobalToLocal left them, angles in degrees): the plain
    // quantities by their limits, the geometric ones as zones from 0, datums taken from the list
    // at their indices. Every class judges all the records it lists, so no verdict stays behind
    // a change; the measuring set's JudgeTolerances brings the element into the part frame first.
    virtual void EvaluateTolerances(const std::vector<std::unique_ptr<TElement>>& elements) = 0;
    // Every record's values switched to the other unit by its dimension (lengths once, areas twice).
    void ScaleLengthRecords(TUnitScale scale);
    // One record switched so, for a record copied between elements kept in different units.
    static void ScaleRecord(TStandardValue_Tolerance& record, TRecordDimension dimension, TUnitScale scale);
    // The element and its records in the other unit: the one conversion of a unit switch.
    void SwitchUnit(bool toInch);

    // The tree label "[ index + 1 ] label".
    static std::string NodeText(int index, const std::string& label);

protected:
    TElement() = default;
    TElement(const TElement&) = default;
    TElement& operator=(const TElement&) = default;

    // True for a canvas to draw on; for a null canvas shows message text 0 and returns false.
    // Inline, so the compiler sees that the canvas is not null after it.
    static bool CheckCanvas(TCanvas* canvas) {
        if (canvas) return true;
        ShowNoCanvasMessage();
        return false;
    }
    static void ShowNoCanvasMessage();
    // Message text index in a modal box with the table's caption and an OK button.
    static void ShowMessageText(int index);
    // The canvas pen := the element's style with its own colour and width, or the given ones.
    void ApplyPen(TCanvas* canvas) const { ApplyPen(canvas, Color, PenWidth); }
    void ApplyPen(TCanvas* canvas, TColor color, int width) const;
    // The number label index + 1 with its top-left 3 pixels right of and below the pixel
    // position, in a white box whose width grows with the digits; kept in LabelBox. Nothing while
    // ShowNumbers is clear or without a canvas.
    void DrawNumberAt(TCanvas* canvas, int pixelX, int pixelY, int index);
    // "[ index + 1 ] label" added at the top level of the tree, with the image index as image and
    // selected index and a checked box (state 2), appended to nodes and selected. Without a tree
    // a null node keeps nodes in step with the element list.
    static TTreeNode* AddElementNode(TTreeView* tree, std::vector<TTreeNode*>& nodes, int index,
                                     const std::string& label, int imageIndex);
    // rows + 1 rows (row 0 the heading); row k + 1 shows flag first + k: height 24 when set,
    // otherwise 0 when it is the last row or the next row is shown, and -1 when the next is hidden.
    static void SetResultRows(TStringGrid* table, const OutputQuantityFlags& flags, int firstFlag, int rows);
    // Message text 1510, index + 1, " : " and the name.
    static void SetResultCaption(TControl* caption, int index, const std::string& name);
    // A value as the result tables and reports show it.
    static std::string FormatResult(double value);
    // Label, value and, when withNominal, the record's nominal; the excess only while the record
    // is out of tolerance. Cells not written keep their text.
    static void SetResultRow(TStringGrid* table, int row, const std::string& label, double value,
                             const TStandardValue_Tolerance& record, bool withNominal = true);
    // An angle in degrees as the result tables show it: degrees, minutes and seconds while
    // AngleInDegMinSec is set, else the number format.
    static std::string FormatAngleResult(double degrees);
    // SetResultRow for an angle quantity: value, nominal and excess by FormatAngleResult.
    static void SetAngleResultRow(TStringGrid* table, int row, const std::string& label, double degrees,
                                  const TStandardValue_Tolerance& record);
};
