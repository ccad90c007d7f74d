/*
 * Reads finished .xlsx and .docx packages back so that tests can check them. Package unpacks the
 * zip into memory and Problems checks its structure; ReadWorkbook and ReadWordDocument then walk
 * the XML parts, following relationship ids from part to part, and fill plain sheet and document
 * structures. The checks on those structures, such as CutTexts and CutWords, measure text with Qt
 * fonts and return lists of offending cells or words, empty when nothing was found. The rest helps
 * tests along: an outside workbook check, a sample PNG and a temporary machine folder.
 */
#include "officepackage.h"

#include "workbook.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QString>
#include <QXmlStreamReader>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace tavro::office::testing {
namespace {

// An attribute by its local name, whatever its prefix ("w:orient" is "orient").
std::string Attr(const QXmlStreamReader& xml, const char* name) {
    // A missing attribute and an empty one both come back as an empty string, so callers test for
    // emptiness where a default applies.
    for (const QXmlStreamAttribute& a : xml.attributes())
        if (a.name() == QLatin1String(name)) return a.value().toString().toStdString();
    return {};
}

bool Is(const QXmlStreamReader& xml, const char* name) {
    // Prefixes are ignored here too: "w:p" and a plain "p" both match "p". Readers that meet one
    // local name in several places have to keep track of where they are.
    return xml.name() == QLatin1String(name);
}

std::string Lower(std::string s) {
    // The cast matters because std::tolower is undefined for negative values, which a plain char
    // can hold for bytes above 127.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// "word/_rels/document.xml.rels" → "word/"; "_rels/.rels" → "".
std::string RelsBase(const std::string& relsName) {
    const std::size_t at = relsName.rfind("_rels/");
    return relsName.substr(0, at);
}

// Turns a relationship target into a zip entry name. A leading slash means the package root and is
// dropped, since entry names have none. Otherwise "xl/worksheets/" with "../drawings/drawing1.xml"
// gives "xl/drawings/drawing1.xml"; a ".." above the root is ignored.
std::string Resolve(const std::string& base, const std::string& target) {
    if (!target.empty() && target[0] == '/') return target.substr(1);
    std::vector<std::string> parts;
    std::string path = base + target, piece;
    // The loop runs one step past the end so that the last piece is handled like those closed by a
    // slash.
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (piece == "..") {
                if (!parts.empty()) parts.pop_back();
            } else if (!piece.empty() && piece != ".") {
                parts.push_back(piece);
            }
            piece.clear();
        } else {
            piece += path[i];
        }
    }
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : "/") + p;
    return out;
}

// Calls visit at every start element of a part.
template <typename Visit> void Walk(const std::string& text, Visit visit) {
    // atEnd also turns true on a parse error, so broken XML ends the walk early without a word;
    // Problems is where such errors are reported. The visitor gets the reader itself and may read
    // on in it, as ElementText does.
    QXmlStreamReader xml(QByteArray::fromStdString(text));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) visit(xml);
    }
}

// Relationship id → resolved target of one part's relationships.
std::map<std::string, std::string> Relationships(const Package& package, const std::string& part) {
    // The relationships of "xl/workbook.xml" stand in "xl/_rels/workbook.xml.rels", and their
    // targets count from the part's own folder, "xl/". A part without such a file has no
    // relationships, which gives an empty map.
    std::map<std::string, std::string> rels;
    const std::size_t slash = part.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : part.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? part : part.substr(slash + 1);
    const auto xmlText = package.Part(dir + "_rels/" + file + ".rels");
    if (!xmlText) return rels;
    Walk(*xmlText, [&](QXmlStreamReader& xml) {
        if (Is(xml, "Relationship")) rels[Attr(xml, "Id")] = Resolve(dir, Attr(xml, "Target"));
    });
    return rels;
}

// Joins the text of the element and its children, and leaves the reader on the element's end tag.
// The element's attributes must therefore be read before this call.
std::string ElementText(QXmlStreamReader& xml) {
    return xml.readElementText(QXmlStreamReader::IncludeChildElements).toStdString();
}

// Gives one part more than there are separators, empty parts included; an empty text gives a
// single empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

// Text as a font draws it, in pixels at 96 dpi: measured at a large size and scaled, so that the
// screen's resolution plays no part. Characters the font lacks are measured in the font the
// desktop puts in their place.
class TextMeasure {
public:
    explicit TextMeasure(const std::string& family) : font_(QString::fromStdString(family)) {
        // The font stays at kBase pixels for good; sizes in points come in only through Scale.
        font_.setPixelSize(kBase);
    }
    double Width(const std::string& text, double points) const {
        return QFontMetricsF(font_).horizontalAdvance(QString::fromStdString(text)) * Scale(points);
    }
    // The height of the drawn shapes alone, without the font's spare room above and below, so a
    // line of small letters needs less than LineSpacing.
    double Ink(const std::string& text, double points) const {
        return QFontMetricsF(font_).tightBoundingRect(QString::fromStdString(text)).height() * Scale(points);
    }
    double LineSpacing(double points) const { return QFontMetricsF(font_).lineSpacing() * Scale(points); }
    // The pieces a line breaks between: words, and each Chinese character.
    static std::vector<std::string> Words(const std::string& text) {
        // "ab 中文" gives "ab", "中" and "文". Characters from 0x2E80 on each stand alone because a
        // line may break on either side of them; blanks only separate and are not returned.
        std::vector<std::string> words;
        const QString q = QString::fromStdString(text);
        QString word;
        const auto flush = [&] {
            if (!word.isEmpty()) words.push_back(word.toStdString());
            word.clear();
        };
        for (const QChar c : q) {
            if (c.isSpace()) {
                flush();
            } else if (c.unicode() >= 0x2E80) {
                flush();
                words.push_back(QString(c).toStdString());
            } else {
                word += c;
            }
        }
        flush();
        return words;
    }
    // The least width in which no word has to be broken; 0 for a text without words.
    double LongestWord(const std::string& text, double points) const {
        double widest = 0;
        for (const std::string& w : Words(text))
            widest = std::max(widest, Width(w, points));
        return widest;
    }
    int Lines(const std::string& text, double points, double width) const {
        int lines = 1;
        double line = 0;
        const double blank = Width(" ", points);
        for (const std::string& w : Words(text)) {
            const double ww = Width(w, points);
            if (line > 0 && line + blank + ww > width) {
                ++lines;
                line = 0;
            }
            line += (line > 0 ? blank : 0) + ww;
        }
        return lines;
    }

private:
    static constexpr int kBase = 1000;
    // From a width measured at kBase pixels to pixels at 96 dpi: 600 measured pixels at 11 points
    // are 600 * 11 * 96 / 72 / 1000 = 8.8.
    static double Scale(double points) { return points * 96.0 / 72.0 / kBase; }
    QFont font_;
};

