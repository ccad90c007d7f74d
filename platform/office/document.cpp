/*
 * Holds a text document in memory and writes it as a zip package of WordprocessingML parts. Text,
 * tables and pictures are appended as runs to the last paragraph; tables are stored separately and
 * a run holds just the table's index. Pack has Compose turn the paragraphs into XML and number the
 * pictures, then adds the parts to an in-memory archive; Save passes Pack to the file writer.
 * Layout is settled here rather than by the reader: columns are measured in the document's font
 * and pictures are shrunk to the page when added, so the orientation has to be chosen before
 * pictures.
 */
#include "document.h"

#include "files.h"
#include "zipmemory.h"

#include "textwidth.h"
#include "utf8.h"

#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace tavro::office {

// Joins the text runs in order; tables and pictures contribute nothing.
std::string Paragraph::Text() const {
    std::string text;
    for (const auto& run : Runs)
        if (const auto* s = std::get_if<std::string>(&run)) text += *s;
    return text;
}

Table::Table(int rows, int columns) : rows_(rows), columns_(columns) {
    if (rows < 1 || columns < 1) throw std::invalid_argument("a table needs at least one cell");
    // Both factors are widened before multiplying, since the product of two large ints could
    // overflow.
    const auto cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
    text_.resize(cells);
    // Size 0 means the cell has none of its own and takes the document's.
    size_.resize(cells, 0);
}

// Turns a row and column counted from 1 into a place in the row-by-row vectors: in a table of 3
// columns, cell (2, 3) is 1 * 3 + 2 = 5. The cell accessors all go through it, so a bad position
// throws before anything is read or changed.
std::size_t Table::Index(int row, int column) const {
    if (row < 1 || row > rows_ || column < 1 || column > columns_)
        throw std::out_of_range("cell (" + std::to_string(row) + ", " + std::to_string(column) +
                                ") is outside the table");
    return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns_) +
           static_cast<std::size_t>(column - 1);
}

void Table::SetText(int row, int column, std::string text) {
    text_[Index(row, column)] = std::move(text);
}
const std::string& Table::Text(int row, int column) const {
    return text_[Index(row, column)];
}
void Table::SetFontSize(int row, int column, int points) {
    // A negative size is stored as 0 and so means the document's size.
    size_[Index(row, column)] = std::max(0, points);
}
int Table::FontSize(int row, int column) const {
    return size_[Index(row, column)];
}

namespace {

constexpr int kTwipsPerPx = 15;       // at 96 dpi
// Used both when measuring columns and in the table's XML; the two must agree or measured words
// would no longer fit.
constexpr int kCellMarginTwips = 108; // left and right of every cell's text
// A little room beyond the measured text, for the reader's own rounding.
constexpr double kSlackPx = 2;

} // namespace

// Returns one width per column, together exactly widthTwips. Texts are measured in the size they
// will be shown in, so the result depends on the font set in StylesXml.
std::vector<int> Table::ColumnTwips(int widthTwips) const {
    // Each column's least width (its longest word) and the width that keeps every text on one line.
    std::vector<double> least(static_cast<std::size_t>(columns_)), whole(least.size());
    for (int r = 1; r <= rows_; ++r)
        for (int c = 1; c <= columns_; ++c) {
            const std::string& text = Text(r, c);
            const double points = FontSize(r, c) > 0 ? FontSize(r, c) : DocumentPoints;
            auto k = static_cast<std::size_t>(c - 1);
            least[k] = std::max(least[k], LongestWordPx(text, points));
            whole[k] = std::max(whole[k], TextWidthPx(text, points));
        }
    // 2 * 108 for the margins plus 2 * 15 of slack makes 246 twips; a longest word of 40 px thus
    // needs 600 + 246 = 846.
    const double pad = 2.0 * kCellMarginTwips + kSlackPx * kTwipsPerPx;
    double leastSum = 0, wholeSum = 0;
    for (std::size_t k = 0; k < least.size(); ++k) {
        least[k] = least[k] * kTwipsPerPx + pad;
        whole[k] = whole[k] * kTwipsPerPx + pad;
        leastSum += least[k];
        wholeSum += whole[k];
    }
    // Room to spare is shared out equally; too little room is taken from the columns whose texts
    // can wrap, in proportion to what wrapping saves; without even the words' room, all shrink.
    std::vector<double> width(least.size());
    // Two columns as examples. Whole widths 2000 and 4000 in 9000 leave 3000 spare, giving 3500
    // and 5500. Least widths 1000 and 2000 with whole widths 2000 and 6000 in 5000 leave 2000 to
    // split 1 to 4, giving 1400 and 3600. Least widths 4000 and 8000 in 9000 shrink to 3000 and
    // 6000.
    for (std::size_t k = 0; k < width.size(); ++k) {
        // The order of the tests keeps the divisions sound: the second case is reached only when
        // wholeSum exceeds the width and leastSum does not, so their difference is above zero. The
        // padding keeps leastSum above zero.
        if (wholeSum <= widthTwips)
            width[k] = whole[k] + (widthTwips - wholeSum) / columns_;
        else if (leastSum <= widthTwips)
            width[k] = least[k] + (widthTwips - leastSum) * (whole[k] - least[k]) / (wholeSum - leastSum);
        else
            width[k] = least[k] * widthTwips / leastSum;
    }
    std::vector<int> twips;
    int used = 0;
    for (const double w : width) {
        twips.push_back(static_cast<int>(w));
        used += twips.back();
    }
    // Rounding down loses up to a twip a column; the last column takes the remainder. Three equal
    // columns in 10000 become 3333, 3333 and 3334.
    twips.back() += widthTwips - used;
    return twips;
}

