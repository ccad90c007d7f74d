/*
 * Turns a digit count into a pattern of zeros and stores it as the process-wide number format.
 */
#include "droformat.h"

#include "kdmessage.h"

std::string DroFormat(int digits) {
    // The range check comes before the cast below, where a negative count would become a huge
    // string length.
    if (digits < 0 || digits > 5) return "0.000";
    return "0." + std::string(static_cast<std::size_t>(digits), '0');
}

void BuildDroFormat(int millimetreDigits, int inchDigits, bool inch) {
    MessageTable().NumberFormat = DroFormat(inch ? inchDigits : millimetreDigits);
}
