// The report picture and the Word inspection report.

#include "document.h"
#include "drawing.h"
#include "files.h"
#include "geometricset.h"
#include "geometry.h"
#include "hourglass.h"
#include "image.h"
#include "inifile.h"
#include "kdmessage.h"
#include "reportfile.h"
#include "reportrows.h"
#include "services.h"
#include "textio.h"

#include <algorithm>
#include <functional>

namespace {

constexpr int kColumns = 7;
constexpr int kSmallFont = 11;
constexpr const char* kPictureFile = "Insp.bmp";

// The cells of one row of the table, by column.
TReportCellWriter CellsOf(tavro::office::Table& table, int row) {
    // The row is captured by value, so the writer stays on it after the caller moves on; the table
    // is captured by reference and must outlive the writer.
    return [&table, row](int column, const std::string& text) { TGeometricSet::WriteWordCell(table, row, column, text); };
}

// The row of one quantity in its form.
void WriteWordRow(int& row, tavro::office::Table& table, const TReportRow& r) {
    if (r.SmallLabel && MessageTable().Language == 0) TGeometricSet::SetWordCellFontSize(table, row, 2, kSmallFont);
    WriteReportRow(CellsOf(table, row), r);
    // Advanced last, so the font size and the cells above land in the same row.
    ++row;
}

// Line 1: the name text, the inspector between blanks, the date; line 2: the unit.
void WriteHeading(tavro::office::Document& doc, bool inch) {
    const TKdMessage& texts = MessageTable();
    doc.TypeText(texts.Text(558) + " " + " " + InspectorName() + " " + tavro::office::ReportDate() + "\n");
    doc.TypeText(texts.Text(inch ? 13 : 14) + "\n");
}

// Table rows and columns count from 1 and the array from 0: column 6, the one set smaller in
// language 0, takes text 2581 from headers[5].
void WriteHeaderRow(tavro::office::Table& table) {
    const TKdMessage& texts = MessageTable();
    const int headers[kColumns] = {2583, 1506, 2578, 2579, 2580, 2581, 1509};
    for (int c = 1; c <= kColumns; ++c) {
        if (c == 6 && texts.Language == 0) TGeometricSet::SetWordCellFontSize(table, 1, c, kSmallFont);
        TGeometricSet::WriteWordCell(table, 1, c, texts.Text(headers[c - 1]));
    }
}

} // namespace

// Reads the ini file anew at each call, so a changed name appears in the next report; a missing
// entry gives an empty name.
std::string InspectorName() {
    const tavro::TIniFile ini(tavro::MachineFolder() / "TAVRO.INI");
    return tavro::PrintableText(ini.ReadString("MainForm", "InspectorName", ""));
}

std::string TGeometricSet::SaveReportImage() {
    // The view's scale and origin, as the drawing shows the part.
    const TViewScope scope(*this);
    const int w = DrawingWidth(), h = DrawingHeight();
    TImage offScreen;
    // Without a ReportImage the picture is drawn on the local image, which lives just long enough
    // to be written to the file below.
    TImage* image = ReportImage ? ReportImage : &offScreen;
    // White first, so nothing of an earlier picture survives.
    FillCanvasBox(image, w, h, clWhite);
    TCanvas* canvas = image->Canvas();
    Grid.Draw(canvas);
    for (std::size_t i = 0; i < Elements.size(); ++i) {
        TElement& element = *Elements[i];
        // Pixel positions depend on the grid's present scale and origin, so they are renewed
        // before the element and its number are drawn.
        element.GlobalToPixel(&Grid);
        element.Draw(canvas);
        element.DrawNumber(canvas, static_cast<int>(i));
    }
    const std::filesystem::path file = tavro::MachineFolder() / kPictureFile;
    // ReportPictureFor catches this and turns it into a message; another caller has to handle it
    // itself.
    if (!SaveBmp(image->Picture(), file)) throw TReportFileError(file);
    return file.string();
}