Table& Document::AddTable(int rows, int columns) {
    // Built first, so that a bad size throws before the document has changed.
    Table table(rows, columns);
    tables_.push_back(std::move(table));
    Current().Runs.emplace_back(TablePlace{tables_.size() - 1});
    // The caller fills the cells through this reference; a deque keeps it valid when further
    // tables are appended.
    return tables_.back();
}

// Creates the first paragraph on demand, so a document nobody wrote to has none; Compose allows
// for that.
Paragraph& Document::Current() {
    if (paragraphs_.empty()) paragraphs_.emplace_back();
    return paragraphs_.back();
}

int Document::TextWidthPx() const {
    // Landscape puts the long side across.
    const int pageTwips = landscape_ ? A4LongTwips : A4ShortTwips;
    // 1440 twips to the inch, 96 pixels to the inch.
    return (pageTwips - 2 * MarginTwips) * 96 / 1440;
}

// Each line feed ends a paragraph: "a\nb" adds "a" to the current one and starts another with "b".
// After a final feed the new paragraph stays empty and receives whatever is added next.
void Document::TypeText(const std::string& text) {
    std::size_t start = 0;
    // Equality is allowed so that the empty piece after a final feed, or an empty text, still gets
    // its pass and ends the loop at the break.
    while (start <= text.size()) {
        const std::size_t feed = text.find('\n', start);
        const std::string piece =
            text.substr(start, feed == std::string::npos ? std::string::npos : feed - start);
        // Fetched again on each pass, because appending a paragraph below may move the others in
        // memory.
        Paragraph& p = Current();
        if (!piece.empty()) {
            // Text typed in several calls grows one run; after a picture or table a new run
            // starts.
            if (!p.Runs.empty() && std::holds_alternative<std::string>(p.Runs.back()))
                std::get<std::string>(p.Runs.back()) += piece;
            else
                p.Runs.emplace_back(piece);
        }
        if (feed == std::string::npos) break;
        paragraphs_.emplace_back();
        start = feed + 1;
    }
}

int Document::TextHeightPx() const {
    const int pageTwips = landscape_ ? A4ShortTwips : A4LongTwips;
    return (pageTwips - 2 * MarginTwips) * 96 / 1440;
}

