#pragma once
// Reads office files back in tests: the parts of the zip package, the checks an office program
// makes before it asks to repair a file, and the contents of a workbook's sheet or a document.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavro::office::testing {

class Package {
public:
    explicit Package(const std::filesystem::path& file);
    bool Opened() const { return opened_; }
    const std::vector<std::string>& PartNames() const { return names_; }
    std::optional<std::string> Part(const std::string& name) const;

    // What would make an office program repair the file: a part that is not well-formed XML, a
    // part without a content type, a relationship whose target is missing. Empty when sound.
    std::vector<std::string> Problems() const;

private:
    bool opened_ = false;
    std::vector<std::string> names_;
    std::map<std::string, std::string> parts_;
};

struct SheetCellStyle {
    std::string Horizontal, Vertical; // as the file says ("center", "top"), empty for none
    std::string FontColor;            // "FF000000", "FFFF0000", empty for automatic
    double FontSize = 0;
    std::string FontName;
    bool Border = false;      // thin lines on all four edges
    bool Diagonal = false;    // a thin rising diagonal
    std::string NumberFormat; // the format code ("0.000"), empty for General
    bool Wrap = false;        // the text broken into lines within the cell
};

struct SheetCell {
    std::string Value; // the text, or the number as written
    bool Number = false;
    bool HasValue = false;
    SheetCellStyle Style;
};

struct SheetPicture {
    std::string Anchor; // "A1"
    std::string To;     // the cell its bottom-right corner lies in
    long long WidthEmu = 0, HeightEmu = 0;
    std::string Png;          // the picture's bytes
    long long OffsetYEmu = 0; // below the top of its anchor row
    // Anchored by its top-left cell and its size (To then found from the columns and rows), so
    // that it keeps its shape whatever font the office program draws the columns in.
    bool ByOneCell = false;
};

// How the sheet prints.
struct SheetPage {
    bool Landscape = false;
    int PaperSize = 0; // 9: A4; 0 when not set (the printer's)
    bool FitToPage = false;
    int FitToWidth = 1, FitToHeight = 1; // the file's defaults, used only with FitToPage
    std::vector<int> RowBreaks;          // 1-based rows a page break lies after
    double LeftMargin = 0, RightMargin = 0, TopMargin = 0, BottomMargin = 0; // inches
    bool Across = false;     // pages numbered across the sheet first, then down
    std::string PrintTitles; // the rows and columns printed on every page ("$A:$D,$1:$6")
};

struct ReadSheet {
    std::string Name;
    std::map<std::string, SheetCell> Cells; // by A1 address
    std::vector<std::string> Merges;        // "A1:L1"
    std::map<int, double> ColumnWidths;     // 1-based column, in characters to the pixel
    std::map<int, double> RowHeights;       // 1-based row
    std::vector<SheetPicture> Pictures;
    SheetPage Page;

    // The cell's value, empty when it has none.
    std::string Value(const std::string& a1) const;
    // The cell as the office program shows it: a number in its format ("0.000", "0", "000",
    // "#.00", "0.00%"; General as its shortest digits), a text as it is.
    std::string Shown(const std::string& a1) const;
    const SheetCell* Find(const std::string& a1) const;
    // Cells with a value inside a merge other than its first cell.
    std::vector<std::string> ValuesHiddenInMerges() const;
    // Cells with a value that a picture lies over, from its anchor to its bottom-right cell.
    std::vector<std::string> ValuesUnderPictures() const;
    // Cells holding text that an office program would take for a number ("12.500", "7").
    std::vector<std::string> NumbersAsText() const;
    // Cells whose text or figure the sheet cuts, as LibreOffice draws it where the workbook's font
    // is missing: in DejaVu Sans, a column as many of its digits wide as the file says. A text
    // may run over the empty cells beside it (to the right, or both sides when centred), a figure
    // may not; a wrapped text must have every word fit and its lines the row's height; a line of
    // any cell must fit its row's height. Each entry names the cell and its text.
    std::vector<std::string> CutTexts() const;
};

// The workbook's sheets in order.
std::vector<ReadSheet> ReadWorkbook(const Package& package);

struct ReadDocument {
    bool Landscape = false;
    std::vector<std::string> Paragraphs; // text with TAB for a tab
    struct Picture {
        std::size_t Paragraph = 0;
        long long WidthEmu = 0, HeightEmu = 0;
    };
    std::vector<Picture> Pictures;
    struct Cell {
        std::string Text;
        double FontSize = 0; // of the cell's runs, in points; 0 when not set
    };
    struct Table {
        std::size_t AfterParagraph = 0; // the paragraphs before it
        std::vector<std::vector<Cell>> Rows;
        std::vector<int> ColumnWidths; // twips, from the grid
        bool SingleBorders = false;    // single lines on every edge and inside
        int HeadingRows = 0;           // the leading rows printed again on every page
        bool RowsKeptWhole = false;    // no row is split between pages
        int CellMarginTwips = 0;       // left and right of a cell's text (the left one)
        // Cells with a word wider than its column leaves it (the reader then breaks the word), as
        // the document's font draws it, or DejaVu Sans where that is missing; cell and word.
        std::vector<std::string> CutWords(const std::string& font, double points) const;
    };
    std::string Font;          // of the document's defaults, empty for the reader's own
    double FontPoints = 0;     // the defaults' size, 0 for the reader's own
    std::vector<Table> Tables; // their cells' paragraphs are not in Paragraphs
};
ReadDocument ReadWordDocument(const Package& package);

// The workbook as openpyxl, an independent reader, reads it: the lines of xlsxcheck.py (page
// set-up, numbers, texts that read as numbers, pictures and the values under them), or the
// reader's error output.
std::vector<std::string> CheckWithOpenpyxl(const std::filesystem::path& workbook);

// A plain PNG picture of a size, for pictures in tests.
std::string TestPng(int width, int height);

// A fresh machine folder of the test's own while alive (reports land in it), whatever
// TAVRO_HOME said before; removed afterwards.
class ScopedMachineFolder {
public:
    ScopedMachineFolder();
    ~ScopedMachineFolder();
    ScopedMachineFolder(const ScopedMachineFolder&) = delete;
    ScopedMachineFolder& operator=(const ScopedMachineFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    std::optional<std::string> previous_;
};

} // namespace tavro::office::testing