// The table is created with this size before it is filled, so the count must agree with the rows
// ReportBlocks yields under the same OutputFlags. It starts at 1 for the header: two checked
// elements of 3 and 2 rows give 1 + 3 + 2 = 6. Unchecked elements and those without a report kind
// add nothing.
int TGeometricSet::CountWordTableRows() const {
    int rows = 1;
    for (const auto& element : Elements) {
        if (!element->Checked) continue;
        if (const TReportKind* kind = ReportKindOf(element->GetName())) rows += ReportRowCount(*kind, OutputFlags);
    }
    return rows;
}

void TGeometricSet::WriteWordCell(tavro::office::Table& table, int row, int column, const std::string& text) {
    table.SetText(row, column, text);
}

void TGeometricSet::SetWordCellFontSize(tavro::office::Table& table, int row, int column, int size) {
    table.SetFontSize(row, column, size);
}

// Fills one row and moves the caller's row on by one, so successive calls write successive rows.
// The flag changes only how numbers are formatted, not the value passed on.
void TGeometricSet::WriteWordValueRow(int& row, tavro::office::Table& table, const TStandardValue_Tolerance& record,
                                      const std::string& label, double value, bool inDegMinSec) {
    WriteReportValueCells(CellsOf(table, row), record, label, value,
                          inDegMinSec ? TReportFormatter(FormatDegMinSec) : ReportNumber);
    ++row;
}

void TGeometricSet::WriteWordTextRow(int& row, tavro::office::Table& table, const TStandardValue_Tolerance& record,
                                     const std::string& label, bool needsDatum) {
    WriteReportGeometricCells(CellsOf(table, row), record, label, needsDatum);
    ++row;
}

// Both failure paths return what TellUnsaved answers, and ExportWordReport stops on false.
// Exceptions other than TReportFileError pass through to the caller.
bool TGeometricSet::ReportPictureFor(tavro::office::ReportPicture& picture) {
    const TKdMessage& texts = MessageTable();
    std::filesystem::path file;
    try {
        file = SaveReportImage();
    } catch (const TReportFileError& e) {
        return tavro::office::TellUnsaved({false, e.File, e.what()}, texts.Text(3), texts.Caption);
    }
    auto loaded = tavro::office::LoadReportPicture(file);
    if (!loaded) return tavro::office::TellUnsaved({false, file, "unreadable"}, texts.Text(3), texts.Caption);
    // Assigned only after saving and loading both succeeded, so a failure leaves the caller's
    // picture as it was.
    picture = std::move(*loaded);
    return true;
}

bool TGeometricSet::ExportWordReport() {
    const THourglass hourglass;
    // Comes before any row is built, so the report reads freshly judged records.
    JudgeAllTolerances();
    const TKdMessage& texts = MessageTable();
    // The stand-in for starting the word processor: the folder the document is made in.
    std::error_code ec;
    // With the error code argument a failure is reported in ec instead of thrown; a folder that
    // already exists is no error.
    std::filesystem::create_directories(tavro::office::ReportFolder(), ec);
    if (ec) {
        // Where the reports go and why they cannot go there.
        tavro::MessageBox("Can't open MS WORD!!\n" + tavro::office::ReportFolder().string() + "\n(" +
                              ec.message() + ")",
                          "TAVRO");
        return false;
    }
    tavro::office::Document doc;
    doc.SetLandscape(true);
    WriteHeading(doc, InchUnits);
    tavro::office::ReportPicture picture;
    // Leaves before SaveReport is reached, so no document is written without its picture.
    if (!ReportPictureFor(picture)) return false;
    doc.AddPicture(picture.Png, picture.Width, picture.Height);

    tavro::office::Table& table = doc.AddTable(CountWordTableRows(), kColumns);
    WriteHeaderRow(table);
    // Row 1 holds the headers.
    int row = 2;
    for (const TReportBlock& block : ReportBlocks(Elements, OutputFlags)) {
        // The title does not advance the row: it shares the line of the block's first quantity. A
        // block of 3 rows starting at row 2 has its title in row 2, and the next block's title
        // goes in row 5.
        WriteWordCell(table, row, 1, block.Title);
        for (const TReportRow& r : block.Rows) WriteWordRow(row, table, r);
    }
    return tavro::office::TellUnsaved(tavro::office::SaveReport("Inspection", doc), texts.Text(3), texts.Caption);
}
