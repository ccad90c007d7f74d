#pragma once
// Texts of the SPC windows: figures in the display number format of the message table and
// message texts of the current language.

#include <initializer_list>
#include <string>

namespace spc {

// A real in the display number format; the data grid shows one decimal more.
std::string Shown(double value);
std::string ShownData(double value);
// A ratio as a percentage with two decimals ("12.50%").
std::string Percent(double ratio);
// An integer as text ("0" format).
std::string Count(long long value);
// Message text of the current language.
const std::string& Text(int index);
// The text with %1, %2, ... replaced by the arguments in order.
std::string WithArguments(std::string text, std::initializer_list<std::string> arguments);
// Text 3 with a cause: shown for every refused entry or file of the SPC windows.
void ShowStructureError(const std::string& cause, const std::string& caption);
// A file that could not be written: the reason (which names the file and what the system said)
// and that nothing changed, in the chosen language.
void ShowSaveFailure(const std::string& reason, const std::string& caption);

} // namespace spc