// The style part's tables, kept in file order because the file refers to them by position: an xf
// names its font and border by index, and a cell names its xf by index. Each entry of xfs is
// already complete.
struct Styles {
    std::vector<SheetCellStyle> fonts, borders; // only their font or border fields
    std::vector<SheetCellStyle> xfs;
    std::map<int, std::string> numberFormats; // the file's own, by id
};

// The built-in number formats a writer refers to by id alone.
std::string BuiltInNumberFormat(int id) {
    // An id not listed, 0 (General) among them, gives an empty format, which Shown takes as the
    // value just as stored.
    switch (id) {
    case 1:
        return "0";
    case 2:
        return "0.00";
    case 3:
        return "#,##0";
    case 4:
        return "#,##0.00";
    default:
        return "";
    }
}

// Works in one pass: an xf copies its font, border and number format when it is met, so those
// lists have to come before cellXfs, as the file format orders them. Empty text gives empty lists.
Styles ReadStyles(const std::string& text) {
    Styles s;
    // The section tells elements of one name apart. An xf also occurs in cellStyleXfs, and fonts
    // and borders in conditional formats; counting those would shift the indexes the cells use.
    enum { None, Fonts, Borders, CellXfs } section = None;
    QXmlStreamReader xml(QByteArray::fromStdString(text));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && (Is(xml, "fonts") || Is(xml, "borders") || Is(xml, "cellXfs")))
            section = None;
        if (!xml.isStartElement()) continue;
        if (Is(xml, "fonts"))
            section = Fonts;
        else if (Is(xml, "borders"))
            section = Borders;
        else if (Is(xml, "cellXfs"))
            section = CellXfs;
        else if (Is(xml, "numFmt"))
            s.numberFormats[std::stoi(Attr(xml, "numFmtId"))] = Attr(xml, "formatCode");
        else if (section == Fonts && Is(xml, "font"))
            s.fonts.emplace_back();
        else if (section == Fonts && !s.fonts.empty() && Is(xml, "sz"))
            s.fonts.back().FontSize = std::stod(Attr(xml, "val"));
        else if (section == Fonts && !s.fonts.empty() && Is(xml, "name"))
            s.fonts.back().FontName = Attr(xml, "val");
        else if (section == Fonts && !s.fonts.empty() && Is(xml, "color"))
            s.fonts.back().FontColor = Attr(xml, "rgb");
        else if (section == Borders && Is(xml, "border")) {
            s.borders.emplace_back();
            // Diagonal holds only if the rising line is switched on here and its diagonal element,
            // read later, has the thin style.
            s.borders.back().Diagonal = Attr(xml, "diagonalUp") == "1";
            s.borders.back().Border = true; // cleared below by an edge without a line
        } else if (section == Borders && !s.borders.empty() &&
                   (Is(xml, "left") || Is(xml, "right") || Is(xml, "top") || Is(xml, "bottom"))) {
            if (Attr(xml, "style") != "thin") s.borders.back().Border = false;
        } else if (section == Borders && !s.borders.empty() && Is(xml, "diagonal")) {
            if (Attr(xml, "style") != "thin") s.borders.back().Diagonal = false;
        } else if (section == CellXfs && Is(xml, "xf")) {
            SheetCellStyle style;
            // A missing fontId or borderId counts as entry 0. An index beyond the list leaves the
            // style's initial values.
            const std::size_t font = std::stoul(Attr(xml, "fontId").empty() ? "0" : Attr(xml, "fontId"));
            const std::size_t border =
                std::stoul(Attr(xml, "borderId").empty() ? "0" : Attr(xml, "borderId"));
            if (font < s.fonts.size()) {
                style.FontColor = s.fonts[font].FontColor;
                style.FontSize = s.fonts[font].FontSize;
                style.FontName = s.fonts[font].FontName;
            }
            if (border < s.borders.size()) {
                style.Border = s.borders[border].Border;
                style.Diagonal = s.borders[border].Diagonal;
            }
            const int numberFormat = std::stoi(Attr(xml, "numFmtId").empty() ? "0" : Attr(xml, "numFmtId"));
            // A format defined in the file goes before the built-in one of the same id.
            const auto own = s.numberFormats.find(numberFormat);
            style.NumberFormat = own != s.numberFormats.end() ? own->second : BuiltInNumberFormat(numberFormat);
            s.xfs.push_back(style);
        } else if (section == CellXfs && Is(xml, "alignment") && !s.xfs.empty()) {
            // The alignment element is a child of its xf, so it belongs to the style pushed last.
            s.xfs.back().Horizontal = Attr(xml, "horizontal");
            s.xfs.back().Vertical = Attr(xml, "vertical");
            s.xfs.back().Wrap = Attr(xml, "wrapText") == "1";
        }
    }
    return s;
}

