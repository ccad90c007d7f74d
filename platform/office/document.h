#pragma once
// A word-processor document as the reports type it: text at the insertion point (a line feed
// ends a paragraph, TAB is a tab, blanks are kept), inline PNG pictures and the page orientation,
// written as a .docx package through libzip, and tables with single borders placed at the
// insertion point. Text is set in Arial, 11 points, unless a cell says otherwise.

#include <deque>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace tavro::office {

// A4, in twentieths of a point; margins of one inch.
inline constexpr int A4ShortTwips = 11906;
inline constexpr int A4LongTwips = 16838;
inline constexpr int MarginTwips = 1440;

struct InlinePicture {
    std::string Png;
    int WidthPx = 0; // as shown: the picture's 96-dpi size, shrunk to the text width
    int HeightPx = 0;
};

// The document's font size, in points.
inline constexpr int DocumentPoints = 11;

// rows x columns cells of text with single borders, across the text width. Each column takes the
// room its texts need (every word whole where the width allows), the rest shared out; row 1 is
// the heading, printed again at the top of every page the table runs on, and no row is split
// between pages. Cells are counted from 1; a cell outside the table throws std::out_of_range.
class Table {
public:
    Table(int rows, int columns);
    int Rows() const { return rows_; }
    int Columns() const { return columns_; }
    void SetText(int row, int column, std::string text);
    const std::string& Text(int row, int column) const;
    // In points; 0 keeps the document's default size.
    void SetFontSize(int row, int column, int points);
    int FontSize(int row, int column) const;
    // The columns' widths in twentieths of a point for a table across widthTwips.
    std::vector<int> ColumnTwips(int widthTwips) const;

private:
    std::size_t Index(int row, int column) const;
    int rows_, columns_;
    std::vector<std::string> text_;
    std::vector<int> size_;
};

// Where a table stands among the runs: it ends the paragraph before it.
struct TablePlace {
    std::size_t Index = 0; // into Document::Tables()
};

// One paragraph: runs of text, pictures and tables in typing order.
struct Paragraph {
    std::vector<std::variant<std::string, InlinePicture, TablePlace>> Runs;
    // The paragraph's text alone, pictures left out (for tests and checks).
    std::string Text() const;
};

class Document {
public:
    void SetLandscape(bool landscape) { landscape_ = landscape; }
    bool Landscape() const { return landscape_; }
    // The width between the margins, and the height, in pixels at 96 dpi.
    int TextWidthPx() const;
    int TextHeightPx() const;

    // Types at the end of the document, as the automation's TypeText does.
    void TypeText(const std::string& text);
    // An inline picture at the insertion point, from PNG bytes and its pixel size; a picture
    // wider than the text or taller than the page keeps its proportions within them. Empty bytes
    // add nothing.
    void AddPicture(std::string png, int widthPx, int heightPx);

    // A table at the insertion point; typing goes on after it. The reference stays valid for
    // the document's life. Throws std::invalid_argument for a size below 1 x 1.
    Table& AddTable(int rows, int columns);
    const std::deque<Table>& Tables() const { return tables_; }

    // Every paragraph; the last one is where typing continues (possibly empty).
    const std::vector<Paragraph>& Paragraphs() const { return paragraphs_; }

    // The .docx package's bytes; false with a reason.
    bool Pack(std::string& bytes, std::string* error = nullptr) const;
    // Writes the .docx at path (created or replaced, atomically); false with a reason.
    bool Save(const std::filesystem::path& path, std::string* error = nullptr) const;

private:
    Paragraph& Current();
    bool landscape_ = false;
    std::vector<Paragraph> paragraphs_;
    std::deque<Table> tables_;
};

} // namespace tavro::office
