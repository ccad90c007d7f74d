/*
 * Carries out the steps that element classes share: the base text form, pen and number label, unit
 * switch, tree node and result rows. A derived class supplies its geometry and its records and
 * calls these helpers from its own overrides. Records are reached through the class's
 * ForEachRecord, which is how SwitchUnit scales them without knowing the class. The display
 * globals are read at each call, so a changed switch takes effect at the next drawing or table
 * refresh.
 */
#include "element.h"

#include "control.h"
#include "formatfloat.h"
#include "geometry.h"
#include "kdmessage.h"
#include "services.h"
#include "stringgrid.h"
#include "textio.h"
#include "treeview.h"

#include <climits>
#include <istream>
#include <ostream>

int PointsTaken = 0;
int PointsNeeded = 0;
int PickedIndex = 0;
int FramePickCount = 0;
// Starts above Epsilon, so pixel conversions already work before a real scale is set.
double PixelSize = 1.0;
int ImageWidth = 495;
int ImageHeight = 414;
bool ShowNumbers = true;
bool ShowCrossMarks = true;
bool ShowCoordinateSystem = true;
bool AngleInDegMinSec = false;

TElement::~TElement() = default;

// A box is outside only when it lies wholly beyond one side. With a width of 495, a Left of 495
// still counts as inside and 496 does not.
bool TElement::IsInImage() const {
    return !(PixelBox.Right < 0 || PixelBox.Left > ImageWidth || PixelBox.Bottom < 0 ||
             PixelBox.Top > ImageHeight);
}

void TElement::Write(std::ostream& out) const {
    tavro::WriteLine(out, static_cast<int>(Color));
    tavro::WriteLine(out, PenWidth);
    tavro::WriteLine(out, Checked);
}

void TElement::Read(std::istream& in) {
    // Locals hold the three values until all are read, so a fault cannot leave the element half
    // changed.
    int color = 0, width = 0;
    bool checked = false;
    // A failed read has already failed the stream.
    if (!tavro::ReadNumber(in, color) || !tavro::ReadNumber(in, width) || !tavro::ReadFlag(in, checked))
        return;
    Color = static_cast<TColor>(color);
    PenWidth = width;
    Checked = checked;
}

void TElement::ShowNoCanvasMessage() {
    ShowMessageText(0);
}

void TElement::ShowMessageText(int index) {
    tavro::MessageBox(MessageTable().Text(index), MessageTable().Caption, tavro::MsgButtons::Ok);
}

// The canvas is used without a check, so callers must have ruled out null first. The style is the
// element's own even when colour and width are given.
void TElement::ApplyPen(TCanvas* canvas, TColor color, int width) const {
    canvas->Pen.Style = PenStyle;
    canvas->Pen.Color = color;
    canvas->Pen.Width = width;
}

void TElement::DrawNumberAt(TCanvas* canvas, int pixelX, int pixelY, int index) {
    if (!ShowNumbers || !canvas) return;
    // Widened before adding 1, so the largest int index does not overflow.
    const long long n = static_cast<long long>(index) + 1;
    // Six pixels a digit up to four digits, then a fixed 36. Index 99 is shown as 100 and gets 18,
    // so at pixel X 50 the box runs from 53 to 71.
    const int width = n < 10 ? 6 : n < 100 ? 12 : n < 1000 ? 18 : n < 10000 ? 24 : 36;
    // A position this far out is off every drawing; its box would not fit the pixel range.
    if (pixelX > INT_MAX - 3 - width || pixelY > INT_MAX - 15) return;
    canvas->Brush.Color = clWhite;
    LabelBox = {pixelX + 3, pixelY + 3, pixelX + 3 + width, pixelY + 15};
    canvas->FillRect(LabelBox);
    canvas->TextRect(LabelBox, pixelX + 3, pixelY + 3, std::to_string(n));
}

// Passes over records never written: they are empty, and scaling must not create them.
void TElement::ScaleLengthRecords(TUnitScale scale) {
    ForEachWrittenRecord([scale](TStandardValue_Tolerance& record, TRecordDimension dimension) {
        ScaleRecord(record, dimension, scale);
    });
}