// Cells refer to these strings by position, so each si adds an entry, even an empty one. A string
// split into formatted runs is joined into one. Without the part the list is empty, which is right
// for a workbook that stores its texts in the cells.
std::vector<std::string> SharedStrings(const Package& package) {
    std::vector<std::string> strings;
    const auto text = package.Part("xl/sharedStrings.xml");
    if (!text) return strings;
    QXmlStreamReader xml(QByteArray::fromStdString(*text));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && Is(xml, "si")) strings.push_back(ElementText(xml));
    }
    return strings;
}

void ReadPictures(const Package& package, const std::string& drawingPart, ReadSheet& sheet) {
    const auto text = package.Part(drawingPart);
    if (!text) return;
    const auto rels = Relationships(package, drawingPart);
    QXmlStreamReader xml(QByteArray::fromStdString(*text));
    // Both corners hold elements named col and row; corner says which of the two is being read,
    // and the numbers there count from 0.
    enum { None, From, To } corner = None;
    CellRef from, to;
    bool hasTo = false, inPicture = false;
    long long fromRowOffset = 0, cx = 0, cy = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && (Is(xml, "from") || Is(xml, "to"))) corner = None;
        if (xml.isEndElement() && Is(xml, "pic")) inPicture = false;
        if (!xml.isStartElement()) continue;
        // Null outside the two corners, so a col or row element elsewhere is passed over.
        CellRef* at = corner == From ? &from : corner == To ? &to : nullptr;
        if (Is(xml, "twoCellAnchor") || Is(xml, "oneCellAnchor")) {
            // Cleared for each anchor; otherwise a one-cell anchor after a two-cell one would take
            // over the earlier end corner and size.
            hasTo = false;
            fromRowOffset = cx = cy = 0;
        } else if (Is(xml, "from")) {
            corner = From;
        } else if (Is(xml, "to")) {
            corner = To;
            hasTo = true;
        } else if (at && Is(xml, "col")) {
            at->Col = std::stoi(ElementText(xml));
        } else if (at && Is(xml, "row")) {
            at->Row = std::stoi(ElementText(xml));
        } else if (corner == From && Is(xml, "rowOff")) {
            fromRowOffset = std::stoll(ElementText(xml));
        } else if (Is(xml, "pic")) {
            // A one-cell anchor gives its size before the picture, a two-cell one inside it.
            sheet.Pictures.push_back({A1(from), hasTo ? A1(to) : "", cx, cy, {}, fromRowOffset, !hasTo});
            inPicture = true;
        } else if (Is(xml, "ext") && !Attr(xml, "cx").empty()) {
            // Extension lists also use elements named ext, but without cx; the test for that
            // attribute keeps them out.
            cx = std::stoll(Attr(xml, "cx"));
            cy = std::stoll(Attr(xml, "cy"));
            // A width of 0 marks a picture whose anchor gave no size. With a one-cell anchor the
            // size is already set by now, and the ext inside the picture does not replace it.
            if (inPicture && sheet.Pictures.back().WidthEmu == 0) {
                sheet.Pictures.back().WidthEmu = cx;
                sheet.Pictures.back().HeightEmu = cy;
            }
        } else if (Is(xml, "blip") && inPicture) {
            // The blip names its image by relationship id. With an unknown id or a missing part
            // Png stays empty, which a test can look for.
            const auto target = rels.find(Attr(xml, "embed"));
            if (target != rels.end()) sheet.Pictures.back().Png = package.Part(target->second).value_or("");
        }
    }
}

// The cell a picture anchored by one cell and its size ends in, as the office program draws the
// columns in the workbook's own font.
void FindPictureEnds(ReadSheet& sheet) {
    // Columns count from 0 here and from 1 in the map, hence the + 1. A width in characters
    // becomes pixels with 7 per digit and 5 of padding: 8.43 * 7 + 5 rounds to 64, the same as the
    // default.
    const auto columnPx = [&](int col) {
        const auto it = sheet.ColumnWidths.find(col + 1);
        return it == sheet.ColumnWidths.end() ? 64.0 : std::round(it->second * 7 + 5);
    };
    // Heights are in points: the default of 15 is 15 * 96 / 72 = 20 pixels.
    const auto rowPx = [&](int row) {
        const auto it = sheet.RowHeights.find(row + 1);
        return (it == sheet.RowHeights.end() ? 15.0 : it->second) * 96.0 / 72.0;
    };
    for (SheetPicture& p : sheet.Pictures) {
        const auto first = ParseA1(p.Anchor);
        // Two-cell anchors already name their end cell, and an anchor that does not parse gives no
        // place to start from.
        if (!p.To.empty() || !first) continue;
        CellRef end = *first;
        // 9525 EMU make one pixel. A picture 200 pixels wide at column A with 64-pixel columns
        // leaves 136, 72, 8 and then -56, so it ends in D. One that stops exactly on a column's
        // edge leaves 0 and does not reach into the next column.
        for (double right = p.WidthEmu / 9525.0 - columnPx(end.Col); right > 0 && end.Col < MaxCol;
             right -= columnPx(++end.Col)) {
        }
        // The offset is added because the picture starts that far below the top of its anchor row,
        // and so reaches further down.
        for (double down = (p.OffsetYEmu + p.HeightEmu) / 9525.0 - rowPx(end.Row);
             down > 0 && end.Row < MaxRow; down -= rowPx(++end.Row)) {
        }
        p.To = A1(end);
    }
}

