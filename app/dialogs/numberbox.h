#pragma once
// Numbers typed into the dialogs' edit boxes: the whole text, classic locale, finite; an invalid
// text is reported in a message box that names it.

#include <QString>

class QLineEdit;

// False for an empty or invalid text or a value that is not finite; nothing is shown.
bool ParseNumber(const QString& text, double& value);
// As ParseNumber, and a refused text is shown to the operator ("'…' is not a valid floating point
// value.").
bool ReadBoxNumber(const QString& text, double& value);
// Shows the message of a text that is no number.
void ShowInvalidNumber(const QString& text);
// Reports an invalid text at each change of the box.
void CheckNumberOnChange(QLineEdit* edit);
// Filters the typed keys with FilterNumericKey against the box's text.
void FilterNumericKeys(QLineEdit* edit);