void Document::AddPicture(std::string png, int widthPx, int heightPx) {
    // Such a picture is dropped silently; the test also keeps zero out of the divisions below.
    if (png.empty() || widthPx <= 0 || heightPx <= 0) return;
    // Shrunk, in proportion, to the text's width and to the page's height: a picture taller
    // than the page would be cut at its foot.
    const double scale = std::min(
        {1.0, static_cast<double>(TextWidthPx()) / widthPx, static_cast<double>(TextHeightPx()) / heightPx});
    // The 1.0 in the minimum means a picture is never enlarged. With a text area of 600 by 900 px,
    // a picture of 1200 by 900 has scale 0.5 and becomes 600 by 450. The PNG bytes stay as they
    // are; only the shown size changes.
    if (scale < 1.0) {
        // A very flat or narrow picture could round down to 0 on one side, hence the minimum of 1.
        widthPx = std::max(1, static_cast<int>(widthPx * scale));
        heightPx = std::max(1, static_cast<int>(heightPx * scale));
    }
    Current().Runs.emplace_back(InlinePicture{std::move(png), widthPx, heightPx});
}

namespace {

// Makes text fit for XML content. Tabs and line feeds become blanks here as well, so a caller that
// wants real tabs splits at them first, as TextRuns does.
std::string Escaped(const std::string& raw) {
    const std::string text = ValidUtf8(raw);
    std::string out;
    out.reserve(text.size());
    // Works byte by byte; bytes of multi-byte characters pass through. The cast to unsigned in the
    // default case matters: as a signed char 0xC3 is negative and would be taken for a control
    // character.
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            // XML 1.0 allows no other control characters; they would make the part unreadable.
            if (static_cast<unsigned char>(c) < 0x20)
                out += ' ';
            else
                out += c;
        }
    }
    return out;
}

constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
// 64 bits wide, because in 32 bits the product would overflow above 225,457 px.
constexpr std::int64_t kEmuPerPx = 9525; // 914400 EMU an inch at 96 dpi

// Text with its tabs as runs of one paragraph; blanks are kept.
std::string TextRuns(const std::string& text) {
    std::string xml;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t tab = text.find('\t', start);
        const std::string piece =
            text.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
        // An empty piece gives no run, so two tabs in a row give just two tab runs, and an empty
        // text gives nothing.
        if (!piece.empty()) xml += "<w:r><w:t xml:space=\"preserve\">" + Escaped(piece) + "</w:t></w:r>";
        if (tab == std::string::npos) break;
        xml += "<w:r><w:tab/></w:r>";
        start = tab + 1;
    }
    return xml;
}

// The id counts from 1 and ties three places together: the rIdImage reference here, the
// relationship of that name in Compose, and the file image1.png and so on in Pack. Changing one
// scheme alone leaves the picture unresolved.
std::string PictureRun(const InlinePicture& p, int id) {
    // 100 px become 952500 EMU. The size is written twice below, for the inline frame and for the
    // picture in it, and both must match.
    const std::string cx = std::to_string(p.WidthPx * kEmuPerPx);
    const std::string cy = std::to_string(p.HeightPx * kEmuPerPx);
    const std::string n = std::to_string(id);
    return "<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">"
           "<wp:extent cx=\"" +
           cx + "\" cy=\"" + cy +
           "\"/>"
           "<wp:docPr id=\"" +
           n + "\" name=\"Picture " + n +
           "\"/>"
           "<wp:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect=\"1\"/></wp:cNvGraphicFramePr>"
           "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
           "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"" +
           n + "\" name=\"image" + n +
           ".png\"/><pic:cNvPicPr/></pic:nvPicPr>"
           "<pic:blipFill><a:blip r:embed=\"rIdImage" +
           n +
           "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
           "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" +
           cx + "\" cy=\"" + cy +
           "\"/></a:xfrm>"
           "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>"
           "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
}

// The pictures are pointers into the document's paragraphs, not copies, so a Package is good only
// while those stay unchanged; their order gives the ids.
struct Package {
    std::string document;
    std::string relationships;
    std::vector<const InlinePicture*> pictures;
};