ReadSheet ReadOneSheet(const Package& package, const std::string& part,
                       const std::vector<std::string>& strings, const Styles& styles) {
    // A part that cannot be found gives an empty sheet, not an error.
    ReadSheet sheet;
    const auto text = package.Part(part);
    if (!text) return sheet;
    const auto rels = Relationships(package, part);
    QXmlStreamReader xml(QByteArray::fromStdString(*text));
    // Held from a c element to the v or is element inside it, since the value's own element does
    // not say which cell it belongs to or what type it has.
    std::string cellRef, cellType;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (Is(xml, "col")) {
            // The file holds the width with the cell padding of the default font (7-pixel digits,
            // 5 pixels); the office program shows it in characters without.
            const double shown = (std::round(std::stod(Attr(xml, "width")) * 7) - 5) / 7;
            // One col element can stand for a run of columns, min to max inclusive, counted from
            // 1. A stored width of 9.140625 is 64 pixels, which shows as 59 / 7, about 8.43.
            for (int c = std::stoi(Attr(xml, "min")); c <= std::stoi(Attr(xml, "max")); ++c)
                sheet.ColumnWidths[c] = shown;
        } else if (Is(xml, "row") && !Attr(xml, "ht").empty()) {
            // Rows without a height of their own stay out of the map. CutTexts relies on that to
            // tell a fixed row from one the office program sizes itself.
            sheet.RowHeights[std::stoi(Attr(xml, "r"))] = std::stod(Attr(xml, "ht"));
        } else if (Is(xml, "c")) {
            cellRef = Attr(xml, "r");
            cellType = Attr(xml, "t");
            // The entry is made even when the cell holds nothing but a style; HasValue then stays
            // unset. A cell without an s attribute takes style 0.
            SheetCell& cell = sheet.Cells[cellRef];
            const std::string s = Attr(xml, "s");
            const std::size_t xf = s.empty() ? 0 : std::stoul(s);
            if (xf < styles.xfs.size()) cell.Style = styles.xfs[xf];
        } else if (Is(xml, "v") || Is(xml, "is")) {
            SheetCell& cell = sheet.Cells[cellRef];
            const std::string v = ElementText(xml);
            cell.HasValue = true;
            // A cell without a type is a number by the file format's rule, so only an empty type
            // or "n" counts as one; booleans and formula texts do not.
            cell.Number = cellType.empty() || cellType == "n";
            if (cellType == "s") {
                // For type "s" the v element holds an index into the shared strings, not the text
                // itself.
                const std::size_t i = std::stoul(v);
                cell.Value = i < strings.size() ? strings[i] : std::string();
            } else {
                cell.Value = v;
            }
        } else if (Is(xml, "mergeCell")) {
            sheet.Merges.push_back(Attr(xml, "ref"));
        } else if (Is(xml, "pageSetUpPr")) {
            sheet.Page.FitToPage = Attr(xml, "fitToPage") == "1";
        } else if (Is(xml, "pageMargins")) {
            sheet.Page.LeftMargin = std::stod(Attr(xml, "left"));
            sheet.Page.RightMargin = std::stod(Attr(xml, "right"));
            sheet.Page.TopMargin = std::stod(Attr(xml, "top"));
            sheet.Page.BottomMargin = std::stod(Attr(xml, "bottom"));
        } else if (Is(xml, "pageSetup")) {
            sheet.Page.Landscape = Attr(xml, "orientation") == "landscape";
            // Gives an absent attribute its default; for the two fit counts that is one page.
            const auto number = [&xml](const char* name, int otherwise) {
                const std::string v = Attr(xml, name);
                return v.empty() ? otherwise : std::stoi(v);
            };
            sheet.Page.PaperSize = number("paperSize", 0);
            sheet.Page.FitToWidth = number("fitToWidth", 1);
            sheet.Page.FitToHeight = number("fitToHeight", 1);
            sheet.Page.Across = Attr(xml, "pageOrder") == "overThenDown";
        } else if (Is(xml, "brk") && !Attr(xml, "id").empty()) {
            sheet.Page.RowBreaks.push_back(std::stoi(Attr(xml, "id")));
        } else if (Is(xml, "drawing")) {
            const std::string id = Attr(xml, "id");
            for (const auto& [rid, target] : rels)
                if (rid == id || id.empty()) ReadPictures(package, target, sheet);
        }
    }
    // Has to wait until the whole sheet is read, because it needs the column widths and row
    // heights.
    FindPictureEnds(sheet);
    return sheet;
}

// A reference without a colon, such as "B2", gives the same cell twice. A corner that does not
// parse becomes a default CellRef.
std::pair<CellRef, CellRef> Corners(const std::string& ref) {
    const std::size_t colon = ref.find(':');
    const auto a = ParseA1(ref.substr(0, colon));
    const auto b = ParseA1(colon == std::string::npos ? ref : ref.substr(colon + 1));
    return {a.value_or(CellRef{}), b.value_or(CellRef{})};
}

} // namespace

