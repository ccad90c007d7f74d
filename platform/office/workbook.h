#pragma once
// A workbook as the reports fill it, cell by cell: a model of its sheets that tests read directly,
// written as an .xlsx file by libxlsxwriter. It carries what the office program's automation was
// asked to do (values, centring, fonts, merges, borders, sizes, pictures), nothing more.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::office {

// The sheet's last row and column (1,048,576 rows, columns A to XFD), counted from 0.
inline constexpr int MaxRow = 1048575;
inline constexpr int MaxCol = 16383;

// A cell position counted from 0: row 0 is row 1, column 0 is A.
struct CellRef {
    int Row = 0;
    int Col = 0;
    bool operator==(const CellRef&) const = default;
    auto operator<=>(const CellRef&) const = default;
};
// "A1", "XFD1048576"; nothing for a malformed or out-of-sheet address.
std::optional<CellRef> ParseA1(std::string_view address);
std::string ColumnLetters(int col);
std::string A1(CellRef cell);

enum class HAlign { General, Centre };
enum class VAlign { Bottom, Centre, Top };

// The office program's font colour indices the reports use: 1 black, 3 red; 0 automatic.
inline constexpr int ColorAutomatic = 0;
inline constexpr int ColorBlack = 1;
inline constexpr int ColorRed = 3;

struct CellStyle {
    HAlign Horizontal = HAlign::General;
    VAlign Vertical = VAlign::Bottom;
    int FontColorIndex = ColorAutomatic;
    double FontSize = 0;         // 0: the workbook's default
    std::string FontName;        // empty: the workbook's default
    bool ThinBorder = false;     // thin line on all four edges
    bool RisingDiagonal = false; // thin line from bottom left to top right
    bool Wrap = false;           // the text broken into lines within the column
    std::string NumberFormat;    // empty: General
    bool operator==(const CellStyle&) const = default;
};

struct Cell {
    enum class Kind { Empty, Text, Number };
    Kind Type = Kind::Empty;
    std::string Text;
    double Number = 0;
    CellStyle Style;
};

struct CellRange {
    CellRef First;
    CellRef Last;
    bool Contains(CellRef c) const {
        return c.Row >= First.Row && c.Row <= Last.Row && c.Col >= First.Col && c.Col <= Last.Col;
    }
};

// A PNG anchored by its top-left corner at a cell (OffsetYPx pixels below the cell's top), shown at
// its 96-dpi size times Scale.
struct Picture {
    CellRef Anchor;
    std::string Png;
    int WidthPx = 0;
    int HeightPx = 0;
    double Scale = 1.0;
    int OffsetYPx = 0;
};

// How a sheet prints: on A4 paper with margins of 0.7 inch left and right and 0.75 inch top and
// bottom, in either orientation, at 100 % or scaled to fit a number of pages.
struct PageSetup {
    bool Landscape = false;
    int FitWide = 0;       // pages across the sheet is scaled to fit; 0 prints at 100 %
    int FitTall = 0;       // with FitWide: pages down, 0 as many as the rows take
    int RepeatRows = 0;    // rows 1 .. RepeatRows are printed at the top of every page
    int RepeatColumns = 0; // columns A .. are printed at the left of every page
    // With FitWide: the smallest print, in percent; a sheet that would print smaller is fitted to
    // as many pages across as keep it at least so large, its repeated columns on each of them
    // (0: fitted however small).
    int MinFitPercent = 0;
    bool Across = false; // pages numbered across the sheet first, then down
    bool operator==(const PageSetup&) const = default;
};
// The printable area of one page, in pixels at 96 dpi.
int PrintableWidthPx(const PageSetup& page);
int PrintableHeightPx(const PageSetup& page);

// A text the office program would take as a number when typed: plain decimal notation in the
// classic locale ("-12.500", "7"), or such a number and a percent sign ("12.50%", the value
// 0.125), with the number format that shows the same digits ("0.000", "0", "0.00%"). Nothing for
// any other text, and for one of more than 15 significant digits, which the number could not
// show.
struct NumberEntry {
    double Value = 0;
    std::string Format;
};
std::optional<NumberEntry> ReadsAsNumber(std::string_view text);

class Sheet;

// The automation's way through a sheet: a cell taken by address, then Next to the cell on its
// right. Writes go to the sheet; a cursor past the last column writes nothing.
class Cursor {
public:
    Cursor(Sheet& sheet, CellRef cell) : sheet_(&sheet), cell_(cell) {}
    CellRef Where() const { return cell_; }
    bool Valid() const;
    Cursor& Next();
    Cursor& Centre(); // horizontal and vertical
    Cursor& CentreHorizontally();
    Cursor& AlignTop();
    Cursor& Value(const std::string& text);
    Cursor& Number(double value);
    // What typing the text does: a number in the format of its digits when it reads as one,
    // else the text.
    Cursor& Entry(const std::string& text);
    Cursor& FontColor(int colorIndex);
    Cursor& FontSize(double size);
    Cursor& FontName(const std::string& name);

private:
    Sheet* sheet_;
    CellRef cell_;
};

