#pragma once
// A word-processor document as the reports type it: text at the insertion point (a line feed
// ends a paragraph, TAB is a tab, blanks are kept), inline PNG pictures and the page orientation,
// written as a .docx package through libzip. Tables and other blocks come as further kinds of
// Block.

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

// One paragraph: runs of text and pictures in typing order.
struct Paragraph {
    std::vector<std::variant<std::string, InlinePicture>> Runs;
    // The paragraph's text alone, pictures left out (for tests and checks).
    std::string Text() const;
};

class Document {
public:
    void SetLandscape(bool landscape) { landscape_ = landscape; }
    bool Landscape() const { return landscape_; }
    // The width between the margins, in pixels at 96 dpi.
    int TextWidthPx() const;

    // Types at the end of the document, as the automation's TypeText does.
    void TypeText(const std::string& text);
    // An inline picture at the insertion point, from PNG bytes and its pixel size; a picture
    // wider than the text keeps its proportions at the text width. Empty bytes add nothing.
    void AddPicture(std::string png, int widthPx, int heightPx);

    // Every paragraph; the last one is where typing continues (possibly empty).
    const std::vector<Paragraph>& Paragraphs() const { return paragraphs_; }

    // Writes the .docx at path (created or replaced); false with a reason.
    bool Save(const std::filesystem::path& path, std::string* error = nullptr) const;

private:
    Paragraph& Current();
    bool landscape_ = false;
    std::vector<Paragraph> paragraphs_;
};

} // namespace tavro::office