// Reads the whole archive into memory, so the file is closed again before the constructor ends.
// opened_ becomes true once the zip opens, and false again if an entry cannot be read in full;
// Problems then reports the package as unreadable.
Package::Package(const std::filesystem::path& file) {
    int code = 0;
    zip_t* zip = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!zip) return;
    const zip_int64_t n = zip_get_num_entries(zip, 0);
    opened_ = true;
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* name = zip_get_name(zip, i, 0);
        zip_stat_t st;
        if (!name || zip_stat_index(zip, i, 0, &st) != 0) {
            opened_ = false;
            break;
        }
        std::string bytes(st.size, '\0');
        zip_file_t* f = zip_fopen_index(zip, i, 0);
        if (!f || zip_fread(f, bytes.data(), st.size) != static_cast<zip_int64_t>(st.size)) opened_ = false;
        if (f) zip_fclose(f);
        names_.push_back(name);
        parts_[name] = std::move(bytes);
    }
    zip_close(zip);
}

// Hands out a copy. An absent part is nullopt while an empty one is an empty string, so the two
// can be told apart.
std::optional<std::string> Package::Part(const std::string& name) const {
    const auto it = parts_.find(name);
    if (it == parts_.end()) return std::nullopt;
    return it->second;
}

// Goes through every entry and collects what it finds instead of stopping at the first problem.
// Only an unreadable zip or a missing type list ends the check at once, since the rest depends on
// them.
std::vector<std::string> Package::Problems() const {
    std::vector<std::string> problems;
    if (!opened_) return {"not a readable zip package"};
    const auto types = Part("[Content_Types].xml");
    if (!types) return {"no [Content_Types].xml"};
    std::map<std::string, std::string> defaults, overrides;
    // Extensions and part names are put in lower case, as package names are compared without
    // regard to case. Overrides keep their leading slash, so a part is looked up as
    // "/word/document.xml".
    Walk(*types, [&](QXmlStreamReader& xml) {
        if (Is(xml, "Default")) defaults[Lower(Attr(xml, "Extension"))] = Attr(xml, "ContentType");
        if (Is(xml, "Override")) overrides[Lower(Attr(xml, "PartName"))] = Attr(xml, "ContentType");
    });
    for (const std::string& name : names_) {
        // Entries ending in a slash are folders, which have no content and no type.
        if (name.empty() || name.back() == '/') continue;
        const std::string& bytes = parts_.at(name);
        const std::string lower = Lower(name);
        const bool xmlPart = lower.ends_with(".xml") || lower.ends_with(".rels");
        if (xmlPart) {
            QXmlStreamReader xml(QByteArray::fromStdString(bytes));
            // The reader meets errors only as it goes, so the part is read to its end before
            // hasError is asked.
            while (!xml.atEnd())
                xml.readNext();
            if (xml.hasError()) problems.push_back(name + ": " + xml.errorString().toStdString());
        }
        // The type list needs no type for itself, but its XML has been checked like that of other
        // parts by this point.
        if (name == "[Content_Types].xml") continue;
        const std::size_t dot = lower.rfind('.');
        const std::string ext = dot == std::string::npos ? "" : lower.substr(dot + 1);
        if (!overrides.count("/" + lower) && !defaults.count(ext))
            problems.push_back(name + ": no content type");
        if (lower.ends_with(".rels")) {
            const std::string base = RelsBase(name);
            Walk(bytes, [&](QXmlStreamReader& xml) {
                // An external target, such as a web link, lies outside the package and is not
                // looked for among the parts.
                if (!Is(xml, "Relationship") || Attr(xml, "TargetMode") == "External") return;
                const std::string target = Resolve(base, Attr(xml, "Target"));
                if (!parts_.count(target)) problems.push_back(name + ": missing target " + target);
            });
        }
    }
    return problems;
}

const SheetCell* ReadSheet::Find(const std::string& a1) const {
    const auto it = Cells.find(a1);
    return it == Cells.end() ? nullptr : &it->second;
}

// Gives an empty string for a missing cell as well as an empty one; Find tells them apart.
std::string ReadSheet::Value(const std::string& a1) const {
    const SheetCell* c = Find(a1);
    return c ? c->Value : std::string();
}

// In a merged range the office program shows only the top-left cell, so a value in another cell of
// the range is in the file but out of sight. This lists those cells.
std::vector<std::string> ReadSheet::ValuesHiddenInMerges() const {
    std::vector<std::string> hidden;
    for (const std::string& m : Merges) {
        const auto [first, last] = Corners(m);
        for (const auto& [a1, cell] : Cells) {
            const auto ref = ParseA1(a1);
            if (!ref || !cell.HasValue || *ref == first) continue;
            if (ref->Row >= first.Row && ref->Row <= last.Row && ref->Col >= first.Col &&
                ref->Col <= last.Col)
                hidden.push_back(a1);
        }
    }
    return hidden;
}

// Builds the text a number cell displays from its format; other cells show their value as it is.
// With "0.0%", 0.256 becomes 25.6, one decimal is kept and the sign put back: "25.6%".
std::string ReadSheet::Shown(const std::string& a1) const {
    const SheetCell* c = Find(a1);
    if (!c || !c->Number || !c->HasValue) return c ? c->Value : std::string();
    double value = std::stod(c->Value);
    std::string format = c->Style.NumberFormat;
    if (format.empty() || format == "General") return c->Value;
    const bool percent = format.ends_with('%');
    if (percent) {
        format.pop_back();
        value *= 100;
    }
    const std::size_t dot = format.find('.');
    // The digits after the format's point: "0.00" has 4 characters with the point at 1, so 4 - 1 -
    // 1 = 2.
    const int decimals = dot == std::string::npos ? 0 : static_cast<int>(format.size() - dot - 1);
    char buffer[64];
    // std::to_chars pays no heed to the locale, so the decimal point is a point on every machine.
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr;
    std::string text(buffer, end);
    // Leading zeros the format asks for ("000"), none for "#".
    const std::size_t whole = dot == std::string::npos ? format.size() : dot;
    const bool negative = text.starts_with('-');
    // The sign is taken off before padding and put back at the end: with "000", 7 gives "007" and
    // -7 gives "-007", with no zeros before the minus.
    std::string digits = text.substr(negative ? 1 : 0);
    // Counts the digits before the point; without a point find gives npos and the minimum is the
    // full length.
    const std::size_t have = std::min(digits.find('.'), digits.size());
    if (format[0] == '#' && digits.starts_with("0."))
        digits.erase(0, 1);
    else if (have < whole)
        digits.insert(0, whole - have, '0');
    return (negative ? "-" : "") + digits + (percent ? "%" : "");
}