class Sheet {
public:
    explicit Sheet(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // Cells are made on first touch; false for a cell outside the sheet.
    Cell* At(CellRef cell);
    const Cell* Find(CellRef cell) const;
    const std::map<CellRef, Cell>& AllCells() const { return cells_; }

    Cursor Range(std::string_view address);
    Cursor Cells(int row1, int col1); // 1-based like the automation's Cells(row, column)

    void SetText(CellRef cell, const std::string& text);
    void SetNumber(CellRef cell, double value);
    // Joins a block; its value is its first cell's. False when it is not a block of the sheet
    // or overlaps one already merged.
    bool Merge(CellRange range);
    // Thin lines on every edge and inner line of the block.
    void Borders(CellRange range);
    void RisingDiagonal(CellRef cell);
    // Widths in characters of columns first..last (0-based); heights in points of rows.
    void ColumnWidth(int first, int last, double width);
    void RowHeight(int first, int last, double height);
    void InsertPicture(CellRef anchor, std::string png, int widthPx, int heightPx, double scale = 1.0);
    // A picture under everything the sheet holds: in column A, one empty row below the last row
    // with a value, shrunk to fit one printed page, and on a page of its own when it would not
    // end on the first one. So it covers no figure and no page break cuts it.
    void PlacePictureBelow(std::string png, int widthPx, int heightPx);

    // The columns of the block widened to the texts and figures in it: to the whole text up to
    // maxWidth characters, and always to its longest word and widest figure. A text that still
    // does not fit is wrapped and its row made tall enough for its lines. Merged cells are left
    // alone; no column gets narrower.
    void FitColumns(CellRange block, double maxWidth);
    // The text of the block's first cell as a paragraph across the block: merged, wrapped, from the
    // top left, its row tall enough for the lines. For a text too long to run over the next cells.
    void WrapAcross(CellRange block);

    void SetPageSetup(const PageSetup& page) { page_ = page; }
    const PageSetup& Page() const { return page_; }
    // The set-up it prints with: FitWide raised as far as MinFitPercent asks.
    PageSetup PrintedPage() const;
    // A manual page break above row (counted from 0).
    void BreakPageBefore(int row);
    const std::vector<int>& PageBreaks() const { return breaks_; }

    // Sizes as the office program draws them with its default font, in pixels.
    int ColumnWidthPx(int col) const;
    int RowHeightPx(int row) const;
    // The last row holding a value or a merged block, counted from 0; -1 for an empty sheet.
    int LastFilledRow() const;
    // The last column holding a value, a merged block or a picture, counted from 0; -1 for none.
    int LastFilledColumn() const;
    // The text a cell shows: its text, or its number in its format.
    static std::string ShownText(const Cell& cell);

    const std::vector<CellRange>& Merges() const { return merges_; }
    const std::map<int, double>& ColumnWidths() const { return columnWidths_; }
    const std::map<int, double>& RowHeights() const { return rowHeights_; }
    const std::vector<Picture>& Pictures() const { return pictures_; }
    // The merged block a cell lies in, if any.
    const CellRange* MergeOf(CellRef cell) const;

private:
    // The last row or column (CellRef::Row or ::Col) holding a value or a merged block.
    int LastFilled(int CellRef::*along) const;

    std::string name_;
    std::map<CellRef, Cell> cells_;
    std::vector<CellRange> merges_;
    std::map<int, double> columnWidths_;
    std::map<int, double> rowHeights_;
    std::vector<Picture> pictures_;
    PageSetup page_;
    std::vector<int> breaks_;
};

class Workbook {
public:
    // A new sheet; an empty name gives "Sheet1", "Sheet2", ...
    Sheet& AddSheet(std::string name = {});
    std::deque<Sheet>& Sheets() { return sheets_; }
    const std::deque<Sheet>& Sheets() const { return sheets_; }

    // The .xlsx package's bytes; false with a reason when the library refuses.
    bool Pack(std::string& bytes, std::string* error = nullptr) const;
    // Writes the .xlsx file at path (created or replaced, atomically); false with a reason when the
    // library refuses or the file cannot be written.
    bool Save(const std::filesystem::path& path, std::string* error = nullptr) const;

private:
    std::deque<Sheet> sheets_; // references to a sheet stay valid as sheets are added
};

} // namespace tavro::office
