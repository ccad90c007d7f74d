#pragma once
// The glyphs of the main window's tool buttons: one row per button name, each drawn in code on a
// 24 x 24 grid: what the button measures or makes in the accent colour, what it takes in ink,
// the tool's own frame (rectangle, handles, the pointer of an automatic tool) in the tool colour.
// The buttons keep their names, texts, order and groups; they show the glyph alone and their
// caption as the tool tip (the language switch writes it).

#include <QIcon>

#include <string_view>
#include <vector>

class QWidget;

// The named button's glyph; a null icon when the table has no row for it.
QIcon ToolGlyphIcon(std::string_view button);

// Every button the table draws, in table order.
std::vector<std::string_view> ToolGlyphButtons();

// The control whose caption is the button's tip: another control for a button without a hint
// of its own, else the button itself.
std::string_view ToolTipSource(std::string_view button);

// Gives the buttons without a hint of their own their source's caption as tip; the window runs it
// after every language switch.
void BorrowToolTips(QWidget& root);

// Gives each tool button under the root that the table names its glyph, shown without its text.
void ApplyToolGlyphs(QWidget& root);