// Lists cells with content that lie in the block of cells a picture covers. It relies on To, which
// FindPictureEnds has filled in for one-cell anchors; a picture with a corner that does not parse
// is left out.
std::vector<std::string> ReadSheet::ValuesUnderPictures() const {
    std::vector<std::string> under;
    for (const SheetPicture& p : Pictures) {
        const auto first = ParseA1(p.Anchor), last = ParseA1(p.To);
        if (!first || !last) continue;
        const CellRange covered{*first, *last};
        for (const auto& [a1, cell] : Cells) {
            const auto ref = ParseA1(a1);
            if (ref && cell.HasValue && !(cell.Value.empty() && !cell.Number) && covered.Contains(*ref))
                under.push_back(a1);
        }
    }
    return under;
}

// The office program leaves numbers stored as text out of sums, so this lists text cells whose
// content ReadsAsNumber accepts.
std::vector<std::string> ReadSheet::NumbersAsText() const {
    std::vector<std::string> texts;
    for (const auto& [a1, cell] : Cells)
        if (cell.HasValue && !cell.Number && ReadsAsNumber(cell.Value)) texts.push_back(a1);
    return texts;
}

// Estimates for each filled cell whether its shown text fits the room it has: its own or its
// merged block's, plus empty neighbours where text may run over. The measuring font is the same
// for all cells, whatever FontName a style holds; only the size comes from the style.
std::vector<std::string> ReadSheet::CutTexts() const {
    const TextMeasure measure("DejaVu Sans");
    const double digit = measure.Width("0", 11);
    constexpr double kPad = 3; // the cell's margins and grid line
    // A column as wide as its digits and the padding the file counts with them; a row as high as
    // the file says, the default where it does not.
    const auto columnPx = [&](int col) {
        // A default column is 8.43 characters and 5/7 for the padding, about 9.14 digits of the
        // measuring font, so column and text scale together.
        const auto it = ColumnWidths.find(col + 1);
        return ((it == ColumnWidths.end() ? 8.43 : it->second) + 5.0 / 7) * digit;
    };
    const auto rowPx = [&](int row) {
        const auto it = RowHeights.find(row + 1);
        return (it == RowHeights.end() ? 15.0 : it->second) * 96.0 / 72.0;
    };
    // A cell holding an empty text counts as empty, both as something to check and as a neighbour
    // to run over.
    const auto filled = [&](CellRef ref) {
        const SheetCell* c = Find(A1(ref));
        return c && c->HasValue && !(c->Value.empty() && !c->Number);
    };
    std::vector<CellRange> merges;
    for (const std::string& m : Merges) {
        const auto [first, last] = Corners(m);
        merges.push_back({first, last});
    }
    const auto mergeOf = [&](CellRef ref) -> const CellRange* {
        for (const CellRange& m : merges)
            if (m.Contains(ref)) return &m;
        return nullptr;
    };
    // The empty cells beside a cell that its text may run over, in pixels.
    const auto span = [&](CellRef ref, int step) {
        // Steps away from the cell, -1 to the left and 1 to the right, adding whole columns until
        // it meets a filled cell, a merged block or the sheet's edge.
        double px = 0;
        for (CellRef c{ref.Row, ref.Col + step}; c.Col >= 0 && c.Col <= MaxCol && !filled(c) && !mergeOf(c);
             c.Col += step)
            px += columnPx(c.Col);
        return px;
    };
    std::vector<std::string> cut;
    for (const auto& [a1, cell] : Cells) {
        const auto ref = ParseA1(a1);
        if (!ref || !filled(*ref)) continue;
        const CellRange* merge = mergeOf(*ref);
        // A merged block is judged once, at its first cell; its other cells are not shown.
        if (merge && !(merge->First == *ref)) continue;
        const CellRange block = merge ? *merge : CellRange{*ref, *ref};
        const std::string shown = Shown(a1);
        const double points = cell.Style.FontSize > 0 ? cell.Style.FontSize : 11;
        // Starting below zero takes the padding off once for the whole block, not once per column.
        double width = -kPad, height = 0;
        for (int c = block.First.Col; c <= block.Last.Col; ++c)
            width += columnPx(c);
        for (int r = block.First.Row; r <= block.Last.Row; ++r)
            height += rowPx(r);
        double room = width;
        if (cell.Style.Wrap) {
            // A wrapped cell is cut if a single word is too wide or the lines are too tall
            // together. The last line needs only its ink, so three lines with a spacing of 17 and
            // an ink of 11 need 2 * 17 + 11 = 45 pixels.
            if (measure.LongestWord(shown, points) > room ||
                (measure.Lines(shown, points, room) - 1) * measure.LineSpacing(points) +
                        measure.Ink(shown, points) >
                    height)
                cut.push_back(a1 + " '" + shown + "' wrapped");
            continue;
        }
        // Only unmerged text runs over its neighbours; a number too wide for its column is shown
        // as hash signs. Centred text spreads evenly both ways, so the narrower side counts twice:
        // 30 free on the left and 50 on the right add 60.
        if (!merge && !cell.Number) {
            if (cell.Style.Horizontal == "center")
                room += 2 * std::min(span(*ref, -1), span(*ref, 1));
            else if (cell.Style.Horizontal.empty() || cell.Style.Horizontal == "left" ||
                     cell.Style.Horizontal == "general")
                room += span(*ref, 1);
        }
        // Height is checked only for merged blocks and rows with a height in the file. The office
        // program fits other rows to their text.
        const bool tallEnough =
            !(merge || RowHeights.count(ref->Row + 1)) || measure.Ink(shown, points) <= height;
        if (measure.Width(shown, points) > room || !tallEnough)
            cut.push_back(a1 + " '" + shown + "' " +
                          std::to_string(static_cast<int>(measure.Width(shown, points))) + " px in " +
                          std::to_string(static_cast<int>(room)) + " x " +
                          std::to_string(static_cast<int>(height)));
    }
    return cut;
}

