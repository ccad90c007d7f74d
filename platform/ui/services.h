#pragma once
// Message boxes and beeps reach the core through these services, so tests can replace them
// with recorders and the core never blocks on a window it did not open itself.

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tavro {

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
// Values of the original platform's answers, which some callers store.
enum class MsgResult { Ok = 1, Cancel = 2, Retry = 4, Yes = 6, No = 7 };

using MessageBoxHandler =
    std::function<MsgResult(const std::string& text, const std::string& caption, MsgButtons buttons)>;

// Shows a modal message box (a Qt one by default) and returns the button pressed.
MsgResult MessageBox(const std::string& text, const std::string& caption,
                     MsgButtons buttons = MsgButtons::Ok);
// Installs a handler; returns the previous one. An empty handler restores the default.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

using BeepHandler = std::function<void(int frequencyHz, int durationMs)>;
// Sounds a beep without blocking the caller.
void Beep(int frequencyHz, int durationMs);
BeepHandler SetBeepHandler(BeepHandler handler);

// The desktop's named sounds (the message beeps of the original platform).
enum class SystemSound { Default, Asterisk, Exclamation, Hand, Question };
using SystemSoundHandler = std::function<void(SystemSound sound)>;
// Plays a system sound without blocking the caller.
void PlaySystemSound(SystemSound sound);
SystemSoundHandler SetSystemSoundHandler(SystemSoundHandler handler);

// Records message boxes while alive; answers from a script, then with the default answer
// (Ok, or Yes where there is no Ok).
class MessageBoxRecorder {
public:
    struct Call {
        std::string text;
        std::string caption;
        MsgButtons buttons;
    };
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    void Answer(MsgResult result) { answers_.push_back(result); }
    const std::vector<Call>& Calls() const { return calls_; }

private:
    std::vector<Call> calls_;
    std::deque<MsgResult> answers_;
    MessageBoxHandler previous_;
};

// Records beeps and system sounds while alive.
class BeepRecorder {
public:
    BeepRecorder();
    ~BeepRecorder();
    BeepRecorder(const BeepRecorder&) = delete;
    BeepRecorder& operator=(const BeepRecorder&) = delete;
    const std::vector<std::pair<int, int>>& Beeps() const { return beeps_; }
    const std::vector<SystemSound>& Sounds() const { return sounds_; }

private:
    std::vector<std::pair<int, int>> beeps_;
    std::vector<SystemSound> sounds_;
    BeepHandler previous_;
    SystemSoundHandler previousSound_;
};

} // namespace tavro
