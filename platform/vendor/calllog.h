#pragma once
// Test hooks shared by the stand-in libraries: a log of the calls made (off unless asked for, so
// a grab allocates nothing) and fault rules that make chosen calls fail.

#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::vendor {

struct LibraryCall {
    std::string name;
    std::vector<double> args; // the arguments after the board handle or device index
};

class CallLog {
public:
    // Logging is off until switched on.
    void SetLogging(bool on);
    std::vector<LibraryCall> Calls() const;
    std::vector<std::string> Names() const;
    void Clear();

    // The named call fails from now on (times < 0) or for its next `times` calls; with firstArg,
    // only calls whose first argument (after the handle) equals it.
    void Fail(std::string_view name, std::optional<double> firstArg = {}, int times = -1);
    void ClearFaults();

    // Logs the call and answers whether a fault rule makes it fail.
    bool Enter(std::string_view name, std::initializer_list<double> args);

    void Reset();

private:
    struct Rule {
        std::string name;
        std::optional<double> firstArg;
        int times = -1;
    };
    mutable std::mutex mutex_;
    bool logging_ = false;
    std::vector<LibraryCall> calls_;
    std::vector<Rule> rules_;
};

} // namespace tavro::vendor
