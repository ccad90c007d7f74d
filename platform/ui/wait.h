#pragma once
// Waiting for the operator's hands (a reference mark, a switch) without freezing the program: a
// box with the instruction and a Cancel button stays up while the window keeps running its timers
// and paints, and a condition is polled until it holds. Tests replace the box with a script.

#include <functional>
#include <string>
#include <vector>

namespace tavro {

using WaitHandler = std::function<bool(const std::string& text, const std::string& caption, int pollMs,
                                       const std::function<bool()>& done)>;

// Polls done every pollMs (and once at once); true as soon as it holds, false when the operator
// cancels. The window's events run meanwhile.
bool WaitUntil(const std::string& text, const std::string& caption, int pollMs,
               const std::function<bool()>& done);
// Replaces the text of the wait under way (a count of work done); nothing when none is.
void SetWaitText(const std::string& text);
using WaitTextHandler = std::function<void(const std::string& text)>;
// A wait handler installs where its text goes for as long as it waits; returns the previous one.
WaitTextHandler SetWaitTextHandler(WaitTextHandler handler);
// Installs a handler; returns the previous one. An empty handler restores the default.
WaitHandler SetWaitHandler(WaitHandler handler);

// Answers waits while alive: each wait polls its condition until it holds or, when the script
// says so, cancels after a number of unmet polls. An unscripted wait gives up (cancels) after
// MaxPolls, so a condition that never holds fails the test instead of hanging it.
class WaitScript {
public:
    struct Call {
        std::string text;
        std::string caption;
        int polls = 0; // times the condition was asked
        bool cancelled = false;
        std::vector<std::string> texts; // the texts it was changed to while it waited
    };
    WaitScript();
    ~WaitScript();
    WaitScript(const WaitScript&) = delete;
    WaitScript& operator=(const WaitScript&) = delete;

    // The next unscripted wait cancels once its condition was found unmet this many times.
    void CancelAfter(int unmetPolls) { cancelAfter_.push_back(unmetPolls); }
    const std::vector<Call>& Calls() const { return calls_; }

    // Run before every poll, for a test that moves the machine or looks at state mid-wait.
    std::function<void(const Call&)> OnPoll;
    int MaxPolls = 10000;

private:
    std::vector<Call> calls_;
    std::vector<int> cancelAfter_;
    WaitHandler previous_;
};

} // namespace tavro
