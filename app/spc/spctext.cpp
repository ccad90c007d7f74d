/*
 * Turns figures into text and fetches messages through the message table, which is read at each
 * call, so a changed number format or language shows in the next text.
 */
#include "spctext.h"

#include "formatfloat.h"
#include "kdmessage.h"
#include "services.h"

namespace spc {

namespace {

constexpr int kSaveFailureText = 6349;

} // namespace

std::string Shown(double value) {
    return tavro::FormatFloat(MessageTable().NumberFormat, value);
}

std::string ShownData(double value) {
    // The added "0" is one more decimal place: "0.000" becomes "0.0000".
    return tavro::FormatFloat(MessageTable().NumberFormat + "0", value);
}

std::string Percent(double ratio) {
    return tavro::FormatFloat("0.00", ratio * 100) + "%";
}

std::string Count(long long value) {
    return std::to_string(value);
}

const std::string& Text(int index) {
    return MessageTable().Text(index);
}

std::string WithArguments(std::string text, std::initializer_list<std::string> arguments) {
    int n = 1;
    for (const std::string& argument : arguments) {
        const std::string mark = "%" + std::to_string(n++);
        // Replaces the first occurrence of each mark; an argument without a mark is skipped. "%1
        // of %2" with "3" and "7" gives "3 of 7".
        if (const auto at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), argument);
    }
    return text;
}

void ShowSaveFailure(const std::string& reason, const std::string& caption) {
    tavro::MessageBox(reason + "\n" + Text(kSaveFailureText), caption);
}

void ShowStructureError(const std::string& cause, const std::string& caption) {
    const std::string& text = Text(3);
    tavro::MessageBox(cause.empty() ? text : cause + "\n" + text, caption);
}

} // namespace spc
