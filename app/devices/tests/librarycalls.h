#pragma once
// What the grabber tests read back: the texts of the message boxes shown, and the arguments of the
// board library's logged calls by name.

#include "calllog.h"
#include "services.h"

#include <string>
#include <vector>

inline std::vector<std::string> BoxTexts(const tavro::MessageBoxRecorder& boxes) {
    std::vector<std::string> texts;
    for (const auto& call : boxes.Calls())
        texts.push_back(call.text);
    return texts;
}

inline std::vector<std::vector<double>> ArgsOf(const tavro::vendor::CallLog& log, const std::string& name) {
    std::vector<std::vector<double>> args;
    for (const auto& call : log.Calls())
        if (call.name == name) args.push_back(call.args);
    return args;
}
