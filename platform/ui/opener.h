#pragma once
// Hands a finished file (a report, the help) to the desktop, which opens it in its default program.
// Where the desktop cannot, the installed teller says where the file is, so no written file goes
// unnoticed. Tests record the files instead.

#include <filesystem>
#include <functional>
#include <vector>

namespace tavro {

// False when the desktop could not open it (the file stays where it is; the teller was told).
bool OpenDocument(const std::filesystem::path& file);
using OpenerHandler = std::function<bool(const std::filesystem::path& file)>;
// Installs a handler; returns the previous one. An empty handler restores the default.
OpenerHandler SetOpenerHandler(OpenerHandler handler);

// Told of every file the desktop could not open; returns the previous teller (none at first).
using UnopenedTeller = std::function<void(const std::filesystem::path& file)>;
UnopenedTeller SetUnopenedTeller(UnopenedTeller teller);

// Records the files opened while alive.
class OpenerRecorder {
public:
    OpenerRecorder();
    ~OpenerRecorder();
    OpenerRecorder(const OpenerRecorder&) = delete;
    OpenerRecorder& operator=(const OpenerRecorder&) = delete;
    const std::vector<std::filesystem::path>& Opened() const { return opened_; }

private:
    std::vector<std::filesystem::path> opened_;
    OpenerHandler previous_;
};

} // namespace tavro
