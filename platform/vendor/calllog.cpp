/*
 * Keeps a log of calls and a list of fault rules behind one mutex; Enter adds to the log and
 * checks the rules, and the other methods set up, read or clear them.
 */
#include "calllog.h"

namespace tavro::vendor {

void CallLog::SetLogging(bool on) {
    std::lock_guard lock(mutex_);
    logging_ = on;
}

std::vector<LibraryCall> CallLog::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<std::string> CallLog::Names() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const auto& call : calls_)
        names.push_back(call.name);
    return names;
}

void CallLog::Clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

void CallLog::Fail(std::string_view name, std::optional<double> firstArg, int times) {
    std::lock_guard lock(mutex_);
    rules_.push_back({std::string(name), firstArg, times});
}

void CallLog::ClearFaults() {
    std::lock_guard lock(mutex_);
    rules_.clear();
}

bool CallLog::Enter(std::string_view name, std::initializer_list<double> args) {
    std::lock_guard lock(mutex_);
    if (logging_) calls_.push_back({std::string(name), std::vector<double>(args)});
    for (auto& rule : rules_) {
        // A spent rule stays in the list and is skipped: with times 2 the count goes 2, 1, 0 and a
        // third call no longer matches it.
        if (rule.name != name || rule.times == 0) continue;
        if (rule.firstArg && (args.size() == 0 || *args.begin() != *rule.firstArg)) continue;
        if (rule.times > 0) --rule.times;
        return true;
    }
    return false;
}

void CallLog::Reset() {
    // The mutex is not recursive, so Clear and ClearFaults, which lock it themselves, can't be
    // called from here.
    std::lock_guard lock(mutex_);
    logging_ = false;
    calls_.clear();
    rules_.clear();
}

} // namespace tavro::vendor
