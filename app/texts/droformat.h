#pragma once
// The display number format from a count of digits after the point.

#include <string>

// "0." for 0 digits, "0.0" to "0.00000" for 1 to 5, "0.000" for any other count.
std::string DroFormat(int digits);

// Sets the message table's number format from the millimetre or the inch count, as the unit shown.
void BuildDroFormat(int millimetreDigits, int inchDigits, bool inch);
