#pragma once
// The captions of the windows that label themselves, as data: one row per caption of a window's
// object (its title, a button, a page, an item of a list). A row holds a literal per language, or
// names a numbered text, which is taken from that language's set. The dialogs apply the rows of
// their window by object name (app/dialogs/captionapply.h); the language switch does the same for
// the windows that live for the whole run.

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The texts a window shows before any language is applied (its layout's own texts).
inline constexpr int DesignCaptions = -1;

// Rows that join the product name of the running edition (the message table's caption text) with
// their literal, name first or last, in place of a numbered text.
inline constexpr int ProductNameFirst = -2;
inline constexpr int ProductNameLast = -3;

struct TCaptionRow {
    const char* Window; // the window's class name, also its object name
    const char* Object; // the object's name; the window's own name for its title
    // "Caption" (title, text of a button, label, group or page), "Hint" (tool tip; a page's is its
    // tab's), "Text" (a combo box's shown text: its first item) or "Items"
    const char* Property;
    int Item; // the item of a list for "Items"; -1 otherwise
    // English, Traditional Chinese, Simplified Chinese, design; null leaves the caption as it is
    // in that language. A null design text means the Traditional Chinese one.
    const char* Texts[4];
    // When 0 or more, the numbered text in the language shown, for the languages without a literal;
    // ProductNameFirst or ProductNameLast to join the product name with the literal.
    int MessageText = -1;
};

// The rows of one window, in the order they are applied; empty for an unknown window.
std::span<const TCaptionRow> CaptionRowsOf(std::string_view window);
// Every window that has rows, for the language switch.
std::vector<std::string_view> CaptionWindows();

// The row's text in the language (0 to 2) or DesignCaptions: its literal there, else its numbered
// text (from the global table while it holds that language, so that a changed text shows); false
// when the row leaves the caption alone there (and for any other language).
bool CaptionText(const TCaptionRow& row, int language, std::string& text);

// Numbered text index of the language's set, without switching the global table; empty when the
// set has none.
std::string TextInLanguage(int language, int index);
