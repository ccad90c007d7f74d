/*
 * Builds spreadsheets in memory and writes them as xlsx packages. Cursor calls end in Sheet, which
 * keeps cells, merges, sizes, breaks and pictures by zero-based position and ignores positions
 * outside its limits. Fitting and picture placement work on what is there when they are called, so
 * they come after the content, the column widths and the page setup. Saving runs through Pack:
 * libxlsxwriter writes every sheet to a scratch file, the bytes are read back, and the drawing
 * parts are rewritten with libzip so that pictures keep their size. Errors travel as a false
 * return with a reason.
 */
#include "workbook.h"

#include "files.h"
#include "textwidth.h"
#include "utf8.h"
#include "zipmemory.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>

namespace tavro::office {

// ---- Addresses ------------------------------------------------------------------------------

std::optional<CellRef> ParseA1(std::string_view address) {
    // Reads letters as a number in base 26 whose digits run from 1 to 26: XFD is 24 * 676 + 6 * 26
    // + 4 = 16384, zero-based column 16383. Stopping after four letters keeps the value small; a
    // fifth letter then fails as a row digit.
    std::size_t i = 0;
    long long col = 0;
    for (; i < address.size() && i < 4; ++i) {
        char c = address[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') break;
        col = col * 26 + (c - 'A' + 1);
    }
    // Both parts are needed: no letters, as in "1A", or nothing after them, as in "A", is no
    // address.
    if (i == 0 || i == address.size()) return std::nullopt;
    long long row = 0;
    for (std::size_t j = i; j < address.size(); ++j) {
        const char c = address[j];
        // At most eight digits are taken, which bounds the row before it is compared with the
        // sheet's limit. Anything else after the letters, such as the colon of "A1:B2", ends here
        // too.
        if (c < '0' || c > '9' || j - i >= 8) return std::nullopt;
        row = row * 10 + (c - '0');
    }
    if (row < 1 || row - 1 > MaxRow || col - 1 > MaxCol) return std::nullopt;
    return CellRef{static_cast<int>(row - 1), static_cast<int>(col - 1)};
}

// The reverse of the reading above. There is no digit for zero, so one is taken off before each
// division: column 26 gives n = 27, the letter A, then n = 1 and A again, "AA". A column of -1
// gives an empty text.
std::string ColumnLetters(int col) {
    std::string letters;
    for (int n = col + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters;
}

std::string A1(CellRef cell) {
    return ColumnLetters(cell.Col) + std::to_string(cell.Row + 1);
}

// Accepts only plain decimal digits with an optional minus, one point and one percent sign, and
// returns the value with a format that shows the same digits: "007" gives 7 with "000", "12.50%"
// gives 0.125 with "0.00%". Anything else, blanks and exponents included, stays a text for the
// caller.
std::optional<NumberEntry> ReadsAsNumber(std::string_view text) {
    // A percentage is the hundredth part of its number, shown with a percent sign.
    if (text.ends_with('%')) {
        const std::string_view number = text.substr(0, text.size() - 1);
        // The recursion would peel off one percent sign after another, so a second one is refused
        // here. A number without a whole part, such as ".50%", is refused as well, by its format
        // beginning with "#".
        auto entry = number.ends_with('%') ? std::nullopt : ReadsAsNumber(number);
        if (!entry || entry->Format.starts_with('#')) return std::nullopt;
        entry->Value /= 100.0;
        entry->Format += "%";
        return entry;
    }
    const std::size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
    const std::size_t dot = text.find('.', sign);
    const bool hasDot = dot != std::string_view::npos;
    const std::string_view whole = text.substr(sign, hasDot ? dot - sign : std::string_view::npos);
    const std::string_view fraction = hasDot ? text.substr(dot + 1) : std::string_view{};
    const auto digits = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (whole.size() + fraction.size() == 0 || !digits(whole) || !digits(fraction)) return std::nullopt;
    // Zeros in front do not count towards precision. "007" has one significant digit; "0.031" has
    // an empty rest in its whole part, so its fraction is counted from the 3, which gives two.
    const std::size_t leading = std::min(whole.find_first_not_of('0'), whole.size());
    const std::size_t significant = leading < whole.size()
                                        ? whole.size() - leading + fraction.size()
                                        : fraction.size() - std::min(fraction.find_first_not_of('0'), fraction.size());
    // A double keeps any 15 decimal digits, but not every 16; a longer entry, such as a serial
    // number, would change its last digits and so remains a text.
    if (significant > 15) return std::nullopt;
    NumberEntry entry;
    const char* end = text.data() + text.size();
    // Conversion must use up the whole text; a remainder means that it was not one number.
    if (std::from_chars(text.data(), end, entry.Value).ptr != end) return std::nullopt;
    // Leading zeros of the whole part are digits the text shows; an absent whole part is none.
    entry.Format = whole.empty() ? "#" : leading > 0 && whole.size() > 1 ? std::string(whole.size(), '0') : "0";
    if (hasDot) entry.Format += "." + std::string(fraction.size(), '0');
    return entry;
}

namespace {

bool InSheet(CellRef c) {
    return c.Row >= 0 && c.Row <= MaxRow && c.Col >= 0 && c.Col <= MaxCol;
}

// Two ranges share a cell exactly when they meet in rows and in columns; both ends belong to a
// range, so touching at one cell counts.
bool Overlap(const CellRange& a, const CellRange& b) {
    return a.First.Row <= b.Last.Row && b.First.Row <= a.Last.Row && a.First.Col <= b.Last.Col &&
           b.First.Col <= a.Last.Col;
}

} // namespace

// ---- Cursor ---------------------------------------------------------------------------------

bool Cursor::Valid() const {
    return InSheet(cell_);
}

// Moves without a check, so a chain may run past the last column. From there the writes are
// dropped by Sheet::At until the caller looks at Valid.
Cursor& Cursor::Next() {
    ++cell_.Col;
    return *this;
}

// Styling goes through At, which creates the cell: a centred cell without a value exists from here
// on and is written as a styled blank.
Cursor& Cursor::Centre() {
    if (Cell* c = sheet_->At(cell_)) {
        c->Style.Horizontal = HAlign::Centre;
        c->Style.Vertical = VAlign::Centre;
    }
    return *this;
}

Cursor& Cursor::CentreHorizontally() {
    if (Cell* c = sheet_->At(cell_)) c->Style.Horizontal = HAlign::Centre;
    return *this;
}

Cursor& Cursor::AlignTop() {
    if (Cell* c = sheet_->At(cell_)) c->Style.Vertical = VAlign::Top;
    return *this;
}

Cursor& Cursor::Value(const std::string& text) {
    sheet_->SetText(cell_, text);
    return *this;
}

Cursor& Cursor::Number(double value) {
    sheet_->SetNumber(cell_, value);
    return *this;
}

Cursor& Cursor::Entry(const std::string& text) {
    // The number is stored before its format, since the two live in different places: SetNumber
    // leaves the style alone, and so does SetText, which means that a format set earlier stays on
    // the cell.
    const auto number = ReadsAsNumber(text);
    if (!number) return Value(text);
    sheet_->SetNumber(cell_, number->Value);
    if (Cell* c = sheet_->At(cell_)) c->Style.NumberFormat = number->Format;
    return *this;
}

Cursor& Cursor::FontColor(int colorIndex) {
    if (Cell* c = sheet_->At(cell_)) c->Style.FontColorIndex = colorIndex;
    return *this;
}

Cursor& Cursor::FontSize(double size) {
    if (Cell* c = sheet_->At(cell_)) c->Style.FontSize = size;
    return *this;
}

Cursor& Cursor::FontName(const std::string& name) {
    if (Cell* c = sheet_->At(cell_)) c->Style.FontName = name;
    return *this;
}

// ---- Sheet ----------------------------------------------------------------------------------

Cell* Sheet::At(CellRef cell) {
    if (!InSheet(cell)) return nullptr;
    return &cells_[cell];
}

const Cell* Sheet::Find(CellRef cell) const {
    const auto it = cells_.find(cell);
    return it == cells_.end() ? nullptr : &it->second;
}

Cursor Sheet::Range(std::string_view address) {
    // A malformed address gives a cursor outside the sheet, which writes nothing.
    return Cursor(*this, ParseA1(address).value_or(CellRef{-1, -1}));
}

// Counts from one like an office program's own cell calls: (2, 4) is D2. A zero gives index -1 and
// a cursor that writes nothing.
Cursor Sheet::Cells(int row1, int col1) {
    return Cursor(*this, CellRef{row1 - 1, col1 - 1});
}

void Sheet::SetText(CellRef cell, const std::string& text) {
    if (Cell* c = At(cell)) {
        c->Type = Cell::Kind::Text;
        c->Text = text;
    }
}

void Sheet::SetNumber(CellRef cell, double value) {
    if (Cell* c = At(cell)) {
        // The file holds no non-finite number; such a value leaves the cell empty.
        c->Type = std::isfinite(value) ? Cell::Kind::Number : Cell::Kind::Empty;
        // A zero is kept beside the Empty kind, so that no infinity or NaN stays behind in the
        // cell.
        c->Number = std::isfinite(value) ? value : 0;
        c->Text.clear();
    }
}

// Refuses a single cell, corners in the wrong order, a range leaving the sheet and one that meets
// an earlier merge, and then changes nothing. Merges are therefore disjoint, which lets MergeOf
// stop at its first find.
bool Sheet::Merge(CellRange range) {
    if (!InSheet(range.First) || !InSheet(range.Last) || range.First.Row > range.Last.Row ||
        range.First.Col > range.Last.Col || range.First == range.Last)
        return false;
    for (const CellRange& m : merges_)
        if (Overlap(m, range)) return false;
    merges_.push_back(range);
    return true;
}

void Sheet::Borders(CellRange range) {
    for (int r = range.First.Row; r <= range.Last.Row; ++r)
        for (int c = range.First.Col; c <= range.Last.Col; ++c)
            if (Cell* cell = At({r, c})) cell->Style.ThinBorder = true;
}

void Sheet::RisingDiagonal(CellRef cell) {
    if (Cell* c = At(cell)) c->Style.RisingDiagonal = true;
}

// Both ends are included and cut to the sheet, so {0, 12} sets 13 columns. The width is in digits
// of the default font, as in the file; row heights below are in points.
void Sheet::ColumnWidth(int first, int last, double width) {
    for (int c = std::max(first, 0); c <= std::min(last, MaxCol); ++c)
        columnWidths_[c] = width;
}

void Sheet::RowHeight(int first, int last, double height) {
    for (int r = std::max(first, 0); r <= std::min(last, MaxRow); ++r)
        rowHeights_[r] = height;
}

void Sheet::InsertPicture(CellRef anchor, std::string png, int widthPx, int heightPx, double scale) {
    // Written as a negated comparison so that a NaN scale is refused too.
    if (!InSheet(anchor) || png.empty() || !(scale > 0.0)) return;
    pictures_.push_back({anchor, std::move(png), widthPx, heightPx, scale});
}

namespace {

// A4 in inches and the margins every sheet prints with.
constexpr double kA4Short = 8.27, kA4Long = 11.69;
// Both printable sizes below are reckoned from these margins, and WritePageSetup writes the same
// ones; changing them in one place only would put page breaks and picture sizes out.
constexpr double kSideMargin = 0.7, kTopMargin = 0.75;
constexpr double kPixelsPerInch = 96.0;
// The office program rounds its fitting scale down to a whole percent; a picture keeps that
// much room.
constexpr double kFitRoom = 0.98;

} // namespace

// Cut to whole pixels: upright (8.27 - 1.4) * 96 gives 659, landscape (11.69 - 1.4) * 96 gives
// 987. The heights below come to 978 and 649.
int PrintableWidthPx(const PageSetup& page) {
    return static_cast<int>(((page.Landscape ? kA4Long : kA4Short) - 2 * kSideMargin) * kPixelsPerInch);
}

int PrintableHeightPx(const PageSetup& page) {
    return static_cast<int>(((page.Landscape ? kA4Short : kA4Long) - 2 * kTopMargin) * kPixelsPerInch);
}

namespace {

constexpr double kDefaultColumnWidth = 8.43; // characters
constexpr double kDefaultRowHeight = 15.0;   // points

double SizeOr(const std::map<int, double>& sizes, int at, double otherwise) {
    const auto it = sizes.find(at);
    return it == sizes.end() ? otherwise : it->second;
}

} // namespace

int Sheet::ColumnWidthPx(int col) const {
    // The default font's digits are 7 pixels wide, and a column adds 5 pixels of padding.
    const double width = SizeOr(columnWidths_, col, kDefaultColumnWidth);
    // The default 8.43 gives 59 + 5 = 64 pixels and 15 gives 110. Below one digit the padding
    // shrinks with the width, at 12 pixels for a whole digit, so both rules meet at 12.
    return width < 1.0 ? static_cast<int>(width * 12.0 + 0.5) : static_cast<int>(width * 7.0 + 0.5) + 5;
}

int Sheet::RowHeightPx(int row) const {
    return static_cast<int>(SizeOr(rowHeights_, row, kDefaultRowHeight) * kPixelsPerInch / 72.0 + 0.5);
}

// Takes the row or the column as a pointer to member, so one walk serves both directions. Cells
// with only a style or an empty text do not count, but a merge does in full, with or without a
// text. Returns -1 for an empty sheet.
int Sheet::LastFilled(int CellRef::*along) const {
    int last = -1;
    for (const auto& [ref, cell] : cells_)
        if (cell.Type != Cell::Kind::Empty && !(cell.Type == Cell::Kind::Text && cell.Text.empty()))
            last = std::max(last, ref.*along);
    for (const CellRange& m : merges_)
        last = std::max(last, m.Last.*along);
    return last;
}

int Sheet::LastFilledRow() const {
    return LastFilled(&CellRef::Row);
}

void Sheet::BreakPageBefore(int row) {
    // Keeps the list sorted and without repeats. Row 0 is refused: nothing stands before it, and a
    // 0 would end the list early when it is handed to the library.
    if (row > 0 && row <= MaxRow && std::find(breaks_.begin(), breaks_.end(), row) == breaks_.end())
        breaks_.insert(std::upper_bound(breaks_.begin(), breaks_.end(), row), row);
}

void Sheet::PlacePictureBelow(std::string png, int widthPx, int heightPx) {
    if (png.empty() || widthPx <= 0 || heightPx <= 0) return;
    // Leaves one empty row under the last filled one. An empty sheet gives -1 + 2, so the picture
    // starts in the second row.
    const int row = LastFilledRow() + 2;
    if (row > MaxRow) return;
    // A few pixels into its row: a picture whose edge lies on a page break is drawn on the page
    // before too, a stray line at its foot.
    constexpr int kOffset = 3;
    // Whichever side is tighter sets the scale, and min with 1 means that a picture is never
    // enlarged. For 2000 by 3000 on an upright page the sides allow 659 / 2000 and 975 / 3000; the
    // second is smaller and gives 0.3185.
    const double room =
        kFitRoom * std::min(PrintableWidthPx(page_) / static_cast<double>(widthPx),
                            (PrintableHeightPx(page_) - kOffset) / static_cast<double>(heightPx));
    const double scale = std::min(1.0, room);
    // Scaled to fit the width, the rows above take no more room than at 100 %: a picture that
    // ends on the first page there ends on it in print.
    long long above = kOffset;
    for (int r = 0; r < row; ++r)
        above += RowHeightPx(r);
    // A break is added only when needed: three rows of figures and a picture 414 pixels high end
    // well within the 978 of an upright page. Heights set after this call are not taken into
    // account.
    if (above + heightPx * scale > PrintableHeightPx(page_)) BreakPageBefore(row);
    InsertPicture({row, 0}, std::move(png), widthPx, heightPx, scale);
    // The checks above have ruled out each reason InsertPicture has to refuse, so the last picture
    // is the one just added.
    pictures_.back().OffsetYPx = kOffset;
}

namespace {

// A column's width counts the digits of the workbook's default font (11 points) it shows, and the
// office program draws it so wide in whatever font stands in for that one. So texts are measured
// in those digits: a Chinese character is about two of them, the letters of the default font run
// a little wider against its digits than the measured font's do, and a cell keeps a digit for its
// margins.
constexpr double kDefaultPoints = 11;
// In ems, since the measuring functions count that way; divided by the 0.636 em of a digit it
// makes 2.1 digits for each character.
constexpr double kWideEm = 2.1 * 0.636; // two digits of 0.636 em
constexpr double kLetterSlack = 1.08;
constexpr double kMarginDigits = 1.0;

double PointsOf(const Cell& cell) {
    return cell.Style.FontSize > 0 ? cell.Style.FontSize : kDefaultPoints;
}

// Turns pixels into digits of the default font, whatever size the cell's own text has. LinesWithin
// applies the same factor the other way round, so the two must change together.
double DigitsOf(double px) {
    return px * kLetterSlack / DigitWidthPx(kDefaultPoints);
}

// The text's width, its longest word's, and the lines it takes within a column, in digits.
double TextDigits(const Cell& cell, const std::string& shown) {
    return DigitsOf(TextWidthPx(shown, PointsOf(cell), kWideEm));
}

double WordDigits(const Cell& cell, const std::string& shown) {
    return DigitsOf(LongestWordPx(shown, PointsOf(cell), kWideEm));
}

int LinesWithin(const Cell& cell, const std::string& shown, double columnWidth) {
    // The margin comes off first, as FitColumns adds it when it compares a text with the column;
    // otherwise a text could count as too wide and still be given a single line.
    const double room = (columnWidth - kMarginDigits) * DigitWidthPx(kDefaultPoints) / kLetterSlack;
    return WrappedLines(shown, PointsOf(cell), room, kWideEm);
}

// Rounds up to a quarter of a digit. "8.020" is 2.862 em, that is 4.5 digits, 4.86 with the slack
// and 5.86 with the margin, so the column gets 6.
double RoundedWidth(double digits) {
    return std::ceil((digits + kMarginDigits) * 4.0) / 4.0;
}

} // namespace

// Gives the text a cell is measured by. A number without a format is written in its shortest exact
// form; with one, the digits after the point are counted from the format: 0.125 with "0.00%"
// becomes 12.5, then two decimals, "12.50%". An empty cell gives an empty text.
std::string Sheet::ShownText(const Cell& cell) {
    if (cell.Type == Cell::Kind::Text) return cell.Text;
    if (cell.Type != Cell::Kind::Number) return {};
    std::string format = cell.Style.NumberFormat;
    double value = cell.Number;
    const bool percent = format.ends_with('%');
    if (percent) {
        format.pop_back();
        value *= 100;
    }
    char buffer[64];
    char* end = buffer;
    if (format.empty() || format == "General") {
        end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    } else {
        const std::size_t dot = format.find('.');
        const int decimals = dot == std::string::npos ? 0 : static_cast<int>(format.size() - dot - 1);
        end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr;
    }
    return std::string(buffer, end) + (percent ? "%" : "");
}

// Works column by column in two passes: the first finds the width, the second wraps the texts that
// are still too long and raises their rows. The second has to wait, as the lines depend on the
// final width. Columns only grow and rows only rise, so several blocks of one sheet can be fitted
// one after another.
void Sheet::FitColumns(CellRange block, double maxWidth) {
    const auto cellsOf = [&](int col, const auto& visit) {
        for (int r = block.First.Row; r <= block.Last.Row; ++r) {
            const CellRef ref{r, col};
            const Cell* cell = Find(ref);
            // A merged text has the width of its whole block, so it must not widen the one column
            // it starts in.
            if (!cell || cell->Type == Cell::Kind::Empty || MergeOf(ref)) continue;
            const std::string shown = ShownText(*cell);
            if (!shown.empty()) visit(ref, *cell, shown);
        }
    };
    for (int col = std::max(block.First.Col, 0); col <= std::min(block.Last.Col, MaxCol); ++col) {
        double whole = 0, unbroken = 0;
        cellsOf(col, [&](CellRef, const Cell& cell, const std::string& shown) {
            whole = std::max(whole, TextDigits(cell, shown));
            // A figure is never broken: the office program shows "###" for one that does not fit.
            unbroken = std::max(unbroken, cell.Type == Cell::Kind::Number ? TextDigits(cell, shown)
                                                                          : WordDigits(cell, shown));
        });
        // The limit holds for whole texts but gives way to the longest word or figure. A text of
        // 30 with a word of 16 and a limit of 24 gets 24; a limit of 0 leaves just the 16.
        const double want = std::max(std::min(RoundedWidth(whole), maxWidth), RoundedWidth(unbroken));
        if (whole > 0 && want > SizeOr(columnWidths_, col, kDefaultColumnWidth)) columnWidths_[col] = want;
        const double width = SizeOr(columnWidths_, col, kDefaultColumnWidth);
        cellsOf(col, [&](CellRef ref, const Cell& cell, const std::string& shown) {
            if (cell.Type != Cell::Kind::Text || TextDigits(cell, shown) + kMarginDigits <= width) return;
            // The cell was found a moment ago, so this adds none and the references held by the
            // walk stay good.
            cells_[ref].Style.Wrap = true;
            const double height = LinesWithin(cell, shown, width) * LineHeightPt(PointsOf(cell));
            // The highest wrapped text of the row decides; a height that is already larger, set by
            // hand or by another column, is kept.
            rowHeights_[ref.Row] = std::max(SizeOr(rowHeights_, ref.Row, kDefaultRowHeight), height);
        });
    }
}

void Sheet::WrapAcross(CellRange block) {
    const Cell* first = Find(block.First);
    if (!first || ShownText(*first).empty() || !InSheet(block.Last)) return;
    // A single cell needs no merge and a block that is merged already is used as it is. If a new
    // merge is refused, the call ends before any style or height has changed.
    if (!(block.First == block.Last) && !MergeOf(block.First) && !Merge(block)) return;
    Cell& cell = cells_[block.First];
    cell.Style.Wrap = true;
    cell.Style.Horizontal = HAlign::General;
    cell.Style.Vertical = VAlign::Top;
    // The paragraph runs over the whole block, so its lines are reckoned for the sum of the column
    // widths. Widths must be final by now, since nothing reckons the lines again.
    double width = 0;
    for (int c = block.First.Col; c <= block.Last.Col; ++c)
        width += SizeOr(columnWidths_, c, kDefaultColumnWidth);
    const double height = LinesWithin(cell, ShownText(cell), width) * LineHeightPt(PointsOf(cell));
    double rows = 0;
    for (int r = block.First.Row; r <= block.Last.Row; ++r)
        rows += SizeOr(rowHeights_, r, kDefaultRowHeight);
    // Only the missing part is added, and to the last row alone, so the rows above keep their
    // heights.
    if (rows < height)
        rowHeights_[block.Last.Row] =
            SizeOr(rowHeights_, block.Last.Row, kDefaultRowHeight) + (height - rows);
}

int Sheet::LastFilledColumn() const {
    int last = LastFilled(&CellRef::Col);
    // A picture counts to the last column it reaches. From column A at 64 pixels a column, one 495
    // pixels wide still lacks 47 after seven columns, so it ends in the eighth, index 7.
    for (const Picture& p : pictures_) {
        int col = p.Anchor.Col;
        for (double right = p.WidthPx * p.Scale - ColumnWidthPx(col); right > 0 && col < MaxCol;
             right -= ColumnWidthPx(++col)) {
        }
        last = std::max(last, col);
    }
    return last;
}

// Returns the page setup with as many pages across as the smallest allowed print size demands,
// leaving the sheet's own setup as it was. Without a fitted width or a smallest percentage there
// is nothing to work out.
PageSetup Sheet::PrintedPage() const {
    PageSetup page = page_;
    if (page.FitWide <= 0 || page.MinFitPercent <= 0) return page;
    long long width = 0, repeated = 0;
    for (int c = 0; c <= LastFilledColumn(); ++c)
        width += ColumnWidthPx(c);
    for (int c = 0; c < page.RepeatColumns; ++c)
        repeated += ColumnWidthPx(c);
    // The office program fits the repeated columns into every page beside the sheet's own.
    const long long room = 100LL * PrintableWidthPx(page) - repeated * page.MinFitPercent;
    // When the repeated columns alone fill a page at that size, no count would do; the upper bound
    // of 1000 is taken instead of dividing by zero or less.
    const long long pages = room <= 0 ? 1000 : (width * page.MinFitPercent + room - 1) / room;
    page.FitWide = static_cast<int>(std::clamp<long long>(pages, page.FitWide, 1000));
    return page;
}

const CellRange* Sheet::MergeOf(CellRef cell) const {
    for (const CellRange& m : merges_)
        if (m.Contains(cell)) return &m;
    return nullptr;
}

// ---- Workbook -------------------------------------------------------------------------------

Sheet& Workbook::AddSheet(std::string name) {
    // An unnamed sheet is numbered by its place, so the third becomes "Sheet3" whatever the others
    // are called. Sheets are kept in a deque, so references handed out earlier stay good as more
    // are added.
    if (name.empty()) name = "Sheet" + std::to_string(sheets_.size() + 1);
    return sheets_.emplace_back(std::move(name));
}

namespace {

lxw_color_t FontColor(int index) {
    switch (index) {
    case ColorBlack:
        return LXW_COLOR_BLACK;
    case ColorRed:
        return LXW_COLOR_RED;
    default:
        return LXW_COLOR_UNSET;
    }
}

// One library format per distinct style; the default style needs none.
class Formats {
public:
    explicit Formats(lxw_workbook* book) : book_(book) {}

    // Looks through the styles met so far, so that cells that look alike share one format in the
    // file. The formats belong to the library's workbook and must not be used once it is closed.
    lxw_format* For(const CellStyle& style) {
        if (style == CellStyle{}) return nullptr;
        for (const auto& [known, format] : formats_)
            if (known == style) return format;
        lxw_format* f = workbook_add_format(book_);
        if (style.Horizontal == HAlign::Centre) format_set_align(f, LXW_ALIGN_CENTER);
        if (style.Vertical == VAlign::Centre) format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        if (style.Vertical == VAlign::Top) format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
        // FontColor knows black and red; any other index but automatic gives the library's unset
        // colour.
        if (style.FontColorIndex != ColorAutomatic) format_set_font_color(f, FontColor(style.FontColorIndex));
        if (style.FontSize > 0) format_set_font_size(f, style.FontSize);
        if (!style.FontName.empty()) format_set_font_name(f, ValidUtf8(style.FontName).c_str());
        if (style.ThinBorder) format_set_border(f, LXW_BORDER_THIN);
        if (!style.NumberFormat.empty()) format_set_num_format(f, style.NumberFormat.c_str());
        if (style.Wrap) format_set_text_wrap(f);
        if (style.RisingDiagonal) {
            format_set_diag_type(f, LXW_DIAGONAL_BORDER_UP);
            format_set_diag_border(f, LXW_BORDER_THIN);
        }
        formats_.emplace_back(style, f);
        return f;
    }

private:
    lxw_workbook* book_;
    std::vector<std::pair<CellStyle, lxw_format*>> formats_;
};

// The library sizes a picture by the resolution its PNG states; without one it takes 96 dpi,
// which is the size the reports ask for, so the stated resolution is dropped.
std::string Without96DpiDrift(const std::string& png) {
    static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (png.size() < 8 || png.compare(0, 8, kSignature, 8) != 0) return png;
    std::string out = png.substr(0, 8);
    // Walks the chunks after the signature. Each has four bytes of length, four of type, its data
    // and four of checksum, hence the 12 around the data; only the pHYs chunk, the resolution, is
    // left out.
    std::size_t at = 8;
    while (at + 12 <= png.size()) {
        const auto byte = [&](std::size_t i) {
            return static_cast<std::uint32_t>(static_cast<unsigned char>(png[i]));
        };
        const std::uint32_t length = byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
        // Compared by subtraction, which cannot wrap because the loop has made sure of 12 more
        // bytes; adding to a huge length could.
        if (length > png.size() - at - 12) return png; // malformed: leave it to the library
        if (png.compare(at + 4, 4, "pHYs") != 0) out.append(png, at, length + 12);
        at += length + 12;
    }
    return out;
}

// Returns false so that a caller can set the reason and leave in one statement; error may be null.
bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

bool Check(lxw_error rc, std::string* error, const char* what) {
    if (rc == LXW_NO_ERROR) return true;
    return Fail(error, std::string(what) + ": " + lxw_strerror(rc));
}

bool WritePageSetup(const Sheet& sheet, lxw_worksheet* ws, std::string* error) {
    // Takes the reckoned page and not the stored one, so a wide sheet gets its extra pages across
    // here.
    const PageSetup page = sheet.PrintedPage();
    worksheet_set_paper(ws, 9); // A4
    worksheet_set_margins(ws, kSideMargin, kSideMargin, kTopMargin, kTopMargin);
    if (page.Landscape) worksheet_set_landscape(ws);
    if (page.Across) worksheet_print_across(ws);
    // A fit of 0 pages tall means as many as the rows need. Without a fitted width the library's
    // default scale stands.
    if (page.FitWide > 0)
        worksheet_fit_to_pages(ws, static_cast<std::uint16_t>(page.FitWide),
                               static_cast<std::uint16_t>(page.FitTall));
    if (page.RepeatRows > 0 &&
        !Check(worksheet_repeat_rows(ws, 0, static_cast<lxw_row_t>(page.RepeatRows - 1)), error,
               "title rows"))
        return false;
    if (page.RepeatColumns > 0 &&
        !Check(worksheet_repeat_columns(ws, 0, static_cast<lxw_col_t>(page.RepeatColumns - 1)), error,
               "title columns"))
        return false;
    if (sheet.PageBreaks().empty()) return true;
    std::vector<lxw_row_t> breaks(sheet.PageBreaks().begin(), sheet.PageBreaks().end());
    // The library reads the list up to the first 0.
    breaks.push_back(0); // the list's end
    return Check(worksheet_set_h_pagebreaks(ws, breaks.data()), error, "page breaks");
}

// Merges first, so that each cell's own style and the first cell's value land over the blanks
// the library fills a merge with; a value in any other cell of a merge is not written.
// pngs keeps the pictures' bytes until the workbook is closed.
bool WriteSheet(const Sheet& sheet, lxw_worksheet* ws, Formats& formats, std::deque<std::string>& pngs,
                std::string* error) {
    for (const auto& [col, width] : sheet.ColumnWidths())
        if (!Check(worksheet_set_column(ws, col, col, width, nullptr), error, "column width")) return false;
    for (const auto& [row, height] : sheet.RowHeights())
        if (!Check(worksheet_set_row(ws, row, height, nullptr), error, "row height")) return false;
    for (const CellRange& m : sheet.Merges()) {
        const Cell* first = sheet.Find(m.First);
        // The merge is filled with its first cell's style; the cells that exist on their own are
        // written over it afterwards.
        lxw_format* f = first ? formats.For(first->Style) : nullptr;
        if (!Check(worksheet_merge_range(ws, m.First.Row, m.First.Col, m.Last.Row, m.Last.Col, "", f), error,
                   "merge"))
            return false;
    }
    for (const auto& [ref, cell] : sheet.AllCells()) {
        lxw_format* f = formats.For(cell.Style);
        const CellRange* merge = sheet.MergeOf(ref);
        // Of a merged block only the top-left cell may show a value. The others fall through to
        // the blank below, which still brings their border.
        const bool valueAllowed = !merge || merge->First == ref;
        lxw_error rc = LXW_NO_ERROR;
        if (valueAllowed && cell.Type == Cell::Kind::Text && !cell.Text.empty())
            rc = worksheet_write_string(ws, ref.Row, ref.Col, ValidUtf8(cell.Text).c_str(), f);
        else if (valueAllowed && cell.Type == Cell::Kind::Number)
            rc = worksheet_write_number(ws, ref.Row, ref.Col, cell.Number, f);
        else if (f || merge)
            rc = worksheet_write_blank(ws, ref.Row, ref.Col, f);
        if (!Check(rc, error, "cell")) return false;
    }
    if (!WritePageSetup(sheet, ws, error)) return false;
    for (const Picture& p : sheet.Pictures()) {
        lxw_image_options options{};
        options.x_scale = p.Scale;
        options.y_scale = p.Scale;
        options.y_offset = p.OffsetYPx;
        // A deque leaves earlier strings where they are when another is added, so the pointers
        // already given to the library hold; a vector could move them.
        const std::string& png = pngs.emplace_back(Without96DpiDrift(p.Png));
        const auto* bytes = reinterpret_cast<const unsigned char*>(png.data());
        if (!Check(worksheet_insert_image_buffer_opt(ws, p.Anchor.Row, p.Anchor.Col, bytes, png.size(),
                                                     &options),
                   error, "picture"))
            return false;
    }
    return true;
}

} // namespace

namespace {

// Each picture's two-cell anchor as an anchor at its top-left cell with the picture's size.
std::string OneCellAnchors(std::string drawing) {
    const std::string open = "<xdr:twoCellAnchor editAs=\"oneCell\">", close = "</xdr:twoCellAnchor>";
    // Rewrites one anchor in each round. A part that does not have the expected pieces inside the
    // anchor ends the loop, and the rest of the drawing stays as the library wrote it.
    for (std::size_t at = 0; (at = drawing.find(open, at)) != std::string::npos;) {
        const std::size_t end = drawing.find(close, at);
        const std::size_t to = drawing.find("<xdr:to>", at);
        const std::size_t toEnd = drawing.find("</xdr:to>", at);
        const std::size_t ext = drawing.find("<a:ext ", at);
        const std::size_t extEnd = ext == std::string::npos ? ext : drawing.find("/>", ext);
        // A piece that was not found has the largest position there is, so the comparisons with
        // the anchor's end catch it together with one that belongs to a later anchor.
        if (end == std::string::npos || to > end || toEnd > end || ext > end || extEnd > end) break;
        // Takes the attributes of the picture's own size, for instance cx="381000" cy="285750" for
        // 40 by 30 pixels, to be set where the second cell stood.
        const std::string size = drawing.substr(ext + 7, extEnd - ext - 7);
        // The replacements run from back to front, so that none moves a position still to be used.
        drawing.replace(end, close.size(), "</xdr:oneCellAnchor>");
        drawing.replace(to, toEnd + 9 - to, "<xdr:ext " + size + "/>");
        drawing.replace(at, open.size(), "<xdr:oneCellAnchor>");
        at += 1;
    }
    return drawing;
}

// The writer anchors a picture by two cells, which an office program drawing the columns in
// another font than the workbook's stretches to the cells' new widths; anchored by its top-left
// cell and its size, the picture keeps its shape in any font.
bool AnchorPicturesByOneCell(std::string& package, std::string* error) {
    MemoryZip zip(package);
    if (!zip.Archive()) return Fail(error, "the workbook cannot be read back: " + zip.Error());
    std::deque<std::string> parts; // libzip reads them only when the archive is closed
    const zip_int64_t count = zip_get_num_entries(zip.Archive(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(zip.Archive(), i, 0);
        zip_stat_t st;
        if (!name || !std::string_view(name).starts_with("xl/drawings/drawing") ||
            !std::string_view(name).ends_with(".xml") || zip_stat_index(zip.Archive(), i, 0, &st) != 0)
            continue;
        // The whole part is read into memory, and a short read counts as a failure, because a cut
        // drawing would make the package unreadable.
        std::string bytes(st.size, '\0');
        zip_file_t* f = zip_fopen_index(zip.Archive(), i, 0);
        const bool read = f && zip_fread(f, bytes.data(), st.size) == static_cast<zip_int64_t>(st.size);
        if (f) zip_fclose(f);
        if (!read) return Fail(error, "the workbook cannot be read back");
        const std::string& anchored = parts.emplace_back(OneCellAnchors(std::move(bytes)));
        // The last argument leaves the bytes with us: libzip neither copies nor frees them, so
        // parts has to outlive the Close below.
        zip_source_t* src = zip_source_buffer(zip.Archive(), anchored.data(), anchored.size(), 0);
        if (!src || zip_file_replace(zip.Archive(), static_cast<zip_uint64_t>(i), src, 0) < 0) {
            // A source belongs to the archive only once the replacement has succeeded; until then
            // it is ours to free.
            if (src) zip_source_free(src);
            return Fail(error, zip_strerror(zip.Archive()));
        }
    }
    // The new package is gathered in a string of its own and takes the old one's place only after
    // the archive has closed without an error.
    std::string changed;
    if (!zip.Close(changed, error)) return false;
    package = std::move(changed);
    return true;
}

// A file of the process's own that no folder shows (a memory file), named for a library that
// writes only to a name; its bytes are read back when the library is done.
class ScratchFile {
public:
    // Tries the memory file first and checks that it can be reached by name, since the library
    // opens it anew through /proc. If both ways fail, the name stays empty and errno tells Pack
    // why.
    ScratchFile() {
        fd_ = ::memfd_create("tavro-workbook", MFD_CLOEXEC);
        if (fd_ >= 0) name_ = "/proc/self/fd/" + std::to_string(fd_);
        if (fd_ >= 0 && ::access(name_.c_str(), W_OK) == 0) return;
        if (fd_ >= 0) ::close(fd_);
        // Without memory files or /proc: a temporary of the system's, gone once it is read.
        std::string pattern = (std::filesystem::temp_directory_path() / "tavro-workbook-XXXXXX").string();
        // mkstemp fills in the pattern, so the name is taken from it afterwards; named_ marks a
        // file that the destructor has to unlink.
        fd_ = ::mkstemp(pattern.data());
        name_ = fd_ >= 0 ? pattern : std::string();
        named_ = fd_ >= 0;
    }
    ~ScratchFile() {
        if (named_) ::unlink(name_.c_str());
        if (fd_ >= 0) ::close(fd_);
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& Name() const { return name_; }
    bool Read(std::string& bytes) const {
        bytes.clear();
        char buffer[65536];
        for (off_t at = 0;;) {
            // Reads by position through our own descriptor, which sees what the library wrote
            // through its handle and does not depend on where either stands. An interrupted read
            // is tried again at the same place.
            const ssize_t got = ::pread(fd_, buffer, sizeof buffer, at);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return false;
            if (got == 0) return true;
            bytes.append(buffer, static_cast<std::size_t>(got));
            at += got;
        }
    }

private:
    int fd_ = -1;
    std::string name_;
    bool named_ = false;
};

} // namespace

// Order matters here: the scratch file, the formats and the picture bytes must all last until
// workbook_close, and only after that does the scratch file hold the whole package to read back.
bool Workbook::Pack(std::string& bytes, std::string* error) const {
    const ScratchFile scratch;
    if (scratch.Name().empty()) return Fail(error, std::strerror(errno));
    lxw_workbook* book = workbook_new(scratch.Name().c_str());
    if (!book) return Fail(error, "the workbook cannot be made");
    Formats formats(book);
    std::deque<std::string> pngs;
    bool ok = true;
    std::deque<Sheet> defaultSheet;
    // A workbook file needs at least one sheet, so an empty workbook is written with one blank
    // "Sheet1"; the object itself stays empty.
    const std::deque<Sheet>&sheets = sheets_.empty() ? defaultSheet.emplace_back("Sheet1"),
          defaultSheet                               : sheets_;
    for (const Sheet& sheet : sheets) {
        lxw_worksheet* ws = workbook_add_worksheet(book, ValidUtf8(sheet.Name()).c_str());
        if (!ws) {
            // The library refuses some names, such as those with a slash, and the reason given
            // here quotes the name as the caller wrote it.
            ok = Fail(error, "the sheet name \"" + sheet.Name() + "\" is not allowed");
            break;
        }
        if (!WriteSheet(sheet, ws, formats, pngs, error)) {
            ok = false;
            break;
        }
    }
    // Closing writes the file; it also frees the workbook after a failure above.
    const lxw_error rc = workbook_close(book);
    // ok is tested first, so that a reason set in the loop is not replaced by one from closing the
    // unfinished workbook.
    if (!ok || !Check(rc, error, "the workbook cannot be written")) return false;
    if (!scratch.Read(bytes)) return Fail(error, std::strerror(errno));
    return AnchorPicturesByOneCell(bytes, error);
}

bool Workbook::Save(const std::filesystem::path& path, std::string* error) const {
    // Pack is handed over as the callback that fills the bytes, so building the workbook knows
    // nothing of the path it is saved to.
    return SavePackage(path, [this](std::string& bytes, std::string* why) { return Pack(bytes, why); }, error);
}

} // namespace tavro::office
