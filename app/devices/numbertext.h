#pragma once
// A number typed by the operator: finite, in the classic locale, and nothing else in the text.

#include "textio.h"

#include <sstream>
#include <string>

inline bool ParseNumber(const std::string& text, double& value) {
    std::istringstream in(text);
    double read = 0;
    std::string rest;
    if (!tavro::ReadNumber(in, read) || (in >> rest)) return false;
    value = read;
    return true;
}
