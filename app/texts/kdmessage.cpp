/*
 * Keeps the numbered interface texts in a table of fixed size and refills it when the language
 * changes. The constructor and SetLanguage both go through FillTexts, which picks a language's set
 * and writes it slot by slot through SetText, so the index check there covers the sets as well.
 */
#include "kdmessage.h"

TKdMessage::TKdMessage(std::uint8_t language) : Texts(TextCount) {
    FillTexts(language);
}

void TKdMessage::SetLanguage(std::uint8_t language) {
    FillTexts(language);
}

void TKdMessage::FillTexts(std::uint8_t language) {
    switch (language) {
    case 0:
        FillEnglish();
        break;
    case 1:
        FillTraditionalChinese();
        break;
    case 2:
        FillSimplifiedChinese();
        break;
    default:
        break; // an unknown code keeps the texts
    }
    Language = language;
}

void TKdMessage::FillEnglish() {
    Assign(EnglishTexts());
}
void TKdMessage::FillTraditionalChinese() {
    Assign(TraditionalChineseTexts());
}
void TKdMessage::FillSimplifiedChinese() {
    Assign(SimplifiedChineseTexts());
}

void TKdMessage::Assign(std::span<const TKdText> set) {
    // A set clears nothing: slots it does not list keep what they had.
    for (const TKdText& t : set)
        SetText(t.Index, t.Text);
}

const std::string& TKdMessage::Text(int index) const {
    // A static string, because the function returns a reference that must outlive the call.
    static const std::string empty;
    if (index < 0 || index >= TextCount) return empty;
    return Texts[static_cast<std::size_t>(index)];
}

void TKdMessage::SetText(int index, std::string text) {
    if (index < 0 || index >= TextCount) return;
    Texts[static_cast<std::size_t>(index)] = std::move(text);
}

TKdMessage& MessageTable() {
    static TKdMessage* table = new TKdMessage(1);
    return *table;
}

std::string FillText(std::string text, std::initializer_list<std::string> values) {
    // From the last: "%1" must not take the front of "%10".
    for (std::size_t n = values.size(); n >= 1; --n) {
        const std::string& piece = *(values.begin() + (n - 1));
        const std::string mark = "%" + std::to_string(n);
        // The search goes on behind the inserted value. Starting again at the same place would
        // never end for a value that contains its own mark, such as "%1" for the first.
        for (std::size_t at = text.find(mark); at != std::string::npos;
             at = text.find(mark, at + piece.size()))
            text.replace(at, mark.size(), piece);
    }
    return text;
}