// An area takes the factor twice: 645.16 square millimetres are 25.4 x 25.4 and become 1 square
// inch. rdNone matches neither test, so angles and counts keep their values.
void TElement::ScaleRecord(TStandardValue_Tolerance& record, TRecordDimension dimension, TUnitScale scale) {
    if (dimension == rdLength) record.ScaleLengths(scale);
    if (dimension == rdArea) record.ScaleLengths(scale.Squared());
}

// The class converts its values and the records are scaled here once, so an override of ToInch or
// ToMillimetre must leave its records alone.
void TElement::SwitchUnit(bool toInch) {
    if (toInch)
        ToInch();
    else
        ToMillimetre();
    // Nominals, tolerances and limits of lengths follow their values.
    ScaleLengthRecords(TUnitScale::Switch(toInch));
}

std::string TElement::NodeText(int index, const std::string& label) {
    return "[ " + std::to_string(static_cast<long long>(index) + 1) + " ] " + label;
}

TTreeNode* TElement::AddElementNode(TTreeView* tree, std::vector<TTreeNode*>& nodes, int index,
                                    const std::string& label, int imageIndex) {
    TTreeNode* node = nullptr;
    if (tree) {
        node = tree->Add(nullptr, NodeText(index, label));
        node->SetImageIndex(imageIndex);
        node->SetSelectedIndex(imageIndex);
        node->SetStateIndex(2);
    }
    // Appended before the node is selected, so anything the selection sets off already finds it in
    // nodes.
    nodes.push_back(node);
    if (tree) tree->SetSelected(node);
    return node;
}

void TElement::SetResultRows(TStringGrid* table, const OutputQuantityFlags& flags, int firstFlag, int rows) {
    if (!table) return;
    table->SetRowCount(rows + 1);
    for (int k = 0; k < rows; ++k) {
        // For three rows with flags set, clear, clear the heights are 24, -1 and 0: the second row
        // is followed by a hidden one, the third is the last. The test for the last row comes
        // first, so the flag after this group is not consulted.
        const int height = flags[firstFlag + k] ? 24 : (k == rows - 1 || flags[firstFlag + k + 1]) ? 0 : -1;
        table->SetRowHeight(k + 1, height);
    }
}

void TElement::SetResultCaption(TControl* caption, int index, const std::string& name) {
    if (caption)
        caption->SetCaption(MessageTable().Text(1510) + std::to_string(static_cast<long long>(index) + 1) +
                            " : " + name);
}

std::string TElement::FormatResult(double value) {
    return tavro::FormatFloat(MessageTable().NumberFormat, value);
}

namespace {

// One body serves lengths and angles; the format function is the only difference, so value,
// nominal and excess in a row share one notation. Columns 0 to 3 are label, value, nominal and
// excess.
void WriteResultRow(TStringGrid* table, int row, const std::string& label, double value,
                    const TStandardValue_Tolerance& record, bool withNominal, std::string (*format)(double)) {
    if (!table) return;
    table->SetCell(0, row, label);
    table->SetCell(1, row, format(value));
    if (withNominal) table->SetCell(2, row, format(record.Nominal));
    if (record.OutOfTolerance) table->SetCell(3, row, format(record.Excess));
}

} // namespace

void TElement::SetResultRow(TStringGrid* table, int row, const std::string& label, double value,
                            const TStandardValue_Tolerance& record, bool withNominal) {
    WriteResultRow(table, row, label, value, record, withNominal, &FormatResult);
}

// Takes decimal degrees in both cases; only the notation changes, so 12.5 may appear as 12 degrees
// 30 minutes.
std::string TElement::FormatAngleResult(double degrees) {
    return AngleInDegMinSec ? FormatDegMinSec(degrees) : FormatResult(degrees);
}

void TElement::SetAngleResultRow(TStringGrid* table, int row, const std::string& label, double degrees,
                                 const TStandardValue_Tolerance& record) {
    WriteResultRow(table, row, label, degrees, record, true, &FormatAngleResult);
}
