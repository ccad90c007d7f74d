#include "spctext.h"

#include "formatfloat.h"
#include "kdmessage.h"
#include "services.h"
#include "textio.h"

#include <sstream>

namespace spc {

std::string Shown(double value) {
    return tavro::FormatFloat(MessageTable().NumberFormat, value);
}

std::string ShownData(double value) {
    return tavro::FormatFloat(MessageTable().NumberFormat + "0", value);
}

std::string Count(long long value) {
    return std::to_string(value);
}

const std::string& Text(int index) {
    return MessageTable().Text(index);
}

bool ParseNumber(const std::string& text, double& value) {
    std::istringstream in(text);
    double read = 0;
    std::string rest;
    if (!tavro::ReadNumber(in, read) || (in >> rest)) return false;
    value = read;
    return true;
}

void ShowStructureError(const std::string& cause, const std::string& caption) {
    const std::string& text = Text(3);
    tavro::MessageBox(cause.empty() ? text : cause + "\n" + text, caption);
}

} // namespace spc