// Lists words too wide for their table column, which would be broken in the middle; each comes
// with its row and column counted from 1. An empty font name falls back to the one CutTexts uses.
std::vector<std::string> ReadDocument::Table::CutWords(const std::string& font, double points) const {
    const TextMeasure measure(font.empty() ? "DejaVu Sans" : font);
    std::vector<std::string> cut;
    for (std::size_t r = 0; r < Rows.size(); ++r)
        for (std::size_t c = 0; c < Rows[r].size() && c < ColumnWidths.size(); ++c) {
            const Cell& cell = Rows[r][c];
            // 15 twips make one pixel at 96 dpi, and the cell margin is taken off on both sides: a
            // column of 1500 with margins of 108 leaves (1500 - 216) / 15 = 85.6 pixels.
            const double room = (ColumnWidths[c] - 2.0 * CellMarginTwips) / 15.0;
            for (const std::string& word : TextMeasure::Words(cell.Text))
                if (measure.Width(word, cell.FontSize > 0 ? cell.FontSize : points) > room)
                    cut.push_back("(" + std::to_string(r + 1) + ", " + std::to_string(c + 1) + ") " + word);
        }
    return cut;
}

// Runs the check script on the workbook and returns its output by lines, error output included
// because of 2>&1. A script that succeeds and prints nothing gives an empty list.
std::vector<std::string> CheckWithOpenpyxl(const std::filesystem::path& workbook) {
    const std::string command = "/usr/bin/python3 '" TAVRO_XLSX_CHECK "' '" + workbook.string() + "' 2>&1";
    std::vector<std::string> lines;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {"cannot run " + command};
    std::string text;
    char buffer[4096];
    // The output is read to its end before pclose waits for the script; otherwise a script filling
    // the pipe would wait for a reader that never comes.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    // A script that ends with a non-zero status puts the FAILED line ahead of its output.
    if (::pclose(pipe) != 0) lines.push_back("FAILED " + command);
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

std::vector<ReadSheet> ReadWorkbook(const Package& package) {
    std::vector<ReadSheet> sheets;
    const auto workbook = package.Part("xl/workbook.xml");
    if (!workbook) return sheets;
    const auto rels = Relationships(package, "xl/workbook.xml");
    const auto strings = SharedStrings(package);
    const Styles styles = ReadStyles(package.Part("xl/styles.xml").value_or(""));
    // The names stand after the sheets in the workbook part, so a first walk gathers the titles
    // and a second one reads the sheets.
    std::map<int, std::string> titles; // the rows and columns each sheet repeats, by its index
    Walk(*workbook, [&](QXmlStreamReader& xml) {
        if (!Is(xml, "definedName") || Attr(xml, "name") != "_xlnm.Print_Titles") return;
        const std::string sheet = Attr(xml, "localSheetId");
        std::string ranges;
        // The sheet name is cut from each range: "Data!$A:$A,Data!$1:$2" becomes "$A:$A,$1:$2".
        for (const std::string& range : Split(ElementText(xml), ',')) {
            const std::size_t bang = range.rfind('!');
            ranges += (ranges.empty() ? "" : ",") + range.substr(bang == std::string::npos ? 0 : bang + 1);
        }
        titles[sheet.empty() ? 0 : std::stoi(sheet)] = ranges;
    });
    Walk(*workbook, [&](QXmlStreamReader& xml) {
        if (!Is(xml, "sheet")) return;
        const std::string id = Attr(xml, "id");
        const auto it = rels.find(id);
        if (it == rels.end()) return;
        ReadSheet sheet = ReadOneSheet(package, it->second, strings, styles);
        sheet.Name = Attr(xml, "name");
        // Before the push, sheets.size() is the place this sheet will take, counted from 0 as
        // localSheetId is. A sheet without titles gets an empty string.
        sheet.Page.PrintTitles = titles[static_cast<int>(sheets.size())];
        sheets.push_back(std::move(sheet));
    });
    return sheets;
}

// Sorts the body into paragraphs, tables and pictures in one pass. While table is set, text goes
// to the table's last cell; otherwise it goes to the last paragraph. Font and size come from the
// styles part afterwards.
ReadDocument ReadWordDocument(const Package& package) {
    ReadDocument doc;
    const auto text = package.Part("word/document.xml");
    if (!text) return doc;
    QXmlStreamReader xml(QByteArray::fromStdString(*text));
    bool inParagraph = false;
    ReadDocument::Table* table = nullptr;
    int singleEdges = 0, keptWhole = 0;
    bool inCellMargins = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && Is(xml, "p")) inParagraph = false;
        if (xml.isEndElement() && Is(xml, "tbl")) {
            // The six are top, left, bottom, right and the two inside lines; one missing or of
            // another kind means the table is not bordered throughout.
            table->SingleBorders = singleEdges == 6;
            table->RowsKeptWhole = !table->Rows.empty() && keptWhole == static_cast<int>(table->Rows.size());
            table = nullptr;
        }
        if (xml.isEndElement() && Is(xml, "tblCellMar")) inCellMargins = false;
        if (!xml.isStartElement()) continue;
        if (Is(xml, "tbl")) {
            doc.Tables.emplace_back();
            table = &doc.Tables.back();
            // The number of paragraphs begun before the table, which fixes its place among them.
            table->AfterParagraph = doc.Paragraphs.size();
            singleEdges = keptWhole = 0;
        } else if (table && Is(xml, "tr")) {
            table->Rows.emplace_back();
        } else if (table && Is(xml, "tblHeader")) {
            // Counts heading rows only as an unbroken run from the top. If row 1 is marked and row
            // 2 is not, a mark on row 3 finds 1 + 1 against 3 rows and adds nothing.
            if (table->HeadingRows + 1 == static_cast<int>(table->Rows.size())) ++table->HeadingRows;
        } else if (table && Is(xml, "cantSplit")) {
            ++keptWhole;
        } else if (table && table->Rows.empty() && inCellMargins && Is(xml, "left")) {
            // Only the left margin is read, and CutWords uses it for both sides. Inside tblCellMar
            // the element names are those of the borders, so inCellMargins keeps the two apart.
            table->CellMarginTwips = std::stoi(Attr(xml, "w"));
        } else if (table && Is(xml, "tblCellMar")) {
            inCellMargins = true;
        } else if (table && Is(xml, "tc")) {
            table->Rows.back().emplace_back();
        } else if (table && Is(xml, "gridCol")) {
            table->ColumnWidths.push_back(std::stoi(Attr(xml, "w")));
        } else if (table && table->Rows.empty() && !inCellMargins &&
                   (Is(xml, "top") || Is(xml, "left") || Is(xml, "bottom") || Is(xml, "right") ||
                    Is(xml, "insideH") || Is(xml, "insideV"))) {
            if (Attr(xml, "val") == "single") ++singleEdges;
        } else if (table && !table->Rows.empty() && Is(xml, "t")) {
            table->Rows.back().back().Text += xml.readElementText().toStdString();
        } else if (table && !table->Rows.empty() && Is(xml, "sz")) {
            // Word sizes are in half points: 22 means 11 points. A later sz in the same cell
            // replaces an earlier one.
            table->Rows.back().back().FontSize = std::stod(Attr(xml, "val")) / 2;
        } else if (table) {
            // Keeps the paragraphs inside table cells from being added to the document's own.
            continue;
        } else if (Is(xml, "p")) {
            doc.Paragraphs.emplace_back();
            inParagraph = true;
        } else if (inParagraph && Is(xml, "t")) {
            doc.Paragraphs.back() += xml.readElementText().toStdString();
        } else if (inParagraph && Is(xml, "tab")) {
            doc.Paragraphs.back() += '\t';
        } else if (inParagraph && Is(xml, "extent")) {
            // Notes the index of the paragraph holding the picture, from 0, and its shown size in
            // EMU.
            doc.Pictures.push_back(
                {doc.Paragraphs.size() - 1, std::stoll(Attr(xml, "cx")), std::stoll(Attr(xml, "cy"))});
        } else if (Is(xml, "pgSz")) {
            // Both signs are asked for, because the orientation mark does not turn the page by
            // itself; width and height have to be swapped as well.
            doc.Landscape =
                Attr(xml, "orient") == "landscape" && std::stoi(Attr(xml, "w")) > std::stoi(Attr(xml, "h"));
        }
    }
    const auto styles = package.Part("word/styles.xml");
    // The first font and the first size win, so the document defaults, which stand at the head of
    // the styles part, go before the single styles. An empty Font and a FontPoints of 0 mean not
    // yet found.
    Walk(styles.value_or(""), [&](QXmlStreamReader& xml) {
        if (Is(xml, "rFonts") && doc.Font.empty()) doc.Font = Attr(xml, "ascii");
        if (Is(xml, "sz") && doc.FontPoints == 0) doc.FontPoints = std::stod(Attr(xml, "val")) / 2;
    });
    return doc;
}