// A table's cells across the text width. A sized cell's size is in half points.
std::string TableXml(const Table& t, int textWidthPx) {
    // The same product is written as the table's width below, so the columns add up to it exactly.
    const std::vector<int> columns = t.ColumnTwips(textWidthPx * kTwipsPerPx);
    // Starts with a blank because it is joined straight to the element's name. Border sizes count
    // eighths of a point, so 4 is half a point.
    const std::string border = " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>";
    const std::string margin = std::to_string(kCellMarginTwips);
    std::string xml = "<w:tbl><w:tblPr><w:tblW w:w=\"" + std::to_string(textWidthPx * kTwipsPerPx) +
                      "\" w:type=\"dxa\"/><w:tblBorders>";
    for (const char* edge : {"top", "left", "bottom", "right", "insideH", "insideV"})
        xml += std::string("<w:") + edge + border;
    // Fixed layout makes the reader keep the computed widths instead of fitting the columns
    // itself.
    xml += "</w:tblBorders><w:tblLayout w:type=\"fixed\"/><w:tblCellMar><w:left w:w=\"" + margin +
           "\" w:type=\"dxa\"/><w:right w:w=\"" + margin +
           "\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr><w:tblGrid>";
    for (const int w : columns)
        xml += "<w:gridCol w:w=\"" + std::to_string(w) + "\"/>";
    xml += "</w:tblGrid>";
    for (int r = 1; r <= t.Rows(); ++r) {
        // The heading again on every page; a row whole on one page.
        xml += r == 1 ? "<w:tr><w:trPr><w:cantSplit/><w:tblHeader/></w:trPr>"
                      : "<w:tr><w:trPr><w:cantSplit/></w:trPr>";
        for (int c = 1; c <= t.Columns(); ++c) {
            xml += "<w:tc><w:tcPr><w:tcW w:w=\"" + std::to_string(columns[static_cast<std::size_t>(c - 1)]) +
                   "\" w:type=\"dxa\"/></w:tcPr><w:p>";
            const std::string& text = t.Text(r, c);
            const int size = t.FontSize(r, c);
            if (size > 0) {
                const std::string half = std::to_string(size * 2);
                // The paragraph mark gets the size too; otherwise an empty small-type cell would
                // keep the height of the document's size.
                xml += "<w:pPr><w:rPr><w:sz w:val=\"" + half + "\"/></w:rPr></w:pPr>";
                if (!text.empty())
                    xml += "<w:r><w:rPr><w:sz w:val=\"" + half + "\"/><w:szCs w:val=\"" + half +
                           "\"/></w:rPr><w:t xml:space=\"preserve\">" + Escaped(text) + "</w:t></w:r>";
            } else {
                xml += TextRuns(text);
            }
            // Written for empty cells as well, since the format requires a paragraph in every
            // cell.
            xml += "</w:p></w:tc>";
        }
        xml += "</w:tr>";
    }
    return xml + "</w:tbl>";
}

// Walks the runs in order and builds the body, collecting pictures on the way; the relationships
// come last because they need the final picture count.
Package Compose(const std::vector<Paragraph>& paragraphs, const std::deque<Table>& tables, bool landscape,
                int textWidthPx) {
    Package pkg;
    std::string body;
    for (const Paragraph& p : paragraphs) {
        body += "<w:p>";
        for (const auto& run : p.Runs) {
            if (const auto* text = std::get_if<std::string>(&run)) {
                body += TextRuns(*text);
            } else if (const auto* place = std::get_if<TablePlace>(&run)) {
                // A table is a block of its own: the paragraph before it ends, a new one follows.
                body += "</w:p>" + TableXml(tables.at(place->Index), textWidthPx) + "<w:p>";
            } else {
                // Added before the id is taken, so the first picture gets 1, as in the loops over
                // relationships and file names.
                pkg.pictures.push_back(&std::get<InlinePicture>(run));
                body += PictureRun(std::get<InlinePicture>(run), static_cast<int>(pkg.pictures.size()));
            }
        }
        // After a table at the end of a paragraph this closes an empty one, so text, table, text
        // gives paragraph, table, paragraph.
        body += "</w:p>";
    }
    if (paragraphs.empty()) body += "<w:p/>";
    const int w = landscape ? A4LongTwips : A4ShortTwips, h = landscape ? A4ShortTwips : A4LongTwips;
    const std::string m = std::to_string(MarginTwips);
    // The section properties have to be the last element of the body. Landscape needs both the
    // swapped sides and the orient attribute.
    body += "<w:sectPr><w:pgSz w:w=\"" + std::to_string(w) + "\" w:h=\"" + std::to_string(h) + "\"" +
            (landscape ? " w:orient=\"landscape\"" : "") + "/><w:pgMar w:top=\"" + m + "\" w:right=\"" + m +
            "\" w:bottom=\"" + m + "\" w:left=\"" + m +
            "\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/></w:sectPr>";
    // Declares the prefixes that the table and picture fragments use; they would not parse without
    // these.
    pkg.document = std::string(kDeclaration) +
                   "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
                   " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
                   " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
                   " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
                   " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
                   "<w:body>" +
                   body + "</w:body></w:document>";
    pkg.relationships =
        std::string(kDeclaration) +
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (std::size_t i = 1; i <= pkg.pictures.size(); ++i)
        pkg.relationships +=
            "<Relationship Id=\"rIdImage" + std::to_string(i) +
            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\""
            " Target=\"media/image" +
            std::to_string(i) + ".png\"/>";
    // Nothing in the body refers to this id; readers find the styles by the relationship's type.
    pkg.relationships +=
        "<Relationship Id=\"rIdStyles\""
        " Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\""
        " Target=\"styles.xml\"/></Relationships>";
    return pkg;
}

