#pragma once
// The operator's choice of a file to open or save reaches the core through this service, so the
// commands that ask for one run unchanged under a script in tests.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavro {

enum class FileChoiceKind { Open, Save };

// filter: pairs of description and pattern separated by '|', "Text (*.txt)|*.txt|...".
// proposed: the name the dialog offers first (empty: none).
// Returns the chosen name, or nothing when the operator cancelled.
using FileChoiceHandler = std::function<std::optional<std::string>(FileChoiceKind kind, const std::string& filter,
                                                                   const std::string& proposed)>;

// The machine folder's folder for the operator's files, where every file dialog starts.
inline constexpr const char* kProjectFolderName = "Projects";

// Where the dialog for a kind of file opens (the filter's first pattern names the kind): the
// folder of the last file chosen for that kind, while it exists, else the machine folder's
// "Projects", made when missing. A proposed bare name is offered there.
std::string StartFolder(const std::string& filter);

// Where the last folder of each kind of file is kept, the kind being its filter's first pattern
// ("*.kdp"). Without one installed the folders are kept for the run only; the program keeps them
// in its settings, so the next start opens where the operator left. Recall gives "" for a kind
// never kept.
struct FolderMemory {
    std::function<std::string(const std::string& kind)> Recall;
    std::function<void(const std::string& kind, const std::string& folder)> Keep;
};
// Installs a memory; returns the previous one. An empty memory restores the run's own.
FolderMemory SetFolderMemory(FolderMemory memory);

// A Qt file dialog by default (nothing without a widget application).
std::optional<std::string> ChooseFile(FileChoiceKind kind, const std::string& filter,
                                      const std::string& proposed = {});
// Installs a handler; returns the previous one. An empty handler restores the default.
FileChoiceHandler SetFileChoiceHandler(FileChoiceHandler handler);

// Qt's filter text for a '|'-separated one: "desc (*.a);;desc2 (*.b)".
std::string QtFileFilter(const std::string& filter);

// Records file choices while alive; answers from a script, then cancels.
class FileChoiceRecorder {
public:
    struct Call {
        FileChoiceKind kind;
        std::string filter;
        std::string proposed;
        std::string folder; // where the dialog would open
    };
    FileChoiceRecorder();
    ~FileChoiceRecorder();
    FileChoiceRecorder(const FileChoiceRecorder&) = delete;
    FileChoiceRecorder& operator=(const FileChoiceRecorder&) = delete;

    void Answer(std::string name) { answers_.emplace_back(std::move(name)); }
    void Cancel() { answers_.emplace_back(std::nullopt); }
    const std::vector<Call>& Calls() const { return calls_; }

private:
    std::vector<Call> calls_;
    std::deque<std::optional<std::string>> answers_;
    FileChoiceHandler previous_;
};

} // namespace tavro