// A plain blue image, encoded as a true PNG so that its size can be read back from the bytes.
std::string TestPng(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// Points TAVRO_HOME at a fresh folder for the object's life. The variable belongs to the whole
// process, so nested objects must end in reverse order for the first value to return.
ScopedMachineFolder::ScopedMachineFolder() {
    static std::atomic<int> serial{0};
    // Copied before setenv, which may make the pointer from getenv invalid. An unset variable
    // leaves previous_ empty.
    if (const char* home = std::getenv("TAVRO_HOME")) previous_ = home;
    path_ = std::filesystem::temp_directory_path() /
            ("tavro-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    std::error_code ec;
    // Process ids are used again in time, so a folder left by an earlier run may bear this name;
    // it is emptied first.
    std::filesystem::remove_all(path_, ec);
    std::filesystem::create_directories(path_, ec);
    ::setenv("TAVRO_HOME", path_.c_str(), 1);
}

ScopedMachineFolder::~ScopedMachineFolder() {
    // A variable that was not set before is removed again, not left behind as an empty value.
    if (previous_)
        ::setenv("TAVRO_HOME", previous_->c_str(), 1);
    else
        ::unsetenv("TAVRO_HOME");
    // The error code form keeps remove_all from throwing for a file that cannot be deleted, since
    // an exception leaving a destructor would end the program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

} // namespace tavro::office::testing