// The document's font and size: the text is measured in them, so the reader must not choose its own.
std::string StylesXml() {
    // Sizes are given in half points, hence the doubling.
    const std::string size = std::to_string(DocumentPoints * 2);
    return std::string(kDeclaration) +
           "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
           "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" "
           "w:cs=\"Arial\"/>"
           "<w:sz w:val=\"" +
           size + "\"/><w:szCs w:val=\"" + size +
           "\"/></w:rPr></w:rPrDefault><w:pPrDefault/></w:docDefaults></w:styles>";
}

// Pictures need no entry of their own: the png default covers them, as Pack names them all with
// that extension.
constexpr const char* kContentTypes =
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Default Extension=\"png\" ContentType=\"image/png\"/>"
    "<Override PartName=\"/word/document.xml\""
    " ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "<Override PartName=\"/word/styles.xml\""
    " ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
    "</Types>";

constexpr const char* kPackageRelationships =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\""
    " Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\""
    " Target=\"word/document.xml\"/></Relationships>";

// Adds one part; libzip reads the bytes only when the archive is closed, so they must outlive it.
bool AddPart(zip_t* zip, const char* name, const std::string& bytes, std::string* error) {
    zip_source_t* src = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    if (!src || zip_file_add(zip, name, src, ZIP_FL_ENC_UTF_8) < 0) {
        // The archive takes over the source only when the add succeeds, so it is freed here on
        // failure alone; freeing it after success would release it twice.
        if (src) zip_source_free(src);
        if (error) *error = std::string("cannot add ") + name + ": " + zip_strerror(zip);
        return false;
    }
    return true;
}

} // namespace

bool Document::Pack(std::string& bytes, std::string* error) const {
    // The package and the strings below are declared before the archive, so they are destroyed
    // after it and their bytes are still there when libzip reads them.
    const Package pkg = Compose(paragraphs_, tables_, landscape_, TextWidthPx());
    const std::string contentTypes = std::string(kDeclaration) + kContentTypes;
    const std::string packageRels = std::string(kDeclaration) + kPackageRelationships;
    const std::string styles = StylesXml();

    MemoryZip zip;
    if (!zip.Archive()) {
        if (error) *error = zip.Error();
        return false;
    }
    // Holds pointers to the parts rather than copies, so large pictures are not duplicated here.
    std::vector<std::pair<std::string, const std::string*>> parts = {
        {"[Content_Types].xml", &contentTypes}, {"_rels/.rels", &packageRels},
        {"word/document.xml", &pkg.document},   {"word/_rels/document.xml.rels", &pkg.relationships},
        {"word/styles.xml", &styles},
    };
    for (std::size_t i = 0; i < pkg.pictures.size(); ++i)
        parts.emplace_back("word/media/image" + std::to_string(i + 1) + ".png", &pkg.pictures[i]->Png);
    for (const auto& [name, part] : parts)
        if (!AddPart(zip.Archive(), name.c_str(), *part, error)) return false;
    // The parts are read and compressed only now, so a failure can still appear at this point.
    return zip.Close(bytes, error);
}

// The package is produced by a callback, through which Pack's bytes and its error text reach the
// file writer.
bool Document::Save(const std::filesystem::path& path, std::string* error) const {
    return SavePackage(path, [this](std::string& bytes, std::string* why) { return Pack(bytes, why); }, error);
}

} // namespace tavro::office
